#pragma once
// The embedded resource table and the rules that turn a request path of the
// private scheme into a response.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halvora::host {

// One resource: its key as the interface requests it ("/index.html") and where
// its Brotli stream lies in the table's blob.
struct EmbeddedEntry {
  std::string_view path;
  std::size_t offset = 0;        // into ResourceTable::blob
  std::size_t size = 0;          // compressed bytes
  std::size_t expandedSize = 0;  // bytes after expansion
};

// Immutable; entries sorted by path with unique keys (the generator ensures it).
struct ResourceTable {
  std::span<const EmbeddedEntry> entries;
  const std::uint8_t* blob = nullptr;

  const EmbeddedEntry* find(std::string_view key) const;
};

// Percent-decodes text; byte sequences that are not valid UTF-8 become U+FFFD.
// A "%" not followed by two hex digits stays as it is.
std::string percentDecodeLossy(std::string_view text);

struct Resolution {
  std::string requestPath;               // the path that decides the content type
  const EmbeddedEntry* entry = nullptr;  // null only when "/index.html" is missing
};

// Maps the path part of a request URL to a table entry, falling back to
// path.html, path/index.html and finally the entry document.
Resolution resolveResource(const ResourceTable& table, std::string_view urlPath);

struct ExpandResult {
  bool ok = false;
  std::vector<std::uint8_t> bytes;
};

// Expands one entry; a damaged stream or a size mismatch gives ok == false.
ExpandResult expandEntry(const ResourceTable& table, const EmbeddedEntry& entry);

struct Response {
  bool ok = false;
  std::vector<std::uint8_t> data;
  std::string mimeType;
  std::string error;  // when !ok: "asset not found" or a damaged entry
};

// Resolution, expansion and content type for one request (status 200 when ok).
Response serveResource(const ResourceTable& table, std::string_view urlPath);

}  // namespace halvora::host
