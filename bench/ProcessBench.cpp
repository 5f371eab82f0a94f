// Whole-process figures of `dovrapos traduzir`, each beside its yardstick, in one run:
//  1. a receipt of 1,000,000 items (ESC/POS Epson) against the floor program (dovra_floor: one
//     pass, one table lookup per byte), the two run alternately;
//  2. instructions per simple tag, with valgrind's callgrind: two texts that differ only in
//     their number of simple tags, the difference divided by that number;
//  3. a typical receipt of 30 items, the whole process from start to exit, beside the floor
//     program's (a C++ program's start) on the same file.
// Usage: dovra_process_bench --dovrapos PATH --piso PATH [--rodadas N] [--itens N]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/ReceiptText.h"

// environ is handed to posix_spawn so every child gets this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Timing {
  double wallMs;
  double cpuMs;  // user + system of the child
};

// 1 s and 500000 µs give 1500.0 ms.
double Ms(const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }

// Runs a program to its end; fails unless it exits with 0.
Timing Run(const std::vector<std::string>& args, const std::string& quietOutput = "/dev/null") {
  std::vector<char*> argv;
  // posix_spawn wants char*; the strings stay in args until the child has been started.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard output goes to quietOutput, created or truncated, and standard error is discarded, so
  // neither mixes with the printed report.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, quietOutput.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0666);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The clock starts before the spawn, so wall time covers process creation and startup.
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  // posix_spawn, not posix_spawnp: argv[0] must be a path, since PATH is not searched.
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("não foi possível executar " + args[0]);
  int status = 0;
  rusage usage{};
  // wait4 fills usage with this child's own user and system time.
  if (wait4(pid, &status, 0, &usage) < 0) throw std::runtime_error("wait4");
  const auto end = std::chrono::steady_clock::now();
  // A child killed by a signal throws just like a non-zero exit, so a failed run never enters the
  // figures.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(args[0] + " terminou com erro");
  return {std::chrono::duration<double, std::milli>(end - start).count(),
          Ms(usage.ru_utime) + Ms(usage.ru_stime)};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  // With an even count the middle two are averaged: {3, 1, 4, 2} sorts to 1 2 3 4 and gives 2.5.
  // Callers pass at least one value, since rounds is at least 1.
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Wall and CPU times in parallel vectors, one entry per run.
struct Figures {
  std::vector<double> wall, cpu;
  void Add(const Timing& t) {
    wall.push_back(t.wallMs);
    cpu.push_back(t.cpuMs);
  }
};

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // The stream state is checked after writing, so a failed open or a failed write throws.
  if (!out) throw std::runtime_error("não foi possível gravar " + path.string());
}

// A memory file system where there is one, so the figures are the programs', not the disk's.
fs::path WorkFolder() {
  const fs::path base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path();
  std::string tmpl = (base / "dovra-bench-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in tmpl itself, so tmpl then names the folder it created.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
  return tmpl;
}

std::optional<std::string> FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  // An unset PATH reads as empty, so nothing is found.
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const fs::path candidate = fs::path(dir) / program;
    // Entries are tried in PATH order and the first executable match is returned.
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return std::nullopt;
}

// Instructions counted by callgrind for one run ("summary:" line of its output file).
long long CallgrindInstructions(const std::string& valgrind, const std::vector<std::string>& args,
                                const fs::path& out) {
  std::vector<std::string> full = {valgrind, "--tool=callgrind",
                                   "--callgrind-out-file=" + out.string()};
  full.insert(full.end(), args.begin(), args.end());
  // Run discards callgrind's messages; the total is read from the out file instead.
  Run(full);
  std::ifstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("summary:", 0) == 0) return std::stoll(line.substr(8));
  throw std::runtime_error("callgrind não deu o total de instruções");
}

struct Options {
  std::string dovrapos, floor;
  int rounds = 7;
  std::size_t items = 1000000;
};

Options Parse(int argc, char** argv) {
  Options o;
  // Arguments are read in pairs; a trailing option without a value is ignored, e.g. with argc 4
  // only argv[1] and argv[2] are read.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--dovrapos") o.dovrapos = v;
    else if (a == "--piso") o.floor = v;
    else if (a == "--rodadas") o.rounds = std::max(1, std::atoi(v.c_str()));
    else if (a == "--itens") o.items = static_cast<std::size_t>(std::atoll(v.c_str()));
    else throw std::runtime_error("opção desconhecida: " + a);
  }
  if (o.dovrapos.empty() || o.floor.empty())
    throw std::runtime_error("uso: dovra_process_bench --dovrapos CAMINHO --piso CAMINHO "
                             "[--rodadas N] [--itens N]");
  return o;
}

void AgainstTheFloor(const Options& o, const fs::path& dir) {
  const fs::path receipt = dir / "cupom-grande.txt";
  const std::string text = dovra::bench::ReceiptText(o.items);
  WriteFile(receipt, text);
  const std::string out = (dir / "saida.prn").string();
  const std::vector<std::string> floor = {o.floor, receipt.string(), out};
  const std::vector<std::string> traduzir = {o.dovrapos, "traduzir", "--modelo", "ppEscPosEpson",
                                             receipt.string(), "-o", out};
  // Warm-up runs whose times are not recorded.
  Run(floor);  // the input into the page cache, the programs into memory
  Run(traduzir);
  Figures f, t;
  // The programs alternate, so changes in machine load fall on both series alike.
  for (int i = 0; i < o.rounds; ++i) {
    f.Add(Run(floor));
    t.Add(Run(traduzir));
  }
  std::printf("traduzir --modelo ppEscPosEpson de um cupom de %zu itens (%.1f MB) contra o piso,\n"
              "%d rodadas alternadas (mediana do tempo decorrido; tempo de CPU entre parênteses):\n",
              o.items, static_cast<double>(text.size()) / 1e6, o.rounds);
  std::printf("  piso      %8.1f ms  (%.1f ms)\n", Median(f.wall), Median(f.cpu));
  std::printf("  traduzir  %8.1f ms  (%.1f ms)\n", Median(t.wall), Median(t.cpu));
  // A ratio of medians, not a median of per-round ratios.
  std::printf("  razão     %8.2f      (%.2f)   meta: até 1,5\n", Median(t.wall) / Median(f.wall),
              Median(t.cpu) / Median(f.cpu));
  // Removed only on success; after a throw, main removes the whole folder.
  fs::remove(receipt);
  fs::remove(out);
}

void InstructionsPerTag(const Options& o, const fs::path& dir) {
  const std::optional<std::string> valgrind = FindOnPath("valgrind");
  if (!valgrind) {
    std::printf("instruções por tag simples: valgrind não encontrado\n");
    return;
  }
  // The same lines with and without two simple tags each.
  constexpr int kLines = 20000;
  std::string plain, tagged;
  for (int i = 0; i < kLines; ++i) {
    char number[16];
    // Six digits keep every line the same length, so the two texts differ only by their tags.
    std::snprintf(number, sizeof number, "%06d", i);
    plain += std::string("Item ") + number + " Cafe expresso 2 UN x 3,50    7,00\n";
    tagged += std::string("Item <n>") + number + "</n> Cafe expresso 2 UN x 3,50    7,00\n";
  }
  const fs::path a = dir / "sem-tags.txt", b = dir / "com-tags.txt";
  WriteFile(a, plain);
  WriteFile(b, tagged);
  const auto count = [&](const fs::path& in) {
    return CallgrindInstructions(*valgrind,
                                 {o.dovrapos, "traduzir", "--modelo", "ppEscPosEpson",
                                  in.string(), "-o", "/dev/null"},
                                 dir / "callgrind.out");
  };
  const long long without = count(a), with = count(b);
  std::printf("instruções por tag simples (callgrind, %d tags): %.0f   meta: até 250\n",
              2 * kLines, static_cast<double>(with - without) / (2.0 * kLines));
  fs::remove(a);
  fs::remove(b);
  fs::remove(dir / "callgrind.out");
}

void TypicalReceipt(const Options& o, const fs::path& dir) {
  const fs::path receipt = dir / "cupom-30.txt";
  WriteFile(receipt, dovra::bench::ReceiptText(30, true));
  const std::string out = (dir / "saida-30.prn").string();
  const std::vector<std::string> floor = {o.floor, receipt.string(), out};
  const std::vector<std::string> traduzir = {o.dovrapos, "traduzir", "--modelo", "ppEscPosEpson",
                                             receipt.string(), "-o", out};
  // 300 alternating runs; the minimum shows the fastest start the machine allows, the median the
  // usual one.
  constexpr int kRuns = 300;
  Run(floor);
  Run(traduzir);
  Figures f, t;
  for (int i = 0; i < kRuns; ++i) {
    f.Add(Run(floor));
    t.Add(Run(traduzir));
  }
  // The receipt and output files stay in dir until main removes the folder.
  std::printf("cupom típico de 30 itens (com acentos), processo inteiro, %d execuções alternadas:\n"
              "  piso      mediana %.2f ms, mínimo %.2f ms (CPU %.2f ms)\n"
              "  traduzir  mediana %.2f ms, mínimo %.2f ms (CPU %.2f ms)   meta: até 2 ms\n",
              kRuns, Median(f.wall), *std::min_element(f.wall.begin(), f.wall.end()),
              Median(f.cpu), Median(t.wall), *std::min_element(t.wall.begin(), t.wall.end()),
              Median(t.cpu));
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options o = Parse(argc, argv);
    // The folder is made only after the options parse, so bad options leave nothing behind.
    const fs::path dir = WorkFolder();
    try {
      AgainstTheFloor(o, dir);
      InstructionsPerTag(o, dir);
      TypicalReceipt(o, dir);
    } catch (...) {
      // On any failure the folder is removed, then the exception goes on to the report below.
      fs::remove_all(dir);
      throw;
    }
    fs::remove_all(dir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dovra_process_bench: %s\n", e.what());
    // Every failure caught here, from parsing onward, exits with 1.
    return 1;
  }
  return 0;
}
