/*
 * Builds the port list in a fixed order: found serial ports, the fixed examples, then one "RAW:"
 * entry per spooler printer.
 */
#include "app/core/PortList.h"

#include <exception>
#include <iterator>

#include <dovrapos/device/DovraDevice.h>
#include <dovrapos/device/PrintSpooler.h>

namespace dovra {
namespace {

const char* const kFixedPorts[] = {
    "LPT1",         "LPT2",         "/dev/ttyS0",   "/dev/ttyS1",           "/dev/ttyUSB0",
    "/dev/ttyUSB1", "/dev/usb/lp0", "/tmp/ecf.txt", "TCP:192.168.0.31:9100",
};

}  // namespace

std::vector<std::string> ConfiguratorPortList(
    IPrintSpooler& spooler, const std::function<std::vector<std::string>()>& findSerialPorts) {
  std::vector<std::string> ports;
  if (findSerialPorts) {
    ports = findSerialPorts();
  } else {
    TDovraDevice device;
    // Discovery appends straight into ports; 64 is the upper bound of the search.
    device.AcharPortasSeriais(ports, 64);
  }
  ports.insert(ports.end(), std::begin(kFixedPorts), std::end(kFixedPorts));
  std::vector<std::string> printers;
  // Only std::exception is caught; the serial and fixed entries already gathered are returned
  // without printer entries.
  try {
    printers = spooler.PrinterNames();
  } catch (const std::exception&) {
    // A spooler that does not answer lists no printers.
  }
  // A printer named "Caixa" becomes "RAW:Caixa".
  for (const std::string& name : printers) ports.push_back("RAW:" + name);
  return ports;
}

}  // namespace dovra
