// The tissues of a plan compartment by compartment, for the pictures of them
// (a heat map over the run time and bars for one moment). Asked for apart from
// the plan itself, so the plan the planner recalculates on every edit stays
// as small as it is.
//
// The limit of a compartment is the ZH-L16C M-value at the ambient pressure,
// brought down to the gradient factor in force at that moment (the factor the
// plan's profile point carries). VPM-B plans have no gradient factor: their
// stops follow the bubble model's own allowed gradients, which are not a
// tissue pressure of one compartment. For them the limit shown is the ZH-L16C
// M-value itself (gradient factor 100 %), a reference line marked as such by
// `limitKind`, not the limit the schedule was planned to.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "halvora/types.hpp"

namespace halvora {

// One compartment at one moment.
struct CompartmentLoad {
  double n2 = 0;              // bar, nitrogen
  double he = 0;              // bar, helium
  double limit = 0;           // bar, tolerated inert-gas pressure at the gradient factor in force
  double mValue = 0;          // bar, tolerated inert-gas pressure at gradient factor 100 %
  double percentOfLimit = 0;  // %, (n2 + he) / limit; above 100 the compartment is over the line
  // +1 taking up gas, -1 giving it off, 0 steady: towards the next moment
  // (at the last moment, since the one before)
  int trend = 0;
};

// One moment of the dive.
struct TissueDetailPoint {
  double time = 0;             // min run time
  double depth = 0;            // m
  double ambientPressure = 0;  // bar
  double gf = 100;             // %, gradient factor of `limit`
  int leadingCompartment = 0;  // 0-15, the compartment nearest its limit (highest percentOfLimit)
  std::array<CompartmentLoad, kCompartments> compartments{};
};

// A plan's tissues: every profile point of the plan, and inside a stay at one
// depth on one gas (a level, a stop) a moment every `sampleMinutes`, so a
// picture over the run time has no long gaps. sampleMinutes is 1 min, longer
// for plans beyond 600 min (at most about 600 added moments).
struct TissueDetailResult {
  bool isValid = false;             // as the plan's own isValid
  std::vector<PlanWarning> errors;  // the plan's errors
  // "gradient_factor": limit at the plan's gradient factors (ZH-L16C);
  // "m_value_reference": a VPM-B plan, limit = the ZH-L16C M-value (see above)
  std::string limitKind = "gradient_factor";
  double sampleMinutes = 1;  // min
  std::vector<TissueDetailPoint> points;
};

// The tissues of the plan calculateDivePlan gives for `input` (open or closed
// circuit, either model).
TissueDetailResult calculateTissueDetail(const DivePlanInput& input);

// The compartments of `state` at `ambient` (bar) against the ZH-L16C M-values
// brought down to `gf` (%). trend is left 0.
std::array<CompartmentLoad, kCompartments> compartmentLoads(const TissueState& state, double ambient, double gf);

// The compartment with the highest percentOfLimit (the first of equals).
int leadingCompartment(const std::array<CompartmentLoad, kCompartments>& loads);

}  // namespace halvora
