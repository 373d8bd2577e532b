// Gas and environment physics against reference figures.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <halvora/format.hpp>
#include <halvora/physics.hpp>
#include <halvora/rounding.hpp>

namespace halvora {
namespace {

struct NumberCase {
  const char* name;
  std::function<double()> compute;
  double expected;
  double tolerance;  // 0: exact
};

const std::vector<NumberCase> kNumbers = {
    {"surface pressure at 4000 m", [] { return surfacePressure(4000); }, 0.62463, 5e-6},
    {"surface pressure at 1000 m", [] { return surfacePressure(1000); }, 0.88901, 5e-6},
    {"surface pressure below sea level", [] { return surfacePressure(-100); }, 1, 0},
    {"gradient salt", [] { return pressureGradient("salt"); }, 0.1, 0},
    {"gradient fresh", [] { return pressureGradient("fresh"); }, 0.0975, 0},
    {"gradient of Salt (case matters)", [] { return pressureGradient("Salt"); }, 0.0975, 0},
    {"ambient at 30 m", [] { return ambientPressure(30); }, 4, 1e-12},
    {"depth of 4 bar", [] { return depthFromPressure(4); }, 30, 1e-12},
    {"inspired N2 at the surface", [] { return inspiredPressure(0.79, 1); }, 0.740467, 1e-12},
    {"ppO2 of air at 40 m", [] { return ppO2AtDepth(21, 40); }, 1.05, 1e-12},
    {"MOD 21 % at 1.4", [] { return maxOperatingDepth(21); }, 56, 0},
    {"MOD 32 % at 1.4", [] { return maxOperatingDepth(32); }, 33, 0},
    {"MOD 36 % at 1.4", [] { return maxOperatingDepth(36); }, 28, 0},
    {"MOD 50 % at 1.6", [] { return maxOperatingDepth(50, 1.6); }, 22, 0},
    {"MOD 100 % at 1.6", [] { return maxOperatingDepth(100, 1.6); }, 6, 0},
    {"MOD 80 % at 1.6", [] { return maxOperatingDepth(80, 1.6); }, 10, 0},
    // The double product is 129.99999999999997.
    {"MOD 10 % at 1.4", [] { return maxOperatingDepth(10); }, 129, 0},
    {"minimum depth 10 %", [] { return minimumDepth(10); }, 8, 0},
    {"minimum depth 12 %", [] { return minimumDepth(12); }, 5, 0},
    {"minimum depth 15 %", [] { return minimumDepth(15); }, 2, 0},
    {"minimum depth 17 %", [] { return minimumDepth(17); }, 1, 0},
    {"END of air at 40 m", [] { return equivalentNarcoticDepth(40, createGas(21, 0, true, false)); }, 40, 0},
    {"END of Tx 21/35 at 40 m", [] { return equivalentNarcoticDepth(40, createGas(21, 35, true, false)); }, 18, 0},
    {"END of Tx 18/45 at 0 m", [] { return equivalentNarcoticDepth(0, createGas(18, 45, true, false)); }, -5, 0},
    {"END with oxygen narcotic", [] { return equivalentNarcoticDepth(40, createGas(21, 35, true, false), true); }, 23, 0},
    {"density of air at 30 m", [] { return gasDensity(createGas(21, 0, true, false), 30); }, 5.15352, 1e-9},
    {"density of air at 40 m", [] { return gasDensity(createGas(21, 0, true, false), 40); }, 6.4419, 1e-9},
    {"feet", [] { return metersToFeet(10); }, 32.8084, 1e-12},
    {"cubic feet", [] { return litresToCubicFeet(28.3168); }, 1, 1e-12},
    {"litres", [] { return cubicFeetToLitres(80); }, 2265.344, 1e-9},
    {"metres", [] { return feetToMeters(32.8084); }, 10, 1e-12},
    {"psi", [] { return barToPsi(200); }, 2900.76, 1e-9},
    {"bar", [] { return psiToBar(2900.76); }, 200, 1e-9},
};

TEST(Physics, ReferenceFigures) {
  for (const auto& c : kNumbers) {
    if (c.tolerance == 0) {
      EXPECT_EQ(c.compute(), c.expected) << c.name;
    } else {
      EXPECT_NEAR(c.compute(), c.expected, c.tolerance) << c.name;
    }
  }
}

TEST(Physics, EnvironmentScale) {
  EXPECT_EQ(pressureScale({}).surface, 1);
  EXPECT_EQ(pressureScale({}).gradient, 0.1);
  EXPECT_EQ(pressureScale({"", 0}).gradient, 0.1);  // an empty water type counts as missing
  EXPECT_EQ(pressureScale({"fresh", 0}).gradient, 0.0975);
  EXPECT_NEAR(pressureScale({"salt", 2000}).surface, std::exp(-2000.0 / 8500), 1e-15);
}

TEST(Physics, GasesAndNames) {
  struct Row {
    double o2, he;
    const char* name;
    const char* color;
  };
  const std::vector<Row> rows = {
      {21, 0, "Air", "#5a7091"},       {100, 0, "Oxygen", "#8a5555"}, {32, 0, "EAN 32", "#4a7a5c"},
      {32.5, 0, "EAN 32.5", "#4a7a5c"}, {40, 0, "EAN 40", "#487872"}, {50, 0, "EAN 50", "#8a7a4a"},
      {80, 0, "EAN 80", "#8a6050"},    {21, 79, "Tx 21/79", "#6a6090"}, {18, 45, "Tx 18/45", "#6a6090"},
  };
  for (const auto& row : rows) {
    const GasMix gas = createGas(row.o2, row.he, true, false);
    EXPECT_EQ(formatGasName(row.o2, row.he), row.name);
    EXPECT_EQ(gas.name, row.name);
    EXPECT_EQ(colorForGas(gas), row.color) << row.name;
    EXPECT_DOUBLE_EQ(gas.n2, 100 - row.o2 - row.he);
  }
  GasMix custom = createGas(30, 0, true, false);
  custom.name = "My nitrox";
  EXPECT_EQ(colorForGas(custom), "#606080");

  const GasMix hypoxic = createGas(10, 70, true, false);
  EXPECT_EQ(hypoxic.minDepth, 8);
  EXPECT_EQ(hypoxic.mod, 129);
  EXPECT_EQ(createGas(18, 45, true, false).minDepth, 0);
  EXPECT_EQ(createGas(50, 0, false, true, 1.6).mod, 22);
  EXPECT_NE(createGas(21, 0, true, false).id, createGas(21, 0, true, false).id);
  EXPECT_EQ(createGas(21, 0, true, false).id.size(), 36u);

  const auto presets = standardGases();
  ASSERT_EQ(presets.size(), 8u);
  EXPECT_EQ(presets[1].label, "Tx21/35");
  EXPECT_EQ(presets[7].label, "Heliox 10/90");
  EXPECT_EQ(presets[7].he, 90);
  EXPECT_EQ(formatGasName(presets[1].o2, presets[1].he), "Tx 21/35");
}

TEST(Physics, GasChecks) {
  struct Row {
    double o2, depth, limit;
    bool safe;
    std::vector<std::string> warnings;
  };
  const std::vector<Row> rows = {
      {21, 40, 1.4, true, {}},
      {21, 70, 1.4, false,
       {"Oxygen toxicity risk: PPO2 = 1.68 bar (> 1.4)", "DANGER: PPO2 = 1.68 bar exceeds safe limits!"}},
      {10, 0, 1.4, false, {"Hypoxia risk: PPO2 = 0.10 bar (< 0.18)"}},
      {50, 22, 1.6, true, {}},
      {50, 23, 1.6, false, {"Oxygen toxicity risk: PPO2 = 1.65 bar (> 1.6)", "DANGER: PPO2 = 1.65 bar exceeds safe limits!"}},
  };
  for (const auto& row : rows) {
    const GasCheck check = checkGasAtDepth(createGas(row.o2, 0, true, false), row.depth, row.limit);
    EXPECT_EQ(check.isSafe, row.safe) << row.o2 << " at " << row.depth;
    EXPECT_EQ(check.warnings, row.warnings);
  }
}

TEST(Rounding, HelpersAndFormatting) {
  struct Row {
    double value;
    double half;  // roundHalfUp
    double floor;
    double ceil;
  };
  const std::vector<Row> rows = {
      {2.5, 3, 2, 3}, {-5.5, -5, -6, -5}, {-2.5, -2, -3, -2}, {34.5, 35, 34, 35},
      {0.49999999999999994, 0, 0, 1},  // floor(x + 0.5) would give 1
      {129.99999999999997, 130, 129, 130}, {6, 6, 6, 6},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(roundHalfUp(row.value), row.half) << row.value;
    EXPECT_EQ(floorMetres(row.value), row.floor) << row.value;
    EXPECT_EQ(ceilMetres(row.value), row.ceil) << row.value;
  }
  EXPECT_EQ(roundToInt(std::nan("")), 0);
  EXPECT_EQ(roundToInt(1e300), 2147483647);

  const std::vector<std::pair<double, std::string>> shortest = {
      {32, "32"}, {32.5, "32.5"}, {1.4, "1.4"}, {0.1 + 0.2, "0.30000000000000004"}, {-5, "-5"}, {0, "0"},
      {1e21, "1000000000000000000000"}};
  for (const auto& [value, text] : shortest) EXPECT_EQ(formatNumber(value), text);
  struct Fixed {
    double value;
    int decimals;
    const char* text;
  };
  const std::vector<Fixed> fixed = {{1.68, 2, "1.68"}, {0.1, 2, "0.10"}, {1.125, 2, "1.13"},
                                    {1.005, 2, "1.00"},  // just below a half in binary
                                    {9.999, 2, "10.00"}, {-1.125, 2, "-1.13"}, {2.5, 0, "3"}, {1.75, 2, "1.75"}};
  for (const auto& f : fixed) EXPECT_EQ(formatFixed(f.value, f.decimals), f.text) << f.value;
}

}  // namespace
}  // namespace halvora
