// What the file port and the printer device file share: every write opens the file, writes the
// data in the pieces and with the pauses of the serial settings, and closes it; activation
// proves the port can be written with an empty write.
//
// Writes never block without limit: a device file or FIFO that takes no byte for the device's
// time-out (TimeOut seconds; 3 when that is 0 or less) fails with "A impressora em <porta> não
// está aceitando dados (desligada, sem papel ou com a tampa aberta)", naming how many bytes it
// took; a printer that reports it has no paper (ENOSPC) fails with "... está sem papel".
#pragma once

#include <string>
#include <string_view>

#include <dovrapos/device/Transport.h>

namespace dovra {

class EFileError;

class TPortFileTransport : public TTransport {
 public:
  using TTransport::TTransport;
  void Write(std::string_view data) override;
  std::string NodePath() const override;

 protected:
  // Ativar's test write: an empty write whose open failure is reported with
  // OpenFailureMessage, and any other failure as "<class name>: <message>".
  void TestWrite();
  // The open(2) flags for the file (O_WRONLY and the like are added); `appending` tells a
  // failure message apart.
  virtual int OpenFlags(const std::string& fileName, bool activating, bool& appending) const = 0;
  virtual std::string OpenFailureMessage(const EFileError& error) const = 0;
  // The path opened: the port's file name as it is.
  virtual std::string PathToOpen() const;

 private:
  void Send(std::string_view data, bool activating);
  int StallTimeoutMs() const;
};

}  // namespace dovra
