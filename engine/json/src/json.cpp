/*
 * Turns JSON text into the engine's records and back. Reading goes from parseJson to a fromJson
 * overload and on to readRecordFields, which walks the field table records::Record<T>::fields and
 * calls itself again for nested records; errors come back as values carrying the path of the
 * field. Writing walks the same table in sorted order and puts text straight into a Writer, and
 * toJson parses that text again. A Writer given a number list packs long point lists into it and
 * leaves only their place in the text. Fields are therefore added in the table, not here, unless
 * their type needs a reader or writer of its own.
 */
#include "halvora/json.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "halvora/physics.hpp"
#include "halvora/records.hpp"

namespace halvora {

namespace {

using Error = std::optional<JsonError>;

// Finds a field that has a value. Missing, null and "not an object at all" give the same nullptr,
// so callers that must tell them apart have to check first. The pointer leads into `j` and lasts
// no longer than it.
const Json* member(const Json& j, std::string_view key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(std::string(key));
  if (it == j.end() || it->is_null()) return nullptr;
  return &*it;
}

// The path goes both into the sentence and into the error's own field, so a caller can point at
// the input without taking the text apart.
JsonError typeError(const std::string& path, const char* expected) {
  return {"Field " + path + " must be " + expected, path};
}

// A number, or one of the strings "Infinity" / "-Infinity" written for
// unbounded figures.
Error readNumber(const Json& value, const std::string& path, double& out, bool allowInfinite) {
  if (value.is_number()) {
    const double number = value.get<double>();
    // A document built in code can hold an infinity or NaN as a number, even though JSON text has
    // no way to write one.
    if (!std::isfinite(number)) return JsonError{"Field " + path + " must be a finite number", path};
    out = number;
    return std::nullopt;
  }
  if (allowInfinite && value.is_string()) {
    // Taken by reference, so the comparison copies no text.
    const std::string& text = value.get_ref<const std::string&>();
    if (text == "Infinity" || text == "-Infinity") {
      out = text == "Infinity" ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
      return std::nullopt;
    }
  }
  return typeError(path, "a number");
}

}  // namespace

// On any failure `out` is left as null, never as a half-read document.
std::optional<JsonError> parseJson(std::string_view text, Json& out) {
  // The parser itself keeps its own stack, but copying, comparing and
  // writing a document recurse once per level: a body of 100,000 nested
  // brackets would exhaust the call stack there. Deeper levels are dropped
  // while parsing and the document refused.
  bool tooDeep = false;
  // `depth` counts the containers already open around the event.
  const auto depthCheck = [&tooDeep](int depth, Json::parse_event_t event, Json&) {
    // Only the opening of a list or object is tested; plain values and closing brackets pass. The
    // outermost bracket arrives with depth 0, so with a limit of 2 the text [[[]]] is caught at
    // its third bracket, which arrives with depth 2.
    const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    if (!opens || depth < kMaxJsonDepth) return true;
    // Returning false drops the container but does not stop the parser, so the flag is what
    // remembers that something was cut.
    tooDeep = true;
    return false;
  };
  // The last argument turns exceptions off: a syntax error then shows as a discarded value, tested
  // below.
  out = Json::parse(text.begin(), text.end(), depthCheck, false);
  // Tested before the syntax check, because a document with its deep levels dropped may otherwise
  // look complete. A text that is both too deep and malformed is reported as too deep.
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
  // With `replace`, invalid UTF-8 in a text becomes the replacement character; the library's
  // default would throw.
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// Names a field for error messages: "gas" and "o2" give "gas.o2", and an empty path gives just
// "o2".
std::string fieldPath(std::string_view path, std::string_view key) {
  if (path.empty()) return std::string(key);
  return std::string(path) + "." + std::string(key);
}

// Names a list element, counted from 0: the third of "tanks" is "tanks[2]".
std::string indexPath(std::string_view path, std::size_t index) {
  return std::string(path) + "[" + std::to_string(index) + "]";
}

// Null passes as well, since a null record reads as all defaults.
std::optional<JsonError> expectObject(const Json& j, std::string_view path) {
  if (j.is_object() || j.is_null()) return std::nullopt;
  const std::string name = path.empty() ? std::string("The document") : "Field " + std::string(path);
  return JsonError{name + " must be an object", std::string(path)};
}

// The readField overloads share one rule: a missing or null field is no error and leaves `out`
// untouched, so the caller must set the default beforehand. Infinity is refused here, also in its
// string form.
std::optional<JsonError> readField(const Json& j, std::string_view path, std::string_view key, double& out) {
  const Json* value = member(j, key);
  if (value == nullptr) return std::nullopt;
  return readNumber(*value, fieldPath(path, key), out, false);
}

std::optional<JsonError> readField(const Json& j, std::string_view path, std::string_view key, int& out) {
  const Json* value = member(j, key);
  if (value == nullptr) return std::nullopt;
  const std::string name = fieldPath(path, key);
  // Read as a double first, so that 5.0 is accepted as 5 while 5.5 is refused.
  double number = 0;
  if (auto error = readNumber(*value, name, number, false)) return error;
  // The range has to be checked before the cast, because converting a double that does not fit an
  // int is undefined behaviour in C++.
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
  // Nothing is converted: 1 or "true" is an error, not a true.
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
//
// One reader for every record: an object (null reads as all defaults), then
// its fields in the order records.hpp lists them; the first field in error
// ends the reading.

namespace {

// Declared ahead because records nest: the readValue for a record calls this, and this calls
// readValue again for the fields.
template <class T>
  requires records::IsRecord<T>
Error readRecordFields(const Json& j, std::string_view path, T& out);

// The readValue overloads take a value that is known to be there, picked by the field's type.
// Unlike in readField, null is an error for plain values: the list [1, null] fails at its second
// number.
Error readValue(const Json& value, const std::string& path, double& out) {
  return readNumber(value, path, out, false);
}

Error readValue(const Json& value, const std::string& path, int& out) {
  double number = 0;
  if (auto error = readNumber(value, path, number, false)) return error;
  // The same whole-number and range rule as in the int overload of readField, checked before the
  // cast for the same reason.
  if (number != std::floor(number) || number < std::numeric_limits<int>::min() ||
      number > std::numeric_limits<int>::max()) {
    return typeError(path, "a whole number");
  }
  out = static_cast<int>(number);
  return std::nullopt;
}

Error readValue(const Json& value, const std::string& path, bool& out) {
  if (!value.is_boolean()) return typeError(path, "true or false");
  out = value.get<bool>();
  return std::nullopt;
}

Error readValue(const Json& value, const std::string& path, std::string& out) {
  if (!value.is_string()) return typeError(path, "a text");
  out = value.get<std::string>();
  return std::nullopt;
}

Error readValue(const Json& value, const std::string& path, std::array<double, kCompartments>& out) {
  // The length must match exactly; a shorter list is not filled up.
  if (!value.is_array() || value.size() != kCompartments) {
    return JsonError{"Field " + path + " must be a list of 16 numbers", path};
  }
  for (std::size_t i = 0; i < kCompartments; ++i) {
    // Numbers go straight into `out`, so after an error at index 3 the first three are already
    // replaced.
    if (auto error = readNumber(value[i], indexPath(path, i), out[i], false)) return error;
  }
  return std::nullopt;
}

template <class T>
  requires records::IsRecord<T>
Error readValue(const Json& value, const std::string& path, T& out) {
  // The value may be null even here, when it is an element of a list: it then gives a record with
  // all defaults.
  return readRecordFields(value, path, out);
}

template <class T>
Error readValue(const Json& value, const std::string& path, std::vector<T>& out) {
  if (!value.is_array()) return JsonError{"Field " + path + " must be a list", path};
  // The list replaces what `out` held, defaults included; it is not added to them.
  out.clear();
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A fresh item per element, so fields left out get the type's defaults and nothing from the
    // element before.
    T item{};
    if (auto error = readValue(value[i], indexPath(path, i), item)) return error;
    out.push_back(std::move(item));
  }
  return std::nullopt;
}

// A placeholder's value: a number (or "Infinity", "-Infinity", or null for
// NaN), a text, or a list of fills.
Error readMessageValue(const Json& value, const std::string& path, MessageValue& out) {
  if (value.is_null()) {
    // The counterpart of Writer::value, which writes NaN as null: the value has to come back as a
    // number and not as "absent".
    out.number = std::numeric_limits<double>::quiet_NaN();
    return std::nullopt;
  }
  // The two infinity strings must be tested before the general text case, or they would be kept as
  // words. This is the one place that lets readNumber accept them.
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
    // A fill is a record that can hold placeholder values itself, so this goes back through
    // readRecordFields, with the index added to the path.
    if (auto error = fromJson(value[i], indexPath(path, i), line)) return error;
    out.lines.push_back(std::move(line));
  }
  return std::nullopt;
}

// The values of a text's placeholders: an object of them by name.
Error readValue(const Json& value, const std::string& path, std::vector<MessageValue>& out) {
  if (!value.is_object()) return typeError(path, "an object");
  for (const auto& [name, item] : value.items()) {
    // The name comes from the object's key; the value starts with no number, no text and no lines,
    // and readMessageValue fills one of the three.
    MessageValue read{name, std::nullopt, "", {}};
    if (auto error = readMessageValue(item, fieldPath(path, name), read)) return error;
    out.push_back(std::move(read));
  }
  return std::nullopt;
}

// A list of records (which may be kept as zero or one).
template <class T>
struct IsRecordList : std::false_type {};
// Matches lists of records only, so the zero-or-one branches in readMember and writeMember are not
// compiled for lists of texts, numbers or placeholder values.
template <records::IsRecord T>
struct IsRecordList<std::vector<T>> : std::true_type {};

// One field of `out` from object `j`, as its presence says.
template <class R, class M>
Error readMember(const Json& j, std::string_view path, const records::Field<R, M>& f, R& out) {
  // The table holds a pointer to the member, so this is the field itself inside `out`, with its
  // default still in it.
  M& target = out.*(f.member);
  if constexpr (records::IsOptional<M>::value) {
    // Nullable: only a field given (null included) changes the default.
    if (f.presence == records::Presence::Nullable && !j.contains(f.name)) return std::nullopt;
    // Past the check above, having no value means "none": a Nullable field was given as null, or
    // another optional field is missing or null. Its default is cleared in both cases.
    const Json* value = member(j, f.name);
    if (value == nullptr) {
      target.reset();
      return std::nullopt;
    }
    // Read into a separate value and moved over on success, so a failed reading leaves the
    // optional as it was.
    typename M::value_type read{};
    if (auto error = readValue(*value, fieldPath(path, f.name), read)) return error;
    target = std::move(read);
    return std::nullopt;
  } else {
    const Json* value = member(j, f.name);
    if constexpr (IsRecordList<M>::value) {
      if (f.presence == records::Presence::ZeroOrOne) {
        // Cleared before the check for a value: a missing field means no record here. In the JSON
        // such a field is a single object, not a list, which is why one item is read and its path
        // has no index.
        target.clear();
        if (value == nullptr) return std::nullopt;
        typename M::value_type item{};
        if (auto error = readValue(*value, fieldPath(path, f.name), item)) return error;
        target.push_back(std::move(item));
        return std::nullopt;
      }
    }
    // An ordinary field that is missing or null keeps its default, which is what lets input leave
    // out most of a record.
    if (value == nullptr) return std::nullopt;
    return readValue(*value, fieldPath(path, f.name), target);
  }
}

// What a record written by hand may leave out and the engine fills in.
template <class T>
void completeRead(const Json&, T&) {}

// A gas may leave out what its mix decides: n2 is the rest of the mix, the
// name and the depth limits are those of a gas the engine makes (MOD at 1.4
// bar, or 1.6 for a gas carried only for decompression), and a gas marked for
// decompression alone is not a bottom gas.
void completeRead(const Json& j, GasMix& out) {
  // The order of these steps counts. For 32 % oxygen without helium n2 becomes 100 - 32 - 0 = 68.
  // A field given as null is treated like a missing one and filled in.
  if (member(j, "n2") == nullptr) out.n2 = 100 - out.o2 - out.he;
  // Must come before the depth limit, which depends on it: a gas with only isDecoGas set becomes
  // no bottom gas here, and so gets 1.6 below.
  if (member(j, "isBottomGas") == nullptr) out.isBottomGas = !out.isDecoGas;
  if (member(j, "name") == nullptr) out.name = formatGasName(out.o2, out.he);
  // A gas marked as both bottom and decompression gas falls under the stricter 1.4.
  if (member(j, "mod") == nullptr) out.mod = maxOperatingDepth(out.o2, out.isDecoGas && !out.isBottomGas ? 1.6 : 1.4);
  // Below 18 % oxygen the gas gets a minimum depth; at exactly 18 it is 0.
  if (member(j, "minDepth") == nullptr) out.minDepth = out.o2 < 18 ? minimumDepth(out.o2) : 0;
}

// An unnamed tank is named as the engine names one; without gasAvailable it
// holds its volume at its start pressure.
void completeRead(const Json& j, Tank& out) {
  // A gas given with the tank was completed when its own record was read, so its name and
  // isBottomGas are already settled here.
  if (member(j, "name") == nullptr) out.name = out.gas.isBottomGas ? "Back Gas" : "Stage " + out.gas.name;
  // For example, a volume of 12 at a start pressure of 200 gives 2400.
  if (member(j, "gasAvailable") == nullptr) out.gasAvailable = out.volume * out.startPressure;
}

// Reads any record through its field table. The completeRead overloads have to stand above this
// template: one placed below would not be found, and the empty general version would quietly be
// used in its place.
template <class T>
  requires records::IsRecord<T>
Error readRecordFields(const Json& j, std::string_view path, T& out) {
  if (auto error = expectObject(j, path)) return error;
  // Returns before completeRead, so a null record has the plain defaults of its type, while an
  // empty object {} also gets the derived fields.
  if (j.is_null()) return std::nullopt;
  Error error;
  // Folds over the fields with &&: each step stores its error and yields true when there is none,
  // so the first error keeps the later fields from being read. The fields before it have already
  // been written to `out`, which should not be used after a failure.
  std::apply([&](const auto&... f) { (void)((error = readMember(j, path, f, out), !error) && ...); },
             records::Record<T>::fields);
  if (error) return error;
  // Runs only after all fields are in, since the derived values are worked out from them.
  completeRead(j, out);
  return std::nullopt;
}

}  // namespace

// The fromJson overloads are the outward side of readRecordFields, one per record type, because
// the template itself is private to this file. A new record needs its table in records.hpp and one
// such overload. `path` is put in front of field names in errors and is empty for the document
// itself.
std::optional<JsonError> fromJson(const Json& j, std::string_view path, Environment& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, GasMix& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, TissueState& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, NucleiState& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, DiverProfile& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, DiveLevel& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, Tank& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, SetpointConfig& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, CcrConfig& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, BailoutConfig& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, DivePlanInput& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, MessageFill& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, PlanWarning& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, PlanSegment& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, DecoStop& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, GasSwitch& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, ProfilePoint& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, TankConsumption& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, EmergencySegment& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, EmergencyTankStatus& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, EmergencyAnalysis& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, CcrMetrics& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, BailoutGasRequirement& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, DivePlanResult& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, BailoutResult& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, ContingencyCylinder& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, BailoutPoint& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, ContingencyDifference& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, ContingencyVariant& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, ContingencySummary& out) {
  return readRecordFields(j, path, out);
}
std::optional<JsonError> fromJson(const Json& j, std::string_view path, ContingencyResult& out) {
  return readRecordFields(j, path, out);
}

// ---------------------------------------------------------------- writers
//
// Each record is written once, as text, straight from its fields (no
// intermediate document: a plan with its profile is tens of kilobytes, and
// building a document first cost ten times the plan itself). Fields are
// written in byte order of their names (records.hpp), numbers are formatted by the JSON
// library's own routine, and text is escaped like the library does, so the
// text equals dumpJson() of the same values: readers of either form see the
// same document. toJson() reads that text back for callers that want a
// document.

namespace {

// Builds JSON text piece by piece and places the commas itself. The caller keeps the order: begin
// and end calls must pair up, and inside an object each key is followed by exactly one value.
// Nothing here checks this; a break of it shows only as malformed text.
class Writer {
 public:
  // With `numbers`, profile points go there instead of into the text (see
  // writePacked).
  explicit Writer(std::size_t expectedSize, std::vector<double>* numbers = nullptr) : numbers_(numbers) {
    // Only saves regrowing; a text longer than expected still fits.
    out_.reserve(expectedSize);
  }

  void beginObject() { open('{'); }
  void endObject() { close('}'); }
  void beginArray() { open('['); }
  void endArray() { close(']'); }

  // The comma belongs before the key, so separate() runs here, and the flag tells the next
  // separate() to leave out the one before the value.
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
      // Writes the shortest digits that read back as the same double, with ".0" on whole ones. The
      // buffer is not ended by a zero byte, so the length comes from the returned pointer.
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
  // Needed for string literals: without it a char pointer would convert to bool and be written as
  // true.
  void value(const char* text) { value(std::string_view(text)); }
  void null() {
    separate();
    out_ += "null";
  }

  // Moves the text out, so the writer is done after this call.
  std::string take() { return std::move(out_); }
  // Null means that point lists are to be written in full.
  std::vector<double>* numbers() const { return numbers_; }

 private:
  void open(char bracket) {
    // Runs before the push, because the comma belongs to the surrounding container and not to the
    // new one.
    separate();
    out_ += bracket;
    first_.push_back(true);
  }
  void close(char bracket) {
    // The surrounding container was already marked as non-empty when this one was opened, so
    // nothing has to be set here.
    first_.pop_back();
    out_ += bracket;
  }
  // A comma before every element but the first; none after a key.
  void separate() {
    // For {"a":1,"b":2}: key a finds the object empty and writes no comma, the value 1 only clears
    // this flag, and key b finds the object no longer empty and writes the comma.
    if (pendingValue_) {
      pendingValue_ = false;
      return;
    }
    // Outside any container there is a single value and nothing to separate.
    if (first_.empty()) return;
    if (!first_.back()) out_ += ',';
    first_.back() = false;
  }
  void appendText(std::string_view text) {
    // Plain printable ASCII needs no escaping; anything else is escaped (and
    // invalid UTF-8 replaced) by the library itself.
    bool plain = true;
    // Compared as unsigned, since a plain char may be signed and bytes from 0x80 up would then be
    // negative and pass for control characters.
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
  // Set by key() and cleared by the next separate().
  bool pendingValue_ = false;
  // Not owned: the list belongs to the caller and must outlive the writer.
  std::vector<double>* numbers_ = nullptr;
};

void write(Writer& w, double v) { w.value(v); }
void write(Writer& w, int v) { w.value(v); }
void write(Writer& w, bool v) { w.value(v); }
void write(Writer& w, const std::string& v) { w.value(v); }

// Declared ahead because the ordinary functions below call these before their definitions. The
// versions for points and placeholder values are no templates, so they win over the general list
// version for their types.
template <class T>
void write(Writer& w, const std::vector<T>& values);
template <class T>
  requires records::IsRecord<T>
void write(Writer& w, const T& value);
void write(Writer& w, const std::vector<ProfilePoint>& points);
void write(Writer& w, const std::vector<TissueDetailPoint>& points);
void write(Writer& w, const std::vector<MessageValue>& values);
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

// Writes without a number list, so points appear in full in the text.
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

void write(Writer& w, const MessageValue& v) {
  // The number comes first, then the lines, then the text. NaN counts as a number and is written
  // as null, which readMessageValue turns back into NaN.
  if (v.number) {
    w.value(*v.number);
  } else if (!v.lines.empty()) {
    write(w, v.lines);
  } else {
    w.value(v.text);
  }
}

// A text's placeholders: an object of their values by name.
void write(Writer& w, const std::vector<MessageValue>& values) {
  // Sorts pointers, so the values are neither copied nor reordered in the caller's record. Records
  // get the same byte order of names from writingOrder().
  std::vector<const MessageValue*> sorted;
  sorted.reserve(values.size());
  for (const MessageValue& value : values) sorted.push_back(&value);
  std::stable_sort(sorted.begin(), sorted.end(), [](const MessageValue* a, const MessageValue* b) { return a->name < b->name; });
  w.beginObject();
  for (const MessageValue* value : sorted) field(w, value->name, *value);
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
  // The views point into the texts of `points`, which stay in place for the length of this call.
  std::vector<std::string_view> gasIds, phases;
  // Gives a name's position, adding it when new: the ids "x", "y", "x" give 0, 1, 0 and the list
  // x, y. The position is a double because the number list holds nothing else.
  const auto indexOf = [](std::vector<std::string_view>& names, std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return static_cast<double>(i);
    names.push_back(name);
    return static_cast<double>(names.size() - 1);
  };
  // Taken before anything is added: the list is shared by the whole text and may already hold the
  // points of another profile. It counts numbers, not points.
  const std::size_t at = numbers->size();
  numbers->reserve(at + points.size() * kPackedPointSize);
  for (const ProfilePoint& point : points) {
    const double gas = indexOf(gasIds, point.gasId);
    const double phase = indexOf(phases, point.phase);
    // Tells which optional figures are real: 1 for equivalentO2, 2 for setpoint, 3 for both.
    // Without it a reader could not tell an absent figure from the 0 written in its place.
    const double present = (point.equivalentO2 ? 1.0 : 0.0) + (point.setpoint ? 2.0 : 0.0);
    // Ten numbers in a fixed order, then the tissue loadings. Together they must come to
    // kPackedPointSize, since a reader steps through the list by that size. A change of order or
    // count has to be made on the reading side as well.
    numbers->insert(numbers->end(), {gas, phase, present, point.ceilingDepth, point.depth,
                                     point.equivalentO2.value_or(0.0), point.gfAtDepth, point.ppo2,
                                     point.setpoint.value_or(0.0), point.time});
    numbers->insert(numbers->end(), point.tissueLoadings.begin(), point.tissueLoadings.end());
  }
  // These keys are put in byte order by hand, as no field table stands behind this object; a new
  // key has to go in its sorted place.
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

void write(Writer& w, const std::vector<TissueDetailPoint>& points) {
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
    // Five numbers for the point, then six for each compartment: with 16 compartments 5 + 6 * 16 =
    // 101. The sum must equal kPackedTissuePointSize. Whole-number fields are stored as doubles to
    // fit the list.
    numbers->insert(numbers->end(), {point.ambientPressure, point.depth, point.gf,
                                     static_cast<double>(point.leadingCompartment), point.time});
    for (const CompartmentLoad& load : point.compartments) {
      numbers->insert(numbers->end(), {load.he, load.limit, load.mValue, load.n2, load.percentOfLimit,
                                       static_cast<double>(load.trend)});
    }
  }
  // Shorter than the object for profile points, because these points hold no names that would need
  // a table.
  w.beginObject();
  field(w, "count", static_cast<int>(points.size()));
  field(w, "packedAt", static_cast<int>(at));
  field(w, "pointSize", static_cast<int>(kPackedTissuePointSize));
  w.endObject();
}

void write(Writer& w, const std::array<CompartmentLoad, kCompartments>& loads) {
  w.beginArray();
  for (const CompartmentLoad& load : loads) write(w, load);
  w.endArray();
}

// One field of `v`, as its presence says.
template <class R, class M>
void writeMember(Writer& w, const R& v, const records::Field<R, M>& f) {
  // A field can carry its own condition; when that says no, neither key nor value is written,
  // whatever the presence says.
  if (f.written != nullptr && !f.written(v)) return;
  const M& value = v.*(f.member);
  if constexpr (records::IsOptional<M>::value) {
    // An empty Nullable field must be written as null: readMember keeps the default when the key
    // is missing, so leaving it out could bring the default back. Other optional fields are left
    // out when empty, which reads back as empty.
    if (f.presence == records::Presence::Nullable) {
      w.key(f.name);
      if (value) {
        write(w, *value);
      } else {
        w.null();
      }
    } else if (value) {
      field(w, f.name, *value);
    }
  } else {
    if constexpr (IsRecordList<M>::value) {
      if (f.presence == records::Presence::ZeroOrOne) {
        // Written as a bare object, the form readMember expects, and left out when there is none.
        if (!value.empty()) field(w, f.name, value.front());
        return;
      }
    }
    field(w, f.name, value);
  }
}

// One writer for every record: its fields in byte order of their names.
template <class T>
  requires records::IsRecord<T>
void write(Writer& w, const T& v) {
  // Worked out at compile time, because std::get below needs its index as a constant.
  static constexpr auto order = records::writingOrder<T>();
  w.beginObject();
  // Expands to one writeMember call per field, run from left to right, so the sorted order is the
  // order in the text.
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (writeMember(w, v, std::get<order[I]>(records::Record<T>::fields)), ...);
  }(std::make_index_sequence<order.size()>{});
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
  // Counts the points of the bailout plan too, as its profile is written inside the same text.
  // With 100 points in each, the room is 4096 + 720 * 200 = 148,096 characters.
  std::size_t points = v.profilePoints.size();
  for (const auto& bailout : v.bailoutResult) points += bailout.ocPlanResult.profilePoints.size();
  return 4096 + 720 * points;
}

}  // namespace

// Gives a number the same form as Writer::value(double), for answers that are put together as a
// document. The two have to stay alike, or the same figure would look different depending on the
// way it took.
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
  // The room grows with the number of variants here: three of them give 4096 + 3 * 2048 = 10,240
  // characters.
  return writeText(value, 4096 + 2048 * value.variants.size());
}

namespace {
template <class T>
PackedText packedText(const T& value) {
  PackedText packed;
  // The writer gets the address of the list inside `packed`, so the write fills the numbers while
  // the text grows; the text is taken over only afterwards. A fixed first size is used, since the
  // points do not go into the text.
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
  // For example, 3 points give 4096 + 2400 * 3 = 11,296 characters of room.
  return writeText(value, 4096 + 2400 * value.points.size());
}

// The toJson overloads write the record as text and parse it again, so for a large result
// writeJson is the cheaper way when text is all that is needed. Points are written in full here,
// never packed.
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
