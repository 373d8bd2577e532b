#include "halvora/json.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "halvora/physics.hpp"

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
  // The parser itself keeps its own stack, but copying, comparing and
  // writing a document recurse once per level: a body of 100,000 nested
  // brackets would exhaust the call stack there. Deeper levels are dropped
  // while parsing and the document refused.
  bool tooDeep = false;
  // `depth` counts the containers already open around the event.
  const auto depthCheck = [&tooDeep](int depth, Json::parse_event_t event, Json&) {
    const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    if (!opens || depth < kMaxJsonDepth) return true;
    tooDeep = true;
    return false;
  };
  out = Json::parse(text.begin(), text.end(), depthCheck, false);
  if (tooDeep) {
    out = Json();
    return JsonError{"The document is nested more than " + std::to_string(kMaxJsonDepth) + " levels deep", ""};
  }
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
  // A gas written by hand may leave out what its mix decides: n2 is the rest
  // of the mix, the name and the depth limits are those of a gas the engine
  // makes (MOD at 1.4 bar, or 1.6 for a gas carried only for decompression),
  // and a gas marked for decompression alone is not a bottom gas.
  const bool hasN2 = member(j, "n2") != nullptr;
  const bool hasName = member(j, "name") != nullptr;
  const bool hasBottom = member(j, "isBottomGas") != nullptr;
  const bool hasMod = member(j, "mod") != nullptr;
  const bool hasMinDepth = member(j, "minDepth") != nullptr;
  HALVORA_READ("id", id);
  HALVORA_READ("name", name);
  HALVORA_READ("o2", o2);
  HALVORA_READ("he", he);
  HALVORA_READ("n2", n2);
  HALVORA_READ("isBottomGas", isBottomGas);
  HALVORA_READ("isDecoGas", isDecoGas);
  HALVORA_READ("mod", mod);
  HALVORA_READ("minDepth", minDepth);
  if (!hasN2) out.n2 = 100 - out.o2 - out.he;
  if (!hasBottom) out.isBottomGas = !out.isDecoGas;
  if (!hasName) out.name = formatGasName(out.o2, out.he);
  if (!hasMod) out.mod = maxOperatingDepth(out.o2, out.isDecoGas && !out.isBottomGas ? 1.6 : 1.4);
  if (!hasMinDepth) out.minDepth = out.o2 < 18 ? minimumDepth(out.o2) : 0;
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, TissueState& out) {
  HALVORA_OBJECT();
  if (auto error = readArray16(j, path, "n2", out.n2)) return error;
  if (auto error = readArray16(j, path, "he", out.he)) return error;
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, NucleiState& out) {
  HALVORA_OBJECT();
  if (auto error = readArray16(j, path, "n2Radius", out.n2Radius)) return error;
  if (auto error = readArray16(j, path, "heRadius", out.heRadius)) return error;
  if (auto error = readArray16(j, path, "n2Crush", out.n2Crush)) return error;
  if (auto error = readArray16(j, path, "heCrush", out.heCrush)) return error;
  HALVORA_READ("diveMinutes", diveMinutes);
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
  HALVORA_READ("decompressionModel", decompressionModel);
  HALVORA_READ("conservatism", conservatism);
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
  // Unnamed, as a tank written by hand may be: named as the engine names one.
  if (member(j, "name") == nullptr) out.name = out.gas.isBottomGas ? "Back Gas" : "Stage " + out.gas.name;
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
  HALVORA_READ_OPTIONAL("previousDiveNuclei", previousDiveNuclei);
  HALVORA_READ("surfaceIntervalMinutes", surfaceIntervalMinutes);
  HALVORA_READ("skipDescent", skipDescent);
  HALVORA_READ("circuitType", circuitType);
  HALVORA_READ_OPTIONAL("ccrConfig", ccrConfig);
  HALVORA_READ_OPTIONAL("bailoutConfig", bailoutConfig);
  return std::nullopt;
}

// A placeholder's value: a number (or "Infinity", "-Infinity", or null for
// NaN), a text, or a list of fills.
Error readMessageValue(const Json& value, const std::string& path, MessageValue& out) {
  if (value.is_null()) {
    out.number = std::numeric_limits<double>::quiet_NaN();
    return std::nullopt;
  }
  if (value.is_number() || (value.is_string() && (value == "Infinity" || value == "-Infinity"))) {
    double number = 0;
    if (auto error = readNumber(value, path, number, true)) return error;
    out.number = number;
    return std::nullopt;
  }
  if (value.is_string()) {
    out.text = value.get<std::string>();
    return std::nullopt;
  }
  if (!value.is_array()) return typeError(path, "a number, a text or a list");
  for (std::size_t i = 0; i < value.size(); ++i) {
    MessageFill line;
    if (auto error = fromJson(value[i], indexPath(path, i), line)) return error;
    out.lines.push_back(std::move(line));
  }
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, MessageFill& out) {
  HALVORA_OBJECT();
  HALVORA_READ("form", form);
  const Json* values = member(j, "values");
  if (values == nullptr || values->is_null()) return std::nullopt;
  const std::string valuesPath = fieldPath(path, "values");
  if (!values->is_object()) return typeError(valuesPath, "an object");
  for (const auto& [name, value] : values->items()) {
    MessageValue read{name, std::nullopt, "", {}};
    if (auto error = readMessageValue(value, fieldPath(valuesPath, name), read)) return error;
    out.values.push_back(std::move(read));
  }
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, PlanWarning& out) {
  HALVORA_OBJECT();
  HALVORA_READ("type", type);
  HALVORA_READ("code", code);
  HALVORA_READ("message", message);
  HALVORA_READ("details", details);
  if (auto error = readRecord(j, path, "fill", out.fill)) return error;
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
  HALVORA_READ("peakPpo2", peakPpo2);
  HALVORA_READ("peakBottomPpo2", peakBottomPpo2);
  HALVORA_READ("peakDecoPpo2", peakDecoPpo2);
  HALVORA_READ("maxEnd", maxEnd);
  HALVORA_READ("maxGasDensity", maxGasDensity);
  HALVORA_READ_OPTIONAL("tissueStateAtMaxDepth", tissueStateAtMaxDepth);
  HALVORA_READ_OPTIONAL("emergencyAnalysis", emergencyAnalysis);
  HALVORA_READ_OPTIONAL("finalTissueState", finalTissueState);
  HALVORA_READ_OPTIONAL("nucleiStateAtMaxDepth", nucleiStateAtMaxDepth);
  HALVORA_READ_OPTIONAL("finalNucleiState", finalNucleiState);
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

std::optional<JsonError> fromJson(const Json& j, std::string_view path, ContingencyCylinder& out) {
  HALVORA_OBJECT();
  HALVORA_READ("tankId", tankId);
  HALVORA_READ("tankName", tankName);
  HALVORA_READ("gasName", gasName);
  HALVORA_READ("litresNeeded", litresNeeded);
  HALVORA_READ("litresAvailable", litresAvailable);
  HALVORA_READ("isEnough", isEnough);
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, BailoutPoint& out) {
  HALVORA_OBJECT();
  HALVORA_READ("where", where);
  HALVORA_READ("levelIndex", levelIndex);
  HALVORA_READ("depth", depth);
  HALVORA_READ("runTime", runTime);
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, ContingencyDifference& out) {
  HALVORA_OBJECT();
  HALVORA_READ("totalRuntime", totalRuntime);
  HALVORA_READ("totalDecoTime", totalDecoTime);
  HALVORA_READ("cnsOxygenPercent", cnsOxygenPercent);
  HALVORA_READ("otuUnits", otuUnits);
  HALVORA_READ("peakPpo2", peakPpo2);
  HALVORA_READ("totalGasUsed", totalGasUsed);
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, ContingencyVariant& out) {
  HALVORA_OBJECT();
  HALVORA_READ("kind", kind);
  HALVORA_READ("extraDepth", extraDepth);
  HALVORA_READ("extraTime", extraTime);
  HALVORA_READ("lostTankId", lostTankId);
  HALVORA_READ("lostGasId", lostGasId);
  HALVORA_READ("lostGasName", lostGasName);
  HALVORA_READ_OPTIONAL("bailoutPoint", bailoutPoint);
  HALVORA_READ("isValid", isValid);
  HALVORA_READ("isDiveable", isDiveable);
  HALVORA_READ_LIST("errors", errors);
  HALVORA_READ("totalRuntime", totalRuntime);
  HALVORA_READ("totalDecoTime", totalDecoTime);
  HALVORA_READ_LIST("decoStops", decoStops);
  HALVORA_READ_LIST("segments", segments);
  HALVORA_READ_LIST("gasSwitches", gasSwitches);
  HALVORA_READ_LIST("cylinders", cylinders);
  HALVORA_READ("totalGasUsed", totalGasUsed);
  HALVORA_READ("cnsOxygenPercent", cnsOxygenPercent);
  HALVORA_READ("otuUnits", otuUnits);
  HALVORA_READ("peakPpo2", peakPpo2);
  if (auto error = readRecord(j, path, "difference", out.difference)) return error;
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, ContingencySummary& out) {
  HALVORA_OBJECT();
  HALVORA_READ("isValid", isValid);
  HALVORA_READ("totalRuntime", totalRuntime);
  HALVORA_READ("totalDecoTime", totalDecoTime);
  HALVORA_READ_LIST("decoStops", decoStops);
  HALVORA_READ_LIST("cylinders", cylinders);
  HALVORA_READ("totalGasUsed", totalGasUsed);
  HALVORA_READ("cnsOxygenPercent", cnsOxygenPercent);
  HALVORA_READ("otuUnits", otuUnits);
  HALVORA_READ("peakPpo2", peakPpo2);
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, ContingencyResult& out) {
  HALVORA_OBJECT();
  if (auto error = readRecord(j, path, "base", out.base)) return error;
  HALVORA_READ_LIST("variants", variants);
  return std::nullopt;
}

// ---------------------------------------------------------------- writers
//
// Each record is written once, as text, straight from its fields (no
// intermediate document: a plan with its profile is tens of kilobytes, and
// building a document first cost ten times the plan itself). Fields are
// listed in byte order of their names, numbers are formatted by the JSON
// library's own routine, and text is escaped like the library does, so the
// text equals dumpJson() of the same values: readers of either form see the
// same document. toJson() reads that text back for callers that want a
// document.

namespace {

class Writer {
 public:
  // With `numbers`, profile points go there instead of into the text (see
  // writePacked).
  explicit Writer(std::size_t expectedSize, std::vector<double>* numbers = nullptr) : numbers_(numbers) {
    out_.reserve(expectedSize);
  }

  void beginObject() { open('{'); }
  void endObject() { close('}'); }
  void beginArray() { open('['); }
  void endArray() { close(']'); }

  void key(std::string_view name) {
    separate();
    appendText(name);
    out_ += ':';
    pendingValue_ = true;
  }

  // Non-finite numbers as "Infinity" / "-Infinity", NaN as null (numberToJson).
  void value(double number) {
    separate();
    if (std::isnan(number)) {
      out_ += "null";
    } else if (std::isinf(number)) {
      out_ += number > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    } else {
      char buffer[64];
      const char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, number);
      out_.append(buffer, static_cast<std::size_t>(end - buffer));
    }
  }
  void value(int number) {
    separate();
    out_ += std::to_string(number);
  }
  void value(bool flag) {
    separate();
    out_ += flag ? "true" : "false";
  }
  void value(std::string_view text) {
    separate();
    appendText(text);
  }
  void value(const std::string& text) { value(std::string_view(text)); }
  void value(const char* text) { value(std::string_view(text)); }
  void null() {
    separate();
    out_ += "null";
  }

  std::string take() { return std::move(out_); }
  std::vector<double>* numbers() const { return numbers_; }

 private:
  void open(char bracket) {
    separate();
    out_ += bracket;
    first_.push_back(true);
  }
  void close(char bracket) {
    first_.pop_back();
    out_ += bracket;
  }
  // A comma before every element but the first; none after a key.
  void separate() {
    if (pendingValue_) {
      pendingValue_ = false;
      return;
    }
    if (first_.empty()) return;
    if (!first_.back()) out_ += ',';
    first_.back() = false;
  }
  void appendText(std::string_view text) {
    // Plain printable ASCII needs no escaping; anything else is escaped (and
    // invalid UTF-8 replaced) by the library itself.
    bool plain = true;
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
        plain = false;
        break;
      }
    }
    if (plain) {
      out_ += '"';
      out_.append(text);
      out_ += '"';
    } else {
      out_ += dumpJson(Json(std::string(text)));
    }
  }

  std::string out_;
  std::vector<bool> first_;  // per open object or list: nothing written in it yet
  bool pendingValue_ = false;
  std::vector<double>* numbers_ = nullptr;
};

void write(Writer& w, double v) { w.value(v); }
void write(Writer& w, int v) { w.value(v); }
void write(Writer& w, bool v) { w.value(v); }
void write(Writer& w, const std::string& v) { w.value(v); }

template <class T>
void write(Writer& w, const std::vector<T>& values);
void write(Writer& w, const std::array<double, kCompartments>& values) {
  w.beginArray();
  for (double value : values) w.value(value);
  w.endArray();
}

// One field: `key` and its value.
template <class T>
void field(Writer& w, std::string_view key, const T& value) {
  w.key(key);
  write(w, value);
}
// An optional field: written only when present.
template <class T>
void optionalField(Writer& w, std::string_view key, const std::optional<T>& value) {
  if (value) field(w, key, *value);
}

template <class T>
std::string writeText(const T& value, std::size_t expectedSize = 256) {
  Writer w(expectedSize);
  write(w, value);
  return w.take();
}

template <class T>
Json documentOf(const T& value) {
  Json document;
  parseJson(writeText(value), document);
  return document;
}

void write(Writer& w, const Environment& v) {
  w.beginObject();
  field(w, "altitude", v.altitude);
  field(w, "waterType", v.waterType);
  w.endObject();
}

void write(Writer& w, const GasMix& v) {
  w.beginObject();
  field(w, "he", v.he);
  field(w, "id", v.id);
  field(w, "isBottomGas", v.isBottomGas);
  field(w, "isDecoGas", v.isDecoGas);
  field(w, "minDepth", v.minDepth);
  field(w, "mod", v.mod);
  field(w, "n2", v.n2);
  field(w, "name", v.name);
  field(w, "o2", v.o2);
  w.endObject();
}

void write(Writer& w, const TissueState& v) {
  w.beginObject();
  field(w, "he", v.he);
  field(w, "n2", v.n2);
  w.endObject();
}

void write(Writer& w, const NucleiState& v) {
  w.beginObject();
  field(w, "diveMinutes", v.diveMinutes);
  field(w, "heCrush", v.heCrush);
  field(w, "heRadius", v.heRadius);
  field(w, "n2Crush", v.n2Crush);
  field(w, "n2Radius", v.n2Radius);
  w.endObject();
}

void write(Writer& w, const DiverProfile& v) {
  w.beginObject();
  field(w, "activePpo2", v.activePpo2);
  field(w, "ascentSpeed", v.ascentSpeed);
  field(w, "ascentSpeedBetweenDecoStops", v.ascentSpeedBetweenDecoStops);
  // The model only when chosen: a Buhlmann profile is written as it always was.
  if (!v.decompressionModel.empty()) field(w, "conservatism", v.conservatism);
  field(w, "decoPpo2", v.decoPpo2);
  field(w, "decoSacRate", v.decoSacRate);
  field(w, "decoStopsDistance", v.decoStopsDistance);
  if (!v.decompressionModel.empty()) field(w, "decompressionModel", v.decompressionModel);
  field(w, "descentIncludedInBottomTime", v.descentIncludedInBottomTime);
  field(w, "descentSpeed", v.descentSpeed);
  field(w, "emergencyAnalysisEnabled", v.emergencyAnalysisEnabled);
  field(w, "emergencyStressFactor", v.emergencyStressFactor);
  field(w, "gasSwitchDuration", v.gasSwitchDuration);
  field(w, "gfHigh", v.gfHigh);
  field(w, "gfLow", v.gfLow);
  field(w, "lastStopDepth", v.lastStopDepth);
  field(w, "roundStopsToMinutes", v.roundStopsToMinutes);
  field(w, "sacRate", v.sacRate);
  field(w, "switchDecoGasAtFirstStop", v.switchDecoGasAtFirstStop);
  field(w, "switchDecoGasOnMod", v.switchDecoGasOnMod);
  field(w, "useImperial", v.useImperial);
  w.endObject();
}

void write(Writer& w, const DiveLevel& v) {
  w.beginObject();
  field(w, "depth", v.depth);
  field(w, "duration", v.duration);
  if (!v.gasId.empty()) field(w, "gasId", v.gasId);
  field(w, "id", v.id);
  field(w, "order", v.order);
  w.endObject();
}

void write(Writer& w, const Tank& v) {
  w.beginObject();
  field(w, "gas", v.gas);
  field(w, "gasAvailable", v.gasAvailable);
  field(w, "id", v.id);
  field(w, "name", v.name);
  field(w, "reservePressure", v.reservePressure);
  field(w, "startPressure", v.startPressure);
  field(w, "volume", v.volume);
  w.endObject();
}

void write(Writer& w, const SetpointConfig& v) {
  w.beginObject();
  field(w, "highSetpoint", v.highSetpoint);
  field(w, "lowSetpoint", v.lowSetpoint);
  field(w, "switchDepth", v.switchDepth);
  w.endObject();
}

void write(Writer& w, const CcrConfig& v) {
  w.beginObject();
  w.key("diluent");  // null: no diluent
  if (v.diluent) {
    write(w, *v.diluent);
  } else {
    w.null();
  }
  field(w, "diluentTank", v.diluentTank);
  field(w, "metabolicRate", v.metabolicRate);
  field(w, "o2Tank", v.o2Tank);
  field(w, "setpoint", v.setpoint);
  w.endObject();
}

void write(Writer& w, const BailoutConfig& v) {
  w.beginObject();
  field(w, "bailoutTanks", v.bailoutTanks);
  field(w, "enabled", v.enabled);
  field(w, "stressFactor", v.stressFactor);
  w.endObject();
}

void write(Writer& w, const DivePlanInput& v) {
  w.beginObject();
  optionalField(w, "bailoutConfig", v.bailoutConfig);
  field(w, "bottomTime", v.bottomTime);
  optionalField(w, "ccrConfig", v.ccrConfig);
  field(w, "circuitType", v.circuitType);
  field(w, "diverProfile", v.diverProfile);
  field(w, "environment", v.environment);
  field(w, "levels", v.levels);
  field(w, "maxDepth", v.maxDepth);
  optionalField(w, "previousDiveNuclei", v.previousDiveNuclei);
  optionalField(w, "previousDiveTissues", v.previousDiveTissues);
  field(w, "skipDescent", v.skipDescent);
  field(w, "surfaceIntervalMinutes", v.surfaceIntervalMinutes);
  field(w, "tanks", v.tanks);
  w.endObject();
}

void write(Writer& w, const MessageFill& v);

void write(Writer& w, const MessageValue& v) {
  if (v.number) {
    w.value(*v.number);
  } else if (!v.lines.empty()) {
    write(w, v.lines);
  } else {
    w.value(v.text);
  }
}

void write(Writer& w, const MessageFill& v) {
  std::vector<const MessageValue*> values;
  values.reserve(v.values.size());
  for (const MessageValue& value : v.values) values.push_back(&value);
  std::stable_sort(values.begin(), values.end(), [](const MessageValue* a, const MessageValue* b) { return a->name < b->name; });
  w.beginObject();
  field(w, "form", v.form);
  w.key("values");
  w.beginObject();
  for (const MessageValue* value : values) field(w, value->name, *value);
  w.endObject();
  w.endObject();
}

void write(Writer& w, const PlanWarning& v) {
  w.beginObject();
  field(w, "code", v.code);
  if (!v.details.empty()) field(w, "details", v.details);
  if (!v.fill.form.empty()) field(w, "fill", v.fill);
  field(w, "message", v.message);
  field(w, "type", v.type);
  w.endObject();
}

void write(Writer& w, const PlanSegment& v) {
  w.beginObject();
  field(w, "avgDepth", v.avgDepth);
  field(w, "endDepth", v.endDepth);
  field(w, "endTime", v.endTime);
  optionalField(w, "equivalentO2", v.equivalentO2);
  field(w, "gasConsumed", v.gasConsumed);
  field(w, "gasId", v.gasId);
  field(w, "gasName", v.gasName);
  field(w, "ppo2", v.ppo2);
  optionalField(w, "setpoint", v.setpoint);
  field(w, "startDepth", v.startDepth);
  field(w, "startTime", v.startTime);
  field(w, "type", v.type);
  w.endObject();
}

void write(Writer& w, const DecoStop& v) {
  w.beginObject();
  field(w, "depth", v.depth);
  field(w, "duration", v.duration);
  field(w, "gasId", v.gasId);
  field(w, "gasName", v.gasName);
  field(w, "gf", v.gf);
  field(w, "runTime", v.runTime);
  w.endObject();
}

void write(Writer& w, const GasSwitch& v) {
  w.beginObject();
  field(w, "depth", v.depth);
  field(w, "fromGasId", v.fromGasId);
  field(w, "fromGasName", v.fromGasName);
  field(w, "time", v.time);
  field(w, "toGasId", v.toGasId);
  field(w, "toGasName", v.toGasName);
  w.endObject();
}

void write(Writer& w, const ProfilePoint& v) {
  w.beginObject();
  field(w, "ceilingDepth", v.ceilingDepth);
  field(w, "depth", v.depth);
  optionalField(w, "equivalentO2", v.equivalentO2);
  field(w, "gasId", v.gasId);
  field(w, "gfAtDepth", v.gfAtDepth);
  field(w, "phase", v.phase);
  field(w, "ppo2", v.ppo2);
  optionalField(w, "setpoint", v.setpoint);
  field(w, "time", v.time);
  field(w, "tissueLoadings", v.tissueLoadings);
  w.endObject();
}

// Profile points in packed form: the text keeps where they start in the
// number list, how many there are, and their gas ids and phases once each;
// every point is kPackedPointSize numbers in the list (see writePacked).
void write(Writer& w, const std::vector<ProfilePoint>& points) {
  std::vector<double>* numbers = w.numbers();
  if (numbers == nullptr) {
    w.beginArray();
    for (const ProfilePoint& point : points) write(w, point);
    w.endArray();
    return;
  }
  std::vector<std::string_view> gasIds, phases;
  const auto indexOf = [](std::vector<std::string_view>& names, std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return static_cast<double>(i);
    names.push_back(name);
    return static_cast<double>(names.size() - 1);
  };
  const std::size_t at = numbers->size();
  numbers->reserve(at + points.size() * kPackedPointSize);
  for (const ProfilePoint& point : points) {
    const double gas = indexOf(gasIds, point.gasId);
    const double phase = indexOf(phases, point.phase);
    const double present = (point.equivalentO2 ? 1.0 : 0.0) + (point.setpoint ? 2.0 : 0.0);
    numbers->insert(numbers->end(), {gas, phase, present, point.ceilingDepth, point.depth,
                                     point.equivalentO2.value_or(0.0), point.gfAtDepth, point.ppo2,
                                     point.setpoint.value_or(0.0), point.time});
    numbers->insert(numbers->end(), point.tissueLoadings.begin(), point.tissueLoadings.end());
  }
  w.beginObject();
  field(w, "count", static_cast<int>(points.size()));
  w.key("gasIds");
  w.beginArray();
  for (std::string_view id : gasIds) w.value(id);
  w.endArray();
  field(w, "packedAt", static_cast<int>(at));
  w.key("phases");
  w.beginArray();
  for (std::string_view phase : phases) w.value(phase);
  w.endArray();
  field(w, "pointSize", static_cast<int>(kPackedPointSize));
  w.endObject();
}

void write(Writer& w, const TankConsumption& v) {
  w.beginObject();
  field(w, "gasAvailable", v.gasAvailable);
  field(w, "gasName", v.gasName);
  field(w, "gasUsed", v.gasUsed);
  field(w, "isAdequate", v.isAdequate);
  field(w, "percentUsed", v.percentUsed);
  field(w, "remaining", v.remaining);
  field(w, "reserveGas", v.reserveGas);
  field(w, "tankId", v.tankId);
  field(w, "tankName", v.tankName);
  w.endObject();
}

void write(Writer& w, const EmergencySegment& v) {
  w.beginObject();
  field(w, "duration", v.duration);
  field(w, "fromDepth", v.fromDepth);
  field(w, "gasConsumed", v.gasConsumed);
  field(w, "gasId", v.gasId);
  field(w, "gasName", v.gasName);
  field(w, "toDepth", v.toDepth);
  field(w, "type", v.type);
  w.endObject();
}

void write(Writer& w, const EmergencyTankStatus& v) {
  w.beginObject();
  field(w, "available", v.available);
  field(w, "emergencyUsage", v.emergencyUsage);
  field(w, "gasName", v.gasName);
  field(w, "isAdequate", v.isAdequate);
  field(w, "margin", v.margin);
  field(w, "normalUsage", v.normalUsage);
  field(w, "remaining", v.remaining);
  field(w, "status", v.status);
  field(w, "tankId", v.tankId);
  field(w, "tankName", v.tankName);
  field(w, "totalNeeded", v.totalNeeded);
  w.endObject();
}

void write(Writer& w, const EmergencyAnalysis& v) {
  w.beginObject();
  field(w, "emergencyAscentTime", v.emergencyAscentTime);
  field(w, "isAdequate", v.isAdequate);
  field(w, "isEnabled", v.isEnabled);
  field(w, "segments", v.segments);
  field(w, "stressFactor", v.stressFactor);
  field(w, "tankStatus", v.tankStatus);
  field(w, "totalGasNeeded", v.totalGasNeeded);
  field(w, "turnPressure", v.turnPressure);
  field(w, "turnPressureShortfall", v.turnPressureShortfall);
  w.endObject();
}

void write(Writer& w, const CcrMetrics& v) {
  w.beginObject();
  field(w, "diluentName", v.diluentName);
  field(w, "equivalentO2AtMaxDepth", v.equivalentO2AtMaxDepth);
  field(w, "highSetpoint", v.highSetpoint);
  field(w, "lowSetpoint", v.lowSetpoint);
  w.endObject();
}

void write(Writer& w, const BailoutGasRequirement& v) {
  w.beginObject();
  field(w, "gasName", v.gasName);
  field(w, "isAdequate", v.isAdequate);
  field(w, "litersAvailable", v.litersAvailable);
  field(w, "litersNeeded", v.litersNeeded);
  field(w, "tankId", v.tankId);
  field(w, "tankName", v.tankName);
  w.endObject();
}

void write(Writer& w, const BailoutResult& v);

void write(Writer& w, const DivePlanResult& v) {
  w.beginObject();
  field(w, "avgDepth", v.avgDepth);
  if (!v.bailoutResult.empty()) field(w, "bailoutResult", v.bailoutResult.front());
  optionalField(w, "ccrMetrics", v.ccrMetrics);
  optionalField(w, "circuitType", v.circuitType);
  field(w, "cnsOxygenPercent", v.cnsOxygenPercent);
  field(w, "decoStops", v.decoStops);
  optionalField(w, "emergencyAnalysis", v.emergencyAnalysis);
  field(w, "errors", v.errors);
  optionalField(w, "finalNucleiState", v.finalNucleiState);
  optionalField(w, "finalTissueState", v.finalTissueState);
  field(w, "gasSwitches", v.gasSwitches);
  field(w, "isValid", v.isValid);
  field(w, "maxBottomPpo2", v.maxBottomPpo2);
  field(w, "maxDecoPpo2", v.maxDecoPpo2);
  field(w, "maxDepth", v.maxDepth);
  field(w, "maxEnd", v.maxEnd);
  field(w, "maxGasDensity", v.maxGasDensity);
  field(w, "maxPpo2", v.maxPpo2);
  optionalField(w, "nucleiStateAtMaxDepth", v.nucleiStateAtMaxDepth);
  field(w, "otuUnits", v.otuUnits);
  field(w, "peakBottomPpo2", v.peakBottomPpo2);
  field(w, "peakDecoPpo2", v.peakDecoPpo2);
  field(w, "peakPpo2", v.peakPpo2);
  field(w, "profilePoints", v.profilePoints);
  field(w, "segments", v.segments);
  field(w, "tankConsumption", v.tankConsumption);
  optionalField(w, "tissueStateAtMaxDepth", v.tissueStateAtMaxDepth);
  field(w, "totalBottomTime", v.totalBottomTime);
  field(w, "totalDecoTime", v.totalDecoTime);
  field(w, "totalGasUsed", v.totalGasUsed);
  field(w, "totalRuntime", v.totalRuntime);
  field(w, "warnings", v.warnings);
  w.endObject();
}

void write(Writer& w, const BailoutResult& v) {
  w.beginObject();
  field(w, "gasRequirements", v.gasRequirements);
  field(w, "isAdequate", v.isAdequate);
  field(w, "ocPlanResult", v.ocPlanResult);
  field(w, "totalBailoutDecoTime", v.totalBailoutDecoTime);
  field(w, "totalBailoutRuntime", v.totalBailoutRuntime);
  field(w, "warnings", v.warnings);
  w.endObject();
}

void write(Writer& w, const ContingencyCylinder& v) {
  w.beginObject();
  field(w, "gasName", v.gasName);
  field(w, "isEnough", v.isEnough);
  field(w, "litresAvailable", v.litresAvailable);
  field(w, "litresNeeded", v.litresNeeded);
  field(w, "tankId", v.tankId);
  field(w, "tankName", v.tankName);
  w.endObject();
}

void write(Writer& w, const BailoutPoint& v) {
  w.beginObject();
  field(w, "depth", v.depth);
  field(w, "levelIndex", v.levelIndex);
  field(w, "runTime", v.runTime);
  field(w, "where", v.where);
  w.endObject();
}

void write(Writer& w, const ContingencyDifference& v) {
  w.beginObject();
  field(w, "cnsOxygenPercent", v.cnsOxygenPercent);
  field(w, "otuUnits", v.otuUnits);
  field(w, "peakPpo2", v.peakPpo2);
  field(w, "totalDecoTime", v.totalDecoTime);
  field(w, "totalGasUsed", v.totalGasUsed);
  field(w, "totalRuntime", v.totalRuntime);
  w.endObject();
}

void write(Writer& w, const ContingencyVariant& v) {
  w.beginObject();
  optionalField(w, "bailoutPoint", v.bailoutPoint);
  field(w, "cnsOxygenPercent", v.cnsOxygenPercent);
  field(w, "cylinders", v.cylinders);
  field(w, "decoStops", v.decoStops);
  field(w, "difference", v.difference);
  field(w, "errors", v.errors);
  field(w, "extraDepth", v.extraDepth);
  field(w, "extraTime", v.extraTime);
  field(w, "gasSwitches", v.gasSwitches);
  field(w, "isDiveable", v.isDiveable);
  field(w, "isValid", v.isValid);
  field(w, "kind", v.kind);
  field(w, "lostGasId", v.lostGasId);
  field(w, "lostGasName", v.lostGasName);
  field(w, "lostTankId", v.lostTankId);
  field(w, "otuUnits", v.otuUnits);
  field(w, "peakPpo2", v.peakPpo2);
  field(w, "segments", v.segments);
  field(w, "totalDecoTime", v.totalDecoTime);
  field(w, "totalGasUsed", v.totalGasUsed);
  field(w, "totalRuntime", v.totalRuntime);
  w.endObject();
}

void write(Writer& w, const ContingencySummary& v) {
  w.beginObject();
  field(w, "cnsOxygenPercent", v.cnsOxygenPercent);
  field(w, "cylinders", v.cylinders);
  field(w, "decoStops", v.decoStops);
  field(w, "isValid", v.isValid);
  field(w, "otuUnits", v.otuUnits);
  field(w, "peakPpo2", v.peakPpo2);
  field(w, "totalDecoTime", v.totalDecoTime);
  field(w, "totalGasUsed", v.totalGasUsed);
  field(w, "totalRuntime", v.totalRuntime);
  w.endObject();
}

void write(Writer& w, const ContingencyResult& v) {
  w.beginObject();
  field(w, "base", v.base);
  field(w, "variants", v.variants);
  w.endObject();
}

void write(Writer& w, const CompartmentLoad& v) {
  w.beginObject();
  field(w, "he", v.he);
  field(w, "limit", v.limit);
  field(w, "mValue", v.mValue);
  field(w, "n2", v.n2);
  field(w, "percentOfLimit", v.percentOfLimit);
  field(w, "trend", v.trend);
  w.endObject();
}

void write(Writer& w, const TissueDetailPoint& v) {
  w.beginObject();
  field(w, "ambientPressure", v.ambientPressure);
  w.key("compartments");
  w.beginArray();
  for (const CompartmentLoad& load : v.compartments) write(w, load);
  w.endArray();
  field(w, "depth", v.depth);
  field(w, "gf", v.gf);
  field(w, "leadingCompartment", v.leadingCompartment);
  field(w, "time", v.time);
  w.endObject();
}

// The points as text, or packed (see writePacked in json.hpp).
void writeTissuePoints(Writer& w, const std::vector<TissueDetailPoint>& points) {
  std::vector<double>* numbers = w.numbers();
  if (numbers == nullptr) {
    w.beginArray();
    for (const TissueDetailPoint& point : points) write(w, point);
    w.endArray();
    return;
  }
  const std::size_t at = numbers->size();
  numbers->reserve(at + points.size() * kPackedTissuePointSize);
  for (const TissueDetailPoint& point : points) {
    numbers->insert(numbers->end(), {point.ambientPressure, point.depth, point.gf,
                                     static_cast<double>(point.leadingCompartment), point.time});
    for (const CompartmentLoad& load : point.compartments) {
      numbers->insert(numbers->end(), {load.he, load.limit, load.mValue, load.n2, load.percentOfLimit,
                                       static_cast<double>(load.trend)});
    }
  }
  w.beginObject();
  field(w, "count", static_cast<int>(points.size()));
  field(w, "packedAt", static_cast<int>(at));
  field(w, "pointSize", static_cast<int>(kPackedTissuePointSize));
  w.endObject();
}

void write(Writer& w, const TissueDetailResult& v) {
  w.beginObject();
  field(w, "errors", v.errors);
  field(w, "isValid", v.isValid);
  field(w, "limitKind", v.limitKind);
  w.key("points");
  writeTissuePoints(w, v.points);
  field(w, "sampleMinutes", v.sampleMinutes);
  w.endObject();
}

template <class T>
void write(Writer& w, const std::vector<T>& values) {
  w.beginArray();
  for (const auto& value : values) write(w, value);
  w.endArray();
}

// Room for a plan's text: its profile points are most of it.
std::size_t expectedSize(const DivePlanResult& v) {
  std::size_t points = v.profilePoints.size();
  for (const auto& bailout : v.bailoutResult) points += bailout.ocPlanResult.profilePoints.size();
  return 4096 + 720 * points;
}

}  // namespace

Json numberToJson(double value) {
  if (std::isnan(value)) return nullptr;
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return value;
}


std::string writeJson(const DivePlanResult& value) { return writeText(value, expectedSize(value)); }
std::string writeJson(const BailoutResult& value) {
  return writeText(value, 4096 + 720 * value.ocPlanResult.profilePoints.size());
}

std::string writeJson(const ContingencyResult& value) {
  return writeText(value, 4096 + 2048 * value.variants.size());
}

namespace {
template <class T>
PackedText packedText(const T& value) {
  PackedText packed;
  Writer w(4096, &packed.numbers);
  write(w, value);
  packed.text = w.take();
  return packed;
}
}  // namespace

PackedText writePacked(const DivePlanResult& value) { return packedText(value); }
PackedText writePacked(const BailoutResult& value) { return packedText(value); }
PackedText writePacked(const TissueDetailResult& value) { return packedText(value); }
std::string writeJson(const TissueDetailResult& value) {
  return writeText(value, 4096 + 2400 * value.points.size());
}

Json toJson(const Environment& v) { return documentOf(v); }
Json toJson(const GasMix& v) { return documentOf(v); }
Json toJson(const TissueState& v) { return documentOf(v); }
Json toJson(const DiverProfile& v) { return documentOf(v); }
Json toJson(const DiveLevel& v) { return documentOf(v); }
Json toJson(const Tank& v) { return documentOf(v); }
Json toJson(const SetpointConfig& v) { return documentOf(v); }
Json toJson(const CcrConfig& v) { return documentOf(v); }
Json toJson(const BailoutConfig& v) { return documentOf(v); }
Json toJson(const DivePlanInput& v) { return documentOf(v); }
Json toJson(const PlanWarning& v) { return documentOf(v); }
Json toJson(const MessageFill& v) { return documentOf(v); }
Json toJson(const PlanSegment& v) { return documentOf(v); }
Json toJson(const DecoStop& v) { return documentOf(v); }
Json toJson(const GasSwitch& v) { return documentOf(v); }
Json toJson(const ProfilePoint& v) { return documentOf(v); }
Json toJson(const TankConsumption& v) { return documentOf(v); }
Json toJson(const EmergencySegment& v) { return documentOf(v); }
Json toJson(const EmergencyTankStatus& v) { return documentOf(v); }
Json toJson(const EmergencyAnalysis& v) { return documentOf(v); }
Json toJson(const CcrMetrics& v) { return documentOf(v); }
Json toJson(const BailoutGasRequirement& v) { return documentOf(v); }
Json toJson(const DivePlanResult& v) { return documentOf(v); }
Json toJson(const BailoutResult& v) { return documentOf(v); }
Json toJson(const ContingencyCylinder& v) { return documentOf(v); }
Json toJson(const BailoutPoint& v) { return documentOf(v); }
Json toJson(const ContingencyDifference& v) { return documentOf(v); }
Json toJson(const ContingencyVariant& v) { return documentOf(v); }
Json toJson(const ContingencySummary& v) { return documentOf(v); }
Json toJson(const ContingencyResult& v) { return documentOf(v); }

}  // namespace halvora
