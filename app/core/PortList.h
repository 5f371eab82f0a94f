// The entries the configurator's port field offers.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace dovra {

class IPrintSpooler;

// The serial ports found (`findSerialPorts`, or the device's discovery of COM1 to COM64
// when empty), nine fixed examples, then "RAW:" followed by each printer of the spooler in
// its order. A spooler that fails lists no printers. Blocks while it asks the spooler.
std::vector<std::string> ConfiguratorPortList(
    IPrintSpooler& spooler, const std::function<std::vector<std::string>()>& findSerialPorts);

}  // namespace dovra
