// How fast the game runs headless: whole runs of random keys in player phases
// a second (no trace, no sound file), and what one cycle costs, step by step
// and machine operation by operation, on a game in full swing.
#include <benchmark/benchmark.h>

#include <atomic>

#include <cstdint>
#include <memory>

#include "platform/failure.hpp"
#include "play/frame_loop.hpp"
#include "play/intruders.hpp"
#include "play/swarm.hpp"
#include "run/run.hpp"
#include "whole_run.hpp"

namespace varlok {
namespace {

using bench::WholeRun;
BENCHMARK(WholeRun)->Unit(benchmark::kMillisecond);

// A game in full swing: the corpus's long game stopped at a player phase late
// in its first game, with eight bats, raider and diver about. Its state and
// screen are kept so that the steps below can start again from them.
class FullSwing : public benchmark::Fixture {
 public:
  void SetUp(benchmark::State&) override {
    run_ = std::make_unique<varlok::Run>(
        RunDescription{.keys = VARLOK_SOURCE_DIR "/tests/replay/long-game.keys", .hiscore = "/dev/null"});
    run_->begin(host_);
    state = &run_->state();
    const std::atomic<bool> neverStopped{false};
    while (state->place.phase < 2400 && run_->advance(neverStopped)) {
    }
    // No more keys: the last one stays latched, and the script's exit key
    // never comes.
    machine().keyboard().replay({});
    saved_ = std::make_unique<GameState>(*state);
    savedScreen_ = std::make_unique<Screen>(machine().screen());
  }
  void TearDown(benchmark::State&) override { run_.reset(); }

  Machine& machine() { return run_->machine(); }

  // Back to the stopped phase every `every` calls, off the clock.
  void restartEvery(benchmark::State& bench, std::int64_t& calls, std::int64_t every) {
    if (++calls % every != 0) return;
    bench.PauseTiming();
    *state = *saved_;
    machine().screen() = *savedScreen_;
    bench.ResumeTiming();
  }

  GameState* state = nullptr;

 private:
  NullHost host_;
  std::unique_ptr<varlok::Run> run_;
  std::unique_ptr<GameState> saved_;
  std::unique_ptr<Screen> savedScreen_;
};

// One cycle: the player phase and the swarm ticks up to the next one.
BENCHMARK_F(FullSwing, Cycle)(benchmark::State& bench) {
  std::int64_t calls = 0;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(play(machine(), *state, Stop::playerPhase));
    restartEvery(bench, calls, 64);
  }
}

BENCHMARK_F(FullSwing, PlayerPhase)(benchmark::State& bench) {
  std::int64_t calls = 0;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(readPlayerKey(machine(), *state));
    benchmark::DoNotOptimize(obeyPlayerKey(machine(), *state));
    restartEvery(bench, calls, 64);
  }
}

BENCHMARK_F(FullSwing, BatStep)(benchmark::State& bench) {
  std::int64_t calls = 0;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(batStep(machine(), *state));
    restartEvery(bench, calls, 64);
  }
}

BENCHMARK_F(FullSwing, IntruderStep)(benchmark::State& bench) {
  std::int64_t calls = 0;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(intruderStep(machine(), *state));
    restartEvery(bench, calls, 64);
  }
}

// The machine operations a cycle is made of.
BENCHMARK_F(FullSwing, PutBatImage)(benchmark::State& bench) {
  for (auto _ : bench) machine().putImage(100, 100, state->imgBatA);
}

BENCHMARK_F(FullSwing, PutBombImage)(benchmark::State& bench) {
  for (auto _ : bench) machine().putImage(100, 100, state->imgBomb);
}

BENCHMARK_F(FullSwing, PollKey)(benchmark::State& bench) {
  for (auto _ : bench) benchmark::DoNotOptimize(machine().pollKey());
}

BENCHMARK_F(FullSwing, NextRandom)(benchmark::State& bench) {
  for (auto _ : bench) benchmark::DoNotOptimize(machine().nextRandom(state->random));
}

BENCHMARK_F(FullSwing, Delay)(benchmark::State& bench) {
  for (auto _ : bench) machine().delay(100);
}

BENCHMARK_F(FullSwing, PlayFireTune)(benchmark::State& bench) {
  for (auto _ : bench) machine().playTune(state->tuneFire);
}

BENCHMARK_F(FullSwing, PrintScore)(benchmark::State& bench) {
  for (auto _ : bench) {
    machine().locate(1, 7);
    machine().printNumber(state->score, true);
  }
}

}  // namespace
}  // namespace varlok

BENCHMARK_MAIN();
