// Blocking work away from the user interface thread: one background thread takes the jobs in
// the order they were given, one at a time, and each job's continuation runs back on the user
// interface thread with the error the work raised, if any.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace dovra {

// Hands a function to the user interface thread, which runs it later; functions handed over
// run in the order they were given.
using TPostToUi = std::function<void(std::function<void()>)>;

class TJobRunner {
 public:
  using Done = std::function<void(std::exception_ptr error)>;

  // `busyChanged` (may be empty) runs on the user interface thread when the first job is
  // given while none is pending (true) and after the last pending continuation (false).
  TJobRunner(TPostToUi postToUi, std::function<void(bool busy)> busyChanged = {});
  // Waits for the job under way; jobs not yet started are dropped and no continuation runs
  // any more.
  ~TJobRunner();
  TJobRunner(const TJobRunner&) = delete;
  TJobRunner& operator=(const TJobRunner&) = delete;

  // User interface thread. `work` runs on the background thread, then `done` on the user
  // interface thread with the exception `work` raised (null when none). A job given from a
  // continuation keeps the runner pending without a break, so a chain of jobs is busy from
  // its first job to its last continuation.
  void Run(std::function<void()> work, Done done);

  // User interface thread: jobs given whose continuation has not finished.
  int Pending() const { return pending_; }

 private:
  struct Job {
    std::function<void()> work;
    Done done;
  };

  void Loop();
  void Finish(const Done& done, std::exception_ptr error);

  TPostToUi postToUi_;
  std::function<void(bool)> busyChanged_;
  int pending_ = 0;
  // Cleared on destruction; continuations already handed to the user interface thread check it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace dovra
