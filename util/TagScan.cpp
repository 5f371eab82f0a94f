#include <dovrapos/util/TagScan.h>

#include <cstring>

namespace dovra {

TagSpan FindTagSpan(std::string_view text, std::size_t from) {
  constexpr TagSpan kNone{std::string_view::npos, 0};
  if (from >= text.size()) return kNone;
  const char* base = text.data();
  const auto* open =
      static_cast<const char*>(std::memchr(base + from, '<', text.size() - from));
  if (open == nullptr) return kNone;
  const char* end = base + text.size();
  const auto* close = static_cast<const char*>(std::memchr(open + 1, '>', end - (open + 1)));
  if (close == nullptr) return kNone;
  // A stray "<" in front of the tag is skipped: the tag starts at the last "<" before ">".
  for (const char* p = close - 1; p > open; --p) {
    if (*p == '<') {
      open = p;
      break;
    }
  }
  return {static_cast<std::size_t>(open - base), static_cast<std::size_t>(close - open + 1)};
}

FoundTag FindNextTag(std::string_view text, std::size_t start) {
  const TagSpan span = FindTagSpan(text, start > 0 ? start - 1 : 0);
  if (span.offset == std::string_view::npos) return {"", 0};
  std::string tag(text.substr(span.offset, span.length));
  for (char& c : tag)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return {std::move(tag), span.offset + 1};
}

}  // namespace dovra
