// The ZH-L16C model with gradient factors: reference figures and a hand
// calculation of one compartment.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <halvora/physics.hpp>
#include <halvora/tissues.hpp>

namespace halvora {
namespace {

GasMix air() { return createGas(21, 0, true, false); }

TissueState afterDescent(double depth) { return updateForDepthChange(initialTissues(), 0, depth, 18, air()); }

TEST(Tissues, InitialState) {
  for (double n2 : initialTissues().n2) EXPECT_NEAR(n2, 0.740467, 1e-12);
  for (double he : initialTissues().he) EXPECT_EQ(he, 0);
  for (double n2 : initialTissues({"salt", 2000}).n2) EXPECT_NEAR(n2, 0.574834, 5e-7);
  for (double gf : {0.0, 30.0, 70.0, 100.0}) {
    EXPECT_EQ(tissueCeiling(initialTissues(), gf), 0);
    EXPECT_TRUE(canSurface(initialTissues(), gf));
  }
  const TissueState fresh = initialTissues();
  EXPECT_EQ(updateAtDepth(fresh, 30, 0, air()).n2, fresh.n2);
  EXPECT_EQ(updateForDepthChange(fresh, 20, 20, 9, air()).n2, fresh.n2);
  EXPECT_EQ(offgasAtSurface(fresh, 0).n2, fresh.n2);
}

// Compartment 1 (N2 half-time 5 min) through a descent to 40 m at 18 m/min and
// 20 min at 40 m on air, worked by hand:
//   descent: t = 40/18 min, R = 4 bar / t = 1.8 bar/min, k = ln2/5,
//     Pi0 = 0.79 (1 - 0.0627) = 0.740467, Pi1 = 0.79 (5 - 0.0627) = 3.900467,
//     P = Pi1 - 0.79R/k + (P0 - Pi0 + 0.79R/k) e^(-kt) = 1.180851407771
//   bottom: P = 3.900467 + (1.180851407771 - 3.900467) e^(-20k) = 3.730491025486
//   ceiling at GF 30 with a = 1.1696, b = 0.5578:
//     Ptol = (P - 0.3a) / (1 - 0.3 + 0.3/b), depth = (Ptol - 1)/0.1 = 17.302769603 m
// Compartment 16 (635 min): 0.744296527761 after the descent, 0.812453482604
// after the bottom.
TEST(Tissues, HandCalculatedCompartments) {
  const TissueState descended = afterDescent(40);
  EXPECT_NEAR(descended.n2[0], 1.1808514077712182, 1e-12);
  EXPECT_NEAR(descended.n2[15], 0.7442965277607527, 1e-12);
  const TissueState bottom = updateAtDepth(descended, 40, 20, air());
  EXPECT_NEAR(bottom.n2[0], 3.730491025485701, 1e-12);
  EXPECT_NEAR(bottom.n2[15], 0.8124534826039067, 1e-12);
  const MixedCoefficients c = mixedCoefficients(kZhl16c[0], bottom.n2[0], bottom.he[0]);
  EXPECT_EQ(c.a, 1.1696);
  EXPECT_EQ(c.b, 0.5578);
  EXPECT_NEAR(compartmentCeiling(bottom.n2[0], c.a, c.b, 30, 1, 0.1), 17.30276960310407, 1e-9);
  // Compartment 1 is the leading one here: the overall ceiling is about 17.3 m
  // at GF 30 (first stop 18 m) and 9.6 m at GF 70.
  EXPECT_NEAR(tissueCeiling(bottom, 30), 17.30276960310407, 1e-9);
  EXPECT_EQ(firstStopDepth(bottom, 30, 3), 18);
  EXPECT_NEAR(tissueCeiling(bottom, 70), 9.6, 0.05);
}

TEST(Tissues, MixedGasCoefficients) {
  // Half nitrogen, half helium: the average of the two rows.
  const MixedCoefficients c = mixedCoefficients(kZhl16c[0], 1, 1);
  EXPECT_DOUBLE_EQ(c.a, (1.1696 + 1.6189) / 2);
  EXPECT_DOUBLE_EQ(c.b, (0.5578 + 0.477) / 2);
  const MixedCoefficients empty = mixedCoefficients(kZhl16c[3], 0, 0);
  EXPECT_EQ(empty.a, 0.7562);
  EXPECT_EQ(compartmentCeiling(3, 1, 0.5, 0, 1, 0.1), 20);  // GF 0: the ambient pressure itself
}

TEST(Tissues, NoDecompressionLimits) {
  struct Row {
    double depth;
    double gf;
    double minutes;
  };
  const std::vector<Row> rows = {{18, 70, 27}, {18, 85, 42}, {18, 100, 58}, {30, 70, 7}, {30, 85, 11},
                                 {30, 100, 15}, {40, 70, 3},  {40, 85, 5},   {40, 100, 7}};
  for (const auto& row : rows) {
    EXPECT_EQ(noDecoLimit(afterDescent(row.depth), row.depth, air(), row.gf), row.minutes)
        << row.depth << " m GF " << row.gf;
  }
  EXPECT_TRUE(std::isinf(noDecoLimit(initialTissues(), 6, air(), 70)));
  const TissueState loaded = updateAtDepth(afterDescent(40), 40, 20, air());
  EXPECT_EQ(noDecoLimit(loaded, 40, air(), 70), 0);
}

TEST(Tissues, GradientFactorLineAndStops) {
  EXPECT_EQ(gradientFactorAt(6, 12, 30, 70), 50);
  EXPECT_EQ(gradientFactorAt(3, 12, 30, 70), 60);
  EXPECT_EQ(gradientFactorAt(12, 12, 30, 70), 30);
  EXPECT_EQ(gradientFactorAt(0, 12, 30, 70), 70);
  EXPECT_EQ(gradientFactorAt(0, 0, 30, 70), 30);  // with no first stop, GF low throughout
  EXPECT_EQ(stopDepths(12, 3, 3), (std::vector<double>{12, 9, 6, 3}));
  EXPECT_EQ(stopDepths(12, 4, 3), (std::vector<double>{12, 9, 6}));
  EXPECT_TRUE(stopDepths(3, 6, 3).empty());
  EXPECT_EQ(roundToStep(7, 3), 9);
  EXPECT_EQ(roundToStep(7, 3, false), 6);
  EXPECT_EQ(roundToStep(-1, 3), 0);
  // A ceiling of exactly 6 m gives a 6 m stop, the least bit more 9 m.
  TissueState state;
  const MixedCoefficients c = mixedCoefficients(kZhl16c[15], 1, 0);
  const double g = 0.3;
  const double atSix = 1.6 * (1 - g + g / c.b) + g * c.a;  // pressure whose ceiling is 6 m at GF 30
  state.n2.fill(0);
  state.n2[15] = atSix;
  EXPECT_NEAR(tissueCeiling(state, 30), 6, 1e-12);
  EXPECT_EQ(firstStopDepth(state, 30, 3), tissueCeiling(state, 30) > 6 ? 9 : 6);
  state.n2[15] = atSix + 1e-4;
  EXPECT_EQ(firstStopDepth(state, 30, 3), 9);
}

}  // namespace
}  // namespace halvora
