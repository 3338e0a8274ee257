#pragma once
// The host's options; the game itself has none.
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace varlok {

struct Options {
  bool headless = false;
  std::optional<int> seconds;
  std::string keys;
  std::string record;
  std::string trace;
  std::optional<std::int64_t> maxPolls;
  std::string dumpScreen;
  std::string hiscore;
  std::string wav;
  bool fullscreen = false;
  int scale = 0;  // 0: the default window size
  bool mute = false;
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
