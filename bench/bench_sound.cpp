// The sound path: the speaker queue that every frame boundary empties, the
// tune reader, and the square wave behind the window's audio and --wav.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/present/square_wave.hpp"
#include "platform/speaker.hpp"
#include "platform/tune.hpp"

namespace varlok {
namespace {

// The game's longest tune.
constexpr std::string_view longestTune = "MB O3 T64  A B C D E F G O4 A B C D E F G O5 A B C D E F G T255";

// Notes queued in background mode and taken frame by frame, as in play.
void speakerQueueAndTake(benchmark::State& state) {
  Speaker speaker;
  std::vector<ToneSegment> sounded;
  std::int64_t frame = 0;
  for (auto _ : state) {
    const GameTime now = frameBoundary(frame);
    speaker.queue(now, {1000, 7});
    speaker.queue(now, {0, 1});
    ++frame;
    sounded.clear();
    speaker.takeSounded(frameBoundary(frame), sounded);
    benchmark::DoNotOptimize(sounded.data());
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(speakerQueueAndTake);

// A frame boundary with nothing queued: the common case headless.
void speakerIdleFrame(benchmark::State& state) {
  Speaker speaker;
  std::vector<ToneSegment> sounded;
  std::int64_t frame = 0;
  for (auto _ : state) {
    speaker.takeSounded(frameBoundary(++frame), sounded);
    benchmark::DoNotOptimize(sounded.data());
  }
}
BENCHMARK(speakerIdleFrame);

void parseLongestTune(benchmark::State& state) {
  int entries = 0;
  for (auto _ : state) {
    MusicState music;
    playTuneText(longestTune, music, [&entries](const SoundEntry&) { ++entries; });
    benchmark::DoNotOptimize(entries);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(parseLongestTune);

// One frame of audio (735 samples at 44.1 kHz) of a tone; the lowest tone has
// the most harmonics to add.
void squareWaveFrame(benchmark::State& state) {
  SquareWave wave(44'100);
  const auto hz = static_cast<int>(state.range(0));
  std::vector<std::int16_t> out;
  std::int64_t frame = 0;
  for (auto _ : state) {
    const ToneSegment tone{frameBoundary(frame), frameBoundary(frame + 1), hz};
    out.clear();
    wave.render({&tone, 1}, tone.start, tone.end, out);
    ++frame;
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 735);
}
BENCHMARK(squareWaveFrame)->Arg(37)->Arg(440)->Arg(5000);

}  // namespace
}  // namespace varlok

BENCHMARK_MAIN();
