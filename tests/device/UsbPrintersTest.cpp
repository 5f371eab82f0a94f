// The USB printers connected, read from a fake sysfs tree, and how the port list shows them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <dovrapos/device/PortCatalogue.h>
#include <dovrapos/device/UsbPrinters.h>
#include "tests/device/DeviceTestUtil.h"

namespace dovra {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::TFakeSpooler;
using testing::WriteFile;

TEST(Ieee1284IdTest, MakerAndModelUnderEitherName) {
  const struct {
    const char* id;
    TPrinterIdentity expected;
  } cases[] = {
      {"MFG:EPSON;CMD:ESCPOS;MDL:TM-T20;CLS:PRINTER;", {"EPSON", "TM-T20"}},
      {"MANUFACTURER:BEMATECH;COMMAND SET:ESC/POS;MODEL:MP-4200 TH;\n", {"BEMATECH", "MP-4200 TH"}},
      // Blanks around keys and values, keys in any case, no final semicolon.
      {" mfg : Elgin ; mdl: i9 ", {"Elgin", "i9"}},
      // A value may hold a colon; fields without one are skipped; the first of two wins.
      {"junk;MFG:DARUMA;DES:Termica: 80mm;MDL:DR800;MODEL:outro", {"DARUMA", "DR800"}},
      {"CLS:PRINTER;", {"", ""}},
      {"", {"", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseIeee1284Id(c.id), c.expected) << c.id;
}

TEST(PortListEntryTest, EntryTextAndBackToThePort) {
  EXPECT_EQ(PortListEntry({"/dev/usb/lp0", {"EPSON", "TM-T20"}}), "/dev/usb/lp0 (EPSON TM-T20)");
  EXPECT_EQ(PortListEntry({"/dev/usb/lp1", {"EPSON", "Epson TM-T88V"}}),
            "/dev/usb/lp1 (Epson TM-T88V)");
  EXPECT_EQ(PortListEntry({"/dev/usb/lp2", {"DARUMA", ""}}), "/dev/usb/lp2 (DARUMA)");
  EXPECT_EQ(PortListEntry({"/dev/usb/lp3", {"", "DR800"}}), "/dev/usb/lp3 (DR800)");
  EXPECT_EQ(PortListEntry({"/dev/usb/lp4", {}}), "/dev/usb/lp4");

  const struct {
    const char* entry;
    const char* port;
  } cases[] = {
      {"/dev/usb/lp0 (EPSON TM-T20)", "/dev/usb/lp0"},
      {"/dev/usb/lp1 (EPSON TM-T88V (USB))", "/dev/usb/lp1"},
      {"/dev/usb/lp4", "/dev/usb/lp4"},
      {"TCP:192.168.0.31:9100", "TCP:192.168.0.31:9100"},
      {"RAW:Caixa", "RAW:Caixa"},
      {" (x)", " (x)"},
      {"/tmp/a (1).txt", "/tmp/a (1).txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(PortOfListEntry(c.entry), c.port) << c.entry;
}

class UsbSysfsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    roots = {dir.File("dev"), dir.File("sys")};
    fs::create_directories(dir.Path() / "dev/usb");
    AddPrinter("lp0", "MFG:EPSON;CMD:ESCPOS;MDL:TM-T20;CLS:PRINTER;\n");
    AddPrinter("lp10", "MANUFACTURER:Diebold Procomp;MODEL:IM433TD;");
    AddPrinter("lp2", "MFG:BEMATECH;MDL:MP-4200 TH;");
    // A printer whose driver left no device ID.
    fs::create_directories(Class() / "lp3/device");
    // Not printers: other usbmisc devices, and names that only look like one.
    for (const char* other : {"hiddev0", "lp", "lpx", "lp1a"})
      fs::create_directories(Class() / other / "device");
  }
  fs::path Class() const { return dir.Path() / "sys/class/usbmisc"; }
  void AddPrinter(const std::string& name, const std::string& id) {
    fs::create_directories(Class() / name / "device");
    WriteFile(Class() / name / "device/ieee1284_id", id);
  }
  // A device file: its port name, and where it is in the fake tree.
  static std::string Port(const std::string& name) { return "/dev/usb/" + name; }
  std::string Dev(const std::string& name) const { return roots.dev + "/usb/" + name; }

  TempFolder dir;
  TSystemRoots roots;
};

TEST_F(UsbSysfsTest, FindsThePrintersInNumericOrderWithMakerAndModel) {
  const std::vector<TUsbPrinter> expected = {
      {Port("lp0"), {"EPSON", "TM-T20"}},
      {Port("lp2"), {"BEMATECH", "MP-4200 TH"}},
      {Port("lp3"), {}},
      {Port("lp10"), {"Diebold Procomp", "IM433TD"}},
  };
  EXPECT_EQ(FindUsbPrinters(roots), expected);
}

TEST_F(UsbSysfsTest, NoUsbmiscFolderMeansNoPrinters) {
  EXPECT_TRUE(FindUsbPrinters({dir.File("dev"), dir.File("nada")}).empty());
}

TEST_F(UsbSysfsTest, ADeviceIdThatNeverEndsDoesNotHoldTheScan) {
  // A FIFO nobody writes to would block a plain read for good.
  fs::remove(Class() / "lp0/device/ieee1284_id");
  ASSERT_EQ(::mkfifo((Class() / "lp0/device/ieee1284_id").c_str(), 0600), 0);
  EXPECT_EQ(FindUsbPrinters(roots).front(), (TUsbPrinter{Port("lp0"), {}}));
}

TEST_F(UsbSysfsTest, ThePrinterBehindAPortNameOrAnAlias) {
  // Port names are /dev paths, looked up under the fake /dev; the device files themselves may
  // be anything (here a file, and a link to a stand-in elsewhere).
  WriteFile(Dev("lp2"), "");
  WriteFile(dir.File("stand-in"), "");
  fs::create_symlink(dir.File("stand-in"), Dev("lp0"));
  fs::create_symlink("usb/lp2", dir.Path() / "dev/impressora-pdv");
  fs::create_symlink("/dev/usb/lp0", dir.Path() / "dev/caixa");
  fs::create_symlink("caixa", dir.Path() / "dev/caixa2");
  fs::create_symlink("../stand-in", dir.Path() / "dev/outra");
  const TUsbPrinter epson{Port("lp0"), {"EPSON", "TM-T20"}};
  const TUsbPrinter bematech{Port("lp2"), {"BEMATECH", "MP-4200 TH"}};
  EXPECT_EQ(UsbPrinterOfPort("/dev/usb/lp0", roots), epson);
  EXPECT_EQ(UsbPrinterOfPort("/dev/impressora-pdv", roots), bematech);
  EXPECT_EQ(UsbPrinterOfPort("/dev/caixa", roots), epson);
  EXPECT_EQ(UsbPrinterOfPort("/dev/caixa2", roots), epson);
  EXPECT_EQ(UsbPrinterNameOfPort("/dev/usb/lp7", roots), "lp7");  // not connected
  for (const char* other : {"/dev/usb/lp7", "/dev/usb/hiddev0", "/dev/lp0", "/dev/outra",
                            "/dev/nada", "TCP:10.0.0.5", "COM1"})
    EXPECT_FALSE(UsbPrinterOfPort(other, roots)) << other;
}

TEST_F(UsbSysfsTest, PortListShowsConnectedPrintersInPlaceOfTheExample) {
  const auto serial = [] { return std::vector<std::string>{"COM1"}; };
  const auto spooler = std::make_shared<TFakeSpooler>(std::vector<std::string>{"Cozinha"});
  const auto usb = [this] { return FindUsbPrinters(roots); };
  const std::vector<std::string> expected = {
      "COM1",
      "/dev/usb/lp0 (EPSON TM-T20)",
      "/dev/usb/lp2 (BEMATECH MP-4200 TH)",
      "/dev/usb/lp3",
      "/dev/usb/lp10 (Diebold Procomp IM433TD)",
      "LPT1", "LPT2", "/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0", "/dev/ttyUSB1",
      "/tmp/ecf.txt", "TCP:192.168.0.31:9100",
      "RAW:Cozinha",
  };
  EXPECT_EQ(ListarPortas({serial, spooler, usb}), expected);
}

}  // namespace
}  // namespace dovra
