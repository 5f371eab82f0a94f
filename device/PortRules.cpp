// The port-name rules in the order they are tried; the first rule a name matches gives the
// port's kind and its transport. A new kind of port is one transport plus one row here.
#include "PortRules.h"

#include "DovraDeviceInternal.h"
#include "transports/DeviceFileTransport.h"
#include "transports/FileTransport.h"
#include "transports/HookTransport.h"
#include "transports/SerialTransport.h"
#include "transports/SpoolerTransport.h"
#include "transports/TcpTransport.h"
#include "transports/UsbPrinterTransport.h"

namespace dovra {

using namespace device_detail;

namespace {

// Compared on the name as given, so only a lone asterisk selects the spooler's default printer.
bool IsDefaultPrinter(const TPortName& p) { return p.name == "*"; }
// The prefix and suffix tests use the upper-cased copy, so "tcp:", "raw:" and "file:" match as
// well as "TCP:".
bool HasTcpPrefix(const TPortName& p) { return p.upper.starts_with("TCP:"); }
bool HasRawPrefix(const TPortName& p) { return p.upper.starts_with("RAW:"); }
bool EndsInTxt(const TPortName& p) { return p.upper.ends_with(".TXT"); }
bool HasFilePrefix(const TPortName& p) { return p.upper.starts_with("FILE:"); }
bool IsLptName(const TPortName& p) { return p.upper.starts_with("LPT"); }
bool IsComName(const TPortName& p) { return p.upper.starts_with("COM"); }
// Tested on the original name: a name starting with backslash, backslash, dot, backslash, as in
// \\.\COM10, is a serial device path.
bool IsWindowsDevicePath(const TPortName& p) { return p.name.starts_with("\\\\.\\"); }
bool IsSerialDeviceNode(const TPortName& p) {
  return p.name.starts_with("/dev/tty") || p.name.starts_with("/dev/rfcomm") ||
         p.name.starts_with("/dev/pts/");
}
bool IsUsbPrinterNode(const TPortName& p) { return p.name.starts_with("/dev/usb/lp"); }
// Calls the link check only for names no earlier rule has matched.
bool IsLinkToUsbPrinter(const TPortName& p) { return p.linksToUsbPrinter(); }
bool IsPrinterDeviceNode(const TPortName& p) { return p.name.starts_with("/dev/lp"); }
// Any name whose first three letters (all of them, when shorter) are a piece of "USB|DLL".
bool IsHookName(const TPortName& p) {
  // For example, "USB001" gives "USB" and "dll:x" gives "DLL". Any shorter piece of "USB|DLL" is
  // found as well, so a one-letter name such as "S" matches too.
  return !p.upper.empty() && std::string("USB|DLL").find(p.upper.substr(0, 3)) != std::string::npos;
}
bool IsSpoolerPrinter(const TPortName& p) {
  // The whole name is compared case-insensitively with each spooler printer. This is the only rule
  // that calls printers(), so the spooler is asked only for names that reach this rule.
  for (const std::string& printer : p.printers())
    if (EqualsNoCase(printer, p.name)) return true;
  return false;
}
bool HasPathSeparator(const TPortName& p) {
  // Either separator counts, so both C:\out.prn and out/ticket go to a plain file.
  return p.name.find('\\') != std::string::npos || p.name.find('/') != std::string::npos;
}
// The catch-all last rule: any remaining name, for example a bare printer name, is sent to the
// spooler.
bool Anything(const TPortName&) { return true; }

}  // namespace

// Order decides the kind. "LPT1.TXT" matches EndsInTxt before IsLptName, so it is a file, not a
// parallel port. "/dev/ttyS0" matches IsSerialDeviceNode before HasPathSeparator, so it is serial,
// not a file.
const std::vector<TPortRule>& PortRules() {
  static const std::vector<TPortRule> rules = {
      {IsDefaultPrinter, dtRawPrinter, MakeSpoolerTransport},
      {HasTcpPrefix, dtTCP, MakeTcpTransport},
      {HasRawPrefix, dtRawPrinter, MakeSpoolerTransport},
      {EndsInTxt, dtFile, MakeFileTransport},
      {HasFilePrefix, dtFile, MakeFileTransport},
      {IsLptName, dtParallel, MakeDeviceFileTransport},
      {IsComName, dtSerial, MakeSerialTransport},
      {IsWindowsDevicePath, dtSerial, MakeSerialTransport},
      {IsSerialDeviceNode, dtSerial, MakeSerialTransport},
      {IsUsbPrinterNode, dtParallel, MakeUsbPrinterTransport},
      {IsLinkToUsbPrinter, dtParallel, MakeUsbPrinterTransport},
      {IsPrinterDeviceNode, dtParallel, MakeDeviceFileTransport},
      {IsHookName, dtHook, MakeHookTransport},
      {IsSpoolerPrinter, dtRawPrinter, MakeSpoolerTransport},
      {HasPathSeparator, dtFile, MakeFileTransport},
      {Anything, dtRawPrinter, MakeSpoolerTransport},
  };
  return rules;
}

const TPortRule& UnnamedPortRule() {
  // The matcher is kept for the struct's shape; what matters here is the file kind and the file
  // transport.
  static const TPortRule rule = {HasFilePrefix, dtFile, MakeFileTransport};
  return rule;
}

}  // namespace dovra
