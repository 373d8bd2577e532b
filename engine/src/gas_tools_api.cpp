#include "halvora/gas_tools_api.hpp"

#include <string>
#include <utility>

#include "halvora/blending.hpp"
#include "halvora/gas_limits.hpp"
#include "halvora/units.hpp"
#include "api_arguments.hpp"

namespace halvora::api {
namespace {

using Error = ArgumentError;

Error readEnvironment(const Json& a, Environment& out) { return optionalRecord(a, "environment", out); }

Error readDepthUnit(const Json& a, DepthUnit& out) {
  std::string unit = "meters";
  if (auto error = readField(a, "", "depthUnit", unit)) return error;
  if (unit != "meters" && unit != "feet") return JsonError{"depthUnit must be \"meters\" or \"feet\"", "depthUnit"};
  out = unit == "feet" ? DepthUnit::feet : DepthUnit::meters;
  return std::nullopt;
}

Error readPressureUnit(const Json& a, std::string& out) {
  out = "bar";
  if (auto error = readField(a, "", "pressureUnit", out)) return error;
  if (out != "bar" && out != "psi") return JsonError{"pressureUnit must be \"bar\" or \"psi\"", "pressureUnit"};
  return std::nullopt;
}

Json toJson(const DepthFigures& v) {
  return {{"isValid", v.isValid}, {"metres", numberToJson(v.metres)}, {"feet", numberToJson(v.feet)}};
}

}  // namespace

ApiOutcome convertUnit(const Json& a) {
  std::string quantity, direction;
  double value = 0;
  int decimals = -1;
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
  DepthUnit unit = DepthUnit::meters;
  Environment environment;
  HALVORA_TRY(required(a, "depth", depth));
  HALVORA_TRY(readDepthUnit(a, unit));
  HALVORA_TRY(required(a, "o2", o2));
  HALVORA_TRY(readEnvironment(a, environment));
  return ok(toJson(halvora::calculateEad(depth, unit, o2, environment)));
}

ApiOutcome calculateEnd(const Json& a) {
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
  const NitroxBlend b = halvora::calculateNitroxBlend(blendPressureToBar(current, unit), currentO2,
                                                      blendPressureToBar(target, unit), targetO2);
  const auto shown = [&](double bar) { return numberToJson(blendPressureInUnit(bar, unit)); };
  return ok({{"o2ToAdd", numberToJson(b.o2ToAdd)},
             {"pressureAfterO2", numberToJson(b.pressureAfterO2)},
             {"airToAdd", numberToJson(b.airToAdd)},
             {"finalPressure", numberToJson(b.finalPressure)},
             {"isValid", b.isValid},
             {"error", b.error},
             {"shown",
              {{"o2ToAdd", shown(b.o2ToAdd)},
               {"pressureAfterO2", shown(b.pressureAfterO2)},
               {"airToAdd", shown(b.airToAdd)},
               {"finalPressure", shown(b.finalPressure)}}}});
}

ApiOutcome calculateTrimixBlend(const Json& a) {
  double current = 0, currentO2 = 0, currentHe = 0, target = 0, targetO2 = 0, targetHe = 0;
  std::string unit;
  HALVORA_TRY(required(a, "currentPressure", current));
  HALVORA_TRY(required(a, "currentO2", currentO2));
  HALVORA_TRY(required(a, "currentHe", currentHe));
  HALVORA_TRY(required(a, "targetPressure", target));
  HALVORA_TRY(required(a, "targetO2", targetO2));
  HALVORA_TRY(required(a, "targetHe", targetHe));
  HALVORA_TRY(readPressureUnit(a, unit));
  const TrimixBlend b = halvora::calculateTrimixBlend(blendPressureToBar(current, unit), currentO2, currentHe,
                                                      blendPressureToBar(target, unit), targetO2, targetHe);
  const auto shown = [&](double bar) { return numberToJson(blendPressureInUnit(bar, unit)); };
  return ok({{"o2ToAdd", numberToJson(b.o2ToAdd)},
             {"pressureAfterO2", numberToJson(b.pressureAfterO2)},
             {"heToAdd", numberToJson(b.heToAdd)},
             {"pressureAfterHe", numberToJson(b.pressureAfterHe)},
             {"airToAdd", numberToJson(b.airToAdd)},
             {"finalPressure", numberToJson(b.finalPressure)},
             {"isValid", b.isValid},
             {"error", b.error},
             {"shown",
              {{"o2ToAdd", shown(b.o2ToAdd)},
               {"pressureAfterO2", shown(b.pressureAfterO2)},
               {"heToAdd", shown(b.heToAdd)},
               {"pressureAfterHe", shown(b.pressureAfterHe)},
               {"airToAdd", shown(b.airToAdd)},
               {"finalPressure", shown(b.finalPressure)}}}});
}


}  // namespace halvora::api
