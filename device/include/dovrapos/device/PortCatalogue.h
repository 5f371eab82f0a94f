// The list of ports offered to the user (the configurator's port list, `dovrapos portas`).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <dovrapos/device/UsbPrinters.h>

namespace dovra {

class IPrintSpooler;

// Where the list comes from; what is left empty is the system's own.
struct TPortSources {
  // The serial ports present (default: FindSerialPorts(64), SerialLine.h).
  std::function<std::vector<std::string>()> serialPorts;
  // The spooler whose printers are offered (default: SystemSpooler(), PrintSpooler.h).
  std::shared_ptr<IPrintSpooler> spooler;
  // The USB printers connected (default: FindUsbPrinters(), UsbPrinters.h).
  std::function<std::vector<TUsbPrinter>()> usbPrinters;
};

// The entries always offered, in order: two parallel ports, four serial lines, the first USB
// printer, a file and a network printer.
const std::vector<std::string>& FixedPorts();

// The serial ports found, then the USB printers connected with their maker and model
// ("/dev/usb/lp0 (EPSON TM-T20)", PortListEntry), then FixedPorts() except a path already
// listed as a connected printer, then "RAW:" + each printer of the spooler in the spooler's
// order. A spooler that does not answer adds nothing. PortOfListEntry gives the port of an
// entry.
std::vector<std::string> ListarPortas(const TPortSources& sources = {});

}  // namespace dovra
