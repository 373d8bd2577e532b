#include "harness.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <signal.h>
#include <sqlite3.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vips/vips.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <thread>

extern char** environ;

namespace halvora::test {
namespace fs = std::filesystem;

std::string Reply::header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
  return {};
}

void ServerProcess::start(const std::vector<std::string>& args) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> all = {HALVORA_SERVER_BIN, "--listen", "127.0.0.1:0", "--threads", "16"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  ASSERT_EQ(posix_spawn(&pid_, HALVORA_SERVER_BIN, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  // The first line names the bound port.
  std::string line;
  char ch;
  while (read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
  close(out[0]);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(line, m, std::regex(R"(:(\d+)$)"))) << "server did not start: " << line;
  port_ = std::stoi(m[1]);
  httplib::Client cli("127.0.0.1", port_);
  for (int i = 0; i < 100; ++i) {
    if (auto r = cli.Get("/api/health"); r && r->status == 200) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  FAIL() << "server did not answer";
}

void ServerProcess::stop(int signal) {
  if (pid_ <= 0) return;
  kill(pid_, signal);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

void BackendTest::SetUp() {
  if (GetParam() == "postgresql") {
    const char* url = std::getenv("HALVORA_TEST_PG");
    if (!url || !*url) {
      const char* ci = std::getenv("CI");
      if (ci && std::string(ci) == "true")
        FAIL() << "HALVORA_TEST_PG is not set: the PostgreSQL cases need a server (scripts/test.sh starts one)";
      GTEST_SKIP() << "HALVORA_TEST_PG is not set";
    }
  }
  env = std::make_unique<Deployment>(GetParam());
  env->start(extra_args());
}

long ServerProcess::peak_memory_mib() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) / 1024;
  return -1;
}

RawConnection::RawConnection(int port, const std::string& from) {
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  if (!from.empty()) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      close(fd_);
      fd_ = -1;
      return;
    }
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
  if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd_);
    fd_ = -1;
  }
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) close(fd_);
}

bool RawConnection::send(const std::string& bytes) {
  std::size_t sent = 0;
  while (fd_ >= 0 && sent < bytes.size()) {
    ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return fd_ >= 0;
}

namespace {
// Reads what is available within the time left; false at end of stream.
bool read_some(int fd, std::string& out, std::chrono::steady_clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
  if (left.count() <= 0) return false;
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
  char buf[65536];
  ssize_t n = recv(fd, buf, sizeof buf, 0);
  if (n <= 0) return false;
  out.append(buf, static_cast<std::size_t>(n));
  return true;
}
}  // namespace

std::string RawConnection::receive(double seconds) {
  std::string out;
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (fd_ >= 0 && read_some(fd_, out, std::chrono::time_point_cast<std::chrono::steady_clock::duration>(until))) {
  }
  return out;
}

std::string RawConnection::receive_head(double seconds) {
  std::string out;
  const auto until = std::chrono::time_point_cast<std::chrono::steady_clock::duration>(
      std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds));
  while (fd_ >= 0 && out.find("\r\n\r\n") == std::string::npos && read_some(fd_, out, until)) {
  }
  return out;
}

std::string round_trip(int port, const std::string& bytes, double seconds) {
  RawConnection c(port);
  c.send(bytes);
  return c.receive(seconds);
}

int status_of(const std::string& text) {
  if (text.rfind("HTTP/1.", 0) != 0 || text.size() < 12) return -1;
  return std::atoi(text.c_str() + 9);
}

namespace {
std::string random_suffix() {
  std::random_device rd;
  std::uniform_int_distribution<unsigned> d(0, 0xFFFFFF);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06x", d(rd));
  return buf;
}

void pg_exec(const std::string& url, const std::string& sql) {
  PGconn* c = PQconnectdb(url.c_str());
  ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
  PGresult* r = PQexec(c, sql.c_str());
  EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
  PQclear(r);
  PQfinish(c);
}

// The same server URL with another database name.
std::string with_database(const std::string& url, const std::string& db) {
  auto q = url.find('?');
  std::string base = url.substr(0, q);
  std::string rest = q == std::string::npos ? "" : url.substr(q);
  auto slash = base.rfind('/');
  if (slash != std::string::npos && slash > base.find("//") + 1) base = base.substr(0, slash);
  return base + "/" + db + rest;
}
}  // namespace

Deployment::Deployment(const std::string& backend) : backend_(backend) {
  char tmpl[] = "/tmp/halvora-server-test-XXXXXX";
  dir_ = mkdtemp(tmpl);
  if (backend_ == "postgresql") {
    const char* url = std::getenv("HALVORA_TEST_PG");
    if (!url || !*url) return;  // the test skips or fails on its own
    pg_admin_url_ = url;
    pg_db_ = "halvora_test_" + std::to_string(getpid()) + "_" + random_suffix();
    pg_exec(pg_admin_url_, "CREATE DATABASE " + pg_db_);
    pg_url_ = with_database(pg_admin_url_, pg_db_);
  }
}

Deployment::~Deployment() {
  server_.stop();
  if (!pg_db_.empty()) pg_exec(pg_admin_url_, "DROP DATABASE IF EXISTS " + pg_db_ + " WITH (FORCE)");
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

std::vector<std::string> Deployment::storage_args() const {
  std::vector<std::string> args = {"--data", dir_};
  if (backend_ == "postgresql") {
    args.push_back("--database");
    args.push_back(pg_url_);
  }
  return args;
}

ServerProcess& Deployment::start(std::vector<std::string> extra) {
  extra_ = std::move(extra);
  auto args = storage_args();
  args.insert(args.end(), extra_.begin(), extra_.end());
  server_.start(args);
  return server_;
}

void Deployment::restart(int signal) {
  server_.stop(signal);
  auto args = storage_args();
  args.insert(args.end(), extra_.begin(), extra_.end());
  server_.start(args);
}

void Deployment::sql(const std::string& statement) const {
  if (!pg_url_.empty()) {
    pg_exec(pg_url_, statement);
    return;
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((fs::path(dir_) / "halvora.sqlite3").c_str(), &db), SQLITE_OK);
  sqlite3_busy_timeout(db, 10000);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

std::vector<std::string> Deployment::column(const std::string& query) const {
  std::vector<std::string> out;
  if (!pg_url_.empty()) {
    PGconn* c = PQconnectdb(pg_url_.c_str());
    PGresult* r = PQexec(c, query.c_str());
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
    for (int i = 0; i < PQntuples(r); ++i) out.emplace_back(PQgetvalue(r, i, 0));
    PQclear(r);
    PQfinish(c);
    return out;
  }
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open((fs::path(dir_) / "halvora.sqlite3").c_str(), &db), SQLITE_OK);
  sqlite3_busy_timeout(db, 10000);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  while (st && sqlite3_step(st) == SQLITE_ROW) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    out.emplace_back(t ? t : "");
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

int Deployment::grant_admin(const std::string& email) const {
  std::string cmd = std::string("'") + HALVORA_SERVER_BIN + "' admin grant '" + email + "'";
  for (const auto& a : storage_args()) cmd += " '" + a + "'";
  cmd += " >/dev/null";
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

namespace {
Reply to_reply(const httplib::Result& r) {
  Reply out;
  if (!r) {
    out.status = -1;
    return out;
  }
  out.status = r->status;
  out.headers = r->headers;
  if (!r->body.empty()) {
    Json j = Json::parse(r->body, nullptr, false);
    if (!j.is_discarded()) out.body = j;
  }
  return out;
}
}  // namespace

Reply Deployment::call(const std::string& method, const std::string& path, const std::string& token,
                       const std::optional<Json>& body, const httplib::Headers& extra) const {
  httplib::Client cli("127.0.0.1", port());
  // Calls may queue behind password hashes on a busy machine.
  cli.set_read_timeout(30);
  httplib::Headers h = extra;
  if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
  const std::string text = body ? body->dump() : std::string{};
  if (method == "GET") return to_reply(cli.Get(path, h));
  if (method == "DELETE") return to_reply(cli.Delete(path, h));
  if (method == "OPTIONS") return to_reply(cli.Options(path, h));
  if (method == "PUT") return to_reply(cli.Put(path, h, text, "application/json"));
  return to_reply(cli.Post(path, h, text, "application/json"));
}

Reply Deployment::raw(const std::string& method, const std::string& path, const std::string& token,
                      const std::string& body, const std::string& content_type) const {
  httplib::Client cli("127.0.0.1", port());
  cli.set_read_timeout(30);
  httplib::Headers h;
  if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
  if (method == "PUT") return to_reply(cli.Put(path, h, body, content_type));
  if (method == "POST") return to_reply(cli.Post(path, h, body, content_type));
  if (method == "DELETE") return to_reply(cli.Delete(path, h));
  return to_reply(cli.Get(path, h));
}

Reply Deployment::multipart(const std::string& method, const std::string& path, const std::string& token,
                            const httplib::MultipartFormDataItems& items) const {
  httplib::Client cli("127.0.0.1", port());
  cli.set_read_timeout(30);
  httplib::Headers h;
  if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
  if (method == "PUT") return to_reply(cli.Put(path, h, items));
  return to_reply(cli.Post(path, h, items));
}

std::vector<std::string> Deployment::mail_files() const {
  std::vector<std::string> files;
  if (!fs::exists(fs::path(dir_) / "mail")) return files;
  for (const auto& e : fs::directory_iterator(fs::path(dir_) / "mail"))
    if (e.path().extension() == ".eml") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

std::string Deployment::last_code(const std::string& email) const {
  auto files = mail_files();
  for (auto it = files.rbegin(); it != files.rend(); ++it) {
    std::ifstream in(*it);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find("\r\nTo: " + email + "\r\n") == std::string::npos) continue;
    std::smatch m;
    if (std::regex_search(text, m, std::regex(R"(\n    (\d{6})\r\n)"))) return m[1];
  }
  ADD_FAILURE() << "no code mailed to " << email;
  return {};
}

Json Deployment::new_user(const std::string& email, const std::string& name, const std::string& password) {
  auto r = call("POST", "/api/auth/signup", "", Json{{"email", email}, {"name", name}, {"password", password}});
  EXPECT_EQ(r.status, 201) << r.body.dump();
  auto v = call("POST", "/api/auth/verify-email", "", Json{{"email", email}, {"code", last_code(email)}});
  EXPECT_EQ(v.status, 200) << v.body.dump();
  return v.body;
}

namespace {

// A grey w x h picture, written by `save` (one of libvips' buffer savers).
template <class Save>
std::string grey_picture(int w, int h, Save save) {
  static const bool started = VIPS_INIT("halvora-server-tests") == 0;
  EXPECT_TRUE(started);
  VipsImage* black = nullptr;
  VipsImage* img = nullptr;
  vips_black(&black, w, h, "bands", 3, nullptr);
  vips_linear1(black, &img, 1.0, 90.0, nullptr);
  void* buf = nullptr;
  size_t len = 0;
  save(img, &buf, &len);
  std::string out(static_cast<const char*>(buf), len);
  g_free(buf);
  g_object_unref(img);
  g_object_unref(black);
  return out;
}

}  // namespace

std::string png_picture(int w, int h) {
  return grey_picture(w, h, [](VipsImage* img, void** buf, size_t* len) {
    vips_pngsave_buffer(img, buf, len, nullptr);
  });
}

std::string webp_picture(int w, int h) {
  return grey_picture(w, h, [](VipsImage* img, void** buf, size_t* len) {
    vips_webpsave_buffer(img, buf, len, "Q", 10, "effort", 0, nullptr);
  });
}

Json nuclei_state() {
  Json n2 = Json::array();
  Json he = Json::array();
  Json zeros = Json::array();
  for (int i = 0; i < 16; ++i) {
    n2.push_back(0.6 + 0.001 * i);
    he.push_back(0.5 + 0.001 * i);
    zeros.push_back(0);
  }
  return Json{{"n2_radius", n2}, {"he_radius", he}, {"n2_crush", zeros}, {"he_crush", zeros}, {"dive_minutes", 0}};
}

Json stored_plan(const std::string& name) {
  Json tissues = Json::array();
  for (int i = 0; i < 16; ++i) tissues.push_back(0.79 + 0.01 * i);
  Json zeros = Json::array();
  for (int i = 0; i < 16; ++i) zeros.push_back(0.0);
  return Json{
      {"name", name},
      {"folder_id", nullptr},
      {"max_depth", 40},
      {"bottom_time", 20},
      {"environment", {{"water_type", "salt"}, {"altitude", 0}}},
      {"diver_profile",
       {{"sac_rate", 20}, {"deco_sac_rate", 15}, {"gf_low", 30}, {"gf_high", 70}, {"active_ppo2", 1.4},
        {"deco_ppo2", 1.6}, {"descent_speed", 18}, {"ascent_speed", 9}, {"ascent_speed_between_deco_stops", 3},
        {"last_stop_depth", 3}, {"deco_stops_distance", 3}, {"gas_switch_duration", 1},
        {"switch_deco_gas_on_mod", true}, {"switch_deco_gas_at_first_stop", false},
        {"round_stops_to_minutes", true}, {"descent_included_in_bottom_time", false}, {"use_imperial", false},
        {"emergency_analysis_enabled", true}, {"emergency_stress_factor", 2}}},
      {"tanks",
       Json::array({{{"name", "Back gas"},
                     {"gas", {{"name", "Air"}, {"o2", 21}, {"he", 0}, {"is_bottom_gas", true}, {"is_deco_gas", false}}},
                     {"volume", 12},
                     {"start_pressure", 232},
                     {"reserve_pressure", 50}},
                    {{"name", "Deco"},
                     {"gas", {{"name", "EAN50"}, {"o2", 50}, {"he", 0}, {"is_bottom_gas", false}, {"is_deco_gas", true}}},
                     {"volume", 11.1},
                     {"start_pressure", 200},
                     {"reserve_pressure", 50}}})},
      {"deco_stops", Json::array({{{"depth", 6}, {"duration", 3}, {"gas_name", "EAN50"}, {"run_time", 30}}})},
      {"segments", Json::array({{{"type", "descent"}, {"start_depth", 0}, {"end_depth", 40}, {"duration", 2.2},
                                 {"run_time", 2.2}, {"gas_name", "Air"}, {"avg_depth", 20}}})},
      {"gas_switches", Json::array({{{"depth", 21}, {"time", 25}, {"from_gas", "Air"}, {"to_gas", "EAN50"}}})},
      {"tank_consumption", Json::array({{{"tank_name", "Back gas"}, {"gas_used", 1800}, {"remaining_pressure", 984},
                                         {"percent_used", 64.7}}})},
      {"total_gas_used", 2100},
      {"cns_oxygen_percent", 18.5},
      {"otu_units", 41},
      {"max_bottom_ppo2", 1.05},
      {"max_deco_ppo2", 1.6},
      {"max_end", 40},
      {"total_runtime", 42.5},
      {"total_deco_time", 12},
      {"total_bottom_time", 20},
      {"avg_depth", 24.1},
      {"final_tissue_state", {{"n2", tissues}, {"he", zeros}}},
      {"circuit_type", "open"}};
}

}  // namespace halvora::test
