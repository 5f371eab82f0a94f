// Origins and tokens.
#include <gtest/gtest.h>

#include <dovrapos/service/Access.h>

namespace dovra::service {
namespace {

// The configured origins come back lowercased and without the trailing slash, and an origin is
// allowed only on an exact match of scheme, host and port; a request with no origin passes, while
// "null" and an empty string are refused.
TEST(Access, OriginsAreComparedAsBrowsersSendThem) {
  const TAccessRules rules("t", {"https://PDV.Exemplo.com.br/", "http://localhost:8080"});
  EXPECT_EQ(rules.Origins(),
            (std::vector<std::string>{"https://pdv.exemplo.com.br", "http://localhost:8080"}));
  const struct {
    std::optional<std::string> origin;
    bool allowed;
  } cases[] = {
      {std::nullopt, true},  // not a browser page
      {"https://pdv.exemplo.com.br", true},
      {"http://localhost:8080", true},
      {"http://pdv.exemplo.com.br", false},
      {"https://pdv.exemplo.com.br:444", false},
      {"https://pdv.exemplo.com.br.evil.example", false},
      {"http://localhost", false},
      {"null", false},
      {"", false},
      {"localhost:8080", false},
  };
  for (const auto& c : cases) {
    // value_or gives the no-origin case a readable label in failure messages.
    EXPECT_EQ(rules.OriginAllowed(c.origin), c.allowed) << c.origin.value_or("(nenhuma)");
  }
}

TEST(Access, RefusesOriginsThatAreNoOriginAndAnEmptyToken) {
  // Each entry lacks a scheme or host, or carries a path, user info or wildcard, so the
  // constructor throws.
  for (const char* bad : {"localhost:8080", "http://", "://x", "http://x/caminho", "http://u@x", "*"}) {
    EXPECT_THROW(TAccessRules("t", {bad}), std::invalid_argument) << bad;
  }
  // An empty token is refused even when no origins are given.
  EXPECT_THROW(TAccessRules("", {}), std::invalid_argument);
}

// The word Bearer matches in any case, and extra spaces around the token are accepted, but the
// token itself must match exactly; a bare token or another scheme fails.
TEST(Access, TheTokenComesAsABearerCredential) {
  const TAccessRules rules("abc123", {});
  const struct {
    const char* header;
    bool ok;
  } cases[] = {
      {"Bearer abc123", true}, {"bearer abc123", true}, {"BEARER   abc123 ", true},
      {"Bearer abc12", false}, {"Bearer abc1234", false}, {"Bearer ", false},
      {"abc123", false},       {"Basic abc123", false},   {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(rules.Authorized(c.header), c.ok) << c.header;
}

}  // namespace
}  // namespace dovra::service
