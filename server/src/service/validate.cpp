#include "service/validate.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "halvora/facts.hpp"

namespace halvora::service {
namespace {

using facts::kFeetPerMetre;
using facts::kPsiPerBar;
// Values typed in feet or psi are stored unrounded after division, so a
// limit of 20 ft arrives as 6.0960…; this slack absorbs the last digit.
constexpr double kSlack = 1e-9;

[[noreturn]] void invalid(const std::string& path) { throw ApiError(422, "invalid_" + path); }
[[noreturn]] void missing(const std::string& path) { throw ApiError(422, "missing_" + path); }

std::string join(const std::string& base, const std::string& key) { return base.empty() ? key : base + "." + key; }

struct Range {
  double lo, hi;
};

// Metric range of a setting, widened by its imperial range converted to
// metres, since a diver working in feet stores feet ÷ 3.28084.
Range either(double lo_m, double hi_m, double lo_ft, double hi_ft) {
  return {std::min(lo_m, lo_ft / kFeetPerMetre), std::max(hi_m, hi_ft / kFeetPerMetre)};
}
Range pressure_either(double lo_bar, double hi_bar, double lo_psi, double hi_psi) {
  return {std::min(lo_bar, lo_psi / kPsiPerBar), std::max(hi_bar, hi_psi / kPsiPerBar)};
}

double number_value(const Json& v, const std::string& path, Range r) {
  if (!v.is_number()) invalid(path);
  double d = v.get<double>();
  if (!std::isfinite(d) || d < r.lo - kSlack || d > r.hi + kSlack) invalid(path);
  return d;
}

// The number as the caller wrote it (20 stays 20, not 20.0), once checked.
Json number_in(const Json& v, const std::string& path, Range r) {
  number_value(v, path, r);
  return v;
}

const Range kAny{-1e12, 1e12};
const Range kNonNegative{0, 1e12};

// The planner's ranges of the plan settings; the diver profile is held to
// the same ranges since the planner takes its values unchanged.
struct Setting {
  std::string key;
  Range range;
};
const std::vector<Setting>& number_settings() {
  static const std::vector<Setting> s = [] {
    std::vector<Setting> out;
    for (const auto& f : facts::kNumberSettings) {
      const Range metric{f.range.min, f.range.max};
      out.push_back({std::string(f.wire),
                     f.hasImperial ? either(f.range.min, f.range.max, f.imperial.min, f.imperial.max) : metric});
    }
    return out;
  }();
  return s;
}
const Range kStressFactor{facts::kStressFactors[0], std::end(facts::kStressFactors)[-1]};

bool boolean_of(const Json& v, const std::string& path) {
  if (!v.is_boolean()) invalid(path);
  return v.get<bool>();
}

std::string string_of(const Json& v, const std::string& path, std::size_t max_length = 200) {
  if (!v.is_string()) invalid(path);
  auto s = v.get<std::string>();
  if (!valid_text(s) || utf8_length(s) > max_length) invalid(path);
  return s;
}

// The decompression model and VPM-B's conservatism, when given (absent
// means the default model, as in every plan and profile stored before).
void copy_model(const Json& in, Json& out, const std::string& path) {
  if (in.contains("decompression_model")) {
    const std::string key = join(path, "decompression_model");
    const Json& v = in["decompression_model"];
    if (!v.is_string()) invalid(key);
    const auto name = v.get<std::string>();
    if (std::none_of(std::begin(facts::kDecompressionModels), std::end(facts::kDecompressionModels),
                     [&](std::string_view model) { return model == name; }))
      invalid(key);
    out["decompression_model"] = v;
  }
  if (in.contains("conservatism")) {
    const std::string key = join(path, "conservatism");
    const double c = number_value(in["conservatism"], key, {facts::kMinConservatism, facts::kMaxConservatism});
    if (!is_whole(c)) invalid(key);
    out["conservatism"] = in["conservatism"];
  }
}

// Copies the settings of `in` that are present into `out`, checking each.
void copy_settings(const Json& in, Json& out, const std::string& path) {
  copy_model(in, out, path);
  for (const auto& s : number_settings())
    if (in.contains(s.key)) out[s.key] = number_in(in[s.key], join(path, s.key), s.range);
  for (const auto& flag : facts::kFlagSettings) {
    const std::string key(flag.wire);
    if (in.contains(key)) out[key] = boolean_of(in[key], join(path, key));
  }
  if (out.value("switch_deco_gas_on_mod", false) && out.value("switch_deco_gas_at_first_stop", false))
    invalid(join(path, "switch_deco_gas_at_first_stop"));
}

Json plan_diver_profile(const Json& in, const std::string& path, PlanVariant variant) {
  if (!in.is_object()) invalid(path);
  Json out = Json::object();
  copy_settings(in, out, path);
  if (in.contains("use_imperial")) out["use_imperial"] = boolean_of(in["use_imperial"], path + ".use_imperial");
  if (variant == PlanVariant::saved) {
    if (in.contains("emergency_analysis_enabled"))
      out["emergency_analysis_enabled"] = boolean_of(in["emergency_analysis_enabled"], path + ".emergency_analysis_enabled");
    if (in.contains("emergency_stress_factor"))
      out["emergency_stress_factor"] = number_in(in["emergency_stress_factor"], path + ".emergency_stress_factor", kStressFactor);
  }
  return out;
}

// Field kinds of the records inside a plan.
enum class Kind { text, number, non_negative, flag };
struct Field {
  const char* key;
  Kind kind;
};

Json record(const Json& in, const std::string& path, std::initializer_list<Field> fields) {
  if (!in.is_object()) invalid(path);
  Json out = Json::object();
  for (const auto& f : fields) {
    if (!in.contains(f.key) || in[f.key].is_null()) continue;
    const Json& v = in[f.key];
    std::string p = join(path, f.key);
    switch (f.kind) {
      case Kind::text: out[f.key] = string_of(v, p); break;
      case Kind::number: out[f.key] = number_in(v, p, kAny); break;
      case Kind::non_negative: out[f.key] = number_in(v, p, kNonNegative); break;
      case Kind::flag: out[f.key] = boolean_of(v, p); break;
    }
  }
  return out;
}

template <class F>
Json list(const Json& in, const std::string& path, F&& each, std::size_t max_items = 2000) {
  if (!in.is_array() || in.size() > max_items) invalid(path);
  Json out = Json::array();
  for (const auto& item : in) out.push_back(each(item));
  return out;
}

// A breathing gas of a plan tank (planner entry limits: O₂ 10–100 %,
// He 0 to 90 − O₂ %).
Json plan_gas(const Json& in, const std::string& path, bool camel) {
  if (!in.is_object()) invalid(path);
  Json out = Json::object();
  if (in.contains("name")) out["name"] = string_of(in["name"], path + ".name");
  double o2 = number_value(in.value("o2", Json(21)), path + ".o2", {facts::kTankBottomO2.min, facts::kTankBottomO2.max});
  double he = number_value(in.value("he", Json(0)), path + ".he", {0, facts::kTankHeliumCeiling});
  if (he > std::max(0.0, facts::kTankHeliumCeiling - o2) + kSlack) invalid(path + ".he");
  out["o2"] = in.contains("o2") ? in["o2"] : Json(21);
  out["he"] = in.contains("he") ? in["he"] : Json(0);
  const char* bottom = camel ? "isBottomGas" : "is_bottom_gas";
  const char* deco = camel ? "isDecoGas" : "is_deco_gas";
  if (in.contains(bottom)) out[bottom] = boolean_of(in[bottom], join(path, bottom));
  if (in.contains(deco)) out[deco] = boolean_of(in[deco], join(path, deco));
  return out;
}

const Range kTankVolume{facts::kTankVolume.min, facts::kTankVolume.max};
const Range kStartPressure = pressure_either(facts::kTankStartPressure.min, facts::kTankStartPressure.max,
                                             facts::kTankStartPressureImperial.min, facts::kTankStartPressureImperial.max);
const Range kReservePressure = pressure_either(facts::kTankReservePressure.min, facts::kTankReservePressure.max,
                                               facts::kTankReservePressureImperial.min, facts::kTankReservePressureImperial.max);

Json plan_tank(const Json& in, const std::string& path) {
  if (!in.is_object()) invalid(path);
  Json out = Json::object();
  if (in.contains("name")) out["name"] = string_of(in["name"], path + ".name");
  if (!in.contains("gas")) missing(path + ".gas");
  out["gas"] = plan_gas(in["gas"], path + ".gas", false);
  if (in.contains("volume")) out["volume"] = number_in(in["volume"], path + ".volume", kTankVolume);
  if (in.contains("start_pressure"))
    out["start_pressure"] = number_in(in["start_pressure"], path + ".start_pressure", kStartPressure);
  if (in.contains("reserve_pressure"))
    out["reserve_pressure"] = number_in(in["reserve_pressure"], path + ".reserve_pressure", kReservePressure);
  return out;
}

Json ccr_cylinder(const Json& in, const std::string& path) {
  if (!in.is_object()) invalid(path);
  Json out = Json::object();
  if (in.contains("name")) out["name"] = string_of(in["name"], path + ".name");
  if (in.contains("volume")) out["volume"] = number_in(in["volume"], path + ".volume", {1e-9, 1e6});
  if (in.contains("startPressure")) out["startPressure"] = number_in(in["startPressure"], path + ".startPressure", {1e-9, 1e6});
  if (in.contains("reservePressure"))
    out["reservePressure"] = number_in(in["reservePressure"], path + ".reservePressure", {0, 1e6});
  return out;
}

Json ccr_config(const Json& in, const std::string& path) {
  if (!in.is_object()) invalid(path);
  Json out = Json::object();
  if (in.contains("setpoint")) {
    const Json& sp = in["setpoint"];
    std::string p = path + ".setpoint";
    if (!sp.is_object()) invalid(p);
    Json s = Json::object();
    if (sp.contains("lowSetpoint"))
      s["lowSetpoint"] = number_in(sp["lowSetpoint"], p + ".lowSetpoint", {facts::kSetpointLow.min, facts::kSetpointLow.max});
    if (sp.contains("highSetpoint"))
      s["highSetpoint"] = number_in(sp["highSetpoint"], p + ".highSetpoint", {facts::kSetpointHigh.min, facts::kSetpointHigh.max});
    if (sp.contains("switchDepth")) s["switchDepth"] = number_in(sp["switchDepth"], p + ".switchDepth", {0, 1000});
    out["setpoint"] = s;
  }
  if (in.contains("diluent")) {
    const Json& d = in["diluent"];
    std::string p = path + ".diluent";
    if (!d.is_object()) invalid(p);
    Json g = Json::object();
    double o2 = number_value(d.value("o2", Json(21)), p + ".o2", {0, 100});
    double he = number_value(d.value("he", Json(0)), p + ".he", {0, 100});
    if (o2 + he > 100 + kSlack) invalid(p + ".he");
    if (d.contains("o2")) g["o2"] = d["o2"];
    if (d.contains("he")) g["he"] = d["he"];
    if (d.contains("name")) g["name"] = string_of(d["name"], p + ".name");
    out["diluent"] = g;
  }
  if (in.contains("diluentTank")) out["diluentTank"] = ccr_cylinder(in["diluentTank"], path + ".diluentTank");
  if (in.contains("o2Tank")) out["o2Tank"] = ccr_cylinder(in["o2Tank"], path + ".o2Tank");
  if (in.contains("metabolicRate")) out["metabolicRate"] = number_in(in["metabolicRate"], path + ".metabolicRate", {1e-9, 3});
  return out;
}

Json bailout_config(const Json& in, const std::string& path) {
  if (in.is_null()) return nullptr;
  if (!in.is_object()) invalid(path);
  Json out = Json::object();
  if (in.contains("enabled")) out["enabled"] = boolean_of(in["enabled"], path + ".enabled");
  if (in.contains("stressFactor")) out["stressFactor"] = number_in(in["stressFactor"], path + ".stressFactor", kStressFactor);
  if (in.contains("bailoutTanks"))
    out["bailoutTanks"] = list(in["bailoutTanks"], path + ".bailoutTanks", [&](const Json& t) {
      std::string p = path + ".bailoutTanks";
      if (!t.is_object()) invalid(p);
      Json o = Json::object();
      if (t.contains("name")) o["name"] = string_of(t["name"], p + ".name");
      if (t.contains("volume")) o["volume"] = number_in(t["volume"], p + ".volume", kTankVolume);
      if (t.contains("startPressure")) o["startPressure"] = number_in(t["startPressure"], p + ".startPressure", kStartPressure);
      if (t.contains("reservePressure"))
        o["reservePressure"] = number_in(t["reservePressure"], p + ".reservePressure", kReservePressure);
      if (!t.contains("gas")) missing(p + ".gas");
      o["gas"] = plan_gas(t["gas"], p + ".gas", true);
      return o;
    }, 50);
  return out;
}

// The engine's bailout result travels as it was computed; it is read back
// only for display, so its shape is kept and every number must be finite.
void check_finite(const Json& v, const std::string& path, int depth = 0) {
  if (depth > 16) invalid(path);
  if (v.is_number()) {
    if (!std::isfinite(v.get<double>())) invalid(path);
  } else if (v.is_string()) {
    if (v.get_ref<const std::string&>().size() > 10000) invalid(path);
  } else if (v.is_array()) {
    for (const auto& e : v) check_finite(e, path, depth + 1);
  } else if (v.is_object()) {
    for (const auto& [k, e] : v.items()) check_finite(e, path, depth + 1);
  }
}

// VPM-B's bubble nuclei of a plan (radii in µm, crushing pressures in bar).
Json nuclei_state(const Json& in, const std::string& path) {
  if (!in.is_object()) invalid(path);
  Json out = Json::object();
  const std::pair<const char*, Range> lists[] = {
      {"n2_radius", {1e-6, 100}}, {"he_radius", {1e-6, 100}}, {"n2_crush", {0, 1000}}, {"he_crush", {0, 1000}}};
  for (const auto& [key, range] : lists) {
    if (!in.contains(key) || !in[key].is_array() || in[key].size() != 16) invalid(path);
    Json values = Json::array();
    for (const auto& v : in[key]) values.push_back(number_in(v, path, range));
    out[key] = values;
  }
  if (!in.contains("dive_minutes")) invalid(path);
  out["dive_minutes"] = number_in(in["dive_minutes"], path, {0, 1e6});
  return out;
}

Json tissue_state(const Json& in, const std::string& path) {
  if (!in.is_object()) invalid(path);
  Json out = Json::object();
  for (const char* gas : {"n2", "he"}) {
    if (!in.contains(gas) || !in[gas].is_array() || in[gas].size() != 16) invalid(path);
    Json values = Json::array();
    for (const auto& v : in[gas]) values.push_back(number_in(v, path, {0, 1000}));
    out[gas] = values;
  }
  return out;
}

// One depth level of a multi-level plan (the planner's entry limits, though
// any depth above 0 m is kept). The gas of a later level is kept as its mix,
// since gas ids are made afresh whenever a plan is opened.
const std::size_t kMaxLevels = 100;
const Range kDepth{0, facts::kDiveLevelDepth.max};
const Range kLevelDuration{facts::kDiveLevelDuration.min, facts::kDiveLevelDuration.max};

Json plan_level(const Json& in, const std::string& path, std::size_t count) {
  if (!in.is_object()) invalid(path);
  Json out = Json::object();
  if (!in.contains("depth")) missing(path + ".depth");
  if (number_value(in["depth"], path + ".depth", kDepth) <= 0) invalid(path + ".depth");
  out["depth"] = in["depth"];
  if (!in.contains("duration")) missing(path + ".duration");
  out["duration"] = number_in(in["duration"], path + ".duration", kLevelDuration);
  if (!in.contains("order")) missing(path + ".order");
  double order = number_value(in["order"], path + ".order", {0, static_cast<double>(count) - 1});
  if (!is_whole(order)) invalid(path + ".order");
  out["order"] = in["order"];
  if (in.contains("gas") && !in["gas"].is_null()) {
    Json gas = plan_gas(in["gas"], path + ".gas", false);
    out["gas"] = Json{{"o2", gas["o2"]}, {"he", gas["he"]}};
  }
  return out;
}

Json plan_levels(const Json& in) {
  if (!in.is_array() || in.size() > kMaxLevels) invalid("levels");
  Json out = Json::array();
  std::vector<bool> seen(in.size(), false);
  for (const auto& item : in) {
    Json level = plan_level(item, "levels", in.size());
    auto order = static_cast<std::size_t>(level["order"].get<double>());
    if (seen[order]) invalid("levels.order");
    seen[order] = true;
    out.push_back(level);
  }
  return out;
}

// How much deeper (m) and longer (min) the plan's contingency plans go: a
// whole number among the amounts the planner offers. Absent, the planner
// takes the defaults, so plans stored before these keys read as they did.
template <std::size_t N>
void contingency_amount(const Json& in, Json& out, const char* key, const double (&choices)[N]) {
  if (!in.contains(key) || in[key].is_null()) return;
  const auto [lo, hi] = std::minmax_element(std::begin(choices), std::end(choices));
  const double v = number_value(in[key], key, {*lo, *hi});
  if (!is_whole(v) || std::find(std::begin(choices), std::end(choices), v) == std::end(choices)) invalid(key);
  out[key] = in[key];
}

// The plan's name; a saved plan also names its folder (null for none).
void plan_identity(const Json& in, Json& out, PlanVariant variant) {
  if (variant == PlanVariant::saved) {
    if (!in.contains("name")) missing("name");
    std::string name = trim(string_of(in["name"], "name", 200));
    if (name.empty()) invalid("name");
    out["name"] = name;
    out["folder_id"] = in.contains("folder_id") ? Json(optional_id(in, "folder_id") ? Json(*optional_id(in, "folder_id")) : Json(nullptr)) : Json(nullptr);
  } else {
    out["name"] = in.contains("name") && !in["name"].is_null() ? trim(string_of(in["name"], "name", 200)) : "";
  }
}

// Depth, bottom time, the levels of a multi-level plan and the amounts its
// contingency plans go deeper and longer.
void plan_dive(const Json& in, Json& out) {
  if (!in.contains("max_depth")) missing("max_depth");
  out["max_depth"] = number_in(in["max_depth"], "max_depth", kDepth);
  if (!in.contains("bottom_time")) missing("bottom_time");
  // A multi-level plan's bottom time is the sum of its levels.
  out["bottom_time"] = number_in(in["bottom_time"], "bottom_time", {0, kLevelDuration.hi * kMaxLevels});
  if (in.contains("levels") && !in["levels"].is_null()) out["levels"] = plan_levels(in["levels"]);
  contingency_amount(in, out, "contingency_deeper", facts::kContingencyDeeperChoices);
  contingency_amount(in, out, "contingency_longer", facts::kContingencyLongerChoices);
}

Json plan_environment(const Json& e) {
  if (!e.is_object()) invalid("environment");
  Json env = Json::object();
  if (e.contains("water_type")) {
    if (!e["water_type"].is_string() || (e["water_type"] != "salt" && e["water_type"] != "fresh"))
      invalid("environment.water_type");
    env["water_type"] = e["water_type"];
  }
  if (e.contains("altitude"))
    env["altitude"] = number_in(e["altitude"], "environment.altitude", {facts::kDiveAltitude.min, facts::kDiveAltitude.max});
  return env;
}

// The schedule the planner computed, as the diver saw it: stops, segments,
// gas switches, tank use, the summary figures and the final tissue state.
void plan_schedule(const Json& in, Json& out) {
  if (in.contains("deco_stops"))
    out["deco_stops"] = list(in["deco_stops"], "deco_stops", [](const Json& s) {
      return record(s, "deco_stops", {{"depth", Kind::non_negative}, {"duration", Kind::non_negative},
                                       {"gas_name", Kind::text}, {"run_time", Kind::non_negative}});
    });
  if (in.contains("segments"))
    out["segments"] = list(in["segments"], "segments", [](const Json& s) {
      return record(s, "segments", {{"type", Kind::text}, {"start_depth", Kind::non_negative},
                                     {"end_depth", Kind::non_negative}, {"duration", Kind::non_negative},
                                     {"run_time", Kind::non_negative}, {"gas_name", Kind::text},
                                     {"avg_depth", Kind::non_negative}});
    });
  if (in.contains("gas_switches"))
    out["gas_switches"] = list(in["gas_switches"], "gas_switches", [](const Json& s) {
      return record(s, "gas_switches", {{"depth", Kind::non_negative}, {"time", Kind::non_negative},
                                         {"from_gas", Kind::text}, {"to_gas", Kind::text}});
    });
  if (in.contains("tank_consumption"))
    out["tank_consumption"] = list(in["tank_consumption"], "tank_consumption", [](const Json& s) {
      return record(s, "tank_consumption", {{"tank_name", Kind::text}, {"gas_used", Kind::number},
                                             {"remaining_pressure", Kind::number}, {"percent_used", Kind::number}});
    });
  for (const char* key : {"total_gas_used", "cns_oxygen_percent", "otu_units", "max_bottom_ppo2", "max_deco_ppo2",
                          "max_end", "total_runtime", "total_deco_time", "total_bottom_time", "avg_depth"})
    if (in.contains(key)) out[key] = number_in(in[key], key, kNonNegative);
  if (in.contains("final_tissue_state") && !in["final_tissue_state"].is_null())
    out["final_tissue_state"] = tissue_state(in["final_tissue_state"], "final_tissue_state");
  if (in.contains("final_nuclei_state") && !in["final_nuclei_state"].is_null())
    out["final_nuclei_state"] = nuclei_state(in["final_nuclei_state"], "final_nuclei_state");
}

// The earlier dive of a repetitive dive: its plan (checked against the
// caller's plans by the service), its final tissue state and the interval.
void previous_dive(const Json& in, Json& out) {
  if (in.contains("previous_plan_id") && !in["previous_plan_id"].is_null())
    out["previous_plan_id"] = *optional_id(in, "previous_plan_id");
  if (in.contains("previous_plan_name") && !in["previous_plan_name"].is_null())
    out["previous_plan_name"] = string_of(in["previous_plan_name"], "previous_plan_name");
  if (in.contains("previous_dive_tissues") && !in["previous_dive_tissues"].is_null())
    out["previous_dive_tissues"] = tissue_state(in["previous_dive_tissues"], "previous_dive_tissues");
  if (in.contains("previous_dive_nuclei") && !in["previous_dive_nuclei"].is_null())
    out["previous_dive_nuclei"] = nuclei_state(in["previous_dive_nuclei"], "previous_dive_nuclei");
  if (in.contains("surface_interval_minutes") && !in["surface_interval_minutes"].is_null()) {
    double minutes = number_value(in["surface_interval_minutes"], "surface_interval_minutes", {0, 1e6});
    if (!is_whole(minutes)) invalid("surface_interval_minutes");
    out["surface_interval_minutes"] = in["surface_interval_minutes"];
  }
}

// Open or closed circuit; a closed-circuit plan keeps its loop, its bailout
// settings and the bailout schedule it showed.
void plan_circuit(const Json& in, Json& out) {
  std::string circuit = "open";
  if (in.contains("circuit_type")) {
    const Json& c = in["circuit_type"];
    if (!c.is_string() || (c != "open" && c != "closed")) invalid("circuit_type");
    circuit = c.get<std::string>();
  }
  out["circuit_type"] = circuit;
  if (circuit != "closed") return;
  if (in.contains("ccr_config")) out["ccr_config"] = ccr_config(in["ccr_config"], "ccr_config");
  if (in.contains("bailout_config"))
    out["bailout_config"] = bailout_config(in["bailout_config"], "bailout_config");
  if (in.contains("bailout_result")) {
    const Json& r = in["bailout_result"];
    if (!r.is_null() && !r.is_object()) invalid("bailout_result");
    check_finite(r, "bailout_result");
    out["bailout_result"] = r;
  }
}

}  // namespace

bool is_whole(double v) { return std::isfinite(v) && std::floor(v) == v; }

Json parse_object(const std::string& body) {
  if (body.size() > kMaxJsonBody) throw ApiError(413, "payload_too_large");
  // Levels beyond the bound are dropped while parsing (the parser keeps its
  // own stack) and the body refused: copying or destroying a document
  // recurses once per level, and 100,000 brackets exhaust the call stack.
  bool too_deep = false;
  // `depth` counts the containers already open around the event.
  const auto depth_check = [&too_deep](int depth, Json::parse_event_t event, Json&) {
    const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    if (!opens || depth < static_cast<int>(kMaxJsonDepth)) return true;
    too_deep = true;
    return false;
  };
  Json j = Json::parse(body, depth_check, false);
  if (too_deep || j.is_discarded() || !j.is_object()) throw ApiError(400, "invalid_json");
  return j;
}

Json default_diver_profile() {
  Json out{{"measurement_system", "metric"}};
  // Whole defaults travel as whole numbers (20, not 20.0), as a diver sends them.
  for (const auto& s : facts::kNumberSettings)
    out[std::string(s.wire)] = is_whole(s.defaultValue) ? Json(static_cast<std::int64_t>(s.defaultValue)) : Json(s.defaultValue);
  for (const auto& f : facts::kFlagSettings) out[std::string(f.wire)] = f.defaultValue;
  return out;
}

Json merge_diver_profile(const Json& stored, const Json& update) {
  Json out = default_diver_profile();
  for (const auto& [k, v] : stored.items())
    if (out.contains(k)) out[k] = v;
  // The model is kept only once a diver chose one; absent reads as the default.
  copy_model(stored, out, "");
  if (update.contains("measurement_system")) {
    const Json& m = update["measurement_system"];
    if (!m.is_string() || (m != "metric" && m != "imperial")) invalid("measurement_system");
    out["measurement_system"] = m;
  }
  Json changed = Json::object();
  copy_settings(update, changed, "");
  for (const auto& [k, v] : changed.items()) out[k] = v;
  // A partial update may turn one strategy on while the stored other is on.
  if (out["switch_deco_gas_on_mod"].get<bool>() && out["switch_deco_gas_at_first_stop"].get<bool>())
    invalid("switch_deco_gas_at_first_stop");
  return out;
}

// The keys are written in the order the service has always stored them.
Json clean_stored_plan(const Json& in, PlanVariant variant) {
  Json out = Json::object();
  plan_identity(in, out, variant);
  plan_dive(in, out);
  if (in.contains("environment")) out["environment"] = plan_environment(in["environment"]);
  if (in.contains("diver_profile")) out["diver_profile"] = plan_diver_profile(in["diver_profile"], "diver_profile", variant);
  if (in.contains("tanks")) out["tanks"] = list(in["tanks"], "tanks", [](const Json& t) { return plan_tank(t, "tanks"); }, 50);
  plan_schedule(in, out);
  if (variant == PlanVariant::saved) previous_dive(in, out);
  plan_circuit(in, out);
  return out;
}

std::string clean_name(const Json& body, const char* field, std::size_t max_length) {
  if (!body.contains(field)) missing(field);
  if (!body[field].is_string()) invalid(field);
  std::string name = trim(body[field].get<std::string>());
  if (name.empty() || !plain_text(name) || utf8_length(name) > max_length) invalid(field);
  return name;
}

std::optional<std::int64_t> optional_id(const Json& body, const char* field) {
  if (!body.contains(field) || body[field].is_null()) return std::nullopt;
  const Json& v = body[field];
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_float() && is_whole(v.get<double>()) && std::fabs(v.get<double>()) < 9e15)
    return static_cast<std::int64_t>(v.get<double>());
  invalid(field);
}

std::string required_string(const Json& body, const char* field) {
  if (!body.contains(field) || body[field].is_null()) missing(field);
  if (!body[field].is_string()) invalid(field);
  std::string text = body[field].get<std::string>();
  if (!valid_text(text)) invalid(field);
  return text;
}

}  // namespace halvora::service
