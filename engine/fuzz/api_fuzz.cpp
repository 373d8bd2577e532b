// The interface's one entry point with any function name and document:
// the first line names the function, the rest is its arguments. The answer
// is always a JSON document, in the text form and in the packed form (whose
// numbers are whole profile points).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "halvora/api.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto eol = text.find('\n');
  const std::string_view function = text.substr(0, eol);
  const std::string_view arguments = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
  const std::string answer = halvora::callJson(function, arguments);
  halvora::Json parsed;
  if (halvora::parseJson(answer, parsed)) std::abort();
  const halvora::PackedText packed = halvora::callJsonPacked(function, arguments);
  halvora::Json packedParsed;
  if (halvora::parseJson(packed.text, packedParsed)) std::abort();
  if (packed.numbers.size() % halvora::kPackedPointSize != 0) std::abort();
  return 0;
}
