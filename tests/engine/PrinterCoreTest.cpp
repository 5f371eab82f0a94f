/*
 * Tests the printer engine: its defaults and clamped QR settings, column counts per font, model
 * changes, the activation and deactivation log blocks, and the send path of Imprimir. Most tests
 * use PrinterFixture, which collects every log line, together with the readable test dialect on a
 * USB hook port that records each write. Expected bytes therefore read as "{DLS}{CP850}..." with
 * the initialisation prefix in front of the first send after opening. Tests that reopen the
 * printer inside a loop call Desativar first, so each case starts from a closed printer that is
 * not yet initialised.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <regex>

#include <dovrapos/engine/DovraPosPrinter.h>
#include "tests/engine/EngineTestSupport.h"
#include <dovrapos/util/BracketNotation.h>

namespace dovra::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// kRule is the 80-dash line that frames the activation and deactivation blocks, and kDateTime is
// the regular expression for the time stamp inside them.
const std::string kRule(80, '-');
// "dd/mm/yy hh:nn:ss:zzz"
const std::string kDateTime = R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d:\d\d\d)";

TEST(PrinterDefaults, NewPrinterHoldsTheInitialSettings) {
  TDovraPosPrinter p;
  EXPECT_EQ(p.Modelo(), ppTexto);
  EXPECT_EQ(p.Dialect().ModelName(), "Texto");
  EXPECT_EQ(p.ColunasFonteNormal(), 48);
  EXPECT_EQ(p.PaginaDeCodigo(), pc850);
  EXPECT_EQ(p.EspacoEntreLinhas(), 0);
  EXPECT_TRUE(p.CortaPapel());
  EXPECT_EQ(p.LinhasEntreCupons(), 21);
  EXPECT_EQ(p.LinhasBuffer(), 0);
  EXPECT_TRUE(p.TraduzirTags());
  EXPECT_FALSE(p.IgnorarTags());
  EXPECT_FALSE(p.ControlePorta());
  EXPECT_FALSE(p.VerificarImpressora());
  EXPECT_EQ(p.ArqLOG(), "");
  EXPECT_FALSE(p.OnGravarLog());
  EXPECT_FALSE(p.OnEnviarStringDevice());
  EXPECT_FALSE(p.Active());
  EXPECT_FALSE(p.Initialized());
  EXPECT_EQ(p.Alignment(), paLeft);
  EXPECT_EQ(p.FontState(), TDovraPosFontState{fkNormal});
  EXPECT_EQ(p.Device().Name(), "DovraDevice");
  EXPECT_EQ(p.Device().Owner(), &p);
  // The 75 registrations of the vocabulary and <imagem>.
  EXPECT_EQ(p.TagProcessor().Tags().Count(), 76u);

  EXPECT_EQ(p.ConfigQRCode().Tipo(), 2);
  EXPECT_EQ(p.ConfigQRCode().LarguraModulo(), 4);
  EXPECT_EQ(p.ConfigQRCode().ErrorLevel(), 0);
  EXPECT_FALSE(p.ConfigLogo().IgnorarLogo());
  EXPECT_EQ(p.ConfigLogo().KeyCode1(), 32);
  EXPECT_EQ(p.ConfigLogo().KeyCode2(), 32);
  EXPECT_EQ(p.ConfigLogo().FatorX(), 1);
  EXPECT_EQ(p.ConfigGaveta().TempoON(), 50);
  EXPECT_EQ(p.ConfigGaveta().TempoOFF(), 200);
  EXPECT_FALSE(p.ConfigGaveta().SinalInvertido());
  EXPECT_EQ(p.ConfigModoPagina().Direcao(), dirEsquerdaParaDireita);
  EXPECT_FALSE(p.ConfigBarras().MostrarCodigo());
  EXPECT_EQ(p.ConfigBarras().Altura(), 0);
}

// Each setter clamps the value it is given: module width to 1..16, error level to 0..3 and type to
// 1..2, so 20 reads back as 16 and -1 as 0.
TEST(PrinterDefaults, QRCodeSettingsAreClampedOnEveryWrite) {
  struct Case {
    void (TDovraConfigQRCode::*set)(int);
    int (TDovraConfigQRCode::*get)() const;
    int written, read;
  };
  const Case cases[] = {
      {&TDovraConfigQRCode::SetLarguraModulo, &TDovraConfigQRCode::LarguraModulo, 20, 16},
      {&TDovraConfigQRCode::SetLarguraModulo, &TDovraConfigQRCode::LarguraModulo, 0, 1},
      {&TDovraConfigQRCode::SetErrorLevel, &TDovraConfigQRCode::ErrorLevel, -1, 0},
      {&TDovraConfigQRCode::SetErrorLevel, &TDovraConfigQRCode::ErrorLevel, 9, 3},
      {&TDovraConfigQRCode::SetTipo, &TDovraConfigQRCode::Tipo, 5, 2},
      {&TDovraConfigQRCode::SetTipo, &TDovraConfigQRCode::Tipo, 0, 1},
  };
  for (const Case& c : cases) {
    // A fresh object for each case keeps an earlier write from hiding a clamp.
    TDovraConfigQRCode q;
    (q.*c.set)(c.written);
    EXPECT_EQ((q.*c.get)(), c.read) << "written " << c.written;
  }
}

// Counts are the normal columns divided by the dialect's ratios and truncated toward zero: 47 /
// 0.75 = 62.67 gives 62, and 47 / 2.0 = 23.5 gives 23.
TEST(PrinterColumns, CondensedWinsOverExpandedAndRatiosCutTowardsZero) {
  TDovraPosPrinter p;
  EXPECT_EQ(p.CondensedColumns(), 64);
  EXPECT_EQ(p.ExpandedColumns(), 24);
  p.SetColunasFonteNormal(47);
  EXPECT_EQ(p.CondensedColumns(), 62);  // 62.67
  EXPECT_EQ(p.ExpandedColumns(), 23);   // 23.5
  p.SetColunasFonteNormal(48);
  p.TraduzirTag("<e>");
  EXPECT_EQ(p.ColumnsForCurrentFont(), 24);
  // Expanded is still on when condensed is added; 64 shows that condensed takes precedence when
  // both are active.
  p.TraduzirTag("<c>");
  EXPECT_EQ(p.ColumnsForCurrentFont(), 64);
}

class PrinterModelo : public PrinterFixture {};

// Setting the model already in use logs nothing. A different model on an active printer first
// deactivates it, so the DESATIVAR block comes before the SetModelo line.
TEST_F(PrinterModelo, SameValueDoesNothingOtherValueOnOpenPrinterClosesIt) {
  printer.SetModelo(ppTexto);
  EXPECT_TRUE(log.empty());

  printer.SetPorta(FilePort());
  printer.Ativar();
  // Clearing drops the activation block, leaving only the two lines that SetModelo causes.
  log.clear();
  printer.SetModelo(ppEscPosEpson);
  EXPECT_FALSE(printer.Active());
  EXPECT_EQ(printer.Modelo(), ppEscPosEpson);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_THAT(log[0], StartsWith("\r\n" + kRule + "\r\nDESATIVAR - "));
  EXPECT_EQ(log[1], "SetModelo(ppEscPosEpson)");
}

TEST_F(PrinterModelo, EachModelCreatesItsDialectAndTheActivationBlockNamesIt) {
  const struct {
    TDovraPosPrinterModelo modelo;
    const char* name;
  } cases[] = {
      {ppEscPosEpson, "EscPosEpson"}, {ppEscBematech, "EscBematech"}, {ppEscDaruma, "EscDaruma"},
      {ppEscVox, "EscElgin"},         {ppEscDiebold, "EscDiebold"},   {ppEscEpsonP2, "EscEpsonP2"},
      {ppTexto, "Texto"},
  };
  printer.SetPorta(FilePort());
  for (const auto& c : cases) {
    printer.SetModelo(c.modelo);
    EXPECT_EQ(printer.Dialect().ModelName(), c.name);
    log.clear();
    printer.Ativar();
    EXPECT_THAT(log.at(0), HasSubstr("\r\n  - Modelo.: " + std::string(c.name) + "\r\n"));
  }
}

// The test dialect is installed first to show that an out-of-range model still replaces it with
// plain text. Modelo() keeps 42, and the log shows the number because NameOf has no name for it.
TEST_F(PrinterModelo, ValueOutsideTheEnumerationGivesPlainTextAndLogsTheOrdinal) {
  UseTestDialect();
  printer.SetModelo(static_cast<TDovraPosPrinterModelo>(42));
  EXPECT_EQ(printer.Modelo(), 42);
  EXPECT_EQ(printer.Dialect().ModelName(), "Texto");
  EXPECT_THAT(log, ElementsAre("SetModelo(42)"));
}

class PrinterActivation : public PrinterFixture {};

// The block frames the model name, TimeOut 3 and an "Arquivo" line for FILE ports between two
// rules. A second Ativar on an open printer neither logs nor calls Configure again.
TEST_F(PrinterActivation, BlockShowsModelTimeOutAndPortOncePerOpening) {
  TTestDialect& d = UseTestDialect();
  printer.SetPorta(FilePort());
  printer.Ativar();
  ASSERT_EQ(log.size(), 1u);
  const std::regex block("\r\n-{80}\r\nATIVAR - " + kDateTime +
                         "\r\n  - Modelo\\.: Teste\r\n  - TimeOut: 3"
                         "\r\n  - Arquivo: FILE:/.*/saida\\.prn\r\n-{80}\r\n");
  EXPECT_TRUE(std::regex_match(log[0], block)) << ToBracketNotation(log[0]);
  EXPECT_TRUE(printer.Active());
  EXPECT_EQ(d.configureCalls, 1);
  // Opening a FILE port creates the output file even before anything is printed.
  EXPECT_TRUE(FileExists(PathIn("saida.prn")));

  printer.Ativar();
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(d.configureCalls, 1);
}

// The label of the port line depends on the port kind: "DLL....", "Serial.", "Porta.." or
// "Arquivo".
TEST_F(PrinterActivation, PortLineDependsOnThePortKind) {
  printer.SetPorta("USB1");
  printer.Ativar();
  EXPECT_THAT(log.at(0), HasSubstr("\r\n  - DLL....: USB1\r\n"));
  printer.Desativar();

  int master = -1, slave = -1;
  char name[64];
  // A pseudo-terminal gives a real device name that the device treats as serial; the serial line
  // adds DeviceToString(false) after the name.
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  log.clear();
  printer.SetPorta(name);
  ASSERT_TRUE(printer.Device().IsSerial());
  printer.Ativar();
  printer.Desativar();
  EXPECT_THAT(log.at(0), HasSubstr("\r\n  - Serial.: " + std::string(name) + " - " +
                                   printer.Device().DeviceToString(false) + "\r\n"));
  ::close(slave);
  ::close(master);

  // Nothing listens on port 1: the block is written, then the opening fails.
  log.clear();
  printer.SetPorta("TCP:127.0.0.1:1");
  EXPECT_THROW(printer.Ativar(), std::exception);
  EXPECT_FALSE(printer.Active());
  // The block is logged before the open is attempted, so a failed connection leaves exactly one
  // line and an inactive printer.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_THAT(log[0], HasSubstr("\r\n  - Porta..: TCP:127.0.0.1:1\r\n"));
}

// A printer that was never opened still logs the block, and that block holds only the rules,
// DESATIVAR and the time stamp.
TEST_F(PrinterActivation, DeactivationBlockIsWrittenEvenWhenClosed) {
  printer.Desativar();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(std::regex_match(log[0], std::regex("\r\n-{80}\r\nDESATIVAR - " + kDateTime +
                                                  "\r\n-{80}\r\n")));
}

class PrinterPrinting : public PrinterFixture {
 protected:
  // Open on a recording hook port with the test dialect (initialisation "{DLS}{CP850}").
  TTestDialect& OpenWithTestDialect() {
    // The dialect is installed before the port and the activation so that Ativar configures the
    // test dialect; clearing the log leaves only the lines written by printing.
    TTestDialect& d = UseTestDialect();
    UseRecordingHookPort();
    printer.Ativar();
    log.clear();
    return d;
  }
};

// A closed printer without port control throws "Não está Ativo" and discards the buffered lines;
// the port is never opened, so the file is never created.
TEST_F(PrinterPrinting, ClosedPrinterWithoutPortControlRefusesAndEmptiesTheBuffer) {
  printer.SetPorta(FilePort());
  printer.LineBuffer().Add("linha");
  try {
    printer.Imprimir("abc");
    FAIL() << "expected EPosPrinterException";
  } catch (const EPosPrinterException& e) {
    EXPECT_STREQ(e.what(), "Não está Ativo");
  }
  EXPECT_TRUE(printer.LineBuffer().Empty());
  EXPECT_FALSE(FileExists(PathIn("saida.prn")));
}

// The prefix goes out once, ahead of the first send. It is skipped when the bytes already contain
// it. A send that is exactly the reset goes out alone and leaves the printer uninitialised, so the
// next send gets the prefix. </zera> is reset plus initialisation, and a reset sent with text gets
// the prefix in front of it.
TEST_F(PrinterPrinting, InitialisationPrefixGoesOutOnceUnlessTheBytesHoldItOrAreTheReset) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    std::vector<std::string> expected;
    bool initializedAfter;
  };
  const std::vector<Case> cases = {
      {"first send only", {"abc", "def"}, {"{DLS}{CP850}abc", "def"}, true},
      {"bytes hold the command", {"x{DLS}{CP850}y", "z"}, {"x{DLS}{CP850}y", "z"}, true},
      {"exactly the reset", {"</reset>", "abc"}, {"{RST}", "{DLS}{CP850}abc"}, true},
      {"zera initialises", {"</zera>abc"}, {"{RST}{DLS}{CP850}abc"}, true},
      {"reset in front of text", {"</reset>abc"}, {"{DLS}{CP850}{RST}abc"}, true},
      {"reset after initialisation", {"abc", "</reset>"}, {"{DLS}{CP850}abc", "{RST}"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's recorder is cleared by hand because each case reopens with a new dialect and a
    // new hook.
    PrinterFixture::sent.clear();
    printer.Desativar();
    OpenWithTestDialect();
    for (const std::string& t : c.texts) printer.Imprimir(t);
    EXPECT_EQ(sent, c.expected);
    EXPECT_EQ(printer.Initialized(), c.initializedAfter);
  }
}

TEST_F(PrinterPrinting, InitialisationIsLoggedTranslated) {
  OpenWithTestDialect();
  // Spacing 27 makes the spacing command carry byte 27, which the log shows as [ESC]; the
  // initialisation is logged on its own line as well as inside the full send.
  printer.SetEspacoEntreLinhas(27);
  printer.Imprimir("a");
  EXPECT_TRUE(Logged("EnviarStringDevice - Inicializando: {LS}[ESC]{CP850}"));
  EXPECT_TRUE(Logged("EnviarStringDevice( {LS}[ESC]{CP850}a)"));
}

// Even an empty text logs the header and an empty text line, but neither data nor the prefix is
// sent.
TEST_F(PrinterPrinting, EmptyTextSendsNothingButIsLogged) {
  OpenWithTestDialect();
  printer.Imprimir("");
  EXPECT_TRUE(sent.empty());
  EXPECT_THAT(log, ElementsAre("Imprimir, Copias:1, DecodificarTags:SIM, TraduzirTags:SIM", ""));
}

// With tag decoding off, "<n>" passes through literally while the CR LF still becomes {LB}; two
// copies give two sends, and only the first carries the prefix.
TEST_F(PrinterPrinting, LogShowsTheSourceTextAndTheFlags) {
  OpenWithTestDialect();
  printer.SetTraduzirTags(false);
  printer.Imprimir("<n>\x1B\r\n", false, false, true, 2);
  EXPECT_EQ(log.at(0), "Imprimir, Copias:2, DecodificarTags:NAO, TraduzirTags:NAO");
  EXPECT_EQ(log.at(1), "<n>[ESC][CR][LF]");
  EXPECT_EQ(sent, (std::vector<std::string>{"{DLS}{CP850}<n>\x1B{LB}", "<n>\x1B{LB}"}));
}

// Zero or negative copies send nothing, not even the initialisation.
TEST_F(PrinterPrinting, NoCopiesSendNothing) {
  OpenWithTestDialect();
  printer.Imprimir("abc", false, true, true, 0);
  printer.Imprimir("abc", false, true, true, -3);
  EXPECT_TRUE(sent.empty());
}

TEST_F(PrinterPrinting, CodePageAndLineBreaksActOnTheSourceTextOnly) {
  OpenWithTestDialect();
  // "ção" in UTF-8, a CR LF, a lone CR and a lone LF in the text; the beep command holds
  // ESC, 0xE7 and CR LF, which must reach the port untouched.
  printer.Imprimir("\xC3\xA7\xC3\xA3o\r\na\rb\n</beep>", true);
  ASSERT_EQ(sent.size(), 1u);
  // Each CR LF, lone CR and lone LF in the text becomes exactly one {LB}.
  EXPECT_EQ(sent[0], "{DLS}{CP850}\x87\xC6o{LB}a{LB}b{LB}\x1B\xE7\r\n{LB}");
}

TEST_F(PrinterPrinting, WithoutConversionTheTextStaysUtf8) {
  OpenWithTestDialect();
  // With the fourth argument false the UTF-8 bytes pass through without code-page conversion.
  printer.Imprimir("\xC3\xA7", false, true, false);
  EXPECT_EQ(sent.at(0), "{DLS}{CP850}\xC3\xA7");
}

// pcNone gives "{CP0}" because its code-page number is 0; accented letters fold to their base
// letters and the tab becomes a blank.
TEST_F(PrinterPrinting, NoCodePageFoldsToAscii) {
  OpenWithTestDialect();
  printer.SetPaginaDeCodigo(pcNone);
  printer.Imprimir("a\xC3\xA7\xC3\xA3o\tz");
  EXPECT_EQ(sent.at(0), "{DLS}{CP0}acao z");
}

// A text made only of blanks and controls is sent as written: its CR LFs are not turned into {LB}.
TEST_F(PrinterPrinting, TextOfBlanksAndControlsKeepsItsLineBreaks) {
  OpenWithTestDialect();
  printer.Imprimir(" \r\n\t\r\n");
  EXPECT_EQ(sent.at(0), "{DLS}{CP850} \r\n\t\r\n");
}

// Every buffered line gets a line break and has its tags translated; the lines and the text leave
// in one send, and the buffer is emptied.
TEST_F(PrinterPrinting, BufferedLinesGoOutAheadOfTheText) {
  OpenWithTestDialect();
  printer.LineBuffer().Add("l1");
  printer.LineBuffer().Add("<n>l2");
  printer.Imprimir("fim");
  EXPECT_THAT(sent, ElementsAre("{DLS}{CP850}l1{LB}{B1}l2{LB}fim"));
  EXPECT_TRUE(printer.LineBuffer().Empty());
}

// With a limit of 2, adding the third line flushes the buffer at once, without any Imprimir call,
// and logs the count.
TEST_F(PrinterPrinting, FullBufferIsFlushedWhenItHoldsMoreLinesThanAllowed) {
  OpenWithTestDialect();
  printer.SetLinhasBuffer(2);
  printer.LineBuffer().Add("l1");
  printer.LineBuffer().Add("l2");
  EXPECT_TRUE(sent.empty());
  printer.LineBuffer().Add("l3");
  EXPECT_THAT(sent, ElementsAre("{DLS}{CP850}l1{LB}l2{LB}l3{LB}"));
  EXPECT_TRUE(printer.LineBuffer().Empty());
  EXPECT_EQ(log.at(0), "Esvaziando Buffer: 3 linhas");
}

// With port control on, Imprimir opens the closed printer itself, so only one ATIVAR block
// appears. The port is closed after each copy and reopened for the next one, which leaves the
// printer inactive and uninitialised at the end.
TEST_F(PrinterPrinting, PortControlOpensAndClosesAroundEachCopy) {
  UseTestDialect();
  UseRecordingHookPort();
  printer.SetControlePorta(true);
  printer.Imprimir("abc", false, true, true, 2);
  EXPECT_FALSE(printer.Active());
  EXPECT_EQ(CountLogged("\r\n" + kRule + "\r\nATIVAR - "), 1u);
  EXPECT_EQ(CountLogged("Desativando a porta: USB"), 2u);
  EXPECT_EQ(CountLogged("Ativando a porta: USB"), 1u);
  // A port that is not serial is initialised again after each reopening.
  EXPECT_THAT(sent, ElementsAre("{DLS}{CP850}abc", "{DLS}{CP850}abc"));
  EXPECT_FALSE(printer.Initialized());
}

TEST_F(PrinterPrinting, PortControlClosesThePortWhenTheSendFails) {
  UseTestDialect();
  printer.SetPorta("USB");
  // A hook that throws makes the send fail; the exception reaches the caller after the port has
  // been closed.
  printer.Device().HookEnviaString = [](const std::string&) {
    throw EDovraDeviceException("falhou");
  };
  printer.SetControlePorta(true);
  EXPECT_THROW(printer.Imprimir("abc"), std::exception);
  EXPECT_FALSE(printer.Active());
  EXPECT_TRUE(Logged("Desativando a porta: USB"));
}

// Setting tratado to true diverts the bytes to the handler: the port gets nothing, and the log
// uses the OnEnviarStringDevice prefix instead of EnviarStringDevice.
TEST_F(PrinterPrinting, SendHandlerTakesTheBytesOver) {
  OpenWithTestDialect();
  std::vector<std::string> taken;
  printer.SetOnEnviarStringDevice([&](const std::string& bytes, bool& tratado) {
    taken.push_back(bytes);
    tratado = true;
  });
  printer.Imprimir("<n>x");
  EXPECT_THAT(taken, ElementsAre("{DLS}{CP850}{B1}x"));
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(Logged("OnEnviarStringDevice( {DLS}{CP850}{B1}x)"));
  EXPECT_EQ(CountLogged("EnviarStringDevice( "), 0u);
}

// A handler that leaves tratado false sees the bytes, and the port still receives them.
TEST_F(PrinterPrinting, SendHandlerThatLeavesTratadoFalseOnlyWatches) {
  OpenWithTestDialect();
  int calls = 0;
  printer.SetOnEnviarStringDevice([&](const std::string&, bool&) { ++calls; });
  printer.Imprimir("x");
  EXPECT_EQ(calls, 1);
  EXPECT_THAT(sent, ElementsAre("{DLS}{CP850}x"));
}

// With checking on, the status is read before sending. The first fault found, in the order cover
// open, paper out, offline, error, decides the message; low paper, drawer open and printing do not
// stop the print. Either way the buffer ends up empty.
TEST_F(PrinterPrinting, StatusFaultStopsPrintingInTheGivenOrder) {
  struct Case {
    TDovraPosStatusSet status;
    const char* message;  // nullptr: printing goes on
  };
  const Case cases[] = {
      {{stErro, stOffLine, stSemPapel, stTampaAberta}, "Impressora com Tampa Aberta"},
      {{stErro, stOffLine, stSemPapel}, "Impressora Sem Papel"},
      {{stErro, stOffLine}, "Impressora Desligada"},
      {{stErro}, "Impressora em Erro"},
      {{stPoucoPapel, stGavetaAberta, stImprimindo}, nullptr},
  };
  TTestDialect& d = OpenWithTestDialect();
  printer.SetVerificarImpressora(true);
  for (const Case& c : cases) {
    sent.clear();
    printer.LineBuffer().Add("linha");
    // One scripted set per case: ReadStatus answers with it once, then with empty sets.
    d.statusScript = {c.status};
    if (c.message) {
      try {
        printer.Imprimir("abc");
        ADD_FAILURE() << "expected " << c.message;
      } catch (const EPosPrinterException& e) {
        EXPECT_STREQ(e.what(), c.message);
      }
      EXPECT_TRUE(sent.empty());
    } else {
      printer.Imprimir("abc");
      EXPECT_EQ(sent.size(), 1u);
    }
    EXPECT_TRUE(printer.LineBuffer().Empty());
  }
}

class PrinterLog : public PrinterFixture {};

// The handler gets the bare line, while the file line gets CR LF, "-- ", a day/month time stamp, "
// - " and a closing CR LF.
TEST_F(PrinterLog, HandlerGetsTheLineFileGetsItWithTimeStamp) {
  const std::string logFile = PathIn("pos.log");
  printer.SetArqLOG(logFile);
  printer.SetPorta(FilePort());
  printer.Ativar();
  printer.Imprimir("a\x1B");
  EXPECT_TRUE(Logged("EnviarStringDevice( a[ESC])"));

  const std::string file = ReadFile(logFile);
  const std::regex line(R"(\r\n-- \d\d/\d\d \d\d:\d\d:\d\d:\d\d\d - )"
                        R"(EnviarStringDevice\( a\[ESC\]\)\r\n)");
  EXPECT_TRUE(std::regex_search(file, line)) << file;
  // The activation block carries no time-stamp prefix.
  EXPECT_THAT(file, StartsWith("\r\n" + kRule + "\r\nATIVAR - "));
}

TEST_F(PrinterLog, HandlerThatTakesTheLineKeepsItOutOfTheFile) {
  const std::string logFile = PathIn("pos.log");
  printer.SetArqLOG(logFile);
  printer.SetOnGravarLog([this](const std::string& line, bool& tratado) {
    log.push_back(line);
    // Only lines starting with "Imprimir" are taken by the handler, so those are the only lines
    // kept out of the file.
    tratado = line.rfind("Imprimir", 0) == 0;
  });
  printer.SetPorta(FilePort());
  printer.Ativar();
  printer.Imprimir("a");
  const std::string file = ReadFile(logFile);
  EXPECT_THAT(file, Not(HasSubstr("Imprimir, Copias")));
  EXPECT_THAT(file, HasSubstr("EnviarStringDevice( a)"));
}

TEST_F(PrinterLog, UnwritableLogFileDoesNotStopPrinting) {
  // With the handler removed, only the file path is left; its folder does not exist and is not
  // created, yet printing still reaches the port.
  printer.SetOnGravarLog(nullptr);
  printer.SetArqLOG(PathIn("nao-existe/pos.log"));
  printer.SetPorta(FilePort());
  printer.Ativar();
  printer.Imprimir("abc");
  EXPECT_EQ(OutputFile(), "abc");
  EXPECT_FALSE(FileExists(PathIn("nao-existe")));
}

}  // namespace
}  // namespace dovra::test
