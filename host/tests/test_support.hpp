#pragma once
// Helpers shared by the host tests.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace halvora::host::test {

// Runs the default GLib main context until `done` returns true or `limit`
// passes; returns the last value of `done`.
bool runMainLoopUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(20));

// A fresh folder under the system's temporary folder, removed by the caller.
std::filesystem::path makeTempDir();

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& content);

}  // namespace halvora::host::test
