// A run that goes on from a snapshot taken at a game's start makes the end
// of the whole run's video, picture for picture, and touches none of the
// files of the run it was taken from.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "decoded.hpp"
#include "host/files/video/video_writer.hpp"
#include "run/run.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

// Each picture of a video as the MD5 sum of its decoded pixels, in order.
std::vector<std::string> pictureSums(const std::string& video) {
  const std::string text = test::readCommand("ffmpeg -v error -i '" + video + "' -map 0:v -f framemd5 -");
  std::vector<std::string> sums;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] != '#') sums.push_back(line.substr(line.rfind(' ') + 1));
  }
  return sums;
}

TEST(VideoFromSnapshot, IsTheEndOfTheWholeRunsVideo) {
  if (!writesVideo()) GTEST_SKIP() << "this build writes no videos";
  const test::TempDir folder;
  const std::string keys = VARLOK_SOURCE_DIR "/tests/replay/restarts.keys";
  std::filesystem::copy_file(VARLOK_SOURCE_DIR "/tests/replay/start-1-byte.hiscore", folder.file("HISCORE"));
  varlok::Run whole(
      {.keys = keys, .hiscore = folder.file("HISCORE"), .maxPolls = 450, .video = folder.file("whole.mkv")});
  NullHost host;
  const std::atomic<bool> neverStopped{false};
  whole.begin(host);
  std::shared_ptr<const Snapshot> secondGame;
  while (whole.advance(neverStopped)) {
    const Place& place = whole.state().place;
    if (place.game == 2 && place.stop == Stop::playerPhase && place.phase == 1) {
      secondGame = std::make_shared<const Snapshot>(Snapshot{whole.machine(), whole.state()});
    }
  }
  ASSERT_EQ(whole.finish(), 0);
  ASSERT_NE(secondGame, nullptr);
  const auto hiscore = test::readBytes(folder.file("HISCORE"));
  const auto written = std::filesystem::last_write_time(folder.file("HISCORE"));

  varlok::Run tail({.from = secondGame,
                    .keys = keys,
                    .hiscoreInMemory = hiscore,
                    .maxPolls = 450,
                    .video = folder.file("tail.mkv")});
  ASSERT_EQ(tail.play(host), 0);
  EXPECT_EQ(test::readBytes(folder.file("HISCORE")), hiscore);
  EXPECT_EQ(std::filesystem::last_write_time(folder.file("HISCORE")), written);

  const std::vector<std::string> all = pictureSums(folder.file("whole.mkv"));
  const std::vector<std::string> end = pictureSums(folder.file("tail.mkv"));
  ASSERT_GT(end.size(), 300u);
  ASSERT_LT(end.size() + 1000, all.size());
  EXPECT_EQ(end, std::vector<std::string>(all.end() - static_cast<std::ptrdiff_t>(end.size()), all.end()));
  // The sound lasts as long as the pictures.
  const double pictures = static_cast<double>(end.size()) / framesPerSecond;
  const double sound = static_cast<double>(test::soundOf(folder.file("tail.mkv")).size()) / 44'100;
  EXPECT_NEAR(sound, pictures, 0.05);
}

}  // namespace
}  // namespace varlok
