// A CUPS queue: it exists, hands the printer's commands on as they are (raw) and takes jobs.
#include "Checks.h"
#include <dovrapos/device/DovraDevice.h>
#include <dovrapos/device/PrintSpooler.h>
#include <dovrapos/engine/DovraPosPrinter.h>

namespace dovra::diagnosis {
namespace {

// Turns the category of a spooler error into advice. An unreachable or silent CUPS means it should
// be started, and an unknown queue gets the list of queues CUPS has; other errors get no advice.
std::string QueueRemedy(const EDovraError& e, TDovraDevice& device) {
  switch (e.Category()) {
    case ErrorCategory::kRefusedOrUnreachable:
    case ErrorCategory::kTimeout:
      return "inicie o CUPS (\"sudo systemctl start cups\")";
    case ErrorCategory::kNotFound: {
      std::string queues;
      for (const std::string& name : device.Spooler().PrinterNames())
        queues += (queues.empty() ? "" : ", ") + name;
      return (queues.empty() ? std::string("o CUPS não tem filas") : "filas do CUPS: " + queues) +
             "; crie uma fila raw com \"sudo lpadmin -p NOME -E -v URI\" (sem driver)";
    }
    default:
      return "";
  }
}

}  // namespace

bool CheckSpoolerQueue(TChecks& checks, TDovraPosPrinter& printer) {
  TDovraDevice& device = printer.Device();
  std::string queue = device.Porta();
  try {
    // The configured port name is resolved to the CUPS queue name. If that fails, the check is
    // named after the port as configured.
    queue = device.GetPrinterRawName();
  } catch (const EDovraError& e) {
    const std::string remedy = QueueRemedy(e, device);
    return Add(checks, "fila do CUPS " + device.Porta(), e.what() + (remedy.empty() ? "" : ": " + remedy));
  }
  Add(checks, "fila do CUPS " + queue);

  TSpoolerQueue info;
  try {
    info = device.Spooler().Queue(queue);
  } catch (const EDovraError& e) {
    return Add(checks, "fila " + queue + " raw", std::string("o CUPS não informou a fila: ") + e.what());
  }
  // Without a device URI from CUPS, the suggested lpadmin command shows the word URI for the user
  // to fill in. The suggested queue name is this queue's name with "-raw" appended.
  const std::string uri = info.deviceUri.empty() ? "URI" : info.deviceUri;
  bool ok = Add(checks, "fila " + queue + " raw",
                info.Raw() ? ""
                           : "a fila usa o driver \"" + info.makeAndModel +
                                 "\", que converteria os comandos da impressora; crie uma fila raw "
                                 "para a mesma impressora (\"sudo lpadmin -p " + queue +
                                 "-raw -E -v " + uri + "\", sem driver) e use --porta RAW:" +
                                 queue + "-raw");
  const std::string why = info.reason.empty() ? "" : " (" + info.reason + ")";
  // A stopped queue is reported before one that refuses jobs, and only one of the two is reported.
  // The Add call sits left of &&, so the check is recorded even when ok is already false.
  if (info.stopped)
    ok = Add(checks, "fila " + queue + " imprimindo",
             "a fila está parada" + why + ": \"sudo cupsenable " + queue + "\"") && ok;
  else if (!info.acceptingJobs)
    ok = Add(checks, "fila " + queue + " imprimindo",
             "a fila não aceita trabalhos" + why + ": \"sudo cupsaccept " + queue + "\"") && ok;
  else
    Add(checks, "fila " + queue + " imprimindo");
  // False when the queue is not raw or not printing, which makes Diagnose skip the status query.
  return ok;
}

}  // namespace dovra::diagnosis
