/*
 * Turns tagged text into the printer's bytes through Compor, with tags decoded, the code-page step
 * on and no added line break, and refuses while the printer is active. The string overload joins
 * every copy's bytes.
 */
#include <dovrapos/engine/TraduzirTexto.h>

namespace dovra {

void TraduzirTexto(TDovraPosPrinter& printer, const std::string& text, int copias,
                   const std::function<void(const std::string& bytes)>& sink) {
  if (printer.Active())
    throw EPosPrinterException("Não é possível traduzir com a impressora ativa");
  printer.Compor(text, false, true, true, copias, sink);
}

std::string TraduzirTexto(TDovraPosPrinter& printer, const std::string& text, int copias) {
  std::string bytes;
  TraduzirTexto(printer, text, copias, [&bytes](const std::string& data) { bytes += data; });
  return bytes;
}

}  // namespace dovra
