#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace halvora::host {

// Media type of a known binary file signature (pictures, media, fonts,
// archives, WebAssembly); nothing for text or unknown data. Implemented per
// platform (sniff_gio.cpp uses GLib's shared-mime-info detector).
std::optional<std::string> sniffMediaType(std::span<const std::uint8_t> bytes);

// Media type for a response: the file signature of the bytes unless the
// requested path ends with ".svg", else the path's extension, else "text/html".
std::string contentTypeFor(std::string_view requestPath, std::span<const std::uint8_t> bytes);

// The extension part alone ("css" → "text/css"; unknown → "text/html").
std::string contentTypeForExtension(std::string_view requestPath);

}  // namespace halvora::host
