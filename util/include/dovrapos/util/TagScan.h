#pragma once
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dovra {

// A tag found in a text. Positions are 1-based; position 0 means "no tag".
struct FoundTag {
  std::string tag;       // from "<" to ">", letters A to Z made lower case
  std::size_t position;  // 1-based position of its "<", or 0
};

// The next tag at or after `start` (1-based): from the last "<" before the first ">"
// that follows the first "<". No "<" after start, or no ">" after it, gives {"", 0}.
FoundTag FindNextTag(std::string_view text, std::size_t start);

// Where FindNextTag finds its tag, as written: 0-based offset and length; `offset` is npos
// when there is none. `from` is 0-based. Inline: the tag processor calls it once per tag.
struct TagSpan {
  std::size_t offset;
  std::size_t length;
};

namespace scan_detail {

// The first `c` in [p, end), or nullptr; reads nothing outside that range.
inline const char* FindByte(const char* p, const char* end, char c) {
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(c);
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted));
    if (hits != 0) return p + __builtin_ctz(static_cast<unsigned>(hits));
  }
  for (; p < end; ++p)
    if (*p == c) return p;
  return nullptr;
#else
  return static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)));
#endif
}

}  // namespace scan_detail

inline TagSpan FindTagSpan(std::string_view text, std::size_t from) {
  constexpr TagSpan kNone{std::string_view::npos, 0};
  if (from >= text.size()) return kNone;
  const char* base = text.data();
  const char* end = base + text.size();
  const char* p = base + from;
  const char* open = nullptr;
#if defined(__SSE2__)
  // Sixteen bytes at a time; most tags lie whole in the block where their "<" is found, and
  // are taken from the two masks at once.
  const __m128i lessThan = _mm_set1_epi8('<');
  const __m128i greaterThan = _mm_set1_epi8('>');
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto lt = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lessThan)));
    if (lt == 0) continue;
    const auto gt = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, greaterThan)));
    const unsigned first = static_cast<unsigned>(__builtin_ctz(lt));
    const unsigned after = gt & ~((2u << first) - 1);
    if (after != 0) {
      const auto close = static_cast<unsigned>(__builtin_ctz(after));
      const auto last = static_cast<unsigned>(31 - __builtin_clz(lt & ((1u << close) - 1)));
      return {static_cast<std::size_t>(p - base) + last, close - last + 1};
    }
    open = p + (31 - __builtin_clz(lt));
    p += 16;
    break;
  }
  if (open == nullptr) {
    open = scan_detail::FindByte(p, end, '<');
    if (open == nullptr) return kNone;
    p = open + 1;
  }
#else
  open = scan_detail::FindByte(p, end, '<');
  if (open == nullptr) return kNone;
  p = open + 1;
#endif
  // Past the bytes above: the rest of a tag is short, so its bytes are looked at one by one for
  // a while; a "<" on the way is a stray one in front of the tag, which starts at the last "<"
  // before ">".
  constexpr std::ptrdiff_t kShortTag = 32;
  for (const char* stop = end - p > kShortTag ? p + kShortTag : end; p < stop; ++p) {
    if (*p == '>')
      return {static_cast<std::size_t>(open - base), static_cast<std::size_t>(p - open + 1)};
    if (*p == '<') open = p;
  }
  const char* close = scan_detail::FindByte(p, end, '>');
  if (close == nullptr) return kNone;
  for (const char* q = close - 1; q > open; --q) {
    if (*q == '<') {
      open = q;
      break;
    }
  }
  return {static_cast<std::size_t>(open - base), static_cast<std::size_t>(close - open + 1)};
}

}  // namespace dovra
