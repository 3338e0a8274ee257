#pragma once
// What a run is given, and how it ended: the types every front end and the
// outputs share.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/files/video/video_writer.hpp"
#include "platform/key_script.hpp"
#include "platform/machine.hpp"
#include "platform/program_end.hpp"
#include "platform/record_file.hpp"
#include "state/game_state.hpp"

namespace varlok {

// A run as it stood between two steps: a copy goes on exactly as the run
// would.
struct Snapshot {
  Machine machine;
  GameState state;
};

struct RunDescription {
  // The seconds the clock reads at start-up, which seed the random numbers;
  // without them the key script's, and without those the clock's own.
  std::optional<int> seconds{};
  // Instead of the program's start, the run goes on from a snapshot of
  // another run; of the keys to replay, only those after the snapshot's
  // poll are typed.
  std::shared_ptr<const Snapshot> from{};
  // The keys to replay: a key script file, or a script held in memory.
  std::string keys{};
  std::optional<KeyScript> script{};
  // The high-score file; empty for "HISCORE" in the current folder.
  std::string hiscore{};
  // Instead, a high-score file held in memory with these bytes: the run
  // touches no file of the player's.
  std::optional<std::vector<std::uint8_t>> hiscoreInMemory{};
  // The run keeps its keys and the high-score bytes it started from, so that
  // the game so far can be replayed at any step.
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
  // For tests: the system calls of the high-score file's writes.
  const FileWriteSeam* fileWrites = nullptr;
};

// A file named for the run is bad, or two roles name one file; what() is one
// line naming it. Nothing has been started and no file written.
struct RunError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// How a run ended, and after an error the machine's message (or the failed
// output's or host's), with the system's detail when there is one
// ("HISCORE: Permission denied"), for standard error.
struct RunEnd {
  End why = End::exit;
  std::string message;
  std::string detail;
};

}  // namespace varlok
