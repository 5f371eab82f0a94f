// The virtual printer's server with several hosts: none holds the others up, their receipts
// never mix, a silent one is let go, and every receipt of a crowd of hosts is printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <dovrapos/engine/DovraPosPrinter.h>
#include "tests/emulator/EmulatorTestSupport.h"

namespace dovra::emulator::test {
namespace {

using C = TCondition;

const std::string kCut("\x1d\x56\x00", 3);  // GS V 0, a full cut

TServerOptions EscPos(TConditions state = {}) {
  TServerOptions o;
  o.printer.modelo = ppEscPosEpson;
  o.printer.conditions = state;
  return o;
}

TEST(Server, AHostThatGoesQuietHoldsNoOtherUp) {
  TRunningServer server(EscPos({C::kSemPapel}));
  THostConnection quiet(server.Porta());
  ASSERT_TRUE(quiet.Connected());
  ASSERT_TRUE(quiet.Send("inicio do primeiro, "));
  ASSERT_FALSE(server.WaitForMessage("conexão de").empty());

  // Another host reads the status and prints a whole receipt meanwhile.
  TDovraPosPrinter printer;
  printer.SetModelo(ppEscPosEpson);
  printer.SetPorta(server.Porta());
  EXPECT_EQ(printer.LerStatusImpressora(1), TDovraPosStatusSet{stSemPapel});
  THostConnection other(server.Porta());
  ASSERT_TRUE(other.Send("segundo\n" + kCut));
  other.EndOfJob();
  EXPECT_EQ(server.WaitForTranscripts(1), std::vector<std::string>{"segundo\n[CORTE TOTAL]\n"});

  // The first host's receipt never took anything of the other's.
  ASSERT_TRUE(quiet.Send("fim\n"));
  quiet.EndOfJob();
  EXPECT_EQ(server.WaitForTranscripts(2),
            (std::vector<std::string>{"segundo\n[CORTE TOTAL]\n", "inicio do primeiro, fim\n"}));
}

TEST(Server, AHostThatNeverReadsItsAnswersHoldsNoOtherUp) {
  TRunningServer server(EscPos());
  // Identification queries by the megabyte (answers over three times their size), never read.
  std::string queries;
  while (queries.size() < 3 * 1024 * 1024) queries += "\x1d\x49\x42";
  THostConnection deaf(server.Porta());
  std::thread flood([&] { deaf.Send(queries); });
  EXPECT_FALSE(server.WaitForMessage("respostas descartadas").empty());

  // Its unread answers fill every buffer on the way; the printer goes on with the others.
  THostConnection other(server.Porta());
  ASSERT_TRUE(other.Send("impresso\n" + kCut));
  other.EndOfJob();
  EXPECT_EQ(server.WaitForTranscripts(1), std::vector<std::string>{"impresso\n[CORTE TOTAL]\n"});
  deaf.Abort();
  flood.join();
}

TEST(Server, ASilentHostIsLetGoAfterTheIdleTimeOutAndItsReceiptPrinted) {
  TServerOptions o = EscPos();
  o.idleSeconds = 1;
  TRunningServer server(o);
  THostConnection silent(server.Porta());
  ASSERT_TRUE(silent.Send("pela metade"));
  EXPECT_TRUE(silent.ClosedByPrinter(std::chrono::seconds(10)));
  EXPECT_EQ(server.WaitForTranscripts(1), std::vector<std::string>{"pela metade\n"});
  EXPECT_EQ(server.WaitForMessage("conexão encerrada por"),
            "conexão encerrada por inatividade (1 s)");
}

TEST(Server, EveryReceiptOfACrowdOfHostsIsPrinted) {
  TRunningServer server(EscPos());
  constexpr int kHosts = 200;
  std::vector<std::string> expected;
  for (int i = 0; i < kHosts; ++i) expected.push_back("cupom " + std::to_string(i) + "\n[CORTE TOTAL]\n");

  // All at once: each connects, sends its receipt and hangs up without waiting.
  std::vector<std::thread> hosts;
  std::vector<char> sent(kHosts, 0);
  for (int i = 0; i < kHosts; ++i) {
    hosts.emplace_back([&, i] {
      THostConnection host(server.Porta());
      sent[static_cast<std::size_t>(i)] = host.Send("cupom " + std::to_string(i) + "\n" + kCut);
    });
  }
  for (std::thread& t : hosts) t.join();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 1), kHosts);

  std::vector<std::string> printed = server.WaitForTranscripts(kHosts, std::chrono::seconds(30));
  std::sort(printed.begin(), printed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(printed, expected);
}

}  // namespace
}  // namespace dovra::emulator::test
