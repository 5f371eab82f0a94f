// The configurator's main window: chooses the receipt printer's dialect, port and print
// settings, activates the printer, prints tagged text and the built-in tests, reads status and
// identification, shows the printer's log, and keeps the settings in Pdv.ini. It binds its
// controls to the application layer (TConfigurator) and never blocks: while a printer job runs
// it takes no input and shows a busy cursor, and it keeps repainting.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <dovrapos/device/UsbPrinters.h>
#include <dovrapos/engine/PdvPlaces.h>

class QAbstractButton;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTimer;
class QToolButton;

namespace dovra {

class IPrintSpooler;
class IUiPrompts;
class TConfigurator;
class TDovraPosPrinter;
class TSettingControls;
struct PdvSettings;
struct TPdvSetting;

// The application's title (task bar, message boxes, desktop entry).
inline constexpr const char* kTituloAplicacao = "Configurador de Impressao do PDV - Morvantis";

// What the window takes from its surroundings. Every member has a default that the
// program uses; tests replace them.
struct TFprincipalOptions {
  // The program's folder (empty: the running executable's) and what else tells where Pdv.ini
  // and a log file without a folder live: beside a portable copy, in the user's folders for an
  // installed program (PdvPlaces.h).
  TPdvSurroundings places;
  // Message boxes and the file dialog; null: Qt's, owned by the window.
  IUiPrompts* prompts = nullptr;
  // The print spooler of the printer's device (port list and port kinds); null: CUPS.
  std::shared_ptr<IPrintSpooler> spooler;
  // The serial ports present; null: the device's discovery of COM1 to COM64.
  std::function<std::vector<std::string>()> findSerialPorts;
  // The USB printers connected; null: the system's (sysfs).
  std::function<std::vector<TUsbPrinter>()> findUsbPrinters;
  // Opens a file with its associated program; null: ShellOpen.
  std::function<void(const std::string&)> shellOpen;
};

class TFprincipal : public QMainWindow {
  Q_OBJECT

 public:
  // Builds the window and runs its startup: fills the lists (the port list as soon as the
  // ports have been looked up), then loads the configuration file and confirms it, all
  // before the window is shown.
  explicit TFprincipal(TFprincipalOptions options = {}, QWidget* parent = nullptr);
  ~TFprincipal() override;

  TDovraPosPrinter& DovraPosPrinter1();
  // With its trailing "/".
  const std::string& ProgramFolder() const;
  // No printer job and no port lookup is under way.
  bool Idle() const;

 private:
  static constexpr const char* kAtivar = "Ativar";
  static constexpr const char* kDesativar = "Desativar";

  // The controls and their arrangement (PrincipalControls.cpp).
  void BuildControls();
  // The built-in tests, three to a row.
  QGridLayout* BuildTestButtons();
  void FitToScreen();
  void WireHandlers();
  // `handler` runs guarded when the button is clicked.
  void OnClick(QAbstractButton* button, std::function<void()> handler);
  // Runs one handler: an error it raises is shown in a message box and the program goes on.
  void Guarded(const std::function<void()>& handler);
  void Report(std::exception_ptr error);
  // A job's continuation: reports its error, or runs `then` (guarded).
  std::function<void(std::exception_ptr)> Then(std::function<void()> then = {});
  void ShowBusy(bool busy);

  // Startup and the configuration file.
  void FormCreate();
  void FillPortList();
  void ShowPortList(const std::vector<std::string>& ports);
  // Loads the file named in the file-name field, or `file` (the system-wide settings an
  // installed program starts from), and confirms naming the file read.
  void LoadConfigFile(std::optional<std::string> file = std::nullopt);
  // The settings as the controls show them, with the printer's values for those without one.
  PdvSettings ControlSettings() const;

  // Handlers.
  void SettingChanged(const TPdvSetting& row);
  void cbxPortaChange();
  void bAtivarClick();
  void Activate(std::function<void()> then);
  // Runs `then` on an active printer, activating it first while the button offers "Ativar".
  void WithActivePrinter(std::function<void()> then);
  // The character-formatting test for the printer's column counts.
  std::vector<std::string> FontTest();
  void bImprimirClick();
  // Draws what the chosen model would print for the memo's text with the settings the
  // controls show, without opening any port, and shows the picture in the preview tab.
  void bPreVisualizarClick();
  void bLerStatusClick();
  void bLerInfoClick();
  void SbArqLogClick();
  void btSerialClick();
  void BitBtn1Click();
  void DovraPosPrinter1GravarLog(const std::string& aLogLine);
  void bImpLinhaALinhaClick();
  void bImpTagsValidasClick();
  // Asks for a picture file and stores it in the printer as its logo (activating first, as
  // printing does).
  void bGravarLogoClick();

  // Puts text into the port field without running the port-change handler.
  void SetPortaText(const std::string& text);
  // The model list and the port field show the printer's model and port.
  void ShowPrintersModelAndPort();
  void AppendToMemo(const std::vector<std::string>& lines);
  QString MemoText() const;
  void UpdateSerialButton();
  // Offers the model the maker of the USB printer on the port suggests, when the model list
  // shows another one.
  void UpdateModelSuggestion();
  void UseSuggestedModel();

  std::unique_ptr<IUiPrompts> ownPrompts_;
  IUiPrompts* prompts_;
  std::function<void(const std::string&)> shellOpen_;
  std::unique_ptr<TConfigurator> core_;
  std::unique_ptr<TSettingControls> controls_;
  const TPdvSetting& porta_;
  // Asks the spooler for its printers once the user pauses typing a port name.
  QTimer* portPause_ = nullptr;
  QPointer<QWidget> focusBeforeBusy_;

  int leftColumnHeight_ = 0;
  QWidget* client_ = nullptr;
  QLineEdit* edit1_ = nullptr;
  QPushButton* bitBtn1_ = nullptr;
  QComboBox* cbxModelo_ = nullptr;
  QToolButton* bAtivar_ = nullptr;
  QComboBox* cbxPorta_ = nullptr;
  QToolButton* btSerial_ = nullptr;
  QLabel* lbModeloSugerido_ = nullptr;
  QLineEdit* edLog_ = nullptr;
  QToolButton* sbArqLog_ = nullptr;
  QTabWidget* pageControl1_ = nullptr;
  QPlainTextEdit* mImp_ = nullptr;
  QPlainTextEdit* mLog_ = nullptr;
  QWidget* tsPreVisualizacao_ = nullptr;
  QScrollArea* sbPreVisualizacao_ = nullptr;
  QLabel* lbPreVisualizacao_ = nullptr;
  QPushButton* bLimpar_ = nullptr;
  QPushButton* bImprimir_ = nullptr;
  QPushButton* bPreVisualizar_ = nullptr;
  QPushButton* bGravarLogo_ = nullptr;
};

}  // namespace dovra
