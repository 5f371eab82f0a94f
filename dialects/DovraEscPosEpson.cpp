/*
 * Epson ESC/POS dialect. The constructor fills the command table and sets three DLE EOT status
 * queries. The methods build barcode, QR, logo, drawer, code-page, page-mode and info commands as
 * byte strings. Condensed, expanded, bold, underline and double height are folded into one ESC !
 * byte taken from the printer's current font state, and inversion and italic are re-sent after it.
 * Other kinds use the table fields. The free barcode builders are also called by the Diebold
 * dialect.
 */
#include <dovrapos/dialects/DovraEscPosEpson.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

#include <dovrapos/dialects/CommandTable.h>
#include <dovrapos/dialects/StatusRules.h>
#include <dovrapos/engine/DovraPosPrinter.h>
#include <dovrapos/util/Bytes.h>
#include <dovrapos/util/TextFit.h>

namespace dovra {

namespace {

// The ESC ! bit of each font kind (0: not one of its features), and the ESC ! byte of every
// font state.
constexpr unsigned kFontKindCount = fkDoubleHeight + 1;
// One bit per font kind. With nine kinds the mask is 511, so kPrintMode holds 512 entries, one per
// combination of kinds.
constexpr unsigned kFontKindMask = (1u << kFontKindCount) - 1;
// Indexed by font kind as labelled, for example bold gives 8 and underline gives 128. A zero entry
// sends that kind to AppendOtherFontCommand.
constexpr unsigned char kPrintModeBit[kFontKindCount] = {
    0, /*fkCondensed*/ 1, /*fkExpanded*/ 32, /*fkBold*/ 8, /*fkUnderline*/ 128, 0, 0, 0,
    /*fkDoubleHeight*/ 16};
// Built at compile time by OR-ing the bit of every kind set in the state. For example, state 24
// (bold at index 3, underline at index 4) gives 8|128 = 136.
constexpr std::array<unsigned char, kFontKindMask + 1> kPrintMode = [] {
  std::array<unsigned char, kFontKindMask + 1> modes{};
  for (unsigned state = 0; state <= kFontKindMask; ++state)
    for (unsigned k = 0; k < kFontKindCount; ++k)
      if (state & (1u << k)) modes[state] |= kPrintModeBit[k];
  return modes;
}();

// The constructor copies these into commands_. The base class reads them for fonts, line spacing,
// line feeds and resets.
constexpr TCommandTableRow kEscPosCommands[] = {
    {&TDovraPosComandos::Beep, "1B 28 41 05 00 61 64 01 32 32"},
    {&TDovraPosComandos::AlignCenter, "1B 61 01"},
    {&TDovraPosComandos::AlignRight, "1B 61 02"},
    {&TDovraPosComandos::AlignLeft, "1B 61 00"},
    {&TDovraPosComandos::PartialCut, "1D 56 01"},
    {&TDovraPosComandos::DoubleHeightOff, "1D 21 00"},
    {&TDovraPosComandos::InvertedOff, "1D 42 00"},
    {&TDovraPosComandos::PageModeOff, "1B 53"},
    {&TDovraPosComandos::DefaultLineSpacing, "1B 32"},
    {&TDovraPosComandos::PrintPage, "1B 0C"},
    {&TDovraPosComandos::DoubleHeightOn, "1D 21 01"},
    {&TDovraPosComandos::InvertedOn, "1D 42 01"},
    {&TDovraPosComandos::NormalFont, "1B 21 00"},
    {&TDovraPosComandos::CondensedOn, "0F"},
    {&TDovraPosComandos::FullCut, "1D 56 00"},
    {&TDovraPosComandos::LineSpacing, "1B 33"},
    {&TDovraPosComandos::ExpandedOn, "1D 21 10"},
    {&TDovraPosComandos::CondensedOff, "12"},
    {&TDovraPosComandos::ExpandedOff, "1D 21 00"},
    {&TDovraPosComandos::ItalicOff, "1B 35"},
    {&TDovraPosComandos::BoldOff, "1B 45 00"},
    {&TDovraPosComandos::UnderlineOff, "1B 2D 00"},
    {&TDovraPosComandos::FontA, "1B 4D 00"},
    {&TDovraPosComandos::FontB, "1B 4D 01"},
    {&TDovraPosComandos::ItalicOn, "1B 34"},
    {&TDovraPosComandos::PageModeOn, "1B 4C"},
    {&TDovraPosComandos::BoldOn, "1B 45 01"},
    {&TDovraPosComandos::UnderlineOn, "1B 2D 01"},
    {&TDovraPosComandos::LineBreak, "0A"},
    {&TDovraPosComandos::Reset, "1B 40"},
};

// GS k function B: the symbology byte m, and for Code 128 the code-set selector.
struct TBarcodeSymbology {
  // Compared exactly, angle brackets and case included.
  const char* tag;
  char m;
  // Inserted only when the data does not already start with '{'.
  const char* selector;  // empty: no selector
};

// "<code128>" and "<code128b>" build the same frame. "<code128c>" data is also packed into digit
// pairs.
constexpr TBarcodeSymbology kSymbologies[] = {
    {"<upca>", 0x41, ""},      {"<upce>", 0x42, ""},       {"<ean13>", 0x43, ""},
    {"<ean8>", 0x44, ""},      {"<code39>", 0x45, ""},     {"<inter>", 0x46, ""},
    {"<codabar>", 0x47, ""},   {"<code93>", 0x48, ""},     {"<code128>", 0x49, "{B"},
    {"<code128b>", 0x49, "{B"}, {"<code128a>", 0x49, "{A"}, {"<code128c>", 0x49, "{C"},
    {"<msi>", 0x52, ""},
};

// Shared by every Code 128 row. It decides whether a selector is added.
constexpr char kCode128 = 0x49;
constexpr std::size_t kMaxBarcodeData = 255;  // GS k n is one byte

// Returns nullptr for an unknown tag. The callers then print the code as plain text.
const TBarcodeSymbology* FindSymbology(const std::string& tag) {
  for (const TBarcodeSymbology& s : kSymbologies)
    if (tag == s.tag) return &s;
  return nullptr;
}

// Code 128 set C: the decimal digits, with a "0" in front when their count is odd, each pair
// as one byte of value 00..99.
std::string PackDigitPairs(const std::string& code) {
  // Non-digits are dropped first. For example, "12345" becomes "012345", which packs to the bytes
  // 1, 23, 45.
  std::string digits = KeepDigits(code);
  if (digits.size() % 2 != 0) digits.insert(digits.begin(), '0');
  std::string packed;
  packed.reserve(digits.size() / 2);
  for (std::size_t i = 0; i < digits.size(); i += 2)
    packed += static_cast<char>((digits[i] - '0') * 10 + (digits[i + 1] - '0'));
  return packed;
}

// GS w, GS h, GS H, then GS k m n and the data (cut to what n can count).
std::string BarcodeFrame(char m, std::string data, bool showText, int barWidth, int barHeight) {
  // The limit counts everything after n, including an inserted selector.
  if (data.size() > kMaxBarcodeData) data.resize(kMaxBarcodeData);
  // Zero picks a width of 2, and any other value is clamped to 1..4, so 7 gives 4 and -3 gives 1.
  const int w = barWidth == 0 ? 2 : std::clamp(barWidth, 1, 4);
  // Zero picks a height of 50, and any other value is clamped to 1..255.
  const int h = barHeight == 0 ? 50 : std::clamp(barHeight, 1, 255);
  // The text position byte is 2 when the code is shown and 0 when it is hidden.
  const int p = showText ? 2 : 0;
  return Hex("1D 77") + Byte(w) + Hex("1D 68") + Byte(h) + Hex("1D 48") + Byte(p) + Hex("1D 6B") +
         m + Byte(static_cast<int>(data.size())) + data;
}

// The value is clamped so that it fits two bytes, low byte first. For example, 300 becomes 2C 01
// and 70000 becomes FF FF.
std::string Le16(int value) { return IntToLittleEndianBytes(std::clamp(value, 0, 0xFFFF), 2); }

// The five GS ( k QR commands store their data with a 16-bit length that counts 3 more bytes.
constexpr std::size_t kMaxQrData = 0xFFFF - 3;

// DLE EOT n: one status byte each. An empty reply skips that query's rules only.
constexpr TStatusRule kPrinterStatus[] = {
    IfClear(0, 2, stGavetaAberta), IfSet(0, 3, stOffLine), IfSet(0, 5, stErro),
    IfSet(0, 6, stImprimindo)};
constexpr TStatusRule kOffLineCause[] = {
    IfSet(0, 2, stTampaAberta), IfSet(0, 3, stImprimindo), IfSet(0, 5, stSemPapel),
    IfSet(0, 6, stErro)};
// Each rule needs both bits of its mask set: bits 2 and 3 for low paper, bits 5 and 6 for no
// paper.
constexpr TStatusRule kPaperSensors[] = {IfAllSet(0, 0x0C, stPoucoPapel),
                                         IfAllSet(0, 0x60, stSemPapel)};
constexpr TStatusQuery kStatusQueries[] = {
    {"10 04 01", 1, 1, kPrinterStatus},
    {"10 04 02", 1, 1, kOffLineCause},
    {"10 04 04", 1, 1, kPaperSensors},
};
// The port is opened before the queries are sent. A short reply adds stErroLeitura and the reading
// goes on to the next query.
constexpr TStatusReading kStatusReading{kStatusQueries, true, false};

struct TInfoQuery {
  const char* command;
  // Used as the key of the "name=value" line in the info text.
  const char* name;
};

// GS I: each reply starts with a header byte and ends with NUL.
constexpr TInfoQuery kInfoQueries[] = {
    {"1D 49 42", "Fabricante"},
    {"1D 49 41", "Firmware"},
    {"1D 49 43", "Modelo"},
    {"1D 49 44", "Serial"},
};

}  // namespace

// Fields with no row in the table stay empty, so their commands send nothing.
TDovraEscPosEpson::TDovraEscPosEpson(TDovraPosPrinter& printer) : TDovraPosPrinterClass(printer) {
  ApplyCommandTable(commands_, kEscPosCommands);
  statusReading_ = &kStatusReading;
}

std::string EscPosBarcodeCommand(const std::string& tag, const std::string& code, bool showText,
                                 int barWidth, int barHeight) {
  const TBarcodeSymbology* symbology = FindSymbology(tag);
  // An unknown tag is returned unchanged, so the code prints as text.
  if (symbology == nullptr) return code;
  // Only set C is packed. The other Code 128 sets keep the code bytes as they are.
  std::string data = tag == "<code128c>" ? PackDigitPairs(code) : code;
  // A caller's own selector is kept. For example, "<code128a>" with "ABC" becomes "{AABC", while
  // "{BXY" stays as it is.
  if (symbology->m == kCode128 && (data.empty() || data[0] != '{'))
    data.insert(0, symbology->selector);
  return BarcodeFrame(symbology->m, std::move(data), showText, barWidth, barHeight);
}

std::string PlainCode128BarcodeCommand(const std::string& tag, const std::string& code,
                                       bool showText, int barWidth, int barHeight) {
  const bool code128 =
      tag == "<code128>" || tag == "<code128a>" || tag == "<code128b>" || tag == "<code128c>";
  // Only Code 128 is treated differently here. Every other tag takes the normal ESC/POS path.
  if (!code128) return EscPosBarcodeCommand(tag, code, showText, barWidth, barHeight);
  // A leading two-byte selector is stripped and none is added. Set C digits are not packed,
  // "{AABC" becomes "ABC" and a lone "{" becomes empty.
  std::string data = !code.empty() && code[0] == '{' ? code.substr(std::min<std::size_t>(2, code.size()))
                                                      : code;
  return BarcodeFrame(kCode128, std::move(data), showText, barWidth, barHeight);
}

std::string TDovraEscPosEpson::BarcodeCommand(const std::string& tag, const std::string& code) {
  TDovraECFConfigBarras& barras = Printer().ConfigBarras();
  return EscPosBarcodeCommand(tag, code, barras.MostrarCodigo(), barras.LarguraLinha(),
                              barras.Altura());
}

std::string TDovraEscPosEpson::QRCodeCommand(const std::string& data) {
  const TDovraConfigQRCode& qr = Printer().ConfigQRCode();
  const std::string stored = data.substr(0, kMaxQrData);
  // The five commands set the model (Tipo as an ASCII digit plus a zero byte), the module size and
  // the error level ('0' + level), then store and print. For example, 100 data bytes send the
  // length 103 as 67 00.
  return Hex("1D 28 6B 04 00 31 41") + Byte('0' + qr.Tipo()) + Hex("00") +
         Hex("1D 28 6B 03 00 31 43") + Byte(qr.LarguraModulo()) +
         Hex("1D 28 6B 03 00 31 45") + Byte('0' + qr.ErrorLevel()) +
         Hex("1D 28 6B") + Le16(static_cast<int>(stored.size() + 3)) + Hex("31 50 30") + stored +
         Hex("1D 28 6B 03 00 31 51 30");
}

// The byte after ESC t is the printer's own table number, not the code page's name.
std::string TDovraEscPosEpson::CodePageCommand(TDovraPosPaginaCodigo page) {
  switch (page) {
    case pc437: return Hex("1B 74 00");
    case pc850: return Hex("1B 74 02");
    case pc852: return Hex("1B 74 12");
    case pc860: return Hex("1B 74 03");
    case pc1252: return Hex("1B 74 10");
    default: return {};  // pcNone, pcUTF8: the printer has no table for them
  }
}

std::string TDovraEscPosEpson::LogoCommand() {
  const TDovraConfigLogo& logo = Printer().ConfigLogo();
  // A zero second key code means a logo chosen by number. A key code of '0'..'9' is taken as a
  // digit, so '3' sends 3, and other values go as they are.
  if (logo.KeyCode2() == 0) {
    int n = logo.KeyCode1();
    if (n >= '0' && n <= '9') n -= '0';
    // Bit 0 is set for FatorX > 1 and bit 1 for FatorY > 1. For example, X=2 and Y=1 gives 1, and
    // both greater than 1 gives 3.
    const int m = (logo.FatorX() > 1 ? 1 : 0) + (logo.FatorY() > 1 ? 2 : 0);
    return Hex("1C 70") + Byte(n) + Byte(m);
  }
  // Otherwise the logo is addressed by both key codes, and the scale factors are sent unchanged as
  // bytes.
  return Hex("1D 28 4C 06 00 30 45") + Byte(logo.KeyCode1()) + Byte(logo.KeyCode2()) +
         Byte(logo.FatorX()) + Byte(logo.FatorY());
}

std::string TDovraEscPosEpson::DrawerCommand(int drawer) {
  const TDovraConfigGaveta& gaveta = Printer().ConfigGaveta();
  // A drawer number of 1 or less selects pin 0, and anything higher selects pin 1. The two pulse
  // times are the drawer settings sent as bytes.
  return Hex("1B 70") + Byte(drawer > 1 ? 1 : 0) + Byte(gaveta.TempoON()) + Byte(gaveta.TempoOFF());
}

std::string TDovraEscPosEpson::FontCommand(TDovraPosFontKind kind, bool turnOn) {
  std::string command;
  // Goes through AppendFontCommand, so a subclass override also applies here.
  AppendFontCommand(kind, turnOn, command);
  return command;
}

void TDovraEscPosEpson::AppendFontCommand(TDovraPosFontKind kind, bool turnOn, std::string& out) {
  const auto k = static_cast<unsigned>(kind);
  // Kinds that have no ESC ! bit, or lie outside the table, fall back to the command-table fields.
  if (k >= kFontKindCount || kPrintModeBit[k] == 0) return AppendOtherFontCommand(kind, turnOn, out);
  // The new state is built from the printer's current one and is not stored here. Because the
  // whole ESC ! byte is re-sent, turning one kind off leaves the others on.
  unsigned state = Printer().FontState().Bits();
  state = turnOn ? state | (1u << k) : state & ~(1u << k);
  // Masking keeps the index within the 512 entries of kPrintMode.
  const char selectPrintMode[] = {'\x1B', '\x21', static_cast<char>(kPrintMode[state & kFontKindMask])};
  out.append(selectPrintMode, sizeof selectPrintMode);  // ESC ! n
  // The extra commands are added only when inversion or italic is on in the new state.
  if (state & ((1u << fkInverted) | (1u << fkItalic))) [[unlikely]]
    AppendInversionAndItalic(state, out);
}

void TDovraEscPosEpson::AppendOtherFontCommand(TDovraPosFontKind kind, bool turnOn,
                                               std::string& out) {
  // Default path for kinds outside ESC !. It sends the table field for on or off, and nothing when
  // the field is empty.
  AppendFontField(kind, turnOn, out);
}

// Inversion and italic are not part of ESC !; they follow it while they are on.
void TDovraEscPosEpson::AppendInversionAndItalic(unsigned state, std::string& out) const {
  // Taken from commands_, so a table change in a subclass also changes what follows ESC !.
  if (state & (1u << fkInverted)) out += commands_.InvertedOn;
  if (state & (1u << fkItalic)) out += commands_.ItalicOn;
}

std::string TDovraEscPosEpson::PageModeSetupCommand() {
  const TDovraConfigModoPagina& mp = Printer().ConfigModoPagina();
  // ESC T numbers the directions by their starting corner, not in the order of the setting.
  int d = 0;
  switch (mp.Direcao()) {
    case dirEsquerdaParaDireita: d = 0; break;
    case dirTopoParaBaixo: d = 3; break;
    case dirDireitaParaEsquerda: d = 2; break;
    case dirBaixoParaTopo: d = 1; break;
    default: d = 0; break;  // a stored byte beyond the four directions
  }
  // The order is direction, then line spacing through the base builder, then the area as four
  // clamped 16-bit values. For example, a width of 512 is sent as 00 02.
  return Hex("1B 54") + Byte(d) + LineSpacingCommand(mp.EspacoEntreLinhas()) + Hex("1B 57") +
         Le16(mp.Esquerda()) + Le16(mp.Topo()) + Le16(mp.Largura()) + Le16(mp.Altura());
}

std::string TDovraEscPosEpson::ReadInfo() {
  std::string info;
  for (const TInfoQuery& query : kInfoQueries) {
    // The first byte of each reply is the header and is dropped. An empty reply gives an empty
    // value, and the line is still written.
    const std::string reply = Printer().SendAndReceive(Hex(query.command), 0x00, kReplyTimeOutMs, true);
    info += std::string(query.name) + "=" + (reply.empty() ? std::string() : reply.substr(1)) + "\r\n";
  }
  // GS I 2: type ID, bit 1 tells whether the printer has a cutter.
  const std::string reply = Printer().SendAndReceive(Hex("1D 49 32"), 1, kReplyTimeOutMs, false);
  // When there is no reply the Guilhotina line is left out. Otherwise it is "1" when bit 1 is set.
  if (!reply.empty())
    info += std::string("Guilhotina=") + (BitIsSet(static_cast<std::uint8_t>(reply[0]), 1) ? "1" : "0") +
            "\r\n";
  return info;
}

}  // namespace dovra
