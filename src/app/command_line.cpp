#include "app/command_line.hpp"

#include <charconv>

namespace varlok {
namespace {

std::int64_t wholeNumber(std::string_view option, std::string_view text, std::int64_t low, std::int64_t high) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high) {
    throw CommandLineError(std::string(option) + " takes a whole number from " + std::to_string(low) + " to " +
                           std::to_string(high) + ", not \"" + std::string(text) + "\"");
  }
  return value;
}

}  // namespace

Options parseCommandLine(std::span<const std::string_view> arguments) {
  Options o;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view option = arguments[i];
    const auto value = [&]() -> std::string_view {
      if (i + 1 >= arguments.size()) throw CommandLineError(std::string(option) + " needs a value");
      const std::string_view text = arguments[++i];
      if (text.empty()) throw CommandLineError(std::string(option) + " needs a value");
      return text;
    };
    if (option == "--headless") {
      o.headless = true;
    } else if (option == "--seconds") {
      const std::string_view text = value();
      if (text.size() > 2)
        throw CommandLineError("--seconds takes the seconds 00 to 59, not \"" + std::string(text) + "\"");
      o.run.seconds = static_cast<int>(wholeNumber(option, text, 0, 59));
    } else if (option == "--keys") {
      o.run.keys = value();
    } else if (option == "--record") {
      o.run.record = value();
    } else if (option == "--trace") {
      o.run.trace = value();
    } else if (option == "--max-polls") {
      o.run.maxPolls = wholeNumber(option, value(), 0, INT64_MAX - 1);
    } else if (option == "--dump-screen") {
      o.run.dumpScreen = value();
      if (!o.run.dumpScreen.ends_with(".png") && !o.run.dumpScreen.ends_with(".pgm")) {
        throw CommandLineError("--dump-screen writes a .png or a .pgm file, not \"" + o.run.dumpScreen + "\"");
      }
    } else if (option == "--hiscore") {
      o.run.hiscore = value();
    } else if (option == "--wav") {
      o.run.wav = value();
    } else if (option == "--fullscreen") {
      o.window.fullscreen = true;
    } else if (option == "--scale") {
      o.window.scale = static_cast<int>(wholeNumber(option, value(), 1, 16));
    } else if (option == "--mute") {
      o.window.mute = true;
    } else if (option == "--help" || option == "-h") {
      o.help = true;
    } else if (option == "--version") {
      o.version = true;
    } else {
      throw CommandLineError("unknown option \"" + std::string(option) + "\" (--help lists them)");
    }
  }
  if (o.headless && !o.run.maxPolls) o.run.maxPolls = headlessMaxPolls;
  return o;
}

std::string usage() {
  return "usage: varlok [options]\n"
         "Plays Varlok in a window with sound. The game itself has no options; these belong to the host:\n"
         "  --headless          no window and no sound device; game time runs at full speed\n"
         "  --seconds SS        the seconds (00-59) read from the clock at start-up, which seed the random numbers\n"
         "  --keys FILE         type the keys of a key script in at the polls it names (a demo in a window)\n"
         "  --record FILE       write this run's keys as a key script\n"
         "  --trace FILE        write the state trace (JSON Lines)\n"
         "  --max-polls N       end the run after N keyboard polls (headless default 10000000)\n"
         "  --dump-screen FILE  at the end write the screen: .png as shown, .pgm colour numbers\n"
         "  --hiscore PATH      the high-score file to use instead of HISCORE in the current directory\n"
         "  --wav FILE          write everything the speaker played as 16-bit mono PCM at 44100 Hz\n"
         "  --fullscreen        start in full screen (Alt+Enter and F11 toggle it)\n"
         "  --scale N           window size: N times 320x240 (default 3)\n"
         "  --mute              no sound\n"
         "  --help, --version   this text; the version\n"
         "Keys: Del or . moves right, Ins or 0 moves left, Space fires, P pauses, X leaves.\n"
         "F12 saves a screenshot; F11 or Alt+Enter toggles full screen.\n";
}

}  // namespace varlok
