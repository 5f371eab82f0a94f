/*
 * Decides how a failure is handled. ClassifyFailure calls an exception Transient when its category
 * is in kTransient and Final otherwise. NotReady turns blocking status flags into an
 * EPrinterNotReady with a reason and category. TRetryPolicy spaces retries by doubling waits.
 */
#include <dovrapos/service/Failures.h>

#include <algorithm>

namespace dovra::service {

namespace {

constexpr ErrorCategory kTransient[] = {
    ErrorCategory::kTimeout,     ErrorCategory::kRefusedOrUnreachable,
    ErrorCategory::kNotAcceptingData, ErrorCategory::kOutOfPaper,
    ErrorCategory::kNotFound,
};

// In the order a printer with several faults is described.
constexpr struct {
  TDovraPosTipoStatus flag;
  const char* reason;
  ErrorCategory category;
} kBlockingStatus[] = {
    {stTampaAberta, "Impressora com Tampa Aberta", ErrorCategory::kNotAcceptingData},
    {stSemPapel, "Impressora Sem Papel", ErrorCategory::kOutOfPaper},
    {stOffLine, "Impressora Desligada", ErrorCategory::kNotAcceptingData},
    {stErro, "Impressora em Erro", ErrorCategory::kNotAcceptingData},
};

}  // namespace

TFailureKind ClassifyFailure(const std::exception& e) {
  const ErrorCategory category = CategoryOf(e);
  return std::find(std::begin(kTransient), std::end(kTransient), category) != std::end(kTransient)
             ? TFailureKind::Transient
             : TFailureKind::Final;
}

// Only the first matching row counts, so a printer whose cover is open and which has no paper is
// reported as having its cover open.
std::optional<EPrinterNotReady> NotReady(TDovraPosStatusSet status) {
  for (const auto& row : kBlockingStatus) {
    if (status.Contains(row.flag)) return EPrinterNotReady(row.reason, row.category);
  }
  return std::nullopt;
}

// Doubles firstWait once per try after the first, capped at longestWait. With 500 ms and a 4 s
// cap, tries 1 to 5 give 500, 1000, 2000, 4000 and 4000 ms. The loop stops at the cap, so a large
// tries value cannot overflow the wait.
std::chrono::milliseconds TRetryPolicy::WaitAfter(int tries) const {
  std::chrono::milliseconds wait = firstWait;
  for (int i = 1; i < tries && wait < longestWait; ++i) wait *= 2;
  return std::min(wait, longestWait);
}

}  // namespace dovra::service
