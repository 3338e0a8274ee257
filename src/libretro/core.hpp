#pragma once
// The game as an emulator front end plays it: each call shows one frame, a
// sixtieth of a second of game time, its picture and its sound. The program
// is stepped as far as it takes to make that frame; a step that made several
// (the cannon-loss animation is four seconds without a keyboard poll) keeps
// the rest for the calls after. Keys typed between two steps reach the
// keyboard just before the next, as a window types the keys that arrived.
//
// The high-score file is held in memory; whoever runs the core stores it
// where the player keeps it whenever the game has written it. Every key the
// keyboard takes is recorded, so the run so far is a key script.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/present/colours.hpp"
#include "host/present/square_wave.hpp"
#include "platform/frame.hpp"
#include "platform/key_script.hpp"
#include "platform/machine.hpp"
#include "state/game_state.hpp"

namespace varlok {

struct CoreStart {
  // The seconds start-up reads, 0-59, which seed the random numbers;
  // nothing for the clock's own.
  std::optional<int> seconds{};
  std::vector<std::uint8_t> hiscore{};  // the high-score file's bytes; none for a new file
};

class Core {
 public:
  explicit Core(const CoreStart& start);

  // A key the player typed: it reaches the keyboard just before the next
  // step. More than the keyboard's 15 at once are lost, as they would be
  // there.
  void type(std::string key);

  // The next frame: its picture and sound, and what happened on the way.
  void advance();
  const Picture& picture() const { return picture_; }
  // Mono samples at soundRate, the frame's sixtieth of a second.
  std::span<const std::int16_t> sound() const { return sound_; }
  // In the last advance the game wrote the high-score file, or ended a
  // game (game over, up to its key wait).
  bool wroteHiscore() const { return wroteHiscore_; }
  bool endedGame() const { return endedGame_; }

  // The program has ended (the farewell, the exit key, a failure of the
  // machine); the last picture stays, and the sound falls silent.
  bool ended() const { return state_.place.stop == Stop::ended; }
  std::optional<End> end() const { return machine_.end(); }

  // The high-score file's bytes as the game left them.
  const std::vector<std::uint8_t>& hiscore() const;
  // The run so far as a key script, from the same seconds and high score.
  KeyScript keyScript() const;

  const Machine& machine() const { return machine_; }
  const GameState& state() const { return state_; }

 private:
  struct Snapshot {
    Machine machine;
    GameState state;
  };

  void stepProgram();
  void show(const Frame& frame);

  Machine machine_;
  GameState state_;
  std::vector<std::uint8_t> startingHiscore_;
  std::vector<std::string> typed_;  // since the last step
  // The frames the last step made, and how many of them are shown; the run
  // as it stood before that step, when it could make more than one.
  std::vector<Frame> made_;
  std::size_t shown_ = 0;
  std::optional<Snapshot> beforeStep_;

  SquareWave wave_{soundRate};
  GameTime shownAt_ = 0;  // the boundary of the last frame shown
  Picture picture_{};
  std::shared_ptr<const Screen> pictured_;  // the screen picture_ shows
  bool picturedBlink_ = false;
  std::vector<std::int16_t> sound_;
  std::vector<std::uint8_t> hiscoreSeen_;
  bool wroteHiscore_ = false;
  bool endedGame_ = false;
};

}  // namespace varlok
