/*
 * Runs queued work one job at a time on a background thread and sends each continuation back
 * through postToUi_. mutex_ guards jobs_ and stopping_, which Run, Loop and the destructor share,
 * while pending_ changes only in Run and Finish. The shared alive_ flag outlives the runner, so a
 * continuation posted before destruction finds it false and skips Finish instead of touching a
 * destroyed runner.
 */
#include "app/core/JobRunner.h"

#include <utility>

namespace dovra {

TJobRunner::TJobRunner(TPostToUi postToUi, std::function<void(bool)> busyChanged)
    : postToUi_(std::move(postToUi)), busyChanged_(std::move(busyChanged)) {
  thread_ = std::thread([this] { Loop(); });
}

TJobRunner::~TJobRunner() {
  *alive_ = false;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  thread_.join();
}

void TJobRunner::Run(std::function<void()> work, Done done) {
  // Post-increment: busyChanged_(true) fires only on the step from 0 to 1; with 2 pending, another
  // Run just makes it 3.
  if (pending_++ == 0 && busyChanged_) busyChanged_(true);
  {
    const std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(work), std::move(done)});
  }
  wake_.notify_one();
}

void TJobRunner::Loop() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Checked before the queue, so on stop any jobs left are dropped, not run.
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    std::exception_ptr error;
    try {
      job.work();
    } catch (...) {
      error = std::current_exception();
    }
    // alive captures a copy of the shared_ptr, so the flag can still be read after the runner is
    // destroyed.
    postToUi_([this, alive = alive_, done = std::move(job.done), error] {
      if (*alive) Finish(done, error);
    });
  }
}

void TJobRunner::Finish(const Done& done, std::exception_ptr error) {
  // Counted down only after the continuation, which may give the next job of a chain.
  struct CountDown {
    TJobRunner& runner;
    ~CountDown() {
      // Counts down in a destructor, so this runs even when done throws, and only after done, so a
      // Run inside done has already lifted pending_ to 2 and busy never turns false between
      // chained jobs.
      if (--runner.pending_ == 0 && runner.busyChanged_) runner.busyChanged_(false);
    }
  } countDown{*this};
  if (done) done(error);
}

}  // namespace dovra
