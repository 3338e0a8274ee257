#pragma once
// The window's settings, remembered from one run to the next in a plain text
// file of "key = value" lines with comments, which the program writes and a
// player may edit: the window's size, place and full screen, the scale, the
// sound, and the keys bound to the game's keys. Reading and writing need no
// display.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/sdl/key_mapping.hpp"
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
  Bindings bindings = defaultBindings();
  // "scale = integer": the picture in whole pixels, the window opening at
  // the size of the scale above.
  bool integerScale = false;
  // Where each finished game is sent, and the name it goes under; as the
  // player wrote them, checked by the program before the run starts.
  std::string submit{};
  std::string name{};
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

// A file's text; a damaged line or an unknown key is ignored and told of. A
// byte-order mark at the start, as some editors write, is skipped.
SettingsRead readSettings(std::string_view text);

// The text of a new file for these settings, with a comment on each key.
std::string settingsText(const Settings& settings);

// The settings a run starts with: the file's, with what the command line
// chose instead.
Settings withCommandLine(Settings file, const WindowOptions& options);

// The size the window asks for: the remembered one, or scale times 320x240.
WindowSize windowSize(const Settings& settings);

// A key whose value the player changed, as the file writes it.
struct SettingChange {
  std::string key;
  std::string value;
  bool operator==(const SettingChange&) const = default;
};

// What the player changed in the window since it opened (`opened` to
// `now`). What the command line chose for one run only is in both, so it is
// no change.
std::vector<SettingChange> changes(const Settings& opened, const Settings& now);

// A file's text with the changes made and nothing else touched: each changed
// key's last line takes its new value, a key without a line is added at the
// end, and each damaged line is kept for the player to mend, commented out
// below the reason it was ignored.
std::string mergedText(std::string_view text, const std::vector<SettingChange>& changes);

// The settings in `path`; a missing file gives the defaults. Each problem
// goes to standard error as one line naming the file.
Settings loadSettings(const std::filesystem::path& path);

// Writes the changes onto the file as it stands now, so that what another
// window changed meanwhile stays: under a lock on the file's folder, the file
// is read again, merged and written through a temporary file beside it,
// renamed into place, so it is always whole. A missing file is made whole,
// with its folder when needed; a file that would come out the same is left
// untouched. Throws std::runtime_error, one line naming the file, when it
// cannot.
void saveSettings(const std::filesystem::path& path, const std::vector<SettingChange>& changes);

}  // namespace varlok
