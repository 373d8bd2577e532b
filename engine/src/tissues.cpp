// Glossary: S surface pressure (bar), G pressure per metre (bar/m), P ambient
// pressure (bar), Pi inspired inert-gas pressure (bar), k rate constant
// ln 2 / half-time (1/min), g gradient factor as a fraction, a and b the
// Buhlmann coefficients of a compartment.
#include "halvora/tissues.hpp"

#include <cmath>
#include <limits>

#include "tissue_kernel.hpp"
#include "halvora/physics.hpp"

namespace halvora {

using constants::kAirNitrogenFraction;

TissueState initialTissues(const Environment& environment) {
  const double surface = pressureScale(environment).surface;
  TissueState state;
  state.n2.fill(inspiredPressure(kAirNitrogenFraction, surface));
  state.he.fill(0.0);
  return state;
}

std::array<double, kCompartments> totalLoadings(const TissueState& state) {
  std::array<double, kCompartments> totals{};
  for (int i = 0; i < kCompartments; ++i) totals[i] = state.n2[i] + state.he[i];
  return totals;
}

TissueState updateAtDepth(const TissueState& state, double depth, double minutes, const GasMix& gas,
                          const Environment& environment) {
  TissueState next = state;
  if (!(minutes > 0)) return next;
  const PressureScale scale = pressureScale(environment);
  const double ambient = scale.surface + depth * scale.gradient;
  const double piN2 = inspiredPressure(gas.n2 / 100, ambient);
  const double piHe = inspiredPressure(gas.he / 100, ambient);
  detail::haldane(next, piN2, piHe, minutes == 0.5 ? detail::halfMinuteDecay() : detail::decayFactors(minutes));
  return next;
}

TissueState updateForDepthChange(const TissueState& state, double fromDepth, double toDepth, double speed,
                                 const GasMix& gas, const Environment& environment) {
  TissueState next = state;
  if (fromDepth == toDepth) return next;
  const double t = std::fabs(toDepth - fromDepth) / speed;
  if (!(t > 0) || !std::isfinite(t)) return next;
  const PressureScale scale = pressureScale(environment);
  const double p0 = scale.surface + fromDepth * scale.gradient;
  const double p1 = scale.surface + toDepth * scale.gradient;
  detail::schreiner(next, p0, p1, t, gas.n2 / 100, gas.he / 100, detail::decayFactors(t));
  return next;
}

TissueState offgasAtSurface(const TissueState& state, double minutes, const Environment& environment) {
  if (!(minutes > 0)) return state;
  GasMix air;
  air.o2 = 21;
  air.n2 = 79;
  air.he = 0;
  return updateAtDepth(state, 0, minutes, air, environment);
}

MixedCoefficients mixedCoefficients(const Compartment& row, double pN2, double pHe) {
  const double total = pN2 + pHe;
  if (total <= 0) return {row.n2A, row.n2B};
  return {row.n2A * pN2 / total + row.heA * pHe / total, row.n2B * pN2 / total + row.heB * pHe / total};
}

double compartmentCeiling(double totalPressure, double a, double b, double gf, double surface, double gradient) {
  const double g = gf / 100;
  const double denominator = 1 - g + g / b;
  if (denominator <= 0) return 0;
  const double tolerated = (totalPressure - g * a) / denominator;
  const double depth = (tolerated - surface) / gradient;
  return depth > 0 ? depth : 0;
}

double tissueCeiling(const TissueState& state, double gf, const Environment& environment) {
  return detail::ceiling(state, gf, pressureScale(environment));
}

bool canSurface(const TissueState& state, double gf, const Environment& environment) {
  return tissueCeiling(state, gf, environment) <= 0;
}

double firstStopDepth(const TissueState& state, double gfLow, double interval, const Environment& environment) {
  const double c = tissueCeiling(state, gfLow, environment);
  if (c <= 0) return 0;
  return std::ceil(c / interval) * interval;
}

double gradientFactorAt(double depth, double firstStop, double gfLow, double gfHigh) {
  if (depth >= firstStop) return gfLow;
  if (depth <= 0) return gfHigh;
  return gfHigh + (gfLow - gfHigh) * depth / firstStop;
}

double roundToStep(double value, double step, bool up) {
  if (value <= 0) return 0;
  return (up ? std::ceil(value / step) : std::floor(value / step)) * step;
}

std::vector<double> stopDepths(double firstStop, double lastStop, double interval) {
  std::vector<double> depths;
  if (!(interval > 0)) return depths;
  // Multiples of the interval below the first stop, so that a fractional
  // interval does not accumulate rounding errors.
  for (int k = 0;; ++k) {
    const double depth = firstStop - k * interval;
    if (!(depth >= lastStop)) break;
    depths.push_back(depth);
  }
  return depths;
}

double noDecoLimit(const TissueState& state, double depth, const GasMix& gas, double gf,
                   const Environment& environment, double upperBound) {
  if (!canSurface(state, gf, environment)) return 0;
  double lo = 0;
  double hi = upperBound;
  while (hi - lo > 0.5) {
    const double mid = (lo + hi) / 2;
    if (canSurface(updateAtDepth(state, depth, mid, gas, environment), gf, environment)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  if (lo >= upperBound - 1) return std::numeric_limits<double>::infinity();
  return std::floor(lo);
}

}  // namespace halvora
