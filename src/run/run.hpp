#pragma once
// One run of the program: the machine, the host that shows it, the high-score
// file, the key script, the trace and every other output, wired once. main(),
// the tests, the benchmarks and every host run the game through here.
//
// A run steps the program: each step answers the stop the program stands at
// with the keys its host typed, runs to the next stop, and hands every frame
// it crossed to the outputs and the host. A host that blocks (a window, a
// headless run) calls play(); one that is called back (the page) calls
// begin(), then advance() as long as it returns true, then finish().
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "platform/key_script.hpp"
#include "platform/machine.hpp"
#include "run/description.hpp"
#include "state/game_state.hpp"

namespace varlok {

class Output;
class Progress;

// A key script file read within its bounds; throws RunError naming it.
KeyScript loadKeyScript(const std::string& path);

class Run {
 public:
  // Refuses two roles on one file, reads the key script and makes every
  // output; throws RunError.
  explicit Run(RunDescription description);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // The keys come from a script: a host then ignores the player's.
  bool replaying() const { return replaying_; }

  // Plays the program to its end with `host` showing it, then completes
  // every output, and returns the exit status: 0 for an ordinary end, 1
  // after a failure of the machine, of an output or of the host (each told
  // to the host in a line). `stop`, set from outside (a signal caught by main, a time
  // limit), ends the run at its next step as cleanly as any other end.
  // `host` must outlive the run.
  int play(Host& host, const std::atomic<bool>& stop);
  // A run nothing outside stops.
  int play(Host& host);

  // The same in pieces.
  void begin(Host& host);
  // One step; false once the run has ended.
  bool advance(const std::atomic<bool>& stop);
  int finish();

  // With keepsItsStart: the game so far as a replay, between two steps.
  struct SoFar {
    KeyScript script;
    std::int64_t polls = 0;
    std::optional<std::vector<std::uint8_t>> hiscore;  // nothing: there was no file
  };
  SoFar soFar() const;

  // The machine and the game as the run has them.
  Machine& machine() { return *machine_; }
  GameState& state() { return *state_; }
  const RunEnd& end() const { return end_; }

 private:
  void endWith(RunEnd end);

  RunDescription description_;
  std::optional<KeyScript> script_;
  std::optional<std::vector<std::uint8_t>> startingHiscore_;
  bool replaying_ = false;
  std::vector<std::unique_ptr<Output>> outputs_;
  std::unique_ptr<Progress> progress_;
  Host* host_ = nullptr;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<GameState> state_;
  bool ended_ = false;
  RunEnd end_;
  bool toldWait_ = false;
};

}  // namespace varlok
