// Allocation-free building blocks of the rebreather planner. Not part of the
// public interface.
#pragma once

#include "tissue_kernel.hpp"
#include "halvora/physics.hpp"
#include "halvora/types.hpp"

namespace halvora::detail {

// ccrDepthChange in place, with the decay factors of its equal 1 m steps from
// `cache`.
void loopDepthChange(TissueState& state, double fromDepth, double toDepth, double speed,
                     const SetpointConfig& setpoints, const GasMix& diluent, const Environment& environment,
                     const PressureScale& scale, bool descending, DecayCache& cache);

}  // namespace halvora::detail
