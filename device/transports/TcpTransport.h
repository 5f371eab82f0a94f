// A printer on the network: "TCP:host[:port]" (port 9100 when none is named).
#pragma once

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
  void Close() override;
  // Sends in pieces, with a pause after each when the settings ask for one.
  void Write(std::string_view data) override;
  void Purge() override { client_.Purge(); }
  // The connect time-out.
  int TimeOutMs() const override { return client_.ConnectTimeoutMs(); }
  void SetTimeOutMs(int ms) override;

  const std::string& Host() const { return host_; }
  const std::string& Port() const { return port_; }
  TTcpClient& Client() { return client_; }

 protected:
  TFdStream& Stream() override { return client_; }

 private:
  TTcpClient client_;
  std::string host_;
  std::string port_;
};

std::unique_ptr<TTransport> MakeTcpTransport(TDovraDevice& device);

}  // namespace dovra
