// The open-circuit decompression planner.
#pragma once

#include <optional>
#include <string_view>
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

// Appends the profile samples of one move from `fromDepth` to `toDepth` that the
// schedule gives `duration` whole minutes from runtime `startTime`. `anchorDepth`
// is the first stop of the gradient-factor line (0 for none).
void sampleTransit(std::vector<ProfilePoint>& samples, double fromDepth, double toDepth, double startTime,
                   double duration, const GasMix& gas, const TissueState& state, std::string_view phase,
                   double anchorDepth, double gfLow, double gfHigh, const Environment& environment = {});

// Joins consecutive "ascent" segments on the same gas that meet within 0.1 m.
std::vector<PlanSegment> mergeAscents(const std::vector<PlanSegment>& segments);

}  // namespace halvora
