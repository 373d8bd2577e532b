// Allocation-free building blocks of the tissue model for the stop-time
// searches. Not part of the public interface.
#pragma once

#include <array>

#include "halvora/physics.hpp"
#include "halvora/tissues.hpp"

namespace halvora::detail {

inline constexpr double kLn2 = 0.69314718055994530942;

inline double rateN2(int i) { return kLn2 / kZhl16c[i].n2HalfTime; }
inline double rateHe(int i) { return kLn2 / kZhl16c[i].heHalfTime; }

// e^(-k t) per compartment for a fixed time step.
struct DecayFactors {
  std::array<double, kCompartments> n2{};
  std::array<double, kCompartments> he{};
};

DecayFactors decayFactors(double minutes);
// The factors of the half-minute step, computed once.
const DecayFactors& halfMinuteDecay();

// Haldane step in place towards the inspired pressures piN2 and piHe (bar).
void haldane(TissueState& state, double piN2, double piHe, const DecayFactors& factors);

// Deepest compartment ceiling (m, >= 0) at gf (%).
double ceiling(const TissueState& state, double gf, const PressureScale& scale);

}  // namespace halvora::detail
