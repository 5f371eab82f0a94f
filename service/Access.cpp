/*
 * Checks requests against one bearer token and a list of allowed origins. Origins are normalized
 * when the rules are built and again for each request, so both sides are compared in the same
 * form: trailing slashes dropped, ASCII letters lowercased, malformed ones rejected. The token is
 * compared with a loop that never stops early.
 */
#include <dovrapos/service/Access.h>

#include <algorithm>
#include <stdexcept>

#include <dovrapos/util/TextFit.h>

namespace dovra::service {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Compares every byte whatever the first difference, so the time taken does not tell how much
// of a guess was right.
bool SameSecret(std::string_view a, std::string_view b) {
  // A length mismatch marks a difference up front, and the shorter side is padded with zero bytes
  // so the loop still covers the longer length.
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned char>(x ^ y);
  }
  return diff == 0;
}

}  // namespace

std::optional<std::string> NormalizedOrigin(std::string_view origin) {
  // Only the exact literal "null" passes here; it has no "://" and would otherwise be rejected
  // below.
  if (origin == "null") return std::string(origin);
  while (!origin.empty() && origin.back() == '/') origin.remove_suffix(1);
  const std::size_t sep = origin.find("://");
  if (sep == std::string_view::npos || sep == 0) return std::nullopt;
  const std::string_view host = origin.substr(sep + 3);
  if (host.empty() || host.find_first_of("/?#@ \t") != std::string_view::npos) return std::nullopt;
  std::string out;
  for (char c : origin) out += Lower(c);
  return out;
}

std::string CheckedOrigin(std::string_view origin) {
  if (std::optional<std::string> normal = NormalizedOrigin(origin)) return *normal;
  throw std::invalid_argument("origem inválida: \"" + std::string(origin) +
                              "\" (use esquema://máquina[:porta], por exemplo "
                              "http://localhost:8080)");
}

TAccessRules::TAccessRules(std::string token, const std::vector<std::string>& origins)
    : token_(std::move(token)) {
  if (token_.empty()) throw std::invalid_argument("token vazio");
  // The first invalid origin throws, so no rules object is built.
  for (const std::string& origin : origins) origins_.push_back(CheckedOrigin(origin));
}

bool TAccessRules::OriginAllowed(const std::optional<std::string>& origin) const {
  // A request without an origin is allowed; a malformed one never matches the list.
  if (!origin) return true;
  const std::optional<std::string> normal = NormalizedOrigin(*origin);
  return normal && std::find(origins_.begin(), origins_.end(), *normal) != origins_.end();
}

bool TAccessRules::Authorized(std::string_view authorization) const {
  constexpr std::string_view kScheme = "Bearer ";
  // The scheme is matched ignoring case, so "bearer  abc " leaves "abc" once the spaces are
  // trimmed.
  if (authorization.size() < kScheme.size() ||
      !EqualsIgnoringCase(authorization.substr(0, kScheme.size()), kScheme)) {
    return false;
  }
  std::string_view given = authorization.substr(kScheme.size());
  while (!given.empty() && given.front() == ' ') given.remove_prefix(1);
  while (!given.empty() && given.back() == ' ') given.remove_suffix(1);
  return SameSecret(given, token_);
}

}  // namespace dovra::service
