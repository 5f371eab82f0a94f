/*
 * Serializes all use of one printer link behind use_, and keeps the outcome of the last contact in
 * contact_. contact_ has its own mutex, so LastContact never waits for a print in progress. Print
 * can check the status first. When a transient print error happens, it reads the status to turn
 * the error into a not-ready error that keeps the original message. ReadStatus and ReadInfo return
 * nullopt if the link stays busy longer than patience.
 */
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
      // A not-ready status is thrown as the error itself, so the handler below records the printer
      // as reachable.
      if (std::optional<EPrinterNotReady> notReady = NotReady(link_->ReadStatus())) throw *notReady;
    }
    link_->Print(texto, copias);
  } catch (const EPrinterNotReady& e) {
    Record(true, e.what());
    throw;
  } catch (const std::exception& e) {
    std::optional<EPrinterNotReady> why;
    if (ClassifyFailure(e) == TFailureKind::Transient) {
      try {
        // A failing status read here is ignored, and the original error is then rethrown.
        why = NotReady(link_->ReadStatus());
      } catch (const std::exception&) {
      }
    }
    Record(false, e.what());
    if (why) throw EPrinterNotReady(std::string(why->what()) + " (" + e.what() + ")", why->Category());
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
    const std::optional<EPrinterNotReady> notReady = NotReady(status);
    Record(true, notReady ? notReady->what() : "");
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
