#include "host/sdl/settings.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <thread>

#include "host/files/output_file.hpp"
#include "host/game_keys.hpp"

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

// Binds a host key to one of the game's keys, and to no other.
void bind(Settings& s, std::string_view action, const std::string& hostKey) {
  for (auto& [other, bound] : s.bindings) {
    std::erase(bound, hostKey);
    if (other == action) bound.push_back(hostKey);
  }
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
  } else if (key == "submit" || key == "name") {
    (key == "submit" ? s.submit : s.name) = value;
  } else if (s.bindings.contains(key)) {
    std::vector<std::string> bound;
    for (const std::string_view name : namesIn(value)) {
      const auto hostKey = hostKeyName(name);
      if (!hostKey) return std::string(key) + ": no key is named " + shown(name);
      if (std::find(bound.begin(), bound.end(), *hostKey) == bound.end()) bound.push_back(*hostKey);
    }
    s.bindings.find(key)->second.clear();
    for (const std::string& hostKey : bound) bind(s, key, hostKey);
  } else if (key == "arrows") {
    // The older way to choose what the arrow keys do.
    if (value != "cannon" && value != "machine") return takes("cannon or machine");
    for (const auto& [action, arrow] : {std::pair{"left", "Left"}, std::pair{"right", "Right"}}) {
      std::erase(s.bindings[action], arrow);
      if (value == "cannon") bind(s, action, arrow);
    }
  } else {
    return "unknown setting " + shown(key);
  }
  return {};
}

const char* yes(bool on) { return on ? "yes" : "no"; }

// The host's keys bound to one of the game's keys, as the file lists them.
std::string boundKeys(const Settings& s, std::string_view action) {
  std::string list;
  const auto bound = s.bindings.find(action);
  for (const std::string& name : bound == s.bindings.end() ? std::vector<std::string>{} : bound->second) {
    list += (list.empty() ? "" : ", ") + name;
  }
  return list;
}

// The keys of a new file, each with the comment above it and its value as
// the file writes it.
struct Entry {
  std::string_view key;
  std::string_view comment;
  std::string (*value)(const Settings&, std::string_view key);
};
const Entry entries[] = {
    {"size",
     "# The window's size in pixels, WIDTHxHEIGHT, as it was left; nothing for\n"
     "# the size that scale gives.\n",
     [](const Settings& s, std::string_view) {
       return s.size ? std::to_string(s.size->width) + "x" + std::to_string(s.size->height) : "";
     }},
    {"position",
     "# Where the window opens, X,Y of its top left; nothing for the middle of\n"
     "# the screen.\n",
     [](const Settings& s, std::string_view) {
       return s.position ? std::to_string(s.position->x) + "," + std::to_string(s.position->y) : "";
     }},
    {"fullscreen", "# Full screen (yes or no); F11 or Alt+Enter switches.\n",
     [](const Settings& s, std::string_view) -> std::string { return yes(s.fullscreen); }},
    {"scale",
     "# The window N times 320x240 (1 to 16) while no size is remembered, the\n"
     "# picture as large as it allows; or \"integer\": each of the game's pixels\n"
     "# the same whole number of pixels across and down, sharp at any size,\n"
     "# with black bars around.\n",
     [](const Settings& s, std::string_view) {
       return s.integerScale ? std::string("integer") : std::to_string(s.scale);
     }},
    {"mute",
     "# Sound off (yes or no), Ctrl+M; its volume in percent (0 to 100),\n"
     "# Ctrl+Up and Ctrl+Down.\n",
     [](const Settings& s, std::string_view) -> std::string { return yes(s.mute); }},
    {"volume", "", [](const Settings& s, std::string_view) { return std::to_string(s.volume); }},
    {"right",
     "# Keys that do what the game's own keys do (Del, S and . move right;\n"
     "# Ins, R and 0 move left; Space fires; P pauses), by their names: Left,\n"
     "# Right, Up, Down, Ins, Del, Home, End, PgUp, PgDn, Enter, Esc, Tab,\n"
     "# Backspace, Space, F1 to F10, the keypad's KP0 to KP9, KP., KP+, KP-,\n"
     "# KP*, KP/ and KPEnter, or the character a key types (a letter, a digit,\n"
     "# any but the comma), with commas between. Each types the game's own\n"
     "# key, so recordings replay alike; nothing after = binds none. Without\n"
     "# Left and Right, the arrow keys give the machine's own arrow codes.\n",
     boundKeys},
    {"left", "", boundKeys},
    {"fire", "", boundKeys},
    {"pause", "", boundKeys},
    {"submit",
     "# Send each game finished in the window to a score server as well, at\n"
     "# this address (http:// or https://), under this name (1 to 24\n"
     "# characters); nothing after = sends none.\n",
     [](const Settings& s, std::string_view) { return s.submit; }},
    {"name", "", [](const Settings& s, std::string_view) { return s.name; }},
};

// A UTF-8 byte-order mark, which some editors put at the start of a file.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// One line of a file: its text, its line end ("\n", "\r\n" or none at the
// end of the file), the key it sets and what is wrong with it.
struct Line {
  std::string_view text;
  std::string_view end;
  std::string key;
  std::string problem;
};

// The lines of a file's text after any byte-order mark, each applied to
// `settings` in turn.
std::vector<Line> linesOf(std::string_view text, Settings& settings) {
  if (text.starts_with(byteOrderMark)) text.remove_prefix(byteOrderMark.size());
  std::vector<Line> lines;
  while (!text.empty()) {
    Line& line = lines.emplace_back();
    const auto newline = text.find('\n');
    line.text = text.substr(0, newline);
    text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
    line.end = newline == std::string_view::npos ? "" : "\n";
    if (line.text.ends_with('\r')) {
      line.text.remove_suffix(1);
      line.end = newline == std::string_view::npos ? "\r" : "\r\n";
    }
    const std::string_view setting = trimmed(line.text);
    if (setting.empty() || setting.front() == '#') continue;
    const auto equals = setting.find('=');
    if (equals == std::string_view::npos) {
      line.problem = "not \"key = value\": " + shown(setting);
      continue;
    }
    line.key = trimmed(setting.substr(0, equals));
    line.problem = apply(line.key, trimmed(setting.substr(equals + 1)), settings);
  }
  return lines;
}

[[noreturn]] void cannotWrite(const std::filesystem::path& path, const std::string& reason) {
  throw std::runtime_error("cannot write the settings " + path.string() + ": " + reason);
}

// Up to `limit` bytes of a regular file, or nothing for a missing one.
// Never a device or a pipe, which would be read without end or wait for a
// writer. Sets `failed` when the file is there but cannot be read.
std::optional<std::string> readUpTo(const std::filesystem::path& path, std::size_t limit, bool& failed) {
  failed = false;
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
  std::ifstream in;
  if (status.type() == std::filesystem::file_type::regular) in.open(path, std::ios::binary);
  std::string text(limit, '\0');
  if (in.is_open()) in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (!in.is_open() || in.bad()) {
    failed = true;
    return std::nullopt;
  }
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

// Holds a lock on a folder while it lives: the other copies of the game
// wait for their turn to read and write the settings in it. A file system
// without locks goes without.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& folder)
      : fd_(open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) return;
    // Another copy holds it for the moment it takes to write; one that
    // holds it much longer is stuck, and is not waited for.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() > giveUp) {
        taken_ = errno == EWOULDBLOCK;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Another copy held the lock all along.
  bool taken() const { return taken_; }

 private:
  int fd_;
  bool taken_ = false;
};

}  // namespace

SettingsRead readSettings(std::string_view text) {
  SettingsRead read;
  const std::vector<Line> lines = linesOf(text, read.settings);
  for (std::size_t number = 0; number < lines.size(); ++number) {
    if (!lines[number].problem.empty()) {
      read.problems.push_back("line " + std::to_string(number + 1) + ": " + lines[number].problem);
    }
  }
  return read;
}

std::string settingsText(const Settings& s) {
  std::string text =
      "# Varlok's settings. When a window closes, the game writes here what the\n"
      "# player changed in it; edit the file at any time. Each line is\n"
      "# \"key = value\"; lines starting with # are comments. Options on the\n"
      "# command line win over these for one run.\n"
      "\n";
  for (const Entry& entry : entries) {
    text += std::string(entry.comment) + std::string(entry.key) + " = " + entry.value(s, entry.key) + "\n";
  }
  return text;
}

std::vector<SettingChange> changes(const Settings& opened, const Settings& now) {
  std::vector<SettingChange> changed;
  for (const Entry& entry : entries) {
    if (std::string value = entry.value(now, entry.key); value != entry.value(opened, entry.key)) {
      changed.push_back({std::string(entry.key), std::move(value)});
    }
  }
  return changed;
}

std::string mergedText(std::string_view text, const std::vector<SettingChange>& changed) {
  Settings ignored;
  const std::vector<Line> lines = linesOf(text, ignored);
  std::string merged(text.starts_with(byteOrderMark) ? byteOrderMark : "");
  // Of several lines of one key the last counts: that one takes the change.
  const auto changeAt = [&](std::size_t number) -> const SettingChange* {
    for (const SettingChange& change : changed) {
      if (change.key != lines[number].key) continue;
      for (std::size_t later = number + 1; later < lines.size(); ++later) {
        if (lines[later].key == change.key) return nullptr;
      }
      return &change;
    }
    return nullptr;
  };
  std::vector<const SettingChange*> made;
  for (std::size_t number = 0; number < lines.size(); ++number) {
    const Line& line = lines[number];
    const std::string end(line.end.empty() ? "\n" : line.end);
    if (const SettingChange* change = changeAt(number)) {
      merged += change->key + " = " + change->value + end;
      made.push_back(change);
    } else if (!line.problem.empty()) {
      // Kept for the player to mend, where the game reads it no more.
      merged += "# Ignored: " + line.problem + "." + end + "# " + std::string(line.text) + end;
    } else {
      merged += std::string(line.text) + std::string(line.end);
    }
  }
  for (const SettingChange& change : changed) {
    if (std::find(made.begin(), made.end(), &change) != made.end()) continue;
    if (!merged.empty() && !merged.ends_with('\n')) merged += '\n';
    merged += change.key + " = " + change.value + "\n";
  }
  return merged;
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

Settings loadSettings(const std::filesystem::path& path) {
  bool failed = false;
  std::optional<std::string> text = readUpTo(path, longestFile + 1, failed);
  if (failed) std::cerr << "varlok: cannot read the settings " << path.string() << "; using the defaults\n";
  if (!text) return {};
  const bool tooLong = text->size() > longestFile;
  // Only whole lines count; the rest of an overlong file is ignored.
  if (tooLong) {
    const auto lastEnd = text->rfind('\n', longestFile);
    text->resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
  }
  SettingsRead read = readSettings(*text);
  if (tooLong) read.problems.push_back("the file is longer than 64 KiB; the rest");
  for (const std::string& problem : read.problems) {
    std::cerr << "varlok: " << path.string() << ": " << problem << " (ignored)\n";
  }
  return read.settings;
}

SendingSettings sendingSettings(const std::filesystem::path& path) {
  // The window tells of the file's faults when it opens.
  bool failed = false;
  const std::optional<std::string> text = path.empty() ? std::nullopt : readUpTo(path, longestFile, failed);
  if (!text) return {};
  const Settings read = readSettings(*text).settings;
  return {.submit = read.submit, .name = read.name};
}

void saveSettings(const std::filesystem::path& path, const std::vector<SettingChange>& changed) {
  std::error_code error;
  // A settings file that is a link to another file is written there.
  std::filesystem::path target =
      std::filesystem::is_symlink(path, error) ? std::filesystem::canonical(path, error) : path;
  if (error) target = path;
  const std::filesystem::path folder = target.parent_path();
  if (!folder.empty()) {
    std::filesystem::create_directories(folder, error);
    if (error) cannotWrite(path, error.message());
  }
  const FolderLock lock(folder);
  if (lock.taken()) cannotWrite(path, "another copy of the game held them for five seconds");
  bool failed = false;
  const std::optional<std::string> held = readUpTo(target, longestFile + 1, failed);
  if (failed) cannotWrite(path, "not a regular file, or not readable");
  if (held && held->size() > longestFile) cannotWrite(path, "the file is longer than 64 KiB");
  // A missing file is made whole, with a comment on each key.
  const std::string text = mergedText(held ? *held : settingsText(Settings{}), changed);
  if (held && text == *held) return;
  OutputFile file(path.string(), "settings");
  file.write(text);
  if (!file.complete()) throw std::runtime_error(*file.failure());
}

}  // namespace varlok
