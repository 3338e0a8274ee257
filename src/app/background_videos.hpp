#pragma once
// Shift+F12's videos: the game so far replayed by a second machine on a
// thread of its own, at a lower priority, and encoded there by one encoder
// thread, while the player goes on at full pace. The game so far is the
// game since its start, replayed from a snapshot taken there, or on request
// the whole run since the program started. The replay holds the high-score
// file in memory and never touches the player's. One video at a time; the
// program waits for it at its end, unless a signal stops the program: then
// the video is not made, its file goes, and a line says so. When it is
// saved, the title bar and a line on standard error say so.
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/window.hpp"
#include "run/run.hpp"

namespace varlok {

class BackgroundVideos final : public GameVideos {
 public:
  // What a video shows.
  enum class Span { game, wholeRun };

  // `run` is the game being played (made with keepsItsStart); the videos go
  // into `folder` as varlok-NNNN.mp4; `stop` is the program's stop request.
  BackgroundVideos(Run& run, std::filesystem::path folder, Span span, const std::atomic<bool>& stop);
  // Waits for the video being made.
  ~BackgroundVideos() override;
  BackgroundVideos(const BackgroundVideos&) = delete;
  BackgroundVideos& operator=(const BackgroundVideos&) = delete;

  // After each step of the run: keeps a new game's start.
  void stepped();

  std::string save() override;
  std::string news() override;

 private:
  void render(RunDescription replay, std::string path);

  Run& run_;
  std::filesystem::path folder_;
  Span span_;
  const std::atomic<bool>& stop_;
  // The run as it stood at the start of the game under way.
  std::shared_ptr<const Snapshot> gameStart_;
  std::thread rendering_;
  std::atomic<bool> busy_{false};
  std::string making_;  // the name of the one being made
  std::mutex newsLock_;
  std::string news_;
};

}  // namespace varlok
