// The list of ports offered to the user (the configurator's port list, `dovrapos portas`).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dovra {

class IPrintSpooler;

// Where the list comes from; what is left empty is the system's own.
struct TPortSources {
  // The serial ports present (default: FindSerialPorts(64), SerialLine.h).
  std::function<std::vector<std::string>()> serialPorts;
  // The spooler whose printers are offered (default: SystemSpooler(), PrintSpooler.h).
  std::shared_ptr<IPrintSpooler> spooler;
};

// The entries always offered, in order: two parallel ports, four serial lines, the first USB
// printer, a file and a network printer.
const std::vector<std::string>& FixedPorts();

// The serial ports found, then FixedPorts(), then "RAW:" + each printer of the spooler in the
// spooler's order. A spooler that does not answer adds nothing.
std::vector<std::string> ListarPortas(const TPortSources& sources = {});

}  // namespace dovra
