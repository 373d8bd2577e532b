// Small builders for test plans.
#pragma once

#include <string>
#include <vector>

#include <halvora/exposure.hpp>
#include <halvora/physics.hpp>
#include <halvora/types.hpp>

namespace halvora::test {

inline GasMix bottomGas(double o2, double he = 0) { return createGas(o2, he, true, false, 1.4); }
inline GasMix decoGas(double o2, double he = 0) { return createGas(o2, he, false, true, 1.6); }

// A plan of `depth` m for `minutes` min: one 12 L 200 bar tank of the bottom
// gas and one 11.1 L 200 bar stage per deco gas.
inline DivePlanInput plan(double depth, double minutes, const GasMix& bottom = bottomGas(21),
                          const std::vector<GasMix>& deco = {}) {
  DivePlanInput input;
  input.maxDepth = depth;
  input.bottomTime = minutes;
  input.tanks.push_back(createTank(bottom, 12, 200));
  for (const auto& gas : deco) input.tanks.push_back(createTank(gas, 11.1, 200));
  return input;
}

// A closed-circuit plan of `depth` m for `minutes` min on `diluent`, with the
// loop's default setpoints and cylinders.
inline DivePlanInput ccrPlan(double depth, double minutes, const GasMix& diluent) {
  DivePlanInput input;
  input.circuitType = "closed";
  input.maxDepth = depth;
  input.bottomTime = minutes;
  CcrConfig config;
  config.diluent = diluent;
  config.diluentTank.gas = diluent;
  input.ccrConfig = config;
  return input;
}

inline DiveLevel level(double depth, double minutes, int order, std::string gasId = "") {
  return DiveLevel{"level-" + std::to_string(order), depth, minutes, order, std::move(gasId)};
}

}  // namespace halvora::test
