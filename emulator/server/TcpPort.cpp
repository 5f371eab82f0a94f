/*
 * Listens for TCP connections for the emulator and hands each accepted one out as a link.
 * OpenTcpPort builds a TTcpPort, which resolves the host and port, binds the first address that
 * accepts a listening non-blocking socket, and puts the port actually bound into its name. Accept
 * returns a TTcpLink that owns the new descriptor; the link reads and writes through the detail
 * helpers until HangUp closes it. When accept fails for lack of descriptors or memory, the port
 * pauses: WaitFd gives -1 and WaitLimitMs gives the time left, so a caller can wait for that time
 * instead of on the listener.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "emulator/server/Port.h"

namespace dovra::emulator {

namespace {

// Gives "host:port" for IPv4 and "[host]:port" for IPv6; any other family gives "[?]:0", since
// host keeps its "?" and port stays 0.
std::string PeerName(const sockaddr_storage& addr) {
  char host[INET6_ADDRSTRLEN] = "?";
  int port = 0;
  if (addr.ss_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
    ::inet_ntop(AF_INET, &a->sin_addr, host, sizeof host);
    port = ntohs(a->sin_port);
    return std::string(host) + ":" + std::to_string(port);
  }
  if (addr.ss_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
    ::inet_ntop(AF_INET6, &a->sin6_addr, host, sizeof host);
    port = ntohs(a->sin6_port);
  }
  return "[" + std::string(host) + "]:" + std::to_string(port);
}

// Owns the accepted descriptor. After HangUp fd_ is -1, so Read reports kClosed, Write sends 0
// bytes, and the destructor's HangUp does not close the descriptor twice.
class TTcpLink : public TLink {
 public:
  TTcpLink(int fd, std::string peer) : fd_(fd), peer_(std::move(peer)) {}
  ~TTcpLink() override { HangUp(); }

  std::string Peer() const override { return peer_; }
  int WaitFd() const override { return fd_; }
  TRead Read(std::string& bytes) override {
    return fd_ < 0 ? TRead::kClosed : detail::ReadPiece(fd_, bytes);
  }
  std::size_t Write(std::string_view bytes) override {
    return fd_ < 0 ? 0 : detail::WriteSome(fd_, bytes, true);
  }
  void HangUp() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  bool EndsWhenIdle() const override { return true; }

 private:
  int fd_;
  std::string peer_;
};

// When the process runs out of descriptors, connections wait in the listen queue this long
// before the next try.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

class TTcpPort : public TPort {
 public:
  TTcpPort(const std::string& host, const std::string& port) {
    // "[::1]" names an IPv6 address; the brackets stay in the port's name only.
    std::string bare = host;
    // Only a name longer than "[]" loses its brackets; "[::1]" becomes "::1" for getaddrinfo,
    // while host keeps the brackets for the messages and name_.
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') {
      bare = bare.substr(1, bare.size() - 2);
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(bare.c_str(), port.c_str(), &hints, &found);
    if (rc != 0) {
      throw std::runtime_error("endereço inválido " + host + ":" + port + ": " +
                               ::gai_strerror(rc));
    }
    std::string error = "nenhum endereço";
    // Tries the resolved addresses in order and stops at the first that both binds and listens;
    // error keeps the last failure's message, or "nenhum endereço" when the list offered none.
    for (addrinfo* a = found; a && listenFd_ < 0; a = a->ai_next) {
      const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                              a->ai_protocol);
      if (fd < 0) {
        error = std::strerror(errno);
        continue;
      }
      // SO_REUSEADDR lets the port be bound again while earlier connections linger in TIME_WAIT;
      // its result is not checked.
      const int yes = 1;
      ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      // A long queue: hosts that connect while the printer is busy wait in it, and none is
      // turned away while the printer takes them one by one.
      if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        continue;
      }
      listenFd_ = fd;
    }
    ::freeaddrinfo(found);
    if (listenFd_ < 0) {
      throw std::runtime_error("não foi possível escutar em " + host + ":" + port + ": " + error);
    }
    // Reads the bound port back, so that port "0" shows the one the system chose, e.g.
    // "TCP:localhost:41237".
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&bound), &len);
    const int actual = bound.ss_family == AF_INET6
                           ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                           : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    name_ = "TCP:" + host + ":" + std::to_string(actual);
  }

  ~TTcpPort() override {
    if (listenFd_ >= 0) ::close(listenFd_);
  }

  std::string Name() const override { return name_; }
  // While paused the listener is not offered for waiting, so new connections stay queued in the
  // kernel.
  int WaitFd() const override { return Paused() ? -1 : listenFd_; }
  int WaitLimitMs() const override {
    if (!Paused()) return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        pausedUntil_ - std::chrono::steady_clock::now());
    // At least 1 ms: a pause that expires between Paused() and now() would otherwise give 0 or a
    // negative wait.
    return static_cast<int>(std::max<long long>(1, left.count()));
  }

  std::unique_ptr<TLink> Accept() override {
    if (Paused()) return nullptr;
    for (;;) {
      sockaddr_storage peer{};
      socklen_t len = sizeof peer;
      // Accepted sockets get the same non-blocking and close-on-exec flags as the listener.
      const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &len,
                               SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd >= 0) {
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        return std::make_unique<TTcpLink>(fd, PeerName(peer));
      }
      // EINTR and ECONNABORTED retry at once; any other error, EAGAIN on an empty queue included,
      // returns nullptr.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        pausedUntil_ = std::chrono::steady_clock::now() + kAcceptPause;
      }
      return nullptr;
    }
  }

 private:
  bool Paused() const { return std::chrono::steady_clock::now() < pausedUntil_; }

  int listenFd_ = -1;
  std::string name_;
  // A default time point is the clock's epoch, so Paused() is false until the first pause is set.
  std::chrono::steady_clock::time_point pausedUntil_{};
};

}  // namespace

// Throws std::runtime_error when the address cannot be resolved or no resolved address can be
// listened on.
std::unique_ptr<TPort> OpenTcpPort(const std::string& host, const std::string& port) {
  return std::make_unique<TTcpPort>(host, port);
}

}  // namespace dovra::emulator
