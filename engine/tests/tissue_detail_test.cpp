// The tissues compartment by compartment: hand-computed Schreiner and Haldane
// values of a known dive, the limits at the end of stops, and the same
// figures as the plan's own samples for both models and both circuits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <halvora/api.hpp>
#include <halvora/json.hpp>
#include <halvora/schedule.hpp>
#include <halvora/tissue_detail.hpp>
#include <halvora/tissues.hpp>

#include "builders.hpp"

namespace halvora {
namespace {

using test::bottomGas;
using test::decoGas;
using test::plan;

// Trimix 21/35 to 30 m at 15 m/min (2 min exactly), 20 min there.
DivePlanInput trimix30m() {
  DivePlanInput input = plan(30, 20, bottomGas(21, 35));
  input.diverProfile.descentSpeed = 15;
  input.tanks.front().volume = 100;  // gas is not what these checks are about
  return input;
}

const TissueDetailPoint* pointAt(const TissueDetailResult& result, double time, double depth) {
  for (const TissueDetailPoint& point : result.points) {
    if (std::fabs(point.time - time) < 1e-9 && std::fabs(point.depth - depth) < 1e-9) return &point;
  }
  return nullptr;
}

struct LoadRow {
  const char* name;
  double time;  // min
  int compartment;  // 0-15
  double n2;    // bar
  double he;    // bar
  int trend;    // +1 taking up gas, -1 giving it off
};

// Hand-computed (Python, double precision) from the start state saturated with
// air at 1 bar (N2 0.79 x (1 - 0.0627)) and inspired fractions N2 0.44, He 0.35
// less water vapour 0.0627 bar. Descent: Schreiner's equation over 2 min with
// the ambient pressure rising 1.5 bar/min. Bottom: Haldane's at 4 bar. On
// the way up from the level the fast compartment gives off gas at once, the
// slower ones still take it up.
const LoadRow kLoads[] = {
    {"EndOfDescent_C1", 2, 0, 0.82822, 0.478343, 1},
    {"EndOfDescent_C5", 2, 4, 0.757363, 0.109815, 1},
    {"EndOfDescent_C16", 2, 15, 0.741191, 0.004916, 1},
    {"TenMinutesIn_C1", 12, 0, 1.506364, 1.355519, 1},  // a moment added inside the level
    {"TenMinutesIn_C5", 12, 4, 0.97813, 0.73483, 1},
    {"TenMinutesIn_C16", 12, 15, 0.751952, 0.044001, 1},
    {"EndOfLevel_C1", 22, 0, 1.6759, 1.377491, -1},
    {"EndOfLevel_C5", 22, 4, 1.148911, 1.051824, 1},
    {"EndOfLevel_C16", 22, 15, 0.762597, 0.081975, 1},
};

class HandComputedLoads : public ::testing::TestWithParam<LoadRow> {};

TEST_P(HandComputedLoads, MatchSchreinerAndHaldane) {
  const LoadRow& row = GetParam();
  const TissueDetailResult result = calculateTissueDetail(trimix30m());
  ASSERT_TRUE(result.isValid);
  const TissueDetailPoint* point = pointAt(result, row.time, 30);
  ASSERT_NE(point, nullptr);
  const CompartmentLoad& load = point->compartments[static_cast<std::size_t>(row.compartment)];
  // 1e-5 bar: the reference figures are given to six decimals.
  EXPECT_NEAR(load.n2, row.n2, 1e-5);
  EXPECT_NEAR(load.he, row.he, 1e-5);
  EXPECT_DOUBLE_EQ(point->ambientPressure, 4.0);
  // The limit from the same formula written out: M = a + Pa / b with a and b
  // weighted by the two gases, brought down to the gradient factor.
  const Compartment& c = kZhl16c[static_cast<std::size_t>(row.compartment)];
  const double a = (c.n2A * load.n2 + c.heA * load.he) / (load.n2 + load.he);
  const double b = (c.n2B * load.n2 + c.heB * load.he) / (load.n2 + load.he);
  const double m = a + 4.0 / b;
  EXPECT_NEAR(load.mValue, m, 1e-12);
  EXPECT_NEAR(load.limit, 4.0 + point->gf / 100 * (m - 4.0), 1e-12);
  EXPECT_NEAR(load.percentOfLimit, 100 * (load.n2 + load.he) / load.limit, 1e-9);
  EXPECT_EQ(load.trend, row.trend);
}

INSTANTIATE_TEST_SUITE_P(TissueDetail, HandComputedLoads, ::testing::ValuesIn(kLoads),
                         [](const auto& row) { return std::string(row.param.name); });

// The plan's own samples appear in order with the same totals; between them
// only added moments inside a stay.
void expectSamplesKept(const DivePlanInput& input) {
  const DivePlanResult planned = calculateDivePlan(input);
  const TissueDetailResult detail = calculateTissueDetail(input);
  ASSERT_TRUE(planned.isValid) << (planned.errors.empty() ? "" : planned.errors.front().message);
  ASSERT_EQ(detail.isValid, planned.isValid);
  ASSERT_GE(detail.points.size(), planned.profilePoints.size());
  std::size_t at = 0;
  for (const ProfilePoint& sample : planned.profilePoints) {
    while (at < detail.points.size() && !(detail.points[at].time == sample.time && detail.points[at].depth == sample.depth)) {
      ++at;
    }
    ASSERT_LT(at, detail.points.size()) << "sample at " << sample.time << " min";
    for (std::size_t c = 0; c < static_cast<std::size_t>(kCompartments); ++c) {
      const CompartmentLoad& load = detail.points[at].compartments[c];
      EXPECT_DOUBLE_EQ(load.n2 + load.he, sample.tissueLoadings[c]) << "compartment " << c + 1 << " at " << sample.time;
    }
    ++at;
  }
  for (std::size_t p = 1; p < detail.points.size(); ++p) {
    EXPECT_GE(detail.points[p].time, detail.points[p - 1].time);
  }
}

DivePlanInput trimix60m() {
  DivePlanInput input = plan(60, 25, bottomGas(18, 45), {decoGas(50), decoGas(100)});
  for (Tank& tank : input.tanks) tank.volume = 100;  // gas is not what these checks are about
  return input;
}

DivePlanInput rebreather40m() {
  DivePlanInput input;
  input.circuitType = "closed";
  input.maxDepth = 50;
  input.bottomTime = 25;
  CcrConfig config;
  config.diluent = bottomGas(18, 45);
  config.diluentTank.gas = *config.diluent;
  input.ccrConfig = config;
  return input;
}

TEST(TissueDetail, KeepsThePlansSamplesForEveryModelAndCircuit) {
  expectSamplesKept(trimix30m());
  expectSamplesKept(trimix60m());
  DivePlanInput vpmb = trimix60m();
  vpmb.diverProfile.decompressionModel = "vpmb";
  expectSamplesKept(vpmb);
  expectSamplesKept(rebreather40m());
}

// At the end of every stop the tissues are within the limit of the next stop
// (the stop ends when they are), and not far from it: the stop would have
// ended a minute sooner otherwise.
TEST(TissueDetail, StopsEndNearTheGradientFactorLine) {
  const DivePlanInput input = trimix60m();
  const DivePlanResult planned = calculateDivePlan(input);
  const TissueDetailResult detail = calculateTissueDetail(input);
  ASSERT_TRUE(planned.isValid);
  ASSERT_GE(planned.decoStops.size(), 3U);
  const DiverProfile& profile = input.diverProfile;
  for (std::size_t s = 0; s + 1 < planned.decoStops.size(); ++s) {
    const DecoStop& stop = planned.decoStops[s];
    const double next = planned.decoStops[s + 1].depth;
    // The stop's last moment: the last one at its depth.
    const TissueDetailPoint* end = nullptr;
    for (const TissueDetailPoint& point : detail.points) {
      if (point.depth == stop.depth && point.time >= stop.runTime) end = &point;
    }
    ASSERT_NE(end, nullptr) << "stop at " << stop.depth << " m";
    TissueState state;
    for (std::size_t c = 0; c < static_cast<std::size_t>(kCompartments); ++c) {
      state.n2[c] = end->compartments[c].n2;
      state.he[c] = end->compartments[c].he;
    }
    // The stop clears when the ceiling at its gradient factor is no deeper than the next stop.
    const auto atNext = compartmentLoads(state, 1 + next / 10, stop.gf);
    const double leading = atNext[static_cast<std::size_t>(leadingCompartment(atNext))].percentOfLimit;
    EXPECT_LE(leading, 100 + 1e-9) << "stop at " << stop.depth << " m";
    // 90 %: a whole-minute stop of the slowest leading compartment gains less.
    EXPECT_GT(leading, 90) << "stop at " << stop.depth << " m";
  }
  // On the way up the gradient factor in force climbs from GF low to GF high.
  EXPECT_DOUBLE_EQ(detail.points.back().gf, profile.gfHigh);
  EXPECT_EQ(detail.limitKind, "gradient_factor");
}

TEST(TissueDetail, VpmbShowsTheMValueAsAReference) {
  DivePlanInput input = trimix60m();
  input.diverProfile.decompressionModel = "vpmb";
  const TissueDetailResult detail = calculateTissueDetail(input);
  ASSERT_TRUE(detail.isValid);
  EXPECT_EQ(detail.limitKind, "m_value_reference");
  for (const TissueDetailPoint& point : detail.points) {
    EXPECT_DOUBLE_EQ(point.gf, 100);
    for (const CompartmentLoad& load : point.compartments) EXPECT_DOUBLE_EQ(load.limit, load.mValue);
  }
}

TEST(TissueDetail, RebreatherCarriesTheDiluentsHelium) {
  const TissueDetailResult detail = calculateTissueDetail(rebreather40m());
  ASSERT_TRUE(detail.isValid);
  double mostHelium = 0;
  for (const TissueDetailPoint& point : detail.points) mostHelium = std::max(mostHelium, point.compartments[0].he);
  EXPECT_GT(mostHelium, 1.0);  // 45 % helium at 50 m, less the loop's oxygen
}

TEST(TissueDetail, LongStaysGetAMomentEveryMinute) {
  const TissueDetailResult detail = calculateTissueDetail(trimix30m());
  for (double minute = 2; minute <= 22; minute += 1) {
    EXPECT_NE(pointAt(detail, minute, 30), nullptr) << minute;
  }
  EXPECT_DOUBLE_EQ(detail.sampleMinutes, 1);
}

struct CallRow {
  const char* name;
  const char* arguments;
  bool failure;  // an error document rather than a result
};

const CallRow kCalls[] = {
    {"EmptyArguments", "{}", false},
    {"NotANumber", R"({"maxDepth": "NaN", "bottomTime": 20})", true},
    {"WrongType", R"({"maxDepth": "deep"})", true},
    {"Malformed", "{", true},
};

class TissueDetailCalls : public ::testing::TestWithParam<CallRow> {};

TEST_P(TissueDetailCalls, AnswerWithoutCrashing) {
  const CallRow& row = GetParam();
  Json document;
  ASSERT_FALSE(parseJson(callJson("calculateTissueDetail", row.arguments), document));
  EXPECT_EQ(document.contains("error"), row.failure);
  if (!row.failure) {
    EXPECT_FALSE(document["isValid"].get<bool>());
    EXPECT_FALSE(document["errors"].empty());
  }
}

INSTANTIATE_TEST_SUITE_P(TissueDetail, TissueDetailCalls, ::testing::ValuesIn(kCalls),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(TissueDetail, PackedAndTextFormsCarryTheSameNumbers) {
  const std::string arguments = dumpJson(toJson(trimix60m()));
  Json text;
  ASSERT_FALSE(parseJson(callJson("calculateTissueDetail", arguments), text));
  const PackedText packed = callJsonPacked("calculateTissueDetail", arguments);
  Json head;
  ASSERT_FALSE(parseJson(packed.text, head));
  const Json& points = text["points"];
  ASSERT_EQ(head["points"]["count"].get<std::size_t>(), points.size());
  ASSERT_EQ(head["points"]["pointSize"].get<std::size_t>(), kPackedTissuePointSize);
  const std::size_t at = head["points"]["packedAt"].get<std::size_t>();
  ASSERT_EQ(packed.numbers.size(), at + points.size() * kPackedTissuePointSize);
  const std::size_t k = points.size() / 2;
  const double* n = &packed.numbers[at + k * kPackedTissuePointSize];
  EXPECT_DOUBLE_EQ(n[0], points[k]["ambientPressure"].get<double>());
  EXPECT_DOUBLE_EQ(n[1], points[k]["depth"].get<double>());
  EXPECT_DOUBLE_EQ(n[4], points[k]["time"].get<double>());
  const Json& third = points[k]["compartments"][2];
  const double* c = n + 5 + 2 * kPackedCompartmentSize;
  EXPECT_DOUBLE_EQ(c[0], third["he"].get<double>());
  EXPECT_DOUBLE_EQ(c[3], third["n2"].get<double>());
  EXPECT_DOUBLE_EQ(c[4], third["percentOfLimit"].get<double>());
}

}  // namespace
}  // namespace halvora
