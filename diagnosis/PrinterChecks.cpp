// What the printer itself says: a TCP printer takes the connection, the printer answers a status
// query, its maker agrees with the model.
#include "Checks.h"
#include <dovrapos/device/DovraDevice.h>
#include <dovrapos/dialects/DovraPosModels.h>
#include <dovrapos/engine/DovraPosPrinter.h>
#include <dovrapos/engine/ModeloSugerido.h>
#include <dovrapos/util/TextFit.h>

#include <optional>

namespace dovra::diagnosis {
namespace {

// What stops printing, with what to do on the printer.
struct TStatusProblem {
  TDovraPosTipoStatus status;
  const char* remedy;
};
// The remedies appear in the message in this order. States not listed here, such as low paper or
// an open drawer, do not fail the status check.
constexpr TStatusProblem kStatusProblems[] = {
    {stSemPapel, "sem papel: coloque uma bobina"},
    {stTampaAberta, "tampa aberta: feche a tampa"},
    {stOffLine, "fora de linha: confira o botão de linha e a tampa"},
    {stErro, "em erro: desligue e ligue a impressora (guilhotina travada, cabeça quente)"},
};

std::string ModelName(const TDovraPosPrinter& printer) {
  const TDovraPosModel* model = FindModel(printer.Modelo());
  // "?" when the configured model is not in the model list.
  return model ? model->name : "?";
}

}  // namespace

bool CheckConnection(TChecks& checks, TDovraPosPrinter& printer) {
  TDovraDevice& device = printer.Device();
  const std::string what = "conexão com " + device.Porta();
  try {
    // Opening and then closing the device is the whole test; an EDovraError from either step fails
    // the check.
    device.Ativar();
    device.Desativar();
  } catch (const EDovraError& e) {
    std::string remedy;
    switch (e.Category()) {
      case ErrorCategory::kRefusedOrUnreachable:
        remedy = "confira se a impressora está ligada e na rede, o endereço e a porta (9100 é a usual)";
        break;
      case ErrorCategory::kTimeout:
        remedy = "ninguém respondeu: confira o endereço e a rede (cabo, Wi-Fi, firewall)";
        break;
      case ErrorCategory::kNotFound:
        remedy = "o nome não foi encontrado: confira o endereço";
        break;
      // Other categories keep only the error's own text.
      default:
        break;
    }
    return Add(checks, what, e.what() + (remedy.empty() ? "" : ": " + remedy));
  }
  return Add(checks, what);
}

void CheckStatus(TChecks& checks, TDovraPosPrinter& printer) {
  const TDovraPosModel* model = FindModel(printer.Modelo());
  // No check is added at all when the model cannot read status or the device cannot answer, so the
  // list shows nothing rather than a failure.
  if (!model || !model->readsStatus || !printer.Device().CanAnswer()) return;
  const std::string what = "resposta da impressora à consulta de status (" + ModelName(printer) + ")";
  TDovraPosStatusSet status;
  try {
    status = printer.LerStatusImpressora(1);
  } catch (const EDovraError& e) {
    Add(checks, what, e.what());
    return;
  }
  // stErroLeitura means no usable reply and overrides any other flags in the set.
  if (status.Contains(stErroLeitura)) {
    std::string remedy = "a impressora não respondeu: confira se está ligada e o cabo, e se o modelo "
                         "(" + ModelName(printer) + ") é o dela";
    if (printer.Device().IsSerial())
      remedy += " e a velocidade da linha serial (agora " + std::to_string(printer.Device().Baud()) +
                " baud; --serial \"BAUD=...\")";
    Add(checks, what, remedy);
    return;
  }
  std::string problems;
  // Several problems are joined with "; "; for example, no paper and an open cover give both
  // remedies in one failing check.
  for (const TStatusProblem& p : kStatusProblems)
    if (status.Contains(p.status)) problems += (problems.empty() ? "" : "; ") + std::string(p.remedy);
  Add(checks, what, problems.empty() ? "" : "a impressora respondeu: " + problems);
}

void CheckMaker(TChecks& checks, TDovraPosPrinter& printer, const TSystemRoots& roots) {
  const std::optional<TModeloSugerido> suggestion =
      ModeloSugeridoDaPorta(printer.Device().Porta(), roots);
  // A port that yields no suggested model adds no check.
  if (!suggestion) return;
  const TPrinterIdentity& identity = suggestion->impressora.identity;
  const std::string makerAndModel = identity.maker + " " + identity.model;
  // Trimming covers an empty maker or model, so the name has no stray leading or trailing blank.
  const std::string who(TrimBlanks(makerAndModel));
  const std::string what = "modelo " + ModelName(printer) + " para a impressora " + who;
  // A matching suggestion passes; a different one fails and names the suggested model.
  if (suggestion->modelo == printer.Modelo()) {
    Add(checks, what);
    return;
  }
  const TDovraPosModel* suggested = FindModel(suggestion->modelo);
  Add(checks, what,
      "o fabricante indica o modelo " + std::string(suggested ? suggested->name : "?") +
          ": escolha-o (--modelo ou no configurador), a menos que a impressora emule outro");
}

}  // namespace dovra::diagnosis
