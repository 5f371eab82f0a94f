#include "StreamTransport.h"

#include <dovrapos/device/DovraDevice.h>

namespace dovra {

TFdStream& TStreamTransport::PacedStream() {
  TFdStream& stream = Stream();
  const int limit = Device().MaxBandwidth();
  stream.SetSendLimit(limit);
  stream.SetRecvLimit(limit);
  return stream;
}

std::string TStreamTransport::Read(int timeoutMs, int numBytes, const std::string& terminator) {
  TFdStream& stream = PacedStream();
  if (numBytes > 0) return stream.ReadCount(static_cast<std::size_t>(numBytes), timeoutMs);
  if (!terminator.empty()) return stream.ReadUntil(terminator, timeoutMs);
  return stream.ReadAvailable(timeoutMs);
}

}  // namespace dovra
