#pragma once
// The few texts the host itself shows (on the terminal, before or instead of
// the interface), in the interface's seven languages.

#include <string>
#include <string_view>

namespace halvora::host {

enum class Message {
  NoDisplay,       // no graphical session to open the window in
  RuntimeMissing,  // the WebKitGTK runtime (or a library it needs) is missing
  RunFailed,       // any other failure while starting
};

// Two-letter code of the first supported language in LANGUAGE, LC_ALL,
// LC_MESSAGES or LANG ("en" when none matches).
std::string hostLanguage();

std::string_view messageText(Message message, std::string_view language);

}  // namespace halvora::host
