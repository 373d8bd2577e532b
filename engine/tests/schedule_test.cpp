// The laws every open-circuit schedule obeys and the cases the planner must
// refuse or flag. Its reference schedules are in reference/oc_schedules.json.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <halvora/schedule.hpp>
#include <halvora/tissues.hpp>

#include "builders.hpp"

namespace halvora {
namespace {

using test::bottomGas;
using test::decoGas;
using test::level;
using test::plan;

std::string describe(const DivePlanResult& r) {
  std::string text;
  for (const auto& s : r.segments) {
    text += "  " + s.type + " " + std::to_string(s.startTime) + "-" + std::to_string(s.endTime) + " " +
            std::to_string(s.startDepth) + "->" + std::to_string(s.endDepth) + " " + s.gasName + "\n";
  }
  for (const auto& e : r.errors) text += "  error " + e.code + ": " + e.message + "\n";
  return text;
}

DivePlanInput withProfile(DivePlanInput input, const std::function<void(DiverProfile&)>& change) {
  change(input.diverProfile);
  return input;
}

struct Seg {
  const char* type;
  double start, end, from, to;
  const char* gas;
};

// The first expected.size() segments of the plan, or all of them with `all`.
void expectSegments(const DivePlanResult& r, const std::vector<Seg>& expected, bool all = true) {
  if (all) {
    ASSERT_EQ(r.segments.size(), expected.size()) << describe(r);
  } else {
    ASSERT_GE(r.segments.size(), expected.size()) << describe(r);
  }
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("segment " + std::to_string(i));
    const PlanSegment& s = r.segments[i];
    EXPECT_EQ(s.type, expected[i].type);
    EXPECT_EQ(s.startTime, expected[i].start);
    EXPECT_EQ(s.endTime, expected[i].end);
    EXPECT_EQ(s.startDepth, expected[i].from);
    EXPECT_EQ(s.endDepth, expected[i].to);
    EXPECT_EQ(s.gasName, expected[i].gas);
  }
}

TEST(Schedule, NoDecompressionSegments) {
  const DivePlanResult air = calculateDivePlan(plan(18, 20));
  EXPECT_TRUE(air.isValid);
  expectSegments(air, {{"descent", 0, 1, 0, 18, "Air"},
                       {"bottom", 1, 21, 18, 18, "Air"},
                       {"ascent", 21, 23, 18, 5, "Air"},
                       {"safety_stop", 23, 26, 5, 5, "Air"},
                       {"ascent", 26, 28, 5, 0, "Air"}});

  const DivePlanResult oxygen = calculateDivePlan(plan(18, 20, bottomGas(21), {decoGas(100)}));
  expectSegments(oxygen, {{"descent", 0, 1, 0, 18, "Air"},
                          {"bottom", 1, 21, 18, 18, "Air"},
                          {"ascent", 21, 23, 18, 6, "Air"},
                          {"gas_switch", 23, 24, 6, 6, "Air"},
                          {"ascent", 24, 25, 6, 5, "Oxygen"},
                          {"safety_stop", 25, 28, 5, 5, "Oxygen"},
                          {"ascent", 28, 30, 5, 0, "Oxygen"}});

  // A last level shallower than 5 m: no safety stop, slow ascent to the surface.
  const DivePlanResult shallow = calculateDivePlan(plan(4, 30));
  expectSegments(shallow, {{"descent", 0, 1, 0, 4, "Air"}, {"bottom", 1, 31, 4, 4, "Air"}, {"ascent", 31, 33, 4, 0, "Air"}});
}

TEST(Schedule, MultiLevelMoves) {
  DivePlanInput decompressed = plan(40, 30);
  decompressed.levels = {level(40, 20, 0), level(15, 10, 1)};
  const DivePlanResult r = calculateDivePlan(decompressed);
  expectSegments(r,
                 {{"descent", 0, 3, 0, 40, "Air"},
                  {"bottom", 3, 23, 40, 40, "Air"},
                  {"ascent", 23, 26, 40, 18, "Air"},
                  {"deco_stop", 26, 28, 18, 18, "Air"},
                  {"ascent", 28, 29, 18, 15, "Air"},
                  {"bottom", 29, 39, 15, 15, "Air"}},
                 false);

  // The second level names EAN 50: plain ascent (21 m is below the ceiling),
  // one minute on air at 21 m charged at the bottom SAC rate, then EAN 50.
  DivePlanInput switched = plan(40, 25, bottomGas(21), {decoGas(50)});
  switched.levels = {level(40, 20, 0), level(21, 5, 1, switched.tanks[1].gas.id)};
  const DivePlanResult s = calculateDivePlan(switched);
  expectSegments(s,
                 {{"descent", 0, 3, 0, 40, "Air"},
                  {"bottom", 3, 23, 40, 40, "Air"},
                  {"ascent", 23, 26, 40, 21, "Air"},
                  {"gas_switch", 26, 27, 21, 21, "Air"},
                  {"bottom", 27, 32, 21, 21, "EAN 50"}},
                 false);
  EXPECT_DOUBLE_EQ(s.segments[3].gasConsumed, 62);
  ASSERT_FALSE(s.gasSwitches.empty());
  EXPECT_EQ(s.gasSwitches[0].depth, 21);
  EXPECT_EQ(s.gasSwitches[0].time, 26);

  // Levels are planned in `order`, whatever their position in the list.
  DivePlanInput reordered = decompressed;
  std::swap(reordered.levels[0], reordered.levels[1]);
  EXPECT_EQ(calculateDivePlan(reordered).totalRuntime, r.totalRuntime);
}

TEST(Schedule, DescentIncludedInBottomTime) {
  DivePlanInput input = plan(30, 10);
  input.diverProfile.descentIncludedInBottomTime = true;
  const DivePlanResult r = calculateDivePlan(input);
  ASSERT_GE(r.segments.size(), 2u);
  EXPECT_EQ(r.segments[1].type, "bottom");
  EXPECT_EQ(r.segments[1].endTime - r.segments[1].startTime, 8);
}

TEST(Schedule, NoBreathableDecoGasAtTheFirstStopEndsPlanning) {
  DivePlanInput input = plan(40, 20, bottomGas(21), {decoGas(100)});
  input.diverProfile.switchDecoGasOnMod = false;
  input.diverProfile.switchDecoGasAtFirstStop = true;
  const DivePlanResult r = calculateDivePlan(input);
  EXPECT_FALSE(r.isValid);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].code, "DECO_GAS_PPO2_EXCEEDED");
  EXPECT_EQ(r.errors[0].message, "No safe deco gas available at first stop (18m)");
  EXPECT_EQ(r.errors[0].details,
            "All deco gases exceed max PPO2 (1.6 bar) at this depth. Either disable \"Switch at First Stop\" or add a "
            "gas with lower O2% suitable for this depth.");
  EXPECT_FALSE(r.finalTissueState.has_value());
  EXPECT_FALSE(r.emergencyAnalysis.has_value());
  EXPECT_TRUE(r.tissueStateAtMaxDepth.has_value());
  EXPECT_EQ(r.totalRuntime, 0);
  EXPECT_EQ(r.segments.size(), 2u);  // descent and bottom

  // No deco gas at all: a warning, and planning goes on.
  DivePlanInput none = plan(40, 20);
  none.diverProfile.switchDecoGasAtFirstStop = true;
  const DivePlanResult w = calculateDivePlan(none);
  EXPECT_EQ(w.totalRuntime, 77);
  ASSERT_FALSE(w.warnings.empty());
  EXPECT_EQ(w.warnings[0].code, "NO_DECO_GAS_CONFIGURED");
  EXPECT_EQ(w.warnings[0].message, "\"Switch at First Stop\" is enabled but no deco gas is configured");
  EXPECT_EQ(w.warnings[0].details, "Add a deco gas to enable gas switching at the first decompression stop.");
}

struct Message {
  std::string code;
  std::string message;
  std::string details;
};

struct ValidationCase {
  const char* name;
  std::function<DivePlanInput()> input;
  std::vector<Message> errors;
};

const std::vector<ValidationCase> kValidation = {
    {"no depth, no tanks",
     [] {
       DivePlanInput input;
       input.bottomTime = 10;
       return input;
     },
     {{"INVALID_DEPTH", "Maximum depth must be greater than 0", ""},
      {"NO_TANKS", "At least one tank is required", ""},
      {"NO_BOTTOM_GAS", "At least one tank must contain bottom gas", ""}}},
    {"no depth, no time, no tanks",
     [] { return DivePlanInput{}; },
     {{"INVALID_DEPTH", "Maximum depth must be greater than 0", ""},
      {"INVALID_TIME", "Bottom time must be greater than 0", ""},
      {"NO_TANKS", "At least one tank is required", ""},
      {"NO_BOTTOM_GAS", "At least one tank must contain bottom gas", ""}}},
    {"air at 70 m",
     [] { return plan(70, 10); },
     {{"UNSAFE_BOTTOM_GAS", "Bottom gas Air is not safe at 70m",
       "Oxygen toxicity risk: PPO2 = 1.68 bar (> 1.4); DANGER: PPO2 = 1.68 bar exceeds safe limits!"}}},
    {"only a deco tank",
     [] {
       DivePlanInput input = plan(30, 10);
       input.tanks[0].gas.isBottomGas = false;
       input.tanks[0].gas.isDecoGas = true;
       return input;
     },
     {{"NO_BOTTOM_GAS", "At least one tank must contain bottom gas", ""}}},
    {"zero descent speed",
     [] { return withProfile(plan(30, 10), [](DiverProfile& p) { p.descentSpeed = 0; }); },
     {{"INVALID_SETTING", "Descent speed must be greater than 0", "descentSpeed = 0"}}},
    {"negative ascent speed",
     [] { return withProfile(plan(30, 10), [](DiverProfile& p) { p.ascentSpeed = -9; }); },
     {{"INVALID_SETTING", "Ascent speed must be greater than 0", "ascentSpeed = -9"}}},
    {"ascent speed between stops not a number",
     [] { return withProfile(plan(30, 10), [](DiverProfile& p) { p.ascentSpeedBetweenDecoStops = std::nan(""); }); },
     {{"INVALID_SETTING", "Ascent speed between deco stops must be greater than 0",
       "ascentSpeedBetweenDecoStops = NaN"}}},
    {"zero stop interval",
     [] { return withProfile(plan(30, 10), [](DiverProfile& p) { p.decoStopsDistance = 0; }); },
     {{"INVALID_SETTING", "Deco stops distance must be greater than 0", "decoStopsDistance = 0"}}},
    {"infinite last stop",
     [] { return withProfile(plan(30, 10), [](DiverProfile& p) { p.lastStopDepth = INFINITY; }); },
     {{"INVALID_SETTING", "Last stop depth must be greater than 0", "lastStopDepth = Infinity"}}},
    {"gradient factors out of range",
     [] {
       return withProfile(plan(30, 10), [](DiverProfile& p) {
         p.gfLow = 0;
         p.gfHigh = 120;
       });
     },
     {{"INVALID_SETTING", "Gradient factor low must be between 1 and 100", "gfLow = 0"},
      {"INVALID_SETTING", "Gradient factor high must be between 1 and 100", "gfHigh = 120"}}},
    {"not-a-number depth and time",
     [] { return plan(std::nan(""), std::nan("")); },
     {{"INVALID_DEPTH", "Maximum depth must be greater than 0", ""},
      {"INVALID_TIME", "Bottom time must be greater than 0", ""}}},
    {"level with a negative duration",
     [] {
       DivePlanInput input = plan(30, 10);
       input.levels = {level(30, -10, 0)};
       return input;
     },
     {{"INVALID_LEVEL", "Level 1 duration must not be negative", "duration = -10"}}},
    {"gas with more than 100 percent",
     [] {
       DivePlanInput input = plan(30, 10);
       input.tanks[0].gas.he = 90;
       return input;
     },
     {{"INVALID_TANK", "Gas Air in Back Gas has an invalid composition", "O2 = 21%, He = 90%, N2 = 79%"}}},
    {"nitrogen that is not the rest of the mix",
     [] {
       DivePlanInput input = plan(30, 10);
       input.tanks[0].gas.n2 = 50;
       return input;
     },
     {{"INVALID_TANK", "Gas Air in Back Gas has an invalid composition", "O2 = 21%, He = 0%, N2 = 50%"}}},
    {"nitrogen far beyond the mix",
     [] {
       DivePlanInput input = plan(18, 20);
       input.tanks[0].gas.n2 = 1e6;
       return input;
     },
     {{"INVALID_TANK", "Gas Air in Back Gas has an invalid composition", "O2 = 21%, He = 0%, N2 = 1000000%"}}},
    {"deeper than the planner goes",
     [] { return plan(1200, 10, bottomGas(1, 95)); },
     {{"INVALID_DEPTH", "Maximum depth must not exceed 1000m", ""}}},
    {"stop interval finer than 0.1 m",
     [] { return withProfile(plan(30, 10), [](DiverProfile& p) { p.decoStopsDistance = 0.05; }); },
     {{"INVALID_SETTING", "Deco stops distance must be at least 0.1m", "decoStopsDistance = 0.05"}}},
    {"last stop below 1000 m",
     [] { return withProfile(plan(30, 10), [](DiverProfile& p) { p.lastStopDepth = 1500; }); },
     {{"INVALID_SETTING", "Last stop depth must not exceed 1000m", "lastStopDepth = 1500"}}},
    {"negative deco SAC rate",
     [] { return withProfile(plan(30, 10), [](DiverProfile& p) { p.decoSacRate = -2.5; }); },
     {{"INVALID_SETTING", "Deco SAC rate must not be negative", "decoSacRate = -2.5"}}},
    {"altitude not a number",
     [] {
       DivePlanInput input = plan(30, 10);
       input.environment.altitude = std::nan("");
       return input;
     },
     {{"INVALID_SETTING", "Altitude must be a finite number", "altitude = NaN"}}},
    {"endless surface interval",
     [] {
       DivePlanInput input = plan(30, 10);
       input.surfaceIntervalMinutes = INFINITY;
       return input;
     },
     {{"INVALID_SETTING", "Surface interval must be a finite number", "surfaceIntervalMinutes = Infinity"}}},
    {"level at the surface",
     [] {
       DivePlanInput input = plan(30, 10);
       input.levels = {level(30, 10, 0), level(0, 5, 1)};
       return input;
     },
     {{"INVALID_LEVEL", "Level 2 depth must be greater than 0 and at most 1000m", "depth = 0"}}},
    {"tank with a negative volume",
     [] {
       DivePlanInput input = plan(30, 10);
       input.tanks[0].name = "";
       input.tanks[0].volume = -12.5;
       return input;
     },
     {{"INVALID_TANK", "Volume and pressures of tank must be finite and not negative",
       "volume = -12.5L, startPressure = 200 bar, reservePressure = 50 bar"}}},
    {"previous tissues not a number",
     [] {
       DivePlanInput input = plan(30, 10);
       TissueState tissues;
       tissues.n2.fill(0.79);
       tissues.n2[3] = std::nan("");
       input.previousDiveTissues = tissues;
       return input;
     },
     {{"INVALID_TISSUE_STATE", "Previous dive tissue state is invalid",
       "Compartment pressures must be finite, not negative and at most 1000 bar"}}},
};

TEST(Schedule, ValidationErrors) {
  for (const auto& c : kValidation) {
    SCOPED_TRACE(c.name);
    const DivePlanResult r = calculateDivePlan(c.input());
    EXPECT_FALSE(r.isValid);
    EXPECT_TRUE(r.segments.empty());
    EXPECT_TRUE(r.decoStops.empty());
    EXPECT_FALSE(r.finalTissueState.has_value());
    ASSERT_EQ(r.errors.size(), c.errors.size()) << describe(r);
    for (std::size_t i = 0; i < c.errors.size(); ++i) {
      EXPECT_EQ(r.errors[i].type, "error");
      EXPECT_EQ(r.errors[i].code, c.errors[i].code);
      EXPECT_EQ(r.errors[i].message, c.errors[i].message);
      EXPECT_EQ(r.errors[i].details, c.errors[i].details);
    }
  }
}

TEST(Schedule, NitrogenOf1e300IsRefusedNotPlanned) {
  // Once planned stops until memory ran out.
  DivePlanInput input = plan(18, 20);
  input.tanks[0].gas.n2 = 1e300;
  const DivePlanResult r = calculateDivePlan(input);
  EXPECT_FALSE(r.isValid);
  ASSERT_EQ(r.errors.size(), 1U);
  EXPECT_EQ(r.errors[0].code, "INVALID_TANK");
  EXPECT_TRUE(r.decoStops.empty());
}

TEST(Schedule, PlanErrorsAfterTheSchedule) {
  // 40 m for 20 min on air from one 12 L tank: the schedule stands, the gas
  // does not suffice.
  const DivePlanResult r = calculateDivePlan(plan(40, 20));
  EXPECT_FALSE(r.isValid);
  EXPECT_EQ(r.totalRuntime, 77);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].code, "INSUFFICIENT_GAS");
  EXPECT_EQ(r.errors[0].message, "Insufficient gas in Back Gas");
  EXPECT_TRUE(r.emergencyAnalysis.has_value());
  EXPECT_TRUE(r.finalTissueState.has_value());

  // Oxygen allowed to 9 m (deco ppO2 1.9): 1.75 bar on the move 9 -> 6 m.
  DivePlanInput hot = plan(30, 20, bottomGas(21), {decoGas(100)});
  hot.tanks[0].volume = 24;
  hot.tanks[1].gas.mod = 9;
  hot.diverProfile.decoPpo2 = 1.9;
  const DivePlanResult p = calculateDivePlan(hot);
  ASSERT_FALSE(p.errors.empty()) << describe(p);
  EXPECT_EQ(p.errors.back().code, "PPO2_EXCEEDED");
  EXPECT_EQ(p.errors.back().message, "Maximum PPO2 exceeded safe limits");
  EXPECT_EQ(p.errors.back().details, "Max PPO2 = 1.75 bar");

  // Oxygen toxicity on the rounded CNS figure: high above 80 %, exceeded above 100 %.
  struct Cns {
    double minutes;
    const char* code;
    const char* message;
    const char* details;
  };
  const Cns cnsRows[] = {
      {120, "CNS_HIGH", "CNS oxygen toxicity is high", "CNS = 83%"},
      {150, "CNS_EXCEEDED", "CNS oxygen toxicity limit exceeded", "CNS = 105%"},
  };
  for (const Cns& row : cnsRows) {
    DivePlanInput nitrox = plan(33, row.minutes, bottomGas(32));
    nitrox.tanks[0].volume = 400;
    const DivePlanResult n = calculateDivePlan(nitrox);
    const std::vector<PlanWarning>& list = std::string(row.code) == "CNS_HIGH" ? n.warnings : n.errors;
    const auto found = std::find_if(list.begin(), list.end(), [&](const PlanWarning& w) { return w.code == row.code; });
    ASSERT_NE(found, list.end()) << row.code << describe(n);
    EXPECT_EQ(found->message, row.message);
    EXPECT_EQ(found->details, row.details);
  }
}

void expectScheduleLaws(const DivePlanResult& r, const DiverProfile& profile);

// ---- Faults of the written procedure, mended.

TEST(Schedule, StopAtTheLastStopDepthIsAlwaysHeld) {
  // 18 m for 29 min on air with a 6 m last stop: the ceiling calls for a 3 m
  // stop, shallower than the last stop. The diver holds 6 m and clears it to
  // the surface at GF high instead of surfacing, or sitting there for 999 min.
  DivePlanInput input = plan(18, 29);
  input.tanks[0].volume = 24;
  input.diverProfile.lastStopDepth = 6;
  const DivePlanResult r = calculateDivePlan(input);
  EXPECT_TRUE(r.isValid) << describe(r);
  ASSERT_EQ(r.decoStops.size(), 1u) << describe(r);
  EXPECT_EQ(r.decoStops[0].depth, 6);
  EXPECT_LT(r.decoStops[0].duration, 30);
  EXPECT_LT(r.totalRuntime, 70);
  // Departing the stop, the diver may surface at GF high.
  const ProfilePoint* departure = nullptr;
  for (const auto& point : r.profilePoints) {
    if (point.phase == "deco_stop") departure = &point;
  }
  ASSERT_NE(departure, nullptr);
  EXPECT_EQ(departure->gfAtDepth, 70);
  EXPECT_LE(departure->ceilingDepth, 0);
}

TEST(Schedule, LastStopThatCannotClearOnTheLineUsesGfHigh) {
  // Air at a 6 m last stop: at the line's GF 43 % the slow compartments settle
  // above what the surface tolerates, so the stop could never end. It is
  // planned at GF high and says so.
  DivePlanInput input = plan(30, 60);
  input.tanks[0].volume = 100;
  input.levels = {level(30, 30, 0), level(16, 30, 1)};
  input.diverProfile.lastStopDepth = 6;
  const DivePlanResult r = calculateDivePlan(input);
  EXPECT_TRUE(r.isValid) << describe(r);
  ASSERT_EQ(r.decoStops.size(), 2u) << describe(r);
  EXPECT_EQ(r.decoStops[1].depth, 6);
  EXPECT_LT(r.decoStops[1].duration, kStopTimeCap);
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_EQ(r.warnings[0].code, "STOP_AT_GF_HIGH");
  EXPECT_EQ(r.warnings[0].message, "Stop at 6m cannot clear at GF 43%; it is planned at GF high (70%)");
  EXPECT_EQ(r.warnings[0].details, "Breathing Air at 6m");
  EXPECT_EQ(r.decoStops[1].gf, 70);
  expectScheduleLaws(r, input.diverProfile);
}

TEST(Schedule, SegmentsCarryTheirPpo2AndStopsTheirGradientFactor) {
  // 40 m / 20 min on air with EAN 50: ppO2 at each segment's deepest point on
  // its own gas; the stops climb the line from GF low at the first stop.
  DivePlanInput input = plan(40, 20, bottomGas(21), {decoGas(50)});
  input.tanks[0].volume = 24;
  const DivePlanResult r = calculateDivePlan(input);
  ASSERT_TRUE(r.isValid) << describe(r);
  for (const PlanSegment& s : r.segments) {
    const double o2 = s.gasName == "Air" ? 21 : 50;
    EXPECT_NEAR(s.ppo2, o2 / 100 * (1 + std::max(s.startDepth, s.endDepth) / 10), 1e-12) << s.type;
  }
  for (const ProfilePoint& p : r.profilePoints) {
    const double o2 = p.gasId == input.tanks[0].gas.id ? 21 : 50;
    EXPECT_NEAR(p.ppo2, o2 / 100 * (1 + p.depth / 10), 1e-12) << p.time;
  }
  // A level's samples open with the ceiling on arrival: none yet after the
  // descent, the first stop's worth at its end.
  const auto bottom = std::find_if(r.profilePoints.begin(), r.profilePoints.end(),
                                   [](const ProfilePoint& p) { return p.phase == "bottom"; });
  ASSERT_NE(bottom, r.profilePoints.end());
  EXPECT_EQ(bottom->ceilingDepth, 0);
  EXPECT_GT(std::next(bottom)->ceilingDepth, 15);
  ASSERT_GE(r.decoStops.size(), 2u);
  const double first = r.decoStops.front().depth;
  for (const DecoStop& stop : r.decoStops) {
    const double gf = input.diverProfile.gfLow +
                      (input.diverProfile.gfHigh - input.diverProfile.gfLow) * (first - stop.depth) / first;
    EXPECT_NEAR(stop.gf, gf, 1e-9) << stop.depth;
  }
}

// The peak ppO2 figures are the highest the segments show, so a summary of
// them never reads below the run-time table: at an EAN 50 switch at 21 m the
// diver breathes 1.55 bar, while the checks' segment averages say less.
struct PeakCase {
  const char* name;
  DivePlanInput input;
  double peakBottom;  // bar
  double peakDeco;    // bar, 0 without a deco gas
};

TEST(Schedule, PeakPpo2IsTheHighestBreathed) {
  const auto withBigTank = [](DivePlanInput input) {
    input.tanks[0].volume = 24;
    return input;
  };
  const std::vector<PeakCase> cases = {
      // 40 m on air: 0.21 x 5.0; EAN 50 from 21 m: 0.50 x 3.1.
      {"40 m on air, EAN 50", withBigTank(plan(40, 20, bottomGas(21), {decoGas(50)})), 1.05, 1.55},
      // 40 m on EAN 25: 0.25 x 5.0; EAN 50 from 21 m.
      {"40 m on EAN 25, EAN 50", withBigTank(plan(40, 25, bottomGas(25), {decoGas(50)})), 1.25, 1.55},
      // Oxygen from 6 m: 1.0 x 1.6.
      {"45 m trimix, EAN 50 and oxygen", withBigTank(plan(45, 25, bottomGas(21, 35), {decoGas(50), decoGas(100)})), 1.155,
       1.6},
      {"18 m on air, no deco gas", plan(18, 20), 0.588, 0},
  };
  for (const PeakCase& c : cases) {
    const DivePlanResult r = calculateDivePlan(c.input);
    ASSERT_FALSE(r.segments.empty()) << c.name;
    double highest = 0;
    for (const PlanSegment& s : r.segments) highest = std::max(highest, s.ppo2);
    EXPECT_NEAR(r.peakBottomPpo2, c.peakBottom, 1e-9) << c.name;
    EXPECT_NEAR(r.peakDecoPpo2, c.peakDeco, 1e-9) << c.name;
    EXPECT_EQ(r.peakPpo2, highest) << c.name;
    EXPECT_EQ(r.peakPpo2, std::max(r.peakBottomPpo2, r.peakDecoPpo2)) << c.name;
    // The checks' own figures are kept as they were and never exceed the peaks.
    EXPECT_LE(r.maxBottomPpo2, r.peakBottomPpo2 + 1e-12) << c.name;
    EXPECT_LE(r.maxDecoPpo2, r.peakDecoPpo2 + 1e-12) << c.name;
  }
}

TEST(Schedule, NoStopDeeperThanTheDiver) {
  // A deep level, then a long shallow one: the slow compartments keep the
  // ceiling below the last level's depth, so the first stop lies deeper than
  // the diver. The stops start where the diver is.
  DivePlanInput input = plan(50, 50);
  input.tanks[0].volume = 100;
  input.levels = {level(50, 40, 0), level(9, 10, 1)};
  const DivePlanResult r = calculateDivePlan(input);
  const double lastLevel = 9;
  const double firstStop = firstStopDepth(*r.tissueStateAtMaxDepth, 30, 3);
  ASSERT_GT(firstStop, lastLevel) << "the case no longer has a first stop below the last level";
  // The diver never jumps in depth: each segment starts where the last ended.
  for (std::size_t i = 1; i < r.segments.size(); ++i) {
    EXPECT_EQ(r.segments[i].startDepth, r.segments[i - 1].endDepth) << describe(r);
  }
  // The final ascent's stops begin at the last level's depth.
  double lastLevelEnd = 0;
  for (const auto& s : r.segments) {
    if (s.type == "bottom") lastLevelEnd = s.endTime;
  }
  std::vector<DecoStop> finalStops;
  for (const auto& stop : r.decoStops) {
    if (stop.runTime >= lastLevelEnd) finalStops.push_back(stop);
  }
  ASSERT_FALSE(finalStops.empty());
  EXPECT_EQ(finalStops.front().depth, lastLevel);
  EXPECT_EQ(finalStops.front().runTime, lastLevelEnd);
  for (const auto& stop : finalStops) EXPECT_LE(stop.depth, lastLevel);
  EXPECT_EQ(finalStops.back().depth, 3);
  expectScheduleLaws(r, input.diverProfile);
  EXPECT_TRUE(std::none_of(r.errors.begin(), r.errors.end(),
                           [](const PlanWarning& e) { return e.code == "DECO_STOP_TOO_LONG"; }));
}

TEST(Schedule, StopThatNeverClearsIsAnError) {
  // A stop that does not clear within 999 minutes: pure helium breathed at the
  // stop with a very low gradient factor still loads the fast helium tissues
  // beyond what GF 1 tolerates one stop up.
  DivePlanInput input = plan(60, 60, bottomGas(10, 90));
  input.tanks[0].volume = 1000;
  input.diverProfile.gfLow = 1;
  input.diverProfile.gfHigh = 1;
  const DivePlanResult r = calculateDivePlan(input);
  const bool capped = std::any_of(r.decoStops.begin(), r.decoStops.end(),
                                  [](const DecoStop& s) { return s.duration >= kStopTimeCap; });
  ASSERT_TRUE(capped) << describe(r);
  EXPECT_FALSE(r.isValid);
  ASSERT_FALSE(r.errors.empty());
  EXPECT_EQ(r.errors[0].code, "DECO_STOP_TOO_LONG");
  EXPECT_EQ(r.errors[0].message, "Decompression stop at 15m does not clear within 999 minutes");
  EXPECT_EQ(r.errors[0].details, "Use other gases or settings; this schedule cannot be dived.");
}

TEST(Schedule, HypoxicGasAtTheSurfaceIsWarned) {
  // Tx 10/70 from the surface to 60 m and back, with no other gas.
  DivePlanInput input = plan(60, 10, bottomGas(10, 70));
  input.tanks[0].volume = 40;
  const DivePlanResult r = calculateDivePlan(input);
  DivePlanInput normoxic = plan(60, 10, bottomGas(21, 35));
  normoxic.tanks[0].volume = 40;
  const DivePlanResult reference = calculateDivePlan(normoxic);
  auto hypoxic = std::find_if(r.warnings.begin(), r.warnings.end(),
                              [](const PlanWarning& w) { return w.code == "HYPOXIC_GAS"; });
  ASSERT_NE(hypoxic, r.warnings.end());
  EXPECT_EQ(hypoxic->message, "Gas Tx 10/70 is breathed at 0m, shallower than its minimum depth of 8m");
  EXPECT_EQ(hypoxic->details, "PPO2 = 0.10 bar (< 0.18)");
  EXPECT_TRUE(std::none_of(reference.warnings.begin(), reference.warnings.end(),
                           [](const PlanWarning& w) { return w.code == "HYPOXIC_GAS"; }));
  EXPECT_GT(r.totalRuntime, 0);
}

// ---- Laws every schedule obeys.

// The stop after a held one in the stop list (held or not), or the surface.
double nextStopDepth(const DivePlanResult& r, std::size_t i, const DiverProfile& p) {
  const double next = r.decoStops[i].depth - p.decoStopsDistance;
  return next >= p.lastStopDepth ? next : 0;
}

void expectScheduleLaws(const DivePlanResult& r, const DiverProfile& profile) {
  ASSERT_TRUE(r.finalTissueState.has_value()) << describe(r);
  // Run time: the segments follow each other without gaps and sum up.
  double sum = 0;
  double clock = 0;
  for (const auto& s : r.segments) {
    EXPECT_DOUBLE_EQ(s.startTime, clock);
    sum += s.endTime - s.startTime;
    clock = s.endTime;
  }
  EXPECT_EQ(r.totalRuntime, static_cast<int>(std::ceil(sum)));
  for (std::size_t i = 1; i < r.segments.size(); ++i) EXPECT_EQ(r.segments[i].startDepth, r.segments[i - 1].endDepth);
  EXPECT_EQ(r.segments.back().endDepth, 0);
  EXPECT_EQ(r.profilePoints.back().depth, 0);
  // Each held stop ends with the ceiling, at that stop's gradient factor, no
  // deeper than the next stop (read from the departure sample).
  std::size_t stop = 0;
  for (std::size_t i = 0; i + 1 < r.profilePoints.size() && stop < r.decoStops.size(); ++i) {
    const ProfilePoint& arrival = r.profilePoints[i];
    const ProfilePoint& departure = r.profilePoints[i + 1];
    if (arrival.phase != "deco_stop" || departure.phase != "deco_stop" || arrival.depth != departure.depth) continue;
    if (arrival.time != r.decoStops[stop].runTime && std::fabs(arrival.time - r.decoStops[stop].runTime) > 0.5) continue;
    EXPECT_LE(departure.ceilingDepth, nextStopDepth(r, stop, profile) + 1e-9) << "stop at " << r.decoStops[stop].depth;
    ++stop;
    ++i;
  }
  EXPECT_EQ(stop, r.decoStops.size());
  // No stop is deeper than the deepest level.
  for (const auto& s : r.decoStops) EXPECT_LE(s.depth, r.maxDepth);
}

DivePlanInput gridPlan(double depth, double minutes, const GasMix& gas, double gfLow, double gfHigh) {
  DivePlanInput input = plan(depth, minutes, gas);
  input.tanks[0].volume = 200;  // gas is not what these laws are about
  input.diverProfile.gfLow = gfLow;
  input.diverProfile.gfHigh = gfHigh;
  return input;
}

TEST(ScheduleLaws, SingleGasGrid) {
  struct GasAt {
    GasMix gas;
    std::vector<double> depths;
  };
  const std::vector<GasAt> gases = {
      {bottomGas(21), {9, 15, 21, 30, 39, 45, 51}},
      {bottomGas(32), {12, 18, 24, 30}},
      {bottomGas(21, 35), {30, 45, 54}},
      {bottomGas(18, 45), {45, 60, 66}},
  };
  const std::vector<double> times = {5, 10, 20, 30, 45, 60, 90};
  const std::vector<std::pair<double, double>> gfs = {{30, 70}, {30, 85}, {50, 80}, {100, 100}};
  for (const auto& g : gases) {
    for (const auto& [low, high] : gfs) {
      std::vector<std::vector<double>> deco(g.depths.size(), std::vector<double>(times.size()));
      for (std::size_t d = 0; d < g.depths.size(); ++d) {
        for (std::size_t t = 0; t < times.size(); ++t) {
          SCOPED_TRACE(g.gas.name + " " + std::to_string(g.depths[d]) + " m " + std::to_string(times[t]) + " min GF " +
                       std::to_string(low) + "/" + std::to_string(high));
          const DivePlanInput input = gridPlan(g.depths[d], times[t], g.gas, low, high);
          const DivePlanResult r = calculateDivePlan(input);
          expectScheduleLaws(r, input.diverProfile);
          deco[d][t] = r.totalDecoTime;
          if (d > 0) {
            EXPECT_GE(deco[d][t], deco[d - 1][t]) << "deeper gave less decompression";
          }
          if (t > 0) {
            EXPECT_GE(deco[d][t], deco[d][t - 1]) << "longer gave less decompression";
          }
        }
      }
    }
  }
}

TEST(ScheduleLaws, HigherGfHighNeverLengthensTheAscent) {
  const std::vector<double> highs = {50, 60, 70, 80, 85, 90, 100};
  for (double depth : {21.0, 30.0, 40.0, 50.0}) {
    for (double minutes : {10.0, 25.0, 40.0, 70.0}) {
      double previous = INFINITY;
      for (double high : highs) {
        SCOPED_TRACE(std::to_string(depth) + " m " + std::to_string(minutes) + " min GF 30/" + std::to_string(high));
        const DivePlanInput input = gridPlan(depth, minutes, bottomGas(21), 30, high);
        const DivePlanResult r = calculateDivePlan(input);
        expectScheduleLaws(r, input.diverProfile);
        EXPECT_LE(r.totalDecoTime, previous);
        previous = r.totalDecoTime;
      }
    }
  }
}

TEST(ScheduleLaws, MultiGasPlansKeepTheirShape) {
  // With deco gases the switch rules may cost a minute for a less
  // conservative GF pair (EAN 28 at 24 m for 38 min with EAN 50 and oxygen:
  // GF 40/85 switches at 21 m, GF 50/95 rides to 6 m), so only the shape laws
  // hold here.
  for (double depth : {24.0, 36.0, 45.0, 60.0}) {
    for (double minutes : {10.0, 25.0, 38.0}) {
      for (const auto& [low, high] : std::vector<std::pair<double, double>>{{40, 85}, {50, 95}, {30, 70}}) {
        const GasMix bottom = depth > 40 ? bottomGas(18, 45) : bottomGas(28);
        DivePlanInput input = plan(depth, minutes, bottom, {decoGas(50), decoGas(100)});
        for (auto& tank : input.tanks) tank.volume = 100;
        input.diverProfile.gfLow = low;
        input.diverProfile.gfHigh = high;
        SCOPED_TRACE(std::to_string(depth) + " m " + std::to_string(minutes) + " min");
        expectScheduleLaws(calculateDivePlan(input), input.diverProfile);
      }
    }
  }
}

TEST(ScheduleLaws, MultiLevelPlansStayContinuous) {
  // Deep then shallow levels, with ordinary and awkward last stops: the diver
  // never jumps in depth, every stop is held where the diver is, and the plan
  // ends at the surface with a clean ceiling at GF high.
  for (double lastStop : {3.0, 6.0}) {
    for (double first : {30.0, 45.0, 60.0}) {
      for (double second : {2.0, 4.0, 9.0, 16.0, 21.0}) {
        for (double minutes : {10.0, 30.0, 60.0}) {
          DivePlanInput input = plan(first, 2 * minutes, bottomGas(first > 40 ? 18 : 21, first > 40 ? 45 : 0));
          input.tanks[0].volume = 500;
          input.levels = {level(first, minutes, 0), level(second, minutes, 1)};
          input.diverProfile.lastStopDepth = lastStop;
          SCOPED_TRACE(std::to_string(first) + " m then " + std::to_string(second) + " m, " + std::to_string(minutes) +
                       " min each, last stop " + std::to_string(lastStop));
          const DivePlanResult r = calculateDivePlan(input);
          ASSERT_TRUE(r.finalTissueState.has_value()) << describe(r);
          for (std::size_t i = 1; i < r.segments.size(); ++i) {
            EXPECT_EQ(r.segments[i].startDepth, r.segments[i - 1].endDepth) << describe(r);
            EXPECT_DOUBLE_EQ(r.segments[i].startTime, r.segments[i - 1].endTime);
          }
          EXPECT_EQ(r.segments.back().endDepth, 0);
          // Trimix alone cannot clear a 6 m last stop: its inert pressure there
          // stays above what GF high tolerates at the surface. That plan is an
          // error, never a valid schedule; every other one surfaces clean.
          const bool capped = std::any_of(r.errors.begin(), r.errors.end(),
                                          [](const PlanWarning& e) { return e.code == "DECO_STOP_TOO_LONG"; });
          if (capped) {
            EXPECT_FALSE(r.isValid);
            EXPECT_TRUE(first > 40 && lastStop == 6) << describe(r);
          } else {
            EXPECT_LE(tissueCeiling(*r.finalTissueState, input.diverProfile.gfHigh), 0.0) << describe(r);
          }
          for (const auto& e : r.errors) {
            EXPECT_TRUE(e.code == "INSUFFICIENT_GAS" || e.code == "DECO_STOP_TOO_LONG") << e.message;
          }
        }
      }
    }
  }
}

TEST(Schedule, HelpersOfTheSchedule) {
  const std::vector<GasMix> gases = {decoGas(50), decoGas(100), bottomGas(21)};
  struct Row {
    double depth;
    const char* expected;  // nullptr: none
  };
  const std::vector<Row> rows = {{6, "Oxygen"}, {7, "EAN 50"}, {21, "EAN 50"}, {22, "EAN 50"}, {23, nullptr}};
  for (const auto& row : rows) {
    const auto best = bestDecoGas(gases, row.depth);
    if (row.expected == nullptr) {
      EXPECT_FALSE(best.has_value()) << row.depth;
    } else {
      ASSERT_TRUE(best.has_value()) << row.depth;
      EXPECT_EQ(best->name, row.expected);
    }
  }

  // stopTime is 0 when the ceiling already clears the next stop, a multiple of
  // 0.5 otherwise.
  TissueState loaded = updateAtDepth(updateForDepthChange(initialTissues(), 0, 40, 18, bottomGas(21)), 40, 20,
                                     bottomGas(21));
  EXPECT_EQ(stopTime(loaded, 21, 18, bottomGas(21), 30), 0);
  const double m = stopTime(updateForDepthChange(loaded, 40, 18, 9, bottomGas(21)), 18, 15, bottomGas(21), 30);
  EXPECT_GT(m, 0);
  EXPECT_EQ(std::fmod(m, 0.5), 0);

  // mergeAscents joins touching ascents on the same gas, time-weighted.
  auto ascent = [](double start, double end, double from, double to, const char* gas, double litres, double avg) {
    PlanSegment s;
    s.startTime = start;
    s.endTime = end;
    s.startDepth = from;
    s.endDepth = to;
    s.gasId = gas;
    s.type = "ascent";
    s.gasConsumed = litres;
    s.avgDepth = avg;
    return s;
  };
  const std::vector<PlanSegment> segments = {ascent(0, 2, 30, 20, "a", 10, 25), ascent(2, 4, 20, 10, "a", 20, 15),
                                             ascent(4, 5, 10, 5, "b", 5, 7.5)};
  const auto merged = mergeAscents(segments);
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[0].endDepth, 10);
  EXPECT_EQ(merged[0].endTime, 4);
  EXPECT_EQ(merged[0].gasConsumed, 30);
  EXPECT_EQ(merged[0].avgDepth, 20);

  // Both planners share this rule: the same gas is the same id and name (the
  // loop's segments all carry one id and tell setpoints apart by name), and
  // the joined segment keeps the higher ppO2.
  auto named = [&](double start, double end, double from, double to, const char* name, double ppo2) {
    PlanSegment s = ascent(start, end, from, to, "ccr-diluent", 1, (from + to) / 2);
    s.gasName = name;
    s.ppo2 = ppo2;
    return s;
  };
  const auto loop = mergeAscents({named(0, 1, 30, 21, "SP 1.3", 1.3), named(1, 2, 21, 12, "SP 1.3", 1.4),
                                  named(2, 3, 12, 3, "SP 1.2", 1.2), named(3, 4, 2, 0, "SP 1.2", 1.2)});
  ASSERT_EQ(loop.size(), 3u);
  EXPECT_EQ(loop[0].endDepth, 12);
  EXPECT_EQ(loop[0].ppo2, 1.4);
  EXPECT_EQ(loop[1].gasName, "SP 1.2");
  EXPECT_EQ(loop[2].startDepth, 2);  // 1 m apart: not joined
}

TEST(Schedule, SameInputSameResult) {
  const DivePlanInput input = plan(45, 30, bottomGas(21, 35), {decoGas(50), decoGas(100)});
  const DivePlanResult a = calculateDivePlan(input);
  const DivePlanResult b = calculateDivePlan(input);
  EXPECT_EQ(a.totalRuntime, b.totalRuntime);
  EXPECT_EQ(a.finalTissueState->n2, b.finalTissueState->n2);
  EXPECT_EQ(a.finalTissueState->he, b.finalTissueState->he);
}


// Gases are told apart by id. A document whose gases carry no id, or two mixes
// under one id, must still switch to its deco gases and charge each tank for
// what it gave: otherwise EAN 50 and oxygen are silently carried and never
// breathed (77 min instead of 47).
TEST(Schedule, GasesWithoutDistinctIdsAreStillToldApart) {
  const DivePlanInput named = plan(40, 20, bottomGas(21), {decoGas(50), decoGas(100)});
  const DivePlanResult expected = calculateDivePlan(named);
  ASSERT_EQ(expected.totalRuntime, 47);
  const std::vector<std::pair<const char*, std::function<void(std::vector<Tank>&)>>> cases = {
      {"no ids", [](std::vector<Tank>& t) { for (auto& tank : t) tank.gas.id.clear(); }},
      {"one id for three mixes", [](std::vector<Tank>& t) { for (auto& tank : t) tank.gas.id.assign(1, 'g'); }},
      {"a deco gas repeats the bottom gas's id", [](std::vector<Tank>& t) { t[1].gas.id = t[0].gas.id; }},
      {"an id the renaming would pick is taken", [](std::vector<Tank>& t) {
         t[0].gas.id = "tank-2-gas";
         t[1].gas.id.clear();
       }},
  };
  for (const auto& [name, change] : cases) {
    SCOPED_TRACE(name);
    DivePlanInput input = named;
    change(input.tanks);
    const DivePlanResult r = calculateDivePlan(input);
    EXPECT_EQ(r.totalRuntime, expected.totalRuntime) << describe(r);
    EXPECT_EQ(r.totalDecoTime, expected.totalDecoTime);
    ASSERT_EQ(r.gasSwitches.size(), expected.gasSwitches.size());
    for (std::size_t i = 0; i < r.gasSwitches.size(); ++i) {
      EXPECT_EQ(r.gasSwitches[i].toGasName, expected.gasSwitches[i].toGasName);
    }
    ASSERT_EQ(r.tankConsumption.size(), expected.tankConsumption.size());
    for (std::size_t i = 0; i < r.tankConsumption.size(); ++i) {
      EXPECT_EQ(r.tankConsumption[i].gasUsed, expected.tankConsumption[i].gasUsed) << "tank " << i;
    }
  }
}

}  // namespace
}  // namespace halvora
