#pragma once
// The desktop program's own settings, decided once at start: the address of
// the Halvora service the interface calls.
//
// Sources, first found wins: the --service option, the HALVORA_SERVICE_URL
// environment variable, the "service-url" key of the settings file
// ($XDG_CONFIG_HOME/halvora/settings.conf, else ~/.config/halvora/settings.conf),
// the address the program was built with.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvora::host {

inline constexpr std::string_view kServiceUrlVariable = "HALVORA_SERVICE_URL";
inline constexpr std::string_view kServiceUrlKey = "service-url";

// Where a setting came from, for --help and for messages.
enum class SettingSource { Option, Environment, File, BuiltIn };

struct ServiceSetting {
  std::string url;  // http(s) address ending in the service's path ("…/api"), no trailing "/"
  SettingSource source = SettingSource::BuiltIn;
  std::string origin;  // "--service", "HALVORA_SERVICE_URL", the file's path, or "built-in"
};

// What the command line asked for.
enum class HostAction { Run, Help, Version };

struct HostOptions {
  HostAction action = HostAction::Run;
  std::optional<std::string> serviceUrl;  // --service
};

struct ParsedOptions {
  std::optional<HostOptions> options;
  std::string error;  // one line when the command line is wrong
};

// Reads the program's arguments (without argv[0]).
ParsedOptions parseHostOptions(const std::vector<std::string>& args);

// An address the interface may call: http:// or https://, a host, no
// credentials, no query or fragment. Returns it without trailing "/", or
// nothing.
std::optional<std::string> normalizeServiceUrl(std::string_view text);

// The value of `key` in a settings file ("key = value" lines, "#" comments),
// or nothing when the file or the key is absent.
std::optional<std::string> readSettingsValue(const std::string& path, std::string_view key);

// The settings file's path from XDG_CONFIG_HOME and HOME.
std::string settingsFilePath();

struct ResolvedService {
  std::optional<ServiceSetting> setting;
  std::string error;  // a configured address that is not usable, naming its source
};

// Picks the address by the order above. `environment` is the value of
// HALVORA_SERVICE_URL (nothing when unset or empty).
ResolvedService resolveServiceUrl(const HostOptions& options, const std::optional<std::string>& environment,
                                  const std::string& settingsFile, std::string_view builtIn);

// The --help text.
std::string hostUsage(std::string_view builtIn, const std::string& settingsFile);

}  // namespace halvora::host
