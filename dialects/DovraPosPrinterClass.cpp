/*
 * Base dialect for plain text. Barcodes print as their code, most other commands are empty, and
 * commands_ stays empty unless a subclass fills it. Line-spacing, init, line-feed and font
 * builders read commands_, so a subclass changes them just by filling the table. Status is read
 * through the rules only when a subclass sets statusReading_.
 */
#include <dovrapos/dialects/DovraPosPrinterClass.h>

#include <dovrapos/dialects/StatusRules.h>
#include <dovrapos/engine/DovraPosPrinter.h>

namespace dovra {

TDovraPosPrinterClass::TDovraPosPrinterClass(TDovraPosPrinter& printer)
    : modelName_(DialectModelName(ppTexto)), printer_(printer) {}

std::string TDovraPosPrinterClass::TranslateBlockTag(const std::string&,
                                                     const std::string& content) {
  return content;
}

// Plain text has no barcodes: the cleaned code is printed as it is.
std::string TDovraPosPrinterClass::BarcodeCommand(const std::string&, const std::string& code) {
  return code;
}

std::string TDovraPosPrinterClass::QRCodeCommand(const std::string&) { return {}; }

std::string TDovraPosPrinterClass::LineSpacingCommand(std::uint8_t spacing) {
  // Zero selects the default spacing. Other values append one byte, so 30 becomes the spacing
  // command followed by 0x1E. When there is no spacing command, nothing is sent.
  if (spacing == 0) return commands_.DefaultLineSpacing;
  if (commands_.LineSpacing.empty()) return {};
  std::string cmd = commands_.LineSpacing;
  cmd += static_cast<char>(spacing);
  return cmd;
}

std::string TDovraPosPrinterClass::CodePageCommand(TDovraPosPaginaCodigo) { return {}; }

std::string TDovraPosPrinterClass::LogoCommand() { return {}; }

std::string TDovraPosPrinterClass::DrawerCommand(int) { return {}; }

std::string TDovraPosPrinterClass::InitCommand() {
  // Line spacing is always emitted before the code page.
  return LineSpacingCommand(printer_.EspacoEntreLinhas()) +
         CodePageCommand(printer_.PaginaDeCodigo());
}

std::string TDovraPosPrinterClass::LineFeedCommand(int lines) {
  std::string feed;
  if (lines <= 0) return feed;
  // Each line is a space followed by the table's line break. A count of zero or less gives an
  // empty string.
  const std::string unit = " " + commands_.LineBreak;
  feed.reserve(unit.size() * static_cast<std::size_t>(lines));
  for (int i = 0; i < lines; ++i) feed += unit;
  return feed;
}

// Returns nullptr for fkNormal and for any value not listed, and callers then add nothing.
const std::string* TDovraPosPrinterClass::FontField(TDovraPosFontKind kind, bool turnOn) const {
  const TDovraPosComandos& c = commands_;
  switch (kind) {
    case fkCondensed: return turnOn ? &c.CondensedOn : &c.CondensedOff;
    case fkExpanded: return turnOn ? &c.ExpandedOn : &c.ExpandedOff;
    case fkBold: return turnOn ? &c.BoldOn : &c.BoldOff;
    case fkUnderline: return turnOn ? &c.UnderlineOn : &c.UnderlineOff;
    case fkInverted: return turnOn ? &c.InvertedOn : &c.InvertedOff;
    case fkItalic: return turnOn ? &c.ItalicOn : &c.ItalicOff;
    // Turning Font B off selects Font A.
    case fkFontB: return turnOn ? &c.FontB : &c.FontA;
    case fkDoubleHeight: return turnOn ? &c.DoubleHeightOn : &c.DoubleHeightOff;
    case fkNormal: break;
  }
  return nullptr;
}

std::string TDovraPosPrinterClass::FontCommand(TDovraPosFontKind kind, bool turnOn) {
  const std::string* field = FontField(kind, turnOn);
  return field ? *field : std::string();
}

void TDovraPosPrinterClass::AppendFontCommand(TDovraPosFontKind kind, bool turnOn,
                                              std::string& out) {
  out += FontCommand(kind, turnOn);
}

void TDovraPosPrinterClass::AppendFontField(TDovraPosFontKind kind, bool turnOn,
                                            std::string& out) const {
  if (const std::string* field = FontField(kind, turnOn)) out += *field;
}

std::string TDovraPosPrinterClass::PageModeSetupCommand() { return {}; }

void TDovraPosPrinterClass::Configure() {}

void TDovraPosPrinterClass::ReadStatus(TDovraPosStatusSet& status) {
  // Without rules the status set is left unchanged.
  if (statusReading_) ReadStatusByRules(printer_, *statusReading_, status);
}

std::string TDovraPosPrinterClass::ReadInfo() { return {}; }

}  // namespace dovra
