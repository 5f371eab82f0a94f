// The worker: order, retries with back-off, giving up, printer status, stopping.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include <dovrapos/service/PrintWorker.h>
#include <dovrapos/service/SqliteJobStore.h>
#include "tests/service/FakePrinterLink.h"
#include "tests/support/TempFolder.h"

namespace dovra::service {
namespace {

using namespace std::chrono_literals;
using test::FailAsUnreachable;
using test::TFakePrinterLink;
using test::TFakePrinterState;

class PrintWorker : public testing::TempFolderTest {
 protected:
  // The store and the printer are fixture members, built before any worker; the fake state is
  // shared with the test.
  PrintWorker()
      : fake(std::make_shared<TFakePrinterState>()),
        store(folder.File("fila.sqlite")),
        printer(std::make_unique<TFakePrinterLink>(fake)) {}

  // Each call makes a new worker and starts it; the policy decides how often and how fast it
  // retries.
  TPrintWorker& StartWorker(TRetryPolicy policy = Quick()) {
    worker = std::make_unique<TPrintWorker>(store, printer, policy, [](const std::string&) {});
    worker->Start();
    return *worker;
  }

  // 1000 tries with 5 to 20 ms pauses: transient failures never end a job, and retries cost the
  // tests little time.
  static TRetryPolicy Quick() {
    TRetryPolicy p;
    p.maxTries = 1000;
    p.firstWait = 5ms;
    p.longestWait = 20ms;
    return p;
  }

  // Polls the store every 2 ms until the job reaches the state or the limit passes; the job must
  // already exist.
  bool WaitForState(TJobId id, TJobState state, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (store.Find(id)->estado == state) return true;
      std::this_thread::sleep_for(2ms);
    }
    return false;
  }

  std::shared_ptr<TFakePrinterState> fake;
  TSqliteJobStore store;
  TSharedPrinter printer;
  std::unique_ptr<TPrintWorker> worker;
};

TEST_F(PrintWorker, PrintsQueuedJobsInOrderAndRecordsEach) {
  const TJobId a = store.Add("a", 1), b = store.Add("b", 2);
  StartWorker();
  const TJobId c = store.Add("c", 1);
  // Wake tells the running worker that c was added after it started.
  worker->Wake();
  ASSERT_TRUE(WaitForState(c, TJobState::Impresso));
  // Queue order, with b's two copies recorded as one entry.
  EXPECT_EQ(fake->Printed(), (std::vector<std::string>{"a", "b x2", "c"}));
  for (TJobId id : {a, b, c}) {
    EXPECT_EQ(store.Find(id)->estado, TJobState::Impresso);
    EXPECT_EQ(store.Find(id)->tentativas, 1);
  }
  EXPECT_EQ(store.WaitingCount(), 0);
}

TEST_F(PrintWorker, AnUnreachablePrinterHoldsEveryJobBackUntilItAnswersThenAllPrintInOrder) {
  std::mutex triedMutex;
  std::vector<std::string> tried;
  // The first 4 tries fail; the counter is changed under triedMutex because beforePrint runs on
  // the worker's thread.
  int failuresLeft = 4;
  fake->beforePrint = [&](const std::string& texto) {
    std::lock_guard lock(triedMutex);
    tried.push_back(texto);
    if (failuresLeft-- > 0) FailAsUnreachable(texto);
  };
  const TJobId a = store.Add("a", 1), b = store.Add("b", 1), c = store.Add("c", 1);
  StartWorker();
  ASSERT_TRUE(WaitForState(c, TJobState::Impresso));
  EXPECT_EQ(fake->Printed(), (std::vector<std::string>{"a", "b", "c"}));
  std::lock_guard lock(triedMutex);
  // a was tried 5 times before b was tried at all: a failing job holds the queue back rather than
  // being passed.
  EXPECT_EQ(tried, (std::vector<std::string>{"a", "a", "a", "a", "a", "b", "c"}));
  const TJob ja = *store.Find(a);
  // 4 failures plus the success make 5 tries, and success clears the last failure's message.
  EXPECT_EQ(ja.tentativas, 5);
  EXPECT_EQ(ja.mensagem, "");
  EXPECT_EQ(store.Find(b)->tentativas, 1);
}

TEST_F(PrintWorker, WhileRetryingTheJobShowsWhy) {
  fake->beforePrint = FailAsUnreachable;
  const TJobId a = store.Add("a", 1);
  TRetryPolicy slow = Quick();
  // 10 s pauses keep the worker inside its first pause for the rest of the test.
  slow.firstWait = slow.longestWait = 10s;
  StartWorker(slow);
  ASSERT_TRUE(fake->WaitFor([&] { return fake->attempts == 1; }));
  ASSERT_TRUE(WaitForState(a, TJobState::NaFila));
  std::this_thread::sleep_for(50ms);
  const TJob job = *store.Find(a);
  EXPECT_EQ(job.tentativas, 1);
  EXPECT_EQ(job.mensagem, "Porta TCP:falsa:9100 não acessível");
  // A new job does not cut the pause short nor jump the queue.
  store.Add("b", 1);
  worker->Wake();
  std::this_thread::sleep_for(100ms);
  // Still one attempt after Wake and 100 ms: the new job waits behind a, and the pause is not
  // shortened.
  EXPECT_EQ(fake->attempts, 1);
}

TEST_F(PrintWorker, GivesUpAfterTheLimitOrAtOnceForAFinalErrorAndGoesOn) {
  // An unreachable port is transient and retried; a logic_error is final and ends the job after
  // one try.
  fake->beforePrint = [](const std::string& texto) {
    if (texto == "sempre fora") FailAsUnreachable(texto);
    if (texto == "defeito") throw std::logic_error("defeito interno");
  };
  TRetryPolicy three = Quick();
  three.maxTries = 3;
  const TJobId off = store.Add("sempre fora", 1), bad = store.Add("defeito", 1),
               good = store.Add("bom", 1);
  StartWorker(three);
  ASSERT_TRUE(WaitForState(good, TJobState::Impresso));
  const TJob jo = *store.Find(off), jb = *store.Find(bad);
  EXPECT_EQ(jo.estado, TJobState::Erro);
  // 3 tries, the limit set above, then Erro with the last reason; the worker then goes on to
  // "bom".
  EXPECT_EQ(jo.tentativas, 3);
  EXPECT_EQ(jo.mensagem, "Porta TCP:falsa:9100 não acessível");
  EXPECT_EQ(jb.estado, TJobState::Erro);
  EXPECT_EQ(jb.tentativas, 1);
  EXPECT_EQ(jb.mensagem, "defeito interno");
  EXPECT_EQ(fake->Printed(), std::vector<std::string>{"bom"});
}

TEST_F(PrintWorker, APrinterOutOfPaperKeepsTheJobQueuedWithTheReason) {
  {
    std::lock_guard lock(fake->mutex);
    // The worker reads status before printing; out of paper counts as a try with no Print call, so
    // attempts stays 0.
    fake->status = {stSemPapel, stPoucoPapel};
  }
  const TJobId a = store.Add("a", 1);
  StartWorker();
  // Three status reads show the job being checked again and again while it stays queued.
  ASSERT_TRUE(fake->WaitFor([&] { return fake->statusReads >= 3; }));
  TJob job = *store.Find(a);
  EXPECT_EQ(job.estado, TJobState::NaFila);
  EXPECT_GE(job.tentativas, 1);
  EXPECT_EQ(job.mensagem, "Impressora Sem Papel");
  EXPECT_EQ(fake->attempts, 0);

  {
    std::lock_guard lock(fake->mutex);
    fake->status = {stPoucoPapel};  // low paper does not stop a receipt
  }
  ASSERT_TRUE(WaitForState(a, TJobState::Impresso));
  EXPECT_EQ(fake->Printed(), std::vector<std::string>{"a"});
}

TEST_F(PrintWorker, AFailedSendIsExplainedByTheStatusThePrinterReports) {
  std::atomic<bool> fail{true};
  // The first send sets an open cover and fails; the worker reads the status after the failure,
  // and the message puts the status first with the port error in parentheses.
  fake->beforePrint = [&](const std::string& texto) {
    if (fail) {
      std::lock_guard lock(fake->mutex);
      fake->status = {stTampaAberta};
      fail = false;
      FailAsUnreachable(texto);
    }
  };
  TRetryPolicy slow = Quick();
  slow.firstWait = slow.longestWait = 10s;
  const TJobId a = store.Add("a", 1);
  StartWorker(slow);
  // Two status reads: one before the failed send and one to explain it.
  ASSERT_TRUE(fake->WaitFor([&] { return fake->attempts == 1 && fake->statusReads >= 2; }));
  ASSERT_TRUE(WaitForState(a, TJobState::NaFila));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(store.Find(a)->mensagem,
            "Impressora com Tampa Aberta (Porta TCP:falsa:9100 não acessível)");
}

TEST_F(PrintWorker, StopLetsTheJobBeingPrintedFinishAndLeavesTheRestQueued) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  fake->beforePrint = [&](const std::string& texto) {
    if (texto == "longo") released.wait();
  };
  const TJobId a = store.Add("longo", 1), b = store.Add("depois", 1);
  StartWorker();
  ASSERT_TRUE(fake->WaitFor([&] { return fake->attempts == 1; }));
  // Current names the job inside Print.
  EXPECT_EQ(worker->Current(), a);

  std::atomic<bool> stopped{false};
  // Stop blocks until the current job ends, so it runs on its own thread.
  std::thread stopper([&] {
    worker->Stop();
    stopped = true;
  });
  std::this_thread::sleep_for(100ms);
  // Stop has not returned after 100 ms while "longo" is still printing.
  EXPECT_FALSE(stopped);
  release.set_value();
  stopper.join();
  EXPECT_EQ(store.Find(a)->estado, TJobState::Impresso);
  EXPECT_EQ(store.Find(b)->estado, TJobState::NaFila);
  EXPECT_EQ(fake->Printed(), std::vector<std::string>{"longo"});
  // After Stop, Current is empty: no job is being printed.
  EXPECT_FALSE(worker->Current());
}

TEST(Failures, TheErrorsCategoryDecidesWhetherTheJobIsTriedAgain) {
  const struct {
    ErrorCategory category;
    TFailureKind kind;
  } cases[] = {
      {ErrorCategory::kTimeout, TFailureKind::Transient},
      {ErrorCategory::kRefusedOrUnreachable, TFailureKind::Transient},
      {ErrorCategory::kNotAcceptingData, TFailureKind::Transient},
      {ErrorCategory::kOutOfPaper, TFailureKind::Transient},
      {ErrorCategory::kNotFound, TFailureKind::Transient},  // a USB printer switched off
      {ErrorCategory::kPermission, TFailureKind::Final},
      {ErrorCategory::kFatal, TFailureKind::Final},
  };
  for (const auto& c : cases) {
    // Each device error category maps to retry or give up; NameOf labels a failing case.
    EXPECT_EQ(ClassifyFailure(EDovraDeviceException("x", c.category)), c.kind) << NameOf(c.category);
  }
  // Any exception that is not a device error ends the job at once.
  EXPECT_EQ(ClassifyFailure(std::logic_error("x")), TFailureKind::Final);
  EXPECT_EQ(ClassifyFailure(*NotReady({stSemPapel})), TFailureKind::Transient);
  // With both out of paper and an open cover, the message names the cover.
  EXPECT_EQ(std::string(NotReady({stSemPapel, stTampaAberta})->what()), "Impressora com Tampa Aberta");
  EXPECT_EQ(NotReady({stSemPapel})->Category(), ErrorCategory::kOutOfPaper);
  // These statuses give no NotReady error, so the print goes ahead.
  EXPECT_FALSE(NotReady({stPoucoPapel, stGavetaAberta, stImprimindo, stErroLeitura, stNaoSerial}));
}

TEST(RetryPolicy, DoublesThePauseUpToTheLongest) {
  TRetryPolicy p;
  p.firstWait = 1000ms;
  p.longestWait = 30000ms;
  EXPECT_EQ(p.WaitAfter(1), 1000ms);
  EXPECT_EQ(p.WaitAfter(2), 2000ms);
  // The pause doubles per try: 1000 ms × 2⁴ is 16000 ms after the 5th; after the 6th, 32000 ms is
  // capped at 30000 ms, and after the 1000th it stays at 30000 ms.
  EXPECT_EQ(p.WaitAfter(5), 16000ms);
  EXPECT_EQ(p.WaitAfter(6), 30000ms);
  EXPECT_EQ(p.WaitAfter(1000), 30000ms);
}

}  // namespace
}  // namespace dovra::service
