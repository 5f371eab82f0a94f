// imprimir and traduzir: the same printer and the same text; imprimir prints it, traduzir
// composes the bytes Imprimir would send, with no port. logo stores or deletes the printer's
// logo through the same port.
#include <cstdio>

#include "cli/Commands.h"
#include <dovrapos/engine/DovraPosPrinter.h>
#include <dovrapos/engine/TraduzirTexto.h>

namespace dovra::cli {

int RunImprimir(const Options& o) {
  TDovraPosPrinter printer;
  ApplyPrinterOptions(o, printer);
  RequireUsablePort(o, printer);
  const std::string text = ReadInputText(o.arquivo);
  WhileActive(printer, [&] { printer.Imprimir(text, false, true, true, o.copias); });
  return 0;
}

int RunLogo(const Options& o) {
  TDovraPosPrinter printer;
  ApplyPrinterOptions(o, printer);
  RequireUsablePort(o, printer);
  const bool store = o.logoAction == Options::LogoAction::Gravar;
  WhileActive(printer, [&] {
    if (store)
      printer.GravarLogo(*o.arquivo);
    else
      printer.ApagarLogo();
  });
  const TDovraConfigLogo& logo = printer.ConfigLogo();
  std::printf("%s (KC1=%d, KC2=%d)\n", store ? "Logotipo gravado na impressora" : "Logotipo apagado da impressora",
              logo.KeyCode1(), logo.KeyCode2());
  return 0;
}

int RunTraduzir(const Options& o) {
  TDovraPosPrinter printer;
  ApplyPrinterOptions(o, printer);
  const std::string text = ReadInputText(o.arquivo);
  OutputFile output(o.saida);
  TraduzirTexto(printer, text, o.copias, [&output](const std::string& bytes) { output.Write(bytes); });
  output.Finish();
  return 0;
}

}  // namespace dovra::cli
