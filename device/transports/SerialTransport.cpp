/*
 * Drives a serial line object owned by the transport: port names become device paths, the device's
 * serial settings are applied whenever the line is open, and writes go out in pieces with pauses.
 * Open always closes first, so a reopen drains pending output and forgets late answers before the
 * new connection starts. The line's write time-out is the transport's time-out, and the device's
 * TimeOut follows it in whole seconds.
 */
#include "SerialTransport.h"

#include <algorithm>

#include "../DovraDeviceInternal.h"
#include <dovrapos/device/DovraDevice.h>

namespace dovra {

using namespace device_detail;

namespace {

// The device path of a serial port name: COMn and \\.\COMn are /dev/ttyS(n-1), other
// \\.\ names are looked up in /dev, and anything else is a path already.
std::string SerialPathOf(const std::string& porta) {
  // Examples: COM3 and \\.\COM3 give /dev/ttyS2, \\.\ttyUSB0 gives /dev/ttyUSB0, and /dev/ttyACM0
  // is kept as given.
  std::string name = porta;
  const bool devicePath = name.starts_with("\\\\.\\");
  if (devicePath) name.erase(0, 4);
  if (const int n = PortNumber(Upper(name), "COM"); n > 0)
    return "/dev/ttyS" + std::to_string(n - 1);
  return devicePath ? "/dev/" + name : porta;
}

}  // namespace

std::unique_ptr<TTransport> MakeSerialTransport(TDovraDevice& device) {
  return std::make_unique<TSerialTransport>(device);
}

TSerialTransport::TSerialTransport(TDovraDevice& device) : TStreamTransport(device) {
  // The other methods use line_ without a null check, so the line taken here must exist.
  Attach(device.TakeSerialLine());
}

TSerialTransport::~TSerialTransport() = default;

void TSerialTransport::Attach(std::unique_ptr<TSerialLine> line) {
  line_ = std::move(line);
  line_->SetRaiseErrors(true);
  // The device's status listener, whenever it is set or changed.
  TDovraDevice& device = Device();
  // The listener is looked up on each status call, not copied, so a listener set later still gets
  // events; the device is held by reference and must outlive the line.
  line_->SetOnStatus([&device](TSerialStatusReason reason, const std::string& value) {
    if (device.OnStatus()) device.OnStatus()(reason, value);
  });
}

void TSerialTransport::ReplaceLine(std::unique_ptr<TSerialLine> line) {
  if (!line) return;
  // The time-out is copied before Attach replaces line_, which destroys the old line.
  line->SetWriteTimeoutMs(line_->WriteTimeoutMs());
  Attach(std::move(line));
}

void TSerialTransport::SettingsChanged() {
  // A closed line is left alone; Open applies the settings once the line is open.
  if (!line_->IsOpen()) return;
  const TDeviceLog& log = Device().Log();
  const TSerialSettings& s = Device().SerialSettings();
  if (log.On()) log.Line("ConfiguraSerial");
  line_->Configure(s.Baud(), s.Data(), s.ParityLetter(), s.StopCode(), s.SoftFlow(),
                   s.HardFlow());
  if (s.StopCode() == 1 && log.On())
    log.Line("  Serial.Stop: 1,5 stop bits não existe nesta linha; usando 2");
  if (s.HandShake() == hsRTS_CTS) {
    if (log.On()) log.Line("  Serial.RTS");
    // A line that cannot set the signal returns false, which is only logged and does not fail.
    if (!line_->SetRTS(true) && log.On()) log.Line("  Serial.RTS não suportado por esta linha");
  } else if (s.HandShake() == hsDTR_DSR) {
    if (log.On()) log.Line("  Serial.DTR");
    if (!line_->SetDTR(true) && log.On()) log.Line("  Serial.DTR não suportado por esta linha");
  }
}

std::string TSerialTransport::NodePath() const { return SerialPathOf(Device().Porta()); }

void TSerialTransport::Open() {
  TDovraDevice& device = Device();
  const TDeviceLog& log = device.Log();
  // Closing first drains and shuts any earlier connection before the new one.
  Close();
  if (log.On()) log.Line("  Serial.Connect(" + device.Porta() + ")");
  ForgetLateAnswers();
  // Set before the open, so writes and the drain in a later Close use the device's current
  // TimeOut.
  line_->SetWriteTimeoutMs(SecondsToMs(device.TimeOut()));
  try {
    line_->Open(SerialPathOf(device.Porta()));
    // The settings go on after the open, because SettingsChanged does nothing on a closed line;
    // Purge then drops input that arrived earlier.
    SettingsChanged();
    line_->Purge();
  } catch (const EDovraStreamError& e) {
    const bool missing = e.Category() == ErrorCategory::kNotFound;
    const std::string message =
        missing ? "Porta " + device.Porta() + " não encontrada" : std::string(e.what());
    // The line is closed before raising, so a failed Open does not leave it half open.
    Close();
    log.Raise(EDovraDeviceException(message, e.Category(), e.SystemError()));
  } catch (const std::exception& e) {
    Close();
    log.Raise(EDovraDeviceException(ErrorClassName(e) + ": " + e.what(), CategoryOf(e)));
  }
}

void TSerialTransport::Close() {
  const TDeviceLog& log = Device().Log();
  if (log.On()) log.Line("TryCloseSocket - Serial");
  if (log.On()) log.Line("  Serial.InstanceActive");
  if (line_->IsOpen()) {
    if (log.On()) log.Line("  Serial.CloseSocket");
    // What was written still goes out: closing does not cut the end of a receipt.
    line_->Drain(line_->WriteTimeoutMs());
    line_->Close();
  }
}

void TSerialTransport::Write(std::string_view data) {
  TDovraDevice& device = Device();
  const TDeviceLog& log = device.Log();
  if (log.On()) log.Line("EnviaStringSerial(" + std::string(data) + ")", true);
  PacedStream();
  const int interval = SendPauseMs(device.SendBytesInterval());
  std::size_t at = 0;
  int failCount = 0;
  while (at < data.size() && failCount < 10) {
    // The piece size is taken from the whole data's length, not from what is left, and substr
    // shortens the last piece: 25 bytes in pieces of 10 go as 10, 10 and 5.
    const std::size_t wanted = PieceSize(device.SendBytesCount(), data.size());
    if (log.On()) log.Line("  BytesToSend:" + std::to_string(wanted));
    const std::string piece(data.substr(at, wanted));
    // After a partial write, `at` moves only as far as the bytes taken, and the next attempt
    // starts from there.
    const std::size_t sent = std::min(line_->WriteBlock(piece), piece.size());
    if (sent > 0) {
      failCount = 0;
    } else {
      ++failCount;
      if (log.On()) log.Line("  FailCount:" + std::to_string(failCount));
    }
    // The pause follows every attempt, failed ones too, so ten refusals take ten intervals before
    // the error.
    if (interval > 0) {
      if (log.On()) log.Line("  Sleep(" + std::to_string(interval) + ")");
      device.Pause(interval);
    }
    at += sent;
  }
  if (failCount >= 10)
    log.Raise(EDovraDeviceException("Erro ao enviar dados para a porta: " + device.Porta(),
                                    ErrorCategory::kNotAcceptingData));
}

std::string TSerialTransport::ActivationLogLine() const {
  return "  - Serial.: " + Device().Porta() + " - " + Device().DeviceToString(false);
}

int TSerialTransport::TimeOutMs() const { return line_->WriteTimeoutMs(); }

void TSerialTransport::SetTimeOutMs(int ms) {
  line_->SetWriteTimeoutMs(ms);
  // TimeOut keeps whole seconds, at least 1: 500 ms gives 1 and 2500 ms gives 2.
  Device().SetTimeOut(std::max(ms / 1000, 1));
}

}  // namespace dovra
