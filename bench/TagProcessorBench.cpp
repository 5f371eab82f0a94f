// Throughput of the tag translation on receipt-like texts: a registered tag about every 15
// bytes, with alignment and barcode blocks.
#include <benchmark/benchmark.h>

#include <string>

#include <dovrapos/tags/DovraTagProcessor.h>
#include "bench/ReceiptText.h"

namespace {

using dovra::TDovraTagProcessor;

// The second list, passed with true, holds the opening tags of the alignment and barcode blocks
// that the block callback receives with their content.
void RegisterVocabulary(TDovraTagProcessor& proc) {
  proc.AddTags({"<e>", "</e>", "<a>", "</a>", "<n>", "</n>", "<s>", "</s>", "<c>", "</c>", "<i>",
                "</i>", "</fn>", "</fa>", "</fb>", "<in>", "</in>", "</ae>", "</ce>", "</ad>",
                "</linha_simples>", "</linha_dupla>", "</pular_linhas>", "</logo>",
                "</corte_parcial>", "</corte_total>", "</abre_gaveta>", "</beep>", "</zera>",
                "</lf>", "</cr>", "</reset>"},
               {}, false);
  proc.AddTags({"<ad>", "<ae>", "<ce>", "<ean8>", "<ean13>", "<std>", "<inter>", "<code11>",
                "<code39>", "<code93>", "<code128>", "<upca>", "<codabar>", "<msi>", "<qrcode>",
                "<ignorar_tags>"},
               {}, true);
  // Apart from the single rule, which becomes 48 dashes, tags are told apart only by length: tags
  // longer than four characters get one 3-byte sequence and shorter ones get another.
  proc.SetSimpleTagCallback([](const std::string& tag) -> std::string {
    if (tag == "</linha_simples>") return std::string(48, '-');
    return tag.size() > 4 ? "\x1d\x56\x01" : "\x1b\x45\x01";
  });
  proc.SetBlockTagCallback([](const std::string& tag, const std::string& content) {
    // std::string(1, '\0') appends a real NUL byte, which a "\0" inside a string literal would not
    // add to the concatenation.
    if (tag == "<ean13>") return "\x1dk\x02" + content + std::string(1, '\0');
    return "\x1b\x61\x01" + content + "\x1b\x61\x00";
  });
}

// The processor and the text are built once outside the timed loop, so only TranslateText is
// measured.
void BM_TranslateText(benchmark::State& state) {
  TDovraTagProcessor proc;
  RegisterVocabulary(proc);
  const std::string text =
      dovra::bench::ReceiptTextOfSize(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::string out = proc.TranslateText(text);
    benchmark::DoNotOptimize(out.data());
  }
  std::size_t tags = 0;
  // Counts every '<', so closing tags are counted too.
  for (char c : text) tags += c == '<';
  state.counters["bytes_per_tag"] = static_cast<double>(text.size()) / static_cast<double>(tags);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
// Runs on texts of at least 1 MiB and 10 MiB (1 << 20 and 10 << 20 bytes), reported in
// milliseconds.
BENCHMARK(BM_TranslateText)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
