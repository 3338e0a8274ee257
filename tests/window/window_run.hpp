#pragma once
// The fixture of the tests that run the program in a window under Xvfb: a
// display and a folder of the test's own, a short game as a key script, and
// the ways into play and out of it.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "window_rig.hpp"

namespace varlok {

inline const std::string varlok = VARLOK_BINARY;

// A game from the title into play: colour, start, moves and shots. At the
// real pace its 150 polls take about a quarter of a minute.
constexpr const char* gameKeys =
    "seconds 30\n1 y\n1 Space\n5 Space\n20 Del\n40 Space\n60 Ins\n80 Space\n100 Space\n120 Del\n130 Space\n";
constexpr const char* gamePolls = "150";

inline bool hasPhase(const std::string& path) {
  return test::readText(path).find("\"t\":\"phase\"") != std::string::npos;
}

class WindowRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start; the window tests need it";
    std::ofstream(dir.file("game.keys")) << gameKeys;
  }

  // A window on the test's display, its settings and data in the test's
  // folder.
  test::Environment inWindowEnvironment(const std::string& audio = "SDL_AUDIODRIVER=dummy") const {
    return {"DISPLAY=" + x.display(), audio, "XDG_CONFIG_HOME=" + dir.file("config"),
            "XDG_DATA_HOME=" + dir.file("data")};
  }

  // The program in the window, to its end.
  int inWindow(std::vector<std::string> arguments, test::Environment environment = {"SDL_AUDIODRIVER=dummy"}) {
    arguments.insert(arguments.begin(), varlok);
    environment.push_back("DISPLAY=" + x.display());
    environment.push_back("XDG_CONFIG_HOME=" + dir.file("config"));
    test::Child child(arguments, environment, dir.path().string(), dir.file("window.err"));
    return child.wait(std::chrono::seconds(120));
  }

  // The game in the window, its trace in `trace` (w.trace), focused and
  // typed to until play begins: the colour answer and the start again and
  // again, since keys typed before the title asks are thrown away.
  bool playBegins(unsigned long window, const std::string& trace = "w.trace") {
    using namespace std::chrono_literals;
    test::xdotool(x.display(), "windowfocus --sync " + std::to_string(window));
    return test::waitUntil(60s, [&] {
      test::xdotool(x.display(), "key y space");
      return test::waitUntil(1s, [&] { return hasPhase(dir.file(trace)); });
    });
  }

  // "x" typed to the game until it has ended.
  bool exitTyped(test::Child& game) {
    using namespace std::chrono_literals;
    return test::waitUntil(60s, [&] {
      test::xdotool(x.display(), "key x");
      return test::waitUntil(1s, [&] { return !game.running(); });
    });
  }

  int headless(std::vector<std::string> arguments, const std::string& errors = "headless.err") {
    arguments.insert(arguments.begin(), {varlok, "--headless"});
    test::Child child(arguments, {}, dir.path().string(), dir.file(errors));
    return child.wait(std::chrono::seconds(120));
  }

  test::Xvfb x;
  test::TempDir dir;
};

}  // namespace varlok
