#pragma once
// The boundary between the portable start-up code (main.cpp, with the
// embedded tables) and one platform backend (webkitgtk.cpp here; a WebView2
// backend would be one more file with the same entry point).

#include <string_view>

#include "../core/resource_table.hpp"

namespace halvora::host {

// Everything a backend needs to open the application window.
struct HostContext {
  std::string_view appId = "com.halvora.desktop";
  std::string_view productName = "Halvora";
  std::string_view version = "2.0.0";
  std::string_view windowLabel = "main";
  std::string_view windowTitle = "Halvora";
  int width = 1200;  // initial inner size, logical pixels
  int height = 800;
  int minWidth = 800;  // minimum inner size; no maximum
  int minHeight = 600;
  // The interface is served as scheme://host/ (origin "halvora://app").
  std::string_view scheme = "halvora";
  std::string_view host = "app";
  const ResourceTable* ui = nullptr;     // the interface's build output
  const ResourceTable* icons = nullptr;  // the application icon, one PNG per size
  // Address of the Halvora service the interface calls (core/settings.hpp).
  std::string_view serviceUrl;
};

// Runs the window until it is closed; returns the process exit status.
using PlatformMain = int (*)(const HostContext* context, int argc, char** argv);
inline constexpr const char* kPlatformMainSymbol = "halvora_platform_main";

// Where the backend module lies, relative to the directory of the executable.
inline constexpr std::string_view kPlatformModule = "../lib/halvora/halvora-webkitgtk.so";

}  // namespace halvora::host
