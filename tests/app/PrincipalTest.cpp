// The main window driven as the user drives it: startup, the port field, activation, printing,
// status and identification, the configuration file and the built-in tests.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <dovrapos/dialects/DovraPosPrinterClass.h>
#include <dovrapos/engine/DovraPosPrinter.h>
#include "tests/app/AppTestSupport.h"
#include "tests/support/FakePrinter.h"
#include "tests/support/PictureFiles.h"

namespace dovra::testing {
namespace {


// Port entries that come neither from serial discovery nor from the spooler. Startup with neither
// expects exactly these, and the list test expects serial ports before them and RAW: spooler
// entries after.
const char* const kFixedPorts[] = {
    "LPT1",         "LPT2",         "/dev/ttyS0",   "/dev/ttyS1",           "/dev/ttyUSB0",
    "/dev/ttyUSB1", "/dev/usb/lp0", "/tmp/ecf.txt", "TCP:192.168.0.31:9100",
};

// Information text expected after a settings file is read, both at startup (even with no file
// there) and after BitBtn1 loads another file.
std::string LoadMessage(const std::string& file) {
  return "Leitura do arquivo: " + file +
         " efetuada. Os parametros foram carregados. Clique em Ativar para testar.";
}

// Information text expected each time an activation writes the settings file.
std::string SaveMessage(const std::string& file) {
  return "A CONFIGURA\xC3\x87\xC3\x83O FOI GRAVADA NO ARQUIVO: " + file;
}

// The error expected when printing with no active printer. kPortaAtiva below is the error expected
// when the port is changed while the printer is active.
const std::string kNaoAtivo = "N\xC3\xA3o est\xC3\xA1 Ativo";
const std::string kPortaAtiva = "N\xC3\xA3o \xC3\xA9 poss\xC3\xADvel mudar a Porta com o Dispositivo Ativo";

// Splits on LF, strips one trailing CR per line and drops empty lines. For example, "a\r\n\nb"
// gives {"a", "b"}.
std::vector<std::string> NonBlankLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  // The test is <= so that a last line without a newline is still taken. After it, from is size+1
  // and the loop ends; for text ending in LF, the final pass takes an empty line and drops it.
  while (from <= text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    from = end + 1;
  }
  return lines;
}

// Used to check that a log block appears exactly once in the log memo.
int CountLinesContaining(const QStringList& lines, const QString& piece) {
  int n = 0;
  for (const QString& line : lines)
    if (line.contains(piece)) ++n;
  return n;
}

// A dialect that answers status and identification as told, without a printer behind it.
class TStubDialect : public TDovraPosPrinterClass {
 public:
  TStubDialect(TDovraPosPrinter& printer, TDovraPosStatusSet status, std::string info)
      : TDovraPosPrinterClass(printer), status_(status), info_(std::move(info)) {}
  // Replaces the caller's whole set rather than adding to it.
  void ReadStatus(TDovraPosStatusSet& status) override { status = status_; }
  std::string ReadInfo() override { return info_; }

 private:
  TDovraPosStatusSet status_;
  std::string info_;
};

class PrincipalTest : public WindowTest {
 protected:
  // The file port most tests print to, inside the test folder.
  std::string Out() const { return folder_.File("saida.txt"); }
  // A Pdv.ini for the plain-text dialect on a file port, plus `extra` lines in PosPrinter.
  void WriteTextIni(const std::string& extra = "", const std::string& port = "") {
    WriteFile(IniPath(), "[PosPrinter]\nModelo=0\nPorta=" + (port.empty() ? Out() : port) +
                             "\nPaginaDeCodigo=2\n" + extra);
  }
  // Loads the plain-text file settings, starts the window and presses Ativar.
  void ActivateOnFile() {
    WriteTextIni();
    Start();
    Click("bAtivar");
    ASSERT_TRUE(Printer().Active());
    // Drops the load and save messages so tests see only the prompts they cause.
    prompts_.Clear();
  }
};

// ---------------------------------------------------------------------------------------
// Startup

TEST_F(PrincipalTest, StartupWithoutFileShowsTheStartupDefaults) {
  Start();

  // Only the load confirmation is shown, as information, even though no Pdv.ini exists yet.
  ASSERT_EQ(prompts_.messages.size(), 1u);
  EXPECT_FALSE(prompts_.messages[0].error);
  EXPECT_EQ(prompts_.messages[0].text, LoadMessage(IniPath()));
  EXPECT_FALSE(prompts_.messages[0].windowVisible) << "the confirmation comes before the window";
  EXPECT_FALSE(FileExists(IniPath())) << "nothing is saved at startup";

  EXPECT_TRUE(Window().windowTitle().startsWith(
      QString::fromUtf8("Configurar Impressão do PDV - Morvantis (")));
  EXPECT_TRUE(Window().windowTitle().endsWith(")"));
  // The settings path field starts as the program folder followed by Pdv.ini.
  EXPECT_EQ(Edit("Edit1")->text().toStdString(), folder_.Path() + "Pdv.ini");

  QStringList models, pages, ports;
  for (int i = 0; i < Combo("cbxModelo")->count(); ++i) models << Combo("cbxModelo")->itemText(i);
  for (int i = 0; i < Combo("cbxPagCodigo")->count(); ++i)
    pages << Combo("cbxPagCodigo")->itemText(i);
  for (int i = 0; i < Combo("cbxPorta")->count(); ++i) ports << Combo("cbxPorta")->itemText(i);
  EXPECT_EQ(models, QStringList({"ppTexto", "ppEscPosEpson", "ppEscBematech", "ppEscDaruma",
                                 "ppEscVox", "ppEscDiebold", "ppEscEpsonP2"}));
  EXPECT_EQ(pages, QStringList({"pcNone", "pc437", "pc850", "pc852", "pc860", "pcUTF8", "pc1252"}));
  QStringList fixed;
  for (const char* p : kFixedPorts) fixed << p;
  EXPECT_EQ(ports, fixed);
  // With no file, the model combo shows index 1 (ppEscPosEpson) and the code page combo shows
  // index 2 (pc850).
  EXPECT_EQ(Combo("cbxModelo")->currentIndex(), 1);
  EXPECT_EQ(Combo("cbxPagCodigo")->currentIndex(), 2);
  EXPECT_EQ(PortText(), "");
  EXPECT_FALSE(SerialButtonShown());
  EXPECT_EQ(Edit("edLog")->text(), "");
  EXPECT_EQ(Find<QTabWidget>("PageControl1")->currentIndex(), 0);

  // Each spin's starting value and its allowed range; the loading test relies on these ranges for
  // clamping.
  struct SpinCase {
    const char* name;
    int value, min, max;
  };
  const std::vector<SpinCase> spins = {
      {"seColunas", 48, 1, 999},         {"seEspLinhas", 0, 0, 255},
      {"seLinhasBuffer", 0, 0, 255},     {"seLinhasPular", 0, 0, 255},
      {"seBarrasLargura", 0, 0, 5},      {"seBarrasAltura", 0, 0, 255},
      {"seQRCodeTipo", 2, 1, 2},         {"seQRCodeLarguraModulo", 4, 1, 16},
      {"seQRCodeErrorLevel", 0, 0, 3},   {"seLogoKC1", 32, 32, 126},
      {"seLogoKC2", 32, 32, 126},        {"seLogoFatorX", 1, 1, 4},
      {"seLogoFatorY", 1, 1, 4},
  };
  for (const SpinCase& c : spins) {
    SCOPED_TRACE(c.name);
    QSpinBox* spin = Spin(c.name);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->value(), c.value);
    EXPECT_EQ(spin->minimum(), c.min);
    EXPECT_EQ(spin->maximum(), c.max);
  }
  const std::vector<std::pair<const char*, bool>> checks = {
      {"cbControlePorta", false}, {"cbCortarPapel", false}, {"cbTraduzirTags", true},
      {"cbIgnorarTags", false},   {"cbHRI", false},
  };
  for (const auto& [name, checked] : checks) EXPECT_EQ(Check(name)->isChecked(), checked) << name;

  // The printer's own values after startup agree with the controls.
  EXPECT_EQ(Printer().Modelo(), ppEscPosEpson);
  EXPECT_FALSE(Printer().CortaPapel());
  EXPECT_EQ(Printer().LinhasEntreCupons(), 0);
  EXPECT_TRUE(Printer().ConfigLogo().IgnorarLogo());
}

TEST_F(PrincipalTest, CaptionsAndTheOnlyToolTip) {
  Start();
  const std::vector<std::pair<const char*, const char*>> captions = {
      {"bAtivar", "Ativar"},
      {"BitBtn1", "..."},
      {"SbArqLog", "..."},
      {"cbControlePorta", "Controle Porta"},
      {"cbCortarPapel", "Cortar Papel"},
      {"cbTraduzirTags", "TraduzirTags"},
      {"cbIgnorarTags", "IgnorarTags"},
      {"cbHRI", "Exibe Numero"},
      {"bLimpar", "Limpar"},
      {"bImprimir", "Imprimir"},
      {"bTagFormtacaoCaracter", "Tags de Formatação de Caracter"},
      {"bTagsCodBarras", "Tags de Codigo de Barras"},
      {"bLerInfo", "Leitura de Informações"},
      {"bTagsAlinhamento", "Tags de Alinhamento"},
      {"bTagQRCode", "Tags de QRCode"},
      {"bLerStatus", "Leitura de Status"},
      {"bTagsTesteInvalidas", "Teste de Tags Invalidas"},
      {"bTagLogo", "Tags de Logotipo"},
      {"bTagsTestePagCodigo", "Teste de página de código"},
      {"bImpLinhaALinha", "Teste Impressão Linha a Linha"},
      {"bImpTagsValidas", "Ajuda - Tags Validas"},
      {"bGravarLogo", "Gravar Logo..."},
  };
  // fromUtf8 is needed because some captions contain accented characters.
  for (const auto& [name, caption] : captions)
    EXPECT_EQ(Button(name)->text(), QString::fromUtf8(caption)) << name;
  EXPECT_EQ(Button("btSerial")->text(), "");

  auto* tabs = Find<QTabWidget>("PageControl1");
  EXPECT_EQ(tabs->tabText(0), "Texto a Imprimir");
  EXPECT_EQ(tabs->tabText(1), "Eventos Log");

  // Every widget other than BitBtn1 must have an empty tooltip, so a tooltip added anywhere fails
  // this test.
  for (QWidget* w : Window().findChildren<QWidget*>()) {
    if (w->objectName() == "BitBtn1")
      EXPECT_EQ(w->toolTip(), "Localizar um arquivo no disco");
    else
      EXPECT_TRUE(w->toolTip().isEmpty()) << w->objectName().toStdString();
  }
}

TEST_F(PrincipalTest, PortListHasSerialPortsFirstAndSpoolerPrintersLast) {
  serialPorts_ = {"COM1", "COM3"};
  spooler_->names = {"Caixa", "Cozinha"};
  Start();
  QStringList expected = {"COM1", "COM3"};
  for (const char* p : kFixedPorts) expected << p;
  expected << "RAW:Caixa" << "RAW:Cozinha";
  QStringList ports;
  for (int i = 0; i < Combo("cbxPorta")->count(); ++i) ports << Combo("cbxPorta")->itemText(i);
  EXPECT_EQ(ports, expected);
  // Filling the list leaves the field empty rather than selecting the first entry.
  EXPECT_EQ(PortText(), "") << "filling the list chooses no entry";
}

// ---------------------------------------------------------------------------------------
// The port field

TEST_F(PrincipalTest, PortFieldShowsThePrintersPortAndTheSerialButtonFollowsItsKind) {
  serialPorts_ = {"COM3"};
  spooler_->names = {"Caixa"};
  Start();
  struct Case {
    std::string typed;
    std::string shown;
    bool serial;
  };
  // Typed serial and parallel names are shown in upper case, while a spooler printer typed by its
  // bare name is kept as typed. The serial button follows the port's kind, shown for COM ports and
  // /dev/ttyUSB devices.
  const std::vector<Case> cases = {
      {"com3", "COM3", true},
      {"lpt1", "LPT1", false},
      {"/tmp/ecf.txt", "/tmp/ecf.txt", false},
      {"/dev/ttyUSB0", "/dev/ttyUSB0", true},
      {"TCP:192.168.0.31:9100", "TCP:192.168.0.31:9100", false},
      {"Caixa", "Caixa", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TypePort(c.typed);
    EXPECT_EQ(PortText(), c.shown);
    EXPECT_EQ(Printer().Porta(), c.shown);
    EXPECT_EQ(SerialButtonShown(), c.serial);
  }
  // Entry 0 is COM3 because discovered serial ports come first in the list.
  Choose("cbxPorta", 0);
  EXPECT_EQ(Printer().Porta(), "COM3");
  EXPECT_TRUE(SerialButtonShown());
  EXPECT_TRUE(prompts_.Errors().empty());
}

TEST_F(PrincipalTest, AConnectedUsbPrinterIsChosenByItsPathAndOffersItsMakersModel) {
  usbPrinters_ = {{"/dev/usb/lp0", {"BEMATECH", "MP-4200 TH"}}};
  Start();
  QComboBox* ports = Combo("cbxPorta");
  // The entry shows path, maker and model, but choosing it puts only the path in the field and in
  // the printer.
  const int entry = ports->findText("/dev/usb/lp0 (BEMATECH MP-4200 TH)");
  ASSERT_GE(entry, 0);
  auto* suggestion = Find<QLabel>("lbModeloSugerido");
  // The suggestion label stays hidden until the chosen port matches a connected USB printer.
  EXPECT_FALSE(suggestion->isVisible());

  Choose("cbxPorta", entry);
  EXPECT_EQ(PortText(), "/dev/usb/lp0");
  EXPECT_EQ(Printer().Porta(), "/dev/usb/lp0");
  EXPECT_TRUE(suggestion->isVisible());
  EXPECT_TRUE(suggestion->text().contains("usar o modelo ppEscBematech"))
      << suggestion->text().toStdString();

  // Emitting the label's link signal stands for the user clicking the link. It applies the
  // suggested model to the printer and the combo, and hides the offer.
  emit suggestion->linkActivated("usar");
  EXPECT_EQ(Printer().Modelo(), ppEscBematech);
  // The model combo's index equals the model's enum value.
  EXPECT_EQ(Combo("cbxModelo")->currentIndex(), static_cast<int>(ppEscBematech));
  EXPECT_FALSE(suggestion->isVisible());
  // Another model chosen by hand brings the offer back; another port takes it away.
  Choose("cbxModelo", ppTexto);
  EXPECT_TRUE(suggestion->isVisible());
  TypePort("COM1");
  EXPECT_FALSE(suggestion->isVisible());
  EXPECT_TRUE(prompts_.Errors().empty());
}

TEST_F(PrincipalTest, PortCannotChangeWhileActive) {
  ActivateOnFile();
  TypePort("x");
  // Clearing the field and typing each meet the refusal; the field comes back every time.
  EXPECT_EQ(prompts_.Errors(), std::vector<std::string>(2, kPortaAtiva));
  // After both refusals, the field shows the active file port again and the printer's port is
  // unchanged.
  EXPECT_EQ(PortText(), Out());
  EXPECT_EQ(Printer().Porta(), Out());
}

// ---------------------------------------------------------------------------------------
// Activation

TEST_F(PrincipalTest, ActivationAppliesEveryControlAndSavesBeforeOpening) {
  // Every key differs from its default, so each one that reaches the printer at activation can be
  // told apart.
  WriteFile(IniPath(),
            "[PosPrinter]\nModelo=0\nPorta=" + Out() +
                "\nColunas=40\nEspacoEntreLinhas=30\nLinhasBuffer=5\nLinhasPular=3\n"
                "CortarPapel=1\nControlePorta=0\nTraduzirTags=0\nIgnorarTags=1\nArqLog=meu.log\n"
                "PaginaDeCodigo=5\nSerialParams=BAUD=19200 PARITY=E\n"
                "[Barras]\nLargura=3\nAltura=80\nHRI=1\n"
                "[QRCode]\nTipo=1\nLarguraModulo=6\nErrorLevel=2\n"
                "[Logo]\nKC1=65\nKC2=66\nFatorX=2\nFatorY=3\n");
  Start();
  // Loading gives the printer its port and serial settings; the rest waits in the controls.
  EXPECT_EQ(Printer().Porta(), Out());
  // SerialParams is applied when loading, even though the port is a file.
  EXPECT_EQ(Printer().Device().Baud(), 19200);
  EXPECT_EQ(Printer().Device().Parity(), pEven);
  EXPECT_EQ(Printer().Modelo(), ppEscPosEpson);
  // Columns and QR module width are still at their defaults, showing that these keys wait in the
  // controls.
  EXPECT_EQ(Printer().ColunasFonteNormal(), 48);
  EXPECT_EQ(Printer().ConfigQRCode().LarguraModulo(), 4);
  // Removing the file lets the check in onMessage prove that the activation wrote it anew.
  std::remove(IniPath().c_str());
  prompts_.Clear();

  bool checkedAtSave = false;
  // The hook runs while the save confirmation is shown, between writing the file and opening the
  // port. That is why it can see the port still closed and the window disabled.
  prompts_.onMessage = [&](const TScriptedPrompts::Message& m) {
    if (m.error) return;
    checkedAtSave = true;
    EXPECT_FALSE(Printer().Active()) << "the file is written before the port opens";
    EXPECT_FALSE(m.windowEnabled) << "the window takes no input during activation";
    EXPECT_NE(ReadFile(IniPath()).find("Colunas=40"), std::string::npos);
  };
  Click("bAtivar");
  // Cleared so later prompts do not run these expectations.
  prompts_.onMessage = nullptr;

  EXPECT_TRUE(checkedAtSave);
  EXPECT_EQ(prompts_.Infos(), std::vector<std::string>{SaveMessage(IniPath())});
  EXPECT_TRUE(prompts_.Errors().empty());
  ASSERT_TRUE(Printer().Active());
  EXPECT_EQ(Button("bAtivar")->text(), "Desativar");
  EXPECT_FALSE(Button("btSerial")->isEnabled());
  EXPECT_TRUE(Window().centralWidget()->isEnabled());

  TDovraPosPrinter& p = Printer();
  EXPECT_EQ(p.Modelo(), ppTexto);
  EXPECT_EQ(p.ColunasFonteNormal(), 40);
  EXPECT_EQ(p.EspacoEntreLinhas(), 30);
  EXPECT_EQ(p.LinhasBuffer(), 5);
  EXPECT_EQ(p.LinhasEntreCupons(), 3);
  EXPECT_TRUE(p.CortaPapel());
  EXPECT_FALSE(p.ControlePorta());
  EXPECT_FALSE(p.TraduzirTags());
  EXPECT_TRUE(p.IgnorarTags());
  // A relative ArqLog is placed in the program folder.
  EXPECT_EQ(p.ArqLOG(), folder_.Path() + "meu.log");
  EXPECT_EQ(p.PaginaDeCodigo(), pcUTF8);
  EXPECT_EQ(p.ConfigBarras().LarguraLinha(), 3);
  EXPECT_EQ(p.ConfigBarras().Altura(), 80);
  EXPECT_TRUE(p.ConfigBarras().MostrarCodigo());
  EXPECT_EQ(p.ConfigQRCode().Tipo(), 1);
  EXPECT_EQ(p.ConfigQRCode().LarguraModulo(), 6);
  EXPECT_EQ(p.ConfigQRCode().ErrorLevel(), 2);
  EXPECT_EQ(p.ConfigLogo().KeyCode1(), 65);
  EXPECT_EQ(p.ConfigLogo().KeyCode2(), 66);
  EXPECT_EQ(p.ConfigLogo().FatorX(), 2);
  EXPECT_EQ(p.ConfigLogo().FatorY(), 3);
  EXPECT_EQ(p.Device().Baud(), 19200);
  EXPECT_EQ(p.Device().Parity(), pEven);

  const std::string saved = ReadFile(IniPath());
  // Each key is matched with its newline, so a longer value such as Colunas=400 would not pass as
  // Colunas=40.
  for (const char* line : {"Modelo=0", "Colunas=40", "IgnorarTags=1", "ArqLog=meu.log",
                           "PaginaDeCodigo=5", "Altura=80", "LarguraModulo=6", "KC2=66",
                           "SerialParams=BAUD=19200 PARITY=E"})
    EXPECT_NE(saved.find(std::string(line) + "\n"), std::string::npos) << line;
  EXPECT_TRUE(FileExists(folder_.File("meu.log"))) << "the log file is in the program's folder";
}

TEST_F(PrincipalTest, SecondPressDeactivatesWithoutSaving) {
  ActivateOnFile();
  // With the file gone, its absence afterwards shows that deactivating writes nothing.
  std::remove(IniPath().c_str());
  Click("bAtivar");
  EXPECT_FALSE(Printer().Active());
  EXPECT_EQ(Button("bAtivar")->text(), "Ativar");
  EXPECT_TRUE(Button("btSerial")->isEnabled());
  EXPECT_FALSE(FileExists(IniPath()));
  EXPECT_TRUE(prompts_.messages.empty());
  // One deactivation block in the log memo means the press deactivated once.
  EXPECT_EQ(CountLinesContaining(MemoLines("mLog"), "DESATIVAR - "), 1);

  Click("bAtivar");
  EXPECT_TRUE(Printer().Active());
  EXPECT_TRUE(FileExists(IniPath())) << "every activation writes the file";
}

TEST_F(PrincipalTest, FailedActivationLeavesAtivarAndTheFileWritten) {
  // The folders do not exist, so the file port cannot be opened.
  const std::string badPort = folder_.File("nao/existe/saida.txt");
  WriteTextIni("", badPort);
  Start();
  std::remove(IniPath().c_str());
  prompts_.Clear();
  Click("bAtivar");

  EXPECT_FALSE(Printer().Active());
  EXPECT_EQ(Button("bAtivar")->text(), "Ativar");
  EXPECT_TRUE(Window().centralWidget()->isEnabled());
  // The save confirmation comes first and the error second, so the settings are written before the
  // port is tried.
  ASSERT_EQ(prompts_.messages.size(), 2u);
  EXPECT_EQ(prompts_.messages[0].text, SaveMessage(IniPath()));
  EXPECT_TRUE(prompts_.messages[1].error);
  // The failed activation leaves the model combo at the loaded plain-text model.
  EXPECT_EQ(Combo("cbxModelo")->currentIndex(), ppTexto);
  EXPECT_EQ(PortText(), badPort);
  // A new file, written from the controls: the keys in their order, SerialParams last in
  // PosPrinter.
  const std::vector<std::string> expected = {
      "[PosPrinter]", "Modelo=0", "Porta=" + badPort, "Colunas=48", "EspacoEntreLinhas=0",
      "LinhasBuffer=0", "LinhasPular=0", "CortarPapel=0", "ControlePorta=0", "TraduzirTags=1",
      "IgnorarTags=0", "ArqLog=", "PaginaDeCodigo=2", "SerialParams=", "[Barras]", "Largura=0",
      "Altura=0", "HRI=0", "[QRCode]", "Tipo=2", "LarguraModulo=4", "ErrorLevel=0", "[Logo]",
      "KC1=32", "KC2=32", "FatorX=1", "FatorY=1",
  };
  // Compared line by line with blank lines dropped, so the order of keys and sections is checked
  // but spacing is not.
  EXPECT_EQ(NonBlankLines(ReadFile(IniPath())), expected);
}

TEST_F(PrincipalTest, SaveFailureStopsTheActivation) {
  WriteTextIni();
  Start();
  // The settings path points into a missing folder, so the save fails and the port is never
  // opened.
  Edit("Edit1")->setText(QString::fromStdString(folder_.File("sem/pasta/Pdv.ini")));
  prompts_.Clear();
  Click("bAtivar");
  EXPECT_FALSE(Printer().Active());
  EXPECT_EQ(Button("bAtivar")->text(), "Ativar");
  ASSERT_EQ(prompts_.messages.size(), 1u);
  EXPECT_TRUE(prompts_.messages[0].error);
  // The single error names the path that could not be written.
  EXPECT_NE(prompts_.messages[0].text.find("sem/pasta/Pdv.ini"), std::string::npos)
      << prompts_.messages[0].text;
}

TEST_F(PrincipalTest, ModelChangeWhileActiveDeactivatesAndTheNextPressActivates) {
  ActivateOnFile();
  Choose("cbxModelo", ppEscPosEpson);
  EXPECT_FALSE(Printer().Active());
  EXPECT_EQ(Printer().Modelo(), ppEscPosEpson);
  EXPECT_EQ(Button("bAtivar")->text(), "Desativar");

  Memo("mImp")->setPlainText("X");
  // Printing is refused with kNaoAtivo because the printer is inactive, whatever the button says.
  Click("bImprimir");
  EXPECT_EQ(prompts_.Errors(), std::vector<std::string>{kNaoAtivo});

  prompts_.Clear();
  Click("bAtivar");
  EXPECT_TRUE(Printer().Active());
  EXPECT_EQ(prompts_.Infos(), std::vector<std::string>{SaveMessage(IniPath())});
}

// ---------------------------------------------------------------------------------------
// Printing the memo

TEST_F(PrincipalTest, ImprimirActivatesFirstAndWritesTheMemoInThePrintersCodePage) {
  WriteTextIni();
  Start();
  prompts_.Clear();
  Memo("mImp")->setPlainText(QString::fromUtf8("Linha 1\nAção ü"));
  Click("bImprimir");

  EXPECT_EQ(prompts_.Infos(), std::vector<std::string>{SaveMessage(IniPath())});
  EXPECT_TRUE(prompts_.Errors().empty());
  EXPECT_EQ(Button("bAtivar")->text(), "Desativar");
  // Code page 850: ç 87, ã C6, ü 81; the plain-text dialect ends lines with CR LF.
  EXPECT_EQ(ReadFile(Out()), "\x4C\x69\x6E\x68\x61\x20\x31\x0D\x0A\x41\x87\xC6\x6F\x20\x81");
  // One print entry in the log means the memo was printed once.
  EXPECT_EQ(CountLinesContaining(MemoLines("mLog"), "Imprimir, Copias:1"), 1);
}

TEST_F(PrincipalTest, ImprimirPrintsNothingWhenActivationFails) {
  const std::string badPort = folder_.File("nao/existe/saida.txt");
  WriteTextIni("", badPort);
  Start();
  prompts_.Clear();
  Memo("mImp")->setPlainText("Texto");
  Click("bImprimir");
  // Activation failed, so the button is left at Ativar and no print entry is logged.
  EXPECT_EQ(Button("bAtivar")->text(), "Ativar");
  EXPECT_EQ(prompts_.Errors().size(), 1u);
  EXPECT_EQ(CountLinesContaining(MemoLines("mLog"), "Imprimir, Copias"), 0);
}

// "Gravar Logo..." asks for a picture and stores it as the printer's logo under the key codes
// on screen, activating first as Imprimir does; a model that cannot store one says so.
TEST_F(PrincipalTest, GravarLogoStoresThePictureUnderTheKeyCodesOnScreen) {
  const std::string logo = folder_.File("logo.png");
  WriteFile(logo, EncodePng(16, 8, PngLayout::Grey1, [](int x, int y) { return Pattern16x8Dot(x, y); }));
  // Modelo=1 is ppEscPosEpson. KC1=65 and KC2=66 are the key codes the success message repeats.
  WriteFile(IniPath(), "[PosPrinter]\nModelo=1\nPorta=" + Out() + "\n[Logo]\nKC1=65\nKC2=66\n");
  Start();
  prompts_.Clear();

  // Answers to file dialogs are used in order; nullopt is a cancelled dialog.
  prompts_.fileAnswers = {std::nullopt};  // cancelled: nothing happens
  Click("bGravarLogo");
  EXPECT_TRUE(prompts_.messages.empty());
  // A cancelled dialog does not even activate the printer.
  EXPECT_EQ(Button("bAtivar")->text(), "Ativar");

  prompts_.fileAnswers = {logo};
  Click("bGravarLogo");
  EXPECT_TRUE(prompts_.Errors().empty());
  EXPECT_EQ(prompts_.Infos(), (std::vector<std::string>{
                                  SaveMessage(IniPath()),
                                  "Logotipo gravado na impressora (KC1=65, KC2=66)"}));
  EXPECT_EQ(Button("bAtivar")->text(), "Desativar");
  // After the initialisation: GS ( L, 16 x 8 dots under "AB", then the pattern's rows.
  std::string define("\x1D\x28\x4C\x1B\x00\x30\x43\x30\x41\x42\x01\x10\x00\x08\x00\x31", 16);
  // Each row of the 16-dot pattern adds two bytes, eight rows in all.
  for (const auto& row : kPattern16x8) define += {char(row[0]), char(row[1])};
  const std::string written = ReadFile(Out());
  ASSERT_GE(written.size(), define.size());
  // Only the tail is compared, because the bytes the activation sent come first.
  EXPECT_EQ(written.substr(written.size() - define.size()), define);

  // The plain-text model has no logo memory: an error, and nothing sent (activation opened the
  // file port afresh).
  Click("bAtivar");
  // The printer was deactivated just before, so this model change does not go through the
  // change-while-active path.
  Combo("cbxModelo")->setCurrentIndex(0);
  prompts_.Clear();
  prompts_.fileAnswers = {logo};
  Click("bGravarLogo");
  EXPECT_EQ(prompts_.Errors(),
            std::vector<std::string>{"O modelo Texto n\xC3\xA3o grava logotipos na impressora"});
  // The file is empty: the activation reopened it afresh and the refusal sent nothing.
  EXPECT_EQ(ReadFile(Out()), "");
}

// ---------------------------------------------------------------------------------------
// Status and identification

TEST_F(PrincipalTest, StatusOnAFilePortReportsNaoSerial) {
  WriteTextIni();
  Start();
  Memo("mImp")->setPlainText("antes");
  Click("bLerStatus");
  Click("bLerStatus");
  // Each press appends one line; every status name is followed by ", ".
  EXPECT_EQ(MemoLines(), QStringList({"antes", "stNaoSerial, ", "stNaoSerial, "}));
  EXPECT_TRUE(prompts_.Errors().empty());
}

// TFakePrinter supplies a serial port, so status and identification are allowed.
TEST_F(PrincipalTest, StatusAndInfoOnASerialLine) {
  TFakePrinter line;
  WriteTextIni("", line.Porta());
  Start();
  ASSERT_TRUE(Printer().Device().IsSerial());

  Printer().SetDialect(std::make_unique<TStubDialect>(
      Printer(), TDovraPosStatusSet{stTampaAberta, stSemPapel}, "Fabricante=Dovra\r\nModelo=X1"));
  Click("bLerStatus");
  Click("bLerInfo");
  // The second stub reports no status and an empty identification.
  Printer().SetDialect(std::make_unique<TStubDialect>(Printer(), TDovraPosStatusSet{}, ""));
  Click("bLerStatus");
  Click("bLerInfo");

  EXPECT_TRUE(prompts_.Errors().empty());
  // The identification's CR LF becomes two memo lines. An empty status gives the no-error text
  // spelled as shown, and an empty identification adds one empty line.
  EXPECT_EQ(MemoLines(), QStringList({"stSemPapel, stTampaAberta, ", "Fabricante=Dovra",
                                      "Modelo=X1", "Nennhum Erro encontrado", ""}));
  // The printer was never activated, and the reads leave it inactive.
  EXPECT_FALSE(Printer().Active()) << "the reads leave the port as they found it";
}

TEST_F(PrincipalTest, InfoOnAFilePortIsRefused) {
  WriteTextIni();
  Start();
  Click("bLerInfo");
  EXPECT_EQ(prompts_.Errors(),
            std::vector<std::string>{
                "Leitura de Informa\xC3\xA7\xC3\xB5""es s\xC3\xB3 disponivel em Portas Seriais ou TCP"});
  // The refused read appends nothing to the memo.
  EXPECT_TRUE(MemoLines().isEmpty());
}

// ---------------------------------------------------------------------------------------
// Memos, log file, settings handlers

TEST_F(PrincipalTest, LimparEmptiesTheTextMemoOnly) {
  ActivateOnFile();
  Memo("mImp")->setPlainText("um\ndois");
  const QString log = Memo("mLog")->toPlainText();
  ASSERT_TRUE(log.contains("ATIVAR - "));
  // The log memo holds the activation block, including the model's name.
  ASSERT_TRUE(log.contains("  - Modelo.: Texto"));
  Click("bLimpar");
  EXPECT_EQ(Memo("mImp")->toPlainText(), "");
  EXPECT_EQ(Memo("mLog")->toPlainText(), log);
}

TEST_F(PrincipalTest, LogFileButtonOpensTheFileInTheProgramsFolder) {
  Start();
  // A relative name opens inside the program folder and an absolute one opens as given. An empty
  // name opens the program folder itself.
  for (const char* name : {"meu.log", "/var/log/pdv.log", ""}) {
    Edit("edLog")->setText(name);
    Click("SbArqLog");
  }
  EXPECT_EQ(shellOpened_, (std::vector<std::string>{folder_.Path() + "meu.log", "/var/log/pdv.log",
                                                    folder_.Path()}));
}

// Installed in a system folder, the configurator keeps each user's Pdv.ini and logs in that
// user's folders, starting from the system-wide settings while the user has none.
TEST_F(PrincipalTest, AnInstalledProgramKeepsSettingsAndLogsInTheUsersFolders) {
  programFolder_ = "/usr/bin";
  // Only the two state and config variables are set; every other name reads as unset.
  environment_ = [this](const std::string& name) -> std::optional<std::string> {
    if (name == "XDG_CONFIG_HOME") return folder_.File("config");
    if (name == "XDG_STATE_HOME") return folder_.File("state");
    return std::nullopt;
  };
  // Holds the system-wide Pdv.ini that is read while the user has none.
  systemFolder_ = folder_.File("etc");
  std::filesystem::create_directory(systemFolder_);
  const std::string systemIni = folder_.File("etc/Pdv.ini");
  const std::string systemText =
      "[PosPrinter]\nModelo=0\nPorta=" + Out() + "\nColunas=42\nArqLog=pdv.log\n";
  WriteFile(systemIni, systemText);
  // Settings go under config/dovrapos and the log under state/dovrapos inside the test folder.
  const std::string userIni = folder_.File("config/dovrapos/Pdv.ini");
  const std::string log = folder_.File("state/dovrapos/pdv.log");

  Start();
  EXPECT_EQ(Edit("Edit1")->text().toStdString(), userIni);
  EXPECT_EQ(prompts_.Infos(), std::vector<std::string>{LoadMessage(systemIni)});
  EXPECT_EQ(Spin("seColunas")->value(), 42);

  prompts_.Clear();
  Memo("mImp")->setPlainText("cupom");
  Click("bImprimir");
  EXPECT_TRUE(prompts_.Errors().empty()) << prompts_.Errors().front();
  EXPECT_EQ(prompts_.Infos(), std::vector<std::string>{SaveMessage(userIni)});
  EXPECT_NE(ReadFile(userIni).find("Colunas=42\n"), std::string::npos);
  // The system file is left unchanged; saving writes only the user's copy.
  EXPECT_EQ(ReadFile(systemIni), systemText);
  // The relative ArqLog from the system file is placed in the user's state folder.
  EXPECT_EQ(Printer().ArqLOG(), log);
  EXPECT_NE(ReadFile(log).find("cupom"), std::string::npos) << "the log is written";
  EXPECT_NE(ReadFile(Out()).find("cupom"), std::string::npos);

  Click("SbArqLog");
  EXPECT_EQ(shellOpened_, std::vector<std::string>{log});
}

TEST_F(PrincipalTest, SettingHandlersApplyAtOnce) {
  Start();
  TDovraPosPrinter& p = Printer();
  struct Case {
    const char* spin;
    int value;
    std::function<int()> read;
  };
  // Each of these spins reaches the printer as soon as its value changes.
  const std::vector<Case> cases = {
      {"seColunas", 100, [&] { return p.ColunasFonteNormal(); }},
      {"seEspLinhas", 7, [&] { return int(p.EspacoEntreLinhas()); }},
      {"seLinhasBuffer", 9, [&] { return p.LinhasBuffer(); }},
      {"seLinhasPular", 4, [&] { return p.LinhasEntreCupons(); }},
      {"seBarrasLargura", 3, [&] { return p.ConfigBarras().LarguraLinha(); }},
      {"seBarrasAltura", 90, [&] { return p.ConfigBarras().Altura(); }},
      {"seQRCodeTipo", 1, [&] { return p.ConfigQRCode().Tipo(); }},
      {"seQRCodeLarguraModulo", 9, [&] { return p.ConfigQRCode().LarguraModulo(); }},
      {"seQRCodeErrorLevel", 3, [&] { return p.ConfigQRCode().ErrorLevel(); }},
      {"seLogoKC1", 70, [&] { return int(p.ConfigLogo().KeyCode1()); }},
      {"seLogoKC2", 71, [&] { return int(p.ConfigLogo().KeyCode2()); }},
      {"seLogoFatorX", 3, [&] { return int(p.ConfigLogo().FatorX()); }},
      {"seLogoFatorY", 2, [&] { return int(p.ConfigLogo().FatorY()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spin);
    // The value is typed as text, as a user would type it.
    SetSpinText(c.spin, std::to_string(c.value));
    EXPECT_EQ(c.read(), c.value);
  }

  Click("cbCortarPapel");
  EXPECT_TRUE(p.CortaPapel());
  Choose("cbxPagCodigo", pc860);
  EXPECT_EQ(p.PaginaDeCodigo(), pc860);
  Choose("cbxModelo", ppEscDaruma);
  EXPECT_EQ(p.Modelo(), ppEscDaruma);

  // These reach the printer only at activation.
  Click("cbControlePorta");
  Click("cbIgnorarTags");
  Click("cbTraduzirTags");
  Click("cbHRI");
  Edit("edLog")->setText("x.log");
  // Checkboxes and the log name leave the printer alone until activation. Clicking cbTraduzirTags
  // unchecks it, yet the printer keeps its true.
  EXPECT_FALSE(p.ControlePorta());
  EXPECT_FALSE(p.IgnorarTags());
  EXPECT_TRUE(p.TraduzirTags());
  EXPECT_FALSE(p.ConfigBarras().MostrarCodigo());
  EXPECT_EQ(p.ArqLOG(), "");
  EXPECT_TRUE(prompts_.Errors().empty());
}

// ---------------------------------------------------------------------------------------
// The configuration file

TEST_F(PrincipalTest, LoadingClampsOddValuesAndSavingWritesWhatIsShown) {
  Start();
  prompts_.Clear();
  const std::string other = folder_.File("outro.ini");
  const std::string badPort = folder_.File("nao/existe/saida.txt");
  // Each value falls outside its control's range or is not a plain decimal number.
  WriteFile(other, "[PosPrinter]\nModelo=9\nPorta=" + badPort +
                       "\nColunas=2000\nLinhasBuffer=0x30\nCortarPapel=abc\nIgnorarTags=7\n"
                       "PaginaDeCodigo=-3\nSerialParams=BAUD=19200\n"
                       "[QRCode]\nTipo=5\n[Logo]\nKC1=0\n");
  prompts_.fileAnswers.push_back(other);
  Click("BitBtn1");

  ASSERT_EQ(prompts_.fileQuestions.size(), 1u);
  // The dialog offers INI files and starts in the home folder.
  EXPECT_EQ(prompts_.fileQuestions[0].first, "Arquivos INI (*.ini *.INI)");
  EXPECT_EQ(prompts_.fileQuestions[0].second, QDir::homePath().toStdString());
  EXPECT_EQ(prompts_.Infos(), std::vector<std::string>{LoadMessage(other)});
  EXPECT_EQ(Edit("Edit1")->text().toStdString(), other);
  // 2000 is clamped to the spin's maximum of 999, and 0x30 is read as 48.
  EXPECT_EQ(Spin("seColunas")->value(), 999);
  EXPECT_EQ(Spin("seLinhasBuffer")->value(), 48);
  // Tipo=5 is clamped down to 2, and KC1=0 up to the minimum of 32.
  EXPECT_EQ(Spin("seQRCodeTipo")->value(), 2);
  EXPECT_EQ(Spin("seLogoKC1")->value(), 32);
  EXPECT_FALSE(Check("cbCortarPapel")->isChecked()) << "abc reads as the printer's value";
  // Any non-zero value such as 7 counts as checked.
  EXPECT_TRUE(Check("cbIgnorarTags")->isChecked());
  // Out-of-range indexes (9 and -3) leave both combos with no selection.
  EXPECT_EQ(Combo("cbxModelo")->currentIndex(), -1);
  EXPECT_EQ(Combo("cbxPagCodigo")->currentIndex(), -1);
  EXPECT_EQ(Printer().Device().Baud(), 19200);
  EXPECT_EQ(Printer().ColunasFonteNormal(), 48) << "loaded values wait for the activation";

  prompts_.Clear();
  Click("bAtivar");  // saves, then fails to open the port
  const std::string saved = ReadFile(other);
  // The file is written from what the controls show, so the combos with no selection are saved as
  // -1.
  for (const char* line : {"Modelo=-1", "Colunas=999", "LinhasBuffer=48", "CortarPapel=0",
                           "IgnorarTags=1", "PaginaDeCodigo=-1", "Tipo=2", "KC1=32"})
    EXPECT_NE(saved.find(std::string(line) + "\n"), std::string::npos) << line;
  // At activation, a combo with no selection keeps the printer's model and then shows it again.
  EXPECT_EQ(Printer().Modelo(), ppEscPosEpson) << "no model chosen keeps the printer's";
  EXPECT_EQ(Combo("cbxModelo")->currentIndex(), ppEscPosEpson);
}

TEST_F(PrincipalTest, LoadingWithoutSerialParamsRestoresTheLineDefaults) {
  WriteTextIni("SerialParams=BAUD=19200 HANDSHAKE=RTS/CTS\n", "COM1");
  Start();
  // The printer's ParamsString adds HARDFLOW after the RTS/CTS handshake.
  ASSERT_EQ(Printer().Device().ParamsString(), "BAUD=19200 HANDSHAKE=RTS/CTS HARDFLOW");
  const std::string other = folder_.File("outro.ini");
  // The new file has no SerialParams, so loading it resets the line instead of keeping the
  // previous values.
  WriteFile(other, "[PosPrinter]\nPorta=COM1\n");
  prompts_.fileAnswers.push_back(other);
  Click("BitBtn1");
  EXPECT_EQ(Printer().Device().ParamsString(), "");
  EXPECT_EQ(Printer().Device().Baud(), 9600);
  // The defaults are an empty parameter string, 9600 baud and no handshake.
  EXPECT_EQ(Printer().Device().HandShake(), hsNenhum);
}

TEST_F(PrincipalTest, CancellingTheFileDialogChangesNothing) {
  Start();
  prompts_.Clear();
  // No answer is queued for the dialog; the test expects this to be taken as a cancel.
  Click("BitBtn1");
  EXPECT_EQ(prompts_.fileQuestions.size(), 1u);
  EXPECT_TRUE(prompts_.messages.empty());
  EXPECT_EQ(Edit("Edit1")->text().toStdString(), IniPath());
}

TEST_F(PrincipalTest, LoadingWhileActiveWithAnotherPortLoadsNothingMore) {
  ActivateOnFile();
  const std::string other = folder_.File("outro.ini");
  WriteFile(other, "[PosPrinter]\nPorta=" + folder_.File("outra.txt") + "\nColunas=100\n");
  prompts_.fileAnswers.push_back(other);
  // The file names another port while the printer is active, so the whole load is refused and the
  // controls keep their values.
  Click("BitBtn1");
  EXPECT_EQ(prompts_.Errors(), std::vector<std::string>{kPortaAtiva});
  EXPECT_TRUE(prompts_.Infos().empty());
  EXPECT_EQ(PortText(), Out());
  EXPECT_EQ(Spin("seColunas")->value(), 48);

  prompts_.Clear();
  // The same port as the active one: the file loads, and the printer stays active.
  WriteFile(other, "[PosPrinter]\nPorta=" + Out() + "\nColunas=100\n");
  prompts_.fileAnswers.push_back(other);
  Click("BitBtn1");
  EXPECT_TRUE(prompts_.Errors().empty());
  EXPECT_EQ(prompts_.Infos(), std::vector<std::string>{LoadMessage(other)});
  EXPECT_EQ(Spin("seColunas")->value(), 100);
  EXPECT_TRUE(Printer().Active());
}

// ---------------------------------------------------------------------------------------
// Built-in tests

TEST_F(PrincipalTest, FontTestUsesThePrintersCurrentColumns) {
  Start();
  Click("bTagFormtacaoCaracter");
  QStringList lines = MemoLines();
  // Each press appends 35 lines.
  ASSERT_EQ(lines.size(), 35);
  EXPECT_EQ(lines[2], "FONTE NORMAL: 48 Colunas");
  EXPECT_EQ(lines[4], "<e>EXPANDIDO: 24 Colunas");
  EXPECT_EQ(lines[5], "....+....1....+....2....");
  // Condensed gives 64 for 48 normal columns on the default model.
  EXPECT_EQ(lines[6], "</e><c>CONDENSADO: 64 Colunas");

  SetSpinText("seColunas", "100");
  Choose("cbxModelo", ppEscDaruma);  // condensed ratio 0.8421
  Click("bTagFormtacaoCaracter");
  lines = MemoLines();
  ASSERT_EQ(lines.size(), 70);
  EXPECT_EQ(lines[35 + 2], "FONTE NORMAL: 100 Colunas");
  // The 80-character ruler is preceded by 20 spaces, so it ends at column 100.
  EXPECT_EQ(lines[35 + 3],
            QString(20, ' ') +
                "....+....1....+....2....+....3....+....4....+....5....+....6....+....7....+....8");
  EXPECT_EQ(lines[35 + 4], "<e>EXPANDIDO: 50 Colunas");
  // 100 / 0.8421 is about 118.75, shown as 118.
  EXPECT_EQ(lines[35 + 6], "</e><c>CONDENSADO: 118 Colunas");
}

TEST_F(PrincipalTest, MemoTestsAppendTheirTexts) {
  Start();
  struct Case {
    const char* button;
    int lines;
    int probe;
    QString probeLine;
  };
  const std::vector<Case> cases = {
      {"bTagsAlinhamento", 29, 3, "</ae>ALINHADO A ESQUERDA"},
      {"bTagsCodBarras", 36, 4, "<ean8>1234567</ean8>"},
      {"bTagQRCode", 16, 3, "<qrcode_largura>9</qrcode_largura>"},
      {"bTagLogo", 5, 2, "Logo: A  - FatorX: 1 - FatorY: 1"},
      {"bTagsTesteInvalidas", 5, 3, "<AD><da><ec></</A Direita</ad>"},
      {"bTagsTestePagCodigo", 4, 2, QString::fromUtf8("ÁÉÍÓÚáéíóúçÇãõÃÕÊêÀà")},
  };
  // The values set here appear in the probe lines. Key code 65 is shown as the character A.
  SetSpinText("seQRCodeLarguraModulo", "9");
  SetSpinText("seLogoKC1", "65");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Memo("mImp")->setPlainText("antes");
    Click(c.button);
    // Two presses append the block twice; each copy starts with </zera> and ends with
    // </corte_total>.
    Click(c.button);
    const QStringList lines = MemoLines();
    ASSERT_EQ(lines.size(), 1 + 2 * c.lines);
    EXPECT_EQ(lines[0], "antes");
    EXPECT_EQ(lines[1], "</zera>");
    EXPECT_EQ(lines[1 + c.probe], c.probeLine);
    // The probe is found at the same offset in the second copy.
    EXPECT_EQ(lines[1 + c.lines + c.probe], c.probeLine);
    EXPECT_EQ(lines.last(), "</corte_total>");
  }
  EXPECT_TRUE(prompts_.Errors().empty());
}

TEST_F(PrincipalTest, LineByLineMakesOnePrintPerLineAndStopsAtTheFailingLine) {
  WriteTextIni();
  Start();
  Memo("mImp")->setPlainText("fica");
  // Without activation, nothing is printed and the output file is never created.
  Click("bImpLinhaALinha");
  EXPECT_EQ(prompts_.Errors(), std::vector<std::string>{kNaoAtivo}) << "not activated first";
  EXPECT_FALSE(FileExists(Out()));

  Click("bAtivar");
  ASSERT_TRUE(Printer().Active());
  prompts_.Clear();

  std::vector<std::string> sent;
  int failAt = 0;
  // The hook sees each chunk sent to the device and throws on the failAt-th one. With failAt 0 it
  // never throws, because the count is at least 1 when checked.
  Printer().SetOnEnviarStringDevice([&](const std::string& bytes, bool&) {
    sent.push_back(bytes);
    if (static_cast<int>(sent.size()) == failAt) throw std::runtime_error("porta caiu");
  });
  Click("bImpLinhaALinha");
  // One send per line, matching the 35 lines of the font test.
  ASSERT_EQ(sent.size(), 35u);
  EXPECT_NE(sent[2].find("FONTE NORMAL: 48 Colunas\r\n"), std::string::npos);
  EXPECT_TRUE(prompts_.Errors().empty());

  sent.clear();
  failAt = 3;
  // The output is removed so that what reaches it afterwards can be compared.
  std::remove(Out().c_str());
  Click("bImpLinhaALinha");
  EXPECT_EQ(sent.size(), 3u);
  // Only the first two chunks reach the file. The third throws and printing stops there.
  EXPECT_EQ(ReadFile(Out()), sent[0] + sent[1]);
  EXPECT_EQ(prompts_.Errors(), std::vector<std::string>{"porta caiu"});
  // The memo is neither replaced nor extended.
  EXPECT_EQ(Memo("mImp")->toPlainText(), "fica");
  // Clears the hook so later tests see no effect from it.
  Printer().SetOnEnviarStringDevice(nullptr);
}

TEST_F(PrincipalTest, ValidTagsReplaceTheMemoAndPrint) {
  WriteTextIni();
  Start();
  std::vector<std::string> tags;
  Printer().ListTags(tags, true);
  ASSERT_FALSE(tags.empty());

  Memo("mImp")->setPlainText("some");
  Click("bImpTagsValidas");
  const QStringList lines = MemoLines();
  ASSERT_EQ(lines.size(), static_cast<int>(tags.size()));
  EXPECT_EQ(lines.first().toStdString(), tags.front());
  EXPECT_EQ(lines.last().toStdString(), tags.back());
  // Printing fails because the printer is inactive, but the tag list stays in the memo.
  EXPECT_EQ(prompts_.Errors(), std::vector<std::string>{kNaoAtivo})
      << "printing fails, the list stays";

  Click("bAtivar");
  prompts_.Clear();
  Click("bImpTagsValidas");
  EXPECT_TRUE(prompts_.Errors().empty());
  std::vector<std::string> names;
  Printer().ListTags(names, false);
  const std::string printed = ReadFile(Out());
  // Each tag name is found in the output, printed as plain text.
  for (const std::string& name : names)
    EXPECT_NE(printed.find(name), std::string::npos) << name << " is printed as text";
}

}  // namespace
}  // namespace dovra::testing
