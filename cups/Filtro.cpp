/*
 * The CUPS filter. It builds settings from the PPD's defaults and then the job's options, and
 * reads the document up to a size limit. It checks that the document is UTF-8 text, then composes
 * all printer bytes in memory under a second limit. Only then are the bytes written to the output
 * in one WriteAll. Any exception along the way becomes one "ERROR:" line and exit status 1.
 */
#include "cups/Filtro.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "cups/CupsOptions.h"
#include "cups/QueueOptions.h"
#include <dovrapos/engine/DovraPosPrinter.h>
#include <dovrapos/engine/TraduzirTexto.h>
#include <dovrapos/util/CodePage.h>
#include <dovrapos/util/FileDescriptor.h>
#include <dovrapos/util/LineBreaks.h>
#include <dovrapos/util/TextFit.h>

namespace dovra::cups {

namespace {

void SetAll(PdvSettings& s, const TOptionList& options) {
  // Names that are not queue options are skipped. Later pairs override earlier ones, which is why
  // the job's options, applied second, beat the PPD's defaults.
  for (const auto& [name, value] : options)
    if (const TQueueOption* option = FindQueueOption(name)) option->Set(s, value);
}

// Everything `fd` holds, up to `limit` bytes; raises when there is more or a read fails.
std::string ReadAtMost(int fd, std::size_t limit, const std::string& what) {
  std::string data;
  if (ReadAll(fd, data, limit)) return data;
  // errno is saved at once, before strings are built. EFBIG marks a read that passed the limit,
  // and limit >> 20 gives MiB, so 16u << 20 reads "16 MiB".
  const int err = errno;
  if (err == EFBIG)
    throw EDocumentoInvalido(what + " passa de " + std::to_string(limit >> 20) + " MiB");
  throw EDocumentoInvalido("Não foi possível ler " + what + ": " + SystemReason(err));
}

std::string ReadFileAtMost(const std::string& path, std::size_t limit, const std::string& what) {
  // The FileDescriptor closes the file when the function returns, after the read.
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.Valid())
    throw EDocumentoInvalido("Não foi possível abrir " + what + ": " + SystemReason(errno));
  return ReadAtMost(fd.Get(), limit, what);
}

void Say(int err, const std::string& line) { WriteAll(err, line + "\n"); }

// A PPD is a few hundred kilobytes at most.
constexpr std::size_t kMaiorPpd = 4u << 20;

}  // namespace

TTrabalho LerTrabalho(std::string_view copias, std::string_view opcoes, std::string_view ppd) {
  TTrabalho trabalho;
  SetAll(trabalho.settings, PpdDefaults(ppd));
  SetAll(trabalho.settings, ParseJobOptions(opcoes));
  // Copies must be one to six digits, so stoi cannot overflow. "", "2x" and "-1" become 0, and 0
  // fails the test below.
  const bool digits = !copias.empty() && copias.size() <= 6 &&
                      copias.find_first_not_of("0123456789") == std::string_view::npos;
  trabalho.copias = digits ? std::stoi(std::string(copias)) : 0;
  if (trabalho.copias < 1)
    throw EOpcaoInvalida("Número de cópias inválido: \"" + std::string(copias) + "\"");
  return trabalho;
}

std::string TextoDoDocumento(std::string documento) {
  std::size_t bad = FirstInvalidUtf8(documento);
  // The earlier of the first invalid UTF-8 byte and the first NUL is reported, counted from 1, so
  // a NUL at index 0 reads "posição 1".
  if (const std::size_t nul = documento.find('\0'); nul < bad) bad = nul;
  if (bad != std::string::npos)
    throw EDocumentoInvalido("O documento não é texto UTF-8 (byte inválido na posição " +
                             std::to_string(bad + 1) + ")");
  // The tag is searched anywhere in the text, in any letter case.
  if (ContainsIgnoringCase(documento, "<imagem>"))
    throw EDocumentoInvalido(
        "O documento usa <imagem>: a fila não abre arquivos do servidor para um trabalho");
  // Only the prefix of the length WithoutOneFinalLineBreak gives is kept, so at most one final
  // line break goes.
  documento.resize(WithoutOneFinalLineBreak(documento).size());
  return documento;
}

std::string Compor(const TTrabalho& trabalho, const std::string& texto) {
  TDovraPosPrinter printer;
  ApplyToPrinter(trabalho.settings, printer);
  std::string bytes;
  TraduzirTexto(printer, texto, trabalho.copias, [&bytes](const std::string& piece) {
    // The check runs before appending, so bytes never pass kMaiorTraducao. The exception leaves
    // TraduzirTexto and reaches RodarFiltro's catch.
    if (bytes.size() + piece.size() > kMaiorTraducao)
      throw EDocumentoInvalido("O trabalho passa de " + std::to_string(kMaiorTraducao >> 20) +
                               " MiB para a impressora");
    bytes += piece;
  });
  return bytes;
}

int RodarFiltro(const std::vector<std::string>& args, const char* ppdPath, int in, int out,
                int err) {
  // Argument 4 is the copies, argument 5 the options, and argument 6, when present, the document
  // file; otherwise the document comes from `in`.
  if (args.size() != 6 && args.size() != 7) {
    Say(err, "Uso: dovrapos-filtro trabalho usuário título cópias opções [arquivo]");
    return 1;
  }
  try {
    // Without a PPD path the text is empty, so only the job's options apply.
    const std::string ppd = ppdPath ? ReadFileAtMost(ppdPath, kMaiorPpd, "o PPD da fila") : "";
    const TTrabalho trabalho = LerTrabalho(args[4], args[5], ppd);
    const std::string documento = args.size() == 7
                                      ? ReadFileAtMost(args[6], kMaiorDocumento, "o documento")
                                      : ReadAtMost(in, kMaiorDocumento, "o documento");
    const std::string bytes = Compor(trabalho, TextoDoDocumento(documento));
    const TPdvSetting& modelo = PdvSettingOf("Modelo");
    Say(err, "INFO: " + std::string(modelo.itemName(modelo.Number(trabalho.settings))) + ", " +
                 std::to_string(trabalho.copias) + " cópia(s), " + std::to_string(bytes.size()) +
                 " bytes");
    // This is the first write to `out`, reached only after composing succeeded. errno holds the
    // reason WriteAll failed.
    if (!WriteAll(out, bytes)) {
      Say(err, "ERROR: Não foi possível enviar os dados: " + SystemReason(errno));
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    Say(err, std::string("ERROR: ") + e.what());
    return 1;
  }
}

}  // namespace dovra::cups
