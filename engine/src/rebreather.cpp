// The rebreather's loop: its equivalent gas, loop ppO2 and diluent fill, and
// the tissue steps the rebreather planner takes on it.
//
// Glossary: sp setpoint (bar); G pressure per metre (bar/m); S surface pressure
// (bar); fO2 oxygen fraction of the equivalent gas; gf gradient factor (%).
#include "halvora/rebreather.hpp"

#include <cmath>

#include "loop_kernel.hpp"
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

// round(fraction x 10000) / 100 with halves up, as roundHalfUp does; kept
// inline because every 1 m step of a move asks for an equivalent gas.
constexpr double kMaxDepthSteps = 100000;

double twoDecimals(double fraction) {
  const double value = fraction * 10000;
  if (!std::isfinite(value)) return value / 100;
  const double whole = std::floor(value);
  return (value - whole >= 0.5 ? whole + 1 : whole) / 100;
}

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

namespace detail {

void loopDepthChange(TissueState& state, double fromDepth, double toDepth, double speed,
                     const SetpointConfig& setpoints, const GasMix& diluent, const Environment& environment,
                     const PressureScale& scale, bool descending, DecayCache& cache) {
  const double distance = std::fabs(toDepth - fromDepth);
  if (!(distance > 0) || !std::isfinite(distance)) return;
  // 1 m steps; a move beyond any plannable depth takes longer steps, so that
  // no input can make the loop run for ever.
  const double stepLength = distance > kMaxDepthSteps ? distance / kMaxDepthSteps : 1.0;
  const double direction = toDepth > fromDepth ? stepLength : -stepLength;
  const auto steps = static_cast<long>(std::ceil(distance / stepLength));
  GasMix gas;  // reused: only its fractions change from step to step
  for (long j = 0; j < steps; ++j) {
    const double a = fromDepth + direction * static_cast<double>(j);
    const double b = j + 1 >= steps ? toDepth : fromDepth + direction * static_cast<double>(j + 1);
    const double mid = (a + b) / 2;
    const EquivalentGas eq = equivalentGas(mid, activeSetpoint(mid, setpoints, descending), diluent, environment);
    gas.o2 = eq.o2;
    gas.he = eq.he;
    gas.n2 = eq.n2;
    moveInPlace(state, a, b, speed, gas, scale, cache);
  }
}

}  // namespace detail

TissueState ccrDepthChange(const TissueState& state, double fromDepth, double toDepth, double speed,
                           const SetpointConfig& setpoints, const GasMix& diluent,
                           const Environment& environment, bool descending) {
  TissueState next = state;
  detail::DecayCache cache;
  detail::loopDepthChange(next, fromDepth, toDepth, speed, setpoints, diluent, environment,
                          pressureScale(environment), descending, cache);
  return next;
}

double ccrStopTime(const TissueState& state, double stopDepth, double nextDepth, double setpoint,
                   const GasMix& diluent, double gf, const Environment& environment) {
  return stopTime(state, stopDepth, nextDepth, equivalentGasMix(stopDepth, setpoint, diluent, environment), gf,
                  environment);
}

}  // namespace halvora
