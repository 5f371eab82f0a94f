/*
 * Turns the arguments of the serve command into TServeOptions. A table pairs each option name with
 * a function that checks its value and stores it, so parsing, the checks and ServeOptionNames all
 * read the same rows. ParseServeArguments first looks for --help or -h anywhere in the arguments
 * and returns at once, so help wins even next to bad options. Each remaining argument is matched
 * by its exact name, and its value comes either after '=' or from the next argument. Every refusal
 * is thrown as EServeUsage.
 */
#include <charconv>
#include <functional>

#include <dovrapos/service/Access.h>
#include <dovrapos/service/PrintService.h>
#include <dovrapos/service/ServeCommand.h>

namespace dovra::service {

namespace {

// Accepts only a whole decimal number in [low, high]. "12a", "" and out-of-range values, including
// ones too big for int, throw EServeUsage naming the option.
int Number(const std::string& option, const std::string& value, int low, int high) {
  int n = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (value.empty() || ec != std::errc() || end != value.data() + value.size() || n < low ||
      n > high) {
    throw EServeUsage("valor inválido para " + option + ": \"" + value + "\" (use um número de " +
                      std::to_string(low) + " a " + std::to_string(high) + ")");
  }
  return n;
}

// A value the library refuses (std::invalid_argument) is a usage error here.
template <typename Check>
void AsUsage(Check check) {
  // Only std::invalid_argument is translated; any other exception from check passes through
  // unchanged.
  try {
    check();
  } catch (const std::invalid_argument& e) {
    throw EServeUsage(e.what());
  }
}

struct TOptionRow {
  const char* name;
  std::function<void(TServeOptions&, const std::string&)> apply;
};

const std::vector<TOptionRow>& OptionTable() {
  // Built once on first use and shared by the parser and ServeOptionNames.
  static const std::vector<TOptionRow> table = {
      {"--endereco",
       [](TServeOptions& o, const std::string& v) {
         // The address is parsed here only so a bad one is refused early; the string is stored and
         // is parsed again when the service listens.
         AsUsage([&] { ParseEndereco(v); });
         o.endereco = v;
       }},
      {"--config", [](TServeOptions& o, const std::string& v) { o.config = v; }},
      {"--dados",
       [](TServeOptions& o, const std::string& v) {
         if (v.empty()) throw EServeUsage("pasta de dados vazia");
         o.dados = v;
       }},
      {"--origem",
       [](TServeOptions& o, const std::string& v) {
         AsUsage([&] { CheckedOrigin(v); });
         // Repeated --origem options add up, while the other options keep the last value given.
         o.origens.push_back(v);
       }},
      {"--tentativas",
       [](TServeOptions& o, const std::string& v) {
         o.retry.maxTries = Number("--tentativas", v, 1, 1000);
       }},
      {"--espera",
       [](TServeOptions& o, const std::string& v) {
         o.retry.firstWait = std::chrono::milliseconds(Number("--espera", v, 10, 600000));
         // longestWait is raised so it is never below firstWait: if it was 30000 ms, --espera
         // 60000 makes both 60000 ms.
         o.retry.longestWait = std::max(o.retry.longestWait, o.retry.firstWait);
       }},
  };
  return table;
}

}  // namespace

TServeOptions ParseServeArguments(const std::vector<std::string>& args) {
  TServeOptions o;
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      o.help = true;
      return o;
    }
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string name = arg;
    std::optional<std::string> value;
    // Only an argument of the form "--name=value" is split, at its first '='; "-x=1" or "--name"
    // keep the whole argument as the name.
    if (const std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    const TOptionRow* row = nullptr;
    for (const TOptionRow& r : OptionTable()) {
      if (name == r.name) row = &r;
    }
    if (!row) {
      // An argument without a leading dash is reported as unexpected rather than as an unknown
      // option.
      if (!arg.starts_with("-")) throw EServeUsage("argumento inesperado: \"" + arg + "\"");
      throw EServeUsage("opção desconhecida: \"" + name + "\"");
    }
    if (!value) {
      // Without '=', the next argument is taken as the value even when it starts with a dash, so
      // "--config --dados" sets config to "--dados".
      if (i + 1 >= args.size()) throw EServeUsage("a opção " + name + " requer um valor");
      value = args[++i];
    }
    row->apply(o, *value);
  }
  return o;
}

std::vector<std::string> ServeOptionNames() {
  std::vector<std::string> names;
  for (const TOptionRow& row : OptionTable()) names.emplace_back(row.name);
  return names;
}

std::string ServeUsageLine() {
  return "Uso: dovrapos servir [--endereco 127.0.0.1:9180] [--config Pdv.ini] [--dados PASTA] "
         "[--origem URL ...]";
}

std::string ServeHelpText() {
  return ServeUsageLine() +
         "\n\n"
         "Serviço de impressão HTTP para páginas web de PDV: recebe textos com tags, guarda-os\n"
         "numa fila em disco e imprime-os em ordem na impressora do Pdv.ini, tentando de novo\n"
         "enquanto a impressora estiver desligada, sem papel ou inacessível.\n\n"
         "  --endereco MÁQUINA:PORTA  onde escutar (padrão 127.0.0.1:9180; porta 0 escolhe uma livre)\n"
         "  --config ARQ              Pdv.ini com as configurações da impressora (padrão: o do\n"
         "                            configurador, ~/.config/dovrapos/Pdv.ini num programa\n"
         "                            instalado; veja \"dovrapos config\")\n"
         "  --dados PASTA             pasta da fila (fila.sqlite) e do token (padrão: fila em\n"
         "                            ~/.local/state/dovrapos, token em ~/.config/dovrapos/token)\n"
         "  --origem URL              origem de página web autorizada (CORS), por exemplo\n"
         "                            https://pdv.exemplo.com.br; pode ser repetida\n"
         "  --tentativas N            tentativas por impressão antes de desistir (1 a 1000, padrão 20)\n"
         "  --espera MS               primeira pausa entre tentativas, dobrada a cada falha até 30 s\n"
         "                            (10 a 600000, padrão 1000)\n\n"
         "Toda requisição leva o token: \"Authorization: Bearer <token>\". O token é criado na\n"
         "primeira execução, num arquivo legível só pelo usuário.\n\n"
         "API (JSON em UTF-8):\n"
         "  POST /v1/impressoes {\"texto\": \"...\", \"copias\": 1}   -> 202 {\"id\": n}\n"
         "  GET  /v1/impressoes/ID   estado (na_fila, imprimindo, impresso, erro), tentativas, mensagem\n"
         "  GET  /v1/status          status da impressora     GET /v1/info   identificação\n"
         "  GET  /v1/tags            tags válidas             GET /v1/saude  serviço, fila, impressora\n\n"
         "Encerra com SIGTERM ou SIGINT depois de terminar a impressão em andamento.\n"
         "Saída: 0 depois de um sinal, 1 quando não pôde iniciar, 2 para erro de uso.\n";
}

}  // namespace dovra::service
