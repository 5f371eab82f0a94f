// Requests to the print service as the tests make them: JSON in, status and JSON out.
#pragma once

#include <httplib.h>

#include <string>

#include <dovrapos/service/Json.h>

namespace dovra::service::test {

struct TReply {
  // Send leaves the reply empty when httplib got no answer at all, as on a refused connection or a
  // timeout.
  int status = 0;  // 0: no answer
  TJson body;
  httplib::Headers headers;

  // Returns the first value for the name, or "" when the header is missing, so tests can compare
  // against "" for an absent header.
  std::string Header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? "" : it->second;
  }
  std::string Erro() const {
    const TJson* e = body.Find("erro");
    // "" when the body is not an object with a string "erro", which is how a success reads.
    return e && e->IsString() ? e->String() : "";
  }
};

class THttpClient {
 public:
  explicit THttpClient(const std::string& url, std::string token = "")
      : client_(url), token_(std::move(token)) {
    // Timeouts in seconds: 5 to connect, 30 to read, long enough for a request that waits on a
    // busy printer.
    client_.set_connection_timeout(5);
    client_.set_read_timeout(30);
    client_.set_tcp_nodelay(true);
  }

  void SetToken(std::string token) { token_ = std::move(token); }
  // One connection for every request, as a browser keeps it.
  void KeepAlive() { client_.set_keep_alive(true); }

  TReply Send(const std::string& method, const std::string& path, const std::string& body = "",
              httplib::Headers headers = {}) {
    // The stored token is added as Bearer only when the caller did not set Authorization, which
    // lets tests send a Basic or lower-case header; an empty token sends none.
    if (!token_.empty() && headers.find("Authorization") == headers.end()) {
      headers.emplace("Authorization", "Bearer " + token_);
    }
    // Any method other than GET, POST and DELETE is sent as OPTIONS, which is how the preflight
    // tests send theirs.
    const httplib::Result r = method == "GET"      ? client_.Get(path, headers)
                              : method == "POST"   ? client_.Post(path, headers, body, "application/json")
                              : method == "DELETE" ? client_.Delete(path, headers)
                                                   : client_.Options(path, headers);
    TReply reply;
    if (!r) return reply;
    reply.status = r->status;
    reply.headers = r->headers;
    try {
      // An empty body leaves a default TJson; a body that is not JSON is kept as a JSON string so
      // the failing test can still print it.
      if (!r->body.empty()) reply.body = ParseJson(r->body);
    } catch (const EJsonError&) {
      reply.body = TJson(r->body);
    }
    return reply;
  }

  TReply Get(const std::string& path, httplib::Headers headers = {}) {
    return Send("GET", path, "", std::move(headers));
  }
  TReply Post(const std::string& path, const TJson& body, httplib::Headers headers = {}) {
    return Send("POST", path, WriteJson(body), std::move(headers));
  }
  // Posts a receipt and returns its id (0 when it was not accepted).
  long long Print(const std::string& texto) {
    const TReply r = Post("/v1/impressoes", TJson::Object({{"texto", texto}}));
    const TJson* id = r.body.Find("id");
    // 0 unless the service answered 202 with an "id".
    return r.status == 202 && id ? static_cast<long long>(id->Number()) : 0;
  }
  // The job's "estado" ("" when the request failed).
  std::string State(long long id) {
    const TReply r = Get("/v1/impressoes/" + std::to_string(id));
    const TJson* estado = r.body.Find("estado");
    return estado && estado->IsString() ? estado->String() : "";
  }

 private:
  httplib::Client client_;
  std::string token_;
};

}  // namespace dovra::service::test
