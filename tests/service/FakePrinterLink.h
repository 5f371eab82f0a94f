// A printer for the service's tests: records what it prints, fails or stalls as a test says,
// and answers the status the test sets. The test keeps the state; the service owns the link.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <dovrapos/device/DovraDeviceTypes.h>
#include <dovrapos/service/PrinterLink.h>

namespace dovra::service::test {

struct TFakePrinterState {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> printed;  // one entry per job, copies included ("texto x2")
  int attempts = 0;
  int statusReads = 0;
  TDovraPosStatusSet status;
  std::string info = "Fabricante=EPSON\r\nModelo=TM-T20\r\n";
  // Runs before each print with the text; throws to fail the print, may block to stall it.
  std::function<void(const std::string& texto)> beforePrint;

  std::vector<std::string> Printed() {
    std::lock_guard lock(mutex);
    return printed;
  }
  // Waits (at most `limit`) until `done` holds under the lock.
  bool WaitFor(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, limit, done);
  }
};

class TFakePrinterLink : public TPrinterLink {
 public:
  explicit TFakePrinterLink(std::shared_ptr<TFakePrinterState> state) : state_(std::move(state)) {}

  void Print(const std::string& texto, int copias) override {
    std::function<void(const std::string&)> before;
    {
      std::lock_guard lock(state_->mutex);
      ++state_->attempts;
      before = state_->beforePrint;
    }
    state_->changed.notify_all();
    if (before) before(texto);
    {
      std::lock_guard lock(state_->mutex);
      state_->printed.push_back(copias == 1 ? texto : texto + " x" + std::to_string(copias));
    }
    state_->changed.notify_all();
  }

  TDovraPosStatusSet ReadStatus() override {
    TDovraPosStatusSet status;
    {
      std::lock_guard lock(state_->mutex);
      ++state_->statusReads;
      status = state_->status;
    }
    state_->changed.notify_all();
    return status;
  }

  std::string ReadInfo() override {
    std::lock_guard lock(state_->mutex);
    return state_->info;
  }

  std::vector<TTagHelp> Tags() override {
    return {{"<n>", true, "Negrito"}, {"</corte_total>", false, "Corta o papel"}};
  }

  std::string Porta() const override { return "TCP:falsa:9100"; }

 private:
  std::shared_ptr<TFakePrinterState> state_;
};

// A port error as the device raises it: the kind of failure the service retries.
inline void FailAsUnreachable(const std::string&) {
  throw EDovraDeviceException("Porta TCP:falsa:9100 não acessível",
                              ErrorCategory::kRefusedOrUnreachable);
}

}  // namespace dovra::service::test
