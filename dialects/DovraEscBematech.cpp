/*
 * Supplies the Bematech dialect. The constructor overlays the base command set with this model's
 * byte table and points status reading at a single query. The overrides build the bytes for
 * barcodes, QR codes, code pages, stored logos, drawers and start-up. ReadInfo queries the printer
 * directly and returns "name=value" lines ended by CR LF. Barcodes go to a shared Code 128
 * builder, and font changes go to the base field helper.
 */
#include <dovrapos/dialects/DovraEscBematech.h>

#include <algorithm>
#include <cstdint>

#include <dovrapos/dialects/CommandTable.h>
#include <dovrapos/dialects/DovraEscPosEpson.h>
#include <dovrapos/dialects/StatusRules.h>
#include <dovrapos/engine/DovraPosPrinter.h>
#include <dovrapos/util/Bytes.h>

namespace dovra {

namespace {

constexpr TCommandTableRow kBematechCommands[] = {
    {&TDovraPosComandos::Beep, "1B 28 41 04 00 01 02 01 00"},
    {&TDovraPosComandos::AlignCenter, "1B 61 01"},
    {&TDovraPosComandos::AlignRight, "1B 61 02"},
    {&TDovraPosComandos::AlignLeft, "1B 61 00"},
    {&TDovraPosComandos::PartialCut, "1B 6D"},
    {&TDovraPosComandos::DoubleHeightOff, "1B 64 00"},
    {&TDovraPosComandos::InvertedOff, ""},
    {&TDovraPosComandos::PageModeOff, ""},
    {&TDovraPosComandos::DefaultLineSpacing, "1B 32"},
    {&TDovraPosComandos::PrintPage, ""},
    {&TDovraPosComandos::DoubleHeightOn, "1B 64 01"},
    {&TDovraPosComandos::InvertedOn, ""},
    {&TDovraPosComandos::NormalFont, "1B 21 00 1B 48 1B 35"},
    {&TDovraPosComandos::CondensedOn, "1B 0F"},
    {&TDovraPosComandos::FullCut, "1B 77"},
    {&TDovraPosComandos::LineSpacing, "1B 33"},
    {&TDovraPosComandos::ExpandedOn, "1B 57 01"},
    {&TDovraPosComandos::CondensedOff, "1B 48"},
    {&TDovraPosComandos::ExpandedOff, "1B 57 00"},
    {&TDovraPosComandos::ItalicOff, "1B 35"},
    {&TDovraPosComandos::BoldOff, "1B 46"},
    {&TDovraPosComandos::UnderlineOff, "1B 2D 00"},
    {&TDovraPosComandos::FontA, "1B 48"},
    {&TDovraPosComandos::FontB, "1B 0F"},
    {&TDovraPosComandos::ItalicOn, "1B 34"},
    {&TDovraPosComandos::PageModeOn, ""},
    {&TDovraPosComandos::BoldOn, "1B 45"},
    {&TDovraPosComandos::UnderlineOn, "1B 2D 01"},
    {&TDovraPosComandos::LineBreak, "0A"},
    {&TDovraPosComandos::Reset, "1B 40"},
};

// GS F8 "1": five bytes, of which the first two carry the flags.
constexpr TStatusRule kStatusBits[] = {
    IfSet(0, 2, stImprimindo),  IfSet(0, 3, stOffLine),   IfSet(0, 4, stImprimindo),
    IfSet(1, 1, stPoucoPapel),  IfSet(1, 2, stSemPapel),  IfClear(1, 4, stGavetaAberta),
    IfSet(1, 5, stSemPapel),    IfSet(1, 6, stErro),      IfClear(1, 7, stTampaAberta)};
constexpr TStatusQuery kStatusQueries[] = {{"1D F8 31", 5, 2, kStatusBits}};
constexpr TStatusReading kStatusReading{kStatusQueries, false, true};
// The QR code's length field has 16 bits; longer data is cut so the length stays true.
constexpr std::size_t kMaxQRData = 0xFFFF;

bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// The stored-logo number that two key codes spell as a decimal number ("1", "2" is 12;
// a blank or "+" may stand in front of a single digit), or 1 when they spell none.
int KeyCodePairNumber(std::uint8_t kc1, std::uint8_t kc2) {
  // Examples: '1','2' give 12; ' ','7' and '+','7' give 7; 'A','2' and '1','x' give 1.
  if (!IsDigit(kc2)) return 1;
  if (IsDigit(kc1)) return (kc1 - '0') * 10 + (kc2 - '0');
  if (kc1 == ' ' || kc1 == '+') return kc2 - '0';
  return 1;
}

}  // namespace

TDovraEscBematech::TDovraEscBematech(TDovraPosPrinter& printer) : TDovraPosPrinterClass(printer) {
  ApplyCommandTable(commands_, kBematechCommands);
  statusReading_ = &kStatusReading;
}

std::string TDovraEscBematech::BarcodeCommand(const std::string& tag, const std::string& code) {
  TDovraECFConfigBarras& barras = Printer().ConfigBarras();
  return PlainCode128BarcodeCommand(tag, code, barras.MostrarCodigo(), barras.LarguraLinha(),
                                    barras.Altura());
}

std::string TDovraEscBematech::QRCodeCommand(const std::string& data) {
  const TDovraConfigQRCode& qr = Printer().ConfigQRCode();
  const std::string payload = data.substr(0, kMaxQRData);
  std::string cmd = Hex("1D 6B 51");
  cmd += static_cast<char>(qr.ErrorLevel());
  // The configured module width is doubled, so width 3 is sent as 6; the error level goes out as
  // its raw number.
  cmd += static_cast<char>(qr.LarguraModulo() * 2);
  cmd += Hex("00 01");
  // Two length bytes, low byte first, so 300 bytes of data are sent as 2C 01.
  cmd += IntToLittleEndianBytes(static_cast<std::int64_t>(payload.size()), 2);
  cmd += payload;
  return cmd;
}

std::string TDovraEscBematech::CodePageCommand(TDovraPosPaginaCodigo page) {
  switch (page) {
    case pc437: return Hex("1B 74 03");
    case pc850: return Hex("1B 74 02");
    case pc860: return Hex("1B 74 04");
    case pcUTF8: return Hex("1B 74 08");
    default: return {};
  }
}

std::string TDovraEscBematech::LogoCommand() {
  const TDovraConfigLogo& logo = Printer().ConfigLogo();
  int n;
  // With no second key code, the first stands alone. A digit character such as '5' means logo 5,
  // and any other byte is taken as the number itself, so a key code of 3 means logo 3.
  if (logo.KeyCode2() == 0) {
    n = IsDigit(logo.KeyCode1()) ? logo.KeyCode1() - '0' : logo.KeyCode1();
  } else {
    n = KeyCodePairNumber(logo.KeyCode1(), logo.KeyCode2());
  }
  int m = 0;
  // Bit 0 follows the X factor and bit 1 the Y factor, each set when its factor exceeds 1. Factors
  // 2 and 1 give 1; factors 2 and 2 give 3.
  if (logo.FatorX() > 1) m += 1;
  if (logo.FatorY() > 1) m += 2;
  std::string cmd = Hex("1C 70");
  cmd += static_cast<char>(n);
  cmd += static_cast<char>(m);
  return cmd;
}

std::string TDovraEscBematech::DrawerCommand(int drawer) {
  const TDovraConfigGaveta& gaveta = Printer().ConfigGaveta();
  // One pulse byte, the longer of the configured on and off times, so 50 and 200 send 200.
  const std::uint8_t pulse = std::max(gaveta.TempoON(), gaveta.TempoOFF());
  // Drawer 2 or higher selects the second command; any lower number selects the first.
  std::string cmd = drawer > 1 ? Hex("1B 80") : Hex("1B 76");
  cmd += static_cast<char>(pulse);
  return cmd;
}

std::string TDovraEscBematech::InitCommand() {
  // These bytes go before the base class's start-up sequence.
  return Hex("1D F9 20 00") + TDovraPosPrinterClass::InitCommand();
}

std::string TDovraEscBematech::ReadInfo() {
  TDovraPosPrinter& printer = Printer();
  std::string info;
  // Each answer is placed unparsed after its name.
  info += "Modelo=" + printer.SendAndReceive(Hex("1D F9 27 00"), 10, kReplyTimeOutMs, false) + "\r\n";
  info += "Serial=" + printer.SendAndReceive(Hex("1D F9 27 01"), 0, kReplyTimeOutMs, false) + "\r\n";
  info += "Firmware=" + printer.SendAndReceive(Hex("1D F9 27 03"), 3, kReplyTimeOutMs, false) + "\r\n";
  const std::string state = printer.SendAndReceive(Hex("1D F8 31"), 5, kReplyTimeOutMs, false);
  // A status reply shorter than three bytes adds no Guilhotina line. When bit 2 of the third byte
  // is set, there is no cutter, and the line is written as 0.
  if (state.size() >= 3) {
    const bool noCutter = BitIsSet(static_cast<std::uint8_t>(state[2]), 2);
    info += std::string("Guilhotina=") + (noCutter ? "0" : "1") + "\r\n";
  }
  return info;
}

void TDovraEscBematech::AppendFontCommand(TDovraPosFontKind kind, bool turnOn, std::string& out) {
  // Delegates to the base field helper unchanged.
  AppendFontField(kind, turnOn, out);
}

}  // namespace dovra
