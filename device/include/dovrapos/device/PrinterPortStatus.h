// The port status the kernel keeps for a parallel or USB printer device file (the
// printer-class status of linux/lp.h, read with LPGETSTATUS): paper out, selected, error.
#pragma once

#include <memory>
#include <optional>

namespace dovra {

struct TPrinterPortStatus {
  bool paperOut = false;  // LP_POUTPA (0x20) set
  bool offLine = false;   // LP_PSELECD (0x10) clear: the printer is not selected
  bool error = false;     // LP_PERRORP (0x08) clear: the line is active low
  bool operator==(const TPrinterPortStatus&) const = default;
};

TPrinterPortStatus DecodeLpStatus(int statusByte);

// Asks the driver of an open printer device file for its status byte; tests replace it.
class IPrinterPortStatusReader {
 public:
  virtual ~IPrinterPortStatusReader() = default;
  // The status byte, or none when the file's driver keeps no such status (not a printer).
  virtual std::optional<int> Read(int fd) = 0;
};

// ioctl(fd, LPGETSTATUS).
std::shared_ptr<IPrinterPortStatusReader> KernelPrinterPortStatus();

}  // namespace dovra
