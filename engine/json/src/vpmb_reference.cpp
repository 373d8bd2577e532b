// Reading reference cases in the layout of Baker's program's inputs, and
// their replayed schedules as JSON.
#include <cctype>
#include <cmath>
#include <string>
#include <utility>

#include "halvora/vpmb_reference.hpp"

namespace halvora::vpmb {

namespace {

// Lets the readers below report an error in a single return statement. An empty optional means
// success throughout, so a caller tests the result and passes it on unchanged.
std::optional<JsonError> fail(std::string message, std::string field) {
  return JsonError{std::move(message), std::move(field)};
}

// Reads a required number and writes out only on success. JSON integers are accepted too and
// converted to double. The object test comes first, so a list or null in place of the parent is
// reported as a missing number and at is never called on it.
std::optional<JsonError> number(const Json& j, const char* key, const std::string& path, double& out) {
  const std::string field = path + "." + key;
  if (!j.is_object() || !j.contains(key)) return fail("missing number", field);
  const Json& v = j.at(key);
  // A Json value built in code can hold NaN or infinity, which is_number accepts, so finiteness is
  // tested separately.
  if (!v.is_number() || !std::isfinite(v.get<double>())) return fail("not a finite number", field);
  out = v.get<double>();
  return std::nullopt;
}

std::optional<JsonError> integer(const Json& j, const char* key, const std::string& path, int& out) {
  double value = 0;
  if (auto e = number(j, key, path, value)) return e;
  // The size limit keeps the cast below within the range of int. For example 3.0 passes and
  // becomes 3, 3.5 fails on the floor test, 1000000 passes and 1000001 fails.
  if (value != std::floor(value) || std::fabs(value) > 1e6) return fail("not a whole number", path + "." + key);
  out = static_cast<int>(value);
  return std::nullopt;
}

std::optional<JsonError> text(const Json& j, const char* key, const std::string& path, std::string& out) {
  const std::string field = path + "." + key;
  // An absent key and a value of another type give the same message, so a number such as 5 is
  // reported as missing text.
  if (!j.is_object() || !j.contains(key) || !j.at(key).is_string()) return fail("missing text", field);
  out = j.at(key).get<std::string>();
  return std::nullopt;
}

// "ON"/"OFF", "yes"/"no" in any case.
std::optional<JsonError> flag(const Json& j, const char* key, const std::string& path, const char* yes,
                              const char* no, bool& out) {
  std::string value;
  if (auto e = text(j, key, path, value)) return e;
  // Only the value is lowered, so yes and no must be passed in lower case or they could never
  // match. The cast to unsigned char is needed because tolower is undefined for negative values
  // other than EOF, which a plain char can hold.
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (value == yes) {
    out = true;
  } else if (value == no) {
    out = false;
  } else {
    return fail(std::string("expected \"") + yes + "\" or \"" + no + "\"", path + "." + key);
  }
  return std::nullopt;
}

// Appends to out without clearing it, so the caller passes an empty list if positions are to match
// the JSON. Mixes before a bad entry remain in out when an error is returned.
std::optional<JsonError> readMixes(const Json& j, const std::string& path, std::vector<Mix>& out) {
  if (!j.is_array()) return fail("not a list", path);
  for (std::size_t i = 0; i < j.size(); ++i) {
    const std::string at = path + "[" + std::to_string(i) + "]";
    Mix mix;
    if (auto e = number(j[i], "o2", at, mix.o2)) return e;
    if (auto e = number(j[i], "he", at, mix.he)) return e;
    if (auto e = number(j[i], "n2", at, mix.n2)) return e;
    out.push_back(mix);
  }
  return std::nullopt;
}

// The kind decides which other keys are needed, and keys belonging to the other kind are ignored.
// The gas is read before the kind is judged, so a segment with both wrong reports the gas.
std::optional<JsonError> readSegment(const Json& j, const std::string& at, Segment& s) {
  std::string kind;
  if (auto e = text(j, "kind", at, kind)) return e;
  if (auto e = integer(j, "gas", at, s.gas)) return e;
  if (kind == "descent" || kind == "ascent") {
    // Descent and ascent become the same kind of move. The word itself is not kept, so the
    // direction survives only in from, to and rate, which are taken as written and not checked
    // against it.
    s.kind = Segment::Kind::kMove;
    if (auto e = number(j, "from", at, s.from)) return e;
    if (auto e = number(j, "to", at, s.to)) return e;
    if (auto e = number(j, "rate", at, s.rate)) return e;
  } else if (kind == "constant") {
    s.kind = Segment::Kind::kConstant;
    if (auto e = number(j, "depth", at, s.depth)) return e;
    if (auto e = number(j, "run_time_at_end", at, s.runTimeAtEnd)) return e;
  } else {
    return fail("expected \"descent\", \"ascent\" or \"constant\"", at + ".kind");
  }
  return std::nullopt;
}

std::optional<JsonError> readDive(const Json& j, const std::string& path, Dive& dive) {
  // An absent or null interval leaves the default of Dive in place; any other value must be a
  // finite number.
  if (j.contains("surface_interval") && !j.at("surface_interval").is_null()) {
    if (auto e = number(j, "surface_interval", path, dive.surfaceInterval)) return e;
  }
  // A dive that is not an object has no keys, so contains gives false and the error is a missing
  // gases list.
  if (!j.contains("gases")) return fail("missing list", path + ".gases");
  if (auto e = readMixes(j.at("gases"), path + ".gases", dive.mixes)) return e;
  if (!j.contains("profile") || !j.at("profile").is_array()) return fail("missing list", path + ".profile");
  const Json& profile = j.at("profile");
  for (std::size_t i = 0; i < profile.size(); ++i) {
    Segment s;
    if (auto e = readSegment(profile[i], path + ".profile[" + std::to_string(i) + "]", s)) return e;
    dive.profile.push_back(s);
  }
  if (!j.contains("ascent") || !j.at("ascent").is_array()) return fail("missing list", path + ".ascent");
  const Json& ascent = j.at("ascent");
  for (std::size_t i = 0; i < ascent.size(); ++i) {
    // The index goes into the path, so an error in the second change of the first dive of the
    // first case reads cases[0].dives[0].ascent[1].rate.
    const std::string at = path + ".ascent[" + std::to_string(i) + "]";
    AscentChange c;
    if (auto e = number(ascent[i], "from_depth", at, c.fromDepth)) return e;
    if (auto e = integer(ascent[i], "gas", at, c.gas)) return e;
    if (auto e = number(ascent[i], "rate", at, c.rate)) return e;
    if (auto e = number(ascent[i], "step_size", at, c.stepSize)) return e;
    // Changes are kept in the order of the document; they are not sorted by depth here.
    dive.ascent.push_back(c);
  }
  return std::nullopt;
}

std::optional<JsonError> readSettings(const Json& j, const std::string& path, Run& run) {
  std::string units;
  if (auto e = text(j, "Units", path, units)) return e;
  // Compared exactly, unlike the on and off switches below, so FSW is refused while ON is
  // accepted.
  if (units == "fsw") {
    run.units = Units::kFsw;
  } else if (units == "msw") {
    run.units = Units::kMsw;
  } else {
    return fail("expected \"fsw\" or \"msw\"", path + ".Units");
  }
  Parameters& p = run.parameters;
  // This switch belongs to the altitude part of the run, although it sits among the settings;
  // readCase fills in the rest of that part later.
  if (auto e = flag(j, "Altitude_Dive_Algorithm", path, "on", "off", run.altitude.on)) return e;
  if (auto e = number(j, "Minimum_Deco_Stop_Time", path, p.minimumStopTime)) return e;
  if (auto e = number(j, "Critical_Radius_N2_Microns", path, p.criticalRadiusN2)) return e;
  if (auto e = number(j, "Critical_Radius_He_Microns", path, p.criticalRadiusHe)) return e;
  if (auto e = flag(j, "Critical_Volume_Algorithm", path, "on", "off", p.criticalVolumeAlgorithm)) return e;
  if (auto e = number(j, "Crit_Volume_Parameter_Lambda", path, p.lambda)) return e;
  if (auto e = number(j, "Gradient_Onset_of_Imperm_Atm", path, p.gradientOnsetOfImpermeability)) return e;
  if (auto e = number(j, "Surface_Tension_Gamma", path, p.surfaceTension)) return e;
  if (auto e = number(j, "Skin_Compression_GammaC", path, p.skinCompression)) return e;
  if (auto e = number(j, "Regeneration_Time_Constant", path, p.regenerationTimeConstant)) return e;
  if (auto e = number(j, "Pressure_Other_Gases_mmHg", path, p.otherGasesMmHg)) return e;
  // Runs after all numbers are read, so the limits see only finite values. Skin compression must
  // be strictly greater than surface tension: 2 against 1 passes, 1 against 1 fails. As surface
  // tension must itself be above zero, skin compression needs no test of its own. The error names
  // the settings block, not the single key at fault.
  if (!(p.minimumStopTime > 0) || !(p.criticalRadiusN2 > 0) || !(p.criticalRadiusHe > 0) ||
      !(p.regenerationTimeConstant > 0) || !(p.skinCompression > p.surfaceTension) || !(p.surfaceTension > 0)) {
    return fail("a setting out of range", path);
  }
  return std::nullopt;
}

std::optional<JsonError> readCase(const Json& j, const std::string& path, ReferenceCase& out) {
  // Reading the name first also proves that j is an object, which the at calls below depend on.
  if (auto e = text(j, "name", path, out.name)) return e;
  if (!j.contains("settings")) return fail("missing settings", path + ".settings");
  if (auto e = readSettings(j.at("settings"), path + ".settings", out.run)) return e;
  // The block is read whenever the key is present, whether the altitude switch is on or off. A
  // null does not count as absent here, unlike the surface interval, and fails at the first
  // number.
  if (j.contains("altitude")) {
    const Json& a = j.at("altitude");
    const std::string at = path + ".altitude";
    Altitude& alt = out.run.altitude;
    if (auto e = number(a, "altitude_of_dive", at, alt.altitudeOfDive)) return e;
    if (auto e = flag(a, "acclimatized", at, "yes", "no", alt.acclimatized)) return e;
    if (auto e = number(a, "starting_acclimatized_altitude", at, alt.startingAcclimatizedAltitude)) return e;
    if (auto e = number(a, "ascent_to_altitude_hours", at, alt.ascentToAltitudeHours)) return e;
    if (auto e = number(a, "hours_at_altitude_before_dive", at, alt.hoursAtAltitudeBeforeDive)) return e;
  }
  if (!j.contains("dives") || !j.at("dives").is_array()) return fail("missing list", path + ".dives");
  const Json& dives = j.at("dives");
  for (std::size_t i = 0; i < dives.size(); ++i) {
    Dive dive;
    if (auto e = readDive(dives[i], path + ".dives[" + std::to_string(i) + "]", dive)) return e;
    // Moved because a dive owns three lists and the local is not used again.
    out.run.dives.push_back(std::move(dive));
  }
  return std::nullopt;
}

}  // namespace

// Reads the cases in order and stops at the first error, whose field holds the path built up
// through the nested readers. Finished cases are appended to out, so after an error it still holds
// those before the bad one. An empty cases list succeeds and adds nothing.
std::optional<JsonError> readReferenceCases(const Json& document, std::vector<ReferenceCase>& out) {
  if (!document.is_object() || !document.contains("cases") || !document.at("cases").is_array()) {
    return fail("missing list", "cases");
  }
  const Json& cases = document.at("cases");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    ReferenceCase c;
    if (auto e = readCase(cases[i], "cases[" + std::to_string(i) + "]", c)) return e;
    out.push_back(std::move(c));
  }
  return std::nullopt;
}

// Replays each case and writes its dives in schedule order, under the case's name. The array is
// created before the loop, so no cases gives an empty list and not a missing key.
Json replayReferenceJson(const std::vector<ReferenceCase>& cases) {
  Json out = Json::object();
  out["cases"] = Json::array();
  for (const ReferenceCase& c : cases) {
    Json one = Json::object();
    one["name"] = c.name;
    one["dives"] = Json::array();
    for (const DiveSchedule& schedule : replay(c.run)) {
      // The output is taken from the printed form of the schedule, which is made with the case's
      // own minimum stop time, and not from the schedule itself.
      const PrintedDive dive = printed(schedule, c.run.parameters.minimumStopTime);
      Json d = Json::object();
      // A failed dive carries only its failure name, with no stops or totals, so a reader should
      // look for that key first. The dive still takes its place in the list, which keeps positions
      // in step with the schedules.
      if (dive.failure != Failure::kNone) {
        d["failure"] = std::string(failureName(dive.failure));
      } else {
        // Created even when there are no stops, so a successful dive without any has an empty
        // list.
        d["stops"] = Json::array();
        for (const PrintedStop& s : dive.stops) {
          d["stops"].push_back({{"depth", s.depth}, {"stop_time", s.stopTime}, {"run_time", s.runTime}});
        }
        d["total_runtime"] = dive.totalRuntime;
        d["first_stop_zone_entry"] = dive.firstStopZoneEntry;
        d["deepest_possible_stop"] = dive.deepestPossibleStop;
      }
      one["dives"].push_back(std::move(d));
    }
    out["cases"].push_back(std::move(one));
  }
  return out;
}

}  // namespace halvora::vpmb
