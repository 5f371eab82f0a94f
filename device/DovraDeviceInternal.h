// Small text helpers shared by the device's source files (not part of the public interface).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include <dovrapos/device/SerialSettings.h>

namespace dovra::device_detail {

// ASCII upper case; other bytes are kept.
std::string Upper(const std::string& text);
bool StartsWithNoCase(const std::string& text, const std::string& prefix);
bool EqualsNoCase(const std::string& a, const std::string& b);
// n of "<prefix>n" for n >= 1 written in digits only; 0 otherwise. upperName is upper case.
int PortNumber(const std::string& upperName, const std::string& prefix);
// Without the blanks and control characters at both ends.
std::string TrimBlanks(const std::string& text);
// seconds x 1000, kept within 0 .. INT_MAX.
int SecondsToMs(int seconds);
// The size of the pieces a write of `length` bytes is cut into: SendBytesCount within its
// range, or the whole length when that is 0 or less (a negative count would make the piece
// loops stand still).
inline std::size_t PieceSize(int sendBytesCount, std::size_t length) {
  if (sendBytesCount <= 0) return length;
  return static_cast<std::size_t>(std::min(sendBytesCount, TSerialSettings::kMaxSendBytesCount));
}
// The pause after each piece: SendBytesInterval within its range (0 = none).
inline int SendPauseMs(int sendBytesInterval) {
  return std::clamp(sendBytesInterval, 0, TSerialSettings::kMaxSendBytesInterval);
}

}  // namespace dovra::device_detail
