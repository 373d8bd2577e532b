#include "plan_checks.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>

#include "halvora/physics.hpp"
#include "halvora/tissues.hpp"
#include "halvora/messages.hpp"
#include "halvora/vpmb.hpp"

namespace halvora::detail {

namespace {

bool finite(double value) { return std::isfinite(value); }


// Settings that cannot be planned with: a zero, negative or non-finite speed,
// interval or last stop, a gradient factor outside 1-100, a negative rate.
void checkSettings(const DiverProfile& p, const Environment& environment, std::vector<PlanWarning>& errors) {
  struct Setting {
    const char* field;
    double value;
  };
  const Setting positives[] = {
      {"descentSpeed", p.descentSpeed},
      {"ascentSpeed", p.ascentSpeed},
      {"ascentSpeedBetweenDecoStops", p.ascentSpeedBetweenDecoStops},
      {"decoStopsDistance", p.decoStopsDistance},
      {"lastStopDepth", p.lastStopDepth},
      {"activePpo2", p.activePpo2},
      {"decoPpo2", p.decoPpo2},
  };
  for (const auto& s : positives) {
    if (!finite(s.value) || s.value <= 0) {
      errors.push_back(planMessage(MessageId::kSettingNotPositive,
                                   {{"label", settingLabel(s.field)}, {"field", s.field}, {"value", s.value}}));
    }
  }
  if (finite(p.decoStopsDistance) && p.decoStopsDistance > 0 && p.decoStopsDistance < kMinStopInterval) {
    errors.push_back(
        planMessage(MessageId::kStopIntervalTooSmall, {{"limit", kMinStopInterval}, {"value", p.decoStopsDistance}}));
  }
  if (finite(p.lastStopDepth) && p.lastStopDepth > kMaxPlanDepth) {
    errors.push_back(planMessage(MessageId::kLastStopTooDeep, {{"limit", kMaxPlanDepth}, {"value", p.lastStopDepth}}));
  }
  // The engine plans with a wider range than the settings offer (10-100).
  struct Factor {
    const char* field;
    double value;
    facts::Range range;
  };
  const Factor factors[] = {{"gfLow", p.gfLow, facts::kGfLowEngineRange},
                            {"gfHigh", p.gfHigh, facts::kGfHighEngineRange}};
  for (const auto& f : factors) {
    if (!finite(f.value) || f.value < f.range.min || f.value > f.range.max) {
      errors.push_back(planMessage(MessageId::kGradientFactorOutOfRange, {{"label", settingLabel(f.field)},
                                                                          {"min", f.range.min},
                                                                          {"max", f.range.max},
                                                                          {"field", f.field},
                                                                          {"value", f.value}}));
    }
  }
  const Setting nonNegatives[] = {
      {"sacRate", p.sacRate},
      {"decoSacRate", p.decoSacRate},
      {"gasSwitchDuration", p.gasSwitchDuration},
      {"emergencyStressFactor", p.emergencyStressFactor},
  };
  for (const auto& s : nonNegatives) {
    if (!finite(s.value) || s.value < 0) {
      errors.push_back(planMessage(MessageId::kSettingNegative,
                                   {{"label", settingLabel(s.field)}, {"field", s.field}, {"value", s.value}}));
    }
  }
  // The model: absent or "buhlmann" is ZH-L16C with gradient factors.
  const auto known = [&](std::string_view model) { return model == p.decompressionModel; };
  if (!p.decompressionModel.empty() && std::none_of(std::begin(facts::kDecompressionModels),
                                                    std::end(facts::kDecompressionModels), known)) {
    errors.push_back(planMessage(MessageId::kDecompressionModelUnknown, {{"value", p.decompressionModel}}));
  }
  if (p.decompressionModel == "vpmb" &&
      (p.conservatism < facts::kMinConservatism || p.conservatism > facts::kMaxConservatism)) {
    errors.push_back(planMessage(MessageId::kConservatismOutOfRange, {{"label", settingLabel("conservatism")},
                                                                      {"min", facts::kMinConservatism},
                                                                      {"max", facts::kMaxConservatism},
                                                                      {"value", p.conservatism}}));
  }
  if (!finite(environment.altitude)) {
    errors.push_back(planMessage(MessageId::kSettingNotFinite, {{"label", settingLabel("altitude")},
                                                                {"field", "altitude"},
                                                                {"value", environment.altitude}}));
  }
}

void checkLevels(const std::vector<DiveLevel>& levels, std::vector<PlanWarning>& errors) {
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const DiveLevel& level = levels[i];
    const std::size_t number = i + 1;
    if (!finite(level.depth) || level.depth <= 0 || level.depth > kMaxPlanDepth) {
      errors.push_back(planMessage(MessageId::kLevelDepthOutOfRange,
                                   {{"level", number}, {"limit", kMaxPlanDepth}, {"value", level.depth}}));
    }
    if (!finite(level.duration) || level.duration < 0) {
      errors.push_back(planMessage(MessageId::kLevelDurationNegative, {{"level", number}, {"value", level.duration}}));
    }
  }
}

void checkTanks(const std::vector<Tank>& tanks, std::vector<PlanWarning>& errors) {
  for (const auto& tank : tanks) {
    const std::string_view name = tank.name.empty() ? std::string_view(kUnnamedTank) : std::string_view(tank.name);
    const GasMix& g = tank.gas;
    // Nitrogen is the rest of the mix: a gas whose three parts do not add up
    // to 100 % is not a mix (a stray n2 of 1e300 once planned stops without end).
    const bool composition = finite(g.o2) && finite(g.he) && finite(g.n2) && g.o2 > 0 && g.o2 <= 100 && g.he >= 0 &&
                             g.n2 >= 0 && g.o2 + g.he <= 100 + 1e-9 && std::fabs(g.o2 + g.he + g.n2 - 100) <= 1e-6 &&
                             finite(g.minDepth) && finite(g.mod);
    if (!composition) {
      errors.push_back(planMessage(MessageId::kTankGasInvalid,
                                   {{"gas", g.name}, {"tank", name}, {"o2", g.o2}, {"he", g.he}, {"n2", g.n2}}));
    }
    const bool amounts = finite(tank.volume) && finite(tank.startPressure) && finite(tank.reservePressure) &&
                         tank.volume >= 0 && tank.startPressure >= 0 && tank.reservePressure >= 0;
    if (!amounts) {
      errors.push_back(planMessage(MessageId::kTankAmountsInvalid, {{"tank", name},
                                                                    {"volume", tank.volume},
                                                                    {"start", tank.startPressure},
                                                                    {"reserve", tank.reservePressure}}));
    }
  }
}

bool sameMix(const GasMix& a, const GasMix& b) { return a.o2 == b.o2 && a.he == b.he; }

}  // namespace

std::optional<DivePlanInput> withDistinctGasIds(const DivePlanInput& input) {
  const auto clashes = [](const std::vector<Tank>& tanks, std::size_t i) {
    if (tanks[i].gas.id.empty()) return true;
    for (std::size_t k = 0; k < i; ++k) {
      if (tanks[k].gas.id == tanks[i].gas.id && !sameMix(tanks[k].gas, tanks[i].gas)) return true;
    }
    return false;
  };
  const auto taken = [](const std::vector<Tank>& tanks, const std::string& id) {
    return std::any_of(tanks.begin(), tanks.end(), [&](const Tank& t) { return t.gas.id == id; });
  };
  std::optional<DivePlanInput> renamed;
  for (std::size_t i = 0; i < input.tanks.size(); ++i) {
    if (!clashes(renamed ? renamed->tanks : input.tanks, i)) continue;
    if (!renamed) renamed = input;
    std::string id = "tank-" + std::to_string(i + 1) + "-gas";
    while (taken(renamed->tanks, id)) id += "'";
    renamed->tanks[i].gas.id = id;
  }
  return renamed;
}

std::vector<PlanWarning> validatePlanInput(const DivePlanInput& input, const std::vector<DiveLevel>& levels) {
  std::vector<PlanWarning> errors;
  if (!(input.maxDepth > 0) || !finite(input.maxDepth)) {
    errors.push_back(planMessage(MessageId::kMaxDepthNotPositive));
  }
  if (!finite(input.bottomTime) || (input.bottomTime <= 0 && !input.skipDescent)) {
    errors.push_back(planMessage(MessageId::kBottomTimeNotPositive));
  }
  if (input.tanks.empty()) errors.push_back(planMessage(MessageId::kNoTanks));
  const Tank* bottom = nullptr;
  for (const auto& tank : input.tanks) {
    if (tank.gas.isBottomGas) {
      bottom = &tank;
      break;
    }
  }
  if (bottom == nullptr) errors.push_back(planMessage(MessageId::kNoBottomGas));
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
      errors.push_back(planMessage(MessageId::kUnsafeBottomGas,
                                   {{"gas", bottom->gas.name}, {"depth", deepest}, {"checks", details, check.findings}}));
    }
  }
  if (finite(input.maxDepth) && input.maxDepth > kMaxPlanDepth) {
    errors.push_back(planMessage(MessageId::kMaxDepthTooDeep, {{"limit", kMaxPlanDepth}}));
  }
  checkSettings(input.diverProfile, input.environment, errors);
  // VPM-B after a dive starts from that dive's nuclei as well as its tissues;
  // without them it would take the nuclei as rested, which they are not.
  if (input.diverProfile.decompressionModel == "vpmb" && input.previousDiveTissues && !input.previousDiveNuclei) {
    errors.push_back(planMessage(MessageId::kNucleiStateMissing));
  }
  if (input.previousDiveNuclei) {
    const NucleiState& nuclei = *input.previousDiveNuclei;
    bool sound = finite(nuclei.diveMinutes) && nuclei.diveMinutes >= 0;
    for (int i = 0; i < kCompartments; ++i) {
      for (double radius : {nuclei.n2Radius[i], nuclei.heRadius[i]}) sound = sound && finite(radius) && radius > 0;
      for (double crush : {nuclei.n2Crush[i], nuclei.heCrush[i]}) sound = sound && finite(crush) && crush >= 0;
    }
    if (!sound) errors.push_back(planMessage(MessageId::kNucleiStateInvalid));
  }
  if (!input.levels.empty()) checkLevels(levels, errors);
  checkTanks(input.tanks, errors);
  if (!finite(input.surfaceIntervalMinutes)) {
    errors.push_back(planMessage(MessageId::kSettingNotFinite, {{"label", settingLabel("surfaceIntervalMinutes")},
                                                                {"field", "surfaceIntervalMinutes"},
                                                                {"value", input.surfaceIntervalMinutes}}));
  }
  if (input.previousDiveTissues) {
    bool sound = true;
    for (int i = 0; i < kCompartments; ++i) {
      const double n2 = input.previousDiveTissues->n2[i];
      const double he = input.previousDiveTissues->he[i];
      if (!finite(n2) || !finite(he) || n2 < 0 || he < 0 || n2 + he > 1000) sound = false;
    }
    if (!sound) {
      errors.push_back(planMessage(MessageId::kTissueStateInvalid));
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
    warnings.push_back(planMessage(MessageId::kHypoxicGas, {{"gas", gas->name},
                                                           {"depth", shallowest},
                                                           {"limit", limit},
                                                           {"ppo2", ppO2AtDepth(gas->o2, shallowest)}}));
  }
  return warnings;
}

}  // namespace halvora::detail
