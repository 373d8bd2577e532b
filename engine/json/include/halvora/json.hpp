// JSON form of the engine's records (nlohmann::json), camelCase field names as
// in the records.
//
// Reading (fromJson):
// - A missing field, or a field set to null, takes the record's default (the
//   member initialisers in types.hpp; optional records stay empty). Exception:
//   "diluent": null inside ccrConfig means "no diluent", while a missing
//   "diluent" keeps the default air diluent.
// - A field of the wrong type, a non-finite number or a number out of range for
//   an integer field gives a JsonError naming the field by its path, such as
//   "tanks[1].gas.o2"; `out` is then partly filled and must not be used.
// - Unknown fields are ignored.
// - Nothing throws: documents are parsed with exceptions off.
//
// Writing (toJson):
// - Every field is written. Optional records and rebreather-only fields are
//   written only when present; `details` of a PlanWarning only when not empty,
//   its `fill` only when it names a form (a record read from an older document
//   is written back as it came).
// - Numbers that are not finite are written as the strings "Infinity" and
//   "-Infinity" (for example an unlimited no-decompression limit); NaN as null.
//   Readers of number fields accept those two strings back.
// - Text that is not valid UTF-8 is written with U+FFFD replacements.
// - Members come in byte order of their names (as dumpJson writes a document).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "halvora/tissue_detail.hpp"
#include "halvora/types.hpp"

namespace halvora {

using Json = nlohmann::json;

// A reading failure: an English message and the path of the offending field
// ("" for the document itself).
struct JsonError {
  std::string message;
  std::string field;
};

// Arrays and objects nested deeper than this are refused; the engine's
// documents need fewer than ten levels.
inline constexpr int kMaxJsonDepth = 64;

// Parses a document; a malformed document, or one nested deeper than
// kMaxJsonDepth, gives an error with an empty field.
std::optional<JsonError> parseJson(std::string_view text, Json& out);

// Serialises with invalid UTF-8 replaced (never aborts). indent < 0: compact.
std::string dumpJson(const Json& value, int indent = -1);

// Readers. `path` names `j` in error messages ("" for the document root).
std::optional<JsonError> fromJson(const Json& j, std::string_view path, Environment& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, GasMix& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, TissueState& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, NucleiState& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, DiverProfile& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, DiveLevel& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, Tank& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, SetpointConfig& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, CcrConfig& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, BailoutConfig& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, DivePlanInput& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, MessageFill& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, PlanWarning& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, PlanSegment& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, DecoStop& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, GasSwitch& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, ProfilePoint& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, TankConsumption& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, EmergencySegment& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, EmergencyTankStatus& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, EmergencyAnalysis& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, CcrMetrics& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, BailoutGasRequirement& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, DivePlanResult& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, BailoutResult& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, ContingencyCylinder& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, BailoutPoint& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, ContingencyDifference& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, ContingencyVariant& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, ContingencySummary& out);
std::optional<JsonError> fromJson(const Json& j, std::string_view path, ContingencyResult& out);

// Field helpers for readers of other records: read member `key` of object `j`
// into `out` when present and not null (else leave `out` untouched).
std::optional<JsonError> readField(const Json& j, std::string_view path, std::string_view key, double& out);
std::optional<JsonError> readField(const Json& j, std::string_view path, std::string_view key, int& out);
std::optional<JsonError> readField(const Json& j, std::string_view path, std::string_view key, bool& out);
std::optional<JsonError> readField(const Json& j, std::string_view path, std::string_view key, std::string& out);
// `j` must be an object (null is accepted as empty); error names `path`.
std::optional<JsonError> expectObject(const Json& j, std::string_view path);
// "path.key" or "key" at the root; "path[index]".
std::string fieldPath(std::string_view path, std::string_view key);
std::string indexPath(std::string_view path, std::size_t index);

// Reads a list of records: missing or null gives an empty list.
template <class T>
std::optional<JsonError> readList(const Json& j, std::string_view path, std::string_view key, std::vector<T>& out) {
  auto it = j.find(std::string(key));
  if (it == j.end() || it->is_null()) return std::nullopt;
  const std::string listPath = fieldPath(path, key);
  if (!it->is_array()) return JsonError{"Field " + listPath + " must be a list", listPath};
  out.clear();
  out.reserve(it->size());
  for (std::size_t i = 0; i < it->size(); ++i) {
    T item{};
    if (auto error = fromJson((*it)[i], indexPath(listPath, i), item)) return error;
    out.push_back(std::move(item));
  }
  return std::nullopt;
}

// Reads an optional record: missing or null leaves `out` empty.
template <class T>
std::optional<JsonError> readOptional(const Json& j, std::string_view path, std::string_view key, std::optional<T>& out) {
  auto it = j.find(std::string(key));
  if (it == j.end() || it->is_null()) {
    out.reset();
    return std::nullopt;
  }
  T value{};
  if (auto error = fromJson(*it, fieldPath(path, key), value)) return error;
  out = std::move(value);
  return std::nullopt;
}

// Writers. writeJson gives compact text straight from the record, the same
// text as dumpJson(toJson(value)) without building the document; the
// interface's plan calls use it.
std::string writeJson(const DivePlanResult& value);
std::string writeJson(const BailoutResult& value);
std::string writeJson(const ContingencyResult& value);
// Text form: {errors, isValid, limitKind, points: [{ambientPressure,
// compartments: [{he, limit, mValue, n2, percentOfLimit, trend}, ...16],
// depth, gf, leadingCompartment, time}], sampleMinutes}.
std::string writeJson(const TissueDetailResult& value);

// The same result with its profile points (most of a plan) as plain numbers
// beside the text, for a caller that reads numbers without parsing them: in
// the text each list of profile points becomes
//   {"count": n, "gasIds": [...], "packedAt": i, "phases": [...], "pointSize": s}
// and point k is the s = kPackedPointSize numbers from numbers[i + k * s]: index into gasIds,
// index into phases, which optional values are present (1 equivalentO2,
// 2 setpoint; absent ones are 0), ceilingDepth, depth, equivalentO2,
// gfAtDepth, ppo2, setpoint, time, then the kCompartments tissue loadings.
// Numbers are the record's own values (non-finite ones included).
inline constexpr std::size_t kPackedPointSize = 10 + static_cast<std::size_t>(kCompartments);
struct PackedText {
  std::string text;
  std::vector<double> numbers;
};
PackedText writePacked(const DivePlanResult& value);
PackedText writePacked(const BailoutResult& value);
// The tissue detail with its points as numbers: "points" becomes
//   {"count": n, "packedAt": i, "pointSize": s}
// and point k is the s = kPackedTissuePointSize numbers from numbers[i + k * s]:
// ambientPressure, depth, gf, leadingCompartment, time, then per compartment
// kPackedCompartmentSize numbers: he, limit, mValue, n2, percentOfLimit, trend.
inline constexpr std::size_t kPackedCompartmentSize = 6;
inline constexpr std::size_t kPackedTissuePointSize =
    5 + kPackedCompartmentSize * static_cast<std::size_t>(kCompartments);
PackedText writePacked(const TissueDetailResult& value);
Json numberToJson(double value);  // non-finite as "Infinity" / "-Infinity" / null
Json toJson(const Environment& value);
Json toJson(const GasMix& value);
Json toJson(const TissueState& value);
Json toJson(const DiverProfile& value);
Json toJson(const DiveLevel& value);
Json toJson(const Tank& value);
Json toJson(const SetpointConfig& value);
Json toJson(const CcrConfig& value);
Json toJson(const BailoutConfig& value);
Json toJson(const DivePlanInput& value);
Json toJson(const PlanWarning& value);
Json toJson(const MessageFill& value);
Json toJson(const PlanSegment& value);
Json toJson(const DecoStop& value);
Json toJson(const GasSwitch& value);
Json toJson(const ProfilePoint& value);
Json toJson(const TankConsumption& value);
Json toJson(const EmergencySegment& value);
Json toJson(const EmergencyTankStatus& value);
Json toJson(const EmergencyAnalysis& value);
Json toJson(const CcrMetrics& value);
Json toJson(const BailoutGasRequirement& value);
Json toJson(const DivePlanResult& value);
Json toJson(const BailoutResult& value);
Json toJson(const ContingencyCylinder& value);
Json toJson(const BailoutPoint& value);
Json toJson(const ContingencyDifference& value);
Json toJson(const ContingencyVariant& value);
Json toJson(const ContingencySummary& value);
Json toJson(const ContingencyResult& value);

template <class T>
Json toJson(const std::vector<T>& values) {
  Json list = Json::array();
  for (const auto& value : values) list.push_back(toJson(value));
  return list;
}

}  // namespace halvora
