#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "emulator/server/Port.h"

namespace dovra::emulator::detail {

std::size_t WriteSome(int fd, std::string_view bytes, bool socket) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = socket ? ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL)
                             : ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // no room now, or the host went away (the next read tells)
    }
  }
  return done;
}

TLink::TRead ReadPiece(int fd, std::string& bytes) {
  bytes.resize(TLink::kReadPiece);
  for (;;) {
    const ssize_t n = ::read(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.resize(static_cast<std::size_t>(n));
      return TLink::TRead::kData;
    }
    bytes.clear();
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return TLink::TRead::kNothing;
    return TLink::TRead::kClosed;  // end of stream, a reset, or EIO from a closed terminal
  }
}

}  // namespace dovra::emulator::detail
