// The rebreather schedule: descent, levels, final ascent with stops, all on the
// loop's equivalent gas; then oxygen exposure and the two supply lines.
//
// Glossary: sp setpoint (bar); D maximum depth (m); D1 first level depth (m);
// td descent minutes; F first stop (m); L lowest stop (m); S a stop (m); N the
// target after a stop (m); gf gradient factor (%); m stop minutes; p minutes of
// the previous held stop; eq equivalent gas.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "halvora/exposure.hpp"
#include "halvora/format.hpp"
#include "loop_kernel.hpp"
#include "plan_checks.hpp"
#include "halvora/physics.hpp"
#include "halvora/rebreather.hpp"
#include "halvora/rounding.hpp"
#include "halvora/schedule.hpp"
#include "halvora/tissues.hpp"
#include "halvora/messages.hpp"
#include "schedule_outline.hpp"

namespace halvora {
namespace {

// Inputs of one plan that every step reads.
struct LoopSettings {
  DiverProfile profile;
  Environment environment;
  SetpointConfig setpoints;  // effective: switchDepth resolved
  GasMix diluent;
  double metabolicRate = 0;  // L/min of oxygen
  PressureScale scale;       // tissue scale of the environment
  // Setpoints written with one decimal, made once per plan.
  std::string lowText;
  std::string highText;
};

// The loop: the diver breathes the equivalent gas of the high setpoint (the
// low one above the switch depth on the way down) made from the diluent;
// oxygen is used at the metabolic rate and diluent fills the loop on the way
// down. There are no gas switches.
class Loop {
 public:
  // The diver moves to each stop (sampled) and holds every final stop for at
  // least a minute; a lone final stop stays on the gradient-factor line.
  static constexpr bool kSingleFinalStopAtGfHigh = false;
  static constexpr bool kHoldsClearFinalStops = true;

  Loop(const LoopSettings& settings, const DivePlanInput& input) : loop_(settings) {
    run_.segments.reserve(64);
    run_.result.profilePoints.reserve(256);
    run_.state = detail::startingTissues(input);
    detail::startModel(run_, input, loop_.profile, loop_.scale);
  }

  detail::ScheduleRun& run() { return run_; }
  const DiverProfile& profile() const { return loop_.profile; }
  const Environment& environment() const { return loop_.environment; }
  // Never shallower than one stop interval.
  double lowestStop() const { return std::max(loop_.profile.lastStopDepth, loop_.profile.decoStopsDistance); }
  double oxygen() const { return oxygen_; }
  double diluent() const { return diluent_; }

  double descend(const DiveLevel& first);
  void enterLevel(const DiveLevel&) {}  // a level's gas does not apply to the loop
  // A level's time, also when it is 0 (a first level the descent used up).
  void holdLevel(double minutes, const DiveLevel&) { stay(minutes, "bottom", loop_.profile.gfHigh); }
  void moveBetweenLevels(double to) {
    move(to, to > run_.depth ? loop_.profile.descentSpeed : loop_.profile.ascentSpeed, 0);
  }
  void ascend(double to, double anchor, bool afterStops) {
    move(to, afterStops ? loop_.profile.ascentSpeedBetweenDecoStops : loop_.profile.ascentSpeed, anchor);
  }
  bool checkFirstStop(double) { return true; }
  void approachFirstStop(double firstStop) {
    if (firstStop < run_.depth) ascend(firstStop, firstStop, false);
  }
  void reachStop(double s, double anchor) {
    if (run_.depth > s) ascend(s, anchor, true);
  }
  void leaveStop(double, double) {}  // the move to the next stop belongs to it
  double switchAtStop(std::size_t, double, double) { return 0; }
  double stopMinutes(double s, double next, double& gf) {
    if (run_.vpmb) {
      gf = 0;  // VPM-B holds no gradient-factor line
      return run_.vpmb->stopMinutes(run_.state, s, next, equivalentGasMix(s, high(), loop_.diluent, loop_.environment));
    }
    return ccrStopTime(run_.state, s, next, high(), loop_.diluent, gf, loop_.environment);
  }
  double vpmbFirstStop(double target);
  void holdStop(double, double minutes, double gf, double, bool) { stay(minutes, "deco_stop", gf); }
  void safetyStop() {}  // a rebreather ascent without stops goes straight up
  void surfaced() {}

 private:
  double high() const { return loop_.setpoints.highSetpoint; }
  std::string setpointText(double sp) const;
  double eqO2(double depth, double sp) const {
    return equivalentGas(depth, sp, loop_.diluent, loop_.environment).o2;
  }
  void expose(double ppo2, double minutes) {
    run_.cns += cnsRatePerMinute(ppo2) * minutes;
    run_.otu += otuDose(ppo2, minutes);
  }
  PlanSegment segment(std::string type, double start, double end, double fromDepth, double toDepth,
                      double avgDepth, double litres, double sp, double eqDepth, std::string gasName) const;
  ProfilePoint sample(const TissueState& state, double time, double depth, const std::string& phase, double gf,
                      double sp);
  void sampleMove(double from, double to, double startTime, double minutes, TissueState work,
                  const std::string& phase, double anchor, double fixedSp);
  void move(double to, double speed, double anchor);
  void stay(double minutes, const std::string& type, double gf);

  const LoopSettings& loop_;
  detail::ScheduleRun run_;
  double oxygen_ = 0;   // L
  double diluent_ = 0;  // L
  GasMix stopGas_;      // the equivalent gas VPM-B last asked for
};

// VPM-B's first stop of the ascent from here to `target`. The loop holds the
// high setpoint, so each stop breathes its own equivalent gas; the moves of
// the model's trial ascents breathe the equivalent gas of where they start,
// which holds more inert gas than the loop gives shallower up (the trials err
// towards deeper and longer stops, never shallower).
double Loop::vpmbFirstStop(double target) {
  const GasMix here = equivalentGasMix(run_.depth, high(), loop_.diluent, loop_.environment);
  return run_.vpmb->planAscent(run_.state, run_.runtime, run_.depth, target, here,
                               [this](double s, double) -> const GasMix& {
                                 stopGas_ = equivalentGasMix(s, high(), loop_.diluent, loop_.environment);
                                 return stopGas_;
                               });
}

std::string Loop::setpointText(double sp) const {
  if (sp == loop_.setpoints.highSetpoint) return loop_.highText;
  if (sp == loop_.setpoints.lowSetpoint) return loop_.lowText;
  return formatFixed(sp, 1);
}

PlanSegment Loop::segment(std::string type, double start, double end, double fromDepth, double toDepth,
                          double avgDepth, double litres, double sp, double eqDepth, std::string gasName) const {
  PlanSegment s;
  s.startTime = start;
  s.endTime = end;
  s.startDepth = fromDepth;
  s.endDepth = toDepth;
  s.gasId = std::string(kCcrGasId);
  s.gasName = std::move(gasName);
  s.type = std::move(type);
  s.gasConsumed = litres;
  s.avgDepth = avgDepth;
  s.setpoint = sp;
  s.equivalentO2 = eqO2(eqDepth, sp);
  s.ppo2 = loopPpo2(std::max(fromDepth, toDepth), sp, loop_.diluent, loop_.environment);
  return s;
}

ProfilePoint Loop::sample(const TissueState& state, double time, double depth, const std::string& phase, double gf,
                          double sp) {
  ProfilePoint p;
  p.time = time;
  p.depth = depth;
  p.gasId = "ccr-sp-" + setpointText(sp);
  p.phase = phase;
  p.ceilingDepth = run_.vpmb ? run_.vpmb->ceiling(state, time) : tissueCeiling(state, gf, loop_.environment);
  p.gfAtDepth = gf;
  p.tissueLoadings = totalLoadings(state);
  run_.keepSample(state);
  p.setpoint = sp;
  p.equivalentO2 = eqO2(depth, sp);
  p.ppo2 = loopPpo2(depth, sp, loop_.diluent, loop_.environment);
  return p;
}

// Samples of a move from `from` to `to` lasting `minutes` from `startTime`,
// replayed on a working copy of `start`. `fixedSp` < 0 marks the first descent,
// whose samples take the setpoint activeSetpoint chooses.
void Loop::sampleMove(double from, double to, double startTime, double minutes, TissueState work,
                      const std::string& phase, double anchor, double fixedSp) {
  const double distance = std::fabs(to - from);
  const int n = std::max(2, ceilToInt(distance / 3));
  const double speed = distance > 0 ? distance / minutes : 1;
  const auto spAt = [&](double depth) {
    return fixedSp >= 0 ? fixedSp : activeSetpoint(depth, loop_.setpoints, true);
  };
  const DiverProfile& profile = loop_.profile;
  for (int j = 0; j <= n; ++j) {
    const double depth = from + (to - from) * j / n;
    const double gf = phase == "descent" || anchor <= 0 ? profile.gfLow
                                                         : gradientFactorAt(depth, anchor, profile.gfLow, profile.gfHigh);
    run_.result.profilePoints.push_back(sample(work, startTime + minutes * j / n, depth, phase, gf, spAt(depth)));
    if (j == n) break;
    const double next = from + (to - from) * (j + 1) / n;
    const double mid = (depth + next) / 2;
    const GasMix gas = equivalentGasMix(mid, spAt(mid), loop_.diluent, loop_.environment);
    if (std::fabs(next - depth) < 0.01) {
      detail::stayInPlace(work, next, minutes / n, gas, loop_.scale, run_.decay);
    } else {
      detail::moveInPlace(work, depth, next, speed, gas, loop_.scale, run_.decay);
    }
  }
}

// A move at the high setpoint (moves between levels and every ascent). The
// segment's equivalent O2 is read at the target, or halfway up on the way to
// the surface.
void Loop::move(double to, double speed, double anchor) {
  const double from = run_.depth;
  if (from == to) return;
  const bool deeper = to > from;
  const double minutes = std::ceil(std::fabs(to - from) / speed);
  const double sp = high();
  const TissueState start = run_.state;
  detail::loopDepthChange(run_.state, from, to, speed, loop_.setpoints, loop_.diluent, loop_.environment,
                          loop_.scale, deeper, run_.decay);
  if (deeper && run_.vpmb) {
    run_.vpmb->moved(start, run_.state, from, to, speed,
                     equivalentGasMix((from + to) / 2, sp, loop_.diluent, loop_.environment));
  }
  const double mid = (from + to) / 2;
  expose(loopPpo2(mid, sp, loop_.diluent, loop_.environment), minutes);
  const double oxygen = loop_.metabolicRate * minutes;
  oxygen_ += oxygen;
  if (deeper) diluent_ += loopFillDiluent(from, to, kLoopVolume, loop_.environment);
  const std::string type = deeper ? "descent" : "ascent";
  const double eqDepth = to == 0 ? from / 2 : to;
  run_.segments.push_back(segment(type, run_.runtime, run_.runtime + minutes, from, to, mid, oxygen, sp, eqDepth,
                                  "SP " + setpointText(sp)));
  sampleMove(from, to, run_.runtime, minutes, start, type, anchor, sp);
  run_.runtime += minutes;
  run_.depth = to;
}

// `minutes` at the current depth on the high setpoint: a level ("bottom") or a
// held stop ("deco_stop", which also counts as decompression time).
void Loop::stay(double minutes, const std::string& type, double gf) {
  DivePlanResult& result = run_.result;
  const double d = run_.depth;
  const double sp = high();
  const TissueState before = run_.state;
  detail::stayInPlace(run_.state, d, minutes, equivalentGasMix(d, sp, loop_.diluent, loop_.environment),
                      loop_.scale, run_.decay);
  const double ppo2 = loopPpo2(d, sp, loop_.diluent, loop_.environment);
  expose(ppo2, minutes);
  result.maxPpo2 = std::max(result.maxPpo2, ppo2);
  const double oxygen = loop_.metabolicRate * minutes;
  oxygen_ += oxygen;
  const bool stop = type == "deco_stop";
  if (stop) {
    result.maxDecoPpo2 = std::max(result.maxDecoPpo2, ppo2);
    run_.decoTime += minutes;
    DecoStop held;
    held.depth = d;
    held.duration = minutes;
    held.gasId = std::string(kCcrGasId);
    held.gasName = "SP " + setpointText(sp) + " (" + std::to_string(roundToInt(eqO2(d, sp))) + "% eq.)";
    held.runTime = run_.runtime + minutes;
    held.gf = gf;
    result.decoStops.push_back(held);
  } else {
    result.maxBottomPpo2 = std::max(result.maxBottomPpo2, ppo2);
  }
  run_.segments.push_back(segment(type, run_.runtime, run_.runtime + minutes, d, d, d, oxygen, sp, d,
                                  "SP " + setpointText(sp)));
  result.profilePoints.push_back(sample(before, run_.runtime, d, type, gf, sp));
  if (minutes > 0) result.profilePoints.push_back(sample(run_.state, run_.runtime + minutes, d, type, gf, sp));
  run_.runtime += minutes;
}

// Descent from the surface to D1 on the low setpoint above the switch depth.
double Loop::descend(const DiveLevel& first) {
  const double d1 = first.depth;
  const DiverProfile& profile = loop_.profile;
  const double td = std::ceil(d1 / profile.descentSpeed);
  const SetpointConfig& sps = loop_.setpoints;
  const TissueState start = run_.state;
  detail::loopDepthChange(run_.state, 0, d1, profile.descentSpeed, sps, loop_.diluent, loop_.environment,
                          loop_.scale, true, run_.decay);
  if (run_.vpmb) {
    run_.vpmb->moved(start, run_.state, 0, d1, profile.descentSpeed,
                     equivalentGasMix(d1 / 2, activeSetpoint(d1 / 2, sps, true), loop_.diluent, loop_.environment));
  }
  const double fill = loopFillDiluent(0, d1, kLoopVolume, loop_.environment);
  const double oxygen = loop_.metabolicRate * td;
  diluent_ += fill;
  oxygen_ += oxygen;
  expose(loopPpo2(d1 / 2, activeSetpoint(d1 / 2, sps, true), loop_.diluent, loop_.environment), td);
  const double ppo2 = loopPpo2(d1, high(), loop_.diluent, loop_.environment);
  run_.result.maxBottomPpo2 = ppo2;
  run_.result.maxPpo2 = ppo2;
  const std::string name = "SP " + formatNumber(sps.lowSetpoint) + "\u2192 " + formatNumber(sps.highSetpoint);
  run_.segments.push_back(
      segment("descent", 0, td, 0, d1, d1 / 2, fill + oxygen, activeSetpoint(d1, sps, true), d1, name));
  sampleMove(0, d1, 0, td, start, "descent", 0, -1);
  run_.runtime = td;
  run_.depth = d1;
  return td;
}

// One supply line: capacity C, reserve R, litres used U.
TankConsumption supplyLine(const Tank& tank, const std::string& tankName, const std::string& gasName, double used) {
  const double capacity = tank.volume * tank.startPressure;
  const double reserve = tank.volume * tank.reservePressure;
  TankConsumption line;
  line.tankId = tank.id;
  line.tankName = tankName;
  line.gasName = gasName;
  line.gasUsed = roundToInt(used);
  line.gasAvailable = roundToInt(capacity);
  line.remaining = roundToInt(capacity - used);
  line.percentUsed = capacity > reserve ? roundToInt(used / (capacity - reserve) * 100) : 100;
  line.isAdequate = used <= capacity - reserve;
  line.reserveGas = roundToInt(reserve);
  return line;
}

// The open-circuit planner's checks of the settings, levels, tissue state and
// gases (the diluent and oxygen tanks stand in for the tanks); its checks of
// the tank list itself do not apply to a rebreather.
std::vector<PlanWarning> settingsErrors(const DivePlanInput& input, const CcrConfig& config,
                                        const std::vector<DiveLevel>& plan) {
  DivePlanInput probe = input;
  probe.tanks.clear();
  if (config.diluent) {
    Tank diluent = config.diluentTank;
    diluent.gas = *config.diluent;
    probe.tanks.push_back(diluent);
  }
  probe.tanks.push_back(config.o2Tank);
  std::vector<PlanWarning> kept;
  for (PlanWarning& error : detail::validatePlanInput(probe, plan)) {
    if (error.code == codes::kInvalidSetting || error.code == codes::kInvalidLevel || error.code == codes::kInvalidTank ||
        error.code == codes::kInvalidTissueState) {
      kept.push_back(std::move(error));
    }
  }
  if (!std::isfinite(config.metabolicRate) || config.metabolicRate < 0) {
    kept.push_back(planMessage(MessageId::kSettingNegative, {{"label", settingLabel("metabolicRate")},
                                                             {"field", "metabolicRate"},
                                                             {"value", config.metabolicRate}}));
  }
  return kept;
}

// The rebreather's own checks, in this order, then those it shares with open
// circuit. Fills the result's depth and time totals.
DivePlanResult validateLoop(const DivePlanInput& input, const CcrConfig& config, const std::vector<DiveLevel>& levels) {
  DivePlanResult result;
  result.circuitType = "closed";
  detail::levelTotals(levels, result);
  const double maxDepth = result.maxDepth;
  const double bottomTime = result.totalBottomTime;
  const SetpointConfig& sp = config.setpoint;
  if (!config.diluent) result.errors.push_back(planMessage(MessageId::kNoDiluent));
  if (!(sp.highSetpoint <= 1.6)) {
    result.errors.push_back(planMessage(MessageId::kSetpointTooHigh, {{"setpoint", sp.highSetpoint}}));
  }
  if (!(sp.lowSetpoint >= 0.4)) {
    result.errors.push_back(planMessage(MessageId::kSetpointTooLow, {{"setpoint", sp.lowSetpoint}}));
  }
  if (config.diluent && config.diluent->o2 < 16) {
    result.warnings.push_back(planMessage(MessageId::kDiluentHypoxicAtSurface, {{"o2", config.diluent->o2}}));
  }
  if (!(maxDepth > 0) || !std::isfinite(maxDepth)) {
    result.errors.push_back(planMessage(MessageId::kLoopDepthNotPositive));
  }
  if (!(bottomTime > 0) || !std::isfinite(bottomTime)) {
    result.errors.push_back(planMessage(MessageId::kBottomTimeNotPositive));
  }
  // A diluent richer than the setpoint drives the loop above it at depth (air
  // gives 1.89 bar at 80 m); the setpoint checks alone do not see that.
  if (config.diluent && maxDepth > 0 && std::isfinite(maxDepth)) {
    const double deepest = loopPpo2(maxDepth, sp.highSetpoint, *config.diluent, input.environment);
    if (deepest > kCcrMaxPpo2 && deepest > sp.highSetpoint) {
      result.warnings.push_back(planMessage(MessageId::kLoopPpo2TooHigh,
                                            {{"ppo2", deepest}, {"depth", maxDepth}, {"gas", config.diluent->name}}));
    }
  }
  if (std::isfinite(maxDepth) && maxDepth > detail::kMaxPlanDepth) {
    result.errors.push_back(planMessage(MessageId::kMaxDepthTooDeep, {{"limit", detail::kMaxPlanDepth}}));
  }
  for (PlanWarning& error : settingsErrors(input, config, levels)) result.errors.push_back(std::move(error));
  return result;
}

LoopSettings loopSettings(const DivePlanInput& input, const CcrConfig& config, double maxDepth) {
  LoopSettings loop;
  loop.profile = input.diverProfile;
  loop.environment = input.environment;
  loop.setpoints = effectiveSetpoints(config.setpoint, maxDepth);
  loop.diluent = *config.diluent;
  loop.metabolicRate = config.metabolicRate;
  loop.scale = pressureScale(input.environment);
  loop.lowText = formatFixed(loop.setpoints.lowSetpoint, 1);
  loop.highText = formatFixed(loop.setpoints.highSetpoint, 1);
  return loop;
}

// Narcotic depth and density of the loop's equivalent gas at the maximum
// depth (high setpoint); the rebreather's metrics.
void loopMetrics(const LoopSettings& loop, DivePlanResult& result) {
  const double maxDepth = result.maxDepth;
  const EquivalentGas atMax = equivalentGas(maxDepth, loop.setpoints.highSetpoint, loop.diluent, loop.environment);
  GasMix eqMax;
  eqMax.o2 = atMax.o2;
  eqMax.he = atMax.he;
  eqMax.n2 = atMax.n2;
  result.maxEnd = roundToInt(equivalentNarcoticDepth(maxDepth, eqMax));
  result.maxGasDensity = gasDensity(eqMax, maxDepth);
  CcrMetrics metrics;
  metrics.equivalentO2AtMaxDepth = atMax.o2;
  metrics.diluentName = loop.diluent.name;
  metrics.lowSetpoint = loop.setpoints.lowSetpoint;
  metrics.highSetpoint = loop.setpoints.highSetpoint;
  result.ccrMetrics = metrics;
}

// The oxygen and diluent lines and their warnings (a shortage leaves the plan
// valid).
void supplyLines(const CcrConfig& config, const LoopSettings& loop, double oxygen, double diluent,
                 DivePlanResult& result) {
  const TankConsumption oxygenLine = supplyLine(config.o2Tank, "O\u2082 Supply", "Oxygen", oxygen);
  const TankConsumption diluentLine = supplyLine(config.diluentTank, "Diluent", loop.diluent.name, diluent);
  result.tankConsumption = {oxygenLine, diluentLine};
  result.totalGasUsed = roundToInt(oxygen + diluent);
  const auto usable = [](const Tank& tank) { return tank.volume * (tank.startPressure - tank.reservePressure); };
  if (!oxygenLine.isAdequate) {
    result.warnings.push_back(
        planMessage(MessageId::kO2SupplyInsufficient,
                    {{"needed", roundHalfUp(oxygen)}, {"usable", roundHalfUp(usable(config.o2Tank))}}));
  }
  if (!diluentLine.isAdequate) {
    result.warnings.push_back(
        planMessage(MessageId::kDiluentInsufficient,
                    {{"needed", roundHalfUp(diluent)}, {"usable", roundHalfUp(usable(config.diluentTank))}}));
  }
}

// CNS on the unrounded value, with the rebreather's codes and texts.
void checkCns(double cns, DivePlanResult& result) {
  if (cns > 100) {
    result.errors.push_back(planMessage(MessageId::kLoopCnsExceeded, {{"cns", roundHalfUp(cns)}}));
  } else if (cns > 80) {
    // The unrounded figure, as the rebreather has always written it.
    result.warnings.push_back(planMessage(MessageId::kLoopCnsWarning, {{"cns", cns}}));
  }
}

// Plans a validated rebreather dive; `checked` carries the validation's
// totals and warnings.
DivePlanResult planOnLoop(const DivePlanInput& input, const CcrConfig& config, const std::vector<DiveLevel>& levels,
                          DivePlanResult checked, std::vector<TissueState>* sampledStates) {
  const LoopSettings settings = loopSettings(input, config, checked.maxDepth);
  Loop loop(settings, input);
  detail::ScheduleRun& run = loop.run();
  run.sampledStates = sampledStates;
  run.result = std::move(checked);
  loopMetrics(settings, run.result);
  detail::planSchedule(loop, levels);
  detail::summarize(run);
  // On the loop, the stops count as decompression, as for maxDecoPpo2.
  detail::setPeakPpo2(run.result, [](const PlanSegment& segment) {
    return segment.type == "deco_stop" ? detail::Breathing::kDeco : detail::Breathing::kBottom;
  });
  supplyLines(config, settings, loop.oxygen(), loop.diluent(), run.result);
  checkCns(run.cns, run.result);
  run.result.isValid = run.result.errors.empty();
  return std::move(run.result);
}

}  // namespace

DivePlanResult detail::planLoopKeepingSamples(const DivePlanInput& input, std::vector<TissueState>* sampledStates) {
  const CcrConfig config = input.ccrConfig.value_or(CcrConfig{});
  const std::vector<DiveLevel> levels = detail::orderedLevels(input);
  DivePlanResult checked = validateLoop(input, config, levels);
  if (!checked.errors.empty()) return checked;
  return planOnLoop(input, config, levels, std::move(checked), sampledStates);
}

DivePlanResult calculateCCRDivePlan(const DivePlanInput& input) {
  return detail::planLoopKeepingSamples(input, nullptr);
}

}  // namespace halvora
