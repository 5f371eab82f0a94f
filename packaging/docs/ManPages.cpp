/*
 * Builds three manual pages in roff as strings. Each page is a Header followed by Sections in a
 * fixed order. Section bodies come from the programs' own help texts passed through RoffFromHelp,
 * from the two fixed texts that the dovrapos and configurator pages share, or, for the
 * configurator, from the settings table. The version appears only in the .TH line.
 */
#include "packaging/docs/ManPages.h"

#include "cli/Options.h"
#include "emulator/server/Options.h"
#include "packaging/docs/Roff.h"
#include <dovrapos/engine/PdvIni.h>
#include <dovrapos/engine/PdvPlaces.h>
#include <dovrapos/service/ServeCommand.h>

namespace dovra::docs {
namespace {

// The first line is a roff comment declaring UTF-8. Only ASCII a to z are upper-cased for the
// title (c - 32), so "dovrapos" gives "DOVRAPOS" and UTF-8 bytes pass through unchanged; the date
// field of .TH is left empty.
std::string Header(const std::string& name, const std::string& version, const std::string& summary) {
  std::string upper;
  for (char c : name) upper += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  return ".\\\" -*- coding: UTF-8 -*-\n"
         ".TH " + RoffEscape(upper) + " 1 \"\" \"DovraPos " + version + "\" \"Comandos do usuário\"\n"
         ".nh\n.ad l\n.SH NOME\n" + RoffEscape(name) + " \\- " + RoffEscape(summary) + "\n";
}

// "Uso: dovrapos imprimir [OPÇÕES] [ARQUIVO]" as a synopsis line.
std::string Synopsis(std::string usage) {
  // Removes a leading "Uso: " or "uso: "; rfind(prefix, 0) == 0 is a starts-with test.
  for (const char* prefix : {"Uso: ", "uso: "})
    if (usage.rfind(prefix, 0) == 0) usage = usage.substr(std::string(prefix).size());
  // The program name, up to the first blank, goes in bold and the rest stays plain. "dovrapos
  // imprimir [OPÇÕES]" gives bold "dovrapos" followed by " imprimir [OPÇÕES]". With no blank, as
  // in "pdv-configurador", substr(0, npos) takes the whole string.
  const std::size_t blank = usage.find(' ');
  std::string line = "\\fB" + RoffEscape(usage.substr(0, blank)) + "\\fR";
  if (blank != std::string::npos) line += RoffEscape(usage.substr(blank));
  // The .br puts each command's usage on its own line when several are stacked under SINOPSE.
  return ".br\n" + line + "\n";
}

// Everything after the usage line and the blank line under it.
std::string AfterUsage(const std::string& help) {
  // A help text without a blank line gives "", which leaves the section body empty.
  const std::size_t end = help.find("\n\n");
  return end == std::string::npos ? "" : help.substr(end + 2);
}

// Shared by the dovrapos and configurator pages and built at static initialisation from
// kSystemPdvFolder. Its indented path lines become no-fill blocks in RoffFromHelp.
const std::string kFiles =
    "Pdv.ini guarda as configurações da impressora. Numa cópia do programa numa pasta em que o\n"
    "usuário pode gravar (uma cópia portátil), Pdv.ini e os arquivos de log sem pasta ficam ao lado\n"
    "do programa. Num programa instalado, cada usuário tem o seu:\n"
    "  $XDG_CONFIG_HOME/dovrapos/Pdv.ini   (padrão ~/.config/dovrapos/Pdv.ini)\n"
    "Enquanto o usuário não tem o seu, as configurações vêm de\n"
    "  " + std::string(kSystemPdvFolder) + "/Pdv.ini\n"
    "que o instalador pode deixar para todas as contas; o configurador grava no arquivo do usuário.\n"
    "Um arquivo de log indicado sem pasta (ArqLog) vai para\n"
    "  $XDG_STATE_HOME/dovrapos/   (padrão ~/.local/state/dovrapos/)\n"
    "O configurador, o dovrapos e o dovrapos servir usam o mesmo Pdv.ini; \"dovrapos config\"\n"
    "mostra qual.\n";

// Also shared by both pages. The usermod line is indented so that it prints as a literal line.
const std::string kGroups =
    "Impressoras USB (/dev/usb/lp*) e paralelas (/dev/lp*) pertencem ao grupo lp; linhas seriais\n"
    "(/dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM*) ao grupo dialout. Para usá-las, entre no grupo e\n"
    "abra a sessão de novo:\n"
    "  sudo usermod -aG lp,dialout $USER\n"
    "A regra do udev do pacote dá às impressoras USB o grupo lp, o modo 0660, o acesso do usuário\n"
    "da sessão local e o nome fixo /dev/impressora-pdv para a primeira. \"dovrapos diagnostico\"\n"
    "diz o que falta.\n";

// The title is not escaped, and the body must already be roff.
std::string Section(const std::string& title, const std::string& body) {
  return ".SH " + title + "\n" + body;
}

// What a setting takes, as the configurator's control and the file hold it.
std::string SettingValues(const TPdvSetting& row, const PdvSettings& defaults) {
  // Describes the values by kind: Integer gives, for example, "0 a 10, inicial 3". ListPosition
  // numbers each item, so minimum 0 and maximum 2 give "0 A, 1 B, 2 C". The return after the
  // switch covers a kind value outside the enum.
  switch (row.kind) {
    case TPdvSettingKind::Integer:
      return std::to_string(row.minimum) + " a " + std::to_string(row.maximum) + ", inicial " +
             std::to_string(row.Number(defaults));
    case TPdvSettingKind::Boolean:
      return "1 (sim) ou 0 (não), inicial " + std::to_string(row.Number(defaults));
    case TPdvSettingKind::ListPosition: {
      std::string names;
      for (int i = row.minimum; i <= row.maximum; ++i)
        names += (i > row.minimum ? ", " : "") + std::to_string(i) + " " + row.itemName(i);
      return "posição na lista: " + names + "; inicial " + std::to_string(row.Number(defaults));
    }
    case TPdvSettingKind::Text: return "texto, inicial vazio";
    case TPdvSettingKind::SerialParams:
      return "parâmetros da linha serial que diferem do padrão, como \"BAUD=19200 PARITY=E\" "
             "(editados no diálogo da porta serial)";
  }
  return "";
}

std::string SettingsList() {
  // A default-constructed PdvSettings supplies each "inicial" value through row.Number.
  const PdvSettings defaults;
  std::string out;
  // Adds one .TP entry per table row, in table order: the key in bold with its section, then the
  // configurator field, the values and the dovrapos option, each included only when present.
  for (const TPdvSetting& row : PdvSettingsTable()) {
    out += ".TP\n\\fB" + RoffEscape(row.key) + "\\fR (seção " + RoffEscape(row.section) + ")\n";
    std::string text;
    if (row.control.label) text += "Campo \"" + std::string(row.control.label) + "\"; ";
    text += SettingValues(row, defaults);
    if (row.option.name) text += "; no dovrapos: " + std::string(row.option.name);
    // The joined text is escaped once and the closing "." is appended after escaping, so it cannot
    // start a roff request.
    out += RoffEscape(text) + ".\n";
  }
  return out;
}

}  // namespace

// Builds SINOPSE from every command's usage line. In COMANDOS, servir uses its help text with the
// usage line removed by AfterUsage, while the other commands use HelpBody; servir's usage is taken
// from the service module in both places.
std::string DovraposManPage(const std::string& version) {
  using cli::Command;
  std::string page = Header("dovrapos", version, "impressão de cupons em impressoras de PDV");
  std::string synopsis;
  for (const cli::TCommandInfo& c : cli::Commands())
    synopsis += Synopsis(c.command == Command::Servir ? service::ServeUsageLine() : cli::UsageLine(c.command));
  page += Section("SINOPSE", synopsis);
  page += Section("DESCRIÇÃO", RoffFromHelp(cli::HelpBody(Command::None)));
  std::string commands;
  for (const cli::TCommandInfo& c : cli::Commands()) {
    commands += ".SS " + RoffEscape(c.name) + "\n";
    commands += RoffFromHelp(c.command == Command::Servir ? AfterUsage(service::ServeHelpText())
                                                           : cli::HelpBody(c.command));
  }
  page += Section("COMANDOS", commands);
  // The printer options are shown once, from Imprimir's help, under a fixed line that names which
  // commands accept them.
  page += Section("OPÇÕES DA IMPRESSORA",
                  RoffFromHelp("Aceitas por imprimir, traduzir, status, info, config e diagnostico "
                               "(--copias só pelos quatro primeiros).\n\n" +
                               cli::PrinterOptionsHelp(Command::Imprimir)));
  page += Section("ARQUIVOS", RoffFromHelp(kFiles));
  page += Section("PERMISSÕES", RoffFromHelp(kGroups));
  page += Section("SAÍDA", RoffFromHelp(cli::ExitCodesHelp()));
  // This text bypasses RoffEscape, so its hyphens are written as \- by hand.
  page += Section("VEJA TAMBÉM", "\\fBpdv\\-configurador\\fR(1), \\fBpdv\\-impressora\\-virtual\\fR(1)\n");
  return page;
}

// The configurator takes no arguments, so its synopsis is just its name.
std::string ConfiguradorManPage(const std::string& version) {
  std::string page = Header("pdv-configurador", version,
                            "configurador e bancada de testes da impressora de cupons do PDV");
  page += Section("SINOPSE", Synopsis("pdv-configurador"));
  page += Section("DESCRIÇÃO", RoffFromHelp(
      "Escolhe o modelo (o dialeto de comandos), a porta e as configurações de impressão da\n"
      "impressora de cupons, ativa a impressora, imprime textos com tags e os testes prontos, lê o\n"
      "status e a identificação, mostra o log e guarda tudo no Pdv.ini. \"Ativar\" aplica todos os\n"
      "campos, grava o Pdv.ini e abre a porta; \"Imprimir\" imprime o texto da primeira aba;\n"
      "\"Pré-visualizar\" desenha o cupom como o modelo o imprimiria, sem abrir a porta. A janela\n"
      "nunca espera pela impressora.\n"));
  // Only the opening sentence goes through RoffFromHelp; SettingsList is appended as is, since it
  // is already roff.
  page += Section("CONFIGURAÇÕES", RoffFromHelp(
      "As chaves do Pdv.ini, na ordem em que são gravadas, com o campo da janela que as mostra:\n") +
      SettingsList());
  page += Section("ARQUIVOS", RoffFromHelp(kFiles));
  page += Section("PERMISSÕES", RoffFromHelp(kGroups));
  page += Section("VEJA TAMBÉM", "\\fBdovrapos\\fR(1), \\fBpdv\\-impressora\\-virtual\\fR(1)\n");
  return page;
}

// The emulator page has only a synopsis and a description, both taken from the emulator's own
// usage line and help text.
std::string ImpressoraVirtualManPage(const std::string& version) {
  std::string page = Header("pdv-impressora-virtual", version,
                            "impressora de cupons virtual de todos os modelos, para testes");
  page += Section("SINOPSE", Synopsis(emulator::UsageLine()));
  page += Section("DESCRIÇÃO", RoffFromHelp(AfterUsage(emulator::HelpText())));
  page += Section("VEJA TAMBÉM", "\\fBdovrapos\\fR(1), \\fBpdv\\-configurador\\fR(1)\n");
  return page;
}

}  // namespace dovra::docs
