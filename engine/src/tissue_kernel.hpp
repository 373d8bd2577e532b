// Allocation-free building blocks of the tissue model for the stop-time
// searches. Not part of the public interface.
#pragma once

#include <array>

#include "halvora/physics.hpp"
#include "halvora/tissues.hpp"

namespace halvora::detail {

inline constexpr double kLn2 = 0.69314718055994530942;

// The rate constants k = ln 2 / half-time of every compartment, divided once
// at compile time (the same correctly rounded quotient as at run time).
struct RateTable {
  std::array<double, kCompartments> n2{};
  std::array<double, kCompartments> he{};
};
constexpr RateTable rateTable() {
  RateTable rates;
  for (int i = 0; i < kCompartments; ++i) {
    rates.n2[i] = kLn2 / kZhl16c[i].n2HalfTime;
    rates.he[i] = kLn2 / kZhl16c[i].heHalfTime;
  }
  return rates;
}
inline constexpr RateTable kRates = rateTable();

inline double rateN2(int i) { return kRates.n2[i]; }
inline double rateHe(int i) { return kRates.he[i]; }

// e^(-k t) per compartment for a fixed time step.
struct DecayFactors {
  std::array<double, kCompartments> n2{};
  std::array<double, kCompartments> he{};
};

DecayFactors decayFactors(double minutes);
// The factors of the half-minute step, computed once.
const DecayFactors& halfMinuteDecay();

// Decay factors of the last few time steps a plan used, by exact step length:
// moves between stops, whole-minute stops and the steps of the chart samples
// repeat the same few lengths. Lives for one plan, so the engine keeps
// nothing between calls.
class DecayCache {
 public:
  const DecayFactors& get(double minutes);

 private:
  static constexpr int kSize = 16;
  std::array<double, kSize> minutes_{};
  std::array<DecayFactors, kSize> factors_{};
  int size_ = 0;
  int next_ = 0;
};

// updateAtDepth and updateForDepthChange in place, with cached factors.
void stayInPlace(TissueState& state, double depth, double minutes, const GasMix& gas, const PressureScale& scale,
                 DecayCache& cache);
void moveInPlace(TissueState& state, double fromDepth, double toDepth, double speed, const GasMix& gas,
                 const PressureScale& scale, DecayCache& cache);

// Haldane step in place towards the inspired pressures piN2 and piHe (bar).
void haldane(TissueState& state, double piN2, double piHe, const DecayFactors& factors);

// Schreiner step in place: a linear change of ambient pressure from p0 to p1
// (bar) over `minutes`, whose e^(-k t) are `factors` (decayFactors(minutes)).
void schreiner(TissueState& state, double p0, double p1, double minutes, double fN2, double fHe,
               const DecayFactors& factors);

// Deepest compartment ceiling (m, >= 0) at gf (%).
double ceiling(const TissueState& state, double gf, const PressureScale& scale);

// Whether ceiling(state, gf, scale) <= limit, computed compartment by
// compartment with the same formula and stopping at the first one above the
// limit. `leading` (in/out) is the compartment tried first: the one that held
// the ceiling last time, which usually decides again.
bool ceilingAtMost(const TissueState& state, double gf, const PressureScale& scale, double limit, int& leading);

// True only when ceiling(state, gf, scale) is surely 0 (every compartment
// tolerates the surface with room to spare); false when unsure. A cheap test
// without divisions for states that are mostly clear, such as on a descent.
bool ceilingAtSurface(const TissueState& state, double gf, const PressureScale& scale);

}  // namespace halvora::detail
