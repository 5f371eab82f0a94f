// A host that never cuts, or floods the printer with bytes it does not know, cannot make it
// hoard memory: receipts are closed at their size limit with a note, runs of unknown control
// bytes are kept as one piece, and nothing that arrived is lost on the way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/emulator/EmulatorTestSupport.h"
#include <dovrapos/util/Bytes.h>

namespace dovra::emulator::test {

using namespace dovra::receipt;
namespace {

using B = TReceiptBuilder;

// Every receipt of `bytes` fed to an ESC/POS printer in pieces of `piece` bytes (0 = whole).
std::vector<TReceipt> Receipts(const std::string& bytes, std::size_t piece, int columns = 48) {
  std::vector<TReceipt> out;
  TReceiptBuilder builder(columns, [&](TReceipt r) { out.push_back(std::move(r)); });
  auto decoder = MakeDecoder(ppEscPosEpson, builder, {});
  if (piece == 0) piece = bytes.size();
  for (std::size_t i = 0; i < bytes.size(); i += piece) decoder->Feed(bytes.substr(i, piece));
  decoder->Finish();
  return out;
}

const TSizeLimit* LimitNote(const TReceipt& r) {
  return r.elements.empty() ? nullptr : std::get_if<TSizeLimit>(&r.elements.back());
}

TEST(ReceiptLimits, TextWithoutACutGoesOnInNewReceiptsOfAtMostTheLineLimit) {
  const std::size_t total = 2 * B::kMaxLines + 123;
  std::string bytes;
  for (std::size_t i = 0; i < total; ++i) bytes += "linha " + std::to_string(i) + "\n";

  const std::vector<TReceipt> whole = Receipts(bytes, 0);
  ASSERT_EQ(whole.size(), 3u);
  std::size_t next = 0;
  for (std::size_t r = 0; r < whole.size(); ++r) {
    SCOPED_TRACE(r);
    const TSizeLimit* note = LimitNote(whole[r]);
    const std::size_t lines = whole[r].elements.size() - (note ? 1 : 0);
    if (r < 2) {
      ASSERT_NE(note, nullptr);
      EXPECT_EQ(*note, (TSizeLimit{TSizeLimit::TKind::kLines, B::kMaxLines}));
      EXPECT_EQ(lines, B::kMaxLines);
    } else {
      EXPECT_EQ(note, nullptr);
    }
    // Every line, in order: nothing lost at the seams.
    for (std::size_t i = 0; i < lines; ++i, ++next) {
      ASSERT_EQ(LineText(std::get<TLine>(whole[r].elements[i])), "linha " + std::to_string(next));
    }
  }
  EXPECT_EQ(next, total);
  EXPECT_EQ(TranscriptText(whole[0]).substr(TranscriptText(whole[0]).rfind('[')),
            "[LIMITE DE 10000 LINHAS: CONTINUA NO CUPOM SEGUINTE]\n");
  EXPECT_EQ(Receipts(bytes, 4093), whole) << "the seams do not depend on the reads";
}

TEST(ReceiptLimits, AFloodOfUnknownBytesIsOnePiecePerReceiptUpToTheByteLimit) {
  const std::string bytes(B::kMaxBytes + B::kMaxBytes / 2, '\x01');
  const std::vector<TReceipt> whole = Receipts(bytes, 0);
  ASSERT_EQ(whole.size(), 2u);
  std::size_t kept = 0;
  for (const TReceipt& r : whole) {
    const TLine& line = std::get<TLine>(r.elements.at(0));
    ASSERT_EQ(line.runs.size(), 1u);
    EXPECT_TRUE(line.runs[0].unknown);
    EXPECT_EQ(line.runs[0].text.find_first_not_of('\x01'), std::string::npos);
    kept += line.runs[0].text.size();
  }
  EXPECT_EQ(kept, bytes.size());
  ASSERT_NE(LimitNote(whole[0]), nullptr);
  EXPECT_EQ(LimitNote(whole[0])->kind, TSizeLimit::TKind::kBytes);
  EXPECT_EQ(ElementText(whole[0].elements.back()),
            "[LIMITE DE " + std::to_string(B::kMaxBytes) + " BYTES: CONTINUA NO CUPOM SEGUINTE]");
  EXPECT_EQ(LimitNote(whole[1]), nullptr);
  EXPECT_EQ(Receipts(bytes, 4093), whole) << "the seams do not depend on the reads";
}

TEST(ReceiptLimits, PiecesCountTowardsTheByteLimit) {
  // Unknown commands stay pieces of their own, so each one costs what keeping it costs: a
  // flood of them fills a receipt long before its bytes alone would.
  std::string bytes;
  for (std::size_t i = 0; i < B::kMaxBytes / (B::kPieceBytes + 2) + 10; ++i) bytes += Hex("1B 78");
  const std::vector<TReceipt> receipts = Receipts(bytes, 65536);
  ASSERT_EQ(receipts.size(), 2u);
  EXPECT_LE(std::get<TLine>(receipts[0].elements.at(0)).runs.size(),
            B::kMaxBytes / (B::kPieceBytes + 2) + 1);
  std::size_t kept = 0;
  for (const TReceipt& r : receipts) {
    for (const TRun& run : std::get<TLine>(r.elements.at(0)).runs) kept += run.text.size();
  }
  EXPECT_EQ(kept, bytes.size());
}

TEST(ReceiptLimits, APageInProgressIsPrintedWithTheReceiptTheLimitCloses) {
  std::string bytes = Hex("1B 4C");  // page mode
  for (std::size_t i = 0; i < B::kMaxLines + 5; ++i) bytes += "p\n";
  bytes += Hex("1B 0C");  // print the page
  const std::vector<TReceipt> receipts = Receipts(bytes, 0);
  ASSERT_EQ(receipts.size(), 2u);
  ASSERT_EQ(receipts[0].elements.size(), 2u);
  EXPECT_EQ(std::get<TPageModeBlock>(receipts[0].elements[0]).lines.size(), B::kMaxLines);
  EXPECT_EQ(std::get<TPageModeBlock>(receipts[1].elements.at(0)).lines.size(), 5u);
}

}  // namespace
}  // namespace dovra::emulator::test
