#include <gtest/gtest.h>

#include "core/open_check.hpp"

namespace halvora::host {
namespace {

TEST(OpenTarget, AcceptsWebMailAndPhoneLinks) {
  for (const char* target : {
           "https://halvora.app/terms",
           "http://example.org/page?x=1#y",
           "https://www.example.org",
           "mailto:support@halvora.app",
           "mailto:diver?subject=Plan",
           "tel:0301234567",
           "tel:0049-30-1234",
           "tel:+49301234",        // international numbers
           "tel:+1-555-0100",
       })
    EXPECT_TRUE(isAllowedOpenTarget(target)) << target;
}

TEST(OpenTarget, RefusesEverythingElse) {
  for (const char* target : {
           "file:///etc/passwd",
           "javascript:alert(1)",
           "data:text/html,<script>alert(1)</script>",
           "/relative/path",
           "relative/page.html",
           "",
           "https://",
           "https://x",            // a word character and at least one more are required
           "mailto:",
           "mailto:@example.org",  // must begin with a word character
           "tel:+",                // a sign alone is no number
           "tel:++49301234",
           "tel:+-49",
           "ftp://example.org/file",
           "smb://server/share",
           "halvora://app/dashboard",
           " https://example.org",
           "HTTPS://EXAMPLE.ORG",
           "https:/example.org",
       })
    EXPECT_FALSE(isAllowedOpenTarget(target)) << target;
}

}  // namespace
}  // namespace halvora::host
