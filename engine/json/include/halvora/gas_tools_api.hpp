// JSON handlers of the gas calculators and unit conversions, listed in the
// dispatcher's table (api.cpp). Arguments and results (numbers in the units
// named; "environment" is an Environment object, default salt water at sea
// level; "depthUnit" is "meters" (default) or "feet"):
//   convertUnit           {quantity, direction, value, decimals?}
//                         -> {isValid, value, decimals, error}
//   calculateMod          {o2, ppo2, environment?}              -> {isValid, metres, feet}
//   calculateEad          {depth, depthUnit?, o2, environment?}  -> {isValid, metres, feet}
//   calculateEnd          {depth, depthUnit?, o2, he=0, oxygenNarcotic=true, environment?}
//                         -> {isValid, metres, feet}
//   calculateBestMix      {depth, depthUnit?, ppo2, environment?} -> {isValid, o2, kind, ean}
//   ppo2LimitWarning      {ppo2}                                -> "tooHigh", "tooLow" or ""
//   nitrogenBalance       {o2, he=0}                            -> number (whole %)
//   calculateNitroxBlend  {currentPressure, currentO2, targetPressure, targetO2, pressureUnit="bar"}
//                         -> NitroxBlend (bar) plus "shown": its pressures in pressureUnit, 0.1
//   calculateTrimixBlend  {currentPressure, currentO2, currentHe, targetPressure, targetO2, targetHe,
//                          pressureUnit="bar"} -> TrimixBlend (bar) plus "shown" likewise
// Pressures given to the blends are in pressureUnit ("bar" or "psi").
#pragma once

#include "halvora/api.hpp"

namespace halvora::api {

ApiOutcome convertUnit(const Json& arguments);
ApiOutcome calculateMod(const Json& arguments);
ApiOutcome calculateEad(const Json& arguments);
ApiOutcome calculateEnd(const Json& arguments);
ApiOutcome calculateBestMix(const Json& arguments);
ApiOutcome ppo2LimitWarning(const Json& arguments);
ApiOutcome nitrogenBalance(const Json& arguments);
ApiOutcome calculateNitroxBlend(const Json& arguments);
ApiOutcome calculateTrimixBlend(const Json& arguments);

}  // namespace halvora::api
