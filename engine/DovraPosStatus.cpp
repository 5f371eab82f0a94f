// Status and identification reading, and the query exchange the dialects use for them.
#include <optional>

#include <dovrapos/dialects/DovraPosModels.h>
#include <dovrapos/engine/DovraPosPrinter.h>

namespace dovra {

namespace {

// Puts the device back as it was found; while another error is on its way out, a failure
// here must not replace it.
void RestoreQuietly(TDovraPosPrinter& printer, bool wasOpen) {
  try {
    printer.SetDeviceActive(wasOpen);
  } catch (...) {
  }
}

// The kernel's port status of a parallel or USB printer in the status set.
void AddPortStatus(const TPrinterPortStatus& port, TDovraPosStatusSet& result) {
  if (port.paperOut) result.Include(stSemPapel);
  if (port.offLine) result.Include(stOffLine);
  if (port.error) result.Include(stErro);
}

}  // namespace

TDovraPosStatusSet TDovraPosPrinter::LerStatusImpressora(int tries) {
  if (tries < 2) tries = 1;
  if (LogEnabled())
    WriteLogLine("LerStatusImpressora( " + std::to_string(tries) + " )", false, true);

  TDovraPosStatusSet result;
  const auto logResult = [&] {
    if (!LogEnabled()) return;
    const std::string s = StatusToString(result);
    if (!s.empty()) WriteLogLine("   " + s, false, true);
  };
  try {
    const bool answers = device_->CanAnswer();
    if (!answers && !device_->KeepsPortStatus()) {
      result = TDovraPosStatusSet{stNaoSerial};
    } else {
      const bool wasOpen = device_->Ativo();
      try {
        SetDeviceActive(true);
        for (int i = 0; answers && i < tries; ++i) {
          result.Clear();
          dialect_->ReadStatus(result);
          if (!result.Contains(stErroLeitura)) break;
        }
        if (answers && configGaveta_.SinalInvertido()) result.Toggle(stGavetaAberta);
        // A parallel port's driver, or a USB printer's, tells what it knows even when the
        // printer cannot answer or has no status query (plain text, ESC/P2).
        if (device_->KeepsPortStatus()) {
          const TDovraPosModel* model = FindModel(modelo_);
          const bool asked = answers && model != nullptr && model->readsStatus;
          if (const std::optional<TPrinterPortStatus> port = device_->ReadPortStatus())
            AddPortStatus(*port, result);
          else if (!answers)
            result = TDovraPosStatusSet{stNaoSerial};
          else if (!asked)
            result.Include(stErroLeitura);
        }
      } catch (...) {
        RestoreQuietly(*this, wasOpen);
        throw;
      }
      SetDeviceActive(wasOpen);
    }
  } catch (...) {
    logResult();
    throw;
  }
  logResult();
  return result;
}

std::string TDovraPosPrinter::LerInfoImpressora() {
  if (LogEnabled()) WriteLogLine("LerInfoImpressora", false, true);
  std::string result;
  const bool wasOpen = device_->Ativo();
  try {
    SetDeviceActive(true);
    if (!device_->CanAnswer())
      throw EPosPrinterException("Leitura de Informações só disponivel em Portas Seriais ou TCP");
    result = dialect_->ReadInfo();
    if (!result.empty() && LogEnabled()) WriteLogLine("   " + result, true, true);
  } catch (...) {
    RestoreQuietly(*this, wasOpen);
    throw;
  }
  SetDeviceActive(wasOpen);
  return result;
}

std::string TDovraPosPrinter::SendAndReceive(const std::string& cmd, std::uint8_t bytesToRead,
                                             int timeOutMs, bool waitForTerminator) {
  device_->Limpar();
  if (LogEnabled()) WriteLogLine("TX -> " + cmd, true, true);
  const int old = device_->GetTimeOutMilissegundos();
  std::string reply;
  try {
    device_->SetTimeOutMilissegundos(timeOutMs);
    device_->EnviaString(cmd);
    device_->Pause(10);
    if (waitForTerminator)
      reply = device_->LeString(timeOutMs, 0, std::string(1, static_cast<char>(bytesToRead)));
    else
      reply = device_->LeString(timeOutMs, bytesToRead, std::string());
  } catch (...) {
    try {
      device_->SetTimeOutMilissegundos(old);
    } catch (...) {
    }
    throw;
  }
  device_->SetTimeOutMilissegundos(old);
  if (LogEnabled()) WriteLogLine("RX <- " + reply, true, true);
  return reply;
}

}  // namespace dovra
