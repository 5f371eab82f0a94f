/*
 * Turns a byte stream for one printer model into calls on a TReceiptBuilder, using a command table
 * to recognise command heads. Feed appends bytes and runs Step until a step cannot go on; done_
 * counts the bytes used, and they are erased only after the loop. Each step takes one piece: a run
 * of text, the longest matching command with its measured parameters, an unknown prefixed command,
 * or a run of stray control bytes. Finish does the same with finishing set, so incomplete input is
 * reported as unknown, then closes the builder.
 */
#include <dovrapos/receipt/Decoder.h>

#include <algorithm>
#include <utility>

#include <dovrapos/util/CodePage.h>

namespace dovra::receipt {

namespace {

// Bytes 0x80 and above count as text so the code page can translate them; DEL and the C0 controls
// do not.
bool IsTextByte(unsigned char b) { return b >= 0x20 && b != 0x7F; }

// Bytes at the end of `text` that start a UTF-8 character not yet complete.
std::size_t IncompleteUtf8Tail(std::string_view text) {
  const std::size_t n = text.size();
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    const auto b = static_cast<unsigned char>(text[n - back]);
    // If all three bytes looked at are continuation bytes, the loop ends and the tail is treated
    // as complete.
    if ((b & 0xC0) == 0x80) continue;  // continuation byte: keep looking for the lead
    std::size_t need = 1;
    if (b >= 0xF0 && b <= 0xF4) need = 4;
    else if (b >= 0xE0 && b <= 0xEF) need = 3;
    else if (b >= 0xC2 && b <= 0xDF) need = 2;
    // Example: "A\xC3" stops at back 1 with need 2, so 1 byte is held back; "\xE2\x82\xAC" reaches
    // its lead at back 3 with need 3, so 0. Lead bytes such as 0xC0 or 0xF5 get need 1 and are
    // never held.
    return need > back ? back : 0;
  }
  return 0;
}

}  // namespace

// Any of these bytes that starts no head in the table is handled as a two-byte unknown command,
// not as a stray byte.
bool IsCommandPrefix(unsigned char b) { return b == 0x1B || b == 0x1D || b == 0x1C || b == 0x10; }

TDecoder::TDecoder(TCommandTable table, int codePage, TReceiptBuilder& out, TQueryHandler onQuery)
    : table_(std::move(table)), powerOnCodePage_(codePage), out_(out),
      onQuery_(std::move(onQuery)) {
  settings_.codePage = codePage;
  for (const TCommand& c : table_) {
    // Marks the first byte of every head, so that a stray run stops where a command may begin.
    if (!c.head.empty()) headStart_[static_cast<unsigned char>(c.head[0])] = true;
  }
}

void TDecoder::Feed(std::string_view bytes) {
  buffer_.append(bytes);
  // Step returns false when it needs more bytes; the unused rest stays in buffer_ for the next
  // Feed.
  while (done_ < buffer_.size() && Step(false)) {
  }
  // Handlers receive views into buffer_, so erasing inside the loop would invalidate them.
  buffer_.erase(0, done_);
  done_ = 0;
}

void TDecoder::Finish() {
  while (done_ < buffer_.size() && Step(true)) {
  }
  buffer_.clear();
  done_ = 0;
  // Clearing this makes the first stray byte of a later stream start a new piece.
  strayOpen_ = false;
  out_.Close();
}

void TDecoder::Ask(TQuery query) {
  if (onQuery_) onQuery_(query);
}

void TDecoder::Reset() {
  if (out_.InPageMode()) out_.LeavePageMode();
  out_.PrintBuffer();
  settings_ = TPrinterSettings{};
  // Settings return to their defaults, but the code page goes back to the one given at
  // construction, not to the default.
  settings_.codePage = powerOnCodePage_;
  out_.SetAlignment(TAlignment::kLeft);
  out_.SetLineSpacing(-1);
}

TPrinterState TDecoder::State() const {
  return {settings_, out_.Alignment(), out_.LineSpacing(), out_.CondensedWidth()};
}

void TDecoder::SetState(const TPrinterState& state) {
  settings_ = state.settings;
  out_.SetAlignment(state.alignment);
  out_.SetLineSpacing(state.lineSpacing);
  out_.SetCondensedWidth(state.condensedWidth);
}

// The first byte is always taken. Example: with "\n" in the table, "\x01\x02\nA" gives 2.
std::size_t TDecoder::StrayRunLength(std::string_view pending) const {
  std::size_t n = 1;
  while (n < pending.size()) {
    const auto b = static_cast<unsigned char>(pending[n]);
    if (IsTextByte(b) || IsCommandPrefix(b) || headStart_[b]) break;
    ++n;
  }
  return n;
}

bool TDecoder::Step(bool finishing) {
  // Cleared first, so any piece other than a stray run ends the open run; it is put back when
  // nothing was consumed.
  const bool strayBefore = std::exchange(strayOpen_, false);
  if (Handle(std::string_view(buffer_).substr(done_), finishing, strayBefore)) return true;
  strayOpen_ = strayBefore;  // nothing happened yet
  return false;
}

bool TDecoder::Handle(std::string_view pending, bool finishing, bool strayBefore) {
  const auto first = static_cast<unsigned char>(pending[0]);
  if (IsTextByte(first)) return StepText(pending, finishing);

  const TCommand* best = nullptr;
  bool longerHeadPossible = false;
  for (const TCommand& c : table_) {
    if (pending.size() >= c.head.size()) {
      // The longest head wins: with both Gs("(") and Gs("(k") in the table, "\x1d(k..." goes to
      // Gs("(k").
      if (pending.starts_with(c.head) && (!best || c.head.size() > best->head.size())) {
        best = &c;
      }
    } else if (std::string_view(c.head).starts_with(pending)) {
      longerHeadPossible = true;
    }
  }
  // A shorter head may match already, but the decoder waits in case the next bytes complete a
  // longer one.
  if (longerHeadPossible && !finishing) return false;

  if (best) {
    const std::size_t headSize = best->head.size();
    const std::size_t n = best->params.Measure(pending.substr(headSize));
    // Too long a command is given up the same way whether its end has arrived or not.
    const bool tooLong = n == TParamLayout::kNeedMore ? pending.size() > kMaxCommandBytes
                         : n != TParamLayout::kInvalid && headSize + n > kMaxCommandBytes;
    // Only the head is consumed and reported, so the bytes after it are decoded afresh on the next
    // step.
    if (n == TParamLayout::kInvalid || tooLong) {
      done_ += headSize;
      Unknown(pending.substr(0, headSize));
      return true;
    }
    if (n == TParamLayout::kNeedMore) {
      if (!finishing) return false;
      // At the end of the input, an incomplete command takes everything that is left.
      done_ = buffer_.size();
      Unknown(pending);
      return true;
    }
    // The handler reads the command where it lies: nothing changes buffer_ until the next step.
    done_ += headSize + n;
    // An entry without a handler still consumes its bytes silently.
    if (best->handle) best->handle(*this, pending.substr(headSize, n));
    return true;
  }

  if (IsCommandPrefix(first)) {
    // The unknown prefix command takes its next byte as well, so the decoder waits for that byte
    // unless it is finishing.
    if (pending.size() < 2 && !finishing) return false;
    const std::size_t len = std::min<std::size_t>(2, pending.size());
    done_ += len;
    Unknown(pending.substr(0, len));
    return true;
  }
  // Stray control bytes: one piece however many there are and however they arrived.
  const std::size_t len = StrayRunLength(pending);
  done_ += len;
  // strayBefore tells the builder that this run joins the stray piece just before it.
  out_.Unknown(pending.substr(0, len), strayBefore);
  strayOpen_ = true;
  return true;
}

bool TDecoder::StepText(std::string_view pending, bool finishing) {
  std::size_t end = 0;
  while (end < pending.size() && IsTextByte(static_cast<unsigned char>(pending[end]))) ++end;
  std::size_t take = end;
  // Only for UTF-8, and only when the text reaches the end of the buffer: an incomplete trailing
  // character waits for more bytes, and if nothing complete remains the step waits.
  if (settings_.codePage == kUtf8CodePage && end == pending.size() && !finishing) {
    take -= IncompleteUtf8Tail(pending.substr(0, end));
    if (take == 0) return false;
  }
  done_ += take;
  out_.Text(CodePageToUnicode(pending.substr(0, take), settings_.codePage), settings_.style);
  return true;
}

}  // namespace dovra::receipt
