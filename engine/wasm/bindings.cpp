// The single entry point the interface calls: the engine's JSON dispatcher.
// Only plain text crosses the boundary, so nothing on the JavaScript side ever
// has to free a handle.
#include <emscripten/bind.h>

#include <string>

#include <halvora/api.hpp>

namespace {

std::string callJson(const std::string& name, const std::string& argumentsJson) {
  return halvora::callJson(name, argumentsJson);
}

}  // namespace

EMSCRIPTEN_BINDINGS(halvora_engine) {
  emscripten::function("callJson", &callJson);
}
