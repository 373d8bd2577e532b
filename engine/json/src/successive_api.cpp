/*
 * Converts repeated-dive inputs and results between JSON and typed values, and offers the
 * calculations on them as api functions. The fromJson overloads nest: the overload for the whole
 * input reads lists of dives and intervals, then the diver profile and environment, extending the
 * path so that an error names the field it came from. The toJson overloads do the reverse for
 * results. The api functions read their arguments into locals, several of them through one shared
 * reader, then call the calculation of the same name in halvora.
 */
#include "halvora/successive_api.hpp"

#include <string>
#include <utility>

#include "halvora/tissues.hpp"
#include "api_arguments.hpp"

namespace halvora {
namespace {

using Error = std::optional<JsonError>;

using api::readOpenNumber;

// An empty optional becomes an explicit null, so the key stays in the output and a reader can tell
// an open value from 0.
Json openNumber(const std::optional<double>& value) { return value ? numberToJson(*value) : Json(nullptr); }

}  // namespace

std::optional<JsonError> fromJson(const Json& j, std::string_view path, SuccessiveDiveInput& out) {
  if (auto error = expectObject(j, path)) return error;
  // A null that gets past expectObject leaves out exactly as the caller passed it, so the defaults
  // stand.
  if (j.is_null()) return std::nullopt;
  if (auto error = readField(j, path, "id", out.id)) return error;
  if (auto error = readOpenNumber(j, path, "depth", out.depth)) return error;
  if (auto error = readOpenNumber(j, path, "duration", out.duration)) return error;
  const auto gas = j.find("gas");
  // Both checks are needed: find gives end() for an absent key, which must not be dereferenced,
  // and a null counts as not given. Either way out.gas keeps its value.
  if (gas != j.end() && !gas->is_null()) {
    // With path naming the dive, fieldPath adds the gas key, so a bad value deep in the mix is
    // reported with its full place in the input.
    if (auto error = fromJson(*gas, fieldPath(path, "gas"), out.gas)) return error;
  }
  return std::nullopt;
}

std::optional<JsonError> fromJson(const Json& j, std::string_view path, SurfaceIntervalInput& out) {
  if (auto error = expectObject(j, path)) return error;
  if (j.is_null()) return std::nullopt;
  if (auto error = readField(j, path, "id", out.id)) return error;
  // Minutes go through readOpenNumber like a dive's depth and duration, because an interval may be
  // left open for the calculation to deal with.
  return readOpenNumber(j, path, "minutes", out.minutes);
}

// Reads dives before intervals, then the two optional records, and returns the first error met.
// Parts read before the error stay in out, so a caller should not use out after a failure.
std::optional<JsonError> fromJson(const Json& j, std::string_view path, SuccessiveDivesInput& out) {
  if (auto error = expectObject(j, path)) return error;
  if (j.is_null()) return std::nullopt;
  if (auto error = readList(j, path, "dives", out.dives)) return error;
  if (auto error = readList(j, path, "intervals", out.intervals)) return error;
  const auto profile = j.find("diverProfile");
  if (profile != j.end() && !profile->is_null()) {
    if (auto error = fromJson(*profile, fieldPath(path, "diverProfile"), out.diverProfile)) return error;
  }
  const auto environment = j.find("environment");
  if (environment != j.end() && !environment->is_null()) {
    if (auto error = fromJson(*environment, fieldPath(path, "environment"), out.environment)) return error;
  }
  return std::nullopt;
}

Json toJson(const SuccessiveDive& v) {
  return {{"diveNumber", v.diveNumber},
          {"depth", numberToJson(v.depth)},
          {"duration", numberToJson(v.duration)},
          {"gasName", v.gasName},
          {"ndlAvailable", numberToJson(v.ndlAvailable)},
          {"ndlUsed", numberToJson(v.ndlUsed)},
          {"ndlUsedPercent", openNumber(v.ndlUsedPercent)},
          {"isNoDeco", v.isNoDeco},
          {"tissuesAfter", toJson(v.tissuesAfter)}};
}

// The current value may be open and then becomes null, while the raw and suggested values are
// plain numbers and are passed through numberToJson.
Json toJson(const DiveSuggestion& v) {
  return {{"type", v.type},
          {"index", v.index},
          {"currentValue", openNumber(v.currentValue)},
          {"rawValue", numberToJson(v.rawValue)},
          {"suggestedValue", numberToJson(v.suggestedValue)}};
}

Json toJson(const SuccessiveDivesResult& v) {
  Json intervals = Json::array();
  // Converted one at a time so that each interval passes through numberToJson like the other
  // numbers here, instead of being copied straight into the list.
  for (double minutes : v.intervals) intervals.push_back(numberToJson(minutes));
  Json result = {{"mode", v.mode},
                 {"isFeasible", v.isFeasible},
                 {"dives", toJson(v.dives)},
                 {"intervals", intervals},
                 {"errors", v.errors},
                 {"warnings", v.warnings},
                 {"gfHighUsed", numberToJson(v.gfHighUsed)}};
  // The fills go in lists of their own beside errors and warnings, in the order they have in the
  // result. The lists are created as arrays first, so having no fills gives [] and not null.
  Json errorFills = Json::array();
  for (const MessageFill& fill : v.errorFills) errorFills.push_back(toJson(fill));
  Json warningFills = Json::array();
  for (const MessageFill& fill : v.warningFills) warningFills.push_back(toJson(fill));
  result["errorFills"] = std::move(errorFills);
  result["warningFills"] = std::move(warningFills);
  // Unlike an open number, missing suggestions leave the key out altogether. An optional that
  // holds an empty list still writes the key.
  if (v.suggestions) result["suggestions"] = toJson(*v.suggestions);
  return result;
}

namespace api {
namespace {

// The arguments every helper shares: the diver's settings, the environment and
// the tissue state (a rested diver when none is given).
struct Common {
  DiverProfile profile;
  Environment environment;
  TissueState state;
};

// The order matters: initialTissues works from the environment, so that must be read before the
// starting state is made, and the state argument must be read last or it would be overwritten.
// stateRequired chooses whether the state is read as a required or an optional record.
Error readCommon(const Json& a, Common& out, bool stateRequired) {
  if (auto error = optionalRecord(a, "diverProfile", out.profile)) return error;
  if (auto error = optionalRecord(a, "environment", out.environment)) return error;
  out.state = initialTissues(out.environment);
  return stateRequired ? requiredRecord(a, "state", out.state) : optionalRecord(a, "state", out.state);
}

}  // namespace

ApiOutcome analyzeSuccessiveDives(const Json& a) {
  SuccessiveDivesInput input;
  HALVORA_TRY(fromJson(a, "", input));
  return ok(toJson(halvora::analyzeSuccessiveDives(input.dives, input.intervals, input.diverProfile,
                                                   input.environment)));
}

ApiOutcome diveMode(const Json& a) {
  SuccessiveDiveInput dive;
  // Stays empty, not 0, when the interval is open, so diveMode can tell an open interval from an
  // immediate repeat.
  std::optional<double> interval;
  bool first = false;
  HALVORA_TRY(requiredRecord(a, "dive", dive));
  HALVORA_TRY(readOpenNumber(a, "", "interval", interval));
  HALVORA_TRY(readField(a, "", "firstDive", first));
  return ok(halvora::diveMode(dive, interval, first));
}

ApiOutcome simulateDive(const Json& a) {
  Common c;
  GasMix gas;
  double depth = 0, duration = 0;
  // False makes the state optional, so without one the dive starts from the tissues readCommon
  // derived from the environment.
  HALVORA_TRY(readCommon(a, c, false));
  HALVORA_TRY(required(a, "depth", depth));
  HALVORA_TRY(required(a, "duration", duration));
  HALVORA_TRY(requiredRecord(a, "gas", gas));
  return ok(toJson(halvora::simulateDive(c.state, depth, duration, gas, c.profile, c.environment)));
}

ApiOutcome ndlAfterDescent(const Json& a) {
  Common c;
  GasMix gas;
  double depth = 0;
  HALVORA_TRY(readCommon(a, c, false));
  HALVORA_TRY(required(a, "depth", depth));
  HALVORA_TRY(requiredRecord(a, "gas", gas));
  return ok(numberToJson(halvora::ndlAfterDescent(c.state, depth, gas, c.profile, c.environment)));
}

// Reads the profile by itself instead of using readCommon, since neither an environment nor a
// tissue state enters this calculation.
ApiOutcome effectiveBottomTime(const Json& a) {
  DiverProfile profile;
  double duration = 0, depth = 0;
  HALVORA_TRY(optionalRecord(a, "diverProfile", profile));
  HALVORA_TRY(required(a, "duration", duration));
  HALVORA_TRY(required(a, "depth", depth));
  // Duration comes before depth here, the reverse of simulateDive; both are doubles, so a swap
  // would still compile.
  return ok(numberToJson(halvora::effectiveBottomTime(duration, depth, profile)));
}

ApiOutcome minimumSurfaceInterval(const Json& a) {
  Common c;
  GasMix gas;
  double depth = 0, duration = 0;
  // True makes the state a required record, as in the two maximum functions below: all three start
  // from a state the caller supplies.
  HALVORA_TRY(readCommon(a, c, true));
  HALVORA_TRY(required(a, "depth", depth));
  HALVORA_TRY(required(a, "duration", duration));
  HALVORA_TRY(requiredRecord(a, "gas", gas));
  return ok(numberToJson(halvora::minimumSurfaceInterval(c.state, depth, duration, gas, c.profile, c.environment)));
}

// Mirrors maximumNoDecoTime: this one is given the duration and answers with a depth, the other is
// given the depth and answers with a time. Both take the interval directly after the state.
ApiOutcome maximumNoDecoDepth(const Json& a) {
  Common c;
  GasMix gas;
  double interval = 0, duration = 0;
  HALVORA_TRY(readCommon(a, c, true));
  HALVORA_TRY(required(a, "interval", interval));
  HALVORA_TRY(required(a, "duration", duration));
  HALVORA_TRY(requiredRecord(a, "gas", gas));
  return ok(numberToJson(halvora::maximumNoDecoDepth(c.state, interval, duration, gas, c.profile, c.environment)));
}

ApiOutcome maximumNoDecoTime(const Json& a) {
  Common c;
  GasMix gas;
  double interval = 0, depth = 0;
  HALVORA_TRY(readCommon(a, c, true));
  HALVORA_TRY(required(a, "interval", interval));
  HALVORA_TRY(required(a, "depth", depth));
  HALVORA_TRY(requiredRecord(a, "gas", gas));
  return ok(numberToJson(halvora::maximumNoDecoTime(c.state, interval, depth, gas, c.profile, c.environment)));
}


}  // namespace api
}  // namespace halvora
