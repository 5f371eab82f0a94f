/*
 * Each write goes to the spooler as one raw document; no connection is kept between writes.
 */
#include "SpoolerTransport.h"

#include <dovrapos/device/DovraDevice.h>
#include <dovrapos/device/PrintSpooler.h>

namespace dovra {

std::unique_ptr<TTransport> MakeSpoolerTransport(TDovraDevice& device) {
  return std::make_unique<TSpoolerTransport>(device);
}

// The index is thrown away; the call serves only to prove that the printer exists.
void TSpoolerTransport::Open() { Device().GetPrinterRawIndex(); }

void TSpoolerTransport::Write(std::string_view data) {
  TDovraDevice& device = Device();
  const TDeviceLog& log = device.Log();
  if (log.On()) log.Line("EnviaStringRaw(" + std::string(data) + ")", true);
  // The printer name is looked up again on every write.
  const std::string printer = device.GetPrinterRawName();
  try {
    device.Spooler().SubmitRawDocument(printer, device.NomeDocumento(), std::string(data));
  } catch (const std::exception& e) {
    // A job the spooler refuses is reported, not lost silently.
    log.Error(e);
    throw;
  }
}

}  // namespace dovra
