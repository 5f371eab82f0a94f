// pdv-configurador: the receipt printer configurator of the PDV station.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

#include "app/Principal.h"
#include "app/UiPrompts.h"

namespace {

// The value after `option` on the command line, or an empty string.
QString OptionValue(const QStringList& args, const char* option) {
  const qsizetype at = args.indexOf(option);
  return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

// Runs `then` once the window has no work under way (startup, port lookups, the printer).
void WhenIdle(dovra::TFprincipal& window, std::function<void()> then) {
  auto* timer = new QTimer(&window);
  QObject::connect(timer, &QTimer::timeout, &window, [&window, timer, then = std::move(then)] {
    if (!window.Idle()) return;
    timer->deleteLater();
    then();
  });
  timer->start(50);
}

// Types the port into its field, presses "Ativar" and quits with 0 when the printer was
// activated (the settings saved to Pdv.ini first, as always), 1 otherwise.
void ActivateAndQuit(dovra::TFprincipal& window, const QString& porta) {
  WhenIdle(window, [&window, porta] {
    window.findChild<QComboBox*>("cbxPorta")->setEditText(porta);
    auto* ativar = window.findChild<QAbstractButton*>("bAtivar");
    ativar->click();
    WhenIdle(window, [ativar] { QApplication::exit(ativar->text() == "Desativar" ? 0 : 1); });
  });
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(dovra::kTituloAplicacao);
  QGuiApplication::setDesktopFileName("pdv-configurador");

  // For scripts, without asking anything (messages go to standard error):
  //   --screenshot FILE  saves a picture of the window and quits (scripts/screenshot.sh);
  //   --ativar PORTA     activates the printer on PORTA, saving Pdv.ini, and quits (0: active).
  const QStringList args = QApplication::arguments();
  const QString screenshot = OptionValue(args, "--screenshot");
  const QString ativar = OptionValue(args, "--ativar");

  dovra::TFprincipalOptions options;
  std::unique_ptr<dovra::IUiPrompts> unattended;
  if (!screenshot.isEmpty() || !ativar.isEmpty()) {
    unattended = std::make_unique<dovra::TConsolePrompts>();
    options.prompts = unattended.get();
  }

  dovra::TFprincipal window(options);
  window.show();
  if (!screenshot.isEmpty()) {
    QTimer::singleShot(500, &window, [&window, &screenshot] {
      if (!window.grab().save(screenshot)) std::fprintf(stderr, "cannot write %s\n", qPrintable(screenshot));
      QApplication::quit();
    });
  }
  if (!ativar.isEmpty()) ActivateAndQuit(window, ativar);
  return app.exec();
}
