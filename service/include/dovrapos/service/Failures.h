// What a failed try means for its job: try again later, or give up.
#pragma once

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include <dovrapos/engine/DovraPosTypes.h>

namespace dovra::service {

// The printer said, through a status read, that it cannot print now.
class EPrinterNotReady : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TFailureKind {
  // The printer is off line, out of paper or unreachable: the job waits and is tried again.
  Transient,
  // Trying again would fail the same way: the job ends in "erro".
  Final,
};

// The one place that sorts errors.
TFailureKind ClassifyFailure(const std::exception& e);

// Why a printer with this status cannot print ("Impressora Sem Papel"), or nothing when it can.
// Flags a model cannot report (or a status that could not be read) do not stop a job.
std::optional<std::string> NotReadyReason(TDovraPosStatusSet status);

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
