#include <dovrapos/device/PortCatalogue.h>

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
    ports = sources.serialPorts ? sources.serialPorts() : FindSerialPorts(64);
  } catch (...) {
    // Discovery lists what it can.
  }
  ports.insert(ports.end(), FixedPorts().begin(), FixedPorts().end());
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
