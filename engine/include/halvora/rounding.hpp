// The three rounding rules of the engine, used everywhere a figure is rounded.
#pragma once

namespace halvora {

// Round to the nearest integer, halves towards positive infinity (-5.5 -> -5).
double roundHalfUp(double value);

// Whole metres below (maximum operating depth and switch depths).
double floorMetres(double value);

// Whole metres above (minimum depth, descent minutes, first stops).
double ceilMetres(double value);

// Round to `decimals` places, halves away from zero (-1.25 -> -1.3). A value
// within a relative 1e-9 of a half counts as the half: 1.45 typed in a field
// is 1.4499999999999999556 in binary and must still give 1.5.
double roundToDecimals(double value, int decimals);

// Down to `decimals` places (towards negative infinity); a value within a
// relative 1e-9 below a step counts as on it: 1.4 / 4 bar * 100 must stay 35.0.
double floorToDecimals(double value, int decimals);

// roundHalfUp clamped into the int range; NaN gives 0.
int roundToInt(double value);

// ceil clamped into the int range; NaN gives 0.
int ceilToInt(double value);

}  // namespace halvora
