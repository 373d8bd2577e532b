// Schedules in the form Baker's program prints them.
#include <cmath>
#include <string_view>

#include "halvora/vpmb.hpp"

namespace halvora::vpmb {

namespace {

double tenths(double value) { return std::round(value * 10) / 10; }

}  // namespace

PrintedDive printed(const DiveSchedule& schedule, double minimumStopTime) {
  PrintedDive dive;
  dive.failure = schedule.failure;
  const bool whole = std::trunc(minimumStopTime) == minimumStopTime;
  for (const Stop& stop : schedule.stops) {
    if (whole) {
      dive.stops.push_back({std::trunc(stop.depth), std::trunc(stop.stopTime), std::trunc(stop.runTime)});
    } else {
      dive.stops.push_back({std::round(stop.depth), tenths(stop.stopTime), tenths(stop.runTime)});
    }
  }
  dive.totalRuntime = tenths(schedule.totalRuntime);
  dive.firstStopZoneEntry = tenths(schedule.zoneEntry);
  dive.deepestPossibleStop = tenths(schedule.deepestPossibleStop);
  return dive;
}

std::string_view failureName(Failure failure) {
  switch (failure) {
    case Failure::kNone: return "";
    case Failure::kFirstStopBelowZone: return "first_stop_below_zone";
    case Failure::kGradientTooSmall: return "gradient_too_small";
    case Failure::kNoConvergence: return "no_convergence";
    case Failure::kBadInput: return "bad_input";
    case Failure::kAltitudeOutOfRange: return "altitude_out_of_range";
  }
  return "";
}

}  // namespace halvora::vpmb
