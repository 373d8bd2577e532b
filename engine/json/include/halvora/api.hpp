// One entry point for the interface: calls an engine operation by name with a
// JSON arguments document and returns the JSON result document. Never throws.
//
// Failures come back as {"error": {"message": "...", "field": "..."}}: a
// malformed document (field ""), a missing or wrongly typed argument (field
// names it), an unknown function (field "function").
//
// Functions and their arguments (an object with these fields; numbers in the
// engine's units; "gas" is a GasMix object; see json.hpp for the forms):
//   calculateDivePlan        a DivePlanInput document -> DivePlanResult
//   calculateContingencies   {input (a DivePlanInput), deeper=3 (m), longer=3 (min)} -> ContingencyResult
//   calculateTissueDetail    a DivePlanInput document -> TissueDetailResult
//                            (tissue_detail.hpp; packed: its points as numbers)
//   surfacePressure          {altitude}                      -> number (bar)
//   pressureGradient         {waterType}                     -> number (bar/m)
//   ambientPressure          {depth, surface=1, gradient=0.1} -> number (bar)
//   depthFromPressure        {pressure, surface=1, gradient=0.1} -> number (m)
//   ppO2AtDepth              {o2, depth}                     -> number (bar)
//   maxOperatingDepth        {o2, ppo2Limit=1.4}             -> number (m)
//   minimumDepth             {o2, minimumPpo2=0.18}          -> number (m)
//   equivalentNarcoticDepth  {depth, gas, oxygenNarcotic=false} -> number (m)
//   surfaceGasDensity        {gas}                           -> number (g/L)
//   gasDensity               {gas, depth}                    -> number (g/L)
//   checkGasAtDepth          {gas, depth, ppo2Limit=1.4}     -> {isSafe, ppo2, isHypoxic, isHyperoxic, warnings}
//   formatGasName            {o2, he}                        -> string
//   createGas                {o2, he, isBottomGas=true, isDecoGas=false, ppo2Limit=1.4} -> GasMix
//   colorForGas              {gas}                           -> string
//   standardGases            {}                              -> [{label, o2, he, isBottomGas, isDecoGas}]
//   planMessageCodes         {}                              -> [code] every code a plan message can carry
//   messageForms             {}                              -> [{name, code, message, details}] every text form
//   metersToFeet / feetToMeters / barToPsi / psiToBar  {value} -> number
//   litresToCubicFeet / cubicFeetToLitres              {value} -> number
//   createTank               {gas, volume, pressure, reservePressure=50, name?} -> Tank
//   cylinderFromRating       {ratedCubicFeet, workingPressure (psi)} -> {volume (L), pressure (bar)}
//   ratedCapacity            {volume, pressure}              -> number (ft3)
//   consumptionLitres        {sacRate, minutes, depth}       -> number (L)
//   cnsRatePerMinute         {ppo2}                          -> number (%/min)
//   otuDose                  {ppo2, minutes}                 -> number
//   initialTissues           {environment?}                  -> TissueState
//   tissueCeiling            {state, gf, environment?}       -> number (m)
//   noDecoLimit              {state?, depth, gas, gf, environment?, upperBound=999}
//                            -> number (min) or "Infinity"; without state: a
//                               fresh diver after a descent at 18 m/min
//   suggestedTurnPressure    {totalGasNeeded, totalVolume, lowestReserve} -> number (bar)
//   convertUnit, calculateMod, calculateEad, calculateEnd, calculateBestMix,
//   ppo2LimitWarning, nitrogenBalance, calculateNitroxBlend, calculateTrimixBlend:
//                            see gas_tools_api.hpp
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "halvora/json.hpp"

namespace halvora {

std::string callJson(std::string_view function, std::string_view argumentsJson);

// The same call with a plan result's profile points packed as numbers beside
// the text (writePacked in json.hpp); other results come back as callJson
// gives them, with no numbers.
PackedText callJsonPacked(std::string_view function, std::string_view argumentsJson);

// A handler reads its parsed arguments and returns the result document, or an
// error naming the offending field. Handlers are listed in one table in
// api.cpp.
struct ApiOutcome {
  Json value;
  std::optional<JsonError> error;
  // A plan result kept as its record, written by the caller (as text, or
  // packed); used instead of value when it holds one.
  std::variant<std::monostate, DivePlanResult, BailoutResult, ContingencyResult, TissueDetailResult> record = {};
};
using ApiHandler = ApiOutcome (*)(const Json& arguments);

}  // namespace halvora
