// VPM-B in the planner: the laws its schedules obey, the settings it takes,
// and how it leaves a Buhlmann plan alone.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "builders.hpp"
#include "halvora/exposure.hpp"
#include "halvora/json.hpp"
#include "halvora/rebreather.hpp"
#include "halvora/schedule.hpp"
#include "halvora/vpmb.hpp"

namespace halvora {
namespace {

using test::bottomGas;
using test::decoGas;
using test::plan;
using test::ccrPlan;

// Starts from the Buhlmann builder's plan and switches the model afterwards. The conservatism
// passes through unchecked, which the refusal test needs in order to hand over -1 and 6.
DivePlanInput vpmbPlan(double depth, double minutes, const GasMix& bottom, const std::vector<GasMix>& deco,
                       int conservatism) {
  DivePlanInput input = plan(depth, minutes, bottom, deco);
  for (Tank& tank : input.tanks) tank.volume = 200;  // gas is not what these laws are about
  input.diverProfile.decompressionModel = "vpmb";
  input.diverProfile.conservatism = conservatism;
  return input;
}

// Serves as failure text and also as an equality key: the repetitive tests compare two plans by
// this string. Dropping the run time, the stops or the errors from it would weaken those
// comparisons without any test failing.
std::string describe(const DivePlanResult& r) {
  std::string text = "run time " + std::to_string(r.totalRuntime) + ":";
  for (const DecoStop& s : r.decoStops) text += " " + std::to_string(s.depth) + "/" + std::to_string(s.duration);
  for (const PlanWarning& e : r.errors) text += " [" + e.code + " " + e.message + "]";
  return text;
}

// Each held stop ends with the model's ceiling at or above the next stop.
void expectStopsClear(const DivePlanResult& r, const DiverProfile& p) {
  // Index of the stop whose held pair is looked for next. It moves on only when a pair is found,
  // so the profile points and decoStops must list the stops in the same order.
  std::size_t stop = 0;
  // Writing i + 1 < size instead of i < size - 1 keeps an empty profile from wrapping the unsigned
  // size around.
  for (std::size_t i = 0; i + 1 < r.profilePoints.size() && stop < r.decoStops.size(); ++i) {
    const ProfilePoint& arrival = r.profilePoints[i];
    const ProfilePoint& departure = r.profilePoints[i + 1];
    // A held stop shows as two neighbouring deco_stop points at one depth, arrival and departure.
    // Pairs that differ in depth are the ascent between stops and are passed over.
    if (arrival.phase != "deco_stop" || departure.phase != "deco_stop" || arrival.depth != departure.depth) continue;
    // With 3 m steps and a last stop at 6 m, the 9 m stop must clear to 6 m. The 6 m stop gives
    // next = 3, which is shallower than the last stop, so its ceiling must have reached the
    // surface, 0.
    const double next = r.decoStops[stop].depth - p.decoStopsDistance;
    EXPECT_LE(departure.ceilingDepth, (next >= p.lastStopDepth ? next : 0) + 1e-9)
        << "stop at " << r.decoStops[stop].depth;
    ++stop;
    // Steps over the departure point as well, so that it can't be taken as the arrival of a
    // further pair at the same depth.
    ++i;
  }
  // Without this count a profile in which no pair was recognised would pass with nothing checked.
  EXPECT_EQ(stop, r.decoStops.size());
}

struct Dive {
  const char* name;
  double depth;    // m
  double minutes;  // min
  GasMix bottom;
  std::vector<GasMix> deco;
};

// Each row has to need at least one stop at every conservatism from 0 up, since the test asserts a
// non-empty stop list. A new row that is too short or shallow would fail there, not in the law
// itself.
std::vector<Dive> diveTable() {
  return {
      {"air 30 m 25 min", 30, 25, bottomGas(21), {}},
      {"air 40 m 20 min", 40, 20, bottomGas(21), {}},
      {"EAN 32 24 m 80 min", 24, 80, bottomGas(32), {}},
      {"air 45 m 25 min, EAN 50", 45, 25, bottomGas(21), {decoGas(50)}},
      {"Tx 21/35 50 m 25 min, EAN 50", 50, 25, bottomGas(21, 35), {decoGas(50)}},
      {"Tx 18/45 60 m 20 min, EAN 50, O2", 60, 20, bottomGas(18, 45), {decoGas(50), decoGas(100)}},
      {"Tx 15/55 75 m 20 min, Tx 35/25, EAN 50, O2", 75, 20, bottomGas(15, 55),
       {decoGas(35, 25), decoGas(50), decoGas(100)}},
  };
}

TEST(VpmbLaws, MoreConservatismNeverShortensTheDive) {
  for (const Dive& dive : diveTable()) {
    // Restarts for each dive, because run times are compared between conservatism levels of one
    // dive and not between dives. The 0 lets the first level pass.
    double previous = 0;
    for (int c = 0; c <= vpmb::kMaxConservatism; ++c) {
      SCOPED_TRACE(std::string(dive.name) + " +" + std::to_string(c));
      const DivePlanInput input = vpmbPlan(dive.depth, dive.minutes, dive.bottom, dive.deco, c);
      const DivePlanResult r = calculateDivePlan(input);
      // A failed ASSERT leaves the whole test, so the remaining levels and dives are not run after
      // it.
      ASSERT_TRUE(r.errors.empty()) << describe(r);
      ASSERT_FALSE(r.decoStops.empty()) << describe(r);
      expectStopsClear(r, input.diverProfile);
      // Equal run times pass: one more level of conservatism need not change the schedule.
      EXPECT_GE(r.totalRuntime, previous) << describe(r);
      previous = r.totalRuntime;
    }
  }
}

// Compares decompression time, not run time, since a longer bottom time would lengthen the run
// time by itself and hide a shortened ascent.
TEST(VpmbLaws, DeeperAndLongerNeverShortenTheDive) {
  for (int c : {0, 2}) {
    // Outlives the loop over minutes, unlike previousTime, so that it can link one depth to the
    // next within the same conservatism.
    double previousDepth = 0;
    for (double depth : {30.0, 40.0, 50.0}) {
      double previousTime = 0;
      for (double minutes : {15.0, 25.0, 40.0}) {
        SCOPED_TRACE(std::to_string(depth) + " m " + std::to_string(minutes) + " min +" + std::to_string(c));
        const DivePlanResult r = calculateDivePlan(vpmbPlan(depth, minutes, bottomGas(21), {decoGas(50)}, c));
        EXPECT_GE(r.totalDecoTime, previousTime) << describe(r);
        previousTime = r.totalDecoTime;
        // Depths are compared along the 25 min column alone: 30, 40 and 50 m at equal time. The
        // exact comparison of doubles holds because the value comes straight from the list above
        // and 25 has an exact binary form.
        if (minutes == 25.0) {
          EXPECT_GE(r.totalDecoTime, previousDepth) << describe(r);
          previousDepth = r.totalDecoTime;
        }
      }
    }
  }
}

TEST(VpmbPlan, NoStopsForAShortShallowDive) {
  const DivePlanResult r = calculateDivePlan(vpmbPlan(18, 20, bottomGas(21), {}, 2));
  EXPECT_TRUE(r.errors.empty()) << describe(r);
  EXPECT_TRUE(r.decoStops.empty()) << describe(r);
}

// Three cases share this test: a dive that steps up through levels, a jump from deep to shallow,
// and a repetitive dive that takes over the state the first one left.
TEST(VpmbPlan, MultiLevelAndRepetitiveDivesPlan) {
  DivePlanInput input = vpmbPlan(50, 45, bottomGas(21, 35), {decoGas(50)}, 2);
  // The minutes of the levels, 20 + 15 + 10, add up to the 45 given to vpmbPlan, and the first
  // level is its 50 m. Change them together; the jump below keeps the same rule with 20 + 20 = 40.
  input.levels = {test::level(50, 20, 0), test::level(30, 15, 1), test::level(21, 10, 2)};
  const DivePlanResult first = calculateDivePlan(input);
  ASSERT_TRUE(first.errors.empty()) << describe(first);
  expectStopsClear(first, input.diverProfile);
  // Straight from a deep level to a shallow one: the tissues may already be
  // supersaturated where the last ascent starts.
  DivePlanInput jump = vpmbPlan(60, 40, bottomGas(18, 45), {decoGas(50)}, 2);
  jump.levels = {test::level(60, 20, 0), test::level(21, 20, 1)};
  const DivePlanResult jumped = calculateDivePlan(jump);
  ASSERT_TRUE(jumped.errors.empty()) << describe(jumped);
  ASSERT_FALSE(jumped.decoStops.empty()) << describe(jumped);
  expectStopsClear(jumped, jump.diverProfile);
  DivePlanInput again = vpmbPlan(40, 20, bottomGas(21), {decoGas(50)}, 2);
  // Has to be planned before the lines below load the same input with the first dive's state;
  // otherwise both results would be repetitive dives.
  const DivePlanResult fresh = calculateDivePlan(again);
  again.previousDiveTissues = first.finalTissueState;
  again.previousDiveNuclei = first.finalNucleiState;
  again.surfaceIntervalMinutes = 90;
  const DivePlanResult repetitive = calculateDivePlan(again);
  ASSERT_TRUE(repetitive.errors.empty()) << describe(repetitive);
  EXPECT_GE(repetitive.totalRuntime, fresh.totalRuntime) << describe(repetitive) << " after " << describe(fresh);
}

TEST(VpmbPlan, AltitudeAndFreshWaterNeverShortenTheDive) {
  const DivePlanInput sea = vpmbPlan(40, 25, bottomGas(21), {decoGas(50)}, 2);
  // A copy, so the two plans differ in nothing but the environment. Water and altitude change
  // together, and just their joint effect is checked.
  DivePlanInput lake = sea;
  lake.environment.waterType = "fresh";
  lake.environment.altitude = 1500;
  const DivePlanResult atSea = calculateDivePlan(sea);
  const DivePlanResult atLake = calculateDivePlan(lake);
  ASSERT_TRUE(atLake.errors.empty()) << describe(atLake);
  EXPECT_GE(atLake.totalDecoTime, atSea.totalDecoTime) << describe(atLake) << " at sea " << describe(atSea);
}

TEST(VpmbPlan, SettingsOutsideTheModelAreRefused) {
  struct Case {
    const char* name;
    std::string model;
    int conservatism;
    bool closedCircuit;
  };
  // Each row breaks one setting and leaves the others valid, with the numbers one step outside the
  // range 0 to 5. The last row sends the excess through the closed-circuit branch, which has to
  // refuse it too.
  const std::vector<Case> cases = {
      {"unknown model", "rgbm", 0, false},
      {"conservatism above +5", "vpmb", 6, false},
      {"negative conservatism", "vpmb", -1, false},
      {"rebreather, conservatism above +5", "vpmb", 6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DivePlanInput input = vpmbPlan(40, 20, bottomGas(21), {}, c.conservatism);
    // Overwrites the "vpmb" set by vpmbPlan, which matters for the unknown-model row.
    input.diverProfile.decompressionModel = c.model;
    if (c.closedCircuit) {
      input.circuitType = "closed";
      input.ccrConfig = CcrConfig{};
    }
    const DivePlanResult r = calculateDivePlan(input);
    EXPECT_FALSE(r.isValid);
    // Must be an ASSERT: front() on an empty vector is undefined behaviour. The refusal also has
    // to be the first error listed, not merely one among others.
    ASSERT_FALSE(r.errors.empty());
    EXPECT_EQ(r.errors.front().code, "INVALID_SETTING") << r.errors.front().message;
  }
}

TEST(VpmbPlan, BuhlmannByNameIsTheDefault) {
  DivePlanInput absent = plan(45, 25, bottomGas(21), {decoGas(50)});
  DivePlanInput named = absent;
  named.diverProfile.decompressionModel = "buhlmann";
  named.diverProfile.conservatism = 4;  // read by VPM-B only
  // Comparing the whole JSON text covers each field that is written out. It also means the result
  // may not echo the model's name or the conservatism, since these differ between the two inputs.
  EXPECT_EQ(dumpJson(toJson(calculateDivePlan(absent))), dumpJson(toJson(calculateDivePlan(named))));
}

TEST(VpmbPlan, TheProfileWritesTheModelOnlyWhenChosen) {
  DiverProfile profile;
  const std::string plain = dumpJson(toJson(profile));
  EXPECT_EQ(plain.find("decompressionModel"), std::string::npos);
  EXPECT_EQ(plain.find("conservatism"), std::string::npos);
  profile.decompressionModel = "vpmb";
  profile.conservatism = 3;
  DiverProfile back;
  // fromJson gives a value that tests false on success, hence ASSERT_FALSE.
  ASSERT_FALSE(fromJson(toJson(profile), "", back));
  EXPECT_EQ(back.decompressionModel, "vpmb");
  EXPECT_EQ(back.conservatism, 3);
}

TEST(VpmbPlan, ConservatismEnlargesTheCriticalRadii) {
  // Starting from 0 makes the first strict comparison require a positive radius at conservatism 0
  // too. Unlike the run times, radii must really grow at each level; equal ones fail.
  double previous = 0;
  for (int c = 0; c <= vpmb::kMaxConservatism; ++c) {
    const vpmb::Parameters p = vpmb::parametersForConservatism(c);
    EXPECT_GT(p.criticalRadiusN2, previous);
    EXPECT_GT(p.criticalRadiusN2, p.criticalRadiusHe);
    previous = p.criticalRadiusN2;
  }
  EXPECT_DOUBLE_EQ(vpmb::parametersForConservatism(0).criticalRadiusN2, 0.55);
  EXPECT_DOUBLE_EQ(vpmb::parametersForConservatism(0).criticalRadiusHe, 0.45);
}

// --- Repetitive dives: the nuclei carried over the surface interval ---

// The nuclei of a diver who has not dived for long: the critical radii of the
// conservatism, nothing crushed.
NucleiState rested(int conservatism) {
  // Must get the conservatism of the plan it is used with, as the radii depend on it. Only the
  // radii are set here; the crush values and the dive minutes stay as NucleiState initialises
  // them.
  const vpmb::Parameters p = vpmb::parametersForConservatism(conservatism);
  NucleiState nuclei;
  nuclei.n2Radius.fill(p.criticalRadiusN2);
  nuclei.heRadius.fill(p.criticalRadiusHe);
  return nuclei;
}

// The repetitive pair of Baker's reference runs (small_steps_meters, dives 1
// and 2): 80 m for 30 min on Tx 15/45 at 23 m/min down and 10 m/min up with
// the last stop at 6 m; an hour at the surface; the same dive again with
// EAN 36 and oxygen.
DivePlanInput referencePairDive(bool decoGases) {
  DivePlanInput input = vpmbPlan(80, 30, bottomGas(15, 45),
                                 decoGases ? std::vector<GasMix>{decoGas(36), decoGas(100)} : std::vector<GasMix>{}, 0);
  // A reference, so the settings below land in the returned input and not in a copy.
  DiverProfile& p = input.diverProfile;
  p.descentSpeed = 23;
  p.ascentSpeed = 10;
  p.ascentSpeedBetweenDecoStops = 10;
  p.lastStopDepth = 6;
  p.gasSwitchDuration = 0;
  // With the descent counted in, 80 m at 23 m/min uses up 80 / 23 = 3.48 min, leaving about 26.5
  // of the 30 min at depth.
  p.descentIncludedInBottomTime = true;
  return input;
}

// Only the schedule is compared: oxygen exposure (a CNS error on the deep
// pair's second dive, as in Baker's run) is another check's business.
std::size_t scheduleErrors(const DivePlanResult& r) {
  std::size_t n = 0;
  // The comparison yields a bool that adds 0 or 1, so each error other than CNS_EXCEEDED counts
  // once.
  for (const PlanWarning& e : r.errors) n += e.code != "CNS_EXCEEDED";
  return n;
}

// Compartments whose nuclei the ascent excited beyond the critical radii.
int excitedCompartments(const NucleiState& nuclei, int conservatism) {
  // Also checks on the way that no radius, nitrogen or helium, has fallen below its rested size.
  // These checks are EXPECTs because an ASSERT can't be used in a function that returns a value.
  int excited = 0;
  for (int i = 0; i < kCompartments; ++i) {
    EXPECT_GE(nuclei.n2Radius[i], rested(conservatism).n2Radius[i] - 1e-12) << "compartment " << i;
    EXPECT_GE(nuclei.heRadius[i], rested(conservatism).heRadius[i] - 1e-12) << "compartment " << i;
    // Growth is counted on the nitrogen radii alone. At conservatism 0 the rested radius is 0.55:
    // a radius of 0.55 counts as not excited, 0.56 as excited, and the 1e-12 absorbs rounding.
    excited += nuclei.n2Radius[i] > rested(conservatism).n2Radius[i] + 1e-12;
  }
  return excited;
}

// The second dive of a pair planned through the planner: with the nuclei
// the first dive left, and with rested nuclei (the tissues alone).
struct SecondDive {
  DivePlanResult carried;
  DivePlanResult rested;
};
// Takes the input by value because it is altered twice. Both plans share tissues and interval, so
// any difference between them comes from the nuclei.
SecondDive secondDive(const DivePlanResult& first, DivePlanInput second, double interval, int conservatism) {
  second.previousDiveTissues = first.finalTissueState;
  second.surfaceIntervalMinutes = interval;
  second.previousDiveNuclei = first.finalNucleiState;
  SecondDive out;
  out.carried = calculateDivePlan(second);
  // Rested nuclei have to be given explicitly: with none at all the planner refuses a repetitive
  // VPM-B dive.
  second.previousDiveNuclei = rested(conservatism);
  out.rested = calculateDivePlan(second);
  return out;
}

TEST(VpmbRepetitive, BakersRepetitivePairExcitesNoNucleiAndNeitherDoesThePlanner) {
  // In Baker's run of this pair the deepest ascent's supersaturation stays
  // below the gradients of the crushed nuclei, so his surface interval leaves
  // the radii at their critical size: the second dive differs only by its
  // tissues. Planned through the planner, the pair does the same.
  const DivePlanResult first = calculateDivePlan(referencePairDive(false));
  ASSERT_EQ(scheduleErrors(first), 0u) << describe(first);
  // Guards the dereferences that follow; reading an empty optional is undefined behaviour.
  ASSERT_TRUE(first.finalNucleiState.has_value());
  EXPECT_EQ(excitedCompartments(*first.finalNucleiState, 0), 0);
  // The state handed on after surfacing has its dive clock back at 0, whereas the one at maximum
  // depth still carries the minutes dived.
  EXPECT_EQ(first.finalNucleiState->diveMinutes, 0);
  const SecondDive second = secondDive(first, referencePairDive(true), 60, 0);
  ASSERT_EQ(scheduleErrors(second.carried), 0u) << describe(second.carried);
  expectStopsClear(second.carried, referencePairDive(true).diverProfile);
  // Equal strings mean equal run time, stops and errors, which is stricter than comparing run
  // times.
  EXPECT_EQ(describe(second.carried), describe(second.rested));
}

TEST(VpmbRepetitive, NucleiTheFirstDiveExcitedLengthenTheSecond) {
  struct Pair {
    const char* name;
    double depth;    // m
    double minutes;  // min
    double interval; // min
    int conservatism;
    bool longer;  // the carried nuclei lengthen the run time (40 -> 44 min, 42 -> 45 min)
  };
  // A false in the last column doesn't demand equal run times, just that the carried nuclei don't
  // shorten the dive.
  const std::vector<Pair> pairs = {
      {"air 30 m 25 min twice, 60 min apart, +0", 30, 25, 60, 0, true},
      {"air 30 m 25 min twice, 60 min apart, +2", 30, 25, 60, 2, true},
      {"air 40 m 20 min twice, 90 min apart, +2", 40, 20, 90, 2, false},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.name);
    const DivePlanInput dive = vpmbPlan(p.depth, p.minutes, bottomGas(21), {decoGas(50)}, p.conservatism);
    const DivePlanResult first = calculateDivePlan(dive);
    ASSERT_TRUE(first.errors.empty()) << describe(first);
    ASSERT_TRUE(first.finalNucleiState.has_value());
    // The premise of the test: had the first dive excited nothing, carried and rested nuclei would
    // be alike and the comparisons below would say nothing.
    EXPECT_GT(excitedCompartments(*first.finalNucleiState, p.conservatism), 0);
    const SecondDive second = secondDive(first, dive, p.interval, p.conservatism);
    ASSERT_TRUE(second.carried.errors.empty()) << describe(second.carried);
    expectStopsClear(second.carried, dive.diverProfile);
    // The excited nuclei allow smaller gradients: never a shorter ascent.
    EXPECT_GE(second.carried.totalDecoTime, second.rested.totalDecoTime)
        << describe(second.carried) << " with rested nuclei " << describe(second.rested);
    EXPECT_GE(second.carried.totalRuntime, second.rested.totalRuntime);
    if (p.longer) {
      EXPECT_GT(second.carried.totalRuntime, second.rested.totalRuntime);
    }
    // After weeks at the surface the nuclei have regenerated.
    const SecondDive later = secondDive(first, dive, 20 * 20160, p.conservatism);
    EXPECT_EQ(describe(later.carried), describe(later.rested));
  }
}

TEST(VpmbRepetitive, ARepetitiveDiveWithoutTheNucleiIsRefused) {
  const DivePlanResult first = calculateDivePlan(vpmbPlan(40, 20, bottomGas(21), {decoGas(50)}, 2));
  struct Case {
    const char* name;
    std::optional<NucleiState> nuclei;
    const char* form;
  };
  NucleiState broken = *first.finalNucleiState;
  // One bad compartment is enough to have the whole state refused.
  broken.n2Radius[3] = 0;
  NucleiState negative = *first.finalNucleiState;
  negative.diveMinutes = -1;
  const std::vector<Case> cases = {
      {"no nuclei", std::nullopt, "nucleiStateMissing"},
      {"a radius of 0", broken, "nucleiStateInvalid"},
      {"negative minutes", negative, "nucleiStateInvalid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DivePlanInput again = vpmbPlan(30, 20, bottomGas(21), {decoGas(50)}, 2);
    // The tissues are valid in each case, so the refusal can only come from the nuclei.
    again.previousDiveTissues = first.finalTissueState;
    again.previousDiveNuclei = c.nuclei;
    again.surfaceIntervalMinutes = 90;
    const DivePlanResult r = calculateDivePlan(again);
    EXPECT_FALSE(r.isValid);
    ASSERT_FALSE(r.errors.empty());
    EXPECT_EQ(r.errors.front().code, "INVALID_TISSUE_STATE");
    // Missing and invalid nuclei share one error code; the form is what tells them apart.
    EXPECT_EQ(r.errors.front().fill.form, c.form);
  }
  // Buhlmann needs no nuclei.
  DivePlanInput buhlmann = plan(30, 20, bottomGas(21), {decoGas(50)});
  buhlmann.previousDiveTissues = first.finalTissueState;
  buhlmann.surfaceIntervalMinutes = 90;
  const DivePlanResult planned = calculateDivePlan(buhlmann);
  // Other errors are tolerated here; the point is that the absent nuclei don't cause a refusal.
  // The check below then makes sure that a plan was really worked out, as an early refusal could
  // leave both lists empty.
  for (const PlanWarning& e : planned.errors) EXPECT_NE(e.code, "INVALID_TISSUE_STATE") << e.message;
  EXPECT_FALSE(planned.decoStops.empty() && planned.segments.empty());
}

TEST(VpmbRepetitive, TheNucleiRoundTripThroughJson) {
  const DivePlanResult first = calculateDivePlan(vpmbPlan(45, 25, bottomGas(21), {decoGas(50)}, 2));
  DivePlanResult back;
  ASSERT_FALSE(fromJson(toJson(first), "", back));
  ASSERT_TRUE(back.finalNucleiState && back.nucleiStateAtMaxDepth);
  // Compared without tolerance, so the JSON has to carry enough digits to restore each double
  // exactly.
  EXPECT_EQ(back.finalNucleiState->n2Radius, first.finalNucleiState->n2Radius);
  // The state at maximum depth is checked by its crush and its minutes, which the bailout plan
  // depends on.
  EXPECT_EQ(back.nucleiStateAtMaxDepth->heCrush, first.nucleiStateAtMaxDepth->heCrush);
  EXPECT_EQ(back.nucleiStateAtMaxDepth->diveMinutes, first.nucleiStateAtMaxDepth->diveMinutes);
  // A Buhlmann plan carries none.
  const std::string buhlmann = dumpJson(toJson(calculateDivePlan(plan(45, 25, bottomGas(21), {decoGas(50)}))));
  EXPECT_EQ(buhlmann.find("Nuclei"), std::string::npos);
}

// --- The rebreather loop and its open-circuit bailout ---

DivePlanInput ccrVpmb(double depth, double minutes, const GasMix& diluent, int conservatism) {
  DivePlanInput input = ccrPlan(depth, minutes, diluent);
  // Relies on ccrPlan having filled in ccrConfig, which is dereferenced here without a check.
  input.ccrConfig->o2Tank.volume = 50;  // supply is not what these laws are about
  input.ccrConfig->diluentTank.volume = 50;
  input.diverProfile.decompressionModel = "vpmb";
  input.diverProfile.conservatism = conservatism;
  return input;
}

struct LoopDive {
  const char* name;
  double depth;    // m
  double minutes;  // min
  GasMix diluent;
  // Sanity band: the VPM-B +2 run time against the same loop under
  // Buhlmann GF 30/70 (ratio); the two models differ, but not by a factor.
  double lowRatio;
  double highRatio;
};

// The band is a ratio: against a Buhlmann run time of 100 min, VPM-B may take from 60 to 160 min.
std::vector<LoopDive> loopTable() {
  return {
      {"air diluent 40 m 40 min, SP 1.3", 40, 40, bottomGas(21), 0.6, 1.6},
      {"Tx 18/45 diluent 60 m 30 min, SP 1.3", 60, 30, bottomGas(18, 45), 0.6, 1.6},
      {"Tx 10/70 diluent 90 m 20 min, SP 1.3", 90, 20, bottomGas(10, 70), 0.6, 1.6},
  };
}

TEST(VpmbRebreather, TheLoopPlansAndMoreConservatismNeverShortensIt) {
  for (const LoopDive& dive : loopTable()) {
    double previous = 0;
    for (int c = 0; c <= vpmb::kMaxConservatism; ++c) {
      SCOPED_TRACE(std::string(dive.name) + " +" + std::to_string(c));
      const DivePlanInput input = ccrVpmb(dive.depth, dive.minutes, dive.diluent, c);
      const DivePlanResult r = calculateDivePlan(input);
      ASSERT_TRUE(r.errors.empty()) << describe(r);
      ASSERT_FALSE(r.decoStops.empty()) << describe(r);
      expectStopsClear(r, input.diverProfile);
      for (const DecoStop& stop : r.decoStops) EXPECT_EQ(stop.gf, 0) << "VPM-B holds no gradient-factor line";
      EXPECT_GE(r.totalRuntime, previous) << describe(r);
      previous = r.totalRuntime;
      // The band is defined for +2, so the Buhlmann plan is worked out at this one level.
      if (c == 2) {
        DivePlanInput buhlmann = input;
        buhlmann.diverProfile.decompressionModel.clear();
        const DivePlanResult gf = calculateDivePlan(buhlmann);
        // The cast keeps the division from truncating should the run times be integers: 90 / 100
        // would give 0 instead of 0.9.
        const double ratio = double(r.totalRuntime) / gf.totalRuntime;
        EXPECT_GE(ratio, dive.lowRatio) << describe(r) << " against " << describe(gf);
        EXPECT_LE(ratio, dive.highRatio) << describe(r) << " against " << describe(gf);
      }
    }
  }
}

// Plans the loop, then an open-circuit ascent from its state at maximum depth. The loop's own
// ascent is run time less bottom time, and the bailout may undercut it by 3 min at most: with 100
// min in all and 30 at the bottom it must take at least 67.
TEST(VpmbRebreather, TheBailoutGoesOnWithTheLoopsNuclei) {
  const DivePlanInput input = ccrVpmb(60, 30, bottomGas(18, 45), 2);
  const DivePlanResult ccr = calculateDivePlan(input);
  ASSERT_TRUE(ccr.isValid) << describe(ccr);
  ASSERT_TRUE(ccr.nucleiStateAtMaxDepth.has_value());
  // The descent crushed the nuclei; the bailout keeps that and the time.
  EXPECT_GT(ccr.nucleiStateAtMaxDepth->n2Crush[0], 0);
  // More than the planned 30 min, so the state is taken once the bottom time has run and not on
  // arrival at 60 m.
  EXPECT_GT(ccr.nucleiStateAtMaxDepth->diveMinutes, 30);

  BailoutConfig config;
  config.enabled = true;
  config.bailoutTanks = {createTank(bottomGas(18, 45), 200, 232), createTank(decoGas(50), 200, 200)};
  // Passes the loop's own profile, so the bailout runs the same model and conservatism that its
  // nuclei were computed with.
  const BailoutResult bailout = calculateBailoutPlan(ccr, config, input.diverProfile, Environment{});
  const DivePlanResult& oc = bailout.ocPlanResult;
  ASSERT_TRUE(oc.isValid) << describe(oc);
  ASSERT_FALSE(oc.decoStops.empty()) << describe(oc);
  expectStopsClear(oc, input.diverProfile);
  // Leaving the loop for open circuit at depth never shortens the ascent.
  EXPECT_GE(oc.totalRuntime, ccr.totalRuntime - ccr.totalBottomTime - 3) << describe(oc) << " loop " << describe(ccr);

  DivePlanResult withoutNuclei = ccr;
  // Both states are removed, so that neither can stand in for the other. Tanks and profile stay as
  // in the accepted bailout, which leaves the nuclei as the one cause of the refusal.
  withoutNuclei.nucleiStateAtMaxDepth.reset();
  withoutNuclei.finalNucleiState.reset();
  const BailoutResult refused = calculateBailoutPlan(withoutNuclei, config, input.diverProfile, Environment{});
  EXPECT_FALSE(refused.ocPlanResult.isValid);
  ASSERT_FALSE(refused.ocPlanResult.errors.empty());
  EXPECT_EQ(refused.ocPlanResult.errors.front().fill.form, "nucleiStateMissing");
}

}  // namespace
}  // namespace halvora
