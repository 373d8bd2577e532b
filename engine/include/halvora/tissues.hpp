// Buhlmann ZH-L16C tissue model with gradient factors, nitrogen and helium.
// Pressures absolute in bar, depths in m, times in min, gradient factors in %.
// Every operation returns a new state and leaves its argument unchanged.
#pragma once

#include <array>
#include <vector>

#include "halvora/types.hpp"

namespace halvora {

// One ZH-L16C compartment: half-times in min, a in bar, b dimensionless.
struct Compartment {
  double n2HalfTime;
  double n2A;
  double n2B;
  double heHalfTime;
  double heA;
  double heB;
};

// ZH-L16C coefficient set (A. A. Buhlmann, Tauchmedizin, 2002; nitrogen "C"
// a-values for the middle compartments), in
// compartment order.
inline constexpr std::array<Compartment, kCompartments> kZhl16c{{
    {5, 1.1696, 0.5578, 1.88, 1.6189, 0.477},
    {8, 1, 0.6514, 3.02, 1.383, 0.5747},
    {12.5, 0.8618, 0.7222, 4.72, 1.1919, 0.6527},
    {18.5, 0.7562, 0.7825, 6.99, 1.0458, 0.7223},
    {27, 0.62, 0.8126, 10.21, 0.922, 0.7582},
    {38.3, 0.5043, 0.8434, 14.48, 0.8205, 0.7957},
    {54.3, 0.441, 0.8693, 20.53, 0.7305, 0.8279},
    {77, 0.4, 0.891, 29.11, 0.6502, 0.8553},
    {109, 0.375, 0.9092, 41.2, 0.595, 0.8757},
    {146, 0.35, 0.9222, 55.19, 0.5545, 0.8903},
    {187, 0.3295, 0.9319, 70.69, 0.5333, 0.8997},
    {239, 0.3065, 0.9403, 90.34, 0.5189, 0.9073},
    {305, 0.2835, 0.9477, 115.29, 0.5181, 0.9122},
    {390, 0.261, 0.9544, 147.42, 0.5176, 0.9171},
    {498, 0.248, 0.9602, 188.24, 0.5172, 0.9217},
    {635, 0.2327, 0.9653, 240.03, 0.5119, 0.9267},
}};

struct MixedCoefficients {
  double a = 0;  // bar
  double b = 0;
};

TissueState initialTissues(const Environment& environment = {});  // saturated with air at the surface
std::array<double, kCompartments> totalLoadings(const TissueState& state);  // bar, n2 + he

// Haldane: `minutes` at constant `depth` (m) breathing the gas's n2 and he.
TissueState updateAtDepth(const TissueState& state, double depth, double minutes, const GasMix& gas,
                          const Environment& environment = {});
// Schreiner: linear move from `fromDepth` to `toDepth` (m) at `speed` (m/min, > 0).
TissueState updateForDepthChange(const TissueState& state, double fromDepth, double toDepth, double speed,
                                 const GasMix& gas, const Environment& environment = {});
// `minutes` at the surface on air.
TissueState offgasAtSurface(const TissueState& state, double minutes, const Environment& environment = {});

MixedCoefficients mixedCoefficients(const Compartment& row, double pN2, double pHe);
// Ceiling of one compartment, m >= 0. gf in %, surface in bar, gradient in bar/m.
double compartmentCeiling(double totalPressure, double a, double b, double gf, double surface, double gradient);
double tissueCeiling(const TissueState& state, double gf, const Environment& environment = {});  // m >= 0
bool canSurface(const TissueState& state, double gf, const Environment& environment = {});
// 0, or the ceiling at gfLow rounded up to a multiple of `interval` (m).
double firstStopDepth(const TissueState& state, double gfLow, double interval, const Environment& environment = {});
// Gradient factor (%) on the line from gfLow at the first stop to gfHigh at the surface.
double gradientFactorAt(double depth, double firstStop, double gfLow, double gfHigh);
// 0 when value <= 0, else the next multiple of step above (up) or below.
double roundToStep(double value, double step, bool up = true);
// Stop depths from firstStop down to lastStop in `interval` steps, deepest first.
std::vector<double> stopDepths(double firstStop, double lastStop, double interval);
// Whole minutes at `depth` before a stop is needed, or +infinity (no limit).
double noDecoLimit(const TissueState& state, double depth, const GasMix& gas, double gf,
                   const Environment& environment = {}, double upperBound = 999);

}  // namespace halvora
