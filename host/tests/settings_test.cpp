// Which service address the window calls: option, environment, settings file,
// built-in, in that order; unusable addresses are refused with their source.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/settings.hpp"
#include "test_support.hpp"

namespace halvora::host {
namespace {

namespace fs = std::filesystem;

class ServiceAddress : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("halvora-settings-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    file_ = (folder_ / "settings.conf").string();
  }
  void TearDown() override { fs::remove_all(folder_); }
  void writeFile(const std::string& text) { std::ofstream(file_) << text; }

  ResolvedService resolve(std::vector<std::string> args, std::optional<std::string> environment) {
    const ParsedOptions parsed = parseHostOptions(args);
    EXPECT_TRUE(parsed.options) << parsed.error;
    return resolveServiceUrl(*parsed.options, environment, file_, "http://127.0.0.1:8470/api");
  }

  fs::path folder_;
  std::string file_;
};

TEST_F(ServiceAddress, FirstSourceWins) {
  writeFile("# Halvora\n  service-url = https://file.example/api/  \n");
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> environment;
    std::string url;
    SettingSource source;
  };
  for (const Case& c : std::vector<Case>{
           {{"--service", "https://option.example/api"}, "https://env.example/api", "https://option.example/api",
            SettingSource::Option},
           {{"--service=http://10.0.0.5:8470/api"}, std::nullopt, "http://10.0.0.5:8470/api", SettingSource::Option},
           {{}, "https://env.example/api", "https://env.example/api", SettingSource::Environment},
           {{}, "", "https://file.example/api", SettingSource::File},  // an empty variable counts as unset
           {{}, std::nullopt, "https://file.example/api", SettingSource::File},
       }) {
    const ResolvedService resolved = resolve(c.args, c.environment);
    ASSERT_TRUE(resolved.setting) << resolved.error;
    EXPECT_EQ(resolved.setting->url, c.url);
    EXPECT_EQ(resolved.setting->source, c.source) << c.url;
  }
  EXPECT_EQ(resolve({}, std::nullopt).setting->origin, file_);
}

TEST_F(ServiceAddress, BuiltInWithoutFileOrKey) {
  EXPECT_EQ(resolve({}, std::nullopt).setting->source, SettingSource::BuiltIn);
  writeFile("other = 1\nservice-url =\n");
  const ResolvedService resolved = resolve({}, std::nullopt);
  EXPECT_EQ(resolved.setting->url, "http://127.0.0.1:8470/api");
  EXPECT_EQ(resolved.setting->source, SettingSource::BuiltIn);
}

TEST_F(ServiceAddress, UnusableAddressNamesItsSource) {
  writeFile("service-url = ftp://file.example/api\n");
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> environment;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {{"--service", "halvora.example/api"}, std::nullopt, "--service: \"halvora.example/api\" is not"},
           {{}, "javascript:alert(1)", "HALVORA_SERVICE_URL: \"javascript:alert(1)\" is not"},
           {{}, std::nullopt, file_ + ": \"ftp://file.example/api\" is not"},
       }) {
    const ResolvedService resolved = resolve(c.args, c.environment);
    EXPECT_FALSE(resolved.setting);
    EXPECT_EQ(resolved.error.rfind(c.error, 0), 0u) << resolved.error;
  }
}

TEST(ServiceUrl, AcceptsWebAddressesOnly) {
  struct Case {
    const char* text;
    std::optional<std::string> url;
  };
  for (const Case& c : std::vector<Case>{
           {"https://halvora.example/api", "https://halvora.example/api"},
           {"https://halvora.example/api///", "https://halvora.example/api"},
           {" http://127.0.0.1:8470/api ", "http://127.0.0.1:8470/api"},
           {"http://[::1]:8470/api", "http://[::1]:8470/api"},
           {"https://halvora.example", "https://halvora.example"},
           {"https://", std::nullopt},
           {"https:///api", std::nullopt},
           {"https://user:secret@halvora.example/api", std::nullopt},  // no credentials in settings
           {"https://halvora.example/api?x=1", std::nullopt},
           {"https://halvora.example/api#top", std::nullopt},
           {"https://halvora.example/a\"pi", std::nullopt},
           {"https://halvora.example/a pi", std::nullopt},
           {"file:///etc/passwd", std::nullopt},
           {"halvora://app/api", std::nullopt},
           {"", std::nullopt},
       }) {
    EXPECT_EQ(normalizeServiceUrl(c.text), c.url) << c.text;
  }
}

TEST(HostOptions, CommandLine) {
  EXPECT_EQ(parseHostOptions({"--help"}).options->action, HostAction::Help);
  EXPECT_EQ(parseHostOptions({"-h"}).options->action, HostAction::Help);
  EXPECT_EQ(parseHostOptions({"--version"}).options->action, HostAction::Version);
  EXPECT_EQ(parseHostOptions({}).options->action, HostAction::Run);
  EXPECT_EQ(parseHostOptions({"--service", "x"}).options->serviceUrl, "x");
  EXPECT_EQ(parseHostOptions({"--service"}).error, "--service needs an address, e.g. https://halvora.example/api");
  EXPECT_EQ(parseHostOptions({"--frobnicate"}).error, "unknown option --frobnicate");
  EXPECT_EQ(parseHostOptions({"plan.json"}).error, "unknown option plan.json");
}

TEST(HostOptions, HelpNamesEverySource) {
  const std::string help = hostUsage("http://127.0.0.1:8470/api", "/home/d/.config/halvora/settings.conf");
  for (const char* text : {"--service URL", "--version", "--help", "HALVORA_SERVICE_URL", "service-url = URL",
                           "/home/d/.config/halvora/settings.conf", "http://127.0.0.1:8470/api"}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace halvora::host
