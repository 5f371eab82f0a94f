/*
 * Diebold dialect that reuses the Epson ESC/POS dialect and overrides barcodes, QR codes, logos
 * and printer info. Barcodes go through the plain Code 128 path. QR codes are built with ESC ( k
 * rather than GS ( k, and they carry the current alignment. Logos are chosen by a number read from
 * the two key codes, and the info reply is a fixed maker line with no query sent.
 */
#include <dovrapos/dialects/DovraEscDiebold.h>

#include <algorithm>
#include <cstddef>

#include <dovrapos/engine/DovraPosPrinter.h>
#include <dovrapos/util/Bytes.h>

namespace dovra {

namespace {


// The 16-bit length field counts 3 more bytes than the data, so the data is cut to 65532 bytes.
constexpr std::size_t kMaxQrData = 0xFFFF - 3;

// The two key codes read as a decimal number ("0" "3" is logo 3): leading blanks and a sign
// are allowed, nothing after the digits; anything else is logo 0. Logos go from 0 to 9.
int LogoNumber(char first, char second) {
  // Examples: " 7" gives 7, "-5" clamps to 0, "12" clamps to 9, "3x" gives 0, and "+" alone
  // reaches the end and gives 0.
  const std::string text{first, second};
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return 0;
  int value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + (text[i] - '0');
  }
  return std::clamp(negative ? -value : value, 0, 9);
}

}  // namespace

TDovraEscDiebold::TDovraEscDiebold(TDovraPosPrinter& printer) : TDovraEscPosEpson(printer) {
}

std::string TDovraEscDiebold::BarcodeCommand(const std::string& tag, const std::string& code) {
  TDovraECFConfigBarras& barras = Printer().ConfigBarras();
  // Code 128 data loses a leading "{X" selector and is sent without one. Other tags are built as
  // in the Epson dialect.
  return PlainCode128BarcodeCommand(tag, code, barras.MostrarCodigo(), barras.LarguraLinha(),
                                    barras.Altura());
}

std::string TDovraEscDiebold::QRCodeCommand(const std::string& data) {
  const TDovraConfigQRCode& qr = Printer().ConfigQRCode();
  const std::string stored = data.substr(0, kMaxQrData);
  // Any alignment other than left, including centre and right, sends '1'.
  const char align = Printer().Alignment() == paLeft ? '0' : '1';
  return Hex("1B 28 6B 03 00 31 42") + align +
         Hex("1B 28 6B 03 00 31 43") + Byte(qr.LarguraModulo()) +
         Hex("1B 28 6B 03 00 31 45") + Byte('0' + qr.ErrorLevel()) +
         Hex("1B 28 6B") + IntToLittleEndianBytes(static_cast<int>(stored.size() + 3), 2) +
         Hex("31 50 30") + stored + Hex("1B 28 6B 03 00 31 51 30");
}

std::string TDovraEscDiebold::LogoCommand() {
  const TDovraConfigLogo& logo = Printer().ConfigLogo();
  return Hex("1D 30 39") + Byte(LogoNumber(static_cast<char>(logo.KeyCode1()),
                                           static_cast<char>(logo.KeyCode2())));
}

// No command is sent. Only the maker line comes back, with no firmware, model or serial.
std::string TDovraEscDiebold::ReadInfo() { return "Fabricante=Diebold\r\n"; }

}  // namespace dovra
