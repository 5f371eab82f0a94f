// Small text helpers shared by the device's source files.
#include <algorithm>
#include <cctype>
#include <climits>

#include "DovraDeviceInternal.h"
#include <dovrapos/util/TextFit.h>

namespace dovra::device_detail {

std::string Upper(const std::string& text) {
  std::string result = text;
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  // Both sides are uppercased byte by byte with toupper, so only single-byte letters fold;
  // multi-byte UTF-8 letters must match exactly.
  return text.size() >= prefix.size() && Upper(text.substr(0, prefix.size())) == Upper(prefix);
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && Upper(a) == Upper(b);
}

// Expects an uppercased name made of the prefix and one to six digits: "LPT2" with "LPT" gives 2.
// No digits, seven or more digits, or any other character gives 0, and so does "LPT0".
int PortNumber(const std::string& upperName, const std::string& prefix) {
  if (upperName.size() <= prefix.size() || upperName.size() > prefix.size() + 6 ||
      upperName.compare(0, prefix.size(), prefix) != 0)
    return 0;
  int n = 0;
  for (std::size_t i = prefix.size(); i < upperName.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(upperName[i]))) return 0;
    n = n * 10 + (upperName[i] - '0');
  }
  return n;
}

std::string TrimBlanks(const std::string& text) { return std::string(dovra::TrimBlanks(text)); }

int SecondsToMs(int seconds) {
  // Widened before multiplying so that large values cannot overflow int; negative results clamp to
  // 0 and oversized ones to INT_MAX.
  const long long ms = static_cast<long long>(seconds) * 1000;
  return static_cast<int>(std::clamp<long long>(ms, 0, INT_MAX));
}

}  // namespace dovra::device_detail
