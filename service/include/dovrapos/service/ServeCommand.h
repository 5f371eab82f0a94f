// `dovrapos servir`: the command line of the print service and the program around it.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <dovrapos/service/Failures.h>

namespace dovra::service {

inline constexpr const char* kDefaultEndereco = "127.0.0.1:9180";

struct TServeOptions {
  bool help = false;
  std::string endereco = kDefaultEndereco;
  std::optional<std::string> config;  // Pdv.ini; DefaultPdvIniPath() when absent
  std::optional<std::string> dados;   // folder of the queue and the token
  std::vector<std::string> origens;
  TRetryPolicy retry;
};

// A command line that cannot be carried out as written (exit status 2).
class EServeUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The arguments after "servir". Raises EServeUsage.
TServeOptions ParseServeArguments(const std::vector<std::string>& args);
std::string ServeUsageLine();
// The options it takes ("--endereco", ...), in its option table's order.
std::vector<std::string> ServeOptionNames();
std::string ServeHelpText();

// Runs the service until SIGTERM or SIGINT; returns the exit status (0 after a signal, 1 when it
// could not start, 2 for a usage error). Messages go to standard error; the address served is
// written to standard output first ("endereco: http://127.0.0.1:9180").
int RunServeCommand(const std::vector<std::string>& args);

}  // namespace dovra::service
