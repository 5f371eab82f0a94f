// pdv-impressora-virtual run as a program, with dovrapos as its host.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "emulator/transcript/ReceiptFiles.h"
#include "emulator/transcript/TranscriptWriter.h"
#include "tests/emulator/ChildProcess.h"
#include "tests/emulator/EmulatorTestSupport.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/TempFolder.h"

namespace dovra::emulator::test {
namespace {

// Both program paths come from EMULATOR_PATH and DOVRAPOS_PATH, macros that must be defined at
// build time.
const std::string kEmulator = EMULATOR_PATH;
const std::string kDovrapos = DOVRAPOS_PATH;

// Built on TempFolderTest, whose folder gives each test its own directory for receipts, pictures
// and links.
class VirtualPrinterProgram : public testing::TempFolderTest {
 protected:
  // Starts the printer and returns the port it announced ("" when it announced none).
  std::string Start(TChildProcess& p) {
    // The child's first output line must be its port announcement. Any other line, or end of
    // output, gives "", which each caller's ASSERT rejects. substr(7) drops "porta: ".
    const std::optional<std::string> line = p.ReadLine();
    if (!line || !line->starts_with("porta: ")) return "";
    return line->substr(7);
  }
};

// Port 0 asks for any free port, so the announcement must name the real one; hence the ASSERT_NE.
// dovrapos status ends each flag with ", " and the line with a newline.
TEST_F(VirtualPrinterProgram, AnswersDovraposStatusAndStopsOnSair) {
  TChildProcess printer(kEmulator, {"--modelo", "ppEscBematech", "--estado", "sem-papel",
                                    "--porta", "TCP:127.0.0.1:0"});
  const std::string porta = Start(printer);
  ASSERT_TRUE(porta.starts_with("TCP:127.0.0.1:")) << porta;
  ASSERT_NE(porta, "TCP:127.0.0.1:0");

  const TRunResult status =
      RunToEnd(kDovrapos, {"status", "--modelo", "ppEscBematech", "--porta", porta});
  EXPECT_EQ(status.status, 0);
  EXPECT_EQ(status.out, "stSemPapel, \n");

  // "sair" on standard input makes the printer print "encerrando" and exit with 0.
  printer.Write("sair\n");
  EXPECT_TRUE(printer.WaitForLine("encerrando"));
  EXPECT_EQ(printer.Wait(), 0);
}

// Each state line is echoed as "estado: ..." and waited for before querying, so a query never
// races the change. "estado ok" clears every condition, so the output then holds no "st" at all.
// SIGTERM must still end with status 0.
TEST_F(VirtualPrinterProgram, StateFromStandardInputAndCleanStopOnSigterm) {
  TChildProcess printer(kEmulator, {"--modelo", "ppEscPosEpson", "--estado", "tampa-aberta",
                                    "--porta", "TCP:127.0.0.1:0"});
  const std::string porta = Start(printer);
  ASSERT_FALSE(porta.empty());
  const std::vector<std::string> query = {"status", "--modelo", "ppEscPosEpson", "--porta", porta};
  EXPECT_EQ(RunToEnd(kDovrapos, query).out, "stTampaAberta, \n");

  printer.Write("estado gaveta-aberta,offline\n");
  ASSERT_TRUE(printer.WaitForLine("estado: gaveta-aberta, offline"));
  EXPECT_EQ(RunToEnd(kDovrapos, query).out, "stGavetaAberta, stOffLine, \n");

  printer.Write("estado ok\n");
  ASSERT_TRUE(printer.WaitForLine("estado: ok"));
  const TRunResult ok = RunToEnd(kDovrapos, query);
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out.find("st"), std::string::npos) << ok.out;

  printer.Signal(SIGTERM);
  EXPECT_EQ(printer.Wait(), 0);
}

// The existing receipt-0004.txt makes numbering continue at 5. The new receipt goes to
// receipt-0005.txt, announced as "recibo 5: <path>", and the old file keeps its content.
TEST_F(VirtualPrinterProgram, ReceiptOverAPseudoTerminalIsWrittenToTheOutputFolder) {
  // A receipt left from an earlier run is not overwritten.
  testing::WriteFile(folder.File("receipt-0004.txt"), "antigo\n");
  TChildProcess printer(kEmulator,
                        {"--modelo", "ppEscPosEpson", "--porta", "pty", "--saida", folder.Path().string()});
  const std::string porta = Start(printer);
  ASSERT_TRUE(porta.starts_with("/dev/pts/")) << porta;

  testing::WriteFile(folder.File("cupom.txt"), "<n>Olá</n>\n</corte_parcial>");
  const TRunResult print = RunToEnd(
      kDovrapos, {"imprimir", "--modelo", "ppEscPosEpson", "--porta", porta, "--linhas-pular",
                  "0", folder.File("cupom.txt")});
  EXPECT_EQ(print.status, 0) << print.out;

  const std::optional<std::string> done = printer.WaitForLine("recibo 5: ");
  ASSERT_TRUE(done);
  EXPECT_EQ(*done, "recibo 5: " + folder.File("receipt-0005.txt"));
  EXPECT_EQ(testing::ReadFile(folder.File("receipt-0005.txt")), "{n}Olá{/}\n[CORTE PARCIAL]\n");
  EXPECT_EQ(testing::ReadFile(folder.File("receipt-0004.txt")), "antigo\n");

  printer.Signal(SIGINT);
  EXPECT_EQ(printer.Wait(), 0);
}

#ifdef DOVRA_WITH_RENDER
// The picture's width from its PNG header (IHDR, big-endian), 0 when it is no PNG.
unsigned PngWidth(const std::string& png) {
  // 24 bytes reach through the IHDR width and height. The width is bytes 16 to 19 shifted in
  // big-endian, so 00 00 01 E0 gives 480.
  if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return 0;
  unsigned w = 0;
  for (int i = 16; i < 20; ++i) w = (w << 8) | static_cast<unsigned char>(png[i]);
  return w;
}

// 40 columns at 12 dots each are expected to make a 480-dot-wide picture. It is written next to
// receipt-0001.txt and announced as "imagem 1: <path>".
TEST_F(VirtualPrinterProgram, DrawsEachReceiptNextToItsTranscript) {
  TChildProcess printer(kEmulator, {"--modelo", "ppEscBematech", "--porta", "TCP:127.0.0.1:0",
                                    "--colunas", "40", "--saida", folder.Path().string()});
  const std::string porta = Start(printer);
  ASSERT_FALSE(porta.empty());
  testing::WriteFile(folder.File("cupom.txt"), "<ce>Olá</ce>\n<ean13>789123456789</ean13>\n</corte_total>");
  const TRunResult print = RunToEnd(kDovrapos, {"imprimir", "--modelo", "ppEscBematech", "--porta",
                                                porta, "--linhas-pular", "0", folder.File("cupom.txt")});
  EXPECT_EQ(print.status, 0) << print.out;

  const std::optional<std::string> done = printer.WaitForLine("imagem 1: ");
  ASSERT_TRUE(done);
  EXPECT_EQ(*done, "imagem 1: " + folder.File("receipt-0001.png"));
  EXPECT_EQ(PngWidth(testing::ReadFile(folder.File("receipt-0001.png"))), 40u * 12);
  EXPECT_NE(testing::ReadFile(folder.File("receipt-0001.txt")).find("[BARRAS EAN13"), std::string::npos);

  printer.Write("sair\n");
  EXPECT_EQ(printer.Wait(), 0);
}
#endif

// The shop's logo stored with dovrapos logo is what a later receipt's </logo> prints; a
// picture in the text is printed with it.
TEST_F(VirtualPrinterProgram, StoredLogoIsPrintedByALaterReceipt) {
  // The logo is stored through "dovrapos logo gravar" with key codes 65 and 66. The receipt then
  // selects the same codes with tags, so its logo line must carry the stored 16x8 picture.
  TChildProcess printer(kEmulator, {"--modelo", "ppEscPosEpson", "--porta", "TCP:127.0.0.1:0",
                                    "--saida", folder.Path().string()});
  const std::string porta = Start(printer);
  ASSERT_FALSE(porta.empty());
  testing::WriteFile(folder.File("logo.png"),
                     testing::EncodePng(16, 8, testing::PngLayout::Grey1, [](int x, int y) {
                       return testing::Pattern16x8Dot(x, y);
                     }));
  // The model and port arguments are shared, and appended after each subcommand's own arguments.
  const std::vector<std::string> port = {"--modelo", "ppEscPosEpson", "--porta", porta};
  std::vector<std::string> store = {"logo", "gravar", folder.File("logo.png"), "--kc1", "65",
                                    "--kc2", "66"};
  store.insert(store.end(), port.begin(), port.end());
  const TRunResult stored = RunToEnd(kDovrapos, store);
  EXPECT_EQ(stored.status, 0) << stored.out;
  EXPECT_EQ(stored.out, "Logotipo gravado na impressora (KC1=65, KC2=66)\n");

  testing::WriteFile(folder.File("cupom.txt"),
                     "<logo_kc1>65</logo_kc1><logo_kc2>66</logo_kc2></logo>\n"
                     "<ce><imagem>" + folder.File("logo.png") + "</imagem></ce>\n</corte_total>");
  std::vector<std::string> print = {"imprimir", "--linhas-pular", "0", folder.File("cupom.txt")};
  print.insert(print.end(), port.begin(), port.end());
  const TRunResult printed = RunToEnd(kDovrapos, print);
  EXPECT_EQ(printed.status, 0) << printed.out;
  ASSERT_TRUE(printer.WaitForLine("recibo 1: "));
  EXPECT_EQ(testing::ReadFile(folder.File("receipt-0001.txt")),
            "[LOGO kc1=65 kc2=66 imagem=16x8]\n\n[IMAGEM 576x8]\n\n[CORTE TOTAL]\n");

  printer.Write("sair\n");
  EXPECT_EQ(printer.Wait(), 0);
}

// Bad command lines, such as a missing model or the unknown state "molhado", exit with 2, and
// --ajuda exits with 0. A second instance given the first one's actual port exits with 1 because
// the port is busy.
TEST_F(VirtualPrinterProgram, RefusesBadCommandLinesAndBusyPorts) {
  EXPECT_EQ(RunToEnd(kEmulator, {"--porta", "pty"}).status, 2);
  EXPECT_EQ(RunToEnd(kEmulator, {"--modelo", "ppEscPosEpson", "--estado", "molhado"}).status, 2);
  const TRunResult help = RunToEnd(kEmulator, {"--ajuda"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("uso: pdv-impressora-virtual --modelo M")) << help.out;

  TChildProcess first(kEmulator, {"--modelo", "ppTexto", "--porta", "TCP:127.0.0.1:0"});
  const std::string porta = Start(first);
  ASSERT_FALSE(porta.empty());
  EXPECT_EQ(RunToEnd(kEmulator, {"--modelo", "ppTexto", "--porta", porta}).status, 1);
  first.Signal(SIGTERM);
  EXPECT_EQ(first.Wait(), 0);
}

// The host thread keeps sending 64 KiB blocks until sending is cleared or Send fails. SIGTERM thus
// lands while the printer is mid-receipt. The wait is bounded at 10 s; only when the process has
// not ended is SIGKILL sent, so the host's send fails and join returns.
TEST_F(VirtualPrinterProgram, SigtermEndsItWhileAHostIsStillSending) {
  TChildProcess printer(kEmulator, {"--modelo", "ppTexto", "--porta", "TCP:127.0.0.1:0",
                                    "--saida", folder.Path().string()});
  const std::string porta = Start(printer);
  ASSERT_FALSE(porta.empty());
  // A receipt with no end: text as fast as the printer takes it.
  std::atomic<bool> sending{true};
  std::thread host([&] {
    THostConnection c(porta);
    std::string text;
    while (text.size() < 65536) text += "uma linha de um cupom que nunca termina\n";
    while (sending && c.Send(text)) {
    }
  });
  ASSERT_TRUE(printer.WaitForLine("conexão de"));
  // One second of flooding makes sure the receipt is well under way before the signal.
  std::this_thread::sleep_for(std::chrono::seconds(1));

  printer.Signal(SIGTERM);
  const std::optional<int> status = printer.Wait(std::chrono::seconds(10));
  sending = false;
  if (!status) printer.Signal(SIGKILL);  // so that the host's send fails and it ends
  host.join();
  EXPECT_EQ(status, 0);
  // What had arrived was printed.
  EXPECT_FALSE(testing::ReadFile(folder.File("receipt-0001.txt")).empty());
}

// "--ocioso 1" sets a one-second idle limit. Text with no newline is sent, then nothing more.
// ClosedByPrinter is true once recv returns 0 or fails, and the printer logs the partial text
// before its idle message.
TEST_F(VirtualPrinterProgram, ASilentHostIsLetGoAfterTheIdleTimeOut) {
  TChildProcess printer(kEmulator,
                        {"--modelo", "ppTexto", "--porta", "TCP:127.0.0.1:0", "--ocioso", "1"});
  const std::string porta = Start(printer);
  ASSERT_FALSE(porta.empty());
  THostConnection silent(porta);
  ASSERT_TRUE(silent.Send("pela metade"));
  EXPECT_TRUE(silent.ClosedByPrinter(std::chrono::seconds(10)));
  EXPECT_TRUE(printer.WaitForLine("pela metade"));
  EXPECT_TRUE(printer.WaitForLine("conexão encerrada por inatividade (1 s)"));
  printer.Write("sair\n");
  EXPECT_EQ(printer.Wait(), 0);
}

// Links named receipt-0001.txt.tmp and receipt-0002.txt point at alvo. Writing receipts 1 and 2
// must give real files holding "cupom\n", and alvo must keep "intacto\n".
TEST_F(VirtualPrinterProgram, TranscriptsNeverGoThroughLinksPlantedInTheOutputFolder) {
  namespace fs = std::filesystem;
  testing::WriteFile(folder.File("alvo"), "intacto\n");
  // Where the transcript and a temporary file next to it would go.
  fs::create_symlink(folder.File("alvo"), folder.File("receipt-0001.txt.tmp"));
  fs::create_symlink(folder.File("alvo"), folder.File("receipt-0002.txt"));
  const TTranscriptWriter writer(folder.Path().string());
  receipt::TReceipt r;
  r.elements.push_back(receipt::TLine{receipt::TAlignment::kLeft, {{"cupom", {}, false}}, -1});
  for (int number : {1, 2}) {
    SCOPED_TRACE(number);
    r.number = number;
    const std::string path = writer.Write(r);
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(testing::ReadFile(path), "cupom\n");
  }
  EXPECT_EQ(testing::ReadFile(folder.File("alvo")), "intacto\n");
}

// A missing folder and an empty one both give 1. receipt-0003.txt and receipt-0007.png count,
// while receipt-x.txt, receipt-0099 (no extension) and notes-0100.txt do not. The highest number
// is 7, so the next one is 8, which ReceiptBaseName pads to four digits.
TEST_F(VirtualPrinterProgram, NextReceiptNumberLooksAtEveryReceiptFile) {
  EXPECT_EQ(NextReceiptNumber(folder.File("missing")), 1);
  EXPECT_EQ(NextReceiptNumber(folder.Path().string()), 1);
  for (const char* name : {"receipt-0003.txt", "receipt-0007.png", "receipt-x.txt",
                           "receipt-0099", "notes-0100.txt"}) {
    testing::WriteFile(folder.File(name), "");
  }
  EXPECT_EQ(NextReceiptNumber(folder.Path().string()), 8);
  EXPECT_EQ(ReceiptBaseName(8), "receipt-0008");
}

}  // namespace
}  // namespace dovra::emulator::test
