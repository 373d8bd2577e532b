// JSON form of the successive-dives records (camelCase, as in json.hpp: an open
// value is null; an unlimited NDL or time is the string "Infinity") and the
// dispatcher's handlers for the analysis and its helpers.
//
// Handlers (arguments object -> result), see api.hpp:
//   analyzeSuccessiveDives  {dives, intervals, diverProfile?, environment?} -> SuccessiveDivesResult
//   diveMode                {dive, interval?, firstDive=false}               -> string
//   simulateDive            {state?, depth, duration, gas, diverProfile?, environment?} -> TissueState
//   ndlAfterDescent         {state?, depth, gas, diverProfile?, environment?} -> number (min) or "Infinity"
//   effectiveBottomTime     {duration, depth, diverProfile?}                 -> number (min)
//   minimumSurfaceInterval  {state, depth, duration, gas, diverProfile?, environment?} -> number (min, -1)
//   maximumNoDecoDepth      {state, interval, duration, gas, diverProfile?, environment?} -> number (m)
//   maximumNoDecoTime       {state, interval, depth, gas, diverProfile?, environment?} -> number (min) or "Infinity"
// A missing state is a fully rested diver (initialTissues of the environment).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "halvora/api.hpp"
#include "halvora/json.hpp"
#include "halvora/successive.hpp"

namespace halvora {

std::optional<JsonError> fromJson(const Json& j, std::string_view path, SuccessiveDiveInput& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, SurfaceIntervalInput& out);

Json toJson(const SuccessiveDive& value);
Json toJson(const DiveSuggestion& value);
Json toJson(const SuccessiveDivesResult& value);

// The input of the analysis as one document: {dives, intervals, diverProfile,
// environment}.
struct SuccessiveDivesInput {
  std::vector<SuccessiveDiveInput> dives;
  std::vector<SurfaceIntervalInput> intervals;
  DiverProfile diverProfile;
  Environment environment;
};
std::optional<JsonError> fromJson(const Json& j, std::string_view path, SuccessiveDivesInput& out);

namespace api {
ApiOutcome analyzeSuccessiveDives(const Json& arguments);
ApiOutcome diveMode(const Json& arguments);
ApiOutcome simulateDive(const Json& arguments);
ApiOutcome ndlAfterDescent(const Json& arguments);
ApiOutcome effectiveBottomTime(const Json& arguments);
ApiOutcome minimumSurfaceInterval(const Json& arguments);
ApiOutcome maximumNoDecoDepth(const Json& arguments);
ApiOutcome maximumNoDecoTime(const Json& arguments);
}  // namespace api

}  // namespace halvora
