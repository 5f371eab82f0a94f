/*
 * Elgin dialect built on the Bematech dialect. It replaces the status reading with a single ENQ
 * query whose one reply byte is tested bit by bit. It builds QR codes as a GS o setup followed by
 * a GS k data command that ends in NUL.
 */
#include <dovrapos/dialects/DovraEscElgin.h>

#include <algorithm>
#include <cstdint>

#include <dovrapos/dialects/StatusRules.h>
#include <dovrapos/engine/DovraPosPrinter.h>
#include <dovrapos/util/Bytes.h>

namespace dovra {

namespace {

// ENQ: one status byte; bits 5 to 7 carry nothing.
constexpr TStatusRule kStatusBits[] = {
    IfClear(0, 0, stOffLine), IfSet(0, 1, stSemPapel),   IfSet(0, 2, stGavetaAberta),
    IfClear(0, 3, stTampaAberta), IfSet(0, 4, stPoucoPapel)};
// One byte is asked for, and one is needed before the rules are applied.
constexpr TStatusQuery kStatusQueries[] = {{"05", 1, 1, kStatusBits}};
// With one query, a missing byte stops the reading after stErroLeitura is added. The port is not
// opened for the read.
constexpr TStatusReading kStatusReading{kStatusQueries, false, true};

}  // namespace

TDovraEscElgin::TDovraEscElgin(TDovraPosPrinter& printer) : TDovraEscBematech(printer) {
  statusReading_ = &kStatusReading;
}

std::string TDovraEscElgin::QRCodeCommand(const std::string& data) {
  static constexpr char kErrorLetters[] = {'L', 'M', 'Q', 'H'};
  const TDovraConfigQRCode& qr = Printer().ConfigQRCode();
  std::string cmd = Hex("1D 6F 00");
  cmd += static_cast<char>(qr.LarguraModulo());
  cmd += '\0';
  cmd += static_cast<char>(qr.Tipo());
  cmd += Hex("1D 6B 0B");
  // The level is clamped before indexing: 5 gives 'H' and -1 gives 'L'.
  cmd += kErrorLetters[std::clamp(qr.ErrorLevel(), 0, 3)];
  cmd += "A,";
  cmd += data;
  // The NUL ends the data, so the command carries no length count.
  cmd += '\0';
  return cmd;
}

}  // namespace dovra
