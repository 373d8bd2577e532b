// Whole-plan timings (run: halvora-bench; the medians are the *_median rows).
// The plans are the documents in plans.json, which the interface's
// WebAssembly benchmark (ui/scripts/bench-engine.mjs) runs too. Each plan is
// timed twice:
//   <name>           the plan alone (calculateDivePlan on the read input; for
//                    a calculateContingencies entry, the contingency plans of
//                    its "input" with its "deeper" and "longer")
//   <name>/callJson  the arguments document read, the plan, the result
//                    written as text
//   <name>/callJsonPacked  the same with the profile points handed over as
//                    numbers (what the interface calls)
//   <name>/calculateTissueDetail  the plan's tissues compartment by
//                    compartment through callJsonPacked, as the interface asks
//                    for them when the tissue pictures are open (plans only)
#include <benchmark/benchmark.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include <halvora/api.hpp>
#include <halvora/contingency.hpp>
#include <halvora/json.hpp>
#include <halvora/schedule.hpp>

namespace {

using namespace halvora;

struct BenchPlan {
  std::string name;
  std::string function;
  std::string arguments;  // compact JSON text
  DivePlanInput input;
  std::optional<ContingencyOptions> contingencies;  // a calculateContingencies entry
};

bool readPlans(const std::string& path, std::vector<BenchPlan>& plans) {
  std::ifstream file(path);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  Json document;
  if (!file || parseJson(text, document) || !document.is_array()) {
    std::cerr << "halvora-bench: cannot read the plans in " << path << "\n";
    return false;
  }
  for (const Json& entry : document) {
    BenchPlan plan{entry.value("name", ""), entry.value("function", ""), dumpJson(entry["arguments"]), {}, {}};
    const Json* input = &entry["arguments"];
    if (plan.function == "calculateContingencies") {
      const Json& arguments = entry["arguments"];
      plan.contingencies = ContingencyOptions{arguments.value("deeper", 3.0), arguments.value("longer", 3.0)};
      input = &arguments["input"];
    }
    if (auto error = fromJson(*input, "arguments", plan.input)) {
      std::cerr << "halvora-bench: " << plan.name << ": " << error->message << "\n";
      return false;
    }
    plans.push_back(std::move(plan));
  }
  return true;
}

void planAlone(benchmark::State& state, const BenchPlan* plan) {
  if (plan->contingencies) {
    for (auto _ : state) {
      ContingencyResult result = calculateContingencies(plan->input, *plan->contingencies);
      benchmark::DoNotOptimize(result);
    }
    return;
  }
  for (auto _ : state) {
    DivePlanResult result = calculateDivePlan(plan->input);
    benchmark::DoNotOptimize(result);
  }
}

void planThroughCallJson(benchmark::State& state, const BenchPlan* plan) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string result = callJson(plan->function, plan->arguments);
    bytes = result.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["resultBytes"] = static_cast<double>(bytes);
}

void planThroughCallJsonPacked(benchmark::State& state, const BenchPlan* plan) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    PackedText result = callJsonPacked(plan->function, plan->arguments);
    bytes = result.text.size() + result.numbers.size() * sizeof(double);
    benchmark::DoNotOptimize(result);
  }
  state.counters["resultBytes"] = static_cast<double>(bytes);
}

void tissueDetailThroughCallJsonPacked(benchmark::State& state, const BenchPlan* plan) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    PackedText result = callJsonPacked("calculateTissueDetail", plan->arguments);
    bytes = result.text.size() + result.numbers.size() * sizeof(double);
    benchmark::DoNotOptimize(result);
  }
  state.counters["resultBytes"] = static_cast<double>(bytes);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<BenchPlan> plans;
  if (!readPlans(HALVORA_BENCH_PLANS, plans)) return 1;
  for (const BenchPlan& plan : plans) {
    benchmark::RegisterBenchmark(plan.name.c_str(), planAlone, &plan)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((plan.name + "/callJson").c_str(), planThroughCallJson, &plan)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((plan.name + "/callJsonPacked").c_str(), planThroughCallJsonPacked, &plan)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
    if (plan.contingencies) continue;
    benchmark::RegisterBenchmark((plan.name + "/calculateTissueDetail").c_str(), tissueDetailThroughCallJsonPacked, &plan)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
