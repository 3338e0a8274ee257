#include "app/background_videos.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <iostream>
#include <utility>

#include "host/files/numbered_name.hpp"

namespace varlok {
namespace {

// Below the game's own thread, which must keep its pace.
constexpr int renderNiceness = 10;

}  // namespace

BackgroundVideos::BackgroundVideos(Run& run, std::filesystem::path folder) : run_(run), folder_(std::move(folder)) {}

BackgroundVideos::~BackgroundVideos() {
  if (rendering_.joinable()) rendering_.join();
}

std::string BackgroundVideos::save() {
  if (busy_) return "still saving " + making_;
  // Made when first needed, as the screenshots' folder is; a folder that
  // cannot be made shows as a name that cannot be written.
  std::error_code ignored;
  std::filesystem::create_directories(folder_, ignored);
  const auto path = nextNumberedName(folder_, ".mp4");
  if (!path) return "no video: varlok-0001.mp4 to varlok-9999.mp4 are all taken";
  if (rendering_.joinable()) rendering_.join();
  making_ = path->filename().string();
  busy_ = true;
  rendering_ = std::thread(&BackgroundVideos::render, this, run_.soFar(), path->string());
  return "saving " + making_;
}

std::string BackgroundVideos::news() {
  const std::lock_guard lock(newsLock_);
  return std::exchange(news_, {});
}

void BackgroundVideos::render(Run::SoFar soFar, std::string path) {
  // On Linux a thread has a niceness of its own.
  static_cast<void>(setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), renderNiceness));
  std::string told;
  try {
    Run replay({.script = std::move(soFar.script),
                .hiscoreInMemory = soFar.hiscore.value_or(std::vector<std::uint8_t>{}),
                .maxPolls = soFar.polls,
                .video = path,
                .videoThreads = EncoderThreads::one,
                .showsProgress = false});
    NullHost nothingShown;
    if (replay.play(nothingShown) == 0) {
      told = "saved " + making_;
      std::cerr << "varlok: " + told + ", the game to poll " + std::to_string(soFar.polls) + "\n" << std::flush;
    } else {
      told = "no video: " + making_ + " failed";
    }
  } catch (const RunError& error) {
    told = std::string("no video: ") + error.what();
    std::cerr << "varlok: " + told + "\n" << std::flush;
  }
  {
    const std::lock_guard lock(newsLock_);
    news_ = told;
  }
  busy_ = false;
}

}  // namespace varlok
