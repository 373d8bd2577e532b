// The calculators' reference tables (engine/tests/reference/*.json) through
// the JSON dispatcher. The interface's engine test runs the same files
// through the WebAssembly build, so both builds answer to one table.
//
// A case: {name, function, args, expected | error, tolerance?}. `expected` is
// matched as a subset: every field it names must match (lists element by
// element and of equal length); numbers within `tolerance` (default: the last
// bits of the two C libraries' exp and log). `error` names the field the
// dispatcher must refuse.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "halvora/api.hpp"
#include "halvora/json.hpp"

namespace halvora {
namespace {

std::vector<std::string> referenceFiles() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(HALVORA_REFERENCE_DIR)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

Json readFile(const std::string& name) {
  std::ifstream in(std::string(HALVORA_REFERENCE_DIR) + "/" + name, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Json document;
  EXPECT_FALSE(parseJson(text, document)) << name << " is not valid JSON";
  return document;
}

// Paths where `actual` does not match the subset `expected`.
void mismatches(const Json& expected, const Json& actual, double tolerance, const std::string& path,
                std::vector<std::string>& out) {
  if (expected.is_number() && actual.is_number()) {
    const double e = expected.get<double>();
    const double a = actual.get<double>();
    const double allowed = std::max(tolerance, 1e-9 * std::max(1.0, std::fabs(e)));
    if (!(std::fabs(e - a) <= allowed)) out.push_back(path + ": " + actual.dump() + " != " + expected.dump());
    return;
  }
  if (expected.is_object() && actual.is_object()) {
    for (auto it = expected.begin(); it != expected.end(); ++it) {
      if (!actual.contains(it.key())) {
        out.push_back(path + "." + it.key() + ": missing");
        continue;
      }
      mismatches(it.value(), actual[it.key()], tolerance, path + "." + it.key(), out);
    }
    return;
  }
  if (expected.is_array() && actual.is_array()) {
    if (expected.size() != actual.size()) {
      out.push_back(path + ": " + std::to_string(actual.size()) + " items, expected " + std::to_string(expected.size()));
      return;
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
      mismatches(expected[i], actual[i], tolerance, path + "[" + std::to_string(i) + "]", out);
    }
    return;
  }
  if (expected != actual) out.push_back(path + ": " + actual.dump() + " != " + expected.dump());
}

class ReferenceTable : public ::testing::TestWithParam<std::string> {};

TEST_P(ReferenceTable, EveryCaseMatches) {
  const Json document = readFile(GetParam());
  ASSERT_TRUE(document.contains("cases"));
  for (const Json& c : document["cases"]) {
    const std::string name = c.value("name", "?");
    Json answer;
    ASSERT_FALSE(parseJson(callJson(c["function"].get<std::string>(), dumpJson(c["args"])), answer)) << name;
    if (c.contains("error")) {
      EXPECT_TRUE(answer.is_object() && answer.contains("error")) << name << ": accepted, " << answer.dump();
      if (answer.is_object() && answer.contains("error")) {
        EXPECT_EQ(answer["error"]["field"], c["error"]) << name;
      }
      continue;
    }
    std::vector<std::string> out;
    mismatches(c["expected"], answer, c.value("tolerance", 0.0), "", out);
    EXPECT_TRUE(out.empty()) << name << ":\n  " << [&] {
      std::string all;
      for (const auto& line : out) all += line + "\n  ";
      return all;
    }();
  }
}

INSTANTIATE_TEST_SUITE_P(Engine, ReferenceTable, ::testing::ValuesIn(referenceFiles()),
                         [](const ::testing::TestParamInfo<std::string>& file) {
                           std::string name = file.param.substr(0, file.param.find('.'));
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace halvora
