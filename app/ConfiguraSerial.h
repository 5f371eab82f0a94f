// The serial port dialog: edits a port name and a serial settings value (baud rate, data bits,
// parity, stop bits and flow control), which the main window reads back when the user confirms.
#pragma once

#include <QDialog>

#include <string>

#include <dovrapos/device/SerialSettings.h>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace dovra {

class IUiPrompts;

// A text read as a decimal whole number (blanks around it allowed); anything else raises
// EDovraError "EConvertError" quoting the text.
int StrToInt(const std::string& text);

class TfrConfiguraSerial : public QDialog {
  Q_OBJECT

 public:
  explicit TfrConfiguraSerial(IUiPrompts& prompts, QWidget* parent = nullptr);
  ~TfrConfiguraSerial() override;

  // The settings the dialog edits.
  TSerialSettings& Settings() { return settings_; }

  // Shows a port name in the port field and takes it as the port.
  void SetPorta(const std::string& text);
  // The port, in the form the device stores it ("com5" typed is "COM5").
  const std::string& Porta() const { return porta_; }

  // OK: a baud rate typed but not yet applied is applied first; when it is refused the
  // dialog stays open.
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormShow();
  void RefreshFlowControls();
  void cmbPortaSerialChange();
  void cmbBaudRateChange();
  void cmbDataBitsChange();
  void cmbParityChange();
  void cmbStopBitsChange();
  void cmbHandShakingChange();
  void chHardFlowClick();
  void chSoftFlowClick();
  // The baud rate is applied when its editing is finished, not on every keystroke.
  // Leaving the field or choosing an entry applies a changed text; Enter and OK apply a
  // changed text or try a refused one again, and are refused themselves when it fails.
  void BaudRateFinished();
  bool BaudRateConfirmed();
  // Applies the text now; false when it was refused (the error has been shown).
  bool CommitBaudRate();
  bool BaudRatePending() const;
  // Runs a handler; its error is shown and the dialog goes on.
  bool Guarded(void (TfrConfiguraSerial::*handler)());

  IUiPrompts& prompts_;
  TSerialSettings settings_;
  std::string porta_;

  QComboBox* cmbPortaSerial_;
  QComboBox* cmbBaudRate_;
  QComboBox* cmbDataBits_;
  QComboBox* cmbParity_;
  QComboBox* cmbStopBits_;
  QComboBox* cmbHandShaking_;
  QCheckBox* chHardFlow_;
  QCheckBox* chSoftFlow_;
  QPushButton* bitBtn1_;
  QPushButton* bitBtn2_;

  // The baud-rate text last applied (or refused), and whether it was accepted.
  QString lastBaudText_;
  bool baudAccepted_ = true;
  bool committingBaud_ = false;
};

}  // namespace dovra
