// Glossary: see vpmb_model.hpp.
#include "halvora/vpmb.hpp"

#include <algorithm>
#include <cmath>

#include "vpmb_model.hpp"

namespace halvora::vpmb {

namespace {

using detail::Column;
using detail::Model;

// Altitudes Baker's program accepts: 30,000 ft or 9,144 m.
constexpr double kHighestAltitudeFeet = 30000;
constexpr double kHighestAltitudeMetres = 9144;

template <class T>
bool validMix(const Dive& dive, int gas) {
  return gas >= 1 && static_cast<std::size_t>(gas) <= dive.mixes.size();
}

// The diver's tissues and nuclei on arrival at the dive site.
template <class T>
Failure arrive(Model<T>& m, Units units, const Altitude& altitude) {
  const bool feet = units == Units::kFsw;
  if (!altitude.on) {
    m.adjustedRadiusHe = m.initialRadiusHe;
    m.adjustedRadiusN2 = m.initialRadiusN2;
    m.barometric = detail::barometricPressure(T(0), feet);
    m.saturate();
    return Failure::kNone;
  }
  const T highest = T(feet ? kHighestAltitudeFeet : kHighestAltitudeMetres);
  const T dive = T(altitude.altitudeOfDive);
  if (dive > highest || dive < 0) return Failure::kAltitudeOutOfRange;
  if (altitude.acclimatized) {
    m.barometric = detail::barometricPressure(dive, feet);
    m.adjustedRadiusHe = m.initialRadiusHe;
    m.adjustedRadiusN2 = m.initialRadiusN2;
    m.saturate();
    return Failure::kNone;
  }
  const T start = T(altitude.startingAcclimatizedAltitude);
  const T ascentMinutes = T(altitude.ascentToAltitudeHours) * T(60.0);
  const T minutesAtAltitude = T(altitude.hoursAtAltitudeBeforeDive) * T(60.0);
  if (start >= dive || start < 0) return Failure::kAltitudeOutOfRange;
  if (!(ascentMinutes > 0) || minutesAtAltitude < 0) return Failure::kBadInput;
  m.barometric = detail::barometricPressure(start, feet);
  const T startAmbient = m.barometric;
  m.saturate();
  m.barometric = detail::barometricPressure(dive, feet);
  const T endAmbient = m.barometric;
  const T piN2 = (startAmbient - m.waterVapour) * T(0.79);
  const T rate = (endAmbient - startAmbient) / ascentMinutes;
  const T rN2 = rate * T(0.79);
  const T formationFactor = T(2.0) * m.gamma * (m.gammaC - m.gamma);
  // The ascent to altitude supersaturates the tissues: nuclei excited beyond
  // their critical radius grow, the others shrink towards it while there.
  auto adjust = [&](T gradientPa, T& initial, T& adjusted) {
    const T formation = formationFactor / (initial * m.gammaC);
    if (gradientPa > formation) {
      const T grown = formationFactor / (gradientPa * m.gammaC);
      adjusted = initial + (initial - grown) * std::exp(-minutesAtAltitude / m.regeneration);
      initial = adjusted;
    } else {
      const T ending = T(1.0) / (gradientPa / (T(2.0) * (m.gamma - m.gammaC)) + T(1.0) / initial);
      initial = initial + (ending - initial) * std::exp(-minutesAtAltitude / m.regeneration);
      adjusted = initial;
    }
  };
  for (int i = 0; i < kCompartments; ++i) {
    m.pN2[i] = detail::schreiner(piN2, rN2, ascentMinutes, m.kN2[i], m.pN2[i]);
    const T gradient = (m.pN2[i] + m.otherGases) - endAmbient;
    const T gradientPa = (gradient / m.unitsFactor) * T(101325.0);
    adjust(gradientPa, m.initialRadiusHe[i], m.adjustedRadiusHe[i]);
    adjust(gradientPa, m.initialRadiusN2[i], m.adjustedRadiusN2[i]);
  }
  const T atAltitude = (m.barometric - m.waterVapour) * T(0.79);
  for (int i = 0; i < kCompartments; ++i) {
    m.pN2[i] = detail::haldane(m.pN2[i], atAltitude, m.kN2[i], minutesAtAltitude);
  }
  return Failure::kNone;
}

template <class T>
void configure(Model<T>& m, Units units, const Parameters& p) {
  const bool feet = units == Units::kFsw;
  // Baker's constants: 1 atm = 33 fsw = 10.1325 msw; the water vapour in the
  // lungs 1.607 fsw or 0.493 msw (respiratory quotient 0.8).
  m.unitsFactor = feet ? T(33.0) : T(10.1325);
  m.waterVapour = feet ? T(1.607) : T(0.493);
  m.otherGases = (T(p.otherGasesMmHg) / T(760.0)) * m.unitsFactor;
  m.gamma = T(p.surfaceTension);
  m.gammaC = T(p.skinCompression);
  m.onsetAtm = T(p.gradientOnsetOfImpermeability);
  m.regeneration = T(p.regenerationTimeConstant);
  m.lambda = T(p.lambda);
  m.minimumStop = T(p.minimumStopTime);
  m.criticalVolume = p.criticalVolumeAlgorithm;
  m.setRates();
  for (int i = 0; i < kCompartments; ++i) {
    m.initialRadiusN2[i] = T(p.criticalRadiusN2) * T(1.0e-6);
    m.initialRadiusHe[i] = T(p.criticalRadiusHe) * T(1.0e-6);
  }
}

// The ascent parameters in effect at `depth`: the last change at or below it.
template <class T>
void applyChanges(Model<T>& m, const Dive& dive, T depth, T& rate, T& step, int& gas) {
  for (std::size_t c = 1; c < dive.ascent.size(); ++c) {
    const AscentChange& change = dive.ascent[c];
    if (T(change.fromDepth) >= depth) {
      gas = change.gas;
      m.mix = dive.mixes[change.gas - 1];
      rate = T(change.rate);
      step = T(change.stepSize);
    }
  }
}

template <class T>
bool validDive(const Dive& dive) {
  if (dive.ascent.empty()) return false;
  for (const Segment& s : dive.profile) {
    if (!validMix<T>(dive, s.gas)) return false;
    if (s.kind == Segment::Kind::kMove && (s.rate == 0 || !std::isfinite(s.rate))) return false;
  }
  for (const AscentChange& c : dive.ascent) {
    if (!validMix<T>(dive, c.gas) || !(c.rate < 0) || !(c.stepSize > 0)) return false;
  }
  return std::isfinite(dive.surfaceInterval) && dive.surfaceInterval >= 0;
}

// The deepest standard stop above the start of the decompression zone: the
// step size, or 10 fsw / 3 msw when the steps are larger.
template <class T>
T deepestPossibleStop(T zone, T step, bool feet) {
  const T standard = feet ? T(10.0) : T(3.0);
  const T unit = step < standard ? step : standard;
  return std::round((zone / unit) - T(0.5)) * unit;
}

// One trial or final walk of the stops from `from` up to the surface.
template <class T>
bool walkStops(Model<T>& m, const Dive& dive, T from, T firstStop, bool final, DiveSchedule* out) {
  const AscentChange& first = dive.ascent.front();
  m.mix = dive.mixes[first.gas - 1];
  T rate = T(first.rate);
  T step = T(first.stepSize);
  T start = from;
  T stop = firstStop;
  T lastRunTime = 0;
  int gas = first.gas;
  for (;;) {
    m.move(start, stop, rate);
    if (final) m.recordActualGradient(stop);
    if (stop <= 0) break;
    applyChanges(m, dive, stop, rate, step, gas);
    if (!m.boylesLaw(firstStop, stop - step)) return false;
    T held = 0;
    if (!m.decompressionStop(stop, stop - step, held)) return false;
    if (out != nullptr) {
      const T stopTime =
          lastRunTime == 0 ? std::round((held / m.minimumStop) + T(0.5)) * m.minimumStop : m.runTime - lastRunTime;
      out->stops.push_back({double(stop), double(held), double(m.runTime), double(stopTime), gas});
    }
    start = stop;
    stop = stop - step;
    lastRunTime = m.runTime;
  }
  return true;
}

// The descent and bottom segments as listed; false where a move does not
// converge.
template <class T>
bool followProfile(Model<T>& m, const Dive& dive) {
  for (const Segment& s : dive.profile) {
    m.mix = dive.mixes[s.gas - 1];
    if (s.kind == Segment::Kind::kMove) {
      if (!m.moveSegment(T(s.from), T(s.to), T(s.rate))) return false;
    } else {
      m.stay(T(s.depth), T(s.runTimeAtEnd) - m.runTime);
      m.runTime = T(s.runTimeAtEnd);
    }
  }
  return true;
}

// The inert gas loadings and run time at one moment, to go back to.
template <class T>
struct Snapshot {
  Column<T> pHe;
  Column<T> pN2;
  T runTime;
};

template <class T>
Snapshot<T> snapshot(const Model<T>& m) {
  return {m.pHe, m.pN2, m.runTime};
}

template <class T>
void restore(Model<T>& m, const Snapshot<T>& at) {
  m.pHe = at.pHe;
  m.pN2 = at.pN2;
  m.runTime = at.runTime;
}

// The ascent from the start of the decompression zone, repeated while the
// critical volume algorithm relaxes the allowed gradients, until the phase
// volume time settles; the last pass walks from the bottom and records the
// stops in `out`.
template <class T>
void ascend(Model<T>& m, const Dive& dive, const Snapshot<T>& atAscent, T bottom, T zone, DiveSchedule& out) {
  const AscentChange& first = dive.ascent.front();
  const T rate = T(first.rate);
  const T step = T(first.stepSize);
  m.move(bottom, zone, rate);
  const Snapshot<T> atZone = snapshot(m);
  m.maxActualGradient.fill(0);
  Column<T> lastPhaseVolumeTime{};
  for (;;) {
    const T ceiling = m.ceiling(m.allowableHe, m.allowableN2);
    T firstStop = ceiling <= 0 ? T(0) : std::round((ceiling / step) + T(0.5)) * step;
    if (firstStop > zone) {
      out.failure = Failure::kFirstStopBelowZone;
      return;
    }
    m.projectedAscent(zone, rate, firstStop, step);
    if (firstStop > zone) {
      out.failure = Failure::kFirstStopBelowZone;
      return;
    }
    if (firstStop == 0) {
      restore(m, atAscent);
      m.move(bottom, T(0), rate);
      out.totalRuntime = double(m.runTime);
      return;
    }
    if (!walkStops(m, dive, zone, firstStop, false, nullptr)) {
      out.failure = Failure::kGradientTooSmall;
      return;
    }
    const T decoPhaseVolumeTime = m.runTime - atZone.runTime;
    m.surfacePhaseVolumeTimes();
    bool converged = false;
    Column<T> phaseVolumeTime{};
    for (int i = 0; i < kCompartments; ++i) {
      phaseVolumeTime[i] = decoPhaseVolumeTime + m.surfacePhaseVolumeTime[i];
      if (std::fabs(phaseVolumeTime[i] - lastPhaseVolumeTime[i]) <= T(1.0)) converged = true;
    }
    if (converged || !m.criticalVolume) {
      restore(m, atAscent);
      if (!walkStops(m, dive, bottom, firstStop, true, &out)) {
        out.failure = Failure::kGradientTooSmall;
        return;
      }
      out.totalRuntime = double(m.runTime);
      return;
    }
    m.criticalVolumeStep(decoPhaseVolumeTime);
    restore(m, atZone);
    lastPhaseVolumeTime = phaseVolumeTime;
  }
}

template <class T>
DiveSchedule planDive(Model<T>& m, const Dive& dive, bool feet) {
  DiveSchedule out;
  if (!validDive<T>(dive)) {
    out.failure = Failure::kBadInput;
    return out;
  }
  if (!followProfile(m, dive)) {
    out.failure = Failure::kNoConvergence;
    return out;
  }
  m.regenerate(m.runTime);
  m.initialGradients();
  const Snapshot<T> atAscent = snapshot(m);

  const AscentChange& first = dive.ascent.front();
  const T bottom = T(first.fromDepth);
  m.mix = dive.mixes[first.gas - 1];
  T zone = 0;
  if (!m.startOfDecoZone(bottom, T(first.rate), zone)) {
    out.failure = Failure::kNoConvergence;
    return out;
  }
  out.zoneEntry = double(zone);
  out.deepestPossibleStop = double(deepestPossibleStop(zone, T(first.stepSize), feet));
  // The critical volume algorithm iterates from the start of the zone.
  ascend(m, dive, atAscent, bottom, zone, out);
  return out;
}

template <class T>
std::vector<DiveSchedule> replayIn(const Run& run) {
  std::vector<DiveSchedule> schedules;
  Model<T> m;
  configure(m, run.units, run.parameters);
  const Failure arrival = arrive(m, run.units, run.altitude);
  const bool feet = run.units == Units::kFsw;
  for (std::size_t d = 0; d < run.dives.size(); ++d) {
    if (arrival != Failure::kNone) {
      DiveSchedule failed;
      failed.failure = arrival;
      schedules.push_back(failed);
      continue;
    }
    if (d > 0) m.surfaceInterval(T(run.dives[d].surfaceInterval));
    schedules.push_back(planDive(m, run.dives[d], feet));
    if (schedules.back().failure != Failure::kNone) break;
  }
  return schedules;
}

}  // namespace

// The critical radii of conservatism +0 to +5: VPM-B's nominal 0.55 µm (N2)
// and 0.45 µm (He), enlarged by 5, 12, 22, 35 and 50 % for +1 to +5.
// Source: none we could check. Baker's program and his published description
// of VPM-B have no conservatism setting (the radii are inputs, 0.55/0.45 µm
// the values he gives); the "+n" scale divers know comes from commercial
// VPM-B planners whose steps are not published. These factors are the ones
// in circulation for that scale, recorded here as unverified. What the
// planner relies on is that larger radii only lower the allowed gradients,
// so each step is at least as conservative as the one before (the law test
// over a table of dives holds us to it); +0 is Baker's own model.
Parameters parametersForConservatism(int conservatism) {
  static constexpr double kRadiusFactor[kMaxConservatism + 1] = {1.0, 1.05, 1.12, 1.22, 1.35, 1.5};
  const int c = std::clamp(conservatism, 0, kMaxConservatism);
  Parameters p;
  p.criticalRadiusN2 = 0.55 * kRadiusFactor[c];
  p.criticalRadiusHe = 0.45 * kRadiusFactor[c];
  return p;
}

std::vector<DiveSchedule> replay(const Run& run) { return replayIn<float>(run); }


}  // namespace halvora::vpmb
