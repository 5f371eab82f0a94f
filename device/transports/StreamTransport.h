// What the serial line and the TCP port share: a byte stream (TFdStream) that the printer
// answers through, paced by the bandwidth limit of the serial settings.
#pragma once

#include <dovrapos/device/FdStream.h>
#include <dovrapos/device/Transport.h>

namespace dovra {

class TStreamTransport : public TTransport {
 public:
  using TTransport::TTransport;
  // A read that times out leaves the printer free to answer late: the next purge first waits
  // until the line is quiet (for as long as that read waited, 200 ms to 2 s; four times that at
  // the most) and drops what arrives, so that a late answer is never taken for the answer to
  // the next question.
  std::string Read(int timeoutMs, int numBytes, const std::string& terminator) override;
  void Purge() override;
  bool CanAnswer() const override { return true; }

 protected:
  virtual TFdStream& Stream() = 0;
  // Drops what the printer sent and was not read.
  virtual void PurgeStream() = 0;
  // The stream with the current bandwidth limit applied.
  TFdStream& PacedStream();
  // A new connection: no answer to an earlier question can come.
  void ForgetLateAnswers() { quietMs_ = 0; }

 private:
  int quietMs_ = 0;  // after a read time-out: how long the line must be quiet
};

}  // namespace dovra
