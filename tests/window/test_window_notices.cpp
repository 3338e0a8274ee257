// Notices over the picture in a real window under Xvfb: after F12 and after a
// volume key a notice shows for a moment, and during a pause for as long as
// it lasts; a notice is in neither the
// screenshot nor the video, which is the same as a replay's without a window. The screenshot goes into the Pictures
// folder the desktop names, at 1600x1200, each screen pixel 5x6.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/files/video/video_writer.hpp"
#include "support/temp_dir.hpp"
#include "window_rig.hpp"

namespace varlok {
namespace {

using namespace std::chrono_literals;
using test::Child;
using test::readText;

const std::string varlok = VARLOK_BINARY;

bool hasPhase(const std::string& path) { return readText(path).find("\"t\":\"phase\"") != std::string::npos; }

// Whether the server's bytes of a window (32 bits a pixel, blue first) hold a
// white pixel: the notices' letters. No colour of the game in colour is
// white.
bool showsWhite(const std::vector<char>& window) {
  for (std::size_t i = 0; i + 3 < window.size(); i += 4) {
    if ((window[i] & window[i + 1] & window[i + 2]) == static_cast<char>(0xFF)) return true;
  }
  return false;
}

struct Png {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<png_byte> rgb;
};

Png readPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Png png;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return png;
  image.format = PNG_FORMAT_RGB;
  png.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr)) return png;
  png.width = image.width;
  png.height = image.height;
  return png;
}

bool hasWhite(const std::vector<png_byte>& rgb) {
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    if (rgb[i] == 0xFF && rgb[i + 1] == 0xFF && rgb[i + 2] == 0xFF) return true;
  }
  return false;
}

// The MD5 sum of a video's pictures as decoded; empty when it cannot be
// decoded.
std::string picturesSum(const std::string& video) {
  const std::string command = "ffmpeg -v error -i '" + video + "' -map 0:v -f md5 - 2>/dev/null";
  FILE* out = popen(command.c_str(), "r");
  if (out == nullptr) return {};
  char sum[64] = {};
  const bool read = std::fgets(sum, sizeof sum, out) != nullptr;
  return pclose(out) == 0 && read ? std::string(sum) : std::string();
}

TEST(WindowNotices, F12AndTheVolumeShowANoticeThatNoFileHolds) {
  test::Xvfb x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start; the window tests need it";
  const test::TempDir dir;
  // The desktop names a Pictures folder of its own; not the first start.
  std::filesystem::create_directories(dir.file("config/varlok"));
  std::ofstream(dir.file("config/user-dirs.dirs")) << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  std::ofstream(dir.file("config/varlok/varlok.conf")) << "volume = 100\n";
  std::vector<std::string> arguments{varlok,      "--seconds", "30",          "--user-folders", "--hiscore",
                                     "w.hiscore", "--trace",   "/dev/stdout", "--record",       "w.keys"};
  const bool video = writesVideo();
  if (video) arguments.insert(arguments.end(), {"--video", "w.mkv"});
  Child game(arguments,
             {"DISPLAY=" + x.display(), "SDL_AUDIODRIVER=dummy", "HOME=" + dir.path().string(),
              "XDG_CONFIG_HOME=" + dir.file("config")},
             dir.path().string(), dir.file("window.err"), dir.file("w.trace"));
  const unsigned long window = test::findWindow(x.display());
  ASSERT_NE(window, 0u) << readText(dir.file("window.err"));
  test::xdotool(x.display(), "windowfocus --sync " + std::to_string(window));
  ASSERT_TRUE(test::waitUntil(60s, [&] {
    test::xdotool(x.display(), "key y space");
    return test::waitUntil(1s, [&] { return hasPhase(dir.file("w.trace")); });
  }));
  const auto noticeShows = [&] { return showsWhite(test::grabWindow(x.display(), window)); };
  ASSERT_FALSE(noticeShows());

  for (const char* key : {"F12", "ctrl+Down"}) {
    test::xdotool(x.display(), std::string("key ") + key);
    const auto pressed = std::chrono::steady_clock::now();
    EXPECT_TRUE(test::waitUntil(3s, noticeShows)) << key;
    // It goes after about two seconds.
    EXPECT_TRUE(test::waitUntil(5s, [&] { return !noticeShows(); })) << key;
    EXPECT_GE(std::chrono::steady_clock::now() - pressed, 1500ms) << key;
  }
  // P: the notice stands for as long as the game waits in its pause, and
  // goes with the key that ends it.
  test::xdotool(x.display(), "key p");
  EXPECT_TRUE(test::waitUntil(3s, noticeShows)) << "paused";
  std::this_thread::sleep_for(2500ms);
  EXPECT_TRUE(noticeShows()) << "still paused";
  test::xdotool(x.display(), "key Right");
  EXPECT_TRUE(test::waitUntil(3s, [&] { return !noticeShows(); })) << "the pause ended";
  ASSERT_TRUE(test::waitUntil(60s, [&] {
    test::xdotool(x.display(), "key x");
    return test::waitUntil(1s, [&] { return !game.running(); });
  }));
  ASSERT_EQ(game.wait(1s), 0) << readText(dir.file("window.err"));
  EXPECT_EQ(readText(dir.file("config/varlok/varlok.conf")), "volume = 90\n");

  // The screenshot: the picture at 1600x1200, each screen pixel 5x6, and no
  // notice.
  const Png shot = readPng(dir.file("Bilder/varlok-0001.png"));
  ASSERT_EQ(shot.width, 1600u) << "no screenshot in the Pictures folder: " << readText(dir.file("window.err"));
  ASSERT_EQ(shot.height, 1200u);
  EXPECT_FALSE(hasWhite(shot.rgb));
  std::size_t unlike = 0;
  for (std::size_t row = 0; row < 1200; ++row) {
    for (std::size_t column = 0; column < 1600; ++column) {
      const std::size_t corner = ((row - row % 6) * 1600 + (column - column % 5)) * 3;
      const std::size_t at = (row * 1600 + column) * 3;
      for (std::size_t c = 0; c < 3; ++c) unlike += shot.rgb[at + c] != shot.rgb[corner + c] ? 1 : 0;
    }
  }
  EXPECT_EQ(unlike, 0u) << "screen pixels that are not 5x6 blocks";

  // The video is what a replay without any window makes.
  if (video) {
    Child replay({varlok, "--headless", "--keys", "w.keys", "--hiscore", "h.hiscore", "--video", "h.mkv"}, {},
                 dir.path().string(), dir.file("headless.err"));
    ASSERT_EQ(replay.wait(120s), 0) << readText(dir.file("headless.err"));
    const std::string sum = picturesSum(dir.file("w.mkv"));
    EXPECT_FALSE(sum.empty());
    EXPECT_EQ(sum, picturesSum(dir.file("h.mkv")));
  }
}

// On the first start (no settings yet) a notice tells of the arrows until
// the player moves the cannon; on the next start it is gone.
TEST(WindowNotices, TheFirstStartTellsOfTheArrowsUntilTheCannonMoves) {
  test::Xvfb x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start; the window tests need it";
  const test::TempDir dir;
  for (const bool first : {true, false}) {
    Child game({varlok, "--seconds", "30", "--hiscore", "w.hiscore", "--trace", "/dev/stdout"},
               {"DISPLAY=" + x.display(), "SDL_AUDIODRIVER=dummy", "HOME=" + dir.path().string(),
                "XDG_CONFIG_HOME=" + dir.file("config")},
               dir.path().string(), dir.file("window.err"), dir.file("w.trace"));
    const unsigned long window = test::findWindow(x.display());
    ASSERT_NE(window, 0u) << readText(dir.file("window.err"));
    test::xdotool(x.display(), "windowfocus --sync " + std::to_string(window));
    // (The title's own text is white: the notice shows in play.)
    ASSERT_TRUE(test::waitUntil(60s, [&] {
      test::xdotool(x.display(), "key y space");
      return test::waitUntil(1s, [&] { return hasPhase(dir.file("w.trace")); });
    }));
    const auto noticeShows = [&] { return showsWhite(test::grabWindow(x.display(), window)); };
    EXPECT_EQ(noticeShows(), first);
    test::xdotool(x.display(), "key space");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(noticeShows(), first) << "fired: the cannon has not moved";
    test::xdotool(x.display(), "key Right");
    EXPECT_TRUE(test::waitUntil(2s, [&] { return !noticeShows(); }));
    test::askToClose(x.display(), window);
    ASSERT_EQ(game.wait(20s), 0) << readText(dir.file("window.err"));
  }
}

}  // namespace
}  // namespace varlok
