// Every code a plan message (PlanWarning) can carry. Views translate a
// message by its code and read names and figures back out of its English
// text, so codes and texts are fixed; the interface's table of message forms
// is checked against planMessageCodes().
#pragma once

#include <array>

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
