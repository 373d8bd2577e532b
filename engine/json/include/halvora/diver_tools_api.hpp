// JSON form of the diver's calculators (SAC, rock bottom, the gradient-factor
// explorer, a field's unit switch) and their dispatcher handlers. Units are
// named by text; an unknown unit is an error naming its field.
//
// Handlers (arguments object -> result), see api.hpp:
//   calculateSac            {volume, volumeUnit="liters", startPressure, endPressure,
//                            pressureUnit="bar", depth, depthUnit="meters", time,
//                            environment?}                       -> SacResult
//   calculateRockBottom     {maxDepth, depthUnit="meters", tankVolume, sacRate,
//                            stressFactor=2.5, shareWithBuddy=true, ascentRate,
//                            ascentRateUnit="mpm", includeSafetyStop=true,
//                            stopDepth?, stopDuration?, environment?} -> RockBottomResult
//   estimateGfNoDecoLimit   {depth?, depthUnit="meters", oxygen?, gfHigh=85,
//                            environment?}                       -> GfExplorerResult
//   convertFieldValue       {value, from, to, decimals=0}        -> number
//   defaultDiverProfile     {}                                   -> DiverProfile (the engine's defaults)
// A missing or null number is "not given" (the result's status says what is
// missing); a present number must be finite.
#pragma once

#include "halvora/api.hpp"
#include "halvora/gas_reserve.hpp"
#include "halvora/gf_explorer.hpp"
#include "halvora/json.hpp"

namespace halvora {

Json toJson(const SacResult& value);
Json toJson(const RockBottomResult& value);
Json toJson(const GfExplorerResult& value);

namespace api {
ApiOutcome calculateSac(const Json& arguments);
ApiOutcome calculateRockBottom(const Json& arguments);
ApiOutcome estimateGfNoDecoLimit(const Json& arguments);
ApiOutcome convertFieldValue(const Json& arguments);
ApiOutcome defaultDiverProfile(const Json& arguments);
}  // namespace api

}  // namespace halvora
