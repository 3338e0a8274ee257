#pragma once
// One game played a step at a time, for bots and learning agents.
//
// An episode steps the program from the given seconds, high-score bytes and
// colour answer up to the first player phase. Each step types one key just
// before the next player phase's keyboard poll and plays on to the player
// phase after it; when the last gun is lost it plays game over up to its key
// wait (the high-score check and write included), where the episode is over
// — or, for an episode that plays on, Enter starts the next game. The
// high-score file is held in memory: no file is touched.
//
// An Episode is a value: a copy is a snapshot of the whole machine and game,
// and goes on exactly as the original would.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "agent/observation.hpp"
#include "game/trace.hpp"
#include "platform/key_script.hpp"
#include "platform/machine.hpp"
#include "state/game_state.hpp"

namespace varlok {

// The game's commands, numbered as learning environments number actions.
enum class Action : std::uint8_t { none, moveLeft, moveRight, fire };
inline constexpr int actionCount = 4;

// The key an action types: nothing, Ins, Del or Space.
std::string_view keyOf(Action action);

// A high-score file's bytes, shared by every episode that starts from them.
using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

struct EpisodeStart {
  int seconds = 0;        // 0-59, what start-up reads: the seed of the random numbers
  SharedBytes hiscore{};  // the high-score file's bytes; none (or null) for a new file
  bool colour = true;     // the answer to the colour question
  // Game over starts the next game instead of ending the episode.
  bool playsOn = false;
};

struct StepResult {
  float scoreGained = 0;
  bool over = false;       // game over, or the exit key ended the program
  bool gameOver = false;   // the last gun was lost in this step
  int gunsLost = 0;        // cannons lost in this step, the last gun's included
  std::int64_t polls = 0;  // keyboard polls made so far
};

class Episode {
 public:
  // Throws std::invalid_argument for seconds outside 0-59. The trace, when
  // given, is told of every stop as a run's trace is; a copy tells the same
  // trace until watch() names another.
  explicit Episode(const EpisodeStart& start, Trace* trace = nullptr);

  // Types the action's key, or any key of the machine's keyboard, and plays
  // on. Throws std::logic_error once the episode is over, and
  // std::invalid_argument for a string that is no key of the machine, or
  // for a key ending in P or p: it pauses the game, which would then wait
  // for a key no step can give.
  StepResult step(Action action);
  StepResult step(std::string_view key);

  bool over() const { return !ended_.empty(); }
  // "gameOver", "exit" (the exit key), "error" (the machine failed), or
  // empty while the game goes on.
  const std::string& ended() const { return ended_; }
  int seconds() const { return seconds_; }
  // The game of the run and its player phase, counted as the trace counts them.
  int game() const { return state_.place.game; }
  std::int64_t phase() const { return state_.place.phase; }
  const Machine& machine() const { return machine_; }
  const GameState& state() const { return state_; }
  // The graphics screen's colour numbers (0-3), as the game left them.
  std::span<const std::uint8_t, Screen::width * Screen::height> screen() const { return machine_.screen().pixels(); }
  // The high-score file's bytes as they stand.
  std::vector<std::uint8_t> hiscore() const;
  // The guns as the game counts them (the status line shows one fewer).
  int guns() const { return state_.guns; }

  // The numbers of the player phase the episode stands at (at game over's
  // key wait: as game over left them).
  void observe(StateFields fields, std::span<float> out) const;

  // The keys typed so far as a key script that replays the episode from the
  // same high-score bytes. Unless the exit key ended it, the script ends the
  // program where the episode stopped with "X" at the next poll: in play
  // that is the exit key, at game over's key wait the farewell.
  KeyScript keyScript() const;

  void watch(Trace* trace) { trace_ = trace; }

  // The episode as bytes that another process can load: the game's own
  // snapshot bytes (machine and state, versioned and checksummed) and the
  // episode's, the high-score file's bytes after its first block included.
  // fromBytes throws std::invalid_argument saying why it cannot load them.
  std::vector<std::uint8_t> bytes() const;
  static Episode fromBytes(std::span<const std::uint8_t> bytes);

  // What the frames the machine crosses carry from now on (nothing at
  // first), and those crossed since they were last taken.
  void keepFrames(FramesKept kept) { machine_.keepFrames(kept); }
  std::vector<Frame> takeFrames() { return machine_.takeFrames(); }

 private:
  Episode() = default;
  StepResult play(std::string_view key);
  void stepProgram();

  Machine machine_;
  GameState state_;
  // The game reads and writes only the first block of the high-score file:
  // the machine holds that block, and the bytes after it, which never
  // change, stay shared with every episode from the same start.
  SharedBytes hiscore_;
  Trace* trace_ = nullptr;
  int seconds_ = 0;
  bool playsOn_ = false;
  std::string ended_;
};

}  // namespace varlok
