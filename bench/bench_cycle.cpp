// The length of one cycle of the frame loop in game time: the pace of play.
// An empty sky and a busy one should last about as long, because the waits
// for absent objects stand in for their erase and draw.
#include <benchmark/benchmark.h>

#include <functional>

#include "picture/playfield.hpp"
#include "picture/sprites.hpp"
#include "platform/costs.hpp"
#include "play/frame_loop.hpp"

namespace varlok {
namespace {

using Arrange = std::function<void(Machine&, GameState&)>;

// Game time of one cycle — player phase, four bat steps, intruder step —
// after `arrange` has set up the sky on a new game.
GameTime cycleLength(const Arrange& arrange) {
  Machine m;
  GameState s;
  m.setGraphicsMode(0);
  buildSprites(m, s);
  s.random.state = 7685;
  startNewGame(m, s);
  arrange(m, s);
  const GameTime start = m.now();
  benchmark::DoNotOptimize(play(m, s, Stop::playerPhase));
  return m.now() - start;
}

// Bats low enough never to drop bombs, flying level; nobody else.
void emptySky(Machine& m, GameState& s) {
  for (int k = 1; k <= s.batCount; ++k) {
    m.putImage(s.batX[k], s.batY[k], s.imgBatA);
    s.batY[k] = 140;
    s.batDY[k] = 0;
    m.putImage(s.batX[k], s.batY[k], s.imgBatA);
  }
  s.lastKey = "";
  s.random.state = 1;  // no intruder turns up by chance in this cycle
}

// A shot in flight, four bats with their bombs falling, raider and diver.
void busySky(Machine& m, GameState& s) {
  emptySky(m, s);
  s.batX[4] = 200;
  s.batY[4] = 140;
  s.batDX[4] = 3;
  s.batDY[4] = 0;
  m.putImage(200, 140, s.imgBatA);
  s.batCount = 4;
  for (int k = 1; k <= 4; ++k) {
    s.bombActive[k] = 1;
    s.bombX[k] = static_cast<std::int16_t>(60 * k);
    s.bombY[k] = 60;
    m.putImage(s.bombX[k], 60, s.imgBomb);
  }
  s.bombDY = 3;
  s.shotActive = 1.0f;
  s.shotX = 40;
  s.shotY = 170;
  m.putImage(40, 170, s.imgShot);
  s.raiderActive = 1;
  s.raiderX = 1;
  s.raiderY = 20;
  s.raiderStep = 13;
  m.putImage(1, 20, s.imgRaider);
  s.diverActive = 1;
  s.diverX = 250;
  s.diverY = 20;
  s.diverDY = 10;
  m.putImage(250, 20, s.imgDiver);
}

double milliseconds(GameTime t) { return static_cast<double>(t) * 1000.0 / static_cast<double>(timerHz); }

void Cycle(benchmark::State& state, const Arrange& arrange) {
  GameTime length = 0;
  for (auto _ : state) benchmark::DoNotOptimize(length = cycleLength(arrange));
  state.counters["game_ms"] = milliseconds(length);
}

void Pace(benchmark::State& state) {
  double ratio = 0;
  for (auto _ : state) {
    ratio = static_cast<double>(cycleLength(busySky)) / static_cast<double>(cycleLength(emptySky));
  }
  state.counters["busy_over_empty"] = ratio;
}

BENCHMARK_CAPTURE(Cycle, empty_sky_three_bats, Arrange(emptySky))->Iterations(1);
BENCHMARK_CAPTURE(Cycle, shot_four_bombs_raider_diver, Arrange(busySky))->Iterations(1);
BENCHMARK(Pace)->Iterations(1);

}  // namespace
}  // namespace varlok

BENCHMARK_MAIN();
