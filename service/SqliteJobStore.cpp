#include <dovrapos/service/SqliteJobStore.h>

#include <fcntl.h>
#include <unistd.h>

#include <ctime>

#include "SqliteDb.h"

namespace dovra::service {

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS impressoes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  texto BLOB NOT NULL,
  copias INTEGER NOT NULL,
  estado TEXT NOT NULL CHECK (estado IN ('na_fila', 'impresso', 'erro')),
  tentativas INTEGER NOT NULL DEFAULT 0,
  mensagem TEXT NOT NULL DEFAULT '',
  criado INTEGER NOT NULL,
  atualizado INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS impressoes_na_fila ON impressoes (id) WHERE estado = 'na_fila';
)sql";

constexpr const char* kColumns = "id, texto, copias, estado, tentativas, mensagem";

std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

// Log pages after which the log is copied back into the queue file.
constexpr int kCheckpointPages = 1000;

// How many batches pass between two clean-ups of old finished jobs.
constexpr int kBatchesPerCleanUp = 1000;

}  // namespace

// The statements each connection uses, prepared once.
struct TSqliteStatements {
  explicit TSqliteStatements(sqlite3* db)
      : insert(db,
               "INSERT INTO impressoes (texto, copias, estado, criado, atualizado) "
               "VALUES (?, ?, 'na_fila', ?, ?)"),
        finish(db,
               "UPDATE impressoes SET estado = ?, tentativas = ?, mensagem = ?, atualizado = ? "
               "WHERE id = ?"),
        forget(db, "DELETE FROM impressoes WHERE estado <> 'na_fila' AND atualizado < ?"),
        find(db, std::string("SELECT ") + kColumns + " FROM impressoes WHERE id = ?"),
        next(db, std::string("SELECT ") + kColumns +
                     " FROM impressoes WHERE estado = 'na_fila' ORDER BY id LIMIT 1"),
        count(db, "SELECT count(*) FROM impressoes WHERE estado = 'na_fila'") {}

  TSqliteStatement insert, finish, forget, find, next, count;
};

struct TSqliteJobStore::TWrite {
  TWriteStep step;
  bool done = false;
  std::exception_ptr error;
};

namespace {

std::optional<TJob> ReadJob(TSqliteStatement& s) {
  if (!s.Step()) {
    s.Reset();
    return std::nullopt;
  }
  TJob job;
  job.id = s.Int(0);
  job.texto = s.Text(1);
  job.copias = static_cast<int>(s.Int(2));
  job.estado = JobStateNamed(s.Text(3)).value_or(TJobState::Erro);
  job.tentativas = static_cast<int>(s.Int(4));
  job.mensagem = s.Text(5);
  s.Reset();
  return job;
}

}  // namespace

TSqliteJobStore::TSqliteJobStore(const std::string& path) {
  // The receipts are the shop's business: the file (and the log files SQLite makes with its
  // mode) is for the service's user only.
  if (const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600); fd >= 0) {
    ::close(fd);
  }
  writerDb_ = std::make_unique<TSqliteDb>(path);
  // The log mode is kept in the file; FULL syncs the log at every commit, so a job stored is
  // on disk before its caller hears so, whatever happens to the process or the machine.
  writerDb_->Exec("PRAGMA journal_mode = WAL");
  writerDb_->Exec("PRAGMA synchronous = FULL");
  writerDb_->Exec(kSchema);
  writerSql_ = std::make_unique<TSqliteStatements>(writerDb_->Handle());
  readerDb_ = std::make_unique<TSqliteDb>(path);
  readerSql_ = std::make_unique<TSqliteStatements>(readerDb_->Handle());
  checkpointDb_ = std::make_unique<TSqliteDb>(path);
  writerSql_->forget.Bind(1, Now() - std::int64_t{kKeepFinishedDays} * 86400).Run();
  // Copying the log back into the file (and syncing it) would otherwise happen inside a commit
  // every thousand pages, and every caller waiting for that commit would wait for it too.
  sqlite3_wal_hook(
      writerDb_->Handle(),
      [](void* self, sqlite3*, const char*, int pages) {
        if (pages >= kCheckpointPages) static_cast<TSqliteJobStore*>(self)->RequestCheckpoint();
        return SQLITE_OK;
      },
      this);
  writer_ = std::thread([this] { WriterLoop(); });
  checkpointer_ = std::thread([this] { CheckpointLoop(); });
}

TSqliteJobStore::~TSqliteJobStore() {
  {
    std::lock_guard lock(writeMutex_);
    stopping_ = true;
  }
  writeQueued_.notify_all();
  writer_.join();
  {
    std::lock_guard lock(checkpointMutex_);
    checkpointStopping_ = true;
  }
  checkpointWanted_.notify_all();
  checkpointer_.join();
}

void TSqliteJobStore::RequestCheckpoint() {
  {
    std::lock_guard lock(checkpointMutex_);
    checkpointDue_ = true;
  }
  checkpointWanted_.notify_one();
}

void TSqliteJobStore::CheckpointLoop() {
  for (;;) {
    {
      std::unique_lock lock(checkpointMutex_);
      checkpointWanted_.wait(lock, [&] { return checkpointStopping_ || checkpointDue_; });
      if (checkpointStopping_) return;
      checkpointDue_ = false;
    }
    // Passive: copies what no reader still needs and never holds up the writer. What it could
    // not copy goes with the next one.
    sqlite3_wal_checkpoint_v2(checkpointDb_->Handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE,
                              nullptr, nullptr);
  }
}

void TSqliteJobStore::Write(TWriteStep step) {
  auto write = std::make_shared<TWrite>();
  write->step = std::move(step);
  std::unique_lock lock(writeMutex_);
  if (stopping_) throw EJobStoreError("A fila de impressão está sendo fechada");
  pending_.push_back(write);
  writeQueued_.notify_one();
  writeDone_.wait(lock, [&] { return write->done; });
  if (write->error) std::rethrow_exception(write->error);
}

void TSqliteJobStore::WriterLoop() {
  int batches = 0;
  for (;;) {
    std::deque<std::shared_ptr<TWrite>> batch;
    {
      std::unique_lock lock(writeMutex_);
      writeQueued_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
      if (pending_.empty()) return;  // stopping, nothing left to write
      batch.swap(pending_);
    }
    CommitBatch(batch);
    if (++batches % kBatchesPerCleanUp == 0) {
      try {
        writerSql_->forget.Bind(1, Now() - std::int64_t{kKeepFinishedDays} * 86400).Run();
      } catch (const EJobStoreError&) {
        // Old jobs stay a while longer; nothing waits for this.
      }
    }
    {
      std::lock_guard lock(writeMutex_);
      for (const auto& write : batch) write->done = true;
    }
    writeDone_.notify_all();
  }
}

void TSqliteJobStore::CommitBatch(std::deque<std::shared_ptr<TWrite>>& batch) {
  TSqliteDb& db = *writerDb_;
  const auto commitAlone = [&](TWrite& write) {
    try {
      db.Exec("BEGIN IMMEDIATE");
      write.step(db, *writerSql_);
      db.Exec("COMMIT");
    } catch (...) {
      write.error = std::current_exception();
      try {
        db.Exec("ROLLBACK");
      } catch (const EJobStoreError&) {
      }
    }
  };
  if (batch.size() == 1) {
    commitAlone(*batch.front());
    return;
  }
  try {
    db.Exec("BEGIN IMMEDIATE");
    for (const auto& write : batch) write->step(db, *writerSql_);
    db.Exec("COMMIT");
    return;
  } catch (...) {
    try {
      db.Exec("ROLLBACK");
    } catch (const EJobStoreError&) {
    }
  }
  // One write failed: each goes again alone, so only the failing one reports an error.
  for (const auto& write : batch) commitAlone(*write);
}

TJobId TSqliteJobStore::Add(const std::string& texto, int copias) {
  TJobId id = 0;
  Write([&](TSqliteDb& db, TSqliteStatements& sql) {
    const std::int64_t now = Now();
    sql.insert.BindBlob(1, texto).Bind(2, std::int64_t{copias}).Bind(3, now).Bind(4, now).Run();
    id = db.LastInsertId();
  });
  return id;
}

std::optional<TJob> TSqliteJobStore::Find(TJobId id) {
  std::lock_guard lock(readMutex_);
  return ReadJob(readerSql_->find.Bind(1, id));
}

std::optional<TJob> TSqliteJobStore::NextWaiting() {
  std::lock_guard lock(readMutex_);
  readerSql_->next.Reset();
  return ReadJob(readerSql_->next);
}

std::int64_t TSqliteJobStore::WaitingCount() {
  std::lock_guard lock(readMutex_);
  TSqliteStatement& s = readerSql_->count;
  s.Reset();
  const std::int64_t n = s.Step() ? s.Int(0) : 0;
  s.Reset();
  return n;
}

void TSqliteJobStore::Finish(TJobId id, const char* estado, int tentativas,
                             const std::string& mensagem) {
  Write([&](TSqliteDb&, TSqliteStatements& sql) {
    sql.finish.Bind(1, std::string_view(estado))
        .Bind(2, std::int64_t{tentativas})
        .Bind(3, mensagem)
        .Bind(4, Now())
        .Bind(5, id)
        .Run();
  });
}

void TSqliteJobStore::MarkPrinted(TJobId id, int tentativas) {
  Finish(id, NameOf(TJobState::Impresso), tentativas, "");
}

void TSqliteJobStore::MarkRetry(TJobId id, int tentativas, const std::string& mensagem) {
  Finish(id, NameOf(TJobState::NaFila), tentativas, mensagem);
}

void TSqliteJobStore::MarkFailed(TJobId id, int tentativas, const std::string& mensagem) {
  Finish(id, NameOf(TJobState::Erro), tentativas, mensagem);
}

}  // namespace dovra::service
