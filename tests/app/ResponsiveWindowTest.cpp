// The window never waits for a printer or the print server: it paints and ticks while a read
// times out, takes no input meanwhile, shows the printer's log in order, and asks the spooler
// for its printers once per pause in typing a port name.
#include <stdlib.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <dovrapos/engine/DovraPosPrinter.h>
#include "tests/app/AppTestSupport.h"
#include "tests/support/FakePrinter.h"
#include "tests/support/ScopedEnv.h"

namespace dovra::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Counts the paint events of the widgets inside one window.
class TPaintCounter : public QObject {
 public:
  explicit TPaintCounter(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
  ~TPaintCounter() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::Paint && widget && widget->window() == window_) ++paints;
    return false;
  }
  int paints = 0;

 private:
  QWidget* window_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    from = end + 1;
  }
  return lines;
}

class ResponsiveWindowTest : public WindowTest {};

TEST_F(ResponsiveWindowTest, AStatusReadThatTimesOutLeavesTheWindowPainting) {
  TFakePrinter printer;
  printer.SetMode(TFakePrinter::Mode::kSilent);
  WriteFile(IniPath(), "[PosPrinter]\nModelo=1\nPorta=" + printer.Porta() + "\n");
  Start();
  ASSERT_TRUE(Printer().Device().IsSerial());
  prompts_.Clear();

  TPaintCounter counter(&Window());
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    ++ticks;
    Memo("mImp")->viewport()->update();
  });
  tick.start(20);

  QTest::mouseClick(Button("bLerStatus"), Qt::LeftButton);
  EXPECT_FALSE(Window().Idle()) << "the read goes on behind the window";
  EXPECT_FALSE(Window().centralWidget()->isEnabled()) << "no input while the printer works";
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
  const int paintsBefore = counter.paints;
  WaitUntilIdle();
  tick.stop();

  // The printer never answers: the read waited for its time-out, while the event loop went on.
  EXPECT_GE(ticks, 10);
  EXPECT_GE(counter.paints - paintsBefore, 10);
  EXPECT_TRUE(Window().centralWidget()->isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(MemoLines(), QStringList({"stErroLeitura, "}));
  EXPECT_TRUE(prompts_.Errors().empty());
  EXPECT_FALSE(Printer().Active());
}

TEST_F(ResponsiveWindowTest, TheLogTabShowsThePrintersLinesInTheOrderWritten) {
  const std::string out = folder_.File("saida.txt");
  WriteFile(IniPath(), "[PosPrinter]\nModelo=1\nPorta=" + out + "\nArqLog=pos.log\n");
  Start();
  Memo("mImp")->setPlainText("<n>um</n>\n<ce>dois</ce>\n</corte_total>");
  Click("bImprimir");  // activates, then prints, on the printer's thread
  Click("bLerStatus");
  Click("bAtivar");  // deactivates
  ASSERT_TRUE(prompts_.Errors().empty());

  // The log file has each line after its time stamp ("-- dd/mm hh:nn:ss:zzz - ").
  std::vector<std::string> written;
  for (const std::string& line : Lines(ReadFile(folder_.File("pos.log")))) {
    if (line.rfind("-- ", 0) == 0 && line.size() >= 24)
      written.push_back(line.substr(24));
    else
      written.push_back(line);
  }
  std::vector<std::string> shown;
  for (const QString& line : MemoLines("mLog")) shown.push_back(line.toStdString());
  ASSERT_GT(written.size(), 10u);
  EXPECT_EQ(shown, written);
}

TEST_F(ResponsiveWindowTest, TypingAPortAsksTheSpoolerOncePerPause) {
  spooler_->names = {"Caixa"};
  Start();
  const int asked = spooler_->asked;
  EXPECT_EQ(asked, 1) << "the port list asked once";

  TypePort("Cozinha");
  EXPECT_EQ(Printer().Porta(), "Cozinha") << "every keystroke reaches the printer";
  EXPECT_EQ(spooler_->asked, asked) << "no keystroke waits for the spooler";
  EXPECT_TRUE(QTest::qWaitFor([&] { return spooler_->asked == asked + 1; }, 5000));
  QTest::qWait(1000);
  EXPECT_EQ(spooler_->asked, asked + 1) << "one question for the pause";

  TypePort("Caixa");
  EXPECT_TRUE(QTest::qWaitFor([&] { return spooler_->asked == asked + 2; }, 5000));
  WaitUntilIdle();
  EXPECT_TRUE(prompts_.Errors().empty());
}

TEST_F(ResponsiveWindowTest, TheWindowShowsAtOnceWhileThePrintServerNeverAnswers) {
  // A print server that takes the connection and never says a word.
  TFakePrinter server(TFakePrinter::Transport::kTcp);
  server.SetMode(TFakePrinter::Mode::kSilent);
  const TScopedEnv cups("CUPS_SERVER", "127.0.0.1:" + std::to_string(server.TcpPort()));
  spooler_.reset();  // the system's spooler, CUPS

  const Clock::time_point started = Clock::now();
  Start(false);
  const auto firstWindow = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
  RecordProperty("first_window_ms", static_cast<int>(firstWindow.count()));
  EXPECT_TRUE(Window().isVisible());
  EXPECT_LT(firstWindow, std::chrono::seconds(5)) << "the window waited for the print server";
  EXPECT_EQ(prompts_.Infos().size(), 1u) << "the file was loaded";

  // The user can work while the port list is still being looked up.
  TypePort("com3");
  EXPECT_EQ(PortText(), "COM3");
  EXPECT_TRUE(SerialButtonShown());

  WaitUntilIdle();
  EXPECT_EQ(Combo("cbxPorta")->findText("LPT1"), 0) << "the list fills in without the server";
  EXPECT_EQ(Combo("cbxPorta")->findText("RAW:", Qt::MatchStartsWith), -1);
  EXPECT_EQ(PortText(), "COM3");
}

}  // namespace
}  // namespace dovra::testing
