#pragma once
// One run of the program: the machine, the host that shows it, the high-score
// file, the key script, the trace and every other output, wired once. main(),
// the tests, the benchmarks and every host run the game through here.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/program.hpp"
#include "host/stop_signals.hpp"
#include "host/video/video_writer.hpp"
#include "platform/host.hpp"
#include "platform/key_script.hpp"
#include "platform/machine.hpp"
#include "platform/record_file.hpp"
#include "state/game_state.hpp"

namespace varlok {

// What a run is given, and the files it writes besides the game's own.
struct RunDescription {
  // The seconds the clock reads at start-up, which seed the random numbers;
  // without them the key script's, and without those the clock's own.
  std::optional<int> seconds{};
  // The keys to replay: a key script file, or a script held in memory.
  std::string keys{};
  std::optional<KeyScript> script{};
  // The high-score file; empty for "HISCORE" in the current folder.
  std::string hiscore{};
  // Instead, a high-score file held in memory with these bytes: the run
  // touches no file of the player's.
  std::optional<std::vector<std::uint8_t>> hiscoreInMemory{};
  // The run keeps its keys and the high-score bytes it started from, so that
  // the game so far can be replayed at any frame boundary.
  bool keepsItsStart = false;
  // The run ends instead of keyboard poll maxPolls + 1.
  std::optional<std::int64_t> maxPolls{};
  // The outputs; an empty name leaves one out.
  std::string trace{};       // the state trace
  std::string record{};      // this run's keys as a key script
  std::string dumpScreen{};  // the screen as the run left it: .png or .pgm
  std::string wav{};         // what the speaker played
  std::string video{};       // what the run showed and played: .mkv, .mp4 or .webm
  VideoSize videoSize{};     // the picture's size in .mp4 and .webm
  EncoderThreads videoThreads = EncoderThreads::all;
  // A render of its own tells its progress on a terminal; one beside a game
  // keeps quiet.
  bool showsProgress = true;
  // For tests and benchmarks: the system calls of the high-score file's
  // writes, and one more watcher besides the trace.
  const FileWriteSeam* fileWrites = nullptr;
  RunWatcher* watcher = nullptr;
};

// A file named for the run is bad, or two roles name one file; what() is one
// line naming it. Nothing has been started and no file written.
struct RunError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// How a run ended: the trace's "why", and after an error the machine's
// message (or the failed output's), with the system's detail when there is
// one ("HISCORE: Permission denied"), for standard error.
struct RunEnd {
  std::string why;
  std::string message;
  std::string detail;
};

class Output;
class Progress;

class Run {
 public:
  // Catches the signals that stop a run, refuses two roles on one file,
  // reads the key script and makes every output; throws RunError.
  explicit Run(RunDescription description);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // The keys come from a script: a window then ignores the player's.
  bool replaying() const { return replaying_; }

  // Plays the program to its end with `host` showing it, then completes every
  // output. Returns the exit status: 0 for an ordinary end, 1 after a failure
  // of the machine or of an output (each reported in one line on standard
  // error). A signal ends the run at its next frame boundary, as cleanly as
  // any other end. `host` must outlive the run.
  int play(Host& host);
  // With keepsItsStart: the game so far as a replay, at a frame boundary
  // during play.
  struct SoFar {
    KeyScript script;
    std::int64_t polls = 0;
    std::optional<std::vector<std::uint8_t>> hiscore;  // nothing: there was no file
  };
  SoFar soFar() const;

  // The signal that ended the run, or 0.
  int stoppedBy() const { return stoppedBy_; }

  // After play: the machine and the game as the run left them.
  Machine& machine() { return *machine_; }
  GameState& state() { return *state_; }
  const RunEnd& end() const { return end_; }

 private:
  class Tap;

  StopSignals stopSignals_;
  RunDescription description_;
  std::optional<KeyScript> script_;
  std::optional<std::vector<std::uint8_t>> startingHiscore_;
  bool replaying_ = false;
  std::vector<std::unique_ptr<Output>> outputs_;
  std::unique_ptr<Progress> progress_;
  std::unique_ptr<Tap> tap_;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<GameState> state_;
  RunEnd end_;
  int stoppedBy_ = 0;
};

}  // namespace varlok
