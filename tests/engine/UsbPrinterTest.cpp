// A USB printer that answers: a pseudo-terminal stands in for /dev/usb/lp0 under a fake /dev,
// the kernel's port status is scripted. Status and identification go as over a serial line;
// the kernel's bits join the status, and are the whole answer for models without queries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include <dovrapos/device/DovraDevice.h>
#include <dovrapos/device/PrinterPortStatus.h>
#include <dovrapos/engine/DovraPosPrinter.h>
#include "tests/support/FakePrinter.h"
#include "tests/support/TempFolder.h"

namespace dovra {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// LP_PSELECD and LP_PERRORP set: on line, no error, paper in.
constexpr int kHealthy = 0x18;

// The kernel's answer to LPGETSTATUS, as the test sets it; none stands for a driver that
// cannot tell.
class TScriptedPortStatus : public IPrinterPortStatusReader {
 public:
  // Counts every call and checks that it got an open descriptor, then returns whatever status the
  // test last set.
  std::optional<int> Read(int fd) override {
    ++reads;
    EXPECT_GE(fd, 0);
    return status;
  }
  // Starts healthy, so a test that never scripts the kernel sees no fault from it.
  std::optional<int> status = kHealthy;
  int reads = 0;
};

// What the kernel says, and the status read with it.
struct TKernelCase {
  std::optional<int> kernel;
  // An empty set means nothing is wrong.
  TDovraPosStatusSet expected;
};

// For each case the kernel answer is set and the status is read with tries attempts. Comparing
// StatusToString strings gives readable failures, and -1 in the message stands for no kernel
// answer.
void ExpectStatusWith(TDovraPosPrinter& printer, TScriptedPortStatus& kernel,
                      const std::vector<TKernelCase>& cases, int tries = 1) {
  for (const TKernelCase& c : cases) {
    kernel.status = c.kernel;
    EXPECT_EQ(StatusToString(printer.LerStatusImpressora(tries)), StatusToString(c.expected))
        << NameOf(printer.Modelo()) << ", " << c.kernel.value_or(-1);
  }
}

// Writes bytes as space-separated two-digit upper-case hex, so "\x10\x04" becomes "10 04". Reading
// through unsigned char keeps bytes above 0x7F at two digits.
std::string Hex(const std::string& bytes) {
  std::string out;
  char part[4];
  for (unsigned char c : bytes) {
    std::snprintf(part, sizeof part, out.empty() ? "%02X" : " %02X", c);
    out += part;
  }
  return out;
}

class UsbPrinterTest : public ::testing::Test {
 protected:
  // Makes dev/usb/lp0 in the temp folder a link to the fake printer's pseudo-terminal before Use
  // sets that path as the port.
  void SetUp() override {
    fs::create_directories(dir.Path() / "dev/usb");
    fs::create_symlink(fake.SlavePath(), dir.Path() / "dev/usb/lp0");
    Use(ppEscPosEpson);
  }
  // Can be called again to switch the model. Each call reapplies the temp dev and sys roots, the
  // scripted kernel and the port.
  void Use(TDovraPosPrinterModelo modelo) {
    printer.SetModelo(modelo);
    printer.Device().SetSystemRoots({dir.File("dev"), dir.File("sys")});
    printer.Device().SetPortStatusReader(kernel);
    printer.SetPorta("/dev/usb/lp0");
  }
  // These answers to the three status queries read as no fault when the kernel is healthy, as the
  // first case of TheKernelsBitsJoinTheAnswer shows.
  void AnswerHealthy() {
    fake.WhenEndsWith("\x10\x04\x01", "\x16");
    fake.WhenEndsWith("\x10\x04\x02", "\x12");
    fake.WhenEndsWith("\x10\x04\x04", "\x12");
  }

  testing::TempFolder dir;
  testing::TFakePrinter fake;
  // Shared with the device through SetPortStatusReader. The fixture keeps its own pointer so it
  // can script the status and count reads.
  std::shared_ptr<TScriptedPortStatus> kernel = std::make_shared<TScriptedPortStatus>();
  TDovraPosPrinter printer;
};

TEST_F(UsbPrinterTest, StatusIsAskedAndDecodedAsOnASerialLine) {
  fake.WhenEndsWith("\x10\x04\x01", "\x16");
  fake.WhenEndsWith("\x10\x04\x02", "\x12");
  fake.WhenEndsWith("\x10\x04\x04", "\x72");  // paper end
  // With one try, the three queries are answered, and only the third answer differs from
  // AnswerHealthy's; it reads as paper end.
  EXPECT_EQ(StatusToString(printer.LerStatusImpressora(1)), StatusToString({stSemPapel}));
  EXPECT_EQ(Hex(fake.Received()), "10 04 01 10 04 02 10 04 04");
  // The kernel is read once per status reading, alongside the queries.
  EXPECT_EQ(kernel->reads, 1);
  // Reading status leaves an inactive printer inactive.
  EXPECT_FALSE(printer.Active());
  // The port is a printer device file of the parallel kind that answers.
  EXPECT_EQ(printer.Device().TipoPorta(), dtParallel);
  EXPECT_TRUE(printer.Device().CanAnswer());
}

TEST_F(UsbPrinterTest, TheKernelsBitsJoinTheAnswer) {
  AnswerHealthy();
  // 0x38 is kHealthy plus 0x20 and reads as paper out. 0x08 lacks 0x10 and reads as offline. 0x10
  // lacks 0x08 and reads as an error. 0x20 alone sets all three.
  ExpectStatusWith(printer, *kernel,
                   {
                       {kHealthy, {}},
                       {0x38, {stSemPapel}},
                       {0x08, {stOffLine}},
                       {0x10, {stErro}},
                       {0x20, {stErro, stSemPapel, stOffLine}},
                       {std::nullopt, {}},  // the answer stands on its own
                   });
}

TEST_F(UsbPrinterTest, ForModelsWithoutQueriesTheKernelIsTheWholeAnswer) {
  for (const TDovraPosPrinterModelo modelo : {ppTexto, ppEscEpsonP2}) {
    // Use switches the model on the same port and kernel. 0x00 lacks both 0x08 and 0x10, so it
    // reads as error and offline but not paper out.
    Use(modelo);
    ExpectStatusWith(printer, *kernel,
                     {
                         {kHealthy, {}},
                         {0x38, {stSemPapel}},
                         {0x00, {stErro, stOffLine}},
                         {std::nullopt, {stErroLeitura}},  // nothing could be read
                     });
    EXPECT_EQ(fake.Received(), "") << NameOf(modelo);
  }
}

TEST_F(UsbPrinterTest, APrinterThatDoesNotAnswerInTimeIsAReadError) {
  // The fake never replies. Two tries must end within five seconds, and the kernel's paper out
  // still joins the read error.
  fake.SetMode(testing::TFakePrinter::Mode::kSilent);
  kernel->status = 0x38;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(StatusToString(printer.LerStatusImpressora(2)),
            StatusToString({stSemPapel, stErroLeitura}));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(printer.Active());
}

TEST_F(UsbPrinterTest, IdentificationIsReadOverTheDeviceFile) {
  // The s suffix keeps each answer's trailing NUL. The expected text shows the leading underscore
  // and the NUL stripped from every value.
  fake.WhenEndsWith("\x1D\x49\x42", "_EPSON\0"s);
  fake.WhenEndsWith("\x1D\x49\x41", "_1.05 ESC/POS\0"s);
  fake.WhenEndsWith("\x1D\x49\x43", "_TM-T20\0"s);
  fake.WhenEndsWith("\x1D\x49\x44", "_X5CP\0"s);
  fake.WhenEndsWith("\x1D\x49\x32", "\x02"s);
  EXPECT_EQ(printer.LerInfoImpressora(),
            "Fabricante=EPSON\r\nFirmware=1.05 ESC/POS\r\nModelo=TM-T20\r\nSerial=X5CP\r\n"
            "Guilhotina=1\r\n");
  EXPECT_FALSE(printer.Active());
}

TEST_F(UsbPrinterTest, PrintingAndAskingShareTheOpenPort) {
  AnswerHealthy();
  // The status is read while the port is open. Afterwards the second print still goes out and
  // Active stays true.
  printer.Ativar();
  printer.Imprimir("<n>PEDIDO</n>");
  EXPECT_EQ(printer.LerStatusImpressora(1), TDovraPosStatusSet{});
  printer.Imprimir("fim");
  EXPECT_TRUE(printer.Active());
  printer.Desativar();
  // Bytes reach the fake through the pseudo-terminal, so the test waits for 29 of them before
  // looking. On failure it shows in hex what did arrive.
  ASSERT_TRUE(fake.WaitForReceived(29)) << Hex(fake.Received());
  const std::string received = fake.Received();
  EXPECT_NE(received.find("PEDIDO"), std::string::npos);
  // The last status query is directly followed by "fim", so the query went out on the same stream
  // between the two prints.
  EXPECT_NE(received.find("\x10\x04\x04" "fim"), std::string::npos) << Hex(received);
}

TEST_F(UsbPrinterTest, AUdevAliasIsTheSamePrinter) {
  AnswerHealthy();
  // The relative links chain caixa to impressora-pdv to usb/lp0, and both aliases lead to the
  // answering device. outro instead points at a regular file.
  fs::create_symlink("usb/lp0", dir.Path() / "dev/impressora-pdv");
  fs::create_symlink("impressora-pdv", dir.Path() / "dev/caixa");
  testing::WriteFile(dir.Path() / "dev/arquivo", "");
  fs::create_symlink("arquivo", dir.Path() / "dev/outro");
  for (const char* alias : {"/dev/impressora-pdv", "/dev/caixa"}) {
    printer.SetPorta(alias);
    EXPECT_TRUE(printer.Device().CanAnswer()) << alias;
    // Each alias gets its own kernel answer, read through the linked device.
    kernel->status = 0x38;
    EXPECT_EQ(StatusToString(printer.LerStatusImpressora(1)), StatusToString({stSemPapel}));
  }
  // A link to anything else stays what it was: a file port.
  printer.SetPorta("/dev/outro");
  EXPECT_EQ(printer.Device().TipoPorta(), dtFile);
}

TEST_F(UsbPrinterTest, AMissingDeviceFileCannotBeOpened) {
  // lp7 has no entry under the temp dev.
  printer.SetPorta("/dev/usb/lp7");
  // ADD_FAILURE records a failure only if Ativar returns instead of throwing.
  try {
    printer.Ativar();
    ADD_FAILURE() << "ativou";
  } catch (const EDovraError& e) {
    EXPECT_EQ(std::string(e.what()), "Porta /dev/usb/lp7 não acessível");
    EXPECT_EQ(e.Category(), ErrorCategory::kNotFound);
  }
}

// LPT1 with a plain file standing as dev/lp0: the status comes from the kernel alone, and nothing
// is asked of the port.
TEST(ParallelPortStatusTest, AParallelPortTellsTheKernelsStatusOnly) {
  testing::TempFolder dir;
  fs::create_directories(dir.Path() / "dev");
  testing::WriteFile(dir.Path() / "dev/lp0", "");  // written like the device it stands for
  auto kernel = std::make_shared<TScriptedPortStatus>();
  TDovraPosPrinter printer;
  printer.SetModelo(ppEscPosEpson);
  printer.Device().SetSystemRoots({dir.File("dev"), dir.File("sys")});
  printer.Device().SetPortStatusReader(kernel);
  printer.SetPorta("LPT1");
  // 0x30 lacks 0x08 and has 0x20, so it reads as error and paper out. With no kernel answer the
  // result is stNaoSerial.
  ExpectStatusWith(printer, *kernel,
                   {
                       {kHealthy, {}},
                       {0x30, {stSemPapel, stErro}},
                       {std::nullopt, {stNaoSerial}},  // a driver that cannot tell: as before
                   },
                   3);
  // Three readings, each allowed three tries, read the kernel three times in all, so it is read
  // once per reading.
  EXPECT_EQ(kernel->reads, 3);
  EXPECT_EQ(testing::ReadFile(dir.Path() / "dev/lp0"), "");  // no query was written
  // A port that cannot answer cannot be asked for identification.
  EXPECT_THROW(printer.LerInfoImpressora(), EPosPrinterException);
}

// In order, the three fields follow 0x20 being set, 0x10 being clear and 0x08 being clear. 0xC7
// has none of those three bits, so only the two clear ones count.
TEST(PrinterPortStatusTest, StatusByteBits) {
  EXPECT_EQ(DecodeLpStatus(0x18), (TPrinterPortStatus{false, false, false}));
  EXPECT_EQ(DecodeLpStatus(0x38), (TPrinterPortStatus{true, false, false}));
  EXPECT_EQ(DecodeLpStatus(0x08), (TPrinterPortStatus{false, true, false}));
  EXPECT_EQ(DecodeLpStatus(0x10), (TPrinterPortStatus{false, false, true}));
  EXPECT_EQ(DecodeLpStatus(0xC7), (TPrinterPortStatus{false, true, true}));  // other bits ignored
}

}  // namespace
}  // namespace dovra
