// A small SQL layer with one interface over SQLite and PostgreSQL.
// Statements are written once with `?` placeholders; the PostgreSQL side
// renumbers them. Every value travels as a bound parameter.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace halvora::store {

using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

class DatabaseError : public std::runtime_error {
public:
  DatabaseError(const std::string& message, bool unique_violation = false)
      : std::runtime_error(message), unique_violation_(unique_violation) {}
  bool unique_violation() const { return unique_violation_; }

private:
  bool unique_violation_;
};

// One result row; cells keep the text form or the typed form of the driver.
class Row {
public:
  std::vector<std::optional<std::string>> text;  // PostgreSQL: text format
  std::vector<Value> typed;                      // SQLite: typed values

  bool is_null(std::size_t i) const;
  std::int64_t integer(std::size_t i) const;
  double real(std::size_t i) const;
  std::string str(std::size_t i) const;
  bool boolean(std::size_t i) const { return integer(i) != 0; }
  std::optional<std::int64_t> opt_integer(std::size_t i) const;
  std::optional<std::string> opt_str(std::size_t i) const;
};

struct Result {
  std::vector<Row> rows;
  std::int64_t affected = 0;
  bool empty() const { return rows.empty(); }
  const Row& one() const { return rows.front(); }
};

// A connection taken from the pool for one unit of work.
class Connection {
public:
  virtual ~Connection() = default;
  virtual Result exec(const std::string& sql, const std::vector<Value>& params = {}) = 0;
  virtual void exec_script(const std::string& sql) = 0;
  virtual void begin(bool write) = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
};

enum class Dialect { sqlite, postgresql };

class Database {
public:
  virtual ~Database() = default;
  virtual Dialect dialect() const = 0;

  // Runs `work` inside one transaction; commits when it returns, rolls back
  // when it throws. `write` takes the write lock up front on SQLite so two
  // writers never deadlock while upgrading.
  template <class F>
  auto transaction(bool write, F&& work) -> decltype(work(std::declval<Connection&>()));

  // Runs `work` on one pooled connection without an explicit transaction
  // (each statement commits on its own); for reads that need one statement.
  template <class F>
  auto run(F&& work) -> decltype(work(std::declval<Connection&>())) {
    Lease lease(this, acquire());
    return work(*lease.conn);
  }

  // Runs one statement outside an explicit transaction.
  Result exec(const std::string& sql, const std::vector<Value>& params = {});

  virtual void migrate() = 0;

protected:
  struct Lease {
    Database* owner;
    std::unique_ptr<Connection> conn;
    Lease(Database* o, std::unique_ptr<Connection> c) : owner(o), conn(std::move(c)) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() { owner->release(std::move(conn)); }
  };
  virtual std::unique_ptr<Connection> acquire() = 0;
  virtual void release(std::unique_ptr<Connection> conn) = 0;
  friend struct Lease;
};

template <class F>
auto Database::transaction(bool write, F&& work) -> decltype(work(std::declval<Connection&>())) {
  Lease lease(this, acquire());
  Connection& c = *lease.conn;
  c.begin(write);
  try {
    if constexpr (std::is_void_v<decltype(work(c))>) {
      work(c);
      c.commit();
    } else {
      auto out = work(c);
      c.commit();
      return out;
    }
  } catch (...) {
    try {
      c.rollback();
    } catch (...) {
      // The connection is dropped by the driver when a rollback fails.
    }
    throw;
  }
}

// Opens "postgresql://…" / "postgres://…" URLs with PostgreSQL and anything
// else as a SQLite file path.
std::unique_ptr<Database> open_sqlite(const std::string& path);
std::unique_ptr<Database> open_postgres(const std::string& url, std::size_t pool_size);

// Migration scripts compiled into the program, in version order.
struct Migration {
  int version;
  const char* sql;
};
const std::vector<Migration>& migrations(Dialect dialect);
// Runs, each in its own transaction, the migrations not yet recorded in
// schema_migrations.
void apply_migrations(Connection& c, Dialect dialect);

}  // namespace halvora::store
