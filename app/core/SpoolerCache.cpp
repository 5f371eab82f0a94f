/*
 * Wraps a spooler so that user interface thread reads return kept answers while other threads go
 * to the spooler. askMutex_ serializes spooler calls and is always taken before keptMutex_, which
 * guards names_, failure_ and defaultIndex_. Refresh compares a fresh answer with the list kept
 * before it.
 */
#include "app/core/SpoolerCache.h"

#include <utility>

namespace dovra {

TSpoolerCache::TSpoolerCache(std::shared_ptr<IPrintSpooler> spooler)
    : spooler_(std::move(spooler)), uiThread_(std::this_thread::get_id()) {}

std::vector<std::string> TSpoolerCache::Ask() {
  const std::lock_guard ask(askMutex_);
  std::vector<std::string> names = spooler_->PrinterNames();
  std::optional<EDovraDeviceException> failure = spooler_->ListFailure();
  // keptMutex_ is taken only after the spooler has answered, so a slow spooler never blocks the
  // user interface thread's reads.
  const std::lock_guard kept(keptMutex_);
  names_ = names;
  failure_ = std::move(failure);
  return names;
}

std::optional<EDovraDeviceException> TSpoolerCache::ListFailure() {
  const std::lock_guard kept(keptMutex_);
  // failure_ changes only in Ask; DefaultPrinterIndex leaves it as it was.
  return failure_;
}

std::vector<std::string> TSpoolerCache::PrinterNames() {
  // Until another thread has asked, this returns an empty list, and DefaultPrinterIndex returns
  // -1.
  if (OnUiThread()) {
    const std::lock_guard kept(keptMutex_);
    return names_;
  }
  return Ask();
}

int TSpoolerCache::DefaultPrinterIndex() {
  if (OnUiThread()) {
    const std::lock_guard kept(keptMutex_);
    return defaultIndex_;
  }
  const std::lock_guard ask(askMutex_);
  const int index = spooler_->DefaultPrinterIndex();
  const std::lock_guard kept(keptMutex_);
  defaultIndex_ = index;
  return index;
}

void TSpoolerCache::SubmitRawDocument(const std::string& printer, const std::string& documentName,
                                      const std::string& data) {
  const std::lock_guard ask(askMutex_);
  spooler_->SubmitRawDocument(printer, documentName, data);
}

bool TSpoolerCache::Refresh() {
  std::vector<std::string> before;
  {
    const std::lock_guard kept(keptMutex_);
    before = names_;
  }
  // before is copied and keptMutex_ released first, because Ask takes askMutex_ and then
  // keptMutex_; holding keptMutex_ here would reverse that order.
  return Ask() != before;
}

}  // namespace dovra
