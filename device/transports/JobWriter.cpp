/*
 * Sends a print job to an open non-blocking descriptor: WriteJob cuts the job into pieces with
 * pauses, Write loops until each piece is taken and uses poll to wait while the device refuses,
 * and Finish waits for the device to take the last bytes. The sent_ and refusal counts last for
 * the whole job, so every error message names how much of the job got through.
 */
#include "JobWriter.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <thread>

#include "../DovraDeviceInternal.h"
#include <dovrapos/device/DovraDevice.h>
#include <dovrapos/util/FileDescriptor.h>

namespace dovra {

namespace {

using Clock = std::chrono::steady_clock;

// write(2) that reports a reader gone from a FIFO as EPIPE without the SIGPIPE that would end
// the program.
ssize_t WriteWithoutSigpipe(int fd, const char* data, std::size_t size) {
  // SIGPIPE is blocked only around this one write, so a FIFO whose reader is gone gives EPIPE here
  // instead of the signal's default action.
  sigset_t pipeSignal, previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  const ssize_t n = ::write(fd, data, size);
  const int err = errno;
  if (n < 0 && err == EPIPE) {
    const timespec now{0, 0};
    ::sigtimedwait(&pipeSignal, nullptr, &now);  // takes the signal this write raised
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  // sigtimedwait can set errno on its own, so the write's errno is put back for the caller.
  errno = err;
  return n;
}

}  // namespace

TJobWriter::TJobWriter(TDovraDevice& device, int fd, std::size_t total, int stallMs,
                       std::function<void(int err)> regularFileError)
    : device_(device),
      fd_(fd),
      total_(total),
      stallMs_(stallMs),
      regularFileError_(std::move(regularFileError)) {
  // A descriptor that fstat cannot examine counts as a regular file: its write errors go to the
  // callback, and Finish does not wait.
  struct stat st {};
  isDevice_ = ::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode);
}

void TJobWriter::WriteJob(std::string_view data) {
  const std::size_t piece = device_detail::PieceSize(device_.SendBytesCount(), data.size());
  const int pause = device_detail::SendPauseMs(device_.SendBytesInterval());
  // The pause follows every piece, the last one too, and only then does Finish wait.
  for (std::size_t at = 0; at < data.size(); at += piece) {
    Write(data.substr(at, piece));
    if (pause > 0) device_.Pause(pause);
  }
  Finish();
}

void TJobWriter::Write(std::string_view data) {
  auto lastProgress = Clock::now();
  while (!data.empty()) {
    const ssize_t n = WriteWithoutSigpipe(fd_, data.data(), data.size());
    if (n > 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
      sent_ += static_cast<std::size_t>(n);
      lastProgress = Clock::now();
      refusals_ = 0;
      continue;
    }
    // A write that returns 0 is handled like EAGAIN, since the device took nothing.
    const int err = n < 0 ? errno : EAGAIN;
    if (err == EINTR) continue;
    if (err == EAGAIN || err == EWOULDBLOCK) {
      // A refusal does not reset lastProgress, so the stall time-out counts from the last byte
      // taken, not from the start of this wait.
      WaitUntilWritable(lastProgress);
      // Some drivers (the parallel port's) have no poll and always say "ready": a device
      // that keeps refusing is asked again after a growing pause, not in a busy loop.
      if (++refusals_ > 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(refusals_, 20)));
      // The second refusal in a row sleeps 2 ms, the third 3 ms, and from the twentieth on 20 ms;
      // refusals_ is reset only by a write that takes bytes, even across pieces.
      continue;
    }
    // For a regular file the callback reports the error first; if it returns, the device messages
    // below follow.
    if (!isDevice_ && regularFileError_) regularFileError_(err);
    if (err == ENOSPC) Raise("está sem papel", ErrorCategory::kOutOfPaper, err);
    Raise("não está aceitando dados (" + SystemReason(err) + ")", ErrorCategory::kNotAcceptingData,
          err);
  }
}

void TJobWriter::Finish() {
  // The wait starts from now, so it gets the full stall time; an empty job or a regular file skips
  // it.
  if (isDevice_ && sent_ > 0) WaitUntilWritable(Clock::now());
}

void TJobWriter::WaitUntilWritable(Clock::time_point lastProgress) {
  for (;;) {
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastProgress);
    // Example: with a 3000 ms stall time-out and 1200 ms since the last progress, poll waits at
    // most 1800 ms; a poll that times out loops back, finds no time left and raises.
    const long long left = stallMs_ - waited.count();
    if (left <= 0)
      Raise("não está aceitando dados (desligada, sem papel ou com a tampa aberta)",
            ErrorCategory::kNotAcceptingData, 0);
    pollfd p{fd_, POLLOUT, 0};
    const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
    if (r > 0 || (r < 0 && errno != EINTR)) return;  // the next write tells what it was
  }
}

void TJobWriter::Raise(const std::string& what, ErrorCategory category, int err) const {
  // The message carries sent_ and total_, for example "... 512 de 2048 bytes enviados".
  device_.Log().Raise(EDovraDeviceException("A impressora em " + device_.Porta() + " " + what +
                                                ": " + std::to_string(sent_) + " de " +
                                                std::to_string(total_) + " bytes enviados",
                                            category, err));
}

}  // namespace dovra
