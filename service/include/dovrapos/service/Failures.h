// What a failed try means for its job: try again later, or give up.
#pragma once

#include <chrono>
#include <exception>
#include <optional>
#include <string>

#include <dovrapos/engine/DovraPosTypes.h>
#include <dovrapos/util/DovraErrors.h>

namespace dovra::service {

// The printer said, through a status read, that it cannot print now (kOutOfPaper, or
// kNotAcceptingData for a cover open, off line or in error).
class EPrinterNotReady : public EDovraError {
 public:
  EPrinterNotReady(const std::string& message, ErrorCategory category)
      : EDovraError("EPrinterNotReady", message, category) {}
};

enum class TFailureKind {
  // The printer is off line, out of paper or unreachable: the job waits and is tried again.
  Transient,
  // Trying again would fail the same way: the job ends in "erro".
  Final,
};

// By the error's category: a time-out, a refused or lost connection, a printer that takes no
// data or has no paper, and a port that is not there (a USB printer switched off) are
// transient; a permission refused and everything else are final.
TFailureKind ClassifyFailure(const std::exception& e);

// Why a printer with this status cannot print ("Impressora Sem Papel"), as the error to raise,
// or nothing when it can. Flags a model cannot report (or a status that could not be read) do
// not stop a job.
std::optional<EPrinterNotReady> NotReady(TDovraPosStatusSet status);

// How often and how long a job is tried while its failures are transient.
struct TRetryPolicy {
  int maxTries = 20;
  std::chrono::milliseconds firstWait{1000};
  std::chrono::milliseconds longestWait{30000};

  // The pause after the try numbered `tries` (1 for the first): firstWait, doubled after each
  // further try, never above longestWait.
  std::chrono::milliseconds WaitAfter(int tries) const;
};

}  // namespace dovra::service
