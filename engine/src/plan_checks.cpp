#include "plan_checks.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "halvora/format.hpp"
#include "halvora/physics.hpp"
#include "halvora/tissues.hpp"
#include "halvora/messages.hpp"

namespace halvora::detail {

namespace {

bool finite(double value) { return std::isfinite(value); }

PlanWarning error(const char* code, std::string message, std::string details = {}) {
  return {"error", code, std::move(message), std::move(details)};
}

std::string shown(const char* field, double value) { return std::string(field) + " = " + formatNumber(value); }

// Settings that cannot be planned with: a zero, negative or non-finite speed,
// interval or last stop, a gradient factor outside 1-100, a negative rate.
void checkSettings(const DiverProfile& p, const Environment& environment, std::vector<PlanWarning>& errors) {
  struct Positive {
    const char* field;
    const char* label;
    double value;
  };
  const Positive positives[] = {
      {"descentSpeed", "Descent speed", p.descentSpeed},
      {"ascentSpeed", "Ascent speed", p.ascentSpeed},
      {"ascentSpeedBetweenDecoStops", "Ascent speed between deco stops", p.ascentSpeedBetweenDecoStops},
      {"decoStopsDistance", "Deco stops distance", p.decoStopsDistance},
      {"lastStopDepth", "Last stop depth", p.lastStopDepth},
      {"activePpo2", "Active PPO2", p.activePpo2},
      {"decoPpo2", "Deco PPO2", p.decoPpo2},
  };
  for (const auto& s : positives) {
    if (!finite(s.value) || s.value <= 0) {
      errors.push_back(error(codes::kInvalidSetting, std::string(s.label) + " must be greater than 0", shown(s.field, s.value)));
    }
  }
  if (finite(p.decoStopsDistance) && p.decoStopsDistance > 0 && p.decoStopsDistance < kMinStopInterval) {
    errors.push_back(error(codes::kInvalidSetting, "Deco stops distance must be at least " + formatNumber(kMinStopInterval) + "m",
                           shown("decoStopsDistance", p.decoStopsDistance)));
  }
  if (finite(p.lastStopDepth) && p.lastStopDepth > kMaxPlanDepth) {
    errors.push_back(error(codes::kInvalidSetting, "Last stop depth must not exceed " + formatNumber(kMaxPlanDepth) + "m",
                           shown("lastStopDepth", p.lastStopDepth)));
  }
  // The engine plans with a wider range than the settings offer (10-100).
  struct Factor {
    const char* field;
    const char* label;
    double value;
    facts::Range range;
  };
  const Factor factors[] = {{"gfLow", "Gradient factor low", p.gfLow, facts::kGfLowEngineRange},
                            {"gfHigh", "Gradient factor high", p.gfHigh, facts::kGfHighEngineRange}};
  for (const auto& f : factors) {
    if (!finite(f.value) || f.value < f.range.min || f.value > f.range.max) {
      errors.push_back(error(codes::kInvalidSetting,
                             std::string(f.label) + " must be between " + formatNumber(f.range.min) + " and " +
                                 formatNumber(f.range.max),
                             shown(f.field, f.value)));
    }
  }
  const Positive nonNegatives[] = {
      {"sacRate", "SAC rate", p.sacRate},
      {"decoSacRate", "Deco SAC rate", p.decoSacRate},
      {"gasSwitchDuration", "Gas switch duration", p.gasSwitchDuration},
      {"emergencyStressFactor", "Emergency stress factor", p.emergencyStressFactor},
  };
  for (const auto& s : nonNegatives) {
    if (!finite(s.value) || s.value < 0) {
      errors.push_back(error(codes::kInvalidSetting, std::string(s.label) + " must not be negative", shown(s.field, s.value)));
    }
  }
  if (!finite(environment.altitude)) {
    errors.push_back(error(codes::kInvalidSetting, "Altitude must be a finite number", shown("altitude", environment.altitude)));
  }
}

void checkLevels(const std::vector<DiveLevel>& levels, std::vector<PlanWarning>& errors) {
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const DiveLevel& level = levels[i];
    const std::string name = "Level " + std::to_string(i + 1);
    if (!finite(level.depth) || level.depth <= 0 || level.depth > kMaxPlanDepth) {
      errors.push_back(error(codes::kInvalidLevel,
                             name + " depth must be greater than 0 and at most " + formatNumber(kMaxPlanDepth) + "m",
                             shown("depth", level.depth)));
    }
    if (!finite(level.duration) || level.duration < 0) {
      errors.push_back(error(codes::kInvalidLevel, name + " duration must not be negative", shown("duration", level.duration)));
    }
  }
}

void checkTanks(const std::vector<Tank>& tanks, std::vector<PlanWarning>& errors) {
  for (const auto& tank : tanks) {
    const std::string name = tank.name.empty() ? std::string("tank") : tank.name;
    const GasMix& g = tank.gas;
    const bool composition = finite(g.o2) && finite(g.he) && finite(g.n2) && g.o2 > 0 && g.o2 <= 100 && g.he >= 0 &&
                             g.n2 >= 0 && g.o2 + g.he <= 100 + 1e-9 && finite(g.minDepth) && finite(g.mod);
    if (!composition) {
      errors.push_back(error(codes::kInvalidTank, "Gas " + g.name + " in " + name + " has an invalid composition",
                             "O2 = " + formatNumber(g.o2) + "%, He = " + formatNumber(g.he) + "%, N2 = " +
                                 formatNumber(g.n2) + "%"));
    }
    const bool amounts = finite(tank.volume) && finite(tank.startPressure) && finite(tank.reservePressure) &&
                         tank.volume >= 0 && tank.startPressure >= 0 && tank.reservePressure >= 0;
    if (!amounts) {
      errors.push_back(error(codes::kInvalidTank, "Volume and pressures of " + name + " must be finite and not negative",
                             "volume = " + formatNumber(tank.volume) + "L, startPressure = " +
                                 formatNumber(tank.startPressure) + " bar, reservePressure = " +
                                 formatNumber(tank.reservePressure) + " bar"));
    }
  }
}

}  // namespace

std::vector<PlanWarning> validatePlanInput(const DivePlanInput& input, const std::vector<DiveLevel>& levels) {
  std::vector<PlanWarning> errors;
  if (!(input.maxDepth > 0) || !finite(input.maxDepth)) {
    errors.push_back(error(codes::kInvalidDepth, "Maximum depth must be greater than 0"));
  }
  if (!finite(input.bottomTime) || (input.bottomTime <= 0 && !input.skipDescent)) {
    errors.push_back(error(codes::kInvalidTime, "Bottom time must be greater than 0"));
  }
  if (input.tanks.empty()) errors.push_back(error(codes::kNoTanks, "At least one tank is required"));
  const Tank* bottom = nullptr;
  for (const auto& tank : input.tanks) {
    if (tank.gas.isBottomGas) {
      bottom = &tank;
      break;
    }
  }
  if (bottom == nullptr) errors.push_back(error(codes::kNoBottomGas, "At least one tank must contain bottom gas"));
  double deepest = finite(input.maxDepth) ? input.maxDepth : 0;
  // A level below the stated maximum depth is checked at its own depth.
  for (const auto& level : levels) {
    if (finite(level.depth)) deepest = std::max(deepest, level.depth);
  }
  if (bottom != nullptr && deepest > 0) {
    const GasCheck check = checkGasAtDepth(bottom->gas, deepest, input.diverProfile.activePpo2);
    if (!check.isSafe) {
      std::string details;
      for (std::size_t i = 0; i < check.warnings.size(); ++i) details += (i ? "; " : "") + check.warnings[i];
      errors.push_back(error(codes::kUnsafeBottomGas,
                             "Bottom gas " + bottom->gas.name + " is not safe at " + formatNumber(deepest) + "m",
                             details));
    }
  }
  if (finite(input.maxDepth) && input.maxDepth > kMaxPlanDepth) {
    errors.push_back(error(codes::kInvalidDepth, "Maximum depth must not exceed " + formatNumber(kMaxPlanDepth) + "m"));
  }
  checkSettings(input.diverProfile, input.environment, errors);
  if (!input.levels.empty()) checkLevels(levels, errors);
  checkTanks(input.tanks, errors);
  if (!finite(input.surfaceIntervalMinutes)) {
    errors.push_back(error(codes::kInvalidSetting, "Surface interval must be a finite number",
                           shown("surfaceIntervalMinutes", input.surfaceIntervalMinutes)));
  }
  if (input.previousDiveTissues) {
    bool sound = true;
    for (int i = 0; i < kCompartments; ++i) {
      const double n2 = input.previousDiveTissues->n2[i];
      const double he = input.previousDiveTissues->he[i];
      if (!finite(n2) || !finite(he) || n2 < 0 || he < 0 || n2 + he > 1000) sound = false;
    }
    if (!sound) {
      errors.push_back(error(codes::kInvalidTissueState, "Previous dive tissue state is invalid",
                             "Compartment pressures must be finite, not negative and at most 1000 bar"));
    }
  }
  return errors;
}

std::vector<double> plannedStops(double firstStop, double currentDepth, double lowestStop, double interval) {
  const std::vector<double> grid = stopDepths(firstStop, lowestStop, interval);
  if (grid.empty()) return {std::min(lowestStop, currentDepth)};
  std::vector<double> stops;
  stops.reserve(grid.size() + 1);
  for (double depth : grid) {
    if (depth <= currentDepth) stops.push_back(depth);
  }
  if (firstStop > currentDepth && (stops.empty() || stops.front() < currentDepth)) {
    stops.insert(stops.begin(), currentDepth);
  }
  return stops;
}

std::vector<PlanWarning> hypoxicGasWarnings(const std::vector<PlanSegment>& segments, const std::vector<Tank>& tanks) {
  std::vector<PlanWarning> warnings;
  std::vector<std::string> warned;
  for (const auto& segment : segments) {
    const GasMix* gas = nullptr;
    for (const auto& tank : tanks) {
      if (tank.gas.id == segment.gasId) {
        gas = &tank.gas;
        break;
      }
    }
    if (gas == nullptr || std::find(warned.begin(), warned.end(), gas->id) != warned.end()) continue;
    // The gas's own minimum depth, or the one its oxygen fraction calls for.
    const double limit = std::max(gas->minDepth, gas->o2 < 18 ? minimumDepth(gas->o2) : 0.0);
    double shallowest = std::min(segment.startDepth, segment.endDepth);
    if (!(shallowest < limit)) continue;
    // Report the shallowest depth the gas is breathed at over the whole dive.
    for (const auto& other : segments) {
      if (other.gasId == gas->id) shallowest = std::min({shallowest, other.startDepth, other.endDepth});
    }
    warned.push_back(gas->id);
    warnings.push_back({"warning", codes::kHypoxicGas,
                        "Gas " + gas->name + " is breathed at " + formatNumber(shallowest) +
                            "m, shallower than its minimum depth of " + formatNumber(limit) + "m",
                        "PPO2 = " + formatFixed(ppO2AtDepth(gas->o2, shallowest), 2) + " bar (< 0.18)"});
  }
  return warnings;
}

}  // namespace halvora::detail
