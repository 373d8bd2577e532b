// The command bridge: message checks, credential commands, and `open` handed
// to the real GIO default-handler machinery with a recording handler
// installed in a temporary XDG folder.

#include <gtest/gtest.h>

#include <glib.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <sstream>

#include "core/bridge.hpp"
#include "platform/system_services.hpp"
#include "test_support.hpp"

namespace halvora::host {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The real system services for `open`; credentials in memory (the Secret
// Service has its own test).
class TestServices final : public HostServices {
 public:
  void openExternal(const std::string& target, std::function<void(std::optional<std::string>)> done) override {
    system_.openExternal(target, std::move(done));
  }
  CredentialStore& credentials() override { return memory_; }

 private:
  SystemServices system_{nullptr};
  MemoryCredentialStore memory_;
};

json call(HostServices& services, const std::string& message) {
  std::optional<std::string> reply;
  int replies = 0;
  handleCommand(message, services, [&](std::string r) {
    reply = std::move(r);
    ++replies;
  });
  EXPECT_TRUE(test::runMainLoopUntil([&] { return reply.has_value(); })) << message;
  EXPECT_EQ(replies, 1) << message;
  return reply ? json::parse(*reply) : json();
}

struct RefusedCase {
  std::string message;
  std::string error;
};

TEST(Bridge, RefusesMalformedMessages) {
  TestServices services;
  const std::vector<RefusedCase> cases{
      {"not json", "message must be an object"},
      {"[1,2]", "message must be an object"},
      {std::string(kMaxMessageBytes + 1, ' '), "message is too large"},
      {"{}", "\"command\" must be a string"},
      {R"({"command":5})", "\"command\" must be a string"},
      {R"({"command":"exec","path":"/bin/sh"})", "unknown command \"exec\""},
      {R"({"command":"open"})", "\"path\" must be a string"},
      {R"({"command":"open","path":42})", "\"path\" must be a string"},
      {R"({"command":"open","path":"file:///etc/passwd"})",
       R"("path" does not match ^((mailto:\w+)|(tel:\+?\w+)|(https?://\w+)).+)"},
      {R"({"command":"open","path":"https://example.org","with":"sh"})", "unexpected field \"with\""},
      {json{{"command", "open"}, {"path", "https://example.org/" + std::string(kMaxOpenTargetBytes, 'a')}}.dump(),
       "\"path\" is too long"},
      {R"({"command":"credentials.get","key":"theme"})", "\"key\" must be \"authToken\" or \"authBackup\""},
      {R"({"command":"credentials.get","key":null})", "\"key\" must be a string"},
      {R"({"command":"credentials.get","key":"authToken","value":"x"})", "unexpected field \"value\""},
      {R"({"command":"credentials.set","key":"authToken"})", "\"value\" must be a string"},
      {R"({"command":"credentials.set","key":"authToken","value":{"t":1}})", "\"value\" must be a string"},
      {json{{"command", "credentials.set"}, {"key", "authBackup"}, {"value", std::string(kMaxCredentialBytes + 1, 'x')}}
           .dump(),
       "\"value\" is too long"},
  };
  for (const RefusedCase& c : cases) {
    const json reply = call(services, c.message);
    EXPECT_EQ(reply, (json{{"ok", false}, {"error", c.error}})) << c.message.substr(0, 120);
  }
}

TEST(Bridge, CredentialCommandsRoundTrip) {
  TestServices services;
  auto cmd = [&](const char* command, const char* key, std::optional<std::string> value = std::nullopt) {
    json m{{"command", command}, {"key", key}};
    if (value) m["value"] = *value;
    return call(services, m.dump());
  };
  const std::string backup = R"({"token":"t1","user":{"id":"u"},"expiresAt":"2030-01-01T00:00:00Z"})";
  EXPECT_EQ(cmd("credentials.get", "authToken"), (json{{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(cmd("credentials.set", "authToken", "t1"), (json{{"ok", true}}));
  EXPECT_EQ(cmd("credentials.set", "authBackup", backup), (json{{"ok", true}}));
  EXPECT_EQ(cmd("credentials.get", "authToken"), (json{{"ok", true}, {"value", "t1"}}));
  EXPECT_EQ(cmd("credentials.get", "authBackup"), (json{{"ok", true}, {"value", backup}}));
  EXPECT_EQ(cmd("credentials.delete", "authToken"), (json{{"ok", true}}));
  EXPECT_EQ(cmd("credentials.get", "authToken"), (json{{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(cmd("credentials.delete", "authToken"), (json{{"ok", true}}));
  EXPECT_EQ(cmd("credentials.get", "authBackup"), (json{{"ok", true}, {"value", backup}}));
}

// Installs a handler for http(s), mailto and tel that appends each address it
// is given to a file, and makes it the default in a temporary XDG home.
class OpenCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = test::makeTempDir();
    record_ = home_ / "opened.txt";
    const fs::path script = home_ / "record.sh";
    test::writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record_.string() + "'\n");
    fs::permissions(script, fs::perms::owner_all);
    test::writeFile(home_ / "data/applications/halvora-test-recorder.desktop",
                    "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + script.string() +
                        " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;"
                        "x-scheme-handler/tel;\nNoDisplay=true\n");
    std::string defaults = "[Default Applications]\n";
    for (const char* scheme : {"http", "https", "mailto", "tel"})
      defaults += std::string("x-scheme-handler/") + scheme + "=halvora-test-recorder.desktop\n";
    test::writeFile(home_ / "config/mimeapps.list", defaults);
    g_setenv("HOME", home_.c_str(), TRUE);
    g_setenv("XDG_DATA_HOME", (home_ / "data").c_str(), TRUE);
    g_setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), TRUE);
  }
  void TearDown() override { fs::remove_all(home_); }

  std::vector<std::string> opened() const {
    std::vector<std::string> lines;
    std::istringstream in(test::readFile(record_));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  fs::path home_;
  fs::path record_;
};

TEST_F(OpenCommand, HandsAllowedTargetsToTheDefaultHandlerAndNothingElse) {
  TestServices services;
  for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "data:text/html,x", "/relative/path"}) {
    const json reply = call(services, json{{"command", "open"}, {"path", refused}}.dump());
    EXPECT_EQ(reply["ok"], false) << refused;
  }
  const std::vector<std::string> allowed{"https://example.org/page?q=1", "mailto:diver@example.org",
                                         "tel:0301234567", "tel:+49301234567"};
  for (const std::string& target : allowed) {
    EXPECT_EQ(call(services, json{{"command", "open"}, {"path", target}}.dump()), (json{{"ok", true}})) << target;
  }
  // The handlers run on their own; wait for all of them to have written.
  EXPECT_TRUE(test::runMainLoopUntil([&] { return opened().size() >= allowed.size(); }));
  std::vector<std::string> expected = allowed;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(opened(), expected);
}

}  // namespace
}  // namespace halvora::host
