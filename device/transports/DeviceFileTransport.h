// A parallel printer's device file ("LPT"n is /dev/lp(n-1), /dev/lp*), opened for each write
// as it is, never created. The printer cannot answer through it, but the kernel keeps its
// port status.
#pragma once

#include <memory>

#include "PortFileTransport.h"

namespace dovra {

class TDeviceFileTransport : public TPortFileTransport {
 public:
  using TPortFileTransport::TPortFileTransport;
  void Open() override;
  bool KeepsPortStatus() const override { return true; }
  // Opens the device file for as long as it takes to ask.
  std::optional<TPrinterPortStatus> PortStatus() override;

 protected:
  int OpenFlags(const std::string& fileName, bool activating, bool& appending) const override;
  std::string OpenFailureMessage(const EFileError& error) const override;
  // Under the device's /dev (SystemPath).
  std::string PathToOpen() const override;
};

std::unique_ptr<TTransport> MakeDeviceFileTransport(TDovraDevice& device);

}  // namespace dovra
