#include "PortFileTransport.h"

#include <optional>

#include "../DovraDeviceInternal.h"
#include <dovrapos/device/DovraDevice.h>
#include <dovrapos/util/FileDescriptor.h>

namespace dovra {

using namespace device_detail;

void TPortFileTransport::Write(std::string_view data) { Send(data, false); }

void TPortFileTransport::TestWrite() {
  try {
    Send({}, true);
  } catch (const EDovraDeviceException&) {
    throw;
  } catch (const std::exception& e) {
    Device().Log().Raise(EDovraDeviceException(ErrorClassName(e) + ": " + e.what(), CategoryOf(e)));
  }
}

void TPortFileTransport::Send(std::string_view data, bool activating) {
  TDovraDevice& device = Device();
  const TDeviceLog& log = device.Log();
  if (log.On()) log.Line("EnviaStringArquivo(" + std::string(data) + ")", true);
  const std::size_t piece = PieceSize(device.SendBytesCount(), data.size());
  const std::string fileName = device.GetPrinterFileName();

  bool appending = false;
  const int flags = OpenFlags(fileName, appending);
  std::optional<OutputFile> file;
  try {
    file.emplace(fileName, flags, appending);
  } catch (const EFileError& e) {
    if (activating) log.Raise(EDovraDeviceException(OpenFailureMessage(e), e.Category()));
    throw;
  }
  for (std::size_t at = 0; at < data.size(); at += piece) {
    file->Write(data.substr(at, piece));
    if (device.SendBytesInterval() > 0) device.Pause(device.SendBytesInterval());
  }
  file->Close();
}

}  // namespace dovra
