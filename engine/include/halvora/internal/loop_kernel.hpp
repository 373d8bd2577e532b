// Allocation-free building blocks of the rebreather planner. Not part of the
// public interface.
#pragma once

#include "halvora/internal/tissue_kernel.hpp"
#include "halvora/physics.hpp"
#include "halvora/types.hpp"

namespace halvora::detail {

// Decay factors of the last step duration: the 1 m steps of a move at one
// speed all last the same time, so their 32 exponentials are computed once.
struct StepDecay {
  double minutes = -1;  // duration the factors belong to
  DecayFactors factors;
};

// One Schreiner step in place from `fromDepth` to `toDepth` (m) at `speed`
// (m/min) on the gas's n2 and he, with the same arithmetic as
// updateForDepthChange (so the same result to the last bit).
void schreinerStep(TissueState& state, double fromDepth, double toDepth, double speed, const GasMix& gas,
                   const PressureScale& scale, StepDecay& decay);

// ccrDepthChange in place, reusing `decay` across calls.
void loopDepthChange(TissueState& state, double fromDepth, double toDepth, double speed,
                     const SetpointConfig& setpoints, const GasMix& diluent, const Environment& environment,
                     const PressureScale& scale, bool descending, StepDecay& decay);

// updateAtDepth in place (same arithmetic), reusing `decay` when the duration
// repeats.
void haldaneAt(TissueState& state, double depth, double minutes, const GasMix& gas, const PressureScale& scale,
               StepDecay& decay);

}  // namespace halvora::detail
