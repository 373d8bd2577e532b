// One outline for every decompression schedule: descent, the levels with the
// moves between them (decompressed when the next level lies above the
// ceiling), the final ascent with its stops and the safety stop, then the
// totals every plan shares.
//
// What the diver breathes is the strategy `B`: open circuit (tank gases and
// switches, schedule.cpp) or the rebreather loop (setpoint, equivalent gas and
// diluent, rebreather_plan.cpp). Their real differences are named choices of
// the strategy, never a second copy of the outline:
//
//   ScheduleRun& run();                       the running plan
//   const DiverProfile& profile() const;
//   const Environment& environment() const;
//   double descend(const DiveLevel& first);  descent; returns its minutes
//   void enterLevel(const DiveLevel& level); at a later level: its gas
//   void holdLevel(double minutes, const DiveLevel& level);
//   void moveBetweenLevels(double to);       deeper, or shallower but clear
//   void ascend(double to, double anchor, bool afterStops);
//       a sampled ascent on the gradient-factor line anchored at `anchor`
//       (0: none); at ascentSpeed, or between and after stops at
//       ascentSpeedBetweenDecoStops
//   double lowestStop() const;               the shallowest stop held (m)
//   bool checkFirstStop(double firstStop);   false ends planning (an error)
//   void approachFirstStop(double firstStop);
//   void reachStop(double s, double anchor); how the diver gets to stop s
//   void leaveStop(double s, double next);   and on from it towards `next`
//   double switchAtStop(std::size_t k, double s, double firstStop);
//       minutes of a gas switch on arrival at the k-th stop of the ascent
//   double stopMinutes(double s, double next, double& gf);
//       minutes stop s needs to clear towards `next` (may change gf)
//   void holdStop(double s, double minutes, double gf, double switchMinutes, bool finalAscent);
//   void safetyStop();                       after an ascent without stops
//   void surfaced();                         the last sample
//   static constexpr bool kSingleFinalStopAtGfHigh;
//       a lone final stop is held at least a minute and cleared at GF high
//   static constexpr bool kHoldsClearFinalStops;
//       final stops that need no time are still held for a minute
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "plan_checks.hpp"
#include "tissue_kernel.hpp"
#include "vpmb_plan.hpp"
#include "halvora/schedule.hpp"
#include "halvora/tissues.hpp"
#include "halvora/types.hpp"

namespace halvora::detail {

// The running state every schedule keeps, whatever is breathed.
struct ScheduleRun {
  DivePlanResult result;              // samples, stops, switches, maxima, messages
  std::vector<PlanSegment> segments;  // as created, before merging
  TissueState state;
  double runtime = 0;   // min
  double depth = 0;     // m
  double cns = 0;       // %
  double otu = 0;
  double decoTime = 0;  // min
  bool stopCapReported = false;
  std::size_t ascentStart = 0;  // index of the first segment of the final ascent
  DecayCache decay;  // decay factors of the step lengths the plan repeats
  // The VPM-B model when the diver chose it; else the gradient-factor line
  // of ZH-L16C decides the stops.
  std::optional<VpmbPlanner> vpmb;
  // The tissues of every profile point, in point order, for a caller that
  // draws them compartment by compartment; none in a plain plan.
  std::vector<TissueState>* sampledStates = nullptr;

  void keepSample(const TissueState& sampled) {
    if (sampledStates != nullptr) sampledStates->push_back(sampled);
  }
};

// calculateDivePlan and calculateCCRDivePlan, also handing back the tissues
// of every profile point when `sampledStates` is given.
DivePlanResult planKeepingSamples(const DivePlanInput& input, std::vector<TissueState>* sampledStates);
DivePlanResult planLoopKeepingSamples(const DivePlanInput& input, std::vector<TissueState>* sampledStates);

// VPM-B for a diver who chose it, starting from the previous dive's nuclei
// when the plan carries them; `profile` and `scale` outlive the run.
void startModel(ScheduleRun& run, const DivePlanInput& input, const DiverProfile& profile,
                const PressureScale& scale);

// The first stop (m) of an ascent to `target` under VPM-B, for a strategy
// that plans with it.
template <class B>
double vpmbFirstStop(B& b, double target) {
  if constexpr (requires { b.vpmbFirstStop(target); }) {
    return b.vpmbFirstStop(target);
  } else {
    return 0;
  }
}

// The deepest depth (m) the tissues tolerate on a move between levels.
template <class B>
double levelCeiling(B& b) {
  ScheduleRun& run = b.run();
  if (run.vpmb) return run.vpmb->ceiling(run.state, run.runtime);
  return tissueCeiling(run.state, b.profile().gfLow, b.environment());
}

// The levels in dive order (stable by `order`), or the one level that
// maxDepth and bottomTime describe.
std::vector<DiveLevel> orderedLevels(const DivePlanInput& input);

// Maximum depth (m) and total bottom time (min) of the levels; non-finite
// values are left out (validation refuses them).
void levelTotals(const std::vector<DiveLevel>& levels, DivePlanResult& result);

// The tissues at the start: those of the previous dive, off-gassed at the
// surface for the interval when one is given; else a rested diver.
TissueState startingTissues(const DivePlanInput& input);

// Joins each "ascent" with the directly following "ascent" on the same gas
// (id and name) that starts within 0.1 m of where it ended: time-weighted
// average depth, summed gas, the higher ppO2.
std::vector<PlanSegment> mergedAscents(std::vector<PlanSegment> segments);

// Time-weighted average depth of the segments, rounded (m); 0 for none.
int averageDepth(const std::vector<PlanSegment>& segments);

// A stop that does not clear within kStopTimeCap: the schedule stands at the
// cap, the plan cannot be dived. Reported once per plan.
void reportStopCap(ScheduleRun& run, double stopDepth);

// The totals every plan shares: merged segments, runtime, decompression time,
// oxygen exposure, average depth and the tissues on surfacing.
void summarize(ScheduleRun& run);

// What a segment breathes, for the peak ppO2 figures.
enum class Breathing { kBottom, kDeco, kOther };

// The highest ppO2 of the plan's segments (each already holding its ppO2 at
// its deepest point): overall, and split by what `breathing(segment)` says.
template <class Classify>
void setPeakPpo2(DivePlanResult& result, Classify breathing) {
  for (const PlanSegment& segment : result.segments) {
    result.peakPpo2 = std::max(result.peakPpo2, segment.ppo2);
    const Breathing kind = breathing(segment);
    if (kind == Breathing::kBottom) result.peakBottomPpo2 = std::max(result.peakBottomPpo2, segment.ppo2);
    if (kind == Breathing::kDeco) result.peakDecoPpo2 = std::max(result.peakDecoPpo2, segment.ppo2);
  }
}

// The stops of one decompressed ascent, deepest first, and the depth reached
// after the last one.
struct StopWalk {
  std::vector<double> stops;  // m
  double anchor = 0;          // m, first stop of the gradient-factor line
  double after = 0;           // m, target after the last stop
  bool finalAscent = false;   // the ascent to the surface (not between levels)
};

// Holds each stop of `walk` for the minutes it needs.
template <class B>
void walkStops(B& b, const StopWalk& walk) {
  const DiverProfile& profile = b.profile();
  const bool singleStop = walk.finalAscent && walk.stops.size() == 1 && B::kSingleFinalStopAtGfHigh;
  double previous = 0;  // final stops never get shorter on the way up
  for (std::size_t k = 0; k < walk.stops.size(); ++k) {
    const double s = walk.stops[k];
    const double next = k + 1 < walk.stops.size() ? walk.stops[k + 1] : walk.after;
    b.reachStop(s, walk.anchor);
    if (walk.finalAscent && b.run().vpmb) b.run().vpmb->arrived(b.run().state, s);
    const double switchMinutes = walk.finalAscent ? b.switchAtStop(k, s, walk.anchor) : 0;
    double gf = singleStop ? profile.gfHigh : gradientFactorAt(s, walk.anchor, profile.gfLow, profile.gfHigh);
    double m = b.stopMinutes(s, next, gf);
    // VPM-B holds every stop from its first one on, as the model planned it.
    const bool held = m > 0 || singleStop || (walk.finalAscent && B::kHoldsClearFinalStops) || b.run().vpmb;
    if (held) {
      if (m >= kStopTimeCap) reportStopCap(b.run(), s);
      if (profile.roundStopsToMinutes) m = std::ceil(m);
      m = std::max(m, 1.0);
      if (walk.finalAscent) {
        m = std::max(m, previous);
        previous = m;
      }
      b.holdStop(s, m, gf, switchMinutes, walk.finalAscent);
    }
    b.leaveStop(s, next);
  }
}

// A move up to a level `target` that lies above the ceiling at GF low: stops
// on the gradient-factor line of this move, down to the level's own depth.
template <class B>
void decompressBetweenLevels(B& b, double target) {
  const DiverProfile& profile = b.profile();
  ScheduleRun& run = b.run();
  const double interval = profile.decoStopsDistance;
  const double first = run.vpmb ? vpmbFirstStop(b, target)
                                : firstStopDepth(run.state, profile.gfLow, interval, b.environment());
  const double lowest = std::max(roundToStep(target, interval), b.lowestStop());
  StopWalk walk;
  walk.stops = plannedStops(first, run.depth, lowest, interval);
  walk.anchor = walk.stops.front();
  walk.after = target;
  if (walk.anchor < run.depth) b.ascend(walk.anchor, walk.anchor, false);
  walkStops(b, walk);
  if (run.depth > target) b.ascend(target, walk.anchor, true);
}

// Time at each level and the moves between them.
template <class B>
void planLevels(B& b, const std::vector<DiveLevel>& levels, double descentMinutes) {
  const DiverProfile& profile = b.profile();
  ScheduleRun& run = b.run();
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (i > 0) b.enterLevel(levels[i]);
    double minutes = levels[i].duration;
    if (i == 0 && profile.descentIncludedInBottomTime) minutes = std::max(0.0, minutes - descentMinutes);
    b.holdLevel(minutes, levels[i]);
    if (i + 1 == levels.size()) break;
    const double to = levels[i + 1].depth;
    if (to == run.depth) continue;
    if (to > run.depth || to >= levelCeiling(b)) {
      b.moveBetweenLevels(to);
    } else {
      decompressBetweenLevels(b, to);
    }
  }
}

// The ascent from the last level to the surface. False when planning ends
// early (the strategy reported why).
template <class B>
bool finalAscent(B& b) {
  const DiverProfile& profile = b.profile();
  ScheduleRun& run = b.run();
  const double interval = profile.decoStopsDistance;
  double f = 0;
  if (run.vpmb) {
    f = vpmbFirstStop(b, 0);
  } else if (!canSurface(run.state, profile.gfHigh, b.environment())) {
    f = firstStopDepth(run.state, profile.gfLow, interval, b.environment());
  }
  StopWalk walk;
  walk.finalAscent = true;
  // Never deeper than the diver, and never none when a stop is needed.
  if (f > 0) walk.stops = plannedStops(f, run.depth, b.lowestStop(), interval);
  walk.anchor = walk.stops.empty() ? 0 : walk.stops.front();
  if (!b.checkFirstStop(walk.anchor)) return false;
  b.approachFirstStop(walk.anchor);
  walkStops(b, walk);
  if (walk.stops.empty()) b.safetyStop();
  if (run.depth > 0) b.ascend(0, walk.anchor, true);
  if (run.vpmb) {
    if (!walk.stops.empty()) run.vpmb->arrived(run.state, 0);
    run.result.finalNucleiState = run.vpmb->surfaced();
  }
  b.surfaced();
  return true;
}

// The whole schedule from the surface back to the surface. The tissues at
// the end of the last level become tissueStateAtMaxDepth. False when the
// final ascent cannot be planned.
template <class B>
bool planSchedule(B& b, const std::vector<DiveLevel>& levels) {
  ScheduleRun& run = b.run();
  const double descentMinutes = b.descend(levels.front());
  planLevels(b, levels, descentMinutes);
  run.result.tissueStateAtMaxDepth = run.state;
  if (run.vpmb) run.result.nucleiStateAtMaxDepth = run.vpmb->nuclei(run.runtime);
  run.ascentStart = run.segments.size();
  return finalAscent(b);
}

}  // namespace halvora::detail
