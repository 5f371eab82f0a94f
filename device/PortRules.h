// The port-name rules: which kind of port a name is, and the transport that serves it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <dovrapos/device/DovraDeviceTypes.h>

namespace dovra {

class TDovraDevice;
class TTransport;

// A port name as the rules test it.
struct TPortName {
  const std::string& name;
  std::string upper;  // ASCII upper case
  // The spooler's printer names; asked only by a rule that needs them, at most once.
  std::function<const std::vector<std::string>&()> printers;
  // Whether the name is a link under /dev to a USB printer (a udev alias such as
  // /dev/impressora-pdv leading to usb/lp0).
  std::function<bool()> linksToUsbPrinter;
};

using TTransportFactory = std::unique_ptr<TTransport> (*)(TDovraDevice& device);

struct TPortRule {
  bool (*matches)(const TPortName& port);
  TDovraDeviceType kind;
  TTransportFactory makeTransport;
};

// The rules in the order they are tried; the last one matches every name.
const std::vector<TPortRule>& PortRules();
// The rule of a device whose port has not been named yet: a file port.
const TPortRule& UnnamedPortRule();

}  // namespace dovra
