#include "DeviceFileTransport.h"

#include <dovrapos/device/DovraDevice.h>

namespace dovra {

std::unique_ptr<TTransport> MakeDeviceFileTransport(TDovraDevice& device) {
  return std::make_unique<TDeviceFileTransport>(device);
}

void TDeviceFileTransport::Open() {
  const TDeviceLog& log = Device().Log();
  if (log.On()) log.Line("  NomeArq: " + Device().GetPrinterFileName());
  TestWrite();
}

int TDeviceFileTransport::OpenFlags(const std::string&, bool, bool& appending) const {
  appending = false;
  return 0;
}

std::string TDeviceFileTransport::OpenFailureMessage(const EFileError&) const {
  return "Porta " + Device().Porta() + " não acessível";
}

}  // namespace dovra
