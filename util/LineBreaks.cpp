/*
 * Rewrites every line break of a text, whether CR LF, a lone CR or a lone LF, as a break the
 * caller chooses. Two ByteFinder objects, one for LF and one for CR, give the next break position,
 * so each byte value is searched only once across the whole text. Text made only of bytes up to 32
 * comes back untouched, and LineBreaksUnchanged tells in advance when replacing would return the
 * same text.
 */
#include <dovrapos/util/LineBreaks.h>

#include <algorithm>
#include <cstring>

namespace dovra {

namespace {

bool OnlyBlanksAndControls(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) > 32) return false;
  return true;
}

// Finds the next occurrences of one byte, searching again only once the caller has moved past
// the last one found, so a whole text costs one pass per byte value.
class ByteFinder {
 public:
  ByteFinder(std::string_view text, char byte) : text_(text), byte_(byte) {}
  std::size_t NextFrom(std::size_t from) {
    // A cached hit is reused while it lies at or after from. When no byte was found, found_ equals
    // the text size, which is never below from inside the loop, so no second search runs.
    if (found_ < from || found_ == kUnknown) {
      const void* hit = std::memchr(text_.data() + from, byte_, text_.size() - from);
      found_ = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data())
                   : text_.size();
    }
    return found_;
  }

 private:
  static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
  std::string_view text_;
  char byte_;
  std::size_t found_ = kUnknown;
};

}  // namespace

void AppendReplacingLineBreaks(std::string_view text, std::string_view newBreak, std::string& out) {
  ByteFinder lf(text, '\n');
  ByteFinder cr(text, '\r');
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t at = std::min(lf.NextFrom(i), cr.NextFrom(i));
    out.append(text, i, at - i);
    if (at == text.size()) break;
    out.append(newBreak);
    i = at + 1;
    // CR followed by LF counts as one break: for "a", CR, LF, "b" the loop appends "a" and the new
    // break, moves i from 2 to 3, then appends "b".
    if (text[at] == '\r' && i < text.size() && text[i] == '\n') ++i;
  }
}

std::string ReplaceLineBreaks(std::string_view text, std::string_view newBreak) {
  if (OnlyBlanksAndControls(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  AppendReplacingLineBreaks(text, newBreak, out);
  return out;
}

bool LineBreaksUnchanged(std::string_view text, std::string_view newBreak) {
  return (newBreak == "\n" && std::memchr(text.data(), '\r', text.size()) == nullptr) ||
         OnlyBlanksAndControls(text);
}

std::string_view WithoutOneFinalLineBreak(std::string_view text) {
  // Only one break is removed, CR LF as a pair; a lone trailing CR is kept.
  if (text.ends_with("\r\n")) text.remove_suffix(2);
  else if (text.ends_with('\n')) text.remove_suffix(1);
  return text;
}

}  // namespace dovra
