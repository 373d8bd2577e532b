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
#include "halvora/internal/loop_kernel.hpp"
#include "halvora/internal/plan_checks.hpp"
#include "halvora/physics.hpp"
#include "halvora/rebreather.hpp"
#include "halvora/rounding.hpp"
#include "halvora/schedule.hpp"
#include "halvora/tissues.hpp"

namespace halvora {
namespace {

// Inputs of one plan that every step reads.
struct Loop {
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

// The running plan.
struct Run {
  TissueState state;
  double runtime = 0;   // min
  double depth = 0;     // m
  double oxygen = 0;    // L
  double diluent = 0;   // L
  double cns = 0;       // %
  double otu = 0;
  double decoTime = 0;  // min of held stops
  double maxPpo2 = 0;
  double maxBottomPpo2 = 0;
  double maxDecoPpo2 = 0;
  std::vector<PlanSegment> segments;
  std::vector<DecoStop> stops;
  std::vector<ProfilePoint> samples;
  std::vector<PlanWarning> errors;  // raised while planning
  // Decay factors of the step lengths the plan repeats.
  detail::DecayCache decay;
};

// A stop that never clears cannot be dived, even though the schedule shows it
// at the search's cap.
void reportStopCap(Run& run, double stopDepth) {
  for (const PlanWarning& e : run.errors) {
    if (e.code == "DECO_STOP_TOO_LONG") return;
  }
  run.errors.push_back({"error", "DECO_STOP_TOO_LONG",
                        "Decompression stop at " + formatNumber(stopDepth) + "m does not clear within " +
                            formatNumber(kStopTimeCap) + " minutes",
                        "Use other gases or settings; this schedule cannot be dived."});
}

std::string setpointText(const Loop& loop, double sp) {
  if (sp == loop.setpoints.highSetpoint) return loop.highText;
  if (sp == loop.setpoints.lowSetpoint) return loop.lowText;
  return formatFixed(sp, 1);
}

std::string segmentGasName(const Loop& loop, double sp) { return "SP " + setpointText(loop, sp); }

double high(const Loop& loop) { return loop.setpoints.highSetpoint; }

double eqO2(const Loop& loop, double depth, double sp) {
  return equivalentGas(depth, sp, loop.diluent, loop.environment).o2;
}

void expose(Run& run, double ppo2, double minutes) {
  run.cns += cnsRatePerMinute(ppo2) * minutes;
  run.otu += otuDose(ppo2, minutes);
}

PlanSegment segment(const Loop& loop, std::string type, double start, double end, double fromDepth, double toDepth,
                    double avgDepth, double litres, double sp, double eqDepth, std::string gasName) {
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
  s.equivalentO2 = eqO2(loop, eqDepth, sp);
  s.ppo2 = loopPpo2(std::max(fromDepth, toDepth), sp, loop.diluent, loop.environment);
  return s;
}

ProfilePoint sample(const Loop& loop, const TissueState& state, double time, double depth, const std::string& phase,
                    double gf, double sp) {
  ProfilePoint p;
  p.time = time;
  p.depth = depth;
  p.gasId = "ccr-sp-" + setpointText(loop, sp);
  p.phase = phase;
  p.ceilingDepth = tissueCeiling(state, gf, loop.environment);
  p.gfAtDepth = gf;
  p.tissueLoadings = totalLoadings(state);
  p.setpoint = sp;
  p.equivalentO2 = eqO2(loop, depth, sp);
  p.ppo2 = loopPpo2(depth, sp, loop.diluent, loop.environment);
  return p;
}

// Samples of a move from `from` to `to` lasting `minutes` from `startTime`,
// replayed on a working copy of `start`. `fixedSp` < 0 marks the first descent,
// whose samples take the setpoint activeSetpoint chooses.
void sampleMove(const Loop& loop, Run& run, double from, double to, double startTime, double minutes,
                TissueState work, const std::string& phase, double anchor, double fixedSp) {
  const double distance = std::fabs(to - from);
  const int n = std::max(2, ceilToInt(distance / 3));
  const double speed = distance > 0 ? distance / minutes : 1;
  const auto spAt = [&](double depth) {
    return fixedSp >= 0 ? fixedSp : activeSetpoint(depth, loop.setpoints, true);
  };
  const DiverProfile& profile = loop.profile;
  for (int j = 0; j <= n; ++j) {
    const double depth = from + (to - from) * j / n;
    const double gf = phase == "descent" || anchor <= 0 ? profile.gfLow
                                                         : gradientFactorAt(depth, anchor, profile.gfLow, profile.gfHigh);
    run.samples.push_back(sample(loop, work, startTime + minutes * j / n, depth, phase, gf, spAt(depth)));
    if (j == n) break;
    const double next = from + (to - from) * (j + 1) / n;
    const double mid = (depth + next) / 2;
    const GasMix gas = equivalentGasMix(mid, spAt(mid), loop.diluent, loop.environment);
    if (std::fabs(next - depth) < 0.01) {
      detail::stayInPlace(work, next, minutes / n, gas, loop.scale, run.decay);
    } else {
      detail::moveInPlace(work, depth, next, speed, gas, loop.scale, run.decay);
    }
  }
}

// A move at the high setpoint (moves between levels and every ascent).
// `eqDepth` is where the segment's equivalent O2 is read.
void move(const Loop& loop, Run& run, double to, double speed, double anchor, double eqDepth) {
  const double from = run.depth;
  if (from == to) return;
  const bool deeper = to > from;
  const double minutes = std::ceil(std::fabs(to - from) / speed);
  const double sp = high(loop);
  const TissueState start = run.state;
  detail::loopDepthChange(run.state, from, to, speed, loop.setpoints, loop.diluent, loop.environment, loop.scale,
                          deeper, run.decay);
  const double mid = (from + to) / 2;
  expose(run, loopPpo2(mid, sp, loop.diluent, loop.environment), minutes);
  const double oxygen = loop.metabolicRate * minutes;
  run.oxygen += oxygen;
  if (deeper) run.diluent += loopFillDiluent(from, to, kLoopVolume, loop.environment);
  const std::string type = deeper ? "descent" : "ascent";
  run.segments.push_back(segment(loop, type, run.runtime, run.runtime + minutes, from, to, mid, oxygen, sp, eqDepth,
                                 segmentGasName(loop, sp)));
  sampleMove(loop, run, from, to, run.runtime, minutes, start, type, anchor, sp);
  run.runtime += minutes;
  run.depth = to;
}

// `minutes` at the current depth on the high setpoint: a level ("bottom") or a
// held stop ("deco_stop", which also counts as decompression time).
void stay(const Loop& loop, Run& run, double minutes, const std::string& type, double gf) {
  const double d = run.depth;
  const double sp = high(loop);
  const TissueState before = run.state;
  detail::stayInPlace(run.state, d, minutes, equivalentGasMix(d, sp, loop.diluent, loop.environment), loop.scale,
                      run.decay);
  const double ppo2 = loopPpo2(d, sp, loop.diluent, loop.environment);
  expose(run, ppo2, minutes);
  run.maxPpo2 = std::max(run.maxPpo2, ppo2);
  const double oxygen = loop.metabolicRate * minutes;
  run.oxygen += oxygen;
  const bool stop = type == "deco_stop";
  if (stop) {
    run.maxDecoPpo2 = std::max(run.maxDecoPpo2, ppo2);
    run.decoTime += minutes;
    DecoStop held;
    held.depth = d;
    held.duration = minutes;
    held.gasId = std::string(kCcrGasId);
    held.gasName = "SP " + setpointText(loop, sp) + " (" + std::to_string(roundToInt(eqO2(loop, d, sp))) + "% eq.)";
    held.runTime = run.runtime + minutes;
    held.gf = gf;
    run.stops.push_back(held);
  } else {
    run.maxBottomPpo2 = std::max(run.maxBottomPpo2, ppo2);
  }
  run.segments.push_back(
      segment(loop, type, run.runtime, run.runtime + minutes, d, d, d, oxygen, sp, d, segmentGasName(loop, sp)));
  run.samples.push_back(sample(loop, before, run.runtime, d, type, gf, sp));
  if (minutes > 0) run.samples.push_back(sample(loop, run.state, run.runtime + minutes, d, type, gf, sp));
  run.runtime += minutes;
}

double roundedStop(const Loop& loop, double minutes) {
  return loop.profile.roundStopsToMinutes ? std::ceil(minutes) : minutes;
}

// Descent from the surface to D1 on the low setpoint above the switch depth.
void descend(const Loop& loop, Run& run, double d1) {
  const DiverProfile& profile = loop.profile;
  const double td = std::ceil(d1 / profile.descentSpeed);
  const SetpointConfig& sps = loop.setpoints;
  const TissueState start = run.state;
  detail::loopDepthChange(run.state, 0, d1, profile.descentSpeed, sps, loop.diluent, loop.environment, loop.scale,
                          true, run.decay);
  const double fill = loopFillDiluent(0, d1, kLoopVolume, loop.environment);
  const double oxygen = loop.metabolicRate * td;
  run.diluent += fill;
  run.oxygen += oxygen;
  expose(run, loopPpo2(d1 / 2, activeSetpoint(d1 / 2, sps, true), loop.diluent, loop.environment), td);
  const double ppo2 = loopPpo2(d1, high(loop), loop.diluent, loop.environment);
  run.maxBottomPpo2 = ppo2;
  run.maxPpo2 = ppo2;
  const std::string name = "SP " + formatNumber(sps.lowSetpoint) + "\u2192 " + formatNumber(sps.highSetpoint);
  run.segments.push_back(
      segment(loop, "descent", 0, td, 0, d1, d1 / 2, fill + oxygen, activeSetpoint(d1, sps, true), d1, name));
  sampleMove(loop, run, 0, d1, 0, td, start, "descent", 0, -1);
  run.runtime = td;
  run.depth = d1;
}

// Lowest stop of the rebreather: never shallower than one stop interval.
double lowestStop(const DiverProfile& profile) {
  return std::max(profile.lastStopDepth, profile.decoStopsDistance);
}

// A move to a shallower level whose depth `w` lies above the ceiling at GF low:
// stops on the way, as the open-circuit planner does between levels.
void decompressBetweenLevels(const Loop& loop, Run& run, double w) {
  const DiverProfile& profile = loop.profile;
  const double interval = profile.decoStopsDistance;
  const double f = firstStopDepth(run.state, profile.gfLow, interval, loop.environment);
  const double lowest = std::max(roundToStep(w, interval), lowestStop(profile));
  // Stops never lie below the diver, and a needed stop is never dropped.
  const std::vector<double> stops = detail::plannedStops(f, run.depth, lowest, interval);
  const double anchor = stops.front();
  if (anchor < run.depth) move(loop, run, anchor, profile.ascentSpeed, anchor, anchor);
  for (std::size_t k = 0; k < stops.size(); ++k) {
    const double s = stops[k];
    const double target = k + 1 < stops.size() ? stops[k + 1] : w;
    if (run.depth > s) move(loop, run, s, profile.ascentSpeedBetweenDecoStops, anchor, s);
    const double gf = gradientFactorAt(s, anchor, profile.gfLow, profile.gfHigh);
    const double m = ccrStopTime(run.state, s, target, high(loop), loop.diluent, gf, loop.environment);
    if (m >= kStopTimeCap) reportStopCap(run, s);
    if (m > 0) stay(loop, run, std::max(roundedStop(loop, m), 1.0), "deco_stop", gf);
  }
  if (run.depth > w) move(loop, run, w, profile.ascentSpeedBetweenDecoStops, anchor, w);
}

void levels(const Loop& loop, Run& run, const std::vector<DiveLevel>& plan, double td) {
  const DiverProfile& profile = loop.profile;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const double d = plan[i].depth;
    if (i > 0 && d != run.depth) {
      if (d > run.depth) {
        move(loop, run, d, profile.descentSpeed, 0, d);
      } else if (d >= tissueCeiling(run.state, profile.gfLow, loop.environment)) {
        move(loop, run, d, profile.ascentSpeed, 0, d);
      } else {
        decompressBetweenLevels(loop, run, d);
      }
    }
    double minutes = plan[i].duration;
    if (i == 0 && profile.descentIncludedInBottomTime) minutes = std::max(0.0, minutes - td);
    stay(loop, run, minutes, "bottom", profile.gfHigh);
  }
}

void finalAscent(const Loop& loop, Run& run) {
  const DiverProfile& profile = loop.profile;
  const double interval = profile.decoStopsDistance;
  const double f = canSurface(run.state, profile.gfHigh, loop.environment)
                       ? 0
                       : firstStopDepth(run.state, profile.gfLow, interval, loop.environment);
  if (f <= 0) {
    move(loop, run, 0, profile.ascentSpeed, 0, run.depth / 2);
    return;
  }
  const double lowest = lowestStop(profile);
  const std::vector<double> stops = detail::plannedStops(f, run.depth, lowest, interval);
  const double anchor = stops.front();
  if (anchor < run.depth) move(loop, run, anchor, profile.ascentSpeed, anchor, anchor);
  double previous = 0;
  for (std::size_t k = 0; k < stops.size(); ++k) {
    const double s = stops[k];
    const double target = k + 1 < stops.size() ? stops[k + 1] : 0;
    if (run.depth > s) move(loop, run, s, profile.ascentSpeedBetweenDecoStops, anchor, s);
    const double gf = gradientFactorAt(s, anchor, profile.gfLow, profile.gfHigh);
    const double needed = ccrStopTime(run.state, s, target, high(loop), loop.diluent, gf, loop.environment);
    if (needed >= kStopTimeCap) reportStopCap(run, s);
    double m = std::max(roundedStop(loop, needed), 1.0);
    m = std::max(m, previous);
    stay(loop, run, m, "deco_stop", gf);
    previous = m;
  }
  if (run.depth > 0) move(loop, run, 0, profile.ascentSpeedBetweenDecoStops, anchor, run.depth / 2);
}

// An ascent absorbs each directly following ascent with the same gas name.
std::vector<PlanSegment> mergeLoopAscents(const std::vector<PlanSegment>& segments) {
  std::vector<PlanSegment> merged;
  for (const PlanSegment& s : segments) {
    if (!merged.empty() && s.type == "ascent" && merged.back().type == "ascent" &&
        merged.back().gasName == s.gasName) {
      PlanSegment& a = merged.back();
      const double d1 = a.endTime - a.startTime;
      const double d2 = s.endTime - s.startTime;
      a.avgDepth = d1 + d2 > 0 ? (a.avgDepth * d1 + s.avgDepth * d2) / (d1 + d2) : (a.avgDepth + s.avgDepth) / 2;
      a.endTime = s.endTime;
      a.endDepth = s.endDepth;
      a.gasConsumed += s.gasConsumed;
      a.ppo2 = std::max(a.ppo2, s.ppo2);
      continue;
    }
    merged.push_back(s);
  }
  return merged;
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

PlanWarning message(const char* type, std::string code, std::string text) {
  return PlanWarning{type, std::move(code), std::move(text), {}};
}

std::vector<DiveLevel> plannedLevels(const DivePlanInput& input) {
  if (input.levels.empty()) return {DiveLevel{"single-level", input.maxDepth, input.bottomTime, 0, {}}};
  std::vector<DiveLevel> sorted = input.levels;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const DiveLevel& a, const DiveLevel& b) { return a.order < b.order; });
  return sorted;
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
    if (error.code == "INVALID_SETTING" || error.code == "INVALID_LEVEL" || error.code == "INVALID_TANK" ||
        error.code == "INVALID_TISSUE_STATE") {
      kept.push_back(std::move(error));
    }
  }
  if (!std::isfinite(config.metabolicRate) || config.metabolicRate < 0) {
    kept.push_back({"error", "INVALID_SETTING", "Metabolic rate must not be negative",
                    "metabolicRate = " + formatNumber(config.metabolicRate)});
  }
  return kept;
}

}  // namespace

DivePlanResult calculateCCRDivePlan(const DivePlanInput& input) {
  const CcrConfig config = input.ccrConfig.value_or(CcrConfig{});
  const DiverProfile& profile = input.diverProfile;
  const std::vector<DiveLevel> plan = plannedLevels(input);
  double maxDepth = 0;
  double bottomTime = 0;
  for (const DiveLevel& level : plan) {
    maxDepth = std::max(maxDepth, level.depth);
    bottomTime += level.duration;
  }

  DivePlanResult result;
  result.circuitType = "closed";
  result.maxDepth = maxDepth;
  result.totalBottomTime = bottomTime;

  // Validation, in this order.
  const SetpointConfig& sp = config.setpoint;
  if (!config.diluent) result.errors.push_back(message("error", "NO_DILUENT", "No diluent gas defined"));
  if (!(sp.highSetpoint <= 1.6)) {
    result.errors.push_back(message("error", "ccr_setpoint_too_high",
                                    "High setpoint " + formatNumber(sp.highSetpoint) +
                                        " exceeds maximum safe PPO2 of 1.6"));
  }
  if (!(sp.lowSetpoint >= 0.4)) {
    result.errors.push_back(message("error", "ccr_setpoint_too_low",
                                    "Low setpoint " + formatNumber(sp.lowSetpoint) +
                                        " is below safe hypoxia threshold of 0.4"));
  }
  if (config.diluent && config.diluent->o2 < 16) {
    result.warnings.push_back(message("warning", "ccr_diluent_hypoxic_at_surface",
                                      "Diluent O2 (" + formatNumber(config.diluent->o2) +
                                          "%) is hypoxic at surface \u2014 ensure pre-breathe on O2"));
  }
  if (!(maxDepth > 0) || !std::isfinite(maxDepth)) {
    result.errors.push_back(message("error", "INVALID_DEPTH", "Depth must be greater than 0"));
  }
  if (!(bottomTime > 0) || !std::isfinite(bottomTime)) {
    result.errors.push_back(message("error", "INVALID_TIME", "Bottom time must be greater than 0"));
  }
  // A diluent richer than the setpoint drives the loop above it at depth (air
  // gives 1.89 bar at 80 m); the setpoint checks alone do not see that.
  if (config.diluent && maxDepth > 0 && std::isfinite(maxDepth)) {
    const double deepest = loopPpo2(maxDepth, sp.highSetpoint, *config.diluent, input.environment);
    if (deepest > kCcrMaxPpo2 && deepest > sp.highSetpoint) {
      result.warnings.push_back(message("warning", "ccr_loop_ppo2_too_high",
                                        "Loop PPO2 of " + formatFixed(deepest, 2) + " bar at " +
                                            formatNumber(maxDepth) + "m exceeds 1.6 \u2014 diluent " +
                                            config.diluent->name + " is too rich for this depth"));
    }
  }
  if (std::isfinite(maxDepth) && maxDepth > detail::kMaxPlanDepth) {
    result.errors.push_back(message("error", "INVALID_DEPTH",
                                    "Maximum depth must not exceed " + formatNumber(detail::kMaxPlanDepth) + "m"));
  }
  for (PlanWarning& error : settingsErrors(input, config, plan)) result.errors.push_back(std::move(error));
  if (!result.errors.empty()) return result;

  Loop loop;
  loop.profile = profile;
  loop.environment = input.environment;
  loop.setpoints = effectiveSetpoints(sp, maxDepth);
  loop.diluent = *config.diluent;
  loop.metabolicRate = config.metabolicRate;
  loop.scale = pressureScale(input.environment);
  loop.lowText = formatFixed(loop.setpoints.lowSetpoint, 1);
  loop.highText = formatFixed(loop.setpoints.highSetpoint, 1);

  Run run;
  run.segments.reserve(64);
  run.samples.reserve(256);
  if (input.previousDiveTissues) {
    run.state = input.surfaceIntervalMinutes > 0
                    ? offgasAtSurface(*input.previousDiveTissues, input.surfaceIntervalMinutes, input.environment)
                    : *input.previousDiveTissues;
  } else {
    run.state = initialTissues(input.environment);
  }

  const double d1 = plan.front().depth;
  descend(loop, run, d1);
  const double td = run.runtime;
  const EquivalentGas atMax = equivalentGas(maxDepth, high(loop), loop.diluent, loop.environment);
  GasMix eqMax;
  eqMax.o2 = atMax.o2;
  eqMax.he = atMax.he;
  eqMax.n2 = atMax.n2;
  result.maxEnd = roundToInt(equivalentNarcoticDepth(maxDepth, eqMax));
  result.maxGasDensity = gasDensity(eqMax, maxDepth);

  levels(loop, run, plan, td);
  result.tissueStateAtMaxDepth = run.state;
  finalAscent(loop, run);

  result.segments = mergeLoopAscents(run.segments);
  result.decoStops = std::move(run.stops);
  result.profilePoints = std::move(run.samples);
  result.totalRuntime = ceilToInt(run.runtime);
  result.totalDecoTime = run.decoTime;
  result.cnsOxygenPercent = roundToInt(run.cns);
  result.otuUnits = roundToInt(run.otu);
  double weighted = 0;
  double duration = 0;
  for (const PlanSegment& s : result.segments) {
    weighted += s.avgDepth * (s.endTime - s.startTime);
    duration += s.endTime - s.startTime;
  }
  result.avgDepth = duration > 0 ? roundToInt(weighted / duration) : 0;
  result.maxPpo2 = run.maxPpo2;
  result.maxBottomPpo2 = run.maxBottomPpo2;
  result.maxDecoPpo2 = run.maxDecoPpo2;

  const TankConsumption oxygenLine = supplyLine(config.o2Tank, "O\u2082 Supply", "Oxygen", run.oxygen);
  const TankConsumption diluentLine = supplyLine(config.diluentTank, "Diluent", loop.diluent.name, run.diluent);
  result.tankConsumption = {oxygenLine, diluentLine};
  result.totalGasUsed = roundToInt(run.oxygen + run.diluent);
  const auto usable = [](const Tank& tank) { return tank.volume * (tank.startPressure - tank.reservePressure); };
  if (!oxygenLine.isAdequate) {
    result.warnings.push_back(message("warning", "ccr_o2_supply_insufficient",
                                      "O\u2082 supply insufficient: " + formatNumber(roundHalfUp(run.oxygen)) +
                                          "L needed, " + formatNumber(roundHalfUp(usable(config.o2Tank))) +
                                          "L usable"));
  }
  if (!diluentLine.isAdequate) {
    result.warnings.push_back(message("warning", "ccr_diluent_insufficient",
                                      "Diluent insufficient: " + formatNumber(roundHalfUp(run.diluent)) +
                                          "L needed, " + formatNumber(roundHalfUp(usable(config.diluentTank))) +
                                          "L usable"));
  }
  for (PlanWarning& error : run.errors) result.errors.push_back(std::move(error));
  if (run.cns > 100) {
    result.errors.push_back(message("error", "CNS_EXCEEDED",
                                    "CNS oxygen toxicity at " + formatNumber(roundHalfUp(run.cns)) +
                                        "% exceeds 100% limit"));
  } else if (run.cns > 80) {
    result.warnings.push_back(message("warning", "CNS_WARNING",
                                      "CNS oxygen toxicity at " + formatNumber(run.cns) +
                                          "% is approaching 100% limit"));
  }

  result.finalTissueState = run.state;
  CcrMetrics metrics;
  metrics.equivalentO2AtMaxDepth = atMax.o2;
  metrics.diluentName = loop.diluent.name;
  metrics.lowSetpoint = loop.setpoints.lowSetpoint;
  metrics.highSetpoint = loop.setpoints.highSetpoint;
  result.ccrMetrics = metrics;
  result.isValid = result.errors.empty();
  return result;
}

}  // namespace halvora
