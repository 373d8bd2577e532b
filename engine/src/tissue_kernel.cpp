// The tissue model's fast paths for the planners (see tissue_kernel.hpp): the
// same formulas as tissues.cpp, in place, with cached decay factors and
// ceiling tests that stop early.
//
// Glossary: S surface pressure (bar), G pressure per metre (bar/m), P ambient
// pressure (bar), Pi inspired inert-gas pressure (bar), k rate constant
// ln 2 / half-time (1/min), g gradient factor as a fraction, a and b the
// Buhlmann coefficients of a compartment.
#include "tissue_kernel.hpp"

#include <cmath>
#include <limits>

#include "halvora/physics.hpp"
#include "halvora/tissues.hpp"

namespace halvora {


namespace detail {

const DecayFactors& halfMinuteDecay() {
  static const DecayFactors factors = decayFactors(0.5);
  return factors;
}

DecayFactors decayFactors(double minutes) {
  DecayFactors factors;
  for (int i = 0; i < kCompartments; ++i) {
    factors.n2[i] = std::exp(-rateN2(i) * minutes);
    factors.he[i] = std::exp(-rateHe(i) * minutes);
  }
  return factors;
}

namespace {
// Factors of the whole-minute steps 1 to kWholeMinutes, computed once: held
// stops (rounded to minutes) and the moves between stops mostly last whole
// minutes. A constant table, like the half-minute factors.
constexpr int kWholeMinutes = 64;
const std::array<DecayFactors, kWholeMinutes + 1>& wholeMinuteDecay() {
  static const std::array<DecayFactors, kWholeMinutes + 1> table = [] {
    std::array<DecayFactors, kWholeMinutes + 1> factors{};
    for (int m = 1; m <= kWholeMinutes; ++m) factors[m] = decayFactors(m);
    return factors;
  }();
  return table;
}
}  // namespace

const DecayFactors& DecayCache::get(double minutes) {
  if (minutes >= 1 && minutes <= kWholeMinutes && minutes == std::floor(minutes)) {
    return wholeMinuteDecay()[static_cast<int>(minutes)];
  }
  for (int i = 0; i < size_; ++i) {
    if (minutes_[i] == minutes) return factors_[i];
  }
  const int slot = next_;
  next_ = (next_ + 1) % kSize;
  if (size_ < kSize) ++size_;
  minutes_[slot] = minutes;
  factors_[slot] = decayFactors(minutes);
  return factors_[slot];
}

void stayInPlace(TissueState& state, double depth, double minutes, const GasMix& gas, const PressureScale& scale,
                 DecayCache& cache) {
  if (!(minutes > 0)) return;
  const double ambient = scale.surface + depth * scale.gradient;
  const double piN2 = inspiredPressure(gas.n2 / 100, ambient);
  const double piHe = inspiredPressure(gas.he / 100, ambient);
  haldane(state, piN2, piHe, minutes == 0.5 ? halfMinuteDecay() : cache.get(minutes));
}

void moveInPlace(TissueState& state, double fromDepth, double toDepth, double speed, const GasMix& gas,
                 const PressureScale& scale, DecayCache& cache) {
  if (fromDepth == toDepth) return;
  const double t = std::fabs(toDepth - fromDepth) / speed;
  if (!(t > 0) || !std::isfinite(t)) return;
  const double p0 = scale.surface + fromDepth * scale.gradient;
  const double p1 = scale.surface + toDepth * scale.gradient;
  schreiner(state, p0, p1, t, gas.n2 / 100, gas.he / 100, cache.get(t));
}

void schreiner(TissueState& state, double p0, double p1, double minutes, double fN2, double fHe,
               const DecayFactors& factors) {
  const double rate = (p1 - p0) / minutes;
  // One gas at a time over whole columns, so that the loop runs on vectors.
  auto column = [&](std::array<double, kCompartments>& loads, double f, const std::array<double, kCompartments>& k,
                    const std::array<double, kCompartments>& decay) {
    const double pi0 = inspiredPressure(f, p0);
    const double pi1 = inspiredPressure(f, p1);
    const double rg = f * rate;
    for (int i = 0; i < kCompartments; ++i) loads[i] = pi1 - rg / k[i] + (loads[i] - pi0 + rg / k[i]) * decay[i];
  };
  column(state.n2, fN2, kRates.n2, factors.n2);
  column(state.he, fHe, kRates.he, factors.he);
}

void haldane(TissueState& state, double piN2, double piHe, const DecayFactors& factors) {
  for (int i = 0; i < kCompartments; ++i) {
    state.n2[i] = piN2 + (state.n2[i] - piN2) * factors.n2[i];
    state.he[i] = piHe + (state.he[i] - piHe) * factors.he[i];
  }
}

namespace {
// The coefficient table by column, so that the ceiling loop below runs on
// whole vectors of compartments.
struct Columns {
  std::array<double, kCompartments> n2A, n2B, heA, heB;
};
constexpr Columns columns() {
  Columns c{};
  for (int i = 0; i < kCompartments; ++i) {
    c.n2A[i] = kZhl16c[i].n2A;
    c.n2B[i] = kZhl16c[i].n2B;
    c.heA[i] = kZhl16c[i].heA;
    c.heB[i] = kZhl16c[i].heB;
  }
  return c;
}
constexpr Columns kColumns = columns();
}  // namespace

namespace {
double compartmentCeilingOf(const TissueState& state, int i, double gf, const PressureScale& scale) {
  const MixedCoefficients c = mixedCoefficients(kZhl16c[i], state.n2[i], state.he[i]);
  return compartmentCeiling(state.n2[i] + state.he[i], c.a, c.b, gf, scale.surface, scale.gradient);
}

// When every compartment holds gas and g >= 0, the mixed b lies between the
// table's b values (all in (0, 1)), so the denominator of the ceiling is
// positive and no branch remains.
bool plainState(const TissueState& state, double g) {
  // Bitwise & on 0/1 rather than &&: no branch per compartment.
  int plain = g >= 0 ? 1 : 0;
  for (int i = 0; i < kCompartments; ++i) {
    plain &= static_cast<int>(state.n2[i] >= 0) & static_cast<int>(state.he[i] >= 0) &
             static_cast<int>(state.n2[i] + state.he[i] > 0);
  }
  return plain != 0;
}

// The same arithmetic, in the same order, as mixedCoefficients and
// compartmentCeiling (without the clamp at 0) for a plain state.
inline double plainDepth(const TissueState& state, int i, double g, const PressureScale& scale) {
  const double pN2 = state.n2[i];
  const double pHe = state.he[i];
  const double total = pN2 + pHe;
  const double a = kColumns.n2A[i] * pN2 / total + kColumns.heA[i] * pHe / total;
  const double b = kColumns.n2B[i] * pN2 / total + kColumns.heB[i] * pHe / total;
  return ((total - g * a) / (1 - g + g / b) - scale.surface) / scale.gradient;
}

// A division-free pre-test of "compartment ceiling > limit". With T the total
// pressure, A and B the pressure-weighted sums of the a and b coefficients
// (a = A / T, b = B / T) and P the ambient pressure at the limit, the ceiling
// lies below the limit exactly when the tolerated pressure (T - g a) /
// (1 - g + g / b) does, that is when
//   D = T T B - g A B - P (1 - g) T B - P g T T
// is negative (T, B and the denominator are positive). D is evaluated with an
// error of a few units in the last place of the magnitude M of its terms; a
// |D| beyond 1e-9 M therefore decides the comparison for the exact formula as
// well, whose own rounding is as small. Anything closer, or outside the ranges
// where that reasoning holds, is left to the exact formula.
enum class Side { kBelow, kAbove, kUnsure };

struct Bound {
  double g = 0;
  double ambient = 0;  // P
  bool usable = false;
};

Bound boundAt(double gf, const PressureScale& scale, double limit) {
  Bound bound;
  bound.g = gf / 100;
  bound.ambient = scale.surface + scale.gradient * limit;
  bound.usable = bound.g >= 0 && bound.g <= 10 && scale.surface >= 0.01 && scale.surface <= 100 &&
                 scale.gradient > 0 && scale.gradient <= 1 && limit >= 0 && limit <= 10000;
  return bound;
}

inline bool inRange(double pN2, double pHe) {
  const double t = pN2 + pHe;
  return pN2 >= 0 && pHe >= 0 && t >= 1e-3 && t <= 1e3;
}

// D and its margin 1e-9 M for compartment i (see above).
inline void excess(const TissueState& state, int i, const Bound& bound, double& d, double& margin) {
  const double pN2 = state.n2[i];
  const double pHe = state.he[i];
  const double t = pN2 + pHe;
  const double a = kColumns.n2A[i] * pN2 + kColumns.heA[i] * pHe;
  const double b = kColumns.n2B[i] * pN2 + kColumns.heB[i] * pHe;
  const double g = bound.g;
  const double p = bound.ambient;
  const double load = t * t * b;
  const double allowance = g * a * b;
  const double linear = p * (1 - g) * t * b;
  const double curved = p * g * t * t;
  d = load - allowance - linear - curved;
  margin = 1e-9 * (load + allowance + std::fabs(linear) + curved);
}

Side sideOf(const TissueState& state, int i, const Bound& bound) {
  if (!bound.usable || !inRange(state.n2[i], state.he[i])) return Side::kUnsure;
  double d = 0;
  double margin = 0;
  excess(state, i, bound, d, margin);
  if (d > margin) return Side::kAbove;
  if (d < -margin) return Side::kBelow;
  return Side::kUnsure;
}

// Whether every compartment is surely below the limit; the arithmetic runs on
// whole columns.
bool allBelow(const TissueState& state, const Bound& bound) {
  if (!bound.usable) return false;
  double d[kCompartments];
  double margin[kCompartments];
  for (int i = 0; i < kCompartments; ++i) excess(state, i, bound, d[i], margin[i]);
  for (int i = 0; i < kCompartments; ++i) {
    if (!(inRange(state.n2[i], state.he[i]) && d[i] < -margin[i])) return false;
  }
  return true;
}

bool aboveLimit(const TissueState& state, int i, double gf, const PressureScale& scale, double limit,
                const Bound& bound) {
  const Side side = sideOf(state, i, bound);
  if (side != Side::kUnsure) return side == Side::kAbove;
  return !(compartmentCeilingOf(state, i, gf, scale) <= limit);
}
}  // namespace

// The same arithmetic, in the same order, as mixedCoefficients and
// compartmentCeiling; for a plain state that loop runs on whole vectors.
double ceiling(const TissueState& state, double gf, const PressureScale& scale) {
  const double g = gf / 100;
  if (!plainState(state, g)) {
    double deepest = 0;
    for (int i = 0; i < kCompartments; ++i) {
      const double depth = compartmentCeilingOf(state, i, gf, scale);
      if (depth > deepest) deepest = depth;
    }
    return deepest;
  }
  double depths[kCompartments];
  for (int i = 0; i < kCompartments; ++i) depths[i] = plainDepth(state, i, g, scale);
  double deepest = 0;
  for (double depth : depths) deepest = depth > deepest ? depth : deepest;
  return deepest;
}

bool ceilingAtMost(const TissueState& state, double gf, const PressureScale& scale, double limit, int& leading) {
  const Bound bound = boundAt(gf, scale, limit);
  if (aboveLimit(state, leading, gf, scale, limit, bound)) return false;
  for (int i = 0; i < kCompartments; ++i) {
    if (i == leading) continue;
    if (aboveLimit(state, i, gf, scale, limit, bound)) {
      leading = i;
      return false;
    }
  }
  return true;
}

bool ceilingAtSurface(const TissueState& state, double gf, const PressureScale& scale) {
  return allBelow(state, boundAt(gf, scale, 0));
}

}  // namespace detail

}  // namespace halvora
