#pragma once
// Shift+F12's videos: the game so far replayed by a second machine on a
// thread of its own, at a lower priority, and encoded there by one encoder
// thread, while the player goes on at full pace. The replay holds the
// high-score bytes the run started from in memory and never opens the
// player's file. One video at a time; the program waits for it at its end.
// When it is saved, the title bar and a line on standard error say so.
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "host/window.hpp"
#include "run/run.hpp"

namespace varlok {

class BackgroundVideos final : public GameVideos {
 public:
  // `run` is the game being played (made with keepsItsStart); the videos go
  // into `folder` as varlok-NNNN.mp4.
  BackgroundVideos(Run& run, std::filesystem::path folder);
  // Waits for the video being made.
  ~BackgroundVideos() override;
  BackgroundVideos(const BackgroundVideos&) = delete;
  BackgroundVideos& operator=(const BackgroundVideos&) = delete;

  std::string save() override;
  std::string news() override;

 private:
  void render(Run::SoFar soFar, std::string path);

  Run& run_;
  std::filesystem::path folder_;
  std::thread rendering_;
  std::atomic<bool> busy_{false};
  std::string making_;  // the name of the one being made
  std::mutex newsLock_;
  std::string news_;
};

}  // namespace varlok
