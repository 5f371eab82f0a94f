// A USB printer: /dev/usb/lp* (the kernel's printer-class driver). The device file stays open
// read-write between Ativar and Desativar, and the printer answers through it as through a
// serial line: the same queries, time-outs and decoding. Writes go as to any printer device
// file, never blocking past the time-out without progress; the kernel's port status (paper
// out, off line, error) is read from the open file.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "StreamTransport.h"
#include <dovrapos/device/PrinterPortStatus.h>

namespace dovra {

class TPrinterDeviceStream;

class TUsbPrinterTransport : public TStreamTransport {
 public:
  explicit TUsbPrinterTransport(TDovraDevice& device);
  ~TUsbPrinterTransport() override;

  // Opens the device file read-write and drops what the printer sent before. A file that
  // cannot be opened fails with "Porta <porta> não acessível".
  void Open() override;
  void Close() override;
  // In the pieces and with the pauses of the serial settings; a printer that takes nothing for
  // the write time-out fails as a printer device file does.
  void Write(std::string_view data) override;
  std::string NodePath() const override;
  bool KeepsPortStatus() const override { return true; }
  std::optional<TPrinterPortStatus> PortStatus() override;
  // The write time-out in milliseconds, which an exchange sets for its own question; TimeOut
  // follows it in whole seconds (at least 1), as for a serial line.
  int TimeOutMs() const override { return writeTimeoutMs_; }
  void SetTimeOutMs(int ms) override;

 protected:
  TFdStream& Stream() override;
  void PurgeStream() override;

 private:
  std::unique_ptr<TPrinterDeviceStream> stream_;
  int writeTimeoutMs_;
};

std::unique_ptr<TTransport> MakeUsbPrinterTransport(TDovraDevice& device);

}  // namespace dovra
