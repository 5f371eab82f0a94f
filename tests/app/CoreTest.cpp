// The configurator's application layer without Qt: the job runner's threads and order, the
// spooler answers the user interface thread may wait for (none), and the printer-list refresh.
// The test's own thread plays the user interface thread; what is handed to it waits in a queue
// until the test runs it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/core/Configurator.h"
#include "app/core/JobRunner.h"
#include "app/core/SpoolerCache.h"
#include <dovrapos/device/PrintSpooler.h>

namespace dovra::testing {
namespace {

using namespace std::chrono_literals;

// Queues functions posted from any thread until the test thread runs them, so everything handed to
// the user interface side runs on the test's own thread. It runs only when the test calls RunUntil
// or RunPending.
class TUiQueue {
 public:
  // The returned callable captures this, so the queue must outlive whoever holds it. In
  // ConfiguratorTest, ui_ is declared before core_ and is therefore destroyed after it.
  TPostToUi Post() {
    return [this](std::function<void()> f) {
      const std::lock_guard lock(mutex_);
      queue_.push_back(std::move(f));
      // The push and the notify both happen under the lock, so a RunUntil checking its wait
      // predicate cannot miss a function posted between its check and its sleep.
      changed_.notify_all();
    };
  }

  // Runs what arrives until `done()` holds; false when that takes more than 10 s.
  bool RunUntil(const std::function<bool()>& done) {
    // The deadline is fixed once, so the 10 s bounds the whole run rather than each wait. A done()
    // that never becomes true makes the test fail instead of hang.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // done() is read on the test thread without the lock, before the first wait and after each
    // function runs. It may therefore look at state that only the posted functions change.
    while (!done()) {
      std::function<void()> next;
      {
        std::unique_lock lock(mutex_);
        // With a predicate, wait_until returns false only if the queue is still empty at the
        // deadline. A function already queued is taken even when the deadline has passed.
        if (!changed_.wait_until(lock, deadline, [this] { return !queue_.empty(); })) return false;
        next = std::move(queue_.front());
        queue_.pop_front();
      }
      next();
    }
    return true;
  }

  // Runs what has arrived so far.
  void RunPending() {
    // Drains until the queue is empty, including functions queued by the ones it runs. It never
    // waits, so work another thread posts afterwards stays queued.
    for (;;) {
      std::function<void()> next;
      {
        const std::lock_guard lock(mutex_);
        if (queue_.empty()) return;
        next = std::move(queue_.front());
        queue_.pop_front();
      }
      next();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_; changed_ is notified after each push.
  std::deque<std::function<void()>> queue_;
};

// Holds whoever waits on it until opened.
class TGate {
 public:
  // Sets the flag under the lock and wakes every waiter. The gate never closes again, so opening
  // twice, as ConfiguratorTest's destructor may, is harmless.
  void Open() {
    const std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    // The predicate covers spurious wakeups and lets a Wait that starts after Open return at once.
    changed_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// A spooler whose printer list questions wait at a gate, counted.
class TSlowSpooler : public IPrintSpooler {
 public:
  // The call is counted before blocking, so a test can spin on asked to know that a PrinterNames
  // call has started and is held at the gate. names is copied under mutex, so the test may replace
  // it while a call waits.
  std::vector<std::string> PrinterNames() override {
    ++asked;
    gate.Wait();
    const std::lock_guard lock(mutex);
    return names;
  }
  std::optional<EDovraDeviceException> ListFailure() override {
    const std::lock_guard lock(mutex);
    return failure;
  }
  int DefaultPrinterIndex() override { return -1; }
  void SubmitRawDocument(const std::string&, const std::string&, const std::string&) override {}

  // Atomic because the test thread polls it while background threads increment it.
  std::atomic<int> asked{0};
  std::optional<EDovraDeviceException> failure;
  TGate gate;
  std::mutex mutex;
  std::vector<std::string> names;
};

// Three jobs are queued before any has finished. Job 1 throws, and job 2's continuation queues a
// fourth job from the test thread.
TEST(JobRunner, RunsJobsInOrderOffTheUiThreadAndReportsBackInOrder) {
  TUiQueue ui;
  std::vector<bool> busy;
  TJobRunner runner(ui.Post(), [&](bool b) { busy.push_back(b); });
  // Recorded so each work function can check that it runs elsewhere and each continuation can
  // check that it runs here.
  const std::thread::id uiThread = std::this_thread::get_id();

  std::vector<std::string> events;  // work appends from the runner's thread, one job at a time
  std::mutex eventsMutex;
  const auto note = [&](std::string e) {
    const std::lock_guard lock(eventsMutex);
    events.push_back(std::move(e));
  };
  std::vector<std::string> reports;
  // i is captured by value so each job and continuation keeps its own index after the loop moves
  // on.
  for (int i = 0; i < 3; ++i) {
    runner.Run(
        [&, i] {
          EXPECT_NE(std::this_thread::get_id(), uiThread);
          note("work " + std::to_string(i));
          if (i == 1) throw std::runtime_error("falhou");
        },
        [&, i](std::exception_ptr error) {
          EXPECT_EQ(std::this_thread::get_id(), uiThread);
          std::string report = "done " + std::to_string(i);
          // A null exception_ptr means the work returned normally; only then is the report just
          // "done i".
          if (error) {
            try {
              std::rethrow_exception(error);
            } catch (const std::exception& e) {
              report += std::string(" ") + e.what();
            }
          }
          reports.push_back(report);
          // A job given from a continuation keeps the runner busy without a break.
          if (i == 2) runner.Run([&] { note("chained"); }, [&](std::exception_ptr) { reports.push_back("chained"); });
        });
  }
  // Right after the three Run calls, Pending counts all three, whatever the runner thread has
  // already started.
  EXPECT_EQ(runner.Pending(), 3);
  // Pending reaches 0 only after the chained job's continuation has run, because that job was
  // queued while the third continuation was still running.
  ASSERT_TRUE(ui.RunUntil([&] { return runner.Pending() == 0; }));

  // The runner thread appended in queue order, so jobs run one at a time in the order given, the
  // chained one last.
  EXPECT_EQ(events, (std::vector<std::string>{"work 0", "work 1", "work 2", "chained"}));
  EXPECT_EQ(reports, (std::vector<std::string>{"done 0", "done 1 falhou", "done 2", "chained"}));
  // One true and one false for four jobs shows that the job queued from a continuation did not let
  // the runner go idle in between.
  EXPECT_EQ(busy, (std::vector<bool>{true, false}));
}

// The runner is destroyed while its first job is blocked and its second job is still queued.
TEST(JobRunner, DestructionWaitsForTheJobUnderWayAndDropsTheRest) {
  TUiQueue ui;
  TGate gate;
  std::atomic<bool> firstStarted{false};
  std::atomic<bool> firstDone{false};
  std::atomic<bool> secondRan{false};
  bool reported = false;
  {
    // Built with the post function only, so no busy callback is involved here.
    TJobRunner runner(ui.Post());
    runner.Run(
        [&] {
          firstStarted = true;
          // Blocking here guarantees the runner is inside job 1 when the scope ends, and that job
          // 2 has not started.
          gate.Wait();
          std::this_thread::sleep_for(50ms);
          firstDone = true;
        },
        [&](std::exception_ptr) { reported = true; });
    runner.Run([&] { secondRan = true; }, [&](std::exception_ptr) { reported = true; });
    while (!firstStarted) std::this_thread::sleep_for(1ms);
    // The gate opens just before the runner leaves scope, so its destructor runs while job 1 is
    // finishing.
    gate.Open();
  }
  EXPECT_TRUE(firstDone);
  EXPECT_FALSE(secondRan);
  // Runs anything the runner posted before or during destruction. reported stays false, so even
  // the finished first job's continuation is not delivered.
  ui.RunPending();
  EXPECT_FALSE(reported) << "no continuation runs after the runner is gone";
}

// The cache answers the test thread from what it already holds and asks the spooler only from
// other threads.
TEST(SpoolerCache, TheUiThreadNeverWaitsForTheSpooler) {
  auto spooler = std::make_shared<TSlowSpooler>();
  spooler->names = {"Caixa"};
  TSpoolerCache cache(spooler);

  // On the thread that built the cache, PrinterNames returns the stored list without calling the
  // spooler. Nothing is stored yet, so the list is empty and asked stays 0.
  EXPECT_TRUE(cache.PrinterNames().empty()) << "nothing known yet, and nothing asked";
  EXPECT_EQ(spooler->asked, 0);

  bool changed = false;
  // Refresh blocks inside the spooler's PrinterNames at the gate. Its result says whether the new
  // list differs from the stored one: empty against {"Caixa"}, so true.
  std::thread background([&] { changed = cache.Refresh(); });
  while (spooler->asked == 0) std::this_thread::sleep_for(1ms);
  // The spooler is thinking; the user interface thread gets the last answer at once.
  EXPECT_TRUE(cache.PrinterNames().empty());
  // Opening the gate lets the single held question return. The cache then stores {"Caixa"}, and
  // asked stays at 1.
  spooler->gate.Open();
  background.join();
  EXPECT_TRUE(changed);
  EXPECT_EQ(cache.PrinterNames(), std::vector<std::string>{"Caixa"});
  EXPECT_EQ(spooler->asked, 1);

  // Elsewhere every question goes to the spooler and its answer is kept.
  {
    const std::lock_guard lock(spooler->mutex);
    spooler->names = {"Caixa", "Cozinha"};
  }
  std::vector<std::string> asked;
  std::thread([&] { asked = cache.PrinterNames(); }).join();
  EXPECT_EQ(asked, (std::vector<std::string>{"Caixa", "Cozinha"}));
  EXPECT_EQ(cache.PrinterNames(), asked);
  EXPECT_FALSE([&] {
    bool again = true;
    // Refresh against an unchanged spooler list returns false.
    std::thread([&] { again = cache.Refresh(); }).join();
    return again;
  }()) << "the same list is no change";

  // Why a list could not be read goes with it, so that a printer port reports the reason.
  {
    const std::lock_guard lock(spooler->mutex);
    spooler->names.clear();
    spooler->failure = EDovraDeviceException("servidor não respondeu", ErrorCategory::kTimeout);
  }
  std::optional<EDovraDeviceException> failure;
  std::thread([&] {
    cache.PrinterNames();
    failure = cache.ListFailure();
  }).join();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->Category(), ErrorCategory::kTimeout);
  ASSERT_TRUE(cache.ListFailure());
  EXPECT_STREQ(cache.ListFailure()->what(), "servidor não respondeu");
}

// Builds a TConfigurator around scripted surroundings: /tmp as the program folder, the slow
// spooler, one serial port and the two USB printers in usb_. Log lines are collected in log_, and
// posts go through ui_.
class ConfiguratorTest : public ::testing::Test {
 protected:
  ConfiguratorTest() {
    TConfiguratorSurroundings surroundings;
    surroundings.places.programFolder = "/tmp";
    // spooler_ and usb_ have default member initializers, so they are built before this
    // constructor body reads them.
    surroundings.spooler = spooler_;
    surroundings.findSerialPorts = [] { return std::vector<std::string>{"COM1"}; };
    // Captures this and returns usb_ each time it is called.
    surroundings.findUsbPrinters = [this] { return usb_; };
    TConfiguratorUi ui;
    ui.post = ui_.Post();
    ui.log = [this](const std::string& line) { log_.push_back(line); };
    ui.busyChanged = [](bool) {};
    core_ = std::make_unique<TConfigurator>(surroundings, ui);
  }
  // The gate opens first so a spooler question still held by the test can return. The runner waits
  // for the job under way (see the JobRunner destruction test), so resetting core_ with the gate
  // shut could block forever.
  ~ConfiguratorTest() override {
    spooler_->gate.Open();
    // core_ is reset explicitly, before ui_ and spooler_, because it holds their post function and
    // the spooler.
    core_.reset();
  }

  TUiQueue ui_;
  std::shared_ptr<TSlowSpooler> spooler_ = std::make_shared<TSlowSpooler>();
  const std::vector<TUsbPrinter> usb_ = {{"/dev/usb/lp0", {"EPSON", "TM-T20"}},
                                         {"/dev/usb/lp1", {"Generic", "Text Only"}}};
  std::vector<std::string> log_;
  std::unique_ptr<TConfigurator> core_;
};

TEST_F(ConfiguratorTest, OneQuestionToTheSpoolerAtATimeAndThePortFollowsTheNewList) {
  // A name with a backslash is a file unless the spooler has a printer of that name.
  const std::string shared = "\\\\caixa\\Epson";
  // No list has been fetched yet, so the name with backslashes is taken as a file.
  core_->Printer().SetPorta(shared);
  EXPECT_EQ(core_->Printer().Device().TipoPorta(), dtFile);
  EXPECT_EQ(spooler_->asked, 0) << "the user interface thread does not ask";

  core_->RefreshPrinterNames();
  core_->RefreshPrinterNames();
  core_->RefreshPrinterNames();
  while (spooler_->asked == 0) std::this_thread::sleep_for(1ms);
  {
    const std::lock_guard lock(spooler_->mutex);
    // The list is changed while the question is held, so the answer it returns contains the shared
    // name.
    spooler_->names = {shared};
  }
  spooler_->gate.Open();
  // The answer is delivered by a posted function; LookingUp turns false once the test thread has
  // run it.
  ASSERT_TRUE(ui_.RunUntil([&] { return !core_->LookingUp(); }));
  EXPECT_EQ(spooler_->asked, 1) << "questions while one is unanswered are not asked";
  EXPECT_EQ(core_->Printer().Porta(), shared);
  // With the new list, the same port string is classified again as a raw spooler printer.
  EXPECT_EQ(core_->Printer().Device().TipoPorta(), dtRawPrinter);

  // The gate is already open, so this second question returns at once and counts as asked 2.
  core_->RefreshPrinterNames();
  ASSERT_TRUE(ui_.RunUntil([&] { return !core_->LookingUp(); }));
  EXPECT_EQ(spooler_->asked, 2) << "an answered question may be asked again";
}

TEST_F(ConfiguratorTest, LogLinesOfAJobArriveOnTheUiThreadInOrder) {
  const std::string file = "/tmp/dovra-core-log-test.txt";
  core_->Printer().SetPorta(file);
  // Appended straight to log_, with no posted function involved.
  core_->Printer().SetModelo(ppTexto);  // logged at once: no job is pending
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0], "SetModelo(ppTexto)");

  bool printed = false;
  // The work runs on the runner's thread. Log lines the printer writes there are posted, so log_
  // does not grow until the test thread runs the queue.
  core_->Run(
      [&] {
        core_->Printer().Ativar();
        core_->Printer().Imprimir("um\r\ndois", false, true, true, 1);
        core_->Printer().Desativar();
      },
      [&](std::exception_ptr error) {
        EXPECT_FALSE(error);
        printed = true;
      });
  EXPECT_EQ(log_.size(), 1u) << "nothing arrives before the user interface thread takes it";
  ASSERT_TRUE(ui_.RunUntil([&] { return printed; }));
  // Removes the file port's output after the job has finished with it.
  std::remove(file.c_str());

  // The activation block, the print and the deactivation block, as the printer wrote them.
  const auto first = [&](const std::string& piece) {
    for (std::size_t i = 0; i < log_.size(); ++i)
      if (log_[i].find(piece) != std::string::npos) return i;
    return log_.size();
  };
  const std::size_t ativar = first("ATIVAR - ");
  const std::size_t imprimir = first("Imprimir, Copias:1");
  const std::size_t desativar = first("DESATIVAR - ");
  EXPECT_LT(ativar, imprimir);
  EXPECT_LT(imprimir, desativar);
  EXPECT_LT(desativar, log_.size());
}

TEST_F(ConfiguratorTest, ConnectedUsbPrintersComeWithTheListAndTheirMakerSuggestsTheModel) {
  // Opened first so the lookup's spooler question returns at once.
  spooler_->gate.Open();
  std::vector<std::string> ports;
  core_->Printer().SetPorta("/dev/usb/lp0");
  // Before FindPorts has run, no USB printers are known, so even a port matching one gets no
  // suggestion.
  EXPECT_FALSE(core_->ModelSuggestion()) << "nothing is known before the lookup";
  // The callback receives the port field's entries once the lookup is delivered. Each USB printer
  // appears as its path, a space, and its maker and model in parentheses.
  core_->FindPorts([&](std::vector<std::string> found) { ports = std::move(found); });
  ASSERT_TRUE(ui_.RunUntil([&] { return !core_->LookingUp(); }));
  ASSERT_GE(ports.size(), 3u);
  EXPECT_EQ(ports[1], "/dev/usb/lp0 (EPSON TM-T20)");
  EXPECT_EQ(ports[2], "/dev/usb/lp1 (Generic Text Only)");

  // Only an entry matching a listed USB printer loses its parenthesised suffix. A file name that
  // happens to end in "(1)", and a serial name, come back unchanged.
  EXPECT_EQ(core_->PortOfField("/dev/usb/lp0 (EPSON TM-T20)"), "/dev/usb/lp0");
  EXPECT_EQ(core_->PortOfField("/tmp/cupom (1)"), "/tmp/cupom (1)");
  EXPECT_EQ(core_->PortOfField("COM1"), "COM1");

  const std::optional<TModeloSugerido> suggestion = core_->ModelSuggestion();
  ASSERT_TRUE(suggestion);
  EXPECT_EQ(suggestion->modelo, ppEscPosEpson);
  // The suggestion carries the matched printer record as well as the model.
  EXPECT_EQ(suggestion->impressora, usb_[0]);
  core_->Printer().SetPorta("/dev/usb/lp1");
  EXPECT_FALSE(core_->ModelSuggestion()) << "a maker without a model";
  core_->Printer().SetPorta("COM1");
  EXPECT_FALSE(core_->ModelSuggestion());
}

}  // namespace
}  // namespace dovra::testing
