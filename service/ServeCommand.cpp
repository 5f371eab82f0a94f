/*
 * Runs the serve command. It parses the arguments, opens the printer from the configuration, makes
 * and locks the data folder, loads or creates the token and opens the queue. It then serves HTTP
 * until SIGTERM or SIGINT arrives. Usage errors return 2, help and a stop after a signal return 0,
 * and any other exception raised while starting or serving is logged and returns 1.
 * TStopOnSignal's thread calls service.Stop, and Serve joins that thread before it logs the end.
 */
#include <dovrapos/service/ServeCommand.h>

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include <dovrapos/service/Files.h>
#include <dovrapos/service/PrintService.h>
#include <dovrapos/service/SqliteJobStore.h>

namespace dovra::service {

namespace {

constexpr const char* kQueueFile = "fila.sqlite";
constexpr const char* kLockFile = "fila.lock";
constexpr const char* kTokenFile = "token";

void LogLine(const std::string& line) {
  // Keeps lines logged from several threads (worker, API, signal thread) from mixing on stderr.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::fprintf(stderr, "dovrapos servir: %s\n", line.c_str());
  std::fflush(stderr);
}

// SIGTERM and SIGINT are taken by one thread with sigwait, so stopping runs as ordinary code.
// They are blocked before any other thread starts, and every thread inherits that.
class TStopOnSignal {
 public:
  explicit TStopOnSignal(std::function<void()> stop) {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGTERM);
    sigaddset(&signals_, SIGINT);
    // Must run before any thread is created, so every later thread inherits the block and only
    // sigwait takes these signals.
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
    stop_ = std::move(stop);
  }
  ~TStopOnSignal() { Finish(); }

  void Start() {
    thread_ = std::thread([this] {
      int sig = 0;
      // done_ tells the wake-up sent by Finish apart from a real signal; without the check, that
      // SIGTERM would be logged and would call stop_.
      if (sigwait(&signals_, &sig) == 0 && !done_) {
        received_ = true;
        LogLine(std::string("sinal ") + (sig == SIGTERM ? "SIGTERM" : "SIGINT") +
                " recebido: terminando a impressão em andamento e encerrando");
        stop_();
      }
    });
  }
  // Waits for a stop under way to end; without a signal, wakes the thread to end it.
  void Finish() {
    done_ = true;
    if (!thread_.joinable()) return;
    // Sends SIGTERM to the waiting thread itself; done_ is already set, so the thread exits
    // without stopping anything.
    if (!received_) pthread_kill(thread_.native_handle(), SIGTERM);  // releases the sigwait
    thread_.join();
  }

 private:
  sigset_t signals_;
  std::function<void()> stop_;
  std::thread thread_;
  std::atomic<bool> received_{false};
  std::atomic<bool> done_{false};
};

int Serve(const TServeOptions& o) {
  // A browser or a printer that hangs up mid-write is an error to handle, not the end.
  ::signal(SIGPIPE, SIG_IGN);
  std::function<void()> stop;
  // stop is captured by reference and filled only after Listen succeeds, and the signal thread
  // starts after that.
  TStopOnSignal signals([&] {
    if (stop) stop();
  });

  const std::string config = o.config.value_or(DefaultPdvIniPath());
  std::unique_ptr<TPrinterLink> printer = OpenEnginePrinter(config);
  const std::string porta = printer->Porta();
  if (porta.empty()) {
    throw std::runtime_error("O arquivo " + config + " não define a porta da impressora");
  }

  const std::string dados = o.dados.value_or(DefaultDataFolder());
  // With --dados the token lives in that folder; otherwise it has its own default path, apart from
  // the queue.
  const std::string tokenPath = o.dados ? *o.dados + "/" + kTokenFile : DefaultTokenPath();
  MakeFolders(dados);
  TFolderLock lock(dados + "/" + kLockFile);
  const std::string token = LoadOrCreateToken(tokenPath);
  auto store = std::make_unique<TSqliteJobStore>(dados + "/" + kQueueFile);
  const std::int64_t waiting = store->WaitingCount();

  TPrintService service(std::move(store), std::move(printer), TAccessRules(token, o.origens),
                        o.retry, LogLine);
  const std::string url = service.Listen(o.endereco);
  stop = [&service] { service.Stop(); };
  signals.Start();

  LogLine("servindo em " + url + " (impressora " + porta + ", configuração " + config + ")");
  LogLine("fila em " + dados + "/" + kQueueFile + ", " + std::to_string(waiting) +
          " impressão(ões) esperando; token em " + tokenPath);
  if (o.origens.empty()) {
    LogLine("nenhuma --origem: páginas web não são atendidas, só programas locais");
  }
  const THostPort where = ParseEndereco(o.endereco);
  if (where.host != "127.0.0.1" && where.host != "::1" && where.host != "localhost") {
    LogLine("atenção: " + where.host + " pode ser alcançado de outras máquinas");
  }
  // The URL, with the real port when port 0 was asked for, goes to stdout, apart from the log on
  // stderr.
  std::printf("endereco: %s\n", url.c_str());
  std::fflush(stdout);

  service.Run();
  // Joins the signal thread before logging the end; if no signal came, Finish wakes the thread
  // first.
  signals.Finish();
  LogLine("encerrado");
  return 0;
}

}  // namespace

int RunServeCommand(const std::vector<std::string>& args) {
  TServeOptions o;
  try {
    o = ParseServeArguments(args);
  } catch (const EServeUsage& e) {
    LogLine(e.what());
    std::fprintf(stderr, "%s\n", ServeUsageLine().c_str());
    return 2;
  }
  if (o.help) {
    std::fputs(ServeHelpText().c_str(), stdout);
    return 0;
  }
  try {
    return Serve(o);
  } catch (const std::exception& e) {
    LogLine(e.what());
    return 1;
  }
}

}  // namespace dovra::service
