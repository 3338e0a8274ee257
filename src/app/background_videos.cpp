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

BackgroundVideos::BackgroundVideos(Run& run, std::filesystem::path folder, Span span, const std::atomic<bool>& stop)
    : run_(run), folder_(std::move(folder)), span_(span), stop_(stop) {}

BackgroundVideos::~BackgroundVideos() {
  if (rendering_.joinable()) rendering_.join();
}

void BackgroundVideos::stepped() {
  const Place& place = run_.state().place;
  if (span_ == Span::game && place.stop == Stop::playerPhase && place.phase == 1) {
    gameStart_ = std::make_shared<const Snapshot>(Snapshot{run_.machine(), run_.state()});
  }
}

std::string BackgroundVideos::save() {
  if (busy_) return "still saving " + making_;
  // Made when first needed, as the screenshots' folder is; a folder that
  // cannot be made shows as a name that cannot be written.
  std::error_code ignored;
  std::filesystem::create_directories(folder_, ignored);
  const NumberedName name = reserveNumberedName(folder_, ".mp4");
  if (name.path.empty()) return "no video: " + name.failure;
  if (rendering_.joinable()) rendering_.join();
  making_ = name.path.filename().string();
  busy_ = true;
  // From the game's start, its keys since then and the file in memory; the
  // game reads the high-score file only at the title, so the bytes it holds
  // change no picture after a game's start.
  Run::SoFar soFar = run_.soFar();
  RunDescription replay{.from = gameStart_,
                        .script = std::move(soFar.script),
                        .hiscoreInMemory = soFar.hiscore.value_or(std::vector<std::uint8_t>{}),
                        .maxPolls = soFar.polls,
                        .video = name.path.string(),
                        .videoThreads = EncoderThreads::one,
                        .showsProgress = false};
  rendering_ = std::thread(&BackgroundVideos::render, this, std::move(replay), name.path.string());
  return "saving " + making_;
}

std::string BackgroundVideos::news() {
  const std::lock_guard lock(newsLock_);
  return std::exchange(news_, {});
}

void BackgroundVideos::render(RunDescription replay, std::string path) {
  // On Linux a thread has a niceness of its own.
  static_cast<void>(setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), renderNiceness));
  const std::int64_t polls = *replay.maxPolls;
  std::string told;
  try {
    Run render(std::move(replay));
    NullHost nothingShown;
    const int status = render.play(nothingShown, stop_);
    if (render.end().why == End::signal) {
      told = "no video: the program was stopped before " + making_ + " was made";
    } else if (status == 0) {
      told = "saved " + making_;
    } else {
      told = "no video: " + render.end().message;
    }
  } catch (const RunError& error) {
    told = std::string("no video: ") + error.what();
  }
  if (told.starts_with("saved")) {
    std::cerr << "varlok: " + told + ", the game to poll " + std::to_string(polls) + "\n" << std::flush;
  } else {
    // The name reserved for a video that was not made goes back.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    std::cerr << "varlok: " + told + "\n" << std::flush;
  }
  {
    const std::lock_guard lock(newsLock_);
    news_ = told;
  }
  busy_ = false;
}

}  // namespace varlok
