/*
 * Connects to a network printer through a TCP client owned by the transport and counts the bytes
 * handed to the connection, so that failures in Write and in Close's acknowledgement wait can tell
 * how many bytes the printer took.
 */
#include "TcpTransport.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "../DovraDeviceInternal.h"
#include <dovrapos/device/DovraDevice.h>

namespace dovra {

using namespace device_detail;

std::unique_ptr<TTransport> MakeTcpTransport(TDovraDevice& device) {
  return std::make_unique<TTcpTransport>(device);
}

void TTcpTransport::Open() {
  TDovraDevice& device = Device();
  const std::string& porta = device.Porta();
  // Everything after the 4-character prefix, up to 255 characters. TCP:printer gives host printer
  // and port 9100; TCP:[fe80::1]:9101 gives host [fe80::1] (brackets kept) and port 9101.
  const std::string address = porta.size() > 4 ? porta.substr(4, 255) : std::string();
  // The first colon separates host and port; a bracketed IPv6 literal keeps its own colons.
  std::size_t colon = address.find(':');
  if (address.starts_with('[')) {
    const std::size_t close = address.find(']');
    if (close != std::string::npos)
      colon = address.size() > close + 1 && address[close + 1] == ':' ? close + 1
                                                                      : std::string::npos;
  }
  // With no colon, the whole address is the host.
  if (colon == std::string::npos) colon = address.size();
  // The port keeps at most 5 characters; an empty one, as in TCP:host:, becomes 9100.
  port_ = colon < address.size() ? address.substr(colon + 1, 5) : std::string();
  if (port_.empty()) port_ = "9100";
  host_ = address.substr(0, colon);

  // Close runs after host_ and port_ are overwritten but acts on the earlier connection, and it
  // can raise for that connection's unacknowledged bytes before any new connect.
  Close();
  const TDeviceLog& log = device.Log();
  if (log.On()) log.Line("  Socket.Connect(" + host_ + ", " + port_ + ")");
  client_.SetConnectTimeoutMs(SecondsToMs(device.TimeOut()));
  client_.Connect(host_, port_);
  // Counting restarts only after the connect succeeded.
  sent_ = 0;
  ForgetLateAnswers();
  client_.Purge();
}

void TTcpTransport::Close() {
  const TDeviceLog& log = Device().Log();
  if (log.On()) log.Line("TryCloseSocket - TCP");
  std::optional<EDovraStreamError> unconfirmed;
  // With nothing sent, there is nothing to wait for.
  if (client_.IsOpen() && sent_ > 0) {
    try {
      client_.WaitUntilAcknowledged();
    } catch (const EDovraStreamError& e) {
      unconfirmed = e;
    }
  }
  const std::uint64_t acked = client_.BytesAcknowledged();
  client_.Close();
  if (unconfirmed) {
    // sent_ is zeroed before raising, so a later Close does not report the same bytes again.
    const std::uint64_t sent = std::exchange(sent_, 0);
    log.Raise(WithProgress(*unconfirmed, acked, sent));
  }
  sent_ = 0;
}

void TTcpTransport::Write(std::string_view data) {
  TDovraDevice& device = Device();
  const TDeviceLog& log = device.Log();
  if (log.On()) log.Line("EnviaStringTCP(" + std::string(data) + ")", true);
  PacedStream();
  const std::size_t piece = PieceSize(device.SendBytesCount(), data.size());
  const int interval = SendPauseMs(device.SendBytesInterval());
  // The whole write is counted before sending, so a failure part-way reports all of it as sent.
  sent_ += data.size();
  try {
    for (std::size_t at = 0; at < data.size(); at += piece) {
      if (log.On()) log.Line("  BytesToSend:" + std::to_string(piece));
      client_.SendString(data.substr(at, piece));
      if (interval > 0) {
        if (log.On()) log.Line("  Sleep(" + std::to_string(interval) + ")");
        device.Pause(interval);
      }
    }
  } catch (const EDovraStreamError& e) {
    throw WithProgress(e, client_.BytesAcknowledged(), sent_);
  }
}

EDovraStreamError TTcpTransport::WithProgress(const EDovraStreamError& error, std::uint64_t acked,
                                              std::uint64_t sent) const {
  return EDovraStreamError(error.ClassName(), error.Category(), error.SystemError(),
                           std::string(error.what()) + " (a impressora em " +
                               Device().Porta() + " recebeu " +
                               std::to_string(std::min(acked, sent)) + " de " +
                               std::to_string(sent) + " bytes)");
}

void TTcpTransport::SetTimeOutMs(int ms) {
  client_.SetConnectTimeoutMs(ms);
  // Whole seconds, rounded down and never negative: 999 ms gives 0, where the serial and USB
  // transports keep at least 1.
  Device().SetTimeOut(std::max(ms / 1000, 0));
}

}  // namespace dovra
