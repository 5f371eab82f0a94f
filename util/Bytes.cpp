#include <dovrapos/util/Bytes.h>

#include <cstring>

#include <stdexcept>

namespace dovra {

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string IntToLittleEndianBytes(std::int64_t value, int count) {
  if (count <= 0) return {};
  // Negative values are written as their 32-bit two's complement, eight digits.
  std::uint64_t magnitude = value < 0 ? static_cast<std::uint32_t>(value)
                                      : static_cast<std::uint64_t>(value);
  std::string digits;
  do {
    digits.insert(digits.begin(), "0123456789ABCDEF"[magnitude & 0xF]);
    magnitude >>= 4;
  } while (magnitude != 0);
  const std::size_t wanted = 2 * static_cast<std::size_t>(count);
  if (digits.size() < wanted) digits.insert(0, wanted - digits.size(), '0');

  // The first `count` pairs from the left, last pair first. When the value has more
  // digits than fit, its trailing digits are dropped, as the printers' firmware expects.
  std::string out(static_cast<std::size_t>(count), '\0');
  for (int i = 0; i < count; ++i) {
    const int hi = HexDigitValue(digits[2 * i]);
    const int lo = HexDigitValue(digits[2 * i + 1]);
    out[static_cast<std::size_t>(count - 1 - i)] = static_cast<char>(hi * 16 + lo);
  }
  return out;
}

bool BitIsSet(std::int64_t value, int bit) {
  if (bit < 0 || bit > 63) return false;
  return ((static_cast<std::uint64_t>(value) >> bit) & 1U) != 0;
}

std::string Hex(std::string_view hexText) {
  std::string out;
  out.reserve(hexText.size() / 2);
  std::size_t i = 0;
  while (i < hexText.size()) {
    if (hexText[i] == ' ') {
      ++i;
      continue;
    }
    const int hi = HexDigitValue(hexText[i]);
    const int lo = i + 1 < hexText.size() ? HexDigitValue(hexText[i + 1]) : -1;
    if (hi < 0 || lo < 0)
      throw std::invalid_argument("Hex: texto hexadecimal inválido: \"" + std::string(hexText) +
                                  "\"");
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return out;
}

namespace {

// How often a byte turns up in printer data, roughly: command introducers and line breaks
// most, then text, then the other control and upper bytes.
int Commonness(unsigned char c) {
  if (c == 0x1B || c == 0x1D || c == 0x0A || c == 0x0D || c == ' ') return 4;
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return 3;
  if (c >= 0x20 && c < 0x7F) return 2;
  return c == 0x00 ? 1 : 0;
}

}  // namespace

bool ContainsBytes(std::string_view haystack, std::string_view needle) {
  if (needle.empty()) return true;
  if (needle.size() > haystack.size()) return false;
  std::size_t anchor = 0;
  for (std::size_t i = 1; i < needle.size(); ++i)
    if (Commonness(static_cast<unsigned char>(needle[i])) <
        Commonness(static_cast<unsigned char>(needle[anchor])))
      anchor = i;
  // Where the anchor byte can stand with the whole needle inside the haystack.
  const char* first = haystack.data() + anchor;
  const char* last = haystack.data() + haystack.size() - (needle.size() - anchor);
  for (const char* p = first; p <= last; ++p) {
    p = static_cast<const char*>(std::memchr(p, needle[anchor], last - p + 1));
    if (p == nullptr) return false;
    if (std::memcmp(p - anchor, needle.data(), needle.size()) == 0) return true;
  }
  return false;
}

}  // namespace dovra
