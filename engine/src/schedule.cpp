// Glossary: F first stop (m), S stop depth (m), N the depth after a stop (m),
// gf gradient factor (%), td descent minutes, Db depth at the end of the last
// level (m).
#include "halvora/schedule.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "halvora/emergency.hpp"
#include "halvora/exposure.hpp"
#include "halvora/format.hpp"
#include "halvora/internal/plan_checks.hpp"
#include "halvora/internal/tissue_kernel.hpp"
#include "halvora/physics.hpp"
#include "halvora/rounding.hpp"
#include "halvora/tissues.hpp"

namespace halvora {

namespace {

inline const GasMix& mixOf(const GasMix& gas) { return gas; }
inline const GasMix& mixOf(const GasMix* gas) { return *gas; }

// bestDecoGas without copies: the richest qualifying deco gas of `gases` (mixes
// or pointers to them). Among equal oxygen the first in list order wins, as
// with a stable sort.
template <typename List>
const GasMix* bestDecoGasIn(const List& gases, double depth, double ppo2Limit) {
  const GasMix* best = nullptr;
  for (const auto& entry : gases) {
    const GasMix& gas = mixOf(entry);
    if (!gas.isDecoGas || !(maxOperatingDepth(gas.o2, ppo2Limit) >= depth && gas.minDepth <= depth)) continue;
    if (best == nullptr || gas.o2 > best->o2) best = &gas;
  }
  return best;
}

}  // namespace

std::optional<GasMix> bestDecoGas(const std::vector<GasMix>& gases, double depth, double ppo2Limit) {
  const GasMix* best = bestDecoGasIn(gases, depth, ppo2Limit);
  if (best == nullptr) return std::nullopt;
  return *best;
}

double stopTime(const TissueState& state, double stopDepth, double nextDepth, const GasMix& gas, double gf,
                const Environment& environment) {
  // Half-minute steps on a local copy: fixed arrays, precomputed decay
  // factors, no allocation.
  const PressureScale scale = pressureScale(environment);
  const double ambient = scale.surface + stopDepth * scale.gradient;
  const double piN2 = (gas.n2 / 100) * (ambient - constants::kWaterVapourPressure);
  const double piHe = (gas.he / 100) * (ambient - constants::kWaterVapourPressure);
  const detail::DecayFactors& decay = detail::halfMinuteDecay();
  TissueState copy = state;
  double minutes = 0;
  int leading = 0;
  while (minutes < kStopTimeCap) {
    if (detail::ceilingAtMost(copy, gf, scale, nextDepth, leading)) return minutes;
    detail::haldane(copy, piN2, piHe, decay);
    minutes += 0.5;
  }
  return kStopTimeCap;
}

namespace {

// The ceiling of the last sampled state and factor: consecutive samples (the
// two ends of a bottom level, a gas switch and the stop after it, the start of
// a move) often draw the same tissues at the same factor.
class CeilingMemo {
 public:
  double get(const TissueState& state, double gf, const PressureScale& scale) {
    if (!valid_ || std::memcmp(&gf, &gf_, sizeof gf) != 0 || std::memcmp(&state, &state_, sizeof state) != 0) {
      state_ = state;
      gf_ = gf;
      ceiling_ = detail::ceiling(state, gf, scale);
      valid_ = true;
    }
    return ceiling_;
  }

 private:
  TissueState state_;
  double gf_ = 0;
  double ceiling_ = 0;
  bool valid_ = false;
};

void sampleMove(std::vector<ProfilePoint>& samples, double fromDepth, double toDepth, double startTime,
                double duration, const GasMix& gas, const TissueState& state, std::string_view phase,
                double anchorDepth, double gfLow, double gfHigh, const PressureScale& scale, CeilingMemo& memo,
                detail::DecayCache& cache) {
  const double distance = std::fabs(toDepth - fromDepth);
  const int n = std::max(2, ceilToInt(distance / 3));
  // Every step covers distance / n at the same speed, so one set of decay
  // factors serves the whole move (the samples only draw the chart; the
  // plan's own state is updated separately).
  const double stepMinutes = distance / n / (distance / duration);
  const bool moving = distance > 0 && stepMinutes > 0 && std::isfinite(stepMinutes);
  const detail::DecayFactors decay = moving ? cache.get(stepMinutes) : detail::DecayFactors{};
  const bool descending = phase == "descent";
  bool tryClear = descending;
  TissueState working = state;
  for (int j = 0; j <= n; ++j) {
    const double depth = fromDepth + (toDepth - fromDepth) * j / n;
    ProfilePoint point;
    point.time = startTime + duration * j / n;
    point.depth = depth;
    point.gasId = gas.id;
    point.phase = std::string(phase);
    point.gfAtDepth =
        (descending || anchorDepth <= 0) ? gfLow : gradientFactorAt(depth, anchorDepth, gfLow, gfHigh);
    // On the way down the tissues mostly tolerate the surface: a quick test
    // spares the exact ceiling there.
    if (tryClear && detail::ceilingAtSurface(working, point.gfAtDepth, scale)) {
      point.ceilingDepth = 0;
    } else {
      tryClear = false;  // deeper down the tissues only take up more gas
      point.ceilingDepth = j == 0 ? memo.get(working, point.gfAtDepth, scale)
                                  : detail::ceiling(working, point.gfAtDepth, scale);
    }
    point.tissueLoadings = totalLoadings(working);
    samples.push_back(std::move(point));
    if (j < n && moving) {
      const double next = fromDepth + (toDepth - fromDepth) * (j + 1) / n;
      detail::schreiner(working, scale.surface + depth * scale.gradient, scale.surface + next * scale.gradient,
                        stepMinutes, gas.n2 / 100, gas.he / 100, decay);
    }
  }
}

}  // namespace

void sampleTransit(std::vector<ProfilePoint>& samples, double fromDepth, double toDepth, double startTime,
                   double duration, const GasMix& gas, const TissueState& state, std::string_view phase,
                   double anchorDepth, double gfLow, double gfHigh, const Environment& environment) {
  CeilingMemo memo;
  detail::DecayCache cache;
  sampleMove(samples, fromDepth, toDepth, startTime, duration, gas, state, phase, anchorDepth, gfLow, gfHigh,
             pressureScale(environment), memo, cache);
}

namespace {

// Merges in place: the kept segments move to the front.
std::vector<PlanSegment> mergeMoved(std::vector<PlanSegment> segments) {
  std::size_t kept = 0;
  for (auto& segment : segments) {
    if (kept > 0) {
      PlanSegment& last = segments[kept - 1];
      if (last.type == "ascent" && segment.type == "ascent" && last.gasId == segment.gasId &&
          std::fabs(segment.startDepth - last.endDepth) <= 0.1) {
        const double d1 = last.endTime - last.startTime;
        const double d2 = segment.endTime - segment.startTime;
        last.avgDepth = (d1 + d2) > 0 ? (last.avgDepth * d1 + segment.avgDepth * d2) / (d1 + d2)
                                      : (last.avgDepth + segment.avgDepth) / 2;
        last.endTime = segment.endTime;
        last.endDepth = segment.endDepth;
        last.gasConsumed += segment.gasConsumed;
        continue;
      }
    }
    if (&segments[kept] != &segment) segments[kept] = std::move(segment);
    ++kept;
  }
  segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(kept), segments.end());
  return segments;
}

}  // namespace

std::vector<PlanSegment> mergeAscents(const std::vector<PlanSegment>& segments) { return mergeMoved(segments); }

namespace {

// The running state of one plan.
struct Planner {
  const DivePlanInput& input;
  const DiverProfile& profile;
  const Environment& environment;
  DivePlanResult result;
  std::vector<PlanSegment> segments;  // as created, before merging
  TissueState state;
  double runtime = 0;
  double depth = 0;
  GasMix gas;
  std::vector<double> charged;  // L per tank, tank order
  double cns = 0;
  double otu = 0;
  double decoTime = 0;
  bool stopCapReported = false;
  PressureScale scale;
  detail::DecayCache decay;
  CeilingMemo sampledCeiling;

  explicit Planner(const DivePlanInput& in)
      : input(in),
        profile(in.diverProfile),
        environment(in.environment),
        charged(in.tanks.size(), 0.0),
        scale(pressureScale(in.environment)) {
    segments.reserve(64);
    result.profilePoints.reserve(96);
  }

  double gfLow() const { return profile.gfLow; }
  double gfHigh() const { return profile.gfHigh; }

  // Charges a finished segment (gas, CNS, OTU) and appends it.
  void addSegment(PlanSegment segment, const GasMix& breathed, double sac) {
    const double minutes = segment.endTime - segment.startTime;
    segment.gasId = breathed.id;
    segment.gasName = breathed.name;
    segment.gasConsumed = consumptionLitres(sac, minutes, segment.avgDepth);
    charged = chargeGas(std::move(charged), input.tanks, breathed, segment.gasConsumed);
    const double ppo2 = ppO2AtDepth(breathed.o2, segment.avgDepth);
    cns += cnsRatePerMinute(ppo2) * minutes;
    otu += otuDose(ppo2, minutes);
    segments.push_back(std::move(segment));
  }

  void raise(double& maximum, double value) { maximum = std::max(maximum, value); }

  // A sample with a ceiling of 0 (the surface).
  static ProfilePoint surfaced(double time, double atDepth, const std::string& gasId, const char* phase, double gf,
                               const TissueState& sampled) {
    ProfilePoint point;
    point.time = time;
    point.depth = atDepth;
    point.gasId = gasId;
    point.phase = phase;
    point.gfAtDepth = gf;
    point.tissueLoadings = totalLoadings(sampled);
    return point;
  }

  ProfilePoint sample(double time, double atDepth, const std::string& gasId, const char* phase, double gf,
                      const TissueState& sampled) {
    ProfilePoint point = surfaced(time, atDepth, gasId, phase, gf, sampled);
    point.ceilingDepth = sampledCeiling.get(sampled, gf, scale);
    return point;
  }

  // A move to `target` at `speed`: whole minutes in the schedule, the exact
  // time in the tissues. Samples only when `samplePhase` is given.
  void move(double target, double speed, const char* type, double sac, const char* samplePhase, double anchor) {
    const double minutes = ceilMetres(std::fabs(target - depth) / speed);
    if (samplePhase != nullptr) {
      sampleMove(result.profilePoints, depth, target, runtime, minutes, gas, state, samplePhase, anchor, gfLow(),
                 gfHigh(), scale, sampledCeiling, decay);
    }
    detail::moveInPlace(state, depth, target, speed, gas, scale, decay);
    PlanSegment segment;
    segment.startTime = runtime;
    segment.endTime = runtime + minutes;
    segment.startDepth = depth;
    segment.endDepth = target;
    segment.type = type;
    segment.avgDepth = (depth + target) / 2;
    addSegment(std::move(segment), gas, sac);
    runtime += minutes;
    depth = target;
  }

  // Stays `minutes` at the current depth.
  void stay(double minutes, const char* type, double sac, const GasMix& breathed) {
    detail::stayInPlace(state, depth, minutes, breathed, scale, decay);
    PlanSegment segment;
    segment.startTime = runtime;
    segment.endTime = runtime + minutes;
    segment.startDepth = depth;
    segment.endDepth = depth;
    segment.type = type;
    segment.avgDepth = depth;
    addSegment(std::move(segment), breathed, sac);
    runtime += minutes;
  }

  void recordSwitch(const GasMix& to) {
    result.gasSwitches.push_back({depth, runtime, gas.id, gas.name, to.id, to.name});
  }

  // Minutes to hold stop `s` before moving to `next`. On the gradient-factor
  // line a shallow stop on a nitrogen-rich gas can be impossible to clear: at
  // 6 m on air the slow compartments settle above what a low gradient factor
  // tolerates at the surface, so the search would run into the cap. Such a
  // stop is planned at GF high, the surfacing criterion, with a warning; `gf`
  // becomes the factor used.
  double holdTime(double s, double next, double& gf) {
    double m = stopTime(state, s, next, gas, gf, environment);
    if (m >= kStopTimeCap && gf != gfHigh()) {
      result.warnings.push_back({"warning", "STOP_AT_GF_HIGH",
                                 "Stop at " + formatNumber(s) + "m cannot clear at GF " + formatNumber(roundHalfUp(gf)) +
                                     "%; it is planned at GF high (" + formatNumber(gfHigh()) + "%)",
                                 "Breathing " + gas.name + " at " + formatNumber(s) + "m"});
      gf = gfHigh();
      m = stopTime(state, s, next, gas, gf, environment);
    }
    return m;
  }

  // The held stop is capped: the schedule stands, the plan is invalid.
  void reportStopCap(double stopDepth) {
    if (stopCapReported) return;
    stopCapReported = true;
    result.errors.push_back({"error", "DECO_STOP_TOO_LONG",
                             "Decompression stop at " + formatNumber(stopDepth) + "m does not clear within " +
                                 formatNumber(kStopTimeCap) + " minutes",
                             "Use other gases or settings; this schedule cannot be dived."});
  }

  void descend(const DiveLevel& first, double& descentMinutes);
  void planLevels(const std::vector<DiveLevel>& levels, double descentMinutes);
  void decompressBetweenLevels(double target);
  bool finalAscent();
  void finish();
};

std::vector<DiveLevel> orderedLevels(const DivePlanInput& input) {
  if (input.levels.empty()) return {DiveLevel{"single-level", input.maxDepth, input.bottomTime, 0, ""}};
  std::vector<DiveLevel> levels = input.levels;
  std::stable_sort(levels.begin(), levels.end(), [](const DiveLevel& a, const DiveLevel& b) { return a.order < b.order; });
  return levels;
}

const GasMix* tankGas(const std::vector<Tank>& tanks, const std::string& id) {
  for (const auto& tank : tanks) {
    if (tank.gas.id == id) return &tank.gas;
  }
  return nullptr;
}

// The ppO2 of each segment at its deepest point and of each sample, from the
// tank gas it names (sea-level scale, as every oxygen figure of a plan).
void setPpo2(DivePlanResult& result, const std::vector<Tank>& tanks) {
  for (PlanSegment& segment : result.segments) {
    const GasMix* gas = tankGas(tanks, segment.gasId);
    segment.ppo2 = gas != nullptr ? ppO2AtDepth(gas->o2, std::max(segment.startDepth, segment.endDepth)) : 0;
  }
  for (ProfilePoint& point : result.profilePoints) {
    const GasMix* gas = tankGas(tanks, point.gasId);
    point.ppo2 = gas != nullptr ? ppO2AtDepth(gas->o2, point.depth) : 0;
  }
}

void Planner::descend(const DiveLevel& first, double& descentMinutes) {
  const double d1 = first.depth;
  descentMinutes = 0;
  if (input.skipDescent) {
    depth = d1;
    result.profilePoints.push_back(sample(0, d1, gas.id, "bottom", gfLow(), state));
  } else {
    descentMinutes = ceilMetres(d1 / profile.descentSpeed);
    move(d1, profile.descentSpeed, "descent", profile.sacRate, "descent", 0);
  }
  const double ppo2 = ppO2AtDepth(gas.o2, d1);
  raise(result.maxPpo2, ppo2);
  raise(result.maxBottomPpo2, ppo2);
  raise(result.maxGasDensity, gasDensity(gas, d1));
}

void Planner::planLevels(const std::vector<DiveLevel>& levels, double descentMinutes) {
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const DiveLevel& level = levels[i];
    const double d = level.depth;
    if (i > 0 && !level.gasId.empty()) {
      const GasMix* named = tankGas(input.tanks, level.gasId);
      if (named != nullptr && named->id != gas.id) {
        recordSwitch(*named);
        if (profile.gasSwitchDuration > 0) stay(profile.gasSwitchDuration, "gas_switch", profile.sacRate, gas);
        gas = *named;
      }
    }
    double minutes = level.duration;
    if (i == 0 && profile.descentIncludedInBottomTime) minutes = std::max(0.0, minutes - descentMinutes);
    if (minutes > 0) {
      const double start = runtime;
      // The level's first sample shows the tissues on arrival, not after the level.
      const TissueState arrival = state;
      stay(minutes, "bottom", profile.sacRate, gas);
      const double ppo2 = ppO2AtDepth(gas.o2, d);
      raise(result.maxPpo2, ppo2);
      raise(result.maxBottomPpo2, ppo2);
      result.maxEnd = std::max(result.maxEnd, roundToInt(equivalentNarcoticDepth(d, gas)));
      raise(result.maxGasDensity, gasDensity(gas, d));
      result.profilePoints.push_back(sample(start, d, gas.id, "bottom", gfLow(), arrival));
      result.profilePoints.push_back(sample(runtime, d, gas.id, "bottom", gfLow(), state));
    }
    if (i + 1 == levels.size()) break;
    const double w = levels[i + 1].depth;
    if (w == depth) continue;
    if (w > depth || w >= tissueCeiling(state, gfLow(), environment)) {
      const bool deeper = w > depth;
      const double ppo2 = ppO2AtDepth(gas.o2, std::max(depth, w));
      move(w, deeper ? profile.descentSpeed : profile.ascentSpeed, deeper ? "descent" : "ascent", profile.sacRate,
           deeper ? "descent" : "ascent", 0);
      raise(result.maxPpo2, ppo2);
      raise(result.maxBottomPpo2, ppo2);
    } else {
      decompressBetweenLevels(w);
    }
  }
}

void Planner::decompressBetweenLevels(double target) {
  const double interval = profile.decoStopsDistance;
  const double first = firstStopDepth(state, gfLow(), interval, environment);
  const double lowest = std::max(roundToStep(target, interval), profile.lastStopDepth);
  const std::vector<double> stops = detail::plannedStops(first, depth, lowest, interval);
  const double anchor = stops.front();
  if (anchor < depth) move(anchor, profile.ascentSpeed, "ascent", profile.sacRate, "ascent", anchor);
  for (std::size_t k = 0; k < stops.size(); ++k) {
    const double s = stops[k];
    const double next = k + 1 < stops.size() ? stops[k + 1] : target;
    double gf = gradientFactorAt(s, anchor, gfLow(), gfHigh());
    double m = holdTime(s, next, gf);
    if (m > 0) {
      if (m >= kStopTimeCap) reportStopCap(s);
      if (profile.roundStopsToMinutes) m = std::ceil(m);
      m = std::max(m, 1.0);
      const TissueState before = state;
      const double arrival = runtime;
      stay(m, "deco_stop", profile.decoSacRate, gas);
      result.profilePoints.push_back(sample(arrival, s, gas.id, "deco_stop", gf, before));
      result.profilePoints.push_back(sample(runtime, s, gas.id, "deco_stop", gf, state));
      result.decoStops.push_back({s, m, gas.id, gas.name, roundHalfUp(arrival), gf});
      raise(result.maxDecoPpo2, ppO2AtDepth(gas.o2, s));
      decoTime += m;
    }
    if (next < s) move(next, profile.ascentSpeedBetweenDecoStops, "ascent", profile.decoSacRate, nullptr, 0);
  }
  if (depth > target) {
    move(target, profile.ascentSpeedBetweenDecoStops, "ascent", profile.decoSacRate, "ascent", 0);
  }
}

// The deco gases of the tanks, in tank order (pointers into `tanks`).
std::vector<const GasMix*> decoGases(const std::vector<Tank>& tanks) {
  std::vector<const GasMix*> gases;
  for (const auto& tank : tanks) {
    if (tank.gas.isDecoGas) gases.push_back(&tank.gas);
  }
  return gases;
}

const char* const kSwitchAtFirstStopLabel = "\"Switch at First Stop\"";

// Final ascent from the end of the last level. Returns false when planning
// ends early (no breathable deco gas at the first stop).
bool Planner::finalAscent() {
  const double interval = profile.decoStopsDistance;
  const double bottomDepth = depth;
  const double f0 = canSurface(state, gfHigh(), environment) ? 0 : firstStopDepth(state, gfLow(), interval, environment);
  const std::vector<const GasMix*> deco = decoGases(input.tanks);

  // The stops actually held: never deeper than the diver, and never none when
  // a stop is needed (see plannedStops).
  std::vector<double> stops;
  if (f0 > 0) stops = detail::plannedStops(f0, bottomDepth, profile.lastStopDepth, interval);
  const double firstStop = stops.empty() ? 0 : stops.front();
  // A single stop (the first stop lies at or above the last stop depth, or the
  // diver is already shallower) is held for at least a minute, and as the
  // surface is the end of the gradient-factor line it clears to it at GF high.
  const bool singleStop = stops.size() == 1;

  if (profile.switchDecoGasAtFirstStop && firstStop > 0) {
    if (deco.empty()) {
      result.warnings.push_back({"warning", "NO_DECO_GAS_CONFIGURED",
                                 std::string(kSwitchAtFirstStopLabel) + " is enabled but no deco gas is configured",
                                 "Add a deco gas to enable gas switching at the first decompression stop."});
    } else if (bestDecoGasIn(deco, firstStop, profile.decoPpo2) == nullptr) {
      result.errors.push_back({"error", "DECO_GAS_PPO2_EXCEEDED",
                               "No safe deco gas available at first stop (" + formatNumber(firstStop) + "m)",
                               "All deco gases exceed max PPO2 (" + formatNumber(profile.decoPpo2) +
                                   " bar) at this depth. Either disable " + kSwitchAtFirstStopLabel +
                                   " or add a gas with lower O2% suitable for this depth."});
      return false;
    }
  }

  const double target = firstStop > 0 ? firstStop : 5;

  // Switch on the way up at the MOD of the richest usable deco gas.
  std::optional<std::pair<double, const GasMix*>> onTheWay;
  if (profile.switchDecoGasOnMod && !deco.empty() && target < bottomDepth) {
    std::vector<const GasMix*> candidates = deco;
    std::stable_sort(candidates.begin(), candidates.end(), [](const GasMix* a, const GasMix* b) { return a->o2 > b->o2; });
    for (const GasMix* pointer : candidates) {
      const GasMix& candidate = *pointer;
      if (candidate.id == gas.id) continue;
      const double m = maxOperatingDepth(candidate.o2, profile.decoPpo2);
      if (m >= bottomDepth) {
        onTheWay.emplace(bottomDepth, &candidate);
        break;
      }
      if (m >= target) {
        const double rounded = floorMetres(m / interval) * interval;
        if (rounded >= target) {
          onTheWay.emplace(rounded, &candidate);
          break;
        }
      }
    }
  }

  auto switchGas = [&](const GasMix& to) -> double {
    recordSwitch(to);
    double spent = 0;
    if (profile.gasSwitchDuration > 0) {
      const double gf = gradientFactorAt(depth, firstStop, gfLow(), gfHigh());
      const TissueState before = state;
      const double start = runtime;
      stay(profile.gasSwitchDuration, "gas_switch", profile.decoSacRate, gas);
      result.profilePoints.push_back(sample(start, depth, gas.id, "gas_switch", gf, before));
      result.profilePoints.push_back(sample(runtime, depth, to.id, "gas_switch", gf, state));
      spent = profile.gasSwitchDuration;
    }
    gas = to;
    return spent;
  };

  if (onTheWay) {
    const double x = onTheWay->first;
    if (x < depth) move(x, profile.ascentSpeed, "ascent", profile.sacRate, "ascent", firstStop);
    switchGas(*onTheWay->second);
    if (target < depth) move(target, profile.ascentSpeed, "ascent", profile.sacRate, "ascent", firstStop);
  } else if (target < depth) {
    move(target, profile.ascentSpeed, "ascent", profile.sacRate, "ascent", firstStop);
  }

  double previous = 0;
  for (std::size_t k = 0; k < stops.size(); ++k) {
    const double s = stops[k];
    const double next = k + 1 < stops.size() ? stops[k + 1] : 0;
    double switchMinutes = 0;
    if (!deco.empty()) {
      const GasMix* best = bestDecoGasIn(deco, s, profile.decoPpo2);
      if (best && best->id != gas.id && (profile.switchDecoGasOnMod || (profile.switchDecoGasAtFirstStop && k == 0))) {
        switchMinutes = switchGas(*best);
      }
    }
    double gf = singleStop ? gfHigh() : gradientFactorAt(s, firstStop, gfLow(), gfHigh());
    double m = holdTime(s, next, gf);
    if (m > 0 || singleStop) {
      if (m >= kStopTimeCap) reportStopCap(s);
      decoTime += switchMinutes;
      if (profile.roundStopsToMinutes) m = std::ceil(m);
      m = std::max({m, 1.0, previous});
      previous = m;
      const TissueState before = state;
      const double arrival = runtime;
      stay(m, "deco_stop", profile.decoSacRate, gas);
      result.profilePoints.push_back(sample(arrival, s, gas.id, "deco_stop", gf, before));
      result.profilePoints.push_back(sample(runtime, s, gas.id, "deco_stop", gf, state));
      result.decoStops.push_back({s, m, gas.id, gas.name, roundHalfUp(arrival), gf});
      decoTime += m;
    }
    if (next < s) move(next, profile.ascentSpeedBetweenDecoStops, "ascent", profile.decoSacRate, nullptr, 0);
  }

  if (firstStop == 0 && depth == 5) {
    stay(3, "safety_stop", profile.decoSacRate, gas);
    result.profilePoints.push_back(sample(runtime - 3, 5, gas.id, "safety_stop", gfHigh(), state));
    result.profilePoints.push_back(sample(runtime, 5, gas.id, "safety_stop", gfHigh(), state));
  }
  if (depth > 0) move(0, profile.ascentSpeedBetweenDecoStops, "ascent", profile.decoSacRate, "ascent", firstStop);

  result.profilePoints.push_back(surfaced(runtime, 0, gas.id, "ascent", gfHigh(), state));
  return true;
}

// Oxygen maxima of the final ascent, from each segment's own gas.
void raiseAscentMaxima(DivePlanResult& result, const std::vector<PlanSegment>& segments, std::size_t first,
                       const std::vector<Tank>& tanks, const GasMix& current) {
  for (std::size_t i = first; i < segments.size(); ++i) {
    const PlanSegment& segment = segments[i];
    const GasMix* found = tankGas(tanks, segment.gasId);
    const GasMix& breathed = found != nullptr ? *found : current;
    const double ppo2 = ppO2AtDepth(breathed.o2, segment.avgDepth);
    result.maxPpo2 = std::max(result.maxPpo2, ppo2);
    if (breathed.isBottomGas) {
      result.maxBottomPpo2 = std::max(result.maxBottomPpo2, ppo2);
    } else if (breathed.isDecoGas) {
      result.maxDecoPpo2 = std::max(result.maxDecoPpo2, ppo2);
    }
  }
}

void Planner::finish() {
  std::vector<PlanWarning> hypoxic = detail::hypoxicGasWarnings(segments, input.tanks);
  result.segments = mergeMoved(std::move(segments));
  setPpo2(result, input.tanks);
  result.totalRuntime = ceilToInt(runtime);
  result.totalDecoTime = decoTime;
  result.cnsOxygenPercent = roundToInt(cns);
  result.otuUnits = roundToInt(otu);
  double weighted = 0;
  double duration = 0;
  for (const auto& segment : result.segments) {
    const double minutes = segment.endTime - segment.startTime;
    weighted += segment.avgDepth * minutes;
    duration += minutes;
  }
  result.avgDepth = duration > 0 ? roundToInt(weighted / duration) : 0;

  TankSummary tanks = summarizeTanks(input.tanks, charged);
  result.tankConsumption = std::move(tanks.lines);
  result.totalGasUsed = tanks.totalGasUsed;
  for (auto& error : tanks.errors) result.errors.push_back(std::move(error));

  const std::string cnsText = "CNS = " + std::to_string(result.cnsOxygenPercent) + "%";
  if (result.cnsOxygenPercent > 100) {
    result.errors.push_back({"error", "CNS_EXCEEDED", "CNS oxygen toxicity limit exceeded", cnsText});
  } else if (result.cnsOxygenPercent > 80) {
    result.warnings.push_back({"warning", "CNS_HIGH", "CNS oxygen toxicity is high", cnsText});
  }
  if (result.maxPpo2 > 1.6) {
    result.errors.push_back({"error", "PPO2_EXCEEDED", "Maximum PPO2 exceeded safe limits",
                             "Max PPO2 = " + formatFixed(result.maxPpo2, 2) + " bar"});
  }
  for (auto& warning : hypoxic) result.warnings.push_back(std::move(warning));
  result.emergencyAnalysis = analyzeEmergency(result, input.tanks, profile);
  result.finalTissueState = state;
}

}  // namespace

DivePlanResult calculateDivePlan(const DivePlanInput& input) {
  if (input.circuitType == "closed" && input.ccrConfig) return detail::planClosedCircuit(input);

  const std::vector<DiveLevel> levels = orderedLevels(input);
  Planner planner(input);
  DivePlanResult& result = planner.result;
  for (const auto& level : levels) {
    // Non-finite values are refused below; the totals skip them.
    if (std::isfinite(level.depth)) result.maxDepth = std::max(result.maxDepth, level.depth);
    if (std::isfinite(level.duration)) result.totalBottomTime += level.duration;
  }
  result.errors = detail::validatePlanInput(input, levels);
  if (!result.errors.empty()) {
    result.isValid = false;
    return std::move(planner.result);
  }

  if (input.previousDiveTissues) {
    planner.state = input.surfaceIntervalMinutes > 0
                        ? offgasAtSurface(*input.previousDiveTissues, input.surfaceIntervalMinutes, input.environment)
                        : *input.previousDiveTissues;
  } else {
    planner.state = initialTissues(input.environment);
  }
  for (const auto& tank : input.tanks) {
    if (tank.gas.isBottomGas) {
      planner.gas = tank.gas;
      break;
    }
  }

  double descentMinutes = 0;
  planner.descend(levels.front(), descentMinutes);
  planner.planLevels(levels, descentMinutes);
  result.tissueStateAtMaxDepth = planner.state;

  const std::size_t levelSegments = planner.segments.size();
  if (!planner.finalAscent()) {
    result.segments = mergeMoved(std::move(planner.segments));
    result.isValid = false;
    return std::move(planner.result);
  }
  raiseAscentMaxima(result, planner.segments, levelSegments, input.tanks, planner.gas);
  planner.finish();
  result.isValid = result.errors.empty();
  return std::move(planner.result);
}

}  // namespace halvora
