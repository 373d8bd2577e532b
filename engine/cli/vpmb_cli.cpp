#include "vpmb_cli.hpp"

#include <iostream>
#include <vector>

#include <halvora/vpmb.hpp>
#include <halvora/vpmb_reference.hpp>

#include "document.hpp"

namespace halvora::cli {

int runVpmbReference(const std::optional<std::string>& file, bool json) {
  Document document = readDocument(file);
  if (!document.json) {
    std::cerr << "halvora-plan: " << document.error << "\n";
    return 2;
  }
  std::vector<vpmb::ReferenceCase> cases;
  if (auto error = vpmb::readReferenceCases(*document.json, cases)) {
    std::cerr << "halvora-plan: " << error->field << ": " << error->message << "\n";
    return 2;
  }
  const Json replayed = vpmb::replayReferenceJson(cases);
  bool failed = false;
  for (const Json& c : replayed.at("cases")) {
    for (const Json& dive : c.at("dives")) failed = failed || dive.contains("failure");
  }
  if (json) {
    std::cout << dumpJson(replayed, 2) << "\n";
    return failed ? 1 : 0;
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Json& c = replayed.at("cases")[i];
    const char* unit = cases[i].run.units == vpmb::Units::kFsw ? "fsw" : "msw";
    std::cout << c.at("name").get<std::string>() << "\n";
    int number = 1;
    for (const Json& dive : c.at("dives")) {
      std::cout << "  Dive " << number++ << ": ";
      if (dive.contains("failure")) {
        std::cout << "not computed (" << dive.at("failure").get<std::string>() << ")\n";
        continue;
      }
      std::cout << "zone entry " << dive.at("first_stop_zone_entry").dump() << " " << unit << ", deepest possible stop "
                << dive.at("deepest_possible_stop").dump() << " " << unit << ", run time "
                << dive.at("total_runtime").dump() << " min\n";
      for (const Json& stop : dive.at("stops")) {
        std::cout << "    " << stop.at("depth").dump() << " " << unit << "  " << stop.at("stop_time").dump()
                  << " min  run " << stop.at("run_time").dump() << "\n";
      }
    }
  }
  return failed ? 1 : 0;
}

}  // namespace halvora::cli
