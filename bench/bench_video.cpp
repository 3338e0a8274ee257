// Videos rendered headless against real time: a minute of random play made
// into .mkv at 320x200 and .mp4 at 960x720, the encoders on one thread.
// "x_real_time" is the minute over the wall time it took (the goals: .mkv at
// least 10, .mp4 at least 4).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/failure.hpp"
#include "run/run.hpp"
#include "whole_run.hpp"

namespace varlok::bench {
namespace {

constexpr int renderedSeconds = 60;

// Stops the run after the game time rendered.
class MinuteHost final : public NullHost {
 public:
  explicit MinuteHost(std::atomic<bool>& rendered) : rendered_(rendered) {}
  FramesKept wants() const override { return FramesKept::sound; }
  void present(const Frame& frame) override {
    if (frame.at >= renderedSeconds * timerHz) rendered_ = true;
  }

 private:
  std::atomic<bool>& rendered_;
};

void Render(benchmark::State& bench, const char* name, VideoSize size) {
  if (!writesVideo()) {
    bench.SkipWithError("this build writes no videos");
    return;
  }
  const KeyScript script = randomKeys(1'000'000);
  const auto folder = std::filesystem::temp_directory_path();
  const std::string hiscore = (folder / "varlok-bench-video-hiscore").string();
  const std::string video = (folder / name).string();
  double wall = 0;
  for (auto _ : bench) {
    std::filesystem::remove(hiscore);
    const auto start = std::chrono::steady_clock::now();
    Run run(
        {.script = script, .hiscore = hiscore, .video = video, .videoSize = size, .videoThreads = EncoderThreads::one});
    std::atomic<bool> rendered{false};
    MinuteHost host(rendered);
    run.play(host, rendered);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  bench.counters["x_real_time"] = renderedSeconds * static_cast<double>(bench.iterations()) / wall;
  std::filesystem::remove(video);
  std::filesystem::remove(hiscore);
}

BENCHMARK_CAPTURE(Render, mkv_320x200, "varlok-bench.mkv", VideoSize{})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Render, mp4_960x720, "varlok-bench.mp4", VideoSize{960, 720})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Render, webm_960x720, "varlok-bench.webm", VideoSize{960, 720})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace varlok::bench

BENCHMARK_MAIN();
