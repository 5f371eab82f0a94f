/*
 * Builds the bash completion script as one string from the command table, each command's option
 * names, the model and code-page lists and the settings table, so the script offers exactly what
 * the program's tables hold. The script checks its cases in order. The first word completes to a
 * subcommand or --help. Next, the word before the cursor picks values for an option that takes
 * one. Otherwise the subcommand's case arm sets $options, which is offered for words starting with
 * "-", and files are offered as arguments of imprimir and traduzir.
 */
#include "packaging/docs/Completion.h"

#include <vector>

#include "cli/Options.h"
#include <dovrapos/dialects/DovraPosModels.h>
#include <dovrapos/engine/PdvIni.h>
#include <dovrapos/service/ServeCommand.h>

namespace dovra::docs {
namespace {

// Joins with single blanks and no leading or trailing blank, so {"a", "b"} gives "a b" and an
// empty list gives "".
std::string Words(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// Lists the item names from row.minimum to row.maximum inclusive, in table order, as compgen
// words.
std::string ListNames(const TPdvSetting& row) {
  std::vector<std::string> names;
  for (int i = row.minimum; i <= row.maximum; ++i) names.emplace_back(row.itemName(i));
  return Words(names);
}

// The options of the settings table of one kind, as a case pattern ("--a|--b").
std::string OptionsOfKind(TPdvSettingKind kind) {
  // Rows without an option name are skipped, so settings that only the configurator shows never
  // appear here.
  std::string pattern;
  for (const TPdvSetting& row : PdvSettingsTable())
    if (row.option.name && row.kind == kind) pattern += (pattern.empty() ? "" : "|") + std::string(row.option.name);
  return pattern;
}

}  // namespace

std::string BashCompletion() {
  using cli::Command;
  std::vector<std::string> commands;
  std::string perCommand;
  // Each command adds one case arm that sets options; servir takes its names from the service
  // module and every other command from cli::OptionNames.
  for (const cli::TCommandInfo& c : cli::Commands()) {
    commands.emplace_back(c.name);
    const std::vector<std::string> options =
        c.command == Command::Servir ? service::ServeOptionNames() : cli::OptionNames(c.command);
    perCommand += "    " + std::string(c.name) + ") options=\"" + Words(options) + "\" ;;\n";
  }
  // The value cases return early, so no option name is offered where a value is due. For --porta,
  // each line that `dovrapos portas` prints is cut at " (", and IFS is set to a newline, so
  // compgen keeps a port path containing blanks as one word.
  std::string script =
      "# bash completion of dovrapos: subcommands, options, model and code-page names, ports.\n"
      "# Made from the program's own tables when it is built.\n"
      "_dovrapos() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=\"\" options=\"\"\n"
      "  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
      "  COMPREPLY=()\n"
      "  if ((COMP_CWORD == 1)); then\n"
      "    mapfile -t COMPREPLY < <(compgen -W \"" + Words(commands) + " --help\" -- \"$cur\")\n"
      "    return\n"
      "  fi\n"
      "  case $prev in\n"
      "    --modelo)\n"
      "      mapfile -t COMPREPLY < <(compgen -W \"" + ListNames(PdvSettingOf("Modelo")) + "\" -- \"$cur\")\n"
      "      return ;;\n"
      "    --pagina-codigo)\n"
      "      mapfile -t COMPREPLY < <(compgen -W \"" + ListNames(PdvSettingOf("PaginaDeCodigo")) + "\" -- \"$cur\")\n"
      "      return ;;\n"
      "    " + OptionsOfKind(TPdvSettingKind::Boolean) + ")\n"
      "      mapfile -t COMPREPLY < <(compgen -W \"0 1\" -- \"$cur\")\n"
      "      return ;;\n"
      "    --porta)\n"
      "      local port ports=()\n"
      "      # \"/dev/usb/lp0 (EPSON TM-T20)\": the port is the path.\n"
      "      while IFS= read -r port; do ports+=(\"${port%% (*}\"); done < <(\"${COMP_WORDS[0]}\" portas 2>/dev/null)\n"
      "      local IFS=$'\\n'\n"
      "      mapfile -t COMPREPLY < <(compgen -W \"${ports[*]}\" -- \"$cur\")\n"
      "      return ;;\n"
      "    --config|--log|-o|--dados)\n"
      "      mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
      "      return ;;\n"
      "  esac\n"
      "  case ${COMP_WORDS[1]} in\n" + perCommand +
      "  esac\n"
      "  if [[ $cur == -* ]]; then\n"
      "    mapfile -t COMPREPLY < <(compgen -W \"$options --help\" -- \"$cur\")\n"
      "  elif [[ ${COMP_WORDS[1]} == imprimir || ${COMP_WORDS[1]} == traduzir ]]; then\n"
      "    mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
      "  fi\n"
      "}\n"
      "complete -F _dovrapos dovrapos\n";
  return script;
}

}  // namespace dovra::docs
