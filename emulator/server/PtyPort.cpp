#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "emulator/server/Port.h"

namespace dovra::emulator {

namespace {

// While no program holds the slave side open, the master reports a hang-up at every poll; the
// port then looks again at this interval instead of waiting on the descriptor.
constexpr int kIdleProbeMs = 20;

class TPtyPort : public TPort {
 public:
  TPtyPort() { Create(); }
  ~TPtyPort() override { Destroy(); }

  std::string Name() const override { return slavePath_; }
  int WaitFd() const override { return linked_ || idle_ ? -1 : masterFd_; }
  int WaitLimitMs() const override { return !linked_ && idle_ ? kIdleProbeMs : -1; }

  // The host is there once bytes arrive; it is gone when it closes the slave side.
  std::unique_ptr<TLink> Accept() override;

 private:
  friend class TPtyLink;

  void Create() {
    masterFd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (masterFd_ < 0) throw std::runtime_error(std::string("posix_openpt: ") + std::strerror(errno));
    char name[128];
    if (::grantpt(masterFd_) != 0 || ::unlockpt(masterFd_) != 0 ||
        ::ptsname_r(masterFd_, name, sizeof name) != 0) {
      const std::string why = std::strerror(errno);
      Destroy();
      throw std::runtime_error("pseudo-terminal: " + why);
    }
    slavePath_ = name;
    // Raw from the start (no echo, no LF to CR LF), for hosts that do not set the line up.
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave >= 0) {
      termios t{};
      if (::tcgetattr(slave, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(slave, TCSANOW, &t);
      }
      ::close(slave);
    }
    ::fcntl(masterFd_, F_SETFL, ::fcntl(masterFd_, F_GETFL) | O_NONBLOCK);
    idle_ = true;
  }

  void Destroy() {
    if (masterFd_ >= 0) ::close(masterFd_);
    masterFd_ = -1;
  }

  int masterFd_ = -1;
  std::string slavePath_;
  bool idle_ = true;     // no program holds the slave side open
  bool linked_ = false;  // a TPtyLink serves the host
};

class TPtyLink : public TLink {
 public:
  explicit TPtyLink(TPtyPort& port) : port_(port) { port_.linked_ = true; }
  ~TPtyLink() override { port_.linked_ = false; }

  std::string Peer() const override { return port_.slavePath_; }
  int WaitFd() const override { return port_.masterFd_; }
  TRead Read(std::string& bytes) override {
    const TRead r = detail::ReadPiece(port_.masterFd_, bytes);
    if (r == TRead::kClosed) port_.idle_ = true;  // EIO: the slave side was closed
    return r;
  }
  std::size_t Write(std::string_view bytes) override {
    return detail::WriteSome(port_.masterFd_, bytes, false);
  }
  void HangUp() override {
    port_.Destroy();
    port_.Create();
  }
  bool EndsWhenIdle() const override { return false; }

 private:
  TPtyPort& port_;
};

std::unique_ptr<TLink> TPtyPort::Accept() {
  if (linked_) return nullptr;
  pollfd p{masterFd_, POLLIN, 0};
  if (::poll(&p, 1, 0) < 0) return nullptr;
  if (p.revents & POLLIN) {
    idle_ = false;
    return std::make_unique<TPtyLink>(*this);
  }
  // Hung up: nobody has the slave side open; otherwise wait on the descriptor for data.
  idle_ = (p.revents & POLLHUP) != 0;
  return nullptr;
}

}  // namespace

std::unique_ptr<TPort> OpenPtyPort() { return std::make_unique<TPtyPort>(); }

}  // namespace dovra::emulator
