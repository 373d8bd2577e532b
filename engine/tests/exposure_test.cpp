// Gas accounting and oxygen exposure.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include <halvora/exposure.hpp>
#include <halvora/physics.hpp>

#include "builders.hpp"

namespace halvora {
namespace {

using test::bottomGas;
using test::decoGas;

TEST(Exposure, ConsumptionAndOxygen) {
  EXPECT_DOUBLE_EQ(consumptionLitres(20, 20, 40), 2000);
  EXPECT_DOUBLE_EQ(consumptionLitres(20, 3, 20), 180);
  struct Row {
    double ppo2;
    double cnsPerMinute;
  };
  const std::vector<Row> rows = {{1.7, 100.0 / 45}, {1.6, 100.0 / 45}, {1.59, 100.0 / 83}, {1.4, 100.0 / 150},
                                 {0.5, 100.0 / 720}, {0.49, 0}};
  for (const auto& row : rows) EXPECT_DOUBLE_EQ(cnsRatePerMinute(row.ppo2), row.cnsPerMinute) << row.ppo2;
  EXPECT_DOUBLE_EQ(otuDose(1.0, 10), 10);
  EXPECT_EQ(otuDose(0.5, 10), 0);
  EXPECT_NEAR(otuDose(1.4, 1), std::pow(1.8, 5.0 / 6.0), 1e-12);
}

TEST(Exposure, ChargingSharesByRemainingCapacity) {
  const std::vector<Tank> tanks = {createTank(bottomGas(21), 12, 200), createTank(bottomGas(21), 7, 200),
                                   createTank(decoGas(50), 11.1, 200)};
  std::vector<double> totals = chargeGas({}, tanks, bottomGas(21), 1000);
  EXPECT_NEAR(totals[0], 1000 * 2400.0 / 3800, 1e-9);
  EXPECT_NEAR(totals[1], 1000 * 1400.0 / 3800, 1e-9);
  EXPECT_EQ(totals[2], 0);
  // Capacities used up: everything further goes to the first tank.
  totals = chargeGas({2400, 1400, 0}, tanks, bottomGas(21), 100);
  EXPECT_EQ(totals[0], 2500);
  EXPECT_EQ(totals[1], 1400);
  // No tank of that mix: nothing is charged.
  totals = chargeGas({0, 0, 0}, tanks, bottomGas(32), 100);
  EXPECT_EQ(totals, (std::vector<double>{0, 0, 0}));
  // An air stage and an air back gas share too, whatever their roles.
  const std::vector<Tank> mixed = {createTank(bottomGas(21), 12, 200), createTank(decoGas(21), 12, 200)};
  totals = chargeGas({}, mixed, mixed[1].gas, 100);
  EXPECT_DOUBLE_EQ(totals[0], 50);
  EXPECT_DOUBLE_EQ(totals[1], 50);
}

TEST(Exposure, TankNames) {
  EXPECT_EQ(createTank(bottomGas(21), 12, 200).name, "Back Gas");
  EXPECT_EQ(createTank(decoGas(50), 11.1, 200).name, "Stage EAN 50");
  EXPECT_EQ(createTank(decoGas(50), 11.1, 200, 50, std::string("Left")).name, "Left");
  const Tank tank = createTank(bottomGas(21), 12, 232, 40);
  EXPECT_EQ(tank.gasAvailable, 2784);
  EXPECT_EQ(tank.reservePressure, 40);
}

TEST(Exposure, TankSummary) {
  // One 12 L back gas with 2000 L used.
  const std::vector<Tank> single = {createTank(bottomGas(21), 12, 200)};
  TankSummary s = summarizeTanks(single, {2000});
  ASSERT_EQ(s.lines.size(), 1u);
  const TankConsumption& line = s.lines[0];
  EXPECT_EQ(line.tankId, "bottom-gas-combined");
  EXPECT_EQ(line.tankName, "Back Gas");
  EXPECT_EQ(line.gasName, "Air");
  EXPECT_EQ(line.gasUsed, 2000);
  EXPECT_EQ(line.gasAvailable, 2400);
  EXPECT_EQ(line.remaining, 400);
  EXPECT_EQ(line.reserveGas, 600);
  EXPECT_EQ(line.percentUsed, 111);
  EXPECT_FALSE(line.isAdequate);
  ASSERT_EQ(s.errors.size(), 1u);
  EXPECT_EQ(s.errors[0].code, "INSUFFICIENT_GAS");
  EXPECT_EQ(s.errors[0].message, "Insufficient gas in Back Gas");
  EXPECT_EQ(s.errors[0].details, "Missing 200L (reserve: 600L)");
  EXPECT_EQ(s.totalGasUsed, 2000);

  // Twin back gas, a named first tank, and stages listed by O2 ascending.
  std::vector<Tank> twin = {createTank(bottomGas(21), 12, 200), createTank(bottomGas(21), 12, 200),
                            createTank(decoGas(100), 7, 200), createTank(decoGas(50), 11.1, 200)};
  s = summarizeTanks(twin, {1000.4, 1000.4, 0, 300});
  ASSERT_EQ(s.lines.size(), 3u);
  EXPECT_EQ(s.lines[0].tankName, "Back Gas (2\u00d7 12L)");
  EXPECT_EQ(s.lines[0].gasUsed, 2001);
  EXPECT_EQ(s.lines[1].tankName, "Stage EAN 50");
  EXPECT_EQ(s.lines[2].tankName, "Stage Oxygen");
  EXPECT_EQ(s.lines[2].gasUsed, 0);
  EXPECT_TRUE(s.errors.empty());
  EXPECT_EQ(s.totalGasUsed, 2301);
  twin[0].name = "Doubles";
  EXPECT_EQ(summarizeTanks(twin, {}).lines[0].tankName, "Doubles (2\u00d7 12L)");
  // A twin sized from a rating in cubic feet: its water capacity to 0.1 L.
  for (std::size_t i : {0u, 1u}) twin[i].volume = 14.745006620129736;
  EXPECT_EQ(summarizeTanks(twin, {}).lines[0].tankName, "Doubles (2\u00d7 14.7L)");
  twin.erase(twin.begin() + 1);
  EXPECT_EQ(summarizeTanks(twin, {}).lines[0].tankName, "Doubles");

  // Reserve equal to the filling pressure: 100 % used, adequate only unused.
  std::vector<Tank> full = {createTank(bottomGas(21), 12, 200), createTank(decoGas(50), 11.1, 200, 200)};
  s = summarizeTanks(full, {0, 0});
  EXPECT_EQ(s.lines[1].percentUsed, 100);
  EXPECT_TRUE(s.lines[1].isAdequate);
  s = summarizeTanks(full, {0, 10.4});
  EXPECT_FALSE(s.lines[1].isAdequate);
  ASSERT_EQ(s.errors.size(), 1u);
  EXPECT_EQ(s.errors[0].message, "Insufficient gas in Stage EAN 50");
  EXPECT_EQ(s.errors[0].details, "Missing 10L (reserve: 2220L)");
}

// Rated capacity at working pressure (manufacturers' real-gas figures) to the
// water volume of the cylinder: the litres a metric diver reads on the same
// cylinder. Tolerance 0.1 L: the data sheets give one decimal.
TEST(Exposure, CylinderFromRating) {
  struct Row {
    const char* name;
    double cubicFeet;
    double psi;
    double litres;  // L of water
    const char* source;
  };
  const std::vector<Row> rows = {
      {"AL80", 77.4, 3000, 11.1, "Luxfer S80 data sheet"},
      {"AL40", 40, 3000, 5.7, "Luxfer and Catalina S40 data sheets"},
      {"HP120", 120, 3442, 15.3, "Faber FX120 data sheet"},
      {"HP100 as Faber rates it", 101.3, 3442, 12.9, "Faber FX100 data sheet"},
      {"HP100", 100, 3442, 12.7, "scaled from the Faber FX100: 12.9 L x 100 / 101.3"},
      {"LP85", 85, 2640, 13.6, "this conversion; no data sheet checked"},
  };
  for (const Row& row : rows) {
    const CylinderSize size = cylinderFromRating(row.cubicFeet, row.psi);
    EXPECT_NEAR(size.volume, row.litres, 0.1) << row.name << " (" << row.source << ")";
    EXPECT_NEAR(size.pressure, row.psi / 14.5038, 5e-4) << row.name;
    EXPECT_NEAR(ratedCapacity(size.volume, size.pressure), row.cubicFeet, 1e-9) << row.name;
  }
  // A metric diver's AL80, 11.1 L filled to 207 bar, reads as the rated cylinder
  // again, within what the data sheet's one decimal of litres is worth (0.35 ft3).
  EXPECT_NEAR(ratedCapacity(11.1, 207), 77.4, 0.35);
  // Gas accounting stays volume x pressure: the AL80 plans with 11.08 L x 206.8 bar.
  const CylinderSize al80 = cylinderFromRating(77.4, 3000);
  EXPECT_NEAR(createTank(bottomGas(21), al80.volume, al80.pressure).gasAvailable, al80.volume * al80.pressure, 1e-9);
  for (const auto& [cubicFeet, psi] : std::vector<std::pair<double, double>>{{0, 3000}, {80, 0}, {-1, 3000}, {NAN, 3000}}) {
    const CylinderSize size = cylinderFromRating(cubicFeet, psi);
    EXPECT_EQ(size.volume, 0) << cubicFeet << " " << psi;
    EXPECT_EQ(size.pressure, 0) << cubicFeet << " " << psi;
  }
}

// Compressibility of air at room temperature against the published values it
// is fitted to, and the ideal limit at the surface.
TEST(Exposure, AirCompressibility) {
  struct Row {
    double psig;
    double z;
  };
  for (const Row& row : std::vector<Row>{{0, 1.0}, {2015, 0.9984}, {3000, 1.0320}, {3600, 1.0615}}) {
    EXPECT_NEAR(airCompressibility(row.psig / 14.5038 + 1.01325), row.z, 5e-4) << row.psig;
  }
  // Below ideal at mid pressures, above it past about 150 bar, as air is at room temperature.
  EXPECT_LT(airCompressibility(80), 0.99);
  EXPECT_GT(airCompressibility(300), 1.09);
}

}  // namespace
}  // namespace halvora
