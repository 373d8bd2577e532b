// Successive no-decompression dives: reference figures with the default
// profile (GF 30/70, descent 18 m/min, ascent 9 m/min), salt water, sea level.
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "halvora/api.hpp"
#include "halvora/json.hpp"
#include "halvora/physics.hpp"
#include "halvora/successive.hpp"
#include "halvora/successive_api.hpp"
#include "halvora/tissues.hpp"

namespace halvora {
namespace {

// Stands for a limit that does not exist, as at 5 m on air. Infinity compares equal to itself, so
// the tables can hold it and EXPECT_EQ still works; NaN would not.
constexpr double kInf = std::numeric_limits<double>::infinity();

// o2 is a percentage, not a fraction: 21 comes back as "Air" and 32 as "EAN 32" in the results
// below.
GasMix nitrox(double o2) { return createGas(o2, 0, true, false, 1.4); }

// An empty optional marks the value the analysis has to find. The id is the same for each dive
// built here, so results are matched by position.
SuccessiveDiveInput dive(std::optional<double> depth, std::optional<double> duration, double o2 = 21) {
  return {"d", depth, duration, nitrox(o2)};
}

// Interval i lies between dive i and dive i + 1, so four dives take three intervals. Empty means
// open, which is not the same input as 0.
SurfaceIntervalInput interval(std::optional<double> minutes) { return {"i", minutes}; }

TEST(SuccessiveDives, NdlOfAFreshDiverAfterTheDescent) {
  struct Row {
    double depth;
    double o2;
    double ndl;
  };
  // The two 30 m rows differ in gas alone: less nitrogen in the mix raises the limit from 7 to 12
  // minutes.
  const Row rows[] = {{18, 21, 27}, {30, 21, 7}, {30, 32, 12}, {5, 21, kInf}};
  for (const Row& row : rows) {
    EXPECT_EQ(ndlAfterDescent(initialTissues(), row.depth, nitrox(row.o2), DiverProfile{}, Environment{}), row.ndl)
        << row.depth << " m on " << row.o2 << " %";
  }
}

TEST(SuccessiveDives, NdlAfterA25MinuteDiveTo18Metres) {
  const DiverProfile profile;
  // Each row offgasses from this one state, so the intervals are alternatives and do not add up.
  const TissueState after = simulateDive(initialTissues(), 18, 25, nitrox(21), profile, Environment{});
  struct Row {
    double interval;
    double ndl;
  };
  // With no rest 5 minutes remain, not 27 - 25 = 2, so the limit cannot be had by subtracting the
  // time already dived. After 60 minutes it is back at the fresh diver's 27.
  for (const Row& row : {Row{0, 5}, Row{30, 24}, Row{60, 27}}) {
    EXPECT_EQ(ndlAfterDescent(offgasAtSurface(after, row.interval), 18, nitrox(21), profile, Environment{}), row.ndl)
        << "after " << row.interval << " min";
  }
}

TEST(SuccessiveDives, SafetyMargins) {
  struct Row {
    const char* kind;
    // A plain function pointer lets one table drive all three margin functions, so they must keep
    // the same signature.
    double (*apply)(double);
    double raw;
    double suggested;
  };
  // Margins go to the cautious side: intervals grow, depths and times shrink. The interval margin
  // is not a fixed amount, as 20 gains 10 but 100 gains 15, and even 0 becomes 10. The depths fit
  // ten percent off, rounded down: 18 gives 16.2, so 16, and 4 gives 3.6, so 3.
  const Row rows[] = {
      {"interval", intervalWithMargin, 0, 10},  {"interval", intervalWithMargin, 20, 30},
      {"interval", intervalWithMargin, 100, 115}, {"interval", intervalWithMargin, 31, 45},
      {"depth", depthWithMargin, 18, 16},        {"depth", depthWithMargin, 30, 27},
      {"depth", depthWithMargin, 4, 3},          {"time", timeWithMargin, 10, 7},
      {"time", timeWithMargin, 30, 26},          {"time", timeWithMargin, 3, 1},
      {"time", timeWithMargin, 27, 23},
      // No margin arithmetic on an unlimited value: it stays unlimited.
      {"time", timeWithMargin, kInf, kInf},      {"interval", intervalWithMargin, kInf, kInf},
      {"depth", depthWithMargin, kInf, kInf},
  };
  for (const Row& row : rows) EXPECT_EQ(row.apply(row.raw), row.suggested) << row.kind << " " << row.raw;
}

TEST(SuccessiveDives, DiveModes) {
  struct Row {
    std::optional<double> depth;
    std::optional<double> duration;
    std::optional<double> interval;
    bool first;
    const char* mode;
  };
  // One open value selects what to suggest; two leave the dive incomplete. A depth or interval of
  // 0 counts as open. A first dive has no interval before it and nothing is suggested for it, so a
  // missing duration makes it incomplete.
  const Row rows[] = {
      {18, 25, std::nullopt, true, "verify"},
      {18, std::nullopt, std::nullopt, true, "incomplete"},
      {18, 25, 60, false, "verify"},
      {18, 25, std::nullopt, false, "suggest_interval"},
      {18, 25, 0, false, "suggest_interval"},
      {std::nullopt, 25, 60, false, "suggest_depth"},
      {0, 25, 60, false, "suggest_depth"},
      {18, std::nullopt, 60, false, "suggest_time"},
      {18, std::nullopt, std::nullopt, false, "incomplete"},
      {std::nullopt, std::nullopt, 60, false, "incomplete"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(diveMode(dive(row.depth, row.duration), row.interval, row.first), row.mode);
  }
}

// One analysis case: the dives and intervals typed, the figures expected.
struct Case {
  const char* name;
  std::vector<SuccessiveDiveInput> dives;
  std::vector<SurfaceIntervalInput> intervals;
  // The one profile setting that differs between cases; the rest stays at its default.
  double gfHigh;
  const char* mode;
  // False does not imply an error: a dive over its NDL or below the gas's MOD is infeasible with
  // warnings alone.
  bool feasible;
  // One figure per dive evaluated, which can be fewer than the dives typed: the analysis stops at
  // an incomplete dive, so its entry and later ones are absent.
  std::vector<double> ndlAvailable;
  // The intervals after the analysis has filled in open ones, margin included: an open interval
  // that needs 31 minutes appears as 45.
  std::vector<double> intervalsUsed;
  // The index counts from 0, among the intervals for "interval" and among the dives for "time" and
  // "depth". Dive numbers in results and messages count from 1.
  std::optional<DiveSuggestion> suggestion;
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
};

// The text spells out 85%, so it fits only cases with that gfHigh. It is expected when the plan is
// feasible; the infeasible case at 85 lists just the exceeded limits.
const char* kHighGf =
    "High GF (85%) produces less conservative results than traditional dive tables. Consider using lower GF for "
    "recreational diving.";

TEST(SuccessiveDives, Analysis) {
  // Raw figures become suggestions through the margins checked above, and the dive is then
  // evaluated with the result. In the depth case the raw 18 m becomes 16 m, so the NDL reported is
  // 37 minutes, that of 16 m. When even a rested diver would need decompression, there is no
  // suggestion and the open interval is reported as 0.
  const std::vector<Case> cases = {
      {"interval suggestion", {dive(18, 25), dive(18, 25)}, {interval(std::nullopt)}, 70, "suggest_interval", true,
       {27, 26}, {45}, DiveSuggestion{"interval", 0, std::nullopt, 31, 45}, {}, {}},
      {"time suggestion", {dive(18, 25), dive(18, std::nullopt)}, {interval(60)}, 70, "suggest_time", true,
       {27, 27}, {60}, DiveSuggestion{"time", 1, std::nullopt, 27, 23}, {}, {}},
      {"depth suggestion", {dive(18, 25), dive(std::nullopt, 25)}, {interval(60)}, 70, "suggest_depth", true,
       {27, 37}, {60}, DiveSuggestion{"depth", 1, std::nullopt, 18, 16}, {}, {}},
      {"verification over the NDL", {dive(18, 25), dive(18, 25)}, {interval(30)}, 70, "verify", false, {27, 24},
       {30}, std::nullopt, {}, {"Dive 2 exceeds NDL: 25 min requested vs 24 min available"}},
      {"decompression even when rested", {dive(18, 25), dive(40, 30)}, {interval(std::nullopt)}, 70,
       "suggest_interval", false, {27, 0}, {0}, std::nullopt,
       {"Dive 2 requires decompression even with maximum interval"},
       {"Dive 2 exceeds NDL: 30 min requested vs 0 min available"}},
      {"unlimited time stays unlimited", {dive(18, 25), dive(5, std::nullopt)}, {interval(60)}, 70, "suggest_time",
       true, {27, kInf}, {60}, DiveSuggestion{"time", 1, std::nullopt, kInf, kInf}, {}, {}},
      {"high GF, feasible", {dive(18, 25), dive(12, 30)}, {interval(60)}, 85, "verify", true, {42, 109}, {60},
       std::nullopt, {}, {kHighGf}},
      {"high GF, not feasible", {dive(30, 30), dive(18, 25)}, {interval(10)}, 85, "verify", false, {11, 0}, {10},
       std::nullopt, {},
       {"Dive 1 exceeds NDL: 30 min requested vs 11 min available",
        "Dive 2 exceeds NDL: 25 min requested vs 0 min available"}},
      {"deeper than the gas's MOD", {dive(40, 5, 32), dive(12, 20)}, {interval(60)}, 70, "verify", false,
       {5, 76}, {60}, std::nullopt, {}, {"Dive 1 at 40m exceeds the MOD of EAN 32 (33m)"}},
      {"short interval between deep dives", {dive(20, 10), dive(20, 15)}, {interval(std::nullopt)}, 70,
       "suggest_interval", true, {20, 19}, {20}, DiveSuggestion{"interval", 0, std::nullopt, 6, 20}, {},
       {"Short interval of 20min between deep dives. Bühlmann algorithm may be more permissive than traditional "
        "dive tables. Use conservative GF settings for safety."}},
      {"no dives", {}, {}, 70, "verify", false, {}, {}, std::nullopt, {"No dives specified"}, {}},
      {"first dive incomplete", {dive(18, std::nullopt), dive(18, 25)}, {interval(60)}, 70, "incomplete", false, {},
       {}, std::nullopt, {"First dive must have depth and duration specified"}, {}},
      {"later dive incomplete", {dive(18, 25), dive(std::nullopt, std::nullopt)}, {interval(60)}, 70, "incomplete",
       false, {27}, {60}, std::nullopt, {"Dive 2 has insufficient parameters"}, {}},
  };
  for (const Case& c : cases) {
    // Adds the case name to any failure below, since the checks themselves do not say which case
    // is running.
    SCOPED_TRACE(c.name);
    DiverProfile profile;
    profile.gfHigh = c.gfHigh;
    const SuccessiveDivesResult r = analyzeSuccessiveDives(c.dives, c.intervals, profile, Environment{});
    EXPECT_EQ(r.mode, c.mode);
    EXPECT_EQ(r.isFeasible, c.feasible);
    EXPECT_EQ(r.gfHighUsed, c.gfHigh);
    // Must stop here on a mismatch, because the loop indexes the expected figures by the result's
    // positions.
    ASSERT_EQ(r.dives.size(), c.ndlAvailable.size());
    for (std::size_t i = 0; i < r.dives.size(); ++i) {
      EXPECT_EQ(r.dives[i].diveNumber, static_cast<int>(i) + 1);
      EXPECT_EQ(r.dives[i].ndlAvailable, c.ndlAvailable[i]) << "dive " << i + 1;
      // Holds for suggested durations too, including an infinite one.
      EXPECT_EQ(r.dives[i].ndlUsed, r.dives[i].duration);
    }
    EXPECT_EQ(r.intervals, c.intervalsUsed);
    EXPECT_EQ(r.suggestions.has_value(), c.suggestion.has_value());
    // The line above reports a mismatch but carries on, so both optionals are tested again before
    // they are dereferenced.
    if (r.suggestions && c.suggestion) {
      ASSERT_EQ(r.suggestions->size(), 1u);
      const DiveSuggestion& s = r.suggestions->front();
      EXPECT_EQ(s.type, c.suggestion->type);
      EXPECT_EQ(s.index, c.suggestion->index);
      EXPECT_EQ(s.rawValue, c.suggestion->rawValue);
      EXPECT_EQ(s.suggestedValue, c.suggestion->suggestedValue);
      // The unlimited case is the one at risk: arithmetic such as infinity minus infinity gives
      // NaN.
      EXPECT_FALSE(std::isnan(s.suggestedValue));
    }
    EXPECT_EQ(r.errors, c.errors);
    EXPECT_EQ(r.warnings, c.warnings);
  }
}

TEST(SuccessiveDives, SuggestedValuesAreUsedForTheDive) {
  const SuccessiveDivesResult r =
      analyzeSuccessiveDives({dive(18, 25), dive(std::nullopt, 25)}, {interval(60)}, DiverProfile{}, Environment{});
  ASSERT_EQ(r.dives.size(), 2u);
  // The depth with its margin, not the raw 18 m. At 16 m the NDL exceeds the 25 minutes asked for,
  // hence no decompression.
  EXPECT_EQ(r.dives[1].depth, 16);
  EXPECT_EQ(r.dives[1].duration, 25);
  EXPECT_TRUE(r.dives[1].isNoDeco);
  EXPECT_EQ(r.dives[1].gasName, "Air");
}

// A dive that cannot be evaluated never yields a number that is not one.
TEST(SuccessiveDives, OddNumbersStayHarmless) {
  const double nan = std::nan("");
  const SuccessiveDivesResult r = analyzeSuccessiveDives(
      {dive(18, 25), dive(nan, 25), dive(kInf, 10), dive(18, -5)}, {interval(60), interval(60), interval(60)},
      DiverProfile{}, Environment{});
  // Odd values must not cut the list short: all four dives come back, unlike after an incomplete
  // dive.
  ASSERT_EQ(r.dives.size(), 4u);
  for (const SuccessiveDive& d : r.dives) {
    // NaN differs from everything, itself included, so it has to be looked for with isnan.
    // Infinity is accepted here.
    EXPECT_FALSE(std::isnan(d.depth));
    EXPECT_FALSE(std::isnan(d.ndlAvailable));
  }
}

// Makes the full trip through text in both directions. parseJson returns a value on failure, so an
// empty one means success. EXPECT is needed because ASSERT cannot be used in a function that
// returns something.
Json call(std::string_view function, const Json& arguments) {
  Json out;
  EXPECT_FALSE(parseJson(callJson(function, dumpJson(arguments)), out).has_value());
  return out;
}

// Through the dispatcher: open values are null, an unlimited figure is the
// string "Infinity" and stays so in the suggestion.
TEST(SuccessiveDives, Dispatcher) {
  const Json air = toJson(nitrox(21));
  const Json input = {
      {"dives",
       {{{"id", "a"}, {"depth", 18}, {"duration", 25}, {"gas", air}},
        {{"id", "b"}, {"depth", 5}, {"duration", nullptr}, {"gas", air}}}},
      {"intervals", {{{"id", "i"}, {"minutes", 60}}}},
      {"diverProfile", toJson(DiverProfile{})},
      {"environment", toJson(Environment{})},
  };
  const Json result = call("analyzeSuccessiveDives", input);
  EXPECT_EQ(result["mode"], "suggest_time");
  EXPECT_EQ(result["isFeasible"], true);
  EXPECT_EQ(result["dives"][1]["ndlAvailable"], "Infinity");
  // The open duration has been replaced by the suggestion, so it is unlimited as well.
  EXPECT_EQ(result["dives"][1]["duration"], "Infinity");
  EXPECT_EQ(result["suggestions"][0]["type"], "time");
  EXPECT_EQ(result["suggestions"][0]["currentValue"], nullptr);
  EXPECT_EQ(result["suggestions"][0]["rawValue"], "Infinity");
  EXPECT_EQ(result["suggestions"][0]["suggestedValue"], "Infinity");
  EXPECT_EQ(result["intervals"], Json::array({60.0}));
  EXPECT_EQ(result["gfHighUsed"], 70.0);
  EXPECT_EQ(result["dives"][0]["tissuesAfter"]["n2"].size(), 16u);
  // Without a suggestion the key is left out altogether, not set to null. Intervals, profile and
  // environment may be omitted from the call.
  EXPECT_FALSE(call("analyzeSuccessiveDives", {{"dives", Json::array()}}).contains("suggestions"));

  // No state is passed, and the answer is that of a fresh diver with the default profile.
  EXPECT_EQ(call("ndlAfterDescent", {{"depth", 18}, {"gas", air}}), Json(27.0));
  EXPECT_EQ(call("ndlAfterDescent", {{"depth", 5}, {"gas", air}}), Json("Infinity"));
  EXPECT_EQ(call("diveMode", {{"dive", {{"depth", 18}, {"duration", nullptr}}}, {"interval", 30}}), Json("suggest_time"));
  // At 18 m/min the descent to 36 m takes 2 minutes, which leaves 8 of the 10 at depth. The
  // profile names one setting and the descent speed keeps its default.
  EXPECT_EQ(call("effectiveBottomTime", {{"duration", 10}, {"depth", 36},
                                         {"diverProfile", {{"descentIncludedInBottomTime", true}}}}),
            Json(8.0));
  // The returned state goes back in as an argument below, so the output form of one call must be
  // readable as input by the next.
  const Json after = call("simulateDive", {{"depth", 18}, {"duration", 25}, {"gas", air}});
  // These three calls give raw figures without margin: 31, 27 and 18 here, where the analysis
  // suggests 45, 23 and 16.
  EXPECT_EQ(call("minimumSurfaceInterval", {{"state", after}, {"depth", 18}, {"duration", 25}, {"gas", air}}),
            Json(31.0));
  EXPECT_EQ(call("maximumNoDecoTime", {{"state", after}, {"interval", 60}, {"depth", 18}, {"gas", air}}), Json(27.0));
  EXPECT_EQ(call("maximumNoDecoDepth", {{"state", after}, {"interval", 60}, {"duration", 25}, {"gas", air}}),
            Json(18.0));
  // Unlike ndlAfterDescent, this call does not assume a fresh diver: a missing state is an error
  // that names the field.
  EXPECT_EQ(call("maximumNoDecoTime", {{"interval", 60}, {"depth", 18}, {"gas", air}})["error"]["field"], "state");
  // For nested input the field is a path, with list positions counted from 0.
  EXPECT_EQ(call("analyzeSuccessiveDives", {{"dives", {{{"depth", "deep"}}}}})["error"]["field"], "dives[0].depth");
}

}  // namespace
}  // namespace halvora
