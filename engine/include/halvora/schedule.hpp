// The open-circuit decompression planner.
#pragma once

#include <optional>
#include <vector>

#include "halvora/types.hpp"

namespace halvora {

// Longest a stop is held (min); a stop that needs this long is an error.
inline constexpr double kStopTimeCap = 999;

// Plans the whole dive. Closed-circuit input (circuitType "closed" with a
// ccrConfig) is handed to the rebreather planner.
DivePlanResult calculateDivePlan(const DivePlanInput& input);

// The deco gas (isDecoGas) with the most oxygen whose MOD at `ppo2Limit` (bar)
// reaches `depth` (m) and whose minDepth does not exceed it; none otherwise.
std::optional<GasMix> bestDecoGas(const std::vector<GasMix>& gases, double depth, double ppo2Limit = 1.6);

// Minutes (multiple of 0.5, at most kStopTimeCap) to hold `stopDepth` until the
// ceiling at `gf` (%) is no deeper than `nextDepth` (m).
double stopTime(const TissueState& state, double stopDepth, double nextDepth, const GasMix& gas, double gf,
                const Environment& environment = {});

// Joins consecutive "ascent" segments on the same gas (id and name) that meet
// within 0.1 m: time-weighted average depth, summed gas, the higher ppO2.
std::vector<PlanSegment> mergeAscents(const std::vector<PlanSegment>& segments);

}  // namespace halvora
