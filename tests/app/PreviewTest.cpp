// The preview tab: the memo's text drawn as the chosen model would print it with the settings
// the controls show, through the virtual printer's interpreter, with no port opened.
#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <string>

#include <dovrapos/engine/DovraPosPrinter.h>
#include "tests/app/AppTestSupport.h"
#include "tests/support/PictureFiles.h"

namespace dovra::testing {
namespace {

const char kReceipt[] =
    "<ce><n>PADARIA</n></ce>\n"
    "<ean13>789123456789</ean13>\n"
    "</corte_total>";

class PreviewTest : public WindowTest {
 protected:
  // A Pdv.ini for the model (ESC/POS by default) on `port`.
  void StartOn(const std::string& port, int modelo = ppEscPosEpson) {
    WriteFile(IniPath(), "[PosPrinter]\nModelo=" + std::to_string(modelo) + "\nPorta=" + port + "\n");
    Start();
    Memo("mImp")->setPlainText(QString::fromUtf8(kReceipt));
    prompts_.Clear();
  }
  QSize Preview() {
    Click("bPreVisualizar");
    return Find<QLabel>("lbPreVisualizacao")->pixmap().size();
  }
};

TEST_F(PreviewTest, TabAndButtonBesideImprimir) {
  Start();
  auto* tabs = Find<QTabWidget>("PageControl1");
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(2), QString::fromUtf8("Pré-visualização"));
  EXPECT_EQ(Button("bPreVisualizar")->text(), QString::fromUtf8("Pré-visualizar"));
  EXPECT_EQ(Button("bPreVisualizar")->parentWidget(), Button("bImprimir")->parentWidget());
  EXPECT_EQ(tabs->currentIndex(), 0);
}

TEST_F(PreviewTest, ShowsThePaperAndTouchesNoPort) {
  struct Case {
    const char* name;
    std::string port;
  };
  spooler_->names = {"Caixa"};
  const std::vector<Case> cases = {
      {"arquivo", folder_.File("cupom.prn")},
      {"spooler", "RAW:Caixa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOn(c.port);
    const std::string ini = ReadFile(IniPath());

    EXPECT_EQ(Preview().width(), 576);
    auto* tabs = Find<QTabWidget>("PageControl1");
    EXPECT_EQ(tabs->currentWidget()->objectName(), "tsPreVisualizacao");

    EXPECT_FALSE(Printer().Active());
    EXPECT_EQ(Printer().Porta(), c.port);
    EXPECT_FALSE(FileExists(folder_.File("cupom.prn")));
    EXPECT_TRUE(spooler_->documents.empty());
    EXPECT_EQ(ReadFile(IniPath()), ini) << "a preview saves nothing";
    EXPECT_TRUE(prompts_.messages.empty());
    EXPECT_TRUE(MemoLines("mLog").isEmpty()) << "the window's printer did nothing";
  }
}

TEST_F(PreviewTest, AnActivePrinterReceivesNothing) {
  StartOn(folder_.File("cupom.prn"));
  Click("bAtivar");
  ASSERT_TRUE(Printer().Active());
  const std::string before = ReadFile(folder_.File("cupom.prn"));
  EXPECT_EQ(Preview().width(), 576);
  EXPECT_TRUE(Printer().Active());
  EXPECT_EQ(ReadFile(folder_.File("cupom.prn")), before);
}

TEST_F(PreviewTest, UsesTheModelAndColumnsTheControlsShow) {
  StartOn(folder_.File("cupom.prn"));
  const QSize escPos = Preview();
  EXPECT_EQ(escPos.width(), 576);

  // Fewer columns: narrower paper.
  SetSpinText("seColunas", "32");
  EXPECT_EQ(Preview().width(), 384);

  // Loading a file selects its model in the list without giving it to the window's printer
  // (that waits for the activation); the preview takes the list's. Plain text prints the
  // barcode's digits on one line instead of bars.
  StartOn(folder_.File("cupom.prn"), ppTexto);
  ASSERT_EQ(Printer().Modelo(), ppEscPosEpson);
  const QSize texto = Preview();
  EXPECT_EQ(texto.width(), 576);
  EXPECT_LT(texto.height(), escPos.height() - 40);
}

// Pictures show in the preview dot for dot, centred by their block; a picture file that cannot
// be used is reported, naming it.
TEST_F(PreviewTest, ShowsPicturesAndReportsBadFiles) {
  const std::string logo = folder_.File("logo.png");
  WriteFile(logo, EncodePng(16, 8, PngLayout::Grey1, [](int x, int y) { return Pattern16x8Dot(x, y); }));
  StartOn(folder_.File("cupom.prn"));
  Memo("mImp")->setPlainText(QString::fromStdString("<ce><imagem>" + logo + "</imagem></ce>"));
  Preview();
  const QImage paper = Find<QLabel>("lbPreVisualizacao")->pixmap().toImage();
  int ink = 0, inPlace = 0, expected = 0;
  for (int y = 0; y < paper.height(); ++y)
    for (int x = 0; x < paper.width(); ++x) {
      const bool dark = qGray(paper.pixel(x, y)) < 128;
      ink += dark;
      inPlace += dark && x >= 280 && x < 296;
    }
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) expected += Pattern16x8Black(x, y);
  EXPECT_EQ(ink, expected);
  EXPECT_EQ(inPlace, expected);
  EXPECT_TRUE(prompts_.messages.empty());

  Memo("mImp")->setPlainText(QString::fromStdString("<imagem>" + folder_.File("nada.png") + "</imagem>"));
  Preview();
  ASSERT_EQ(prompts_.Errors().size(), 1u);
  EXPECT_NE(prompts_.Errors()[0].find(folder_.File("nada.png")), std::string::npos);
}

}  // namespace
}  // namespace dovra::testing
