// dovrapos-filtro: the CUPS filter of DovraPos queues. It reads tagged UTF-8 text, translates
// it with the queue's settings (the PPD's defaults, then the job's options) exactly as
// `dovrapos traduzir` would, and writes the printer's bytes. Everything is composed before the
// first byte is written, so a job with a bad option or a document that is not text fails whole
// and nothing reaches the printer.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <dovrapos/engine/PdvIni.h>

namespace dovra::cups {

// A document the filter will not print; the message is the one the job's log shows.
class EDocumentoInvalido : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The largest document and the largest translation the filter takes (no receipt comes near).
inline constexpr std::size_t kMaiorDocumento = 16u << 20;
inline constexpr std::size_t kMaiorTraducao = 256u << 20;

struct TTrabalho {
  PdvSettings settings;
  int copias = 1;
};

// The settings of a job: the configurator's startup settings, then the PPD's defaults (`ppd`,
// the file's text, empty for none), then the job's options (CUPS's argument 5). Other options
// are left alone. `copias` is CUPS's argument 4. Raises EOpcaoInvalida for a value an option
// does not take or copies that are not a number from 1.
TTrabalho LerTrabalho(std::string_view copias, std::string_view opcoes, std::string_view ppd);

// The text to print: the document without one final line break, as `dovrapos traduzir` reads
// a file. Raises EDocumentoInvalido for a document that is not UTF-8 text (invalid sequences or
// NUL bytes), naming the position of the first bad byte, and for one with an <imagem> tag: a
// job from any station must not make the print server open its files.
std::string TextoDoDocumento(std::string documento);

// The bytes for the printer: a new printer with the job's settings, as `dovrapos traduzir`.
// Raises EDocumentoInvalido when they would pass kMaiorTraducao.
std::string Compor(const TTrabalho& trabalho, const std::string& texto);

// The whole filter: `args` as main receives them (program name first), the PPD's path (null
// when CUPS gave none), the document from `in` unless args name a file, the bytes to `out`,
// the log lines ("INFO: ...", "ERROR: ...") to `err`. Returns the exit status: 0, or 1 when
// the job must fail.
int RodarFiltro(const std::vector<std::string>& args, const char* ppdPath, int in, int out,
                int err);

}  // namespace dovra::cups
