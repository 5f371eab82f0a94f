/*
 * Entry point of dovrapos. It hands "servir" to a separate program; otherwise it parses the line,
 * then prints help or dispatches to the subcommand's function. It maps the outcomes to exit
 * statuses: 2 for a usage error, 1 for any other exception or a failed write to standard output,
 * otherwise the command's status.
 */
#include <cstdio>
#include <exception>
#include <string>

#include "cli/Commands.h"
#include "cli/Subprogram.h"
#include <dovrapos/util/DovraErrors.h>

namespace dovra::cli {
namespace {

// Error messages may hold line breaks (the serial range errors do); stderr gets one line.
std::string OneLine(std::string message) {
  for (char& c : message) {
    // Both CR and LF become spaces, so CR LF becomes two spaces.
    if (c == '\n' || c == '\r') c = ' ';
  }
  return message;
}

void PrintError(const std::string& message) {
  std::fprintf(stderr, "dovrapos: %s\n", OneLine(message).c_str());
}

int Dispatch(const Options& o) {
  switch (o.command) {
    case Command::Imprimir: return RunImprimir(o);
    case Command::Traduzir: return RunTraduzir(o);
    case Command::Tags: return RunTags(o);
    case Command::Status: return RunStatus(o);
    case Command::Info: return RunInfo(o);
    case Command::Portas: return RunPortas(o);
    case Command::Logo: return RunLogo(o);
    case Command::Config: return RunConfig(o);
    case Command::Diagnostico: return RunDiagnostico(o);
    case Command::Servir:
    // ParseCommandLine returns None only along with help, and Run diverts servir earlier, so these
    // cases are not reached from Run.
    case Command::None: break;
  }
  return 2;
}

}  // namespace

int Run(const std::vector<std::string>& args) {
  // The print service keeps its own command line.
  if (!args.empty() && args[0] == "servir") {
    return RunSubprogram("dovrapos-servir", std::vector<std::string>(args.begin() + 1, args.end()));
  }
  int status;
  try {
    Options o = ParseCommandLine(args);
    if (o.help) {
      std::string help = HelpText(o.command);
      std::fwrite(help.data(), 1, help.size(), stdout);
      status = 0;
    } else {
      status = Dispatch(o);
    }
  } catch (const UsageError& e) {
    PrintError(e.what());
    std::fprintf(stderr, "%s\n", UsageLine(e.command()).c_str());
    // The hint needs a known command, and args[0] is that command's name.
    if (e.command() != Command::None) {
      std::fprintf(stderr, "Use \"dovrapos %s --help\" para ajuda.\n",
                   args.empty() ? "" : args[0].c_str());
    }
    return 2;
  } catch (const std::exception& e) {
    // Output already produced is flushed before the message, so it comes first when both streams
    // share a terminal.
    std::fflush(stdout);
    PrintError(e.what());
    return 1;
  }
  // Write errors on buffered output show only here, for example a full disk. They turn a success
  // into status 1.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    PrintError("não foi possível escrever na saída padrão");
    return 1;
  }
  return status;
}

}  // namespace dovra::cli
