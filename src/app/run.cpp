/*
 * Carries one run from its options to an exit status. The key script is read and the output files
 * are opened first, then the window, and only then is the machine set up on the chosen host and
 * the game played to its ending. The trace is closed off and the recording and screen dump are
 * written afterwards, even when the machine failed. The status is 2 for a bad file, 1 for a
 * missing window, a failed machine or a result that could not be written, and otherwise 0.
 */
#include "app/run.hpp"

#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>

#include "game/program.hpp"
#include "game/trace.hpp"
#include "host/screen_dump.hpp"
#include "host/wav_tap.hpp"
#include "host/wav_writer.hpp"
#include "host/window.hpp"
#include "platform/failure.hpp"
#include "platform/key_script.hpp"
#include "platform/machine.hpp"

namespace varlok {
namespace {

// A file named on the command line is bad: say which, and start nothing.
struct BadFile : std::runtime_error {
  using std::runtime_error::runtime_error;
};

KeyScript loadKeyScript(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw BadFile("cannot read the key script " + path);
  try {
    return readKeyScript(in, path);
  } catch (const KeyScriptError& error) {
    throw BadFile(error.what());
  }
}

std::ofstream createOutput(const std::string& path, const char* what) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw BadFile(std::string("cannot write the ") + what + " " + path);
  return out;
}

// Everything a run writes besides the game's own file, opened before the run
// starts so that a bad path starts nothing.
struct Outputs {
  std::ofstream trace;
  std::ofstream record;
  std::unique_ptr<WavWriter> wav;

  explicit Outputs(const Options& o) {
    if (!o.trace.empty()) trace = createOutput(o.trace, "trace");
    if (!o.record.empty()) record = createOutput(o.record, "recording");
    // Only a test that the path can be written: the stream closes at once, leaving an empty file
    // until run() dumps the final screen there by name.
    if (!o.dumpScreen.empty()) createOutput(o.dumpScreen, "screen dump");
    if (!o.wav.empty()) {
      try {
        // Turned into BadFile so that run() answers it with status 2 like the other paths.
        wav = std::make_unique<WavWriter>(o.wav);
      } catch (const std::runtime_error& error) {
        throw BadFile(error.what());
      }
    }
  }
};

// The message is filled only when why is "error", the value run() tests for failure.
struct Ending {
  std::string why;
  std::string message;
};

Ending play(Machine& machine, GameState& state, RunWatcher& watcher) {
  try {
    runProgram(machine, state, watcher);
  } catch (const ProgramEnd& end) {
    return {end.why, {}};
  } catch (const MachineFailure& failure) {
    // The machine prints its message where the cursor stands.
    machine.screen().printText(failure.what(), true);
    return {"error", failure.what()};
  }
}

}  // namespace

int run(const Options& options) {
  std::optional<KeyScript> script;
  std::unique_ptr<Outputs> outputs;
  try {
    // Read before the outputs are opened, since opening truncates: a recording may then go to the
    // very path the keys came from.
    if (!options.keys.empty()) script = loadKeyScript(options.keys);
    outputs = std::make_unique<Outputs>(options);
  } catch (const BadFile& error) {
    std::cerr << "varlok: " << error.what() << '\n';
    return 2;
  }

  NullHost headless;
  std::unique_ptr<Host> window;
  if (!options.headless) {
    try {
      window = openWindow(options, script.has_value());
    } catch (const NoWindow& error) {
      std::cerr << "varlok: " << error.what() << '\n';
      return 1;
    }
  }
  // The machine is declared after the window, the outputs and the tap, so it is destroyed before
  // the host it plays on.
  Host& shown = window ? *window : static_cast<Host&>(headless);
  std::optional<WavTap> tap;
  if (outputs->wav) tap.emplace(shown, *outputs->wav);
  Host& host = tap ? static_cast<Host&>(*tap) : shown;

  Machine machine(host);
  // The option wins over the script's own seconds. This has to come before the script is moved
  // into the keyboard below.
  if (options.seconds) {
    machine.setSeconds(*options.seconds);
  } else if (script && script->seconds) {
    machine.setSeconds(*script->seconds);
  }
  if (!options.hiscore.empty()) machine.placeFile("HISCORE", options.hiscore);
  Keyboard& keyboard = machine.keyboard();
  if (script) keyboard.replay(std::move(*script));
  // A limit given holds in a window too; the default is for headless runs only.
  if (options.maxPolls) {
    keyboard.setMaxPolls(*options.maxPolls);
  } else if (options.headless) {
    keyboard.setMaxPolls(headlessMaxPolls);
  }
  if (!options.record.empty()) keyboard.startRecording();

  auto state = std::make_unique<GameState>();
  Untraced untraced;
  std::optional<Trace> trace;
  if (outputs->trace.is_open()) trace.emplace(outputs->trace, machine);
  RunWatcher& watcher = trace ? static_cast<RunWatcher&>(*trace) : untraced;

  const Ending ending = play(machine, *state, watcher);
  const bool failed = ending.why == "error";
  if (failed) std::cerr << "varlok: " << ending.message << '\n';
  if (trace) trace->runEnds(*state, ending.why, ending.message);
  machine.finish(failed);

  int status = failed ? 1 : 0;
  if (!options.record.empty()) {
    // The seconds go in with the keys, so that a replay without the seconds option starts from the
    // same value.
    const KeyScript recording{.seconds = machine.secondsRead(), .keys = keyboard.recording()};
    writeKeyScript(outputs->record, recording);
    // Buffered writes may fail only here, as on a full disk; a game that ended well then still
    // gives status 1.
    if (!outputs->record.flush()) {
      std::cerr << "varlok: cannot write the recording " << options.record << '\n';
      status = 1;
    }
  }
  if (!options.dumpScreen.empty()) {
    try {
      dumpScreen(machine.screen(), options.dumpScreen);
    } catch (const std::runtime_error& error) {
      std::cerr << "varlok: " << error.what() << '\n';
      status = 1;
    }
  }
  return status;
}

}  // namespace varlok
