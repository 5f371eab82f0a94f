#include <dovrapos/device/TcpClient.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>

#include "TcpInfo.h"
#include <dovrapos/util/FileDescriptor.h>

namespace dovra {

namespace {

using Clock = std::chrono::steady_clock;

// "[::1]" -> "::1"; any other host is returned as given.
std::string StripBrackets(const std::string& host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    return host.substr(1, host.size() - 2);
  return host;
}

bool ValidPort(const std::string& port) {
  if (port.empty() || port.size() > 5) return false;
  if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const int n = std::stoi(port);
  return n >= 1 && n <= 65535;
}

// Milliseconds left until `deadline` for poll(), rounded up so that poll never wakes before
// it; -1 (wait forever) without a deadline.
int RemainingMs(bool bounded, Clock::time_point deadline) {
  if (!bounded) return -1;
  const auto left =
      std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
  if (left <= 0) return 0;
  return static_cast<int>(std::min<long long>((left + 999) / 1000, 1 << 30));
}

// A name the resolver does not know is "not found"; a resolver that cannot be reached is a
// network failure.
ErrorCategory ResolverFailureCategory(int gai, int err) {
  switch (gai) {
    case EAI_NONAME:
    case EAI_NODATA:
    case EAI_ADDRFAMILY:
    case EAI_SERVICE:
      return ErrorCategory::kNotFound;
    case EAI_AGAIN:
    case EAI_FAIL:
      return ErrorCategory::kRefusedOrUnreachable;
    case EAI_SYSTEM:
      return CategoryOfErrno(err);
    default:
      return ErrorCategory::kFatal;
  }
}

struct AddrInfoDeleter {
  void operator()(addrinfo* ai) const { freeaddrinfo(ai); }
};

// Outcome of one connect attempt: 0 on success, otherwise the errno that ended it.
int ConnectOne(const addrinfo* ai, bool bounded, Clock::time_point deadline, int& fdOut) {
  FileDescriptor fd(
      socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol));
  if (!fd.Valid()) return errno;
  if (connect(fd.Get(), ai->ai_addr, ai->ai_addrlen) != 0) {
    if (errno != EINPROGRESS && errno != EINTR) return errno;
    for (;;) {
      pollfd p{fd.Get(), POLLOUT, 0};
      const int wait = RemainingMs(bounded, deadline);
      const int r = poll(&p, 1, wait);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return errno;
      if (r == 0) return ETIMEDOUT;
      break;
    }
    int soError = 0;
    socklen_t len = sizeof soError;
    if (getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &soError, &len) != 0) soError = errno;
    if (soError != 0) return soError;
  }
  // Receipts are small and printers answer queries at once: do not hold bytes back.
  const int one = 1;
  setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  fdOut = fd.Release();
  return 0;
}

}  // namespace

TTcpClient::~TTcpClient() { Close(); }

// Closing a socket that still holds unread bytes makes the kernel reset the connection, and a
// reset can make the printer drop the end of a receipt it has not printed yet: read whatever
// is pending first so the close is an orderly one.
void TTcpClient::OnClosing() {
  const int fd = Fd();
  if (fd < 0) return;
  char sink[4096];
  for (int i = 0; i < 256; ++i) {
    const ssize_t n = recv(fd, sink, sizeof sink, MSG_DONTWAIT);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    break;
  }
}

std::string TTcpClient::EndpointName() const {
  const std::string bare = StripBrackets(host_);
  if (bare.find(':') != std::string::npos) return "[" + bare + "]:" + port_;
  return bare + ":" + port_;
}

void TTcpClient::Connect(const std::string& host, const std::string& port) {
  Close();
  ClearError();
  host_ = host;
  port_ = port;
  const std::string bare = StripBrackets(host);
  const std::string where = EndpointName();

  if (bare.empty()) {
    Fail(ErrorCategory::kFatal, EDESTADDRREQ, "Host TCP não definido (porta " + port + ")");
    return;
  }
  if (!ValidPort(port)) {
    Fail(ErrorCategory::kFatal, EINVAL, "Porta TCP inválida em " + where);
    return;
  }

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  // A bracketed host is an address literal: never hand it to the resolver.
  if (bare.size() != host.size()) hints.ai_flags |= AI_NUMERICHOST;
  addrinfo* found = nullptr;
  int gai = getaddrinfo(bare.c_str(), port.c_str(), &hints, &found);
  while (gai == EAI_SYSTEM && errno == EINTR)
    gai = getaddrinfo(bare.c_str(), port.c_str(), &hints, &found);
  if (gai != 0) {
    const int err = gai == EAI_SYSTEM ? errno : 0;
    const std::string reason = gai == EAI_SYSTEM ? SystemReason(err) : gai_strerror(gai);
    Fail(ResolverFailureCategory(gai, err), err, "Host não encontrado " + where + ": " + reason);
    return;
  }
  std::unique_ptr<addrinfo, AddrInfoDeleter> list(found);

  const bool bounded = connectTimeoutMs_ > 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(connectTimeoutMs_, 0));
  int lastErr = ECONNREFUSED;
  for (const addrinfo* ai = list.get(); ai != nullptr; ai = ai->ai_next) {
    int fd = -1;
    lastErr = ConnectOne(ai, bounded, deadline, fd);
    if (lastErr == 0) {
      Attach(fd);
      return;
    }
    if (lastErr == ETIMEDOUT && bounded && Clock::now() >= deadline) break;
  }

  const ErrorCategory category = CategoryOfErrno(lastErr);
  switch (lastErr) {
    case ECONNREFUSED:
      Fail(category, lastErr, "Conexão recusada por " + where);
      break;
    case ETIMEDOUT:
      if (bounded)
        Fail(category, lastErr, "Tempo esgotado ao conectar a " + where + " (" +
                                    std::to_string(connectTimeoutMs_) + " ms)");
      else
        Fail(category, lastErr, "Tempo esgotado ao conectar a " + where);
      break;
    case ENETUNREACH:
    case EHOSTUNREACH:
      Fail(category, lastErr, "Host inacessível " + where + ": " + SystemReason(lastErr));
      break;
    default:
      Fail(category, lastErr, "Erro ao conectar a " + where + ": " + SystemReason(lastErr));
      break;
  }
}

// The stream's writer sends with MSG_NOSIGNAL, so a peer that went away is an error, never a
// SIGPIPE; what is left here is to turn a short write (the write time-out ran out) into one.
void TTcpClient::SendString(std::string_view data) {
  ClearError();
  if (!IsOpen()) {
    Fail(ErrorCategory::kRefusedOrUnreachable, ENOTCONN, "Socket não conectado " + EndpointName());
    return;
  }
  const std::size_t sent = Write(data);
  if (sent < data.size() && !Failed())
    Fail(ErrorCategory::kTimeout, 0,
         "Tempo esgotado ao enviar para " + EndpointName() + " (" +
             std::to_string(WriteTimeoutMs()) + " ms sem progresso, " + std::to_string(sent) +
             " de " + std::to_string(data.size()) + " bytes enviados)");
}

std::uint64_t TTcpClient::BytesAcknowledged() const {
  if (!IsOpen()) return 0;
  return device_detail::TcpBytesAcknowledged(Fd()).value_or(0);
}

void TTcpClient::WaitUntilAcknowledged() {
  ClearError();
  if (!IsOpen()) {
    Fail(ErrorCategory::kRefusedOrUnreachable, ENOTCONN,
         "Socket não conectado " + EndpointName());
    return;
  }
  auto lastProgress = Clock::now();
  int lastQueued = -1;
  int pollMs = 1;
  for (;;) {
    int soError = 0;
    socklen_t len = sizeof soError;
    if (getsockopt(Fd(), SOL_SOCKET, SO_ERROR, &soError, &len) != 0) soError = errno;
    if (soError != 0) {
      if (soError == ECONNRESET || soError == EPIPE)
        Fail(ErrorCategory::kRefusedOrUnreachable, soError,
             "Conexão encerrada pelo outro lado: " + EndpointName());
      else
        Fail(CategoryOfErrno(soError), soError,
             "Erro na conexão com " + EndpointName() + ": " + SystemReason(soError));
      return;
    }
    int queued = 0;  // bytes not yet sent or not yet acknowledged
    if (ioctl(Fd(), SIOCOUTQ, &queued) != 0) return;  // the system cannot tell: nothing to wait for
    if (queued == 0) return;
    const auto now = Clock::now();
    if (queued != lastQueued) {
      lastQueued = queued;
      lastProgress = now;
    } else if (now - lastProgress >= std::chrono::milliseconds(WriteTimeoutMs())) {
      Fail(ErrorCategory::kTimeout, 0,
           "Tempo esgotado esperando " + EndpointName() + " confirmar o recebimento (" +
               std::to_string(WriteTimeoutMs()) + " ms sem progresso, " +
               std::to_string(queued) + " bytes sem confirmação)");
      return;
    }
    // A reset or a hang-up wakes the wait at once; acknowledgements are looked for often at
    // first, then every 20 ms.
    pollfd p{Fd(), 0, 0};
    if (poll(&p, 1, pollMs) > 0 && (p.revents & POLLHUP) && !(p.revents & POLLERR)) {
      Fail(ErrorCategory::kRefusedOrUnreachable, 0,
           "Conexão encerrada pelo outro lado: " + EndpointName());
      return;
    }
    pollMs = std::min(pollMs * 2, 20);
  }
}

void TTcpClient::Purge() {
  if (!IsOpen()) return;
  const bool raise = RaiseErrors();
  SetRaiseErrors(false);
  try {
    DiscardInput();
  } catch (...) {
  }
  SetRaiseErrors(raise);
}

}  // namespace dovra
