// File-signature detection through GLib's content-type guesser, which reads
// the shared-mime-info magic database of the system.

#include <algorithm>
#include <array>
#include <string_view>

#include <gio/gio.h>

#include "content_type.hpp"

namespace halvora::host {

namespace {

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Only binary formats count as a signature. Text formats (HTML, XML, SVG,
// scripts) are recognised by shared-mime-info from their content too, but a
// script chunk that happens to begin with "<!--" must still be typed by its
// extension.
bool isBinaryFormat(std::string_view mime) {
  static constexpr std::array<std::string_view, 13> kArchives{
      "application/zip",   "application/gzip",    "application/x-7z-compressed", "application/x-tar",
      "application/x-xz",  "application/x-bzip2", "application/vnd.rar",         "application/x-rar",
      "application/zstd",  "application/pdf",     "application/ogg",             "application/wasm",
      "application/x-lzip"};
  if (mime.find("+xml") != std::string_view::npos) return false;
  if (startsWith(mime, "image/") || startsWith(mime, "audio/") || startsWith(mime, "video/") ||
      startsWith(mime, "font/"))
    return true;
  for (std::string_view a : kArchives) {
    if (mime == a) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> sniffMediaType(std::span<const std::uint8_t> bytes) {
  // shared-mime-info has no WebAssembly entry; its signature is "\0asm".
  static constexpr std::array<std::uint8_t, 4> kWasm{0x00, 0x61, 0x73, 0x6d};
  if (bytes.size() >= kWasm.size() && std::equal(kWasm.begin(), kWasm.end(), bytes.begin()))
    return "application/wasm";
  if (bytes.empty()) return std::nullopt;

  gboolean uncertain = FALSE;
  gchar* type = g_content_type_guess(nullptr, bytes.data(), bytes.size(), &uncertain);
  gchar* mime = type != nullptr ? g_content_type_get_mime_type(type) : nullptr;
  std::optional<std::string> result;
  if (mime != nullptr && !uncertain && isBinaryFormat(mime)) result = mime;
  g_free(mime);
  g_free(type);
  return result;
}

}  // namespace halvora::host
