// Our engine against the virtual printer: status and identification reads return what the
// printer was told, and a receipt printed through the engine comes out as expected, for every
// model. The printer runs in-process on an ephemeral loopback port (or a pseudo-terminal).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <dovrapos/dialects/DovraPosModels.h>
#include <dovrapos/engine/DovraPosPrinter.h>
#include "emulator/responder/Responder.h"
#include "tests/emulator/EmulatorTestSupport.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/TempFolder.h"

namespace dovra::emulator::test {
namespace {

using C = TCondition;
using dovra::testing::EncodePng;
using dovra::testing::PngLayout;

// Every condition ToStatusSet maps, so the last state in the status test sets all seven flags at
// once and relies on Visible to mask them per model.
const TConditions kAll{C::kPoucoPapel, C::kSemPapel, C::kTampaAberta, C::kGavetaAberta,
                       C::kOffline,    C::kErro,     C::kImprimindo};

// What each model's status reading can see at all: Elgin's ENQ byte has no error and no busy
// bit; plain text and ESC/P2 printers report nothing.
TConditions Visible(TDovraPosPrinterModelo m) { return MakeResponder(m, {})->Reportable(); }

// Taken from the Models() table, so each model listed there runs through the per-model loops
// below.
std::vector<TDovraPosPrinterModelo> AllModels() {
  std::vector<TDovraPosPrinterModelo> models;
  for (const TDovraPosModel& m : Models()) models.push_back(m.modelo);
  return models;
}
const std::vector<TDovraPosPrinterModelo> kModels = AllModels();

TServerOptions Options(TDovraPosPrinterModelo m, TConditions state = {}) {
  TServerOptions o;
  o.printer.modelo = m;
  o.printer.conditions = state;
  return o;
}

// For each model and each state a fresh server is started, so no state carries over between cases.
// The expected set is the state masked by what the model can report, then mapped with ToStatusSet;
// with kAll on a model whose Reportable() is empty, the expected set is empty.
TEST(EngineEndToEnd, StatusReadsReturnThePrinterState) {
  const std::vector<TConditions> states = {
      {},
      {C::kSemPapel},
      {C::kPoucoPapel, C::kGavetaAberta},
      {C::kTampaAberta, C::kOffline},
      {C::kErro, C::kImprimindo},
      kAll,
  };
  for (TDovraPosPrinterModelo m : kModels) {
    for (TConditions state : states) {
      SCOPED_TRACE(std::string(NameOf(m)) + " " + FormatConditions(state));
      TRunningServer server(Options(m, state));
      TDovraPosPrinter printer;
      printer.SetModelo(m);
      printer.SetPorta(server.Porta());
      EXPECT_EQ(printer.LerStatusImpressora(1), ToStatusSet(state.Intersect(Visible(m))));
      // The printer was never activated with Ativar, and the status read is expected to leave it
      // inactive.
      EXPECT_FALSE(printer.Active());
    }
  }
}

// Visible is not applied here, so both kSemPapel and kTampaAberta must be reportable over this
// model's status reading for the expected set to match.
TEST(EngineEndToEnd, StatusOverAPseudoTerminal) {
  for (TConditions state : {TConditions{}, TConditions{C::kSemPapel, C::kTampaAberta}}) {
    TServerOptions o = Options(ppEscBematech, state);
    o.pty = true;
    TRunningServer server(o);
    ASSERT_TRUE(server.Porta().starts_with("/dev/pts/")) << server.Porta();
    TDovraPosPrinter printer;
    printer.SetModelo(ppEscBematech);
    printer.SetPorta(server.Porta());
    EXPECT_EQ(printer.LerStatusImpressora(1), ToStatusSet(state));
    // A second read opens the line again.
    EXPECT_EQ(printer.LerStatusImpressora(1), ToStatusSet(state));
  }
}

// In "desligar" mode the pseudo-terminal read gives only stErroLeitura, not the drawer flag. The
// server then announces a new slave in a "porta: " message. Once it is back in "modo normal", the
// new slave answers with the starting condition, so the state outlives the hang-up.
TEST(EngineEndToEnd, HangingUpAPseudoTerminalReplacesIt) {
  TServerOptions o = Options(ppEscPosEpson, {C::kGavetaAberta});
  o.pty = true;
  TRunningServer server(o);
  // Commands are handled on the server thread. Waiting for the echoed mode line makes sure the
  // status read below happens after the mode took effect.
  server.Command("modo desligar");
  ASSERT_FALSE(server.WaitForMessage("modo: desligar").empty());
  TDovraPosPrinter printer;
  printer.SetModelo(ppEscPosEpson);
  printer.SetPorta(server.Porta());
  EXPECT_EQ(printer.LerStatusImpressora(1), TDovraPosStatusSet{stErroLeitura});

  // substr(7) drops the 7 characters of "porta: " and leaves the new slave path. It must differ
  // from Porta(), which still holds the path from when the server opened.
  const std::string announced = server.WaitForMessage("porta: ");
  ASSERT_TRUE(announced.starts_with("porta: /dev/pts/")) << announced;
  EXPECT_NE(announced.substr(7), server.Porta());
  server.Command("modo normal");
  ASSERT_FALSE(server.WaitForMessage("modo: normal").empty());
  printer.SetPorta(announced.substr(7));
  EXPECT_EQ(printer.LerStatusImpressora(1), TDovraPosStatusSet{stGavetaAberta});
}

// The echo lists conditions in the server's own order (pouco-papel before gaveta-aberta), not the
// order they were given in, so the prefix waited for must use that order.
TEST(EngineEndToEnd, StateChangesWhileRunning) {
  TRunningServer server(Options(ppEscDaruma));
  TDovraPosPrinter printer;
  printer.SetModelo(ppEscDaruma);
  printer.SetPorta(server.Porta());
  EXPECT_EQ(printer.LerStatusImpressora(1), TDovraPosStatusSet{});
  server.Command("estado gaveta-aberta,pouco-papel");
  ASSERT_FALSE(server.WaitForMessage("estado: pouco-papel, gaveta-aberta").empty());
  EXPECT_EQ(printer.LerStatusImpressora(1), (TDovraPosStatusSet{stPoucoPapel, stGavetaAberta}));
}

// Per model, LerInfoImpressora is expected to give key=value lines, each ending in CRLF, in that
// model's key order. Diebold gives only the maker; plain text and ESC/P2 give an empty string.
TEST(EngineEndToEnd, IdentificationReads) {
  struct Case {
    TDovraPosPrinterModelo modelo;
    std::string info;
  };
  const std::vector<Case> cases = {
      {ppEscPosEpson,
       "Fabricante=Morvantis\r\nFirmware=1.0\r\nModelo=PDVVIRTUAL\r\nSerial=VIRT000001\r\n"
       "Guilhotina=1\r\n"},
      {ppEscBematech,
       "Modelo=PDVVIRTUAL\r\nSerial=VIRT000001\r\nFirmware=1.0\r\nGuilhotina=1\r\n"},
      {ppEscVox, "Modelo=PDVVIRTUAL\r\nSerial=VIRT000001\r\nFirmware=1.0\r\nGuilhotina=1\r\n"},
      {ppEscDaruma,
       "Fabricante=Daruma\r\nFirmware=1.0\r\nModelo=700\r\nGuilhotina=1\r\nColunas=48\r\n"
       "CodPage=2\r\n"},
      {ppEscDiebold, "Fabricante=Diebold\r\n"},
      {ppTexto, ""},
      {ppEscEpsonP2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NameOf(c.modelo));
    TRunningServer server(Options(c.modelo));
    TDovraPosPrinter printer;
    printer.SetModelo(c.modelo);
    printer.SetPorta(server.Porta());
    EXPECT_EQ(printer.LerInfoImpressora(), c.info);
  }
}

// One server and one printer are kept through all steps, so each mode replaces the one before. A
// 900 ms delay reads as stErroLeitura while 40 ms gives the real stSemPapel. These steps therefore
// expect the engine to give up waiting somewhere between those two delays.
TEST(EngineEndToEnd, AnswerModes) {
  TRunningServer server(Options(ppEscPosEpson, {C::kSemPapel}));
  TDovraPosPrinter printer;
  printer.SetModelo(ppEscPosEpson);
  printer.SetPorta(server.Porta());
  struct Step {
    const char* command;
    const char* message;
    TDovraPosStatusSet expected;
  };
  const std::vector<Step> steps = {
      {"modo silencioso", "modo: silencioso", {stErroLeitura}},
      {"modo atrasado 900", "modo: atrasado 900 ms", {stErroLeitura}},
      {"modo atrasado 40", "modo: atrasado 40 ms", {stSemPapel}},
      {"modo desligar", "modo: desligar", {stErroLeitura}},
      {"modo normal", "modo: normal", {stSemPapel}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.command);
    server.Command(s.command);
    ASSERT_FALSE(server.WaitForMessage(s.message).empty());
    EXPECT_EQ(printer.LerStatusImpressora(1), s.expected);
  }
}

// The first line reached the server before it dropped the connection, and it is still finished as
// a receipt of its own.
TEST(EngineEndToEnd, HangingUpMidJobKeepsWhatArrived) {
  TRunningServer server(Options(ppEscPosEpson));
  server.Command("modo desligar");
  ASSERT_FALSE(server.WaitForMessage("modo: desligar").empty());
  TDovraPosPrinter printer;
  printer.SetModelo(ppEscPosEpson);
  printer.SetPorta(server.Porta());
  printer.Ativar();
  printer.Imprimir("primeira linha\n");
  ASSERT_FALSE(server.WaitForMessage("conexão derrubada").empty());
  const std::vector<std::string> t = server.WaitForTranscripts(1);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0], "primeira linha\n");
  // The printer is gone: sending may fail at once; if not, closing finds that it did not take
  // everything. Either way the job is not reported as printed.
  bool reported = false;
  // A failure counts at either point: the second Imprimir may throw EDovraError at once, or
  // Desativar may throw on closing. One of the two is enough.
  try {
    printer.Imprimir("segunda\n");
  } catch (const EDovraError&) {
    reported = true;
  }
  try {
    printer.Desativar();
  } catch (const EDovraError&) {
    reported = true;
  }
  EXPECT_TRUE(reported) << "a job the printer never took was reported as printed";
  // Whichever call threw, the device must end up inactive.
  EXPECT_FALSE(printer.Device().Ativo());
}

// One receipt with every kind of element, printed through the engine.
const char kReceipt[] =
    "</ce><n>Padaria Pão</n>\n"
    "</ae>Item<e>10,00</e>\n"
    "<c>c</c><s>s</s><i>i</i><a>a</a><in>v</in></fb>b</fa>\n"
    "<ean13>789012345678</ean13><code128>ABC</code128><qrcode>ABC</qrcode>"
    "</logo></abre_gaveta></corte_total>";

// Bematech-style transcripts carry no {in} or {fb} markers: "v" comes out plain and the fb text as
// {c}. Only Epson's Code128 names conjunto=B, and its logo shows key codes 48 and 49, from the '0'
// and '1' set below. The Bematech QR module is 8 where the others use 4. Daruma's receipt starts
// with a configuration line. ESC/P2 and plain text print barcode data as plain text and have no
// logo, drawer or cut line.
TEST(EngineEndToEnd, ReceiptTranscripts) {
  struct Case {
    TDovraPosPrinterModelo modelo;
    std::string transcript;
  };
  const std::string barcodes =
      "[BARRAS EAN13 dados=789012345678 largura=2 altura=50 texto=nao]\n"
      "[BARRAS CODE128 dados=ABC largura=2 altura=50 texto=nao]\n";
  const std::string bematechStyle =
      "{ce}{n}Padaria Pão{/}\nItem{e}10,00{/}\n{c}c{/}{s}s{/}{i}i{/}{a}a{/}v{c}b{/}\n";
  const std::string escPosStyle =
      "{ce}{n}Padaria Pão{/}\nItem{e}10,00{/}\n{c}c{/}{s}s{/}{i}i{/}{a}a{/}{in}v{/}{fb}b{/}\n";
  const std::vector<Case> cases = {
      {ppEscPosEpson,
       escPosStyle +
           "[BARRAS EAN13 dados=789012345678 largura=2 altura=50 texto=nao]\n"
           "[BARRAS CODE128 dados=ABC conjunto=B largura=2 altura=50 texto=nao]\n"
           "[QRCODE dados=ABC modulo=4 correcao=L]\n[LOGO kc1=48 kc2=49]\n[GAVETA 1]\n"
           "[CORTE TOTAL]\n"},
      {ppEscDiebold,
       escPosStyle + barcodes +
           "[QRCODE dados=ABC modulo=4 correcao=L]\n[LOGO n=1]\n[GAVETA 1]\n[CORTE TOTAL]\n"},
      {ppEscBematech,
       bematechStyle + barcodes +
           "[QRCODE dados=ABC modulo=8 correcao=L]\n[LOGO n=1]\n[GAVETA 1]\n[CORTE TOTAL]\n"},
      {ppEscVox,
       bematechStyle + barcodes +
           "[QRCODE dados=ABC modulo=4 correcao=L]\n[LOGO n=1]\n[GAVETA 1]\n[CORTE TOTAL]\n"},
      {ppEscDaruma,
       "[CONFIGURACAO 31=1]\n" + bematechStyle + barcodes +
           "[QRCODE dados=ABC modulo=4 correcao=L]\n[LOGO]\n[GAVETA 1]\n[CORTE TOTAL]\n"},
      {ppEscEpsonP2,
       "{n}Padaria Pão{/}\nItem{e}10,00{/}\n{c}c{/}{s}s{/}{i}i{/}av{c}b{/}\n789012345678ABC\n"},
      {ppTexto, "Padaria Pão\nItem10,00\ncsiavb\n789012345678ABC\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NameOf(c.modelo));
    TRunningServer server(Options(c.modelo));
    TDovraPosPrinter printer;
    printer.SetModelo(c.modelo);
    printer.SetPorta(server.Porta());
    // No blank lines between receipts, so each transcript ends right at the cut.
    printer.SetLinhasEntreCupons(0);
    // The chars '0' and '1' are 48 and 49, as Epson's expected logo line shows.
    printer.ConfigLogo().SetKeyCode1('0');
    printer.ConfigLogo().SetKeyCode2('1');
    printer.Ativar();
    printer.Imprimir(kReceipt);
    printer.Desativar();
    // Desativar ends the connection, which lets the server finish the receipt. WaitForTranscripts
    // returns whatever exists after at most 5 s, so the size check catches a missing receipt.
    const std::vector<std::string> t = server.WaitForTranscripts(1);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0], c.transcript);
  }
}

// The shop's logo stored through the engine is what a later </logo> prints, on a later
// connection too; a picture in the text is printed dot for dot.
TEST(EngineEndToEnd, StoredLogoAndPicturesReachThePaper) {
  // The same 16x8 pattern is written as a 1-bit grey PNG for the engine to store. It is also built
  // as the bitmap the stored logo must equal.
  testing::TempFolder folder;
  const std::string logo = folder.File("logo.png");
  testing::WriteFile(logo, EncodePng(16, 8, PngLayout::Grey1, [](int x, int y) {
                       return testing::Pattern16x8Dot(x, y);
                     }));
  image::MonoBitmap pattern(16, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x)
      if (testing::Pattern16x8Black(x, y)) pattern.SetBlack(x, y);

  TRunningServer server(Options(ppEscPosEpson));
  TDovraPosPrinter printer;
  printer.SetModelo(ppEscPosEpson);
  printer.SetPorta(server.Porta());
  printer.SetLinhasEntreCupons(0);
  // 'A' and 'B' are 65 and 66, the kc1 and kc2 expected in both transcripts.
  printer.ConfigLogo().SetKeyCode1('A');
  printer.ConfigLogo().SetKeyCode2('B');
  // The logo is stored on one connection and printed on a second one, so the server must keep the
  // stored logo across connections.
  printer.Ativar();
  printer.GravarLogo(logo);
  printer.Desativar();

  printer.Ativar();
  printer.Imprimir("</logo>\n</ce><imagem>" + logo + "</imagem>\n</corte_total>");
  printer.Desativar();
  const std::vector<TReceipt> receipts = server.WaitForReceipts(1);
  ASSERT_EQ(receipts.size(), 1u);
  EXPECT_EQ(TranscriptText(receipts[0]),
            "[LOGO kc1=65 kc2=66 imagem=16x8]\n\n{ce}[IMAGEM 576x8]\n{ce}\n[CORTE TOTAL]\n");
  const auto& elements = receipts[0].elements;
  ASSERT_GE(elements.size(), 3u);
  EXPECT_EQ(std::get<TLogo>(elements[0]).stored, pattern);
  // Centred on the 576-dot line: the pattern's first column at dot 280.
  const image::MonoBitmap& printed = std::get<TPicture>(elements[2]).dots;
  // Centring 16 dots on a 576-dot line: (576 - 16) / 2 = 280. Dots 280 to 295 carry the pattern,
  // and every other dot must be white.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 576; ++x)
      ASSERT_EQ(printed.Black(x, y), x >= 280 && x < 296 && pattern.Black(x - 280, y)) << x;

  // Deleted, the logo is the printer's own again.
  printer.Ativar();
  // After ApagarLogo the same key codes print with no imagem=16x8, because no stored picture
  // remains.
  printer.ApagarLogo();
  printer.Imprimir("</logo>\n</corte_total>");
  printer.Desativar();
  // Two in total are waited for, since the earlier receipt still counts; t[1] is the new one.
  const std::vector<std::string> t = server.WaitForTranscripts(2);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[1], "{ce}[LOGO kc1=65 kc2=66]\n{ce}\n[CORTE TOTAL]\n");
}

// The server is given 52 columns. Ativar is expected to learn that from the printer:
// ColunasFonteNormal reports 52 and </linha_simples> draws 52 dashes.
TEST(EngineEndToEnd, DarumaTakesItsColumnsFromThePrinter) {
  TServerOptions o = Options(ppEscDaruma);
  o.printer.columns = 52;
  TRunningServer server(o);
  TDovraPosPrinter printer;
  printer.SetModelo(ppEscDaruma);
  printer.SetPorta(server.Porta());
  printer.SetLinhasEntreCupons(0);
  printer.Ativar();
  EXPECT_EQ(printer.ColunasFonteNormal(), 52);
  printer.Imprimir("</linha_simples>\n</corte_parcial>");
  printer.Desativar();
  const std::vector<std::string> t = server.WaitForTranscripts(1);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0], "[CONFIGURACAO 31=1]\n" + std::string(52, '-') + "\n[CORTE TOTAL]\n");
}

}  // namespace
}  // namespace dovra::emulator::test
