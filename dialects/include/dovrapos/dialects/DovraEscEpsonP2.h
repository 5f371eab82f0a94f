// Epson dot-matrix printers speaking ESC/P2: the plain-text dialect with ESC/P2 font, line
// spacing and reset commands. The condensed font is this dialect's normal font.
#pragma once

#include <string>

#include <dovrapos/dialects/DovraPosPrinterClass.h>

namespace dovra {

class TDovraEscEpsonP2 : public TDovraPosPrinterClass {
 public:
  explicit TDovraEscEpsonP2(TDovraPosPrinter& printer);
  // The base table lookup, written straight into the output.
  void AppendFontCommand(TDovraPosFontKind kind, bool turnOn, std::string& out) override;
};

}  // namespace dovra
