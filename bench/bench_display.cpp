// The display's busy paths: putImage moves every object of the game, many
// millions of times in a long run; the others show what drawing and printing
// cost against it.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/number_format.hpp"
#include "platform/screen.hpp"

namespace varlok {
namespace {

// Benchmarks draw only what the screen takes: a refusal would be a bug here.
void done(Refusal refused) {
  if (refused != nullptr) std::abort();
}

Screen graphicsScreen() {
  Screen screen;
  done(screen.setGraphicsMode(0));
  return screen;
}

void putImageBat(benchmark::State& state) {
  Screen screen = graphicsScreen();
  done(screen.drawLine(100, 100, 110, 103, 2));
  SpriteImage bat;
  bat.capacity = 204;
  done(screen.captureImage(100, 100, 110, 103, bat));  // 11 x 4, as a bat
  for (auto _ : state) {
    benchmark::DoNotOptimize(screen.putImage(150, 60, bat));
    benchmark::DoNotOptimize(screen.pixel(150, 60));
  }
}
BENCHMARK(putImageBat);

void drawLineAcross(benchmark::State& state) {
  Screen screen = graphicsScreen();
  for (auto _ : state) {
    benchmark::DoNotOptimize(screen.drawLine(0, 0, 319, 199, 3));  // 320 pixels
    benchmark::DoNotOptimize(screen.pixel(319, 199));
  }
}
BENCHMARK(drawLineAcross);

void floodFillWholeScreen(benchmark::State& state) {
  Screen screen = graphicsScreen();
  int paint = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(screen.floodFill(160, 100, paint, paint));  // every pixel is the other colour
    paint = 3 - paint;
    benchmark::DoNotOptimize(screen.pixel(0, 0));
  }
}
BENCHMARK(floodFillWholeScreen);

void printScore(benchmark::State& state) {
  Screen screen = graphicsScreen();
  float score = 0;
  for (auto _ : state) {
    done(screen.locate(1, 7));
    screen.printNumber(score, false);
    score += 150;
  }
}
BENCHMARK(printScore);

void formatSmallFraction(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(formatNumber(1.234567e-30f));
}
BENCHMARK(formatSmallFraction);

}  // namespace
}  // namespace varlok

BENCHMARK_MAIN();
