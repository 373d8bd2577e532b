/*
 * Runs one named planning operation on JSON text and returns JSON text. callJson and
 * callJsonPacked both go through call(), which looks the name up in the handlers() table, parses
 * the arguments into an object and hands it to the handler. A handler reads its fields in turn,
 * stops at the first that cannot be read, and passes plain values on to the calculation. Small
 * results come back as JSON; plans and tissue details come back as typed records, so that call()
 * can still choose plain or packed text. The code here keeps only the constant table between
 * calls, so state such as tissue loading has to arrive in the arguments.
 */
#include "halvora/api.hpp"

#include <map>

#include "halvora/contingency.hpp"
#include "halvora/diver_tools_api.hpp"
#include "halvora/emergency.hpp"
#include "halvora/exposure.hpp"
#include "halvora/gas_tools_api.hpp"
#include "halvora/messages.hpp"
#include "halvora/physics.hpp"
#include "halvora/rebreather_api.hpp"
#include "halvora/schedule.hpp"
#include "halvora/successive_api.hpp"
#include "halvora/tissue_detail.hpp"
#include "halvora/tissues.hpp"
#include "api_arguments.hpp"

namespace halvora {

namespace {

using api::given;
using api::ok;
using api::optionalRecord;
using api::required;
using api::requiredRecord;
using api::written;

// The argument object itself is the plan input, so it is read with an empty path and errors name
// fields from the top level.
ApiOutcome calculateDivePlanHandler(const Json& args) {
  DivePlanInput input;
  HALVORA_TRY(fromJson(args, "", input));
  return written(calculateDivePlan(input));
}

// Reads the same document as calculateDivePlan, so a caller can send one input to both operations.
ApiOutcome calculateTissueDetailHandler(const Json& args) {
  DivePlanInput input;
  HALVORA_TRY(fromJson(args, "", input));
  return written(calculateTissueDetail(input));
}

// A distance or time the variants add: finite and not negative.
api::ArgumentError readAddition(const Json& args, const char* key, double& out) {
  if (auto error = readField(args, "", key, out)) return error;
  // Written as !(out >= 0) because every comparison with NaN is false, so out < 0 would let NaN
  // through. Infinity fails the upper test. Both ends are allowed: 0 and 1000 pass, -0.5 and
  // 1000.5 are refused.
  if (!(out >= 0) || out > 1000) return JsonError{std::string("Argument ") + key + " must be between 0 and 1000", key};
  return std::nullopt;
}

// Here the plan input sits one level down under "input", which leaves room for the two additions
// beside it. Both are range-checked before any plan is computed.
ApiOutcome calculateContingenciesHandler(const Json& args) {
  DivePlanInput input;
  ContingencyOptions options;
  HALVORA_TRY(requiredRecord(args, "input", input));
  HALVORA_TRY(readAddition(args, "deeper", options.deeper));
  HALVORA_TRY(readAddition(args, "longer", options.longer));
  return written(calculateContingencies(input, options));
}

// Physics helpers with one or two numbers.
ApiOutcome surfacePressureHandler(const Json& a) {
  double altitude = 0;
  HALVORA_TRY(required(a, "altitude", altitude));
  // Numbers leave through numberToJson because JSON has no literal for infinity; the interface
  // writes an unlimited value as the string "Infinity".
  return ok(numberToJson(surfacePressure(altitude)));
}

ApiOutcome pressureGradientHandler(const Json& a) {
  // Used when the caller names no water type. The text is handed on as read, so which names count
  // is decided in pressureGradient.
  std::string waterType = "salt";
  HALVORA_TRY(readField(a, "", "waterType", waterType));
  return ok(numberToJson(pressureGradient(waterType)));
}

ApiOutcome ambientPressureHandler(const Json& a) {
  // The 0 for depth is only a placeholder, since the handler ends when a required field is
  // missing. The 1 and 0.1 are real defaults, used when surface or gradient is left out. The other
  // handlers follow the same pattern.
  double depth = 0, surface = 1, gradient = 0.1;
  HALVORA_TRY(required(a, "depth", depth));
  HALVORA_TRY(readField(a, "", "surface", surface));
  HALVORA_TRY(readField(a, "", "gradient", gradient));
  return ok(numberToJson(ambientPressure(depth, surface, gradient)));
}

ApiOutcome depthFromPressureHandler(const Json& a) {
  // Surface and gradient default to the same values as in ambientPressureHandler. Change them
  // together, or a depth turned into a pressure and back would no longer use one set of
  // conditions.
  double pressure = 0, surface = 1, gradient = 0.1;
  HALVORA_TRY(required(a, "pressure", pressure));
  HALVORA_TRY(readField(a, "", "surface", surface));
  HALVORA_TRY(readField(a, "", "gradient", gradient));
  return ok(numberToJson(depthFromPressure(pressure, surface, gradient)));
}

ApiOutcome ppO2AtDepthHandler(const Json& a) {
  double o2 = 0, depth = 0;
  HALVORA_TRY(required(a, "o2", o2));
  HALVORA_TRY(required(a, "depth", depth));
  return ok(numberToJson(ppO2AtDepth(o2, depth)));
}

ApiOutcome maxOperatingDepthHandler(const Json& a) {
  // The 1.4 default also stands in checkGasAtDepthHandler and createGasHandler; keep the three
  // equal so that a mix is held to one limit across the operations.
  double o2 = 0, limit = 1.4;
  HALVORA_TRY(required(a, "o2", o2));
  HALVORA_TRY(readField(a, "", "ppo2Limit", limit));
  return ok(numberToJson(maxOperatingDepth(o2, limit)));
}

ApiOutcome minimumDepthHandler(const Json& a) {
  double o2 = 0, minimum = 0.18;
  HALVORA_TRY(required(a, "o2", o2));
  HALVORA_TRY(readField(a, "", "minimumPpo2", minimum));
  return ok(numberToJson(minimumDepth(o2, minimum)));
}

ApiOutcome equivalentNarcoticDepthHandler(const Json& a) {
  double depth = 0;
  GasMix gas;
  bool oxygenNarcotic = false;
  HALVORA_TRY(required(a, "depth", depth));
  HALVORA_TRY(requiredRecord(a, "gas", gas));
  HALVORA_TRY(readField(a, "", "oxygenNarcotic", oxygenNarcotic));
  return ok(numberToJson(equivalentNarcoticDepth(depth, gas, oxygenNarcotic)));
}

ApiOutcome surfaceGasDensityHandler(const Json& a) {
  GasMix gas;
  HALVORA_TRY(requiredRecord(a, "gas", gas));
  return ok(numberToJson(surfaceGasDensity(gas)));
}

ApiOutcome gasDensityHandler(const Json& a) {
  GasMix gas;
  double depth = 0;
  HALVORA_TRY(requiredRecord(a, "gas", gas));
  HALVORA_TRY(required(a, "depth", depth));
  return ok(numberToJson(gasDensity(gas, depth)));
}

ApiOutcome checkGasAtDepthHandler(const Json& a) {
  GasMix gas;
  double depth = 0, limit = 1.4;
  HALVORA_TRY(requiredRecord(a, "gas", gas));
  HALVORA_TRY(required(a, "depth", depth));
  HALVORA_TRY(readField(a, "", "ppo2Limit", limit));
  const GasCheck check = checkGasAtDepth(gas, depth, limit);
  return ok({{"isSafe", check.isSafe},
             {"ppo2", numberToJson(check.ppo2)},
             {"isHypoxic", check.isHypoxic},
             {"isHyperoxic", check.isHyperoxic},
             {"warnings", check.warnings}});
}

ApiOutcome formatGasNameHandler(const Json& a) {
  double o2 = 0, he = 0;
  HALVORA_TRY(required(a, "o2", o2));
  HALVORA_TRY(readField(a, "", "he", he));
  return ok(formatGasName(o2, he));
}

ApiOutcome createGasHandler(const Json& a) {
  double o2 = 0, he = 0, limit = 1.4;
  // The two roles are independent and bottom gas is on by default. Sending only isDecoGas true
  // therefore passes true for both; a gas for decompression alone needs isBottomGas false as well.
  bool bottom = true, deco = false;
  HALVORA_TRY(required(a, "o2", o2));
  HALVORA_TRY(readField(a, "", "he", he));
  HALVORA_TRY(readField(a, "", "isBottomGas", bottom));
  HALVORA_TRY(readField(a, "", "isDecoGas", deco));
  HALVORA_TRY(readField(a, "", "ppo2Limit", limit));
  return ok(toJson(createGas(o2, he, bottom, deco, limit)));
}

ApiOutcome colorForGasHandler(const Json& a) {
  GasMix gas;
  HALVORA_TRY(requiredRecord(a, "gas", gas));
  return ok(colorForGas(gas));
}

ApiOutcome planMessageCodesHandler(const Json&) {
  // Starting from an array makes an empty list come out as []; a default Json value would come out
  // as null.
  Json list = Json::array();
  for (const char* code : planMessageCodes()) list.push_back(code);
  return ok(list);
}

ApiOutcome messageFormsHandler(const Json&) {
  Json list = Json::array();
  for (const MessageForm& form : messageForms()) {
    // Each inner brace pairs a name with a value, so the whole becomes one object, appended as a
    // single element of the list.
    list.push_back({{"name", form.name}, {"code", form.code}, {"message", form.message}, {"details", form.details}});
  }
  return ok(list);
}

ApiOutcome standardGasesHandler(const Json&) {
  Json list = Json::array();
  for (const auto& g : standardGases()) {
    list.push_back({{"label", g.label}, {"o2", g.o2}, {"he", g.he}, {"isBottomGas", g.isBottomGas},
                    {"isDecoGas", g.isDecoGas}});
  }
  return ok(list);
}

// One handler body serves all the unit conversions. The function is a template argument, so each
// table entry is a separate instantiation with no state to carry. It fits only functions that take
// one double and return one; metersToFeet with {"value": 10} returns metersToFeet(10).
template <double (*Convert)(double)>
ApiOutcome conversionHandler(const Json& a) {
  double value = 0;
  HALVORA_TRY(required(a, "value", value));
  return ok(numberToJson(Convert(value)));
}

ApiOutcome createTankHandler(const Json& a) {
  GasMix gas;
  double volume = 0, pressure = 0, reserve = 50;
  std::string name;
  HALVORA_TRY(requiredRecord(a, "gas", gas));
  HALVORA_TRY(required(a, "volume", volume));
  HALVORA_TRY(required(a, "pressure", pressure));
  HALVORA_TRY(readField(a, "", "reservePressure", reserve));
  HALVORA_TRY(readField(a, "", "name", name));
  // A name left out and a name sent as "" both leave the string empty, and both are passed on as
  // nullopt, not as an empty name.
  return ok(toJson(createTank(gas, volume, pressure, reserve,
                              name.empty() ? std::nullopt : std::optional<std::string>(name))));
}

ApiOutcome cylinderFromRatingHandler(const Json& a) {
  double rated = 0, working = 0;
  HALVORA_TRY(required(a, "ratedCubicFeet", rated));
  HALVORA_TRY(required(a, "workingPressure", working));
  const CylinderSize size = cylinderFromRating(rated, working);
  // The result uses the same field names that ratedCapacity takes as arguments, so it can be sent
  // back to that operation unchanged.
  return ok(Json{{"pressure", numberToJson(size.pressure)}, {"volume", numberToJson(size.volume)}});
}

ApiOutcome ratedCapacityHandler(const Json& a) {
  double volume = 0, pressure = 0;
  HALVORA_TRY(required(a, "volume", volume));
  HALVORA_TRY(required(a, "pressure", pressure));
  return ok(numberToJson(ratedCapacity(volume, pressure)));
}

ApiOutcome consumptionLitresHandler(const Json& a) {
  double sac = 0, minutes = 0, depth = 0;
  HALVORA_TRY(required(a, "sacRate", sac));
  HALVORA_TRY(required(a, "minutes", minutes));
  HALVORA_TRY(required(a, "depth", depth));
  // All three parameters are doubles, so the compiler would not notice a swap; keep the order
  // rate, minutes, depth.
  return ok(numberToJson(consumptionLitres(sac, minutes, depth)));
}

ApiOutcome cnsRatePerMinuteHandler(const Json& a) {
  double ppo2 = 0;
  HALVORA_TRY(required(a, "ppo2", ppo2));
  return ok(numberToJson(cnsRatePerMinute(ppo2)));
}

ApiOutcome otuDoseHandler(const Json& a) {
  double ppo2 = 0, minutes = 0;
  HALVORA_TRY(required(a, "ppo2", ppo2));
  HALVORA_TRY(required(a, "minutes", minutes));
  return ok(numberToJson(otuDose(ppo2, minutes)));
}

ApiOutcome initialTissuesHandler(const Json& a) {
  Environment environment;
  HALVORA_TRY(optionalRecord(a, "environment", environment));
  return ok(toJson(initialTissues(environment)));
}

// The state is required here, whereas noDecoLimitHandler can build one itself.
ApiOutcome tissueCeilingHandler(const Json& a) {
  TissueState state;
  Environment environment;
  double gf = 0;
  HALVORA_TRY(requiredRecord(a, "state", state));
  HALVORA_TRY(required(a, "gf", gf));
  HALVORA_TRY(optionalRecord(a, "environment", environment));
  return ok(numberToJson(tissueCeiling(state, gf, environment)));
}

ApiOutcome noDecoLimitHandler(const Json& a) {
  Environment environment;
  GasMix gas;
  double depth = 0, gf = 0, upper = 999;
  HALVORA_TRY(required(a, "depth", depth));
  HALVORA_TRY(requiredRecord(a, "gas", gas));
  HALVORA_TRY(required(a, "gf", gf));
  HALVORA_TRY(readField(a, "", "upperBound", upper));
  HALVORA_TRY(optionalRecord(a, "environment", environment));
  // A larger bound is lowered, not refused: 250000 is searched as 100000, and the default 999 is
  // left alone. Halving a range of 100000 down to 1 takes about 17 steps.
  if (upper > 100000) upper = 100000;  // keeps the bisection short
  TissueState state;
  // A given state is used as it stands, with no descent added, so it should already describe the
  // diver at depth. Without one, rested tissues are first taken from 0 to the depth on the same
  // gas, and the limit counts from arrival. The environment must be read before this point because
  // the rested tissues depend on it.
  if (given(a, "state")) {
    HALVORA_TRY(fromJson(a["state"], "state", state));
  } else {
    state = updateForDepthChange(initialTissues(environment), 0, depth, 18, gas, environment);
  }
  return ok(numberToJson(noDecoLimit(state, depth, gas, gf, environment, upper)));
}

ApiOutcome suggestedTurnPressureHandler(const Json& a) {
  double needed = 0, volume = 0, reserve = 0;
  HALVORA_TRY(required(a, "totalGasNeeded", needed));
  HALVORA_TRY(required(a, "totalVolume", volume));
  HALVORA_TRY(required(a, "lowestReserve", reserve));
  return ok(numberToJson(suggestedTurnPressure(needed, volume, reserve)));
}

// Every operation the interface may call, by name.
const std::map<std::string, ApiHandler, std::less<>>& handlers() {
  // Built once, on the first call, and constant afterwards. std::less<> lets call() search with a
  // string_view without making a std::string. Keys must be unique, since a map silently drops a
  // repeated one. A handler cannot be reached by name until it is listed here.
  static const std::map<std::string, ApiHandler, std::less<>> table = {
      {"calculateDivePlan", &calculateDivePlanHandler},
      {"calculateContingencies", &calculateContingenciesHandler},
      {"calculateTissueDetail", &calculateTissueDetailHandler},
      {"surfacePressure", &surfacePressureHandler},
      {"pressureGradient", &pressureGradientHandler},
      {"ambientPressure", &ambientPressureHandler},
      {"depthFromPressure", &depthFromPressureHandler},
      {"ppO2AtDepth", &ppO2AtDepthHandler},
      {"maxOperatingDepth", &maxOperatingDepthHandler},
      {"minimumDepth", &minimumDepthHandler},
      {"equivalentNarcoticDepth", &equivalentNarcoticDepthHandler},
      {"surfaceGasDensity", &surfaceGasDensityHandler},
      {"gasDensity", &gasDensityHandler},
      {"checkGasAtDepth", &checkGasAtDepthHandler},
      {"formatGasName", &formatGasNameHandler},
      {"createGas", &createGasHandler},
      {"colorForGas", &colorForGasHandler},
      {"standardGases", &standardGasesHandler},
      {"planMessageCodes", &planMessageCodesHandler},
      {"messageForms", &messageFormsHandler},
      {"metersToFeet", &conversionHandler<metersToFeet>},
      {"feetToMeters", &conversionHandler<feetToMeters>},
      {"barToPsi", &conversionHandler<barToPsi>},
      {"psiToBar", &conversionHandler<psiToBar>},
      {"litresToCubicFeet", &conversionHandler<litresToCubicFeet>},
      {"cubicFeetToLitres", &conversionHandler<cubicFeetToLitres>},
      {"createTank", &createTankHandler},
      {"cylinderFromRating", &cylinderFromRatingHandler},
      {"ratedCapacity", &ratedCapacityHandler},
      {"consumptionLitres", &consumptionLitresHandler},
      {"cnsRatePerMinute", &cnsRatePerMinuteHandler},
      {"otuDose", &otuDoseHandler},
      {"initialTissues", &initialTissuesHandler},
      {"tissueCeiling", &tissueCeilingHandler},
      {"noDecoLimit", &noDecoLimitHandler},
      {"suggestedTurnPressure", &suggestedTurnPressureHandler},
      {"calculateCCRDivePlan", &api::calculateCCRDivePlan},
      {"calculateBailoutPlan", &api::calculateBailoutPlan},
      {"activeSetpoint", &api::activeSetpoint},
      {"equivalentGas", &api::equivalentGas},
      {"loopPpo2", &api::loopPpo2},
      {"loopFillDiluent", &api::loopFillDiluent},
      {"ccrDepthChange", &api::ccrDepthChange},
      {"ccrStopTime", &api::ccrStopTime},
      {"analyzeSuccessiveDives", &api::analyzeSuccessiveDives},
      {"diveMode", &api::diveMode},
      {"simulateDive", &api::simulateDive},
      {"ndlAfterDescent", &api::ndlAfterDescent},
      {"effectiveBottomTime", &api::effectiveBottomTime},
      {"minimumSurfaceInterval", &api::minimumSurfaceInterval},
      {"maximumNoDecoDepth", &api::maximumNoDecoDepth},
      {"maximumNoDecoTime", &api::maximumNoDecoTime},
      {"calculateSac", &api::calculateSac},
      {"calculateRockBottom", &api::calculateRockBottom},
      {"estimateGfNoDecoLimit", &api::estimateGfNoDecoLimit},
      {"convertFieldValue", &api::convertFieldValue},
      {"defaultDiverProfile", &api::defaultDiverProfile},
      {"convertUnit", &api::convertUnit},
      {"calculateMod", &api::calculateMod},
      {"calculateEad", &api::calculateEad},
      {"calculateEnd", &api::calculateEnd},
      {"calculateBestMix", &api::calculateBestMix},
      {"ppo2LimitWarning", &api::ppo2LimitWarning},
      {"nitrogenBalance", &api::nitrogenBalance},
      {"calculateNitroxBlend", &api::calculateNitroxBlend},
      {"calculateTrimixBlend", &api::calculateTrimixBlend},
  };
  return table;
}

// Each failure that call() reports takes this shape, so a caller can test for "error" first. The
// field is empty when the fault lies with the arguments as a whole.
std::string errorDocument(const JsonError& error) {
  return dumpJson({{"error", {{"message", error.message}, {"field", error.field}}}});
}

}  // namespace

namespace {

// The record's type selects the matching writer. Plain output leaves the second part of PackedText
// empty, because the text already holds the whole result.
template <class Result>
PackedText writeResult(const Result& result, bool packed) {
  return packed ? writePacked(result) : PackedText{writeJson(result), {}};
}

PackedText call(std::string_view function, std::string_view argumentsJson, bool packed) {
  const auto& table = handlers();
  const auto found = table.find(function);
  // The name is checked before the arguments are parsed, so an unknown function is reported as
  // such even when its arguments are malformed too.
  if (found == table.end()) {
    return {errorDocument({"Unknown function: " + std::string(function), "function"}), {}};
  }
  Json arguments;
  // Blank text is not valid JSON and would fail to parse, so it is taken as an empty object. That
  // lets operations without arguments be called with "".
  if (argumentsJson.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    arguments = Json::object();
  } else if (auto error = parseJson(argumentsJson, arguments)) {
    return {errorDocument(*error), {}};
  }
  // A literal null also means no arguments. So "", "null" and "{}" all reach the handler as an
  // empty object, while "[]" and "5" are refused below.
  if (arguments.is_null()) arguments = Json::object();
  if (!arguments.is_object()) return {errorDocument({"The arguments must be an object", ""}), {}};
  ApiOutcome outcome = found->second(arguments);
  // Errors come first, since a failed handler has no result to write.
  if (outcome.error) return {errorDocument(*outcome.error), {}};
  // get_if gives null unless the record holds that type, so at most one of these branches runs. A
  // new record type needs its own branch here; without one it would fall through to the last line,
  // which writes only outcome.value.
  if (const auto* plan = std::get_if<DivePlanResult>(&outcome.record)) return writeResult(*plan, packed);
  if (const auto* bailout = std::get_if<BailoutResult>(&outcome.record)) return writeResult(*bailout, packed);
  // Contingencies carry no profile points: the same text either way.
  if (const auto* plans = std::get_if<ContingencyResult>(&outcome.record)) return {writeJson(*plans), {}};
  if (const auto* tissues = std::get_if<TissueDetailResult>(&outcome.record)) return writeResult(*tissues, packed);
  return {dumpJson(outcome.value), {}};
}

}  // namespace

std::string callJson(std::string_view function, std::string_view argumentsJson) {
  return call(function, argumentsJson, false).text;
}

// The packed form differs from callJson only for dive plans, bailout plans and tissue details. For
// other results, and for errors, the text is the same and the second part is empty.
PackedText callJsonPacked(std::string_view function, std::string_view argumentsJson) {
  return call(function, argumentsJson, true);
}

}  // namespace halvora
