// The window's pace while the game plays a key script, measured from inside
// the process: processor seconds per wall second, how far game time and wall
// time part, the largest gaps between frames and between presented frames,
// and how far the sound trails the picture. Measured from the first frame of
// the graphics screen (the title is left out) for the seconds asked.
//
// With "videos", Shift+F12's videos are made one after another all the
// while, into the high-score file's folder, to show what they cost the game.
//
//   window_pace KEYS HISCORE SECONDS [videos]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/background_videos.hpp"
#include "host/sdl/window_host.hpp"
#include "platform/failure.hpp"
#include "run/run.hpp"

namespace varlok {
namespace {

using Clock = std::chrono::steady_clock;

double processorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Watches the window's frames and stops the run after the seconds asked.
class Meter final : public Host {
 public:
  Meter(WindowHost& window, double seconds, GameVideos* videos, std::atomic<bool>& measured)
      : window_(window), seconds_(seconds), videos_(videos), measured_(measured) {}

  FramesKept wants() const override { return window_.wants(); }
  void typeKeys(Keyboard& keyboard) override { window_.typeKeys(keyboard); }
  void wait() override { window_.wait(); }
  void tell(std::string_view line) override { window_.tell(line); }
  std::optional<HostEnd> ended() const override { return window_.ended(); }

  void present(const Frame& frame) override {
    window_.present(frame);
    const Screen& screen = *frame.screen;
    const GameTime now = frame.at;
    // The next as soon as the last is saved.
    if (videos_ != nullptr && playing_) {
      if (videos_->save().starts_with("saving")) ++videosStarted_;
    }
    const Clock::time_point t = Clock::now();
    if (!playing_) {
      if (screen.mode() != ScreenMode::graphics) return;
      playing_ = true;
      start_ = lastFrame_ = lastPresented_ = t;
      startGame_ = now;
      startProcessor_ = processorSeconds();
      version_ = screen.version();
      return;
    }
    largestGap_ = std::max(largestGap_, between(lastFrame_, t));
    lastFrame_ = t;
    if (screen.version() != version_) {
      largestPresentedGap_ = std::max(largestPresentedGap_, between(lastPresented_, t));
      lastPresented_ = t;
      version_ = screen.version();
    }
    latencies_.push_back(std::chrono::duration<double>(window_.soundLatency()).count());
    ++frames_;
    lastGame_ = now;
    if (between(start_, t) >= seconds_) measured_ = true;
  }

  void finish(const Frame& last, bool lingers) override {
    const double processor = processorSeconds() - startProcessor_;
    const double wall = between(start_, lastFrame_);
    const double game = static_cast<double>(lastGame_ - startGame_) / timerHz;
    window_.finish(last, lingers);
    if (frames_ == 0) {
      std::cerr << "window_pace: the game never reached its graphics screen\n";
      return;
    }
    std::printf("wall_seconds %.3f\n", wall);
    std::printf("game_seconds %.3f\n", game);
    std::printf("drift_percent %.3f\n", 100.0 * (wall - game) / game);
    std::printf("processor_per_wall %.4f\n", processor / wall);
    std::printf("frames_per_second %.2f\n", static_cast<double>(frames_) / wall);
    std::printf("largest_frame_gap_ms %.1f\n", 1000.0 * largestGap_);
    std::printf("largest_presented_gap_ms %.1f\n", 1000.0 * largestPresentedGap_);
    std::sort(latencies_.begin(), latencies_.end());
    const auto share = [&](double part) {
      return 1000.0 * latencies_[static_cast<std::size_t>(part * static_cast<double>(latencies_.size() - 1))];
    };
    if (videos_ != nullptr) std::printf("videos_started %ld\n", videosStarted_);
    std::printf("sound_latency_ms median %.1f p95 %.1f largest %.1f\n", share(0.5), share(0.95), share(1.0));
  }

 private:
  WindowHost& window_;
  double seconds_;
  GameVideos* videos_;
  std::atomic<bool>& measured_;
  long videosStarted_ = 0;
  bool playing_ = false;
  Clock::time_point start_, lastFrame_, lastPresented_;
  GameTime startGame_ = 0;
  GameTime lastGame_ = 0;
  double startProcessor_ = 0.0;
  std::uint64_t version_ = 0;
  double largestGap_ = 0.0;
  double largestPresentedGap_ = 0.0;
  std::vector<double> latencies_;
  long frames_ = 0;
};

}  // namespace
}  // namespace varlok

int main(int argc, char** argv) {
  using namespace varlok;
  const bool videos = argc == 5 && std::string(argv[4]) == "videos";
  if (argc != 4 && !videos) {
    std::cerr << "usage: window_pace KEYS HISCORE SECONDS [videos]\n";
    return 2;
  }
  try {
    Run run({.keys = argv[1], .hiscore = argv[2], .keepsItsStart = videos});
    const std::atomic<bool> neverStopped{false};
    std::optional<BackgroundVideos> saving;
    if (videos) {
      saving.emplace(run, std::filesystem::path(argv[2]).parent_path(), BackgroundVideos::Span::wholeRun, neverStopped);
    }
    WindowHost window(WindowOptions{}, true);
    std::atomic<bool> measured{false};
    Meter meter(window, std::stod(argv[3]), saving ? &*saving : nullptr, measured);
    return run.play(meter, measured);
  } catch (const RunError& error) {
    std::cerr << "window_pace: " << error.what() << '\n';
    return 2;
  }
}
