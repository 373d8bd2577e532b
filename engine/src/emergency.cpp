#include "halvora/emergency.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "halvora/exposure.hpp"
#include "halvora/format.hpp"
#include "halvora/rounding.hpp"

namespace halvora {

namespace {

bool contains(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

int usedFrom(const DivePlanResult& plan, const std::string& tankId) {
  for (const auto& line : plan.tankConsumption) {
    if (line.tankId == tankId) return line.gasUsed;
  }
  return 0;
}

EmergencyTankStatus tankStatus(std::string tankId, std::string tankName, std::string gasName, double normal,
                               double emergency, double available, double reserve) {
  EmergencyTankStatus status;
  status.tankId = std::move(tankId);
  status.tankName = std::move(tankName);
  status.gasName = std::move(gasName);
  const double needed = normal + emergency;
  const double remaining = available - needed;
  if (remaining < reserve) {
    status.status = "insufficient";
  } else if (available > 0 && remaining / available * 100 < 20) {
    status.status = "marginal";
  } else {
    status.status = "adequate";
  }
  status.normalUsage = roundToInt(normal);
  status.emergencyUsage = roundToInt(emergency);
  status.totalNeeded = roundToInt(needed);
  status.available = roundToInt(available);
  status.remaining = roundToInt(remaining);
  status.isAdequate = status.status != "insufficient";
  status.margin = available > 0 ? roundToInt(remaining / available * 100) : 0;
  return status;
}

// The turn pressure of the bottom tanks, and what they lack when it lies above
// the lowest fill (a 1310 bar turn on a 200 bar cylinder is no plan at all).
void setTurnPressure(EmergencyAnalysis& analysis, const std::vector<const Tank*>& bottomTanks) {
  double volume = 0;
  double lowestReserve = 0;
  double lowestStart = 0;
  for (std::size_t i = 0; i < bottomTanks.size(); ++i) {
    const Tank& tank = *bottomTanks[i];
    volume += tank.volume;
    lowestReserve = i == 0 ? tank.reservePressure : std::min(lowestReserve, tank.reservePressure);
    lowestStart = i == 0 ? tank.startPressure : std::min(lowestStart, tank.startPressure);
  }
  if (!(volume > 0) || !std::isfinite(volume)) return;
  const double turn = suggestedTurnPressure(analysis.totalGasNeeded, volume, lowestReserve);
  if (!std::isfinite(turn)) return;
  analysis.turnPressure = turn;
  if (turn > lowestStart) {
    analysis.turnPressureShortfall = static_cast<int>(std::min(std::ceil((turn - lowestStart) * volume), 1e9));
  }
}

// Levels breathed on another gas: the longest run on that gas from the level
// on, in litres at the stressed rate of both divers, per gas id.
std::map<std::string, double> otherGasNeeds(const DivePlanResult& plan, const std::vector<std::string>& bottomGasIds,
                                            double rate) {
  std::map<std::string, double> otherGasLitres;
  for (std::size_t i = 0; i < plan.segments.size(); ++i) {
    const PlanSegment& level = plan.segments[i];
    if (level.type != "bottom" || contains(bottomGasIds, level.gasId)) continue;
    double sum = 0;
    for (std::size_t j = i + 1; j < plan.segments.size() && plan.segments[j].gasId == level.gasId; ++j) {
      const PlanSegment& next = plan.segments[j];
      sum += consumptionLitres(rate, next.endTime - next.startTime, next.avgDepth);
    }
    double& kept = otherGasLitres[level.gasId];
    kept = std::max(kept, sum);
  }
  return otherGasLitres;
}

// The bottom tanks together, as one supply for the shared ascent.
EmergencyTankStatus bottomGasStatus(const DivePlanResult& plan, const std::vector<const Tank*>& bottomTanks,
                                    double bottomLitres) {
  double available = 0, reserve = 0;
  for (const Tank* tank : bottomTanks) {
    available += tank->volume * tank->startPressure;
    reserve += tank->volume * tank->reservePressure;
  }
  const std::size_t n = bottomTanks.size();
  const std::string name =
      n == 1 ? std::string("Back Gas") : "Back Gas" + cylinderCountText(n, bottomTanks.front()->volume);
  return tankStatus("bottom-gas-combined", name, bottomTanks.front()->gas.name, usedFrom(plan, "bottom-gas-combined"),
                    bottomLitres, available, reserve);
}

// Every other tank the plan or the emergency draws on.
void addOtherTanks(EmergencyAnalysis& analysis, const DivePlanResult& plan, const std::vector<Tank>& tanks,
                   const std::map<std::string, double>& otherGasLitres) {
  for (const auto& tank : tanks) {
    if (tank.gas.isBottomGas) continue;
    const double normal = usedFrom(plan, tank.id);
    const auto found = otherGasLitres.find(tank.gas.id);
    const double emergency = found != otherGasLitres.end() ? found->second : 0;
    if (!(normal > 0 || emergency > 0)) continue;
    analysis.tankStatus.push_back(tankStatus(tank.id, tank.name, tank.gas.name, normal, emergency,
                                             tank.volume * tank.startPressure, tank.volume * tank.reservePressure));
  }
}

}  // namespace

EmergencyAnalysis analyzeEmergency(const DivePlanResult& plan, const std::vector<Tank>& tanks,
                                   const DiverProfile& profile) {
  EmergencyAnalysis analysis;
  analysis.isEnabled = profile.emergencyAnalysisEnabled;
  analysis.stressFactor = profile.emergencyStressFactor;
  if (!profile.emergencyAnalysisEnabled) return analysis;

  // Both divers breathe at the stressed rate.
  const double rate = profile.sacRate * profile.emergencyStressFactor * 2;

  std::vector<const Tank*> bottomTanks;
  std::vector<std::string> bottomGasIds;
  for (const auto& tank : tanks) {
    if (!tank.gas.isBottomGas) continue;
    bottomTanks.push_back(&tank);
    if (!contains(bottomGasIds, tank.gas.id)) bottomGasIds.push_back(tank.gas.id);
  }
  const bool hasSwitch = !plan.gasSwitches.empty();
  const double switchDepth = hasSwitch ? plan.gasSwitches.front().depth : 0;

  double bottomLitres = 0;
  double ascentMinutes = 0;
  analysis.segments.reserve(plan.segments.size());
  for (const auto& segment : plan.segments) {
    if (segment.type != "ascent" && segment.type != "deco_stop" && segment.type != "gas_switch") continue;
    const double minutes = segment.endTime - segment.startTime;
    int consumed = 0;
    if (contains(bottomGasIds, segment.gasId)) {
      if (hasSwitch && segment.startDepth < switchDepth && segment.type != "gas_switch") continue;
      const double litres = consumptionLitres(rate, minutes, segment.avgDepth);
      ascentMinutes += minutes;
      bottomLitres += litres;
      consumed = roundToInt(litres);
    }
    analysis.segments.push_back(EmergencySegment{segment.startDepth, segment.endDepth, minutes, segment.gasId,
                                                 segment.gasName, consumed, segment.type});
  }

  const std::map<std::string, double> otherGasLitres = otherGasNeeds(plan, bottomGasIds, rate);
  if (!bottomTanks.empty()) analysis.tankStatus.push_back(bottomGasStatus(plan, bottomTanks, bottomLitres));
  double otherTotal = 0;
  for (const auto& [id, litres] : otherGasLitres) otherTotal += litres;
  addOtherTanks(analysis, plan, tanks, otherGasLitres);

  analysis.isAdequate = std::none_of(analysis.tankStatus.begin(), analysis.tankStatus.end(),
                                     [](const EmergencyTankStatus& s) { return s.status == "insufficient"; });
  analysis.totalGasNeeded = roundToInt(bottomLitres + otherTotal);
  analysis.emergencyAscentTime = roundToInt(ascentMinutes);
  setTurnPressure(analysis, bottomTanks);
  return analysis;
}

double suggestedTurnPressure(double totalGasNeeded, double totalVolume, double lowestReserve) {
  return std::ceil((totalGasNeeded / totalVolume * 2 + lowestReserve) / 10) * 10;
}

}  // namespace halvora
