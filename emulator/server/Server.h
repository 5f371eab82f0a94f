#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "emulator/server/Port.h"
#include "emulator/server/VirtualPrinter.h"
#include "emulator/transcript/TranscriptWriter.h"

namespace dovra::emulator {

struct TServerOptions {
  TPrinterConfig printer;
  bool pty = false;
  std::string host = "127.0.0.1";
  std::string port = "9100";
  // Folder of the transcripts; empty = transcripts go to the message lines.
  std::string outputDir;
  // A TCP host that sends nothing for this long is let go (its receipt is finished); 0 = never.
  int idleSeconds = 300;
};

// The virtual printer on its port: one poll loop on one thread, serving up to kMaxServed hosts
// at once (each with a command stream of its own) and queueing the others in the order they
// came, answering queries (late ones when their time comes), writing each finished receipt,
// and obeying control commands. No host is turned away and none can hold the others up: each
// turn reads at most one piece from each host, and a silent TCP host is let go after the idle
// time-out.
class TServer {
 public:
  using TLineHandler = std::function<void(const std::string&)>;
  using TReceiptHandler = std::function<void(const receipt::TReceipt&, const std::string& path)>;

  static constexpr std::size_t kMaxServed = 32;

  // `onMessage` receives the informational lines, `onError` the complaints (Portuguese).
  TServer(TServerOptions options, TLineHandler onMessage, TLineHandler onError = {});
  ~TServer();
  TServer(const TServer&) = delete;
  TServer& operator=(const TServer&) = delete;

  // Opens the port and returns its name ("TCP:127.0.0.1:9100", "/dev/pts/7"). Raises
  // std::runtime_error with a Portuguese message.
  std::string Open();
  std::string PortName() const;
  // Every finished receipt (with the transcript's path, empty without an output folder), on
  // the server's thread.
  void SetOnReceipt(TReceiptHandler handler) { onReceipt_ = std::move(handler); }
  // Control commands are read from `fd` (standard input) while running; its end is not an
  // order to stop.
  void SetControlFd(int fd) { controlFd_ = fd; }

  // Serves until a stop is requested. Call after Open(). What the hosts sent so far is still
  // printed when it stops.
  void Run();
  // From any thread, and from a signal handler.
  void RequestStop();
  // A control command line, from any thread.
  void Post(std::string line);

 private:
  using TClock = std::chrono::steady_clock;
  struct TDueReply {
    TClock::time_point due;
    std::string bytes;
  };
  struct TClient {
    TVirtualPrinter::TConnectionId id = 0;
    std::unique_ptr<TLink> link;
    std::deque<TDueReply> due;
    std::string outbox;  // replies due, not yet taken by the host
    bool outboxFull = false;
    TClock::time_point lastData;
    bool ended = false;
  };
  // Replies a host leaves unread beyond this are dropped: the printer never waits for a host.
  static constexpr std::size_t kMaxOutbox = 64 * 1024;

  // The poll time-out: the next due reply, idle deadline or port probe.
  int NextWakeMs() const;
  void AcceptHosts();
  void Serve(std::unique_ptr<TLink> link);
  void ReadFrom(TClient& client);
  void OnData(TClient& client, std::string_view bytes);
  void End(TClient& client, const std::string& why);
  // When a silent host is let go; none while replies are due to it, for a link that stays when
  // idle, or without an idle time-out.
  std::optional<TClock::time_point> IdleDeadline(const TClient& client) const;
  void LetIdleHostsGo();
  void SendDueReplies(TClient& client);
  void Flush(TClient& client);
  void Execute(const std::string& line);
  void OnReceipt(receipt::TReceipt receipt);
  void DrainControl();
  void Message(const std::string& line) const;
  void Error(const std::string& line) const;

  TServerOptions options_;
  TLineHandler onMessage_;
  TLineHandler onError_;
  TReceiptHandler onReceipt_;
  std::unique_ptr<TTranscriptWriter> writer_;
  int nextReceipt_ = 1;
  std::unique_ptr<TVirtualPrinter> printer_;
  std::unique_ptr<TPort> port_;
  std::vector<std::unique_ptr<TClient>> served_;
  std::deque<std::unique_ptr<TLink>> queued_;
  TVirtualPrinter::TConnectionId nextConnection_ = 1;
  std::string readBuffer_;

  int controlFd_ = -1;
  std::string controlBuffer_;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::atomic<bool> stop_{false};
  std::mutex postedMutex_;
  std::vector<std::string> posted_;
};

}  // namespace dovra::emulator
