/*
 * Drives a parallel printer's device file through the port-file base class. Activation logs the
 * file name, then proves the port with TestWrite. Every open, including the status query, uses the
 * file name resolved under the device's /dev. The open flags never create or truncate anything.
 */
#include "DeviceFileTransport.h"

#include <fcntl.h>

#include <dovrapos/device/DovraDevice.h>
#include <dovrapos/util/FileDescriptor.h>

namespace dovra {

std::unique_ptr<TTransport> MakeDeviceFileTransport(TDovraDevice& device) {
  return std::make_unique<TDeviceFileTransport>(device);
}

void TDeviceFileTransport::Open() {
  const TDeviceLog& log = Device().Log();
  if (log.On()) log.Line("  NomeArq: " + Device().GetPrinterFileName());
  TestWrite();
}

// No O_CREAT or O_TRUNC, so a device file that is not there fails to open instead of being
// created.
int TDeviceFileTransport::OpenFlags(const std::string&, bool, bool& appending) const {
  appending = false;
  return 0;
}

std::string TDeviceFileTransport::PathToOpen() const {
  return Device().SystemPath(Device().GetPrinterFileName());
}

std::optional<TPrinterPortStatus> TDeviceFileTransport::PortStatus() {
  // O_NONBLOCK keeps the open from waiting on a printer that is not ready; a failed open reports
  // no status.
  const FileDescriptor fd(
      ::open(PathToOpen().c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.Valid()) return std::nullopt;
  const std::optional<int> status = Device().PortStatusReader().Read(fd.Get());
  if (!status) return std::nullopt;
  return DecodeLpStatus(*status);
}

std::string TDeviceFileTransport::OpenFailureMessage(const EFileError&) const {
  return "Porta " + Device().Porta() + " não acessível";
}

}  // namespace dovra
