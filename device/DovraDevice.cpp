// The device core: construction, port names and their kinds, activation, writing, reading and
// purging through the transport of the current kind, time-outs and copying.
#include <dovrapos/device/DovraDevice.h>

#include <optional>
#include <thread>

#include "DovraDeviceInternal.h"
#include "PortRules.h"
#include "transports/SerialTransport.h"
#include "transports/TcpTransport.h"
#include <dovrapos/device/FdStream.h>
#include <dovrapos/device/PrintSpooler.h>
#include <dovrapos/device/Transport.h>

namespace dovra {

using namespace device_detail;

// LPT and COM names are stored uppercased ("com3" becomes "COM3"); every other name keeps its
// case.
std::string StoredPortName(const std::string& name) {
  const std::string upper = Upper(name);
  return upper.starts_with("LPT") || upper.starts_with("COM") ? upper : name;
}

// Starts on the unnamed-port rule, so transport_ already exists before any port is set, which
// every forwarding method below relies on.
TDovraDevice::TDovraDevice(TDovraComponent* owner) : TDovraComponent(owner) {
  rule_ = &UnnamedPortRule();
  transport_ = rule_->makeTransport(*this);
  SetDefaultValues();
}

TDovraDevice::~TDovraDevice() {
  if (log_.On()) log_.Line("Destroy");
  // Reset in the body after the log line, so the transport is destroyed while every other member
  // still exists.
  transport_.reset();
}

void TDovraDevice::SetDefaultValues() {
  if (log_.On()) log_.Line("SetDefaultValues");
  settings_.SetDefaultValues();
}

void TDovraDevice::SetSpooler(std::shared_ptr<IPrintSpooler> spooler) { spooler_ = std::move(spooler); }

IPrintSpooler& TDovraDevice::Spooler() {
  // Created on first use unless SetSpooler supplied one first.
  if (!spooler_) spooler_ = SystemSpooler();
  return *spooler_;
}

std::string TDovraDevice::SystemPath(const std::string& path) const {
  // Only paths under /dev/ are redirected: "/dev/usb/lp0" becomes roots_.dev + "/usb/lp0", because
  // substr(4) keeps the leading slash.
  return path.starts_with("/dev/") ? roots_.dev + path.substr(4) : path;
}

bool TDovraDevice::LinksToUsbPrinter(const std::string& name) const {
  return UsbPrinterNameOfPort(name, roots_).has_value();
}

void TDovraDevice::SetPortStatusReader(std::shared_ptr<IPrinterPortStatusReader> reader) {
  portStatusReader_ = std::move(reader);
}

IPrinterPortStatusReader& TDovraDevice::PortStatusReader() {
  if (!portStatusReader_) portStatusReader_ = KernelPrinterPortStatus();
  return *portStatusReader_;
}

TSerialLine& TDovraDevice::SerialLine() {
  // The serial line is reachable only while the current transport is serial; otherwise this
  // throws, naming the port.
  if (auto* serial = dynamic_cast<TSerialTransport*>(transport_.get())) return serial->Line();
  throw EDovraDeviceException("A porta " + porta_ + " não é uma linha serial");
}

TTcpClient& TDovraDevice::TcpClient() {
  if (auto* tcp = dynamic_cast<TTcpTransport*>(transport_.get())) return tcp->Client();
  throw EDovraDeviceException("A porta " + porta_ + " não é uma porta TCP");
}

void TDovraDevice::SetSerialLine(std::unique_ptr<TSerialLine> line) {
  // A null line is ignored. A serial transport gets the line at once; otherwise the line waits in
  // nextSerialLine_ until TakeSerialLine hands it out.
  if (!line) return;
  if (auto* serial = dynamic_cast<TSerialTransport*>(transport_.get()))
    serial->ReplaceLine(std::move(line));
  else
    nextSerialLine_ = std::move(line);
}

std::unique_ptr<TSerialLine> TDovraDevice::TakeSerialLine() {
  // A waiting line is handed out once; after that, each call creates a fresh TSerialLine.
  if (nextSerialLine_) return std::move(nextSerialLine_);
  return std::make_unique<TSerialLine>();
}

std::string TDovraDevice::TCPHost() const {
  const auto* tcp = dynamic_cast<const TTcpTransport*>(transport_.get());
  // Empty when the current port is not TCP.
  return tcp ? tcp->Host() : std::string();
}

std::string TDovraDevice::TCPPort() const {
  const auto* tcp = dynamic_cast<const TTcpTransport*>(transport_.get());
  return tcp ? tcp->Port() : std::string();
}

void TDovraDevice::Pause(int ms) {
  // Waits of zero or less return at once; sleep_, when set, replaces the real sleep.
  if (ms <= 0) return;
  if (sleep_)
    sleep_(ms);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// ---- port names ---------------------------------------------------------------------------

void TDovraDevice::SetPorta(const std::string& value) {
  // The comparison is against the stored name, so setting "COM1" again is a no-op even while
  // active, but "com1" goes on to the active check.
  if (value == porta_) return;
  if (log_.On()) log_.Line("SetPorta(" + value + ")");
  if (ativo_) log_.Raise(EDovraDeviceException("Não é possível mudar a Porta com o Dispositivo Ativo"));
  porta_ = StoredPortName(value);
  // The rule is matched against the stored name, which is already uppercased for LPT and COM.
  const TPortRule& rule = MatchPortRule(porta_);
  tipoPorta_ = rule.kind;
  // A port of the same kind keeps its transport, and with it the line's or socket's settings.
  if (rule.makeTransport != rule_->makeTransport) transport_ = rule.makeTransport(*this);
  // Updated only after the comparison above, which needs the previous rule.
  rule_ = &rule;
}

TDovraDeviceType TDovraDevice::DeduzirTipoPorta(const std::string& name) {
  return MatchPortRule(name).kind;
}

const TPortRule& TDovraDevice::MatchPortRule(const std::string& name) {
  if (log_.On()) log_.Line("DeduzirTipoPorta(" + name + ")");
  std::optional<std::vector<std::string>> printers;
  // The printer list is fetched at most once per call, and only if a rule asks for it, so names
  // decided by their text alone never contact the spooler. The USB check is likewise run only on
  // demand.
  const TPortName port{name, Upper(name), [&]() -> const std::vector<std::string>& {
                         if (!printers) {
                           printers.emplace();
                           try {
                             *printers = Spooler().PrinterNames();
                           } catch (...) {
                             // A spooler that does not answer has no printers.
                           }
                         }
                         return *printers;
                       },
                       [&] { return LinksToUsbPrinter(name); }};
  const std::vector<TPortRule>& rules = PortRules();
  // Rules are tried in order and the first match wins; the last rule is used when none matches.
  const TPortRule* match = &rules.back();
  for (const TPortRule& rule : rules) {
    if (rule.matches(port)) {
      match = &rule;
      break;
    }
  }
  if (log_.On()) log_.Line(std::string("  ") + NameOf(match->kind));
  return *match;
}

std::string TDovraDevice::GetPrinterFileName() {
  std::string name = porta_;
  // A "FILE:" prefix in any case is stripped to leave the path; LPTn maps to /dev/lp(n-1), so
  // "LPT1" gives "/dev/lp0". Other names, including "LPT0", are returned unchanged.
  if (StartsWithNoCase(name, "FILE:"))
    name.erase(0, 5);
  else if (const int n = PortNumber(Upper(name), "LPT"); n > 0)
    name = "/dev/lp" + std::to_string(n - 1);
  if (log_.On()) log_.Line("GetPrinterFileName: " + name);
  return name;
}

bool TDovraDevice::CanAnswer() const { return transport_->CanAnswer(); }

bool TDovraDevice::KeepsPortStatus() const { return transport_->KeepsPortStatus(); }

std::optional<TPrinterPortStatus> TDovraDevice::ReadPortStatus() {
  return transport_->PortStatus();
}

std::string TDovraDevice::NodePath() const { return transport_->NodePath(); }

bool TDovraDevice::KeepsPrinterStateWhileClosed() const {
  return transport_->KeepsPrinterStateWhileClosed();
}

std::string TDovraDevice::ActivationLogLine() const { return transport_->ActivationLogLine(); }

// ---- opening, closing, writing, reading ----------------------------------------------------

void TDovraDevice::Ativar() {
  // Opening twice is a no-op; ativo_ is set only after Open returns, so an open that throws leaves
  // the device inactive.
  if (ativo_) return;
  if (log_.On()) log_.Line("Ativar - Porta:" + porta_);
  if (porta_.empty()) log_.Raise(EDovraDeviceException("Porta não definida"));
  transport_->Open();
  ativo_ = true;
}

void TDovraDevice::Desativar() {
  if (!ativo_) return;
  if (log_.On()) log_.Line("Desativar");
  // Only a stream error during close still marks the device inactive before it is rethrown; any
  // other exception leaves ativo_ true.
  try {
    transport_->Close();
  } catch (const EDovraStreamError&) {
    ativo_ = false;  // closed, though the printer did not take everything
    throw;
  }
  ativo_ = false;
}

void TDovraDevice::EnviaString(const std::string& cmd) {
  if (log_.On()) log_.Line("EnviaString(" + cmd + ")", true);
  transport_->Write(cmd);
}

std::string TDovraDevice::LeString(int aTimeOut, int numBytes, const std::string& terminador) {
  if (log_.On())
    log_.Line("LeString(" + std::to_string(aTimeOut) + ", " + std::to_string(numBytes) + ", " +
                  terminador + ")",
              true);
  // A time-out of 0 falls back to the member timeOut_, not to the transport's TimeOutMs.
  if (aTimeOut == 0) aTimeOut = timeOut_;
  std::string result = transport_->Read(aTimeOut, numBytes, terminador);
  if (log_.On()) log_.Line("  " + result, true);
  return result;
}

void TDovraDevice::Limpar() {
  if (log_.On()) log_.Line("Limpar");
  transport_->Purge();
}

void TDovraDevice::AcharPortasSeriais(std::vector<std::string>& list, int highest) {
  if (log_.On()) log_.Line("AcharPortasSeriais(" + std::to_string(highest) + ")");
  // Cleared before discovery, so a failure never leaves the caller's previous entries in the list.
  list.clear();
  try {
    list = FindSerialPorts(highest);
  } catch (...) {
    // Discovery lists what it can; a failure leaves the list as far as it got (empty).
  }
}

// ---- time-outs ----------------------------------------------------------------------------

int TDovraDevice::GetTimeOutMilissegundos() const { return transport_->TimeOutMs(); }

void TDovraDevice::SetTimeOutMilissegundos(int ms) {
  if (log_.On()) log_.Line("SetTimeOutMilissegundos(" + std::to_string(ms) + ")");
  transport_->SetTimeOutMs(ms);
}

// ---- copying ------------------------------------------------------------------------------

void TDovraDevice::Assign(const TDovraDevice& source) {
  // Self-assignment returns at once. Only the serial parameters, flow control, processMessages_,
  // the status handler and both hooks are copied; the port, activation state, log and spooler are
  // left as they were.
  if (&source == this) return;
  SetBaud(source.Baud());
  SetData(source.Data());
  SetParity(source.Parity());
  SetStop(source.Stop());
  SetMaxBandwidth(source.MaxBandwidth());
  SetSendBytesCount(source.SendBytesCount());
  SetSendBytesInterval(source.SendBytesInterval());
  SetHandShake(source.HandShake());
  SetSoftFlow(source.SoftFlow());
  SetHardFlow(source.HardFlow());
  processMessages_ = source.processMessages_;
  SetOnStatus(source.OnStatus());
  HookEnviaString = source.HookEnviaString;
  HookLeString = source.HookLeString;
}

}  // namespace dovra
