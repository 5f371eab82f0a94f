// Port names: the stored form, the deduced kind, and when the spooler's list is consulted.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <dovrapos/device/DovraDevice.h>
#include "tests/device/DeviceTestUtil.h"

namespace dovra {
namespace {

using testing::TFakeSpooler;

// One row: the name given to SetPorta, what Porta() must return, the kind it must deduce, and
// whether deciding it has to read the spooler's printer list.
struct PortCase {
  std::string name;
  std::string stored;
  TDovraDeviceType kind;
  bool asksSpooler;
};

class PortNameTest : public ::testing::TestWithParam<PortCase> {};

TEST_P(PortNameTest, StoresNameAndDeducesKind) {
  const PortCase& c = GetParam();
  // "USB" is also a printer name here, so the "USB" row shows that the hook rule is applied before
  // the spooler's list.
  auto spooler = std::make_shared<TFakeSpooler>(
      std::vector<std::string>{"Balcao", "\\\\servidor\\Caixa", "USB"});
  TDovraDevice device;
  device.SetSpooler(spooler);
  device.SetPorta(c.name);
  EXPECT_EQ(device.Porta(), c.stored);
  EXPECT_STREQ(NameOf(device.TipoPorta()), NameOf(c.kind));
  // listQueries counts the list reads, so every name decided by an earlier rule must leave it at
  // zero.
  EXPECT_EQ(spooler->listQueries > 0, c.asksSpooler) << "spooler list queried for " << c.name;
}

// Only the short COM, LPT and .TXT names are stored in upper case. Spooler names match in any case
// ("BALCAO" finds "Balcao"). Names that reach the spooler but are not in its list split: the UNC
// path and /tmp path become files, "IMPRESSORA" a raw printer.
INSTANTIATE_TEST_SUITE_P(
    Names, PortNameTest,
    ::testing::Values(
        PortCase{"*", "*", dtRawPrinter, false},
        PortCase{"tcp:10.0.0.5:9100", "tcp:10.0.0.5:9100", dtTCP, false},
        PortCase{"RAW:*", "RAW:*", dtRawPrinter, false},
        PortCase{"raw:Caixa", "raw:Caixa", dtRawPrinter, false},
        PortCase{"RAW:x.txt", "RAW:x.txt", dtRawPrinter, false},
        PortCase{"C:\\temp\\cupom.txt", "C:\\temp\\cupom.txt", dtFile, false},
        PortCase{"com1.txt", "COM1.TXT", dtFile, false},  // ".TXT" comes before "COM"
        PortCase{"File:/tmp/Saida.prn", "File:/tmp/Saida.prn", dtFile, false},
        PortCase{"lpt2", "LPT2", dtParallel, false},
        PortCase{"com3", "COM3", dtSerial, false},
        PortCase{"\\\\.\\COM12", "\\\\.\\COM12", dtSerial, false},
        PortCase{"/dev/ttyUSB0", "/dev/ttyUSB0", dtSerial, false},
        PortCase{"/dev/ttyS1", "/dev/ttyS1", dtSerial, false},
        PortCase{"/dev/rfcomm0", "/dev/rfcomm0", dtSerial, false},
        PortCase{"/dev/pts/7", "/dev/pts/7", dtSerial, false},
        PortCase{"/dev/lp0", "/dev/lp0", dtParallel, false},
        PortCase{"/dev/usb/lp1", "/dev/usb/lp1", dtParallel, false},
        PortCase{"USB", "USB", dtHook, false},  // the hook rule wins over a printer named USB
        PortCase{"dll", "dll", dtHook, false},
        PortCase{"U", "U", dtHook, false},
        PortCase{"DL", "DL", dtHook, false},
        PortCase{"BALCAO", "BALCAO", dtRawPrinter, true},  // a spooler printer, any case
        PortCase{"\\\\servidor\\Caixa", "\\\\servidor\\Caixa", dtRawPrinter, true},
        PortCase{"\\\\servidor\\fila", "\\\\servidor\\fila", dtFile, true},
        PortCase{"/tmp/cupom.prn", "/tmp/cupom.prn", dtFile, true},
        PortCase{"IMPRESSORA", "IMPRESSORA", dtRawPrinter, true}));

TEST(SetPortaTest, EmptyNameIsRefusedByAtivar) {
  TDovraDevice device;
  device.SetSpooler(std::make_shared<TFakeSpooler>());
  // An empty name still deduces dtRawPrinter, so only Ativar turns it down, and the device must
  // stay inactive afterwards.
  EXPECT_EQ(device.DeduzirTipoPorta(""), dtRawPrinter);
  try {
    device.Ativar();
    FAIL() << "Ativar with no port must raise";
  } catch (const EDovraDeviceException& e) {
    EXPECT_STREQ(e.what(), "Porta não definida");
  }
  EXPECT_FALSE(device.Ativo());
}

TEST(SetPortaTest, WhileActiveOnlyTheSameNameIsAccepted) {
  TDovraDevice device;
  device.SetPorta("USB1");  // a hook port without hooks opens without touching anything
  device.Ativar();
  ASSERT_TRUE(device.Ativo());

  // Setting the port it already has is accepted while active. A different name raises and leaves
  // both the name and the kind as they were.
  EXPECT_NO_THROW(device.SetPorta("USB1"));
  try {
    device.SetPorta("COM2");
    FAIL() << "changing the port while active must raise";
  } catch (const EDovraDeviceException& e) {
    EXPECT_STREQ(e.what(), "Não é possível mudar a Porta com o Dispositivo Ativo");
  }
  EXPECT_EQ(device.Porta(), "USB1");
  EXPECT_EQ(device.TipoPorta(), dtHook);

  device.Desativar();
  // Once inactive, a change is accepted again and the kind is deduced anew: "COM2" becomes serial.
  device.SetPorta("COM2");
  EXPECT_EQ(device.TipoPorta(), dtSerial);
}

bool LibcupsLoaded() {
  // /proc/self/maps lists every file mapped into this process, so a "libcups" substring means the
  // library has been loaded.
  return testing::ReadFile("/proc/self/maps").find("libcups") != std::string::npos;
}

// libcups is loaded only when a spooler is asked something: a port name decided before the
// spooler's rule, and printing to it, leave it out of the process.
TEST(SpoolerLoadingTest, LibcupsIsLoadedOnlyWhenTheSpoolerIsAsked) {
  // Fails at once if anything earlier in this process already loaded libcups, since the check
  // below could then never fail.
  ASSERT_FALSE(LibcupsLoaded());
  testing::TempFolder dir;
  TDovraDevice device;
  // Each of these names is settled by a rule before the spooler's. Only the last one, a FILE: path
  // in the temp folder, is opened, written and closed.
  for (const std::string& porta :
       std::vector<std::string>{"TCP:127.0.0.1:9100", "COM1", "LPT1", "/dev/usb/lp0", "USB",
                                "C:\\cupom.txt", "FILE:" + dir.File("cupom.prn")})
    device.SetPorta(porta);
  device.Ativar();
  device.EnviaString("cupom");
  device.Desativar();
  EXPECT_FALSE(LibcupsLoaded());

  device.SetPorta("Caixa");  // only the spooler can tell whether this is a printer
  if (!std::filesystem::exists("/usr/lib/x86_64-linux-gnu/libcups.so.2"))
    GTEST_SKIP() << "libcups2 não está instalada";
  EXPECT_TRUE(LibcupsLoaded());
}

}  // namespace
}  // namespace dovra
