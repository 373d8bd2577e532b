// Any document given to the planner gives a result or a clear error: never
// a crash, a hang, or a valid result holding a number that is not finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "halvora/json.hpp"
#include "halvora/schedule.hpp"

namespace {

void require_finite(double v) {
  if (!std::isfinite(v)) std::abort();
}

void check(const halvora::DivePlanResult& r) {
  if (!r.isValid) return;
  for (double v : {r.totalDecoTime, r.totalBottomTime, r.maxDepth, r.maxPpo2, r.maxBottomPpo2, r.maxDecoPpo2,
                   r.maxGasDensity})
    require_finite(v);
  for (const auto& s : r.segments)
    for (double v : {s.startTime, s.endTime, s.startDepth, s.endDepth, s.gasConsumed, s.avgDepth}) require_finite(v);
  for (const auto& s : r.decoStops)
    for (double v : {s.depth, s.duration, s.runTime}) require_finite(v);
  for (const auto& g : r.gasSwitches) require_finite(g.depth);
  for (const auto& p : r.profilePoints) {
    for (double v : {p.time, p.depth, p.ceilingDepth, p.gfAtDepth}) require_finite(v);
    for (double v : p.tissueLoadings) require_finite(v);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  halvora::Json document;
  if (halvora::parseJson(text, document)) return 0;
  halvora::DivePlanInput input;
  if (halvora::fromJson(document, "", input)) return 0;
  const auto result = halvora::calculateDivePlan(input);
  check(result);
  (void)halvora::dumpJson(halvora::toJson(result));
  return 0;
}
