/*
 * Runs the virtual printer's single-threaded poll loop. Each turn polls the wake pipe, the control
 * descriptor, the port and each served link. It then runs posted and control commands, accepts
 * hosts, flushes and reads links, and ends idle hosts. Next it sends due replies, drops ended
 * clients and promotes queued links. Host bytes go to TVirtualPrinter, whose replies wait in each
 * client's due queue and outbox, and finished receipts come back through OnReceipt. Open must
 * create the port before Run.
 */
#include "emulator/server/Server.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "emulator/server/ControlCommand.h"
#include "emulator/transcript/ReceiptFiles.h"
#include <dovrapos/receipt/Transcript.h>

namespace dovra::emulator {

TServer::TServer(TServerOptions options, TLineHandler onMessage, TLineHandler onError)
    : options_(std::move(options)), onMessage_(std::move(onMessage)),
      onError_(std::move(onError)) {
  // A self-pipe lets RequestStop and Post wake poll from another thread. Non-blocking ends keep a
  // writer from blocking on a full pipe and let Run drain it to empty.
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe2 falhou");
  wakeRead_ = fds[0];
  wakeWrite_ = fds[1];
  if (!options_.outputDir.empty()) {
    writer_ = std::make_unique<TTranscriptWriter>(options_.outputDir);
    nextReceipt_ = NextReceiptNumber(options_.outputDir);
  }
  options_.printer.identity.colunas = options_.printer.columns;
  // The printer calls back into this server for each finished receipt, so it must not outlive the
  // server's fields.
  printer_ = std::make_unique<TVirtualPrinter>(options_.printer,
                                               [this](receipt::TReceipt r) { OnReceipt(std::move(r)); });
}

TServer::~TServer() {
  // Links may refer to their port.
  served_.clear();
  queued_.clear();
  port_.reset();
  ::close(wakeRead_);
  ::close(wakeWrite_);
}

std::string TServer::Open() {
  port_ = options_.pty ? OpenPtyPort() : OpenTcpPort(options_.host, options_.port);
  return port_->Name();
}

std::string TServer::PortName() const { return port_ ? port_->Name() : std::string(); }

// Only an atomic store and one write to the pipe. A failed write is ignored because a full pipe
// already wakes the loop.
void TServer::RequestStop() {
  stop_.store(true);
  const char c = 's';
  [[maybe_unused]] const ssize_t n = ::write(wakeWrite_, &c, 1);
}

void TServer::Post(std::string line) {
  {
    std::lock_guard<std::mutex> lock(postedMutex_);
    posted_.push_back(std::move(line));
  }
  const char c = 'p';
  [[maybe_unused]] const ssize_t n = ::write(wakeWrite_, &c, 1);
}

void TServer::Message(const std::string& line) const {
  if (onMessage_) onMessage_(line);
}

void TServer::Error(const std::string& line) const {
  if (onError_) onError_(line);
  else Message(line);
}

void TServer::Run() {
  if (!port_) throw std::runtime_error("porta não aberta");
  std::vector<pollfd> fds;
  while (!stop_.load()) {
    fds.clear();
    fds.push_back({wakeRead_, POLLIN, 0});
    const bool control = controlFd_ >= 0;
    const std::size_t controlIndex = fds.size();
    if (control) fds.push_back({controlFd_, POLLIN, 0});
    const int portFd = port_->WaitFd();
    const std::size_t portIndex = fds.size();
    if (portFd >= 0) fds.push_back({portFd, POLLIN, 0});
    const std::size_t firstClient = fds.size();
    // Only clients present at poll time are matched to revents. Those that AcceptHosts adds this
    // turn lie past polled and wait for the next turn.
    const std::size_t polled = served_.size();
    for (const auto& c : served_) {
      // POLLOUT only while replies wait, or a writable socket would wake every turn at once.
      const short events = c->outbox.empty() ? POLLIN : POLLIN | POLLOUT;
      fds.push_back({c->link->WaitFd(), events, 0});
    }

    const int r = ::poll(fds.data(), static_cast<nfds_t>(fds.size()), NextWakeMs());
    // EINTR starts another turn. Any other poll failure ends serving, and pending receipts are
    // still printed.
    if (r < 0 && errno != EINTR) break;

    if (r > 0 && (fds[0].revents & POLLIN)) {
      char drain[64];
      while (::read(wakeRead_, drain, sizeof drain) > 0) {
      }
      std::vector<std::string> lines;
      {
        std::lock_guard<std::mutex> lock(postedMutex_);
        lines.swap(posted_);
      }
      for (const std::string& line : lines) Execute(line);
    }
    if (stop_.load()) break;
    if (control && fds[controlIndex].revents) DrainControl();
    if (stop_.load()) break;
    // A port with no descriptor to wait on (an idle pseudo-terminal) looks for itself.
    if (portFd < 0 || fds[portIndex].revents) AcceptHosts();
    for (std::size_t i = 0; i < polled && r > 0; ++i) {
      const short revents = fds[firstClient + i].revents;
      if ((revents & POLLOUT) && !served_[i]->ended) Flush(*served_[i]);
      // Any event but POLLOUT, hang-ups included, leads to a read, which reports the data or
      // kClosed.
      if ((revents & ~POLLOUT) && !served_[i]->ended) ReadFrom(*served_[i]);
    }
    LetIdleHostsGo();
    for (const auto& c : served_) {
      if (!c->ended) SendDueReplies(*c);
    }
    // Ended clients are removed only here, after every loop over served_, so fds indices stay
    // valid within the turn.
    std::erase_if(served_, [](const std::unique_ptr<TClient>& c) { return c->ended; });
    while (served_.size() < kMaxServed && !queued_.empty()) {
      std::unique_ptr<TLink> next = std::move(queued_.front());
      queued_.pop_front();
      Serve(std::move(next));
    }
  }
  // Whatever the hosts sent last is still printed.
  for (const auto& c : served_) {
    if (!c->ended) printer_->ConnectionClosed(c->id);
  }
  served_.clear();
  queued_.clear();
}

// Starts from the port's probe limit (-1 for none) and keeps the earliest of each client's first
// due reply or idle deadline, clamped to 0..60000 ms. The +1 rounds up past truncation: a reply
// due in 250.4 ms gives 250+1 = 251, and with a 20 ms pty probe the time-out is 20.
int TServer::NextWakeMs() const {
  int timeout = port_->WaitLimitMs();
  const auto now = TClock::now();
  auto until = [&](TClock::time_point when) {
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(when - now).count() + 1;
    const int ms = static_cast<int>(std::clamp<long long>(wait, 0, 60000));
    timeout = timeout < 0 ? ms : std::min(timeout, ms);
  };
  for (const auto& c : served_) {
    if (!c->due.empty()) until(c->due.front().due);
    else if (const auto deadline = IdleDeadline(*c)) until(*deadline);
  }
  return timeout;
}

// Once anyone is queued, new hosts queue behind them even when a place is free, keeping arrival
// order.
void TServer::AcceptHosts() {
  while (std::unique_ptr<TLink> link = port_->Accept()) {
    if (served_.size() < kMaxServed && queued_.empty()) {
      Serve(std::move(link));
    } else {
      Message("conexão de " + link->Peer() + " na fila");
      queued_.push_back(std::move(link));
    }
  }
}

void TServer::Serve(std::unique_ptr<TLink> link) {
  auto client = std::make_unique<TClient>();
  client->id = nextConnection_++;
  client->link = std::move(link);
  client->lastData = TClock::now();
  Message("conexão de " + client->link->Peer());
  served_.push_back(std::move(client));
}

// One read of at most kReadPiece bytes per turn. readBuffer_ is shared by all clients because
// OnData consumes it at once.
void TServer::ReadFrom(TClient& client) {
  switch (client.link->Read(readBuffer_)) {
    case TLink::TRead::kNothing:
      return;
    case TLink::TRead::kClosed:
      End(client, "conexão encerrada");
      return;
    case TLink::TRead::kData:
      client.lastData = TClock::now();
      OnData(client, readBuffer_);
      return;
  }
}

std::optional<TServer::TClock::time_point> TServer::IdleDeadline(const TClient& client) const {
  if (options_.idleSeconds <= 0 || !client.due.empty() || !client.link->EndsWhenIdle())
    return std::nullopt;
  return client.lastData + std::chrono::seconds(options_.idleSeconds);
}

void TServer::LetIdleHostsGo() {
  const auto now = TClock::now();
  for (const auto& c : served_) {
    if (c->ended) continue;
    if (const auto deadline = IdleDeadline(*c); deadline && now >= *deadline) {
      End(*c, "conexão encerrada por inatividade (" + std::to_string(options_.idleSeconds) +
                  " s)");
    }
  }
}

// Marks the client instead of removing it, since callers run inside loops over served_. Pending
// replies are dropped and the printer finishes this connection's receipt.
void TServer::End(TClient& client, const std::string& why) {
  client.ended = true;
  client.due.clear();
  printer_->ConnectionClosed(client.id);
  Message(why);
}

// One read per turn. End of input or a hard error stops watching the descriptor but keeps serving.
// Partial lines wait in controlBuffer_, so "estado ok" split over two reads runs once.
void TServer::DrainControl() {
  char buf[4096];
  const ssize_t n = ::read(controlFd_, buf, sizeof buf);
  if (n <= 0) {
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    controlFd_ = -1;  // end of input: keep serving
    return;
  }
  controlBuffer_.append(buf, static_cast<std::size_t>(n));
  std::size_t nl;
  while ((nl = controlBuffer_.find('\n')) != std::string::npos) {
    const std::string line = controlBuffer_.substr(0, nl);
    controlBuffer_.erase(0, nl + 1);
    Execute(line);
    if (stop_.load()) return;
  }
}

void TServer::Execute(const std::string& line) {
  const TControlCommand c = ParseControlCommand(line);
  switch (c.kind) {
    case TControlCommand::Kind::kNone:
      break;
    case TControlCommand::Kind::kEstado:
      printer_->SetConditions(c.conditions);
      Message("estado: " + FormatConditions(c.conditions));
      break;
    case TControlCommand::Kind::kModo:
      printer_->SetMode(c.mode);
      Message("modo: " + Describe(c.mode));
      break;
    case TControlCommand::Kind::kSair:
      Message("encerrando");
      stop_.store(true);
      break;
    case TControlCommand::Kind::kInvalid:
      Error(c.error);
      break;
  }
}

// Each reply is due at arrival time plus its delay, so delay 0 goes out through the SendDueReplies
// call below.
void TServer::OnData(TClient& client, std::string_view bytes) {
  const auto now = TClock::now();
  for (TVirtualPrinter::TReply& reply : printer_->Receive(bytes, client.id)) {
    client.due.push_back({now + std::chrono::milliseconds(reply.delayMs), std::move(reply.bytes)});
  }
  // In this mode the link drops right after the bytes are taken. A pseudo-terminal comes back
  // under a new name, which is announced.
  if (printer_->ShouldHangUp(client.id)) {
    Message("conexão derrubada (modo desligar)");
    const std::string before = port_->Name();
    client.link->HangUp();
    End(client, "conexão encerrada");
    if (port_->Name() != before) Message("porta: " + port_->Name());
    return;
  }
  SendDueReplies(client);
}

// Replies move to the outbox in order while it stays within kMaxOutbox. A reply that would
// overflow is dropped, with one warning until the outbox empties. With 60 KiB unread, a 5 KiB
// reply is dropped but a later 3 KiB reply fits.
void TServer::SendDueReplies(TClient& client) {
  const auto now = TClock::now();
  while (!client.due.empty() && client.due.front().due <= now) {
    const std::string& bytes = client.due.front().bytes;
    if (client.outbox.size() + bytes.size() <= kMaxOutbox) {
      client.outbox += bytes;
    } else if (!client.outboxFull) {
      client.outboxFull = true;
      Message("respostas descartadas: " + client.link->Peer() + " não lê o que a impressora responde");
    }
    client.due.pop_front();
  }
  Flush(client);
}

void TServer::Flush(TClient& client) {
  if (client.outbox.empty()) return;
  client.outbox.erase(0, client.link->Write(client.outbox));
  if (client.outbox.empty()) client.outboxFull = false;
}

// Numbered here, so numbers run across all connections in finishing order. Without a folder, each
// transcript line becomes one message.
void TServer::OnReceipt(receipt::TReceipt receipt) {
  receipt.number = nextReceipt_++;
  std::string path;
  if (writer_) {
    try {
      path = writer_->Write(receipt);
      Message("recibo " + std::to_string(receipt.number) + ": " + path);
    } catch (const std::exception& e) {
      Error(e.what());
    }
  } else {
    Message("--- recibo " + std::to_string(receipt.number) + " ---");
    const std::string text = receipt::TranscriptText(receipt);
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t nl = text.find('\n', start);
      Message(text.substr(start, nl - start));
      start = nl + 1;
    }
    Message("--- fim do recibo " + std::to_string(receipt.number) + " ---");
  }
  // The path is empty without a folder or when the write failed.
  if (onReceipt_) onReceipt_(receipt, path);
}

}  // namespace dovra::emulator
