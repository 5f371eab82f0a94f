// Who may use the service: a browser page only from the origins given, every request with the
// token.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dovra::service {

class TAccessRules {
 public:
  // Raises std::invalid_argument for an empty token or an origin that is no
  // "scheme://host[:port]" (or "null", the origin of pages opened from files).
  TAccessRules(std::string token, const std::vector<std::string>& origins);

  // A request without an Origin header does not come from a browser page and passes.
  bool OriginAllowed(const std::optional<std::string>& origin) const;
  // The value of the Authorization header: "Bearer <token>".
  bool Authorized(std::string_view authorization) const;

  const std::vector<std::string>& Origins() const { return origins_; }

 private:
  std::string token_;
  std::vector<std::string> origins_;
};

// An origin as browsers send it: scheme and host in lower case, no trailing slash. Nothing for
// a text that is no origin.
std::optional<std::string> NormalizedOrigin(std::string_view origin);
// NormalizedOrigin, or std::invalid_argument saying what an origin looks like.
std::string CheckedOrigin(std::string_view origin);

}  // namespace dovra::service
