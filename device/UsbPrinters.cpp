/*
 * Finds USB printers under the sysfs usbmisc class folder and maps port names to them.
 * FindUsbPrinters lists the "lp" + N entries in order of N, and PrinterAt pairs each /dev/usb path
 * with the maker and model parsed from its IEEE 1284 device ID. UsbPrinterOfPort follows a /dev
 * port's links, rebased on roots.dev, to a usb/lpN name and keeps it only while sysfs has that
 * entry. PortListEntry and PortOfListEntry turn a printer into a "path (description)" entry and
 * back.
 */
#include <dovrapos/device/UsbPrinters.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include "DovraDeviceInternal.h"
#include <dovrapos/util/FileDescriptor.h>
#include <dovrapos/util/TextFit.h>

namespace dovra {

using namespace device_detail;

namespace {

// A device ID is at most a few hundred bytes; a file that holds more is not one.
constexpr std::size_t kDeviceIdLimit = 4096;

// The device ID file, read without ever blocking (a fake tree may hold anything there).
std::string ReadDeviceId(const std::string& path) {
  // A file that cannot be opened gives an empty ID, which parses to an empty identity.
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd.Valid()) return {};
  std::string id(kDeviceIdLimit, '\0');
  std::size_t have = 0;
  // Reads until end of file, an error other than EINTR, or kDeviceIdLimit bytes; anything past the
  // limit is left unread.
  while (have < id.size()) {
    const ssize_t n = ::read(fd.Get(), id.data() + have, id.size() - have);
    if (n > 0) {
      have += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  id.resize(have);
  return id;
}

// N of a sysfs entry named "lp" + N, or nothing.
std::optional<long> PrinterNumber(const std::string& name) {
  // "lp" plus one to nine digits, so stol always fits: "lp0" passes, "lp" and "lpx" do not.
  if (name.size() < 3 || name.size() > 11 || !name.starts_with("lp")) return std::nullopt;
  if (!std::all_of(name.begin() + 2, name.end(), [](unsigned char c) { return std::isdigit(c); }))
    return std::nullopt;
  return std::stol(name.substr(2));
}

std::string ClassFolder(const TSystemRoots& roots) { return roots.sys + "/class/usbmisc"; }

TUsbPrinter PrinterAt(const TSystemRoots& roots, const std::string& name) {
  return {"/dev/usb/" + name,
          ParseIeee1284Id(ReadDeviceId(ClassFolder(roots) + "/" + name + "/device/ieee1284_id"))};
}

}  // namespace

TPrinterIdentity ParseIeee1284Id(std::string_view deviceId) {
  TPrinterIdentity identity;
  while (!deviceId.empty()) {
    // With no ';' left, end becomes the rest of the text and the prefix removal empties deviceId,
    // ending the loop: "MFG:EPSON;MDL:TM-T20" yields two fields.
    const std::size_t end = std::min(deviceId.find(';'), deviceId.size());
    const std::string_view field = deviceId.substr(0, end);
    deviceId.remove_prefix(std::min(end + 1, deviceId.size()));
    const std::size_t colon = field.find(':');
    // Empty fields (from ";;") and fields without a colon are skipped.
    if (colon == std::string_view::npos) continue;
    const std::string key = Upper(std::string(dovra::TrimBlanks(field.substr(0, colon))));
    const std::string value(dovra::TrimBlanks(field.substr(colon + 1)));
    // Keys are trimmed and upper-cased; the first maker or model field wins over later ones.
    if ((key == "MFG" || key == "MANUFACTURER") && identity.maker.empty()) identity.maker = value;
    if ((key == "MDL" || key == "MODEL") && identity.model.empty()) identity.model = value;
  }
  return identity;
}

std::vector<TUsbPrinter> FindUsbPrinters(const TSystemRoots& roots) {
  // Keyed by the number, so lp10 follows lp2; a missing folder leaves the list empty.
  std::map<long, std::string> names;  // in the order of N
  if (DIR* dir = ::opendir(ClassFolder(roots).c_str())) {
    while (const dirent* entry = ::readdir(dir))
      if (const std::optional<long> n = PrinterNumber(entry->d_name)) names[*n] = entry->d_name;
    ::closedir(dir);
  }
  std::vector<TUsbPrinter> printers;
  for (const auto& [n, name] : names) printers.push_back(PrinterAt(roots, name));
  return printers;
}

std::optional<std::string> UsbPrinterNameOfPort(const std::string& port,
                                                const TSystemRoots& roots) {
  namespace fs = std::filesystem;
  // The rest of the name is looked up under roots.dev, so a fake tree stands in for /dev.
  if (!port.starts_with("/dev/")) return std::nullopt;
  const fs::path dev = fs::path(roots.dev).lexically_normal();
  fs::path at = (dev / port.substr(5)).lexically_normal();
  std::error_code ec;
  for (int hop = 0;; ++hop) {
    const fs::path inside = at.lexically_relative(dev);
    if (inside.parent_path() == "usb" && PrinterNumber(inside.filename().string()))
      return inside.filename().string();
    // At most eight links are followed; a name that is not a link ends the search.
    if (hop == 8 || !fs::is_symlink(at, ec)) return std::nullopt;
    const fs::path target = fs::read_symlink(at, ec);
    if (ec) return std::nullopt;
    const std::string text = target.string();
    // A link target under /dev is rebased on roots.dev, another absolute target is taken as is,
    // and a relative one resolves from the link's folder: "usb/lp0" beside the link becomes
    // dev/usb/lp0.
    at = (text.starts_with("/dev/") ? dev / text.substr(5)
          : target.is_absolute()    ? target
                                    : at.parent_path() / target)
             .lexically_normal();
  }
}

std::optional<TUsbPrinter> UsbPrinterOfPort(const std::string& port, const TSystemRoots& roots) {
  const std::optional<std::string> name = UsbPrinterNameOfPort(port, roots);
  std::error_code ec;
  if (!name || !std::filesystem::exists(ClassFolder(roots) + "/" + *name, ec)) return std::nullopt;
  return PrinterAt(roots, *name);
}

std::string PortListEntry(const TUsbPrinter& printer) {
  const TPrinterIdentity& id = printer.identity;
  std::string description = id.model;
  // Some printers repeat the maker in the model ("EPSON TM-T20"): say it once.
  if (!id.maker.empty() && !StartsWithNoCase(id.model, id.maker))
    description = id.model.empty() ? id.maker : id.maker + " " + id.model;
  return description.empty() ? printer.path : printer.path + " (" + description + ")";
}

std::string PortOfListEntry(const std::string& entry) {
  const std::size_t open = entry.find(" (");
  // An entry with no " (" after its first character, or not ending in ')', is taken as a port name
  // already.
  if (open == std::string::npos || open == 0 || !entry.ends_with(')')) return entry;
  return entry.substr(0, open);
}

}  // namespace dovra
