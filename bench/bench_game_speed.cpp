// How fast the game runs headless: whole runs of random keys in player phases
// a second (no trace, no sound file), and what one cycle costs, step by step
// and machine operation by operation, on a game in full swing.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "game/program.hpp"
#include "platform/failure.hpp"
#include "platform/key_script.hpp"
#include "platform/machine.hpp"
#include "play/frame_loop.hpp"
#include "play/intruders.hpp"
#include "play/swarm.hpp"

namespace varlok {
namespace {

// Counts player phases and games; a trace would cost more than the game.
class PhaseCounter final : public RunWatcher {
 public:
  void newGameStarts(const GameState&) override { ++games; }
  void playerPhaseStarts(const GameState&) override { ++phases; }
  void gameOverBegins(const GameState&) override {}
  std::int64_t phases = 0;
  std::int64_t games = 0;
};

// Random play as the soak plays it: a key every 1-11 polls, never the exit
// key, Enter every 400 polls so that every game over leads to the next game.
KeyScript randomKeys(std::int64_t polls) {
  static constexpr std::array<const char*, 12> keys = {" ", " ", " ", " ", ".", "0", "\0S", "\0R", "S", "R", "P", "q"};
  std::mt19937 rng(1);
  KeyScript script{30, {{1, "y"}, {1, " "}}};
  std::int64_t lastEnter = 2;
  for (std::int64_t poll = 2; poll <= polls; poll += 1 + static_cast<std::int64_t>(rng() % 11)) {
    if (poll - lastEnter >= 400) {
      script.keys.push_back({poll, "\r"});
      lastEnter = poll;
      continue;
    }
    const char* key = keys[rng() % keys.size()];
    script.keys.push_back({poll, key[0] == '\0' ? std::string(key, 2) : std::string(key)});
  }
  return script;
}

// A whole headless run of a million polls. The high-score file is a fresh
// empty one each run.
void WholeRun(benchmark::State& bench) {
  constexpr std::int64_t polls = 1'000'000;
  const KeyScript script = randomKeys(polls);
  const std::string hiscore = "/tmp/varlok-bench-hiscore";
  std::int64_t phases = 0;
  std::int64_t games = 0;
  for (auto _ : bench) {
    std::ofstream(hiscore, std::ios::out | std::ios::trunc).flush();
    NullHost host;
    Machine machine(host);
    machine.setSeconds(*script.seconds);
    machine.placeFile("HISCORE", hiscore);
    machine.keyboard().replay(script);
    machine.keyboard().setMaxPolls(polls);
    auto state = std::make_unique<GameState>();
    PhaseCounter counter;
    try {
      runProgram(machine, *state, counter);
    } catch (const ProgramEnd&) {
    }
    phases += counter.phases;
    games += counter.games;
  }
  bench.counters["phases/s"] = benchmark::Counter(static_cast<double>(phases), benchmark::Counter::kIsRate);
  bench.counters["polls/s"] =
      benchmark::Counter(static_cast<double>(polls * bench.iterations()), benchmark::Counter::kIsRate);
  bench.counters["phases/run"] = static_cast<double>(phases / bench.iterations());
  bench.counters["games/run"] = static_cast<double>(games / bench.iterations());
}
BENCHMARK(WholeRun)->Unit(benchmark::kMillisecond);

// A game in full swing: the corpus's long game stopped at a player phase late
// in its first game, with eight bats, raider and diver about. Its state and
// screen are kept so that the steps below can start again from them.
struct Stop {};

class StopAt final : public RunWatcher {
 public:
  explicit StopAt(std::int64_t phase) : phase_(phase) {}
  void newGameStarts(const GameState&) override {}
  void playerPhaseStarts(const GameState&) override {
    if (++phases_ == phase_) throw Stop{};
  }
  void gameOverBegins(const GameState&) override {}

 private:
  std::int64_t phase_;
  std::int64_t phases_ = 0;
};

class FullSwing : public benchmark::Fixture {
 public:
  void SetUp(benchmark::State&) override {
    std::ifstream in(VARLOK_SOURCE_DIR "/tests/replay/long-game.keys");
    machine_ = std::make_unique<Machine>(host_);
    machine_->placeFile("HISCORE", "/dev/null");
    const KeyScript script = readKeyScript(in, "long-game.keys");
    machine_->setSeconds(*script.seconds);
    machine_->keyboard().replay(script);
    state = std::make_unique<GameState>();
    StopAt stop(2400);
    try {
      runProgram(*machine_, *state, stop);
    } catch (const Stop&) {
    }
    // No more keys: the last one stays latched, and the script's exit key
    // never comes.
    machine_->keyboard().replay({});
    saved_ = std::make_unique<GameState>(*state);
    savedScreen_ = std::make_unique<Screen>(machine_->screen());
  }
  void TearDown(benchmark::State&) override { machine_.reset(); }

  Machine& machine() { return *machine_; }

  // Back to the stopped phase every `every` calls, off the clock.
  void restartEvery(benchmark::State& bench, std::int64_t& calls, std::int64_t every) {
    if (++calls % every != 0) return;
    bench.PauseTiming();
    *state = *saved_;
    machine_->screen() = *savedScreen_;
    bench.ResumeTiming();
  }

  std::unique_ptr<GameState> state;

 private:
  NullHost host_;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<GameState> saved_;
  std::unique_ptr<Screen> savedScreen_;
};

// One cycle: the player phase and the swarm ticks up to the next one.
BENCHMARK_F(FullSwing, Cycle)(benchmark::State& bench) {
  std::int64_t calls = 0;
  for (auto _ : bench) {
    playerPhase(machine(), *state);
    TickResult result;
    do {
      result = swarmTick(machine(), *state);
    } while (result == TickResult::nextTick);
    restartEvery(bench, calls, 64);
  }
}

BENCHMARK_F(FullSwing, PlayerPhase)(benchmark::State& bench) {
  std::int64_t calls = 0;
  for (auto _ : bench) {
    playerPhase(machine(), *state);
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
