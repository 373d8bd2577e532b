#include "settings.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

namespace halvora::host {

namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

ParsedOptions parseHostOptions(const std::vector<std::string>& args) {
  HostOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.action = HostAction::Help;
    } else if (arg == "--version") {
      if (options.action != HostAction::Help) options.action = HostAction::Version;
    } else if (arg == "--service") {
      if (i + 1 >= args.size()) return {std::nullopt, "--service needs an address, e.g. https://halvora.example/api"};
      options.serviceUrl = args[++i];
    } else if (startsWith(arg, "--service=")) {
      options.serviceUrl = std::string(arg.substr(10));
    } else {
      return {std::nullopt, "unknown option " + std::string(arg)};
    }
  }
  return {options, ""};
}

std::optional<std::string> normalizeServiceUrl(std::string_view text) {
  text = trim(text);
  std::size_t schemeEnd = 0;
  if (startsWith(text, "https://")) {
    schemeEnd = 8;
  } else if (startsWith(text, "http://")) {
    schemeEnd = 7;
  } else {
    return std::nullopt;
  }
  // The host part: letters, digits, dots, hyphens, a bracketed IPv6 address,
  // an optional port. No user information (a password in a settings file or
  // a process list), no query, no fragment, no spaces or quotes.
  const std::string_view rest = text.substr(schemeEnd);
  const std::size_t hostEnd = std::min(rest.find('/'), rest.size());
  const std::string_view host = rest.substr(0, hostEnd);
  if (host.empty()) return std::nullopt;
  for (char c : host) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && std::string_view(".-:[]").find(c) == std::string_view::npos)
      return std::nullopt;
  }
  for (char c : rest.substr(hostEnd)) {
    if (std::isspace(static_cast<unsigned char>(c)) || std::iscntrl(static_cast<unsigned char>(c)) ||
        std::string_view("?#\"'<>\\`").find(c) != std::string_view::npos)
      return std::nullopt;
  }
  std::string url(text);
  while (url.size() > schemeEnd + host.size() && url.back() == '/') url.pop_back();
  return url;
}

std::optional<std::string> readSettingsValue(const std::string& path, std::string_view key) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::optional<std::string> value;
  for (std::string line; std::getline(in, line);) {
    std::string_view text = trim(line);
    if (text.empty() || text.front() == '#' || text.front() == ';') continue;
    const auto eq = text.find('=');
    if (eq == std::string_view::npos || trim(text.substr(0, eq)) != key) continue;
    value = std::string(trim(text.substr(eq + 1)));  // the last one wins
  }
  return value;
}

std::string settingsFilePath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  // Only an absolute XDG_CONFIG_HOME counts (the XDG base directory rules).
  if (config != nullptr && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr ? home : "") + "/.config";
  }
  return base + "/halvora/settings.conf";
}

ResolvedService resolveServiceUrl(const HostOptions& options, const std::optional<std::string>& environment,
                                  const std::string& settingsFile, std::string_view builtIn) {
  auto pick = [](const std::string& value, SettingSource source, std::string origin) -> ResolvedService {
    if (auto url = normalizeServiceUrl(value)) return {ServiceSetting{*url, source, std::move(origin)}, ""};
    return {std::nullopt, origin + ": \"" + value +
                              "\" is not a service address (expected http:// or https:// with a host, "
                              "e.g. https://halvora.example/api)"};
  };
  if (options.serviceUrl) return pick(*options.serviceUrl, SettingSource::Option, "--service");
  if (environment && !environment->empty()) {
    return pick(*environment, SettingSource::Environment, std::string(kServiceUrlVariable));
  }
  if (auto fromFile = readSettingsValue(settingsFile, kServiceUrlKey); fromFile && !fromFile->empty()) {
    return pick(*fromFile, SettingSource::File, settingsFile);
  }
  return pick(std::string(builtIn), SettingSource::BuiltIn, "built-in");
}

std::string hostUsage(std::string_view builtIn, const std::string& settingsFile) {
  return "usage: halvora [--service URL]\n"
         "Opens the Halvora dive planner.\n"
         "  --service URL  address of the Halvora service the planner signs in to and\n"
         "                 stores plans at, e.g. https://halvora.example/api\n"
         "  --version      print the version\n"
         "  --help         print this help\n"
         "The service address is, first found: --service, the HALVORA_SERVICE_URL\n"
         "environment variable, the line\n"
         "  service-url = URL\n"
         "in " + settingsFile + ", else " + std::string(builtIn) + ".\n";
}

}  // namespace halvora::host
