// varlok: reads the command line and plays the run it describes, in a window
// or headless.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/background_videos.hpp"
#include "app/command_line.hpp"
#ifdef __EMSCRIPTEN__
#include "app/run_slices.hpp"
#endif
#include "app/stop_signals.hpp"
#include "game/high_score.hpp"
#include "hall/game_sender.hpp"
#include "hall/hall_store.hpp"
#include "hall/playback.hpp"
#include "hall/player_hall.hpp"
#include "host/files/user_folders.hpp"
#include "host/files/video/video_writer.hpp"
#include "host/window.hpp"
#include "run/run.hpp"

namespace {

// A headless run shows nothing, but says what it has to say.
class HeadlessHost final : public varlok::NullHost {
 public:
  void tell(std::string_view line) override { std::cerr << line << '\n'; }
};

// --watch: the key script's last game, against the starting bytes it
// carries, or else the player's high score as it stands, read and never
// written.
varlok::RunDescription watched(const varlok::Options& options) {
  using namespace varlok;
  KeyScript script = loadKeyScript(options.watch);
  if (script.hiscore.empty()) {
    std::ifstream file(options.run.hiscore.empty() ? hiscoreName : options.run.hiscore, std::ios::binary);
    script.hiscore.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  RunDescription run = playbackOf(std::move(script), headlessMaxPolls);
  run.dumpScreen = options.run.dumpScreen;
  return run;
}

// --submit or "submit =" in the settings: each game the hall keeps is sent
// there as well, under the name of --name or "name =". Checked now, before
// anything starts; throws SendingError naming what is wrong.
std::optional<varlok::GameSender> sender(const varlok::Options& options) {
  using namespace varlok;
  const auto named = [](const std::string& where, const auto& check) {
    try {
      return check();
    } catch (const SendingError& error) {
      throw SendingError(where + ": " + error.what());
    }
  };
  if (!options.name.empty()) named("--name", [&] { checkPlayerName(options.name); });
  // A game watched is never kept, nor sent.
  if (!options.watch.empty()) return std::nullopt;
  const SendingSettings file = sendingSettings(options.window.settings);
  const bool given = !options.submit.empty();
  const std::string where = given ? "--submit" : options.window.settings.string() + ": submit";
  const std::string& address = given ? options.submit : file.submit;
  if (address.empty()) return std::nullopt;
  if (!sendsGames()) throw SendingError(where + ": this build cannot send games (it was made without cpp-httplib)");
  ServerAddress server = named(where, [&] { return serverAddress(address); });
  if (!options.name.empty()) return GameSender(std::move(server), options.name);
  if (file.name.empty()) throw SendingError(where + ": games are sent under a name: give --name NAME or name = NAME");
  named(options.window.settings.string() + ": name", [&] { checkPlayerName(file.name); });
  return GameSender(std::move(server), file.name);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace varlok;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  Options options;
  try {
    options = parseCommandLine(arguments);
  } catch (const CommandLineError& error) {
    std::cerr << "varlok: " << error.what() << '\n';
    return 2;
  }
  if (options.help) {
    std::cout << usage();
    return 0;
  }
  if (options.version) {
    std::cout << "varlok " << VARLOK_VERSION << '\n';
    return 0;
  }
  try {
    findUserFiles(options);
  } catch (const CommandLineError& error) {
    std::cerr << "varlok: " << error.what() << '\n';
    return 2;
  }
  std::optional<GameSender> sending;
  try {
    sending = sender(options);
  } catch (const SendingError& error) {
    std::cerr << "varlok: " << error.what() << '\n';
    return 2;
  }
  for (const std::filesystem::path& folder : options.folders) {
    if (std::error_code error; std::filesystem::create_directories(folder, error), error) {
      std::cerr << "varlok: cannot make the folder " << folder.string() << ": " << error.message() << '\n';
      return 1;
    }
  }
  if (!options.watch.empty()) {
    try {
      options.run = watched(options);
    } catch (const RunError& error) {
      std::cerr << "varlok: " << error.what() << '\n';
      return 2;
    } catch (const PlaybackError& error) {
      std::cerr << "varlok: " << options.watch << ": " << error.what() << '\n';
      return 2;
    }
    options.window.watching = true;
  }
  // Caught for the whole process, before any thread starts (the hall's, whose
  // games may still be on their way to a server when the run ends), and heeded by
  // the run at its next step.
  auto signals = std::make_unique<StopSignals>();
  options.window.stop = &signals->stop();
  // Every game the player finishes in a window is kept in the hall of fame;
  // one watched is not.
  std::optional<PlayerHall> hall;
  if (!options.headless && options.watch.empty() && keepsHall()) {
    if (const std::filesystem::path folder = userDataFolder(); !folder.empty()) {
      options.window.hall = &hall.emplace(folder / hallName, VARLOK_VERSION, options.videos, std::move(sending));
    } else {
      std::cerr << "varlok: no hall of fame: neither XDG_DATA_HOME nor HOME names a folder\n";
    }
  }
  // Shift+F12 in a window replays the game so far into a video.
  const bool savesVideos = !options.headless && writesVideo();
  options.run.keepsItsStart = savesVideos || hall.has_value();
  int status = 0;
  try {
    auto run = std::make_unique<Run>(std::move(options.run));
    if (options.headless) {
#ifdef __EMSCRIPTEN__
      playInSlices(std::move(run), std::make_unique<HeadlessHost>(), std::move(signals));
#else
      HeadlessHost nothingShown;
      status = run->play(nothingShown, signals->stop());
#endif
    } else {
      std::optional<BackgroundVideos> videos;
      if (savesVideos) {
        const auto span = options.wholeRunVideos ? BackgroundVideos::Span::wholeRun : BackgroundVideos::Span::game;
        options.window.videos = &videos.emplace(*run, options.videos, span, signals->stop());
      }
      const auto window = openWindow(options.window, run->replaying());
      run->begin(*window);
      while (run->advance(signals->stop())) {
        if (videos) videos->stepped();
        if (hall && !run->replaying()) hall->stepped(*run);
      }
      status = run->finish();
    }
  } catch (const RunError& error) {
    std::cerr << "varlok: " << error.what() << '\n';
    return 2;
  } catch (const NoWindow& error) {
    std::cerr << "varlok: " << error.what() << '\n';
    return 1;
  }
  // A run a signal stopped closed its files as at any other end, and then
  // ends by that signal, so that whoever started it (a shell, make, a
  // script) knows it was stopped before the end it was asked for.
  if (const int stoppedBy = signals->arrived(); stoppedBy != 0 && status == 0) {
    signals.reset();
    std::signal(stoppedBy, SIG_DFL);
    std::raise(stoppedBy);
  }
  return status;
}
