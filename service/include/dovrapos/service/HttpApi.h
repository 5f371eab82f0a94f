// The HTTP side of the print service: routes, JSON bodies, token, origins and CORS.
//
//   POST /v1/impressoes      {"texto": "...", "copias": 1}  -> 202 {"id": n, "estado": "na_fila"}
//   GET  /v1/impressoes/{id} -> {"id", "estado", "tentativas", "mensagem"}
//   GET  /v1/status          -> {"status": ["stSemPapel"], "texto": "stSemPapel, "}
//   GET  /v1/info            -> {"info": {"Fabricante": "..."}, "texto": "..."}
//   GET  /v1/tags            -> {"tags": [{"tag": "<n>", "bloco": true, "ajuda": "..."}]}
//   GET  /v1/saude           -> {"vivo": true, "fila": n, "impressora_acessivel": b, "mensagem": "..."}
//
// Errors answer {"erro": "..."} with 400, 401 (no or wrong token), 403 (origin not allowed),
// 404, 413 (body over kMaxBody) or 503 (printer or queue unavailable).
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include <dovrapos/service/Access.h>
#include <dovrapos/service/JobStore.h>
#include <dovrapos/service/PrintWorker.h>
#include <dovrapos/service/SharedPrinter.h>

namespace dovra::service {

class THttpApi {
 public:
  static constexpr std::size_t kMaxBody = 1024 * 1024;
  static constexpr int kMaxCopias = 999;
  // Connections served at once (each keeps a thread while it stays open).
  static constexpr int kThreads = 32;
  // How long a status or identification request waits for the printer to be free.
  static constexpr std::chrono::seconds kPrinterPatience{10};
  // /v1/saude reads the status anew only when the last contact with the printer is older.
  static constexpr std::chrono::seconds kContactStaysFresh{2};

  THttpApi(TAccessRules access, TJobStore& store, TPrintWorker& worker, TSharedPrinter& printer,
           TLogLine log);
  ~THttpApi();
  THttpApi(const THttpApi&) = delete;
  THttpApi& operator=(const THttpApi&) = delete;

  // Binds the address ("127.0.0.1", "::1", ...) and port (0: any free one); returns the port.
  // Raises std::runtime_error when it cannot.
  int Bind(const std::string& host, int port);
  // Serves until Stop; false when serving could not start.
  bool Serve();
  // Callable from any thread; requests being answered are finished.
  void Stop();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

}  // namespace dovra::service
