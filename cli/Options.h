#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <dovrapos/engine/DovraPosPrinter.h>
#include <dovrapos/engine/PdvIni.h>

namespace dovra::cli {

enum class Command { None, Imprimir, Traduzir, Tags, Status, Info, Portas, Logo, Config, Diagnostico, Servir };

// The subcommands in the order the help lists them ("servir" keeps its own command line).
struct TCommandInfo {
  const char* name;
  Command command;
  const char* summary;  // one line for the command list
};
const std::vector<TCommandInfo>& Commands();

// The options a subcommand takes ("--config", "--modelo", ...), in the option table's order.
std::vector<std::string> OptionNames(Command command);

// A command line that cannot be carried out as written (exit status 2).
class UsageError : public std::runtime_error {
 public:
  UsageError(Command command, const std::string& message)
      : std::runtime_error(message), command_(command) {}
  Command command() const { return command_; }

 private:
  Command command_;
};

// Everything the command line says, before anything is applied.
struct Options {
  Command command = Command::None;
  bool help = false;

  // Printer settings: a Pdv.ini file (--config, otherwise the one the configurator uses, when
  // there is one), applied first, then the settings given one by one, applied in the settings
  // table's order whatever their order on the command line.
  std::optional<std::string> config;
  PdvSettings settings;
  std::vector<const TPdvSetting*> settingsGiven;

  int copias = 1;
  int tentativas = 1;
  // Input text file ("-" or absent = standard input) and output file of traduzir; the picture
  // file of logo gravar.
  std::optional<std::string> arquivo;
  std::optional<std::string> saida;
  // logo: what to do with the stored logo.
  enum class LogoAction { Gravar, Apagar };
  std::optional<LogoAction> logoAction;
};

// Parses argv[1..]. Raises UsageError for an unknown subcommand or option, a missing or
// malformed value, a value out of range, or an argument the subcommand does not take.
Options ParseCommandLine(const std::vector<std::string>& args);

// Applies the printer settings of `o` to the printer in their fixed order: the Pdv.ini first
// (--config, whose file must exist; without it the configurator's Pdv.ini when there is one,
// FindPdvPlaces), then the single options. Returns the Pdv.ini read, if any. Errors of the
// printer, the device or the file propagate (EDovraError).
std::optional<std::string> ApplyPrinterOptions(const Options& o, TDovraPosPrinter& printer);

// Raises UsageError when the printer's port is one dovrapos cannot serve: a hook port
// ("USB", "DLL" and the like), which only a program that binds the hooks can implement.
void RequireUsablePort(const Options& o, const TDovraPosPrinter& printer);

// Texts shown by --help (stdout) and after a usage error (stderr): the usage line, the
// command's description with its own options, the printer options it takes (none for some),
// and the exit codes. The manual page is made of the same pieces.
std::string HelpText(Command command);
std::string UsageLine(Command command);
std::string HelpBody(Command command);
std::string PrinterOptionsHelp(Command command);
std::string ExitCodesHelp();

}  // namespace dovra::cli
