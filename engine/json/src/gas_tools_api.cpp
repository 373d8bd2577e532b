/*
 * Answers the JSON calls for gas limits, unit conversion and blending. A handler reads its
 * arguments into local variables, calls the engine function of the same name and writes the result
 * as JSON; the first argument in error ends the call before the engine is reached. Numbers read
 * with `required` must be given, while those read with readField fall back to the value their
 * variable starts with. Blends are worked out in bar, whatever unit the caller uses, and blendJson
 * gives the answer in both.
 */
#include "halvora/gas_tools_api.hpp"

#include <initializer_list>
#include <string>
#include <utility>

#include "halvora/blending.hpp"
#include "halvora/gas_limits.hpp"
#include "halvora/units.hpp"
#include "api_arguments.hpp"

namespace halvora::api {
namespace {

using Error = ArgumentError;

// A missing or null environment leaves the caller's default-constructed one, which then goes into
// the calculation.
Error readEnvironment(const Json& a, Environment& out) { return optionalRecord(a, "environment", out); }

// A text argument that names one of two units; `first` when absent.
Error readUnitName(const Json& a, const char* key, const char* first, const char* second, std::string& out) {
  // The default has to be set before the reading, since readField leaves `out` alone when the
  // argument is missing. The check below then passes without a special case: with no "depthUnit",
  // "meters" is compared with "meters".
  out = first;
  if (auto error = readField(a, "", key, out)) return error;
  if (out != first && out != second) {
    return JsonError{std::string(key) + " must be \"" + first + "\" or \"" + second + "\"", key};
  }
  return std::nullopt;
}

// Turns the unit's text into the engine's enum. readUnitName has already refused other names, so
// whatever is not "feet" at the comparison is "meters".
Error readDepthUnit(const Json& a, DepthUnit& out) {
  std::string unit;
  if (auto error = readUnitName(a, "depthUnit", "meters", "feet", unit)) return error;
  out = unit == "feet" ? DepthUnit::feet : DepthUnit::meters;
  return std::nullopt;
}

// The unit stays a text here because blendPressureToBar and blendPressureInUnit take it in that
// form.
Error readPressureUnit(const Json& a, std::string& out) { return readUnitName(a, "pressureUnit", "bar", "psi", out); }

Json toJson(const DepthFigures& v) {
  return {{"isValid", v.isValid}, {"metres", numberToJson(v.metres)}, {"feet", numberToJson(v.feet)}};
}

// A blend's answer: each pressure step in bar, the same steps as shown in the
// caller's unit under "shown", and whether the blend can be made.
Json blendJson(std::initializer_list<std::pair<const char*, double>> steps, bool isValid, const std::string& error,
               const std::string& unit) {
  // Both `isValid` and `error` are written for good and failed blends alike, so a caller reads the
  // same keys in either case.
  Json answer = {{"isValid", isValid}, {"error", error}};
  Json shown = Json::object();
  // Each step is entered twice under the same name: in bar at the top level, and under "shown"
  // after conversion. With the unit "bar" both entries describe the same pressure in the same
  // unit.
  for (const auto& [name, bar] : steps) {
    answer[name] = numberToJson(bar);
    shown[name] = numberToJson(blendPressureInUnit(bar, unit));
  }
  answer["shown"] = std::move(shown);
  return answer;
}

}  // namespace

ApiOutcome convertUnit(const Json& a) {
  std::string quantity, direction;
  double value = 0;
  // When the caller gives no "decimals", -1 is passed on; a given number must be whole or the
  // reading fails.
  int decimals = -1;
  // The two names are not checked here. A missing one goes on as an empty text, and the engine's
  // verdict comes back through `isValid` and `error` inside a successful answer.
  HALVORA_TRY(readField(a, "", "quantity", quantity));
  HALVORA_TRY(readField(a, "", "direction", direction));
  HALVORA_TRY(required(a, "value", value));
  HALVORA_TRY(readField(a, "", "decimals", decimals));
  const UnitConversion c = halvora::convertUnit(quantity, direction, value, decimals);
  return ok({{"isValid", c.isValid}, {"value", numberToJson(c.value)}, {"decimals", c.decimals}, {"error", c.error}});
}

ApiOutcome calculateMod(const Json& a) {
  double o2 = 0, ppo2 = 0;
  Environment environment;
  HALVORA_TRY(required(a, "o2", o2));
  HALVORA_TRY(required(a, "ppo2", ppo2));
  HALVORA_TRY(readEnvironment(a, environment));
  return ok(toJson(halvora::calculateMod(o2, ppo2, environment)));
}

ApiOutcome calculateEad(const Json& a) {
  double depth = 0, o2 = 0;
  // The enum needs no default for the sake of a missing argument, as readDepthUnit sets it on
  // success; the value here only keeps it from being uninitialised.
  DepthUnit unit = DepthUnit::meters;
  Environment environment;
  HALVORA_TRY(required(a, "depth", depth));
  HALVORA_TRY(readDepthUnit(a, unit));
  HALVORA_TRY(required(a, "o2", o2));
  HALVORA_TRY(readEnvironment(a, environment));
  return ok(toJson(halvora::calculateEad(depth, unit, o2, environment)));
}

ApiOutcome calculateEnd(const Json& a) {
  // `he` starts at 0 and is read as an optional argument, so a mix given by its oxygen alone is
  // taken to hold no helium.
  double depth = 0, o2 = 0, he = 0;
  bool oxygenNarcotic = true;
  DepthUnit unit = DepthUnit::meters;
  Environment environment;
  HALVORA_TRY(required(a, "depth", depth));
  HALVORA_TRY(readDepthUnit(a, unit));
  HALVORA_TRY(required(a, "o2", o2));
  HALVORA_TRY(readField(a, "", "he", he));
  HALVORA_TRY(readField(a, "", "oxygenNarcotic", oxygenNarcotic));
  HALVORA_TRY(readEnvironment(a, environment));
  return ok(toJson(halvora::calculateEnd(depth, unit, o2, he, oxygenNarcotic, environment)));
}

ApiOutcome calculateBestMix(const Json& a) {
  double depth = 0, ppo2 = 0;
  DepthUnit unit = DepthUnit::meters;
  Environment environment;
  HALVORA_TRY(required(a, "depth", depth));
  HALVORA_TRY(readDepthUnit(a, unit));
  HALVORA_TRY(required(a, "ppo2", ppo2));
  HALVORA_TRY(readEnvironment(a, environment));
  const BestMixResult r = halvora::calculateBestMix(depth, unit, ppo2, environment);
  return ok({{"isValid", r.isValid}, {"o2", numberToJson(r.o2)}, {"kind", r.kind}, {"ean", r.ean}});
}

ApiOutcome ppo2LimitWarning(const Json& a) {
  double ppo2 = 0;
  HALVORA_TRY(required(a, "ppo2", ppo2));
  return ok(halvora::ppo2LimitWarning(ppo2));
}

ApiOutcome nitrogenBalance(const Json& a) {
  double o2 = 0, he = 0;
  HALVORA_TRY(required(a, "o2", o2));
  // Helium may be left out and then counts as 0, as in calculateEnd.
  HALVORA_TRY(readField(a, "", "he", he));
  return ok(numberToJson(halvora::nitrogenBalance(o2, he)));
}

ApiOutcome calculateNitroxBlend(const Json& a) {
  double current = 0, currentO2 = 0, target = 0, targetO2 = 0;
  std::string unit;
  HALVORA_TRY(required(a, "currentPressure", current));
  HALVORA_TRY(required(a, "currentO2", currentO2));
  HALVORA_TRY(required(a, "targetPressure", target));
  HALVORA_TRY(required(a, "targetO2", targetO2));
  HALVORA_TRY(readPressureUnit(a, unit));
  // Only the two pressures are converted; the oxygen shares pass through as given. The same `unit`
  // must go to blendJson afterwards, or the "shown" figures would not be in the unit the caller
  // typed.
  const NitroxBlend b = halvora::calculateNitroxBlend(blendPressureToBar(current, unit), currentO2,
                                                      blendPressureToBar(target, unit), targetO2);
  return ok(blendJson({{"o2ToAdd", b.o2ToAdd},
                        {"pressureAfterO2", b.pressureAfterO2},
                        {"airToAdd", b.airToAdd},
                        {"finalPressure", b.finalPressure}},
                       b.isValid, b.error, unit));
}

ApiOutcome calculateTrimixBlend(const Json& a) {
  double current = 0, currentO2 = 0, currentHe = 0, target = 0, targetO2 = 0, targetHe = 0;
  std::string unit;
  HALVORA_TRY(required(a, "currentPressure", current));
  HALVORA_TRY(required(a, "currentO2", currentO2));
  // Both helium shares are required here, unlike `he` in calculateEnd: leaving one out fails the
  // call and does not count as 0.
  HALVORA_TRY(required(a, "currentHe", currentHe));
  HALVORA_TRY(required(a, "targetPressure", target));
  HALVORA_TRY(required(a, "targetO2", targetO2));
  HALVORA_TRY(required(a, "targetHe", targetHe));
  HALVORA_TRY(readPressureUnit(a, unit));
  const TrimixBlend b = halvora::calculateTrimixBlend(blendPressureToBar(current, unit), currentO2, currentHe,
                                                      blendPressureToBar(target, unit), targetO2, targetHe);
  // The steps are named in filling order: oxygen, helium, then air, with the pressure reached
  // after each. Here too a blend the engine refuses is a successful call with `isValid` false.
  return ok(blendJson({{"o2ToAdd", b.o2ToAdd},
                        {"pressureAfterO2", b.pressureAfterO2},
                        {"heToAdd", b.heToAdd},
                        {"pressureAfterHe", b.pressureAfterHe},
                        {"airToAdd", b.airToAdd},
                        {"finalPressure", b.finalPressure}},
                       b.isValid, b.error, unit));
}

}  // namespace halvora::api
