/*
 * Holds a serial line's settings with range checks, and converts parity, stop bits and handshake
 * between their enumerations and the stored letter or code. It reads and writes the settings as
 * "KEY=VALUE" text. ParseSerialParams extracts only the values found in the text, as optionals,
 * and SetParamsString passes the text to ApplySerialParams. ToString writes every key, or only
 * those that differ from the values SetDefaultValues sets.
 */
#include <dovrapos/device/SerialSettings.h>

#include <climits>
#include <initializer_list>
#include <utility>

#include "DovraDeviceInternal.h"

namespace dovra {

using namespace device_detail;

namespace {

const char* const kBaudRangeMessage =
    "Valor deve estar na faixa de 50 a 4000000.\nNormalmente os equipamentos Seriais utilizam: "
    "9600";
const char* const kDataRangeMessage =
    "Valor deve estar na faixa de 5 a 8.\nNormalmente os equipamentos Seriais utilizam: 7 ou 8";

// The value after a key: "KEY=V", "KEY = V" and "KEY V" all give V.
std::string ParamValue(const std::string& upper, const std::string& key) {
  // Takes the first place the key occurs, and looks at no more than 200 characters after it. For
  // example, in "STOP=1,5 PARITY=E", the key STOP leaves "=1,5 PARITY=E"; dropping the '=' and
  // cutting at the blank gives "1,5".
  const std::size_t at = upper.find(key);
  if (at == std::string::npos) return {};
  std::string rest = TrimBlanks(upper.substr(at + key.size(), 200));
  if (!rest.empty() && rest[0] == '=') rest = TrimBlanks(rest.substr(1, 200));
  // With no blank after the value, find returns npos and substr keeps the whole rest.
  return TrimBlanks(rest.substr(0, rest.find(' ')));
}

// A decimal integer with an optional sign that fits in 32 bits.
std::optional<int> IntValue(const std::string& text) {
  // Empty text, a lone sign or any non-digit gives nothing. For example, "12a" and "+" both give
  // nullopt, while "-7" gives -7.
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // INT_MAX + 1 is allowed during the loop so that "-2147483648" parses; the final check still
    // rejects "+2147483648". Checking each digit keeps the long long from overflowing on long
    // input.
    if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

// The value named by `text` in `names`, if any.
template <class T>
std::optional<T> Named(const std::string& text,
                       std::initializer_list<std::pair<const char*, T>> names) {
  // Exact, case-sensitive match; the first matching pair wins.
  for (const auto& [name, value] : names)
    if (text == name) return value;
  return std::nullopt;
}

}  // namespace

void TSerialSettings::SetBaud(int value) {
  // The stored value is left unchanged when the range check throws.
  if (value < kMinBaud || value > kMaxBaud) throw EDovraDeviceException(kBaudRangeMessage);
  baud_ = value;
}

void TSerialSettings::SetData(int value) {
  if (value < kMinDataBits || value > kMaxDataBits) throw EDovraDeviceException(kDataRangeMessage);
  data_ = value;
}

TDovraSerialParity TSerialSettings::Parity() const {
  // Any letter other than E, M, O or S reads as no parity.
  switch (parityLetter_) {
    case 'E': return pEven;
    case 'M': return pMark;
    case 'O': return pOdd;
    case 'S': return pSpace;
    default: return pNone;
  }
}

void TSerialSettings::SetParity(TDovraSerialParity value) {
  static constexpr char kLetters[] = {'N', 'O', 'E', 'M', 'S'};
  // The table is indexed by the enumerator's value; a value outside pNone..pSpace stores 'N'.
  parityLetter_ = value >= pNone && value <= pSpace ? kLetters[value] : 'N';
}

TDovraSerialStop TSerialSettings::Stop() const {
  // Codes 0, 1 and 2 are the same stop codes TSerialLine::Configure takes.
  switch (stopCode_) {
    case 1: return s1eMeio;
    case 2: return s2;
    default: return s1;
  }
}

void TSerialSettings::SetStop(TDovraSerialStop value) {
  stopCode_ = value == s1eMeio ? 1 : value == s2 ? 2 : 0;
}

void TSerialSettings::SetHardFlow(bool value) {
  // Turning flow on replaces any other handshake. Turning it off clears only the matching one, so
  // SetHardFlow(false) leaves XON/XOFF in place.
  if (value)
    handShake_ = hsRTS_CTS;
  else if (handShake_ == hsRTS_CTS)
    handShake_ = hsNenhum;
}

void TSerialSettings::SetSoftFlow(bool value) {
  if (value)
    handShake_ = hsXON_XOFF;
  else if (handShake_ == hsXON_XOFF)
    handShake_ = hsNenhum;
}

// Resets to 9600 8N1 with no handshake; the bandwidth and send-byte fields keep their values.
void TSerialSettings::SetDefaultValues() {
  handShake_ = hsNenhum;
  parityLetter_ = 'N';
  data_ = 8;
  baud_ = 9600;
  stopCode_ = 0;
}

std::string TSerialSettings::ToString(bool onlyDiff) const {
  std::string text;
  // Each item starts with a blank that TrimBlanks removes at the end. For example, with onlyDiff
  // and only the baud changed to 19200, the text is "BAUD=19200".
  if (!onlyDiff || baud_ != 9600) text += " BAUD=" + std::to_string(baud_);
  if (!onlyDiff || data_ != 8) text += " DATA=" + std::to_string(data_);
  if (!onlyDiff || parityLetter_ != 'N') text += std::string(" PARITY=") + parityLetter_;
  if (!onlyDiff || stopCode_ != 0)
    text += std::string(" STOP=") + (stopCode_ == 1 ? "1,5" : stopCode_ == 2 ? "2" : "1");
  if (!onlyDiff || handShake_ != hsNenhum) {
    // Indexed by handShake_; with no handshake the key is written with an empty value, as
    // "HANDSHAKE=".
    static constexpr const char* kHandShakes[] = {"", "XON/XOFF", "RTS/CTS", "DTR/DSR"};
    text += " HANDSHAKE=";
    text += kHandShakes[handShake_];
  }
  // These bare words are added whenever the flag reads true, whatever onlyDiff says.
  if (HardFlow()) text += " HARDFLOW";
  if (SoftFlow()) text += " SOFTFLOW";
  if (!onlyDiff || maxBandwidth_ > 0) text += " MAXBANDWIDTH=" + std::to_string(maxBandwidth_);
  if (!onlyDiff || sendBytesCount_ > 0)
    text += " SENDBYTESCOUNT=" + std::to_string(sendBytesCount_);
  if (!onlyDiff || sendBytesInterval_ > 0)
    text += " SENDBYTESINTERVAL=" + std::to_string(sendBytesInterval_);
  return TrimBlanks(text);
}

void TSerialSettings::SetParamsString(std::string_view text) { ApplySerialParams(text, *this); }

TSerialParams ParseSerialParams(std::string_view text) {
  // Upper-cased once, so keys and named values match in any case.
  const std::string upper = TrimBlanks(Upper(std::string(text)));
  TSerialParams p;
  p.baud = IntValue(ParamValue(upper, "BAUD"));
  const std::string parity = ParamValue(upper, "PARITY");
  // Only the first letter counts, so "PARITY=EVEN" gives 'E'; any other first letter leaves parity
  // unset.
  if (!parity.empty() && std::string("EMNOS").find(parity[0]) != std::string::npos)
    p.parity = parity[0];
  p.data = IntValue(ParamValue(upper, "DATA"));
  // Matched exactly, so "1,5" is recognised but "1.5" leaves the stop bits unset.
  p.stop =
      Named<TDovraSerialStop>(ParamValue(upper, "STOP"), {{"1", s1}, {"1,5", s1eMeio}, {"2", s2}});
  // Found as bare words anywhere in the text; when absent they are false rather than unset.
  p.hardFlow = upper.find("HARDFLOW") != std::string::npos;
  p.softFlow = upper.find("SOFTFLOW") != std::string::npos;
  p.handShake = Named<TDovraHandShake>(
      ParamValue(upper, "HANDSHAKE"),
      {{"XON/XOFF", hsXON_XOFF}, {"DTR/DSR", hsDTR_DSR}, {"RTS/CTS", hsRTS_CTS}});
  // A missing or non-numeric value leaves each of these three numbers empty.
  p.maxBandwidth = IntValue(ParamValue(upper, "MAXBANDWIDTH"));
  p.sendBytesCount = IntValue(ParamValue(upper, "SENDBYTESCOUNT"));
  p.sendBytesInterval = IntValue(ParamValue(upper, "SENDBYTESINTERVAL"));
  return p;
}

}  // namespace dovra
