/*
 * Turns the body of a print request into a TPrintRequest and builds the JSON answers for errors,
 * jobs, printer status, printer info and tag help. ParsePrintRequest accepts only an object with a
 * non-empty "texto" string and raises EJsonError for anything else, including bad JSON from
 * ParseJson. The builders only read their inputs and return new TJson values.
 */
#include "ApiBodies.h"

#include <cmath>

namespace dovra::service {

TPrintRequest ParsePrintRequest(const std::string& body, int maxCopias) {
  const TJson request = ParseJson(body);
  if (!request.IsObject()) throw EJsonError("o corpo deve ser um objeto JSON");
  TPrintRequest out;
  const TJson* texto = request.Find("texto");
  if (!texto || !texto->IsString() || texto->String().empty()) {
    throw EJsonError("o campo \"texto\" é obrigatório e deve ser um texto não vazio");
  }
  out.texto = texto->String();
  // An absent or null "copias" keeps the default of 1. Any other value must be a whole number from
  // 1 to maxCopias, so 2.5, "3", 0 and maxCopias+1 all raise. A non-number is read as 0 only so
  // that one check and one message cover every case.
  if (const TJson* copias = request.Find("copias"); copias && !copias->IsNull()) {
    const double n = copias->IsNumber() ? copias->Number() : 0;
    if (!copias->IsNumber() || n != std::trunc(n) || n < 1 || n > maxCopias) {
      throw EJsonError("o campo \"copias\" deve ser um número inteiro de 1 a " +
                       std::to_string(maxCopias));
    }
    out.copias = static_cast<int>(n);
  }
  return out;
}

TJson ErrorBody(const std::string& message) { return TJson::Object({{"erro", message}}); }

TJson JobBody(const TJob& job) {
  return TJson::Object({{"id", static_cast<long long>(job.id)},
                        {"estado", NameOf(job.estado)},
                        {"tentativas", job.tentativas},
                        {"mensagem", job.mensagem}});
}

TJson StatusBody(TDovraPosStatusSet status) {
  TJson names = TJson::Array();
  // Tries each flag index below kTipoStatusCount in turn, so the names come out in enum order.
  for (int i = 0; i < kTipoStatusCount; ++i) {
    const auto flag = static_cast<TDovraPosTipoStatus>(i);
    if (status.Contains(flag)) names.Push(NameOf(flag));
  }
  return TJson::Object({{"status", names}, {"texto", StatusLine(status)}});
}

TJson InfoBody(const std::string& info) {
  TJson fields = TJson::Object();
  std::string text;
  std::size_t start = 0;
  // Splits on '\n', drops a trailing '\r' and skips empty lines, so "x=1\r\n\r\n" gives field x →
  // "1" and text "x=1\n". Only the first '=' splits, so "a=b=c" maps a to "b=c". A line without
  // '=' appears only in the text. A repeated key keeps its last value because Set overwrites it.
  while (start < info.size()) {
    std::size_t end = info.find('\n', start);
    if (end == std::string::npos) end = info.size();
    std::string line = info.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    if (line.empty()) continue;
    text += line + "\n";
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) fields.Set(line.substr(0, eq), line.substr(eq + 1));
  }
  return TJson::Object({{"info", fields}, {"texto", text}});
}

TJson TagsBody(const std::vector<TTagHelp>& tags) {
  TJson list = TJson::Array();
  for (const TTagHelp& t : tags) {
    list.Push(TJson::Object({{"tag", t.tag}, {"bloco", t.bloco}, {"ajuda", t.ajuda}}));
  }
  return TJson::Object({{"tags", list}});
}

}  // namespace dovra::service
