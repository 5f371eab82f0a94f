// Where the service keeps its jobs. Every change is durable when the call returns.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include <dovrapos/service/Job.h>

namespace dovra::service {

// The store failed (disk full, file unreadable...); the message says why, in Portuguese.
class EJobStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TJobStore {
 public:
  virtual ~TJobStore() = default;

  // Stores a new job waiting to be printed; returns its id, greater than every earlier one.
  virtual TJobId Add(const std::string& texto, int copias) = 0;
  virtual std::optional<TJob> Find(TJobId id) = 0;
  // The waiting job with the lowest id.
  virtual std::optional<TJob> NextWaiting() = 0;
  virtual std::int64_t WaitingCount() = 0;

  // The outcome of one try: printed, to be tried again, or given up.
  virtual void MarkPrinted(TJobId id, int tentativas) = 0;
  virtual void MarkRetry(TJobId id, int tentativas, const std::string& mensagem) = 0;
  virtual void MarkFailed(TJobId id, int tentativas, const std::string& mensagem) = 0;
};

}  // namespace dovra::service
