// halvora-plan's rebreather bailout and successive-dives parts.
#pragma once

#include <optional>
#include <string>

#include <halvora/types.hpp>

namespace halvora::cli {

// Runs the bailout of a valid rebreather plan when the input carries an
// enabled bailoutConfig with tanks, and attaches it to the result.
void attachBailout(const DivePlanInput& input, DivePlanResult& result);

// Prints the attached bailout under the schedule (nothing without one).
void printBailout(const DivePlanResult& result);

// `--successive [FILE]`: reads {dives, intervals, diverProfile, environment}
// from FILE or stdin ("-" or none) and prints the analysis, as JSON with
// `json`. Returns the exit status: 0 feasible, 1 not feasible, 2 bad input.
int runSuccessive(const std::optional<std::string>& file, bool json);

}  // namespace halvora::cli
