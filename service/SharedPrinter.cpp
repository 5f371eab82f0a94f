#include <dovrapos/service/SharedPrinter.h>

#include <dovrapos/service/Failures.h>

namespace dovra::service {

namespace {

// A status that tells nothing about the printer.
bool SaysNothing(TDovraPosStatusSet status) {
  return status.Contains(stNaoSerial) || status.Contains(stErroLeitura);
}

}  // namespace

TSharedPrinter::TSharedPrinter(std::unique_ptr<TPrinterLink> link) : link_(std::move(link)) {}

void TSharedPrinter::Print(const std::string& texto, int copias, bool checkFirst) {
  std::lock_guard lock(use_);
  try {
    if (checkFirst) {
      const TDovraPosStatusSet status = link_->ReadStatus();
      if (const std::optional<std::string> reason = NotReadyReason(status)) {
        throw EPrinterNotReady(*reason);
      }
    }
    link_->Print(texto, copias);
  } catch (const EPrinterNotReady& e) {
    Record(true, e.what());
    throw;
  } catch (const std::exception& e) {
    std::optional<std::string> reason;
    if (ClassifyFailure(e) == TFailureKind::Transient) {
      try {
        reason = NotReadyReason(link_->ReadStatus());
      } catch (const std::exception&) {
      }
    }
    Record(false, e.what());
    if (reason) throw EPrinterNotReady(*reason + " (" + e.what() + ")");
    throw;
  }
  Record(true, "");
}

std::optional<TDovraPosStatusSet> TSharedPrinter::ReadStatus(std::chrono::milliseconds patience) {
  std::unique_lock lock(use_, patience);
  if (!lock.owns_lock()) return std::nullopt;
  TDovraPosStatusSet status;
  try {
    status = link_->ReadStatus();
  } catch (const std::exception& e) {
    Record(false, e.what());
    throw;
  }
  if (status.Contains(stErroLeitura)) {
    Record(false, "A impressora não respondeu à leitura de status");
  } else if (!SaysNothing(status)) {
    Record(true, NotReadyReason(status).value_or(""));
  }
  return status;
}

std::optional<std::string> TSharedPrinter::ReadInfo(std::chrono::milliseconds patience) {
  std::unique_lock lock(use_, patience);
  if (!lock.owns_lock()) return std::nullopt;
  return link_->ReadInfo();
}

std::optional<TContact> TSharedPrinter::LastContact() const {
  std::lock_guard lock(contactMutex_);
  return contact_;
}

std::string TSharedPrinter::Porta() const { return link_->Porta(); }

void TSharedPrinter::Record(bool reachable, std::string mensagem) {
  std::lock_guard lock(contactMutex_);
  contact_ = TContact{reachable, std::move(mensagem), std::chrono::steady_clock::now()};
}

}  // namespace dovra::service
