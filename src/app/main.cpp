// varlok: reads the command line and plays the run it describes, in a window
// or headless.
#include <csignal>
#include <filesystem>
#include <iostream>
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
#include "host/files/video/video_writer.hpp"
#include "host/window.hpp"
#include "run/run.hpp"

namespace {

// A headless run shows nothing, but says what it has to say.
class HeadlessHost final : public varlok::NullHost {
 public:
  void tell(std::string_view line) override { std::cerr << line << '\n'; }
};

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
  for (const std::filesystem::path& folder : options.folders) {
    if (std::error_code error; std::filesystem::create_directories(folder, error), error) {
      std::cerr << "varlok: cannot make the folder " << folder.string() << ": " << error.message() << '\n';
      return 1;
    }
  }
  // Shift+F12 in a window replays the game so far into a video.
  const bool savesVideos = !options.headless && writesVideo();
  options.run.keepsItsStart = savesVideos;
  // Caught for the whole process, before any thread starts, and heeded by
  // the run at its next step.
  auto signals = std::make_unique<StopSignals>();
  options.window.stop = &signals->stop();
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
      if (savesVideos) options.window.videos = &videos.emplace(*run, options.videos);
      const auto window = openWindow(options.window, run->replaying());
      status = run->play(*window, signals->stop());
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
