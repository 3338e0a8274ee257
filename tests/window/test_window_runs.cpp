// The program in a real window under Xvfb: the same run as headless, the same
// sound as the wav file, the player's keys recorded and replayed, closing,
// failing, and no display at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "window_run.hpp"

namespace varlok {
namespace {

using namespace std::chrono_literals;
using test::Child;
using test::readText;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) found.push_back(line);
  return found;
}

TEST_F(WindowRun, TheWindowShowsWhatAHeadlessRunShows) {
  ASSERT_EQ(inWindow({"--keys", "game.keys", "--max-polls", gamePolls, "--hiscore", "w.hiscore", "--trace", "w.trace",
                      "--dump-screen", "w.png"}),
            0)
      << readText(dir.file("window.err"));
  ASSERT_EQ(headless({"--keys", "game.keys", "--max-polls", gamePolls, "--hiscore", "h.hiscore", "--trace", "h.trace",
                      "--dump-screen", "h.png"}),
            0)
      << readText(dir.file("headless.err"));
  const std::string trace = readText(dir.file("w.trace"));
  ASSERT_NE(trace.find("\"t\":\"phase\""), std::string::npos) << "the run never reached play";
  EXPECT_EQ(trace, readText(dir.file("h.trace")));
  EXPECT_EQ(test::readBytes(dir.file("w.png")), test::readBytes(dir.file("h.png")));
}

// Samples of 16-bit mono sound, from byte `skip` on.
std::vector<std::int16_t> samples(const std::vector<unsigned char>& bytes, std::size_t skip) {
  std::vector<std::int16_t> found;
  for (std::size_t i = skip; i + 1 < bytes.size(); i += 2) {
    found.push_back(static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8));
  }
  return found;
}

// Where each tone starts (after at least 64 zero samples, the shortest
// silence), counted in samples of the stream and in its non-zero samples.
struct ToneStart {
  std::size_t at;
  std::size_t sounding;
};
std::vector<ToneStart> toneStarts(const std::vector<std::int16_t>& stream) {
  std::vector<ToneStart> starts;
  std::size_t zeros = 64;
  std::size_t sounding = 0;
  for (std::size_t i = 0; i < stream.size(); ++i) {
    if (stream[i] == 0) {
      ++zeros;
      continue;
    }
    if (zeros >= 64) starts.push_back({i, sounding});
    zeros = 0;
    ++sounding;
  }
  return starts;
}

TEST_F(WindowRun, TheWindowPlaysWhatTheWavFileHolds) {
  ASSERT_EQ(inWindow({"--keys", "game.keys", "--max-polls", gamePolls, "--hiscore", "w.hiscore"},
                     {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + dir.file("window.raw")}),
            0)
      << readText(dir.file("window.err"));
  ASSERT_EQ(headless({"--keys", "game.keys", "--max-polls", gamePolls, "--hiscore", "h.hiscore", "--wav", "h.wav"}), 0)
      << readText(dir.file("headless.err"));
  const auto window = samples(test::readBytes(dir.file("window.raw")), 0);
  const auto wavBytes = test::readBytes(dir.file("h.wav"));
  const std::string data = "data";
  const auto dataChunk = std::search(wavBytes.begin(), wavBytes.end(), data.begin(), data.end());
  ASSERT_NE(dataChunk, wavBytes.end());
  const auto wav = samples(wavBytes, static_cast<std::size_t>(dataChunk - wavBytes.begin()) + 8);
  const auto sounding = [](const std::vector<std::int16_t>& stream) {
    std::vector<std::int16_t> kept;
    std::copy_if(stream.begin(), stream.end(), std::back_inserter(kept), [](std::int16_t s) { return s != 0; });
    return kept;
  };
  // The window lengthens and shortens silences to keep its lead on the
  // device, and a busy machine may leave a gap; every sample of every tone
  // is the same, in the same order.
  const auto tones = sounding(wav);
  ASSERT_GT(tones.size(), 44'100u) << "the run sounded less than a second";
  ASSERT_EQ(sounding(window), tones);

  // And each tone starts about where it should. The disk driver keeps its
  // pace with sleeps, a few percent off the real one, which the window makes
  // up in the silences; a busy machine may stall the program for a moment.
  // Either shifts the tones, but never by more than a quarter of a second
  // and a tenth of the time played.
  const auto inWav = toneStarts(wav);
  std::vector<std::size_t> windowAt;  // the window's position of each non-zero sample's start of tone
  {
    std::size_t sounded = 0;
    std::size_t next = 0;
    for (std::size_t i = 0; i < window.size() && next < inWav.size(); ++i) {
      if (window[i] == 0) continue;
      if (sounded == inWav[next].sounding) {
        windowAt.push_back(i);
        ++next;
      }
      ++sounded;
    }
  }
  ASSERT_EQ(windowAt.size(), inWav.size());
  const auto offset = [&](std::size_t k) {
    return static_cast<std::int64_t>(windowAt[k]) - static_cast<std::int64_t>(inWav[k].at);
  };
  for (std::size_t k = 1; k < inWav.size(); ++k) {
    const auto played = static_cast<std::int64_t>(inWav[k].at - inWav[0].at);
    EXPECT_LE(std::abs(offset(k) - offset(0)), 44'100 / 4 + played / 10) << "tone " << k << " of " << inWav.size();
  }
}

std::string lastLine(const std::string& text) {
  const auto all = lines(text);
  return all.empty() ? std::string() : all.back();
}

TEST_F(WindowRun, KeysTypedIntoTheWindowAreRecordedAndReplayHeadless) {
  Child game({varlok, "--seconds", "30", "--record", "typed.keys", "--trace", "/dev/stdout", "--hiscore", "w.hiscore"},
             inWindowEnvironment(), dir.path().string(), dir.file("window.err"), dir.file("w.trace"));
  const unsigned long window = test::findWindow(x.display());
  ASSERT_NE(window, 0u) << readText(dir.file("window.err"));
  ASSERT_TRUE(playBegins(window));
  // The keypad with Num Lock off and on, grey keys, the arrows that move the
  // cannon, a shifted letter, and the window's own screenshot, full-screen
  // and volume keys, which type nothing.
  test::xdotool(
      x.display(),
      "key --delay 150 KP_Delete Num_Lock KP_Delete KP_Insert Num_Lock KP_Insert Right Left Up F1 shift+a F12 "
      "F11 F11 ctrl+Down ctrl+m ctrl+m ctrl+Up");
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(exitTyped(game));
  ASSERT_EQ(game.wait(1s), 0) << readText(dir.file("window.err"));
  EXPECT_NE(lastLine(readText(dir.file("w.trace"))).find("\"why\":\"exit\""), std::string::npos);

  const std::string typed = readText(dir.file("typed.keys"));
  std::vector<std::string> keys;
  for (const std::string& line : lines(typed)) {
    const auto space = line.find(' ');
    if (!line.empty() && line[0] != '#' && line.rfind("seconds", 0) != 0 && space != std::string::npos) {
      keys.push_back(line.substr(space + 1));
    }
  }
  const std::vector<std::string> expected{"Del", ".", "0", "Ins", "Del", "Ins", "Up", "F1", "A"};
  const auto found = std::search(keys.begin(), keys.end(), expected.begin(), expected.end());
  EXPECT_NE(found, keys.end()) << typed;

  ASSERT_EQ(headless({"--keys", "typed.keys", "--trace", "h.trace", "--hiscore", "h.hiscore"}), 0)
      << readText(dir.file("headless.err"));
  EXPECT_EQ(readText(dir.file("w.trace")), readText(dir.file("h.trace")));

  // F12 saved the picture as shown, at 1600x1200, in the current folder.
  const auto png = test::readBytes(dir.file("varlok-0001.png"));
  ASSERT_GE(png.size(), 24u);
  const auto bigEndian = [&](std::size_t at) {
    return png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
  };
  EXPECT_EQ(bigEndian(16), 1600);
  EXPECT_EQ(bigEndian(20), 1200);
}

// Keys bound in the settings type the game's keys, and a recording names
// those, so it replays without the settings.
TEST_F(WindowRun, AKeyBoundInTheSettingsTypesTheMachinesKey) {
  std::filesystem::create_directories(dir.file("config/varlok"));
  std::ofstream(dir.file("config/varlok/varlok.conf")) << "left = Left, A\nfire = Up\n";
  Child game({varlok, "--seconds", "30", "--record", "typed.keys", "--trace", "/dev/stdout", "--hiscore", "w.hiscore"},
             inWindowEnvironment(), dir.path().string(), dir.file("window.err"), dir.file("w.trace"));
  const unsigned long window = test::findWindow(x.display());
  ASSERT_NE(window, 0u) << readText(dir.file("window.err"));
  ASSERT_TRUE(playBegins(window));
  test::xdotool(x.display(), "key --delay 150 a Up shift+a Right d");
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(exitTyped(game));
  ASSERT_EQ(game.wait(1s), 0) << readText(dir.file("window.err"));
  std::vector<std::string> keys;
  for (const std::string& line : lines(readText(dir.file("typed.keys")))) {
    const auto space = line.find(' ');
    if (!line.empty() && line[0] != '#' && line.rfind("seconds", 0) != 0) keys.push_back(line.substr(space + 1));
  }
  const std::vector<std::string> expected{"Ins", "Space", "Ins", "Del", "d"};
  EXPECT_NE(std::search(keys.begin(), keys.end(), expected.begin(), expected.end()), keys.end())
      << readText(dir.file("typed.keys"));
  EXPECT_EQ(readText(dir.file("window.err")), "");
}

TEST_F(WindowRun, ClosingTheWindowEndsTheRunWithoutAHighScoreWrite) {
  Child game({varlok, "--keys", "game.keys", "--trace", "/dev/stdout", "--hiscore", "w.hiscore"}, inWindowEnvironment(),
             dir.path().string(), dir.file("window.err"), dir.file("w.trace"));
  const unsigned long window = test::findWindow(x.display());
  ASSERT_NE(window, 0u) << readText(dir.file("window.err"));
  ASSERT_TRUE(test::waitUntil(60s, [&] { return hasPhase(dir.file("w.trace")); }));
  test::askToClose(x.display(), window);
  ASSERT_EQ(game.wait(20s), 0) << readText(dir.file("window.err"));
  EXPECT_NE(lastLine(readText(dir.file("w.trace"))).find("{\"t\":\"end\",\"why\":\"close\""), std::string::npos);
  EXPECT_TRUE(test::readBytes(dir.file("w.hiscore")).empty());
}

TEST_F(WindowRun, GameTimeStandsStillWhileTheWindowHasLostTheFocus) {
  Child game(
      {varlok, "--keys", "game.keys", "--max-polls", gamePolls, "--hiscore", "w.hiscore", "--trace", "/dev/stdout"},
      inWindowEnvironment(), dir.path().string(), dir.file("window.err"), dir.file("w.trace"));
  const unsigned long window = test::findWindow(x.display());
  ASSERT_NE(window, 0u) << readText(dir.file("window.err"));
  ASSERT_TRUE(test::waitUntil(60s, [&] { return hasPhase(dir.file("w.trace")); }));
  test::setFocus(x.display(), window);
  std::this_thread::sleep_for(500ms);
  // In play the bats move all the time (the longest still moment is under a
  // second); frozen, nothing moves.
  const auto movesWithin = [&](std::chrono::seconds limit) {
    const auto before = test::grabScreen(x.display());
    return test::waitUntil(limit, [&] { return test::grabScreen(x.display()) != before; });
  };
  EXPECT_TRUE(movesWithin(3s));
  test::setFocus(x.display(), 0);
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(movesWithin(2s));
  EXPECT_TRUE(game.running());
  test::setFocus(x.display(), window);
  EXPECT_TRUE(movesWithin(3s));
  ASSERT_EQ(game.wait(120s), 0) << readText(dir.file("window.err"));
  // The run is the same function of its keys.
  ASSERT_EQ(headless({"--keys", "game.keys", "--max-polls", gamePolls, "--hiscore", "h.hiscore", "--trace", "h.trace"}),
            0);
  EXPECT_EQ(readText(dir.file("w.trace")), readText(dir.file("h.trace")));
}

TEST_F(WindowRun, SettingsThatCannotBeWrittenCostOneLineNotTheGame) {
  // A file where the settings folder should be.
  std::ofstream(dir.file("config")) << "not a folder";
  ASSERT_EQ(inWindow({"--keys", "game.keys", "--max-polls", "2", "--hiscore", "w.hiscore"}), 0);
  EXPECT_EQ(readText(dir.file("window.err")), "varlok: cannot write the settings " +
                                                  dir.file("config/varlok/varlok.conf") +
                                                  ": Not a directory (the settings are not kept)\n");
}

TEST(Headless, NeverReadsOrWritesTheSettings) {
  const test::TempDir dir;
  std::filesystem::create_directories(dir.file("config/varlok"));
  std::ofstream(dir.file("config/varlok/varlok.conf")) << "damaged\n";
  Child game({varlok, "--headless", "--max-polls", "10", "--hiscore", "h"}, {"XDG_CONFIG_HOME=" + dir.file("config")},
             dir.path().string(), dir.file("err"));
  EXPECT_EQ(game.wait(60s), 0);
  EXPECT_EQ(readText(dir.file("err")), "");
  EXPECT_EQ(readText(dir.file("config/varlok/varlok.conf")), "damaged\n");
}

TEST(Headless, TheUserHighScoreIsKeptInTheDataFolder) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    test::Environment environment;  // HOME is the test's folder
    const char* made;               // the high-score file made, in the test's folder
    int status;
  };
  const std::vector<Case> cases{
      {"from a terminal", {}, {}, "HISCORE", 0},
      {"from the menu", {"--user-hiscore"}, {"XDG_DATA_HOME=DIR/data"}, "data/varlok/HISCORE", 0},
      {"from the menu, the default folder", {"--user-hiscore"}, {"XDG_DATA_HOME"}, ".local/share/varlok/HISCORE", 0},
      {"a relative folder is no folder", {"--user-hiscore"}, {"XDG_DATA_HOME=data"}, ".local/share/varlok/HISCORE", 0},
      {"two high-score files", {"--user-hiscore", "--hiscore", "h"}, {}, nullptr, 2},
      {"nowhere to keep it", {"--user-hiscore"}, {"XDG_DATA_HOME", "HOME"}, nullptr, 2},
  };
  for (const Case& c : cases) {
    const test::TempDir dir;
    std::vector<std::string> arguments{varlok, "--headless", "--max-polls", "10"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    test::Environment environment{"HOME=" + dir.path().string()};
    for (std::string change : c.environment) {
      if (const auto at = change.find("DIR"); at != std::string::npos) change.replace(at, 3, dir.path().string());
      environment.push_back(change);
    }
    Child game(arguments, environment, dir.path().string(), dir.file("err"));
    EXPECT_EQ(game.wait(60s), c.status) << c.name << ": " << readText(dir.file("err"));
    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      if (entry.path().filename() == "HISCORE") made.push_back(entry.path().lexically_relative(dir.path()).string());
    }
    EXPECT_EQ(made, c.made ? std::vector<std::string>{c.made} : std::vector<std::string>{}) << c.name;
  }
}

// A hang-up (the terminal the game was started from goes) closes the run as
// any other end, even while the window, out of focus, holds game time still.
TEST_F(WindowRun, AHangUpClosesTheRunCleanlyEvenWhileFrozen) {
  Child game({varlok, "--keys", "game.keys", "--hiscore", "w.hiscore", "--trace", "/dev/stdout", "--record", "r.keys",
              "--dump-screen", "d.png"},
             inWindowEnvironment(), dir.path().string(), dir.file("window.err"), dir.file("w.trace"));
  const unsigned long window = test::findWindow(x.display());
  ASSERT_NE(window, 0u) << readText(dir.file("window.err"));
  ASSERT_TRUE(test::waitUntil(60s, [&] { return hasPhase(dir.file("w.trace")); }));
  test::setFocus(x.display(), window);
  std::this_thread::sleep_for(300ms);
  test::setFocus(x.display(), 0);
  std::this_thread::sleep_for(300ms);
  game.signal(SIGHUP);
  EXPECT_EQ(game.wait(20s), 128 + SIGHUP) << readText(dir.file("window.err"));
  EXPECT_NE(lastLine(readText(dir.file("w.trace"))).find("{\"t\":\"end\",\"why\":\"signal\""), std::string::npos);
  EXPECT_EQ(readText(dir.file("r.keys")).rfind("seconds 30\n1 y\n1 Space\n", 0), 0u);
  EXPECT_TRUE(std::filesystem::exists(dir.file("d.png")));
  EXPECT_EQ(readText(dir.file("window.err")), "");
}

// The high-score file cannot be made: the machine fails at the title.
class FailedRun : public WindowRun {
 protected:
  void SetUp() override {
    WindowRun::SetUp();
    game.emplace(std::vector<std::string>{varlok, "--hiscore", "missing/HISCORE"}, inWindowEnvironment(),
                 dir.path().string(), dir.file("window.err"));
    ASSERT_TRUE(test::waitUntil(60s, [&] {
      return readText(dir.file("window.err"))
                 .find("varlok: Too many files (missing/HISCORE: No such file or directory)\n") != std::string::npos;
    })) << readText(dir.file("window.err"));
    failedAt = std::chrono::steady_clock::now();
  }

  std::optional<Child> game;
  std::chrono::steady_clock::time_point failedAt;
};

TEST_F(FailedRun, TheMessageStaysFiveSeconds) {
  EXPECT_EQ(game->wait(60s), 1);
  EXPECT_GE(std::chrono::steady_clock::now() - failedAt, 4500ms);
}

TEST_F(FailedRun, AKeyEndsTheWaitSooner) {
  const unsigned long window = test::findWindow(x.display());
  ASSERT_NE(window, 0u);
  test::xdotool(x.display(), "windowfocus --sync " + std::to_string(window) + " key space");
  EXPECT_EQ(game->wait(60s), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - failedAt, 4500ms);
}

TEST(NoDisplay, OneLineAndStatusOne) {
  const test::TempDir dir;
  Child game({varlok}, {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME=" + dir.file("config")}, dir.path().string(),
             dir.file("err"));
  EXPECT_EQ(game.wait(60s), 1);
  const std::string error = readText(dir.file("err"));
  EXPECT_EQ(error.rfind("varlok: cannot open a window: ", 0), 0u) << error;
  EXPECT_TRUE(error.ends_with("; --headless runs without one\n")) << error;
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
}

}  // namespace
}  // namespace varlok
