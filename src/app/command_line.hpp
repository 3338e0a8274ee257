#pragma once
// The command line: the host's options; the game itself has none.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/window.hpp"
#include "run/run.hpp"

namespace varlok {

struct Options {
  RunDescription run;
  WindowOptions window;
  // The high score in the user's data folder instead (the menu entry's way).
  bool userHiscore = false;
  // Screenshots and videos in the user's Pictures and Videos folders
  // instead of the current folder (the menu entry's way).
  bool userFolders = false;
  bool headless = false;
  bool help = false;
  bool version = false;
};

// A bad command line; what() is one line naming the option.
struct CommandLineError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

Options parseCommandLine(std::span<const std::string_view> arguments);

// The text of --help.
std::string usage();

// The headless run's default end, so that a run without keys always ends.
inline constexpr std::int64_t headlessMaxPolls = 10'000'000;

}  // namespace varlok
