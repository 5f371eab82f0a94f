#include <dovrapos/service/Failures.h>

#include <dovrapos/device/DovraDeviceTypes.h>
#include <dovrapos/device/FdStream.h>
#include <dovrapos/util/DovraErrors.h>

namespace dovra::service {

TFailureKind ClassifyFailure(const std::exception& e) {
  // Errors of the port (it does not open, a write times out, the peer hangs up, the spooler
  // does not answer) and of the printer's own status mean "not now".
  if (dynamic_cast<const EPrinterNotReady*>(&e) || dynamic_cast<const EDovraDeviceException*>(&e) ||
      dynamic_cast<const EDovraStreamError*>(&e) || dynamic_cast<const EFileError*>(&e)) {
    return TFailureKind::Transient;
  }
  return TFailureKind::Final;
}

namespace {

// In the order a printer with several faults is described.
constexpr struct {
  TDovraPosTipoStatus flag;
  const char* reason;
} kBlockingStatus[] = {
    {stTampaAberta, "Impressora com Tampa Aberta"},
    {stSemPapel, "Impressora Sem Papel"},
    {stOffLine, "Impressora Desligada"},
    {stErro, "Impressora em Erro"},
};

}  // namespace

std::optional<std::string> NotReadyReason(TDovraPosStatusSet status) {
  for (const auto& row : kBlockingStatus) {
    if (status.Contains(row.flag)) return std::string(row.reason);
  }
  return std::nullopt;
}

std::chrono::milliseconds TRetryPolicy::WaitAfter(int tries) const {
  std::chrono::milliseconds wait = firstWait;
  for (int i = 1; i < tries && wait < longestWait; ++i) wait *= 2;
  return std::min(wait, longestWait);
}

}  // namespace dovra::service
