/*
 * Builds the help texts of the command-line program. HelpText joins, for one command, its usage
 * line, a description, the printer options that command accepts and the exit codes. The printer
 * options are a fixed head, a --modelo line generated from the model table and wrapped to 96
 * columns, and a fixed tail. Commands that print also get --copias. The general help, shown for no
 * command and for servir, lists the commands from the Commands() table.
 */
#include "cli/Options.h"

#include <algorithm>

#include <dovrapos/dialects/DovraPosModels.h>
#include <dovrapos/util/TextFit.h>

namespace dovra::cli {
namespace {

constexpr std::size_t kHelpWidth = 96;

// "--modelo M", with every model's name and the range of their numbers.
std::string ModeloOption() {
  std::string names;
  // The separator goes only before the second and later names, giving "a, b, c".
  for (const TDovraPosModel& m : Models()) names += (names.empty() ? "" : ", ") + std::string(m.name);
  return WrapWords("  --modelo M                ",
                   "modelo, pelo nome (" + names + ") ou número (0 a " +
                       std::to_string(Models().size() - 1) + ")",
                   kHelpWidth);
}

// In SettingOptions this head comes first, followed by the generated --modelo line and then
// kPrinterOptionsTail.
constexpr const char* kPrinterOptionsHead =
    "Opções da impressora (aplicadas nesta ordem, qualquer que seja a ordem na linha de comando,\n"
    "sobre os valores iniciais do componente):\n"
    "  --config ARQ              carrega as configurações de um arquivo Pdv.ini (sem esta opção:\n"
    "                            o Pdv.ini do configurador, quando existe; veja \"dovrapos config\")\n";

constexpr const char* kPrinterOptionsTail =
    "  --pagina-codigo P         página de código, pelo nome (pcNone, pc437, pc850, pc852, pc860,\n"
    "                            pcUTF8, pc1252) ou número (0 a 6)\n"
    "  --porta P                 porta: COM1, LPT1, /dev/ttyUSB0, /dev/usb/lp0, TCP:host[:porta],\n"
    "                            RAW:impressora, FILE:arquivo, ... (não as portas de hooks, como USB\n"
    "                            e DLL, que só um programa que use a biblioteca implementa)\n"
    "  --colunas N               colunas na fonte normal (1 a 999)\n"
    "  --espaco-entre-linhas N   espaço entre linhas (0 a 255; 0 = padrão da impressora)\n"
    "  --linhas-pular N          linhas entre cupons (0 a 255)\n"
    "  --linhas-buffer N         linhas guardadas antes de imprimir (0 a 255)\n"
    "  --cortar-papel 0|1        corta o papel nas tags de corte\n"
    "  --controle-porta 0|1      abre e fecha a porta a cada envio\n"
    "  --traduzir-tags 0|1       traduz as tags do texto\n"
    "  --ignorar-tags 0|1        remove as tags reconhecidas em vez de traduzi-las\n"
    "  --log ARQ                 arquivo de log da impressora\n"
    "  --serial \"PARÂMETROS\"     parâmetros da porta serial, por exemplo \"BAUD=19200 PARITY=E\"\n"
    "  --kc1 N, --kc2 N          códigos de chave do logotipo gravado na impressora (32 a 126)\n";

constexpr const char* kCopiasOption = "  --copias N                número de cópias (1 a 999)\n";

// SettingOptions leaves out --copias, and PrinterOptions is the same text with --copias appended.
std::string SettingOptions() { return kPrinterOptionsHead + ModeloOption() + kPrinterOptionsTail; }
std::string PrinterOptions() { return SettingOptions() + kCopiasOption; }

std::string CommandList() {
  std::string list = "Comandos:\n";
  for (const TCommandInfo& c : Commands()) {
    std::string name = c.name;
    // Pads each name to at least 13 characters and always leaves at least one space, so summaries
    // line up at column 15 for names of up to 12 characters. "imprimir" (8) gets 5 spaces, and a
    // 15-character name gets 1.
    name.resize(std::max<std::size_t>(name.size() + 1, 13), ' ');
    list += "  " + name + c.summary + "\n";
  }
  return list;
}

constexpr const char* kExitCodes =
    "Saída: 0 em caso de sucesso, 1 para erro da impressora ou da porta, 2 para erro de uso.\n";

}  // namespace

// Logo returns two lines, one for gravar and one for apagar. Servir and None fall through to the
// generic line.
std::string UsageLine(Command command) {
  switch (command) {
    case Command::Imprimir: return "Uso: dovrapos imprimir [OPÇÕES] [ARQUIVO]";
    case Command::Traduzir: return "Uso: dovrapos traduzir [OPÇÕES] [ARQUIVO] [-o SAÍDA]";
    case Command::Tags: return "Uso: dovrapos tags";
    case Command::Status: return "Uso: dovrapos status [OPÇÕES] [--tentativas N]";
    case Command::Info: return "Uso: dovrapos info [OPÇÕES]";
    case Command::Portas: return "Uso: dovrapos portas";
    case Command::Logo:
      return "Uso: dovrapos logo gravar [OPÇÕES] IMAGEM [--kc1 N --kc2 N]\n"
             "     dovrapos logo apagar [OPÇÕES] [--kc1 N --kc2 N]";
    case Command::Config: return "Uso: dovrapos config [OPÇÕES]";
    case Command::Diagnostico: return "Uso: dovrapos diagnostico [OPÇÕES]";
    case Command::Servir:
    case Command::None: break;
  }
  // Reached for Servir and None.
  return "Uso: dovrapos COMANDO [OPÇÕES] [ARGUMENTOS]   (dovrapos --help para ajuda)";
}

// Bodies of commands that have options end with a blank line before the options. The tags and
// portas bodies end with a single line break, because no options follow them.
std::string HelpBody(Command command) {
  std::string text;
  switch (command) {
    case Command::Imprimir:
      text +=
          "Ativa a impressora, imprime o texto com tags do ARQUIVO (ou da entrada padrão, quando\n"
          "ARQUIVO é \"-\" ou não é informado) e desativa a impressora. O texto está em UTF-8; uma\n"
          "quebra de linha no fim do texto é descartada.\n\n";
      break;
    case Command::Traduzir:
      text +=
          "Mostra os bytes que \"imprimir\" enviaria a uma impressora recém-ativada numa porta de\n"
          "arquivo, com o comando de inicialização, sem abrir nenhuma porta (a opção --porta não\n"
          "tem efeito). O texto vem do ARQUIVO ou da entrada padrão.\n\n"
          "  -o SAÍDA                  grava os bytes em SAÍDA em vez da saída padrão\n\n";
      break;
    case Command::Tags:
      text += "Lista as tags válidas, uma por linha, com a ajuda de cada uma.\n";
      break;
    case Command::Status:
      text +=
          "Lê o status da impressora e mostra os indicadores encontrados, cada um seguido de\n"
          "\", \", ou \"Nennhum Erro encontrado\".\n\n"
          "  --tentativas N            número de leituras enquanto houver erro de leitura (1 a 100)\n\n";
      break;
    case Command::Info:
      text += "Lê a identificação da impressora (portas seriais ou TCP).\n\n";
      break;
    case Command::Portas:
      text +=
          "Lista as portas que o configurador oferece: as portas seriais encontradas, as portas\n"
          "fixas e \"RAW:\" seguido do nome de cada impressora do spooler.\n";
      break;
    case Command::Logo:
      text +=
          "Grava a IMAGEM (PNG ou JPEG) na memória da impressora como o logotipo que a tag\n"
          "</logo> imprime, com os códigos de chave --kc1 e --kc2 (os do Pdv.ini em uso, ou\n"
          "32 e 32), ou apaga o logotipo gravado com eles. A imagem é reduzida à largura do papel\n"
          "(12 pontos por coluna, dividida pelo fator X do logotipo) e convertida em preto e\n"
          "branco. Modelos que gravam logotipos: veja docs/dialetos.md. A memória da impressora\n"
          "aceita um número limitado de gravações: grave o logotipo uma vez, não a cada cupom.\n\n";
      break;
    case Command::Config:
      text +=
          "Mostra o arquivo Pdv.ini em uso (\"Arquivo: ...\") e as configurações efetivas, uma\n"
          "\"Chave=valor\" por linha, depois de aplicadas as opções. Sem --config, o Pdv.ini é o do\n"
          "configurador: ao lado do programa numa cópia portátil (pasta com permissão de escrita);\n"
          "num programa instalado, ~/.config/dovrapos/Pdv.ini ($XDG_CONFIG_HOME), ou\n"
          "/etc/dovrapos/Pdv.ini enquanto o usuário não tem o seu. Um arquivo de log sem pasta vai\n"
          "para ~/.local/state/dovrapos/ ($XDG_STATE_HOME).\n\n";
      break;
    case Command::Diagnostico:
      text +=
          "Verifica, uma linha por verificação, o que impede este usuário de usar a impressora: se\n"
          "a porta existe, a permissão de leitura e escrita (e o grupo em que entrar), se outro\n"
          "programa a ocupa, se falta o driver usblp, se a fila do CUPS não é raw, se a impressora\n"
          "responde à consulta de status e se o fabricante informado pela impressora combina com o\n"
          "modelo. Cada linha diz \"ok\" ou o problema e como resolvê-lo. Saída 0 quando está tudo\n"
          "bem, 1 quando há algum problema.\n\n";
      break;
    case Command::Servir:
    case Command::None:
      // Servir shares the general help with None and has no body of its own.
      text += "Impressão de cupons em impressoras de PDV.\n\n" + CommandList() +
              "\nUse \"dovrapos COMANDO --help\" para ver as opções de cada comando.\n";
      break;
  }
  return text;
}

// Imprimir, traduzir, status, info and logo get the full printer options. Config and diagnostico
// get them without --copias. Tags, portas, servir and none get nothing.
std::string PrinterOptionsHelp(Command command) {
  switch (command) {
    case Command::Imprimir:
    case Command::Traduzir:
    case Command::Status:
    case Command::Info:
    case Command::Logo: return PrinterOptions();
    case Command::Config:
    case Command::Diagnostico: return SettingOptions();
    default: return "";
  }
}

std::string ExitCodesHelp() { return kExitCodes; }

// For tags this gives the usage line, a blank line, the one-line body, and then, after the added
// "\n", a blank line before the exit codes.
std::string HelpText(Command command) {
  return UsageLine(command) + "\n\n" + HelpBody(command) + PrinterOptionsHelp(command) + "\n" +
         ExitCodesHelp();
}

}  // namespace dovra::cli
