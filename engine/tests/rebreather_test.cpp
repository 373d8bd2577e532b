// Rebreather planner and bailout: reference figures and the laws a rebreather
// schedule must keep.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "halvora/api.hpp"
#include "halvora/exposure.hpp"
#include "halvora/json.hpp"
#include "halvora/physics.hpp"
#include "halvora/rebreather.hpp"
#include "halvora/schedule.hpp"
#include "halvora/tissues.hpp"

#include "builders.hpp"

namespace halvora {
namespace {

// Runs the closed-circuit planner, its loop formulas and the bailout planner on fixed dives and
// compares the results with worked figures, exact messages and schedule laws. A typical case
// builds an input with ccrPlan, changes a setting or two, plans it and reads the errors, warnings,
// segments, stops or samples that come back. The bailout cases need a finished rebreather plan
// first, because the bailout leaves from the tissue state stored in it. The last case sends the
// same inputs through the JSON dispatcher and expects what the direct calls give. The tests share
// no mutable state, so their order does not matter.
GasMix gas(double o2, double he, bool bottom = true, bool deco = false, double limit = 1.4) {
  return createGas(o2, he, bottom, deco, limit);
}

// The defaults, salt water at altitude 0, give the round pressures behind the worked figures: 1
// bar at the surface and 1 bar more per 10 m, so 4 bar at 30 m.
Environment env(const char* water = "salt", double altitude = 0) { return Environment{water, altitude}; }

using test::ccrPlan;

// Keeps the order and any duplicates of the list, so comparing its result with an expected list
// also fixes how many entries there are and which comes first.
std::vector<std::string> codes(const std::vector<PlanWarning>& list) {
  std::vector<std::string> out;
  for (const PlanWarning& w : list) out.push_back(w.code);
  return out;
}

// Returns the first match as a pointer into the caller's list, or null when the code is absent.
// When the list belongs to a temporary plan, the pointer is valid only until the end of that full
// expression, so read through it there and do not store it.
const PlanWarning* find(const std::vector<PlanWarning>& list, const std::string& code) {
  for (const PlanWarning& w : list) {
    if (w.code == code) return &w;
  }
  return nullptr;
}

// The oxygen share is the setpoint divided by the ambient pressure, but never below the diluent's
// own share nor above 100%. What is left is split between helium and nitrogen in the diluent's
// ratio.
TEST(Rebreather, EquivalentGas) {
  struct Row {
    const char* name;
    double depth;
    double setpoint;
    GasMix diluent;
    Environment environment;
    double o2, he, n2;
  };
  // Air at 30 m: 1.3 / 4 bar = 32.5%. At the surface 1.3 / 1 is capped at 100%. Tx 18/45 at 40 m:
  // 1.3 / 5 = 26%, and the other 74% is split 45 to 37, giving 40.61 helium and 33.39 nitrogen. Tx
  // 21/35 at 60 m: 1.3 / 7 is only 18.57%, so the diluent's 21% stands.
  const Row rows[] = {
      {"air, 30 m, SP 1.3", 30, 1.3, gas(21, 0), env(), 32.5, 0, 67.5},
      {"air at the surface", 0, 1.3, gas(21, 0), env(), 100, 0, 0},
      {"air, 20 m, SP 0.7", 20, 0.7, gas(21, 0), env(), 23.33, 0, 76.67},
      {"Tx 18/45, 40 m", 40, 1.3, gas(18, 45), env(), 26, 40.61, 33.39},
      {"never leaner than Tx 21/35", 60, 1.3, gas(21, 35), env(), 21, 35, 44},
      {"2000 m, fresh water", 30, 1.3, gas(21, 0), env("fresh", 2000), 34.99, 0, 65.01},
  };
  for (const Row& row : rows) {
    const EquivalentGas eq = equivalentGas(row.depth, row.setpoint, row.diluent, row.environment);
    // The tolerance is far tighter than the two decimals of the table, so it also fixes the
    // rounding: 0.7 / 3 bar must come back as 23.33 and not as 23.3333.
    EXPECT_NEAR(eq.o2, row.o2, 1e-9) << row.name;
    EXPECT_NEAR(eq.he, row.he, 1e-9) << row.name;
    EXPECT_NEAR(eq.n2, row.n2, 1e-9) << row.name;
  }
}

TEST(Rebreather, LoopPpo2AndFill) {
  struct Ppo2 {
    double depth;
    double setpoint;
    GasMix diluent;
    double ppo2;
  };
  // The higher of the setpoint and the diluent's own oxygen pressure counts. Air at 60 m gives
  // 0.21 x 7 = 1.47, above the 1.3 setpoint; Tx 18/45 at 40 m gives only 0.18 x 5 = 0.9, so the
  // setpoint holds.
  for (const Ppo2& row : {Ppo2{60, 1.3, gas(21, 0), 1.47}, Ppo2{80, 1.3, gas(21, 0), 1.89},
                          Ppo2{40, 1.3, gas(18, 45), 1.3}, Ppo2{0, 0.7, gas(21, 0), 0.7}}) {
    EXPECT_NEAR(loopPpo2(row.depth, row.setpoint, row.diluent), row.ppo2, 1e-12) << row.depth << " m";
  }
  struct Fill {
    double from, to;
    const char* water;
    double litres;
  };
  // Diluent is needed only to keep the loop volume while pressure rises: 6 L x 4 bar = 24 L down
  // to 40 m and 6 L x 1 bar from 20 to 30 m. An ascent costs nothing rather than a negative
  // amount, and fresh water adds a little less pressure per metre, hence 23.4 L.
  for (const Fill& row : {Fill{0, 40, "salt", 24}, Fill{40, 0, "salt", 0}, Fill{0, 40, "fresh", 23.4},
                          Fill{20, 30, "salt", 6}}) {
    EXPECT_NEAR(loopFillDiluent(row.from, row.to, kLoopVolume, env(row.water)), row.litres, 1e-9)
        << row.from << " -> " << row.to;
  }
}

// The low setpoint applies only while descending and shallower than the switch depth. The switch
// depth itself already counts as high, and off the descent the high setpoint applies at 10 m too.
TEST(Rebreather, ActiveSetpoint) {
  const SetpointConfig switchAt20{0.7, 1.3, 20};
  EXPECT_EQ(activeSetpoint(10, switchAt20, true), 0.7);
  EXPECT_EQ(activeSetpoint(20, switchAt20, true), 1.3);
  EXPECT_EQ(activeSetpoint(10, switchAt20, false), 1.3);
  // A default configuration has no switch depth of its own, so effectiveSetpoints puts in the
  // maximum depth. The midpoint of the last metre, 39.5 m, is then still on the low setpoint.
  const SetpointConfig atMaxDepth = effectiveSetpoints(SetpointConfig{}, 40);
  EXPECT_EQ(atMaxDepth.switchDepth, 40);
  EXPECT_EQ(activeSetpoint(39.5, atMaxDepth, true), 0.7);
  EXPECT_EQ(activeSetpoint(40, atMaxDepth, true), 1.3);
}

// switchDepth 0 with one 40 m level: the whole descent breathes the low
// setpoint; only the sample at 40 m carries the high one.
TEST(Rebreather, SetpointSwitchOnTheDescent) {
  const GasMix air = gas(21, 0);
  const DivePlanResult plan = calculateCCRDivePlan(ccrPlan(40, 20, air));
  ASSERT_TRUE(plan.isValid);
  // The segment describes its end: setpoint 1.3 and 26% equivalent oxygen are the values at 40 m,
  // although the way down was breathed on 0.7. The time is rounded up to whole minutes: 40 m at 18
  // m/min takes 2.22 min and is booked as 3.
  const PlanSegment& descent = plan.segments.front();
  EXPECT_EQ(descent.type, "descent");
  EXPECT_EQ(descent.gasName, "SP 0.7\u2192 1.3");
  EXPECT_EQ(descent.gasId, "ccr-diluent");
  EXPECT_EQ(descent.setpoint, 1.3);
  EXPECT_EQ(descent.equivalentO2, 26);
  EXPECT_EQ(descent.endTime, 3);

  // Rebuilds the descent by hand in one-metre steps, each on the gas of its midpoint at setpoint
  // 0.7. Step size, midpoint and order must match those of ccrDepthChange, because the loadings
  // are compared for exact equality below.
  TissueState lowAllTheWay = initialTissues();
  for (int m = 0; m < 40; ++m) {
    GasMix step;
    const EquivalentGas eq = equivalentGas(m + 0.5, 0.7, air, Environment{});
    step.o2 = eq.o2;
    step.he = eq.he;
    step.n2 = eq.n2;
    lowAllTheWay = updateForDepthChange(lowAllTheWay, m, m + 1, 18, step);
  }
  EXPECT_EQ(ccrDepthChange(initialTissues(), 0, 40, 18, effectiveSetpoints(SetpointConfig{}, 40), air,
                           Environment{}, true)
                .n2,
            lowAllTheWay.n2);

  std::vector<const ProfilePoint*> descentSamples;
  for (const ProfilePoint& p : plan.profilePoints) {
    if (p.phase == "descent") descentSamples.push_back(&p);
  }
  // Guards the loop that follows: with no descent samples it would pass without checking anything.
  ASSERT_GE(descentSamples.size(), 3u);
  for (const ProfilePoint* p : descentSamples) {
    // The sample at 40 m still belongs to the descent phase but already carries the high setpoint,
    // so the expected values hang on the depth and not on the phase.
    const bool atBottom = p->depth == 40;
    EXPECT_EQ(p->setpoint, atBottom ? 1.3 : 0.7) << p->depth;
    EXPECT_EQ(p->gasId, atBottom ? "ccr-sp-1.3" : "ccr-sp-0.7") << p->depth;
  }
  // The first bottom sample holds the state at the end of the descent.
  const auto bottom = std::find_if(plan.profilePoints.begin(), plan.profilePoints.end(),
                                   [](const ProfilePoint& p) { return p.phase == "bottom"; });
  // Stops the test here if the plan has no bottom sample, since the next line dereferences the
  // iterator.
  ASSERT_NE(bottom, plan.profilePoints.end());
  EXPECT_EQ(bottom->tissueLoadings, totalLoadings(lowAllTheWay));
}

// The full lists of codes are compared, so an extra error fails a row as much as a missing one.
// Faults are collected rather than reported one at a time, warnings are still given beside errors,
// and a refused plan has neither segments nor samples.
TEST(Rebreather, Validation) {
  struct Row {
    const char* name;
    double high, low;
    bool diluent;
    double diluentO2;
    double depth, minutes;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
  };
  // NaN compares false with everything, so a plain check for "too large" would let it through;
  // these rows demand that a NaN setpoint or depth is refused. An infinite bottom time is greater
  // than 0 and must be refused as well.
  const std::vector<Row> rows = {
      {"both setpoints out of range", 1.7, 0.3, true, 21, 40, 20, {"ccr_setpoint_too_high", "ccr_setpoint_too_low"},
       {}},
      {"no diluent", 1.3, 0.7, false, 21, 40, 20, {"NO_DILUENT"}, {}},
      {"hypoxic diluent, no depth", 1.3, 0.7, true, 10, 0, 20, {"INVALID_DEPTH"},
       {"ccr_diluent_hypoxic_at_surface"}},
      {"no time", 1.3, 0.7, true, 21, 30, 0, {"INVALID_TIME"}, {}},
      {"setpoint not a number", std::nan(""), 0.7, true, 21, 30, 20, {"ccr_setpoint_too_high"}, {}},
      {"depth not a number", 1.3, 0.7, true, 21, std::nan(""), 20, {"INVALID_DEPTH"}, {}},
      {"endless bottom time", 1.3, 0.7, true, 21, 30, std::numeric_limits<double>::infinity(), {"INVALID_TIME"}, {}},
  };
  for (const Row& row : rows) {
    // Only the row with 10% oxygen gets helium here; the 21% rows plan on plain air.
    DivePlanInput input = ccrPlan(row.depth, row.minutes, gas(row.diluentO2, row.diluentO2 < 16 ? 60 : 0));
    input.ccrConfig->setpoint.highSetpoint = row.high;
    input.ccrConfig->setpoint.lowSetpoint = row.low;
    if (!row.diluent) input.ccrConfig->diluent.reset();
    const DivePlanResult plan = calculateCCRDivePlan(input);
    EXPECT_FALSE(plan.isValid) << row.name;
    EXPECT_EQ(codes(plan.errors), row.errors) << row.name;
    EXPECT_EQ(codes(plan.warnings), row.warnings) << row.name;
    EXPECT_TRUE(plan.segments.empty()) << row.name;
    EXPECT_TRUE(plan.profilePoints.empty()) << row.name;
  }

  DivePlanInput input = ccrPlan(40, 20, gas(21, 0));
  // The order is low setpoint, high setpoint, switch depth, so both setpoints are out of range:
  // 0.3 is under 0.4 and 1.7 is over 1.6. The high one is reported first.
  input.ccrConfig->setpoint = {0.3, 1.7, 0};
  const DivePlanResult plan = calculateCCRDivePlan(input);
  ASSERT_EQ(plan.errors.size(), 2u);
  EXPECT_EQ(plan.errors[0].message, "High setpoint 1.7 exceeds maximum safe PPO2 of 1.6");
  EXPECT_EQ(plan.errors[1].message, "Low setpoint 0.3 is below safe hypoxia threshold of 0.4");
  // The plan for a hypoxic diluent gets a warning and not an error, because the diver can
  // pre-breathe oxygen before the descent; the message names the diluent's percentage.
  EXPECT_EQ(calculateCCRDivePlan(ccrPlan(40, 20, gas(10, 70))).warnings.front().message,
            "Diluent O2 (10%) is hypoxic at surface \u2014 ensure pre-breathe on O2");
  EXPECT_EQ(find(calculateCCRDivePlan(ccrPlan(0, 20, gas(21, 0))).errors, "INVALID_DEPTH")->message,
            "Depth must be greater than 0");
  EXPECT_EQ(find(calculateCCRDivePlan(ccrPlan(40, 0, gas(21, 0))).errors, "INVALID_TIME")->message,
            "Bottom time must be greater than 0");
}

// The settings the open-circuit planner refuses are refused here too.
TEST(Rebreather, SettingsChecks) {
  // Each row damages one setting of an otherwise good 40 m plan. The lambdas capture nothing,
  // which is what lets them convert to the plain function pointer in this struct.
  struct Row {
    const char* name;
    void (*change)(DivePlanInput&);
    const char* code;
    const char* message;
  };
  // Messages count levels from 1, so the NaN depth in the second entry is reported as level 2. The
  // diluent rows change one gas fraction and leave the name alone, which is why the message still
  // says Air.
  const Row rows[] = {
      {"zero ascent speed", [](DivePlanInput& i) { i.diverProfile.ascentSpeed = 0; }, "INVALID_SETTING",
       "Ascent speed must be greater than 0"},
      {"zero stop interval", [](DivePlanInput& i) { i.diverProfile.decoStopsDistance = 0; }, "INVALID_SETTING",
       "Deco stops distance must be greater than 0"},
      {"GF high above 100", [](DivePlanInput& i) { i.diverProfile.gfHigh = 120; }, "INVALID_SETTING",
       "Gradient factor high must be between 1 and 100"},
      {"negative metabolic rate", [](DivePlanInput& i) { i.ccrConfig->metabolicRate = -1; }, "INVALID_SETTING",
       "Metabolic rate must not be negative"},
      {"deeper than 1000 m", [](DivePlanInput& i) { i.maxDepth = 5000; }, "INVALID_DEPTH",
       "Maximum depth must not exceed 1000m"},
      {"level without a depth", [](DivePlanInput& i) { i.levels = {{"a", 30, 10, 0, ""}, {"b", std::nan(""), 5, 1, ""}}; },
       "INVALID_LEVEL", "Level 2 depth must be greater than 0 and at most 1000m"},
      {"diluent without oxygen", [](DivePlanInput& i) { i.ccrConfig->diluent->o2 = 0; }, "INVALID_TANK",
       "Gas Air in Diluent has an invalid composition"},
      {"diluent nitrogen of 1e300", [](DivePlanInput& i) { i.ccrConfig->diluent->n2 = 1e300; }, "INVALID_TANK",
       "Gas Air in Diluent has an invalid composition"},
      {"no diluent", [](DivePlanInput& i) { i.ccrConfig->diluent.reset(); }, "NO_DILUENT", "No diluent gas defined"},
  };
  for (const Row& row : rows) {
    DivePlanInput input = ccrPlan(40, 20, gas(21, 0));
    row.change(input);
    const DivePlanResult plan = calculateCCRDivePlan(input);
    EXPECT_FALSE(plan.isValid) << row.name;
    // Looks for the expected code anywhere in the list, so a row does not fail when other errors
    // stand beside it.
    const PlanWarning* error = find(plan.errors, row.code);
    ASSERT_NE(error, nullptr) << row.name;
    EXPECT_EQ(error->message, row.message) << row.name;
    EXPECT_TRUE(plan.segments.empty()) << row.name;
  }
  // The details field names the setting and its value as entered. The lambda is called on the spot
  // to build the changed input, and the plan it feeds lives just long enough for the field to be
  // read.
  EXPECT_EQ(find(calculateCCRDivePlan([] {
                   DivePlanInput input = ccrPlan(40, 20, gas(21, 0));
                   input.ccrConfig->metabolicRate = -0.5;
                   return input;
                 }()).errors,
                 "INVALID_SETTING")
                ->details,
            "metabolicRate = -0.5");
}

// A diluent richer than the setpoint holds the loop above 1.6 bar at depth.
TEST(Rebreather, LoopPpo2AboveTheLimitAtDepthIsWarned) {
  // Air at 80 m gives 0.21 x 9 = 1.89 bar whatever the setpoint. At 60 m it gives 1.47, below the
  // limit, and a 10% diluent at 80 m gives 0.9, so the loop stays at its setpoint; neither of
  // those two is warned.
  const DivePlanResult air80 = calculateCCRDivePlan(ccrPlan(80, 10, gas(21, 0)));
  const PlanWarning* warning = find(air80.warnings, "ccr_loop_ppo2_too_high");
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(warning->type, "warning");
  EXPECT_EQ(warning->message, "Loop PPO2 of 1.89 bar at 80m exceeds 1.6 \u2014 diluent Air is too rich for this depth");
  EXPECT_NEAR(air80.maxPpo2, 1.89, 1e-12);
  EXPECT_EQ(find(calculateCCRDivePlan(ccrPlan(60, 10, gas(21, 0))).warnings, "ccr_loop_ppo2_too_high"), nullptr);
  EXPECT_EQ(find(calculateCCRDivePlan(ccrPlan(80, 10, gas(10, 70))).warnings, "ccr_loop_ppo2_too_high"), nullptr);
}

TEST(Rebreather, SegmentsAndSamplesCarryTheLoopPpo2) {
  // Tx 21/35 at 70 m on a 1.3 setpoint: the diluent alone gives 0.21 x 8 =
  // 1.68 bar, so the loop runs there and not at the setpoint.
  const DivePlanResult r = calculateCCRDivePlan(ccrPlan(70, 20, gas(21, 35)));
  ASSERT_TRUE(r.isValid);
  bool sawBottom = false;
  for (const PlanSegment& s : r.segments) {
    ASSERT_TRUE(s.setpoint.has_value());
    // A segment reports the loop pressure at its deepest point, which is the end of a descent but
    // the start of an ascent.
    const double deepest = std::max(s.startDepth, s.endDepth);
    EXPECT_NEAR(s.ppo2, std::max(*s.setpoint, 0.21 * (1 + deepest / 10)), 1e-9) << s.type << " " << deepest;
    if (s.type == "bottom") {
      sawBottom = true;
      EXPECT_NEAR(s.ppo2, 1.68, 1e-9);
    }
  }
  EXPECT_TRUE(sawBottom);
  EXPECT_NEAR(r.maxPpo2, 1.68, 1e-9);
  for (const ProfilePoint& p : r.profilePoints) {
    // A sample is judged at its own depth and setpoint. During the descent on 0.7 the 21% diluent
    // takes over from about 23.3 m, where 0.21 x 3.33 bar = 0.7; on 1.3 it does so only from about
    // 52 m.
    EXPECT_NEAR(p.ppo2, std::max(*p.setpoint, 0.21 * (1 + p.depth / 10)), 1e-9) << p.time;
  }
  for (const DecoStop& stop : r.decoStops) {
    // Gradient factors are percentages here, so a value stored as a fraction such as 0.3 would
    // fail.
    EXPECT_GE(stop.gf, 1);
    EXPECT_LE(stop.gf, 100);
  }
}

TEST(Rebreather, NoDecompressionDiveAscendsStraightUp) {
  // One minute down at 18 m/min, 20 minutes at depth and 2 minutes up add up to the runtime of 23.
  // The bottom time therefore starts after the descent.
  const DivePlanResult plan = calculateCCRDivePlan(ccrPlan(18, 20, gas(21, 0)));
  ASSERT_TRUE(plan.isValid);
  EXPECT_TRUE(plan.decoStops.empty());
  ASSERT_EQ(plan.segments.size(), 3u);
  const PlanSegment& up = plan.segments.back();
  EXPECT_EQ(up.type, "ascent");
  EXPECT_EQ(up.startDepth, 18);
  EXPECT_EQ(up.endDepth, 0);
  EXPECT_EQ(up.endTime - up.startTime, 2);  // 18 m at 9 m/min
  EXPECT_EQ(up.avgDepth, 9);
  EXPECT_EQ(plan.totalRuntime, 23);
  EXPECT_EQ(plan.totalDecoTime, 0);
  // No safety stop is added on closed circuit, even though the dive has no decompression stops; a
  // single ascent goes from 18 m to the surface.
  for (const PlanSegment& s : plan.segments) EXPECT_NE(s.type, "safety_stop");
  EXPECT_EQ(*plan.circuitType, "closed");
  EXPECT_FALSE(plan.emergencyAnalysis.has_value());
  ASSERT_TRUE(plan.ccrMetrics.has_value());
  // At 18 m the ambient pressure is 2.8 bar, and 1.3 / 2.8 = 46.43%.
  EXPECT_EQ(plan.ccrMetrics->equivalentO2AtMaxDepth, 46.43);
  EXPECT_EQ(plan.ccrMetrics->diluentName, "Air");
  EXPECT_EQ(plan.ccrMetrics->lowSetpoint, 0.7);
  EXPECT_EQ(plan.ccrMetrics->highSetpoint, 1.3);
}

TEST(Rebreather, SupplyLinesAndTheirWarnings) {
  DivePlanInput input = ccrPlan(40, 20, gas(21, 0));
  const DivePlanResult plan = calculateCCRDivePlan(input);
  ASSERT_EQ(plan.tankConsumption.size(), 2u);
  const TankConsumption& oxygen = plan.tankConsumption[0];
  const TankConsumption& diluent = plan.tankConsumption[1];
  EXPECT_EQ(oxygen.tankName, "O\u2082 Supply");
  EXPECT_EQ(oxygen.gasName, "Oxygen");
  EXPECT_EQ(oxygen.tankId, input.ccrConfig->o2Tank.id);
  // Oxygen is used at a metabolic rate of 0.85 L/min over the whole runtime, independent of depth,
  // and rounded to the nearest litre.
  EXPECT_EQ(oxygen.gasUsed, static_cast<int>(std::lround(0.85 * plan.totalRuntime)));
  EXPECT_EQ(oxygen.gasAvailable, 600);
  EXPECT_EQ(oxygen.reserveGas, 150);
  EXPECT_EQ(diluent.tankName, "Diluent");
  EXPECT_EQ(diluent.gasName, "Air");
  EXPECT_EQ(diluent.gasUsed, 24);  // the loop filled on the way to 40 m
  EXPECT_EQ(diluent.percentUsed, 5);
  EXPECT_EQ(plan.totalGasUsed, oxygen.gasUsed + diluent.gasUsed);

  // Usable gas leaves out the reserve. The oxygen tank now holds 0.5 L x 100 bar = 50 L, of which
  // 25 L is usable, and the 0.1 L diluent tank offers 15 L against the 24 L needed.
  input.ccrConfig->o2Tank.volume = 0.5;
  input.ccrConfig->o2Tank.startPressure = 100;
  input.ccrConfig->diluentTank.volume = 0.1;
  const DivePlanResult short_ = calculateCCRDivePlan(input);
  // A short supply is only warned about: the plan stays valid, with the oxygen warning ahead of
  // the diluent one.
  EXPECT_TRUE(short_.isValid);
  ASSERT_EQ(codes(short_.warnings), (std::vector<std::string>{"ccr_o2_supply_insufficient", "ccr_diluent_insufficient"}));
  EXPECT_EQ(short_.warnings[0].message,
            "O\u2082 supply insufficient: " + std::to_string(short_.tankConsumption[0].gasUsed) +
                "L needed, 25L usable");
  EXPECT_EQ(short_.warnings[1].message, "Diluent insufficient: 24L needed, 15L usable");
}

TEST(Rebreather, OxygenToxicity) {
  // At 20 m air gives just 0.63 bar of oxygen, so the raised setpoint of 1.6 alone drives the
  // exposure. Sixty minutes go past 100% and make the plan invalid; forty stay under it and bring
  // only a warning.
  DivePlanInput input = ccrPlan(20, 60, gas(21, 0));
  input.ccrConfig->setpoint.highSetpoint = 1.6;
  const DivePlanResult exceeded = calculateCCRDivePlan(input);
  EXPECT_FALSE(exceeded.isValid);
  const PlanWarning* error = find(exceeded.errors, "CNS_EXCEEDED");
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->message, "CNS oxygen toxicity at " + std::to_string(exceeded.cnsOxygenPercent) + "% exceeds 100% limit");

  input.bottomTime = 40;
  const DivePlanResult high = calculateCCRDivePlan(input);
  EXPECT_TRUE(high.isValid);
  const PlanWarning* warning = find(high.warnings, "CNS_WARNING");
  ASSERT_NE(warning, nullptr);
  // A result of 0 from rfind with start position 0 means that the message begins with this text.
  // The percentage in the middle is left open.
  EXPECT_EQ(warning->message.rfind("CNS oxygen toxicity at ", 0), 0u);
  EXPECT_NE(warning->message.find("% is approaching 100% limit"), std::string::npos);
}

TEST(Rebreather, PreviousDiveTissues) {
  const TissueState loaded = calculateCCRDivePlan(ccrPlan(40, 30, gas(21, 0))).finalTissueState.value();
  struct Row {
    double interval;
    TissueState expected;
  };
  // With no surface interval the tissues carry over unchanged; with 60 minutes they must equal
  // what offgasAtSurface gives. The first sample shows the state before the new descent has added
  // anything.
  for (const Row& row : {Row{0, loaded}, Row{60, offgasAtSurface(loaded, 60)}}) {
    DivePlanInput input = ccrPlan(30, 20, gas(21, 0));
    input.previousDiveTissues = loaded;
    input.surfaceIntervalMinutes = row.interval;
    const DivePlanResult plan = calculateCCRDivePlan(input);
    ASSERT_TRUE(plan.isValid);
    EXPECT_EQ(plan.profilePoints.front().tissueLoadings, totalLoadings(row.expected)) << row.interval;
  }
}

// The name is only for the failure trace; the input keeps the diver profile, which the law checks
// need next to the finished plan.
struct LawDive {
  const char* name;
  DivePlanInput input;
};

// Dives of every shape the rebreather plans: deep and shallow, stops in halves,
// last stops, levels that decompress on the move up.
std::vector<LawDive> lawDives() {
  std::vector<LawDive> rows;
  rows.push_back({"60 m Tx 18/45", ccrPlan(60, 30, gas(18, 45))});
  rows.push_back({"40 m air", ccrPlan(40, 20, gas(21, 0))});
  {
    // Without rounding to whole minutes stops may last a half, such as 1.5 minutes, but the laws
    // still ask for at least one minute.
    DivePlanInput input = ccrPlan(45, 40, gas(21, 35));
    input.diverProfile.roundStopsToMinutes = false;
    rows.push_back({"45 m, halves", input});
  }
  {
    DivePlanInput input = ccrPlan(50, 25, gas(18, 45));
    input.diverProfile.lastStopDepth = 6;
    rows.push_back({"last stop 6 m", input});
  }
  {
    DivePlanInput input = ccrPlan(50, 25, gas(18, 45));
    // A last stop at 1 m does not fit a 3 m interval, so the shallowest stop allowed is 3 m.
    input.diverProfile.lastStopDepth = 1;
    input.diverProfile.decoStopsDistance = 3;
    rows.push_back({"last stop shallower than the interval", input});
  }
  {
    DivePlanInput input = ccrPlan(30, 20, gas(21, 0));
    // The second level is far shallower than the first and the third goes deeper again, so stops
    // fall between levels and the diver descends once more before the final ascent.
    input.levels = {{"a", 40, 25, 0, ""}, {"b", 12, 30, 1, ""}, {"c", 21, 10, 2, ""}};
    rows.push_back({"three levels, decompressed move up", input});
  }
  {
    DivePlanInput input = ccrPlan(30, 20, gas(21, 0));
    input.levels = {{"a", 40, 25, 0, ""}, {"b", 5, 60, 1, ""}};
    input.diverProfile.gfLow = 20;
    rows.push_back({"long shallow last level", input});
  }
  {
    // The stops between the levels clear the ceiling at their own gradient
    // factor; at GF low the first stop of the final ascent (6 m) then lies
    // below the diver at 5 m.
    DivePlanInput input = ccrPlan(30, 32, gas(21, 0));
    input.levels = {{"a", 30, 30, 0, ""}, {"b", 5, 2, 1, ""}};
    rows.push_back({"first stop below the diver", input});
  }
  {
    // A 6 m first stop with a 9 m last stop: the stop is held at 9 m.
    DivePlanInput input = ccrPlan(21, 70, gas(21, 0));
    input.diverProfile.lastStopDepth = 9;
    rows.push_back({"first stop above the last stop", input});
  }
  return rows;
}

// A valid rebreather schedule with stops keeps these.
void expectScheduleLaws(const DivePlanResult& plan, const DiverProfile& profile) {
  // The deeper of the last stop depth and the interval is the shallowest stop allowed: 6 m for a
  // last stop at 6 m, and 3 m for a last stop at 1 m with a 3 m interval.
  const double lowest = std::max(profile.lastStopDepth, profile.decoStopsDistance);
  double previous = 0;
  for (const DecoStop& stop : plan.decoStops) {
    EXPECT_GE(stop.duration, 1) << stop.depth;
    EXPECT_EQ(stop.gasId, "ccr-diluent");
    EXPECT_GE(stop.depth, lowest);
  }
  // Final-ascent stops: at or below the lowest stop, never shorter than the
  // one before, and listed with the runtime at their end.
  const auto lastLevel = std::find_if(plan.segments.rbegin(), plan.segments.rend(),
                                      [](const PlanSegment& s) { return s.type == "bottom"; });
  for (const DecoStop& stop : plan.decoStops) {
    // Skips stops made on the way between levels, which end before the last level does. They are
    // left out of the law on growing durations, since each move up is a separate ascent.
    if (stop.runTime <= lastLevel->endTime) continue;
    EXPECT_GE(stop.duration, previous);
    previous = stop.duration;
    // The stop list and the segments tell the same story twice, so each final stop needs a segment
    // with the same depth that ends exactly at its runtime.
    const bool matched = std::any_of(plan.segments.begin(), plan.segments.end(), [&](const PlanSegment& s) {
      return s.type == "deco_stop" && s.startDepth == stop.depth && s.endTime == stop.runTime;
    });
    EXPECT_TRUE(matched) << stop.depth;
  }
  // Never above the ceiling: every sample of an ascent or stop lies at or
  // below its own ceiling (at the gradient factor of its depth).
  for (const ProfilePoint& p : plan.profilePoints) {
    if (p.phase == "ascent" || p.phase == "deco_stop") {
      EXPECT_LE(p.ceilingDepth, p.depth + 1e-9) << p.phase << " at " << p.depth << " m, " << p.time << " min";
    }
  }
  // The tissues at the end must allow surfacing at GF high, the factor that applies at the
  // surface.
  EXPECT_TRUE(canSurface(plan.finalTissueState.value(), profile.gfHigh));
  // Times run forward without gaps.
  for (std::size_t i = 1; i < plan.segments.size(); ++i) {
    EXPECT_EQ(plan.segments[i].startTime, plan.segments[i - 1].endTime);
  }
  // Segments may end on a half minute while the total is a whole number rounded up: an end at 75.5
  // gives 76.
  EXPECT_EQ(plan.totalRuntime, static_cast<int>(std::ceil(plan.segments.back().endTime)));
}

// The laws every rebreather schedule keeps, over a table of dives.
TEST(Rebreather, ScheduleLaws) {
  for (const LawDive& row : lawDives()) {
    SCOPED_TRACE(row.name);
    const DiverProfile& profile = row.input.diverProfile;
    // The two assertions that follow end the whole test on failure, so later dives are not tried.
    // The second one matters because the laws on stops would hold trivially for a plan without
    // any.
    const DivePlanResult plan = calculateCCRDivePlan(row.input);
    ASSERT_TRUE(plan.isValid);
    ASSERT_FALSE(plan.decoStops.empty());
    expectScheduleLaws(plan, profile);
  }
}

TEST(Rebreather, StopsClearedAlreadyAreHeldForAMinute) {
  const DivePlanResult plan = calculateCCRDivePlan(ccrPlan(40, 20, gas(21, 0)));
  ASSERT_GE(plan.decoStops.size(), 2u);
  // The 18 m stop of this dive clears at once; it is still held.
  EXPECT_EQ(plan.decoStops.front().depth, 18);
  EXPECT_EQ(plan.decoStops.front().duration, 1);
  EXPECT_EQ(plan.decoStops.front().gasName, "SP 1.3 (46% eq.)");
  // Three minutes down, 20 at depth, 22 m up at 9 m/min booked as 3, and one minute of stop make
  // 27.
  EXPECT_EQ(plan.decoStops.front().runTime, 27);
  // Repeats the ascent to 18 m from the state at maximum depth and asks ccrStopTime directly. It
  // returns 0 minutes for the move to 15 m, so the one-minute minimum is put on by the planner and
  // not by the stop calculation.
  const TissueState arrival = ccrDepthChange(plan.tissueStateAtMaxDepth.value(), 40, 18, 9,
                                             effectiveSetpoints(SetpointConfig{}, 40), gas(21, 0), Environment{}, false);
  EXPECT_EQ(ccrStopTime(arrival, 18, 15, 1.3, gas(21, 0), 30), 0);
}

// The general entry point must give the same result as the closed-circuit one. Without a
// rebreather configuration it must not return a plan marked as closed.
TEST(Rebreather, CalculateDivePlanHandsClosedCircuitOver) {
  const DivePlanInput input = ccrPlan(40, 20, gas(21, 0));
  const DivePlanResult handed = calculateDivePlan(input);
  const DivePlanResult direct = calculateCCRDivePlan(input);
  EXPECT_EQ(handed.circuitType, direct.circuitType);
  EXPECT_EQ(handed.totalRuntime, direct.totalRuntime);
  EXPECT_EQ(handed.segments.size(), direct.segments.size());
  DivePlanInput noConfig = input;
  noConfig.ccrConfig.reset();
  EXPECT_NE(calculateDivePlan(noConfig).circuitType, std::optional<std::string>("closed"));
}

// Leaves the stress multiplier at its default, which the roles test compares with an explicit
// multiplier of 1.
BailoutConfig bailout(std::vector<Tank> tanks) {
  BailoutConfig config;
  config.enabled = true;
  config.bailoutTanks = std::move(tanks);
  return config;
}

TEST(Rebreather, BailoutRolesAndRequirements) {
  const DivePlanInput input = ccrPlan(40, 20, gas(21, 0));
  const DivePlanResult ccr = calculateCCRDivePlan(input);

  // One air tank carried as a deco gas only becomes the bottom gas.
  const Tank air = createTank(gas(21, 0, false, true), 11.1, 200, 50);
  const BailoutResult single = calculateBailoutPlan(ccr, bailout({air}), input.diverProfile, Environment{});
  ASSERT_EQ(single.gasRequirements.size(), 1u);
  // The bottom gas is reported under a combined id instead of the tank's own, while deco gases
  // keep their tank id. The litres available stop at the reserve: 11.1 L x (200 - 50) bar = 1665
  // L.
  EXPECT_EQ(single.gasRequirements[0].tankId, "bottom-gas-combined");
  EXPECT_NEAR(single.gasRequirements[0].litersAvailable, 11.1 * 150, 1e-9);
  EXPECT_EQ(single.totalBailoutRuntime, single.ocPlanResult.totalRuntime);
  EXPECT_EQ(single.totalBailoutDecoTime, single.ocPlanResult.totalDecoTime);

  // Without a bottom gas the leanest tank breathes at the bottom, the others
  // become deco gases.
  const Tank trimix = createTank(gas(18, 45, false, true), 24, 232, 50);
  const Tank ean50 = createTank(gas(50, 0, false, true, 1.6), 11.1, 200, 50);
  // EAN 50 is passed first on purpose: the roles must come from the oxygen content and not from
  // the order of the tanks, and the bottom gas is still listed first.
  const BailoutResult pair = calculateBailoutPlan(ccr, bailout({ean50, trimix}), input.diverProfile, Environment{});
  ASSERT_TRUE(pair.ocPlanResult.isValid);
  ASSERT_EQ(pair.gasRequirements.size(), 2u);
  EXPECT_EQ(pair.gasRequirements[0].gasName, "Tx 18/45");
  EXPECT_NEAR(pair.gasRequirements[0].litersAvailable, 24 * 182, 1e-9);
  EXPECT_EQ(pair.gasRequirements[1].tankId, ean50.id);
  EXPECT_NEAR(pair.gasRequirements[1].litersAvailable, 11.1 * 150, 1e-9);
  ASSERT_FALSE(pair.ocPlanResult.gasSwitches.empty());
  EXPECT_EQ(pair.ocPlanResult.gasSwitches.front().toGasName, "EAN 50");
  EXPECT_TRUE(pair.isAdequate);
  for (const BailoutGasRequirement& r : pair.gasRequirements) {
    EXPECT_EQ(r.isAdequate, r.litersNeeded <= r.litersAvailable);
  }

  // Stressed breathing: twice the SAC rates of the profile.
  const BailoutResult calm = calculateBailoutPlan(ccr, BailoutConfig{true, {ean50, trimix}, 1}, input.diverProfile,
                                                  Environment{});
  // The bound is 1.9 and not 2, so the doubled rates are confirmed without asking for an exact
  // ratio of the two results.
  EXPECT_GT(pair.gasRequirements[0].litersNeeded, 1.9 * calm.gasRequirements[0].litersNeeded);
}

// The bailout leaves from the rebreather's state at the deepest point.
TEST(Rebreather, BailoutStartsFromTheStateAtDepth) {
  const DivePlanInput input = ccrPlan(60, 30, gas(18, 45));
  const DivePlanResult ccr = calculateCCRDivePlan(input);
  const BailoutResult result = calculateBailoutPlan(
      ccr, bailout({createTank(gas(18, 45), 24, 232), createTank(gas(50, 0, false, true, 1.6), 11.1, 200)}),
      input.diverProfile, Environment{});
  ASSERT_TRUE(result.ocPlanResult.tissueStateAtMaxDepth.has_value());
  EXPECT_EQ(result.ocPlanResult.tissueStateAtMaxDepth->n2, ccr.tissueStateAtMaxDepth->n2);
  EXPECT_EQ(result.ocPlanResult.tissueStateAtMaxDepth->he, ccr.tissueStateAtMaxDepth->he);
  EXPECT_EQ(result.ocPlanResult.profilePoints.front().depth, 60);
  // The bailout has its own clock that starts at 0 at depth, with no descent before it.
  EXPECT_EQ(result.ocPlanResult.profilePoints.front().time, 0);
  // A given failure depth replaces the maximum depth.
  const BailoutResult shallower = calculateBailoutPlan(
      ccr, bailout({createTank(gas(18, 45), 24, 232)}), input.diverProfile, Environment{}, 30.0);
  EXPECT_EQ(shallower.ocPlanResult.maxDepth, 30);
}

// With both switching modes on in the diver's profile, the bailout switches on
// the MOD only: EAN 50 is not breathable at a first stop below 21 m.
TEST(Rebreather, BailoutSwitchesOnModOnly) {
  DivePlanInput input = ccrPlan(60, 30, gas(18, 45));
  input.diverProfile.switchDecoGasOnMod = true;
  input.diverProfile.switchDecoGasAtFirstStop = true;
  const DivePlanResult ccr = calculateCCRDivePlan(input);
  const BailoutResult result = calculateBailoutPlan(
      ccr, bailout({createTank(gas(18, 45), 24, 232), createTank(gas(50, 0, false, true, 1.6), 11.1, 200)}),
      input.diverProfile, Environment{});
  // Switching at a deep first stop would put this code in either list, so both have to be free of
  // it.
  EXPECT_EQ(find(result.warnings, "DECO_GAS_PPO2_EXCEEDED"), nullptr);
  EXPECT_EQ(find(result.ocPlanResult.errors, "DECO_GAS_PPO2_EXCEEDED"), nullptr);
  EXPECT_TRUE(result.ocPlanResult.finalTissueState.has_value());  // planned to the surface
  ASSERT_FALSE(result.ocPlanResult.gasSwitches.empty());
  // At 1.6 bar EAN 50 may be breathed down to 3.2 bar, which is 22 m. The first 3 m step at or
  // above that is 21 m, where it gives 1.55 bar.
  EXPECT_EQ(result.ocPlanResult.gasSwitches.front().depth, 21);
}

TEST(Rebreather, BailoutFailures) {
  const DivePlanInput input = ccrPlan(40, 20, gas(21, 0));
  const DivePlanResult ccr = calculateCCRDivePlan(input);
  DivePlanResult noState = ccr;
  // Both states have to go: with only the state at maximum depth missing, the planner falls back
  // on the final one, as the case further down shows.
  noState.tissueStateAtMaxDepth.reset();
  noState.finalTissueState.reset();
  struct Row {
    const char* name;
    DivePlanResult plan;
    std::vector<Tank> tanks;
    const char* code;
    const char* message;
  };
  const Tank air = createTank(gas(21, 0), 11.1, 200);
  const Row rows[] = {
      {"no tissue state", noState, {air}, "BAILOUT_NO_TISSUE_STATE", "No tissue state available"},
      {"no tanks", ccr, {}, "BAILOUT_NO_TANKS", "No bailout tanks configured"},
  };
  for (const Row& row : rows) {
    const BailoutResult result = calculateBailoutPlan(row.plan, bailout(row.tanks), input.diverProfile, Environment{});
    EXPECT_FALSE(result.isAdequate) << row.name;
    ASSERT_EQ(result.warnings.size(), 1u) << row.name;
    EXPECT_EQ(result.warnings[0].type, "error");
    EXPECT_EQ(result.warnings[0].code, row.code);
    EXPECT_EQ(result.warnings[0].message, row.message);
    EXPECT_TRUE(result.gasRequirements.empty());
    EXPECT_EQ(result.totalBailoutRuntime, 0);
    // On failure the result still carries the rebreather plan that was passed in, while the
    // bailout runtime itself stays 0.
    EXPECT_EQ(result.ocPlanResult.totalRuntime, row.plan.totalRuntime);
  }

  // Only the final state: the bailout leaves from it.
  DivePlanResult finalOnly = ccr;
  finalOnly.tissueStateAtMaxDepth.reset();
  EXPECT_EQ(calculateBailoutPlan(finalOnly, bailout({air}), input.diverProfile, Environment{})
                .ocPlanResult.tissueStateAtMaxDepth->n2,
            ccr.finalTissueState->n2);

  // Too little gas: the plan's own errors, then one line per short tank.
  const Tank small = createTank(gas(21, 0), 3, 200, 50);
  const BailoutResult shortGas = calculateBailoutPlan(ccr, bailout({small}), input.diverProfile, Environment{});
  EXPECT_FALSE(shortGas.isAdequate);
  ASSERT_EQ(codes(shortGas.warnings), (std::vector<std::string>{"INSUFFICIENT_GAS", "BAILOUT_INSUFFICIENT_GAS"}));
  const BailoutGasRequirement& need = shortGas.gasRequirements.front();
  EXPECT_EQ(shortGas.warnings[1].message, "Insufficient bailout gas: Back Gas");
  // The cast drops the fraction instead of rounding, so the expected text must be built the same
  // way.
  EXPECT_EQ(shortGas.warnings[1].details,
            "Need " + std::to_string(static_cast<int>(need.litersNeeded)) + "L, have 450L");
}

// Sends the arguments as text and parses the reply, so values have to survive both conversions.
// Only unreadable JSON fails here; a refused call is still a readable reply with an error object,
// which the caller can inspect.
Json call(std::string_view function, const Json& arguments) {
  Json out;
  EXPECT_FALSE(parseJson(callJson(function, dumpJson(arguments)), out).has_value());
  return out;
}

// The same figures through the dispatcher the interface calls.
TEST(Rebreather, Dispatcher) {
  const Json air = toJson(gas(21, 0));
  const Json eq = call("equivalentGas", {{"depth", 30}, {"setpoint", 1.3}, {"diluent", air}});
  EXPECT_EQ(eq, (Json{{"o2", 32.5}, {"he", 0.0}, {"n2", 67.5}}));
  EXPECT_NEAR(call("loopPpo2", {{"depth", 60}, {"setpoint", 1.3}, {"diluent", air}}).get<double>(), 1.47, 1e-12);
  // Neither loop volume nor environment is given, so 24 L shows that the dispatcher falls back on
  // the 6 L loop and salt water at sea level.
  EXPECT_NEAR(call("loopFillDiluent", {{"fromDepth", 0}, {"toDepth", 40}}).get<double>(), 24, 1e-12);
  EXPECT_EQ(call("activeSetpoint", {{"depth", 10}, {"setpoints", toJson(SetpointConfig{0.7, 1.3, 20})},
                                    {"descending", true}}),
            Json(0.7));
  const Json state = toJson(initialTissues());
  const Json moved = call("ccrDepthChange", {{"state", state}, {"fromDepth", 0}, {"toDepth", 40}, {"speed", 18},
                                             {"setpoints", toJson(SetpointConfig{0.7, 1.3, 40})}, {"diluent", air},
                                             {"descending", true}});
  // Exact equality means that the loadings must pass through the JSON text without losing a digit.
  EXPECT_EQ(moved, toJson(ccrDepthChange(initialTissues(), 0, 40, 18, SetpointConfig{0.7, 1.3, 40}, gas(21, 0),
                                         Environment{}, true)));
  // Tissues in balance with the surface have nothing to clear, so the stop time is 0.
  EXPECT_EQ(call("ccrStopTime", {{"state", state}, {"stopDepth", 3}, {"nextDepth", 0}, {"setpoint", 1.3},
                                 {"diluent", air}, {"gf", 70}}),
            Json(0.0));

  const DivePlanInput input = ccrPlan(40, 20, gas(21, 0));
  const Json plan = call("calculateCCRDivePlan", toJson(input));
  EXPECT_EQ(plan, toJson(calculateCCRDivePlan(input)));
  EXPECT_EQ(plan["circuitType"], "closed");
  EXPECT_EQ(plan["segments"][0]["setpoint"], 1.3);
  EXPECT_EQ(plan["decoStops"][0]["gasName"], "SP 1.3 (46% eq.)");
  EXPECT_EQ(call("calculateDivePlan", toJson(input)), plan);

  const Tank air11 = createTank(gas(21, 0), 11.1, 200);
  // The plan goes back in just as it came out, so its JSON has to hold all that the bailout reads,
  // including the tissue state. No environment is sent, and the direct call below uses the default
  // one.
  const Json bailoutResult = call("calculateBailoutPlan", {{"result", plan}, {"bailoutConfig", toJson(bailout({air11}))},
                                                          {"diverProfile", toJson(DiverProfile{})}});
  EXPECT_EQ(bailoutResult,
            toJson(calculateBailoutPlan(calculateCCRDivePlan(input), bailout({air11}), DiverProfile{}, Environment{})));
  // A missing argument and one of the wrong type are both answered with an error that names the
  // field, rather than with a plan built on defaults.
  EXPECT_EQ(call("calculateBailoutPlan", {{"bailoutConfig", toJson(bailout({}))}})["error"]["field"], "result");
  EXPECT_EQ(call("equivalentGas", {{"depth", "deep"}, {"setpoint", 1.3}, {"diluent", air}})["error"]["field"], "depth");
}

}  // namespace
}  // namespace halvora
