// Oxygen exposure (CNS clock, OTU) and gas accounting per tank.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "halvora/types.hpp"

namespace halvora {

// A new tank with a random id. Without a name: "Back Gas" for a bottom gas,
// else "Stage " + the gas name. volume in L, pressures in bar.
Tank createTank(const GasMix& gas, double volume, double pressure, double reservePressure = 50,
                const std::optional<std::string>& name = std::nullopt);

// A cylinder as divers in imperial units name it: its rated capacity, the
// cubic feet of free air it delivers from full, at its working pressure
// (manufacturers rate real gas: an AL80 is 77.4 ft3 at 3,000 psi in 11.1 L of
// water). These two conversions alone account for the compressibility of air;
// a plan's gas accounting stays volume x pressure.
struct CylinderSize {
  double volume = 0;    // L of water
  double pressure = 0;  // bar, the working pressure
};
// ratedCubicFeet in ft3, workingPressure in psi; zeros when either is not a
// positive finite number.
CylinderSize cylinderFromRating(double ratedCubicFeet, double workingPressure);
// The rated capacity (ft3) of `volume` L of water filled to `pressure` bar
// (gauge); the inverse of cylinderFromRating.
double ratedCapacity(double volume, double pressure);
// Compressibility factor Z of dry air at room temperature (21 °C) at
// `absoluteBar` bar absolute; fitted for 0 to 350 bar.
double airCompressibility(double absoluteBar);

// Surface litres: sac (L/min) x minutes x ambient pressure at depth (m) on the
// fixed sea-level scale.
double consumptionLitres(double sacRate, double minutes, double depth);

// Adds `litres` to the running totals (L, one per tank in tank order) of the
// tanks holding the gas's composition; several such tanks share by remaining
// capacity. Returns the new totals.
std::vector<double> chargeGas(std::vector<double> totals, const std::vector<Tank>& tanks, const GasMix& gas,
                              double litres);

double cnsRatePerMinute(double ppo2);          // % of the CNS clock per minute; ppo2 in bar
double otuDose(double ppo2, double minutes);   // OTU

// " (2× 12L)": how many bottom cylinders one gas line stands for, and the
// water capacity of the first to 0.1 L (a size made from a rated capacity in
// cubic feet has many more digits than a diver reads).
std::string cylinderCountText(std::size_t count, double volume);

struct TankSummary {
  std::vector<TankConsumption> lines;  // combined bottom-gas line first
  int totalGasUsed = 0;                // L
  std::vector<PlanWarning> errors;     // INSUFFICIENT_GAS
};
// Per-tank lines of an open-circuit plan from the charged totals (L, tank order).
TankSummary summarizeTanks(const std::vector<Tank>& tanks, const std::vector<double>& totals);

}  // namespace halvora
