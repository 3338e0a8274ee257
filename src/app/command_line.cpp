/*
 * Turns the program's arguments into an Options value and builds the text that --help prints.
 * parseCommandLine reads the arguments from left to right, checks single values as they come, and
 * leaves clashes between options until the whole line is read, so that the order they were given
 * in does not matter there. findUserFiles is the second step: it takes those Options and fills in
 * the paths that depend on the user's folders, so it has to run after parsing. Refusals in both
 * are thrown as CommandLineError with a message that names the option. usage needs neither of
 * them.
 */
#include "app/command_line.hpp"

#include <algorithm>
#include <charconv>

#include "game/high_score.hpp"
#include "host/files/user_folders.hpp"
#include "host/game_keys.hpp"

namespace varlok {
namespace {

// The window's own keys, as --help, the manual page and the README list
// them after the game's.
struct WindowKey {
  std::string_view keys;
  std::string_view does;
};
// The rows print in this order, below the game's keys. The table feeds the help text only, so a
// change here changes what is told and not what a key does. Keys of up to 20 characters keep the
// second column straight, because keyLine indents by 2 and pads to 24.
constexpr WindowKey windowKeys[] = {
    {"F11, Alt+Enter", "full screen on and off"},
    {"F12", "save a screenshot varlok-NNNN.png, 1600x1200"},
    {"Shift+F12", "save the game so far as a video varlok-NNNN.mp4"},
    {"Ctrl+Up, Ctrl+Down", "sound louder, softer"},
    {"Ctrl+M", "sound off and on"},
    {"Ctrl+H", "the hall of fame: your best ten games, to watch (Enter) or save as a key script (S)"},
    {"Ctrl+L", "watch your last game"},
};

// One line of the keys: the keys, what they do, and a pad's way to it.
std::string keyLine(std::string_view keys, std::string_view does, std::string_view pad) {
  std::string line = "  " + std::string(keys);
  // Pads to column 24, or by two spaces when the keys run past it, so that the two parts never
  // touch. "F12" makes 5 characters and is filled up to 24; keys of 25 characters make 27 and the
  // description starts after 29.
  line.resize(std::max<std::size_t>(line.size() + 2, 24), ' ');
  line += does;
  if (!pad.empty()) line += "; pad: " + std::string(pad);
  return line + "\n";
}

// Reads the whole of `text` as a decimal number and refuses anything else, with the range in the
// message. Both bounds are allowed values. Callers that narrow the result to int rely on `high`
// being small enough for it.
std::int64_t wholeNumber(std::string_view option, std::string_view text, std::int64_t low, std::int64_t high) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit and reports success for what came
  // before, so the end must be compared too: "12x" yields 12 with `end` at the x, and is refused.
  // Empty text and a number too large for 64 bits come back as errors.
  if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high) {
    throw CommandLineError(std::string(option) + " takes a whole number from " + std::to_string(low) + " to " +
                           std::to_string(high) + ", not \"" + std::string(text) + "\"");
  }
  return value;
}

// WIDTHxHEIGHT, both even (the video colours share one colour sample among
// four pixels) and in range.
VideoSize videoSize(std::string_view text) {
  // Builds the error without throwing it, so that both places below can throw the same message.
  const auto refuse = [&] {
    return CommandLineError("--video-size takes WIDTHxHEIGHT, even numbers from " + std::to_string(smallestVideoSide) +
                            " to " + std::to_string(largestVideoSide) + ", not \"" + std::string(text) + "\"");
  };
  // Splits at the first small x. In "960x720x2" the second part is "720x2", where the number ends
  // before the text does, so it is refused below.
  const auto x = text.find('x');
  if (x == std::string_view::npos) throw refuse();
  int sides[2] = {};
  const std::string_view parts[2] = {text.substr(0, x), text.substr(x + 1)};
  for (int i = 0; i < 2; ++i) {
    // Each side passes the same tests: "961x720" fails on its first side, as 961 % 2 is 1, and
    // "960x" fails on its empty second one.
    const auto [end, error] = std::from_chars(parts[i].data(), parts[i].data() + parts[i].size(), sides[i]);
    if (error != std::errc{} || end != parts[i].data() + parts[i].size() || parts[i].empty() ||
        sides[i] < smallestVideoSide || sides[i] > largestVideoSide || sides[i] % 2 != 0) {
      throw refuse();
    }
  }
  return {sides[0], sides[1]};
}

}  // namespace

// An option given twice keeps its last value, since each branch simply overwrites its field.
// --help and --version only set a flag and parsing goes on, so a mistake elsewhere on the line is
// still reported.
Options parseCommandLine(std::span<const std::string_view> arguments) {
  Options o;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view option = arguments[i];
    // Takes the argument after the option and moves `i` onto it, so that the loop does not read it
    // as an option next. Call it once per option: a second call would swallow another argument.
    // `option` was copied before the move and still names the right one in the messages.
    const auto value = [&]() -> std::string_view {
      if (i + 1 >= arguments.size()) throw CommandLineError(std::string(option) + " needs a value");
      const std::string_view text = arguments[++i];
      // An empty value has to be refused here, because the checks after the loop take an empty
      // string to mean that the option was not given.
      if (text.empty()) throw CommandLineError(std::string(option) + " needs a value");
      return text;
    };
    if (option == "--headless") {
      o.headless = true;
    } else if (option == "--seconds") {
      const std::string_view text = value();
      // The range alone would let "007" through as 7, so the length is limited first. Both "7" and
      // "07" are accepted.
      if (text.size() > 2)
        throw CommandLineError("--seconds takes the seconds 00 to 59, not \"" + std::string(text) + "\"");
      o.run.seconds = static_cast<int>(wholeNumber(option, text, 0, 59));
    } else if (option == "--keys") {
      o.run.keys = value();
    } else if (option == "--watch") {
      o.watch = value();
    } else if (option == "--record") {
      o.run.record = value();
    } else if (option == "--trace") {
      o.run.trace = value();
    } else if (option == "--max-polls") {
      // The upper bound stops one short of the largest 64-bit number, so that a count one past the
      // limit can still be held.
      o.run.maxPolls = wholeNumber(option, value(), 0, INT64_MAX - 1);
    } else if (option == "--dump-screen") {
      o.run.dumpScreen = value();
      // The ending is compared letter for letter, so "end.PNG" is refused. Checking it here
      // reports a wrong name before a run is played, not after.
      if (!o.run.dumpScreen.ends_with(".png") && !o.run.dumpScreen.ends_with(".pgm")) {
        throw CommandLineError("--dump-screen writes a .png or a .pgm file, not \"" + o.run.dumpScreen + "\"");
      }
    } else if (option == "--hiscore") {
      o.run.hiscore = value();
    } else if (option == "--user-hiscore") {
      o.userHiscore = true;
    } else if (option == "--user-folders") {
      o.userFolders = true;
    } else if (option == "--wav") {
      o.run.wav = value();
    } else if (option == "--video") {
      o.run.video = value();
      if (!videoKindOf(o.run.video)) {
        throw CommandLineError("--video writes a .mkv, .mp4 or .webm file, not \"" + o.run.video + "\"");
      }
    } else if (option == "--video-size") {
      o.run.videoSize = videoSize(value());
    } else if (option == "--whole-run-videos") {
      o.wholeRunVideos = true;
    } else if (option == "--fullscreen") {
      o.window.fullscreen = true;
    } else if (option == "--scale") {
      const std::string_view text = value();
      // The two forms set separate fields, so "--scale integer --scale 4" leaves both set. Numbers
      // go from 1 to 16.
      if (text == "integer") {
        o.window.integerScale = true;
      } else {
        o.window.scale = static_cast<int>(wholeNumber("--scale", text, 1, 16));
      }
    } else if (option == "--mute") {
      o.window.mute = true;
    } else if (option == "--submit") {
      o.submit = value();
    } else if (option == "--name") {
      o.name = value();
    } else if (option == "--help" || option == "-h") {
      o.help = true;
    } else if (option == "--version") {
      o.version = true;
    } else {
      throw CommandLineError("unknown option \"" + std::string(option) + "\" (--help lists them)");
    }
  }
  // This has to be tested before findUserFiles runs, which writes its own path into run.hiscore
  // and would replace the one given.
  if (o.userHiscore && !o.run.hiscore.empty()) {
    throw CommandLineError("--hiscore and --user-hiscore name two high-score files; give one");
  }
  // The loop stops at the first option that clashes, in the order of the table: with both --wav
  // and --keys given, the message names --keys. The first row is written out as a std::pair
  // because the type of the list is deduced from it; the bare braces after it are converted to
  // that type. A new option that must not go with --watch needs a row here.
  if (!o.watch.empty()) {
    // A game watched is shown in a window from its own script, and leaves
    // nothing of its own but a picture of its end.
    for (const auto& [given, other] : {std::pair{o.headless, "--headless"},
                                       {!o.run.keys.empty(), "--keys"},
                                       {!o.run.record.empty(), "--record"},
                                       {!o.run.trace.empty(), "--trace"},
                                       {!o.run.wav.empty(), "--wav"},
                                       {!o.run.video.empty(), "--video"},
                                       {o.run.seconds.has_value(), "--seconds"},
                                       {o.run.maxPolls.has_value(), "--max-polls"},
                                       {!o.submit.empty(), "--submit"}}) {
      if (given) throw CommandLineError(std::string("--watch plays its key script in a window, without ") + other);
    }
  }
  if (o.headless && !o.submit.empty()) {
    throw CommandLineError("--submit sends the games played in a window, not with --headless");
  }
  // maxPolls is optional, and this asks whether it was given, not whether it is zero: "--max-polls
  // 0" stays 0 in a headless run. In a window without the option it stays unset.
  if (o.headless && !o.run.maxPolls) o.run.maxPolls = headlessMaxPolls;
  return o;
}

// Changes `o` in place and leaves fields alone whose option was not given. The high score comes
// before the test for a window because --user-hiscore holds for headless runs too.
void findUserFiles(Options& o) {
  if (o.userHiscore) {
    const std::filesystem::path folder = userDataFolder();
    if (folder.empty()) throw CommandLineError("--user-hiscore: neither XDG_DATA_HOME nor HOME names a folder");
    // Only notes the folder in the list, next to the path of the file inside it.
    o.folders.push_back(folder);
    o.run.hiscore = (folder / hiscoreName).string();
  }
  // A window keeps its settings; a headless run never touches them.
  if (!o.headless) {
    // Without a configuration folder the settings path is left as it was and the run goes on,
    // unlike the high score above, which the user asked for by name.
    if (const std::filesystem::path folder = userConfigFolder(); !folder.empty()) {
      o.window.settings = folder / "varlok.conf";
    }
  }
  // Screenshots and videos go where the user looks for them, or else into
  // the current folder.
  if (o.userFolders) {
    o.window.pictures = userMediaFolder("PICTURES", "Pictures");
    o.videos = userMediaFolder("VIDEOS", "Videos");
  }
}

// The defaults and ranges in this text are written out by hand, such as the 10000000 polls that
// stand for headlessMaxPolls, so they must be changed together with the code that applies them.
std::string usage() {
  std::string text =
      "Usage: varlok [options]\n"
      "\n"
      "Plays Varlok in a window with sound. The game itself has no options; those below belong to the host.\n"
      "\n"
      "Options:\n"
      "  --headless          no window and no sound device; game time runs at full speed\n"
      "  --seconds SS        the seconds (00-59) read from the clock at start-up, which seed the random numbers\n"
      "  --keys FILE         type the keys of a key script in at the polls it names (a demo in a window)\n"
      "  --watch FILE        watch the game a key script holds (its last game) in a window, fast forward\n"
      "                      with F, leave with Esc; no file of yours is written\n"
      "  --record FILE       write this run's keys as a key script\n"
      "  --trace FILE        write the state trace (JSON Lines; compressed when FILE ends in .gz)\n"
      "  --max-polls N       end the run after N keyboard polls (headless default 10000000)\n"
      "  --dump-screen FILE  at the end write the screen: .png as shown, .pgm colour numbers\n"
      "  --hiscore PATH      the high-score file to use instead of HISCORE in the current directory\n"
      "  --user-hiscore      keep the high score in the user's data folder, $XDG_DATA_HOME/varlok/HISCORE\n"
      "                      (by default ~/.local/share/varlok/HISCORE), made on the first run; the menu\n"
      "                      entry starts the game so\n"
      "  --user-folders      save screenshots in the user's Pictures folder and videos in the Videos\n"
      "                      folder (as xdg-user-dir names them), not the current folder; the menu\n"
      "                      entry starts the game so\n"
      "  --wav FILE          write everything the speaker played as 16-bit mono PCM at 44100 Hz\n"
      "                      (RF64 past 4 GiB; a file, not a pipe)\n"
      "  --video FILE        write what the run showed and played as a video: .mp4 (H.264 and AAC),\n"
      "                      .webm (VP9 and Opus) or .mkv (lossless FFV1 at 320x200 and FLAC)\n"
      "  --video-size WxH    the picture's size in .mp4 and .webm files (default 960x720; even numbers)\n"
      "  --whole-run-videos  Shift+F12 saves the whole run since the program started, not the game so far\n"
      "  --fullscreen        start in full screen (F11 or Alt+Enter toggles it)\n"
      "  --scale N           window size: N times 320x240 (default 3)\n"
      "  --scale integer     the picture in whole pixels: each of the game's pixels the same whole\n"
      "                      number of pixels across and down, sharp at any size, with black bars\n"
      "  --mute              no sound\n"
      "  --submit URL        send each game finished in the window to a score server as well\n"
      "                      (http:// or https://), after it is kept in your hall of fame\n"
      "  --name NAME         the name your games go under there (1 to 24 plain ASCII characters)\n"
      "  --help, --version   this text; the version\n"
      "\n"
      "Keys:\n";
  for (const GameKey& key : gameKeys) text += keyLine(keysOf(key), key.does, key.pad);
  // Window keys have no pad column, and the empty view makes keyLine leave out the "; pad: " part.
  for (const WindowKey& key : windowKeys) text += keyLine(key.keys, key.does, {});
  text +=
      "\n"
      "  Screenshots and videos go into the current folder, or with --user-folders into the\n"
      "  Pictures and Videos folders.\n"
      "\n"
      "Settings:\n"
      "  A run in a window keeps its settings in $XDG_CONFIG_HOME/varlok/varlok.conf (by default\n"
      "  ~/.config/varlok/varlok.conf): the window's size and place, full screen, the scale, the\n"
      "  sound, and more keys for moving, firing and pausing (\"left = Left, A\"; each types the\n"
      "  game's own key). Options on the command line win over it for one run; headless runs\n"
      "  neither read nor write it. \"submit = URL\" and \"name = NAME\" there send every game\n"
      "  as --submit and --name do.\n";
  return text;
}

}  // namespace varlok
