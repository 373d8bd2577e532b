// Rebreather timings (run: halvora-rebreather-bench; the medians are the
// *_median rows). The workspace plans a rebreather dive and then its bailout
// after every edit, so the pair is what a user waits for.
#include <benchmark/benchmark.h>

#include <halvora/exposure.hpp>
#include <halvora/physics.hpp>
#include <halvora/rebreather.hpp>
#include <halvora/successive.hpp>

namespace {

using namespace halvora;

// 60 m for 30 min on a Tx 18/45 diluent.
DivePlanInput trimixDive() {
  DivePlanInput input;
  input.circuitType = "closed";
  input.maxDepth = 60;
  input.bottomTime = 30;
  CcrConfig config;
  config.diluent = createGas(18, 45, true, false);
  config.diluentTank.gas = *config.diluent;
  input.ccrConfig = config;
  return input;
}

// Bailout on Tx 18/45 and EAN 50.
BailoutConfig trimixBailout() {
  BailoutConfig config;
  config.enabled = true;
  config.bailoutTanks = {createTank(createGas(18, 45, true, false), 24, 200),
                         createTank(createGas(50, 0, false, true, 1.6), 11.1, 200)};
  return config;
}

void Ccr60m30minTx1845WithBailout(benchmark::State& state) {
  const DivePlanInput input = trimixDive();
  const BailoutConfig bailout = trimixBailout();
  for (auto _ : state) {
    DivePlanResult plan = calculateCCRDivePlan(input);
    BailoutResult result = calculateBailoutPlan(plan, bailout, input.diverProfile, input.environment);
    benchmark::DoNotOptimize(plan);
    benchmark::DoNotOptimize(result);
  }
}

void Ccr60m30minTx1845(benchmark::State& state) {
  const DivePlanInput input = trimixDive();
  for (auto _ : state) {
    DivePlanResult plan = calculateCCRDivePlan(input);
    benchmark::DoNotOptimize(plan);
  }
}

void SuccessiveDivesIntervalSuggestion(benchmark::State& state) {
  const GasMix air = createGas(21, 0, true, false);
  const std::vector<SuccessiveDiveInput> dives = {{"a", 18, 25, air}, {"b", 18, 25, air}, {"c", 15, std::nullopt, air}};
  const std::vector<SurfaceIntervalInput> intervals = {{"i", std::nullopt}, {"j", 60}};
  for (auto _ : state) {
    SuccessiveDivesResult result = analyzeSuccessiveDives(dives, intervals, DiverProfile{}, Environment{});
    benchmark::DoNotOptimize(result);
  }
}

BENCHMARK(Ccr60m30minTx1845WithBailout)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ccr60m30minTx1845)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(SuccessiveDivesIntervalSuggestion)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
