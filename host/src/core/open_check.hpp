#pragma once

#include <string_view>

namespace halvora::host {

// The rule an `open` target must match, as the interface's callers are told.
// International telephone numbers begin with "+" (tel:+49...), so a "tel:"
// link may start with one.
inline constexpr std::string_view kOpenTargetRule = R"(^((mailto:\w+)|(tel:\+?\w+)|(https?://\w+)).+)";

// True when `target` is a "mailto:" or "tel:" link or an http(s) address that
// matches kOpenTargetRule; anything else (file:, javascript:, data:, relative
// paths) must not be handed to the system.
bool isAllowedOpenTarget(std::string_view target);

}  // namespace halvora::host
