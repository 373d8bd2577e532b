// Resource resolution and content types, on a table that halvora-embed built
// from tests/fixture/interface.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/content_type.hpp"
#include "core/resource_table.hpp"
#include "test_support.hpp"

extern const halvora::host::ResourceTable halvora_fixture_table;

namespace halvora::host {
namespace {

struct ServeCase {
  const char* request;   // path part of the URL
  const char* file;      // fixture file whose bytes come back
  const char* mimeType;  // expected content type
};

TEST(Serve, ResolvesAndTypesEveryKindOfRequest) {
  const ServeCase cases[] = {
    // The entry document, reached directly and as every interface route.
    {"/", "/index.html", "text/html"}, {"", "/index.html", "text/html"},
    {"/index.html", "/index.html", "text/html"}, {"/settings/", "/index.html", "text/html"},
    {"/dashboard", "/index.html", "text/html"},
    {"/shared/3f2a9c1e", "/index.html", "text/html"},
    {"/../../etc/passwd", "/index.html", "text/html"},
    // The type follows the requested path, not the entry found.
    {"/assets/index-Gone1.js", "/index.html", "text/javascript"},
    {"/assets/missing.css", "/index.html", "text/css"},
    // Files as they are, typed by extension or by signature.
    {"/assets/index-Fx1.js", "/assets/index-Fx1.js", "text/javascript"},
    {"/assets/index-Fx1.css", "/assets/index-Fx1.css", "text/css"},
    {"/images/landing/coral-lg.webp", "/images/landing/coral-lg.webp", "image/webp"},
    {"/logo.png", "/logo.png", "image/png"},
    {"/favicon.ico", "/favicon.ico", "image/vnd.microsoft.icon"},
    {"/icon.svg", "/icon.svg", "image/svg+xml"},
    {"/manifest.json", "/manifest.json", "application/json"},
    {"/assets/engine-Fx1.wasm", "/assets/engine-Fx1.wasm", "application/wasm"},
    {"/.well-known/security.txt", "/.well-known/security.txt", "text/plain"},
    // Fallbacks path.html and path/index.html; percent-decoding.
    {"/about", "/about.html", "text/html"}, {"/docs", "/docs/index.html", "text/html"},
    {"/docs/", "/docs/index.html", "text/html"},
    {"/ab%6Fut.html", "/about.html", "text/html"},
    {"/%FF%FE.js", "/index.html", "text/javascript"}
  };
  for (const ServeCase& c : cases) {
    SCOPED_TRACE(c.request);
    const Response r = serveResource(halvora_fixture_table, c.request);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.mimeType, c.mimeType);
    const std::string expected = test::readFile(std::string(HALVORA_FIXTURE_DIST) + c.file);
    EXPECT_EQ(std::string(r.data.begin(), r.data.end()), expected);
  }
}

struct DecodeCase {
  const char* in;
  const char* out;
};

TEST(PercentDecode, DecodesAndReplacesInvalidUtf8) {
  const DecodeCase cases[] = {
      {"plain", "plain"},       {"%41%42", "AB"},           {"%zz", "%zz"},
      {"50%", "50%"},           {"%4", "%4"},               {"caf%C3%A9", "caf\xC3\xA9"},
      {"%FF", "\xEF\xBF\xBD"}, {"a%C0%AFb", "a\xEF\xBF\xBD\xEF\xBF\xBD" "b"},
      {"%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a UTF-16 surrogate is not UTF-8
  };
  for (const DecodeCase& c : cases) EXPECT_EQ(percentDecodeLossy(c.in), c.out) << c.in;
}

TEST(ContentType, ExtensionTable) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.css", "text/css"},           {"a.less", "text/css"},
      {"a.sass", "text/css"},          {"a.styl", "text/css"},
      {"a.csv", "text/csv"},           {"a.html", "text/html"},
      {"a.ico", "image/vnd.microsoft.icon"}, {"a.js", "text/javascript"},
      {"a.mjs", "text/javascript"},    {"a.json", "application/json"},
      {"a.jsonld", "application/ld+json"}, {"a.mp4", "video/mp4"},
      {"a.rtf", "application/rtf"},    {"a.svg", "image/svg+xml"},
      {"a.txt", "text/plain"},         {"a.bin", "application/octet-stream"},
      {"a.xyz", "text/html"},          {"dashboard", "text/html"},
      {"v1.2/route", "text/html"},     {"index.html", "text/html"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(contentTypeForExtension(path), type) << path;
}

TEST(ContentType, SignatureWinsExceptForSvgPaths) {
  const std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D', 'R',
                                      0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0};
  const std::vector<std::uint8_t> jpeg{0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
  const std::vector<std::uint8_t> gif{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0};
  const std::string html = "<!DOCTYPE html><html><body>x</body></html>";
  const std::string script = "<!-- -->\nexport const x = 1;";
  const std::vector<std::uint8_t> htmlBytes(html.begin(), html.end());
  const std::vector<std::uint8_t> scriptBytes(script.begin(), script.end());

  EXPECT_EQ(contentTypeFor("assets/x.js", png), "image/png");
  EXPECT_EQ(contentTypeFor("photo", jpeg), "image/jpeg");
  EXPECT_EQ(contentTypeFor("anim.bin", gif), "image/gif");
  EXPECT_EQ(contentTypeFor("logo.svg", png), "image/svg+xml");
  // Text is never a signature: the extension decides.
  EXPECT_EQ(contentTypeFor("notes.txt", htmlBytes), "text/plain");
  EXPECT_EQ(contentTypeFor("assets/chunk.js", scriptBytes), "text/javascript");
  EXPECT_EQ(contentTypeFor("empty.css", std::vector<std::uint8_t>{}), "text/css");
}

// A table whose entries are copied from the fixture, with one stream cut
// short and one whose recorded size is wrong.
TEST(ServeDamaged, FailsThatRequestOnly) {
  std::vector<EmbeddedEntry> entries(halvora_fixture_table.entries.begin(), halvora_fixture_table.entries.end());
  for (EmbeddedEntry& e : entries) {
    if (e.path == "/about.html") e.size /= 2;
    if (e.path == "/manifest.json") e.expandedSize += 1;
  }
  const ResourceTable damaged{entries, halvora_fixture_table.blob};

  for (const char* path : {"/about", "/manifest.json"}) {
    const Response r = serveResource(damaged, path);
    EXPECT_FALSE(r.ok) << path;
    EXPECT_NE(r.error.find("damaged"), std::string::npos) << r.error;
  }
  for (const char* path : {"/", "/logo.png", "/assets/index-Fx1.js"}) EXPECT_TRUE(serveResource(damaged, path).ok) << path;
}

TEST(ServeWithoutEntryDocument, ReportsAssetNotFound) {
  std::vector<EmbeddedEntry> entries;
  for (const EmbeddedEntry& e : halvora_fixture_table.entries) {
    if (e.path != "/index.html") entries.push_back(e);
  }
  const ResourceTable table{entries, halvora_fixture_table.blob};
  const Response r = serveResource(table, "/dashboard");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "asset not found");
  EXPECT_TRUE(serveResource(table, "/logo.png").ok);
}

}  // namespace
}  // namespace halvora::host
