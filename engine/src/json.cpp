#include "halvora/json.hpp"

#include <cmath>
#include <limits>

namespace halvora {

namespace {

using Error = std::optional<JsonError>;

const Json* member(const Json& j, std::string_view key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(std::string(key));
  if (it == j.end() || it->is_null()) return nullptr;
  return &*it;
}

JsonError typeError(const std::string& path, const char* expected) {
  return {"Field " + path + " must be " + expected, path};
}

// A number, or one of the strings "Infinity" / "-Infinity" written for
// unbounded figures.
Error readNumber(const Json& value, const std::string& path, double& out, bool allowInfinite) {
  if (value.is_number()) {
    const double number = value.get<double>();
    if (!std::isfinite(number)) return JsonError{"Field " + path + " must be a finite number", path};
    out = number;
    return std::nullopt;
  }
  if (allowInfinite && value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (text == "Infinity" || text == "-Infinity") {
      out = text == "Infinity" ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
      return std::nullopt;
    }
  }
  return typeError(path, "a number");
}

// Each record's reader: an object (null reads as all defaults), then its fields.
#define HALVORA_READ(key, field)                                           \
  if (auto error = readField(j, path, key, out.field)) return error
#define HALVORA_READ_LIST(key, field)                                      \
  if (auto error = readList(j, path, key, out.field)) return error
#define HALVORA_READ_OPTIONAL(key, field)                                  \
  if (auto error = readOptional(j, path, key, out.field)) return error
#define HALVORA_OBJECT()                                                   \
  if (auto error = expectObject(j, path)) return error;                    \
  if (j.is_null()) return std::nullopt

Error readArray16(const Json& j, std::string_view path, std::string_view key, std::array<double, kCompartments>& out,
                  bool allowInfinite = false) {
  const Json* value = member(j, key);
  if (value == nullptr) return std::nullopt;
  const std::string listPath = fieldPath(path, key);
  if (!value->is_array() || value->size() != kCompartments) {
    return JsonError{"Field " + listPath + " must be a list of 16 numbers", listPath};
  }
  for (std::size_t i = 0; i < kCompartments; ++i) {
    if (auto error = readNumber((*value)[i], indexPath(listPath, i), out[i], allowInfinite)) return error;
  }
  return std::nullopt;
}

Error readOptionalNumber(const Json& j, std::string_view path, std::string_view key, std::optional<double>& out) {
  const Json* value = member(j, key);
  if (value == nullptr) {
    out.reset();
    return std::nullopt;
  }
  double number = 0;
  if (auto error = readNumber(*value, fieldPath(path, key), number, false)) return error;
  out = number;
  return std::nullopt;
}

Error readOptionalText(const Json& j, std::string_view path, std::string_view key, std::optional<std::string>& out) {
  const Json* value = member(j, key);
  if (value == nullptr) {
    out.reset();
    return std::nullopt;
  }
  if (!value->is_string()) return typeError(fieldPath(path, key), "a text");
  out = value->get<std::string>();
  return std::nullopt;
}

// A nested record when present and not null (else the record keeps its value).
template <class T>
Error readRecord(const Json& j, std::string_view path, std::string_view key, T& out) {
  const Json* value = member(j, key);
  if (value == nullptr) return std::nullopt;
  return fromJson(*value, fieldPath(path, key), out);
}

}  // namespace

std::optional<JsonError> parseJson(std::string_view text, Json& out) {
  out = Json::parse(text.begin(), text.end(), nullptr, false);
  if (out.is_discarded()) {
    out = Json();
    return JsonError{"The document is not valid JSON", ""};
  }
  return std::nullopt;
}

std::string dumpJson(const Json& value, int indent) {
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::string fieldPath(std::string_view path, std::string_view key) {
  if (path.empty()) return std::string(key);
  return std::string(path) + "." + std::string(key);
}

std::string indexPath(std::string_view path, std::size_t index) {
  return std::string(path) + "[" + std::to_string(index) + "]";
}

std::optional<JsonError> expectObject(const Json& j, std::string_view path) {
  if (j.is_object() || j.is_null()) return std::nullopt;
  const std::string name = path.empty() ? std::string("The document") : "Field " + std::string(path);
  return JsonError{name + " must be an object", std::string(path)};
}

std::optional<JsonError> readField(const Json& j, std::string_view path, std::string_view key, double& out) {
  const Json* value = member(j, key);
  if (value == nullptr) return std::nullopt;
  return readNumber(*value, fieldPath(path, key), out, false);
}

std::optional<JsonError> readField(const Json& j, std::string_view path, std::string_view key, int& out) {
  const Json* value = member(j, key);
  if (value == nullptr) return std::nullopt;
  const std::string name = fieldPath(path, key);
  double number = 0;
  if (auto error = readNumber(*value, name, number, false)) return error;
  if (number != std::floor(number) || number < std::numeric_limits<int>::min() ||
      number > std::numeric_limits<int>::max()) {
    return typeError(name, "a whole number");
  }
  out = static_cast<int>(number);
  return std::nullopt;
}

std::optional<JsonError> readField(const Json& j, std::string_view path, std::string_view key, bool& out) {
  const Json* value = member(j, key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_boolean()) return typeError(fieldPath(path, key), "true or false");
  out = value->get<bool>();
  return std::nullopt;
}

std::optional<JsonError> readField(const Json& j, std::string_view path, std::string_view key, std::string& out) {
  const Json* value = member(j, key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_string()) return typeError(fieldPath(path, key), "a text");
  out = value->get<std::string>();
  return std::nullopt;
}

// ---------------------------------------------------------------- readers

std::optional<JsonError> fromJson(const Json& j, std::string_view path, Environment& out) {
  HALVORA_OBJECT();
  HALVORA_READ("waterType", waterType);
  HALVORA_READ("altitude", altitude);
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, GasMix& out) {
  HALVORA_OBJECT();
  // A gas given without n2 keeps the composition consistent.
  const bool hasN2 = member(j, "n2") != nullptr;
  HALVORA_READ("id", id);
  HALVORA_READ("name", name);
  HALVORA_READ("o2", o2);
  HALVORA_READ("he", he);
  HALVORA_READ("n2", n2);
  if (!hasN2) out.n2 = 100 - out.o2 - out.he;
  HALVORA_READ("isBottomGas", isBottomGas);
  HALVORA_READ("isDecoGas", isDecoGas);
  HALVORA_READ("mod", mod);
  HALVORA_READ("minDepth", minDepth);
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, TissueState& out) {
  HALVORA_OBJECT();
  if (auto error = readArray16(j, path, "n2", out.n2)) return error;
  if (auto error = readArray16(j, path, "he", out.he)) return error;
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, DiverProfile& out) {
  HALVORA_OBJECT();
  HALVORA_READ("sacRate", sacRate);
  HALVORA_READ("decoSacRate", decoSacRate);
  HALVORA_READ("gfLow", gfLow);
  HALVORA_READ("gfHigh", gfHigh);
  HALVORA_READ("activePpo2", activePpo2);
  HALVORA_READ("decoPpo2", decoPpo2);
  HALVORA_READ("descentSpeed", descentSpeed);
  HALVORA_READ("ascentSpeed", ascentSpeed);
  HALVORA_READ("ascentSpeedBetweenDecoStops", ascentSpeedBetweenDecoStops);
  HALVORA_READ("lastStopDepth", lastStopDepth);
  HALVORA_READ("decoStopsDistance", decoStopsDistance);
  HALVORA_READ("gasSwitchDuration", gasSwitchDuration);
  HALVORA_READ("switchDecoGasOnMod", switchDecoGasOnMod);
  HALVORA_READ("switchDecoGasAtFirstStop", switchDecoGasAtFirstStop);
  HALVORA_READ("roundStopsToMinutes", roundStopsToMinutes);
  HALVORA_READ("descentIncludedInBottomTime", descentIncludedInBottomTime);
  HALVORA_READ("emergencyAnalysisEnabled", emergencyAnalysisEnabled);
  HALVORA_READ("emergencyStressFactor", emergencyStressFactor);
  HALVORA_READ("useImperial", useImperial);
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, DiveLevel& out) {
  HALVORA_OBJECT();
  HALVORA_READ("id", id);
  HALVORA_READ("depth", depth);
  HALVORA_READ("duration", duration);
  HALVORA_READ("order", order);
  HALVORA_READ("gasId", gasId);
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, Tank& out) {
  HALVORA_OBJECT();
  HALVORA_READ("id", id);
  HALVORA_READ("name", name);
  if (auto error = readRecord(j, path, "gas", out.gas)) return error;
  HALVORA_READ("volume", volume);
  HALVORA_READ("startPressure", startPressure);
  HALVORA_READ("reservePressure", reservePressure);
  const bool hasAvailable = member(j, "gasAvailable") != nullptr;
  HALVORA_READ("gasAvailable", gasAvailable);
  if (!hasAvailable) out.gasAvailable = out.volume * out.startPressure;
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, SetpointConfig& out) {
  HALVORA_OBJECT();
  HALVORA_READ("lowSetpoint", lowSetpoint);
  HALVORA_READ("highSetpoint", highSetpoint);
  HALVORA_READ("switchDepth", switchDepth);
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, CcrConfig& out) {
  HALVORA_OBJECT();
  if (auto error = readRecord(j, path, "setpoint", out.setpoint)) return error;
  if (j.contains("diluent")) HALVORA_READ_OPTIONAL("diluent", diluent);  // explicit null: no diluent
  if (auto error = readRecord(j, path, "diluentTank", out.diluentTank)) return error;
  if (auto error = readRecord(j, path, "o2Tank", out.o2Tank)) return error;
  HALVORA_READ("metabolicRate", metabolicRate);
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, BailoutConfig& out) {
  HALVORA_OBJECT();
  HALVORA_READ("enabled", enabled);
  HALVORA_READ_LIST("bailoutTanks", bailoutTanks);
  HALVORA_READ("stressFactor", stressFactor);
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, DivePlanInput& out) {
  HALVORA_OBJECT();
  HALVORA_READ("maxDepth", maxDepth);
  HALVORA_READ("bottomTime", bottomTime);
  HALVORA_READ_LIST("levels", levels);
  HALVORA_READ_LIST("tanks", tanks);
  if (auto error = readRecord(j, path, "diverProfile", out.diverProfile)) return error;
  if (auto error = readRecord(j, path, "environment", out.environment)) return error;
  HALVORA_READ_OPTIONAL("previousDiveTissues", previousDiveTissues);
  HALVORA_READ("surfaceIntervalMinutes", surfaceIntervalMinutes);
  HALVORA_READ("skipDescent", skipDescent);
  HALVORA_READ("circuitType", circuitType);
  HALVORA_READ_OPTIONAL("ccrConfig", ccrConfig);
  HALVORA_READ_OPTIONAL("bailoutConfig", bailoutConfig);
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, PlanWarning& out) {
  HALVORA_OBJECT();
  HALVORA_READ("type", type);
  HALVORA_READ("code", code);
  HALVORA_READ("message", message);
  HALVORA_READ("details", details);
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, PlanSegment& out) {
  HALVORA_OBJECT();
  HALVORA_READ("startTime", startTime);
  HALVORA_READ("endTime", endTime);
  HALVORA_READ("startDepth", startDepth);
  HALVORA_READ("endDepth", endDepth);
  HALVORA_READ("gasId", gasId);
  HALVORA_READ("gasName", gasName);
  HALVORA_READ("type", type);
  HALVORA_READ("gasConsumed", gasConsumed);
  HALVORA_READ("avgDepth", avgDepth);
  if (auto error = readOptionalNumber(j, path, "setpoint", out.setpoint)) return error;
  if (auto error = readOptionalNumber(j, path, "equivalentO2", out.equivalentO2)) return error;
  HALVORA_READ("ppo2", ppo2);
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, DecoStop& out) {
  HALVORA_OBJECT();
  HALVORA_READ("depth", depth);
  HALVORA_READ("duration", duration);
  HALVORA_READ("gasId", gasId);
  HALVORA_READ("gasName", gasName);
  HALVORA_READ("runTime", runTime);
  HALVORA_READ("gf", gf);
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, GasSwitch& out) {
  HALVORA_OBJECT();
  HALVORA_READ("depth", depth);
  HALVORA_READ("time", time);
  HALVORA_READ("fromGasId", fromGasId);
  HALVORA_READ("fromGasName", fromGasName);
  HALVORA_READ("toGasId", toGasId);
  HALVORA_READ("toGasName", toGasName);
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, ProfilePoint& out) {
  HALVORA_OBJECT();
  HALVORA_READ("time", time);
  HALVORA_READ("depth", depth);
  HALVORA_READ("gasId", gasId);
  HALVORA_READ("phase", phase);
  HALVORA_READ("ceilingDepth", ceilingDepth);
  HALVORA_READ("gfAtDepth", gfAtDepth);
  if (auto error = readArray16(j, path, "tissueLoadings", out.tissueLoadings)) return error;
  if (auto error = readOptionalNumber(j, path, "setpoint", out.setpoint)) return error;
  if (auto error = readOptionalNumber(j, path, "equivalentO2", out.equivalentO2)) return error;
  HALVORA_READ("ppo2", ppo2);
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, TankConsumption& out) {
  HALVORA_OBJECT();
  HALVORA_READ("tankId", tankId);
  HALVORA_READ("tankName", tankName);
  HALVORA_READ("gasName", gasName);
  HALVORA_READ("gasUsed", gasUsed);
  HALVORA_READ("gasAvailable", gasAvailable);
  HALVORA_READ("remaining", remaining);
  HALVORA_READ("percentUsed", percentUsed);
  HALVORA_READ("isAdequate", isAdequate);
  HALVORA_READ("reserveGas", reserveGas);
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, EmergencySegment& out) {
  HALVORA_OBJECT();
  HALVORA_READ("fromDepth", fromDepth);
  HALVORA_READ("toDepth", toDepth);
  HALVORA_READ("duration", duration);
  HALVORA_READ("gasId", gasId);
  HALVORA_READ("gasName", gasName);
  HALVORA_READ("gasConsumed", gasConsumed);
  HALVORA_READ("type", type);
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, EmergencyTankStatus& out) {
  HALVORA_OBJECT();
  HALVORA_READ("tankId", tankId);
  HALVORA_READ("tankName", tankName);
  HALVORA_READ("gasName", gasName);
  HALVORA_READ("normalUsage", normalUsage);
  HALVORA_READ("emergencyUsage", emergencyUsage);
  HALVORA_READ("totalNeeded", totalNeeded);
  HALVORA_READ("available", available);
  HALVORA_READ("remaining", remaining);
  HALVORA_READ("isAdequate", isAdequate);
  HALVORA_READ("margin", margin);
  HALVORA_READ("status", status);
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, EmergencyAnalysis& out) {
  HALVORA_OBJECT();
  HALVORA_READ("isEnabled", isEnabled);
  HALVORA_READ("stressFactor", stressFactor);
  HALVORA_READ("totalGasNeeded", totalGasNeeded);
  HALVORA_READ_LIST("segments", segments);
  HALVORA_READ("emergencyAscentTime", emergencyAscentTime);
  HALVORA_READ_LIST("tankStatus", tankStatus);
  HALVORA_READ("isAdequate", isAdequate);
  HALVORA_READ("turnPressure", turnPressure);
  HALVORA_READ("turnPressureShortfall", turnPressureShortfall);
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, CcrMetrics& out) {
  HALVORA_OBJECT();
  HALVORA_READ("equivalentO2AtMaxDepth", equivalentO2AtMaxDepth);
  HALVORA_READ("diluentName", diluentName);
  HALVORA_READ("lowSetpoint", lowSetpoint);
  HALVORA_READ("highSetpoint", highSetpoint);
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, BailoutGasRequirement& out) {
  HALVORA_OBJECT();
  HALVORA_READ("tankId", tankId);
  HALVORA_READ("tankName", tankName);
  HALVORA_READ("gasName", gasName);
  HALVORA_READ("litersNeeded", litersNeeded);
  HALVORA_READ("litersAvailable", litersAvailable);
  HALVORA_READ("isAdequate", isAdequate);
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, DivePlanResult& out) {
  HALVORA_OBJECT();
  HALVORA_READ("isValid", isValid);
  HALVORA_READ_LIST("errors", errors);
  HALVORA_READ_LIST("warnings", warnings);
  HALVORA_READ_LIST("segments", segments);
  HALVORA_READ_LIST("decoStops", decoStops);
  HALVORA_READ_LIST("gasSwitches", gasSwitches);
  HALVORA_READ_LIST("profilePoints", profilePoints);
  HALVORA_READ("totalRuntime", totalRuntime);
  HALVORA_READ("totalDecoTime", totalDecoTime);
  HALVORA_READ("totalBottomTime", totalBottomTime);
  HALVORA_READ("maxDepth", maxDepth);
  HALVORA_READ("avgDepth", avgDepth);
  HALVORA_READ_LIST("tankConsumption", tankConsumption);
  HALVORA_READ("totalGasUsed", totalGasUsed);
  HALVORA_READ("cnsOxygenPercent", cnsOxygenPercent);
  HALVORA_READ("otuUnits", otuUnits);
  HALVORA_READ("maxPpo2", maxPpo2);
  HALVORA_READ("maxBottomPpo2", maxBottomPpo2);
  HALVORA_READ("maxDecoPpo2", maxDecoPpo2);
  HALVORA_READ("maxEnd", maxEnd);
  HALVORA_READ("maxGasDensity", maxGasDensity);
  HALVORA_READ_OPTIONAL("tissueStateAtMaxDepth", tissueStateAtMaxDepth);
  HALVORA_READ_OPTIONAL("emergencyAnalysis", emergencyAnalysis);
  HALVORA_READ_OPTIONAL("finalTissueState", finalTissueState);
  if (auto error = readOptionalText(j, path, "circuitType", out.circuitType)) return error;
  HALVORA_READ_OPTIONAL("ccrMetrics", ccrMetrics);
  out.bailoutResult.clear();
  if (member(j, "bailoutResult")) {
    BailoutResult bailout;
    if (auto error = readRecord(j, path, "bailoutResult", bailout)) return error;
    out.bailoutResult.push_back(std::move(bailout));
  }
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, BailoutResult& out) {
  HALVORA_OBJECT();
  HALVORA_READ("isAdequate", isAdequate);
  if (auto error = readRecord(j, path, "ocPlanResult", out.ocPlanResult)) return error;
  HALVORA_READ_LIST("gasRequirements", gasRequirements);
  HALVORA_READ_LIST("warnings", warnings);
  HALVORA_READ("totalBailoutRuntime", totalBailoutRuntime);
  HALVORA_READ("totalBailoutDecoTime", totalBailoutDecoTime);
  return std::nullopt;
}

// ---------------------------------------------------------------- writers

Json numberToJson(double value) {
  if (std::isnan(value)) return nullptr;
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return value;
}

namespace {
Json numbers(const std::array<double, kCompartments>& values) {
  Json list = Json::array();
  for (double value : values) list.push_back(numberToJson(value));
  return list;
}
}  // namespace

#define N(x) numberToJson(x)

Json toJson(const Environment& v) { return {{"waterType", v.waterType}, {"altitude", N(v.altitude)}}; }

Json toJson(const GasMix& v) {
  return {{"id", v.id},           {"name", v.name},         {"o2", N(v.o2)},
          {"he", N(v.he)},        {"n2", N(v.n2)},          {"isBottomGas", v.isBottomGas},
          {"isDecoGas", v.isDecoGas}, {"mod", N(v.mod)},    {"minDepth", N(v.minDepth)}};
}

Json toJson(const TissueState& v) { return {{"n2", numbers(v.n2)}, {"he", numbers(v.he)}}; }

Json toJson(const DiverProfile& v) {
  return {{"sacRate", N(v.sacRate)},
          {"decoSacRate", N(v.decoSacRate)},
          {"gfLow", N(v.gfLow)},
          {"gfHigh", N(v.gfHigh)},
          {"activePpo2", N(v.activePpo2)},
          {"decoPpo2", N(v.decoPpo2)},
          {"descentSpeed", N(v.descentSpeed)},
          {"ascentSpeed", N(v.ascentSpeed)},
          {"ascentSpeedBetweenDecoStops", N(v.ascentSpeedBetweenDecoStops)},
          {"lastStopDepth", N(v.lastStopDepth)},
          {"decoStopsDistance", N(v.decoStopsDistance)},
          {"gasSwitchDuration", N(v.gasSwitchDuration)},
          {"switchDecoGasOnMod", v.switchDecoGasOnMod},
          {"switchDecoGasAtFirstStop", v.switchDecoGasAtFirstStop},
          {"roundStopsToMinutes", v.roundStopsToMinutes},
          {"descentIncludedInBottomTime", v.descentIncludedInBottomTime},
          {"emergencyAnalysisEnabled", v.emergencyAnalysisEnabled},
          {"emergencyStressFactor", N(v.emergencyStressFactor)},
          {"useImperial", v.useImperial}};
}

Json toJson(const DiveLevel& v) {
  Json j = {{"id", v.id}, {"depth", N(v.depth)}, {"duration", N(v.duration)}, {"order", v.order}};
  if (!v.gasId.empty()) j["gasId"] = v.gasId;
  return j;
}

Json toJson(const Tank& v) {
  return {{"id", v.id},
          {"name", v.name},
          {"gas", toJson(v.gas)},
          {"volume", N(v.volume)},
          {"startPressure", N(v.startPressure)},
          {"reservePressure", N(v.reservePressure)},
          {"gasAvailable", N(v.gasAvailable)}};
}

Json toJson(const SetpointConfig& v) {
  return {{"lowSetpoint", N(v.lowSetpoint)}, {"highSetpoint", N(v.highSetpoint)}, {"switchDepth", N(v.switchDepth)}};
}

Json toJson(const CcrConfig& v) {
  return {{"setpoint", toJson(v.setpoint)},
          {"diluent", v.diluent ? toJson(*v.diluent) : Json(nullptr)},
          {"diluentTank", toJson(v.diluentTank)},
          {"o2Tank", toJson(v.o2Tank)},
          {"metabolicRate", N(v.metabolicRate)}};
}

Json toJson(const BailoutConfig& v) {
  return {{"enabled", v.enabled}, {"bailoutTanks", toJson(v.bailoutTanks)}, {"stressFactor", N(v.stressFactor)}};
}

Json toJson(const DivePlanInput& v) {
  Json j = {{"maxDepth", N(v.maxDepth)},
            {"bottomTime", N(v.bottomTime)},
            {"levels", toJson(v.levels)},
            {"tanks", toJson(v.tanks)},
            {"diverProfile", toJson(v.diverProfile)},
            {"environment", toJson(v.environment)},
            {"surfaceIntervalMinutes", N(v.surfaceIntervalMinutes)},
            {"skipDescent", v.skipDescent},
            {"circuitType", v.circuitType}};
  if (v.previousDiveTissues) j["previousDiveTissues"] = toJson(*v.previousDiveTissues);
  if (v.ccrConfig) j["ccrConfig"] = toJson(*v.ccrConfig);
  if (v.bailoutConfig) j["bailoutConfig"] = toJson(*v.bailoutConfig);
  return j;
}

Json toJson(const PlanWarning& v) {
  Json j = {{"type", v.type}, {"code", v.code}, {"message", v.message}};
  if (!v.details.empty()) j["details"] = v.details;
  return j;
}

Json toJson(const PlanSegment& v) {
  Json j = {{"startTime", N(v.startTime)},   {"endTime", N(v.endTime)}, {"startDepth", N(v.startDepth)},
            {"endDepth", N(v.endDepth)},     {"gasId", v.gasId},        {"gasName", v.gasName},
            {"type", v.type},                {"gasConsumed", N(v.gasConsumed)}, {"avgDepth", N(v.avgDepth)},
            {"ppo2", N(v.ppo2)}};
  if (v.setpoint) j["setpoint"] = N(*v.setpoint);
  if (v.equivalentO2) j["equivalentO2"] = N(*v.equivalentO2);
  return j;
}

Json toJson(const DecoStop& v) {
  return {{"depth", N(v.depth)}, {"duration", N(v.duration)}, {"gasId", v.gasId}, {"gasName", v.gasName},
          {"runTime", N(v.runTime)}, {"gf", N(v.gf)}};
}

Json toJson(const GasSwitch& v) {
  return {{"depth", N(v.depth)},           {"time", N(v.time)},   {"fromGasId", v.fromGasId},
          {"fromGasName", v.fromGasName},  {"toGasId", v.toGasId}, {"toGasName", v.toGasName}};
}

Json toJson(const ProfilePoint& v) {
  Json j = {{"time", N(v.time)},
            {"depth", N(v.depth)},
            {"gasId", v.gasId},
            {"phase", v.phase},
            {"ceilingDepth", N(v.ceilingDepth)},
            {"gfAtDepth", N(v.gfAtDepth)},
            {"tissueLoadings", numbers(v.tissueLoadings)},
            {"ppo2", N(v.ppo2)}};
  if (v.setpoint) j["setpoint"] = N(*v.setpoint);
  if (v.equivalentO2) j["equivalentO2"] = N(*v.equivalentO2);
  return j;
}

Json toJson(const TankConsumption& v) {
  return {{"tankId", v.tankId},         {"tankName", v.tankName},       {"gasName", v.gasName},
          {"gasUsed", v.gasUsed},       {"gasAvailable", v.gasAvailable}, {"remaining", v.remaining},
          {"percentUsed", v.percentUsed}, {"isAdequate", v.isAdequate}, {"reserveGas", v.reserveGas}};
}

Json toJson(const EmergencySegment& v) {
  return {{"fromDepth", N(v.fromDepth)}, {"toDepth", N(v.toDepth)}, {"duration", N(v.duration)},
          {"gasId", v.gasId},            {"gasName", v.gasName},    {"gasConsumed", v.gasConsumed},
          {"type", v.type}};
}

Json toJson(const EmergencyTankStatus& v) {
  return {{"tankId", v.tankId},           {"tankName", v.tankName},     {"gasName", v.gasName},
          {"normalUsage", v.normalUsage}, {"emergencyUsage", v.emergencyUsage}, {"totalNeeded", v.totalNeeded},
          {"available", v.available},     {"remaining", v.remaining},   {"isAdequate", v.isAdequate},
          {"margin", v.margin},           {"status", v.status}};
}

Json toJson(const EmergencyAnalysis& v) {
  return {{"isEnabled", v.isEnabled},
          {"stressFactor", N(v.stressFactor)},
          {"totalGasNeeded", v.totalGasNeeded},
          {"segments", toJson(v.segments)},
          {"emergencyAscentTime", v.emergencyAscentTime},
          {"tankStatus", toJson(v.tankStatus)},
          {"isAdequate", v.isAdequate},
          {"turnPressure", N(v.turnPressure)},
          {"turnPressureShortfall", v.turnPressureShortfall}};
}

Json toJson(const CcrMetrics& v) {
  return {{"equivalentO2AtMaxDepth", N(v.equivalentO2AtMaxDepth)},
          {"diluentName", v.diluentName},
          {"lowSetpoint", N(v.lowSetpoint)},
          {"highSetpoint", N(v.highSetpoint)}};
}

Json toJson(const BailoutGasRequirement& v) {
  return {{"tankId", v.tankId},
          {"tankName", v.tankName},
          {"gasName", v.gasName},
          {"litersNeeded", N(v.litersNeeded)},
          {"litersAvailable", N(v.litersAvailable)},
          {"isAdequate", v.isAdequate}};
}

Json toJson(const DivePlanResult& v) {
  Json j = {{"isValid", v.isValid},
            {"errors", toJson(v.errors)},
            {"warnings", toJson(v.warnings)},
            {"segments", toJson(v.segments)},
            {"decoStops", toJson(v.decoStops)},
            {"gasSwitches", toJson(v.gasSwitches)},
            {"profilePoints", toJson(v.profilePoints)},
            {"totalRuntime", v.totalRuntime},
            {"totalDecoTime", N(v.totalDecoTime)},
            {"totalBottomTime", N(v.totalBottomTime)},
            {"maxDepth", N(v.maxDepth)},
            {"avgDepth", v.avgDepth},
            {"tankConsumption", toJson(v.tankConsumption)},
            {"totalGasUsed", v.totalGasUsed},
            {"cnsOxygenPercent", v.cnsOxygenPercent},
            {"otuUnits", v.otuUnits},
            {"maxPpo2", N(v.maxPpo2)},
            {"maxBottomPpo2", N(v.maxBottomPpo2)},
            {"maxDecoPpo2", N(v.maxDecoPpo2)},
            {"maxEnd", v.maxEnd},
            {"maxGasDensity", N(v.maxGasDensity)}};
  if (v.tissueStateAtMaxDepth) j["tissueStateAtMaxDepth"] = toJson(*v.tissueStateAtMaxDepth);
  if (v.emergencyAnalysis) j["emergencyAnalysis"] = toJson(*v.emergencyAnalysis);
  if (v.finalTissueState) j["finalTissueState"] = toJson(*v.finalTissueState);
  if (v.circuitType) j["circuitType"] = *v.circuitType;
  if (v.ccrMetrics) j["ccrMetrics"] = toJson(*v.ccrMetrics);
  if (!v.bailoutResult.empty()) j["bailoutResult"] = toJson(v.bailoutResult.front());
  return j;
}

Json toJson(const BailoutResult& v) {
  return {{"isAdequate", v.isAdequate},
          {"ocPlanResult", toJson(v.ocPlanResult)},
          {"gasRequirements", toJson(v.gasRequirements)},
          {"warnings", toJson(v.warnings)},
          {"totalBailoutRuntime", v.totalBailoutRuntime},
          {"totalBailoutDecoTime", N(v.totalBailoutDecoTime)}};
}

#undef N

}  // namespace halvora
