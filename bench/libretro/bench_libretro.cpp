// What a front end's rewind and run-ahead cost the core, which save a state
// every frame and load one as often: a frame, a save and a load, at the
// colour question, in play, and inside the cannon-loss animation, where a
// load takes again the step that made four seconds of frames (at its start
// it shows all but the first of them). The bytes of a
// state are printed with the figures.
#include <benchmark/benchmark.h>
#include <libretro.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "libretro/core.hpp"

namespace varlok {
namespace {

HeldButtons player(int frame) {
  const auto button = [](unsigned id) { return static_cast<HeldButtons>(1u << id); };
  if (frame >= 30 && frame < 32) return button(RETRO_DEVICE_ID_JOYPAD_X);
  if (frame >= 40 && frame < 42) return button(RETRO_DEVICE_ID_JOYPAD_B);
  if (frame < 60) return 0;
  HeldButtons held = 0;
  if (frame % 7 == 0) held |= button(RETRO_DEVICE_ID_JOYPAD_B);
  if (frame % 53 == 0) held |= button(frame % 106 == 0 ? RETRO_DEVICE_ID_JOYPAD_LEFT : RETRO_DEVICE_ID_JOYPAD_RIGHT);
  return held;
}

enum class Where { colourQuestion, play, cannonLossStart, cannonLoss };

// A core played up to the place asked for, from the same seed every time.
Core playedTo(Where where) {
  Core core(CoreStart{.seconds = 30});
  GameTime lead = 0;  // of the program over the frames shown
  for (int frame = 0; frame < 60 * 60 * 20; ++frame) {
    core.holdButtons(player(frame));
    core.advance();
    const GameTime before = std::exchange(lead, core.machine().now() - frameBoundary(frame + 1));
    switch (where) {
      case Where::colourQuestion:
        if (frame == 20) return core;
        break;
      case Where::play:
        // In a player phase, no step ahead of the frames by more than one.
        if (frame >= 600 && lead < frameBoundary(1)) return core;
        break;
      case Where::cannonLossStart:
        // The first frame of the animation: a load computes all of it again.
        if (lead > timerHz && before < frameBoundary(1)) return core;
        break;
      case Where::cannonLoss:
        // A step ran more than a second of game time ahead of the frames
        // shown: half a second into the animation.
        if (lead > timerHz && frame % 30 == 0) return core;
        break;
    }
  }
  throw std::runtime_error("the place was not reached in twenty minutes of play");
}

void saveState(benchmark::State& state, Where where) {
  Core core = playedTo(where);
  std::vector<std::uint8_t> bytes(core.stateSize());
  for (auto _ : state) benchmark::DoNotOptimize(core.saveState(bytes));
  state.counters["state_bytes"] = static_cast<double>(bytes.size());
}

void loadState(benchmark::State& state, Where where) {
  Core core = playedTo(where);
  std::vector<std::uint8_t> bytes(core.stateSize());
  core.saveState(bytes);
  for (auto _ : state) benchmark::DoNotOptimize(core.loadState(bytes));
}

// Run-ahead by one frame: each frame is run twice and a state saved and
// loaded between.
void frameWithRunAhead(benchmark::State& state, Where where) {
  Core core = playedTo(where);
  std::vector<std::uint8_t> bytes(core.stateSize());
  for (auto _ : state) {
    core.advance();
    core.saveState(bytes);
    core.advance();
    benchmark::DoNotOptimize(core.loadState(bytes));
  }
}

void frame(benchmark::State& state, Where where) {
  Core core = playedTo(where);
  for (auto _ : state) core.advance();
}

BENCHMARK_CAPTURE(saveState, colourQuestion, Where::colourQuestion)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(saveState, play, Where::play)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(saveState, cannonLoss, Where::cannonLoss)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(loadState, colourQuestion, Where::colourQuestion)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(loadState, play, Where::play)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(loadState, cannonLossStart, Where::cannonLossStart)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(loadState, cannonLoss, Where::cannonLoss)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frame, play, Where::play)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frameWithRunAhead, play, Where::play)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frameWithRunAhead, cannonLoss, Where::cannonLoss)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace varlok

BENCHMARK_MAIN();
