#include "open_check.hpp"

#include <regex>
#include <string>

namespace halvora::host {

bool isAllowedOpenTarget(std::string_view target) {
  static const std::regex rule(std::string(kOpenTargetRule), std::regex::ECMAScript);
  // A search, not a full match: the rule is anchored at the start only.
  return std::regex_search(target.begin(), target.end(), rule);
}

}  // namespace halvora::host
