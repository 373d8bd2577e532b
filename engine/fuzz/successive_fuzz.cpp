// The successive-dives analysis takes any document: a result or a clear
// error, never a crash or a hang.
#include <cstdint>
#include <string_view>

#include "halvora/json.hpp"
#include "halvora/successive_api.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  halvora::Json document;
  if (halvora::parseJson(text, document)) return 0;
  (void)halvora::dumpJson(halvora::api::analyzeSuccessiveDives(document).value);
  return 0;
}
