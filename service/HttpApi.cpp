#include <dovrapos/service/HttpApi.h>

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <charconv>
#include <thread>
#include <stdexcept>

#include "ApiBodies.h"

namespace dovra::service {

namespace {

using httplib::Request;
using httplib::Response;

void Answer(Response& res, int status, const TJson& body) {
  res.status = status;
  res.set_content(WriteJson(body), "application/json; charset=utf-8");
}

void AnswerError(Response& res, int status, const std::string& message) {
  Answer(res, status, ErrorBody(message));
}

std::optional<std::string> OriginOf(const Request& req) {
  if (!req.has_header("Origin")) return std::nullopt;
  return req.get_header_value("Origin");
}

// The text for an error httplib answers by itself (no route, body too large, bad request).
std::string ErrorText(int status) {
  switch (status) {
    case 400: return "Requisição inválida";
    case 404: return "Recurso não encontrado";
    case 405: return "Método não permitido";
    case 413: return "Corpo da requisição maior que 1 MiB";
    default: return "Erro " + std::to_string(status);
  }
}

}  // namespace

struct THttpApi::TImpl {
  TAccessRules access;
  TJobStore& store;
  TPrintWorker& worker;
  TSharedPrinter& printer;
  TLogLine log;
  std::string tagsJson;
  httplib::Server server;
  std::atomic<bool> serving{false};
  std::atomic<bool> stopRequested{false};

  TImpl(TAccessRules a, TJobStore& s, TPrintWorker& w, TSharedPrinter& p, TLogLine l)
      : access(std::move(a)), store(s), worker(w), printer(p), log(std::move(l)) {
    tagsJson = WriteJson(TagsBody(printer.Link().Tags()));
    Routes();
  }

  // Origin first (a page of another site learns nothing, not even whether it has the right
  // token), then the token.
  bool Admit(const Request& req, Response& res) {
    const std::optional<std::string> origin = OriginOf(req);
    if (!access.OriginAllowed(origin)) {
      RefuseOrigin(*origin, res);
      return false;
    }
    if (!access.Authorized(req.get_header_value("Authorization"))) {
      log("requisição sem o token certo: " + req.method + " " + req.path +
          (origin ? " da página " + *origin : ""));
      res.set_header("WWW-Authenticate", "Bearer realm=\"dovrapos\"");
      AnswerError(res, 401, "Token ausente ou inválido (cabeçalho Authorization: Bearer ...)");
      return false;
    }
    return true;
  }

  // Checks run after the body was read (up to kMaxBody), so a refused request never leaves
  // unread bytes on a connection that stays open.
  httplib::Server::Handler Guarded(void (TImpl::*handler)(const Request&, Response&)) {
    return [this, handler](const Request& req, Response& res) {
      if (Admit(req, res)) (this->*handler)(req, res);
    };
  }

  void Routes() {
    server.set_payload_max_length(kMaxBody);
    server.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    // A page or a POS back end keeps its connection for many requests (the default is 5).
    server.set_keep_alive_max_count(1000);
    // Headers and body leave in separate writes: without this the body waits for the peer's
    // delayed acknowledgement (40 ms on Linux).
    server.set_tcp_nodelay(true);
    server.Post("/v1/impressoes", Guarded(&TImpl::PostJob));
    server.Get(R"(/v1/impressoes/(\d+))", Guarded(&TImpl::GetJob));
    server.Get("/v1/status", Guarded(&TImpl::GetStatus));
    server.Get("/v1/info", Guarded(&TImpl::GetInfo));
    server.Get("/v1/tags", Guarded(&TImpl::GetTags));
    server.Get("/v1/saude", Guarded(&TImpl::GetHealth));
    server.Options(R"(/.*)", [this](const Request& req, Response& res) { Preflight(req, res); });
    server.set_error_handler([](const Request&, Response& res) {
      if (res.body.empty()) AnswerError(res, res.status, ErrorText(res.status));
    });
    server.set_post_routing_handler([this](const Request& req, Response& res) { Cors(req, res); });
    server.set_exception_handler([this](const Request&, Response& res, std::exception_ptr e) {
      std::string what = "erro desconhecido";
      try {
        std::rethrow_exception(e);
      } catch (const std::exception& x) {
        what = x.what();
      } catch (...) {
      }
      log(std::string("erro ao atender uma requisição: ") + what);
      AnswerError(res, 500, "Erro interno: " + what);
    });
  }

  void Cors(const Request& req, Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_header("Vary", "Origin");
    const std::optional<std::string> origin = OriginOf(req);
    if (origin && access.OriginAllowed(origin)) {
      res.set_header("Access-Control-Allow-Origin", *origin);
      res.set_header("Access-Control-Expose-Headers", "Location");
    }
  }

  // The installer's most likely mistake: the log says what to add.
  void RefuseOrigin(const std::string& origin, Response& res) {
    log("página de origem não permitida: " + origin + " (use --origem " + origin +
        " para atendê-la)");
    AnswerError(res, 403, "Origem não permitida: " + origin);
  }

  void Preflight(const Request& req, Response& res) {
    const std::optional<std::string> origin = OriginOf(req);
    if (!access.OriginAllowed(origin)) {
      RefuseOrigin(*origin, res);
      return;
    }
    res.status = 204;
    res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
    res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
    res.set_header("Access-Control-Max-Age", "600");
    // Chromium asks before a public site may reach a service on this machine.
    if (req.get_header_value("Access-Control-Request-Private-Network") == "true") {
      res.set_header("Access-Control-Allow-Private-Network", "true");
    }
  }

  void PostJob(const Request& req, Response& res) {
    TPrintRequest job;
    try {
      job = ParsePrintRequest(req.body, kMaxCopias);
    } catch (const EJsonError& e) {
      AnswerError(res, 400, e.what());
      return;
    }
    TJobId id;
    try {
      id = store.Add(job.texto, job.copias);
    } catch (const EJobStoreError& e) {
      log(std::string("impressão recusada: ") + e.what());
      AnswerError(res, 503, e.what());
      return;
    }
    worker.Wake();
    res.set_header("Location", "/v1/impressoes/" + std::to_string(id));
    Answer(res, 202, TJson::Object({{"id", static_cast<long long>(id)}, {"estado", "na_fila"}}));
  }

  void GetJob(const Request& req, Response& res) {
    const std::string digits = req.matches[1];
    TJobId id = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    std::optional<TJob> job;
    if (ec == std::errc() && end == digits.data() + digits.size()) job = store.Find(id);
    if (!job) {
      AnswerError(res, 404, "Impressão não encontrada: " + digits);
      return;
    }
    if (job->estado == TJobState::NaFila && worker.Current() == job->id) {
      job->estado = TJobState::Imprimindo;
    }
    Answer(res, 200, JobBody(*job));
  }

  // Runs a printer query; a busy printer or a failure answers 503.
  template <typename Query, typename Body>
  void AskPrinter(Response& res, Query query, Body body) {
    try {
      if (auto reply = query()) {
        Answer(res, 200, body(*reply));
      } else {
        AnswerError(res, 503, "Impressora ocupada; tente de novo em instantes");
      }
    } catch (const std::exception& e) {
      AnswerError(res, 503, e.what());
    }
  }

  void GetStatus(const Request&, Response& res) {
    AskPrinter(res, [&] { return printer.ReadStatus(kPrinterPatience); }, StatusBody);
  }

  void GetInfo(const Request&, Response& res) {
    AskPrinter(res, [&] { return printer.ReadInfo(kPrinterPatience); }, InfoBody);
  }

  void GetTags(const Request&, Response& res) {
    res.set_content(tagsJson, "application/json; charset=utf-8");
  }

  void GetHealth(const Request&, Response& res) {
    // What the last contact showed while it is recent (the worker talks to the printer at every
    // job); otherwise a fresh look, when the printer is free within a second.
    const std::optional<TContact> last = printer.LastContact();
    if (!last || std::chrono::steady_clock::now() - last->when > kContactStaysFresh) {
      try {
        printer.ReadStatus(std::chrono::seconds(1));
      } catch (const std::exception&) {
      }
    }
    TJson body = TJson::Object({{"vivo", true}});
    try {
      body.Set("fila", static_cast<long long>(store.WaitingCount()));
    } catch (const EJobStoreError& e) {
      body.Set("fila", TJson());
      body.Set("erro_fila", e.what());
    }
    const std::optional<TContact> contact = printer.LastContact();
    body.Set("impressora_acessivel", contact ? TJson(contact->reachable) : TJson());
    body.Set("mensagem", contact ? contact->mensagem : "");
    Answer(res, 200, body);
  }
};

THttpApi::THttpApi(TAccessRules access, TJobStore& store, TPrintWorker& worker,
                   TSharedPrinter& printer, TLogLine log)
    : impl_(std::make_unique<TImpl>(std::move(access), store, worker, printer, std::move(log))) {}

THttpApi::~THttpApi() { Stop(); }

int THttpApi::Bind(const std::string& host, int port) {
  // The library's own options let a second process bind the same port (SO_REUSEPORT) and share
  // the requests; only a quick restart's reuse of the address is wanted.
  int listening = -1;
  impl_->server.set_socket_options([&listening](int fd) {
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listening = fd;
  });
  int bound = port;
  if (port == 0) {
    bound = impl_->server.bind_to_any_port(host);
  } else if (!impl_->server.bind_to_port(host, port)) {
    bound = -1;
  }
  if (bound <= 0) {
    throw std::runtime_error("Não foi possível escutar em " + host + ":" + std::to_string(port) +
                             " (endereço em uso ou inválido)");
  }
  // Many clients connecting at once (a browser opens several connections) must not find the
  // library's backlog of 5 full: a refused connection is retried only a second later.
  if (listening >= 0) ::listen(listening, SOMAXCONN);
  return bound;
}

bool THttpApi::Serve() {
  impl_->serving = true;
  bool served = false;
  if (!impl_->stopRequested) served = impl_->server.listen_after_bind();
  impl_->serving = false;
  return served;
}

void THttpApi::Stop() {
  // A stop that comes while Serve is starting waits until the server runs, or it would be lost.
  impl_->stopRequested = true;
  while (impl_->serving && !impl_->server.is_running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  impl_->server.stop();
}

}  // namespace dovra::service
