/*
 * Reads the emulator's command line into a TCommandLine and builds its usage and help text.
 * ParseCommandLine walks the arguments as option and value pairs and hands each value to a small
 * parser. Each rejected argument raises TUsageError with a Portuguese message. A help flag returns
 * at once, skipping the check that --modelo was given.
 */
#include "emulator/server/Options.h"

#include <charconv>
#include <strings.h>

#include <dovrapos/dialects/DovraPosModels.h>
#include <dovrapos/util/TextFit.h>

namespace dovra::emulator {

namespace {

// Accepts only a whole decimal number within [low, high]. from_chars must consume every character,
// so "12x", "", " 12" and "+5" all fail, and out is left untouched on failure.
bool ParseInt(const std::string& text, int low, int high, int& out) {
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
  out = v;
  return true;
}

// "ppEscBematech" or "EscBematech", in any letter case.
bool ParseModelo(const std::string& text, TDovraPosPrinterModelo& out) {
  const TDovraPosModel* m = FindModel(text);
  if (m == nullptr) m = FindModel("pp" + text);
  if (m == nullptr) return false;
  out = m->modelo;
  return true;
}

// "ppTexto, ppEscPosEpson, ... ou ppEscEpsonP2", laid out after the option's name.
std::string ModeloHelp() {
  // Joins the names with commas and puts " ou " before the last. For A, B, C: i=1 adds ", " (2 <
  // 3) and i=2 adds " ou " (3 == 3), giving "A, B ou C".
  std::string names;
  const auto models = Models();
  for (std::size_t i = 0; i < models.size(); ++i) {
    if (i > 0) names += i + 1 < models.size() ? ", " : " ou ";
    names += models[i].name;
  }
  return WrapWords("  --modelo M          ", names, 95);
}

void ParsePorta(const std::string& text, TServerOptions& o) {
  if (::strcasecmp(text.c_str(), "pty") == 0) {
    o.pty = true;
    return;
  }
  if (text.size() < 4 || ::strncasecmp(text.c_str(), "TCP:", 4) != 0) {
    throw TUsageError("porta inválida: \"" + text + "\" (use TCP:endereço:porta ou pty)");
  }
  std::string rest = text.substr(4);
  std::string host, port = "9100";
  std::size_t colon;
  if (!rest.empty() && rest.front() == '[') {  // [::1]:9100
    const std::size_t close = rest.find(']');
    if (close == std::string::npos) throw TUsageError("porta inválida: \"" + text + "\"");
    host = rest.substr(0, close + 1);
    colon = rest.find(':', close);
  } else {
    colon = rest.find(':');
    host = rest.substr(0, colon);
  }
  if (colon != std::string::npos && colon + 1 < rest.size()) port = rest.substr(colon + 1);
  int number = 0;
  // Port 0 passes here, and the TCP port then picks a free port. Storing the parsed number turns
  // "09100" into "9100".
  if (host.empty() || !ParseInt(port, 0, 65535, number)) {
    throw TUsageError("porta inválida: \"" + text + "\" (use TCP:endereço:porta ou pty)");
  }
  o.pty = false;
  o.host = host;
  o.port = std::to_string(number);
}

}  // namespace

std::string UsageLine() {
  return "uso: pdv-impressora-virtual --modelo M [--porta TCP:127.0.0.1:9100 | --porta pty] "
         "[--estado LISTA] [--colunas N] [--saida DIR] [--pagina-codigo N] [--ocioso S]";
}

// The limits in the text come from TServer::kMaxServed and the receipt builder's constants, so
// they follow those values. kMaxBytes >> 20 shows whole MiB, rounded down.
std::string HelpText() {
  return UsageLine() + "\n"
         "\n"
         "Impressora de cupons virtual: recebe os comandos de um dos modelos, responde às\n"
         "consultas de status e identificação e grava a transcrição de cada cupom.\n"
         "\n"
         + ModeloHelp() +
         "  --porta P           TCP:endereço:porta (padrão TCP:127.0.0.1:9100; porta 0 escolhe\n"
         "                      uma porta livre) ou pty (cria um pseudo-terminal)\n"
         "  --estado LISTA      ok ou uma lista separada por vírgulas de pouco-papel, sem-papel,\n"
         "                      tampa-aberta, gaveta-aberta, offline, erro, imprimindo\n"
         "  --colunas N         colunas da fonte normal (padrão 48)\n"
         "  --saida DIR         grava cada cupom em DIR/receipt-0001.txt, ... (e a imagem\n"
         "                      receipt-0001.png ao lado, quando há o desenho de cupons); sem\n"
         "                      esta opção a transcrição vai para a saída padrão\n"
         "  --pagina-codigo N   página de código ao ligar: 437, 850, 852, 860, 1252 ou 65001\n"
         "  --ocioso S          encerra uma conexão TCP que passa S segundos sem enviar nada\n"
         "                      (padrão 300; 0 nunca)\n"
         "\n"
         "Atende até " + std::to_string(TServer::kMaxServed) +
         " conexões ao mesmo tempo, cada uma com o seu cupom; as demais esperam\n"
         "na fila, na ordem de chegada. Um cupom sem corte é fechado ao chegar a " +
         std::to_string(receipt::TReceiptBuilder::kMaxLines) + " linhas\n"
         "ou " + std::to_string(receipt::TReceiptBuilder::kMaxBytes >> 20) +
         " MiB, com a nota \"[LIMITE DE ...: CONTINUA NO CUPOM SEGUINTE]\", e o restante\n"
         "segue no cupom seguinte.\n"
         "\n"
         "A primeira linha da saída é a porta (\"porta: TCP:127.0.0.1:9100\" ou\n"
         "\"porta: /dev/pts/7\"). Comandos na entrada padrão:\n"
         "  estado sem-papel,tampa-aberta | estado ok\n"
         "  modo silencioso | modo atrasado N | modo lixo | modo desligar | modo normal\n"
         "  sair\n";
}

// Each option takes the next argument as its value, even one starting with "--": "--saida
// --colunas" sets the folder to "--colunas". Repeated options overwrite earlier ones. An error
// earlier in the list is raised before a later help flag is seen.
TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  TCommandLine c;
  bool haveModelo = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--ajuda" || a == "--help" || a == "-h") {
      c.help = true;
      return c;
    }
    if (!a.starts_with("--")) throw TUsageError("argumento inesperado: \"" + a + "\"");
    if (i + 1 >= args.size()) throw TUsageError("falta o valor de " + a);
    const std::string& v = args[++i];
    if (a == "--modelo") {
      if (!ParseModelo(v, c.server.printer.modelo)) {
        throw TUsageError("modelo desconhecido: \"" + v + "\"");
      }
      haveModelo = true;
    } else if (a == "--porta") {
      ParsePorta(v, c.server);
    } else if (a == "--estado") {
      std::string bad;
      const auto conditions = ParseConditions(v, &bad);
      if (!conditions) throw TUsageError("estado desconhecido: \"" + bad + "\"");
      c.server.printer.conditions = *conditions;
    } else if (a == "--colunas") {
      if (!ParseInt(v, 8, 255, c.server.printer.columns)) {
        throw TUsageError("número de colunas inválido: \"" + v + "\" (8 a 255)");
      }
    } else if (a == "--saida") {
      if (v.empty()) throw TUsageError("pasta de saída vazia");
      c.server.outputDir = v;
    } else if (a == "--pagina-codigo") {
      int cp = 0;
      // The range check only guards the conversion; the value must then be one of the six listed
      // pages.
      const bool ok = ParseInt(v, 0, 65001, cp) &&
                      (cp == 437 || cp == 850 || cp == 852 || cp == 860 || cp == 1252 ||
                       cp == 65001);
      if (!ok) throw TUsageError("página de código inválida: \"" + v + "\"");
      c.server.printer.codePage = cp;
    } else if (a == "--ocioso") {
      // 0 means never, since IdleDeadline gives no deadline for it.
      if (!ParseInt(v, 0, 86400, c.server.idleSeconds)) {
        throw TUsageError("tempo ocioso inválido: \"" + v + "\" (0 a 86400 segundos)");
      }
    } else {
      throw TUsageError("opção desconhecida: " + a);
    }
  }
  // Checked after the loop, so --modelo may come in any position.
  if (!haveModelo) throw TUsageError("falta --modelo");
  return c;
}

}  // namespace dovra::emulator
