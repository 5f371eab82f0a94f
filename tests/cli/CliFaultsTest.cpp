// dovrapos against printers and files that misbehave: nothing reported as printed that was not,
// nothing that hangs, nothing destroyed. The printers are pdv-impressora-virtual in its fault
// modes, loopback peers, FIFOs and a CUPS server that never answers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/RunProgram.h"
#include "tests/emulator/ChildProcess.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SilentServer.h"
#include "tests/support/TempFolder.h"

namespace dovra {
namespace {

using emulator::test::TChildProcess;
using testing::ProgramResult;
using testing::TempFolderTest;

const std::string kDovrapos = DOVRAPOS_PATH;
const std::string kEmulator = EMULATOR_PATH;

ProgramResult Dovrapos(const std::vector<std::string>& args, const std::string& input = "") {
  return testing::RunProgram(kDovrapos, args, input, std::chrono::seconds(30));
}

// A virtual printer of the model on a free loopback port or a pseudo-terminal, with the
// receipts written to `folder`; Porta() is what it announced.
class TVirtualPrinter {
 public:
  TVirtualPrinter(const std::string& modelo, const std::string& porta, const std::string& folder)
      : process_(kEmulator, {"--modelo", modelo, "--porta", porta, "--saida", folder}) {
    const std::optional<std::string> line = process_.ReadLine();
    if (line && line->starts_with("porta: ")) porta_ = line->substr(7);
  }
  ~TVirtualPrinter() {
    process_.Write("sair\n");
    process_.Wait();
  }
  const std::string& Porta() const { return porta_; }
  // Sends a command on its standard input and waits for its answer line.
  bool Command(const std::string& command, const std::string& answer) {
    process_.Write(command + "\n");
    return process_.WaitForLine(answer).has_value();
  }
  // How many receipts it reports within the wait.
  int ReceiptsWithin(std::chrono::milliseconds wait) {
    int count = 0;
    while (process_.WaitForLine("recibo ", wait)) ++count;
    return count;
  }

 private:
  TChildProcess process_;
  std::string porta_;
};

using DovraposFaults = TempFolderTest;

// A TCP printer that takes the start of a job and hangs up: the job is not reported as printed;
// the error names the port and how much the printer took.
TEST_F(DovraposFaults, APrinterThatHangsUpMidJobIsNotReportedAsPrinted) {
  TVirtualPrinter printer("ppTexto", "TCP:127.0.0.1:0", folder.Path().string());
  ASSERT_FALSE(printer.Porta().empty());
  ASSERT_TRUE(printer.Command("modo desligar", "modo: desligar"));
  const ProgramResult r = Dovrapos(
      {"imprimir", "--modelo", "ppTexto", "--porta", printer.Porta()}, std::string(2 << 20, 'x'));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("(a impressora em " + printer.Porta() + " recebeu "), std::string::npos)
      << r.err;
}

// The port opened and closed for each copy on a serial line: every copy arrives.
TEST_F(DovraposFaults, EveryCopyArrivesWhenTheSerialLineIsOpenedForEach) {
  TVirtualPrinter printer("ppEscPosEpson", "pty", folder.Path().string());
  ASSERT_TRUE(printer.Porta().starts_with("/dev/pts/")) << printer.Porta();
  for (int run = 0; run < 3; ++run) {
    const ProgramResult r =
        Dovrapos({"imprimir", "--modelo", "ppEscPosEpson", "--porta", printer.Porta(),
                  "--controle-porta", "1", "--copias", "3", "--linhas-pular", "0"},
                 "<n>Cupom</n>\n" + std::string(3000, '.') + "\n</corte_parcial>");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(printer.ReceiptsWithin(std::chrono::seconds(2)), 3) << "execução " << run;
  }
}

// A printer that answers each question 700 ms late, past the 500 ms the status reading waits:
// no late answer is ever decoded as the answer to the next question.
TEST_F(DovraposFaults, ALateAnswerIsNeverTakenForTheNextOne) {
  TVirtualPrinter printer("ppEscPosEpson", "TCP:127.0.0.1:0", folder.Path().string());
  ASSERT_FALSE(printer.Porta().empty());
  ASSERT_TRUE(printer.Command("modo atrasado 700", "modo: atrasado 700 ms"));
  for (int run = 0; run < 2; ++run) {
    const ProgramResult r = Dovrapos({"status", "--modelo", "ppEscPosEpson", "--porta",
                                      printer.Porta(), "--tentativas", "3"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "stErroLeitura, \n") << "execução " << run;
  }
}

// A log that is a FIFO nobody reads, and a pause of 2147483647 ms between pieces from the
// serial parameters: the print still ends, and soon.
TEST_F(DovraposFaults, NeitherTheLogNorThePauseCanHoldAPrintUp) {
  const std::string fifo = folder.File("pdv.log");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string out = folder.File("cupom.prn");
  const auto start = std::chrono::steady_clock::now();
  const ProgramResult r =
      Dovrapos({"imprimir", "--modelo", "ppTexto", "--porta", "FILE:" + out, "--log", fifo,
                "--serial", "SENDBYTESINTERVAL=2147483647"},
               "cupom");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  EXPECT_NE(testing::ReadFile(out).find("cupom"), std::string::npos);
}

// Hook ports are for programs that bind the hooks: dovrapos refuses them as a usage error that
// says which ports it can use, instead of printing nowhere and reporting success.
TEST(DovraposHookPorts, AreRefusedWithTheUsablePorts) {
  for (const std::string porta : {"USB", "DLL", "U", "L", "SB", "usb001"}) {
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"imprimir"}, {"status"}, {"info"}}) {
      std::vector<std::string> args = command;
      args.insert(args.end(), {"--modelo", "ppEscPosEpson", "--porta", porta});
      const ProgramResult r = Dovrapos(args, "cupom");
      EXPECT_EQ(r.status, 2) << porta << " " << command[0];
      EXPECT_EQ(r.out, "") << porta << " " << command[0];
      EXPECT_NE(r.err.find("dovrapos: a porta \"" + porta + "\" é de hooks"), std::string::npos)
          << r.err;
      EXPECT_NE(r.err.find("/dev/usb/lp0"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("TCP:endereço[:porta]"), std::string::npos) << r.err;
    }
  }
  // traduzir touches no port: the port named does not matter to it.
  EXPECT_EQ(Dovrapos({"traduzir", "--modelo", "ppTexto", "--porta", "USB"}, "x").status, 0);
}

// A CUPS server that takes the connection and never answers: printing to one of its queues
// says that the print server does not answer, not that the printer does not exist.
TEST(DovraposSpoolerFaults, AServerThatDoesNotAnswerIsNamed) {
  testing::TSilentServer server;
  ProgramResult r;
  {
    const testing::TScopedEnv cups("CUPS_SERVER", "127.0.0.1:" + server.Port());
    r = Dovrapos({"imprimir", "--modelo", "ppTexto", "--porta", "RAW:Caixa"}, "cupom");
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "dovrapos: Impressora Caixa: o servidor de impressão 127.0.0.1:" +
                       server.Port() + " não responde\n");
}

}  // namespace
}  // namespace dovra
