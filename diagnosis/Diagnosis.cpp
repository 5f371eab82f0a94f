/*
 * Runs the diagnosis as a list of checks. Add records each result, which is ok exactly when it
 * carries no problem text. Diagnose picks the port check by the device's port type, reads the
 * printer's status only if that check passed, and always compares the model with the maker. An
 * empty port name yields a single failing check, and any standard exception thrown on the way
 * becomes a final failing check instead of leaving Diagnose.
 */
#include <dovrapos/diagnosis/Diagnosis.h>

#include "Checks.h"
#include <dovrapos/device/DovraDevice.h>
#include <dovrapos/engine/DovraPosPrinter.h>

namespace dovra::diagnosis {

std::string TCheck::Line() const { return what + ": " + (ok ? std::string("ok") : problem); }

bool Add(TChecks& checks, std::string what, std::string problem) {
  const bool ok = problem.empty();
  checks.push_back({std::move(what), ok, std::move(problem)});
  return ok;
}

std::vector<TCheck> Diagnose(TDovraPosPrinter& printer) {
  TChecks checks;
  TDovraDevice& device = printer.Device();
  const TSystemRoots& roots = device.SystemRoots();
  if (device.Porta().empty()) {
    Add(checks, "porta",
        "nenhuma porta configurada: escolha-a no pdv-configurador (Pdv.ini) ou use --porta");
    return checks;
  }
  bool reachable = false;
  try {
    switch (device.TipoPorta()) {
      case dtHook:
        reachable = Add(checks, "porta " + device.Porta(),
                        "é uma porta de hooks, que só um programa que use a biblioteca implementa");
        break;
      case dtRawPrinter:
        reachable = CheckSpoolerQueue(checks, printer);
        break;
      case dtTCP:
        reachable = CheckConnection(checks, printer);
        break;
      case dtFile:
        // A device file named as a file port (a udev alias such as /dev/impressora-pdv) is a
        // printer all the same.
        reachable = CheckNode(checks, device.SystemPath(device.NodePath()),
                              !device.NodePath().starts_with("/dev/"), roots);
        break;
      case dtSerial:
      case dtParallel:
        reachable = CheckNode(checks, device.SystemPath(device.NodePath()), false, roots);
        break;
    }
    // A hook port, a missing queue or node, or a refused connection leaves reachable false, so no
    // status query goes to a port already found unusable.
    if (reachable) CheckStatus(checks, printer);
    CheckMaker(checks, printer, roots);
  } catch (const std::exception& e) {
    Add(checks, "diagnóstico", std::string("falhou: ") + e.what());
  }
  return checks;
}

}  // namespace dovra::diagnosis
