/*
 * Answers the diver calculators' JSON calls: a handler fills an input record from the arguments,
 * hands it to the engine function of the same name and turns the result back into JSON. Reading
 * stops at the first argument in error, so the engine function runs only once the whole input has
 * been read. What a missing argument means depends on its reader: readOpen leaves the number
 * empty, readNumber gives 0, and readField keeps the default the record came with.
 */
#include "halvora/diver_tools_api.hpp"

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "halvora/unit_switch.hpp"
#include "api_arguments.hpp"

namespace halvora {

Json toJson(const SacResult& v) {
  return {{"status", v.status},
          {"litresPerMinute", numberToJson(v.litresPerMinute)},
          {"cubicFeetPerMinute", numberToJson(v.cubicFeetPerMinute)},
          {"rating", v.rating}};
}

Json toJson(const RockBottomResult& v) {
  return {{"status", v.status},
          {"gasLiters", numberToJson(v.gasLiters)},
          {"pressureBar", numberToJson(v.pressureBar)},
          {"pressurePsi", numberToJson(v.pressurePsi)},
          {"ascentTime", numberToJson(v.ascentTime)},
          {"stopApplied", v.stopApplied},
          {"shownGasLiters", numberToJson(v.shownGasLiters)},
          {"shownPressureBar", numberToJson(v.shownPressureBar)},
          {"shownPressurePsi", numberToJson(v.shownPressurePsi)},
          {"shownAscentTime", numberToJson(v.shownAscentTime)}};
}

Json toJson(const GfExplorerResult& v) {
  // An absent `oxygen` is written as null, so the key is there either way and a reader need not
  // test for it.
  return {{"status", v.status},
          {"minutes", numberToJson(v.minutes)},
          {"compartment", v.compartment},
          {"oxygen", v.oxygen ? numberToJson(*v.oxygen) : Json(nullptr)},
          {"ppo2", numberToJson(v.ppo2)},
          {"warnings", toJson(v.warnings)}};
}

namespace api {
namespace {

using Error = ArgumentError;

// A number the diver may leave empty: missing or null gives none.
Error readOpen(const Json& a, const char* key, std::optional<double>& out) { return readOpenNumber(a, "", key, out); }

// A number the calculation needs; missing counts as 0, which the calculators
// treat as not given.
Error readNumber(const Json& a, const char* key, double& out) {
  // `out` is overwritten even when the argument is missing, so a default already in the record
  // does not survive here as it does with readField.
  std::optional<double> value;
  if (auto error = readOpen(a, key, value)) return error;
  out = value.value_or(0);
  return std::nullopt;
}

// Reads a unit name and holds it against the allowed ones, letter for letter: "feet" passes,
// "Feet" is refused. When the argument is missing, `out` keeps the record's default, and that
// default has to be in the list too.
Error readUnit(const Json& a, const char* key, std::initializer_list<const char*> allowed, std::string& out) {
  if (auto error = readField(a, "", key, out)) return error;
  for (const char* unit : allowed) {
    if (out == unit) return std::nullopt;
  }
  return JsonError{std::string("Unknown unit \"") + out + "\" for " + key, key};
}

// Missing or null keeps the surroundings `out` already has; an error inside the record is reported
// under "environment".
Error readEnvironment(const Json& a, Environment& out) {
  const auto it = a.find("environment");
  if (it == a.end() || it->is_null()) return std::nullopt;
  return fromJson(*it, "environment", out);
}

}  // namespace

ApiOutcome calculateSac(const Json& a) {
  SacInput in;
  HALVORA_TRY(readNumber(a, "volume", in.volume));
  HALVORA_TRY(readUnit(a, "volumeUnit", {"liters", "cuft"}, in.volumeUnit));
  HALVORA_TRY(readNumber(a, "startPressure", in.startPressure));
  HALVORA_TRY(readNumber(a, "endPressure", in.endPressure));
  HALVORA_TRY(readUnit(a, "pressureUnit", {"bar", "psi"}, in.pressureUnit));
  HALVORA_TRY(readNumber(a, "depth", in.depth));
  HALVORA_TRY(readUnit(a, "depthUnit", {"meters", "feet"}, in.depthUnit));
  HALVORA_TRY(readNumber(a, "time", in.time));
  HALVORA_TRY(readEnvironment(a, in.environment));
  // An empty end pressure or depth is not a zero the diver typed.
  if (!a.contains("endPressure") || a["endPressure"].is_null() || !a.contains("depth") || a["depth"].is_null()) {
    // The answer is an empty result and not a failed call. It comes after all the readings, so a
    // wrong type or an unknown unit is still reported first. A typed 0 does not end here but goes
    // on to the calculation.
    return ok(toJson(SacResult{}));
  }
  return ok(toJson(halvora::calculateSac(in)));
}

ApiOutcome calculateRockBottom(const Json& a) {
  RockBottomInput in;
  HALVORA_TRY(readNumber(a, "maxDepth", in.maxDepth));
  HALVORA_TRY(readUnit(a, "depthUnit", {"meters", "feet"}, in.depthUnit));
  HALVORA_TRY(readNumber(a, "tankVolume", in.tankVolume));
  HALVORA_TRY(readNumber(a, "sacRate", in.sacRate));
  // Read with readField and not readNumber: a missing factor must keep the record's default, where
  // readNumber would make it 0.
  HALVORA_TRY(readField(a, "", "stressFactor", in.stressFactor));
  HALVORA_TRY(readField(a, "", "shareWithBuddy", in.shareWithBuddy));
  HALVORA_TRY(readNumber(a, "ascentRate", in.ascentRate));
  HALVORA_TRY(readUnit(a, "ascentRateUnit", {"mpm", "fpm"}, in.ascentRateUnit));
  HALVORA_TRY(readField(a, "", "includeSafetyStop", in.includeSafetyStop));
  // The stop's figures stay empty when missing, so the calculation can tell "not given" from a
  // typed 0.
  HALVORA_TRY(readOpen(a, "stopDepth", in.stopDepth));
  HALVORA_TRY(readOpen(a, "stopDuration", in.stopDuration));
  HALVORA_TRY(readEnvironment(a, in.environment));
  return ok(toJson(halvora::calculateRockBottom(in)));
}

ApiOutcome estimateGfNoDecoLimit(const Json& a) {
  GfExplorerInput in;
  HALVORA_TRY(readOpen(a, "depth", in.depth));
  HALVORA_TRY(readUnit(a, "depthUnit", {"meters", "feet"}, in.depthUnit));
  HALVORA_TRY(readOpen(a, "oxygen", in.oxygen));
  HALVORA_TRY(readField(a, "", "gfHigh", in.gfHigh));
  HALVORA_TRY(readEnvironment(a, in.environment));
  return ok(toJson(halvora::estimateGfNoDecoLimit(in)));
}

ApiOutcome convertFieldValue(const Json& a) {
  double value = 0;
  std::string from, to;
  int decimals = 0;
  // Checked by hand because readField takes a missing value as "keep what is there", which would
  // convert the 0 that `value` starts with.
  if (!a.contains("value") || a["value"].is_null()) return fail({"Argument value is required", "value"});
  HALVORA_TRY(readField(a, "", "value", value));
  HALVORA_TRY(readField(a, "", "from", from));
  HALVORA_TRY(readField(a, "", "to", to));
  HALVORA_TRY(readField(a, "", "decimals", decimals));
  const auto converted = halvora::convertFieldValue(value, from, to, decimals);
  // Either unit may be the unknown one; the error is always filed under "to", and its text names
  // both.
  if (!converted) return fail({"Cannot convert from \"" + from + "\" to \"" + to + "\"", "to"});
  return ok(numberToJson(*converted));
}

// Takes no arguments into account: the answer is a profile with its built-in defaults.
ApiOutcome defaultDiverProfile(const Json&) { return ok(toJson(DiverProfile{})); }


}  // namespace api
}  // namespace halvora
