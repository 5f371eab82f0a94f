// The service's one printer, used by the worker and by the status requests in turn, with what
// the last contact with it showed.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <dovrapos/service/PrinterLink.h>

namespace dovra::service {

struct TContact {
  bool reachable = false;
  std::string mensagem;  // why it was not, or what keeps it from printing
  std::chrono::steady_clock::time_point when;
};

class TSharedPrinter {
 public:
  explicit TSharedPrinter(std::unique_ptr<TPrinterLink> link);

  // Prints one job. With `checkFirst`, a status read comes before (where the port can answer)
  // and a printer that says it cannot print raises EPrinterNotReady with the reason. After any
  // other failure a status read, where the port answers, adds the reason to the message.
  void Print(const std::string& texto, int copias, bool checkFirst);

  // Waits at most `patience` for the printer; nothing when it stayed busy that long.
  std::optional<TDovraPosStatusSet> ReadStatus(std::chrono::milliseconds patience);
  std::optional<std::string> ReadInfo(std::chrono::milliseconds patience);

  // What the last contact showed; nothing before the first, or when the port cannot answer and
  // nothing was printed yet.
  std::optional<TContact> LastContact() const;
  std::string Porta() const;
  TPrinterLink& Link() { return *link_; }

 private:
  void Record(bool reachable, std::string mensagem);

  std::unique_ptr<TPrinterLink> link_;
  std::timed_mutex use_;
  mutable std::mutex contactMutex_;
  std::optional<TContact> contact_;
};

}  // namespace dovra::service
