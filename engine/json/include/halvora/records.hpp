// The engine's records as the JSON form and the interface see them: for each
// record its fields, once, in reading order, each with its JSON name, its
// member, what it holds and when it is written. The JSON reader and writer
// (json.cpp) walk these lists, and halvora-record-types writes the
// interface's ui/src/engine/types.ts from them, so a field added here is read,
// written and typed everywhere at the next build.
//
// The lists live beside the JSON binding, not in the numeric engine: they say
// how a record looks outside the engine (names, when a field is left out,
// the interface's narrower types), which the engine's arithmetic never needs.
// The file itself is free of the JSON library.
//
// A field's TypeScript type follows from its C++ type (number, boolean,
// string, lists, records; std::optional: a field that may be absent) unless
// `ts` names a narrower one; `mayBeLeftOut` marks an input field the caller
// may omit (the reader then keeps the default).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "halvora/tissue_detail.hpp"
#include "halvora/types.hpp"

namespace halvora::records {

// How a field is present in the JSON form.
enum class Presence {
  // field() gives this to a member that is not a std::optional; nullable() and zeroOrOne() put
  // their own value in its place.
  Always,     // always written; read when present and not null
  // Taken from the member's type by field(), so the lists below never spell it out. Changing a
  // member to std::optional therefore changes its JSON behaviour without an edit here.
  Optional,   // std::optional: written when it holds a value; missing or null reads as empty
  // Keeps three inputs apart: absent leaves the default, null empties the member, a value sets it.
  // CcrConfig's diluent is the one field here that needs all three.
  Nullable,   // std::optional written as null when empty; a missing field keeps the default, null empties it
  // For a member that is a list in C++ while the JSON shows a single record or no field.
  // DivePlanResult's bailoutResult is the one field declared this way.
  ZeroOrOne,  // a list of at most one record, written as that record when there is one
};

// One entry of a record's list. The record and member types are template arguments, so entries of
// one list have different types and the list has to be a tuple, walked at compile time, not an
// array. An entry refers to a member and holds no value, so one constant entry serves all objects
// of the record. The modifiers below return changed copies, which lets them be chained inside a
// constexpr initialiser.
template <class R, class M>
struct Field {
  using Record = R;
  using Member = M;
  // The view owns nothing. The lists pass string literals, which live as long as the program; a
  // name put together at run time would dangle. The same holds for `doc` and `ts`.
  std::string_view name;
  // Pointer to member: `record.*member` reaches the value in a given object, for reading and, when
  // the object is not const, for writing.
  M R::*member;
  // Decides what absent and null mean for the field; `written` is a separate condition on the
  // record's content.
  Presence presence = Presence::Always;
  // Empty means there is no text for this field. Longer texts carry their own line breaks.
  std::string_view doc = {};     // the interface's doc comment
  // Plain text as far as C++ is concerned: the compiler does not check it against the member or
  // against the values the engine puts there, so a new value of a narrowed string has to be added
  // to this text as well.
  std::string_view ts = {};      // TypeScript type when narrower than the C++ type
  // Concerns the interface's type; the presence rule is left as it is.
  bool leftOut = false;          // the interface may leave the field out of an input
  // A plain function pointer keeps Field usable in constant expressions, which std::function would
  // not. The condition sees the whole record, so one field can depend on another, as conservatism
  // does on the chosen model.
  bool (*written)(const R&) = nullptr;  // written only when this holds (nullptr: always)

  // Works on a copy, as the other modifiers do, because the entry it is called on is a constant or
  // a temporary. Each modifier sets its own members, so their order in a chain does not matter,
  // except that nullable() and zeroOrOne() both set `presence` and the later one wins.
  constexpr Field describe(std::string_view text) const {
    Field f = *this;
    f.doc = text;
    return f;
  }
  // The text may be a literal union, a generic such as Partial<...>, or a name from kTsAliases. A
  // misspelt alias still compiles here and would only show in the TypeScript.
  constexpr Field typed(std::string_view type) const {
    Field f = *this;
    f.ts = type;
    return f;
  }
  // Leaves `presence` and `written` alone, so a field marked this way is still written as before;
  // only the caller gains the right to omit it.
  constexpr Field mayBeLeftOut() const {
    Field f = *this;
    f.leftOut = true;
    return f;
  }
  // Pass a function or a lambda without captures, since only those convert to the plain pointer.
  // The condition is asked of the record being written and must not rely on other state.
  constexpr Field writtenWhen(bool (*when)(const R&)) const {
    Field f = *this;
    f.written = when;
    // A field that is sometimes not written must also be allowed to be missing on the interface's
    // side, so the two are set together and the lists need no extra mayBeLeftOut().
    f.leftOut = true;
    return f;
  }
  // Meant for a std::optional member: it replaces the Optional that field() chose, so that an
  // empty value appears as null and not as a missing field. The member's type is not checked here.
  constexpr Field nullable() const {
    Field f = *this;
    f.presence = Presence::Nullable;
    return f;
  }
  // Replaces the presence chosen by field(). The member has to be a list that holds no more than
  // one record; that limit is kept by whoever fills it, not by this entry.
  constexpr Field zeroOrOne() const {
    Field f = *this;
    f.presence = Presence::ZeroOrOne;
    return f;
  }
};

// Compile-time test used by field() to choose the presence. This general case answers no, and the
// specialisation below answers yes for std::optional of whatever type.
template <class T>
struct IsOptional : std::false_type {};
// Matches std::optional itself only; a class derived from it, or a const-qualified one, falls back
// to the general case and would count as Always.
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Both types are deduced from the member pointer, so an entry needs no type written out and a
// misspelt member does not compile. For a member inherited from a base, C++ deduces the base as R,
// and a condition given to writtenWhen() would then have to take the base.
template <class R, class M>
constexpr Field<R, M> field(std::string_view name, M R::*member) {
  // Only the first three members are given; the rest keep their defaults: no text, no narrower
  // type, not omissible, written without a condition.
  return Field<R, M>{name, member, IsOptional<M>::value ? Presence::Optional : Presence::Always};
}

// Record<T>: `name`, `doc` and `fields` of each record; undefined for other
// types.
template <class T>
struct Record;

// Tells records from plain values. Record is declared but not defined in general, so for a type
// such as double the expression is ill-formed and the concept is false instead of stopping the
// build. The specialisation must be visible before the concept is first asked about a type,
// otherwise the answer would differ between places.
template <class T>
concept IsRecord = requires { Record<T>::fields; };

// Type aliases of the interface that several records use.
struct TsAlias {
  // The name that typed() texts use, such as "SegmentType" in three of the records below.
  std::string_view name;
  // TypeScript source text. It may name other aliases or records, as MessageValue names
  // MessageFill.
  std::string_view type;
  // May be empty, as it is for the two unions of literals.
  std::string_view doc;
};
// MessageValue and the MessageFill record refer to each other: a value may be a list of messages,
// each with values of its own, so texts can nest. `inline` gives the program one table although
// the header may be included in many places. A new kind of segment or contingency has to be added
// to the union here before the interface's types accept it.
inline constexpr TsAlias kTsAliases[] = {
    {"SegmentType", "'descent' | 'bottom' | 'ascent' | 'deco_stop' | 'gas_switch' | 'safety_stop'", ""},
    {"ContingencyKind", "'deeper' | 'longer' | 'deeper_longer' | 'lost_gas' | 'bailout_worst'", ""},
    {"MessageValue", "number | string | null | MessageFill[]",
     "The value of one placeholder of an engine text: a number (in the unit the\n"
     "English text writes: metres, litres, bar, percent or minutes; \"Infinity\"\n"
     "for an unbounded one, null for NaN), a text, or several texts (a list of findings)."},
};

// Written-when conditions.
inline bool modelChosen(const DiverProfile& p) { return !p.decompressionModel.empty(); }
// An empty id stands for a level that names no gas; the field is then missing from the JSON
// instead of appearing as an empty string.
inline bool gasGiven(const DiveLevel& l) { return !l.gasId.empty(); }
// Independent of hasForm(), so a message can carry details, a fill, both or neither.
inline bool hasDetails(const PlanWarning& w) { return !w.details.empty(); }
// Tests the form's name and not the values: a text without placeholders still has a form and is
// written, while values without a form are left out together with it.
inline bool hasForm(const PlanWarning& w) { return !w.fill.form.empty(); }

// ---------------------------------------------------------------- inputs

template <>
struct Record<Environment> {
  // The record's name as text, which other type texts rely on: "Partial<DiverProfile>" and
  // "MessageFill[]" only work while the names here stay the same.
  static constexpr std::string_view name = "Environment";
  static constexpr std::string_view doc = "Where the dive takes place.";
  // The tuple's type is deduced from the entries, so adding one needs no other change in the list.
  // The order here is for readers; writingOrder() works out the order of writing separately.
  static constexpr auto fields = std::tuple{
      field("waterType", &Environment::waterType).typed("'salt' | 'fresh'").describe("\"salt\" or \"fresh\"."),
      field("altitude", &Environment::altitude).describe("Metres above sea level."),
  };
};

// The three percentages are separate entries. Nitrogen is carried as stored and is not derived
// here from the other two, so code that changes one of them has to keep the others in step.
template <>
struct Record<GasMix> {
  static constexpr std::string_view name = "GasMix";
  static constexpr std::string_view doc = "One breathing gas; percentages 0–100.";
  // Both roles are plain flags next to each other; the list does not make them exclude one
  // another.
  static constexpr auto fields = std::tuple{
      field("id", &GasMix::id),
      field("name", &GasMix::name),
      field("o2", &GasMix::o2).describe("Oxygen, percent."),
      field("he", &GasMix::he).describe("Helium, percent."),
      field("n2", &GasMix::n2).describe("Nitrogen, percent."),
      field("isBottomGas", &GasMix::isBottomGas),
      field("isDecoGas", &GasMix::isDecoGas),
      field("mod", &GasMix::mod).describe("Maximum operating depth, whole metres."),
      field("minDepth", &GasMix::minDepth).describe("Shallowest breathable depth, whole metres."),
  };
};

// Two parallel lists: the same index in `n2` and `he` means the same compartment, so they must
// keep their length and order together.
template <>
struct Record<TissueState> {
  static constexpr std::string_view name = "TissueState";
  static constexpr std::string_view doc = "Inert-gas pressures of the 16 compartments, bar.";
  static constexpr auto fields = std::tuple{
      field("n2", &TissueState::n2),
      field("he", &TissueState::he),
  };
};

// The nuclei belong with a TissueState taken at the same moment. A follow-up plan takes the two
// side by side, as previousDiveTissues and previousDiveNuclei.
template <>
struct Record<NucleiState> {
  static constexpr std::string_view name = "NucleiState";
  static constexpr std::string_view doc =
      "VPM-B's bubble nuclei per compartment, carried from one plan into the next\n"
      "(a repetitive dive, or the open-circuit bailout from the loop's deepest point).";
  // The radii go on into the next dive, while the crushing pressures and the minutes describe the
  // running dive and are back at 0 on surfacing. A state taken at depth for a bailout therefore
  // has them filled.
  static constexpr auto fields = std::tuple{
      field("n2Radius", &NucleiState::n2Radius).describe("µm, critical radius of the nitrogen nuclei in force."),
      field("heRadius", &NucleiState::heRadius).describe("µm, of the helium nuclei."),
      field("n2Crush", &NucleiState::n2Crush)
          .describe("bar, greatest crushing pressure of the dive so far (0 on surfacing)."),
      field("heCrush", &NucleiState::heCrush),
      field("diveMinutes", &NucleiState::diveMinutes).describe("Minutes of the dive so far (0 on surfacing)."),
  };
};

// No entry is marked omissible for the caller's sake: DivePlanInput types this record as Partial,
// which already lets the interface send only some of the settings.
template <>
struct Record<DiverProfile> {
  static constexpr std::string_view name = "DiverProfile";
  static constexpr std::string_view doc = "The diver's planning settings.";
  // Mind the units when adding a setting: gradient factors are percentages (30, not 0.3), whereas
  // emergencyStressFactor is a plain multiplier. The last two fields share one condition, so they
  // are written together or not at all: with the model "vpmb" or "buhlmann" both appear, with an
  // empty model neither does, even if conservatism holds a value.
  static constexpr auto fields = std::tuple{
      field("sacRate", &DiverProfile::sacRate).describe("L/min at the surface."),
      field("decoSacRate", &DiverProfile::decoSacRate).describe("L/min at the surface during decompression."),
      field("gfLow", &DiverProfile::gfLow).describe("Percent."),
      field("gfHigh", &DiverProfile::gfHigh).describe("Percent."),
      field("activePpo2", &DiverProfile::activePpo2).describe("Bar."),
      field("decoPpo2", &DiverProfile::decoPpo2).describe("Bar."),
      field("descentSpeed", &DiverProfile::descentSpeed).describe("m/min."),
      field("ascentSpeed", &DiverProfile::ascentSpeed).describe("m/min."),
      field("ascentSpeedBetweenDecoStops", &DiverProfile::ascentSpeedBetweenDecoStops).describe("m/min."),
      field("lastStopDepth", &DiverProfile::lastStopDepth).describe("Metres."),
      field("decoStopsDistance", &DiverProfile::decoStopsDistance).describe("Metres."),
      field("gasSwitchDuration", &DiverProfile::gasSwitchDuration).describe("Minutes."),
      field("switchDecoGasOnMod", &DiverProfile::switchDecoGasOnMod),
      field("switchDecoGasAtFirstStop", &DiverProfile::switchDecoGasAtFirstStop),
      field("roundStopsToMinutes", &DiverProfile::roundStopsToMinutes),
      field("descentIncludedInBottomTime", &DiverProfile::descentIncludedInBottomTime),
      field("emergencyAnalysisEnabled", &DiverProfile::emergencyAnalysisEnabled),
      field("emergencyStressFactor", &DiverProfile::emergencyStressFactor).describe("Multiplier of the SAC rate."),
      field("useImperial", &DiverProfile::useImperial).describe("Display only."),
      // Written only with a chosen model: a Buhlmann profile reads as it always did.
      field("decompressionModel", &DiverProfile::decompressionModel)
          .writtenWhen(modelChosen)
          .typed("'buhlmann' | 'vpmb'")
          .describe("Absent or 'buhlmann': ZH-L16C with the gradient factors; 'vpmb': VPM-B with `conservatism`."),
      field("conservatism", &DiverProfile::conservatism)
          .writtenWhen(modelChosen)
          .describe("VPM-B conservatism, 0 to 5."),
  };
};

// Levels refer to their gas by id only, so the id has to match a gas found elsewhere in the same
// input.
template <>
struct Record<DiveLevel> {
  static constexpr std::string_view name = "DiveLevel";
  static constexpr std::string_view doc = "One planned depth level.";
  // `order` is carried as a field of its own beside the position in the list; this binding does
  // not compare the two.
  static constexpr auto fields = std::tuple{
      field("id", &DiveLevel::id),
      field("depth", &DiveLevel::depth).describe("Metres."),
      field("duration", &DiveLevel::duration).describe("Minutes."),
      field("order", &DiveLevel::order),
      field("gasId", &DiveLevel::gasId).writtenWhen(gasGiven),
  };
};

// Pressures are in bar and `volume` is water capacity, while `gasAvailable` is an amount of gas in
// litres. It is carried as stored, so changing a pressure or the volume does not update it here.
template <>
struct Record<Tank> {
  static constexpr std::string_view name = "Tank";
  static constexpr std::string_view doc = "One cylinder.";
  static constexpr auto fields = std::tuple{
      field("id", &Tank::id),
      field("name", &Tank::name),
      field("gas", &Tank::gas),
      field("volume", &Tank::volume).describe("Water capacity, litres."),
      field("startPressure", &Tank::startPressure).describe("Bar."),
      field("reservePressure", &Tank::reservePressure).describe("Bar."),
      field("gasAvailable", &Tank::gasAvailable).describe("Litres."),
  };
};

template <>
struct Record<SetpointConfig> {
  static constexpr std::string_view name = "SetpointConfig";
  static constexpr std::string_view doc = "Rebreather setpoints.";
  // The 0 in switchDepth is a marker and not a depth. The helper functions in rebreather_api.hpp
  // take the setpoints as given, so a caller there has to pass the resolved depth.
  static constexpr auto fields = std::tuple{
      field("lowSetpoint", &SetpointConfig::lowSetpoint).describe("Bar."),
      field("highSetpoint", &SetpointConfig::highSetpoint).describe("Bar."),
      field("switchDepth", &SetpointConfig::switchDepth).describe("Metres; 0 means the dive's maximum depth."),
  };
};

// DivePlanInput takes this record as Partial, so a caller can send a setpoint alone and leave the
// other settings to their defaults.
template <>
struct Record<CcrConfig> {
  static constexpr std::string_view name = "CcrConfig";
  static constexpr std::string_view doc = "Rebreather settings.";
  // For the diluent, sending null is not the same as sending nothing: `{}` keeps the default
  // diluent, `{"diluent": null}` removes it. Without nullable() a missing field would read as
  // empty and the default would be lost.
  static constexpr auto fields = std::tuple{
      field("setpoint", &CcrConfig::setpoint),
      field("diluent", &CcrConfig::diluent)
          .nullable()
          .describe("null: no diluent (an error for the rebreather planner); absent: air."),
      field("diluentTank", &CcrConfig::diluentTank),
      field("o2Tank", &CcrConfig::o2Tank),
      field("metabolicRate", &CcrConfig::metabolicRate).describe("L/min of oxygen."),
  };
};

template <>
struct Record<BailoutConfig> {
  static constexpr std::string_view name = "BailoutConfig";
  static constexpr std::string_view doc = "Open-circuit bailout settings.";
  // The factor multiplies the SAC rates: at 1.5, a rate of 20 L/min counts as 30 L/min.
  static constexpr auto fields = std::tuple{
      field("enabled", &BailoutConfig::enabled),
      field("bailoutTanks", &BailoutConfig::bailoutTanks),
      field("stressFactor", &BailoutConfig::stressFactor).describe("Multiplier of the SAC rates."),
  };
};

// The root document of a planning request. The rebreather planner and the open-circuit planner
// share it, with circuitType telling which kind of dive is meant.
template <>
struct Record<DivePlanInput> {
  static constexpr std::string_view name = "DivePlanInput";
  static constexpr std::string_view doc = "One planning request.";
  // The three settings records are typed Partial, so the caller may send single settings. The
  // omissible marks shape the interface's type only: under the Always rule the reader keeps the
  // default of a missing field whether it is marked or not. For a repetitive VPM-B dive, tissues
  // and nuclei should come from the same earlier result.
  static constexpr auto fields = std::tuple{
      field("maxDepth", &DivePlanInput::maxDepth).describe("Metres."),
      field("bottomTime", &DivePlanInput::bottomTime).describe("Minutes."),
      field("levels", &DivePlanInput::levels).mayBeLeftOut(),
      field("tanks", &DivePlanInput::tanks),
      field("diverProfile", &DivePlanInput::diverProfile).typed("Partial<DiverProfile>"),
      field("environment", &DivePlanInput::environment).mayBeLeftOut(),
      field("previousDiveTissues", &DivePlanInput::previousDiveTissues),
      field("previousDiveNuclei", &DivePlanInput::previousDiveNuclei)
          .describe("VPM-B: the previous dive's finalNucleiState, beside its tissues."),
      field("surfaceIntervalMinutes", &DivePlanInput::surfaceIntervalMinutes).mayBeLeftOut().describe("Minutes."),
      field("skipDescent", &DivePlanInput::skipDescent).mayBeLeftOut(),
      field("circuitType", &DivePlanInput::circuitType).mayBeLeftOut().typed("'open' | 'closed'"),
      field("ccrConfig", &DivePlanInput::ccrConfig).typed("Partial<CcrConfig>"),
      field("bailoutConfig", &DivePlanInput::bailoutConfig).typed("Partial<BailoutConfig>"),
  };
};

// ---------------------------------------------------------------- results

template <>
struct Record<MessageFill> {
  static constexpr std::string_view name = "MessageFill";
  static constexpr std::string_view doc = "An engine text by the name of its form and the values of its placeholders.";
  // The form name selects the sentence and the values fill it, so a view can build the text in
  // another language. Renaming a placeholder breaks translations that use the old name.
  static constexpr auto fields = std::tuple{
      field("form", &MessageFill::form),
      // An object of the placeholders' values by name (json.cpp reads and writes it).
      field("values", &MessageFill::values).typed("Record<string, MessageValue>"),
  };
};

// The same record serves errors and warnings; `type` tells them apart and not only the list in
// which a message stands.
template <>
struct Record<PlanWarning> {
  static constexpr std::string_view name = "PlanWarning";
  static constexpr std::string_view doc = "One message of a plan; any \"error\" makes the plan invalid.";
  // A view must cope with a missing `fill` and fall back on `message`, which is written without a
  // condition.
  static constexpr auto fields = std::tuple{
      field("type", &PlanWarning::type).typed("'error' | 'warning'"),
      field("code", &PlanWarning::code),
      field("message", &PlanWarning::message)
          .describe("English, kept for stored records and the command line; views translate `fill`."),
      field("details", &PlanWarning::details).writtenWhen(hasDetails),
      field("fill", &PlanWarning::fill)
          .writtenWhen(hasForm)
          .describe("Absent in a record written before messages carried their values."),
  };
};

// The gas is given by id and by name, so a row can be shown without looking the gas up.
template <>
struct Record<PlanSegment> {
  static constexpr std::string_view name = "PlanSegment";
  static constexpr std::string_view doc = "One row of the schedule.";
  // `type` uses the shared alias, as ProfilePoint's `phase` and EmergencySegment's `type` do, so
  // the three accept the same words. On a loop, ppo2 is the higher of two figures: setpoint 1.3
  // with a diluent at 1.0 bar gives 1.3, and with a diluent at 1.5 bar gives 1.5.
  static constexpr auto fields = std::tuple{
      field("startTime", &PlanSegment::startTime).describe("Runtime, minutes."),
      field("endTime", &PlanSegment::endTime),
      field("startDepth", &PlanSegment::startDepth).describe("Metres."),
      field("endDepth", &PlanSegment::endDepth),
      field("gasId", &PlanSegment::gasId),
      field("gasName", &PlanSegment::gasName),
      field("type", &PlanSegment::type).typed("SegmentType"),
      field("gasConsumed", &PlanSegment::gasConsumed).describe("Surface litres."),
      field("avgDepth", &PlanSegment::avgDepth).describe("Metres."),
      field("setpoint", &PlanSegment::setpoint).describe("Rebreather only, bar."),
      field("equivalentO2", &PlanSegment::equivalentO2),
      field("ppo2", &PlanSegment::ppo2)
          .describe(
              "Bar at the segment's deepest point: the gas's ppO₂, or on a rebreather the\n"
              "loop's (the setpoint, or the diluent's own ppO₂ where higher); 0 when the\n"
              "gas is unknown."),
  };
};

// Stops are also rows of the schedule; this record adds what a row lacks, the gradient factor the
// stop was planned to.
template <>
struct Record<DecoStop> {
  static constexpr std::string_view name = "DecoStop";
  static constexpr std::string_view doc = "One held decompression stop.";
  // runTime is the moment of arrival and does not include `duration`: a stop reached at minute 42
  // has 42 here, however long it is held.
  static constexpr auto fields = std::tuple{
      field("depth", &DecoStop::depth).describe("Metres."),
      field("duration", &DecoStop::duration).describe("Minutes."),
      field("gasId", &DecoStop::gasId),
      field("gasName", &DecoStop::gasName),
      field("runTime", &DecoStop::runTime).describe("Runtime at arrival, minutes."),
      field("gf", &DecoStop::gf).describe("Gradient factor the stop was planned to, percent."),
  };
};

template <>
struct Record<GasSwitch> {
  static constexpr std::string_view name = "GasSwitch";
  static constexpr std::string_view doc = "One gas change.";
  // `time` marks the start of the switch, so the minutes the switch itself takes come after it.
  static constexpr auto fields = std::tuple{
      field("depth", &GasSwitch::depth).describe("Metres."),
      field("time", &GasSwitch::time).describe("Runtime when the switch starts, minutes."),
      field("fromGasId", &GasSwitch::fromGasId),
      field("fromGasName", &GasSwitch::fromGasName),
      field("toGasId", &GasSwitch::toGasId),
      field("toGasName", &GasSwitch::toGasName),
  };
};

template <>
struct Record<ProfilePoint> {
  static constexpr std::string_view name = "ProfilePoint";
  static constexpr std::string_view doc = "One sample of the profile chart.";
  // ppo2 is taken at the sample's own depth, while a segment's is taken at its deepest point, so
  // on an ascent the samples can lie below the figure of their segment.
  static constexpr auto fields = std::tuple{
      field("time", &ProfilePoint::time).describe("Minutes."),
      field("depth", &ProfilePoint::depth).describe("Metres."),
      field("gasId", &ProfilePoint::gasId),
      field("phase", &ProfilePoint::phase).typed("SegmentType"),
      field("ceilingDepth", &ProfilePoint::ceilingDepth).describe("Metres."),
      field("gfAtDepth", &ProfilePoint::gfAtDepth).describe("Percent."),
      field("tissueLoadings", &ProfilePoint::tissueLoadings).describe("16 compartment totals, bar."),
      field("setpoint", &ProfilePoint::setpoint),
      field("equivalentO2", &ProfilePoint::equivalentO2),
      field("ppo2", &ProfilePoint::ppo2).describe("Bar at this depth, as PlanSegment.ppo2."),
  };
};

// A line does not have to stand for one cylinder: bottom tanks can be reported together under a
// fixed id.
template <>
struct Record<TankConsumption> {
  static constexpr std::string_view name = "TankConsumption";
  static constexpr std::string_view doc = "One line of the per-tank gas summary.";
  // Code that looks a tank up by tankId must expect no match for "bottom-gas-combined".
  // percentUsed is measured against the usable gas, so it should not be read as a share of the
  // full cylinder.
  static constexpr auto fields = std::tuple{
      field("tankId", &TankConsumption::tankId).describe("A tank id, or \"bottom-gas-combined\"."),
      field("tankName", &TankConsumption::tankName),
      field("gasName", &TankConsumption::gasName),
      field("gasUsed", &TankConsumption::gasUsed).describe("Litres."),
      field("gasAvailable", &TankConsumption::gasAvailable),
      field("remaining", &TankConsumption::remaining),
      field("percentUsed", &TankConsumption::percentUsed).describe("Percent of the usable gas."),
      field("isAdequate", &TankConsumption::isAdequate),
      field("reserveGas", &TankConsumption::reserveGas).describe("Litres."),
  };
};

template <>
struct Record<EmergencySegment> {
  static constexpr std::string_view name = "EmergencySegment";
  // Empty: the interface gets no text for this record.
  static constexpr std::string_view doc = "";
  // gasConsumed already counts both divers; doubling it again would overstate the need.
  static constexpr auto fields = std::tuple{
      field("fromDepth", &EmergencySegment::fromDepth).describe("Metres."),
      field("toDepth", &EmergencySegment::toDepth),
      field("duration", &EmergencySegment::duration).describe("Minutes."),
      field("gasId", &EmergencySegment::gasId),
      field("gasName", &EmergencySegment::gasName),
      field("gasConsumed", &EmergencySegment::gasConsumed).describe("Litres for both divers."),
      field("type", &EmergencySegment::type).typed("SegmentType"),
  };
};

template <>
struct Record<EmergencyTankStatus> {
  static constexpr std::string_view name = "EmergencyTankStatus";
  static constexpr std::string_view doc = "";
  // A unit is stated on the first of several related fields, and the gas amounts after normalUsage
  // are litres too. `status` is one of three fixed words, so a further grade in the engine needs
  // its word added here.
  static constexpr auto fields = std::tuple{
      field("tankId", &EmergencyTankStatus::tankId),
      field("tankName", &EmergencyTankStatus::tankName),
      field("gasName", &EmergencyTankStatus::gasName),
      field("normalUsage", &EmergencyTankStatus::normalUsage).describe("Litres."),
      field("emergencyUsage", &EmergencyTankStatus::emergencyUsage),
      field("totalNeeded", &EmergencyTankStatus::totalNeeded),
      field("available", &EmergencyTankStatus::available),
      field("remaining", &EmergencyTankStatus::remaining),
      field("isAdequate", &EmergencyTankStatus::isAdequate),
      field("margin", &EmergencyTankStatus::margin).describe("Percent."),
      field("status", &EmergencyTankStatus::status).typed("'insufficient' | 'marginal' | 'adequate'"),
  };
};

template <>
struct Record<EmergencyAnalysis> {
  static constexpr std::string_view name = "EmergencyAnalysis";
  static constexpr std::string_view doc = "Buddy out-of-gas analysis of an open-circuit plan.";
  // Read the two turn-pressure fields together. A turnPressure of 0 means there are no bottom
  // tanks, not that they may be emptied, and a shortfall above 0 means the tanks do not hold
  // enough at the start to reach the suggested figure.
  static constexpr auto fields = std::tuple{
      field("isEnabled", &EmergencyAnalysis::isEnabled),
      field("stressFactor", &EmergencyAnalysis::stressFactor),
      field("totalGasNeeded", &EmergencyAnalysis::totalGasNeeded).describe("Litres."),
      field("segments", &EmergencyAnalysis::segments),
      field("emergencyAscentTime", &EmergencyAnalysis::emergencyAscentTime).describe("Minutes."),
      field("tankStatus", &EmergencyAnalysis::tankStatus),
      field("isAdequate", &EmergencyAnalysis::isAdequate),
      field("turnPressure", &EmergencyAnalysis::turnPressure)
          .describe("Suggested turn pressure of the bottom tanks, bar (a multiple of 10); 0 without bottom tanks."),
      field("turnPressureShortfall", &EmergencyAnalysis::turnPressureShortfall)
          .describe("Litres the bottom tanks lack to start at that turn pressure; 0 when it is reachable."),
  };
};

template <>
struct Record<CcrMetrics> {
  static constexpr std::string_view name = "CcrMetrics";
  static constexpr std::string_view doc = "";
  // A short summary for display; the setpoints are copied here beside the result so a view need
  // not go back to the input.
  static constexpr auto fields = std::tuple{
      field("equivalentO2AtMaxDepth", &CcrMetrics::equivalentO2AtMaxDepth).describe("Percent."),
      field("diluentName", &CcrMetrics::diluentName),
      field("lowSetpoint", &CcrMetrics::lowSetpoint).describe("Bar."),
      field("highSetpoint", &CcrMetrics::highSetpoint),
  };
};

// Resembles ContingencyCylinder but is a record of its own with other JSON names, so the two
// cannot be swapped.
template <>
struct Record<BailoutGasRequirement> {
  static constexpr std::string_view name = "BailoutGasRequirement";
  static constexpr std::string_view doc = "";
  // These names are spelled "liters", whereas ContingencyCylinder has "litres". Both spellings are
  // part of the JSON form, and making them alike would break documents already stored.
  static constexpr auto fields = std::tuple{
      field("tankId", &BailoutGasRequirement::tankId),
      field("tankName", &BailoutGasRequirement::tankName),
      field("gasName", &BailoutGasRequirement::gasName),
      field("litersNeeded", &BailoutGasRequirement::litersNeeded).describe("Litres."),
      field("litersAvailable", &BailoutGasRequirement::litersAvailable),
      field("isAdequate", &BailoutGasRequirement::isAdequate),
  };
};

// Shared by both planners, and also the form in which a rebreather plan is handed back to
// calculateBailoutPlan as `result`, so its fields have to survive being written and read again.
template <>
struct Record<DivePlanResult> {
  static constexpr std::string_view name = "DivePlanResult";
  static constexpr std::string_view doc = "The result of a plan.";
  // The max and the peak ppO₂ fields are different measures and may disagree; show the peak ones
  // beside the run-time table. For a following VPM-B dive pass finalTissueState and
  // finalNucleiState on together. bailoutResult is a list in C++ but a single record in the JSON,
  // or missing when the list is empty.
  static constexpr auto fields = std::tuple{
      field("isValid", &DivePlanResult::isValid),
      field("errors", &DivePlanResult::errors),
      field("warnings", &DivePlanResult::warnings),
      field("segments", &DivePlanResult::segments),
      field("decoStops", &DivePlanResult::decoStops),
      field("gasSwitches", &DivePlanResult::gasSwitches),
      field("profilePoints", &DivePlanResult::profilePoints),
      field("totalRuntime", &DivePlanResult::totalRuntime).describe("Minutes, rounded up."),
      field("totalDecoTime", &DivePlanResult::totalDecoTime).describe("Minutes."),
      field("totalBottomTime", &DivePlanResult::totalBottomTime).describe("Minutes."),
      field("maxDepth", &DivePlanResult::maxDepth).describe("Metres."),
      field("avgDepth", &DivePlanResult::avgDepth).describe("Metres."),
      field("tankConsumption", &DivePlanResult::tankConsumption),
      field("totalGasUsed", &DivePlanResult::totalGasUsed).describe("Litres."),
      field("cnsOxygenPercent", &DivePlanResult::cnsOxygenPercent).describe("Percent."),
      field("otuUnits", &DivePlanResult::otuUnits),
      field("maxPpo2", &DivePlanResult::maxPpo2).describe("Bar."),
      field("maxBottomPpo2", &DivePlanResult::maxBottomPpo2),
      field("maxDecoPpo2", &DivePlanResult::maxDecoPpo2),
      field("peakPpo2", &DivePlanResult::peakPpo2)
          .describe(
              "Bar: the highest ppO₂ breathed, as the run-time table shows it (each\n"
              "segment at its deepest point): overall, on bottom gases, on deco gases.\n"
              "The max fields above are the oxygen checks' own figures."),
      field("peakBottomPpo2", &DivePlanResult::peakBottomPpo2),
      field("peakDecoPpo2", &DivePlanResult::peakDecoPpo2),
      field("maxEnd", &DivePlanResult::maxEnd).describe("Metres."),
      field("maxGasDensity", &DivePlanResult::maxGasDensity).describe("g/L."),
      field("tissueStateAtMaxDepth", &DivePlanResult::tissueStateAtMaxDepth)
          .describe("Present once the schedule was computed."),
      field("emergencyAnalysis", &DivePlanResult::emergencyAnalysis).describe("Open circuit only."),
      field("finalTissueState", &DivePlanResult::finalTissueState),
      field("nucleiStateAtMaxDepth", &DivePlanResult::nucleiStateAtMaxDepth)
          .describe("VPM-B plans only: the nuclei where tissueStateAtMaxDepth and finalTissueState are taken."),
      field("finalNucleiState", &DivePlanResult::finalNucleiState),
      field("circuitType", &DivePlanResult::circuitType)
          .typed("'open' | 'closed'")
          .describe("\"closed\" for rebreather plans."),
      field("ccrMetrics", &DivePlanResult::ccrMetrics),
      field("bailoutResult", &DivePlanResult::bailoutResult).zeroOrOne(),
  };
};

template <>
struct Record<BailoutResult> {
  static constexpr std::string_view name = "BailoutResult";
  static constexpr std::string_view doc = "Whether the open-circuit bailout suffices.";
  // ocPlanResult holds the open-circuit ascent as a plan, and the bailout's own verdict stands
  // beside it in isAdequate; look at both, since a valid ascent can still need more gas than is
  // carried.
  static constexpr auto fields = std::tuple{
      field("isAdequate", &BailoutResult::isAdequate),
      field("ocPlanResult", &BailoutResult::ocPlanResult),
      field("gasRequirements", &BailoutResult::gasRequirements),
      field("warnings", &BailoutResult::warnings),
      field("totalBailoutRuntime", &BailoutResult::totalBailoutRuntime).describe("Minutes."),
      field("totalBailoutDecoTime", &BailoutResult::totalBailoutDecoTime),
  };
};

// Used by the plan's own summary and by the variants alike, so their cylinders can be compared
// line by line.
template <>
struct Record<ContingencyCylinder> {
  static constexpr std::string_view name = "ContingencyCylinder";
  static constexpr std::string_view doc =
      "One cylinder of a contingency plan: the gas it needs against what it holds above its reserve.";
  // litresAvailable has the reserve already taken off; subtracting it again would count it twice.
  // As with TankConsumption, tankId is not certain to name a real tank.
  static constexpr auto fields = std::tuple{
      field("tankId", &ContingencyCylinder::tankId)
          .describe("A tank id, \"bottom-gas-combined\", or a rebreather supply line's id."),
      field("tankName", &ContingencyCylinder::tankName),
      field("gasName", &ContingencyCylinder::gasName),
      field("litresNeeded", &ContingencyCylinder::litresNeeded).describe("Litres at the surface."),
      field("litresAvailable", &ContingencyCylinder::litresAvailable).describe("Litres above the reserve pressure."),
      field("isEnough", &ContingencyCylinder::isEnough),
  };
};

template <>
struct Record<BailoutPoint> {
  static constexpr std::string_view name = "BailoutPoint";
  static constexpr std::string_view doc = "Where the rebreather's loop fails in the bailout that needs the most gas.";
  // levelIndex counts from 0 in the order dived, so the third level is 2. runTime is measured from
  // the start of the dive, which lets it be added to the length of the ascent that follows.
  static constexpr auto fields = std::tuple{
      field("where", &BailoutPoint::where)
          .typed("'level_end' | 'ascent_start'")
          .describe("The end of a level, or the end of the last level (the start of the ascent)."),
      field("levelIndex", &BailoutPoint::levelIndex).describe("The level, in dive order from 0."),
      field("depth", &BailoutPoint::depth).describe("Metres."),
      field("runTime", &BailoutPoint::runTime).describe("Minutes of the dive when the loop fails."),
  };
};

// Signed figures: a contingency that takes 95 minutes against 80 for the plan gives 15, and one
// that takes 70 gives -10.
template <>
struct Record<ContingencyDifference> {
  static constexpr std::string_view name = "ContingencyDifference";
  static constexpr std::string_view doc = "A contingency plan's figures minus the plan's own (positive: more).";
  // The runtime of a bailout needs care. If the loop fails at minute 40 and the ascent takes 30,
  // the dive lasts 70; against a plan of 60 the difference is 10, although the variant's own
  // totalRuntime is 30. Subtracting the two totals directly would give -30.
  static constexpr auto fields = std::tuple{
      field("totalRuntime", &ContingencyDifference::totalRuntime)
          .describe("Minutes; for a bailout, the failure time plus the bailout ascent."),
      field("totalDecoTime", &ContingencyDifference::totalDecoTime),
      field("cnsOxygenPercent", &ContingencyDifference::cnsOxygenPercent),
      field("otuUnits", &ContingencyDifference::otuUnits),
      field("peakPpo2", &ContingencyDifference::peakPpo2).describe("Bar."),
      field("totalGasUsed", &ContingencyDifference::totalGasUsed).describe("Litres."),
  };
};

// One record for all kinds of contingency; `kind` tells which of the fields that describe the
// change have a meaning.
template <>
struct Record<ContingencyVariant> {
  static constexpr std::string_view name = "ContingencyVariant";
  static constexpr std::string_view doc = "One contingency plan: the plan the engine gives for the changed input.";
  // isDiveable is stricter than isValid: a schedule may be computed without errors and still fail
  // because one cylinder runs short. An empty lostTankId is the normal state for kinds other than
  // lost_gas.
  static constexpr auto fields = std::tuple{
      field("kind", &ContingencyVariant::kind).typed("ContingencyKind"),
      field("extraDepth", &ContingencyVariant::extraDepth).describe("Metres added to the deepest level."),
      field("extraTime", &ContingencyVariant::extraTime).describe("Minutes added to the last level."),
      field("lostTankId", &ContingencyVariant::lostTankId)
          .describe("lost_gas: the cylinder left out and its gas (empty otherwise)."),
      field("lostGasId", &ContingencyVariant::lostGasId),
      field("lostGasName", &ContingencyVariant::lostGasName),
      field("bailoutPoint", &ContingencyVariant::bailoutPoint),
      field("isValid", &ContingencyVariant::isValid),
      field("isDiveable", &ContingencyVariant::isDiveable).describe("Valid, and every cylinder holds enough."),
      field("errors", &ContingencyVariant::errors),
      field("totalRuntime", &ContingencyVariant::totalRuntime)
          .describe("Minutes; for a bailout, from the failure to the surface."),
      field("totalDecoTime", &ContingencyVariant::totalDecoTime),
      field("decoStops", &ContingencyVariant::decoStops),
      field("segments", &ContingencyVariant::segments),
      field("gasSwitches", &ContingencyVariant::gasSwitches),
      field("cylinders", &ContingencyVariant::cylinders),
      field("totalGasUsed", &ContingencyVariant::totalGasUsed).describe("Litres."),
      field("cnsOxygenPercent", &ContingencyVariant::cnsOxygenPercent),
      field("otuUnits", &ContingencyVariant::otuUnits),
      field("peakPpo2", &ContingencyVariant::peakPpo2).describe("Bar, the highest the diver breathes."),
      field("difference", &ContingencyVariant::difference),
  };
};

template <>
struct Record<ContingencySummary> {
  static constexpr std::string_view name = "ContingencySummary";
  static constexpr std::string_view doc = "The plan's own figures, which the variants are compared with.";
  // The names match those of ContingencyVariant, so the same view code can read either side. The
  // schedule rows and gas switches are not repeated here.
  static constexpr auto fields = std::tuple{
      field("isValid", &ContingencySummary::isValid),
      field("totalRuntime", &ContingencySummary::totalRuntime),
      field("totalDecoTime", &ContingencySummary::totalDecoTime),
      field("decoStops", &ContingencySummary::decoStops),
      field("cylinders", &ContingencySummary::cylinders),
      field("totalGasUsed", &ContingencySummary::totalGasUsed),
      field("cnsOxygenPercent", &ContingencySummary::cnsOxygenPercent),
      field("otuUnits", &ContingencySummary::otuUnits),
      field("peakPpo2", &ContingencySummary::peakPpo2),
  };
};

template <>
struct Record<ContingencyResult> {
  static constexpr std::string_view name = "ContingencyResult";
  static constexpr std::string_view doc = "The plan and its contingency plans.";
  // The variants are complete figures in themselves; `base` is kept once and not copied into each
  // of them.
  static constexpr auto fields = std::tuple{
      field("base", &ContingencyResult::base),
      field("variants", &ContingencyResult::variants),
  };
};

// `limit` moves with the gradient factor and `mValue` is the same line at 100 %, so the two
// coincide when the factor in force is 100.
template <>
struct Record<CompartmentLoad> {
  static constexpr std::string_view name = "CompartmentLoad";
  static constexpr std::string_view doc = "One compartment at one moment of a plan (calculateTissueDetail).";
  // Nitrogen and helium count together against the limit: 1.8 bar and 0.6 bar against 3.0 bar give
  // 80 percent. `trend` is a sign only and says nothing about the rate.
  static constexpr auto fields = std::tuple{
      field("n2", &CompartmentLoad::n2).describe("Nitrogen, bar."),
      field("he", &CompartmentLoad::he).describe("Helium, bar."),
      field("limit", &CompartmentLoad::limit)
          .describe("Tolerated inert-gas pressure at the gradient factor in force, bar."),
      field("mValue", &CompartmentLoad::mValue)
          .describe("Tolerated inert-gas pressure at gradient factor 100 % (the ZH-L16C M-value), bar."),
      field("percentOfLimit", &CompartmentLoad::percentOfLimit)
          .describe("(n2 + he) / limit, percent; above 100 the compartment is over the line."),
      field("trend", &CompartmentLoad::trend).typed("-1 | 0 | 1").describe("1 taking up gas, -1 giving it off, 0 steady."),
  };
};

template <>
struct Record<TissueDetailPoint> {
  static constexpr std::string_view name = "TissueDetailPoint";
  static constexpr std::string_view doc = "One moment of a plan's tissues.";
  // leadingCompartment is an index from 0 into `compartments`, so 4 means the fifth one; add 1
  // before showing it as a compartment number.
  static constexpr auto fields = std::tuple{
      field("time", &TissueDetailPoint::time).describe("Run time, minutes."),
      field("depth", &TissueDetailPoint::depth).describe("Metres."),
      field("ambientPressure", &TissueDetailPoint::ambientPressure).describe("Bar."),
      field("gf", &TissueDetailPoint::gf).describe("Gradient factor of `limit`, percent."),
      field("leadingCompartment", &TissueDetailPoint::leadingCompartment)
          .describe("0-15: the compartment nearest its limit."),
      field("compartments", &TissueDetailPoint::compartments).describe("The 16 compartments, fastest first."),
  };
};

template <>
struct Record<TissueDetailResult> {
  static constexpr std::string_view name = "TissueDetailResult";
  // The words quoted here are the ones the `limitKind` field is typed with; keep the two in step.
  static constexpr std::string_view doc =
      "A plan's tissues compartment by compartment. `limitKind` \"gradient_factor\":\n"
      "the limit is the ZH-L16C M-value at the plan's gradient factor;\n"
      "\"m_value_reference\": a VPM-B plan, whose stops follow the bubble model, shown\n"
      "against the ZH-L16C M-value as a reference.";
  // Look at limitKind before judging percentOfLimit: for "m_value_reference" the line is only a
  // comparison and not what the stops were planned to. Points are not evenly spaced, because
  // sampleMinutes applies to stays at one depth.
  static constexpr auto fields = std::tuple{
      field("isValid", &TissueDetailResult::isValid),
      field("errors", &TissueDetailResult::errors),
      field("limitKind", &TissueDetailResult::limitKind).typed("'gradient_factor' | 'm_value_reference'"),
      field("sampleMinutes", &TissueDetailResult::sampleMinutes)
          .describe("Spacing of the moments added inside a stay at one depth, minutes."),
      field("points", &TissueDetailResult::points),
  };
};

// Every record above, in the order the interface's types list them.
template <class... T>
struct RecordList {};
using AllRecords =
    RecordList<Environment, GasMix, TissueState, NucleiState, DiverProfile, DiveLevel, Tank, SetpointConfig, CcrConfig,
               BailoutConfig, DivePlanInput, MessageFill, PlanWarning, PlanSegment, DecoStop, GasSwitch, ProfilePoint,
               TankConsumption, EmergencySegment, EmergencyTankStatus, EmergencyAnalysis, CcrMetrics,
               BailoutGasRequirement, DivePlanResult, BailoutResult, ContingencyCylinder, BailoutPoint,
               ContingencyDifference, ContingencyVariant, ContingencySummary, ContingencyResult, CompartmentLoad,
               TissueDetailPoint, TissueDetailResult>;

// The order in which a record's fields are written: byte order of their names
// (as a JSON document is written), computed once at compile time.
template <class T>
constexpr auto writingOrder() {
  // The number of fields comes from the tuple's type, so the arrays below grow with the list by
  // themselves.
  constexpr std::size_t count = std::tuple_size_v<std::remove_cv_t<decltype(Record<T>::fields)>>;
  // A tuple can be indexed only by constants, but sorting needs indices that change as it runs, so
  // the names are first copied into an array.
  std::array<std::string_view, count> names{};
  // A lambda called on the spot, only to obtain the pack I = 0, 1, ... count-1. The fold then
  // assigns names[0], names[1] and so on from the entries at the same positions.
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((names[I] = std::get<I>(Record<T>::fields).name), ...);
  }(std::make_index_sequence<count>{});
  // Holds positions in the field list, not names. It starts as 0, 1, 2, ... and is only ever
  // permuted, so each field stays in it exactly once.
  std::array<std::size_t, count> order{};
  for (std::size_t i = 0; i < count; ++i) order[i] = i;
  // Before each pass the first i entries are already in order, and the pass moves entry i down to
  // its place. With no field or a single one the loop does not run.
  for (std::size_t i = 1; i < count; ++i) {  // insertion sort: constexpr and short lists
    // `k > 0` is tested first and keeps k - 1 from wrapping below zero. For Environment the names
    // are waterType, altitude: at i = 1 "altitude" is smaller, the positions change places and the
    // order becomes 1, 0. Comparison is by byte, so a digit comes before a letter and GasMix has
    // "n2" before "name".
    for (std::size_t k = i; k > 0 && names[order[k]] < names[order[k - 1]]; --k) {
      // Only positions change places; `names` stays as it was, so names[order[k]] remains a valid
      // lookup throughout.
      const std::size_t swap = order[k];
      order[k] = order[k - 1];
      order[k - 1] = swap;
    }
  }
  // order[j] is the list position of the field written as number j. For GasMix that is 3, 0, 5, 6,
  // 8, 7, 4, 1, 2: he, id, isBottomGas, isDecoGas, minDepth, mod, n2, name, o2.
  return order;
}

}  // namespace halvora::records
