// Stand-in for <halvora/api.hpp> until the engine's dispatcher exists; deleted
// as soon as it lands.
#pragma once

#include <string>
#include <string_view>

namespace halvora {

inline std::string callJson(std::string_view function, std::string_view /*argumentsJson*/) {
  return std::string(R"({"ok":false,"error":"unknown function: )") + std::string(function) + "\"}";
}

}  // namespace halvora
