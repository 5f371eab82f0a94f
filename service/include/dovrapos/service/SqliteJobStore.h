// The queue kept in an SQLite file (write-ahead log, every commit synced to disk).
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <dovrapos/service/JobStore.h>

namespace dovra::service {

class TSqliteDb;
struct TSqliteStatements;

// Writes from every thread are gathered by one writer thread and committed together, so many
// callers at once share one sync of the disk; each call returns once its own change is on disk.
// A thread of its own copies the log back into the file, outside every commit.
// Finished jobs (printed or given up) are forgotten after kKeepFinishedDays.
class TSqliteJobStore : public TJobStore {
 public:
  static constexpr int kKeepFinishedDays = 7;

  // Opens the queue file, creating it (and its tables) when missing. Raises EJobStoreError.
  explicit TSqliteJobStore(const std::string& path);
  ~TSqliteJobStore() override;

  TJobId Add(const std::string& texto, int copias) override;
  std::optional<TJob> Find(TJobId id) override;
  std::optional<TJob> NextWaiting() override;
  std::int64_t WaitingCount() override;
  void MarkPrinted(TJobId id, int tentativas) override;
  void MarkRetry(TJobId id, int tentativas, const std::string& mensagem) override;
  void MarkFailed(TJobId id, int tentativas, const std::string& mensagem) override;

 private:
  struct TWrite;
  using TWriteStep = std::function<void(TSqliteDb&, TSqliteStatements&)>;

  // Runs `step` in the writer's next transaction and waits until it is committed.
  void Write(TWriteStep step);
  void WriterLoop();
  void CommitBatch(std::deque<std::shared_ptr<TWrite>>& batch);
  void Finish(TJobId id, const char* estado, int tentativas, const std::string& mensagem);
  void RequestCheckpoint();
  void CheckpointLoop();

  std::unique_ptr<TSqliteDb> writerDb_;
  std::unique_ptr<TSqliteStatements> writerSql_;
  std::mutex readMutex_;
  std::unique_ptr<TSqliteDb> readerDb_;
  std::unique_ptr<TSqliteStatements> readerSql_;

  std::mutex writeMutex_;
  std::condition_variable writeQueued_;
  std::condition_variable writeDone_;
  std::deque<std::shared_ptr<TWrite>> pending_;
  bool stopping_ = false;
  std::thread writer_;

  std::unique_ptr<TSqliteDb> checkpointDb_;
  std::mutex checkpointMutex_;
  std::condition_variable checkpointWanted_;
  bool checkpointDue_ = false;
  bool checkpointStopping_ = false;
  std::thread checkpointer_;
};

}  // namespace dovra::service
