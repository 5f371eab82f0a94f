// What stands between this user and the printer, checked one thing at a time and explained in
// Portuguese with the remedy: the port exists, may be read and written (and which group to
// join), is not held by another program, has its driver (usblp); a CUPS queue exists, is raw and
// takes jobs; a TCP printer accepts the connection; the printer answers a status query; the
// model agrees with the printer's maker.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <dovrapos/device/UsbPrinters.h>

namespace dovra {

class IPrintSpooler;
class TDovraPosPrinter;

namespace diagnosis {

struct TCheck {
  std::string what;     // "permissão de leitura e escrita em /dev/usb/lp0"
  bool ok = true;
  std::string problem;  // when not ok: what is wrong and what to do about it

  // "<what>: ok" or "<what>: <problem>".
  std::string Line() const;
};

// Checks the printer's port and model (its settings already applied; the printer inactive).
// The spooler and the parts of the system the checks read (/dev, /sys, /proc: SystemRoots(),
// which tests replace) are the printer device's. Never raises: every failure is a check that is
// not ok.
std::vector<TCheck> Diagnose(TDovraPosPrinter& printer);

}  // namespace diagnosis
}  // namespace dovra
