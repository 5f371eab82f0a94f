/*
 * Wraps the SQLite C API. TSqliteDb opens one connection and closes it on destruction.
 * TSqliteStatement prepares a statement once, and it is reused by binding, stepping and resetting.
 * Every failure becomes an EJobStoreError carrying SQLite's message.
 */
#include "SqliteDb.h"

namespace dovra::service {

void RaiseSqliteError(sqlite3* db, const std::string& what) {
  throw EJobStoreError(what + ": " + (db ? sqlite3_errmsg(db) : "sem memória"));
}

TSqliteDb::TSqliteDb(const std::string& path) {
  // Each connection is used by one thread at a time (the store holds the locks).
  const int rc = sqlite3_open_v2(path.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                     SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                                 nullptr);
  // On failure sqlite3_open_v2 can still return a handle that holds the error message, so the
  // message is read before the handle is closed; a null handle means memory ran out.
  if (rc != SQLITE_OK) {
    const std::string reason = db_ ? sqlite3_errmsg(db_) : "sem memória";
    sqlite3_close(db_);
    db_ = nullptr;
    throw EJobStoreError("Não foi possível abrir a fila " + path + ": " + reason);
  }
  sqlite3_extended_result_codes(db_, 1);
  // Waits up to 5000 ms for another connection's lock before a statement fails as busy.
  sqlite3_busy_timeout(db_, 5000);
}

TSqliteDb::~TSqliteDb() { sqlite3_close(db_); }

void TSqliteDb::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string reason = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw EJobStoreError("Erro na fila de impressão: " + reason);
  }
}

TSqliteStatement::TSqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
  // The explicit length means sql need not end in a zero byte, and SQLITE_PREPARE_PERSISTENT marks
  // the statement for long reuse.
  if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                         &stmt_, nullptr) != SQLITE_OK) {
    RaiseSqliteError(db, "Erro na fila de impressão");
  }
}

TSqliteStatement::~TSqliteStatement() { sqlite3_finalize(stmt_); }

TSqliteStatement& TSqliteStatement::Bind(int index, std::int64_t value) {
  // Binding index 1 resets the statement and clears all its old bindings, so any later parameter
  // left unbound is NULL.
  if (index == 1) Reset();
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) {
    RaiseSqliteError(db_, "Erro na fila de impressão");
  }
  return *this;
}

TSqliteStatement& TSqliteStatement::Bind(int index, std::string_view text) {
  if (index == 1) Reset();
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive the call.
  if (sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                          SQLITE_UTF8) != SQLITE_OK) {
    RaiseSqliteError(db_, "Erro na fila de impressão");
  }
  return *this;
}

TSqliteStatement& TSqliteStatement::BindBlob(int index, std::string_view bytes) {
  if (index == 1) Reset();
  if (sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK) {
    RaiseSqliteError(db_, "Erro na fila de impressão");
  }
  return *this;
}

bool TSqliteStatement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  const std::string reason = sqlite3_errmsg(db_);
  // The message is read before the reset, and the reset lets the statement be stepped again on its
  // next use.
  sqlite3_reset(stmt_);
  throw EJobStoreError("Erro na fila de impressão: " + reason);
}

void TSqliteStatement::Run() {
  while (Step()) {
  }
  Reset();
}

void TSqliteStatement::Reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

std::int64_t TSqliteStatement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string TSqliteStatement::Text(int column) const {
  // Read as a blob so text with zero bytes keeps its full length; a NULL or empty column gives an
  // empty string.
  const void* data = sqlite3_column_blob(stmt_, column);
  const int size = sqlite3_column_bytes(stmt_, column);
  return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
}

}  // namespace dovra::service
