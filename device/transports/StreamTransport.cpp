/*
 * Gives the serial and TCP transports shared reads and purges over their stream, with bandwidth
 * pacing and a quiet wait after a timed-out read.
 */
#include "StreamTransport.h"

#include <algorithm>

#include <dovrapos/device/DovraDevice.h>

namespace dovra {

TFdStream& TStreamTransport::PacedStream() {
  TFdStream& stream = Stream();
  const int limit = Device().MaxBandwidth();
  stream.SetSendLimit(limit);
  // This runs on every read and write, so a change to MaxBandwidth takes effect on the next call.
  stream.SetRecvLimit(limit);
  return stream;
}

namespace {

constexpr int kMinQuietMs = 200;
constexpr int kMaxQuietMs = 2000;

}  // namespace

std::string TStreamTransport::Read(int timeoutMs, int numBytes, const std::string& terminator) {
  TFdStream& stream = PacedStream();
  try {
    // A count wins over a terminator; with neither, whatever arrives within the time-out is
    // returned.
    if (numBytes > 0) return stream.ReadCount(static_cast<std::size_t>(numBytes), timeoutMs);
    if (!terminator.empty()) return stream.ReadUntil(terminator, timeoutMs);
    return stream.ReadAvailable(timeoutMs);
  } catch (const EDovraError& e) {
    if (e.Category() == ErrorCategory::kTimeout)
      quietMs_ = std::clamp(timeoutMs, kMinQuietMs, kMaxQuietMs);
    throw;
  }
}

void TStreamTransport::Purge() {
  if (quietMs_ > 0) {
    // Example: 800 ms of quiet is waited for at most 3200 ms; the wait happens once, and then
    // quietMs_ is cleared.
    Stream().DiscardUntilQuiet(quietMs_, 4 * quietMs_);
    quietMs_ = 0;
  }
  PurgeStream();
}

}  // namespace dovra
