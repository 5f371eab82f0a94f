/*
 * Reads the status byte of a Linux parallel printer port through the LPGETSTATUS ioctl and decodes
 * its paper-out, select and error bits. One kernel-backed reader, created once, is shared by every
 * caller.
 */
#include <dovrapos/device/PrinterPortStatus.h>

#include <linux/lp.h>
#include <sys/ioctl.h>

namespace dovra {

namespace {

class TKernelPrinterPortStatus : public IPrinterPortStatusReader {
 public:
  std::optional<int> Read(int fd) override {
    int status = 0;
    // Any ioctl failure gives no status rather than an error.
    if (::ioctl(fd, LPGETSTATUS, &status) != 0) return std::nullopt;
    return status;
  }
};

}  // namespace

TPrinterPortStatus DecodeLpStatus(int statusByte) {
  // The select and error bits count as set when clear, so a zero bit makes the second and third
  // fields true.
  return {(statusByte & LP_POUTPA) != 0, (statusByte & LP_PSELECD) == 0,
          (statusByte & LP_PERRORP) == 0};
}

std::shared_ptr<IPrinterPortStatusReader> KernelPrinterPortStatus() {
  static const auto reader = std::make_shared<TKernelPrinterPortStatus>();
  return reader;
}

}  // namespace dovra
