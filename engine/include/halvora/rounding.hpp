// The three rounding rules of the engine, used everywhere a figure is rounded.
#pragma once

namespace halvora {

// Round to the nearest integer, halves towards positive infinity (-5.5 -> -5).
double roundHalfUp(double value);

// Whole metres below (maximum operating depth and switch depths).
double floorMetres(double value);

// Whole metres above (minimum depth, descent minutes, first stops).
double ceilMetres(double value);

// roundHalfUp clamped into the int range; NaN gives 0.
int roundToInt(double value);

// ceil clamped into the int range; NaN gives 0.
int ceilToInt(double value);

}  // namespace halvora
