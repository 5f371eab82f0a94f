// A printer on the network: "TCP:host[:port]" (port 9100 when none is named).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "StreamTransport.h"
#include <dovrapos/device/TcpClient.h>

namespace dovra {

class TTcpTransport : public TStreamTransport {
 public:
  using TStreamTransport::TStreamTransport;

  // Splits the port name into host and port, then connects within TimeOut seconds and drops
  // whatever the printer sent before. The socket's errors pass through unchanged.
  void Open() override;
  // Handed to the kernel is not printed: closing first waits (for the write time-out without
  // progress) until the printer's TCP stack has acknowledged every byte sent, and raises when
  // it hung up or stopped before that, naming the port and how many bytes it took. The
  // connection is closed either way.
  void Close() override;
  // Sends in pieces, with a pause after each when the settings ask for one. A failure names
  // how many bytes the printer took.
  void Write(std::string_view data) override;
  // The connect time-out.
  int TimeOutMs() const override { return client_.ConnectTimeoutMs(); }
  void SetTimeOutMs(int ms) override;

  const std::string& Host() const { return host_; }
  const std::string& Port() const { return port_; }
  TTcpClient& Client() { return client_; }

 protected:
  TFdStream& Stream() override { return client_; }
  void PurgeStream() override { client_.Purge(); }

 private:
  // `error` with how many of the `sent` bytes since the connection opened the printer's TCP
  // stack acknowledged (`acked`).
  EDovraStreamError WithProgress(const EDovraStreamError& error, std::uint64_t acked,
                                 std::uint64_t sent) const;

  TTcpClient client_;
  std::string host_;
  std::string port_;
  std::uint64_t sent_ = 0;  // bytes handed to the connection since it opened

};

std::unique_ptr<TTransport> MakeTcpTransport(TDovraDevice& device);

}  // namespace dovra
