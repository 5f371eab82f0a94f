// diagnostico: one line per check of what stands between this user and the printer.
#include <cstdio>

#include "cli/Commands.h"
#include <dovrapos/diagnosis/Diagnosis.h>
#include <dovrapos/dialects/DovraPosModels.h>
#include <dovrapos/engine/DovraPosPrinter.h>

namespace dovra::cli {

int RunDiagnostico(const Options& o) {
  TDovraPosPrinter printer;
  const std::optional<std::string> read = ApplyPrinterOptions(o, printer);
  // FindModel can return null, and the line then shows "?" as the model.
  const TDovraPosModel* model = FindModel(printer.Modelo());
  std::printf("configuração: %s (modelo %s, porta %s)\n",
              read ? read->c_str() : "nenhum Pdv.ini, só as opções", model ? model->name : "?",
              printer.Porta().empty() ? "nenhuma" : printer.Porta().c_str());
  // Every check is printed, but a single check with ok false makes the exit status 1.
  bool allOk = true;
  for (const diagnosis::TCheck& check : diagnosis::Diagnose(printer)) {
    std::printf("%s\n", check.Line().c_str());
    allOk = allOk && check.ok;
  }
  return allOk ? 0 : 1;
}

}  // namespace dovra::cli
