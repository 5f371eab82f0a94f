// The SQLite queue: what is stored stays stored, in order, whoever writes at once.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <thread>
#include <vector>

#include <dovrapos/service/SqliteJobStore.h>
#include "tests/support/TempFolder.h"

namespace dovra::service {
namespace {

using testing::TempFolderTest;

class JobStore : public TempFolderTest {
 protected:
  // The same file each time, so a test can close the store and reopen it on its data.
  std::string Path() const { return folder.File("fila.sqlite"); }
};

TEST_F(JobStore, KeepsJobsAndTheirOutcomesAcrossReopening) {
  TJobId a, b, c, d;
  {
    TSqliteJobStore store(Path());
    a = store.Add("<n>um</n>", 1);
    // An embedded NUL, 10 bytes long: the text is stored as bytes, not cut at the first zero.
    b = store.Add(std::string("dois\0bytes", 10), 2);
    c = store.Add("três", 1);
    d = store.Add("quatro", 3);
    // Ids grow in the order jobs are added.
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    store.MarkPrinted(a, 1);
    store.MarkFailed(b, 20, "Impressora Sem Papel");
    // A retried job goes back to waiting, keeping its try count and the reason of its last
    // failure.
    store.MarkRetry(c, 2, "Porta TCP:x não acessível");
  }
  // A new store on the same file: everything checked from here on was read back from the file.
  TSqliteJobStore store(Path());
  const std::optional<TJob> ja = store.Find(a), jb = store.Find(b), jc = store.Find(c);
  ASSERT_TRUE(ja && jb && jc);
  EXPECT_EQ(ja->estado, TJobState::Impresso);
  EXPECT_EQ(ja->tentativas, 1);
  EXPECT_EQ(jb->estado, TJobState::Erro);
  EXPECT_EQ(jb->texto, std::string("dois\0bytes", 10));
  EXPECT_EQ(jb->copias, 2);
  EXPECT_EQ(jb->mensagem, "Impressora Sem Papel");
  EXPECT_EQ(jc->estado, TJobState::NaFila);
  EXPECT_EQ(jc->tentativas, 2);
  EXPECT_EQ(jc->mensagem, "Porta TCP:x não acessível");

  // Two are waiting: c after its retry, and d; a is printed and b has failed.
  EXPECT_EQ(store.WaitingCount(), 2);
  // NextWaiting returns the oldest waiting job without taking it, so calling it twice in a row
  // returns d both times.
  EXPECT_EQ(store.NextWaiting()->id, c);
  store.MarkPrinted(c, 3);
  EXPECT_EQ(store.NextWaiting()->id, d);
  EXPECT_EQ(store.NextWaiting()->copias, 3);
  // An id never handed out gives an empty optional, not an error.
  EXPECT_FALSE(store.Find(d + 100));
  // Ids never come back, even after the file was reopened.
  EXPECT_GT(store.Add("cinco", 1), d);
}

TEST_F(JobStore, ManyWritersAtOnceEachGetTheirOwnDurableJob) {
  // 8 threads adding 40 jobs each, 320 in all, to one shared store.
  constexpr int kThreads = 8, kEach = 40;
  std::vector<std::vector<TJobId>> ids(kThreads);
  {
    TSqliteJobStore store(Path());
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      // Each thread writes only its own ids[t], so the vectors need no lock.
      threads.emplace_back([&, t] {
        for (int i = 0; i < kEach; ++i) {
          ids[t].push_back(store.Add("t" + std::to_string(t) + "-" + std::to_string(i), 1));
        }
      });
    }
    // All threads are joined before the store closes at the end of the block; the reopen below
    // then checks that every job was written to the file.
    for (std::thread& t : threads) t.join();
  }
  TSqliteJobStore store(Path());
  std::set<TJobId> all;
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kEach; ++i) {
      const TJobId id = ids[t][static_cast<std::size_t>(i)];
      // insert returning false would mean two threads were handed the same id.
      EXPECT_TRUE(all.insert(id).second);
      if (i > 0) {
        EXPECT_GT(id, ids[t][static_cast<std::size_t>(i - 1)]);  // a thread's own order
      }
      const std::optional<TJob> job = store.Find(id);
      ASSERT_TRUE(job);
      EXPECT_EQ(job->texto, "t" + std::to_string(t) + "-" + std::to_string(i));
    }
  }
  // All 320 jobs are still waiting, since nothing printed them.
  EXPECT_EQ(store.WaitingCount(), kThreads * kEach);
}

TEST_F(JobStore, ForgetsFinishedJobsAfterAWeekButNeverWaitingOnes) {
  TJobId printed, waiting, recent;
  {
    TSqliteJobStore store(Path());
    printed = store.Add("velho impresso", 1);
    waiting = store.Add("velho esperando", 1);
    recent = store.Add("novo impresso", 1);
    store.MarkPrinted(printed, 1);
    store.MarkPrinted(recent, 1);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
  // Moves atualizado back 8 × 86400 seconds, eight days, for the printed job and a waiting one,
  // straight in the file, with the store closed.
  const std::string age = "UPDATE impressoes SET atualizado = atualizado - 8 * 86400 WHERE id IN (" +
                          std::to_string(printed) + "," + std::to_string(waiting) + ")";
  EXPECT_EQ(sqlite3_exec(db, age.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  // Only the reopen happens between the aging and the checks, so opening the store is what drops
  // old finished jobs.
  TSqliteJobStore store(Path());
  EXPECT_FALSE(store.Find(printed));
  // Old but still waiting, so it is kept; the recent printed job is kept too.
  EXPECT_TRUE(store.Find(waiting));
  EXPECT_TRUE(store.Find(recent));
}

TEST_F(JobStore, AFileThatIsNoQueueIsRefusedWithAReason) {
  // 4096 'x' bytes are no SQLite header; the error carries SQLite's own "not a database" text.
  testing::WriteFile(Path(), std::string(4096, 'x'));
  try {
    TSqliteJobStore store(Path());
    FAIL() << "opened a file that is no queue";
  } catch (const EJobStoreError& e) {
    EXPECT_NE(std::string(e.what()).find("not a database"), std::string::npos) << e.what();
  }
  // The store does not create missing folders; opening under one throws EJobStoreError.
  EXPECT_THROW(TSqliteJobStore(folder.File("falta/pasta/fila.sqlite")), EJobStoreError);
}

}  // namespace
}  // namespace dovra::service
