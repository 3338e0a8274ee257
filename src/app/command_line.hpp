#pragma once
// The command line: the host's options; the game itself has none.
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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
  // The key script to watch (--watch), or empty.
  std::string watch;
  // Where the games kept in the hall of fame are sent as well (--submit),
  // and the player's name there (--name); empty for the settings'.
  std::string submit;
  std::string name;
  bool help = false;
  bool version = false;
  // Where Shift+F12 puts its videos, and whether they show the whole run
  // since the program started rather than the game so far.
  std::filesystem::path videos = ".";
  bool wholeRunVideos = false;
  // The folders the options name that must exist before the run starts
  // (the high score's).
  std::vector<std::filesystem::path> folders;
};

// A bad command line; what() is one line naming the option.
struct CommandLineError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

Options parseCommandLine(std::span<const std::string_view> arguments);

// The files of the user's that the options name, found where the desktop
// keeps them: the high score with --user-hiscore, the window's settings,
// and with --user-folders the Pictures and Videos folders. Throws
// CommandLineError when they name a folder that cannot be found.
void findUserFiles(Options& options);

// The text of --help.
std::string usage();

// The headless run's default end, so that a run without keys always ends.
inline constexpr std::int64_t headlessMaxPolls = 10'000'000;

}  // namespace varlok
