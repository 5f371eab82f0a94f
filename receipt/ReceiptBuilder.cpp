/*
 * Turns the decoder's text, control and block calls into receipts. Text is split into UTF-8
 * characters and wrapped into lines by dot width. Lines and blocks collect in receipt_, which goes
 * to the handler when a cut, Close or a size limit ends it. Each line or block counts toward
 * limits_.lines, and each new run or block costs kPieceBytes plus its data toward limits_.bytes.
 * At either limit, a TSizeLimit marks the split and the rest continues in the next receipt. In
 * page mode, lines collect in page_ and enter the receipt as one TPageModeBlock.
 */
#include <dovrapos/receipt/ReceiptBuilder.h>

#include <algorithm>
#include <utility>

namespace dovra::receipt {

namespace {

// Length of the UTF-8 character that starts with `lead` (1 for anything malformed).
std::size_t Utf8Length(unsigned char lead) {
  // Lead bytes F0 to F4 give 4, E0 to EF give 3 and C2 to DF give 2. Stray continuation bytes, C0,
  // C1 and F5 to FF give 1. The bytes that follow the lead are not checked.
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

// What a block holds beyond its fixed fields.
std::size_t DataBytes(const TElement& element) {
  // Counts only the variable payload; every other element costs just kPieceBytes.
  if (const auto* b = std::get_if<TBarcode>(&element)) return b->data.size();
  if (const auto* q = std::get_if<TQrCode>(&element)) return q->data.size();
  if (const auto* c = std::get_if<TConfiguration>(&element)) return c->values.size();
  if (const auto* p = std::get_if<TPicture>(&element)) return p->dots.bits.size();
  if (const auto* l = std::get_if<TLogo>(&element)) return l->stored.bits.size();
  return 0;
}

}  // namespace

// Non-positive columns fall back to 48. The limits are raised to at least one line and kPieceBytes
// + 1 bytes, so an empty receipt can always take a new run's first byte and the splitting loops
// make progress.
TReceiptBuilder::TReceiptBuilder(int columns, TReceiptHandler onReceipt, TReceiptLimits limits)
    : columns_(columns > 0 ? columns : 48), onReceipt_(std::move(onReceipt)), limits_(limits) {
  limits_.lines = std::max<std::size_t>(limits_.lines, 1);
  limits_.bytes = std::max(limits_.bytes, kPieceBytes + 1);
  receipt_.columns = columns_;
}

int TReceiptBuilder::CharWidth(const TTextStyle& style) const {
  // Condensed or font B text uses condensedWidth_, and expanded text doubles whichever width
  // applies.
  int w = (style.condensed || style.fontB) ? condensedWidth_ : kNormalWidth;
  return style.expanded ? 2 * w : w;
}

void TReceiptBuilder::Text(std::string_view utf8, const TTextStyle& style) {
  // The capacity is the column count in normal-width units. A character wraps only if the line
  // already holds one, so a character wider than the line still goes alone on its own line. A
  // UTF-8 sequence cut short at the end takes only the bytes left.
  const int capacity = columns_ * kNormalWidth;
  const int width = CharWidth(style);
  std::size_t i = 0;
  while (i < utf8.size()) {
    std::size_t len = Utf8Length(static_cast<unsigned char>(utf8[i]));
    if (i + len > utf8.size()) len = utf8.size() - i;
    if (lineChars_ > 0 && lineWidth_ + width > capacity) EndLine();
    MakeRoomForBytes();
    AddRun(utf8.substr(i, len), style, false, false);
    lineWidth_ += width;
    ++lineChars_;
    i += len;
  }
}

void TReceiptBuilder::Tab(const TTextStyle& style) {
  // Pads to the next multiple of 8 characters, counted by lineChars_ rather than width: 3
  // characters give 5 blanks and 8 give 8. Padding stops at the line's end instead of wrapping.
  const int blanks = 8 - lineChars_ % 8;
  const int capacity = columns_ * kNormalWidth;
  for (int i = 0; i < blanks && lineWidth_ + CharWidth(style) <= capacity; ++i) Text(" ", style);
}

void TReceiptBuilder::Unknown(std::string_view bytes, bool joinLast) {
  // As if byte by byte: each byte goes in while the receipt is not full, so where a receipt
  // ends never depends on how the bytes were handed over.
  while (!bytes.empty()) {
    MakeRoomForBytes();
    const bool joins = joinLast && lineOpen_ && !line_.runs.empty() && line_.runs.back().unknown;
    // afterFirst is the byte count once the first byte is in, with kPieceBytes added when that
    // byte opens a new run; the rest of the chunk takes only the room left. For example, with a
    // limit of 100, 90 bytes used and a joining run, afterFirst is 91 and up to 10 bytes go in.
    // The next pass then closes the receipt.
    const std::size_t afterFirst = receiptBytes_ + (joins ? 0 : kPieceBytes) + 1;
    std::size_t take = 1;
    if (afterFirst < limits_.bytes) take += std::min(bytes.size() - 1, limits_.bytes - afterFirst);
    AddRun(bytes.substr(0, take), TTextStyle{}, true, joins);
    bytes.remove_prefix(take);
    // Later chunks extend the run just written; if MakeRoomForBytes has ended the line, lineOpen_
    // is false and a new run starts.
    joinLast = true;
  }
}

void TReceiptBuilder::AddRun(std::string_view text, const TTextStyle& style, bool unknown,
                             bool joinLast) {
  // A line takes the alignment in force at its first run, and its spacing from the most recent
  // run.
  if (!lineOpen_) {
    line_ = TLine{};
    line_.alignment = alignment_;
    lineOpen_ = true;
  }
  line_.lineSpacing = lineSpacing_;
  const TRun* last = line_.runs.empty() ? nullptr : &line_.runs.back();
  // Unknown bytes merge only into an unknown run, and only when joining is asked for. Text merges
  // only into a known run with an equal style. A merged piece adds no kPieceBytes.
  const bool extends = last && (unknown ? joinLast && last->unknown
                                        : !last->unknown && last->style == style);
  if (extends) {
    line_.runs.back().text.append(text);
  } else {
    line_.runs.push_back(TRun{std::string(text), style, unknown});
  }
  const std::size_t cost = text.size() + (extends ? 0 : kPieceBytes);
  lineBytes_ += cost;
  receiptBytes_ += cost;
}

void TReceiptBuilder::MakeRoomForLine() {
  if (receiptLines_ >= limits_.lines) CloseAtLimit(TSizeLimit::TKind::kLines);
}

void TReceiptBuilder::MakeRoomForBytes() {
  // The open line is ended first, so it stays in this receipt. If the bytes are still at the
  // limit, the receipt is closed. If EndLine has already closed the receipt on the line limit,
  // receiptBytes_ was reset there.
  if (receiptBytes_ < limits_.bytes) return;
  PrintBuffer();  // the line so far stays in this receipt (unless it is full of lines)
  if (receiptBytes_ >= limits_.bytes) CloseAtLimit(TSizeLimit::TKind::kBytes);
}

void TReceiptBuilder::CloseAtLimit(TSizeLimit::TKind kind) {
  // The page so far is printed with this receipt; page mode goes on in the next.
  if (inPageMode_ && !page_.lines.empty()) receipt_.elements.emplace_back(TakePage());
  receipt_.elements.emplace_back(
      TSizeLimit{kind, kind == TSizeLimit::TKind::kLines ? limits_.lines : limits_.bytes});
  FinishReceipt();
}

void TReceiptBuilder::EndLine() {
  // A line that does not fit any more goes to the next receipt.
  MakeRoomForLine();
  // With no open line, an empty line is still added, as a blank feed with the current alignment.
  if (!lineOpen_) {
    line_ = TLine{};
    line_.alignment = alignment_;
  }
  line_.lineSpacing = lineSpacing_;
  TLine done = std::move(line_);
  line_ = TLine{};
  lineOpen_ = false;
  lineWidth_ = 0;
  lineChars_ = 0;
  lineBytes_ = 0;
  // Page-mode lines count toward the receipt's line limit as well.
  ++receiptLines_;
  if (inPageMode_) {
    page_.lines.push_back(std::move(done));
  } else {
    receipt_.elements.emplace_back(std::move(done));
  }
}

void TReceiptBuilder::LineFeed() { EndLine(); }

void TReceiptBuilder::PrintBuffer() {
  if (lineOpen_) EndLine();
}

void TReceiptBuilder::Emit(TElement element) {
  // The open line is ended first so that the block follows it. The block then counts as one line
  // plus its data and kPieceBytes. A block larger than the byte limit is still added, alone in its
  // receipt.
  PrintBuffer();
  MakeRoomForLine();
  MakeRoomForBytes();
  ++receiptLines_;
  receiptBytes_ += DataBytes(element) + kPieceBytes;
  receipt_.elements.push_back(std::move(element));
}

void TReceiptBuilder::Block(TElement element) { Emit(std::move(element)); }

void TReceiptBuilder::Picture(TPicture picture) {
  // A picture continues the previous element only when no line is open, page mode is off and the
  // last element is a picture. Matching width, scales and alignment then stack the rows into one
  // taller picture, adding only the data bytes. If stacking would pass the byte limit, the picture
  // goes in as a new block instead.
  TPicture* last = lineOpen_ || inPageMode_ || receipt_.elements.empty()
                       ? nullptr
                       : std::get_if<TPicture>(&receipt_.elements.back());
  const bool continues = last && last->dots.width == picture.dots.width &&
                         last->scaleX == picture.scaleX && last->scaleY == picture.scaleY &&
                         last->alignment == picture.alignment;
  if (!continues || receiptBytes_ + picture.dots.bits.size() > limits_.bytes) {
    Emit(std::move(picture));
    return;
  }
  receiptBytes_ += picture.dots.bits.size();
  last->dots.height += picture.dots.height;
  last->dots.bits.insert(last->dots.bits.end(), picture.dots.bits.begin(), picture.dots.bits.end());
}

void TReceiptBuilder::Cut(bool partial) {
  // Leaving page mode first puts pending page lines into the receipt being cut.
  if (inPageMode_) LeavePageMode();
  PrintBuffer();
  // The cut ends the receipt whatever its size.
  receipt_.elements.emplace_back(TCut{partial});
  FinishReceipt();
}

void TReceiptBuilder::Close() {
  if (inPageMode_) LeavePageMode();
  PrintBuffer();
  FinishReceipt();
}

void TReceiptBuilder::FinishReceipt() {
  // The counters are reset for the next receipt, but receiptBytes_ keeps lineBytes_, because a
  // still-open line carries over into the next receipt. A receipt with no content, or with no
  // handler set, is dropped.
  TReceipt done = std::move(receipt_);
  done.condensedWidth = condensedWidth_;
  receipt_ = TReceipt{};
  receipt_.columns = columns_;
  receiptLines_ = 0;
  receiptBytes_ = lineBytes_;
  if (done.HasContent() && onReceipt_) onReceipt_(std::move(done));
}

void TReceiptBuilder::EnterPageMode() {
  // A second EnterPageMode keeps the current page. The open line is ended, so it prints in
  // standard mode.
  if (inPageMode_) return;
  PrintBuffer();
  inPageMode_ = true;
  page_ = TPageModeBlock{};
}

void TReceiptBuilder::SetPageArea(int x, int y, int width, int height) {
  page_.x = x;
  page_.y = y;
  page_.width = width;
  page_.height = height;
}

void TReceiptBuilder::SetPageDirection(int direction) { page_.direction = direction; }

// Returns the page so far and leaves a fresh page with the same direction and area, so page mode
// goes on where it was.
TPageModeBlock TReceiptBuilder::TakePage() {
  TPageModeBlock next;
  next.direction = page_.direction;
  next.x = page_.x;
  next.y = page_.y;
  next.width = page_.width;
  next.height = page_.height;
  return std::exchange(page_, std::move(next));
}

void TReceiptBuilder::PrintPage() {
  if (!inPageMode_) return;
  PrintBuffer();
  TPageModeBlock page = TakePage();
  // An empty page adds nothing; page mode stays on after printing.
  if (!page.lines.empty()) receipt_.elements.emplace_back(std::move(page));
}

void TReceiptBuilder::LeavePageMode() {
  if (!inPageMode_) return;
  PrintBuffer();
  inPageMode_ = false;
  if (!page_.lines.empty()) {
    // Lines still held when leaving page mode were never printed with PrintPage, so the block is
    // marked as not printed.
    page_.printed = false;
    receipt_.elements.emplace_back(std::move(page_));
  }
  page_ = TPageModeBlock{};
}

}  // namespace dovra::receipt
