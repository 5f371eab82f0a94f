// The print spooler as the configurator asks it. On the user interface thread the printer
// list is the spooler's last answer, so that typing a port name never waits for the spooler;
// on every other thread (opening ports, printing, looking for ports) each question goes to
// the spooler and its answer is kept for the user interface thread. The spooler is asked one
// thing at a time.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <dovrapos/device/PrintSpooler.h>

namespace dovra {

class TSpoolerCache : public IPrintSpooler {
 public:
  // Made on the user interface thread.
  explicit TSpoolerCache(std::shared_ptr<IPrintSpooler> spooler);

  std::vector<std::string> PrinterNames() override;
  // Why the last list asked for could not be read.
  std::optional<EDovraDeviceException> ListFailure() override;
  int DefaultPrinterIndex() override;
  void SubmitRawDocument(const std::string& printer, const std::string& documentName,
                         const std::string& data) override;

  // Asks the spooler for its printers now (not on the user interface thread). True when the
  // answer differs from the one kept before.
  bool Refresh();

 private:
  bool OnUiThread() const { return std::this_thread::get_id() == uiThread_; }
  std::vector<std::string> Ask();

  std::shared_ptr<IPrintSpooler> spooler_;
  const std::thread::id uiThread_;
  std::mutex askMutex_;  // one call to the spooler at a time
  std::mutex keptMutex_;
  std::vector<std::string> names_;
  std::optional<EDovraDeviceException> failure_;
  int defaultIndex_ = -1;
};

}  // namespace dovra
