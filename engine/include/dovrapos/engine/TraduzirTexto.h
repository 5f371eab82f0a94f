#pragma once

#include <functional>
#include <string>

#include <dovrapos/engine/DovraPosPrinter.h>

namespace dovra {

// The bytes Imprimir(text, false, true, true, copias) would send to the printer on a file port,
// computed without any port (TDovraPosPrinter::Compor): the port is neither opened nor
// changed, and a dialect that asks the printer for its configuration on activation (Daruma)
// gives what a file port receives, configuration string included.
//
// Meant for a new printer of the caller's own, configured like the real one: the dialect's
// initialisation command goes in front of the first send, as on a port just opened. The tags
// change the printer's state as printing would, so a printer in use (active) is refused with
// EPosPrinterException; errors of the translation propagate.
std::string TraduzirTexto(TDovraPosPrinter& printer, const std::string& text, int copias = 1);

// The same, handing each send to `sink` as it happens (one call per copy) instead of
// collecting them: a long receipt is then never held twice.
void TraduzirTexto(TDovraPosPrinter& printer, const std::string& text, int copias,
                   const std::function<void(const std::string& bytes)>& sink);

}  // namespace dovra
