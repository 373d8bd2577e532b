// Closed-circuit rebreather planner and bailout.
//
// Glossary: sp setpoint (bar); G pressure per metre (bar/m); S surface pressure
// (bar); D maximum depth (m); D1 first level depth (m); td descent minutes;
// F first stop (m); L lowest stop (m); gf gradient factor (%); m stop minutes;
// p minutes of the previous held stop; eq equivalent gas.
#include "halvora/rebreather.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "halvora/exposure.hpp"
#include "halvora/format.hpp"
#include "halvora/physics.hpp"
#include "halvora/rounding.hpp"
#include "halvora/schedule.hpp"
#include "halvora/tissues.hpp"

namespace halvora {
namespace {

// The loop's own water gradient: only "fresh" water is lighter here.
double loopGradient(const Environment& environment) {
  return environment.waterType == "fresh" ? constants::kFreshWaterGradient : constants::kSaltWaterGradient;
}

double loopSurface(const Environment& environment) {
  return environment.altitude != 0 ? surfacePressure(environment.altitude) : constants::kSeaLevelPressure;
}

double twoDecimals(double fraction) { return roundHalfUp(fraction * 10000) / 100; }

}  // namespace

SetpointConfig effectiveSetpoints(const SetpointConfig& setpoints, double maxDepth) {
  SetpointConfig effective = setpoints;
  if (!(effective.switchDepth > 0)) effective.switchDepth = maxDepth;
  return effective;
}

double activeSetpoint(double depth, const SetpointConfig& setpoints, bool descending) {
  return descending && depth < setpoints.switchDepth ? setpoints.lowSetpoint : setpoints.highSetpoint;
}

EquivalentGas equivalentGas(double depth, double setpoint, const GasMix& diluent, const Environment& environment) {
  const double ambient = loopSurface(environment) + depth * loopGradient(environment);
  const double fO2 = setpoint / ambient;
  if (fO2 >= 1) return {100, 0, 0};
  if (fO2 < diluent.o2 / 100) {
    return {twoDecimals(diluent.o2 / 100), twoDecimals(diluent.he / 100), twoDecimals(diluent.n2 / 100)};
  }
  const double inert = 1 - fO2;
  const double diluentInert = diluent.he + diluent.n2;
  const double fHe = diluentInert > 0 ? inert * diluent.he / diluentInert : 0;
  const double fN2 = diluentInert > 0 ? inert * diluent.n2 / diluentInert : inert;
  return {twoDecimals(fO2), twoDecimals(fHe), twoDecimals(fN2)};
}

GasMix equivalentGasMix(double depth, double setpoint, const GasMix& diluent, const Environment& environment) {
  const EquivalentGas eq = equivalentGas(depth, setpoint, diluent, environment);
  GasMix gas;
  gas.id.clear();
  gas.name.clear();
  gas.o2 = eq.o2;
  gas.he = eq.he;
  gas.n2 = eq.n2;
  return gas;
}

double loopPpo2(double depth, double setpoint, const GasMix& diluent, const Environment& environment) {
  const double ambient = constants::kSeaLevelPressure + depth * loopGradient(environment);
  const double diluentPpo2 = diluent.o2 / 100 * ambient;
  return diluentPpo2 >= setpoint ? diluentPpo2 : setpoint;
}

double loopFillDiluent(double fromDepth, double toDepth, double loopVolume, const Environment& environment) {
  if (!(toDepth > fromDepth)) return 0;
  const double g = loopGradient(environment);
  return loopVolume * ((1 + toDepth * g) - (1 + fromDepth * g));
}

TissueState ccrDepthChange(const TissueState& state, double fromDepth, double toDepth, double speed,
                           const SetpointConfig& setpoints, const GasMix& diluent,
                           const Environment& environment, bool descending) {
  TissueState next = state;
  const double distance = std::fabs(toDepth - fromDepth);
  if (!(distance > 0) || !std::isfinite(distance)) return next;
  const double direction = toDepth > fromDepth ? 1.0 : -1.0;
  const auto steps = static_cast<long>(std::ceil(distance));
  for (long j = 0; j < steps; ++j) {
    const double a = fromDepth + direction * static_cast<double>(j);
    const double b = j + 1 >= steps ? toDepth : fromDepth + direction * static_cast<double>(j + 1);
    const double mid = (a + b) / 2;
    const GasMix gas = equivalentGasMix(mid, activeSetpoint(mid, setpoints, descending), diluent, environment);
    next = updateForDepthChange(next, a, b, speed, gas, environment);
  }
  return next;
}

double ccrStopTime(const TissueState& state, double stopDepth, double nextDepth, double setpoint,
                   const GasMix& diluent, double gf, const Environment& environment) {
  return stopTime(state, stopDepth, nextDepth, equivalentGasMix(stopDepth, setpoint, diluent, environment), gf,
                  environment);
}

}  // namespace halvora
