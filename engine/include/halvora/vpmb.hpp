// The Varying Permeability Model with Boyle's-law compensation (VPM-B) of
// D. E. Yount and E. C. Baker: bubble nuclei of a critical radius per
// compartment and gas, crushed on descent (with the gradient of onset of
// impermeability), regenerated over time, whose allowable supersaturation
// gradients are relaxed by the critical volume algorithm and shrunk by
// Boyle's law as the ascent proceeds.
//
// The model runs in the pressure unit of a depth scale: feet or metres of sea
// water (gauge depth equals pressure), as E. C. Baker's published program
// does, so that its printed schedules can be replayed stop for stop
// (replayReference). The planner uses the same model through a scale whose
// depth unit is the pressure the environment puts on one metre.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "halvora/types.hpp"

namespace halvora::vpmb {

// The model's constants, with the defaults of VPM-B planners.
struct Parameters {
  double criticalRadiusN2 = 0.55;                  // µm
  double criticalRadiusHe = 0.45;                  // µm
  bool criticalVolumeAlgorithm = true;
  double lambda = 7500;                            // fsw·min (critical volume parameter)
  double gradientOnsetOfImpermeability = 8.2;      // atm
  double surfaceTension = 0.0179;                  // N/m (gamma)
  double skinCompression = 0.257;                  // N/m (gamma c)
  double regenerationTimeConstant = 20160;         // min
  double otherGasesMmHg = 102;                     // mmHg (CO2, O2 in the tissues)
  double minimumStopTime = 1;                      // min
};

// Conservatism +0 … +5 (engine/facts.json): the critical radii grow by the
// steps of parametersForConservatism.
inline constexpr int kMaxConservatism = facts::kMaxConservatism;
Parameters parametersForConservatism(int conservatism);

// The depth unit of a run.
enum class Units {
  kFsw,  // feet of sea water; 1 atm = 33 fsw
  kMsw,  // metres of sea water; 1 atm = 10.1325 msw
};

// How the diver came to the dive site (all off: at sea level).
struct Altitude {
  bool on = false;                          // use the altitude handling at all
  double altitudeOfDive = 0;                // ft (fsw) or m (msw)
  bool acclimatized = true;
  double startingAcclimatizedAltitude = 0;  // ft (fsw) or m (msw)
  double ascentToAltitudeHours = 0;         // h
  double hoursAtAltitudeBeforeDive = 0;     // h
};

// A breathing mix, fractions 0-1.
struct Mix {
  double o2 = 0.21;
  double he = 0;
  double n2 = 0.79;
};

// One segment of the dive before its decompression.
struct Segment {
  enum class Kind { kMove, kConstant };
  Kind kind = Kind::kConstant;
  double from = 0;          // depth unit (kMove)
  double to = 0;            // depth unit (kMove)
  double rate = 0;          // depth unit/min, positive down (kMove)
  double depth = 0;         // depth unit (kConstant)
  double runTimeAtEnd = 0;  // min from the start of the dive (kConstant)
  int gas = 1;              // 1-based index into the dive's mixes
};

// A change of the ascent parameters, in effect from `fromDepth` upward.
struct AscentChange {
  double fromDepth = 0;  // depth unit
  int gas = 1;           // 1-based index into the dive's mixes
  double rate = -10;     // depth unit/min, negative up
  double stepSize = 3;   // depth unit between stops
};

struct Dive {
  double surfaceInterval = 0;  // min before this dive (dives after the first)
  std::vector<Mix> mixes;
  std::vector<Segment> profile;
  std::vector<AscentChange> ascent;  // the first starts at the bottom depth
};

// Why a dive could not be computed (as data; the dives after it are skipped).
enum class Failure {
  kNone,
  kFirstStopBelowZone,      // the first stop would lie below the decompression zone
  kGradientTooSmall,        // a stop's mix cannot clear to the next stop
  kNoConvergence,           // a root search did not converge
  kBadInput,                // a mix index, rate, step or time that cannot be used
  kAltitudeOutOfRange,      // altitude of the dive out of range or below the start
};

struct Stop {
  double depth = 0;     // depth unit
  double minutes = 0;   // min held at the stop (without the travel to it)
  double runTime = 0;   // min when the stop is left
  double stopTime = 0;  // min as the program's table shows it: from leaving the previous stop (the first: held, rounded up)
  int gas = 1;          // 1-based mix held at the stop
};

struct DiveSchedule {
  Failure failure = Failure::kNone;
  std::vector<Stop> stops;
  double totalRuntime = 0;           // min on surfacing
  double zoneEntry = 0;              // depth unit where the leading compartment enters the decompression zone
  double deepestPossibleStop = 0;    // depth unit, the next standard stop above zoneEntry
};

struct Run {
  Units units = Units::kMsw;
  Altitude altitude;
  Parameters parameters;
  std::vector<Dive> dives;  // repetitive dives in order
};

// Every dive of `run` as E. C. Baker's VPM-B program computes it, in its
// single-precision arithmetic; the tissues and the bubble radii carry over
// each surface interval.
std::vector<DiveSchedule> replay(const Run& run);

// What the program's table prints for one dive.
struct PrintedStop {
  double depth = 0;     // the stop depth with its fraction cut off (whole minutes) or rounded (tenths)
  double stopTime = 0;  // min, whole or tenths
  double runTime = 0;   // min, whole or tenths
};
struct PrintedDive {
  Failure failure = Failure::kNone;
  std::vector<PrintedStop> stops;
  double totalRuntime = 0;         // min, tenths
  double firstStopZoneEntry = 0;   // depth unit, tenths
  double deepestPossibleStop = 0;  // depth unit, tenths
};

// The printed form of a schedule: whole minutes when the minimum stop time is
// a whole number, tenths otherwise.
PrintedDive printed(const DiveSchedule& schedule, double minimumStopTime);

// Name of a failure ("first_stop_below_zone", ...); "" for none.
std::string_view failureName(Failure failure);

}  // namespace halvora::vpmb
