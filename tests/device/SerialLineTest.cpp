// The device on a serial line, against a fake printer on a pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <chrono>
#include <memory>
#include <thread>

#include <dovrapos/device/DovraDevice.h>
#include <dovrapos/device/SerialLine.h>
#include "tests/device/DeviceTestUtil.h"
#include "tests/support/FakePrinter.h"

namespace dovra {
namespace {

using namespace std::chrono_literals;
using testing::ReadFile;
using testing::ReadLineSettings;
using testing::TFakePrinter;
using testing::TLineSettings;
using testing::TScriptedLine;
using testing::TempFolder;

// Waits until the line holds `count` unread input bytes (the pseudo-terminal hands written
// bytes over asynchronously).
bool WaitForPendingInput(int fd, int count) {
  // 500 checks 10 ms apart: about 5 seconds at most before giving up.
  for (int i = 0; i < 500; ++i) {
    int pending = 0;
    // FIONREAD gives the number of bytes waiting to be read. A failing ioctl counts as "not yet"
    // and the loop keeps waiting.
    if (::ioctl(fd, FIONREAD, &pending) == 0 && pending >= count) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// Every test gets a fake printer on a pseudo-terminal and a device already pointed at its port.
// SetUp checks that the name deduces as serial; the line is not opened yet.
class SerialDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device.SetPorta(printer.Porta());
    ASSERT_EQ(device.TipoPorta(), dtSerial);
  }
  TFakePrinter printer;
  TDovraDevice device;
};

// Keeps the attributes the line hands to the driver: a pseudo-terminal stores speed, stop
// bits and flow control, but always reports 8 data bits without parity.
class TCapturingLine : public TSerialLine {
 public:
  // last_ is not owned: the termios it points to must outlive the line.
  explicit TCapturingLine(termios* last) : last_(last) {}

 protected:
  // Copies the attributes before the base call, so the test sees what was asked for even where the
  // pseudo-terminal stores something else.
  int SetAttributes(int fd, const termios& attributes) override {
    *last_ = attributes;
    return TSerialLine::SetAttributes(fd, attributes);
  }

 private:
  termios* last_;
};

int DataBitsOf(const termios& t) {
  // CSIZE masks the character-size bits, and anything other than CS5 to CS7 reads as 8.
  switch (t.c_cflag & CSIZE) {
    case CS5: return 5;
    case CS6: return 6;
    case CS7: return 7;
    default: return 8;
  }
}

char ParityOf(const termios& t) {
  // Without PARENB there is no parity. With CMSPAR the bit is fixed: PARODD set gives Mark, clear
  // gives Space. Otherwise PARODD picks odd or even.
  if (!(t.c_cflag & PARENB)) return 'N';
  const bool odd = t.c_cflag & PARODD;
  if (t.c_cflag & CMSPAR) return odd ? 'M' : 'S';
  return odd ? 'O' : 'E';
}

struct LineCase {
  int baud;
  int data;
  TDovraSerialParity parity;
  TDovraSerialStop stop;
  TDovraHandShake handShake;
  char parityLetter;
  int stopBits;
};

class SerialSettingsOnLineTest : public SerialDeviceTest,
                                 public ::testing::WithParamInterface<LineCase> {};

TEST_P(SerialSettingsOnLineTest, ReachTheLine) {
  const LineCase& c = GetParam();
  termios handed{};
  device.SetSerialLine(std::make_unique<TCapturingLine>(&handed));
  device.SetBaud(c.baud);
  device.SetData(c.data);
  device.SetParity(c.parity);
  device.SetStop(c.stop);
  device.SetHandShake(c.handShake);
  device.Ativar();  // RTS and DTR do not exist on a pseudo-terminal: that must not fail

  EXPECT_EQ(DataBitsOf(handed), c.data);
  EXPECT_EQ(ParityOf(handed), c.parityLetter);
  // Input parity checking (INPCK) must be on exactly when a parity is set.
  EXPECT_EQ(static_cast<bool>(handed.c_iflag & INPCK), c.parityLetter != 'N');

  // Speed, stop bits, flow control and raw mode are read back from the other end of the
  // pseudo-terminal, which does store them.
  const TLineSettings s = ReadLineSettings(printer.SlaveFd());
  EXPECT_EQ(s.speed, c.baud);
  EXPECT_EQ(s.stopBits, c.stopBits);
  EXPECT_EQ(s.rtsCts, c.handShake == hsRTS_CTS);
  EXPECT_EQ(s.xonXoff, c.handShake == hsXON_XOFF);
  EXPECT_TRUE(s.raw);
}

// 250000 and 4000000 are not classic rates. The 1.5-stop row expects 2 stop bits on the line.
// DTR/DSR expects neither RTS/CTS nor XON/XOFF there.
INSTANTIATE_TEST_SUITE_P(
    Settings, SerialSettingsOnLineTest,
    ::testing::Values(LineCase{9600, 8, pNone, s1, hsNenhum, 'N', 1},
                      LineCase{250000, 7, pMark, s2, hsRTS_CTS, 'M', 2},
                      LineCase{19200, 5, pSpace, s1eMeio, hsXON_XOFF, 'S', 2},
                      LineCase{115200, 6, pEven, s1, hsDTR_DSR, 'E', 1},
                      LineCase{4000000, 8, pOdd, s2, hsNenhum, 'O', 2}));

// Changes made while the line is open must reach it at once. After Desativar the line is closed,
// and a new baud must leave the pseudo-terminal at 38400.
TEST_F(SerialDeviceTest, ASettingChangedWhileOpenIsAppliedAtOnce) {
  device.Ativar();
  device.SetBaud(38400);
  device.SetStop(s2);
  EXPECT_EQ(ReadLineSettings(printer.SlaveFd()).speed, 38400);
  EXPECT_EQ(ReadLineSettings(printer.SlaveFd()).stopBits, 2);
  device.Desativar();
  EXPECT_FALSE(device.SerialLine().IsOpen());
  device.SetBaud(1200);  // a closed line is left alone
  EXPECT_EQ(ReadLineSettings(printer.SlaveFd()).speed, 38400);
}

TEST_F(SerialDeviceTest, OpeningAppliesTheTimeOutAndLogsWhatTheLineCannotDo) {
  TempFolder dir;
  device.SetArqLOG(dir.File("device.log"));
  device.SetTimeOut(7);
  device.SetStop(s1eMeio);
  device.SetHandShake(hsRTS_CTS);
  device.Ativar();
  // TimeOut 7 gives 7000 ms, so GetTimeOutMilissegundos reads TimeOut as seconds.
  EXPECT_EQ(device.GetTimeOutMilissegundos(), 7000);
  EXPECT_EQ(ReadLineSettings(printer.SlaveFd()).stopBits, 2);
  const std::string log = ReadFile(dir.File("device.log"));
  // Each log line must appear whole: a leading space before it and CRLF after it. The 1.5 stop
  // bits and RTS that the line cannot do are logged rather than raised.
  for (const std::string& line :
       {"  Serial.Connect(" + printer.Porta() + ")", std::string("ConfiguraSerial"),
        std::string("  Serial.Stop: 1,5 stop bits não existe nesta linha; usando 2"),
        std::string("  Serial.RTS"), std::string("  Serial.RTS não suportado por esta linha")})
    EXPECT_NE(log.find(" " + line + "\r\n"), std::string::npos) << line;
  device.Desativar();
  EXPECT_NE(ReadFile(dir.File("device.log")).find(" TryCloseSocket - Serial\r\n"),
            std::string::npos);
}

TEST_F(SerialDeviceTest, OpeningAndLimparDiscardOldInput) {
  // "stale" is already waiting before the line opens. Reading exactly 2 bytes and getting "ok"
  // shows that opening threw it away; the same check then covers Limpar with "noise".
  printer.Send("stale");
  ASSERT_TRUE(WaitForPendingInput(printer.SlaveFd(), 5));
  device.Ativar();
  printer.WhenEndsWith("?", "ok");
  device.EnviaString("?");
  EXPECT_EQ(device.LeString(2000, 2), "ok");

  printer.Send("noise");
  ASSERT_TRUE(WaitForPendingInput(printer.SlaveFd(), 5));
  device.Limpar();
  device.EnviaString("?");
  EXPECT_EQ(device.LeString(2000, 2), "ok");
}

TEST_F(SerialDeviceTest, ThreeReadModes) {
  device.Ativar();
  printer.WhenEndsWith("N", "ABCDEF");
  printer.WhenEndsWith("T", "12\r34");

  device.EnviaString("N");
  // Three ways to read: a byte count, whatever is pending (no count, no terminator), or up to a
  // terminator, which is left out of the result.
  EXPECT_EQ(device.LeString(2000, 4), "ABCD");
  EXPECT_EQ(device.LeString(2000), "EF");  // what is left, at once

  device.EnviaString("T");
  EXPECT_EQ(device.LeString(2000, 0, "\r"), "12");
  // Given both a count of 2 and the "\r" terminator, the read returns the 2 bytes "34".
  EXPECT_EQ(device.LeString(2000, 2, "\r"), "34");  // a count wins over the terminator

  // The printer saw only "NT", so reading never wrote anything to the line.
  EXPECT_EQ(printer.Received(), "NT");
}

struct TimeoutCase {
  int numBytes;
  std::string terminator;
};

// The answer comes 3000 ms late against a 150 ms wait. Each read mode must raise ESerialError in
// the timeout category, and its text must name the wait and the port.
TEST_F(SerialDeviceTest, EachReadModeTimesOutNamingThePortAndTheWait) {
  device.Ativar();
  printer.SetMode(TFakePrinter::Mode::kLate);
  printer.SetLateDelay(3000ms);
  printer.WhenEndsWith("Q", "ABCDEF");
  for (const TimeoutCase& c : {TimeoutCase{3, ""}, TimeoutCase{0, "\r"}, TimeoutCase{0, ""}}) {
    device.EnviaString("Q");
    try {
      device.LeString(150, c.numBytes, c.terminator);
      FAIL() << "a late answer must time out (" << c.numBytes << ")";
    } catch (const EDovraStreamError& e) {
      EXPECT_EQ(e.ClassName(), "ESerialError");
      EXPECT_EQ(e.Category(), ErrorCategory::kTimeout);
      EXPECT_EQ(std::string(e.what()), "Tempo esgotado após 150 ms lendo " + printer.Porta());
    }
  }
}

// Two bytes are waiting but three are asked for: the read times out, and the two bytes must still
// be there for the next read.
TEST_F(SerialDeviceTest, BytesBeforeATimeOutStayForTheNextRead) {
  device.Ativar();
  printer.WhenEndsWith("Q", "AB");
  device.EnviaString("Q");
  ASSERT_TRUE(WaitForPendingInput(printer.SlaveFd(), 2));
  EXPECT_THROW(device.LeString(100, 3), EDovraStreamError);
  EXPECT_EQ(device.LeString(100, 2), "AB");
}

TEST_F(SerialDeviceTest, TimeOutZeroMeansTheTimeOutSetting) {
  device.Ativar();
  printer.WhenEndsWith("Q", "x");
  device.EnviaString("Q");
  ASSERT_TRUE(WaitForPendingInput(printer.SlaveFd(), 1));
  EXPECT_EQ(device.LeString(0), "x");  // TimeOut (3) taken as milliseconds
  try {
    // Nothing more arrives, so this call waits the same 3 ms and its message says 3 ms.
    device.LeString(0);
    FAIL() << "nothing more arrives";
  } catch (const EDovraStreamError& e) {
    EXPECT_EQ(std::string(e.what()), "Tempo esgotado após 3 ms lendo " + printer.Porta());
  }
}

// In kHangUp mode the printer sends part of its answer and then drops the line. That must give a
// refused-or-unreachable error, not a short or empty result.
TEST_F(SerialDeviceTest, APeerThatHangsUpMidReadGivesAnErrorAtOnce) {
  device.Ativar();
  printer.SetMode(TFakePrinter::Mode::kHangUp);
  printer.WhenEndsWith("Q", "ABCD");
  device.EnviaString("Q");
  try {
    device.LeString(30000, 4);  // half the answer, then the line goes away
    FAIL() << "a hung-up line must not read as data";
  } catch (const EDovraStreamError& e) {
    EXPECT_EQ(e.Category(), ErrorCategory::kRefusedOrUnreachable) << e.what();
  }
}

// Closing and opening the line again (a printer controlled port by port) keeps what the other
// end has not read yet: every copy arrives, and closing waits for nothing on a quiet line.
TEST(SerialReopenTest, EveryCopyArrivesWhenTheLineIsOpenedForEach) {
  // posix_openpt, grantpt, unlockpt and ptsname make a new pseudo-terminal pair and give the path
  // of its far end, which the device opens as its port.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string slave = ::ptsname(master);
  // The other end keeps the line as a printer's driver would, and reads only at the end.
  const int held = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(held, 0);

  TDovraDevice device;
  device.SetPorta(slave);
  device.SetTimeOut(1);  // closing waits at most this long for the output to go out
  // Copies larger than what the other end's reader holds: the rest waits in the line's buffers.
  std::string all;
  const auto start = std::chrono::steady_clock::now();
  for (int copy = 1; copy <= 3; ++copy) {
    // Each copy is its number followed by 5000 dots.
    const std::string receipt = "copia " + std::to_string(copy) + std::string(5000, '.');
    all += receipt;
    device.Ativar();
    device.EnviaString(receipt);
    device.Desativar();
  }
  // Three open-write-close cycles must take under 10 seconds, although each close may wait up to
  // TimeOut for pending output.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

  std::string got;
  char buf[4096];
  // Reads from the master until every byte sent has arrived, a read returns 0 or an error, or 2
  // seconds pass with nothing new.
  for (pollfd p{master, POLLIN, 0}; got.size() < all.size() && ::poll(&p, 1, 2000) == 1;) {
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(got.size(), all.size());
  // Compared with EXPECT_TRUE after the size check, so a mismatch does not print two strings of
  // about 15000 bytes each.
  EXPECT_TRUE(got == all);
  ::close(held);
  ::close(master);
}

// A printer that answers after the read gave up: the next question must get its own answer,
// never the late one (which the purge before it waits for and drops).
TEST(LateAnswerTest, TheNextQuestionGetsItsOwnAnswer) {
  using T = TFakePrinter::Transport;
  // The same sequence runs over a pseudo-terminal and over TCP; SCOPED_TRACE labels any failure
  // with the transport.
  for (const T transport : {T::kPseudoTerminal, T::kTcp}) {
    SCOPED_TRACE(transport == T::kTcp ? "TCP" : "serial");
    TFakePrinter printer(transport);
    printer.SetMode(TFakePrinter::Mode::kLate);
    printer.SetLateDelay(300ms);
    printer.WhenEndsWith("Q1", "A1");
    printer.WhenEndsWith("Q2", "A2");
    TDovraDevice device;
    device.SetPorta(printer.Porta());
    device.Ativar();

    device.Limpar();
    device.EnviaString("Q1");
    // A 200 ms read against a 300 ms delay must time out. The Limpar after it has to take in the
    // late "A1", or the read of 2 bytes below would get it instead of "A2".
    EXPECT_THROW(device.LeString(200, 2), EDovraStreamError);
    device.Limpar();
    device.EnviaString("Q2");
    EXPECT_EQ(device.LeString(2000, 2), "A2");
    device.Desativar();
  }
}

// Records every status reason the device reports over one open, write, read, failed read and
// close.
TEST(SerialStatusTest, StatusCallbackSeesTheLinesLife) {
  std::vector<TSerialStatusReason> seen;
  TFakePrinter printer;
  TDovraDevice device;
  device.SetPorta(printer.Porta());
  device.SetOnStatus([&](TSerialStatusReason reason, const std::string&) { seen.push_back(reason); });
  printer.WhenEndsWith("Q", "R");
  device.Ativar();
  device.EnviaString("Q");
  device.LeString(2000, 1);
  // A 10 ms read with nothing sent times out, which must produce the Error status.
  EXPECT_THROW(device.LeString(10, 1), EDovraStreamError);
  device.Desativar();
  const auto saw = [&](TSerialStatusReason r) {
    return std::find(seen.begin(), seen.end(), r) != seen.end();
  };
  using R = TSerialStatusReason;
  for (R r : {R::Open, R::Configure, R::Purge, R::Write, R::Read, R::Error, R::Close})
    EXPECT_TRUE(saw(r)) << static_cast<int>(r);
  ASSERT_FALSE(seen.empty());
  // Open must come first and Close last, whatever happens in between.
  EXPECT_EQ(seen.front(), R::Open);
  EXPECT_EQ(seen.back(), R::Close);
}

TEST(SerialOpenTest, AMissingPortIsNotFoundAndStaysClosed) {
  TempFolder dir;
  // Missing ports in both Windows and Linux forms. Each must raise "not found", leave the device
  // inactive and its line closed, and keep the name as given.
  for (const std::string& porta : {std::string("COM200"), std::string("\\\\.\\COM200"),
                                   std::string("/dev/ttyUSB97"), std::string("/dev/pts/99999")}) {
    TDovraDevice device;
    device.SetArqLOG(dir.File("device.log"));
    device.SetPorta(porta);
    try {
      device.Ativar();
      FAIL() << porta << " does not exist";
    } catch (const EDovraDeviceException& e) {
      EXPECT_EQ(std::string(e.what()), "Porta " + porta + " não encontrada");
    }
    EXPECT_FALSE(device.Ativo());
    EXPECT_FALSE(device.SerialLine().IsOpen());
    EXPECT_EQ(device.Porta(), porta);
  }
  // The log records the exception class together with its message.
  EXPECT_NE(ReadFile(dir.File("device.log"))
                .find("EDovraDeviceException: Porta COM200 não encontrada"),
            std::string::npos);
}

TEST(SerialOpenTest, APathThatIsNotALineGivesTheLinesOwnText) {
  TempFolder dir;
  testing::WriteFile(dir.File("plain"), "");
  TDovraDevice device;
  // The path starts under /dev/pts but climbs back to the root and into the temp folder, so it
  // names the plain file. Opening it must raise with the line's own text.
  device.SetPorta("/dev/pts/../.." + dir.File("plain"));
  try {
    device.Ativar();
    FAIL() << "a plain file is no serial line";
  } catch (const EDovraDeviceException& e) {
    EXPECT_NE(std::string(e.what()).find("não é uma linha serial"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(device.Ativo());
}

// ---- writing with a scripted line -------------------------------------------------------

struct WriteCase {
  const char* what;
  // The byte count each successive write reports.
  std::deque<std::size_t> reported;  // bytes each write reports
  int sendBytesCount;
  std::vector<std::string> blocks;  // what the device handed the line, in order
  bool fails;
};

// Write tracing, "partial pieces continue" (pieces of 3, reports 2 then 3): "ABC" takes 2 bytes,
// the next piece restarts at C as "CDE", then "FG" is left. In the last case the single 1-byte
// write in the middle resets the count, so 20 attempts run before the error.
TEST(SerialWriteTest, PiecesPartialWritesAndTheFailCount) {
  const std::vector<std::string> tenTimesABC(10, "ABCDEFG");
  std::deque<std::size_t> nineZerosOneByteTenZeros(9, 0);
  nineZerosOneByteTenZeros.push_back(1);
  nineZerosOneByteTenZeros.insert(nineZerosOneByteTenZeros.end(), 10, 0);
  std::vector<std::string> resetThenTen(10, "ABCDEFG");
  resetThenTen.insert(resetThenTen.end(), 10, "BCDEFG");
  const std::vector<WriteCase> cases = {
      {"whole data in one piece", {}, 0, {"ABCDEFG"}, false},
      {"pieces of 3", {}, 3, {"ABC", "DEF", "G"}, false},
      {"partial writes continue", {2, 0, 5}, 0, {"ABCDEFG", "CDEFG", "CDEFG"}, false},
      {"partial pieces continue", {2, 3}, 3, {"ABC", "CDE", "FG"}, false},
      {"ten zero writes fail", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, tenTimesABC, true},
      {"a success resets the count", nineZerosOneByteTenZeros, 0, resetThenTen, true},
  };
  for (const WriteCase& c : cases) {
    TDovraDevice device;
    auto line = std::make_unique<TScriptedLine>(c.reported);
    TScriptedLine* view = line.get();
    device.SetSerialLine(std::move(line));
    device.SetPorta("COM1");
    device.SetSendBytesCount(c.sendBytesCount);
    device.SetSendBytesInterval(5);
    int pauses = 0;
    // Counts pauses instead of sleeping. The test expects one pause per write attempt, failed ones
    // included.
    device.SetSleepFunction([&](int) { ++pauses; });
    if (c.fails) {
      try {
        device.EnviaString("ABCDEFG");
        ADD_FAILURE() << c.what << ": must raise";
      } catch (const EDovraDeviceException& e) {
        EXPECT_STREQ(e.what(), "Erro ao enviar dados para a porta: COM1") << c.what;
      }
    } else {
      device.EnviaString("ABCDEFG");
      EXPECT_EQ(view->written, "ABCDEFG") << c.what;
    }
    EXPECT_EQ(view->blocks, c.blocks) << c.what;
    EXPECT_EQ(pauses, static_cast<int>(c.blocks.size())) << c.what;
  }
}

TEST_F(SerialDeviceTest, DataReachesThePrinterUnchanged) {
  device.Ativar();
  std::string all;
  // Every byte value from 0 to 255, sent in pieces of 100, must reach the printer unchanged.
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  device.SetSendBytesCount(100);
  device.EnviaString(all);
  ASSERT_TRUE(printer.WaitForReceived(all.size()));
  EXPECT_EQ(printer.Received(), all);
}

}  // namespace
}  // namespace dovra
