// End-to-end throughput of Imprimir: a tagged receipt of 10 MB through the code-page step, the
// line-break step, the tag translation and the send step to a file port.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include <dovrapos/engine/DovraPosPrinter.h>
#include "bench/ReceiptText.h"

namespace {

using dovra::TDovraPosPrinter;

class TempFolder {
 public:
  TempFolder() {
    // A memory file system where there is one, so the figure is the engine's, not the disk's.
    const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string tmpl = std::string(base) + "/dovra-bench-XXXXXX";
    const char* made = ::mkdtemp(tmpl.data());
    path_ = made ? made : "/tmp";
  }
  ~TempFolder() {
    std::error_code ec;
    if (path_ != "/tmp") std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

void BM_Imprimir(benchmark::State& state, bool accented) {
  TempFolder folder;
  TDovraPosPrinter printer;
  printer.SetModelo(static_cast<dovra::TDovraPosPrinterModelo>(state.range(1)));
  printer.SetPorta("FILE:" + folder.Path() + "/cupom.prn");
  printer.SetLinhasEntreCupons(3);
  const std::string text =
      dovra::bench::ReceiptTextOfSize(static_cast<std::size_t>(state.range(0)), accented);
  for (auto _ : state) {
    state.PauseTiming();
    printer.Desativar();  // the next activation starts the file afresh
    printer.Ativar();
    state.ResumeTiming();
    printer.Imprimir(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
  state.SetLabel(printer.Dialect().ModelName());
}

void BM_ImprimirAscii(benchmark::State& state) { BM_Imprimir(state, false); }
void BM_ImprimirAcentuado(benchmark::State& state) { BM_Imprimir(state, true); }

// Arguments: text size, model (0 plain text, 1 ESC/POS Epson).
BENCHMARK(BM_ImprimirAscii)
    ->Args({10 << 20, 0})
    ->Args({10 << 20, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImprimirAcentuado)
    ->Args({10 << 20, 0})
    ->Args({10 << 20, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
