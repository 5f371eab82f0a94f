/*
 * Builds the list of port names offered for choice, in this order: discovered serial ports,
 * connected USB printers, the fixed common names, and each spooler printer as "RAW:" plus its
 * name. A fixed name is left out when it equals a connected printer's path. Each source can be
 * replaced through TPortSources, and a source that throws adds nothing while the others still
 * contribute.
 */
#include <dovrapos/device/PortCatalogue.h>

#include <algorithm>

#include <dovrapos/device/PrintSpooler.h>
#include <dovrapos/device/SerialLine.h>

namespace dovra {

const std::vector<std::string>& FixedPorts() {
  static const std::vector<std::string> ports = {
      "LPT1",         "LPT2",         "/dev/ttyS0",   "/dev/ttyS1",           "/dev/ttyUSB0",
      "/dev/ttyUSB1", "/dev/usb/lp0", "/tmp/ecf.txt", "TCP:192.168.0.31:9100",
  };
  return ports;
}

std::vector<std::string> ListarPortas(const TPortSources& sources) {
  std::vector<std::string> ports;
  try {
    // Without an injected source, FindSerialPorts(64) checks ttyS0 to ttyS63 as COM1 to COM64 and
    // then the USB and ACM nodes.
    ports = sources.serialPorts ? sources.serialPorts() : FindSerialPorts(64);
  } catch (...) {
    // Discovery lists what it can.
  }
  std::vector<TUsbPrinter> usb;
  try {
    usb = sources.usbPrinters ? sources.usbPrinters() : FindUsbPrinters();
  } catch (...) {
    // As for the serial ports.
  }
  for (const TUsbPrinter& printer : usb) ports.push_back(PortListEntry(printer));
  for (const std::string& fixed : FixedPorts()) {
    // A fixed name equal to a connected printer's path is skipped, because that printer is already
    // listed through its own entry. For example, /dev/usb/lp0 is not listed twice.
    const bool connected = std::any_of(usb.begin(), usb.end(),
                                       [&](const TUsbPrinter& p) { return p.path == fixed; });
    if (!connected) ports.push_back(fixed);
  }
  std::vector<std::string> printers;
  try {
    printers = (sources.spooler ? sources.spooler : SystemSpooler())->PrinterNames();
  } catch (...) {
    // A spooler that does not answer lists no printers.
  }
  for (const std::string& name : printers) ports.push_back("RAW:" + name);
  return ports;
}

}  // namespace dovra
