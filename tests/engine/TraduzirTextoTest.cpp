// Translating a text into the bytes a printer would receive, with no port opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <dovrapos/engine/DovraPosPrinter.h>
#include <dovrapos/engine/TraduzirTexto.h>
#include "tests/support/TempFolder.h"

namespace dovra {
namespace {

// Each test gets a temporary folder through folder, and folder.File(name) gives a path inside it.
class TraduzirTextoTest : public testing::TempFolderTest {};

// TraduzirTexto must return the bytes and leave the printer as it found it: no port file, still
// inactive, the same port and the same send handler.
TEST_F(TraduzirTextoTest, GivesThePrinterBytesWithoutOpeningItsPort) {
  TDovraPosPrinter printer;
  printer.SetModelo(ppEscPosEpson);
  printer.SetPorta(folder.File("cupom.prn"));
  printer.SetLinhasEntreCupons(1);
  printer.SetCortaPapel(true);
  int earlierCalls = 0;
  // This handler is installed before the translation. It must not be called during it, and it must
  // be the one in place afterwards.
  printer.SetOnEnviarStringDevice([&](const std::string&, bool&) { ++earlierCalls; });

  // ESC 2, ESC t 2 (pc850) in front; the cut feeds one blank line (20 0A) and sends GS V 0.
  EXPECT_EQ(TraduzirTexto(printer, "ab</corte_total>"),
            std::string("\x1B\x32\x1B\x74\x02"
                        "ab\x20\x0A\x1D\x56\x00", 12));

  // No file at the port path shows that the port was never opened for writing.
  EXPECT_FALSE(std::filesystem::exists(folder.File("cupom.prn")));
  EXPECT_FALSE(printer.Active());
  EXPECT_EQ(printer.Porta(), folder.File("cupom.prn"));
  EXPECT_EQ(earlierCalls, 0) << "the translation's bytes went to the send handler";
  // ASSERT ends the test here if the handler is empty, before it is invoked below.
  ASSERT_TRUE(printer.OnEnviarStringDevice());
  bool tratado = false;
  // Calling the stored handler directly raises earlierCalls to 1 only if it is still the earlier
  // lambda.
  printer.OnEnviarStringDevice()("x", tratado);
  EXPECT_EQ(earlierCalls, 1) << "the send handler was replaced";
}

// The same bytes as Imprimir hands a port that is not serial, copy after copy: with port control
// every copy starts afresh, the buffered lines go first, and an empty text sends nothing.
TEST_F(TraduzirTextoTest, CopiesAndBufferedLinesAreWhatImprimirSends) {
  // One scenario: whether the printer controls its own port, the copy count, the lines placed in
  // LineBuffer before printing, and the text.
  struct Case {
    const char* name;
    bool controlePorta;
    int copias;
    std::vector<std::string> buffered;
    std::string text;
  };
  const Case cases[] = {
      {"one copy", false, 1, {}, "<n>a</n>"},
      {"copies after the first are not initialised again", false, 3, {}, "<n>a</n>\n"},
      {"port control initialises every copy", true, 2, {}, "x</corte_total>"},
      {"buffered lines", false, 1, {"l1", "<e>l2"}, "fim"},
      {"zera in the text initialises it", false, 2, {}, "</zera>a"},
      {"reset alone", false, 1, {}, "</reset>"},
      {"empty", false, 2, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both printers go through this same setup, so any difference in bytes can only come from
    // Imprimir against Compor.
    const auto setUp = [&c](TDovraPosPrinter& p) {
      p.SetModelo(ppEscBematech);
      p.SetLinhasEntreCupons(1);
      p.SetControlePorta(c.controlePorta);
      for (const std::string& line : c.buffered) p.LineBuffer().Add(line);
    };
    TDovraPosPrinter printing;
    setUp(printing);
    // HookEnviaString records every chunk the device is handed, one vector entry per chunk, in
    // order.
    printing.SetPorta("USB");
    std::vector<std::string> sent;
    printing.Device().HookEnviaString = [&sent](const std::string& bytes) { sent.push_back(bytes); };
    // Without port control the port is activated before printing. With it, the printer is still
    // inactive when Imprimir is called.
    if (!c.controlePorta) printing.Ativar();
    printing.Imprimir(c.text, false, true, true, c.copias);

    TDovraPosPrinter translating;
    setUp(translating);
    std::vector<std::string> composed;
    // Compor takes the same text, flags and copy count, but hands each chunk to the callback.
    // Comparing whole vectors checks how the bytes are split into chunks as well as the bytes.
    translating.Compor(c.text, false, true, true, c.copias,
                       [&composed](const std::string& bytes) { composed.push_back(bytes); });
    EXPECT_EQ(composed, sent);
    // Compor consumes the buffered lines just as Imprimir does.
    EXPECT_TRUE(translating.LineBuffer().Empty());
    EXPECT_EQ(translating.Initialized(), printing.Initialized());
  }
}

TEST_F(TraduzirTextoTest, AnActivePrinterKeepsItsPortAndPrintsNothing) {
  TDovraPosPrinter printer;
  printer.SetModelo(ppTexto);
  printer.SetPorta(folder.File("cupom.txt"));
  printer.Ativar();
  EXPECT_THROW(TraduzirTexto(printer, "abc"), EDovraError);
  EXPECT_TRUE(printer.Active());
  EXPECT_EQ(printer.Porta(), folder.File("cupom.txt"));
  EXPECT_FALSE(printer.OnEnviarStringDevice());
  printer.Desativar();
  EXPECT_EQ(testing::ReadFile(folder.File("cupom.txt")), "");
}

}  // namespace
}  // namespace dovra
