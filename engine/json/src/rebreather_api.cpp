/*
 * Turns JSON arguments into typed values, hands them to the calculation of the same name in
 * halvora, and wraps the answer as an ApiOutcome. Each api function fills local variables first
 * and calls the calculation last, so nothing is kept between calls. The two plan functions pass
 * their result through written, while the others build plain JSON and pass it through ok. Two of
 * the helpers take the same four arguments and share one reader for them.
 */
#include "halvora/rebreather_api.hpp"

#include "api_arguments.hpp"

#include <string>
#include <utility>

namespace halvora {

Json toJson(const EquivalentGas& v) {
  return {{"o2", numberToJson(v.o2)}, {"he", numberToJson(v.he)}, {"n2", numberToJson(v.n2)}};
}

namespace api {
namespace {

using Error = ArgumentError;
}  // namespace

// The whole argument object is the plan input, so it is parsed with an empty path instead of key
// by key. The halvora:: qualifier picks the calculation, not this function of the same name.
ApiOutcome calculateCCRDivePlan(const Json& a) {
  DivePlanInput input;
  HALVORA_TRY(fromJson(a, "", input));
  return written(halvora::calculateCCRDivePlan(input));
}

ApiOutcome calculateBailoutPlan(const Json& a) {
  DivePlanResult result;
  BailoutConfig config;
  DiverProfile profile;
  Environment environment;
  HALVORA_TRY(requiredRecord(a, "result", result));
  HALVORA_TRY(requiredRecord(a, "bailoutConfig", config));
  HALVORA_TRY(optionalRecord(a, "diverProfile", profile));
  HALVORA_TRY(optionalRecord(a, "environment", environment));
  // Kept optional so that a failure depth of 0 stays distinct from none given; a plain double
  // starting at 0 would merge the two.
  std::optional<double> failureDepth;
  if (given(a, "failureDepth")) {
    double depth = 0;
    HALVORA_TRY(readField(a, "", "failureDepth", depth));
    failureDepth = depth;
  }
  return written(halvora::calculateBailoutPlan(result, config, profile, environment, failureDepth));
}

ApiOutcome activeSetpoint(const Json& a) {
  double depth = 0;
  SetpointConfig setpoints;
  bool descending = false;
  HALVORA_TRY(required(a, "depth", depth));
  HALVORA_TRY(requiredRecord(a, "setpoints", setpoints));
  // The flag stays false, as initialised above, unless the arguments set it.
  HALVORA_TRY(readField(a, "", "descending", descending));
  return ok(numberToJson(halvora::activeSetpoint(depth, setpoints, descending)));
}

namespace {

// depth, setpoint, diluent and environment, shared by two helpers.
struct LoopPoint {
  double depth = 0;
  double setpoint = 0;
  GasMix diluent;
  Environment environment;
};

// Stops at the first error and returns it, so fields read before that point are already written to
// out. The environment comes last and its reader's result is returned directly, which also covers
// the success case.
Error readLoopPoint(const Json& a, LoopPoint& out) {
  if (auto error = required(a, "depth", out.depth)) return error;
  if (auto error = required(a, "setpoint", out.setpoint)) return error;
  if (auto error = requiredRecord(a, "diluent", out.diluent)) return error;
  return optionalRecord(a, "environment", out.environment);
}

}  // namespace

ApiOutcome equivalentGas(const Json& a) {
  LoopPoint p;
  HALVORA_TRY(readLoopPoint(a, p));
  return ok(toJson(halvora::equivalentGas(p.depth, p.setpoint, p.diluent, p.environment)));
}

ApiOutcome loopPpo2(const Json& a) {
  LoopPoint p;
  HALVORA_TRY(readLoopPoint(a, p));
  return ok(numberToJson(halvora::loopPpo2(p.depth, p.setpoint, p.diluent, p.environment)));
}

ApiOutcome loopFillDiluent(const Json& a) {
  // The volume starts at kLoopVolume, and that value goes into the calculation unless loopVolume
  // overwrites it.
  double from = 0, to = 0, volume = kLoopVolume;
  Environment environment;
  HALVORA_TRY(required(a, "fromDepth", from));
  HALVORA_TRY(required(a, "toDepth", to));
  HALVORA_TRY(readField(a, "", "loopVolume", volume));
  HALVORA_TRY(optionalRecord(a, "environment", environment));
  return ok(numberToJson(halvora::loopFillDiluent(from, to, volume, environment)));
}

ApiOutcome ccrDepthChange(const Json& a) {
  TissueState state;
  double from = 0, to = 0, speed = 0;
  SetpointConfig setpoints;
  GasMix diluent;
  Environment environment;
  bool descending = false;
  HALVORA_TRY(requiredRecord(a, "state", state));
  HALVORA_TRY(required(a, "fromDepth", from));
  HALVORA_TRY(required(a, "toDepth", to));
  HALVORA_TRY(required(a, "speed", speed));
  HALVORA_TRY(requiredRecord(a, "setpoints", setpoints));
  HALVORA_TRY(requiredRecord(a, "diluent", diluent));
  HALVORA_TRY(optionalRecord(a, "environment", environment));
  HALVORA_TRY(readField(a, "", "descending", descending));
  // The from, to and speed arguments are all doubles, so the compiler will not notice a swapped
  // pair; keep them in this order.
  return ok(toJson(halvora::ccrDepthChange(state, from, to, speed, setpoints, diluent, environment, descending)));
}

ApiOutcome ccrStopTime(const Json& a) {
  TissueState state;
  double stop = 0, next = 0, setpoint = 0, gf = 0;
  GasMix diluent;
  Environment environment;
  HALVORA_TRY(requiredRecord(a, "state", state));
  HALVORA_TRY(required(a, "stopDepth", stop));
  HALVORA_TRY(required(a, "nextDepth", next));
  HALVORA_TRY(required(a, "setpoint", setpoint));
  HALVORA_TRY(requiredRecord(a, "diluent", diluent));
  HALVORA_TRY(required(a, "gf", gf));
  HALVORA_TRY(optionalRecord(a, "environment", environment));
  // Here gf follows the diluent, although stop, next and setpoint come before it as doubles of the
  // same type.
  return ok(numberToJson(halvora::ccrStopTime(state, stop, next, setpoint, diluent, gf, environment)));
}


}  // namespace api
}  // namespace halvora
