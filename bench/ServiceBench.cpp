// dovrapos servir under load: 1000 receipts posted by 20 clients at once to the service, which
// prints them on the virtual printer over loopback. Reports the time each POST took to be
// answered (the job is on disk by then), receipts printed per second, and whether every receipt
// came out exactly once. The floor beside it: one sync of a small write to the same disk, which
// every accepted job needs.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <thread>
#include <vector>

#include "tests/service/ServiceRig.h"

namespace {

using Clock = std::chrono::steady_clock;
using dovra::service::TJson;
using dovra::service::test::THttpClient;
using dovra::service::test::TServiceRig;

constexpr int kClients = 20;
constexpr int kReceipts = 1000;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
  return v[i];
}

// What one synced write of a few hundred bytes costs in `folder`.
std::vector<double> SyncTimes(const std::string& folder) {
  const std::string path = folder + "/sync-probe";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<double> times;
  const std::string bytes(400, 'x');
  for (int i = 0; i < 200; ++i) {
    if (::pwrite(fd, bytes.data(), bytes.size(), 0) < 0) break;
    const auto start = Clock::now();
    ::fdatasync(fd);
    times.push_back(Millis(Clock::now() - start));
  }
  ::close(fd);
  ::unlink(path.c_str());
  return times;
}

std::string Receipt(int client, int n) {
  return "<ce><n>PADARIA</n></ce>\nRECIBO " + std::to_string(client) + "-" + std::to_string(n) +
         "\nPão de queijo (3)          R$  7,50\nCafé com leite             R$  5,00\n"
         "<ad><n>TOTAL  R$ 12,50</n></ad>\n</corte_total>";
}

}  // namespace

int main() {
  char pattern[] = "/tmp/dovra-bench-servico-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const std::filesystem::path folder = pattern;
  int status = 0;
  {
    TServiceRig rig(folder, EMULATOR_PATH, DOVRAPOS_PATH);
    rig.StartPrinter({}, false);  // receipts on its standard output
    rig.StartService();

    std::vector<std::vector<double>> latencies(kClients);
    std::atomic<int> refused{0};
    const auto start = Clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
      clients.emplace_back([&, c] {
        THttpClient client = rig.Client();
        client.KeepAlive();
        for (int n = 0; n < kReceipts / kClients; ++n) {
          const std::string body = dovra::service::WriteJson(TJson::Object({{"texto", Receipt(c, n)}}));
          const auto sent = Clock::now();
          const int answer = client.Send("POST", "/v1/impressoes", body).status;
          latencies[static_cast<std::size_t>(c)].push_back(Millis(Clock::now() - sent));
          if (answer != 202) {
            ++refused;
            std::fprintf(stderr, "POST recusado: HTTP %d\n", answer);
          }
        }
      });
    }
    for (std::thread& t : clients) t.join();
    const auto posted = Clock::now();

    // Until the queue is empty and the printer wrote a receipt for every job accepted (at most
    // two minutes).
    THttpClient client = rig.Client();
    const std::regex marker("RECIBO ([0-9]+-[0-9]+)");
    const int accepted = kReceipts - refused.load();
    std::map<std::string, int> seen;
    auto printed = Clock::now();
    bool emptied = false;
    while (Clock::now() - posted < std::chrono::minutes(2)) {
      if (!emptied) {
        const TJson* fila = client.Get("/v1/saude").body.Find("fila");
        emptied = fila && fila->IsNumber() && fila->Number() == 0;
        printed = Clock::now();
      }
      if (emptied) {
        const std::string out = rig.Printer().Output();
        seen.clear();
        int total = 0;
        for (auto it = std::sregex_iterator(out.begin(), out.end(), marker); it != std::sregex_iterator(); ++it) {
          ++seen[(*it)[1]];
          ++total;
        }
        if (total >= accepted) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const bool once = static_cast<int>(seen.size()) == accepted &&
                      std::all_of(seen.begin(), seen.end(), [](const auto& s) { return s.second == 1; });

    std::vector<double> all;
    for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    const std::vector<double> sync = SyncTimes(rig.Path("dados"));
    std::printf("servir: %d recibos, %d clientes, impressora virtual em TCP local\n", kReceipts, kClients);
    std::printf("  POST /v1/impressoes: p50 %.2f ms, p99 %.2f ms, máx %.2f ms (%d recusados)\n",
                Percentile(all, 0.50), Percentile(all, 0.99), Percentile(all, 1.0), refused.load());
    std::printf("  piso, um fdatasync de 400 bytes na mesma pasta: p50 %.2f ms, p99 %.2f ms\n",
                Percentile(sync, 0.50), Percentile(sync, 0.99));
    std::printf("  aceitos em %.0f ms (%.0f POST/s); impressos em %.0f ms: %.0f recibos/s\n",
                Millis(posted - start), kReceipts / (Millis(posted - start) / 1000),
                Millis(printed - start), kReceipts / (Millis(printed - start) / 1000));
    std::printf("  cada recibo aceito impresso exatamente uma vez: %s (%zu distintos)\n",
                once ? "sim" : "NÃO", seen.size());
    status = once && refused == 0 ? 0 : 1;
    rig.Service().Signal(SIGTERM);
    rig.Service().Wait();
    rig.StopPrinter();
  }
  std::filesystem::remove_all(folder);
  return status;
}
