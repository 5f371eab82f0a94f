// dovrapos servir as a program with the virtual printer: nothing lost when the printer or the
// service goes away, nothing printed twice, everything in order.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <regex>

#include "tests/support/RunProgram.h"
#include "tests/service/ServiceRig.h"
#include "tests/support/TempFolder.h"

namespace dovra::service {
namespace {

using namespace std::chrono_literals;
using test::TServiceRig;

std::string Pedido(int n) { return "<n>PEDIDO " + std::to_string(n) + "</n>\n</corte_total>"; }

class ServiceProgram : public testing::TempFolderTest {
 protected:
  ServiceProgram() : rig(folder.Path(), EMULATOR_PATH, DOVRAPOS_PATH) {}

  // The order numbers printed, receipt after receipt.
  std::vector<int> PrintedOrders() const {
    std::vector<int> orders;
    static const std::regex marker("PEDIDO ([0-9]+)");
    for (const std::string& text : rig.Transcripts()) {
      for (auto it = std::sregex_iterator(text.begin(), text.end(), marker); it != std::sregex_iterator(); ++it) {
        orders.push_back(std::stoi((*it)[1]));
      }
    }
    return orders;
  }

  // The printer writes a receipt when it has read it, a moment after the service saw the port
  // take the bytes: waits (bounded) until the receipts printed are `expected`.
  std::vector<int> WaitForOrders(const std::vector<int>& expected) const {
    std::vector<int> orders = PrintedOrders();
    for (int i = 0; i < 500 && orders.size() < expected.size(); ++i) {
      std::this_thread::sleep_for(10ms);
      orders = PrintedOrders();
    }
    return orders;
  }

  std::vector<long long> Post(int first, int last) {
    test::THttpClient client = rig.Client();
    std::vector<long long> ids;
    for (int n = first; n <= last; ++n) {
      const long long id = client.Print(Pedido(n));
      EXPECT_GT(id, 0) << rig.ServiceLog();
      ids.push_back(id);
    }
    return ids;
  }

  // The job's try count and message once it failed at least once. It stays queued, waiting
  // for its next try or already in it.
  std::pair<int, std::string> FirstFailure(long long id) {
    test::THttpClient client = rig.Client();
    for (int i = 0; i < 1000; ++i) {
      const test::TReply r = client.Get("/v1/impressoes/" + std::to_string(id));
      const TJson* tries = r.body.Find("tentativas");
      if (tries && tries->Number() >= 1) {
        const std::string estado = r.body.Find("estado")->String();
        EXPECT_TRUE(estado == "na_fila" || estado == "imprimindo") << estado;
        return {static_cast<int>(tries->Number()), r.body.Find("mensagem")->String()};
      }
      std::this_thread::sleep_for(10ms);
    }
    return {0, ""};
  }

  TServiceRig rig;
};

TEST_F(ServiceProgram, JobsPostedWhileThePrinterIsOffAreAllPrintedOnceInOrderWhenItReturns) {
  rig.StartPrinter();
  rig.StartService();
  rig.StopPrinter();
  const std::vector<long long> ids = Post(1, 5);
  const auto [tries, mensagem] = FirstFailure(ids[0]);
  EXPECT_GE(tries, 1);
  EXPECT_NE(mensagem.find(rig.Porta().substr(4)), std::string::npos) << mensagem;
  EXPECT_EQ(rig.Client().State(ids[4]), "na_fila");

  rig.StartPrinter();
  ASSERT_TRUE(rig.WaitForAll(ids, "impresso")) << rig.ServiceLog();
  EXPECT_EQ(WaitForOrders({1, 2, 3, 4, 5}), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(ServiceProgram, KilledWithJobsQueuedItPrintsTheRestAfterARestartAndNothingTwice) {
  rig.StartPrinter();
  rig.StartService();
  const std::vector<long long> first = Post(1, 1);
  ASSERT_TRUE(rig.WaitForAll(first, "impresso")) << rig.ServiceLog();

  rig.StopPrinter();
  const std::vector<long long> queued = Post(2, 6);
  FirstFailure(queued[0]);
  rig.Service().Signal(SIGKILL);
  ASSERT_EQ(rig.Service().Wait(), 128 + SIGKILL);

  rig.StartPrinter();
  rig.StartService();
  ASSERT_TRUE(rig.WaitForAll(queued, "impresso")) << rig.ServiceLog();
  EXPECT_EQ(rig.Client().State(first[0]), "impresso");
  EXPECT_EQ(WaitForOrders({1, 2, 3, 4, 5, 6}), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  // The same token after the restart; the queue file is the user's alone.
  struct stat st {};
  ASSERT_EQ(::stat(rig.Path("dados/fila.sqlite").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(ServiceProgram, APrinterOutOfPaperKeepsJobsQueuedWithTheReason) {
  rig.StartPrinter({"--estado", "sem-papel"});
  rig.StartService();
  const std::vector<long long> ids = Post(1, 2);
  const auto [tries, mensagem] = FirstFailure(ids[0]);
  EXPECT_GE(tries, 1);
  EXPECT_EQ(mensagem, "Impressora Sem Papel");
  test::THttpClient client = rig.Client();
  const test::TReply status = client.Get("/v1/status");
  EXPECT_EQ(status.body.Find("texto")->String(), "stSemPapel, ");
  const test::TReply second = client.Get("/v1/impressoes/" + std::to_string(ids[1]));
  EXPECT_EQ(second.body.Find("estado")->String(), "na_fila");
  EXPECT_EQ(second.body.Find("tentativas")->Number(), 0);
  EXPECT_TRUE(PrintedOrders().empty());

  ASSERT_TRUE(rig.PrinterCommand("estado ok", "estado: ok"));
  ASSERT_TRUE(rig.WaitForAll(ids, "impresso")) << rig.ServiceLog();
  EXPECT_EQ(WaitForOrders({1, 2}), (std::vector<int>{1, 2}));
}

TEST_F(ServiceProgram, SigtermLetsTheJobBeingPrintedFinishThenStops) {
  // Each status query answered after 300 ms: the job stays "imprimindo" for over a second.
  rig.StartPrinter({"--estado", "ok"});
  ASSERT_TRUE(rig.PrinterCommand("modo atrasado 300", "modo: atrasado"));
  rig.StartService();
  const std::vector<long long> ids = Post(1, 2);
  test::THttpClient client = rig.Client();
  for (int i = 0; i < 500 && client.State(ids[0]) != "imprimindo"; ++i) std::this_thread::sleep_for(5ms);
  ASSERT_EQ(client.State(ids[0]), "imprimindo");
  rig.Service().Signal(SIGTERM);
  EXPECT_EQ(rig.Service().Wait(20s), 0) << rig.ServiceLog();
  EXPECT_EQ(WaitForOrders({1}), std::vector<int>{1});
  EXPECT_NE(rig.ServiceLog().find("encerrado"), std::string::npos);

  // The job that was not started is still queued: the next start prints it, and only it.
  ASSERT_TRUE(rig.PrinterCommand("modo normal", "modo: normal"));
  rig.StartService();
  ASSERT_TRUE(rig.WaitForAll(ids, "impresso")) << rig.ServiceLog();
  EXPECT_EQ(WaitForOrders({1, 2}), (std::vector<int>{1, 2}));
}

TEST_F(ServiceProgram, RefusesToStartWithoutSettingsOrBesideAnotherService) {
  const testing::ProgramResult missing = testing::RunProgram(
      DOVRAPOS_PATH, {"servir", "--config", folder.File("nada.ini"), "--dados", folder.File("d")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "dovrapos servir: Arquivo de configuração não encontrado: " +
                             folder.File("nada.ini") + "\n");
  const testing::ProgramResult usage = testing::RunProgram(DOVRAPOS_PATH, {"servir", "--porta", "x"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("Uso: dovrapos servir"), std::string::npos);

  rig.StartPrinter();
  rig.StartService();
  test::TProgram second(DOVRAPOS_PATH,
                        {"servir", "--endereco", "127.0.0.1:0", "--config", rig.Path("Pdv.ini"),
                         "--dados", rig.Path("dados")},
                        rig.Path("second.out"), rig.Path("second.err"));
  EXPECT_EQ(second.Wait(), 1);
  EXPECT_NE(testing::ReadFile(rig.Path("second.err")).find("já usa a fila"), std::string::npos);
}

}  // namespace
}  // namespace dovra::service
