/*
 * Serves the interface's files from a table of Brotli-compressed entries in memory. serveResource
 * resolves the URL path to an entry, expands it and picks its media type; a failure on the way
 * leaves ok unset and an error text. Resolution decodes the path first and then tries several
 * table keys in turn.
 */
#include "resource_table.hpp"

#include <algorithm>

#include <brotli/decode.h>

#include "content_type.hpp"

namespace halvora::host {

const EmbeddedEntry* ResourceTable::find(std::string_view key) const {
  // The binary search needs entries sorted by path in ascending byte order; in an unsorted table
  // it would miss entries that are there.
  auto it = std::lower_bound(entries.begin(), entries.end(), key,
                             [](const EmbeddedEntry& e, std::string_view k) { return e.path < k; });
  if (it == entries.end() || it->path != key) return nullptr;
  return &*it;
}

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the valid UTF-8 sequence starting at s[i], or 0 when invalid.
std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return 1;
  std::size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid.
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    const unsigned char min = k == 1 ? lo : 0x80;
    const unsigned char max = k == 1 ? hi : 0xBF;
    if (b < min || b > max) return 0;
  }
  return len;
}

}  // namespace

// Works in two passes because one character may be spread over several escapes: "%C3%A9" must
// first become two bytes before they can be checked as one "é".
std::string percentDecodeLossy(std::string_view text) {
  std::string raw;
  raw.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two hex digits after the percent sign. "%zz" or a trailing "%4" is kept as
    // written.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int h = hexValue(text[i + 1]);
      const int l = hexValue(text[i + 2]);
      if (h >= 0 && l >= 0) {
        raw.push_back(static_cast<char>(h * 16 + l));
        i += 2;
        continue;
      }
    }
    raw.push_back(text[i]);
  }

  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    const std::size_t len = utf8SequenceLength(raw, i);
    if (len == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD for one invalid byte
      ++i;
    } else {
      out.append(raw, i, len);
      i += len;
    }
  }
  return out;
}

Resolution resolveResource(const ResourceTable& table, std::string_view urlPath) {
  std::string_view path = urlPath;
  // Drops a single trailing slash, so "/docs/" and "/docs" resolve alike and "/" becomes empty,
  // which means the index page.
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string decoded = percentDecodeLossy(path);
  if (decoded.empty()) {
    decoded = "index.html";
  } else if (decoded.front() == '/') {
    decoded.erase(0, 1);
  }

  Resolution r;
  // Keeps the path as asked for, not the key that matched; the media type is later derived from
  // it.
  r.requestPath = decoded;
  const std::string key = "/" + decoded;
  // For "docs" this tries "/docs", "/docs.html", "/docs/index.html" and last "/index.html", so an
  // unknown path gets the main page. The entry stays null only if that page is absent too.
  for (const std::string& candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
    if ((r.entry = table.find(candidate)) != nullptr) break;
  }
  return r;
}

ExpandResult expandEntry(const ResourceTable& table, const EmbeddedEntry& entry) {
  ExpandResult r;
  r.bytes.resize(entry.expandedSize);
  std::size_t decodedSize = entry.expandedSize;
  // One extra byte of room would hide a stream longer than recorded, so decode
  // into exactly the recorded size and require the stream to end there.
  std::uint8_t empty = 0;
  // decodedSize goes in as the room available and comes back as the bytes written. A longer stream
  // fails for lack of room, a shorter one fails the size comparison below. For an entry of size
  // zero, data() may be null, so `empty` supplies a valid address.
  const BrotliDecoderResult res = BrotliDecoderDecompress(
      entry.size, table.blob + entry.offset, &decodedSize, r.bytes.empty() ? &empty : r.bytes.data());
  r.ok = res == BROTLI_DECODER_RESULT_SUCCESS && decodedSize == entry.expandedSize;
  if (!r.ok) r.bytes.clear();
  return r;
}

Response serveResource(const ResourceTable& table, std::string_view urlPath) {
  Response response;
  const Resolution resolution = resolveResource(table, urlPath);
  if (resolution.entry == nullptr) {
    response.error = "asset not found";
    return response;
  }
  ExpandResult expanded = expandEntry(table, *resolution.entry);
  if (!expanded.ok) {
    response.error = "damaged resource " + std::string(resolution.entry->path);
    return response;
  }
  // The type must be chosen before the next line moves the bytes away.
  response.mimeType = contentTypeFor(resolution.requestPath, expanded.bytes);
  response.data = std::move(expanded.bytes);
  response.ok = true;
  return response;
}

}  // namespace halvora::host
