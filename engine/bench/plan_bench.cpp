// Whole-plan timings of calculateDivePlan (run: halvora-bench; the medians are
// the *_median rows).
#include <benchmark/benchmark.h>

#include <halvora/exposure.hpp>
#include <halvora/physics.hpp>
#include <halvora/schedule.hpp>

namespace {

using namespace halvora;

DivePlanInput plan(double depth, double minutes, double o2, double he, std::initializer_list<double> decoO2) {
  DivePlanInput input;
  input.maxDepth = depth;
  input.bottomTime = minutes;
  input.tanks.push_back(createTank(createGas(o2, he, true, false), 40, 200));
  for (double deco : decoO2) input.tanks.push_back(createTank(createGas(deco, 0, false, true, 1.6), 11.1, 200));
  return input;
}

void run(benchmark::State& state, const DivePlanInput& input) {
  for (auto _ : state) {
    DivePlanResult result = calculateDivePlan(input);
    benchmark::DoNotOptimize(result);
  }
}

void Air18m20min(benchmark::State& state) { run(state, plan(18, 20, 21, 0, {})); }
void Air40m20minEan50Oxygen(benchmark::State& state) { run(state, plan(40, 20, 21, 0, {50, 100})); }
void Trimix60m25minEan50Oxygen(benchmark::State& state) { run(state, plan(60, 25, 18, 45, {50, 100})); }
void ThreeLevels(benchmark::State& state) {
  DivePlanInput input = plan(45, 40, 21, 35, {50, 100});
  input.levels = {{"a", 45, 15, 0, ""}, {"b", 30, 15, 1, ""}, {"c", 21, 10, 2, ""}};
  run(state, input);
}

BENCHMARK(Air18m20min)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(Air40m20minEan50Oxygen)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(Trimix60m25minEan50Oxygen)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(ThreeLevels)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
