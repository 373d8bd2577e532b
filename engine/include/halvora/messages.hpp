// Every code a plan message (PlanWarning) can carry, and every English text
// the engine writes, in one table. Each message also carries its form's name
// and the values of its placeholders (MessageFill), which views translate; the
// English texts stay fixed for stored records and the command line. The
// interface's table of message forms is checked against messageForms().
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "halvora/types.hpp"

namespace halvora::codes {

// Input checks (errors; the plan is not computed).
inline constexpr const char* kInvalidDepth = "INVALID_DEPTH";
inline constexpr const char* kInvalidTime = "INVALID_TIME";
inline constexpr const char* kInvalidSetting = "INVALID_SETTING";
inline constexpr const char* kInvalidLevel = "INVALID_LEVEL";
inline constexpr const char* kInvalidTank = "INVALID_TANK";
inline constexpr const char* kInvalidTissueState = "INVALID_TISSUE_STATE";
inline constexpr const char* kNoTanks = "NO_TANKS";
inline constexpr const char* kNoBottomGas = "NO_BOTTOM_GAS";
inline constexpr const char* kUnsafeBottomGas = "UNSAFE_BOTTOM_GAS";

// The open-circuit schedule.
inline constexpr const char* kHypoxicGas = "HYPOXIC_GAS";
inline constexpr const char* kStopAtGfHigh = "STOP_AT_GF_HIGH";
inline constexpr const char* kDecoStopTooLong = "DECO_STOP_TOO_LONG";
inline constexpr const char* kNoDecoGasConfigured = "NO_DECO_GAS_CONFIGURED";
inline constexpr const char* kDecoGasPpo2Exceeded = "DECO_GAS_PPO2_EXCEEDED";
inline constexpr const char* kInsufficientGas = "INSUFFICIENT_GAS";
inline constexpr const char* kCnsExceeded = "CNS_EXCEEDED";
inline constexpr const char* kCnsHigh = "CNS_HIGH";
inline constexpr const char* kPpo2Exceeded = "PPO2_EXCEEDED";

// The rebreather (lower-case codes are the rebreather's own).
inline constexpr const char* kNoDiluent = "NO_DILUENT";
inline constexpr const char* kCcrSetpointTooHigh = "ccr_setpoint_too_high";
inline constexpr const char* kCcrSetpointTooLow = "ccr_setpoint_too_low";
inline constexpr const char* kCcrDiluentHypoxicAtSurface = "ccr_diluent_hypoxic_at_surface";
inline constexpr const char* kCcrLoopPpo2TooHigh = "ccr_loop_ppo2_too_high";
inline constexpr const char* kCcrO2SupplyInsufficient = "ccr_o2_supply_insufficient";
inline constexpr const char* kCcrDiluentInsufficient = "ccr_diluent_insufficient";
inline constexpr const char* kCnsWarning = "CNS_WARNING";

// The bailout from a rebreather.
inline constexpr const char* kBailoutNoTissueState = "BAILOUT_NO_TISSUE_STATE";
inline constexpr const char* kBailoutNoTanks = "BAILOUT_NO_TANKS";
inline constexpr const char* kBailoutInsufficientGas = "BAILOUT_INSUFFICIENT_GAS";

// The gradient-factor explorer's own warning (not a plan message).
inline constexpr const char* kPpo2TooHigh = "PPO2_TOO_HIGH";

}  // namespace halvora::codes

namespace halvora {

// All of the codes above, in that order.
inline constexpr std::array<const char*, 29> planMessageCodes() {
  return {codes::kInvalidDepth,
          codes::kInvalidTime,
          codes::kInvalidSetting,
          codes::kInvalidLevel,
          codes::kInvalidTank,
          codes::kInvalidTissueState,
          codes::kNoTanks,
          codes::kNoBottomGas,
          codes::kUnsafeBottomGas,
          codes::kHypoxicGas,
          codes::kStopAtGfHigh,
          codes::kDecoStopTooLong,
          codes::kNoDecoGasConfigured,
          codes::kDecoGasPpo2Exceeded,
          codes::kInsufficientGas,
          codes::kCnsExceeded,
          codes::kCnsHigh,
          codes::kPpo2Exceeded,
          codes::kNoDiluent,
          codes::kCcrSetpointTooHigh,
          codes::kCcrSetpointTooLow,
          codes::kCcrDiluentHypoxicAtSurface,
          codes::kCcrLoopPpo2TooHigh,
          codes::kCcrO2SupplyInsufficient,
          codes::kCcrDiluentInsufficient,
          codes::kCnsWarning,
          codes::kBailoutNoTissueState,
          codes::kBailoutNoTanks,
          codes::kBailoutInsufficientGas};
}

}  // namespace halvora

namespace halvora {

// Every English text the engine writes: a plan message (with its code and
// details line) or a bare line of the gas check and the successive-dives
// analysis. The value names one row of messageForms().
enum class MessageId : unsigned char {
  // Input checks of the open-circuit planner (the rebreather shares them).
  kMaxDepthNotPositive,
  kMaxDepthTooDeep,
  kBottomTimeNotPositive,
  kNoTanks,
  kNoBottomGas,
  kUnsafeBottomGas,
  kSettingNotPositive,
  kStopIntervalTooSmall,
  kLastStopTooDeep,
  kGradientFactorOutOfRange,
  kSettingNegative,
  kSettingNotFinite,
  kLevelDepthOutOfRange,
  kLevelDurationNegative,
  kTankGasInvalid,
  kTankAmountsInvalid,
  kTissueStateInvalid,
  kDecompressionModelUnknown,
  kConservatismOutOfRange,
  kNucleiStateMissing,
  kNucleiStateInvalid,
  // The open-circuit schedule.
  kHypoxicGas,
  kStopAtGfHigh,
  kDecoStopTooLong,
  kNoDecoGasConfigured,
  kDecoGasPpo2Exceeded,
  kCnsExceeded,
  kCnsHigh,
  kPpo2Exceeded,
  kInsufficientGas,
  // The rebreather.
  kNoDiluent,
  kSetpointTooHigh,
  kSetpointTooLow,
  kDiluentHypoxicAtSurface,
  kLoopDepthNotPositive,
  kLoopPpo2TooHigh,
  kO2SupplyInsufficient,
  kDiluentInsufficient,
  kLoopCnsExceeded,
  kLoopCnsWarning,
  // The bailout from a rebreather.
  kBailoutNoTissueState,
  kBailoutNoTanks,
  kBailoutInsufficientGas,
  // The gradient-factor explorer.
  kExplorerPpo2TooHigh,
  // Lines of a gas check at depth (no code).
  kGasHypoxiaRisk,
  kGasOxygenToxicityRisk,
  kGasPpo2Danger,
  // Lines of the successive-dives analysis (no code).
  kNoDives,
  kFirstDiveIncomplete,
  kDiveNeedsDecompression,
  kDiveIncomplete,
  kDiveExceedsNdl,
  kDiveBelowMod,
  kHighGfCaution,
  kShortIntervalCaution,
};

// One English text form. Placeholders name a value: {name} writes a number in
// its shortest exact form (formatNumber), a whole number as it is and a text
// as it is; {name:.2} writes a number with two decimals, halves rounded up
// (formatFixed); {name:%.2f} writes it as C's printf does.
struct MessageForm {
  MessageId id;
  const char* name;     // the form's name in a MessageFill (the id without its k)
  const char* type;     // "error" or "warning"; "" for a bare line
  const char* code;     // "" for a bare line
  const char* message;  // the text
  const char* details;  // the details line; "" = none
};

// One table of every form, read best whole: a row per message.
inline constexpr std::array<MessageForm, 55> messageForms() {
  using enum MessageId;
  return {{
      {kMaxDepthNotPositive, "maxDepthNotPositive", "error", codes::kInvalidDepth, "Maximum depth must be greater than 0", ""},
      {kMaxDepthTooDeep, "maxDepthTooDeep", "error", codes::kInvalidDepth, "Maximum depth must not exceed {limit}m", ""},
      {kBottomTimeNotPositive, "bottomTimeNotPositive", "error", codes::kInvalidTime, "Bottom time must be greater than 0", ""},
      {kNoTanks, "noTanks", "error", codes::kNoTanks, "At least one tank is required", ""},
      {kNoBottomGas, "noBottomGas", "error", codes::kNoBottomGas, "At least one tank must contain bottom gas", ""},
      {kUnsafeBottomGas, "unsafeBottomGas", "error", codes::kUnsafeBottomGas, "Bottom gas {gas} is not safe at {depth}m", "{checks}"},
      {kSettingNotPositive, "settingNotPositive", "error", codes::kInvalidSetting, "{label} must be greater than 0", "{field} = {value}"},
      {kStopIntervalTooSmall, "stopIntervalTooSmall", "error", codes::kInvalidSetting, "Deco stops distance must be at least {limit}m",
       "decoStopsDistance = {value}"},
      {kLastStopTooDeep, "lastStopTooDeep", "error", codes::kInvalidSetting, "Last stop depth must not exceed {limit}m",
       "lastStopDepth = {value}"},
      {kGradientFactorOutOfRange, "gradientFactorOutOfRange", "error", codes::kInvalidSetting, "{label} must be between {min} and {max}",
       "{field} = {value}"},
      {kSettingNegative, "settingNegative", "error", codes::kInvalidSetting, "{label} must not be negative", "{field} = {value}"},
      {kSettingNotFinite, "settingNotFinite", "error", codes::kInvalidSetting, "{label} must be a finite number", "{field} = {value}"},
      {kLevelDepthOutOfRange, "levelDepthOutOfRange", "error", codes::kInvalidLevel,
       "Level {level} depth must be greater than 0 and at most {limit}m", "depth = {value}"},
      {kLevelDurationNegative, "levelDurationNegative", "error", codes::kInvalidLevel, "Level {level} duration must not be negative",
       "duration = {value}"},
      {kTankGasInvalid, "tankGasInvalid", "error", codes::kInvalidTank, "Gas {gas} in {tank} has an invalid composition",
       "O2 = {o2}%, He = {he}%, N2 = {n2}%"},
      {kTankAmountsInvalid, "tankAmountsInvalid", "error", codes::kInvalidTank,
       "Volume and pressures of {tank} must be finite and not negative",
       "volume = {volume}L, startPressure = {start} bar, reservePressure = {reserve} bar"},
      {kTissueStateInvalid, "tissueStateInvalid", "error", codes::kInvalidTissueState, "Previous dive tissue state is invalid",
       "Compartment pressures must be finite, not negative and at most 1000 bar"},
      {kDecompressionModelUnknown, "decompressionModelUnknown", "error", codes::kInvalidSetting,
       "Decompression model must be \"buhlmann\" or \"vpmb\"", "decompressionModel = {value}"},
      {kConservatismOutOfRange, "conservatismOutOfRange", "error", codes::kInvalidSetting, "{label} must be a whole number from {min} to {max}",
       "conservatism = {value}"},
      {kNucleiStateMissing, "nucleiStateMissing", "error", codes::kInvalidTissueState,
       "VPM-B needs the bubble nuclei of the previous dive; plan that dive with VPM-B too", ""},
      {kNucleiStateInvalid, "nucleiStateInvalid", "error", codes::kInvalidTissueState,
       "Previous dive bubble nuclei are invalid",
       "Radii must be finite and above 0 \u00b5m, crushing pressures and dive minutes finite and not negative"},
      {kHypoxicGas, "hypoxicGas", "warning", codes::kHypoxicGas,
       "Gas {gas} is breathed at {depth}m, shallower than its minimum depth of {limit}m",
       "PPO2 = {ppo2:.2} bar (< 0.18)"},
      {kStopAtGfHigh, "stopAtGfHigh", "warning", codes::kStopAtGfHigh,
       "Stop at {depth}m cannot clear at GF {gf}%; it is planned at GF high ({gfHigh}%)",
       "Breathing {gas} at {depth}m"},
      {kDecoStopTooLong, "decoStopTooLong", "error", codes::kDecoStopTooLong,
       "Decompression stop at {depth}m does not clear within {minutes} minutes",
       "Use other gases or settings; this schedule cannot be dived."},
      {kNoDecoGasConfigured, "noDecoGasConfigured", "warning", codes::kNoDecoGasConfigured,
       "\"Switch at First Stop\" is enabled but no deco gas is configured",
       "Add a deco gas to enable gas switching at the first decompression stop."},
      {kDecoGasPpo2Exceeded, "decoGasPpo2Exceeded", "error", codes::kDecoGasPpo2Exceeded,
       "No safe deco gas available at first stop ({depth}m)",
       "All deco gases exceed max PPO2 ({ppo2} bar) at this depth. Either disable \"Switch at First Stop\" or add a "
       "gas with lower O2% suitable for this depth."},
      {kCnsExceeded, "cnsExceeded", "error", codes::kCnsExceeded, "CNS oxygen toxicity limit exceeded", "CNS = {cns}%"},
      {kCnsHigh, "cnsHigh", "warning", codes::kCnsHigh, "CNS oxygen toxicity is high", "CNS = {cns}%"},
      {kPpo2Exceeded, "ppo2Exceeded", "error", codes::kPpo2Exceeded, "Maximum PPO2 exceeded safe limits", "Max PPO2 = {ppo2:.2} bar"},
      {kInsufficientGas, "insufficientGas", "error", codes::kInsufficientGas, "Insufficient gas in {tank}",
       "Missing {missing}L (reserve: {reserve}L)"},
      {kNoDiluent, "noDiluent", "error", codes::kNoDiluent, "No diluent gas defined", ""},
      {kSetpointTooHigh, "setpointTooHigh", "error", codes::kCcrSetpointTooHigh,
       "High setpoint {setpoint} exceeds maximum safe PPO2 of 1.6", ""},
      {kSetpointTooLow, "setpointTooLow", "error", codes::kCcrSetpointTooLow,
       "Low setpoint {setpoint} is below safe hypoxia threshold of 0.4", ""},
      {kDiluentHypoxicAtSurface, "diluentHypoxicAtSurface", "warning", codes::kCcrDiluentHypoxicAtSurface,
       "Diluent O2 ({o2}%) is hypoxic at surface \u2014 ensure pre-breathe on O2", ""},
      {kLoopDepthNotPositive, "loopDepthNotPositive", "error", codes::kInvalidDepth, "Depth must be greater than 0", ""},
      {kLoopPpo2TooHigh, "loopPpo2TooHigh", "warning", codes::kCcrLoopPpo2TooHigh,
       "Loop PPO2 of {ppo2:.2} bar at {depth}m exceeds 1.6 \u2014 diluent {gas} is too rich for this depth", ""},
      {kO2SupplyInsufficient, "o2SupplyInsufficient", "warning", codes::kCcrO2SupplyInsufficient,
       "O\u2082 supply insufficient: {needed}L needed, {usable}L usable", ""},
      {kDiluentInsufficient, "diluentInsufficient", "warning", codes::kCcrDiluentInsufficient,
       "Diluent insufficient: {needed}L needed, {usable}L usable", ""},
      {kLoopCnsExceeded, "loopCnsExceeded", "error", codes::kCnsExceeded, "CNS oxygen toxicity at {cns}% exceeds 100% limit", ""},
      {kLoopCnsWarning, "loopCnsWarning", "warning", codes::kCnsWarning, "CNS oxygen toxicity at {cns}% is approaching 100% limit", ""},
      {kBailoutNoTissueState, "bailoutNoTissueState", "error", codes::kBailoutNoTissueState, "No tissue state available", ""},
      {kBailoutNoTanks, "bailoutNoTanks", "error", codes::kBailoutNoTanks, "No bailout tanks configured", ""},
      {kBailoutInsufficientGas, "bailoutInsufficientGas", "error", codes::kBailoutInsufficientGas, "Insufficient bailout gas: {tank}",
       "Need {needed}L, have {available}L"},
      {kExplorerPpo2TooHigh, "explorerPpo2TooHigh", "warning", codes::kPpo2TooHigh,
       "The gas's ppO2 at this depth is {ppo2:%.2f} bar, above 1.6 bar", "{ppo2:%.2f}"},
      {kGasHypoxiaRisk, "gasHypoxiaRisk", "", "", "Hypoxia risk: PPO2 = {ppo2:.2} bar (< 0.18)", ""},
      {kGasOxygenToxicityRisk, "gasOxygenToxicityRisk", "", "", "Oxygen toxicity risk: PPO2 = {ppo2:.2} bar (> {limit})", ""},
      {kGasPpo2Danger, "gasPpo2Danger", "", "", "DANGER: PPO2 = {ppo2:.2} bar exceeds safe limits!", ""},
      {kNoDives, "noDives", "", "", "No dives specified", ""},
      {kFirstDiveIncomplete, "firstDiveIncomplete", "", "", "First dive must have depth and duration specified", ""},
      {kDiveNeedsDecompression, "diveNeedsDecompression", "", "", "Dive {dive} requires decompression even with maximum interval", ""},
      {kDiveIncomplete, "diveIncomplete", "", "", "Dive {dive} has insufficient parameters", ""},
      {kDiveExceedsNdl, "diveExceedsNdl", "", "", "Dive {dive} exceeds NDL: {minutes} min requested vs {available} min available", ""},
      {kDiveBelowMod, "diveBelowMod", "", "", "Dive {dive} at {depth}m exceeds the MOD of {gas} ({mod}m)", ""},
      {kHighGfCaution, "highGfCaution", "", "",
       "High GF ({gf}%) produces less conservative results than traditional dive tables. Consider using lower GF for "
       "recreational diving.",
       ""},
      {kShortIntervalCaution, "shortIntervalCaution", "", "",
       "Short interval of {minutes}min between deep dives. B\u00fchlmann algorithm may be more permissive than "
       "traditional dive tables. Use conservative GF settings for safety.",
       ""},
  }};
}

// The table holds one row per MessageId, in its order (the last one is
// kShortIntervalCaution).
inline constexpr bool messageFormsInOrder() {
  const auto forms = messageForms();
  for (std::size_t i = 0; i < forms.size(); ++i) {
    if (static_cast<std::size_t>(forms[i].id) != i) return false;
  }
  return true;
}
static_assert(messageFormsInOrder());
static_assert(messageForms().size() == static_cast<std::size_t>(MessageId::kShortIntervalCaution) + 1);

// The label a message gives a setting ({label}), by its field name; the
// field name itself for one without a label.
inline constexpr std::array<std::array<const char*, 2>, 17> kSettingLabels = {{
    {"descentSpeed", "Descent speed"},
    {"ascentSpeed", "Ascent speed"},
    {"ascentSpeedBetweenDecoStops", "Ascent speed between deco stops"},
    {"decoStopsDistance", "Deco stops distance"},
    {"lastStopDepth", "Last stop depth"},
    {"activePpo2", "Active PPO2"},
    {"decoPpo2", "Deco PPO2"},
    {"gfLow", "Gradient factor low"},
    {"gfHigh", "Gradient factor high"},
    {"sacRate", "SAC rate"},
    {"decoSacRate", "Deco SAC rate"},
    {"gasSwitchDuration", "Gas switch duration"},
    {"emergencyStressFactor", "Emergency stress factor"},
    {"altitude", "Altitude"},
    {"surfaceIntervalMinutes", "Surface interval"},
    {"metabolicRate", "Metabolic rate"},
    {"conservatism", "Conservatism"},
}};

inline constexpr std::string_view settingLabel(std::string_view field) {
  for (const auto& row : kSettingLabels) {
    if (field == row[0]) return row[1];
  }
  return field;
}

// The name a message gives a tank that has none.
inline constexpr const char* kUnnamedTank = "tank";

// One value for a placeholder: a number, a whole number, a text, or texts
// given both as their English line and as their fills.
struct MessageArg {
  enum class Kind : unsigned char { kNumber, kWhole, kText, kLines };
  std::string_view name;
  Kind kind = Kind::kNumber;
  double number = 0;
  long long whole = 0;
  std::string_view text;
  const std::vector<MessageFill>* lines = nullptr;

  MessageArg(std::string_view n, std::floating_point auto v) : name(n), kind(Kind::kNumber), number(v) {}
  MessageArg(std::string_view n, std::integral auto v)
      : name(n), kind(Kind::kWhole), whole(static_cast<long long>(v)) {}
  MessageArg(std::string_view n, std::string_view v) : name(n), kind(Kind::kText), text(v) {}
  MessageArg(std::string_view n, const std::string& v) : name(n), kind(Kind::kText), text(v) {}
  MessageArg(std::string_view n, const char* v) : name(n), kind(Kind::kText), text(v) {}
  // `english` is written into the English text, `fills` into the message's fill.
  MessageArg(std::string_view n, std::string_view english, const std::vector<MessageFill>& fills)
      : name(n), kind(Kind::kLines), text(english), lines(&fills) {}
};

using MessageArgs = std::initializer_list<MessageArg>;

// `form` with each placeholder replaced by the value of that name.
std::string fillMessage(std::string_view form, MessageArgs args);

// One placeholder of a form as `writeForm` meets it.
struct Placeholder {
  std::string_view name;    // before the colon
  std::string_view format;  // after the colon; "" when none
  std::string_view raw;     // the whole "{...}"
  std::string_view rest;    // the form after the placeholder
};

// `form` with its text copied and each placeholder written by
// `write(placeholder, out)`, which appends to `out` and returns how many
// characters of `placeholder.rest` it wrote in its place (a unit it rewrote).
template <typename Write>
std::string writeForm(std::string_view form, Write&& write) {
  std::string text;
  text.reserve(form.size() + 16);
  std::size_t at = 0;
  while (at < form.size()) {
    const std::size_t open = form.find('{', at);
    const std::size_t close = open == std::string_view::npos ? open : form.find('}', open);
    if (close == std::string_view::npos) {
      text.append(form.substr(at));
      break;
    }
    text.append(form.substr(at, open - at));
    const std::string_view inside = form.substr(open + 1, close - open - 1);
    const std::size_t colon = inside.find(':');
    const Placeholder placeholder{inside.substr(0, colon),
                                  colon == std::string_view::npos ? std::string_view() : inside.substr(colon + 1),
                                  form.substr(open, close - open + 1), form.substr(close + 1)};
    at = close + 1 + write(placeholder, text);
  }
  return text;
}

// A number as a placeholder's format writes it: shortest form when the format
// is empty, ".N" with N decimals, "%.2f" as printf does.
std::string formatPlaceholderNumber(double value, std::string_view format);

// The text of message `id` with its values.
std::string messageText(MessageId id, MessageArgs args = {});

// Message `id` by its form's name and values (what a translation needs).
MessageFill messageFill(MessageId id, MessageArgs args = {});

// Message `id` as a plan message: its type, code, text, details line and fill.
PlanWarning planMessage(MessageId id, MessageArgs args = {});

}  // namespace halvora
