// halvora-plan: plans one open-circuit dive from a DivePlanInput JSON document
// (file argument or stdin) or from a few convenience flags, and prints a
// run-time table or, with --json, the full DivePlanResult. Closed-circuit input
// is planned on the rebreather, with its bailout when one is configured;
// --successive analyses a day of no-decompression dives instead.
//
// Exit status: 0 valid plan, 1 plan with errors (still printed), 2 bad input.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <halvora/emergency.hpp>
#include <halvora/exposure.hpp>
#include <halvora/format.hpp>
#include <halvora/json.hpp>
#include <halvora/physics.hpp>
#include <halvora/schedule.hpp>

#include "rebreather_cli.hpp"

namespace {

using namespace halvora;

const char* const kUsage =
    "usage: halvora-plan [--json] [FILE | -]\n"
    "       halvora-plan [--json] --depth M --time MIN [--gas O2/HE] [--deco O2/HE,...] [--gf LOW/HIGH]\n"
    "       halvora-plan --successive [--json] [FILE | -]\n"
    "Reads a DivePlanInput JSON document from FILE or stdin, or builds one from the flags:\n"
    "  --depth, --time  bottom depth (m) and bottom time (min)\n"
    "  --gas            bottom gas in percent O2/He, one 12 L 200 bar tank (default 21/0)\n"
    "  --deco           deco gases, one 11.1 L 200 bar stage each\n"
    "  --gf             gradient factors in percent (default 30/70; also applies to FILE)\n"
    "  --json           print the full result as JSON\n"
    "A document with \"circuitType\": \"closed\" and a ccrConfig plans a rebreather dive; an\n"
    "enabled bailoutConfig with tanks adds the open-circuit bailout (not adequate: status 1).\n"
    "  --successive     read {dives, intervals, diverProfile, environment} and analyse the\n"
    "                   successive no-decompression dives (status 1: not feasible)\n"
    "Exit status: 0 valid plan, 1 plan with errors, 2 bad input.\n";

struct Options {
  bool json = false;
  bool successive = false;
  std::optional<std::string> file;
  std::optional<double> depth;
  std::optional<double> time;
  std::optional<std::pair<double, double>> gas;
  std::vector<std::pair<double, double>> deco;
  std::optional<std::pair<double, double>> gf;
};

struct BadInput {
  std::string message;
};

bool parseNumber(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(out);
}

// "A/B" as two numbers; B may be omitted for a gas ("32" is 32/0).
bool parsePair(const std::string& text, std::pair<double, double>& out, bool secondOptional) {
  const auto slash = text.find('/');
  if (slash == std::string::npos) {
    out.second = 0;
    return secondOptional && parseNumber(text, out.first);
  }
  return parseNumber(text.substr(0, slash), out.first) && parseNumber(text.substr(slash + 1), out.second);
}

std::optional<BadInput> parseGas(const std::string& flag, const std::string& text, std::pair<double, double>& out) {
  if (!parsePair(text, out, true)) return BadInput{flag + " expects O2/HE in percent, got \"" + text + "\""};
  if (out.first <= 0 || out.first > 100 || out.second < 0 || out.first + out.second > 100) {
    return BadInput{flag + " " + text + " is not a breathable mix (O2 1-100 %, O2 + He at most 100 %)"};
  }
  return std::nullopt;
}

std::optional<BadInput> parseArguments(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string& out) -> std::optional<BadInput> {
      if (i + 1 >= argc) return BadInput{arg + " needs a value"};
      out = argv[++i];
      return std::nullopt;
    };
    std::string text;
    if (arg == "--json") {
      options.json = true;
    } else if (arg == "--successive") {
      options.successive = true;
    } else if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      std::exit(0);
    } else if (arg == "--depth" || arg == "--time") {
      if (auto bad = value(text)) return bad;
      double number = 0;
      if (!parseNumber(text, number)) return BadInput{arg + " expects a number, got \"" + text + "\""};
      (arg == "--depth" ? options.depth : options.time) = number;
    } else if (arg == "--gas") {
      if (auto bad = value(text)) return bad;
      std::pair<double, double> gas;
      if (auto bad = parseGas(arg, text, gas)) return bad;
      options.gas = gas;
    } else if (arg == "--deco") {
      if (auto bad = value(text)) return bad;
      std::stringstream list(text);
      std::string item;
      while (std::getline(list, item, ',')) {
        std::pair<double, double> gas;
        if (auto bad = parseGas(arg, item, gas)) return bad;
        options.deco.push_back(gas);
      }
    } else if (arg == "--gf") {
      if (auto bad = value(text)) return bad;
      std::pair<double, double> gf;
      if (!parsePair(text, gf, false)) return BadInput{"--gf expects LOW/HIGH in percent, got \"" + text + "\""};
      options.gf = gf;
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      return BadInput{"unknown option " + arg};
    } else {
      if (options.file) return BadInput{"only one input file may be given"};
      options.file = arg;
    }
  }
  const bool flags = options.depth || options.time || options.gas || !options.deco.empty();
  if (flags && options.file) return BadInput{"give either an input file or --depth/--time/--gas/--deco, not both"};
  if (options.successive && (flags || options.gf)) return BadInput{"--successive reads its dives from a file or stdin"};
  if (flags && (!options.depth || !options.time)) return BadInput{"--depth and --time are both required"};
  return std::nullopt;
}

DivePlanInput inputFromFlags(const Options& options) {
  DivePlanInput input;
  input.maxDepth = *options.depth;
  input.bottomTime = *options.time;
  const auto gas = options.gas.value_or(std::make_pair(21.0, 0.0));
  input.tanks.push_back(createTank(createGas(gas.first, gas.second, true, false, input.diverProfile.activePpo2), 12, 200));
  for (const auto& deco : options.deco) {
    input.tanks.push_back(
        createTank(createGas(deco.first, deco.second, false, true, input.diverProfile.decoPpo2), 11.1, 200));
  }
  return input;
}

std::optional<BadInput> readInput(const Options& options, DivePlanInput& input) {
  if (options.depth) {
    input = inputFromFlags(options);
  } else {
    std::string text;
    if (!options.file || *options.file == "-") {
      text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
      std::ifstream file(*options.file, std::ios::binary);
      if (!file) return BadInput{"cannot read " + *options.file};
      text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    Json document;
    if (auto error = parseJson(text, document)) return BadInput{error->message};
    if (auto error = fromJson(document, "", input)) return BadInput{error->message};
  }
  if (options.gf) {
    input.diverProfile.gfLow = options.gf->first;
    input.diverProfile.gfHigh = options.gf->second;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- table

std::string n(double value) { return formatNumber(value); }

std::string pad(const std::string& text, std::size_t width) {
  // Width in characters, counting each UTF-8 sequence once.
  std::size_t shown = 0;
  for (unsigned char c : text) shown += (c & 0xC0) != 0x80;
  return shown >= width ? text + " " : text + std::string(width - shown, ' ');
}

void printTable(const DivePlanInput& input, const DivePlanResult& r) {
  const DiverProfile& p = input.diverProfile;
  std::cout << (r.circuitType == std::optional<std::string>("closed") ? "Halvora rebreather plan, GF "
                                                                       : "Halvora open-circuit plan, GF ") << n(p.gfLow) << "/" << n(p.gfHigh) << ", "
            << (input.environment.waterType == "salt" ? "salt" : "fresh") << " water, altitude "
            << n(input.environment.altitude) << " m\n";
  std::cout << "Plan: " << (r.isValid ? "valid" : "NOT VALID") << "\n";

  std::cout << "\nLevels\n";
  if (input.levels.empty()) {
    std::cout << "  " << n(input.maxDepth) << " m for " << n(input.bottomTime) << " min\n";
  } else {
    for (const auto& level : input.levels) {
      std::cout << "  " << n(level.depth) << " m for " << n(level.duration) << " min\n";
    }
  }

  if (!r.segments.empty()) {
    std::cout << "\nSchedule\n  " << pad("Run time", 16) << pad("Depth", 16) << pad("Phase", 13) << pad("Gas", 12)
              << "Gas used\n";
    for (const auto& s : r.segments) {
      const std::string depth =
          s.startDepth == s.endDepth ? n(s.startDepth) + " m" : n(s.startDepth) + " -> " + n(s.endDepth) + " m";
      std::cout << "  " << pad(n(s.startTime) + "-" + n(s.endTime) + " min", 16) << pad(depth, 16) << pad(s.type, 13)
                << pad(s.gasName, 12) << formatFixed(s.gasConsumed, 0) << " L\n";
    }
  }
  if (!r.gasSwitches.empty()) {
    std::cout << "\nGas switches\n";
    for (const auto& s : r.gasSwitches) {
      std::cout << "  " << n(s.depth) << " m at " << n(s.time) << " min: " << s.fromGasName << " -> " << s.toGasName
                << "\n";
    }
  }
  if (!r.decoStops.empty()) {
    std::cout << "\nDecompression stops\n  " << pad("Depth", 8) << pad("Stop", 10) << pad("Run time", 10) << "Gas\n";
    for (const auto& s : r.decoStops) {
      std::cout << "  " << pad(n(s.depth) + " m", 8) << pad(n(s.duration) + " min", 10) << pad(n(s.runTime), 10)
                << s.gasName << "\n";
    }
  }
  cli::printBailout(r);
  if (r.finalTissueState) {
    std::cout << "\nTotals\n"
              << "  Run time " << r.totalRuntime << " min, decompression " << n(r.totalDecoTime) << " min, bottom "
              << n(r.totalBottomTime) << " min\n"
              << "  Maximum depth " << n(r.maxDepth) << " m, average depth " << r.avgDepth << " m, max END "
              << r.maxEnd << " m, max gas density " << formatFixed(r.maxGasDensity, 2) << " g/L\n"
              << "  CNS " << r.cnsOxygenPercent << " %, OTU " << r.otuUnits << ", max ppO2 "
              << formatFixed(r.maxPpo2, 2) << " bar (bottom " << formatFixed(r.maxBottomPpo2, 2) << ", deco "
              << formatFixed(r.maxDecoPpo2, 2) << ")\n";
  }
  if (!r.tankConsumption.empty()) {
    std::cout << "\nGas per tank (total used " << r.totalGasUsed << " L)\n";
    for (const auto& t : r.tankConsumption) {
      std::cout << "  " << pad(t.tankName + " (" + t.gasName + ")", 28) << "used " << t.gasUsed << " of "
                << t.gasAvailable << " L, remaining " << t.remaining << " L, reserve " << t.reserveGas << " L"
                << (t.isAdequate ? "" : "  INSUFFICIENT") << "\n";
    }
  }
  if (r.emergencyAnalysis && r.emergencyAnalysis->isEnabled) {
    const EmergencyAnalysis& e = *r.emergencyAnalysis;
    std::cout << "\nEmergency (buddy out of gas, stress factor " << n(e.stressFactor) << ")\n"
              << "  Extra gas " << e.totalGasNeeded << " L over " << e.emergencyAscentTime << " min: "
              << (e.isAdequate ? "adequate" : "INSUFFICIENT") << "\n";
    for (const auto& t : e.tankStatus) {
      std::cout << "  " << pad(t.tankName + " (" + t.gasName + ")", 28) << "needs " << t.totalNeeded << " of "
                << t.available << " L, remaining " << t.remaining << " L: " << t.status << "\n";
    }
    double volume = 0;
    double reserve = -1;
    for (const auto& tank : input.tanks) {
      if (!tank.gas.isBottomGas) continue;
      volume += tank.volume;
      reserve = reserve < 0 ? tank.reservePressure : std::min(reserve, tank.reservePressure);
    }
    if (volume > 0) {
      std::cout << "  Suggested turn pressure " << n(suggestedTurnPressure(e.totalGasNeeded, volume, reserve))
                << " bar\n";
    }
  }
  auto messages = [](const char* title, const std::vector<PlanWarning>& list) {
    if (list.empty()) return;
    std::cout << "\n" << title << "\n";
    for (const auto& m : list) {
      std::cout << "  " << m.code << ": " << m.message << (m.details.empty() ? "" : " (" + m.details + ")") << "\n";
    }
  };
  messages("Warnings", r.warnings);
  messages("Errors", r.errors);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  DivePlanInput input;
  if (auto bad = parseArguments(argc, argv, options)) {
    std::cerr << "halvora-plan: " << bad->message << " (see --help)\n";
    return 2;
  }
  if (options.successive) return cli::runSuccessive(options.file, options.json);
  if (auto bad = readInput(options, input)) {
    std::cerr << "halvora-plan: " << bad->message << "\n";
    return 2;
  }
  DivePlanResult result = calculateDivePlan(input);
  cli::attachBailout(input, result);
  if (options.json) {
    std::cout << dumpJson(toJson(result), 2) << "\n";
  } else {
    printTable(input, result);
  }
  const bool bailoutShort = !result.bailoutResult.empty() && !result.bailoutResult.front().isAdequate;
  return result.isValid && !bailoutShort ? 0 : 1;
}
