// What the serial line and the TCP port share: a byte stream (TFdStream) that the printer
// answers through, paced by the bandwidth limit of the serial settings.
#pragma once

#include <dovrapos/device/FdStream.h>
#include <dovrapos/device/Transport.h>

namespace dovra {

class TStreamTransport : public TTransport {
 public:
  using TTransport::TTransport;
  std::string Read(int timeoutMs, int numBytes, const std::string& terminator) override;
  bool CanAnswer() const override { return true; }

 protected:
  virtual TFdStream& Stream() = 0;
  // The stream with the current bandwidth limit applied.
  TFdStream& PacedStream();
};

}  // namespace dovra
