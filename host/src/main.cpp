// Entry point. The WebKitGTK backend is loaded at run time so that a machine
// without the WebKitGTK runtime gets a clear message instead of a loader error;
// the interface itself is compiled into this executable.

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "core/messages.hpp"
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
  return platformMain(&context, argc, argv);
}
