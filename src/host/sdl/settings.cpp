#include "host/sdl/settings.hpp"

#include <charconv>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "host/output_file.hpp"

namespace varlok {
namespace {

constexpr int smallestWidth = 320;
constexpr int smallestHeight = 240;
// A settings file is a few hundred bytes; anything this long is not one.
constexpr std::size_t longestFile = 64 * 1024;

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// A value as the player wrote it, short and printable, for a message.
std::string shown(std::string_view value) {
  std::string text;
  for (const char c : value.substr(0, 40)) text.push_back(c >= ' ' && c <= '~' ? c : '?');
  if (value.size() > 40) text += "...";
  return "\"" + text + "\"";
}

std::optional<int> whole(std::string_view text, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
  return value;
}

std::optional<bool> yesOrNo(std::string_view text) {
  if (text == "yes" || text == "on" || text == "true") return true;
  if (text == "no" || text == "off" || text == "false") return false;
  return std::nullopt;
}

// "A<separator>B", two whole numbers each within its range.
template <typename Pair>
std::optional<Pair> pairOf(std::string_view text, char separator, int lowA, int lowB, int high) {
  const auto at = text.find(separator);
  if (at == std::string_view::npos) return std::nullopt;
  const auto a = whole(trimmed(text.substr(0, at)), lowA, high);
  const auto b = whole(trimmed(text.substr(at + 1)), lowB, high);
  if (!a || !b) return std::nullopt;
  return Pair{*a, *b};
}

// Applies one "key = value"; returns what is wrong with it, or "".
std::string apply(std::string_view key, std::string_view value, Settings& s) {
  const auto takes = [&](const char* what) { return std::string(key) + " takes " + what + ", not " + shown(value); };
  if (key == "size") {
    if (value.empty()) {
      s.size.reset();
    } else if (auto size = pairOf<WindowSize>(value, 'x', smallestWidth, smallestHeight, largestWindowSide)) {
      s.size = size;
    } else {
      return takes("WIDTHxHEIGHT from 320x240 to 16384x16384, or nothing");
    }
  } else if (key == "position") {
    if (value.empty()) {
      s.position.reset();
    } else if (auto position =
                   pairOf<WindowPosition>(value, ',', -largestWindowSide, -largestWindowSide, largestWindowSide)) {
      s.position = position;
    } else {
      return takes("X,Y from -16384 to 16384, or nothing");
    }
  } else if (key == "fullscreen" || key == "mute") {
    const auto on = yesOrNo(value);
    if (!on) return takes("yes or no");
    (key == "mute" ? s.mute : s.fullscreen) = *on;
  } else if (key == "scale") {
    const auto scale = whole(value, 1, 16);
    if (!scale && value != "integer") return takes("a whole number from 1 to 16 or integer");
    s.integerScale = !scale;
    if (scale) s.scale = *scale;
  } else if (key == "volume") {
    const auto volume = whole(value, 0, 100);
    if (!volume) return takes("a whole number from 0 to 100");
    s.volume = *volume;
  } else if (key == "arrows") {
    if (value != "cannon" && value != "machine") return takes("cannon or machine");
    s.arrowsMoveCannon = value == "cannon";
  } else {
    return "unknown setting " + shown(key);
  }
  return {};
}

const char* yes(bool on) { return on ? "yes" : "no"; }

[[noreturn]] void cannotWrite(const std::filesystem::path& path, const std::string& reason) {
  throw std::runtime_error("cannot write the settings " + path.string() + ": " + reason);
}

}  // namespace

SettingsRead readSettings(std::string_view text) {
  SettingsRead read;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const auto end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    const auto equals = line.find('=');
    std::string problem;
    if (equals == std::string_view::npos) {
      problem = "not \"key = value\": " + shown(line);
    } else {
      problem = apply(trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)), read.settings);
    }
    if (!problem.empty()) read.problems.push_back("line " + std::to_string(number) + ": " + problem);
  }
  return read;
}

std::string settingsText(const Settings& s) {
  std::ostringstream out;
  out << "# Varlok's settings, written by the game when a run in a window ends.\n"
         "# Each line is \"key = value\"; lines starting with # are comments.\n"
         "# Options on the command line win over these for one run.\n"
         "\n"
         "# The window's size in pixels, WIDTHxHEIGHT, as it was left; nothing for\n"
         "# the size that scale gives.\n"
         "size = "
      << (s.size ? std::to_string(s.size->width) + "x" + std::to_string(s.size->height) : "")
      << "\n"
         "# Where the window opens, X,Y of its top left; nothing for the middle of\n"
         "# the screen.\n"
         "position = "
      << (s.position ? std::to_string(s.position->x) + "," + std::to_string(s.position->y) : "")
      << "\n"
         "# Full screen (yes or no); F11 or Alt+Enter switches.\n"
         "fullscreen = "
      << yes(s.fullscreen)
      << "\n"
         "# The window N times 320x240 (1 to 16) while no size is remembered, the\n"
         "# picture as large as it allows; or \"integer\": each of the game's pixels\n"
         "# the same whole number of pixels across and down, sharp at any size,\n"
         "# with black bars around.\n"
         "scale = "
      << (s.integerScale ? "integer" : std::to_string(s.scale))
      << "\n"
         "# Sound off (yes or no), Ctrl+M; its volume in percent (0 to 100),\n"
         "# Ctrl+Up and Ctrl+Down.\n"
         "mute = "
      << yes(s.mute) << "\nvolume = " << s.volume
      << "\n"
         "# The arrow keys Left and Right: \"cannon\" moves the cannon as Ins and\n"
         "# Del do; \"machine\" gives the machine's own arrow codes.\n"
         "arrows = "
      << (s.arrowsMoveCannon ? "cannon" : "machine") << "\n";
  return out.str();
}

Settings withCommandLine(Settings file, const WindowOptions& options) {
  if (options.fullscreen) file.fullscreen = *options.fullscreen;
  if (options.mute) file.mute = *options.mute;
  if (options.scale) {
    file.scale = *options.scale;
    file.integerScale = false;
    file.size.reset();
  }
  if (options.integerScale) file.integerScale = true;
  return file;
}

WindowSize windowSize(const Settings& settings) {
  return settings.size.value_or(WindowSize{settings.scale * smallestWidth, settings.scale * smallestHeight});
}

Settings remembered(const Settings& file, const Settings& opened, const Settings& now) {
  Settings kept = file;
  if (now.size != opened.size) kept.size = now.size;
  if (now.position != opened.position) kept.position = now.position;
  if (now.fullscreen != opened.fullscreen) kept.fullscreen = now.fullscreen;
  if (now.mute != opened.mute) kept.mute = now.mute;
  if (now.volume != opened.volume) kept.volume = now.volume;
  return kept;
}

Settings loadSettings(const std::filesystem::path& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return {};
  // A pipe or a device would be read without end, or wait for a writer.
  std::ifstream in;
  if (status.type() == std::filesystem::file_type::regular) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    std::cerr << "varlok: cannot read the settings " << path.string() << "; using the defaults\n";
    return {};
  }
  std::string text(longestFile + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) {
    std::cerr << "varlok: cannot read the settings " << path.string() << "; using the defaults\n";
    return {};
  }
  text.resize(static_cast<std::size_t>(in.gcount()));
  const bool tooLong = text.size() > longestFile;
  // Only whole lines count; the rest of an overlong file is ignored.
  if (tooLong) {
    const auto lastEnd = text.rfind('\n', longestFile);
    text.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
  }
  SettingsRead read = readSettings(text);
  if (tooLong) read.problems.push_back("the file is longer than 64 KiB; the rest");
  for (const std::string& problem : read.problems) {
    std::cerr << "varlok: " << path.string() << ": " << problem << " (ignored)\n";
  }
  return read.settings;
}

void saveSettings(const Settings& settings, const std::filesystem::path& path) {
  const std::string text = settingsText(settings);
  std::error_code error;
  // A settings file that is a link to another file is written there.
  std::filesystem::path target =
      std::filesystem::is_symlink(path, error) ? std::filesystem::canonical(path, error) : path;
  if (error) target = path;
  const auto status = std::filesystem::status(target, error);
  if (status.type() != std::filesystem::file_type::not_found) {
    // Never a device or a pipe renamed away, nor read without end.
    if (status.type() != std::filesystem::file_type::regular) cannotWrite(path, "not a regular file");
    std::ifstream old(target, std::ios::binary);
    std::string held(text.size() + 1, '\0');
    old.read(held.data(), static_cast<std::streamsize>(held.size()));
    held.resize(static_cast<std::size_t>(old.gcount()));
    if (held == text) return;
  }
  const std::filesystem::path folder = target.parent_path();
  if (!folder.empty()) {
    std::filesystem::create_directories(folder, error);
    if (error) cannotWrite(path, error.message());
  }
  OutputFile file(path.string(), "settings");
  file.write(text);
  if (!file.complete()) throw std::runtime_error(*file.failure());
}

}  // namespace varlok
