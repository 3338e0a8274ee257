// The program in a window on a desktop with a window manager (openbox under
// Xvfb): what the player sees at the edges of a run. The window's size
// limits, its place and its remembered settings, the paused title, the last
// picture that stays, the grey shades, the window's class, and a display
// killed or the window destroyed under the run.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "host/present/colours.hpp"
#include "support/temp_dir.hpp"
#include "window_rig.hpp"

namespace varlok {
namespace {

using namespace std::chrono_literals;
using test::Child;
using test::readText;

const std::string varlok = VARLOK_BINARY;
constexpr int screenWidth = 1280;  // the rig's Xvfb screen
constexpr int screenHeight = 1024;

class Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start; the window tests need it";
    ASSERT_TRUE(manager.ready()) << "openbox did not start; the desktop tests need it";
    std::ofstream(dir.file("game.keys")) << "seconds 30\n1 y\n1 Space\n";
  }

  // Standard output goes to w.trace: a run given "--trace /dev/stdout" can be
  // watched there as it goes (a trace named for itself appears at the end).
  std::unique_ptr<Child> start(std::vector<std::string> arguments, const std::string& errors = "window.err") {
    arguments.insert(arguments.begin(), varlok);
    return std::make_unique<Child>(
        arguments,
        test::Environment{"DISPLAY=" + x.display(), "SDL_AUDIODRIVER=dummy", "XDG_CONFIG_HOME=" + dir.file("config"),
                          "XDG_DATA_HOME=" + dir.file("data")},
        dir.path().string(), dir.file(errors), dir.file("w.trace"));
  }

  int headless(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {varlok, "--headless"});
    Child child(arguments, {}, dir.path().string(), dir.file("headless.err"));
    return child.wait(120s);
  }

  std::string settings() const { return readText(dir.file("config/varlok/varlok.conf")); }

  // The window's frame lies fully on the screen.
  static void onTheScreen(const test::Placed& window) {
    EXPECT_GE(window.x - window.frameLeft, 0);
    EXPECT_GE(window.y - window.frameTop, 0);
    EXPECT_LE(window.x + window.width + window.frameRight, screenWidth);
    EXPECT_LE(window.y + window.height + window.frameBottom, screenHeight);
  }

  test::Xvfb x;
  test::WindowManager manager{x.display()};
  test::TempDir dir;
};

bool hasPhase(const std::string& path) { return readText(path).find("\"t\":\"phase\"") != std::string::npos; }

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) found.push_back(line);
  return found;
}

// Waits until the window has its frame and its place: the window manager
// frames it, then the program moves it where it belongs.
test::Placed settled(const std::string& display, unsigned long window) {
  test::Placed last = test::placed(display, window);
  test::waitUntil(5s, [&] {
    std::this_thread::sleep_for(300ms);
    const test::Placed now = test::placed(display, window);
    const bool still =
        now.frameTop != 0 && now.x == last.x && now.y == last.y && now.width == last.width && now.height == last.height;
    last = now;
    return still;
  });
  return last;
}

TEST_F(Desktop, TheWindowFitsTheScreenAndKeepsItsMinimumSize) {
  // --scale 5 asks for 1600x1200 on a 1280x1024 screen.
  auto game = start({"--scale", "5", "--hiscore", "h"});
  const unsigned long window = test::findWindow(x.display());
  ASSERT_NE(window, 0u) << readText(dir.file("window.err"));
  // The desktop ties the window to the menu entry by its class.
  const std::string entry = readText(VARLOK_SOURCE_DIR "/desktop/org.varlok.Varlok.desktop");
  const auto at = entry.find("\nStartupWMClass=");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(test::classOf(x.display(), window), entry.substr(at + 16, entry.find('\n', at + 1) - at - 16));
  const test::Placed large = settled(x.display(), window);
  onTheScreen(large);
  // As large as fits, at the 4:3 shape asked for.
  EXPECT_GT(large.height, 900);
  EXPECT_NEAR(large.width * 3.0 / large.height, 4.0, 0.02);

  // Dragged down to a sliver, it stays 320x240.
  test::xdotool(x.display(), "windowsize " + std::to_string(window) + " 89 58");
  std::this_thread::sleep_for(500ms);
  const test::Placed small = test::placed(x.display(), window);
  EXPECT_GE(small.width, 320);
  EXPECT_GE(small.height, 240);

  // Moved, and closed: the size and place are remembered.
  test::xdotool(x.display(), "windowsize " + std::to_string(window) + " 500 400");
  test::xdotool(x.display(), "windowmove " + std::to_string(window) + " 200 150");
  std::this_thread::sleep_for(500ms);
  const test::Placed left = test::placed(x.display(), window);
  test::askToClose(x.display(), window);
  ASSERT_EQ(game->wait(20s), 0) << readText(dir.file("window.err"));
  const std::string remembered = settings();
  EXPECT_NE(remembered.find("\nsize = 500x400\n"), std::string::npos) << remembered;
  EXPECT_NE(remembered.find("\nposition = " + std::to_string(left.x) + "," + std::to_string(left.y) + "\n"),
            std::string::npos)
      << remembered;
  // The command line's scale was for that run only.
  EXPECT_NE(remembered.find("\nscale = 3\n"), std::string::npos) << remembered;

  // The next run opens where the last one was left.
  game = start({"--hiscore", "h"});
  const unsigned long again = test::findWindow(x.display());
  ASSERT_NE(again, 0u);
  const test::Placed reopened = settled(x.display(), again);
  EXPECT_EQ(reopened.x, left.x);
  EXPECT_EQ(reopened.y, left.y);
  EXPECT_EQ(reopened.width, 500);
  EXPECT_EQ(reopened.height, 400);
  test::askToClose(x.display(), again);
  ASSERT_EQ(game->wait(20s), 0);
  EXPECT_EQ(settings(), remembered);
}

TEST_F(Desktop, ARememberedSizeAndPlaceOffTheScreenAreBroughtOnIt) {
  std::filesystem::create_directories(dir.file("config/varlok"));
  std::ofstream(dir.file("config/varlok/varlok.conf")) << "size = 4000x3000\nposition = 3000,-500\nvolume = loud\n";
  auto game = start({"--hiscore", "h"});
  const unsigned long window = test::findWindow(x.display());
  ASSERT_NE(window, 0u) << readText(dir.file("window.err"));
  onTheScreen(settled(x.display(), window));
  test::askToClose(x.display(), window);
  ASSERT_EQ(game->wait(20s), 0);
  // The damaged line was told of once and is kept, commented out with the
  // reason; the size and place the player did not change stay as they were.
  const std::string errors = readText(dir.file("window.err"));
  EXPECT_EQ(errors, "varlok: " + dir.file("config/varlok/varlok.conf") +
                        ": line 3: volume takes a whole number from 0 to 100, not \"loud\" (ignored)\n");
  EXPECT_EQ(settings(),
            "size = 4000x3000\nposition = 3000,-500\n"
            "# Ignored: volume takes a whole number from 0 to 100, not \"loud\".\n# volume = loud\n");
}

// The grey levels of a PNG file, or nothing when a pixel is not grey.
std::set<int> greysOf(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  std::set<int> levels;
  for (std::size_t i = 0; i + 2 < pixels.size(); i += 3) {
    if (pixels[i] != pixels[i + 1] || pixels[i] != pixels[i + 2]) return {};
    levels.insert(pixels[i]);
  }
  return levels;
}

TEST_F(Desktop, TheTitleSaysWhenTheGameIsPausedAndTheGreysStandApart) {
  // In black and white, to see the grey shades in the screen dump.
  std::ofstream(dir.file("grey.keys")) << "seconds 30\n1 N\n1 Space\n";
  auto game = start({"--keys", "grey.keys", "--hiscore", "h", "--trace", "/dev/stdout", "--dump-screen", "grey.png"});
  const unsigned long window = test::findWindow(x.display());
  ASSERT_NE(window, 0u) << readText(dir.file("window.err"));
  ASSERT_TRUE(test::waitUntil(60s, [&] { return hasPhase(dir.file("w.trace")); }));
  EXPECT_EQ(test::titleOf(x.display(), window), "Varlok");
  test::xdotool(x.display(), "windowminimize " + std::to_string(window));
  EXPECT_TRUE(test::waitUntil(5s, [&] { return test::titleOf(x.display(), window) == "Varlok (paused)"; }))
      << test::titleOf(x.display(), window);
  test::xdotool(x.display(), "windowactivate " + std::to_string(window));
  EXPECT_TRUE(test::waitUntil(5s, [&] { return test::titleOf(x.display(), window) == "Varlok"; }))
      << test::titleOf(x.display(), window);
  test::xdotool(x.display(), "key ctrl+m");
  std::this_thread::sleep_for(300ms);
  test::askToClose(x.display(), window);
  ASSERT_EQ(game->wait(20s), 0);
  EXPECT_NE(settings().find("\nmute = yes\n"), std::string::npos) << settings();

  // Black, the bats, the sky and the cannon: the four shades of the table,
  // whose contrasts the colours' own tests compute.
  const std::set<int> levels = greysOf(dir.file("grey.png"));
  std::set<int> table;
  for (const Rgb level : varlok::greyLevels) table.insert(static_cast<int>(level & 0xFF));
  EXPECT_EQ(levels, table);
}

// When the window went away, measured from the last change of its picture.
std::chrono::milliseconds lastPictureShown(const std::string& display, unsigned long window) {
  auto changed = std::chrono::steady_clock::now();
  std::vector<char> last;
  for (;;) {
    auto picture = test::grabWindow(display, window);
    const auto now = std::chrono::steady_clock::now();
    if (picture.empty()) return std::chrono::duration_cast<std::chrono::milliseconds>(now - changed);
    if (picture != last) changed = now;
    last = std::move(picture);
    std::this_thread::sleep_for(100ms);
  }
}

TEST_F(Desktop, TheFarewellStaysUntilAKeyOrFiveSeconds) {
  // Black and white, then X at the start prompt: the farewell.
  std::ofstream(dir.file("farewell.keys")) << "seconds 59\n1 N\n1 X\n";
  auto game = start({"--keys", "farewell.keys", "--hiscore", "h", "--trace", "/dev/stdout"});
  unsigned long window = test::findWindow(x.display());
  ASSERT_NE(window, 0u) << readText(dir.file("window.err"));
  EXPECT_GE(lastPictureShown(x.display(), window), 4500ms);
  ASSERT_EQ(game->wait(20s), 0) << readText(dir.file("window.err"));
  EXPECT_NE(lines(readText(dir.file("w.trace"))).back().find("\"why\":\"farewell\""), std::string::npos);

  // A key ends the wait at once. The player's keys go to the farewell only
  // (the script types the game's), so space is pressed whenever the picture
  // stands still; the window goes soon after the farewell shows.
  game = start({"--keys", "farewell.keys", "--hiscore", "h"});
  window = test::findWindow(x.display());
  ASSERT_NE(window, 0u);
  auto changed = std::chrono::steady_clock::now();
  auto pressed = changed;
  std::vector<char> last;
  for (;;) {
    auto picture = test::grabWindow(x.display(), window);
    const auto now = std::chrono::steady_clock::now();
    if (picture.empty()) break;
    if (picture != last) changed = now;
    if (now - changed > 300ms && now - pressed > 500ms) {
      test::xdotool(x.display(), "windowfocus --sync " + std::to_string(window) + " key space");
      pressed = now;
    }
    last = std::move(picture);
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - changed, 3s);
  EXPECT_EQ(game->wait(20s), 0);
}

TEST_F(Desktop, ADisplayKilledUnderTheRunEndsItInOrder) {
  auto game = start({"--seconds", "30", "--hiscore", "h", "--trace", "/dev/stdout", "--record", "typed.keys",
                     "--dump-screen", "w.png"});
  const unsigned long window = test::findWindow(x.display());
  ASSERT_NE(window, 0u) << readText(dir.file("window.err"));
  ASSERT_TRUE(test::waitUntil(60s, [&] {
    test::xdotool(x.display(), "key y space");
    return test::waitUntil(1s, [&] { return hasPhase(dir.file("w.trace")); });
  }));
  test::xdotool(x.display(), "key --delay 100 Right space Left space");
  std::this_thread::sleep_for(500ms);
  // Xlib would otherwise print a few lines and end the process on the spot.
  test::xdotool(x.display(), "windowkill " + std::to_string(window));
  ASSERT_EQ(game->wait(20s), 1);
  EXPECT_EQ(readText(dir.file("window.err")), "varlok: the display went away\n");
  const std::vector<std::string> trace = lines(readText(dir.file("w.trace")));
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back().rfind("{\"t\":\"end\",\"why\":\"error\",", 0), 0u) << trace.back();
  EXPECT_NE(trace.back().find("\"message\":\"the display went away\""), std::string::npos) << trace.back();
  EXPECT_FALSE(test::readBytes(dir.file("w.png")).empty());

  // The recording is whole: replayed up to the same poll it gives the same
  // trace, line for line, up to the end line.
  const std::string typed = readText(dir.file("typed.keys"));
  EXPECT_NE(typed.find(" Del\n"), std::string::npos) << typed;
  const auto pollAt = trace.back().find("\"poll\":") + 7;
  const std::string polls = trace.back().substr(pollAt, trace.back().find(',', pollAt) - pollAt);
  ASSERT_EQ(headless({"--keys", "typed.keys", "--max-polls", polls, "--hiscore", "h2", "--trace", "h.trace"}), 0);
  // (The headless run goes on to just before the next poll, which may start
  // one more player phase.)
  std::vector<std::string> replayed = lines(readText(dir.file("h.trace")));
  ASSERT_GE(replayed.size(), trace.size());
  for (std::size_t i = 0; i + 1 < trace.size(); ++i) EXPECT_EQ(replayed[i], trace[i]) << "line " << i + 1;
}

// Another program destroys the window (not the connection): the run ends as
// when the display goes, rather than waiting for good, frozen, for a window
// that is gone.
TEST_F(Desktop, AWindowDestroyedByAnotherProgramEndsTheRunInOrder) {
  auto game = start({"--keys", "game.keys", "--hiscore", "h", "--trace", "/dev/stdout", "--dump-screen", "w.png"});
  const unsigned long window = test::findWindow(x.display());
  ASSERT_NE(window, 0u) << readText(dir.file("window.err"));
  ASSERT_TRUE(test::waitUntil(60s, [&] { return hasPhase(dir.file("w.trace")); }));
  test::destroyWindow(x.display(), window);
  ASSERT_EQ(game->wait(20s), 1);
  EXPECT_EQ(readText(dir.file("window.err")), "varlok: the window went away\n");
  const std::vector<std::string> trace = lines(readText(dir.file("w.trace")));
  ASSERT_FALSE(trace.empty());
  EXPECT_NE(trace.back().find("\"message\":\"the window went away\""), std::string::npos) << trace.back();
  EXPECT_FALSE(test::readBytes(dir.file("w.png")).empty());
}

}  // namespace
}  // namespace varlok
