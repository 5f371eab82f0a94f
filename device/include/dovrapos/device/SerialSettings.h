// The settings of a serial line as a value: speed, data bits, parity, stop bits, flow control,
// the bandwidth limit and how writes are cut into pieces, with the parameter string that stores
// them ("BAUD=19200 PARITY=E HANDSHAKE=RTS/CTS HARDFLOW").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <dovrapos/device/DovraDeviceTypes.h>

namespace dovra {

// Defaults: 9600 baud, 8 data bits, no parity, 1 stop bit, no flow control, no bandwidth limit,
// every write in one piece with no pause. HardFlow and SoftFlow always follow the handshake:
// HardFlow is true exactly for RTS/CTS, SoftFlow exactly for XON/XOFF.
//
// Range errors raise EDovraDeviceException with the messages users know ("Valor deve estar na
// faixa de 50 a 4000000. ..."); a refused value leaves the setting as it was.
class TSerialSettings {
 public:
  static constexpr int kMinBaud = 50;
  static constexpr int kMaxBaud = 4000000;
  static constexpr int kMinDataBits = 5;
  static constexpr int kMaxDataBits = 8;
  // The ranges in which writes use the piece size and the pause: a larger piece is cut at
  // 65536 bytes, a longer pause is 1000 ms (the stored values are kept as they were given).
  static constexpr int kMaxSendBytesCount = 65536;
  static constexpr int kMaxSendBytesInterval = 1000;

  int Baud() const { return baud_; }
  void SetBaud(int value);
  int Data() const { return data_; }
  void SetData(int value);

  // Parity is held as a letter: N, O, E, M or S; any other letter reads as pNone.
  TDovraSerialParity Parity() const;
  void SetParity(TDovraSerialParity value);
  char ParityLetter() const { return parityLetter_; }
  // Stores the letter as it is (the parameter string sets it this way).
  void SetParityLetter(char letter) { parityLetter_ = letter; }

  // Stop bits are held as a code: 0 = 1 bit, 1 = 1.5 bits, 2 = 2 bits.
  TDovraSerialStop Stop() const;
  void SetStop(TDovraSerialStop value);
  int StopCode() const { return stopCode_; }

  TDovraHandShake HandShake() const { return handShake_; }
  void SetHandShake(TDovraHandShake value) { handShake_ = value; }
  bool HardFlow() const { return handShake_ == hsRTS_CTS; }
  // True selects RTS/CTS; false drops RTS/CTS and leaves any other handshake alone.
  void SetHardFlow(bool value);
  bool SoftFlow() const { return handShake_ == hsXON_XOFF; }
  void SetSoftFlow(bool value);

  // Bytes per second in each direction; 0 = no limit.
  int MaxBandwidth() const { return maxBandwidth_; }
  void SetMaxBandwidth(int value) { maxBandwidth_ = value; }
  // Size of the pieces a write is cut into (0 or less = the whole data at once; used up to
  // kMaxSendBytesCount) and the pause in milliseconds after each piece (0 or less = none; used
  // up to kMaxSendBytesInterval).
  int SendBytesCount() const { return sendBytesCount_; }
  void SetSendBytesCount(int value) { sendBytesCount_ = value; }
  int SendBytesInterval() const { return sendBytesInterval_; }
  void SetSendBytesInterval(int value) { sendBytesInterval_ = value; }

  // Speed, data bits, parity, stop bits and handshake back to their defaults; the bandwidth
  // and the pieces are left alone.
  void SetDefaultValues();

  // The parameter string: with onlyDiff, only what differs from the defaults (the stored form,
  // empty for the defaults); without, every key ("BAUD=9600 DATA=8 PARITY=N STOP=1 HANDSHAKE=
  // MAXBANDWIDTH=0 SENDBYTESCOUNT=0 SENDBYTESINTERVAL=0").
  std::string ToString(bool onlyDiff) const;
  // Reads a parameter string (see ApplySerialParams).
  void SetParamsString(std::string_view text);

  bool operator==(const TSerialSettings&) const = default;

 private:
  int baud_ = 9600;
  int data_ = 8;
  char parityLetter_ = 'N';
  int stopCode_ = 0;
  TDovraHandShake handShake_ = hsNenhum;
  int maxBandwidth_ = 0;
  int sendBytesCount_ = 0;
  int sendBytesInterval_ = 0;
};

// What a parameter string names. Keys are found anywhere in the text without regard to case
// ("KEY=V", "KEY = V" and "KEY V" give V); a value that is not a whole number, a parity that
// is not one of E, M, N, O, S, a stop value other than "1", "1,5" and "2" and a handshake
// other than "XON/XOFF", "RTS/CTS" and "DTR/DSR" count as absent.
struct TSerialParams {
  std::optional<int> baud;
  std::optional<char> parity;
  std::optional<int> data;
  std::optional<TDovraSerialStop> stop;
  bool hardFlow = false;
  bool softFlow = false;
  std::optional<TDovraHandShake> handShake;
  std::optional<int> maxBandwidth;
  std::optional<int> sendBytesCount;
  std::optional<int> sendBytesInterval;
};
TSerialParams ParseSerialParams(std::string_view text);

// Applies a parameter string through `target`'s own setters (a TSerialSettings, or the device,
// whose setters log and reconfigure an open line), in this order: the line defaults, speed
// (an out-of-range value raises and the rest is not applied), parity (set directly), data
// bits, stop bits, the HARDFLOW and SOFTFLOW flags, the handshake (applied after the flags),
// the bandwidth, the piece size and the pause. A key that is absent keeps the current value.
template <class Target>
void ApplySerialParams(std::string_view text, Target& target) {
  const TSerialParams p = ParseSerialParams(text);
  target.SetDefaultValues();
  target.SetBaud(p.baud.value_or(target.Baud()));
  if (p.parity) target.SetParityLetter(*p.parity);
  target.SetData(p.data.value_or(target.Data()));
  if (p.stop) target.SetStop(*p.stop);
  target.SetHardFlow(p.hardFlow);
  target.SetSoftFlow(p.softFlow);
  if (p.handShake) target.SetHandShake(*p.handShake);
  target.SetMaxBandwidth(p.maxBandwidth.value_or(target.MaxBandwidth()));
  target.SetSendBytesCount(p.sendBytesCount.value_or(target.SendBytesCount()));
  target.SetSendBytesInterval(p.sendBytesInterval.value_or(target.SendBytesInterval()));
}

}  // namespace dovra
