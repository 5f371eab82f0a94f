// The HTTP side, over loopback, with a fake printer: who may call, what each route answers.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include <dovrapos/service/PrintService.h>
#include <dovrapos/service/SqliteJobStore.h>
#include "tests/service/FakePrinterLink.h"
#include "tests/service/HttpClient.h"
#include "tests/support/TempFolder.h"

namespace dovra::service {
namespace {

using namespace std::chrono_literals;
using test::TFakePrinterLink;
using test::TFakePrinterState;
using test::THttpClient;
using test::TReply;

// The only token the service accepts; the cases below test near misses of it.
constexpr const char* kToken = "segredo-de-teste-0123456789";
// The one web origin listed in the access rules, besides "null" for pages opened from a file.
constexpr const char* kPage = "http://pdv.exemplo.com.br:8080";

class HttpApi : public testing::TempFolderTest {
 protected:
  // Builds a full service: a SQLite queue in the temp folder, a fake printer sharing `fake` with
  // the test, and 5 ms retry waits so retries cost the tests little time.
  HttpApi() : fake(std::make_shared<TFakePrinterState>()) {
    TRetryPolicy retry;
    retry.firstWait = retry.longestWait = 5ms;
    service = std::make_unique<TPrintService>(
        std::make_unique<TSqliteJobStore>(folder.File("fila.sqlite")),
        std::make_unique<TFakePrinterLink>(fake), TAccessRules(kToken, {kPage, "null"}), retry,
        [](const std::string&) {});
    // Port 0 lets the system pick a free port; Listen returns the URL the clients use, and the
    // second-service test takes the port from its end.
    url = service->Listen("127.0.0.1:0");
    // Run blocks, so it gets its own thread; the destructor must call Stop before join, or join
    // would never return.
    thread = std::thread([this] { service->Run(); });
  }
  ~HttpApi() override {
    service->Stop();
    thread.join();
  }

  THttpClient Client(const std::string& token = kToken) { return THttpClient(url, token); }

  std::shared_ptr<TFakePrinterState> fake;
  std::unique_ptr<TPrintService> service;
  std::string url;
  std::thread thread;
};

TEST_F(HttpApi, EveryRouteWantsTheToken) {
  for (const char* path : {"/v1/status", "/v1/info", "/v1/tags", "/v1/saude", "/v1/impressoes/1"}) {
    // Empty, wrong, one character short and one character longer: only an exact match passes, not
    // a prefix or an extension of the token.
    for (const char* token : {"", "errado", "segredo-de-teste-012345678", "segredo-de-teste-01234567890"}) {
      const TReply r = Client(token).Get(path);
      EXPECT_EQ(r.status, 401) << path << " " << token;
      EXPECT_EQ(r.Erro(), "Token ausente ou inválido (cabeçalho Authorization: Bearer ...)");
      EXPECT_EQ(r.Header("WWW-Authenticate"), "Bearer realm=\"dovrapos\"");
    }
  }
  THttpClient none = Client("");
  EXPECT_EQ(none.Post("/v1/impressoes", TJson::Object({{"texto", "x"}})).status, 401);
  // The scheme must be Bearer; a Basic header carrying the right token is still 401.
  EXPECT_EQ(none.Get("/v1/tags", {{"Authorization", std::string("Basic ") + kToken}}).status, 401);
  // The scheme word itself is matched without regard to letter case.
  EXPECT_EQ(none.Get("/v1/tags", {{"Authorization", std::string("bearer ") + kToken}}).status, 200);
  // None of the refused requests, including the POST, reached the printer.
  EXPECT_TRUE(fake->Printed().empty());
}

TEST_F(HttpApi, PagesOfOtherOriginsAreRefusedEvenWithTheToken) {
  THttpClient client = Client();
  // Each differs from kPage in only one part, host, scheme or port, or is a file page; so the
  // whole scheme, host and port must match.
  for (const char* origin : {"http://evil.example", "http://pdv.exemplo.com.br", "https://pdv.exemplo.com.br:8080",
                             "http://pdv.exemplo.com.br:8081", "file://"}) {
    const TReply get = client.Get("/v1/status", {{"Origin", origin}});
    EXPECT_EQ(get.status, 403) << origin;
    EXPECT_EQ(get.Erro(), std::string("Origem não permitida: ") + origin);
    // A refusal carries no Access-Control-Allow-Origin, so a browser also keeps the error body
    // from the page.
    EXPECT_EQ(get.Header("Access-Control-Allow-Origin"), "");
    const TReply post = client.Post("/v1/impressoes", TJson::Object({{"texto", "x"}}), {{"Origin", origin}});
    EXPECT_EQ(post.status, 403) << origin;
    // The preflight a browser sends before a cross-origin POST is refused too, so the real request
    // is never sent.
    const TReply pre = client.Send("OPTIONS", "/v1/impressoes", "",
                                   {{"Origin", origin}, {"Access-Control-Request-Method", "POST"}});
    EXPECT_EQ(pre.status, 403) << origin;
    EXPECT_EQ(pre.Header("Access-Control-Allow-Origin"), "");
  }
  // Gives the worker time to print anything a refused POST might have queued; the empty list shows
  // none was.
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(fake->Printed().empty());
}

TEST_F(HttpApi, AListedOriginPassesThePreflightAndReadsTheAnswers) {
  // No token here: the preflight carries no Authorization header and still gets 204.
  THttpClient client = Client("");
  const TReply pre = client.Send("OPTIONS", "/v1/impressoes", "",
                                 {{"Origin", kPage},
                                  {"Access-Control-Request-Method", "POST"},
                                  {"Access-Control-Request-Headers", "authorization,content-type"},
                                  {"Access-Control-Request-Private-Network", "true"}});
  EXPECT_EQ(pre.status, 204);
  EXPECT_EQ(pre.Header("Access-Control-Allow-Origin"), kPage);
  EXPECT_EQ(pre.Header("Access-Control-Allow-Methods"), "GET, POST, OPTIONS");
  EXPECT_EQ(pre.Header("Access-Control-Allow-Headers"), "Authorization, Content-Type");
  // Answering the private-network request lets a public page reach the service on a local address.
  EXPECT_EQ(pre.Header("Access-Control-Allow-Private-Network"), "true");

  // The origin's letter case and a page opened from a file ("null", listed here) pass too.
  for (const char* origin : {kPage, "HTTP://PDV.exemplo.com.br:8080", "null"}) {
    client.SetToken(kToken);
    const TReply ok = client.Get("/v1/tags", {{"Origin", origin}});
    EXPECT_EQ(ok.status, 200) << origin;
    EXPECT_EQ(ok.Header("Access-Control-Allow-Origin"), origin);
    // Errors reach the page too, so it can show them.
    client.SetToken("errado");
    // A 401 still carries Allow-Origin, so the page can read why it was refused.
    const TReply denied = client.Get("/v1/tags", {{"Origin", origin}});
    EXPECT_EQ(denied.status, 401);
    EXPECT_EQ(denied.Header("Access-Control-Allow-Origin"), origin);
  }
}

TEST_F(HttpApi, APrintIsAcceptedOnceStoredAndFollowedToTheEnd) {
  THttpClient client = Client();
  // Two copies come back from the fake as one entry with " x2" appended.
  const TReply posted = client.Post("/v1/impressoes", TJson::Object({{"texto", "<n>Olá</n>"}, {"copias", 2}}));
  // 202 means queued, not printed; on failure the body is shown to explain why.
  ASSERT_EQ(posted.status, 202) << WriteJson(posted.body);
  const long long id = static_cast<long long>(posted.body.Find("id")->Number());
  EXPECT_EQ(posted.body.Find("estado")->String(), "na_fila");
  EXPECT_EQ(posted.Header("Location"), "/v1/impressoes/" + std::to_string(id));

  // The fake records the print before the store is updated, so the state is then polled until it
  // reads "impresso".
  ASSERT_TRUE(fake->WaitFor([&] { return fake->printed.size() == 1; }));
  TReply job;
  // Polls up to 500 times, 5 ms apart; a reply in any other state is reset to an empty TReply so
  // the loop condition keeps it going.
  for (int i = 0; i < 500 && job.body.Find("estado") == nullptr; ++i) {
    job = client.Get("/v1/impressoes/" + std::to_string(id));
    if (job.body.Find("estado")->String() != "impresso") job = TReply{};
    std::this_thread::sleep_for(5ms);
  }
  // Checks the whole body, the key order included: one try and an empty mensagem.
  EXPECT_EQ(WriteJson(job.body), "{\"id\":" + std::to_string(id) +
                                     ",\"estado\":\"impresso\",\"tentativas\":1,\"mensagem\":\"\"}");
  EXPECT_EQ(fake->Printed(), std::vector<std::string>{"<n>Olá</n> x2"});

  const TReply missing = client.Get("/v1/impressoes/999999");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.Erro(), "Impressão não encontrada: 999999");
  // An id too large for a 64-bit integer is answered as not found, like any missing job.
  EXPECT_EQ(client.Get("/v1/impressoes/99999999999999999999999").status, 404);
  EXPECT_EQ(client.Get("/v1/nada").Erro(), "Recurso não encontrado");
}

TEST_F(HttpApi, AJobBeingSentShowsImprimindo) {
  // beforePrint blocks on this future, holding the job inside Print until the test releases it.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  fake->beforePrint = [&](const std::string&) { released.wait(); };
  THttpClient client = Client();
  const long long id = client.Print("demorado");
  // The fake counts the attempt before running beforePrint, so attempts == 1 means the worker is
  // inside Print.
  ASSERT_TRUE(fake->WaitFor([&] { return fake->attempts == 1; }));
  EXPECT_EQ(client.State(id), "imprimindo");
  // Released before the fixture tears down; a Stop waits for the job being printed and would
  // otherwise hang.
  release.set_value();
  ASSERT_TRUE(fake->WaitFor([&] { return fake->printed.size() == 1; }));
}

TEST_F(HttpApi, MalformedPrintRequestsAreRefusedWithTheReason) {
  const struct {
    std::string body;
    std::string erro;
  } cases[] = {
      {"", "JSON inválido na posição 0: fim inesperado do texto"},
      {"{\"texto\": \"a\"", "JSON inválido na posição 13: esperado '}'"},
      {"[\"a\"]", "o corpo deve ser um objeto JSON"},
      {"{}", "o campo \"texto\" é obrigatório e deve ser um texto não vazio"},
      {"{\"texto\": \"\"}", "o campo \"texto\" é obrigatório e deve ser um texto não vazio"},
      {"{\"texto\": 5}", "o campo \"texto\" é obrigatório e deve ser um texto não vazio"},
      {"{\"texto\": \"a\", \"copias\": 0}", "o campo \"copias\" deve ser um número inteiro de 1 a 999"},
      {"{\"texto\": \"a\", \"copias\": 1.5}", "o campo \"copias\" deve ser um número inteiro de 1 a 999"},
      {"{\"texto\": \"a\", \"copias\": \"2\"}", "o campo \"copias\" deve ser um número inteiro de 1 a 999"},
      {"{\"texto\": \"a\", \"copias\": 1000}", "o campo \"copias\" deve ser um número inteiro de 1 a 999"},
      {"{\"texto\": \"\xC3(\"}", "JSON inválido na posição 11: UTF-8 inválido"},
  };
  THttpClient client = Client();
  for (const auto& c : cases) {
    // Positions count bytes from 0: `{"texto": "a"` is 13 bytes long, so position 13 is its end,
    // and in the last case byte 11 is the 0xC3 with no continuation byte after it.
    const TReply r = client.Send("POST", "/v1/impressoes", c.body);
    EXPECT_EQ(r.status, 400) << c.body;
    EXPECT_EQ(r.Erro(), c.erro) << c.body;
  }
  std::this_thread::sleep_for(50ms);
  // After the pause, zero attempts shows no refused body was queued.
  EXPECT_EQ(fake->attempts, 0);
}

TEST_F(HttpApi, ABodyOverOneMebibyteIsRefusedWith413) {
  THttpClient client = Client();
  const std::string prefix = "{\"texto\": \"";
  const std::string suffix = "\"}";
  // 1 MiB is 1048576 bytes; the prefix is 11 bytes and the suffix 2, so 1048564 'a's make exactly
  // the limit, and one more goes over it.
  const std::size_t limit = 1024 * 1024;
  const TReply over = client.Send("POST", "/v1/impressoes",
                                  prefix + std::string(limit + 1 - prefix.size() - suffix.size(), 'a') + suffix);
  EXPECT_EQ(over.status, 413);
  EXPECT_EQ(over.Erro(), "Corpo da requisição maior que 1 MiB");
  // An 8 MiB body that is not JSON at all is also 413, so the size is checked before the body is
  // parsed.
  EXPECT_EQ(client.Send("POST", "/v1/impressoes", std::string(8 * limit, 'a')).status, 413);
  // Exactly 1 MiB is still a receipt.
  const TReply at = client.Send("POST", "/v1/impressoes",
                                prefix + std::string(limit - prefix.size() - suffix.size(), 'a') + suffix);
  EXPECT_EQ(at.status, 202);
}

TEST_F(HttpApi, ASecondServiceCannotTakeThePortInUse) {
  // Same fake printer, a different queue file, and no listed origins; only the port is shared.
  TPrintService second(std::make_unique<TSqliteJobStore>(folder.File("outra.sqlite")),
                       std::make_unique<TFakePrinterLink>(fake), TAccessRules(kToken, {}),
                       TRetryPolicy{}, [](const std::string&) {});
  const std::string port = url.substr(url.rfind(':') + 1);
  // The bound port makes Listen throw instead of sharing it.
  EXPECT_THROW(second.Listen("127.0.0.1:" + port), std::runtime_error);
}

TEST_F(HttpApi, StatusInfoTagsAndHealthComeFromThePrinter) {
  THttpClient client = Client();
  {
    // The service's threads read the fake's status, so the test changes it under the fake's mutex.
    std::lock_guard lock(fake->mutex);
    fake->status = {stPoucoPapel, stGavetaAberta};
  }
  // "texto" lists each status name followed by ", ", the last one included.
  EXPECT_EQ(WriteJson(client.Get("/v1/status").body),
            R"({"status":["stPoucoPapel","stGavetaAberta"],"texto":"stPoucoPapel, stGavetaAberta, "})");
  {
    std::lock_guard lock(fake->mutex);
    fake->status = {};
  }
  EXPECT_EQ(WriteJson(client.Get("/v1/status").body), R"({"status":[],"texto":"Nennhum Erro encontrado"})");
  // The printer's "key=value" lines are split into an object, and the text has its CRLF line ends
  // turned into LF.
  EXPECT_EQ(WriteJson(client.Get("/v1/info").body),
            R"({"info":{"Fabricante":"EPSON","Modelo":"TM-T20"},"texto":"Fabricante=EPSON\nModelo=TM-T20\n"})");
  EXPECT_EQ(WriteJson(client.Get("/v1/tags").body),
            R"({"tags":[{"tag":"<n>","bloco":true,"ajuda":"Negrito"},{"tag":"</corte_total>","bloco":false,"ajuda":"Corta o papel"}]})");
  EXPECT_EQ(WriteJson(client.Get("/v1/saude").body),
            R"({"vivo":true,"fila":0,"impressora_acessivel":true,"mensagem":""})");
  {
    std::lock_guard lock(fake->mutex);
    fake->status = {stSemPapel};
  }
  // The health check tells what the last contact (here a status read) showed.
  client.Get("/v1/status");
  EXPECT_EQ(WriteJson(client.Get("/v1/saude").body),
            R"({"vivo":true,"fila":0,"impressora_acessivel":true,"mensagem":"Impressora Sem Papel"})");
}

TEST_F(HttpApi, AStatusRequestWaitsForTheJobBeingPrinted) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  fake->beforePrint = [&](const std::string&) { released.wait(); };
  THttpClient client = Client();
  client.Print("demorado");
  ASSERT_TRUE(fake->WaitFor([&] { return fake->attempts == 1; }));
  // A second client on its own thread, so the blocked request does not stall the test thread.
  auto status = std::async(std::launch::async, [&] { return Client().Get("/v1/status").status; });
  // Still pending after 100 ms: the status read waits while the printer is busy with Print.
  EXPECT_EQ(status.wait_for(100ms), std::future_status::timeout);
  release.set_value();
  EXPECT_EQ(status.get(), 200);
}

}  // namespace
}  // namespace dovra::service
