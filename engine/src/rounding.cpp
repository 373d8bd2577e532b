/*
 * Rounds doubles to whole numbers, decimals or ints; the int versions round first, then saturate,
 * so huge or infinite values end at an int limit.
 */
#include "halvora/rounding.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace halvora {

double roundHalfUp(double value) {
  if (!std::isfinite(value)) return value;
  // value - floor(value) is exact, so halves are detected without the error
  // that floor(value + 0.5) makes just below a half.
  const double whole = std::floor(value);
  return value - whole >= 0.5 ? whole + 1 : whole;
}

namespace {
// Lifts products that land just under a boundary: 1.005 * 100 falls slightly below 100.5, yet
// still rounds to 1.01.
constexpr double kDecimalTolerance = 1e-9;  // relative; see roundToDecimals

double scaleFor(int decimals) { return std::pow(10.0, decimals < 0 ? 0 : (decimals > 15 ? 15 : decimals)); }
}  // namespace

double roundToDecimals(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  const double scale = scaleFor(decimals);
  // Working on the magnitude sends halves away from zero: -2.5 at 0 decimals gives -3, where
  // roundHalfUp gives -2.
  const double scaled = std::fabs(value) * scale;
  const double rounded = std::floor(scaled + 0.5 + kDecimalTolerance * std::max(1.0, scaled)) / scale;
  // The zero test avoids returning -0.
  return value < 0 && rounded != 0 ? -rounded : rounded;
}

double floorToDecimals(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  const double scale = scaleFor(decimals);
  const double scaled = value * scale;
  // Negatives go down: -1.25 at 1 decimal gives -1.3.
  return std::floor(scaled + kDecimalTolerance * std::max(1.0, std::fabs(scaled))) / scale;
}

double floorMetres(double value) { return std::floor(value); }

double ceilMetres(double value) { return std::ceil(value); }

namespace {
int clampToInt(double value) {
  // NaN would fail both range tests below and reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  constexpr double lo = static_cast<double>(std::numeric_limits<int>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<int>::max());
  if (value <= lo) return std::numeric_limits<int>::min();
  if (value >= hi) return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}
}  // namespace

int roundToInt(double value) { return clampToInt(roundHalfUp(value)); }

int ceilToInt(double value) { return clampToInt(std::ceil(value)); }

}  // namespace halvora
