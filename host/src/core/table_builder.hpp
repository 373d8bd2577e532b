#pragma once
// Turns a folder (the interface's build output) into the embedded resource
// table: a blob of Brotli streams and a C++ source that indexes it.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace halvora::host {

struct SourceFile {
  std::string key;  // "/" + path relative to the folder, with "/" separators
  std::filesystem::path file;
};

// Every regular file under `root` (hidden ones such as ".well-known" included),
// sorted by key.
std::vector<SourceFile> collectFiles(const std::filesystem::path& root);

// Brotli stream of `bytes`. Data that hardly shrinks (pictures) is written
// with a fast setting, the rest with the strongest.
std::vector<std::uint8_t> compressBrotli(std::span<const std::uint8_t> bytes);

struct BuiltEntry {
  std::string key;
  std::size_t offset = 0;
  std::size_t size = 0;
  std::size_t expandedSize = 0;
};

struct BuiltTable {
  std::vector<BuiltEntry> entries;  // sorted by key
  std::vector<std::uint8_t> blob;
};

// Reads and compresses every file; throws std::runtime_error when a file
// cannot be read.
BuiltTable buildTable(const std::vector<SourceFile>& files);

// C++ source defining `extern const halvora::host::ResourceTable <symbol>`,
// whose blob is included from `blobPath` at assembly time.
std::string generateSource(const BuiltTable& table, const std::string& symbol,
                           const std::filesystem::path& blobPath);

}  // namespace halvora::host
