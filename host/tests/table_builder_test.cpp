#include <gtest/gtest.h>

#include <random>

#include "core/resource_table.hpp"
#include "core/table_builder.hpp"
#include "test_support.hpp"

namespace halvora::host {
namespace {

namespace fs = std::filesystem;

class TableBuilder : public ::testing::Test {
 protected:
  void SetUp() override { root_ = test::makeTempDir(); }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(TableBuilder, EmbedsEveryFileAndExpandsItBack) {
  std::string noise(200 * 1024, '\0');  // incompressible, like a picture
  std::mt19937 random(7);
  for (char& c : noise) c = static_cast<char>(random() & 0xFF);
  const std::vector<std::pair<std::string, std::string>> files{
      {"/.well-known/security.txt", "Contact: mailto:x@example.org\n"},
      {"/assets/index-A1.js", std::string(50000, 'a') + "console.log(1)"},
      {"/empty.txt", ""},
      {"/images/noise.webp", noise},
      {"/index.html", "<!doctype html><div id=root></div>"},
      {"/we\"ird name.txt", "quoted"},
  };
  for (const auto& [key, content] : files) test::writeFile(root_ / key.substr(1), content);

  const std::vector<SourceFile> collected = collectFiles(root_);
  ASSERT_EQ(collected.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(collected[i].key, files[i].first);

  const BuiltTable built = buildTable(collected);
  std::vector<EmbeddedEntry> entries;
  for (const BuiltEntry& e : built.entries) entries.push_back({e.key, e.offset, e.size, e.expandedSize});
  const ResourceTable table{entries, built.blob.data()};

  for (const auto& [key, content] : files) {
    const EmbeddedEntry* entry = table.find(key);
    ASSERT_NE(entry, nullptr) << key;
    const ExpandResult expanded = expandEntry(table, *entry);
    ASSERT_TRUE(expanded.ok) << key;
    EXPECT_EQ(std::string(expanded.bytes.begin(), expanded.bytes.end()), content) << key;
  }
  // Text shrinks; incompressible data costs at most a few bytes more.
  EXPECT_LT(table.find("/assets/index-A1.js")->size, 1000u);
  EXPECT_LT(table.find("/images/noise.webp")->size, noise.size() + 64);

  const std::string source = generateSource(built, "example_table", root_ / "example_table.bin");
  EXPECT_NE(source.find(".incbin"), std::string::npos);
  EXPECT_NE(source.find("extern const halvora::host::ResourceTable example_table;"), std::string::npos);
  EXPECT_NE(source.find(R"("/we\042ird name.txt")"), std::string::npos);
}

TEST_F(TableBuilder, MissingFolderIsAnError) {
  EXPECT_THROW(collectFiles(root_ / "absent"), fs::filesystem_error);
}

}  // namespace
}  // namespace halvora::host
