/*
 * Chooses the media type of a response, first from the signature of its bytes, then from the
 * extension of the requested path, and falls back to HTML when neither is known.
 */
#include "content_type.hpp"

#include <array>
#include <utility>

namespace halvora::host {

namespace {

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

std::string contentTypeForExtension(std::string_view requestPath) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes{{
      {"css", "text/css"},
      {"less", "text/css"},
      {"sass", "text/css"},
      {"styl", "text/css"},
      {"csv", "text/csv"},
      {"html", "text/html"},
      {"ico", "image/vnd.microsoft.icon"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"json", "application/json"},
      {"jsonld", "application/ld+json"},
      {"mp4", "video/mp4"},
      {"rtf", "application/rtf"},
      {"svg", "image/svg+xml"},
      {"txt", "text/plain"},
      {"bin", "application/octet-stream"},
  }};
  const std::size_t dot = requestPath.rfind('.');
  if (dot == std::string_view::npos) return "text/html";
  // Everything after the last dot counts, compared case-sensitively: "app.min.js" gives "js",
  // while "v1.2/page" gives "2/page", which matches nothing and ends as HTML.
  const std::string_view extension = requestPath.substr(dot + 1);
  for (const auto& [ext, type] : kTypes) {
    if (ext == extension) return std::string(type);
  }
  return "text/html";
}

std::string contentTypeFor(std::string_view requestPath, std::span<const std::uint8_t> bytes) {
  // A path ending in ".svg" skips the signature check and takes image/svg+xml from the table,
  // whatever the bytes hold.
  if (!endsWith(requestPath, ".svg")) {
    if (auto sniffed = sniffMediaType(bytes)) return *sniffed;
  }
  return contentTypeForExtension(requestPath);
}

}  // namespace halvora::host
