// USB printers connected through the kernel's printer-class driver (usblp): each one is a
// device file /dev/usb/lpN, and sysfs keeps the IEEE 1284 device ID the printer gave
// (/sys/class/usbmisc/lpN/device/ieee1284_id), which names its maker and model.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dovra {

// Where the files of /dev, /sys and /proc are; tests point them at a fake tree. Port names stay
// /dev paths whatever the roots.
struct TSystemRoots {
  std::string dev = "/dev";    // device nodes: a port /dev/X is looked for as <dev>/X
  std::string sys = "/sys";    // the printers' device IDs, loaded modules (/sys/module/usblp)
  std::string proc = "/proc";  // modules, and the processes that hold a device open
};

// Maker and model as an IEEE 1284 device ID gives them ("MFG:EPSON;CMD:ESCPOS;MDL:TM-T20;"):
// the maker under MFG or MANUFACTURER, the model under MDL or MODEL, blanks trimmed; empty
// when the ID lacks the field.
struct TPrinterIdentity {
  std::string maker;
  std::string model;
  bool operator==(const TPrinterIdentity&) const = default;
};
TPrinterIdentity ParseIeee1284Id(std::string_view deviceId);

struct TUsbPrinter {
  std::string path;  // the port name of its device file: "/dev/usb/lp0"
  TPrinterIdentity identity;
  bool operator==(const TUsbPrinter&) const = default;
};

// The USB printers sysfs shows (class/usbmisc/lpN), in the order of N. A printer whose device
// ID cannot be read is listed with an empty identity.
std::vector<TUsbPrinter> FindUsbPrinters(const TSystemRoots& roots = {});

// The USB printer ("lp0") a port name reaches: /dev/usb/lpN itself, or a link under /dev that
// leads there, followed link by link (a udev alias such as /dev/impressora-pdv). None for any
// other port. Paths under /dev are taken under roots.dev.
std::optional<std::string> UsbPrinterNameOfPort(const std::string& port,
                                                const TSystemRoots& roots = {});

// The connected USB printer a port name reaches (UsbPrinterNameOfPort). None for any other port
// or when sysfs does not know it.
std::optional<TUsbPrinter> UsbPrinterOfPort(const std::string& port,
                                            const TSystemRoots& roots = {});

// A printer as the port list shows it: "/dev/usb/lp0 (EPSON TM-T20)", or the bare path when
// the device ID names neither maker nor model.
std::string PortListEntry(const TUsbPrinter& printer);

// The port an entry of the port list stands for: the text before " (" of an entry that ends
// in ")" ("/dev/usb/lp0 (EPSON TM-T20)" is "/dev/usb/lp0"), any other entry as it is. Meant
// for entries chosen from the list, whose ports never hold " (".
std::string PortOfListEntry(const std::string& entry);

}  // namespace dovra
