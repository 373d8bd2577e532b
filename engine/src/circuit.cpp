// Hand-over of closed-circuit plans to the rebreather planner.
#include "halvora/internal/plan_checks.hpp"

#if __has_include("halvora/rebreather.hpp")
#include "halvora/rebreather.hpp"
#define HALVORA_HAS_REBREATHER 1
#endif

namespace halvora::detail {

DivePlanResult planClosedCircuit(const DivePlanInput& input) {
#ifdef HALVORA_HAS_REBREATHER
  return calculateCCRDivePlan(input);
#else
  DivePlanResult result;
  result.isValid = false;
  result.circuitType = "closed";
  result.errors.push_back({"error", "CCR_NOT_SUPPORTED", "Closed-circuit planning is not yet supported", ""});
  return result;
#endif
}

}  // namespace halvora::detail
