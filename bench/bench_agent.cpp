// How fast agents play, against the headless floor measured in the same run:
// environment steps a second with random actions (a learning agent's
// exploration), episodes reset as they end, for each way of observing (the
// state; the screen's colours; its grey levels at 84x84, alone and four
// stacked); batches of 2 and 16 on threads; and what a snapshot costs.
#include <benchmark/benchmark.h>

#include <cstdint>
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

void Steps(benchmark::State& bench, ObservationOptions observation) {
  const std::vector<Action> actions = randomActions();
  Environment environment({.observation = observation});
  environment.reset(0);
  std::vector<float> state(observation.kind == ObservationKind::state ? environment.observationSize() : 0);
  std::vector<std::uint8_t> picture(state.empty() ? environment.observationSize() : 0);
  std::size_t next = 0;
  for (auto _ : bench) {
    if (environment.ended()) environment.reset(environment.seed() + 1);
    const Transition t = environment.step(actions[next++ % actions.size()]);
    benchmark::DoNotOptimize(t);
    if (state.empty()) {
      environment.observe(picture);
      benchmark::DoNotOptimize(picture.data());
    } else {
      environment.observe(state);
      benchmark::DoNotOptimize(state.data());
    }
  }
  bench.counters["steps/s"] = benchmark::Counter(static_cast<double>(bench.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(Steps, state, ObservationOptions{});
BENCHMARK_CAPTURE(Steps, rgb, ObservationOptions{.kind = ObservationKind::rgb});
BENCHMARK_CAPTURE(Steps, grayscale84,
                  ObservationOptions{.kind = ObservationKind::grayscale, .height = 84, .width = 84});
BENCHMARK_CAPTURE(Steps, grayscale84Stack4,
                  ObservationOptions{.kind = ObservationKind::grayscale, .height = 84, .width = 84, .stack = 4});

// A batch, each step writing observations, rewards, flags and counts.
void Batch(benchmark::State& bench, int n) {
  const std::vector<Action> actions = randomActions();
  VectorEnvironment batch(n, {});
  BatchResults results(n, Environment({}));
  std::vector<std::uint64_t> seeds(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < seeds.size(); ++i) seeds[i] = i;
  batch.reset(seeds, {}, results.out());
  std::size_t next = 0;
  for (auto _ : bench) {
    batch.step(std::span(actions).subspan(next % (actions.size() - static_cast<std::size_t>(n)), n), results.out());
    next += static_cast<std::size_t>(n);
  }
  bench.counters["steps/s"] =
      benchmark::Counter(static_cast<double>(bench.iterations() * n), benchmark::Counter::kIsRate);
  bench.counters["threads"] = batch.threads();
}
BENCHMARK_CAPTURE(Batch, 2, 2)->UseRealTime();
BENCHMARK_CAPTURE(Batch, 16, 16)->UseRealTime();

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
