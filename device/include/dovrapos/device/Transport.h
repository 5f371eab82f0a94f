// One kind of port behind the device: how it opens, closes, writes, reads and purges, whether
// the printer can answer through it, and its line in the activation log. The device creates the
// transport of its current port kind only (see PortRules.cpp), and hands it every operation
// that depends on the kind.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <dovrapos/device/PrinterPortStatus.h>

namespace dovra {

class TDovraDevice;

class TTransport {
 public:
  explicit TTransport(TDovraDevice& device) : device_(device) {}
  virtual ~TTransport() = default;
  TTransport(const TTransport&) = delete;
  TTransport& operator=(const TTransport&) = delete;

  // The kind's step of Ativar: opens the port, or proves it can be written. Raises when it
  // cannot, leaving nothing open.
  virtual void Open() = 0;
  // The kind's step of Desativar.
  virtual void Close() {}
  // Writes every byte, in the pieces and with the pauses of the serial settings where the kind
  // uses them, or raises.
  virtual void Write(std::string_view data) = 0;
  // Reads from the printer, under the rules of TFdStream: numBytes > 0 reads exactly that many
  // bytes; otherwise a terminator reads up to it (the terminator is consumed, not returned);
  // otherwise whatever has arrived, waiting up to `timeout` for the first bytes. `timeout` is in
  // milliseconds (seconds for hooks). A read that cannot be satisfied in time raises a
  // kTimeout error. Kinds through which the printer cannot answer return empty text at once.
  virtual std::string Read(int timeout, int numBytes, const std::string& terminator);
  // Drops whatever the printer sent and was not read yet.
  virtual void Purge() {}
  // Whether the printer can answer queries (status, identification) through this port.
  virtual bool CanAnswer() const { return false; }
  // Whether the kernel keeps a printer port status for this port (parallel and USB printer
  // device files), and that status read now: none when the driver gives none or, for a port
  // held open, when it is closed.
  virtual bool KeepsPortStatus() const { return false; }
  virtual std::optional<TPrinterPortStatus> PortStatus() { return std::nullopt; }
  // Whether the printer keeps its state (its initialisation) while the port is closed.
  virtual bool KeepsPrinterStateWhileClosed() const { return false; }
  // The port's line in the printer's activation log block ("  - Porta..: TCP:10.0.0.5").
  virtual std::string ActivationLogLine() const;
  // The device's TimeOutMilissegundos: what it reads, and what setting it changes (by default
  // the device's TimeOut itself, unconverted).
  virtual int TimeOutMs() const;
  virtual void SetTimeOutMs(int ms);
  // The device's serial settings changed; a kind that applies them to an open port does so.
  virtual void SettingsChanged() {}
  // The file system path the port opens ("/dev/ttyS0" for COM1), or empty for a kind that opens
  // none (TCP, the spooler, hooks).
  virtual std::string NodePath() const { return ""; }

 protected:
  TDovraDevice& Device() const { return device_; }

 private:
  TDovraDevice& device_;
};

}  // namespace dovra
