/*
 * Implements the fixtures declared alongside. TScriptedPrompts records every message and hands out
 * queued file-dialog answers, TTempFolder creates and removes a private folder, and WindowTest
 * builds the real TFprincipal from its own fields and drives it through Qt's test functions. Start
 * must run before any widget helper, since each looks its widget up under window_. Click ends with
 * WaitUntilIdle, which runs the event loop until the window reports idle, so results posted from
 * other threads are in place for the checks that follow.
 */
#include "tests/app/AppTestSupport.h"

#include <stdlib.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "app/ConfiguraSerial.h"
#include <dovrapos/engine/DovraPosPrinter.h>

namespace dovra::testing {

std::optional<std::string> TScriptedPrompts::OpenFileName(const std::string& filter,
                                                          const std::string& initialFolder) {
  // The question is recorded even when no answer is queued, so a test can check the filter and
  // folder offered; an empty queue answers nullopt, which the caller reads as cancelled.
  fileQuestions.emplace_back(filter, initialFolder);
  if (fileAnswers.empty()) return std::nullopt;
  std::optional<std::string> answer = fileAnswers.front();
  fileAnswers.pop_front();
  return answer;
}

void TScriptedPrompts::Record(bool error, const std::string& text) {
  // The window state is taken when the message arrives: every top-level widget is scanned for a
  // visible TFprincipal, and with several the last one found sets the flags.
  Message m{error, text, false, false};
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<TFprincipal*>(w); window && window->isVisible()) {
      m.windowVisible = true;
      m.windowEnabled = window->centralWidget()->isEnabled();
    }
  }
  if (onMessage) onMessage(m);
  messages.push_back(m);
}

std::vector<std::string> TScriptedPrompts::Infos() const {
  std::vector<std::string> out;
  // Infos and Errors split messages by the error flag and keep their arrival order.
  for (const Message& m : messages)
    if (!m.error) out.push_back(m.text);
  return out;
}

std::vector<std::string> TScriptedPrompts::Errors() const {
  std::vector<std::string> out;
  for (const Message& m : messages)
    if (m.error) out.push_back(m.text);
  return out;
}

TTempFolder::TTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "dovra-app-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place, so pattern's buffer holds the created path
  // afterwards; a failure throws, so no test runs without its folder.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TTempFolder::~TTempFolder() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // trunc drops any previous content, and binary keeps line ends exactly as given.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  // With the error_code overload, a path that cannot be checked counts as absent.
  return std::filesystem::exists(path, ec);
}

// Resetting in the body ends the window before any member is destroyed, while the prompts, spooler
// and lists its callbacks refer to are still alive.
WindowTest::~WindowTest() { window_.reset(); }

void WindowTest::Start(bool waitForPortList) {
  TFprincipalOptions options;
  // An empty programFolder_ makes the window use folder_, whose Path ends with "/".
  options.places = {programFolder_.empty() ? folder_.Path() : programFolder_, systemFolder_,
                    environment_};
  options.prompts = &prompts_;
  options.spooler = spooler_;
  // The lambdas read the fields at call time, so a test may change serialPorts_ or usbPrinters_
  // after Start and the next lookup sees it; they capture this and must not outlive the fixture.
  options.findSerialPorts = [this] { return serialPorts_; };
  options.findUsbPrinters = [this] { return usbPrinters_; };
  options.shellOpen = [this](const std::string& path) { shellOpened_.push_back(path); };
  window_ = std::make_unique<TFprincipal>(options);
  window_->show();
  if (waitForPortList)
    WaitUntilIdle();
  else
    QApplication::processEvents();
}

void WindowTest::WaitUntilIdle() {
  // The window's work runs on other threads and reports through the event loop.
  EXPECT_TRUE(QTest::qWaitFor([this] { return window_->Idle(); }, 60000)) << "the window stays busy";
  // qWaitFor gives up after 60000 ms and the test fails but goes on; the final pass lets the last
  // posted results reach the widgets.
  QApplication::processEvents();
}

TDovraPosPrinter& WindowTest::Printer() { return window_->DovraPosPrinter1(); }

QSpinBox* WindowTest::Spin(const char* name) { return Find<QSpinBox>(name); }
QCheckBox* WindowTest::Check(const char* name) { return Find<QCheckBox>(name); }
QComboBox* WindowTest::Combo(const char* name) { return Find<QComboBox>(name); }
QLineEdit* WindowTest::Edit(const char* name) { return Find<QLineEdit>(name); }
QPlainTextEdit* WindowTest::Memo(const char* name) { return Find<QPlainTextEdit>(name); }
QAbstractButton* WindowTest::Button(const char* name) { return Find<QAbstractButton>(name); }

void WindowTest::Click(const char* button) {
  QAbstractButton* b = Button(button);
  ASSERT_NE(b, nullptr);
  QTest::mouseClick(b, Qt::LeftButton);
  WaitUntilIdle();
}

void WindowTest::TypePort(const std::string& text) {
  QLineEdit* edit = Combo("cbxPorta")->lineEdit();
  // Selecting all and pressing Backspace empties the field, so the typed text replaces it instead
  // of joining it.
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, QString::fromStdString(text));
}

void WindowTest::Choose(const char* combo, int index) {
  // What the user's choice in the list does: select, then tell the window it was chosen.
  QComboBox* box = Combo(combo);
  box->setCurrentIndex(index);
  // setCurrentIndex alone does not emit activated; emitting it runs whatever is connected to a
  // user's choice.
  emit box->activated(index);
}

void WindowTest::SetSpinText(const char* spin, const std::string& text) {
  // The spin box's own line edit; selecting all first makes the typing replace the shown value.
  QLineEdit* edit = Spin(spin)->findChild<QLineEdit*>();
  edit->selectAll();
  QTest::keyClicks(edit, QString::fromStdString(text));
}

QStringList WindowTest::MemoLines(const char* memo) {
  const QString text = Memo(memo)->toPlainText();
  // An empty memo gives no lines, where split would give one empty line.
  if (text.isEmpty()) return {};
  return text.split('\n');
}

std::string WindowTest::PortText() { return Combo("cbxPorta")->currentText().toStdString(); }

bool WindowTest::SerialButtonShown() { return Button("btSerial")->isVisible(); }

void WindowTest::WithSerialDialog(const std::function<void(TfrConfiguraSerial&)>& script) {
  bool ran = false;
  // The timer dies with this context when the dialog did not open.
  QObject context;
  // The zero-delay timer fires inside the modal event loop that Click starts, so the dialog is
  // then the active modal widget.
  QTimer::singleShot(0, &context, [&] {
    auto* dialog = qobject_cast<TfrConfiguraSerial*>(QApplication::activeModalWidget());
    // A failed ASSERT here returns from the lambda only; ran stays false.
    ASSERT_NE(dialog, nullptr);
    ran = true;
    // The platform leaves activation to the window manager; the dialog takes it here.
    dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == dialog->windowHandle(); }));
    script(*dialog);
    // Rejecting a dialog the script left open ends its modal loop so Click can return.
    if (dialog->isVisible()) dialog->reject();
  });
  Click("btSerial");
  // ran is false when the timer never ran while a serial dialog was up.
  EXPECT_TRUE(ran) << "the serial dialog did not open";
}

}  // namespace dovra::testing
