#include <gtest/gtest.h>

#include <set>

#include "core/downloads.hpp"

namespace halvora::host {
namespace {

TEST(DownloadName, KeepsAPlainNameAndCleansTheRest) {
  struct Case {
    const char* suggested;
    const char* expected;
  };
  for (const Case& c : {
           Case{"Blue-Hole-40m.pdf", "Blue-Hole-40m.pdf"},
           Case{"dive plan.pdf", "dive plan.pdf"},
           Case{"../../.bashrc", "bashrc"},
           Case{"/etc/passwd", "passwd"},
           Case{"C:\\Users\\x\\plan.pdf", "plan.pdf"},
           Case{"line\nbreak.pdf", "linebreak.pdf"},
           Case{"...", "download"},
           Case{"", "download"},
           Case{"trailing. ", "trailing"},
       })
    EXPECT_EQ(safeDownloadName(c.suggested), c.expected) << c.suggested;
}

TEST(DownloadPath, NumbersANameThatIsTaken) {
  std::set<std::string> taken;
  const auto exists = [&](const std::string& path) { return taken.count(path) > 0; };
  EXPECT_EQ(uniqueDownloadPath("/home/d/Downloads", "plan.pdf", exists), "/home/d/Downloads/plan.pdf");
  taken = {"/home/d/Downloads/plan.pdf", "/home/d/Downloads/plan (1).pdf"};
  EXPECT_EQ(uniqueDownloadPath("/home/d/Downloads/", "plan.pdf", exists), "/home/d/Downloads/plan (2).pdf");
  taken = {"/d/README"};
  EXPECT_EQ(uniqueDownloadPath("/d", "README", exists), "/d/README (1)");
}

}  // namespace
}  // namespace halvora::host
