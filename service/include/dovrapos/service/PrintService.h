// The print service put together: queue, printer, worker and HTTP side.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <dovrapos/service/Access.h>
#include <dovrapos/service/Failures.h>
#include <dovrapos/service/JobStore.h>
#include <dovrapos/service/PrintWorker.h>
#include <dovrapos/service/PrinterLink.h>

namespace dovra::service {

class TSharedPrinter;
class THttpApi;

class TPrintService {
 public:
  TPrintService(std::unique_ptr<TJobStore> store, std::unique_ptr<TPrinterLink> printer,
                TAccessRules access, TRetryPolicy retry, TLogLine log);
  ~TPrintService();

  // Binds "host:port" ("127.0.0.1:9180", "[::1]:0", port 0 = any free one); returns the URL
  // served ("http://127.0.0.1:9180"). Raises std::runtime_error.
  std::string Listen(const std::string& endereco);
  // Starts the worker (jobs left in the queue resume) and serves until Stop; then lets the job
  // being printed finish and stops the worker.
  void Run();
  // From any thread.
  void Stop();

 private:
  std::unique_ptr<TJobStore> store_;
  std::unique_ptr<TSharedPrinter> printer_;
  std::unique_ptr<TPrintWorker> worker_;
  std::unique_ptr<THttpApi> http_;
};

// "host:port" split; "[::1]:9180" gives "::1". Raises std::invalid_argument.
struct THostPort {
  std::string host;
  int port = 0;
};
THostPort ParseEndereco(const std::string& endereco);

}  // namespace dovra::service
