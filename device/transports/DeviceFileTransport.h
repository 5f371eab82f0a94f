// A printer's device file: a parallel port ("LPT"n is /dev/lp(n-1), /dev/lp*) or a USB printer
// (/dev/usb/lp*). The node is opened as it is, never created.
#pragma once

#include <memory>

#include "PortFileTransport.h"

namespace dovra {

class TDeviceFileTransport : public TPortFileTransport {
 public:
  using TPortFileTransport::TPortFileTransport;
  void Open() override;

 protected:
  int OpenFlags(const std::string& fileName, bool activating, bool& appending) const override;
  std::string OpenFailureMessage(const EFileError& error) const override;
};

std::unique_ptr<TTransport> MakeDeviceFileTransport(TDovraDevice& device);

}  // namespace dovra
