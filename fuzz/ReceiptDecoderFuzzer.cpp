// The virtual printer's decoders on arbitrary bytes. The first input byte picks the model (its
// value modulo seven) and the power-on code page, the second the paper's columns, where the
// stream is cut and, when odd, receipt limits small enough for these inputs to reach; the rest
// is the stream. Fed whole, one byte at a time and in pieces cut at arbitrary points, the stream
// must give the same receipts and the same queries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <dovrapos/receipt/Decoders.h>
#include "fuzz/FuzzCheck.h"

namespace {

using namespace dovra::receipt;

constexpr int kCodePages[] = {0, 437, 850, 852, 860, 1252, 65001};

struct TOutcome {
  std::vector<TReceipt> receipts;
  std::vector<TQuery> queries;
};

// `cuts`: where each piece after the first starts, ascending.
TOutcome Decode(dovra::TDovraPosPrinterModelo modelo, int codePage, int columns,
                TReceiptLimits limits, std::string_view bytes,
                const std::vector<std::size_t>& cuts) {
  TOutcome out;
  TReceiptBuilder builder(
      columns, [&](TReceipt r) { out.receipts.push_back(std::move(r)); }, limits);
  const auto decoder =
      MakeDecoder(modelo, builder, [&](const TQuery& q) { out.queries.push_back(q); }, codePage);
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    decoder->Feed(bytes.substr(from, cut - from));
    from = cut;
  }
  decoder->Feed(bytes.substr(from));
  decoder->Finish();
  return out;
}

bool SameQueries(const std::vector<TQuery>& a, const std::vector<TQuery>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].param != b[i].param || a[i].bytes != b[i].bytes) return false;
  }
  return true;
}

using dovra::fuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const auto modelo = static_cast<dovra::TDovraPosPrinterModelo>(data[0] % dovra::kModeloCount);
  const int codePage = kCodePages[(data[0] / dovra::kModeloCount) % std::size(kCodePages)];
  const int columns = 8 + (data[1] * 7) % 248;
  TReceiptLimits limits;
  if (data[1] & 1) {
    limits.lines = 1 + data[1] % 12;
    limits.bytes = TReceiptBuilder::kPieceBytes + 1 + (data[1] * 5) % 300;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  const TOutcome whole = Decode(modelo, codePage, columns, limits, bytes, {});

  std::vector<std::size_t> everyByte;
  for (std::size_t i = 1; i < bytes.size(); ++i) everyByte.push_back(i);
  std::vector<std::size_t> someBytes;
  std::mt19937 random(data[1]);
  for (std::size_t at = 0; at < bytes.size();) {
    at += 1 + random() % 16;
    if (at < bytes.size()) someBytes.push_back(at);
  }
  for (const std::vector<std::size_t>* cuts : {&everyByte, &someBytes}) {
    const TOutcome split = Decode(modelo, codePage, columns, limits, bytes, *cuts);
    Check(split.receipts == whole.receipts);
    Check(SameQueries(split.queries, whole.queries));
  }
  return 0;
}
