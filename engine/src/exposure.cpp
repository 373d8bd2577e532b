#include "halvora/exposure.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "halvora/format.hpp"
#include "halvora/gas_reserve.hpp"
#include "halvora/physics.hpp"
#include "halvora/rounding.hpp"
#include "halvora/messages.hpp"

namespace halvora {

Tank createTank(const GasMix& gas, double volume, double pressure, double reservePressure,
                const std::optional<std::string>& name) {
  Tank tank;
  tank.id = newUuid();
  tank.gas = gas;
  tank.volume = volume;
  tank.startPressure = pressure;
  tank.reservePressure = reservePressure;
  tank.name = name ? *name : (gas.isBottomGas ? std::string("Back Gas") : "Stage " + gas.name);
  tank.gasAvailable = volume * pressure;
  return tank;
}

// Compressibility of dry air at 21 °C (70 °F): Z = 1 + B'p + C'p^2 + D'p^3 with
// p the absolute pressure in bar, the pressure-series virial form through
// NIST's reference values for air at that temperature as published for scuba
// cylinders (Dive Gear Express, "Calculating SCUBA Cylinder Capacity":
// Z = 0.9984 at 2,015 psig, 1.0320 at 3,000 psig, 1.0615 at 3,600 psig) and
// Z = 1 in the limit of no pressure. Exact at those points; between them it
// keeps the shallow minimum of the air isotherms near 80 bar, and it is meant
// for the working pressures of diving cylinders (up to 350 bar).
double airCompressibility(double absoluteBar) {
  constexpr double kB = -4.0325e-4;  // 1/bar
  constexpr double kC = 3.0453e-6;   // 1/bar^2
  constexpr double kD = -1.7541e-9;  // 1/bar^3
  const double p = absoluteBar;
  return 1 + p * (kB + p * (kC + p * kD));
}

namespace {
// Free gas per litre of water at `gauge` bar: surface litres at one standard
// atmosphere that leave a cylinder emptied from its working pressure, real gas
// at the working pressure and ideal at the surface.
double freeGasPerLitre(double gauge) {
  constexpr double kAtmosphere = 1.01325;  // bar, the surface of "free gas" ratings
  const double absolute = gauge + kAtmosphere;
  return absolute / (airCompressibility(absolute) * kAtmosphere) - 1;
}
}  // namespace

CylinderSize cylinderFromRating(double ratedCubicFeet, double workingPressure) {
  const bool usable = std::isfinite(ratedCubicFeet) && ratedCubicFeet > 0 && std::isfinite(workingPressure) &&
                      workingPressure > 0;
  if (!usable) return {};
  const double bar = psiToBar(workingPressure);
  return {ratedCubicFeet * kLitresPerCubicFoot / freeGasPerLitre(bar), bar};
}

double ratedCapacity(double volume, double pressure) {
  return volume * freeGasPerLitre(pressure) / kLitresPerCubicFoot;
}

double consumptionLitres(double sacRate, double minutes, double depth) {
  return sacRate * minutes * (depth / 10 + 1);
}

std::vector<double> chargeGas(std::vector<double> totals, const std::vector<Tank>& tanks, const GasMix& gas,
                              double litres) {
  totals.resize(tanks.size(), 0.0);
  auto sameMix = [&](const Tank& tank) { return tank.gas.o2 == gas.o2 && tank.gas.he == gas.he; };
  std::size_t count = 0;
  std::size_t first = 0;
  double capacity = 0;  // remaining capacity of the group
  for (std::size_t i = 0; i < tanks.size(); ++i) {
    if (!sameMix(tanks[i])) continue;
    if (count++ == 0) first = i;
    capacity += std::max(0.0, tanks[i].volume * tanks[i].startPressure - totals[i]);
  }
  if (count == 0) return totals;
  if (count == 1 || capacity <= 0) {
    totals[first] += litres;
    return totals;
  }
  // Shares from the remaining capacities before this charge.
  std::vector<double> share(tanks.size(), 0.0);
  for (std::size_t i = 0; i < tanks.size(); ++i) {
    if (sameMix(tanks[i])) share[i] = litres * std::max(0.0, tanks[i].volume * tanks[i].startPressure - totals[i]) / capacity;
  }
  for (std::size_t i = 0; i < tanks.size(); ++i) totals[i] += share[i];
  return totals;
}

double cnsRatePerMinute(double ppo2) {
  // NOAA single-exposure CNS time limits (NOAA Diving Manual), by ppO2 band.
  struct Band {
    double from;
    double limit;  // min
  };
  static constexpr Band bands[] = {
      {1.6, 45},   {1.55, 83},  {1.5, 120}, {1.45, 135}, {1.4, 150}, {1.35, 180}, {1.3, 210},
      {1.25, 240}, {1.2, 270},  {1.15, 300}, {1.1, 330}, {1.05, 360}, {1, 390},    {0.95, 420},
      {0.9, 450},  {0.85, 480}, {0.8, 510}, {0.75, 540}, {0.7, 570}, {0.6, 600},  {0.5, 720},
  };
  if (!(ppo2 >= 0.5)) return 0;
  for (const Band& band : bands) {
    if (ppo2 >= band.from) return 100 / band.limit;
  }
  return 0;
}

double otuDose(double ppo2, double minutes) {
  if (!(ppo2 > 0.5)) return 0;
  return minutes * std::pow((ppo2 - 0.5) / 0.5, 5.0 / 6.0);
}

namespace {

PlanWarning insufficientGas(const std::string& tankName, double missing, double reserve) {
  return planMessage(MessageId::kInsufficientGas, {{"tank", tankName}, {"missing", missing}, {"reserve", reserve}});
}

std::string combinedTankName(const std::vector<const Tank*>& bottom) {
  const Tank& first = *bottom.front();
  const std::size_t n = bottom.size();
  const bool ownName = !first.name.empty() && first.name.rfind("Back Gas", 0) != 0;
  const std::string base = ownName ? first.name : std::string("Back Gas");
  if (n == 1) return base;
  return base + cylinderCountText(n, first.volume);
}

}  // namespace

std::string cylinderCountText(std::size_t count, double volume) {
  return " (" + std::to_string(count) + "\u00d7 " + formatNumber(roundToDecimals(volume, 1)) + "L)";
}

TankSummary summarizeTanks(const std::vector<Tank>& tanks, const std::vector<double>& totals) {
  TankSummary summary;
  auto charged = [&](std::size_t i) { return i < totals.size() ? totals[i] : 0.0; };
  double totalUsed = 0;

  std::vector<const Tank*> bottom;
  double used = 0, capacity = 0, reserve = 0;
  for (std::size_t i = 0; i < tanks.size(); ++i) {
    if (!tanks[i].gas.isBottomGas) continue;
    bottom.push_back(&tanks[i]);
    used += charged(i);
    capacity += tanks[i].volume * tanks[i].startPressure;
    reserve += tanks[i].volume * tanks[i].reservePressure;
  }
  if (!bottom.empty()) {
    const double remaining = capacity - used;
    const double usable = capacity - reserve;
    TankConsumption line;
    line.tankId = "bottom-gas-combined";
    line.tankName = combinedTankName(bottom);
    line.gasName = bottom.front()->gas.name;
    line.gasUsed = roundToInt(used);
    line.gasAvailable = roundToInt(capacity);
    line.remaining = roundToInt(remaining);
    line.percentUsed = capacity == 0 ? 0 : (usable <= 0 ? 100 : roundToInt(used / usable * 100));
    line.isAdequate = remaining >= reserve;
    line.reserveGas = roundToInt(reserve);
    if (!line.isAdequate) {
      summary.errors.push_back(
          insufficientGas(line.tankName, roundHalfUp(std::fabs(remaining - reserve)), roundHalfUp(reserve)));
    }
    summary.lines.push_back(line);
    totalUsed += used;
  }

  std::vector<std::size_t> others;
  for (std::size_t i = 0; i < tanks.size(); ++i) {
    if (!tanks[i].gas.isBottomGas) others.push_back(i);
  }
  std::stable_sort(others.begin(), others.end(),
                   [&](std::size_t a, std::size_t b) { return tanks[a].gas.o2 < tanks[b].gas.o2; });
  for (std::size_t i : others) {
    const Tank& tank = tanks[i];
    const double tankUsed = charged(i);
    const double tankCapacity = tank.volume * tank.startPressure;
    const double tankReserve = tank.volume * tank.reservePressure;
    const double remaining = tankCapacity - tankUsed;
    const double usable = tankCapacity - tankReserve;
    TankConsumption line;
    line.tankId = tank.id;
    line.tankName = tank.name;
    line.gasName = tank.gas.name;
    line.gasUsed = roundToInt(tankUsed);
    line.gasAvailable = roundToInt(tankCapacity);
    line.remaining = roundToInt(remaining);
    line.percentUsed = usable <= 0 ? 100 : roundToInt(tankUsed / usable * 100);
    line.isAdequate = remaining >= tankReserve;
    line.reserveGas = roundToInt(tankReserve);
    if (!line.isAdequate) {
      const double roundedRemaining = roundHalfUp(remaining);
      const double roundedReserve = roundHalfUp(tankReserve);
      summary.errors.push_back(
          insufficientGas(line.tankName, std::fabs(roundedRemaining - roundedReserve), roundedReserve));
    }
    summary.lines.push_back(line);
    totalUsed += tankUsed;
  }
  summary.totalGasUsed = roundToInt(totalUsed);
  return summary;
}

}  // namespace halvora
