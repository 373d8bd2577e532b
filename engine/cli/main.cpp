// halvora-plan: plans one dive from a DivePlanInput JSON document (file
// argument or stdin) or from the flags of command_line.hpp, and prints a
// run-time table or, with --json, the full DivePlanResult. Closed-circuit input
// is planned on the rebreather, with its bailout when one is configured;
// --contingency adds the contingency plans after it (and, with --json, beside
// it); --successive analyses a day of no-decompression dives instead.
//
// Exit status: 0 valid plan, 1 plan with errors (still printed), 2 bad input.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <halvora/contingency.hpp>
#include <halvora/emergency.hpp>
#include <halvora/exposure.hpp>
#include <halvora/format.hpp>
#include <halvora/json.hpp>
#include <halvora/physics.hpp>
#include <halvora/schedule.hpp>

#include "command_line.hpp"
#include "contingency_cli.hpp"
#include "document.hpp"
#include "rebreather_cli.hpp"
#include "vpmb_cli.hpp"

namespace {

using namespace halvora;

// ---------------------------------------------------------------- table

std::string n(double value) { return formatNumber(value); }

std::string pad(const std::string& text, std::size_t width) {
  // Width in characters, counting each UTF-8 sequence once.
  std::size_t shown = 0;
  for (unsigned char c : text) shown += (c & 0xC0) != 0x80;
  return shown >= width ? text + " " : text + std::string(width - shown, ' ');
}

void printHeading(const DivePlanInput& input, const DivePlanResult& r, const cli::Units& u) {
  const DiverProfile& p = input.diverProfile;
  std::cout << (r.circuitType == std::optional<std::string>("closed") ? "Halvora rebreather plan, "
                                                                       : "Halvora open-circuit plan, ")
            << (p.decompressionModel == "vpmb" ? "VPM-B +" + std::to_string(p.conservatism)
                                               : "GF " + n(p.gfLow) + "/" + n(p.gfHigh))
            << ", "
            << (input.environment.waterType == "salt" ? "salt" : "fresh") << " water, altitude "
            << u.depth(input.environment.altitude) << "\n";
  // A rebreather plan whose bailout falls short cannot be dived either.
  const bool bailoutShort = !r.bailoutResult.empty() && !r.bailoutResult.front().isAdequate;
  std::cout << "Plan: " << (r.isValid && !bailoutShort ? "valid" : "NOT VALID") << "\n";
}

void printSchedule(const DivePlanInput& input, const DivePlanResult& r, const cli::Units& u) {
  std::cout << "\nLevels\n";
  if (input.levels.empty()) {
    std::cout << "  " << u.depth(input.maxDepth) << " for " << n(input.bottomTime) << " min\n";
  } else {
    for (const auto& level : input.levels) {
      std::cout << "  " << u.depth(level.depth) << " for " << n(level.duration) << " min\n";
    }
  }

  if (!r.segments.empty()) {
    std::cout << "\nSchedule\n  " << pad("Run time", 16) << pad("Depth", 16) << pad("Phase", 13) << pad("Gas", 12)
              << "Gas used\n";
    for (const auto& s : r.segments) {
      const std::string depth = u.depths(s.startDepth, s.endDepth);
      const std::string used = u.imperial ? u.gas(s.gasConsumed) : formatFixed(s.gasConsumed, 0) + " L";
      std::cout << "  " << pad(n(s.startTime) + "-" + n(s.endTime) + " min", 16) << pad(depth, 16) << pad(cli::phaseName(s.type), 13)
                << pad(s.gasName, 12) << used << "\n";
    }
  }
  if (!r.gasSwitches.empty()) {
    std::cout << "\nGas switches\n";
    for (const auto& s : r.gasSwitches) {
      std::cout << "  " << u.depth(s.depth) << " at " << n(s.time) << " min: " << s.fromGasName << " -> " << s.toGasName
                << "\n";
    }
  }
  if (!r.decoStops.empty()) {
    std::cout << "\nDecompression stops\n  " << pad("Depth", 8) << pad("Stop", 10) << pad("Run time", 10) << "Gas\n";
    for (const auto& s : r.decoStops) {
      std::cout << "  " << pad(u.depth(s.depth), 8) << pad(n(s.duration) + " min", 10) << pad(n(s.runTime), 10)
                << s.gasName << "\n";
    }
  }
}

void printTotals(const DivePlanResult& r, const cli::Units& u) {
  if (!r.finalTissueState) return;
  std::cout << "\nTotals\n"
            << "  Run time " << r.totalRuntime << " min, decompression " << n(r.totalDecoTime) << " min, bottom "
            << n(r.totalBottomTime) << " min\n"
            << "  Maximum depth " << u.depth(r.maxDepth) << ", average depth " << u.depth(r.avgDepth) << ", max END "
            // END is kept in whole metres; it never reads deeper than the dive
            // (a 39.6 m air dive has a 40 m END on record), as in the planner.
            << u.depth(std::min(static_cast<double>(r.maxEnd), r.maxDepth)) << ", max gas density " << formatFixed(r.maxGasDensity, 2) << " g/L\n"
            << "  CNS " << r.cnsOxygenPercent << " %, OTU " << r.otuUnits << ", max ppO2 "
            << formatFixed(r.maxPpo2, 2) << " bar (bottom " << formatFixed(r.maxBottomPpo2, 2) << ", deco "
            << formatFixed(r.maxDecoPpo2, 2) << ")\n"
            // The highest ppO2 breathed (at a gas switch, the deepest point),
            // the figure the planner's summary shows; the line above averages
            // over each segment.
            << "  Peak ppO2 " << formatFixed(r.peakPpo2, 2) << " bar (bottom " << formatFixed(r.peakBottomPpo2, 2)
            << ", deco " << formatFixed(r.peakDecoPpo2, 2) << ")\n";
}

void printTanks(const DivePlanResult& r, const cli::Units& u) {
  if (!r.tankConsumption.empty()) {
    std::cout << "\nGas per tank (total used " << u.gas(r.totalGasUsed) << ")\n";
    for (const auto& t : r.tankConsumption) {
      std::cout << "  " << pad(t.tankName + " (" + t.gasName + ")", 28) << "used " << u.gasFigure(t.gasUsed) << " of "
                << u.gas(t.gasAvailable) << ", remaining " << u.gas(t.remaining) << " (reserve included), reserve " << u.gas(t.reserveGas)
                << (t.isAdequate ? "" : "  INSUFFICIENT") << "\n";
    }
  }
}

void printEmergency(const DivePlanResult& r, const cli::Units& u) {
  if (r.emergencyAnalysis && r.emergencyAnalysis->isEnabled) {
    const EmergencyAnalysis& e = *r.emergencyAnalysis;
    std::cout << "\nEmergency (buddy out of gas, stress factor " << n(e.stressFactor) << ")\n"
              << "  Extra gas " << u.gas(e.totalGasNeeded) << " over " << e.emergencyAscentTime << " min: "
              << (e.isAdequate ? "adequate" : "INSUFFICIENT") << "\n";
    for (const auto& t : e.tankStatus) {
      std::cout << "  " << pad(t.tankName + " (" + t.gasName + ")", 28) << "needs " << u.gasFigure(t.totalNeeded) << " of "
                << u.gas(t.available) << ", remaining " << u.gas(t.remaining) << " (reserve included): " << t.status << "\n";
    }
    // The engine's turn pressure, as the planner shows it: one above the
    // fill of the bottom tanks cannot be used.
    if (e.turnPressure > 0 && e.turnPressureShortfall > 0) {
      std::cout << "  Turn pressure not achievable: " << u.pressure(e.turnPressure)
                << " is above the fill; the bottom tanks lack " << u.gas(e.turnPressureShortfall) << " of gas\n";
    } else if (e.turnPressure > 0) {
      std::cout << "  Suggested turn pressure " << u.pressure(e.turnPressure) << "\n";
    }
  }
}

void printTable(const DivePlanInput& input, const DivePlanResult& r) {
  const DiverProfile& p = input.diverProfile;
  const cli::Units u{p.useImperial};
  printHeading(input, r, u);
  printSchedule(input, r, u);
  cli::printBailout(r, u);
  printTotals(r, u);
  printTanks(r, u);
  printEmergency(r, u);
  std::vector<PlanWarning> warnings = r.warnings;
  if (p.decompressionModel != "vpmb" && p.gfLow > p.gfHigh) {
    warnings.push_back({"warning", "", "GF low (" + n(p.gfLow) + "%) is above GF high (" + n(p.gfHigh) +
                                           "%); the plan uses them as entered", "", {}});
  }
  cli::printMessages("Warnings", warnings, "", u);
  cli::printMessages("Errors", r.errors, "", u);
}

std::optional<DivePlanInput> readInput(const cli::Command& command) {
  if (command.diveFlags) {
    cli::BuiltInput built = cli::buildInput(command);
    if (!built.input) std::cerr << "halvora-plan: " << built.error << "\n";
    return built.input;
  }
  cli::Document document = cli::readDocument(command.file);
  if (!document.json) {
    std::cerr << "halvora-plan: " << document.error << "\n";
    return std::nullopt;
  }
  DivePlanInput input;
  if (auto error = fromJson(*document.json, "", input)) {
    std::cerr << "halvora-plan: " << error->message << "\n";
    return std::nullopt;
  }
  cli::applySettings(command, input);
  return input;
}

}  // namespace

int main(int argc, char** argv) {
  const cli::CommandLine line = cli::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!line.command) {
    std::cerr << "halvora-plan: " << line.error << " (see --help)\n";
    return 2;
  }
  const cli::Command& command = *line.command;
  switch (command.mode) {
    case cli::Mode::Help:
      std::cout << cli::usageText();
      return 0;
    case cli::Mode::Version:
      std::cout << "halvora-plan " << HALVORA_VERSION << "\n";
      return 0;
    case cli::Mode::Successive:
      return cli::runSuccessive(command.file, command.json);
    case cli::Mode::VpmbReference:
      return cli::runVpmbReference(command.file, command.json);
    case cli::Mode::PrintInput:
    case cli::Mode::Plan:
      break;
  }
  const std::optional<DivePlanInput> input = readInput(command);
  if (!input) return 2;
  if (command.mode == cli::Mode::PrintInput) {
    std::cout << dumpJson(toJson(*input), 2) << "\n";
    return 0;
  }
  DivePlanResult result = calculateDivePlan(*input);
  cli::attachBailout(*input, result);
  std::optional<ContingencyResult> contingencies;
  if (command.contingency) {
    ContingencyOptions options;
    options.deeper = command.deeper.value_or(command.contingency->deeper);
    options.longer = command.longer.value_or(command.contingency->longer);
    contingencies = calculateContingencies(*input, options);
  }
  if (command.json && contingencies) {
    std::cout << dumpJson(Json{{"plan", toJson(result)}, {"contingencies", toJson(*contingencies)}}, 2) << "\n";
  } else if (command.json) {
    std::cout << dumpJson(toJson(result), 2) << "\n";
  } else {
    printTable(*input, result);
    if (contingencies) cli::printContingencies(*contingencies, cli::Units{input->diverProfile.useImperial});
  }
  const bool bailoutShort = !result.bailoutResult.empty() && !result.bailoutResult.front().isAdequate;
  return result.isValid && !bailoutShort ? 0 : 1;
}
