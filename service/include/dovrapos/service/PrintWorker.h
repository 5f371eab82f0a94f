// Prints the queue's jobs in order on one printer, in a thread of its own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <dovrapos/service/Failures.h>
#include <dovrapos/service/JobStore.h>
#include <dovrapos/service/SharedPrinter.h>

namespace dovra::service {

using TLogLine = std::function<void(const std::string& line)>;

// The job with the lowest id that is waiting is always the next one: a job being retried holds
// back the ones after it, so receipts come out in the order they were posted. A job counts as
// printed only after the printer took it whole; a job being sent when the process dies is sent
// again at the next start.
class TPrintWorker {
 public:
  // A status read comes before a job unless one said "ready" less than this long ago.
  static constexpr std::chrono::milliseconds kStatusStaysFresh{500};

  TPrintWorker(TJobStore& store, TSharedPrinter& printer, TRetryPolicy policy, TLogLine log);
  ~TPrintWorker();
  TPrintWorker(const TPrintWorker&) = delete;
  TPrintWorker& operator=(const TPrintWorker&) = delete;

  void Start();
  // A job was added: look at the queue now.
  void Wake();
  // Lets the job being printed finish, then returns; jobs not started stay queued.
  void Stop();

  // The job being sent to the printer now.
  std::optional<TJobId> Current() const;

 private:
  void Loop();
  // Waits until `until` (or for a Wake without one); false once Stop was called.
  bool Pause(std::optional<std::chrono::steady_clock::time_point> until);
  void TryOnce(const TJob& job);

  TJobStore& store_;
  TSharedPrinter& printer_;
  TRetryPolicy policy_;
  TLogLine log_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool woken_ = false;
  std::optional<TJobId> current_;
  std::thread thread_;

  // Worker thread only.
  TJobId retryJob_ = 0;
  std::chrono::steady_clock::time_point retryAt_{};
  std::chrono::steady_clock::time_point readyCheckedAt_{};
  bool lastTryFailed_ = true;
};

}  // namespace dovra::service
