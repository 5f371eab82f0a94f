// Where the virtual printer meets its hosts: a loopback (or given) TCP address where any number
// of hosts connect, or a pseudo-terminal whose slave side one host at a time opens as a serial
// line. Everything is non-blocking; the server waits on the descriptors given here.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace dovra::emulator {

// One host connected to the printer.
class TLink {
 public:
  enum class TRead {
    kData,     // `bytes` holds what arrived
    kNothing,  // nothing yet
    kClosed,   // the host went away (or the link failed)
  };
  // The most one Read returns, so that one busy host never holds the printer up for long.
  static constexpr std::size_t kReadPiece = 64 * 1024;

  virtual ~TLink() = default;

  // "127.0.0.1:40112" or "/dev/pts/7".
  virtual std::string Peer() const = 0;
  // The descriptor to wait on for data.
  virtual int WaitFd() const = 0;
  virtual TRead Read(std::string& bytes) = 0;
  // To the host, what it takes now without waiting: the count written (0 when it has no room
  // now, or went away).
  virtual std::size_t Write(std::string_view bytes) = 0;
  // Drops the host now. A pseudo-terminal is replaced by a new one (the port's name changes).
  virtual void HangUp() = 0;
  // Whether a silent host is let go after the idle time-out: a TCP connection is; a serial line
  // has no connection to end.
  virtual bool EndsWhenIdle() const = 0;
};

class TPort {
 public:
  virtual ~TPort() = default;

  // What a host puts in its port setting: "TCP:127.0.0.1:9100" or "/dev/pts/7".
  virtual std::string Name() const = 0;
  // The descriptor that becomes readable when a host connects (-1 for none), and the longest
  // wait before Accept() must be tried anyway (-1 for no limit).
  virtual int WaitFd() const = 0;
  virtual int WaitLimitMs() const { return -1; }
  // A host that connected, or nothing. Call until it returns nothing.
  virtual std::unique_ptr<TLink> Accept() = 0;
};

// Listens on host:port (port "0" picks a free port). Raises std::runtime_error.
std::unique_ptr<TPort> OpenTcpPort(const std::string& host, const std::string& port);
// A new pseudo-terminal in raw mode. Raises std::runtime_error.
std::unique_ptr<TPort> OpenPtyPort();

namespace detail {
// Writes what a non-blocking descriptor takes now; the count written.
std::size_t WriteSome(int fd, std::string_view bytes, bool socket);
// One read of at most TLink::kReadPiece bytes from a non-blocking descriptor; a failed read
// and the end of the stream count as closed.
TLink::TRead ReadPiece(int fd, std::string& bytes);
}  // namespace detail

}  // namespace dovra::emulator
