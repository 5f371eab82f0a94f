/*
 * Fits text into fixed-width columns by cutting or padding it, filters characters, and word-wraps
 * under a leading label. It also trims blanks and compares text with ASCII-only case folding. Each
 * Fit function builds its result through the matching Append function.
 */
#include <dovrapos/util/TextFit.h>

#include <algorithm>

namespace dovra {

// Text longer than width is cut to its first width bytes; shorter text gets fill on the right. A
// width of zero or less appends nothing.
void AppendFitLeftAligned(std::string& out, std::string_view text, int width, char fill) {
  if (width <= 0) return;
  const auto w = static_cast<std::size_t>(width);
  out.append(text.substr(0, w));
  if (text.size() < w) out.append(w - text.size(), fill);
}

void AppendFitRightAligned(std::string& out, std::string_view text, int width, char fill) {
  if (width <= 0) return;
  const auto w = static_cast<std::size_t>(width);
  // Padding goes on the left, but a text that is too long still keeps its first bytes, not its
  // last.
  if (text.size() < w) out.append(w - text.size(), fill);
  out.append(text.substr(0, w));
}

void AppendFitCentered(std::string& out, std::string_view text, int width, char fill) {
  if (width <= 0) return;
  const auto w = static_cast<std::size_t>(width);
  if (text.size() >= w) {
    out.append(text.substr(0, w));
    return;
  }
  // The odd fill character goes to the right.
  const std::size_t left = (w - text.size()) / 2;
  out.append(left, fill);
  out.append(text);
  out.append(w - text.size() - left, fill);
}

std::string FitLeftAligned(std::string_view text, int width, char fill) {
  std::string out;
  AppendFitLeftAligned(out, text, width, fill);
  return out;
}

std::string FitRightAligned(std::string_view text, int width, char fill) {
  std::string out;
  AppendFitRightAligned(out, text, width, fill);
  return out;
}

std::string FitCentered(std::string_view text, int width, char fill) {
  std::string out;
  AppendFitCentered(out, text, width, fill);
  return out;
}

std::string KeepDigits(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c >= '0' && c <= '9') out.push_back(c);
  return out;
}

std::string KeepCharsInSet(std::string_view text, std::string_view allowed) {
  bool member[256] = {};
  // Indexing by unsigned char keeps bytes above 127 inside the 256-entry table.
  for (char c : allowed) member[static_cast<unsigned char>(c)] = true;
  std::string out;
  for (char c : text)
    if (member[static_cast<unsigned char>(c)]) out.push_back(c);
  return out;
}

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which is one per character in
// valid UTF-8.
std::size_t Utf8Width(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

// Continuation lines are indented with as many spaces as lead is wide. A word wider than width is
// not split and sits alone on its line. The result always ends with a line break.
std::string WrapWords(std::string_view lead, std::string_view text, std::size_t width) {
  const std::size_t indent = Utf8Width(lead);
  std::string out(lead);
  std::size_t column = indent;
  bool lineHasWord = false;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t end = std::min(text.find(' ', i), text.size());
    // end equals i only once trailing spaces have run to the end of the text.
    if (end == i) break;
    const std::string_view word = text.substr(i, end - i);
    const std::size_t w = Utf8Width(word);
    // With lead "- " and width 10, "abc" ends at column 5; "defgh" would need 5 + 1 + 5 = 11, so
    // it starts a new line indented by 2.
    if (lineHasWord && column + 1 + w > width) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
      lineHasWord = false;
    }
    if (lineHasWord) {
      out += ' ';
      ++column;
    }
    out += word;
    column += w;
    lineHasWord = true;
    i = end;
  }
  out += '\n';
  return out;
}

// Bytes up to 32, including all control bytes, count as blanks.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

namespace {

// Only ASCII letters are folded; other bytes, such as those of UTF-8 characters, must match
// exactly.
bool SameLetter(char a, char b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return lower(a) == lower(b);
}

}  // namespace

bool ContainsIgnoringCase(std::string_view text, std::string_view word) {
  // An empty word is found in any non-empty text but not in an empty one.
  return std::search(text.begin(), text.end(), word.begin(), word.end(), SameLetter) != text.end();
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameLetter);
}

}  // namespace dovra
