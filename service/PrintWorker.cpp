/*
 * Prints the queued jobs one at a time on its own thread. Loop asks the store for the oldest
 * waiting job and hands it to TryOnce. It sleeps in Pause when the queue is empty, when the store
 * fails, or while the same job is still inside its retry pause. TryOnce prints through the shared
 * printer and then records the job in the store as printed, retry or failed; for a retry it keeps
 * the job's id and due time in retryJob_ and retryAt_. mutex_ guards woken_, stopping_ and
 * current_, which Wake, Stop and Current touch from other threads.
 */
#include <dovrapos/service/PrintWorker.h>

namespace dovra::service {

namespace {

// A store that fails (disk full) is tried again after this pause.
constexpr std::chrono::seconds kStoreRetry{1};

std::string JobName(TJobId id) { return "impressão " + std::to_string(id); }

}  // namespace

TPrintWorker::TPrintWorker(TJobStore& store, TSharedPrinter& printer, TRetryPolicy policy,
                           TLogLine log)
    : store_(store), printer_(printer), policy_(policy), log_(std::move(log)) {}

TPrintWorker::~TPrintWorker() { Stop(); }

void TPrintWorker::Start() {
  if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
}

void TPrintWorker::Wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  wake_.notify_all();
}

void TPrintWorker::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::optional<TJobId> TPrintWorker::Current() const {
  std::lock_guard lock(mutex_);
  return current_;
}

// Returns false once Stop was called. With a deadline only stopping_ ends the wait early; without
// one, either Wake or Stop ends it. woken_ is cleared on return, and Loop reads the store again
// right after, so a wake used up here loses no job.
bool TPrintWorker::Pause(std::optional<std::chrono::steady_clock::time_point> until) {
  std::unique_lock lock(mutex_);
  const auto done = [&] { return stopping_ || woken_; };
  if (until) {
    // A new job does not cut a retry's pause short: only the clock or Stop ends it.
    wake_.wait_until(lock, *until, [&] { return stopping_; });
  } else {
    wake_.wait(lock, done);
  }
  woken_ = false;
  return !stopping_;
}

void TPrintWorker::Loop() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      // Cleared before the store is read, so a Wake that comes after the read, for a job added
      // meanwhile, still ends the next untimed Pause.
      woken_ = false;
    }
    std::optional<TJob> job;
    try {
      job = store_.NextWaiting();
    } catch (const std::exception& e) {
      log_(std::string("erro ao ler a fila: ") + e.what());
      if (!Pause(std::chrono::steady_clock::now() + kStoreRetry)) return;
      continue;
    }
    if (!job) {
      if (!Pause(std::nullopt)) return;
      continue;
    }
    // The retried job stays the lowest waiting id, so until retryAt_ passes, later jobs wait
    // behind it.
    if (job->id == retryJob_ && std::chrono::steady_clock::now() < retryAt_) {
      if (!Pause(retryAt_)) return;
      continue;
    }
    TryOnce(*job);
  }
}

void TPrintWorker::TryOnce(const TJob& job) {
  {
    std::lock_guard lock(mutex_);
    current_ = job.id;
  }
  // tentativas counts the tries already stored, so a job's first try is numbered 1.
  const int tries = job.tentativas + 1;
  const auto now = std::chrono::steady_clock::now();
  // The status is read before printing after a failed try, or when the last good check is at least
  // kStatusStaysFresh old; otherwise Print goes straight to the link.
  const bool checkFirst = lastTryFailed_ || now - readyCheckedAt_ >= kStatusStaysFresh;
  std::optional<std::string> failure;
  bool transient = false;
  try {
    printer_.Print(job.texto, job.copias, checkFirst);
    if (checkFirst) readyCheckedAt_ = now;
  } catch (const std::exception& e) {
    failure = e.what();
    transient = ClassifyFailure(e) == TFailureKind::Transient;
  }
  lastTryFailed_ = failure.has_value();

  try {
    if (!failure) {
      store_.MarkPrinted(job.id, tries);
      log_(JobName(job.id) + ": impressa (tentativa " + std::to_string(tries) + ")");
    } else if (transient && tries < policy_.maxTries) {
      store_.MarkRetry(job.id, tries, *failure);
      const auto wait = policy_.WaitAfter(tries);
      retryJob_ = job.id;
      retryAt_ = std::chrono::steady_clock::now() + wait;
      log_(JobName(job.id) + ": tentativa " + std::to_string(tries) + " falhou (" + *failure +
           "); nova tentativa em " + std::to_string(wait.count()) + " ms");
    } else {
      store_.MarkFailed(job.id, tries, *failure);
      log_(JobName(job.id) + ": erro após " + std::to_string(tries) + " tentativa(s): " + *failure);
    }
  } catch (const std::exception& e) {
    // The outcome is not on disk: the job is still waiting and goes again after a pause
    // (a printed one may then print twice, never be lost).
    log_(JobName(job.id) + ": não foi possível registrar o resultado na fila: " + e.what());
    retryJob_ = job.id;
    retryAt_ = std::chrono::steady_clock::now() + kStoreRetry;
  }
  std::lock_guard lock(mutex_);
  current_.reset();
}

}  // namespace dovra::service
