// The serial port dialog, opened from the main window's btSerial and worked as the user works it.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ConfiguraSerial.h"
#include <dovrapos/device/DovraDevice.h>
#include <dovrapos/engine/DovraPosPrinter.h>
#include "tests/app/AppTestSupport.h"

namespace dovra::testing {
namespace {

// The start of the error for a baud rate out of range; the test checks only that a message begins
// with it and a line break.
const std::string kBaudRange = "Valor deve estar na faixa de 50 a 4000000.";

// What the dialog's controls show.
struct Shown {
  std::string porta, baud, data, parity, stop, handshake;
  bool hard, soft;
  // The defaulted comparison covers all eight fields, and the operator below lets gtest print both
  // sides of a failed check.
  bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& s) {
  return out << s.porta << " | " << s.baud << " | " << s.data << " | " << s.parity << " | " << s.stop
             << " | " << s.handshake << " | hard " << s.hard << " soft " << s.soft;
}

QComboBox* ComboOf(TfrConfiguraSerial& d, const char* name) {
  auto* combo = d.findChild<QComboBox*>(name);
  // A missing control fails the test and gives null.
  EXPECT_NE(combo, nullptr) << name;
  return combo;
}

QCheckBox* CheckOf(TfrConfiguraSerial& d, const char* name) {
  auto* box = d.findChild<QCheckBox*>(name);
  EXPECT_NE(box, nullptr) << name;
  return box;
}

Shown ShownIn(TfrConfiguraSerial& d) {
  // Fields in Shown's order: six list texts, then the hardware and software flow boxes.
  return {ComboOf(d, "cmbPortaSerial")->currentText().toStdString(),
          ComboOf(d, "cmbBaudRate")->currentText().toStdString(),
          ComboOf(d, "cmbDataBits")->currentText().toStdString(),
          ComboOf(d, "cmbParity")->currentText().toStdString(),
          ComboOf(d, "cmbStopBits")->currentText().toStdString(),
          ComboOf(d, "cmbHandShaking")->currentText().toStdString(),
          CheckOf(d, "chHardFlow")->isChecked(),
          CheckOf(d, "chSoftFlow")->isChecked()};
}

// The user's choice of an entry in one of the dialog's lists.
void ChooseIn(TfrConfiguraSerial& d, const char* combo, const QString& text) {
  QComboBox* box = ComboOf(d, combo);
  // findText needs the exact text; an entry not in the list fails with that text.
  const int index = box->findText(text);
  ASSERT_GE(index, 0) << text.toStdString();
  box->setCurrentIndex(index);
  emit box->activated(index);
}

void TypeIn(TfrConfiguraSerial& d, const char* combo, const std::string& text) {
  // Like TypePort: empties the field, then types key by key as a user would.
  QLineEdit* edit = ComboOf(d, combo)->lineEdit();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, QString::fromStdString(text));
}

void PressEnterIn(TfrConfiguraSerial& d, const char* combo) {
  // Return goes to the line edit and finishes its editing; as the last test shows, a good value
  // then also confirms the dialog.
  QTest::keyClick(ComboOf(d, combo)->lineEdit(), Qt::Key_Return);
}

void ClickIn(TfrConfiguraSerial& d, const char* button) {
  auto* b = d.findChild<QAbstractButton*>(button);
  ASSERT_NE(b, nullptr) << button;
  QTest::mouseClick(b, Qt::LeftButton);
}

class SerialDialogTest : public WindowTest {
 protected:
  // Starts the window on the first serial port with the given serial parameters.
  void StartOnSerial(const std::string& params = "") {
    // Each test writes Pdv.ini before Start; an empty params value leaves the port's defaults.
    WriteFile(IniPath(), "[PosPrinter]\nModelo=0\nPorta=COM1\nSerialParams=" + params + "\n");
    Start();
    ASSERT_TRUE(SerialButtonShown());
    // Clearing drops startup messages, so later checks see only the test's own.
    prompts_.Clear();
  }
  TDovraDevice& PrinterDevice() { return Printer().Device(); }
};

TEST_F(SerialDialogTest, OpensWithThePrintersSettingsAndOkWithoutChangesKeepsThem) {
  StartOnSerial();
  WithSerialDialog([&](TfrConfiguraSerial& d) {
    EXPECT_EQ(d.windowTitle(), "Porta Serial");
    // With no params the defaults show: 9600 baud, 8 data bits, no parity, one stop bit, no
    // handshake.
    EXPECT_EQ(ShownIn(d), (Shown{"COM1", "9600", "8", "None", "1", "Nenhum", false, false}));
    QWidget* focus = QApplication::focusWidget();
    // An editable combo may hand focus to its line edit, so either counts; the failure message
    // names the focused widget.
    EXPECT_TRUE(focus == ComboOf(d, "cmbPortaSerial") ||
                focus == ComboOf(d, "cmbPortaSerial")->lineEdit())
        << (focus ? focus->objectName().toStdString() + " " + focus->metaObject()->className() : "none");
    // BitBtn1 is OK, BitBtn2 Cancel.
    ClickIn(d, "BitBtn1");
    EXPECT_EQ(d.result(), QDialog::Accepted);
  });
  // OK without changes leaves the params string empty rather than writing the defaults out.
  EXPECT_EQ(PrinterDevice().ParamsString(), "");
  EXPECT_EQ(PrinterDevice().Baud(), 9600);
  EXPECT_EQ(PortText(), "COM1");
  EXPECT_TRUE(prompts_.messages.empty());
}

TEST_F(SerialDialogTest, ShowsFastLinesWithHardwareFlow) {
  StartOnSerial("BAUD=115200 HANDSHAKE=RTS/CTS");
  WithSerialDialog([&](TfrConfiguraSerial& d) {
    EXPECT_EQ(ShownIn(d), (Shown{"COM1", "115200", "8", "None", "1", "RTS/CTS", true, false}));
  });
}

TEST_F(SerialDialogTest, RateMissingFromTheListShowsEmptyAndOkKeepsIt) {
  // 250000 is not a list entry, so the rate shows empty, yet OK keeps it and rewrites the string
  // in the order BAUD, DATA, PARITY, STOP.
  StartOnSerial("BAUD=250000 DATA=7 STOP=1,5 PARITY=O");
  WithSerialDialog([&](TfrConfiguraSerial& d) {
    // Parity letter O shows as Odd; the stop bits keep the comma, as in 1,5.
    EXPECT_EQ(ShownIn(d), (Shown{"COM1", "", "7", "Odd", "1,5", "Nenhum", false, false}));
    ClickIn(d, "BitBtn1");
  });
  EXPECT_TRUE(prompts_.messages.empty());
  EXPECT_EQ(PrinterDevice().Baud(), 250000);
  EXPECT_EQ(PrinterDevice().ParamsString(), "BAUD=250000 DATA=7 PARITY=O STOP=1,5");
}

TEST_F(SerialDialogTest, OkCarriesEverySettingAndThePortToTheWindow) {
  StartOnSerial();
  WithSerialDialog([&](TfrConfiguraSerial& d) {
    // A port typed in lower case reaches the window as COM5.
    TypeIn(d, "cmbPortaSerial", "com5");
    ChooseIn(d, "cmbBaudRate", "19200");
    ChooseIn(d, "cmbDataBits", "7");
    ChooseIn(d, "cmbParity", "Even");
    ChooseIn(d, "cmbStopBits", "2");
    ChooseIn(d, "cmbHandShaking", "XON/XOFF");
    ClickIn(d, "BitBtn1");
  });
  EXPECT_TRUE(prompts_.messages.empty());
  // XON/XOFF also adds SOFTFLOW to the string.
  EXPECT_EQ(PrinterDevice().ParamsString(),
            "BAUD=19200 DATA=7 PARITY=E STOP=2 HANDSHAKE=XON/XOFF SOFTFLOW");
  EXPECT_EQ(PortText(), "COM5");
  EXPECT_EQ(Printer().Porta(), "COM1") << "the printer's port follows at the next activation";
}

TEST_F(SerialDialogTest, CancelAndEscapeLeaveEverythingAsItWas) {
  StartOnSerial("BAUD=38400");
  // The same edits run twice, closed once with BitBtn2 and once with Escape; each run must leave
  // BAUD=38400 and COM1.
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "Cancelar");
    WithSerialDialog([&](TfrConfiguraSerial& d) {
      TypeIn(d, "cmbPortaSerial", "COM7");
      ChooseIn(d, "cmbBaudRate", "1200");
      ChooseIn(d, "cmbDataBits", "5");
      ChooseIn(d, "cmbParity", "Space");
      ChooseIn(d, "cmbStopBits", "2");
      QTest::mouseClick(CheckOf(d, "chHardFlow"), Qt::LeftButton);
      if (escape)
        QTest::keyClick(&d, Qt::Key_Escape);
      else
        ClickIn(d, "BitBtn2");
      EXPECT_EQ(d.result(), QDialog::Rejected);
    });
    EXPECT_EQ(PrinterDevice().ParamsString(), "BAUD=38400");
    EXPECT_EQ(PortText(), "COM1");
  }
  EXPECT_TRUE(prompts_.messages.empty());
}

TEST_F(SerialDialogTest, HandshakeAndFlowBoxesStayCoupled) {
  StartOnSerial();
  WithSerialDialog([&](TfrConfiguraSerial& d) {
    struct Step {
      const char* action;  // an entry of the handshake list, or a box to click
      std::string handshake;
      bool hard, soft;
    };
    // Each step acts, then expects the handshake text and both boxes. For example, choosing
    // DTR/DSR clears both boxes, clicking chHardFlow then selects RTS/CTS, clicking chSoftFlow
    // switches to XON/XOFF and clears hard, and clicking a checked box again returns to Nenhum.
    const std::vector<Step> steps = {
        {"RTS/CTS", "RTS/CTS", true, false},  {"XON/XOFF", "XON/XOFF", false, true},
        {"DTR/DSR", "DTR/DSR", false, false}, {"chHardFlow", "RTS/CTS", true, false},
        {"chSoftFlow", "XON/XOFF", false, true}, {"chSoftFlow", "Nenhum", false, false},
        {"DTR/DSR", "DTR/DSR", false, false}, {"chSoftFlow", "XON/XOFF", false, true},
        {"chHardFlow", "RTS/CTS", true, false}, {"chHardFlow", "Nenhum", false, false},
        {"Nenhum", "Nenhum", false, false},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.action);
      const std::string action = step.action;
      // Actions starting with "ch" name a box; the rest are handshake entries.
      if (action.starts_with("ch"))
        QTest::mouseClick(CheckOf(d, step.action), Qt::LeftButton);
      else
        ChooseIn(d, "cmbHandShaking", step.action);
      const Shown s = ShownIn(d);
      EXPECT_EQ(s.handshake, step.handshake);
      EXPECT_EQ(s.hard, step.hard);
      EXPECT_EQ(s.soft, step.soft);
      // The settings must match the boxes after every step, not only at OK.
      EXPECT_EQ(d.Settings().HardFlow(), step.hard);
      EXPECT_EQ(d.Settings().SoftFlow(), step.soft);
    }
  });
  EXPECT_TRUE(prompts_.messages.empty());
}

TEST_F(SerialDialogTest, BaudRateIsAppliedWhenItsEditingIsFinished) {
  StartOnSerial("BAUD=38400");
  WithSerialDialog([&](TfrConfiguraSerial& d) {
    // Typing 9600 digit by digit raises nothing and applies nothing yet.
    ComboOf(d, "cmbBaudRate")->setFocus();
    ASSERT_TRUE(ComboOf(d, "cmbBaudRate")->lineEdit()->hasFocus());
    TypeIn(d, "cmbBaudRate", "9600");
    EXPECT_TRUE(prompts_.messages.empty());
    EXPECT_EQ(d.Settings().Baud(), 38400);
    // Leaving the field finishes it.
    ComboOf(d, "cmbDataBits")->setFocus();
    // Leaving the field finishes the edit and applies 9600.
    EXPECT_EQ(d.Settings().Baud(), 9600);

    // A wrong value is reported once when finished, and keeps the dialog open.
    TypeIn(d, "cmbBaudRate", "9");
    EXPECT_TRUE(prompts_.messages.empty());
    PressEnterIn(d, "cmbBaudRate");
    ASSERT_EQ(prompts_.Errors().size(), 1u);
    // rfind at position 0 tests that the message starts with the range text and a line break.
    EXPECT_EQ(prompts_.Errors()[0].rfind(kBaudRange + "\n", 0), 0u) << prompts_.Errors()[0];
    EXPECT_TRUE(d.isVisible());
    // The refused value leaves the previous 9600 in place.
    EXPECT_EQ(d.Settings().Baud(), 9600);
    // OK tries the refused value again and stays.
    ClickIn(d, "BitBtn1");
    EXPECT_EQ(prompts_.Errors().size(), 2u);
    EXPECT_TRUE(d.isVisible());

    prompts_.Clear();
    TypeIn(d, "cmbBaudRate", "abc");
    PressEnterIn(d, "cmbBaudRate");
    EXPECT_EQ(prompts_.Errors(),
              std::vector<std::string>{"'abc' n\xC3\xA3o \xC3\xA9 um valor inteiro v\xC3\xA1lido"});
    TypeIn(d, "cmbBaudRate", "");
    PressEnterIn(d, "cmbBaudRate");
    EXPECT_EQ(prompts_.Errors().size(), 2u) << "an empty field is not a number either";
    EXPECT_TRUE(d.isVisible());

    // An entry chosen from the list is applied at once.
    prompts_.Clear();
    ChooseIn(d, "cmbBaudRate", "57600");
    EXPECT_EQ(d.Settings().Baud(), 57600);
    // Enter on a good value applies it and confirms the dialog.
    TypeIn(d, "cmbBaudRate", "4800");
    PressEnterIn(d, "cmbBaudRate");
    // Enter on a valid value applies it and accepts the dialog, so 4800 reaches the device.
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
  });
  EXPECT_TRUE(prompts_.messages.empty());
  EXPECT_EQ(PrinterDevice().Baud(), 4800);
}

}  // namespace
}  // namespace dovra::testing
