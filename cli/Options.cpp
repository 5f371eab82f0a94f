/*
 * Turns the dovrapos command line into an Options value and later applies its printer settings to
 * a printer. Every option is an OptionSpec in one table built once: a few fixed options plus one
 * for each named row of the settings table. Each spec carries a bitmask of the subcommands that
 * accept it and a lambda that checks the value through a Parser and stores it in the Options being
 * filled. ParseCommandLine resolves the subcommand and returns early for help. It then walks the
 * arguments, taking values from "--name=value" or from the next argument, and sends plain
 * arguments to the logo action or the file.
 */
#include "cli/Options.h"

#include <sys/stat.h>

#include <dovrapos/engine/PdvPlaces.h>
#include <dovrapos/util/TextFit.h>
#include <algorithm>
#include <charconv>
#include <functional>
#include <string_view>

namespace dovra::cli {
namespace {

// Which subcommands take an option.
enum Scope : unsigned {
  kImprimir = 1u << 0,
  kTraduzir = 1u << 1,
  kStatus = 1u << 2,
  kInfo = 1u << 3,
  kLogo = 1u << 4,
  kConfig = 1u << 5,
  kDiagnostico = 1u << 6,
  // These two are unions of bits. An option's scope is tested with & against a command's single
  // bit, so an option scoped kSettings matches any of the seven commands.
  kPrinter = kImprimir | kTraduzir | kStatus | kInfo | kLogo,
  kSettings = kPrinter | kConfig | kDiagnostico,
};

unsigned ScopeOf(Command c) {
  switch (c) {
    case Command::Imprimir: return kImprimir;
    case Command::Traduzir: return kTraduzir;
    case Command::Status: return kStatus;
    case Command::Info: return kInfo;
    case Command::Logo: return kLogo;
    case Command::Config: return kConfig;
    case Command::Diagnostico: return kDiagnostico;
    // None, Tags, Portas and Servir get 0, so no option's scope matches them and any option given
    // to them is reported as unknown.
    default: return 0;
  }
}

// from_chars takes a leading '-' but no '+' or blanks, and ptr != end rejects trailing text. So
// "12a" fails, "-3" gives -3, and a value beyond int fails through ec.
std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// A list position by its entry's name (any letter case) or the position itself.
std::optional<int> ListPosition(const TPdvSetting& row, std::string_view text) {
  // Text that reads as a number is only ever taken as a position. A number outside
  // minimum..maximum fails without trying the names.
  if (auto n = WholeNumber(text)) {
    if (*n >= row.minimum && *n <= row.maximum) return *n;
    return std::nullopt;
  }
  // Names are tried in position order, and the first match wins.
  for (int i = row.minimum; i <= row.maximum; ++i) {
    if (EqualsIgnoringCase(text, row.itemName(i))) return i;
  }
  return std::nullopt;
}

// Its methods are const, yet they fill the Options through the reference o; command tags every
// error it raises.
struct Parser {
  Command command;
  Options& o;

  // The UsageError carries the command, so Run prints that command's usage line and help hint.
  [[noreturn]] void Fail(const std::string& message) const { throw UsageError(command, message); }

  // For example, Number("--copias", "0", 1, 999) fails with a message that asks for a number from
  // 1 to 999.
  int Number(const std::string& option, const std::string& value, int low, int high) const {
    auto n = WholeNumber(value);
    if (!n || *n < low || *n > high) {
      Fail("valor inválido para " + option + ": \"" + value + "\" (use um número de " +
           std::to_string(low) + " a " + std::to_string(high) + ")");
    }
    return *n;
  }

  // Only exactly "0" or "1" is accepted. Fail never returns, so nothing follows it.
  bool Flag(const std::string& option, const std::string& value) const {
    if (value == "0") return false;
    if (value == "1") return true;
    Fail("valor inválido para " + option + ": \"" + value + "\" (use 0 ou 1)");
  }

  // A setting of the settings table, checked as its kind requires.
  void Setting(const TPdvSetting& row, const std::string& value) const {
    const std::string option = row.option.name;
    switch (row.kind) {
      case TPdvSettingKind::Integer:
        row.SetNumber(o.settings, Number(option, value, row.minimum, row.maximum));
        break;
      case TPdvSettingKind::Boolean:
        row.SetNumber(o.settings, Flag(option, value) ? 1 : 0);
        break;
      case TPdvSettingKind::ListPosition: {
        const std::optional<int> position = ListPosition(row, value);
        // The message starts with the row's own unknownValue text.
        if (!position) Fail(std::string(row.option.unknownValue) + ": \"" + value + "\"");
        row.SetNumber(o.settings, *position);
        break;
      }
      // These kinds are stored as given, with no check here.
      case TPdvSettingKind::Text:
      case TPdvSettingKind::SerialParams:
        row.SetText(o.settings, value);
        break;
    }
    // A row is recorded once. A repeated option overwrites settings but is not listed again, so
    // the last value wins and is applied once.
    if (std::find(o.settingsGiven.begin(), o.settingsGiven.end(), &row) == o.settingsGiven.end())
      o.settingsGiven.push_back(&row);
  }
};

struct OptionSpec {
  const char* name;
  unsigned scope;
  std::function<void(const Parser&, const std::string& value)> apply;
};

const std::vector<OptionSpec>& OptionTable() {
  // The table is built on the first call. Its lambdas and settingsGiven both hold addresses of
  // PdvSettingsTable() rows, so they depend on those rows staying in place.
  static const std::vector<OptionSpec> table = [] {
    std::vector<OptionSpec> options = {
        {"--config", kSettings, [](const Parser& p, const std::string& v) { p.o.config = v; }},
        {"--copias", kPrinter,
         [](const Parser& p, const std::string& v) { p.o.copias = p.Number("--copias", v, 1, 999); }},
        {"--tentativas", kStatus,
         [](const Parser& p, const std::string& v) {
           p.o.tentativas = p.Number("--tentativas", v, 1, 100);
         }},
        {"-o", kTraduzir, [](const Parser& p, const std::string& v) { p.o.saida = v; }},
    };
    for (const TPdvSetting& row : PdvSettingsTable()) {
      // A row without an option name gets no command-line option and can only come from a Pdv.ini.
      if (row.option.name == nullptr) continue;
      options.push_back({row.option.name, kSettings,
                         [&row](const Parser& p, const std::string& v) { p.Setting(row, v); }});
    }
    return options;
  }();
  return table;
}

Command CommandNamed(const std::string& name) {
  for (const TCommandInfo& c : Commands())
    if (name == c.name && c.command != Command::Servir) return c.command;
  return Command::None;
}

bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

}  // namespace

const std::vector<TCommandInfo>& Commands() {
  static const std::vector<TCommandInfo> commands = {
      {"imprimir", Command::Imprimir, "imprime um texto com tags na impressora"},
      {"traduzir", Command::Traduzir,
       "mostra os bytes que seriam enviados à impressora, sem usar a porta"},
      {"tags", Command::Tags, "lista as tags válidas com a ajuda de cada uma"},
      {"status", Command::Status, "lê o status da impressora"},
      {"info", Command::Info, "lê a identificação da impressora"},
      {"portas", Command::Portas, "lista as portas disponíveis"},
      {"logo", Command::Logo, "grava ou apaga o logotipo na memória da impressora"},
      {"config", Command::Config, "mostra o Pdv.ini em uso e as configurações efetivas"},
      {"diagnostico", Command::Diagnostico,
       "verifica o que impede de usar a impressora e como resolver"},
      {"servir", Command::Servir,
       "serviço de impressão HTTP para páginas web (dovrapos servir --help)"},
  };
  return commands;
}

std::vector<std::string> OptionNames(Command command) {
  std::vector<std::string> names;
  for (const OptionSpec& spec : OptionTable())
    if ((spec.scope & ScopeOf(command)) != 0) names.emplace_back(spec.name);
  return names;
}

Options ParseCommandLine(const std::vector<std::string>& args) {
  Options o;
  if (args.empty()) throw UsageError(Command::None, "nenhum comando informado");
  // Help as the first argument returns with command None, and Run then shows the general help.
  if (IsHelp(args[0])) {
    o.help = true;
    return o;
  }
  o.command = CommandNamed(args[0]);
  if (o.command == Command::None) {
    throw UsageError(Command::None, "comando desconhecido: \"" + args[0] + "\"");
  }
  // --help anywhere wins over everything else on the line.
  for (std::size_t i = 1; i < args.size(); ++i) {
    // The pre-scan stops at "--", so a "--help" after it is a plain argument. Help wins before any
    // value is checked, so even "-o -h" gives help.
    if (args[i] == "--") break;
    if (IsHelp(args[i])) {
      o.help = true;
      return o;
    }
  }

  Parser parser{o.command, o};
  const unsigned scope = ScopeOf(o.command);
  const bool takesFile = o.command == Command::Imprimir || o.command == Command::Traduzir;
  bool optionsEnded = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is shorter than two characters, so it is a file name (standard input, per
    // Options).
    const bool looksLikeOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
    // Only the first "--" ends the options; a later one is a plain argument.
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (!looksLikeOption) {
      // For logo, the first plain argument is the action. Only gravar takes a further one, as the
      // image file. An extra argument after apagar falls through to "argumento inesperado".
      if (o.command == Command::Logo && !o.logoAction) {
        if (arg == "gravar") o.logoAction = Options::LogoAction::Gravar;
        else if (arg == "apagar") o.logoAction = Options::LogoAction::Apagar;
        else parser.Fail("ação desconhecida: \"" + arg + "\" (use gravar ou apagar)");
        continue;
      }
      if (o.command == Command::Logo && o.logoAction == Options::LogoAction::Gravar) {
        if (o.arquivo) parser.Fail("mais de um arquivo de imagem: \"" + arg + "\"");
        o.arquivo = arg;
        continue;
      }
      if (!takesFile) parser.Fail("argumento inesperado: \"" + arg + "\"");
      if (o.arquivo) parser.Fail("mais de um arquivo de entrada: \"" + arg + "\"");
      o.arquivo = arg;
      continue;
    }
    std::string name = arg;
    std::optional<std::string> value;
    // The split applies only to names starting with "--". "--copias=3" gives "--copias" and "3",
    // while "-o=x" is looked up whole and fails. "--copias=" gives an empty value, which Number
    // rejects.
    if (std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    const OptionSpec* spec = nullptr;
    // There is no break, so the last spec with that name wins.
    for (const OptionSpec& s : OptionTable()) {
      if (name == s.name) spec = &s;
    }
    // An option that exists for another command fails as "unknown" too.
    if (spec == nullptr || (spec->scope & scope) == 0) {
      parser.Fail("opção desconhecida: \"" + name + "\"");
    }
    if (!value) {
      if (i + 1 >= args.size()) parser.Fail("a opção " + name + " requer um valor");
      // The next argument is taken even if it starts with '-', so "-o --" sets saida to "--".
      value = args[++i];
    }
    spec->apply(parser, *value);
  }
  // These checks run after the loop, because the action and file may come in any position.
  if (o.command == Command::Logo) {
    if (!o.logoAction) parser.Fail("informe a ação: gravar ou apagar");
    if (o.logoAction == Options::LogoAction::Gravar && !o.arquivo)
      parser.Fail("informe o arquivo de imagem (PNG ou JPEG) a gravar");
  }
  return o;
}

std::optional<std::string> ApplyPrinterOptions(const Options& o, TDovraPosPrinter& printer) {
  const TPdvPlaces places = FindPdvPlaces();
  // A --config path is passed on without a stat, so a missing file fails in ApplyPdvIniFile. The
  // usual file is used only when it exists.
  std::optional<std::string> read = o.config;
  if (!read) {
    struct stat st {};
    const std::string usual = places.IniFileToRead();
    if (!usual.empty() && ::stat(usual.c_str(), &st) == 0) read = usual;
  }
  if (read) ApplyPdvIniFile(*read, printer, places);
  // Walking the table, not settingsGiven, fixes the order whatever order the command line used.
  for (const TPdvSetting& row : PdvSettingsTable()) {
    if (std::find(o.settingsGiven.begin(), o.settingsGiven.end(), &row) != o.settingsGiven.end())
      row.ApplyTo(o.settings, printer);
  }
  return read;
}

void RequireUsablePort(const Options& o, const TDovraPosPrinter& printer) {
  if (!printer.Device().IsHook()) return;
  throw UsageError(o.command,
                   "a porta \"" + printer.Porta() +
                       "\" é de hooks, que só um programa que use a biblioteca implementa; o "
                       "dovrapos usa /dev/usb/lp0 (impressora USB), TCP:endereço[:porta], uma "
                       "linha serial (COM1, /dev/ttyUSB0) ou uma fila do CUPS (RAW:fila)");
}

}  // namespace dovra::cli
