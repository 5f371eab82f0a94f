// The command line of `dovrapos servir`.
#include <gtest/gtest.h>

#include <dovrapos/service/PrintService.h>
#include <dovrapos/service/ServeCommand.h>

namespace dovra::service {
namespace {

using namespace std::chrono_literals;

// With no arguments every option takes its default: a loopback address, no config or data folder,
// no origins, and 20 tries.
TEST(ServeArguments, DefaultsAndEveryOption) {
  const TServeOptions none = ParseServeArguments({});
  EXPECT_EQ(none.endereco, "127.0.0.1:9180");
  EXPECT_FALSE(none.config);
  EXPECT_FALSE(none.dados);
  EXPECT_TRUE(none.origens.empty());
  EXPECT_EQ(none.retry.maxTries, 20);

  // Mixes the "--option value" and "--option=value" forms; the two --origem options pile up in the
  // order given.
  const TServeOptions o = ParseServeArguments(
      {"--endereco", "[::1]:0", "--config=/etc/dovrapos/Pdv.ini", "--dados", "/var/lib/dovrapos",
       "--origem", "http://localhost:8080", "--origem=https://pdv.exemplo.com.br", "--tentativas",
       "5", "--espera", "60000"});
  EXPECT_EQ(o.endereco, "[::1]:0");
  EXPECT_EQ(o.config, "/etc/dovrapos/Pdv.ini");
  EXPECT_EQ(o.dados, "/var/lib/dovrapos");
  EXPECT_EQ(o.origens, (std::vector<std::string>{"http://localhost:8080", "https://pdv.exemplo.com.br"}));
  EXPECT_EQ(o.retry.maxTries, 5);
  // One --espera value sets both firstWait and longestWait, so 60000 gives 60000 ms for each.
  EXPECT_EQ(o.retry.firstWait, 60000ms);
  EXPECT_EQ(o.retry.longestWait, 60000ms);
  // --help is still reported when other options come before it.
  EXPECT_TRUE(ParseServeArguments({"--origem", "x", "--help"}).help);
}

// Each case pairs arguments with the exact EServeUsage message they must produce.
TEST(ServeArguments, RefusesWhatItCannotServe) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--porta", "9100"}, "opção desconhecida: \"--porta\""},
      {{"extra"}, "argumento inesperado: \"extra\""},
      {{"--config"}, "a opção --config requer um valor"},
      {{"--endereco", "9180"}, "endereço inválido: \"9180\" (use máquina:porta, por exemplo 127.0.0.1:9180)"},
      {{"--endereco", "::1:9180"}, "endereço inválido: \"::1:9180\" (use máquina:porta, por exemplo 127.0.0.1:9180)"},
      {{"--endereco", "127.0.0.1:70000"}, "endereço inválido: \"127.0.0.1:70000\" (use máquina:porta, por exemplo 127.0.0.1:9180)"},
      {{"--origem", "localhost:8080"},
       "origem inválida: \"localhost:8080\" (use esquema://máquina[:porta], por exemplo http://localhost:8080)"},
      {{"--tentativas", "0"}, "valor inválido para --tentativas: \"0\" (use um número de 1 a 1000)"},
      {{"--espera", "5"}, "valor inválido para --espera: \"5\" (use um número de 10 a 600000)"},
      {{"--dados", ""}, "pasta de dados vazia"},
  };
  // A case that parses counts as a failure. Any exception other than EServeUsage escapes the loop
  // and fails the test.
  for (const auto& c : cases) {
    try {
      ParseServeArguments(c.args);
      ADD_FAILURE() << "accepted " << c.args[0];
    } catch (const EServeUsage& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(ServeArguments, AddressesSplitIntoHostAndPort) {
  EXPECT_EQ(ParseEndereco("127.0.0.1:9180").host, "127.0.0.1");
  EXPECT_EQ(ParseEndereco("127.0.0.1:9180").port, 9180);
  // Brackets are stripped from an IPv6 host, and port 0 is accepted.
  EXPECT_EQ(ParseEndereco("[::1]:0").host, "::1");
  EXPECT_EQ(ParseEndereco("localhost:80").port, 80);
  // Unlike ParseServeArguments, ParseEndereco reports bad input with std::invalid_argument. The
  // cases are: empty input, no host, no port, a negative or non-digit port, an unclosed bracket
  // and empty brackets.
  for (const char* bad : {"", ":80", "x:", "x:-1", "x:8o", "[::1:80", "[]:80"}) {
    EXPECT_THROW(ParseEndereco(bad), std::invalid_argument) << bad;
  }
}

}  // namespace
}  // namespace dovra::service
