// File and parallel ports, writing in pieces, time-outs, copying, and the device log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <regex>

#include <dovrapos/device/DovraDevice.h>
#include <dovrapos/device/TcpClient.h>
#include <dovrapos/util/FileDescriptor.h>
#include "tests/device/DeviceTestUtil.h"
#include "tests/support/Bounded.h"
#include "tests/support/FakePrinter.h"

namespace dovra {
namespace {

using testing::LogLines;
using testing::ReadFile;
using testing::TFakePrinter;
using testing::TFakeSpooler;
using testing::TScriptedLine;
using testing::TempFolder;
using testing::WithinOrEnd;
using testing::WriteFile;

class FileDeviceTest : public ::testing::Test {
 protected:
  // Each fixture device gets a fake spooler with an empty printer list.
  void SetUp() override { device.SetSpooler(std::make_shared<TFakeSpooler>()); }
  // Records each pause between pieces, and how much of the data the file held at that moment.
  void RecordPauses(const std::string& path) {
    // Replaces the device's sleep with a recorder. After each pause it also notes the file's size,
    // which shows how many bytes were written before that pause.
    device.SetSleepFunction([this, path](int ms) {
      pauses.push_back(ms);
      sizes.push_back(ReadFile(path).size());
    });
  }
  TempFolder dir;
  TDovraDevice device;
  std::vector<int> pauses;
  std::vector<std::size_t> sizes;
};

TEST_F(FileDeviceTest, ActivationStartsAnEmptyFileAndWritesAppend) {
  const std::string path = dir.File("cupom.prn");
  WriteFile(path, "old receipt");
  device.SetPorta("FILE:" + path);
  // The FILE: prefix is stripped from the printer file name.
  EXPECT_EQ(device.GetPrinterFileName(), path);

  device.Ativar();
  EXPECT_TRUE(device.Ativo());
  // Activation truncates what the file held before.
  EXPECT_EQ(ReadFile(path), "");

  device.EnviaString("\x1b@AB\r\n");
  // Built with an explicit length so the NUL byte stays in the data; writes append, 9 bytes in
  // all.
  device.EnviaString(std::string("C\0D", 3));
  EXPECT_EQ(ReadFile(path), std::string("\x1b@AB\r\nC\0D", 9));

  device.Desativar();
  EXPECT_FALSE(device.Ativo());
  EXPECT_EQ(ReadFile(path), std::string("\x1b@AB\r\nC\0D", 9));  // closing touches nothing
}

TEST_F(FileDeviceTest, FileThatCannotBeCreatedFailsActivation) {
  device.SetPorta("FILE:" + dir.File("no-such-folder/cupom.prn"));
  try {
    device.Ativar();
    FAIL() << "a file in a missing folder cannot be a port";
  } catch (const EDovraDeviceException& e) {
    // The error names the path that could not be created.
    EXPECT_NE(std::string(e.what()).find("no-such-folder/cupom.prn"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(device.Ativo());
  // The missing parent folder is not created.
  EXPECT_FALSE(std::filesystem::exists(dir.File("no-such-folder")));
}

TEST_F(FileDeviceTest, MissingParallelDeviceIsNotAccessibleAndNotCreated) {
  for (const std::string& porta : {std::string("LPT9"), std::string("/dev/usb/lp9")}) {
    // LPT9 maps to /dev/lp8 (one less than the LPT number); a /dev path is used as given.
    const std::string node = porta == "LPT9" ? "/dev/lp8" : porta;
    // Skipped when the node really exists, since the test needs it absent.
    if (std::filesystem::exists(node)) GTEST_SKIP() << node << " exists on this machine";
    TDovraDevice parallel;
    parallel.SetPorta(porta);
    ASSERT_EQ(parallel.TipoPorta(), dtParallel);
    EXPECT_EQ(parallel.GetPrinterFileName(), node);
    try {
      parallel.Ativar();
      FAIL() << porta << " must not open";
    } catch (const EDovraDeviceException& e) {
      EXPECT_EQ(std::string(e.what()), "Porta " + porta + " não acessível");
    }
    EXPECT_FALSE(parallel.Ativo());
    // Opening a parallel port must not create its node as a regular file.
    EXPECT_FALSE(std::filesystem::exists(node)) << "a regular file was created in /dev";
  }
}

// What a file port finds at its path is kept: a regular file is emptied through any link to
// it, a device or a FIFO (a udev alias of a printer) is written as it is, a folder is refused.
TEST(FilePortTargetsTest, WhatIsAtThePathIsKept) {
  TempFolder dir;
  namespace fs = std::filesystem;
  // A full open, write "abc" and close cycle on a fresh device with an empty fake spooler.
  const auto print = [](const std::string& porta) {
    TDovraDevice device;
    device.SetSpooler(std::make_shared<TFakeSpooler>());
    device.SetPorta(porta);
    device.Ativar();
    device.EnviaString("abc");
    device.Desativar();
  };

  // A link to a regular file: the link stays, its target is emptied, then written.
  WriteFile(dir.File("cupom.prn"), "cupom antigo");
  fs::create_symlink(dir.File("cupom.prn"), dir.File("atalho.prn"));
  print("FILE:" + dir.File("atalho.prn"));
  EXPECT_TRUE(fs::is_symlink(dir.File("atalho.prn")));
  // The link is followed: the target holds only the new data and the link itself is kept.
  EXPECT_EQ(ReadFile(dir.File("cupom.prn")), "abc");

  // A FIFO, and a udev-style alias of it (a name with a slash is a file port): written as they
  // are, never replaced by a file.
  ASSERT_EQ(::mkfifo(dir.File("fila").c_str(), 0600), 0);
  // Opening the FIFO read-write and non-blocking gives it a reader, so the device's open for
  // writing does not block and the read below returns at once.
  const FileDescriptor reader(::open(dir.File("fila").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  ASSERT_TRUE(reader.Valid());
  fs::create_symlink(dir.File("fila"), dir.File("impressora"));
  for (const std::string& porta : {"FILE:" + dir.File("fila"), dir.File("impressora")}) {
    // Each print runs under a 10 second bound, so a write or open that blocks ends the test
    // instead of hanging it.
    WithinOrEnd(std::chrono::seconds(10), "imprimir numa FIFO", [&] { print(porta); });
    char got[16] = {};
    // Exactly the 3 bytes of this print; the read drains the FIFO between the two ports.
    EXPECT_EQ(::read(reader.Get(), got, sizeof got), 3) << porta;
    EXPECT_EQ(std::string(got), "abc");
    EXPECT_TRUE(fs::is_fifo(dir.File("fila")));
  }
  EXPECT_TRUE(fs::is_symlink(dir.File("impressora")));

  // A device node (the null device, made here): still a device afterwards.
  if (::mknod(dir.File("nulo").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
    print("FILE:" + dir.File("nulo"));
    EXPECT_TRUE(fs::is_character_file(dir.File("nulo")));
  }

  // A folder, even an empty one, is refused and stays.
  fs::create_directory(dir.File("pasta"));
  TDovraDevice device;
  device.SetPorta("FILE:" + dir.File("pasta"));
  try {
    device.Ativar();
    ADD_FAILURE() << "uma pasta não é uma porta";
  } catch (const EDovraDeviceException& e) {
    // The refusal names the path and says it is a folder.
    EXPECT_EQ(std::string(e.what()),
              "O caminho " + dir.File("pasta") + " é uma pasta, não um arquivo");
  }
  EXPECT_TRUE(fs::is_directory(dir.File("pasta")));
}

// A device file that stops taking data (a FIFO nobody reads, in place of /dev/usb/lp0) fails
// after the time-out without progress, saying so and how much it took, instead of hanging.
TEST(FilePortTargetsTest, APrinterThatStopsTakingDataFailsAfterTheTimeOut) {
  TempFolder dir;
  // A FIFO opened here but never read stands in for a printer that stops taking data.
  ASSERT_EQ(::mkfifo(dir.File("lp0").c_str(), 0600), 0);
  const FileDescriptor stalled(::open(dir.File("lp0").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  ASSERT_TRUE(stalled.Valid());
  // The pipe's capacity is how much a write can place before the FIFO is full.
  const int capacity = ::fcntl(stalled.Get(), F_GETPIPE_SZ);
  TDovraDevice device;
  device.SetPorta("FILE:" + dir.File("lp0"));
  device.SetTimeOut(1);
  device.Ativar();
  // The job is 100000 bytes larger than the pipe, so writing it must stall once the pipe fills.
  const std::string job(capacity + 100000, 'x');
  try {
    WithinOrEnd(std::chrono::seconds(20), "imprimir numa impressora parada",
                [&] { device.EnviaString(job); });
    ADD_FAILURE() << "a impressora parada aceitou tudo";
  } catch (const EDovraDeviceException& e) {
    EXPECT_EQ(e.Category(), ErrorCategory::kNotAcceptingData);
    // Trace: with a 1 second time-out, exactly the pipe's capacity gets through. The message
    // reports that count against the job's total size.
    EXPECT_EQ(std::string(e.what()),
              "A impressora em FILE:" + dir.File("lp0") +
                  " não está aceitando dados (desligada, sem papel ou com a tampa aberta): " +
                  std::to_string(capacity) + " de " + std::to_string(job.size()) +
                  " bytes enviados");
  }
}

// Each pause records how much of the data the file held at that moment.
struct PieceCase {
  // Piece size to set, and the file size expected at each pause, one entry per pause.
  int sendBytesCount;
  std::vector<std::size_t> sizesAtPauses;
};

class FilePiecesTest : public FileDeviceTest, public ::testing::WithParamInterface<PieceCase> {};

// Pieces of the given size are written with a 25 ms pause after each one, the last included. So
// "ABCDEFG" in threes pauses at sizes 3, 6 and 7.
TEST_P(FilePiecesTest, WritesInPiecesWithAPauseAfterEach) {
  const std::string path = dir.File("pieces.txt");
  device.SetPorta(path);
  device.SetSendBytesCount(GetParam().sendBytesCount);
  device.SetSendBytesInterval(25);
  RecordPauses(path);
  device.Ativar();
  EXPECT_TRUE(pauses.empty()) << "the activation's empty test write makes no pause";

  device.EnviaString("ABCDEFG");
  EXPECT_EQ(ReadFile(path), "ABCDEFG");
  EXPECT_EQ(sizes, GetParam().sizesAtPauses);
  EXPECT_EQ(pauses, std::vector<int>(GetParam().sizesAtPauses.size(), 25));
}

INSTANTIATE_TEST_SUITE_P(Counts, FilePiecesTest,
                         ::testing::Values(PieceCase{3, {3, 6, 7}}, PieceCase{7, {7}},
                                           PieceCase{10, {7}}, PieceCase{0, {7}},
                                           PieceCase{-2, {7}}));

// Piece size and pause are used within their ranges (1 to 65536 bytes, 0 to 1000 ms): a pause
// of 2147483647 ms from a parameter string would hold a print for 24 days.
TEST_F(FileDeviceTest, PieceSizeAndPauseStayInTheirRanges) {
  const std::string path = dir.File("grande.prn");
  device.SetPorta(path);
  // Stores a count above the 65536 limit and the largest int as the interval.
  device.SetParamsString("SENDBYTESCOUNT=100000 SENDBYTESINTERVAL=2147483647");
  RecordPauses(path);
  device.Ativar();
  device.EnviaString(std::string(150000, 'x'));
  // Trace: 150000 bytes in pieces of 65536 give file sizes 65536, 131072 and then 150000 after the
  // rest. Each pause is capped at 1000 ms.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{65536, 131072, 150000}));
  EXPECT_EQ(pauses, (std::vector<int>{1000, 1000, 1000}));
  // The caps apply only when used; ParamsString reports the raw values.
  EXPECT_EQ(device.ParamsString(), "SENDBYTESCOUNT=100000 SENDBYTESINTERVAL=2147483647")
      << "the stored values are kept as given";
}

// A negative piece size means a single write of the whole data for the file, serial and TCP
// writers alike.
TEST(NegativeSendBytesCountTest, EveryWriterSendsTheWholeDataAtOnce) {
  TempFolder dir;
  const std::string data = "0123456789";

  {  // file
    TDovraDevice device;
    device.SetPorta(dir.File("negative.txt"));
    device.SetSendBytesCount(-1);
    device.Ativar();
    device.EnviaString(data);
    EXPECT_EQ(ReadFile(dir.File("negative.txt")), data);
  }
  {  // serial
    TDovraDevice device;
    auto line = std::make_unique<TScriptedLine>();
    // Keeps a raw pointer before ownership moves to the device, so the blocks can be checked
    // afterwards.
    TScriptedLine* lineView = line.get();
    device.SetSerialLine(std::move(line));
    device.SetPorta("COM1");
    device.SetSendBytesCount(-5);
    device.EnviaString(data);
    // One block holding all ten bytes.
    EXPECT_EQ(lineView->blocks, std::vector<std::string>{data});
  }
  {  // TCP
    TFakePrinter printer(TFakePrinter::Transport::kTcp);
    TDovraDevice device;
    device.SetPorta(printer.Porta());
    device.SetSendBytesCount(-3);
    device.SetTimeOut(5);
    device.Ativar();
    device.EnviaString(data);
    // The fake printer receives asynchronously, so the test waits for all the bytes before
    // comparing.
    ASSERT_TRUE(printer.WaitForReceived(data.size()));
    EXPECT_EQ(printer.Received(), data);
    device.Desativar();
  }
}

// Port, milliseconds given, expected TimeOut() value and expected milliseconds read back.
struct TimeOutCase {
  std::string porta;
  int ms;
  int timeOut;
  int readBack;
};

TEST(TimeOutTest, MillisecondsGoToTheCurrentKindsObject) {
  // For COM1, 500 ms gives a TimeOut of 1 while TCP gives 0, and 2500 ms gives 2 for both. A file
  // port's TimeOut() returns the 500 itself. The milliseconds always read back exactly as given.
  const std::vector<TimeOutCase> cases = {
      {"COM1", 500, 1, 500},      {"COM1", 2500, 2, 2500}, {"TCP:impressora", 500, 0, 500},
      {"TCP:impressora", 2500, 2, 2500}, {"/tmp/cupom.txt", 500, 500, 500},
  };
  for (const TimeOutCase& c : cases) {
    TDovraDevice device;
    device.SetPorta(c.porta);
    device.SetTimeOutMilissegundos(c.ms);
    EXPECT_EQ(device.TimeOut(), c.timeOut) << c.porta << " " << c.ms;
    EXPECT_EQ(device.GetTimeOutMilissegundos(), c.readBack) << c.porta << " " << c.ms;
  }
  TDovraDevice serial;
  serial.SetPorta("COM1");
  // A serial port defaults to 30000 ms, and its line's write time-out follows the device, later
  // changing to 750.
  EXPECT_EQ(serial.GetTimeOutMilissegundos(), 30000);
  EXPECT_EQ(serial.SerialLine().WriteTimeoutMs(), 30000);
  serial.SetTimeOutMilissegundos(750);
  EXPECT_EQ(serial.SerialLine().WriteTimeoutMs(), 750);
}

TEST(AssignTest, CopiesTheSerialSettingsAndTheReadWriteHooksOnly) {
  TDovraDevice source;
  source.SetPorta("COM4");
  source.SetBaud(19200);
  source.SetData(7);
  source.SetParity(pEven);
  source.SetStop(s2);
  source.SetMaxBandwidth(960);
  source.SetSendBytesCount(16);
  source.SetSendBytesInterval(40);
  source.SetHandShake(hsRTS_CTS);
  source.SetProcessMessages(false);
  source.SetTimeOut(9);
  source.SetNomeDocumento("Cupom");
  int statusCalls = 0, writes = 0, reads = 0, opens = 0;
  source.SetOnStatus([&](TSerialStatusReason, const std::string&) { ++statusCalls; });
  source.HookEnviaString = [&](const std::string&) { ++writes; };
  // The comma operator both sets the reply and counts the read.
  source.HookLeString = [&](int, int, std::string& r) { r = "x", ++reads; };
  source.HookAtivar = [&](const std::string&, const std::string&) { ++opens; };

  TDovraDevice target;
  target.Assign(source);
  EXPECT_EQ(target.Baud(), 19200);
  EXPECT_EQ(target.Data(), 7);
  EXPECT_EQ(target.Parity(), pEven);
  EXPECT_EQ(target.Stop(), s2);
  EXPECT_EQ(target.MaxBandwidth(), 960);
  EXPECT_EQ(target.SendBytesCount(), 16);
  EXPECT_EQ(target.SendBytesInterval(), 40);
  EXPECT_EQ(target.HandShake(), hsRTS_CTS);
  // HardFlow on and SoftFlow off both follow from the RTS/CTS handshake.
  EXPECT_TRUE(target.HardFlow());
  EXPECT_FALSE(target.SoftFlow());
  EXPECT_FALSE(target.ProcessMessages());
  ASSERT_TRUE(target.OnStatus());
  ASSERT_TRUE(target.HookEnviaString);
  ASSERT_TRUE(target.HookLeString);

  // Port, time-out and document name are not copied; the target keeps its own defaults of empty, 3
  // and "TDovraDevice".
  EXPECT_EQ(target.Porta(), "");
  EXPECT_EQ(target.TimeOut(), 3);
  EXPECT_EQ(target.NomeDocumento(), "TDovraDevice");
  // HookAtivar and HookDesativar are not copied either.
  EXPECT_FALSE(target.HookAtivar);
  EXPECT_FALSE(target.HookDesativar);

  // On a USB port the copied write and read hooks run, while the uncopied HookAtivar never does,
  // so opens stays 0.
  target.SetPorta("USB");
  target.Ativar();
  target.EnviaString("A");
  EXPECT_EQ(target.LeString(1, 1), "x");
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(opens, 0);
}

// ---- device log ---------------------------------------------------------------------------

TEST_F(FileDeviceTest, LogLinesCarryATimeStampAndPrinterDataInBrackets) {
  const std::string log = dir.File("device.log");
  device.SetArqLOG(log);
  device.SetPorta(dir.File("out.txt"));
  device.Ativar();
  device.EnviaString("\x1b@OK\r\n\xc8");
  device.SetPorta(dir.File("out.txt"));  // the same name again logs nothing
  device.Desativar();

  const std::vector<std::string> lines = LogLines(log);
  ASSERT_FALSE(lines.empty());
  // Each line is "-- ", a two-part date, the time to the millisecond, then the logged text.
  const std::regex format(R"(-- \d\d/\d\d \d\d:\d\d:\d\d:\d\d\d (.*))");
  std::vector<std::string> texts;
  for (const std::string& line : lines) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, format)) << line;
    texts.push_back(m[1]);
  }
  const auto has = [&](const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  };
  EXPECT_TRUE(has("SetPorta(" + dir.File("out.txt") + ")"));
  EXPECT_TRUE(has("DeduzirTipoPorta(" + dir.File("out.txt") + ")"));
  EXPECT_TRUE(has("  dtFile"));
  EXPECT_TRUE(has("Ativar - Porta:" + dir.File("out.txt")));
  // Control bytes appear by name in brackets ([ESC], [CR], [LF]), and byte 0xC8 appears as its
  // decimal value [200].
  EXPECT_TRUE(has("EnviaString([ESC]@OK[CR][LF][200])"));
  EXPECT_TRUE(has("EnviaStringArquivo([ESC]@OK[CR][LF][200])"));
  EXPECT_TRUE(has("Desativar"));
  // Setting the same port a second time adds no second SetPorta line.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "SetPorta(" + dir.File("out.txt") + ")"), 1);
}

TEST_F(FileDeviceTest, ErrorsAreLoggedWithTheirClassName) {
  const std::string log = dir.File("device.log");
  device.SetArqLOG(log);
  // No port is set, so activation fails.
  EXPECT_THROW(device.Ativar(), EDovraDeviceException);
  EXPECT_THROW(device.SetBaud(10), EDovraDeviceException);
  const std::string text = ReadFile(log);
  // An error is logged as its class name and message followed by CR LF. A newline inside the
  // message stays a bare LF.
  EXPECT_NE(text.find(" EDovraDeviceException: Porta não definida\r\n"), std::string::npos);
  EXPECT_NE(text.find(" EDovraDeviceException: Valor deve estar na faixa de 50 a 4000000.\n"
                      "Normalmente os equipamentos Seriais utilizam: 9600\r\n"),
            std::string::npos);
}

TEST_F(FileDeviceTest, LogInAMissingFolderWritesNothingAndRaisesNothing) {
  const std::string log = dir.File("missing/device.log");
  device.SetArqLOG(log);
  device.SetPorta(dir.File("out.txt"));
  // A log file that cannot be opened is skipped silently; the port still works and the folder is
  // not made.
  EXPECT_NO_THROW(device.Ativar());
  EXPECT_NO_THROW(device.EnviaString("abc"));
  EXPECT_EQ(ReadFile(dir.File("out.txt")), "abc");
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
}

}  // namespace
}  // namespace dovra
