// The filter in-process: the document it takes, what it writes, and what it says.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include "cups/Filtro.h"
#include "cups/Ppd.h"
#include <dovrapos/util/FileDescriptor.h>
#include "tests/support/TempFolder.h"

namespace dovra::cups {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// Exactly one final LF or CRLF is removed, so "a\n\n" keeps one break, and an empty document stays
// empty.
TEST(TextoDoDocumentoTest, UtfEightTextWithoutOneFinalLineBreak) {
  const struct {
    std::string document;
    std::string text;
  } cases[] = {
      {"abc\n", "abc"},
      {"abc\r\n", "abc"},
      {"a\n\n", "a\n"},
      {"P\xC3\xA3o de queijo\n", "P\xC3\xA3o de queijo"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TextoDoDocumento(c.document), c.text) << c.document;
}

// Positions count bytes from 1 and point at the first bad one. Latin-1 "\xE3" is byte 2, and the
// NUL in "a\0b" is byte 2. A sequence cut short after "ok " is reported at its first byte, 4. A
// surrogate fails at 1. The image tag is refused even in upper case, and the message names it as
// "<imagem>".
TEST(TextoDoDocumentoTest, WhatIsNotUtfEightTextOrNamesServerFilesIsRefused) {
  const struct {
    std::string document;
    const char* where;
  } cases[] = {
      {"P\xE3o de queijo", "posição 2"},  // Latin-1
      {"ab\xFF", "posição 3"},
      {std::string("a\0b", 3), "posição 2"},
      {"ok \xE2\x82", "posição 4"},  // cut in the middle of a character
      {"\xED\xA0\x80", "posição 1"},  // a surrogate
      // The server's own files are not for a job to print.
      {"<ce><IMAGEM>/etc/ssl/private/logo.png</imagem></ce>", "<imagem>"},
  };
  for (const auto& c : cases) {
    try {
      TextoDoDocumento(c.document);
      ADD_FAILURE() << "aceito: " << c.document;
    } catch (const EDocumentoInvalido& e) {
      EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
    }
  }
}

class RodarFiltroTest : public testing::TempFolderTest {
 protected:
  // Runs the filter with the document in a file named by the arguments, or on its standard
  // input when `onStdin`; returns the exit status and keeps what it wrote.
  int Run(std::vector<std::string> args, const char* ppd, bool onStdin = false) {
    // The document is opened as standard input on every run. The out and err files are truncated,
    // so each run keeps only its own output.
    const FileDescriptor in(::open(folder.File("doc").c_str(), O_RDONLY | O_CLOEXEC));
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    const FileDescriptor out(::open(folder.File("out").c_str(), flags, 0600));
    const FileDescriptor err(::open(folder.File("err").c_str(), flags, 0600));
    // With the five arguments after the program name (job, user, title, copies, options), the
    // document's path is added as the sixth only when it is not read from standard input.
    if (!onStdin && args.size() == 6) args.push_back(folder.File("doc"));
    const int status = RodarFiltro(args, ppd, in.Get(), out.Get(), err.Get());
    output = ReadFile(folder.File("out"));
    messages = ReadFile(folder.File("err"));
    return status;
  }
  std::vector<std::string> Args(const std::string& copias, const std::string& opcoes) const {
    return {"dovrapos-filtro", "12", "caixa", "pedido", copias, opcoes};
  }

  std::string output, messages;
};

TEST_F(RodarFiltroTest, TranslatesTheFileOrStandardInputWithThePpdAndTheJobOptions) {
  WriteFile(folder.File("doc"), "<ce>PEDIDO 7</ce>\n");
  WriteFile(folder.File("ppd"), PpdOf(ppEscBematech, "1.0"));
  TTrabalho expected;
  expected.settings.Modelo = ppEscBematech;
  expected.settings.Colunas = 20;
  expected.copias = 2;
  // The expected bytes take Modelo from the PPD, Colunas=20 from the options and 2 copies from the
  // copies argument. Both input ways must give these bytes and one INFO line with the model, the
  // copies and the byte count.
  const std::string bytes = Compor(expected, "<ce>PEDIDO 7</ce>");

  for (const bool onStdin : {false, true}) {
    EXPECT_EQ(Run(Args("2", "Colunas=20"), folder.File("ppd").c_str(), onStdin), 0) << messages;
    EXPECT_EQ(output, bytes);
    EXPECT_EQ(messages, "INFO: ppEscBematech, 2 cópia(s), " + std::to_string(bytes.size()) +
                            " bytes\n");
  }
}

TEST_F(RodarFiltroTest, ABadJobWritesNothingAndSaysWhyOnAnErrorLine) {
  WriteFile(folder.File("doc"), "texto\n");
  const struct {
    std::vector<std::string> args;
    std::string document;
    const char* ppd;
    const char* says;
  } cases[] = {
      {Args("1", "Colunas=0"), "texto", nullptr, "ERROR: Valor inválido para a opção Colunas"},
      {Args("x", ""), "texto", nullptr, "ERROR: Número de cópias inválido"},
      {Args("1", ""), "P\xE3o", nullptr, "ERROR: O documento não é texto UTF-8"},
      {Args("1", ""), "texto", "/nao/existe.ppd", "ERROR: Não foi possível abrir o PPD da fila"},
      {{"dovrapos-filtro", "12", "caixa"}, "texto", nullptr, "Uso: dovrapos-filtro"},
  };
  // Each case exits with 1 and writes nothing. The first message line is ERROR: with the reason,
  // or a usage line when there are too few arguments.
  for (const auto& c : cases) {
    WriteFile(folder.File("doc"), c.document);
    EXPECT_EQ(Run(c.args, c.ppd), 1) << c.says;
    EXPECT_EQ(output, "") << c.says;
    EXPECT_TRUE(messages.starts_with(c.says)) << messages;
  }
}

}  // namespace
}  // namespace dovra::cups
