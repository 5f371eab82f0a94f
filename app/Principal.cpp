#include "app/Principal.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <filesystem>

#include "app/ConfiguraSerial.h"
#include "app/SettingControls.h"
#include "app/TestPrints.h"
#include "app/UiPrompts.h"
#include "app/core/Configurator.h"
#include "app/core/Preview.h"
#include <dovrapos/engine/DovraPosPrinter.h>
#include <dovrapos/engine/PdvIni.h>
#include <dovrapos/receipt/ReceiptRenderer.h>
#include <dovrapos/util/Launch.h>

#ifndef DOVRA_BUILD_STAMP
#define DOVRA_BUILD_STAMP "dev"
#endif

namespace dovra {

namespace {

constexpr const char* kFiltroIni = "Arquivos INI (*.ini *.INI)";
constexpr const char* kFiltroImagens = "Imagens (*.png *.PNG *.jpg *.JPG *.jpeg *.JPEG)";
constexpr const char* kPastaInicialIni = "C:\\ZEVOROZADAZUV";
// How long typing in the port field must pause before the spooler is asked for its printers.
constexpr int kPortPauseMs = 400;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Bytes from the engine as memo text: UTF-8 when they are, otherwise one character per byte
// (a log line may carry text already converted to the printer's code page). Line breaks of
// any kind become the memo's own.
QString TextOf(const std::string& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
  QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (utf8.hasError())
    text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  text.replace("\r\n", "\n");
  text.replace('\r', '\n');
  return text;
}

}  // namespace

TFprincipal::TFprincipal(TFprincipalOptions options, QWidget* parent)
    : QMainWindow(parent),
      prompts_(options.prompts),
      shellOpen_(std::move(options.shellOpen)),
      porta_(PdvSettingOf("Porta")) {
  setObjectName("Fprincipal");
  if (!prompts_) {
    ownPrompts_ = std::make_unique<TQtPrompts>(this);
    prompts_ = ownPrompts_.get();
  }
  if (!shellOpen_) shellOpen_ = [](const std::string& path) { ShellOpen(path); };

  TConfiguratorUi ui;
  ui.post = [this](std::function<void()> f) {
    QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
  };
  ui.log = [this](const std::string& line) { DovraPosPrinter1GravarLog(line); };
  ui.busyChanged = [this](bool busy) { ShowBusy(busy); };
  core_ = std::make_unique<TConfigurator>(
      TConfiguratorSurroundings{std::move(options.places), std::move(options.spooler),
                                std::move(options.findSerialPorts),
                                std::move(options.findUsbPrinters)},
      std::move(ui));

  setWindowTitle(QString::fromUtf8("Configurar Impressão do PDV - Morvantis (") + DOVRA_BUILD_STAMP +
                 ")");
  BuildControls();
  WireHandlers();
  UpdateSerialButton();

  FitToScreen();

  Guarded([this] { FormCreate(); });
}

TFprincipal::~TFprincipal() {
  if (core_->Busy()) QApplication::restoreOverrideCursor();
  // The work under way ends before the controls it reports to.
  core_.reset();
}

TDovraPosPrinter& TFprincipal::DovraPosPrinter1() { return core_->Printer(); }

const std::string& TFprincipal::ProgramFolder() const { return core_->ProgramFolder(); }

bool TFprincipal::Idle() const { return !core_->Busy() && !core_->LookingUp(); }

void TFprincipal::OnClick(QAbstractButton* button, std::function<void()> handler) {
  connect(button, &QAbstractButton::clicked, this,
          [this, handler = std::move(handler)] { Guarded(handler); });
}

void TFprincipal::WireHandlers() {
  controls_->OnUserChange([this](const TPdvSetting& row) { Guarded([this, &row] { SettingChanged(row); }); });
  portPause_ = new QTimer(this);
  portPause_->setSingleShot(true);
  portPause_->setInterval(kPortPauseMs);
  connect(portPause_, &QTimer::timeout, this, [this] { core_->RefreshPrinterNames(); });
  connect(cbxPorta_, &QComboBox::editTextChanged, portPause_, qOverload<>(&QTimer::start));

  OnClick(bAtivar_, [this] { bAtivarClick(); });
  OnClick(bImprimir_, [this] { bImprimirClick(); });
  OnClick(bPreVisualizar_, [this] { bPreVisualizarClick(); });
  OnClick(bLimpar_, [this] { mImp_->clear(); });
  OnClick(sbArqLog_, [this] { SbArqLogClick(); });
  OnClick(btSerial_, [this] { btSerialClick(); });
  connect(lbModeloSugerido_, &QLabel::linkActivated, this,
          [this] { Guarded([this] { UseSuggestedModel(); }); });
  OnClick(bitBtn1_, [this] { BitBtn1Click(); });
  OnClick(bGravarLogo_, [this] { bGravarLogoClick(); });
}

void TFprincipal::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    Report(std::current_exception());
  }
}

void TFprincipal::Report(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    prompts_->Error(e.what());
  } catch (...) {
    prompts_->Error("Erro desconhecido");
  }
}

std::function<void(std::exception_ptr)> TFprincipal::Then(std::function<void()> then) {
  return [this, then = std::move(then)](std::exception_ptr error) {
    if (error)
      Report(error);
    else if (then)
      Guarded(then);
  };
}

void TFprincipal::ShowBusy(bool busy) {
  // The window takes no input while the printer works, and keeps painting; message boxes
  // shown meanwhile still take their answer.
  if (busy) {
    QWidget* focus = QApplication::focusWidget();
    focusBeforeBusy_ = focus && client_->isAncestorOf(focus) ? focus : nullptr;
    client_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
  } else {
    client_->setEnabled(true);
    QApplication::restoreOverrideCursor();
    if (focusBeforeBusy_) focusBeforeBusy_->setFocus();
  }
}

// ---------------------------------------------------------------------------------------
// Startup and the configuration file

void TFprincipal::FormCreate() {
  edit1_->setText(Q(core_->DefaultIniFile()));
  FillPortList();
  pageControl1_->setCurrentIndex(0);
  LoadConfigFile(core_->StartupIniFile());
}

void TFprincipal::FillPortList() {
  // The spooler may be slow to answer: the list fills in when it has.
  core_->FindPorts([this](std::vector<std::string> ports) { ShowPortList(ports); });
}

void TFprincipal::ShowPortList(const std::vector<std::string>& ports) {
  const QSignalBlocker block(cbxPorta_);
  QLineEdit* edit = cbxPorta_->lineEdit();
  const QString text = edit->text();
  const int cursor = edit->cursorPosition();
  cbxPorta_->clear();
  for (const std::string& port : ports) cbxPorta_->addItem(Q(port));
  // Filling the list must not choose an entry: the field keeps its text.
  cbxPorta_->setCurrentIndex(-1);
  edit->setText(text);
  edit->setCursorPosition(cursor);
  UpdateModelSuggestion();
}

void TFprincipal::LoadConfigFile(std::optional<std::string> fileToRead) {
  const std::string file = fileToRead.value_or(edit1_->text().toStdString());
  const PdvSettings s = core_->LoadSettings(file);
  for (const TPdvSetting& row : PdvSettingsTable()) {
    if (controls_->Control(row) == nullptr) {
      // The serial parameters have no control here: they go to the printer's device.
      row.ApplyTo(s, core_->Printer());
    } else {
      // Selecting a list entry applies nothing; the values wait in their controls for the
      // user or the next activation. The port goes to the printer, which may refuse it
      // while active: then nothing more loads.
      controls_->Show(row, s);
      if (&row == &porta_) cbxPortaChange();
    }
  }
  prompts_->Information("Leitura do arquivo: " + file +
                        " efetuada. Os parametros foram carregados. Clique em Ativar para testar.");
}

PdvSettings TFprincipal::ControlSettings() const {
  PdvSettings s = controls_->ReadAll();
  for (const TPdvSetting& row : PdvSettingsTable())
    if (controls_->Control(row) == nullptr) row.ReadFrom(core_->Printer(), s);
  return s;
}

// ---------------------------------------------------------------------------------------
// Handlers of the settings

void TFprincipal::SettingChanged(const TPdvSetting& row) {
  if (&row == &porta_) return cbxPortaChange();
  PdvSettings s;
  controls_->Read(row, s);
  try {
    row.ApplyTo(s, core_->Printer());
  } catch (...) {
    // The control shows the printer's value again.
    row.ReadFrom(core_->Printer(), s);
    controls_->Show(row, s);
    throw;
  }
  UpdateModelSuggestion();
}

void TFprincipal::cbxPortaChange() {
  // The printer's device tells the port's kind without waiting for the spooler (it takes the
  // spooler's last answer); a pause in typing asks the spooler again.
  try {
    // A connected USB printer's entry ("/dev/usb/lp0 (EPSON TM-T20)") is its device file.
    core_->Printer().SetPorta(core_->PortOfField(cbxPorta_->currentText().toStdString()));
  } catch (...) {
    SetPortaText(core_->Printer().Porta());
    throw;
  }
  SetPortaText(core_->Printer().Porta());
  UpdateSerialButton();
  UpdateModelSuggestion();
}

// ---------------------------------------------------------------------------------------
// Activation, printing, status

void TFprincipal::bAtivarClick() {
  if (core_->Printer().Active()) {
    core_->Deactivate(Then([this] {
      bAtivar_->setText(kAtivar);
      btSerial_->setEnabled(true);
    }));
    return;
  }
  Activate({});
}

void TFprincipal::Activate(std::function<void()> then) {
  // The serial settings are already in the device (loaded or set by the serial dialog); they
  // go back to it unchanged.
  core_->Activate(
      ControlSettings(), edit1_->text().toStdString(),
      [this](const std::string& file) {
        prompts_->Information("A CONFIGURAÇÃO FOI GRAVADA NO ARQUIVO: " + file);
      },
      [this, then = std::move(then)](std::exception_ptr error) {
        if (!error) {
          btSerial_->setEnabled(false);
          bAtivar_->setText(kDesativar);
        }
        // Whatever happened, the window shows the printer's model and port.
        ShowPrintersModelAndPort();
        Then(then)(error);
      });
}

void TFprincipal::WithActivePrinter(std::function<void()> then) {
  if (bAtivar_->text() == kAtivar)
    Activate(std::move(then));
  else
    then();
}

void TFprincipal::bImprimirClick() {
  WithActivePrinter([this, text = MemoText().toStdString()] { core_->Print(text, Then()); });
}

void TFprincipal::bGravarLogoClick() {
  const std::optional<std::string> file =
      prompts_->OpenFileName(kFiltroImagens, QDir::homePath().toStdString());
  if (!file) return;
  WithActivePrinter([this, file = *file] {
    core_->StoreLogo(file, Then([this] {
      const TDovraConfigLogo& logo = core_->Printer().ConfigLogo();
      prompts_->Information("Logotipo gravado na impressora (KC1=" +
                            std::to_string(logo.KeyCode1()) +
                            ", KC2=" + std::to_string(logo.KeyCode2()) + ")");
    }));
  });
}

void TFprincipal::bPreVisualizarClick() {
  auto picture = std::make_shared<QImage>();
  core_->Run(
      [picture, settings = ControlSettings(), text = MemoText().toStdString(),
       spooler = core_->Spooler()] {
        const TPreview preview = ComposePreview(settings, text, spooler);
        *picture = receipt::RenderRoll(preview.receipts, preview.columns);
      },
      Then([this, picture] {
        lbPreVisualizacao_->setPixmap(QPixmap::fromImage(*picture));
        pageControl1_->setCurrentWidget(tsPreVisualizacao_);
      }));
}

void TFprincipal::bLerStatusClick() {
  core_->ReadStatus([this](std::exception_ptr error, const std::string& line) {
    Then([this, line] { AppendToMemo({line}); })(error);
  });
}

void TFprincipal::bLerInfoClick() {
  core_->ReadInfo([this](std::exception_ptr error, const std::string& info) {
    Then([this, info] { mImp_->appendPlainText(TextOf(info)); })(error);
  });
}

void TFprincipal::SbArqLogClick() { shellOpen_(core_->LogFile(edLog_->text().toStdString())); }

void TFprincipal::btSerialClick() {
  TDovraPosPrinter& printer = core_->Printer();
  TfrConfiguraSerial dialog(*prompts_, this);
  // The dialog shows the port field's text, so that OK without a change hands back what the
  // dialog showed.
  dialog.SetPorta(cbxPorta_->currentText().toStdString());
  dialog.Settings().SetParamsString(printer.Device().ParamsString());
  if (dialog.exec() != QDialog::Accepted) return;
  SetPortaText(dialog.Porta());
  printer.Device().SetParamsString(dialog.Settings().ToString(true));
}

void TFprincipal::BitBtn1Click() {
  std::string folder = kPastaInicialIni;
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) folder = QDir::homePath().toStdString();
  const std::optional<std::string> file = prompts_->OpenFileName(kFiltroIni, folder);
  if (!file) return;
  edit1_->setText(Q(*file));
  LoadConfigFile();
}

void TFprincipal::DovraPosPrinter1GravarLog(const std::string& aLogLine) {
  mLog_->appendPlainText(TextOf(aLogLine));
}

// ---------------------------------------------------------------------------------------
// Built-in tests that print

std::vector<std::string> TFprincipal::FontTest() {
  const TDovraPosPrinter& p = core_->Printer();
  return FontTestLines(p.ColunasFonteNormal(), p.ExpandedColumns(), p.CondensedColumns());
}

void TFprincipal::bImpLinhaALinhaClick() { core_->PrintLines(FontTest(), Then()); }

void TFprincipal::bImpTagsValidasClick() {
  std::vector<std::string> tags;
  core_->Printer().ListTags(tags, true);
  QStringList lines;
  for (const std::string& tag : tags) lines << TextOf(tag);
  mImp_->setPlainText(lines.join('\n'));
  core_->PrintTagList(Then());
}

// ---------------------------------------------------------------------------------------

void TFprincipal::SetPortaText(const std::string& text) {
  PdvSettings s;
  porta_.SetText(s, text);
  controls_->Show(porta_, s);
}

void TFprincipal::ShowPrintersModelAndPort() {
  PdvSettings s;
  for (const TPdvSetting* row : {&PdvSettingOf("Modelo"), &porta_}) {
    row->ReadFrom(core_->Printer(), s);
    controls_->Show(*row, s);
  }
  UpdateSerialButton();
  UpdateModelSuggestion();
}

void TFprincipal::AppendToMemo(const std::vector<std::string>& lines) {
  QStringList text;
  for (const std::string& line : lines) text << TextOf(line);
  mImp_->appendPlainText(text.join('\n'));
}

QString TFprincipal::MemoText() const {
  QString text = mImp_->toPlainText();
  text.replace('\n', "\r\n");
  return text;
}

void TFprincipal::UpdateSerialButton() { btSerial_->setVisible(core_->Printer().Device().IsSerial()); }

void TFprincipal::UpdateModelSuggestion() {
  if (core_->Busy()) return;  // the printer is the job's; the next change asks again
  const std::optional<TModeloSugerido> suggestion = core_->ModelSuggestion();
  const bool offer = suggestion && suggestion->modelo != core_->Printer().Modelo();
  if (offer) {
    const TUsbPrinter& printer = suggestion->impressora;
    const std::string who = printer.identity.maker + " " + printer.identity.model;
    lbModeloSugerido_->setText(TextOf(who).toHtmlEscaped() + ": <a href=\"usar\">usar o modelo " +
                               Q(NameOf(suggestion->modelo)) + "</a>");
  }
  lbModeloSugerido_->setVisible(offer);
}

void TFprincipal::UseSuggestedModel() {
  const std::optional<TModeloSugerido> suggestion = core_->ModelSuggestion();
  if (!suggestion || core_->Busy()) return;
  const TPdvSetting& modelo = PdvSettingOf("Modelo");
  PdvSettings s;
  modelo.SetNumber(s, suggestion->modelo);
  controls_->Show(modelo, s);
  SettingChanged(modelo);
}

}  // namespace dovra
