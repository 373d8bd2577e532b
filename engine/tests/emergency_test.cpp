// The buddy out-of-gas analysis.
#include <gtest/gtest.h>

#include <vector>

#include <halvora/emergency.hpp>
#include <halvora/schedule.hpp>

#include "builders.hpp"

namespace halvora {
namespace {

using test::bottomGas;
using test::decoGas;
using test::plan;

TEST(Emergency, SwitchedAscentCountsOnlyBottomGas) {
  // 40 m for 20 min on air with EAN 50 and oxygen: the 3-minute ascent to
  // 21 m (average 30.5 m) and the 1-minute switch there, at 20 L/min x 2 x 2:
  // 80 x 3 x 4.05 + 80 x 1 x 3.1 = 972 + 248 = 1220 L.
  const DivePlanResult r = calculateDivePlan(plan(40, 20, bottomGas(21), {decoGas(50), decoGas(100)}));
  ASSERT_TRUE(r.emergencyAnalysis.has_value());
  const EmergencyAnalysis& e = *r.emergencyAnalysis;
  EXPECT_TRUE(e.isEnabled);
  EXPECT_EQ(e.stressFactor, 2);
  EXPECT_EQ(e.totalGasNeeded, 1220);
  EXPECT_EQ(e.emergencyAscentTime, 4);
  ASSERT_GE(e.segments.size(), 3u);
  EXPECT_EQ(e.segments[0].type, "ascent");
  EXPECT_EQ(e.segments[0].gasConsumed, 972);
  EXPECT_EQ(e.segments[1].type, "gas_switch");
  EXPECT_EQ(e.segments[1].gasConsumed, 248);
  for (std::size_t i = 2; i < e.segments.size(); ++i) {
    EXPECT_EQ(e.segments[i].gasConsumed, 0);
    EXPECT_NE(e.segments[i].gasName, "Air");
  }
  EXPECT_EQ(suggestedTurnPressure(e.totalGasNeeded, 12, 50), 260);
  ASSERT_FALSE(e.tankStatus.empty());
  EXPECT_EQ(e.tankStatus[0].tankId, "bottom-gas-combined");
  EXPECT_EQ(e.tankStatus[0].tankName, "Back Gas");
  EXPECT_EQ(e.tankStatus[0].emergencyUsage, 1220);
  EXPECT_EQ(e.tankStatus[0].normalUsage, r.tankConsumption[0].gasUsed);
  // Stages appear with what the plan itself takes from them.
  EXPECT_EQ(e.tankStatus.size(), 3u);
}

TEST(Emergency, WithoutSwitchEveryAscentAndStopCountsButTheSafetyStop) {
  DivePlanInput input = plan(18, 40);
  input.tanks[0].volume = 24;
  const DivePlanResult r = calculateDivePlan(input);
  const EmergencyAnalysis& e = *r.emergencyAnalysis;
  double minutes = 0;
  for (const auto& s : r.segments) {
    if (s.type == "ascent" || s.type == "deco_stop") minutes += s.endTime - s.startTime;
  }
  EXPECT_EQ(e.emergencyAscentTime, static_cast<int>(minutes));
  for (const auto& s : e.segments) EXPECT_NE(s.type, "safety_stop");
}

TEST(Emergency, Disabled) {
  DivePlanInput input = plan(40, 20);
  input.diverProfile.emergencyAnalysisEnabled = false;
  input.diverProfile.emergencyStressFactor = 3;
  const EmergencyAnalysis e = *calculateDivePlan(input).emergencyAnalysis;
  EXPECT_FALSE(e.isEnabled);
  EXPECT_EQ(e.stressFactor, 3);
  EXPECT_EQ(e.totalGasNeeded, 0);
  EXPECT_TRUE(e.segments.empty());
  EXPECT_TRUE(e.tankStatus.empty());
  EXPECT_EQ(e.emergencyAscentTime, 0);
  EXPECT_TRUE(e.isAdequate);
}

TEST(Emergency, TankStatusBands) {
  // One ascent of 1 minute at an average of 0 m: 80 L for both divers at
  // 20 L/min and factor 2, from one 12 L back-gas tank (2400 L, reserve 30 bar
  // = 360 L, so "marginal" lies between 360 and 480 L remaining).
  struct Row {
    int normal;
    const char* status;
  };
  const std::vector<Row> rows = {{1000, "adequate"}, {1900, "marginal"}, {2000, "insufficient"}};
  const std::vector<Tank> tanks = {createTank(bottomGas(21), 12, 200, 30)};
  for (const auto& row : rows) {
    DivePlanResult result;
    PlanSegment ascent;
    ascent.endTime = 1;
    ascent.type = "ascent";
    ascent.gasId = tanks[0].gas.id;
    ascent.gasName = "Air";
    result.segments = {ascent};
    TankConsumption line;
    line.tankId = "bottom-gas-combined";
    line.gasUsed = row.normal;
    result.tankConsumption = {line};
    const EmergencyAnalysis e = analyzeEmergency(result, tanks, DiverProfile{});
    ASSERT_EQ(e.tankStatus.size(), 1u);
    EXPECT_EQ(e.tankStatus[0].status, row.status) << row.normal;
    EXPECT_EQ(e.tankStatus[0].totalNeeded, row.normal + 80);
    EXPECT_EQ(e.isAdequate, std::string(row.status) != "insufficient");
  }
}

TEST(Emergency, TurnPressureAndWhatTheTanksLack) {
  // Ascents at an average of 0 m take 80 L a minute for both divers (20 L/min,
  // factor 2), so `minutes` sets the emergency gas.
  struct Tk {
    double volume, start, reserve;
  };
  struct Row {
    const char* name;
    double minutes;
    std::vector<Tk> tanks;
    double turn;
    int shortfall;
  };
  const std::vector<Row> rows = {
      {"1200 L, 2x 12 L, 50 bar reserve", 15, {{12, 200, 50}, {12, 200, 50}}, 150, 0},
      {"turn equal to the fill", 15, {{12, 150, 50}, {12, 200, 50}}, 150, 0},
      {"1220 L, one 12 L tank", 15.25, {{12, 200, 50}}, 260, 720},
      {"1200 L from one 3 L tank: 850 bar", 15, {{3, 200, 50}}, 850, 1950},
      {"the lowest fill decides", 15, {{12, 140, 50}, {12, 232, 50}}, 150, 240},
      {"no bottom tank", 15, {}, 0, 0},
  };
  for (const auto& row : rows) {
    std::vector<Tank> tanks;
    for (const auto& t : row.tanks) tanks.push_back(createTank(bottomGas(21), t.volume, t.start, t.reserve));
    if (tanks.empty()) tanks.push_back(createTank(decoGas(50), 11.1, 200));
    DivePlanResult result;
    PlanSegment ascent;
    ascent.endTime = row.minutes;
    ascent.type = "ascent";
    ascent.gasId = tanks[0].gas.id;
    result.segments = {ascent};
    const EmergencyAnalysis e = analyzeEmergency(result, tanks, DiverProfile{});
    EXPECT_EQ(e.turnPressure, row.turn) << row.name;
    EXPECT_EQ(e.turnPressureShortfall, row.shortfall) << row.name;
  }
}

}  // namespace
}  // namespace halvora
