/*
 * Finds the tag span searching from one byte before start, and returns it with ASCII letters
 * lowercased and its offset plus one. When no span is found, it returns an empty tag and 0.
 */
#include <dovrapos/util/TagScan.h>

namespace dovra {

FoundTag FindNextTag(std::string_view text, std::size_t start) {
  const TagSpan span = FindTagSpan(text, start > 0 ? start - 1 : 0);
  if (span.offset == std::string_view::npos) return {"", 0};
  std::string tag(text.substr(span.offset, span.length));
  for (char& c : tag)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return {std::move(tag), span.offset + 1};
}

}  // namespace dovra
