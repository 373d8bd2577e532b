// The dispatcher's handlers for the rebreather planner, its bailout and its
// helpers (arguments object -> result, see api.hpp; records in the camelCase
// form of json.hpp):
//   calculateCCRDivePlan  a DivePlanInput document                         -> DivePlanResult
//   calculateBailoutPlan  {result, bailoutConfig, diverProfile?, environment?, failureDepth?} -> BailoutResult
//   activeSetpoint        {depth, setpoints, descending=false}             -> number (bar)
//   equivalentGas         {depth, setpoint, diluent, environment?}         -> {o2, he, n2} (%)
//   loopPpo2              {depth, setpoint, diluent, environment?}         -> number (bar)
//   loopFillDiluent       {fromDepth, toDepth, loopVolume=6, environment?} -> number (L)
//   ccrDepthChange        {state, fromDepth, toDepth, speed, setpoints, diluent, environment?, descending=false}
//                         -> TissueState
//   ccrStopTime           {state, stopDepth, nextDepth, setpoint, diluent, gf, environment?} -> number (min)
// `setpoints` is a SetpointConfig used as given (switchDepth already resolved).
#pragma once

#include "halvora/api.hpp"
#include "halvora/json.hpp"
#include "halvora/rebreather.hpp"

namespace halvora {

Json toJson(const EquivalentGas& value);

namespace api {
ApiOutcome calculateCCRDivePlan(const Json& arguments);
ApiOutcome calculateBailoutPlan(const Json& arguments);
ApiOutcome activeSetpoint(const Json& arguments);
ApiOutcome equivalentGas(const Json& arguments);
ApiOutcome loopPpo2(const Json& arguments);
ApiOutcome loopFillDiluent(const Json& arguments);
ApiOutcome ccrDepthChange(const Json& arguments);
ApiOutcome ccrStopTime(const Json& arguments);
}  // namespace api

}  // namespace halvora
