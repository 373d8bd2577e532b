// Glossary: F first stop (m), S stop depth (m), N the depth after a stop (m),
// gf gradient factor (%), td descent minutes, Db depth at the end of the last
// level (m).
#include "halvora/schedule.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "halvora/emergency.hpp"
#include "halvora/exposure.hpp"
#include "plan_checks.hpp"
#include "tissue_kernel.hpp"
#include "halvora/physics.hpp"
#include "halvora/rebreather.hpp"
#include "halvora/rounding.hpp"
#include "halvora/tissues.hpp"
#include "halvora/messages.hpp"
#include "schedule_outline.hpp"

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
  const double piN2 = inspiredPressure(gas.n2 / 100, ambient);
  const double piHe = inspiredPressure(gas.he / 100, ambient);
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
                detail::DecayCache& cache, detail::VpmbPlanner* vpmb, std::vector<TissueState>* sampledStates) {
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
    if (vpmb != nullptr) {
      point.ceilingDepth = vpmb->ceiling(working, point.time);
    } else if (tryClear && detail::ceilingAtSurface(working, point.gfAtDepth, scale)) {
      point.ceilingDepth = 0;
    } else {
      tryClear = false;  // deeper down the tissues only take up more gas
      point.ceilingDepth = j == 0 ? memo.get(working, point.gfAtDepth, scale)
                                  : detail::ceiling(working, point.gfAtDepth, scale);
    }
    point.tissueLoadings = totalLoadings(working);
    samples.push_back(std::move(point));
    if (sampledStates != nullptr) sampledStates->push_back(working);
    if (j < n && moving) {
      const double next = fromDepth + (toDepth - fromDepth) * (j + 1) / n;
      detail::schreiner(working, scale.surface + depth * scale.gradient, scale.surface + next * scale.gradient,
                        stepMinutes, gas.n2 / 100, gas.he / 100, decay);
    }
  }
}

}  // namespace

std::vector<PlanSegment> mergeAscents(const std::vector<PlanSegment>& segments) {
  return detail::mergedAscents(segments);
}

namespace {

// Depth (m) and minutes of the safety stop after an ascent without stops.
constexpr double kSafetyStopDepth = 5;
constexpr double kSafetyStopMinutes = 3;

const GasMix* tankGas(const std::vector<Tank>& tanks, const std::string& id) {
  for (const auto& tank : tanks) {
    if (tank.gas.id == id) return &tank.gas;
  }
  return nullptr;
}

// The deco gases of the tanks, in tank order (pointers into `tanks`).
std::vector<const GasMix*> decoGases(const std::vector<Tank>& tanks) {
  std::vector<const GasMix*> gases;
  for (const auto& tank : tanks) {
    if (tank.gas.isDecoGas) gases.push_back(&tank.gas);
  }
  return gases;
}

// Open circuit: the diver breathes the tanks' gases, starting on the first
// bottom gas, and switches on the way up and where a level names a gas.
class OpenCircuit {
 public:
  // Between stops the diver simply moves on (no samples); a lone final stop
  // is the end of the gradient-factor line and clears at GF high.
  static constexpr bool kSingleFinalStopAtGfHigh = true;
  static constexpr bool kHoldsClearFinalStops = false;

  explicit OpenCircuit(const DivePlanInput& in)
      : input_(in),
        profile_(in.diverProfile),
        environment_(in.environment),
        charged_(in.tanks.size(), 0.0),
        scale_(pressureScale(in.environment)),
        deco_(decoGases(in.tanks)) {
    run_.segments.reserve(64);
    run_.result.profilePoints.reserve(96);
    run_.state = detail::startingTissues(in);
    detail::startModel(run_, in, profile_, scale_);
    for (const auto& tank : in.tanks) {
      if (tank.gas.isBottomGas) {
        gas_ = tank.gas;
        break;
      }
    }
  }

  detail::ScheduleRun& run() { return run_; }
  const DiverProfile& profile() const { return profile_; }
  const Environment& environment() const { return environment_; }
  double lowestStop() const { return profile_.lastStopDepth; }

  double descend(const DiveLevel& first);
  void enterLevel(const DiveLevel& level);
  void holdLevel(double minutes, const DiveLevel& level);
  void moveBetweenLevels(double to);
  void ascend(double to, double anchor, bool afterStops) {
    move(to, afterStops ? profile_.ascentSpeedBetweenDecoStops : profile_.ascentSpeed, "ascent",
         afterStops ? profile_.decoSacRate : profile_.sacRate, "ascent", anchor);
  }
  bool checkFirstStop(double firstStop);
  void approachFirstStop(double firstStop);
  void reachStop(double, double) {}  // already there: the move after the previous stop ends at it
  void leaveStop(double s, double next) {
    if (next < s) move(next, profile_.ascentSpeedBetweenDecoStops, "ascent", profile_.decoSacRate, nullptr, 0);
  }
  double switchAtStop(std::size_t k, double s, double firstStop);
  double stopMinutes(double s, double next, double& gf);
  double vpmbFirstStop(double target);
  void holdStop(double s, double minutes, double gf, double switchMinutes, bool finalAscent);
  void safetyStop();
  void surfaced() {
    run_.result.profilePoints.push_back(surfacedSample(run_.runtime, 0, gas_.id, "ascent", profile_.gfHigh, run_.state));
    run_.keepSample(run_.state);
  }

  // The result after planning: totals, gas, oxygen checks and the emergency
  // analysis.
  DivePlanResult finish();
  // The result when the final ascent could not be planned.
  DivePlanResult abandon();

 private:
  void addSegment(PlanSegment segment, const GasMix& breathed, double sac);
  static ProfilePoint surfacedSample(double time, double atDepth, const std::string& gasId, const char* phase,
                                     double gf, const TissueState& sampled);
  ProfilePoint sample(double time, double atDepth, const std::string& gasId, const char* phase, double gf,
                      const TissueState& sampled);
  void move(double target, double speed, const char* type, double sac, const char* samplePhase, double anchor);
  void stay(double minutes, const char* type, double sac, const GasMix& breathed);
  void recordSwitch(const GasMix& to);
  double switchGas(const GasMix& to, double firstStop);
  const GasMix& gasAtStop(double s, double firstStop) const;
  void raiseAscentMaxima();
  void setPpo2();
  void checkOxygen();

  const DivePlanInput& input_;
  const DiverProfile& profile_;
  const Environment& environment_;
  detail::ScheduleRun run_;
  GasMix gas_;
  std::vector<double> charged_;  // L per tank, tank order
  PressureScale scale_;
  CeilingMemo sampledCeiling_;
  std::vector<const GasMix*> deco_;
};

// Charges a finished segment (gas, CNS, OTU) and appends it.
void OpenCircuit::addSegment(PlanSegment segment, const GasMix& breathed, double sac) {
  const double minutes = segment.endTime - segment.startTime;
  segment.gasId = breathed.id;
  segment.gasName = breathed.name;
  segment.gasConsumed = consumptionLitres(sac, minutes, segment.avgDepth);
  charged_ = chargeGas(std::move(charged_), input_.tanks, breathed, segment.gasConsumed);
  const double ppo2 = ppO2AtDepth(breathed.o2, segment.avgDepth);
  run_.cns += cnsRatePerMinute(ppo2) * minutes;
  run_.otu += otuDose(ppo2, minutes);
  run_.segments.push_back(std::move(segment));
}

// A sample with a ceiling of 0 (the surface).
ProfilePoint OpenCircuit::surfacedSample(double time, double atDepth, const std::string& gasId, const char* phase,
                                         double gf, const TissueState& sampled) {
  ProfilePoint point;
  point.time = time;
  point.depth = atDepth;
  point.gasId = gasId;
  point.phase = phase;
  point.gfAtDepth = gf;
  point.tissueLoadings = totalLoadings(sampled);
  return point;
}

ProfilePoint OpenCircuit::sample(double time, double atDepth, const std::string& gasId, const char* phase, double gf,
                                 const TissueState& sampled) {
  ProfilePoint point = surfacedSample(time, atDepth, gasId, phase, gf, sampled);
  run_.keepSample(sampled);
  point.ceilingDepth = run_.vpmb ? run_.vpmb->ceiling(sampled, time) : sampledCeiling_.get(sampled, gf, scale_);
  return point;
}

// A move to `target` at `speed`: whole minutes in the schedule, the exact
// time in the tissues. Samples only when `samplePhase` is given.
void OpenCircuit::move(double target, double speed, const char* type, double sac, const char* samplePhase,
                       double anchor) {
  const double minutes = ceilMetres(std::fabs(target - run_.depth) / speed);
  if (samplePhase != nullptr) {
    sampleMove(run_.result.profilePoints, run_.depth, target, run_.runtime, minutes, gas_, run_.state, samplePhase,
               anchor, profile_.gfLow, profile_.gfHigh, scale_, sampledCeiling_, run_.decay,
               run_.vpmb ? &*run_.vpmb : nullptr, run_.sampledStates);
  }
  if (run_.vpmb && target > run_.depth) {
    const TissueState before = run_.state;
    detail::moveInPlace(run_.state, run_.depth, target, speed, gas_, scale_, run_.decay);
    run_.vpmb->moved(before, run_.state, run_.depth, target, speed, gas_);
  } else {
    detail::moveInPlace(run_.state, run_.depth, target, speed, gas_, scale_, run_.decay);
  }
  PlanSegment segment;
  segment.startTime = run_.runtime;
  segment.endTime = run_.runtime + minutes;
  segment.startDepth = run_.depth;
  segment.endDepth = target;
  segment.type = type;
  segment.avgDepth = (run_.depth + target) / 2;
  addSegment(std::move(segment), gas_, sac);
  run_.runtime += minutes;
  run_.depth = target;
}

// Stays `minutes` at the current depth.
void OpenCircuit::stay(double minutes, const char* type, double sac, const GasMix& breathed) {
  detail::stayInPlace(run_.state, run_.depth, minutes, breathed, scale_, run_.decay);
  PlanSegment segment;
  segment.startTime = run_.runtime;
  segment.endTime = run_.runtime + minutes;
  segment.startDepth = run_.depth;
  segment.endDepth = run_.depth;
  segment.type = type;
  segment.avgDepth = run_.depth;
  addSegment(std::move(segment), breathed, sac);
  run_.runtime += minutes;
}

void OpenCircuit::recordSwitch(const GasMix& to) {
  run_.result.gasSwitches.push_back({run_.depth, run_.runtime, gas_.id, gas_.name, to.id, to.name});
}

double OpenCircuit::descend(const DiveLevel& first) {
  DivePlanResult& result = run_.result;
  const double d1 = first.depth;
  double descentMinutes = 0;
  if (input_.skipDescent) {
    run_.depth = d1;
    result.profilePoints.push_back(sample(0, d1, gas_.id, "bottom", profile_.gfLow, run_.state));
  } else {
    descentMinutes = ceilMetres(d1 / profile_.descentSpeed);
    move(d1, profile_.descentSpeed, "descent", profile_.sacRate, "descent", 0);
  }
  const double ppo2 = ppO2AtDepth(gas_.o2, d1);
  result.maxPpo2 = std::max(result.maxPpo2, ppo2);
  result.maxBottomPpo2 = std::max(result.maxBottomPpo2, ppo2);
  result.maxGasDensity = std::max(result.maxGasDensity, gasDensity(gas_, d1));
  return descentMinutes;
}

// A later level may name the gas to breathe from it on.
void OpenCircuit::enterLevel(const DiveLevel& level) {
  if (level.gasId.empty()) return;
  const GasMix* named = tankGas(input_.tanks, level.gasId);
  if (named == nullptr || named->id == gas_.id) return;
  recordSwitch(*named);
  if (profile_.gasSwitchDuration > 0) stay(profile_.gasSwitchDuration, "gas_switch", profile_.sacRate, gas_);
  gas_ = *named;
}

void OpenCircuit::holdLevel(double minutes, const DiveLevel& level) {
  if (!(minutes > 0)) return;
  DivePlanResult& result = run_.result;
  const double d = level.depth;
  const double start = run_.runtime;
  // The level's first sample shows the tissues on arrival, not after the level.
  const TissueState arrival = run_.state;
  stay(minutes, "bottom", profile_.sacRate, gas_);
  const double ppo2 = ppO2AtDepth(gas_.o2, d);
  result.maxPpo2 = std::max(result.maxPpo2, ppo2);
  result.maxBottomPpo2 = std::max(result.maxBottomPpo2, ppo2);
  result.maxEnd = std::max(result.maxEnd, roundToInt(equivalentNarcoticDepth(d, gas_)));
  result.maxGasDensity = std::max(result.maxGasDensity, gasDensity(gas_, d));
  result.profilePoints.push_back(sample(start, d, gas_.id, "bottom", profile_.gfLow, arrival));
  result.profilePoints.push_back(sample(run_.runtime, d, gas_.id, "bottom", profile_.gfLow, run_.state));
}

void OpenCircuit::moveBetweenLevels(double to) {
  DivePlanResult& result = run_.result;
  const bool deeper = to > run_.depth;
  const double ppo2 = ppO2AtDepth(gas_.o2, std::max(run_.depth, to));
  move(to, deeper ? profile_.descentSpeed : profile_.ascentSpeed, deeper ? "descent" : "ascent", profile_.sacRate,
       deeper ? "descent" : "ascent", 0);
  result.maxPpo2 = std::max(result.maxPpo2, ppo2);
  result.maxBottomPpo2 = std::max(result.maxBottomPpo2, ppo2);
}

// With "switch at first stop" a deco gas must be breathable there.
bool OpenCircuit::checkFirstStop(double firstStop) {
  if (!profile_.switchDecoGasAtFirstStop || !(firstStop > 0)) return true;
  DivePlanResult& result = run_.result;
  if (deco_.empty()) {
    result.warnings.push_back(planMessage(MessageId::kNoDecoGasConfigured));
  } else if (bestDecoGasIn(deco_, firstStop, profile_.decoPpo2) == nullptr) {
    result.errors.push_back(
        planMessage(MessageId::kDecoGasPpo2Exceeded, {{"depth", firstStop}, {"ppo2", profile_.decoPpo2}}));
    return false;
  }
  return true;
}

// Up to the first stop (or the safety-stop depth), switching on the way at
// the MOD of the richest usable deco gas.
void OpenCircuit::approachFirstStop(double firstStop) {
  const double interval = profile_.decoStopsDistance;
  const double bottomDepth = run_.depth;
  const double target = firstStop > 0 ? firstStop : kSafetyStopDepth;
  std::optional<std::pair<double, const GasMix*>> onTheWay;
  if (profile_.switchDecoGasOnMod && !deco_.empty() && target < bottomDepth) {
    std::vector<const GasMix*> candidates = deco_;
    std::stable_sort(candidates.begin(), candidates.end(), [](const GasMix* a, const GasMix* b) { return a->o2 > b->o2; });
    for (const GasMix* candidate : candidates) {
      if (candidate->id == gas_.id) continue;
      const double m = maxOperatingDepth(candidate->o2, profile_.decoPpo2);
      if (m >= bottomDepth) {
        onTheWay.emplace(bottomDepth, candidate);
        break;
      }
      if (m >= target) {
        const double rounded = floorMetres(m / interval) * interval;
        if (rounded >= target) {
          onTheWay.emplace(rounded, candidate);
          break;
        }
      }
    }
  }
  if (onTheWay) {
    if (onTheWay->first < run_.depth) ascend(onTheWay->first, firstStop, false);
    switchGas(*onTheWay->second, firstStop);
  }
  if (target < run_.depth) ascend(target, firstStop, false);
}

// Records a switch to `to`, spends the switch time on the old gas, and
// returns the minutes spent.
double OpenCircuit::switchGas(const GasMix& to, double firstStop) {
  recordSwitch(to);
  double spent = 0;
  if (profile_.gasSwitchDuration > 0) {
    const double gf = gradientFactorAt(run_.depth, firstStop, profile_.gfLow, profile_.gfHigh);
    const TissueState before = run_.state;
    const double start = run_.runtime;
    stay(profile_.gasSwitchDuration, "gas_switch", profile_.decoSacRate, gas_);
    run_.result.profilePoints.push_back(sample(start, run_.depth, gas_.id, "gas_switch", gf, before));
    run_.result.profilePoints.push_back(sample(run_.runtime, run_.depth, to.id, "gas_switch", gf, run_.state));
    spent = profile_.gasSwitchDuration;
  }
  gas_ = to;
  return spent;
}

double OpenCircuit::switchAtStop(std::size_t k, double s, double firstStop) {
  if (deco_.empty()) return 0;
  const GasMix* best = bestDecoGasIn(deco_, s, profile_.decoPpo2);
  if (best == nullptr || best->id == gas_.id) return 0;
  if (!(profile_.switchDecoGasOnMod || (profile_.switchDecoGasAtFirstStop && k == 0))) return 0;
  return switchGas(*best, firstStop);
}

// Minutes to hold stop `s` before moving to `next`. On the gradient-factor
// line a shallow stop on a nitrogen-rich gas can be impossible to clear: at
// 6 m on air the slow compartments settle above what a low gradient factor
// tolerates at the surface, so the search would run into the cap. Such a
// stop is planned at GF high, the surfacing criterion, with a warning; `gf`
// becomes the factor used.
double OpenCircuit::stopMinutes(double s, double next, double& gf) {
  if (run_.vpmb) {
    gf = 0;  // VPM-B holds no gradient-factor line
    return run_.vpmb->stopMinutes(run_.state, s, next, gas_);
  }
  double m = stopTime(run_.state, s, next, gas_, gf, environment_);
  if (m >= kStopTimeCap && gf != profile_.gfHigh) {
    run_.result.warnings.push_back(planMessage(
        MessageId::kStopAtGfHigh,
        {{"depth", s}, {"gf", roundHalfUp(gf)}, {"gfHigh", profile_.gfHigh}, {"gas", gas_.name}}));
    gf = profile_.gfHigh;
    m = stopTime(run_.state, s, next, gas_, gf, environment_);
  }
  return m;
}

// The gas the diver will breathe at stop `s` of an ascent from here whose
// first stop is `firstStop`: the choices of switchAtStop, made ahead.
const GasMix& OpenCircuit::gasAtStop(double s, double firstStop) const {
  if (deco_.empty()) return gas_;
  const GasMix* best = nullptr;
  if (profile_.switchDecoGasOnMod) {
    best = bestDecoGasIn(deco_, s, profile_.decoPpo2);
  } else if (profile_.switchDecoGasAtFirstStop) {
    best = bestDecoGasIn(deco_, firstStop, profile_.decoPpo2);
  }
  return best != nullptr ? *best : gas_;
}

// VPM-B's first stop of the ascent from here to `target`, planned with the
// gases of gasAtStop.
double OpenCircuit::vpmbFirstStop(double target) {
  return run_.vpmb->planAscent(run_.state, run_.runtime, run_.depth, target, gas_,
                               [this](double s, double firstStop) -> const GasMix& { return gasAtStop(s, firstStop); });
}

// A held stop counts as decompression time together with the gas switch
// made on arrival. Between levels it raises the deco ppO2 at once; on the
// final ascent the segments decide (raiseAscentMaxima).
void OpenCircuit::holdStop(double s, double minutes, double gf, double switchMinutes, bool finalAscent) {
  DivePlanResult& result = run_.result;
  run_.decoTime += switchMinutes;
  const TissueState before = run_.state;
  const double arrival = run_.runtime;
  stay(minutes, "deco_stop", profile_.decoSacRate, gas_);
  result.profilePoints.push_back(sample(arrival, s, gas_.id, "deco_stop", gf, before));
  result.profilePoints.push_back(sample(run_.runtime, s, gas_.id, "deco_stop", gf, run_.state));
  result.decoStops.push_back({s, minutes, gas_.id, gas_.name, roundHalfUp(arrival), gf});
  if (!finalAscent) result.maxDecoPpo2 = std::max(result.maxDecoPpo2, ppO2AtDepth(gas_.o2, s));
  run_.decoTime += minutes;
}

// Only after an ascent that reached the safety-stop depth: a last level
// shallower than it gets none.
void OpenCircuit::safetyStop() {
  if (run_.depth != kSafetyStopDepth) return;
  stay(kSafetyStopMinutes, "safety_stop", profile_.decoSacRate, gas_);
  run_.result.profilePoints.push_back(sample(run_.runtime - kSafetyStopMinutes, kSafetyStopDepth, gas_.id,
                                             "safety_stop", profile_.gfHigh, run_.state));
  run_.result.profilePoints.push_back(
      sample(run_.runtime, kSafetyStopDepth, gas_.id, "safety_stop", profile_.gfHigh, run_.state));
}

// Oxygen maxima of the final ascent, from each segment's own gas.
void OpenCircuit::raiseAscentMaxima() {
  DivePlanResult& result = run_.result;
  for (std::size_t i = run_.ascentStart; i < run_.segments.size(); ++i) {
    const PlanSegment& segment = run_.segments[i];
    const GasMix* found = tankGas(input_.tanks, segment.gasId);
    const GasMix& breathed = found != nullptr ? *found : gas_;
    const double ppo2 = ppO2AtDepth(breathed.o2, segment.avgDepth);
    result.maxPpo2 = std::max(result.maxPpo2, ppo2);
    if (breathed.isBottomGas) {
      result.maxBottomPpo2 = std::max(result.maxBottomPpo2, ppo2);
    } else if (breathed.isDecoGas) {
      result.maxDecoPpo2 = std::max(result.maxDecoPpo2, ppo2);
    }
  }
}

// The ppO2 of each segment at its deepest point and of each sample, from the
// tank gas it names (sea-level scale, as every oxygen figure of a plan).
void OpenCircuit::setPpo2() {
  DivePlanResult& result = run_.result;
  for (PlanSegment& segment : result.segments) {
    const GasMix* gas = tankGas(input_.tanks, segment.gasId);
    segment.ppo2 = gas != nullptr ? ppO2AtDepth(gas->o2, std::max(segment.startDepth, segment.endDepth)) : 0;
  }
  for (ProfilePoint& point : result.profilePoints) {
    const GasMix* gas = tankGas(input_.tanks, point.gasId);
    point.ppo2 = gas != nullptr ? ppO2AtDepth(gas->o2, point.depth) : 0;
  }
  // A gas that is both bottom and deco gas counts as bottom gas, as above.
  detail::setPeakPpo2(result, [this](const PlanSegment& segment) {
    const GasMix* gas = tankGas(input_.tanks, segment.gasId);
    if (gas == nullptr) return detail::Breathing::kOther;
    if (gas->isBottomGas) return detail::Breathing::kBottom;
    return gas->isDecoGas ? detail::Breathing::kDeco : detail::Breathing::kOther;
  });
}

// CNS on the rounded value; any ppO2 above 1.6 bar makes the plan invalid.
void OpenCircuit::checkOxygen() {
  DivePlanResult& result = run_.result;
  if (result.cnsOxygenPercent > 100) {
    result.errors.push_back(planMessage(MessageId::kCnsExceeded, {{"cns", result.cnsOxygenPercent}}));
  } else if (result.cnsOxygenPercent > 80) {
    result.warnings.push_back(planMessage(MessageId::kCnsHigh, {{"cns", result.cnsOxygenPercent}}));
  }
  if (result.maxPpo2 > 1.6) {
    result.errors.push_back(planMessage(MessageId::kPpo2Exceeded, {{"ppo2", result.maxPpo2}}));
  }
}

DivePlanResult OpenCircuit::finish() {
  DivePlanResult& result = run_.result;
  raiseAscentMaxima();
  std::vector<PlanWarning> hypoxic = detail::hypoxicGasWarnings(run_.segments, input_.tanks);
  detail::summarize(run_);
  setPpo2();

  TankSummary tanks = summarizeTanks(input_.tanks, charged_);
  result.tankConsumption = std::move(tanks.lines);
  result.totalGasUsed = tanks.totalGasUsed;
  for (auto& error : tanks.errors) result.errors.push_back(std::move(error));
  checkOxygen();
  for (auto& warning : hypoxic) result.warnings.push_back(std::move(warning));
  result.emergencyAnalysis = analyzeEmergency(result, input_.tanks, profile_);
  result.isValid = result.errors.empty();
  return std::move(result);
}

DivePlanResult OpenCircuit::abandon() {
  run_.result.segments = detail::mergedAscents(std::move(run_.segments));
  run_.result.isValid = false;
  return std::move(run_.result);
}

}  // namespace

namespace detail {

DivePlanResult planKeepingSamples(const DivePlanInput& input, std::vector<TissueState>* sampledStates) {
  if (input.circuitType == "closed" && input.ccrConfig) return planLoopKeepingSamples(input, sampledStates);
  if (auto renamed = withDistinctGasIds(input)) return planKeepingSamples(*renamed, sampledStates);

  const std::vector<DiveLevel> levels = orderedLevels(input);
  OpenCircuit plan(input);
  plan.run().sampledStates = sampledStates;
  DivePlanResult& result = plan.run().result;
  detail::levelTotals(levels, result);
  result.errors = detail::validatePlanInput(input, levels);
  if (!result.errors.empty()) {
    result.isValid = false;
    return std::move(result);
  }
  if (!planSchedule(plan, levels)) return plan.abandon();
  return plan.finish();
}

}  // namespace detail

DivePlanResult calculateDivePlan(const DivePlanInput& input) { return detail::planKeepingSamples(input, nullptr); }

}  // namespace halvora
