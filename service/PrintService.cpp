/*
 * Builds the print service from a job store and a printer link, and runs it. The constructor wraps
 * the link in a TSharedPrinter, then builds the worker and the HTTP API over references to the
 * store and that printer, so both must outlive the worker and the API. Listen parses a host:port
 * address, binds the API to it and returns the URL it is serving on. Run starts the worker, blocks
 * in Serve, and stops the worker once Serve returns. Stop, called from another thread, ends that
 * Serve.
 */
#include <dovrapos/service/PrintService.h>

#include <charconv>
#include <stdexcept>

#include <dovrapos/service/HttpApi.h>
#include <dovrapos/service/SharedPrinter.h>

namespace dovra::service {

THostPort ParseEndereco(const std::string& endereco) {
  const auto fail = [&]() -> THostPort {
    throw std::invalid_argument("endereço inválido: \"" + endereco +
                                "\" (use máquina:porta, por exemplo 127.0.0.1:9180)");
  };
  // rfind takes the last colon, so "[::1]:9180" splits into host "[::1]" and port "9180", and a
  // leading colon with an empty host is refused.
  const std::size_t colon = endereco.rfind(':');
  if (colon == std::string::npos || colon == 0) return fail();
  std::string host = endereco.substr(0, colon);
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return fail();
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string::npos) {
    return fail();  // an IPv6 address needs its brackets
  }
  const std::string digits = endereco.substr(colon + 1);
  int port = -1;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || port < 0 ||
      port > 65535) {
    return fail();
  }
  return {host, port};
}

TPrintService::TPrintService(std::unique_ptr<TJobStore> store,
                             std::unique_ptr<TPrinterLink> printer, TAccessRules access,
                             TRetryPolicy retry, TLogLine log)
    : store_(std::move(store)), printer_(std::make_unique<TSharedPrinter>(std::move(printer))) {
  worker_ = std::make_unique<TPrintWorker>(*store_, *printer_, retry, log);
  http_ = std::make_unique<THttpApi>(std::move(access), *store_, *worker_, *printer_, log);
}

// The API and the worker hold references to store_ and printer_, so they are destroyed here first,
// the API before the worker it calls.
TPrintService::~TPrintService() {
  http_.reset();
  worker_.reset();
}

std::string TPrintService::Listen(const std::string& endereco) {
  const THostPort where = ParseEndereco(endereco);
  const int port = http_->Bind(where.host, where.port);
  const bool v6 = where.host.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + where.host + "]" : where.host) + ":" + std::to_string(port);
}

void TPrintService::Run() {
  worker_->Start();
  http_->Serve();
  worker_->Stop();
}

void TPrintService::Stop() { http_->Stop(); }

}  // namespace dovra::service
