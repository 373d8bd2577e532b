// The entry points the interface calls: the engine's JSON dispatcher, and the
// same with a plan's profile points handed over as numbers (most of a plan's
// answer, which would otherwise be written and parsed as text). Only text and
// a view of numbers cross the boundary, so nothing on the JavaScript side ever
// has to free a handle.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>
#include <utility>
#include <vector>

#include <halvora/api.hpp>

namespace {

std::string callJson(const std::string& name, const std::string& argumentsJson) {
  return halvora::callJson(name, argumentsJson);
}

// The numbers of the last packed call; the caller reads them (packedNumbers)
// before its next call.
std::vector<double>& lastNumbers() {
  static std::vector<double> numbers;
  return numbers;
}

std::string callJsonPacked(const std::string& name, const std::string& argumentsJson) {
  halvora::PackedText packed = halvora::callJsonPacked(name, argumentsJson);
  lastNumbers() = std::move(packed.numbers);
  return std::move(packed.text);
}

// A view into the module's memory, valid until the next call.
emscripten::val packedNumbers() {
  const std::vector<double>& numbers = lastNumbers();
  return emscripten::val(emscripten::typed_memory_view(numbers.size(), numbers.data()));
}

}  // namespace

EMSCRIPTEN_BINDINGS(halvora_engine) {
  emscripten::function("callJson", &callJson);
  emscripten::function("callJsonPacked", &callJsonPacked);
  emscripten::function("packedNumbers", &packedNumbers);
}
