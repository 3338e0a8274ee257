#pragma once
// The window's settings, remembered from one run to the next in a plain text
// file of "key = value" lines with comments, which the program writes and a
// player may edit: the window's size, place and full screen, the scale, the
// sound, and what the arrow keys do. Reading and writing need no display.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/window.hpp"

namespace varlok {

struct WindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSize&) const = default;
};

struct WindowPosition {
  int x = 0;
  int y = 0;
  bool operator==(const WindowPosition&) const = default;
};

struct Settings {
  std::optional<WindowSize> size;          // as the player left the window; none: from scale
  std::optional<WindowPosition> position;  // the window's top left; none: centred
  bool fullscreen = false;
  int scale = 3;  // the window N times 320x240 while no size is remembered
  bool mute = false;
  int volume = 100;  // percent of the speaker's full loudness, in steps of volumeStep
  bool arrowsMoveCannon = true;
  // "scale = integer": the picture in whole pixels, the window opening at
  // the size of the scale above.
  bool integerScale = false;
  bool operator==(const Settings&) const = default;
};

inline constexpr int volumeStep = 10;
// Sizes and places beyond these are no window any display shows.
inline constexpr int largestWindowSide = 16384;

struct SettingsRead {
  Settings settings;
  // One line for each line of the file that was ignored: its number and why.
  std::vector<std::string> problems;
};

// A file's text; a damaged line or an unknown key is ignored and told of.
SettingsRead readSettings(std::string_view text);

// The file's text for these settings, with a comment on each key.
std::string settingsText(const Settings& settings);

// The settings a run starts with: the file's, with what the command line
// chose instead.
Settings withCommandLine(Settings file, const WindowOptions& options);

// The size the window asks for: the remembered one, or scale times 320x240.
WindowSize windowSize(const Settings& settings);

// What to remember after a run: the file's settings with whatever the player
// changed in the window since it opened (`opened` to `now`). What the command
// line chose for one run only is not remembered.
Settings remembered(const Settings& file, const Settings& opened, const Settings& now);

// The settings in `path`; a missing file gives the defaults. Each problem
// goes to standard error as one line naming the file.
Settings loadSettings(const std::filesystem::path& path);

// Writes the settings to `path` through a temporary file beside it, renamed
// into place, so the file is always whole; makes the folder when needed and
// leaves a file that already holds the same text untouched. Throws
// std::runtime_error, one line naming the file, when it cannot.
void saveSettings(const Settings& settings, const std::filesystem::path& path);

}  // namespace varlok
