// The diagnosis with the real parts: fake sysfs and proc folders for the USB printer driver,
// pseudo-terminals held by other programs, the virtual printer (answering, out of paper, on a
// pty and on TCP), closed TCP ports, a private cupsd with raw, driver and stopped queues.
#include <dovrapos/diagnosis/Diagnosis.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include <dovrapos/device/PrintSpooler.h>
#include <dovrapos/engine/DovraPosPrinter.h>
#include "tests/emulator/ChildProcess.h"
#include "tests/support/CupsTestServer.h"
#include "tests/support/TempFolder.h"

// Declared so posix_spawnp below can hand the child this process's environment.
extern char** environ;

namespace dovra::diagnosis {
namespace {

using dovra::testing::TempFolder;
using dovra::testing::WriteFile;
using emulator::test::TChildProcess;

// A fresh printer for every call, so no state from one diagnosis reaches the next; the roots
// redirect the device's system lookups to the fake folders.
std::vector<TCheck> Diagnosed(const std::string& porta, TDovraPosPrinterModelo modelo,
                              const TSystemRoots& roots = {}) {
  TDovraPosPrinter printer;
  printer.Device().SetSystemRoots(roots);
  printer.SetModelo(modelo);
  printer.SetPorta(porta);
  return Diagnose(printer);
}

// Joins every check's Line() on its own line; used only in failure messages, so a failed
// expectation prints the whole diagnosis.
std::string Lines(const std::vector<TCheck>& checks) {
  std::string text;
  for (const TCheck& c : checks) text += c.Line() + "\n";
  return text;
}

// The check whose name starts with `what`; fails the test when there is none.
TCheck CheckOf(const std::vector<TCheck>& checks, const std::string& what) {
  // rfind with position 0 only matches at the start, making this a prefix test: "porta" matches
  // "porta /dev/usb/lp0". The first matching check is returned.
  for (const TCheck& c : checks)
    if (c.what.rfind(what, 0) == 0) return c;
  ADD_FAILURE() << "no check \"" << what << "\" in\n" << Lines(checks);
  // A default check is returned after the failure is recorded so the caller's expectations can
  // still run.
  return {};
}

bool AllOk(const std::vector<TCheck>& checks) {
  for (const TCheck& c : checks)
    if (!c.ok) return false;
  // An empty list is not all ok, so a diagnosis that produced no checks cannot pass.
  return !checks.empty();
}

// A pseudo-terminal whose slave side stands for a serial printer port.
struct TPty {
  TPty() {
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
    // The slave's terminal path is what the tests pass as the port name.
    path = ::ttyname(slave);
  }
  ~TPty() {
    ::close(master);
    ::close(slave);
  }
  // Both ends stay open for the object's lifetime; with nothing reading the master, whatever is
  // sent to the slave is never answered.
  int master = -1, slave = -1;
  std::string path;
};

// The virtual printer on a port of its own ("pty" or "TCP:127.0.0.1:0"); Porta() is where.
struct TVirtualPrinter {
  explicit TVirtualPrinter(const std::string& porta)
      : process(EMULATOR_PATH, {"--modelo", "ppEscPosEpson", "--porta", porta}) {
    // The emulator prints its port on a line starting with "porta: "; substr(7) drops that
    // seven-character prefix, e.g. "porta: /dev/pts/5" gives "/dev/pts/5". With no such line,
    // where stays empty, which the tests assert against.
    const std::optional<std::string> line = process.WaitForLine("porta: ");
    if (line) where = line->substr(7);
  }
  TChildProcess process;
  std::string where;
};

TEST(Diagnosis, AMissingUsbPrinterTellsWhetherTheDriverIsLoadedOrThePrinterIsOff) {
  TempFolder root;
  const TSystemRoots roots{root.File("dev"), root.File("sys"), root.File("proc")};
  // The proc folder exists but has no modules file yet, so the first case reads as the module not
  // loaded.
  std::filesystem::create_directories(roots.proc);
  const std::string porta = "/dev/usb/lp0";
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"no usblp module", [] {}, "sudo modprobe usblp"},
      {"usblp in /proc/modules, no printer",
       [&] { WriteFile(roots.proc + "/modules", "usbcore 1 0 - Live 0x0\nusblp 28672 0 - Live 0x0\n"); },
       "nenhuma impressora USB conectada"},
      {"another printer present",
       [&] {
         std::filesystem::create_directories(roots.dev + "/usb");
         WriteFile(roots.dev + "/usb/lp1", "");
       },
       "/usb/lp1"},
  };
  // The cases share one folder and each arrange adds to what the previous left, so their order
  // matters: no module, then the module listed, then another printer present.
  for (const Case& c : cases) {
    c.arrange();
    const std::vector<TCheck> checks = Diagnosed(porta, ppEscPosEpson, roots);
    // The check name carries the port mapped under the fake dev root, not the plain /dev path.
    const TCheck port = CheckOf(checks, "porta " + roots.dev + "/usb/lp0");
    EXPECT_FALSE(port.ok) << c.what;
    EXPECT_NE(port.problem.find(c.expected), std::string::npos) << c.what << ": " << port.problem;
    // A missing USB printer ends the diagnosis, so the port check is the only one.
    EXPECT_EQ(checks.size(), 1u) << c.what << ": nothing else is checked\n" << Lines(checks);
  }
  // The stable name of the package's udev rule is a USB printer too.
  const TCheck alias = CheckOf(Diagnosed("/dev/impressora-pdv", ppEscPosEpson, roots), "porta");
  // Runs after the loop, so lp1 is still present and is listed as the USB printer that is there.
  EXPECT_NE(alias.problem.find("impressoras USB presentes: " + roots.dev + "/usb/lp1"),
            std::string::npos)
      << alias.problem;
}

// The maker a USB printer reports (its IEEE 1284 device ID in sysfs) names the model to choose.
TEST(Diagnosis, TheModelMustAgreeWithTheUsbPrintersMaker) {
  TempFolder root;
  const TSystemRoots roots{root.File("dev"), root.File("sys"), root.File("proc")};
  std::filesystem::create_directories(roots.sys + "/class/usbmisc/lp0/device");
  // Only the sysfs device ID is written; the check name below is built from its maker and model.
  WriteFile(roots.sys + "/class/usbmisc/lp0/device/ieee1284_id", "MFG:EPSON;CMD:ESCPOS;MDL:TM-T20;");
  const std::string what = "modelo ppEscBematech para a impressora EPSON TM-T20";
  const TCheck mismatch = CheckOf(Diagnosed("/dev/usb/lp0", ppEscBematech, roots), what);
  EXPECT_FALSE(mismatch.ok);
  EXPECT_NE(mismatch.problem.find("o fabricante indica o modelo ppEscPosEpson"), std::string::npos)
      << mismatch.problem;
  // With the model the maker points to, the same check passes.
  EXPECT_TRUE(CheckOf(Diagnosed("/dev/usb/lp0", ppEscPosEpson, roots),
                      "modelo ppEscPosEpson para a impressora EPSON TM-T20")
                  .ok);
}

TEST(Diagnosis, APortHeldByAnotherProgramNamesIt) {
  TPty pty;
  // `sleep` holds the port, as another program would.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child gets the slave as its descriptor 3, so it holds the pty open while it sleeps.
  posix_spawn_file_actions_adddup2(&actions, pty.slave, 3);
  char sleepName[] = "sleep";
  char seconds[] = "30";
  char* argv[] = {sleepName, seconds, nullptr};
  pid_t pid = -1;
  ASSERT_EQ(::posix_spawnp(&pid, "sleep", &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  // The child has the port once it runs sleep.
  std::vector<TCheck> checks;
  // Polls up to 100 times, 20 ms apart, because the port only shows as held once the child has
  // exec'd sleep.
  for (int i = 0; i < 100; ++i) {
    checks = Diagnosed(pty.path, ppTexto);
    if (!CheckOf(checks, pty.path + " livre").ok) break;
    ::usleep(20000);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  // The problem names the holding program and its PID, e.g. "sleep (PID 4321)".
  const TCheck free = CheckOf(checks, pty.path + " livre");
  EXPECT_FALSE(free.ok);
  EXPECT_NE(free.problem.find("sleep (PID " + std::to_string(pid) + ")"), std::string::npos)
      << free.problem;
}

TEST(Diagnosis, ThePrinterMustAnswerAStatusQueryWithNothingThatStopsPrinting) {
  {
    // Port exists and is free, but nothing answers, so only the status check fails, and its hint
    // mentions 9600 baud.
    TPty silent;  // nobody answers on the other side
    const std::vector<TCheck> checks = Diagnosed(silent.path, ppEscPosEpson);
    EXPECT_TRUE(CheckOf(checks, "porta " + silent.path).ok);
    EXPECT_TRUE(CheckOf(checks, silent.path + " livre").ok) << Lines(checks);
    const TCheck status = CheckOf(checks, "resposta da impressora");
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.problem.find("não respondeu"), std::string::npos) << status.problem;
    EXPECT_NE(status.problem.find("9600 baud"), std::string::npos) << status.problem;
  }

  TVirtualPrinter pty("pty");
  ASSERT_FALSE(pty.where.empty()) << pty.process.Pending();
  // Diagnosed runs a second time only to build the failure message.
  EXPECT_TRUE(AllOk(Diagnosed(pty.where, ppEscPosEpson))) << Lines(Diagnosed(pty.where, ppEscPosEpson));

  // Port 0 lets the system pick a free TCP port; where holds the one the emulator reports.
  TVirtualPrinter tcp("TCP:127.0.0.1:0");
  ASSERT_FALSE(tcp.where.empty()) << tcp.process.Pending();
  std::vector<TCheck> checks = Diagnosed(tcp.where, ppEscPosEpson);
  EXPECT_TRUE(AllOk(checks)) << Lines(checks);
  EXPECT_TRUE(CheckOf(checks, "conexão com " + tcp.where).ok);

  // Sets the emulator's paper-out and cover-open state through its input, then waits for its
  // "estado" line so the state is in effect before diagnosing.
  tcp.process.Write("estado sem-papel,tampa-aberta\n");
  tcp.process.WaitForLine("estado");
  checks = Diagnosed(tcp.where, ppEscPosEpson);
  const TCheck status = CheckOf(checks, "resposta da impressora");
  EXPECT_FALSE(status.ok);
  EXPECT_NE(status.problem.find("sem papel"), std::string::npos) << status.problem;
  EXPECT_NE(status.problem.find("tampa aberta"), std::string::npos) << status.problem;
}

TEST(Diagnosis, AClosedTcpPortOrAMissingFolderStopsTheChecksThere) {
  int port = 0;
  {
    // Destroyed at the end of the block, so the port number was just in use and now has nobody
    // listening.
    TVirtualPrinter gone("TCP:127.0.0.1:0");
    // The port number follows the last colon of the reported address.
    port = std::stoi(gone.where.substr(gone.where.rfind(':') + 1));
  }
  const std::string porta = "TCP:127.0.0.1:" + std::to_string(port);
  std::vector<TCheck> checks = Diagnosed(porta, ppEscPosEpson);
  // A refused connection ends the diagnosis with that single check.
  ASSERT_EQ(checks.size(), 1u) << Lines(checks);
  EXPECT_FALSE(checks[0].ok);
  EXPECT_NE(checks[0].problem.find("confira se a impressora está ligada"), std::string::npos)
      << checks[0].problem;

  TempFolder dir;
  // A file port in a missing folder fails at the first check; the same file name in an existing
  // folder passes everything.
  checks = Diagnosed("FILE:" + dir.File("sem-pasta/cupom.txt"), ppTexto);
  ASSERT_EQ(checks.size(), 1u) << Lines(checks);
  EXPECT_NE(checks[0].problem.find("não existe"), std::string::npos) << checks[0].problem;
  EXPECT_TRUE(AllOk(Diagnosed("FILE:" + dir.File("cupom.txt"), ppTexto)));
}

// A minimal PPD with a text/plain filter, giving a queue with a driver instead of a raw one; its
// NickName is what the raw check quotes.
constexpr const char* kDriverPpd =
    "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
    "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"TESTE.PPD\"\n"
    "*Manufacturer: \"Teste\"\n*Product: \"(Teste)\"\n*ModelName: \"Teste Driver\"\n"
    "*ShortNickName: \"Teste Driver\"\n*NickName: \"Teste Driver\"\n"
    "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
    "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
    "*cupsFilter: \"text/plain 0 -\"\n"
    "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n"
    "*PageSize A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
    "*DefaultImageableArea: A4\n*ImageableArea A4: \"0 0 595 842\"\n"
    "*DefaultPaperDimension: A4\n*PaperDimension A4: \"595 842\"\n";

TEST(Diagnosis, ACupsQueueMustExistBeRawAndTakeJobs) {
  dovra::testing::TCupsTestServer server;
  std::string why;
  // Without a private cupsd the test is skipped, not failed.
  if (!server.Start(why)) GTEST_SKIP() << "cupsd não pôde ser iniciado: " << why;
  TempFolder dir;
  WriteFile(dir.File("teste.ppd"), kDriverPpd);
  ASSERT_TRUE(server.AddRawQueue("Caixa")) << server.LastToolOutput();
  ASSERT_TRUE(server.AddPpdQueue("Driver", dir.File("teste.ppd"))) << server.LastToolOutput();
  ASSERT_TRUE(server.AddRawQueue("Parada")) << server.LastToolOutput();
  // The reason given when disabling is what the stopped-queue problem must repeat.
  ASSERT_TRUE(server.Disable("Parada", "papel atolado")) << server.LastToolOutput();

  std::vector<TCheck> checks = Diagnosed("RAW:Caixa", ppEscPosEpson);
  EXPECT_TRUE(AllOk(checks)) << Lines(checks);
  // Three checks for a raw queue: it is not asked for status.
  EXPECT_EQ(checks.size(), 3u) << Lines(checks);  // the queue answers no status query

  const TCheck raw = CheckOf(Diagnosed("RAW:Driver", ppEscPosEpson), "fila Driver raw");
  EXPECT_FALSE(raw.ok);
  EXPECT_NE(raw.problem.find("\"Teste Driver\""), std::string::npos) << raw.problem;
  // The suggested fix creates a separate raw queue named after the driver queue with "-raw"
  // appended.
  EXPECT_NE(raw.problem.find("sudo lpadmin -p Driver-raw -E -v capture:"), std::string::npos)
      << raw.problem;

  const TCheck stopped = CheckOf(Diagnosed("RAW:Parada", ppEscPosEpson), "fila Parada imprimindo");
  EXPECT_FALSE(stopped.ok);
  EXPECT_NE(stopped.problem.find("papel atolado"), std::string::npos) << stopped.problem;
  EXPECT_NE(stopped.problem.find("sudo cupsenable Parada"), std::string::npos) << stopped.problem;

  const TCheck missing = CheckOf(Diagnosed("RAW:Cozinha", ppEscPosEpson), "fila do CUPS");
  EXPECT_FALSE(missing.ok);
  // A missing queue lists the existing ones, here in the order they were added.
  EXPECT_NE(missing.problem.find("filas do CUPS: Caixa, Driver, Parada"), std::string::npos)
      << missing.problem;
}

}  // namespace
}  // namespace dovra::diagnosis
