// VPM-B against E. C. Baker's own program: every case of the reference files
// in shared/reference/vpmb (schedules printed by his VPM-B program, with the
// inputs that produced them) is replayed with its own units, settings,
// altitude, ascent changes and repetitive dives, and must match the printed
// table stop for stop. The comparison reads the table as the folder's README
// says: stop depth with its fraction cut off; whole minutes exactly, or tenths
// within 0.1 min; the total run time within 0.1 min; the two depths of the
// decompression zone within 0.05.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "halvora/json.hpp"
#include "halvora/vpmb.hpp"
#include "halvora/vpmb_reference.hpp"

namespace halvora::vpmb {
namespace {

struct Reference {
  std::string file;
  std::string name;
  Json expected;        // one entry per dive, as printed
  ReferenceCase input;  // the case as the engine reads it
  std::string problem;  // why the case could not be loaded
};

// Every file of the folder in the reference layout, each case once.
std::vector<Reference> loadReferences() {
  std::vector<Reference> references;
  const std::filesystem::path folder(HALVORA_VPMB_REFERENCE_DIR);
  std::error_code error;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    references.push_back({"", "missing", {}, {}, "no reference file in " + folder.string()});
  }
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Json document;
    std::vector<ReferenceCase> cases;
    std::string problem;
    if (auto bad = parseJson(text, document)) {
      problem = "not JSON: " + bad->message;
    } else if (auto unread = readReferenceCases(document, cases)) {
      problem = unread->field + ": " + unread->message;
    }
    const std::string file = path.filename().string();
    if (!problem.empty()) {
      references.push_back({file, "unreadable", {}, {}, problem});
      continue;
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
      references.push_back({file, cases[i].name, document["cases"][i].value("expected", Json()), cases[i], ""});
    }
  }
  return references;
}

const std::vector<Reference>& references() {
  static const std::vector<Reference> all = loadReferences();
  return all;
}

class BakerSchedule : public ::testing::TestWithParam<std::size_t> {};

TEST_P(BakerSchedule, MatchesStopForStop) {
  const Reference& reference = references()[GetParam()];
  ASSERT_TRUE(reference.problem.empty()) << reference.file << ": " << reference.problem;
  const vpmb::Run& run = reference.input.run;
  const bool tenths = std::trunc(run.parameters.minimumStopTime) != run.parameters.minimumStopTime;
  const double minutesTolerance = tenths ? 0.1 + 1e-9 : 0;
  const std::vector<DiveSchedule> schedules = replay(run);
  ASSERT_TRUE(reference.expected.is_array());
  ASSERT_EQ(schedules.size(), reference.expected.size());
  double largestRunTimeDifference = 0;
  for (std::size_t d = 0; d < schedules.size(); ++d) {
    SCOPED_TRACE("dive " + std::to_string(d + 1));
    const Json& expected = reference.expected[d];
    const PrintedDive dive = printed(schedules[d], run.parameters.minimumStopTime);
    ASSERT_EQ(dive.failure, Failure::kNone) << failureName(dive.failure);
    EXPECT_NEAR(dive.totalRuntime, expected.at("total_runtime").get<double>(), 0.1 + 1e-9);
    EXPECT_NEAR(dive.firstStopZoneEntry, expected.at("first_stop_zone_entry").get<double>(), 0.05 + 1e-9);
    EXPECT_NEAR(dive.deepestPossibleStop, expected.at("deepest_possible_stop").get<double>(), 0.05 + 1e-9);
    const Json& stops = expected.at("stops");
    ASSERT_EQ(dive.stops.size(), stops.size());
    for (std::size_t s = 0; s < stops.size(); ++s) {
      SCOPED_TRACE("stop " + std::to_string(s + 1));
      EXPECT_EQ(dive.stops[s].depth, stops[s].at("depth").get<double>());
      EXPECT_NEAR(dive.stops[s].stopTime, stops[s].at("stop_time").get<double>(), minutesTolerance);
      EXPECT_NEAR(dive.stops[s].runTime, stops[s].at("run_time").get<double>(), minutesTolerance);
      largestRunTimeDifference =
          std::max(largestRunTimeDifference, std::fabs(dive.stops[s].runTime - stops[s].at("run_time").get<double>()));
    }
  }
  RecordProperty("largest_run_time_difference", std::to_string(largestRunTimeDifference));
}

std::string caseName(const ::testing::TestParamInfo<std::size_t>& info) {
  std::string name = references()[info.param].name + "_" + std::to_string(info.param);
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(VpmbReference, BakerSchedule, ::testing::Range<std::size_t>(0, references().size()),
                         caseName);

}  // namespace
}  // namespace halvora::vpmb
