/*
 * Keeps a USB printer's device file open read-write through a private stream type, so answers are
 * read through the stream machinery while writes go through TJobWriter on the same descriptor. The
 * write time-out is taken from the device's TimeOut at construction and again on every Open, so a
 * value set with SetTimeOutMs lasts only until the next Open.
 */
#include "UsbPrinterTransport.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "JobWriter.h"
#include "../DovraDeviceInternal.h"
#include <dovrapos/device/DovraDevice.h>
#include <dovrapos/util/FileDescriptor.h>

namespace dovra {

using namespace device_detail;

// The open device file as a stream the printer's answers are read from.
class TPrinterDeviceStream : public TFdStream {
 public:
  // 0, or the errno of the failed open. `name` is the port's, for messages.
  int Open(const std::string& path, const std::string& name) {
    // Any earlier descriptor is closed first, and name_ is set even when the open then fails.
    Close();
    name_ = name;
    // Non-blocking, so TJobWriter waits with poll instead of blocking inside write.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    Attach(fd);
    return 0;
  }
  int Descriptor() const { return Fd(); }

 protected:
  std::string EndpointName() const override { return name_; }
  std::string ErrorClassName() const override { return "EPrinterDeviceError"; }

 private:
  std::string name_;
};

std::unique_ptr<TTransport> MakeUsbPrinterTransport(TDovraDevice& device) {
  return std::make_unique<TUsbPrinterTransport>(device);
}

TUsbPrinterTransport::TUsbPrinterTransport(TDovraDevice& device)
    : TStreamTransport(device),
      stream_(std::make_unique<TPrinterDeviceStream>()),
      writeTimeoutMs_(SecondsToMs(std::max(device.TimeOut(), 1))) {}

TUsbPrinterTransport::~TUsbPrinterTransport() = default;

TFdStream& TUsbPrinterTransport::Stream() { return *stream_; }

void TUsbPrinterTransport::PurgeStream() { stream_->DiscardInput(); }

std::string TUsbPrinterTransport::NodePath() const { return Device().GetPrinterFileName(); }

void TUsbPrinterTransport::Open() {
  TDovraDevice& device = Device();
  const TDeviceLog& log = device.Log();
  const std::string fileName = device.GetPrinterFileName();
  if (log.On()) log.Line("  NomeArq: " + fileName);
  writeTimeoutMs_ = SecondsToMs(std::max(device.TimeOut(), 1));
  // SystemPath turns the file name into the path that is opened; the errno picks the error
  // category.
  if (const int err = stream_->Open(device.SystemPath(fileName), device.Porta()); err != 0)
    log.Raise(EDovraDeviceException("Porta " + device.Porta() + " não acessível",
                                    CategoryOfErrno(err), err));
  ForgetLateAnswers();
  // Drops what the printer sent before this open, just after late answers from an earlier
  // connection were forgotten.
  stream_->DiscardInput();
}

void TUsbPrinterTransport::Close() { stream_->Close(); }

void TUsbPrinterTransport::Write(std::string_view data) {
  TDovraDevice& device = Device();
  const TDeviceLog& log = device.Log();
  if (log.On()) log.Line("EnviaStringArquivo(" + std::string(data) + ")", true);
  if (!stream_->IsOpen())
    log.Raise(EDovraDeviceException("Porta " + device.Porta() + " não está aberta"));
  // With no callback, a failed write raises only the printer messages, and the writer waits for
  // the device to take the last bytes before returning.
  TJobWriter(device, stream_->Descriptor(), data.size(), writeTimeoutMs_, nullptr).WriteJob(data);
}

std::optional<TPrinterPortStatus> TUsbPrinterTransport::PortStatus() {
  if (!stream_->IsOpen()) return std::nullopt;
  // A closed file, or a reader that yields nothing, gives no status; otherwise the kernel's status
  // bits are decoded.
  const std::optional<int> status = Device().PortStatusReader().Read(stream_->Descriptor());
  if (!status) return std::nullopt;
  return DecodeLpStatus(*status);
}

void TUsbPrinterTransport::SetTimeOutMs(int ms) {
  writeTimeoutMs_ = ms;
  // TimeOut keeps whole seconds, at least 1: 1500 ms gives 1.
  Device().SetTimeOut(std::max(ms / 1000, 1));
}

}  // namespace dovra
