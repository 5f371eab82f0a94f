#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include <dovrapos/receipt/Receipt.h>

namespace dovra::receipt {

// Lays out what a decoder reports into receipts the way a line printer does: characters fill a
// line until a line feed or until the next character no longer fits the paper width (then the
// line wraps), block elements start on a fresh line, and a cut ends the receipt. Each finished
// receipt goes to the handler; a receipt with nothing printed is dropped.
//
// A host that never cuts must not make the printer hoard memory: a receipt that reaches its
// limit of lines (a block counts as a line) or of bytes is closed with a TSizeLimit note and
// what follows goes on in a new receipt. The bytes are those of its text, unknown bytes and
// block data, plus kPieceBytes for each run or block, which is what a piece costs to keep.
struct TReceiptLimits {
  static constexpr std::size_t kMaxLines = 10000;
  static constexpr std::size_t kMaxBytes = 2 * 1024 * 1024;
  std::size_t lines = kMaxLines;  // raised to 1 when smaller
  std::size_t bytes = kMaxBytes;  // raised to kPieceBytes + 1 when smaller
};

class TReceiptBuilder {
 public:
  using TReceiptHandler = std::function<void(TReceipt)>;

  // Width of a character in 1/10000 of a normal column.
  static constexpr int kNormalWidth = 10000;
  static constexpr int kCondensedWidth = 7500;

  static constexpr std::size_t kMaxLines = TReceiptLimits::kMaxLines;
  static constexpr std::size_t kMaxBytes = TReceiptLimits::kMaxBytes;
  static constexpr std::size_t kPieceBytes = 32;

  TReceiptBuilder(int columns, TReceiptHandler onReceipt, TReceiptLimits limits = {});

  int Columns() const { return columns_; }
  // Width of a condensed (or font B) character; some printers fit more condensed columns.
  void SetCondensedWidth(int width) { condensedWidth_ = width; }
  int CondensedWidth() const { return condensedWidth_; }

  // State the next lines and blocks take. A line keeps the alignment in effect when its first
  // character arrived, as printers apply alignment at the start of a line.
  void SetAlignment(TAlignment alignment) { alignment_ = alignment; }
  TAlignment Alignment() const { return alignment_; }
  void SetLineSpacing(int spacing) { lineSpacing_ = spacing; }
  int LineSpacing() const { return lineSpacing_; }

  // UTF-8 text, one or more characters, in one style.
  void Text(std::string_view utf8, const TTextStyle& style);
  // Moves to the next tab stop (every 8 characters) with blanks.
  void Tab(const TTextStyle& style);
  // Bytes the printer did not understand, kept in the line where they arrived, as a piece of
  // their own or, with `joinLast`, added to the unknown piece that ends the line.
  void Unknown(std::string_view bytes, bool joinLast = false);
  // Ends the current line; an empty line still feeds the paper.
  void LineFeed();
  // Prints the current line if it holds anything (a command that prints the buffer).
  void PrintBuffer();
  // Barcodes, QR codes, logos, drawer pulses, beeps, configuration strings.
  void Block(TElement element);
  // A raster picture; one that follows a picture of the same width, scale and alignment with
  // nothing between them is its next band and lengthens it.
  void Picture(TPicture picture);
  // Adds the cut and hands the receipt over.
  void Cut(bool partial);
  // The connection ended: whatever is pending is printed and the receipt handed over.
  void Close();

  // Page mode: lines go to the page buffer until the page is printed or left.
  bool InPageMode() const { return inPageMode_; }
  void EnterPageMode();
  void SetPageArea(int x, int y, int width, int height);
  void SetPageDirection(int direction);
  // Prints the page buffer as one block; page mode goes on with an empty buffer.
  void PrintPage();
  // Back to standard mode; whatever the page buffer still holds is lost (a printer discards
  // it), and the receipt records that.
  void LeavePageMode();

 private:
  // Adds to the open line (opening one), extending its last run where that run takes it.
  void AddRun(std::string_view text, const TTextStyle& style, bool unknown, bool joinLast);
  int CharWidth(const TTextStyle& style) const;
  void EndLine();
  void Emit(TElement element);
  void FinishReceipt();
  // Room for one more line or block, and for bytes: when the receipt is full it is closed
  // with its note first.
  void MakeRoomForLine();
  void MakeRoomForBytes();
  void CloseAtLimit(TSizeLimit::TKind kind);
  // The page buffer's lines, leaving it empty with the same area and direction.
  TPageModeBlock TakePage();

  int columns_;
  TReceiptHandler onReceipt_;
  TReceiptLimits limits_;
  int condensedWidth_ = kCondensedWidth;
  TAlignment alignment_ = TAlignment::kLeft;
  int lineSpacing_ = -1;

  TReceipt receipt_;
  std::size_t receiptLines_ = 0;
  std::size_t receiptBytes_ = 0;  // the open line's included
  TLine line_;
  bool lineOpen_ = false;
  int lineWidth_ = 0;
  int lineChars_ = 0;
  std::size_t lineBytes_ = 0;

  bool inPageMode_ = false;
  TPageModeBlock page_;
};

}  // namespace dovra::receipt
