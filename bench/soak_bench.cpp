// The soak driver's random user actions, each with its checks of every ROM file, as a rate.

#include "tests/fixture/SoakDriver.h"

#include <benchmark/benchmark.h>

namespace {

void BM_SoakActions(benchmark::State& state) {
  vendrel::testing::SoakDriver driver(7);
  if (!driver.started()) {
    state.SkipWithError("the editor did not start");
    return;
  }
  for (auto _ : state)
    driver.step();
  if (!driver.figures().failure.empty())
    state.SkipWithError(driver.figures().failure.c_str());
  state.counters["actions_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SoakActions)->Iterations(1000000)->Unit(benchmark::kMicrosecond);

} // namespace
