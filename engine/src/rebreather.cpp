// Closed-circuit rebreather planner and bailout.
//
// Glossary: sp setpoint (bar); G pressure per metre (bar/m); S surface pressure
// (bar); D maximum depth (m); D1 first level depth (m); td descent minutes;
// F first stop (m); L lowest stop (m); gf gradient factor (%); m stop minutes;
// p minutes of the previous held stop; eq equivalent gas.
#include "halvora/rebreather.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "halvora/internal/loop_kernel.hpp"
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

// Rate constants ln 2 / half-time (1/min), divided once at compile time (the
// same correctly rounded quotients as rateN2 and rateHe).
template <class HalfTime>
constexpr std::array<double, kCompartments> rates(HalfTime halfTime) {
  std::array<double, kCompartments> k{};
  for (int i = 0; i < kCompartments; ++i) k[i] = detail::kLn2 / halfTime(kZhl16c[i]);
  return k;
}
constexpr std::array<double, kCompartments> kN2Rates = rates([](const Compartment& c) { return c.n2HalfTime; });
constexpr std::array<double, kCompartments> kHeRates = rates([](const Compartment& c) { return c.heHalfTime; });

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

void schreinerStep(TissueState& state, double fromDepth, double toDepth, double speed, const GasMix& gas,
                   const PressureScale& scale, StepDecay& decay) {
  if (fromDepth == toDepth) return;
  const double t = std::fabs(toDepth - fromDepth) / speed;
  if (!(t > 0) || !std::isfinite(t)) return;
  if (t != decay.minutes) {
    decay.factors = decayFactors(t);
    decay.minutes = t;
  }
  const double p0 = scale.surface + fromDepth * scale.gradient;
  const double p1 = scale.surface + toDepth * scale.gradient;
  const double rate = (p1 - p0) / t;
  const auto step = [&](double old, double f, double k, double factor) {
    const double pi0 = f * (p0 - constants::kWaterVapourPressure);
    const double pi1 = f * (p1 - constants::kWaterVapourPressure);
    const double rg = f * rate;
    return pi1 - rg / k + (old - pi0 + rg / k) * factor;
  };
  const double fN2 = gas.n2 / 100;
  const double fHe = gas.he / 100;
  for (int i = 0; i < kCompartments; ++i) {
    state.n2[i] = step(state.n2[i], fN2, kN2Rates[i], decay.factors.n2[i]);
    state.he[i] = step(state.he[i], fHe, kHeRates[i], decay.factors.he[i]);
  }
}

}  // namespace detail

namespace detail {

void loopDepthChange(TissueState& state, double fromDepth, double toDepth, double speed,
                     const SetpointConfig& setpoints, const GasMix& diluent, const Environment& environment,
                     const PressureScale& scale, bool descending, StepDecay& decay) {
  const double distance = std::fabs(toDepth - fromDepth);
  if (!(distance > 0) || !std::isfinite(distance)) return;
  // 1 m steps; a move beyond any plannable depth takes longer steps, so that
  // no input can make the loop run for ever.
  const double stepLength = distance > kMaxDepthSteps ? distance / kMaxDepthSteps : 1.0;
  const double direction = toDepth > fromDepth ? stepLength : -stepLength;
  const auto steps = static_cast<long>(std::ceil(distance / stepLength));
  for (long j = 0; j < steps; ++j) {
    const double a = fromDepth + direction * static_cast<double>(j);
    const double b = j + 1 >= steps ? toDepth : fromDepth + direction * static_cast<double>(j + 1);
    const double mid = (a + b) / 2;
    const GasMix gas = equivalentGasMix(mid, activeSetpoint(mid, setpoints, descending), diluent, environment);
    schreinerStep(state, a, b, speed, gas, scale, decay);
  }
}

void haldaneAt(TissueState& state, double depth, double minutes, const GasMix& gas, const PressureScale& scale,
               StepDecay& decay) {
  if (!(minutes > 0)) return;
  if (minutes != decay.minutes) {
    decay.factors = decayFactors(minutes);
    decay.minutes = minutes;
  }
  const double ambient = scale.surface + depth * scale.gradient;
  const double piN2 = (gas.n2 / 100) * (ambient - constants::kWaterVapourPressure);
  const double piHe = (gas.he / 100) * (ambient - constants::kWaterVapourPressure);
  haldane(state, piN2, piHe, decay.factors);
}

}  // namespace detail

TissueState ccrDepthChange(const TissueState& state, double fromDepth, double toDepth, double speed,
                           const SetpointConfig& setpoints, const GasMix& diluent,
                           const Environment& environment, bool descending) {
  TissueState next = state;
  detail::StepDecay decay;
  detail::loopDepthChange(next, fromDepth, toDepth, speed, setpoints, diluent, environment,
                          pressureScale(environment), descending, decay);
  return next;
}

namespace {

// Whether the ceiling at `gf` lies no deeper than `limit` (m): every
// compartment's ceiling must (the overall ceiling is never below 0). The
// compartment that failed last time is tried first, so a stop-time search
// mostly looks at one compartment per half minute.
bool clears(const TissueState& state, double gf, const PressureScale& scale, double limit, int& leading) {
  if (!(0 <= limit)) return false;
  const auto ceilingOf = [&](int i) {
    const MixedCoefficients c = mixedCoefficients(kZhl16c[i], state.n2[i], state.he[i]);
    return compartmentCeiling(state.n2[i] + state.he[i], c.a, c.b, gf, scale.surface, scale.gradient);
  };
  if (ceilingOf(leading) > limit) return false;
  for (int i = 0; i < kCompartments; ++i) {
    if (i != leading && ceilingOf(i) > limit) {
      leading = i;
      return false;
    }
  }
  return true;
}

}  // namespace

// The same search as stopTime on the equivalent gas, with an early exit per
// compartment (the decisions, and so the minutes, are identical).
double ccrStopTime(const TissueState& state, double stopDepth, double nextDepth, double setpoint,
                   const GasMix& diluent, double gf, const Environment& environment) {
  const GasMix gas = equivalentGasMix(stopDepth, setpoint, diluent, environment);
  const PressureScale scale = pressureScale(environment);
  const double ambient = scale.surface + stopDepth * scale.gradient;
  const double piN2 = (gas.n2 / 100) * (ambient - constants::kWaterVapourPressure);
  const double piHe = (gas.he / 100) * (ambient - constants::kWaterVapourPressure);
  const detail::DecayFactors& decay = detail::halfMinuteDecay();
  TissueState copy = state;
  int leading = 0;
  double minutes = 0;
  while (minutes < kStopTimeCap) {
    if (clears(copy, gf, scale, nextDepth, leading)) return minutes;
    detail::haldane(copy, piN2, piHe, decay);
    minutes += 0.5;
  }
  return kStopTimeCap;
}

}  // namespace halvora
