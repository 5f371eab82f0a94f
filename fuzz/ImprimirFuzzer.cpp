// Arbitrary texts through the printing pipeline of every model, with properties checked:
//  - only the library's own errors (EDovraError) ever leave it;
//  - of several copies only the first carries the initialisation prefix, the others are equal;
//  - what Imprimir writes to a file port is what the composition gives;
//  - a text of plain lines printed whole gives the bytes of printing it line by line (unless it
//    holds the initialisation command, which then is not prefixed to the whole).
// Input: byte 0 picks the options (bits 0-2 the code page, bit 3 IgnorarTags, bit 4 TraduzirTags
// off, bit 5 the text's first line goes through the line buffer first, bit 6 a line break after
// the text, bit 7 no code-page step); byte 1 the model (modulo seven); the rest is the text.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <dovrapos/dialects/DovraPosModels.h>
#include <dovrapos/engine/DovraPosPrinter.h>
#include <dovrapos/util/DovraErrors.h>

namespace {

using dovra::TDovraPosPrinter;

struct Options {
  dovra::TDovraPosPaginaCodigo page;
  dovra::TDovraPosPrinterModelo modelo;
  bool ignorarTags;
  bool traduzirTags;
  bool buffered;
  bool lineBreak;
  bool convertCodePage;
};

void Configure(TDovraPosPrinter& p, const Options& o) {
  p.SetModelo(o.modelo);
  p.SetPaginaDeCodigo(o.page);
  p.SetIgnorarTags(o.ignorarTags);
  p.SetTraduzirTags(o.traduzirTags);
  p.SetLinhasEntreCupons(2);
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

std::vector<std::string> Compose(const Options& o, const std::string& first,
                                 const std::string& text, int copias) {
  TDovraPosPrinter p;
  Configure(p, o);
  if (o.buffered) {
    p.SetLinhasBuffer(1);
    p.LineBuffer().Add(first);
  }
  std::vector<std::string> sends;
  p.Compor(text, o.lineBreak, true, o.convertCodePage, copias,
           [&sends](const std::string& bytes) { sends.push_back(bytes); });
  return sends;
}

struct Folder {
  Folder() {
    char tmpl[] = "/tmp/dovra-imprimir-fuzz-XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    path = made ? made : "/tmp";
    file = path + "/saida.prn";
  }
  ~Folder() {
    ::unlink(file.c_str());
    ::rmdir(path.c_str());
  }
  std::string path;
  std::string file;
};

std::string Printed(const Options& o, const std::string& first, const std::string& text,
                    const std::string& file) {
  TDovraPosPrinter p;
  Configure(p, o);
  p.SetPorta("FILE:" + file);
  p.Ativar();
  if (o.buffered) {
    p.SetLinhasBuffer(1);
    p.LineBuffer().Add(first);
  }
  p.Imprimir(text, o.lineBreak, true, o.convertCodePage, 1);
  p.Desativar();
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lines that translate alone as they do together: no tags, no CR, and something printable in
// each (a line of blanks keeps its line break as it is).
bool LinesStandAlone(const std::string& text, std::vector<std::string>& lines) {
  if (text.empty() || text.find_first_of("<\r") != std::string::npos) return false;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, end - at);
    bool printable = false;
    for (char c : line) printable |= (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!printable) return false;
    lines.push_back(std::move(line));
    at = end + 1;
  }
  return true;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string all;
  for (const std::string& s : parts) all += s;
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Folder folder;
  if (size < 2) return 0;
  const std::uint8_t bits = data[0];
  const auto models = dovra::Models();
  const Options o{static_cast<dovra::TDovraPosPaginaCodigo>((bits & 7) % dovra::kPaginaCodigoCount),
                  models[data[1] % models.size()].modelo,
                  (bits & 8) != 0,
                  (bits & 16) == 0,
                  (bits & 32) != 0,
                  (bits & 64) != 0,
                  (bits & 128) == 0};
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  std::string first;
  if (o.buffered) {
    const std::size_t cut = text.find('\n');
    first = text.substr(0, cut);
    text = cut == std::string::npos ? std::string() : text.substr(cut + 1);
  }

  try {
    const std::vector<std::string> copies = Compose(o, first, text, 3);
    if (!copies.empty()) {
      if (copies.size() != 3) Fail("one send per copy");
      if (copies[1] != copies[2]) Fail("copies after the first are equal");
      const std::string& rest = copies[1];
      const std::string& head = copies[0];
      if (head != rest && !(head.size() > rest.size() && head.ends_with(rest)))
        Fail("the first copy is the others, after the initialisation prefix");
      if (head.size() > rest.size()) {
        TDovraPosPrinter p;
        Configure(p, o);
        if (head.substr(0, head.size() - rest.size()) != p.Dialect().InitCommand())
          Fail("what only the first copy has is the initialisation prefix");
      }
    }

    const std::vector<std::string> once = Compose(o, first, text, 1);
    if (Printed(o, first, text, folder.file) != Joined(once))
      Fail("Imprimir writes what the composition gives");

    std::vector<std::string> lines;
    TDovraPosPrinter p;
    Configure(p, o);
    // A text that holds the printer's initialisation command initialises the printer itself:
    // whole it gets no prefix, while its first line alone may.
    const std::string init = p.Dialect().InitCommand();
    const bool initialisesItself = !init.empty() && text.find(init) != std::string::npos;
    if (!o.buffered && o.lineBreak && !initialisesItself && LinesStandAlone(text, lines)) {
      std::string lineByLine;
      for (const std::string& line : lines)
        p.Compor(line, true, true, o.convertCodePage, 1,
                 [&lineByLine](const std::string& bytes) { lineByLine += bytes; });
      if (lineByLine != Joined(once)) Fail("whole and line by line give the same bytes");
    }
  } catch (const dovra::EDovraError&) {
    // The library's documented errors (a bad barcode, ...) are answers, not faults.
  }
  return 0;
}
