// Buddy out-of-gas analysis of an open-circuit plan.
#pragma once

#include <vector>

#include "halvora/types.hpp"

namespace halvora {

// Both divers breathe the diver's gas at sacRate x emergencyStressFactor from
// the end of the bottom phase through the ascent. `plan` is the merged result
// with its tank accounting.
EmergencyAnalysis analyzeEmergency(const DivePlanResult& plan, const std::vector<Tank>& tanks,
                                   const DiverProfile& profile);

// Turn pressure (bar, a multiple of 10) for the bottom tanks: totalGasNeeded in
// L, totalVolume in L of water capacity, lowestReserve in bar.
double suggestedTurnPressure(double totalGasNeeded, double totalVolume, double lowestReserve);

}  // namespace halvora
