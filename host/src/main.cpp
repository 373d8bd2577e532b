// Entry point. The WebKitGTK backend is loaded at run time so that a machine
// without the WebKitGTK runtime gets a clear message instead of a loader error;
// the interface itself is compiled into this executable.

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/messages.hpp"
#include "core/settings.hpp"
#include "platform/platform.hpp"

extern const halvora::host::ResourceTable halvora_ui_table;
extern const halvora::host::ResourceTable halvora_icon_table;

namespace {

std::filesystem::path executableDir() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path(".") : self.parent_path();
}

bool hasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace halvora::host;
  const ParsedOptions parsed = parseHostOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.options) {
    std::cerr << "halvora: " << parsed.error << " (see --help)\n";
    return 2;
  }
  const std::string settingsFile = settingsFilePath();
  if (parsed.options->action == HostAction::Help) {
    std::cout << hostUsage(HALVORA_DEFAULT_SERVICE_URL, settingsFile);
    return 0;
  }
  if (parsed.options->action == HostAction::Version) {
    std::cout << "halvora " << HALVORA_VERSION << "\n";
    return 0;
  }
  const char* variable = std::getenv(std::string(kServiceUrlVariable).c_str());
  const ResolvedService service =
      resolveServiceUrl(*parsed.options, variable != nullptr ? std::optional<std::string>(variable) : std::nullopt,
                        settingsFile, HALVORA_DEFAULT_SERVICE_URL);
  if (!service.setting) {
    std::cerr << "halvora: " << service.error << "\n";
    return 2;
  }

  const std::string language = hostLanguage();
  if (!hasDisplay()) {
    std::cerr << messageText(Message::NoDisplay, language) << '\n';
    return 1;
  }

  const std::filesystem::path module = executableDir() / kPlatformModule;
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::cerr << messageText(Message::RuntimeMissing, language) << "\n(" << dlerror() << ")\n";
    return 1;
  }
  auto platformMain = reinterpret_cast<PlatformMain>(dlsym(handle, kPlatformMainSymbol));
  if (platformMain == nullptr) {
    std::cerr << messageText(Message::RunFailed, language) << "\n(" << dlerror() << ")\n";
    return 1;
  }

  HostContext context;
  context.ui = &halvora_ui_table;
  context.icons = &halvora_icon_table;
  context.version = HALVORA_VERSION;
  context.serviceUrl = service.setting->url;
  return platformMain(&context, argc, argv);
}
