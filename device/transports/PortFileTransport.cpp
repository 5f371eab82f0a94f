#include "PortFileTransport.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <optional>
#include <thread>

#include "../DovraDeviceInternal.h"
#include <dovrapos/device/DovraDevice.h>
#include <dovrapos/util/FileDescriptor.h>

namespace dovra {

std::string TPortFileTransport::NodePath() const { return Device().GetPrinterFileName(); }

using namespace device_detail;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultStallMs = 3000;

// write(2) that reports a reader gone from a FIFO as EPIPE without the SIGPIPE that would end
// the program.
ssize_t WriteWithoutSigpipe(int fd, const char* data, std::size_t size) {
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
  errno = err;
  return n;
}

// Writes a job to an open port file, waiting with poll whenever it takes no more.
class TJobWriter {
 public:
  TJobWriter(TDovraDevice& device, OutputFile& file, std::size_t total, int stallMs)
      : device_(device), file_(file), total_(total), stallMs_(stallMs) {
    struct stat st {};
    isDevice_ = ::fstat(file.Descriptor(), &st) == 0 && !S_ISREG(st.st_mode);
  }

  void Write(std::string_view data) {
    auto lastProgress = Clock::now();
    while (!data.empty()) {
      const ssize_t n = WriteWithoutSigpipe(file_.Descriptor(), data.data(), data.size());
      if (n > 0) {
        data.remove_prefix(static_cast<std::size_t>(n));
        sent_ += static_cast<std::size_t>(n);
        lastProgress = Clock::now();
        refusals_ = 0;
        continue;
      }
      const int err = n < 0 ? errno : EAGAIN;
      if (err == EINTR) continue;
      if (err == EAGAIN || err == EWOULDBLOCK) {
        WaitUntilWritable(lastProgress);
        // Some drivers (the parallel port's) have no poll and always say "ready": a device
        // that keeps refusing is asked again after a growing pause, not in a busy loop.
        if (++refusals_ > 1)
          std::this_thread::sleep_for(std::chrono::milliseconds(std::min(refusals_, 20)));
        continue;
      }
      if (!isDevice_) file_.RaiseWriteError(err);
      if (err == ENOSPC) Raise("está sem papel", ErrorCategory::kOutOfPaper, err);
      Raise("não está aceitando dados (" + SystemReason(err) + ")",
            ErrorCategory::kNotAcceptingData, err);
    }
  }

 private:
  void WaitUntilWritable(Clock::time_point lastProgress) {
    for (;;) {
      const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() -
                                                                                lastProgress);
      const long long left = stallMs_ - waited.count();
      if (left <= 0)
        Raise("não está aceitando dados (desligada, sem papel ou com a tampa aberta)",
              ErrorCategory::kNotAcceptingData, 0);
      pollfd p{file_.Descriptor(), POLLOUT, 0};
      const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
      if (r > 0 || (r < 0 && errno != EINTR)) return;  // the next write tells what it was
    }
  }

  [[noreturn]] void Raise(const std::string& what, ErrorCategory category, int err) const {
    device_.Log().Raise(EDovraDeviceException(
        "A impressora em " + device_.Porta() + " " + what + ": " + std::to_string(sent_) +
            " de " + std::to_string(total_) + " bytes enviados",
        category, err));
  }

  TDovraDevice& device_;
  OutputFile& file_;
  std::size_t total_;
  int stallMs_;
  bool isDevice_ = false;
  std::size_t sent_ = 0;
  int refusals_ = 0;  // writes in a row that took nothing
};

}  // namespace

void TPortFileTransport::Write(std::string_view data) { Send(data, false); }

void TPortFileTransport::TestWrite() {
  try {
    Send({}, true);
  } catch (const EDovraDeviceException&) {
    throw;
  } catch (const std::exception& e) {
    Device().Log().Raise(EDovraDeviceException(ErrorClassName(e) + ": " + e.what(), CategoryOf(e)));
  }
}

int TPortFileTransport::StallTimeoutMs() const {
  const int seconds = Device().TimeOut();
  return seconds > 0 ? SecondsToMs(seconds) : kDefaultStallMs;
}

void TPortFileTransport::Send(std::string_view data, bool activating) {
  TDovraDevice& device = Device();
  const TDeviceLog& log = device.Log();
  if (log.On()) log.Line("EnviaStringArquivo(" + std::string(data) + ")", true);
  const std::size_t piece = PieceSize(device.SendBytesCount(), data.size());
  const int pause = SendPauseMs(device.SendBytesInterval());
  const std::string fileName = device.GetPrinterFileName();

  bool appending = false;
  const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK |
                    OpenFlags(fileName, activating, appending);
  std::optional<OutputFile> file;
  try {
    file.emplace(fileName, flags, appending);
  } catch (const EFileError& e) {
    if (activating) log.Raise(EDovraDeviceException(OpenFailureMessage(e), e.Category()));
    throw;
  }
  TJobWriter writer(device, *file, data.size(), StallTimeoutMs());
  for (std::size_t at = 0; at < data.size(); at += piece) {
    writer.Write(data.substr(at, piece));
    if (pause > 0) device.Pause(pause);
  }
  file->Close();
}

}  // namespace dovra
