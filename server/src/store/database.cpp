#include "store/database.hpp"

#include <cstdlib>

namespace halvora::store {

bool Row::is_null(std::size_t i) const {
  if (!typed.empty()) return std::holds_alternative<std::nullptr_t>(typed.at(i));
  return !text.at(i).has_value();
}

std::int64_t Row::integer(std::size_t i) const {
  if (!typed.empty()) {
    const Value& v = typed.at(i);
    if (auto p = std::get_if<std::int64_t>(&v)) return *p;
    if (auto d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
    if (auto s = std::get_if<std::string>(&v)) return std::strtoll(s->c_str(), nullptr, 10);
    return 0;
  }
  const auto& t = text.at(i);
  if (!t) return 0;
  if (*t == "t") return 1;
  if (*t == "f") return 0;
  return std::strtoll(t->c_str(), nullptr, 10);
}

double Row::real(std::size_t i) const {
  if (!typed.empty()) {
    const Value& v = typed.at(i);
    if (auto d = std::get_if<double>(&v)) return *d;
    if (auto p = std::get_if<std::int64_t>(&v)) return static_cast<double>(*p);
    if (auto s = std::get_if<std::string>(&v)) return std::strtod(s->c_str(), nullptr);
    return 0;
  }
  const auto& t = text.at(i);
  return t ? std::strtod(t->c_str(), nullptr) : 0.0;
}

std::string Row::str(std::size_t i) const {
  if (!typed.empty()) {
    const Value& v = typed.at(i);
    if (auto s = std::get_if<std::string>(&v)) return *s;
    if (auto p = std::get_if<std::int64_t>(&v)) return std::to_string(*p);
    if (auto d = std::get_if<double>(&v)) return std::to_string(*d);
    return {};
  }
  const auto& t = text.at(i);
  return t ? *t : std::string{};
}

std::optional<std::int64_t> Row::opt_integer(std::size_t i) const {
  if (is_null(i)) return std::nullopt;
  return integer(i);
}

std::optional<std::string> Row::opt_str(std::size_t i) const {
  if (is_null(i)) return std::nullopt;
  return str(i);
}

Result Database::exec(const std::string& sql, const std::vector<Value>& params) {
  Lease lease(this, acquire());
  return lease.conn->exec(sql, params);
}

void apply_migrations(Connection& c, Dialect dialect) {
  c.exec_script("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY)");
  for (const auto& m : migrations(dialect)) {
    c.begin(true);
    try {
      if (c.exec("SELECT 1 FROM schema_migrations WHERE version = ?", {std::int64_t{m.version}}).empty()) {
        c.exec_script(m.sql);
        c.exec("INSERT INTO schema_migrations (version) VALUES (?)", {std::int64_t{m.version}});
      }
      c.commit();
    } catch (...) {
      c.rollback();
      throw;
    }
  }
}

}  // namespace halvora::store
