// Glossary: Pt tissue inert-gas pressure (bar), Pa ambient pressure (bar),
// a, b the ZH-L16C coefficients mixed by the tissue's nitrogen and helium,
// M = a + Pa / b the M-value, g the gradient factor as a fraction, k the
// decay rate ln 2 / half-time (1/min).
#include "halvora/tissue_detail.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <utility>

#include "halvora/physics.hpp"
#include "halvora/tissues.hpp"
#include "schedule_outline.hpp"

namespace halvora {

namespace {

// Longest plan (min) drawn at one moment a minute; longer plans space the
// added moments so that there are at most about this many.
constexpr double kMinutesAtFullDetail = 600;
// Two totals closer than this (bar) count as steady: a gas switch's two
// samples at the same time, or a compartment that has reached the inspired
// pressure.
constexpr double kSteadyBar = 1e-6;

double total(const CompartmentLoad& load) { return load.n2 + load.he; }

TissueDetailPoint momentOf(const TissueState& state, double time, double depth, double gf,
                           const PressureScale& scale) {
  TissueDetailPoint point;
  point.time = time;
  point.depth = depth;
  point.ambientPressure = scale.surface + depth * scale.gradient;
  point.gf = gf;
  point.compartments = compartmentLoads(state, point.ambientPressure, gf);
  point.leadingCompartment = leadingCompartment(point.compartments);
  return point;
}

// The tissues `t` minutes into a stay of `span` minutes at one depth on one
// gas, from its two ends: Pt(t) = P0 + (P1 - P0) (1 - e^-kt) / (1 - e^-kT),
// exact for Haldane's equation whatever the inspired pressure was.
TissueState withinStay(const TissueState& start, const TissueState& end, double t, double span) {
  TissueState state;
  const auto share = [&](double halfTime) {
    const double k = std::log(2.0) / halfTime;
    const double whole = -std::expm1(-k * span);
    return whole > 0 ? -std::expm1(-k * t) / whole : t / span;
  };
  for (int i = 0; i < kCompartments; ++i) {
    const auto c = static_cast<std::size_t>(i);
    state.n2[c] = start.n2[c] + (end.n2[c] - start.n2[c]) * share(kZhl16c[c].n2HalfTime);
    state.he[c] = start.he[c] + (end.he[c] - start.he[c]) * share(kZhl16c[c].heHalfTime);
  }
  return state;
}

bool sameStay(const ProfilePoint& a, const ProfilePoint& b) {
  return a.depth == b.depth && a.gasId == b.gasId && b.time > a.time;
}

// Each compartment's direction towards the next moment that differs from it.
void setTrends(std::vector<TissueDetailPoint>& points) {
  for (std::size_t p = 0; p < points.size(); ++p) {
    for (std::size_t c = 0; c < static_cast<std::size_t>(kCompartments); ++c) {
      const double here = total(points[p].compartments[c]);
      double change = 0;
      for (std::size_t q = p + 1; q < points.size() && std::fabs(change) <= kSteadyBar; ++q) {
        change = total(points[q].compartments[c]) - here;
      }
      if (p + 1 == points.size() && p > 0) change = here - total(points[p - 1].compartments[c]);
      points[p].compartments[c].trend = change > kSteadyBar ? 1 : change < -kSteadyBar ? -1 : 0;
    }
  }
}

}  // namespace

std::array<CompartmentLoad, kCompartments> compartmentLoads(const TissueState& state, double ambient, double gf) {
  std::array<CompartmentLoad, kCompartments> loads{};
  const double g = gf / 100;
  for (std::size_t c = 0; c < static_cast<std::size_t>(kCompartments); ++c) {
    CompartmentLoad& load = loads[c];
    load.n2 = state.n2[c];
    load.he = state.he[c];
    const MixedCoefficients ab = mixedCoefficients(kZhl16c[c], load.n2, load.he);
    load.mValue = ab.a + ambient / ab.b;
    load.limit = ambient + g * (load.mValue - ambient);
    load.percentOfLimit = load.limit > 0 ? 100 * total(load) / load.limit : 0;
  }
  return loads;
}

int leadingCompartment(const std::array<CompartmentLoad, kCompartments>& loads) {
  int leading = 0;
  for (int c = 1; c < kCompartments; ++c) {
    if (loads[static_cast<std::size_t>(c)].percentOfLimit > loads[static_cast<std::size_t>(leading)].percentOfLimit) {
      leading = c;
    }
  }
  return leading;
}

TissueDetailResult calculateTissueDetail(const DivePlanInput& input) {
  std::vector<TissueState> states;
  const DivePlanResult plan = detail::planKeepingSamples(input, &states);
  TissueDetailResult result;
  result.isValid = plan.isValid;
  result.errors = plan.errors;
  const bool vpmb = input.diverProfile.decompressionModel == "vpmb";
  result.limitKind = vpmb ? "m_value_reference" : "gradient_factor";
  const std::vector<ProfilePoint>& samples = plan.profilePoints;
  assert(states.size() == samples.size());
  if (states.size() != samples.size() || samples.empty()) return result;

  const double runTime = samples.back().time;
  result.sampleMinutes = std::isfinite(runTime) ? std::max(1.0, std::ceil(runTime / kMinutesAtFullDetail)) : 1;
  const PressureScale scale = pressureScale(input.environment);
  result.points.reserve(samples.size() + static_cast<std::size_t>(kMinutesAtFullDetail) + 16);
  for (std::size_t s = 0; s < samples.size(); ++s) {
    const ProfilePoint& sample = samples[s];
    const double gf = vpmb ? 100 : sample.gfAtDepth;
    result.points.push_back(momentOf(states[s], sample.time, sample.depth, gf, scale));
    if (s + 1 == samples.size() || !sameStay(sample, samples[s + 1])) continue;
    // Whole multiples of sampleMinutes on the run-time clock inside the stay.
    const double span = samples[s + 1].time - sample.time;
    const double step = result.sampleMinutes;
    for (double t = (std::floor(sample.time / step) + 1) * step; t < samples[s + 1].time - 1e-9; t += step) {
      const TissueState within = withinStay(states[s], states[s + 1], t - sample.time, span);
      result.points.push_back(momentOf(within, t, sample.depth, gf, scale));
    }
  }
  setTrends(result.points);
  return result;
}

}  // namespace halvora
