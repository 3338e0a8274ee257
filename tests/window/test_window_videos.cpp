// Shift+F12's videos from a real window under Xvfb: the game so far, made
// beside the game from a snapshot of its start; the whole run when asked; a
// video a signal cuts short never reported as saved; and two windows in one
// folder that never take the same name.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/files/video/video_writer.hpp"
#include "video/decoded.hpp"
#include "window_run.hpp"

namespace varlok {
namespace {

using namespace std::chrono_literals;
using test::Child;
using test::readText;

// What a window's standard error says of the video it saved: its name and
// the poll it ends at; empty when it says nothing of one.
struct Saved {
  std::string name;
  std::string polls;
};
Saved savedIn(const std::string& errors) {
  std::smatch found;
  static const std::regex said("varlok: saved (varlok-[0-9]{4}\\.mp4), the game to poll ([0-9]+)\n");
  if (!std::regex_search(errors, found, said)) return {};
  return {found[1], found[2]};
}

// The poll of a trace's first player phase: where the first game starts.
std::string firstGamesPoll(const std::string& trace) {
  std::smatch found;
  static const std::regex phase("\\{\"t\":\"phase\",\"game\":1,\"phase\":1,\"poll\":([0-9]+),");
  return std::regex_search(trace, found, phase) ? std::string(found[1]) : std::string();
}

std::int64_t picturesOf(const std::string& video) { return std::stoll(test::streamsOf(video)[0].at("nb_read_frames")); }

// Whether two pictures of the same size differ in at most one pixel byte
// in 200 by more than an encoder's working with one thread against several
// does.
bool alike(const std::vector<std::uint8_t>& ours, const std::vector<std::uint8_t>& theirs) {
  if (ours.size() != theirs.size()) return false;
  std::size_t apart = 0;
  for (std::size_t i = 0; i < ours.size(); ++i) apart += std::abs(ours[i] - theirs[i]) > 24 ? 1 : 0;
  return apart < ours.size() / 200;
}

class WindowVideos : public WindowRun {
 protected:
  void SetUp() override {
    WindowRun::SetUp();
    if (!writesVideo()) GTEST_SKIP() << "this build writes no videos";
  }
};

// Shift+F12 during a game: a second machine replays the game since its
// start into varlok-0001.mp4 while the game goes on. The video holds the
// pictures of a headless render of the recording to that poll, less those
// before the game's start, and ends on the same picture; the high-score file
// is untouched.
TEST_F(WindowVideos, ShiftF12SavesTheGameSoFar) {
  const std::string start = VARLOK_SOURCE_DIR "/tests/replay/start-1.hiscore";
  std::filesystem::copy_file(start, dir.file("w.hiscore"));
  const auto before = std::filesystem::last_write_time(dir.file("w.hiscore"));
  Child game({varlok, "--seconds", "30", "--record", "typed.keys", "--trace", "/dev/stdout", "--hiscore", "w.hiscore"},
             inWindowEnvironment(), dir.path().string(), dir.file("window.err"), dir.file("w.trace"));
  const unsigned long window = test::findWindow(x.display());
  ASSERT_NE(window, 0u) << readText(dir.file("window.err"));
  ASSERT_TRUE(playBegins(window));
  test::xdotool(x.display(), "key --delay 200 Delete Delete space Insert space");
  // The second press while the first video is being made, however short the
  // game so far and however busy the machine.
  test::xdotool(x.display(), "key --delay 0 shift+F12 shift+F12");
  ASSERT_TRUE(test::waitUntil(60s, [&] { return !savedIn(readText(dir.file("window.err"))).name.empty(); }))
      << readText(dir.file("window.err"));
  ASSERT_TRUE(exitTyped(game));
  ASSERT_EQ(game.wait(1s), 0) << readText(dir.file("window.err"));
  // Two presses, one video.
  const Saved saved = savedIn(readText(dir.file("window.err")));
  EXPECT_EQ(saved.name, "varlok-0001.mp4");
  EXPECT_FALSE(std::filesystem::exists(dir.file("varlok-0002.mp4")));
  const std::string gameStart = firstGamesPoll(readText(dir.file("w.trace")));
  ASSERT_FALSE(gameStart.empty());

  for (const char* render : {"h.mp4", "s.mp4"}) {
    std::filesystem::copy_file(start, dir.file(render + std::string(".hiscore")));
    const std::string& polls = render == std::string("h.mp4") ? saved.polls : gameStart;
    ASSERT_EQ(headless({"--keys", "typed.keys", "--max-polls", polls, "--hiscore", render + std::string(".hiscore"),
                        "--video", render}),
              0)
        << readText(dir.file("headless.err"));
  }
  ASSERT_EQ(test::streamsOf(dir.file("varlok-0001.mp4")).size(), 2u);
  EXPECT_EQ(test::streamsOf(dir.file("varlok-0001.mp4"))[0].at("codec_name"), "h264");
  // The render to the game's start may end between two boundaries, on a
  // picture of its own.
  const std::int64_t expected = picturesOf(dir.file("h.mp4")) - picturesOf(dir.file("s.mp4"));
  EXPECT_LE(std::abs(picturesOf(dir.file("varlok-0001.mp4")) - expected), 1);
  EXPECT_TRUE(
      alike(test::lastPicture(dir.file("varlok-0001.mp4"), 960, 720), test::lastPicture(dir.file("h.mp4"), 960, 720)));
  EXPECT_EQ(test::readBytes(dir.file("w.hiscore")), test::readBytes(start));
  EXPECT_EQ(std::filesystem::last_write_time(dir.file("w.hiscore")), before);
}

// A signal while a video is being made: the program ends at once by that
// signal, says the video was not made, and leaves neither it nor a
// temporary file behind.
TEST_F(WindowVideos, AVideoASignalCutsShortIsNotSavedAndLeavesNoFile) {
  Child game({varlok, "--seconds", "30", "--whole-run-videos", "--trace", "/dev/stdout", "--hiscore", "w.hiscore"},
             inWindowEnvironment(), dir.path().string(), dir.file("window.err"), dir.file("w.trace"));
  const unsigned long window = test::findWindow(x.display());
  ASSERT_NE(window, 0u) << readText(dir.file("window.err"));
  ASSERT_TRUE(playBegins(window));
  std::this_thread::sleep_for(3s);
  test::xdotool(x.display(), "key shift+F12");
  ASSERT_TRUE(test::waitUntil(10s, [&] { return std::filesystem::exists(dir.file("varlok-0001.mp4")); }));
  std::this_thread::sleep_for(300ms);
  game.signal(SIGTERM);
  EXPECT_EQ(game.wait(20s), 128 + SIGTERM);
  const std::string said = readText(dir.file("window.err"));
  EXPECT_EQ(said.find("saved"), std::string::npos) << said;
  EXPECT_NE(said.find("varlok: no video: the program was stopped before varlok-0001.mp4 was made\n"), std::string::npos)
      << said;
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".mp4") || name.ends_with(".tmp")) left.push_back(name);
  }
  EXPECT_EQ(left, std::vector<std::string>{});
}

// The windows a display shows by the program's title.
std::vector<unsigned long> windowsOf(const std::string& display) {
  const std::string found =
      test::readCommand("DISPLAY=" + display + " timeout 30 xdotool search --onlyvisible --name '^Varlok' || true");
  std::vector<unsigned long> windows;
  std::istringstream lines(found);
  for (unsigned long window = 0; lines >> window;) windows.push_back(window);
  return windows;
}

// Two windows in one folder, F12 and Shift+F12 in each within a second:
// two screenshots and two videos, each window's under a name of its own.
// The second window's video is of its whole run.
TEST_F(WindowVideos, TwoWindowsInOneFolderTakeNamesOfTheirOwn) {
  std::vector<std::unique_ptr<Child>> games;
  std::vector<unsigned long> windows;
  for (const std::string name : {"a", "b"}) {
    std::vector<std::string> arguments{varlok,      "--seconds", "30",      "--record",   name + ".keys",
                                       "--hiscore", name,        "--trace", "/dev/stdout"};
    if (name == "b") arguments.push_back("--whole-run-videos");
    games.push_back(std::make_unique<Child>(arguments, inWindowEnvironment(), dir.path().string(),
                                            dir.file(name + ".err"), dir.file(name + ".trace")));
    ASSERT_TRUE(test::waitUntil(60s, [&] { return windowsOf(x.display()).size() == windows.size() + 1; }));
    for (const unsigned long window : windowsOf(x.display())) {
      if (std::find(windows.begin(), windows.end(), window) == windows.end()) windows.push_back(window);
    }
    ASSERT_TRUE(playBegins(windows.back(), name + ".trace")) << readText(dir.file(name + ".err"));
  }
  std::this_thread::sleep_for(2s);
  for (const unsigned long window : windows) {
    test::xdotool(x.display(), "windowfocus --sync " + std::to_string(window) + " key F12 shift+F12");
  }
  for (const std::string name : {"a", "b"}) {
    ASSERT_TRUE(test::waitUntil(120s, [&] { return !savedIn(readText(dir.file(name + ".err"))).name.empty(); }))
        << readText(dir.file(name + ".err"));
  }
  for (std::size_t i = 0; i < windows.size(); ++i) {
    test::xdotool(x.display(), "windowfocus --sync " + std::to_string(windows[i]));
    ASSERT_TRUE(exitTyped(*games[i]));
  }
  for (const char* file : {"varlok-0001.png", "varlok-0002.png", "varlok-0001.mp4", "varlok-0002.mp4"}) {
    EXPECT_GT(std::filesystem::file_size(dir.file(file)), 1000u) << file;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("varlok-0003.mp4")));
  const Saved a = savedIn(readText(dir.file("a.err")));
  const Saved b = savedIn(readText(dir.file("b.err")));
  EXPECT_NE(a.name, b.name);
  ASSERT_EQ(headless({"--keys", "b.keys", "--max-polls", b.polls, "--hiscore", "h", "--video", "h.mp4"}), 0)
      << readText(dir.file("headless.err"));
  EXPECT_EQ(picturesOf(dir.file(b.name)), picturesOf(dir.file("h.mp4")));
}

}  // namespace
}  // namespace varlok
