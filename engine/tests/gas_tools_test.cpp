// Gas calculators and unit conversions: the laws the figures must obey
// whatever the numbers. Their reference figures are in reference/gas_tools.json.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <halvora/api.hpp>
#include <halvora/blending.hpp>
#include <halvora/gas_limits.hpp>
#include <halvora/json.hpp>
#include <halvora/physics.hpp>
#include <halvora/units.hpp>

namespace halvora {
namespace {

const Environment kSeaLevel{};
const std::vector<Environment> kEnvironments = {{"salt", 0}, {"fresh", 0}, {"salt", 1500}, {"fresh", 4000}};

// Whatever the depth and limit, the nitrox the best mix names never exceeds
// the chosen ppO2 there (the figure shown may round up; the name may not).
TEST(GasLimits, BestMixNeverNamesAMixAboveTheChosenPpo2) {
  for (const Environment& environment : kEnvironments) {
    const double p0 = surfacePressure(environment.altitude), k = pressureGradient(environment.waterType);
    for (double ppo2 : {1.2, 1.3, 1.4, 1.5, 1.6}) {
      for (double depth = 0; depth <= 120; depth += 0.1) {
        const BestMixResult mix = calculateBestMix(depth, DepthUnit::meters, ppo2, environment);
        ASSERT_TRUE(mix.isValid);
        const double named = mix.kind == "air" ? 21 : mix.ean;
        if (mix.kind != "hypoxic") {
          EXPECT_LE(named / 100 * (depth * k + p0), ppo2 * (1 + 1e-9)) << depth << " m at " << ppo2;
        }
      }
    }
  }
}

// The MOD of a mix and the best mix at that depth meet: at the exact MOD the
// best mix is the mix itself.
TEST(GasLimits, ModAndBestMixAreInverse) {
  for (const Environment& environment : kEnvironments) {
    for (double o2 : {22.0, 28.0, 32.0, 36.0, 50.0, 80.0}) {
      const double p0 = surfacePressure(environment.altitude), k = pressureGradient(environment.waterType);
      const double mod = (1.4 / (o2 / 100) - p0) / k;
      EXPECT_NEAR(calculateMod(o2, 1.4, environment).metres, mod, 0.05 + 1e-9);
      const BestMixResult mix = calculateBestMix(mod, DepthUnit::meters, 1.4, environment);
      EXPECT_NEAR(mix.o2, o2, 1e-9);
      EXPECT_EQ(mix.ean, static_cast<int>(o2));
    }
  }
}

// With oxygen narcotic and no helium the END is the depth; without, the EAD.
TEST(GasLimits, EndWithoutHeliumIsTheDepthOrTheEad) {
  for (const Environment& environment : kEnvironments) {
    for (double depth : {0.0, 12.5, 30.0, 45.0}) {
      EXPECT_NEAR(calculateEnd(depth, DepthUnit::meters, 32, 0, true, environment).metres, depth, 0.05 + 1e-9);
      const DepthFigures ead = calculateEad(depth, DepthUnit::meters, 32, environment);
      const DepthFigures end = calculateEnd(depth, DepthUnit::meters, 32, 0, false, environment);
      EXPECT_EQ(end.metres, ead.metres);
      EXPECT_EQ(end.feet, ead.feet);
    }
  }
}

// Every valid blend fills the cylinder to the target with the target mix: the
// oxygen (and helium) balances close within the 0.1 bar rounding of the steps.
TEST(Blending, ValidBlendsReachTheTargetMix) {
  int valid = 0;
  for (double current : {0.0, 30.0, 50.0, 100.0, 150.0}) {
    for (double currentO2 : {21.0, 28.0, 32.0, 50.0}) {
      for (double targetO2 : {21.0, 25.0, 32.0, 36.0, 40.0}) {
        const NitroxBlend b = calculateNitroxBlend(current, currentO2, 200, targetO2);
        if (!b.isValid) continue;
        ++valid;
        const double oxygen = current * currentO2 / 100 + b.o2ToAdd + 0.21 * b.airToAdd;
        EXPECT_NEAR(oxygen / 200 * 100, targetO2, 0.1) << current << " bar of " << currentO2;
        EXPECT_NEAR(b.pressureAfterO2 + b.airToAdd, 200, 0.1 + 1e-9);
      }
    }
  }
  EXPECT_GT(valid, 30);
  valid = 0;
  for (double current : {0.0, 50.0, 100.0}) {
    for (auto [cO2, cHe] : std::vector<std::pair<double, double>>{{21, 0}, {21, 35}, {18, 45}}) {
      for (auto [tO2, tHe] : std::vector<std::pair<double, double>>{{21, 35}, {18, 45}, {15, 55}, {30, 30}}) {
        const TrimixBlend b = calculateTrimixBlend(current, cO2, cHe, 220, tO2, tHe);
        if (!b.isValid) continue;
        ++valid;
        const double oxygen = current * cO2 / 100 + b.o2ToAdd + 0.21 * b.airToAdd;
        const double helium = current * cHe / 100 + b.heToAdd;
        EXPECT_NEAR(oxygen / 220 * 100, tO2, 0.1);
        EXPECT_NEAR(helium / 220 * 100, tHe, 0.1);
      }
    }
  }
  EXPECT_GT(valid, 15);
}

// No number, however odd, crashes a calculator or yields a valid answer
// built on it.
TEST(GasTools, OddNumbersAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (double odd : {nan, inf, -inf}) {
    EXPECT_FALSE(calculateMod(odd, 1.4, kSeaLevel).isValid);
    EXPECT_FALSE(calculateMod(32, odd, kSeaLevel).isValid);
    EXPECT_FALSE(calculateBestMix(odd, DepthUnit::feet, 1.4, kSeaLevel).isValid);
    EXPECT_FALSE(calculateEad(30, DepthUnit::meters, odd, kSeaLevel).isValid);
    EXPECT_FALSE(calculateEnd(30, DepthUnit::meters, 21, odd, true, kSeaLevel).isValid);
    EXPECT_EQ(calculateNitroxBlend(odd, 21, 200, 32).error, "invalidInput");
    EXPECT_EQ(calculateTrimixBlend(0, 21, 0, 200, 21, odd).error, "invalidInput");
    EXPECT_FALSE(convertUnit(UnitQuantity::depth, UnitDirection::toImperial, odd).isValid);
  }
  EXPECT_FALSE(convertUnit(UnitQuantity::pressure, UnitDirection::toImperial, 1e308).isValid);
}

TEST(GasTools, DispatcherNamesTheBadArgument) {
  Json answer;
  ASSERT_FALSE(parseJson(callJson("calculateEad", R"({"depth": 30, "depthUnit": "yards", "o2": 32})"), answer));
  EXPECT_EQ(answer["error"]["field"], "depthUnit");
  ASSERT_FALSE(parseJson(callJson("calculateNitroxBlend", R"({"currentPressure": 0, "currentO2": 21, "targetPressure": 200})"), answer));
  EXPECT_EQ(answer["error"]["field"], "targetO2");
  ASSERT_FALSE(parseJson(callJson("calculateTrimixBlend", R"({"currentPressure": 0, "currentO2": 21, "currentHe": 0, "targetPressure": 200, "targetO2": 21, "targetHe": 35, "pressureUnit": "atm"})"), answer));
  EXPECT_EQ(answer["error"]["field"], "pressureUnit");
}

}  // namespace
}  // namespace halvora
