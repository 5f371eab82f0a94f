/*
 * Implements the serial port dialog. It builds a column of labelled combo boxes and two flow
 * checkboxes, and sends each user action through Guarded to a handler that writes one field of
 * settings_ or porta_. FormShow copies settings_ into the controls each time the dialog appears.
 * The flow handlers then read all three flow controls back from settings_. The baud rate is
 * applied lazily: lastBaudText_, baudAccepted_ and committingBaud_ record the last applied text,
 * whether it passed, and re-entry while an error box is open. Errors reach prompts_, and the
 * dialog stays open.
 */
#include "app/ConfiguraSerial.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <charconv>
#include <exception>

#include "app/UiPrompts.h"
#include <dovrapos/device/DovraDevice.h>
#include <dovrapos/util/DovraErrors.h>

namespace dovra {

// Trims spaces and tabs, skips one '+', then requires from_chars to consume everything left. For
// example, " +9600\t" gives 9600. "96 00" throws because parsing stops at the space, "" and "+"
// throw because nothing is left, and a number beyond int range throws through ec.
int StrToInt(const std::string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  const char* first = text.data() + b;
  const char* last = text.data() + e;
  // std::from_chars does not accept a leading '+', so one is skipped here; a '-' is left for
  // from_chars to read.
  if (first != last && *first == '+') ++first;
  int value = 0;
  const auto [end, ec] = std::from_chars(first, last, value);
  if (first == last || ec != std::errc() || end != last)
    throw EDovraError("EConvertError", "'" + text + "' não é um valor inteiro válido");
  return value;
}

namespace {

// Creates the caption and the combo as children of parent. setBuddy lets the caption's Alt+letter
// mnemonic move the focus to the combo.
QComboBox* AddField(QVBoxLayout* layout, QWidget* parent, const char* objectName,
                    const QString& label, const QStringList& items, bool editable) {
  auto* caption = new QLabel(label, parent);
  auto* combo = new QComboBox(parent);
  combo->setObjectName(objectName);
  combo->addItems(items);
  combo->setEditable(editable);
  if (editable) {
    // Typed text is not added to the list as a new entry.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // The field holds what was typed: no entry is completed into it.
    combo->setCompleter(nullptr);
  }
  caption->setBuddy(combo);
  layout->addWidget(caption);
  layout->addWidget(combo);
  return combo;
}

}  // namespace

TfrConfiguraSerial::TfrConfiguraSerial(IUiPrompts& prompts, QWidget* parent)
    : QDialog(parent), prompts_(prompts) {
  setObjectName("frConfiguraSerial");
  setWindowTitle("Porta Serial");
  setWindowFlags(Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(3);

  QStringList ports;
  // COM1 to COM9 are offered; the field is editable, so other names can be typed.
  for (int i = 1; i <= 9; ++i) ports << QString("COM%1").arg(i);
  cmbPortaSerial_ = AddField(layout, this, "cmbPortaSerial", "&Porta Serial", ports, true);
  cmbPortaSerial_->setMaxVisibleItems(10);
  cmbBaudRate_ = AddField(layout, this, "cmbBaudRate", "&Baud rate (Bits por Segundo)",
                          {"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200",
                           "38400", "56000", "57600", "115200"},
                          true);
  // Starts with no rate selected; FormShow selects the one in settings_.
  cmbBaudRate_->setCurrentIndex(-1);
  cmbDataBits_ = AddField(layout, this, "cmbDataBits", "&Data Bits (Bits de Dados)",
                          {"5", "6", "7", "8"}, false);
  // Index 3 is "8".
  cmbDataBits_->setCurrentIndex(3);
  cmbParity_ = AddField(layout, this, "cmbParity", "&Parity (Paridade)",
                        {"None", "Odd", "Even", "Mark", "Space"}, false);
  cmbStopBits_ = AddField(layout, this, "cmbStopBits", "&Stop Bits (Bits de Parada)",
                          {"1", "1,5", "2"}, false);
  cmbHandShaking_ = AddField(layout, this, "cmbHandShaking", "&Handshaking (Controle de Fluxo)",
                             {"Nenhum", "XON/XOFF", "RTS/CTS", "DTR/DSR"}, false);

  auto* flow = new QHBoxLayout;
  chHardFlow_ = new QCheckBox("HardFlow", this);
  chHardFlow_->setObjectName("chHardFlow");
  chSoftFlow_ = new QCheckBox("SoftFlow", this);
  chSoftFlow_->setObjectName("chSoftFlow");
  flow->addWidget(chHardFlow_);
  flow->addWidget(chSoftFlow_);
  layout->addLayout(flow);
  layout->addStretch(1);

  auto* buttons = new QHBoxLayout;
  bitBtn1_ = new QPushButton("&OK", this);
  bitBtn1_->setObjectName("BitBtn1");
  // With OK as the default button, Enter in any other field accepts the dialog.
  bitBtn1_->setDefault(true);
  bitBtn2_ = new QPushButton("Cancelar", this);
  bitBtn2_->setObjectName("BitBtn2");
  // Cancel must not take over Enter when it has the focus.
  bitBtn2_->setAutoDefault(false);
  buttons->addWidget(bitBtn1_);
  buttons->addWidget(bitBtn2_);
  layout->addLayout(buttons);

  // The signals are not connected yet, so this text leaves porta_ unchanged until SetPorta or a
  // user edit.
  cmbPortaSerial_->lineEdit()->setText("COM1");
  // 187 by 350, never below 180 by 350, and never narrower than the labels with the fonts
  // in use.
  setMinimumSize(QSize(180, 350).expandedTo(layout->minimumSize()));
  resize(QSize(187, 350).expandedTo(minimumSize()));

  connect(cmbPortaSerial_, &QComboBox::editTextChanged, this,
          [this] { Guarded(&TfrConfiguraSerial::cmbPortaSerialChange); });
  // The baud rate is applied when its editing is finished, not on every keystroke: typing
  // 9600 must not meet the range error for "9".
  connect(cmbBaudRate_->lineEdit(), &QLineEdit::editingFinished, this,
          &TfrConfiguraSerial::BaudRateFinished);
  // activated fires only when the user picks an entry, so FormShow's setCurrentIndex calls never
  // write back into settings_; QCheckBox::clicked likewise ignores setChecked.
  connect(cmbBaudRate_, &QComboBox::activated, this, &TfrConfiguraSerial::BaudRateFinished);
  // Lets eventFilter see Enter in the baud field before the field or the dialog handles it.
  cmbBaudRate_->lineEdit()->installEventFilter(this);
  connect(cmbDataBits_, &QComboBox::activated, this,
          [this] { Guarded(&TfrConfiguraSerial::cmbDataBitsChange); });
  connect(cmbParity_, &QComboBox::activated, this,
          [this] { Guarded(&TfrConfiguraSerial::cmbParityChange); });
  connect(cmbStopBits_, &QComboBox::activated, this,
          [this] { Guarded(&TfrConfiguraSerial::cmbStopBitsChange); });
  connect(cmbHandShaking_, &QComboBox::activated, this,
          [this] { Guarded(&TfrConfiguraSerial::cmbHandShakingChange); });
  connect(chHardFlow_, &QCheckBox::clicked, this,
          [this] { Guarded(&TfrConfiguraSerial::chHardFlowClick); });
  connect(chSoftFlow_, &QCheckBox::clicked, this,
          [this] { Guarded(&TfrConfiguraSerial::chSoftFlowClick); });
  connect(bitBtn1_, &QPushButton::clicked, this, &TfrConfiguraSerial::accept);
  connect(bitBtn2_, &QPushButton::clicked, this, &TfrConfiguraSerial::reject);
}

TfrConfiguraSerial::~TfrConfiguraSerial() = default;

void TfrConfiguraSerial::SetPorta(const std::string& text) {
  // Keeps cmbPortaSerialChange from running, so porta_ is set exactly once, on the next line.
  const QSignalBlocker block(cmbPortaSerial_);
  cmbPortaSerial_->setEditText(QString::fromStdString(text));
  porta_ = StoredPortName(text);
}

// Returns true when the handler finished, false when it threw. No exception leaves a Qt slot.
bool TfrConfiguraSerial::Guarded(void (TfrConfiguraSerial::*handler)()) {
  try {
    (this->*handler)();
    return true;
  } catch (const std::exception& e) {
    prompts_.Error(e.what());
  } catch (...) {
    prompts_.Error("Erro desconhecido");
  }
  return false;
}

void TfrConfiguraSerial::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Runs on every show, so settings put in after construction (before exec) appear in the
  // controls.
  FormShow();
  cmbPortaSerial_->setFocus();
}

void TfrConfiguraSerial::FormShow() {
  const TSerialSettings& d = settings_;
  {
    const QSignalBlocker block(cmbBaudRate_);
    const int baud = cmbBaudRate_->findText(QString::number(d.Baud()));
    cmbBaudRate_->setCurrentIndex(baud);
    // findText gives -1 for a rate that is not listed; the field is then left blank rather than
    // showing a stale text.
    if (baud < 0) cmbBaudRate_->setEditText(QString());
  }
  // The shown text counts as already applied, so nothing is pending. For example, a rate of 9600
  // selects index 6 and sets lastBaudText_ to "9600".
  lastBaudText_ = cmbBaudRate_->currentText();
  baudAccepted_ = true;
  // A data-bit count that is not listed gives -1, which selects nothing.
  cmbDataBits_->setCurrentIndex(cmbDataBits_->findText(QString::number(d.Data())));
  // The cast uses the enum value directly as the list index, for parity and stop bits alike.
  cmbParity_->setCurrentIndex(static_cast<int>(d.Parity()));
  cmbStopBits_->setCurrentIndex(static_cast<int>(d.Stop()));
  chHardFlow_->setChecked(d.HardFlow());
  chSoftFlow_->setChecked(d.SoftFlow());
  cmbHandShaking_->setCurrentIndex(static_cast<int>(d.HandShake()));
}

void TfrConfiguraSerial::RefreshFlowControls() {
  const TSerialSettings& d = settings_;
  // Shows all three flow values from settings_ after one of them is set, whatever settings_ now
  // holds.
  cmbHandShaking_->setCurrentIndex(static_cast<int>(d.HandShake()));
  chHardFlow_->setChecked(d.HardFlow());
  chSoftFlow_->setChecked(d.SoftFlow());
}

void TfrConfiguraSerial::cmbPortaSerialChange() {
  porta_ = StoredPortName(cmbPortaSerial_->currentText().toStdString());
}

bool TfrConfiguraSerial::BaudRatePending() const {
  return cmbBaudRate_->currentText() != lastBaudText_;
}

void TfrConfiguraSerial::BaudRateFinished() {
  if (BaudRatePending()) CommitBaudRate();
}

bool TfrConfiguraSerial::BaudRateConfirmed() {
  // Also retries an unchanged text that was refused. For example, "9" refused on leaving the field
  // is tried again by OK and fails again, so the dialog stays open.
  if (BaudRatePending() || !baudAccepted_) return CommitBaudRate();
  return true;
}

bool TfrConfiguraSerial::CommitBaudRate() {
  // The error box takes the focus from the field, which finishes its editing once more.
  if (committingBaud_) return false;
  committingBaud_ = true;
  // Recorded before applying, so leaving the field again does not repeat a refused text;
  // BaudRateConfirmed still retries it through baudAccepted_.
  lastBaudText_ = cmbBaudRate_->currentText();
  baudAccepted_ = Guarded(&TfrConfiguraSerial::cmbBaudRateChange);
  committingBaud_ = false;
  return baudAccepted_;
}

void TfrConfiguraSerial::cmbBaudRateChange() {
  settings_.SetBaud(StrToInt(cmbBaudRate_->currentText().toStdString()));
}

void TfrConfiguraSerial::cmbDataBitsChange() {
  settings_.SetData(StrToInt(cmbDataBits_->currentText().toStdString()));
}

void TfrConfiguraSerial::cmbParityChange() {
  // The list index becomes the enum value, matching FormShow.
  settings_.SetParity(static_cast<TDovraSerialParity>(cmbParity_->currentIndex()));
}

void TfrConfiguraSerial::cmbStopBitsChange() {
  settings_.SetStop(static_cast<TDovraSerialStop>(cmbStopBits_->currentIndex()));
}

void TfrConfiguraSerial::cmbHandShakingChange() {
  settings_.SetHandShake(static_cast<TDovraHandShake>(cmbHandShaking_->currentIndex()));
  RefreshFlowControls();
}

void TfrConfiguraSerial::chHardFlowClick() {
  settings_.SetHardFlow(chHardFlow_->isChecked());
  RefreshFlowControls();
}

void TfrConfiguraSerial::chSoftFlowClick() {
  settings_.SetSoftFlow(chSoftFlow_->isChecked());
  RefreshFlowControls();
}

bool TfrConfiguraSerial::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cmbBaudRate_->lineEdit() && event->type() == QEvent::KeyPress) {
    const auto key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Enter finishes the baud rate; a refused value keeps the dialog open instead of
      // letting the key reach the OK button.
      if (!BaudRateConfirmed()) return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfrConfiguraSerial::accept() {
  // A refused rate returns before QDialog::accept, so exec keeps running and the caller reads
  // nothing.
  if (!BaudRateConfirmed()) return;
  QDialog::accept();
}

}  // namespace dovra
