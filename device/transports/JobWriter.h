// Writing a job to a printer's device file (or to a FIFO or file in its place) opened
// non-blocking: every write waits with poll while the printer takes nothing, and fails once it
// has taken nothing for the stall time-out, naming how much of the job it took.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include <dovrapos/util/DovraErrors.h>

namespace dovra {

class TDovraDevice;

class TJobWriter {
 public:
  // `total`: the job's size, for the messages. `regularFileError`: raises the error of a failed
  // write to a regular file (only a device or FIFO has a printer behind it to blame).
  TJobWriter(TDovraDevice& device, int fd, std::size_t total, int stallMs,
             std::function<void(int err)> regularFileError);

  // The whole job, in the pieces and with the pauses of the device's serial settings; raises
  // as Write and Finish do.
  void WriteJob(std::string_view data);

 private:
  // Writes every byte, or raises through the device log: "A impressora em <porta> não está
  // aceitando dados (desligada, sem papel ou com a tampa aberta): <n> de <total> bytes
  // enviados" (kNotAcceptingData) after the stall time-out, "... está sem papel" (kOutOfPaper)
  // when the driver says so (ENOSPC), "... não está aceitando dados (<reason>)" for another
  // failure of the device.
  void Write(std::string_view data);
  // Waits, within the stall time-out, until the device has taken the last write: a USB
  // printer's driver sends it on its own after write(2) returns and drops it if the file is
  // closed before. Raises as Write does when it was not taken in time.
  void Finish();
  void WaitUntilWritable(std::chrono::steady_clock::time_point lastProgress);
  [[noreturn]] void Raise(const std::string& what, ErrorCategory category, int err) const;

  TDovraDevice& device_;
  int fd_;
  std::size_t total_;
  int stallMs_;
  std::function<void(int)> regularFileError_;
  bool isDevice_ = false;
  std::size_t sent_ = 0;
  int refusals_ = 0;  // writes in a row that took nothing
};

}  // namespace dovra
