// Printed VPM-B reference schedules as JSON: the cases in the layout of
// E. C. Baker's program's inputs, and their schedules replayed in printed form.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "halvora/json.hpp"
#include "halvora/vpmb.hpp"

namespace halvora::vpmb {

// A file of reference cases: {"cases": [{"name", "units", "altitude",
// "altitude_dive_algorithm", "settings", "gases", "dives": [{"dive",
// "surface_interval", "gases", "profile", "ascent"}]}]} with the settings of
// Baker's program under their own names (Units, Minimum_Deco_Stop_Time,
// Critical_Radius_N2_Microns, ...).
struct ReferenceCase {
  std::string name;
  Run run;
};

// The cases of a reference document, or the error at the first field that
// cannot be read.
std::optional<JsonError> readReferenceCases(const Json& document, std::vector<ReferenceCase>& out);

// Every case replayed in printed form: {"cases": [{"name", "dives": [{"stops":
// [{"depth", "stop_time", "run_time"}], "total_runtime",
// "first_stop_zone_entry", "deepest_possible_stop"}]}]}; a dive that could not
// be computed carries "failure" instead of a schedule.
Json replayReferenceJson(const std::vector<ReferenceCase>& cases);

}  // namespace halvora::vpmb
