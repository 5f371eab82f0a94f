/*
 * Supplies the Daruma dialect. A byte table overlays the base commands, status is read with two
 * queries in turn, and the overrides build barcode, QR code, logo, drawer and start-up bytes.
 * Configure and InitCommand share configured_. Configure reads the identification text from
 * ReadInfo, sets the normal-font column count and the condensed column ratio from it, and sends
 * the configuration command; only then does it mark the dialect configured. Until that succeeds,
 * InitCommand prepends the default configuration, so start-up still sends one.
 */
#include <dovrapos/dialects/DovraEscDaruma.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include <dovrapos/dialects/CommandTable.h>
#include <dovrapos/dialects/StatusRules.h>
#include <dovrapos/engine/DovraPosPrinter.h>
#include <dovrapos/util/Bytes.h>
#include <dovrapos/util/Numbers.h>

namespace dovra {

namespace {

constexpr TCommandTableRow kDarumaCommands[] = {
    {&TDovraPosComandos::Beep, "07"},
    {&TDovraPosComandos::AlignCenter, "1B 6A 01"},
    {&TDovraPosComandos::AlignRight, "1B 6A 02"},
    {&TDovraPosComandos::AlignLeft, "1B 6A 00"},
    {&TDovraPosComandos::PartialCut, "1B 6D"},
    {&TDovraPosComandos::DoubleHeightOff, "1B 77 00"},
    {&TDovraPosComandos::InvertedOff, ""},
    {&TDovraPosComandos::PageModeOff, ""},
    {&TDovraPosComandos::DefaultLineSpacing, "1B 32"},
    {&TDovraPosComandos::PrintPage, ""},
    {&TDovraPosComandos::DoubleHeightOn, "1B 77 01"},
    {&TDovraPosComandos::InvertedOn, ""},
    {&TDovraPosComandos::NormalFont, "1B 21 00 12"},
    {&TDovraPosComandos::CondensedOn, "1B 0F"},
    {&TDovraPosComandos::FullCut, "1B 6D"},
    {&TDovraPosComandos::LineSpacing, "1B 33"},
    {&TDovraPosComandos::ExpandedOn, "1B 57 01"},
    {&TDovraPosComandos::CondensedOff, "12"},
    {&TDovraPosComandos::ExpandedOff, "1B 57 00"},
    {&TDovraPosComandos::ItalicOff, "1B 34 00"},
    {&TDovraPosComandos::BoldOff, "1B 46"},
    {&TDovraPosComandos::UnderlineOff, "1B 2D 00"},
    {&TDovraPosComandos::FontA, "14"},
    {&TDovraPosComandos::FontB, "1B 0F"},
    {&TDovraPosComandos::ItalicOn, "1B 34 01"},
    {&TDovraPosComandos::PageModeOn, ""},
    {&TDovraPosComandos::BoldOn, "1B 45"},
    {&TDovraPosComandos::UnderlineOn, "1B 2D 01"},
    {&TDovraPosComandos::LineBreak, "0A"},
    {&TDovraPosComandos::Reset, "1B 40"},
};

// ENQ, then GS ENQ: one byte each; a failed or empty reply ends the reading.
constexpr TStatusRule kEnqBits[] = {
    IfSet(0, 0, stImprimindo), IfSet(0, 3, stErro), IfClear(0, 4, stOffLine),
    IfSet(0, 5, stSemPapel),   IfSet(0, 7, stTampaAberta)};
constexpr TStatusRule kGsEnqBits[] = {
    IfSet(0, 0, stPoucoPapel),     IfSet(0, 1, stSemPapel), IfSet(0, 3, stOffLine),
    IfClear(0, 4, stTampaAberta),  IfSet(0, 6, stErro),     IfSet(0, 7, stGavetaAberta)};
constexpr TStatusQuery kStatusQueries[] = {{"05", 1, 1, kEnqBits}, {"1D 05", 1, 1, kGsEnqBits}};
constexpr TStatusReading kStatusReading{kStatusQueries, false, true};
constexpr char kCR = '\x0D';
// Condensed column ratios, picked in Configure by whether the reported model number is at most
// 20000; the first is also the constructor's default.
constexpr double kCondensadaAte20000 = 0.8421;
constexpr double kCondensadaAcima20000 = 0.75;
// The QR code's length field (data + 2) has 16 bits; longer data is cut so it stays true.
constexpr std::size_t kMaxQRData = 0xFFFF - 2;

// The value of the first "name=value" line called `name` in an identification text.
std::optional<std::string> InfoValue(const std::string& info, std::string_view name) {
  std::size_t start = 0;
  // Lines end in CR LF, and the last line may lack it, in which case it runs to the end of the
  // text. For example, in "Modelo=2100\r\nColunas=48", the name Colunas gives "48".
  while (start < info.size()) {
    std::size_t end = info.find("\r\n", start);
    if (end == std::string::npos) end = info.size();
    const std::string_view line(info.data() + start, end - start);
    const std::size_t eq = line.find('=');
    // A line without '=' or with another name is skipped, and the first match wins.
    if (eq != std::string_view::npos && line.substr(0, eq) == name) {
      return std::string(line.substr(eq + 1));
    }
    start = end + 2;
  }
  return std::nullopt;
}

// The byte at 1-based `position` of `reply`, or "" beyond its end.
std::string ByteAt(const std::string& reply, std::size_t position) {
  // A position past the end, such as 12 in a ten-byte reply, gives an empty string.
  return position <= reply.size() ? reply.substr(position - 1, 1) : std::string();
}

}  // namespace

TDovraEscDaruma::TDovraEscDaruma(TDovraPosPrinter& printer) : TDovraPosPrinterClass(printer) {
  ApplyCommandTable(commands_, kDarumaCommands);
  statusReading_ = &kStatusReading;
  columnRatios_.Condensada = kCondensadaAte20000;
}

std::string TDovraEscDaruma::ConfigurationCommand(char c) {
  std::string cmd = Hex("1B C6");
  // Thirty filler characters, the option byte, then nine more, so c always lands in the 31st place
  // after the two prefix bytes.
  cmd += std::string(30, 'X');
  cmd += c;
  cmd += std::string(9, 'X');
  return cmd;
}

void TDovraEscDaruma::Configure() {
  // Cleared first, so a run that returns early or throws leaves InitCommand to send the default
  // configuration.
  configured_ = false;
  TDovraDevice& device = Printer().Device();
  if (!device.CanAnswer()) return;

  const std::string info = ReadInfo();
  int colunas = Printer().ColunasFonteNormal();
  // A missing or unreadable Colunas value keeps the current column count. A missing Modelo counts
  // as 0 and takes the first branch below.
  if (auto v = InfoValue(info, "Colunas")) colunas = ReadInteger(*v).value_or(colunas);
  int modelo = 0;
  if (auto v = InfoValue(info, "Modelo")) modelo = ReadInteger(*v).value_or(0);

  Printer().SetColunasFonteNormal(colunas);
  char c;
  // For example, Modelo=21000 selects ratio 0.75 and option '0'. A model of 20000 or below selects
  // the default ratio and '1', the same option InitCommand sends while unconfigured.
  if (modelo <= 20000) {
    columnRatios_.Condensada = kCondensadaAte20000;
    c = '1';
  } else {
    columnRatios_.Condensada = kCondensadaAcima20000;
    c = '0';
  }
  device.EnviaString(ConfigurationCommand(c));
  configured_ = true;
}

std::string TDovraEscDaruma::InitCommand() {
  std::string cmd = configured_ ? std::string() : ConfigurationCommand('1');
  return cmd + TDovraPosPrinterClass::InitCommand();
}

std::string TDovraEscDaruma::BarcodeCommand(const std::string& tag, const std::string& code) {
  int t;
  // The tag picks the barcode type number sent to the printer. An unknown tag returns the code as
  // plain text, with no command around it.
  if (tag == "<ean13>") t = 1;
  else if (tag == "<ean8>") t = 2;
  else if (tag == "<std>") t = 3;
  else if (tag == "<inter>") t = 4;
  else if (tag == "<code128>" || tag == "<code128a>" || tag == "<code128b>" ||
           tag == "<code128c>") t = 5;
  else if (tag == "<code39>") t = 6;
  else if (tag == "<code93>") t = 7;
  else if (tag == "<upca>") t = 8;
  else if (tag == "<codabar>") t = 9;
  else if (tag == "<msi>") t = 10;
  else if (tag == "<code11>") t = 11;
  else return code;

  const TDovraECFConfigBarras& barras = Printer().ConfigBarras();
  // Zero means the default; other values are clamped, so width 1 becomes 2 and height 300 becomes
  // 200.
  const int w = barras.LarguraLinha() == 0 ? 2 : std::clamp(barras.LarguraLinha(), 2, 5);
  const int h = barras.Altura() == 0 ? 50 : std::clamp(barras.Altura(), 50, 200);
  std::string cmd = Hex("1B 62");
  cmd += static_cast<char>(t);
  cmd += static_cast<char>(w);
  cmd += static_cast<char>(h);
  cmd += static_cast<char>(barras.MostrarCodigo() ? 1 : 0);
  cmd += code;
  // A zero byte ends the barcode data.
  cmd += '\0';
  return cmd;
}

std::string TDovraEscDaruma::QRCodeCommand(const std::string& data) {
  TDovraConfigQRCode& qr = Printer().ConfigQRCode();
  const std::string payload = data.substr(0, kMaxQRData);
  // The module size sent is clamped to 3..7, so 1 is sent as 3 and 9 as 7.
  const int s = std::clamp(qr.LarguraModulo(), 3, 7);
  char e;
  switch (qr.ErrorLevel()) {
    case 1: e = 'M'; break;
    case 2: e = 'Q'; break;
    case 3: e = 'H'; break;
    // Levels other than 1 to 3 send a zero byte in the error-level place.
    default: e = '\0'; break;
  }
  // Above 256 bytes, a missing level becomes M for this symbol. The raised module size is only
  // stored for later symbols, because s was already taken.
  if (payload.size() > 256) {
    // Large symbols need a bigger module and error correction; the module size takes
    // effect from the next QR code on.
    if (qr.LarguraModulo() < 4) qr.SetLarguraModulo(4);
    if (e == '\0') e = 'M';
  }
  std::string cmd = Hex("1B 81");
  // The length counts the two parameter bytes too, so 100 data bytes give 102, sent low byte first
  // as 66 00.
  cmd += IntToLittleEndianBytes(static_cast<std::int64_t>(payload.size() + 2), 2);
  cmd += static_cast<char>(s);
  cmd += e;
  cmd += payload;
  return cmd;
}

std::string TDovraEscDaruma::LogoCommand() { return Hex("16 08 16 09"); }

// Every drawer number gets the same command.
std::string TDovraEscDaruma::DrawerCommand(int /*drawer*/) { return Hex("1B 70"); }

std::string TDovraEscDaruma::ReadInfo() {
  TDovraPosPrinter& printer = Printer();
  auto query = [&printer](const char* cmd) {
    return printer.SendAndReceive(Hex(cmd), kCR, kReplyTimeOutMs, true);
  };
  // The replies to ESC C7 and ESC C3 start with a header byte.
  auto withoutHeader = [](const std::string& reply) {
    // An empty reply stays empty instead of being cut.
    return reply.empty() ? reply : reply.substr(1);
  };

  std::string info = "Fabricante=Daruma\r\n";
  info += "Firmware=" + withoutHeader(query("1B C7")) + "\r\n";
  info += "Modelo=" + withoutHeader(query("1B C3")) + "\r\n";
  // The third reply is read at fixed 1-based positions: byte 9 for the cutter, byte 12 for the
  // width and byte 40 for the code page. When the reply is short or missing, these values come out
  // empty, and the column count falls back to 48.
  const std::string r = query("1B E5");
  const std::string width = ByteAt(r, 12);
  // Byte 12 "2" means 34 columns and "1" means 52; anything else, including nothing, means 48.
  const char* colunas = width == "2" ? "34" : width == "1" ? "52" : "48";
  info += "Guilhotina=" + ByteAt(r, 9) + "\r\n";
  info += std::string("Colunas=") + colunas + "\r\n";
  info += "CodPage=" + ByteAt(r, 40) + "\r\n";
  return info;
}

void TDovraEscDaruma::AppendFontCommand(TDovraPosFontKind kind, bool turnOn, std::string& out) {
  AppendFontField(kind, turnOn, out);
}

}  // namespace dovra
