// SQLite backend: one connection per worker (pooled), WAL journal, full
// synchronous commits so an acknowledged write survives a crash, and a
// prepared-statement cache per connection.
#include <sqlite3.h>

#include <mutex>
#include <unordered_map>

#include "store/database.hpp"

namespace halvora::store {
namespace {

class SqliteConnection final : public Connection {
public:
  SqliteConnection(const std::string& path, std::mutex& write_lock) : write_lock_(write_lock) {
    int rc = sqlite3_open_v2(path.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      db_ = nullptr;
      throw DatabaseError("cannot open SQLite database: " + msg);
    }
    sqlite3_busy_timeout(db_, 15000);
    exec_script(
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
  }
  ~SqliteConnection() override {
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }

  Result exec(const std::string& sql, const std::vector<Value>& params) override {
    sqlite3_stmt* stmt = prepare(sql);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    for (std::size_t i = 0; i < params.size(); ++i) {
      int idx = static_cast<int>(i + 1);
      const Value& v = params[i];
      int rc = SQLITE_OK;
      if (std::holds_alternative<std::nullptr_t>(v)) rc = sqlite3_bind_null(stmt, idx);
      else if (auto p = std::get_if<std::int64_t>(&v)) rc = sqlite3_bind_int64(stmt, idx, *p);
      else if (auto d = std::get_if<double>(&v)) rc = sqlite3_bind_double(stmt, idx, *d);
      else {
        const auto& s = std::get<std::string>(v);
        rc = sqlite3_bind_text64(stmt, idx, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      }
      if (rc != SQLITE_OK) fail("bind");
    }
    Result out;
    const int cols = sqlite3_column_count(stmt);
    for (;;) {
      int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        int ext = sqlite3_extended_errcode(db_);
        std::string msg = sqlite3_errmsg(db_);
        sqlite3_reset(stmt);
        throw DatabaseError("SQLite: " + msg, ext == SQLITE_CONSTRAINT_UNIQUE ||
                                                  ext == SQLITE_CONSTRAINT_PRIMARYKEY);
      }
      Row row;
      row.typed.reserve(static_cast<std::size_t>(cols));
      for (int c = 0; c < cols; ++c) {
        switch (sqlite3_column_type(stmt, c)) {
          case SQLITE_INTEGER: row.typed.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(stmt, c))); break;
          case SQLITE_FLOAT: row.typed.emplace_back(sqlite3_column_double(stmt, c)); break;
          case SQLITE_NULL: row.typed.emplace_back(nullptr); break;
          default: {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            row.typed.emplace_back(std::string(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
          }
        }
      }
      // A row of zero columns cannot exist; keep typed non-empty as the marker.
      out.rows.push_back(std::move(row));
    }
    out.affected = sqlite3_changes64(db_);
    sqlite3_reset(stmt);
    return out;
  }

  void exec_script(const std::string& sql) override {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      std::string msg = err ? err : "unknown error";
      sqlite3_free(err);
      throw DatabaseError("SQLite: " + msg);
    }
  }
  // Writers of this process queue on a mutex instead of SQLite's busy
  // handler, whose sleeping back-off gives long waits under load; other
  // processes are still kept apart by SQLite's own lock.
  void begin(bool write) override {
    if (write) held_ = std::unique_lock(write_lock_);
    try {
      exec_script(write ? "BEGIN IMMEDIATE" : "BEGIN");
    } catch (...) {
      release_write();
      throw;
    }
  }
  void commit() override {
    exec_script("COMMIT");
    release_write();
  }
  void rollback() override {
    if (!sqlite3_get_autocommit(db_)) exec_script("ROLLBACK");
    release_write();
  }

private:
  void release_write() {
    if (held_.owns_lock()) held_.unlock();
  }
  sqlite3_stmt* prepare(const std::string& sql) {
    auto it = cache_.find(sql);
    if (it != cache_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK)
      fail("prepare");
    cache_.emplace(sql, stmt);
    return stmt;
  }
  [[noreturn]] void fail(const char* what) {
    throw DatabaseError(std::string("SQLite ") + what + ": " + sqlite3_errmsg(db_));
  }

  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> cache_;
  std::mutex& write_lock_;
  std::unique_lock<std::mutex> held_;
};

class SqliteDatabase final : public Database {
public:
  explicit SqliteDatabase(std::string path) : path_(std::move(path)) {}
  Dialect dialect() const override { return Dialect::sqlite; }

  void migrate() override {
    Lease lease(this, acquire());
    Connection& c = *lease.conn;
    apply_migrations(c, Dialect::sqlite);
  }

protected:
  std::unique_ptr<Connection> acquire() override {
    {
      std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        auto c = std::move(idle_.back());
        idle_.pop_back();
        return c;
      }
    }
    return std::make_unique<SqliteConnection>(path_, write_lock_);
  }
  void release(std::unique_ptr<Connection> conn) override {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(conn));
  }

private:
  std::string path_;
  std::mutex mutex_;
  std::mutex write_lock_;
  std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace

std::unique_ptr<Database> open_sqlite(const std::string& path) {
  auto db = std::make_unique<SqliteDatabase>(path);
  return db;
}

}  // namespace halvora::store
