// How fast agents play, against the headless floor measured in the same run:
// environment steps a second with random actions (a learning agent's
// exploration), episodes reset as they end, with the state observed or the
// screen read as well; a batch of two on threads; and what a snapshot costs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "agent/environment.hpp"
#include "agent/vector_environment.hpp"
#include "whole_run.hpp"

namespace varlok {
namespace {

using bench::WholeRun;
BENCHMARK(WholeRun)->Unit(benchmark::kMillisecond);

// Random actions, drawn beforehand so that drawing costs nothing.
std::vector<Action> randomActions() {
  std::mt19937 rng(7);
  std::vector<Action> actions(1 << 16);
  for (Action& action : actions) action = static_cast<Action>(rng() % actionCount);
  return actions;
}

void steps(benchmark::State& bench, bool screen) {
  const std::vector<Action> actions = randomActions();
  Environment environment({});
  environment.reset(0);
  Observation observation{};
  std::uint64_t sum = 0;
  std::size_t next = 0;
  for (auto _ : bench) {
    if (environment.ended()) environment.reset(environment.seed() + 1);
    const Transition t = environment.step(actions[next++ % actions.size()]);
    environment.episode().observe(observation);
    benchmark::DoNotOptimize(t);
    benchmark::DoNotOptimize(observation);
    // The screen costs nothing to hand over; reading it is the agent's work.
    if (screen) sum += environment.episode().screen()[next % 64000];
  }
  benchmark::DoNotOptimize(sum);
  bench.counters["steps/s"] = benchmark::Counter(static_cast<double>(bench.iterations()), benchmark::Counter::kIsRate);
}

void AgentSteps(benchmark::State& bench) { steps(bench, false); }
BENCHMARK(AgentSteps);

void AgentStepsWithScreen(benchmark::State& bench) { steps(bench, true); }
BENCHMARK(AgentStepsWithScreen);

// A batch of two, each step writing observations, rewards and flags.
void VectorOfTwo(benchmark::State& bench) {
  constexpr int n = 2;
  const std::vector<Action> actions = randomActions();
  VectorEnvironment batch(n, {});
  std::vector<double> observations(n * observationSize);
  std::vector<double> rewards(n);
  bool terminated[n];
  bool truncated[n];
  std::vector<std::int64_t> polls(n);
  const BatchOut out{observations, {}, rewards, terminated, truncated, polls};
  batch.reset(0, out);
  std::size_t next = 0;
  for (auto _ : bench) {
    batch.step(std::span(actions).subspan(next % (actions.size() - n), n), out);
    next += n;
  }
  bench.counters["steps/s"] =
      benchmark::Counter(static_cast<double>(bench.iterations() * n), benchmark::Counter::kIsRate);
  bench.counters["threads"] = batch.threads();
}
BENCHMARK(VectorOfTwo)->UseRealTime();

// A snapshot and its restore, as a search tries a future and comes back.
void SnapshotAndRestore(benchmark::State& bench) {
  Environment environment({});
  environment.reset(2);
  for (int step = 0; step < 500; ++step) environment.step(Action::fire);
  for (auto _ : bench) {
    const Environment::Snapshot snapshot = environment.snapshot();
    environment.restore(snapshot);
  }
}
BENCHMARK(SnapshotAndRestore);

}  // namespace
}  // namespace varlok

BENCHMARK_MAIN();
