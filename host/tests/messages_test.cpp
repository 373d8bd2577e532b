#include <gtest/gtest.h>

#include <cstdlib>

#include "core/messages.hpp"

namespace halvora::host {
namespace {

struct LanguageCase {
  const char* language;  // LANGUAGE
  const char* lcAll;     // LC_ALL
  const char* lang;      // LANG
  const char* expected;
};

TEST(HostLanguage, FollowsTheLocaleVariables) {
  const LanguageCase cases[] = {
      {"", "", "", "en"},
      {"fr:de", "", "en_GB.UTF-8", "fr"},
      {"pt_BR:pl", "", "", "pl"},           // first supported entry of the list
      {"", "de_AT.UTF-8", "fr_FR.UTF-8", "de"},
      {"", "", "ru_RU.UTF-8", "ru"},
      {"", "", "C.UTF-8", "en"},
      {"", "ja_JP.UTF-8", "it_IT.UTF-8", "en"},  // the first variable set decides
      {"", "", "es", "es"},
      {"", "", "esperanto", "en"},
  };
  for (const LanguageCase& c : cases) {
    setenv("LANGUAGE", c.language, 1);
    setenv("LC_ALL", c.lcAll, 1);
    unsetenv("LC_MESSAGES");
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(hostLanguage(), c.expected) << c.language << " | " << c.lcAll << " | " << c.lang;
  }
}

TEST(HostMessages, EveryMessageInEveryLanguage) {
  for (const char* language : {"en", "fr", "de", "it", "es", "ru", "pl"}) {
    for (Message m : {Message::NoDisplay, Message::RuntimeMissing, Message::RunFailed}) {
      EXPECT_FALSE(messageText(m, language).empty()) << language;
      if (std::string_view(language) != "en") {
        EXPECT_NE(messageText(m, language), messageText(m, "en")) << language;
      }
    }
  }
  EXPECT_EQ(messageText(Message::RunFailed, "xx"), messageText(Message::RunFailed, "en"));
}

}  // namespace
}  // namespace halvora::host
