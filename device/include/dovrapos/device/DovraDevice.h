#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <dovrapos/device/DeviceLog.h>
#include <dovrapos/device/DovraDeviceTypes.h>
#include <dovrapos/device/PrinterPortStatus.h>
#include <dovrapos/device/SerialSettings.h>
#include <dovrapos/device/UsbPrinters.h>
#include <dovrapos/util/DovraComponent.h>

namespace dovra {

class IPrintSpooler;
class TSerialLine;
class TTcpClient;
class TTransport;
struct TPortRule;

// The form in which a port name is stored: "LPT" and "COM" names in upper case ("com3" is
// "COM3"), any other name as it was given.
std::string StoredPortName(const std::string& name);

// The port through which the printer engine reaches the printer. It holds one port name,
// deduces its kind, opens and closes it, writes bytes and reads bytes back. Everything that
// depends on the kind is done by the transport of the current kind (Transport.h), the only one
// the device creates; the port-name rules are one table (PortRules.cpp).
//
// Port names: "COM"n (opened as /dev/ttyS(n-1)), "\\.\" device paths, /dev/tty*, /dev/rfcomm*,
// /dev/pts/* (serial); "LPT"n (/dev/lp(n-1)), /dev/lp* (parallel), /dev/usb/lp* or a link under
// /dev to one (a USB printer, of the parallel kind, through which the printer answers); "TCP:host[:port]";
// "RAW:name", "RAW:*", "*" or a spooler printer's name (CUPS, raw data); "FILE:path", names
// ending in ".TXT" and paths with "\" or "/" (file); names beginning with "USB"/"DLL" (hooks).
//
// EnviaString and LeString do not test Ativo: the caller opens the port first.
class TDovraDevice : public TDovraComponent {
 public:
  explicit TDovraDevice(TDovraComponent* owner = nullptr);
  ~TDovraDevice() override;

  // Serial settings (validated and applied to an open line at once).
  const TSerialSettings& SerialSettings() const { return settings_; }
  int Baud() const { return settings_.Baud(); }
  void SetBaud(int value);
  int Data() const { return settings_.Data(); }
  void SetData(int value);
  TDovraSerialParity Parity() const { return settings_.Parity(); }
  void SetParity(TDovraSerialParity value);
  TDovraSerialStop Stop() const { return settings_.Stop(); }
  void SetStop(TDovraSerialStop value);
  int MaxBandwidth() const { return settings_.MaxBandwidth(); }
  void SetMaxBandwidth(int value);
  int SendBytesCount() const { return settings_.SendBytesCount(); }
  void SetSendBytesCount(int value) { settings_.SetSendBytesCount(value); }
  int SendBytesInterval() const { return settings_.SendBytesInterval(); }
  void SetSendBytesInterval(int value) { settings_.SetSendBytesInterval(value); }
  TDovraHandShake HandShake() const { return settings_.HandShake(); }
  void SetHandShake(TDovraHandShake value);
  bool SoftFlow() const { return settings_.SoftFlow(); }
  void SetSoftFlow(bool value);
  bool HardFlow() const { return settings_.HardFlow(); }
  void SetHardFlow(bool value);
  char ParityLetter() const { return settings_.ParityLetter(); }
  // Stores the parity letter directly: no log, no reconfiguration of an open line.
  void SetParityLetter(char letter) { settings_.SetParityLetter(letter); }
  int StopCode() const { return settings_.StopCode(); }

  // Spooler document name; reads "TDovraDevice" (and keeps it) when empty.
  std::string NomeDocumento();
  void SetNomeDocumento(const std::string& value);
  bool ProcessMessages() const { return processMessages_; }
  void SetProcessMessages(bool value) { processMessages_ = value; }
  const TSerialStatusEvent& OnStatus() const { return onStatus_; }
  void SetOnStatus(TSerialStatusEvent handler) { onStatus_ = std::move(handler); }

  TDovraDeviceHookAtivar HookAtivar;
  TDovraDeviceHookDesativar HookDesativar;
  TDovraDeviceHookEnviaString HookEnviaString;
  TDovraDeviceHookLeString HookLeString;

  // Device log file; empty = no device log (nothing is formatted then).
  const std::string& ArqLOG() const { return log_.FileName(); }
  void SetArqLOG(const std::string& value) { log_.SetFileName(value); }

  const std::string& Porta() const { return porta_; }
  void SetPorta(const std::string& value);
  TDovraDeviceType TipoPorta() const { return tipoPorta_; }
  int TimeOut() const { return timeOut_; }
  void SetTimeOut(int seconds) { timeOut_ = seconds; }
  bool Ativo() const { return ativo_; }
  // Host and port number of a TCP port, as the last activation split them.
  std::string TCPHost() const;
  std::string TCPPort() const;
  int GetTimeOutMilissegundos() const;
  void SetTimeOutMilissegundos(int ms);
  std::string ParamsString() { return DeviceToString(true); }
  void SetParamsString(const std::string& value);

  bool IsSerial() const { return tipoPorta_ == dtSerial; }
  bool IsTCP() const { return tipoPorta_ == dtTCP; }
  bool IsFile() const { return tipoPorta_ == dtFile; }
  bool IsHook() const { return tipoPorta_ == dtHook; }
  // Whether the printer can answer queries through the port (serial, TCP and hook ports).
  bool CanAnswer() const;
  // Whether the kernel keeps a printer port status for the port (parallel and USB printer
  // device files), and that status read now (the port open, for a USB printer); none when the
  // driver gives none.
  bool KeepsPortStatus() const;
  std::optional<TPrinterPortStatus> ReadPortStatus();
  // The file system path the port opens (a device, a FIFO or a file: "/dev/ttyS0" for COM1,
  // "/dev/lp0" for LPT1, the path of "FILE:path"), empty for TCP, spooler and hook ports.
  std::string NodePath() const;
  // Whether the printer keeps its state while the port is closed (a serial line does).
  bool KeepsPrinterStateWhileClosed() const;
  // The port's line in the printer's activation log block.
  std::string ActivationLogLine() const;

  void SetDefaultValues();
  TDovraDeviceType DeduzirTipoPorta(const std::string& name);
  void Ativar();
  void Desativar();
  void EnviaString(const std::string& cmd);
  // aTimeOut: ms for serial and TCP, seconds for hooks; 0 = the number in TimeOut.
  std::string LeString(int aTimeOut = 0, int numBytes = 0, const std::string& terminador = "");
  void Limpar();
  // Serial ports that really exist: COMn for hardware-backed /dev/ttyS(n-1) up to `highest`,
  // then present USB and ACM adapters (/dev/ttyUSB*, /dev/ttyACM*).
  void AcharPortasSeriais(std::vector<std::string>& list, int highest);
  std::string DeviceToString(bool onlyDiff);
  std::string GetPrinterFileName();
  int GetPrinterRawIndex();
  // The spooler's name of that printer, taken from the list its index was found in; raises as
  // GetPrinterRawIndex does.
  std::string GetPrinterRawName();
  int FindPrinterIndex(const std::string& name);
  static std::string ShareNameOf(const std::string& printerName);
  void Assign(const TDovraDevice& source);

  // Seams for tests and embedders: the spooler consulted for printer names and raw jobs
  // (the system's CUPS until one is set; libcups is loaded only when it is first asked),
  // and the pause used between pieces of a write and between a query and its reply.
  void SetSpooler(std::shared_ptr<IPrintSpooler> spooler);
  IPrintSpooler& Spooler();
  void SetSleepFunction(std::function<void(int ms)> sleep) { sleep_ = std::move(sleep); }
  // Where device files are: a port under /dev is opened under SystemRoots().dev (SystemPath).
  void SetSystemRoots(TSystemRoots roots) { roots_ = std::move(roots); }
  const TSystemRoots& SystemRoots() const { return roots_; }
  std::string SystemPath(const std::string& path) const;
  // How the kernel's printer port status is read (the system's LPGETSTATUS until one is set).
  void SetPortStatusReader(std::shared_ptr<IPrinterPortStatusReader> reader);
  IPrinterPortStatusReader& PortStatusReader();
  // The serial line and the TCP client of a serial or TCP port; raise for any other kind.
  TSerialLine& SerialLine();
  TTcpClient& TcpClient();
  // Replaces the serial-line object (a line of another make, or a scripted one in tests); a
  // port that is not serial yet takes it when it becomes one.
  void SetSerialLine(std::unique_ptr<TSerialLine> line);
  // The next serial line a serial port takes (the one set by SetSerialLine, else a new one).
  std::unique_ptr<TSerialLine> TakeSerialLine();

  // For the transports and the printer: the device log, and the pause (SetSleepFunction).
  const TDeviceLog& Log() const { return log_; }
  void Pause(int ms);

 private:
  // GetPrinterRawIndex, and the printer's name into `printer` when given.
  int FindRawPrinter(std::string* printer);
  // Logs "<setter>(True|False)"; on selects `flow` as the handshake, off drops it when it is the
  // current one.
  void SetFlowFlag(const char* setter, TDovraHandShake flow, bool value);
  // Logs "<setter>(<value>)", stores through the settings value (a refused value is logged
  // and raised) and applies the change to an open line.
  void ChangeSetting(const char* setter, const std::string& value,
                     const std::function<void()>& store);
  // The first rule of the port-name table that the name matches; logs as DeduzirTipoPorta.
  const TPortRule& MatchPortRule(const std::string& name);
  // Whether a name under /dev is a link to a USB printer's device file (see TPortName).
  bool LinksToUsbPrinter(const std::string& name) const;

  TSerialSettings settings_;
  TDeviceLog log_;
  std::unique_ptr<TTransport> transport_;
  const TPortRule* rule_ = nullptr;
  std::shared_ptr<IPrintSpooler> spooler_;
  std::shared_ptr<IPrinterPortStatusReader> portStatusReader_;
  TSystemRoots roots_;
  std::unique_ptr<TSerialLine> nextSerialLine_;
  std::function<void(int)> sleep_;
  TSerialStatusEvent onStatus_;

  std::string nomeDocumento_;
  bool processMessages_ = true;
  std::string porta_;
  TDovraDeviceType tipoPorta_ = dtFile;
  int timeOut_ = 3;
  bool ativo_ = false;
};

}  // namespace dovra
