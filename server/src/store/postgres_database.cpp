// PostgreSQL backend on libpq: pooled connections, statements prepared once
// per connection, every value sent as a text parameter.
#include <libpq-fe.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <unordered_map>

#include "store/database.hpp"

namespace halvora::store {
namespace {

std::string renumber(const std::string& sql) {
  std::string out;
  out.reserve(sql.size() + 16);
  int n = 0;
  bool quoted = false;
  for (char ch : sql) {
    if (ch == '\'') quoted = !quoted;
    if (ch == '?' && !quoted) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "$%d", ++n);
      out.append(buf);
    } else {
      out += ch;
    }
  }
  return out;
}

class PgResult {
public:
  explicit PgResult(PGresult* r) : r_(r) {}
  ~PgResult() { PQclear(r_); }
  PgResult(const PgResult&) = delete;
  PgResult& operator=(const PgResult&) = delete;
  PGresult* get() const { return r_; }

private:
  PGresult* r_;
};

class PgConnection final : public Connection {
public:
  explicit PgConnection(const std::string& url) {
    conn_ = PQconnectdb(url.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
      std::string msg = PQerrorMessage(conn_);
      PQfinish(conn_);
      conn_ = nullptr;
      throw DatabaseError("cannot connect to PostgreSQL: " + msg);
    }
    exec_script("SET client_min_messages TO warning");
  }
  ~PgConnection() override { PQfinish(conn_); }

  bool healthy() const { return PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_IDLE; }

  Result exec(const std::string& sql, const std::vector<Value>& params) override {
    const std::string& name = prepare(sql);
    std::vector<std::string> storage(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (std::size_t i = 0; i < params.size(); ++i) {
      const Value& v = params[i];
      if (std::holds_alternative<std::nullptr_t>(v)) continue;
      if (auto p = std::get_if<std::int64_t>(&v)) storage[i] = std::to_string(*p);
      else if (auto d = std::get_if<double>(&v)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17g", *d);
        storage[i] = buf;
      } else storage[i] = std::get<std::string>(v);
      values[i] = storage[i].c_str();
    }
    PgResult res(PQexecPrepared(conn_, name.c_str(), static_cast<int>(params.size()), values.data(), nullptr,
                                nullptr, 0));
    check(res.get());
    Result out;
    const int rows = PQntuples(res.get());
    const int cols = PQnfields(res.get());
    out.rows.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
      Row row;
      row.text.reserve(static_cast<std::size_t>(cols));
      for (int c = 0; c < cols; ++c) {
        if (PQgetisnull(res.get(), r, c)) row.text.emplace_back(std::nullopt);
        else
          row.text.emplace_back(std::string(PQgetvalue(res.get(), r, c),
                                            static_cast<std::size_t>(PQgetlength(res.get(), r, c))));
      }
      out.rows.push_back(std::move(row));
    }
    const char* affected = PQcmdTuples(res.get());
    out.affected = (affected && *affected) ? std::strtoll(affected, nullptr, 10) : 0;
    return out;
  }

  void exec_script(const std::string& sql) override {
    PgResult res(PQexec(conn_, sql.c_str()));
    check(res.get());
  }
  void begin(bool) override { exec_script("BEGIN"); }
  void commit() override { exec_script("COMMIT"); }
  void rollback() override {
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE) exec_script("ROLLBACK");
  }

private:
  const std::string& prepare(const std::string& sql) {
    auto it = prepared_.find(sql);
    if (it != prepared_.end()) return it->second;
    char buf[32];
    std::snprintf(buf, sizeof buf, "q%zu", prepared_.size() + 1);
    std::string name = buf;
    PgResult res(PQprepare(conn_, name.c_str(), renumber(sql).c_str(), 0, nullptr));
    check(res.get());
    return prepared_.emplace(sql, std::move(name)).first->second;
  }
  void check(PGresult* res) {
    auto st = PQresultStatus(res);
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return;
    const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
    bool unique = state && std::string(state) == "23505";
    throw DatabaseError(std::string("PostgreSQL: ") + PQresultErrorMessage(res), unique);
  }

  PGconn* conn_ = nullptr;
  std::unordered_map<std::string, std::string> prepared_;
};

class PgDatabase final : public Database {
public:
  PgDatabase(std::string url, std::size_t pool_size) : url_(std::move(url)), max_(pool_size ? pool_size : 1) {}
  Dialect dialect() const override { return Dialect::postgresql; }

  void migrate() override {
    Lease lease(this, acquire());
    Connection& c = *lease.conn;
    // Several processes may start together on one database: the advisory
    // lock lets exactly one of them run the migrations.
    c.exec_script("SELECT pg_advisory_lock(847001)");
    try {
      apply_migrations(c, Dialect::postgresql);
    } catch (...) {
      c.exec_script("SELECT pg_advisory_unlock(847001)");
      throw;
    }
    c.exec_script("SELECT pg_advisory_unlock(847001)");
  }

protected:
  std::unique_ptr<Connection> acquire() override {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return !idle_.empty() || open_ < max_; });
    if (!idle_.empty()) {
      auto c = std::move(idle_.back());
      idle_.pop_back();
      return c;
    }
    ++open_;
    lock.unlock();
    try {
      return std::make_unique<PgConnection>(url_);
    } catch (...) {
      std::lock_guard relock(mutex_);
      --open_;
      cv_.notify_one();
      throw;
    }
  }
  void release(std::unique_ptr<Connection> conn) override {
    std::lock_guard lock(mutex_);
    auto* pg = static_cast<PgConnection*>(conn.get());
    if (pg->healthy()) idle_.push_back(std::move(conn));
    else {
      conn.reset();
      --open_;
    }
    cv_.notify_one();
  }

private:
  std::string url_;
  std::size_t max_;
  std::size_t open_ = 0;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace

std::unique_ptr<Database> open_postgres(const std::string& url, std::size_t pool_size) {
  return std::make_unique<PgDatabase>(url, pool_size);
}

}  // namespace halvora::store
