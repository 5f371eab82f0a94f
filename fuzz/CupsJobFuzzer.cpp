// Arbitrary CUPS jobs as the filter takes them: the copies and options arguments, the queue's
// PPD and the document, cut from the input at NUL bytes. Checked: a job is either refused with
// the filter's own errors (a bad option, a document that is not text) or read into settings
// that every option can show again and that lie in their ranges; a text the filter takes
// composes without error (a few copies at most, to stay quick).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cups/CupsOptions.h"
#include "cups/Filtro.h"
#include "cups/QueueOptions.h"
#include "fuzz/FuzzCheck.h"

namespace {

using dovra::fuzz::Check;

std::vector<std::string_view> Parts(std::string_view input, std::size_t count) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < count) {
    const std::size_t nul = input.find('\0');
    if (nul == std::string_view::npos) break;
    parts.push_back(input.substr(0, nul));
    input.remove_prefix(nul + 1);
  }
  parts.push_back(input);
  parts.resize(count);
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dovra::cups;
  const auto parts = Parts(std::string_view(reinterpret_cast<const char*>(data), size), 4);
  // A bare name is a yes-or-no option: it is never read as a value of another name.
  for (const auto& [name, value] : ParseJobOptions(parts[1]))
    Check(name.find_first_of(" \t\n") == std::string::npos);

  TTrabalho trabalho;
  try {
    trabalho = LerTrabalho(parts[0], parts[1], parts[2]);
  } catch (const EOpcaoInvalida&) {
    return 0;
  }
  Check(trabalho.copias >= 1);
  for (const TQueueOption& option : QueueOptions()) {
    dovra::PdvSettings again = trabalho.settings;
    option.Set(again, option.ChoiceOf(trabalho.settings));
    Check(again == trabalho.settings);
  }
  std::string texto;
  try {
    texto = TextoDoDocumento(std::string(parts[3]));
  } catch (const EDocumentoInvalido&) {
    return 0;
  }
  if (trabalho.copias <= 3) Compor(trabalho, texto);
  return 0;
}
