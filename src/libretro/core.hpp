#pragma once
// The game as an emulator front end plays it: each call shows one frame, a
// sixtieth of a second of game time, its picture and its sound. The program
// is stepped as far as it takes to make that frame; a step that made several
// (the cannon-loss animation is four seconds without a keyboard poll) keeps
// the rest for the calls after. Keys typed between two steps reach the
// keyboard just before the next, as a window types the keys that arrived.
//
// A saved state is the run between two frames, of a size fixed when the
// core starts: the machine and the game as they stood before the step that
// made the frames still to show, with how many of them are shown (a load
// takes that step again, which plays exactly as before), the keys typed
// since, and where the sound stands. The recording of the keys stays outside
// it: a load cuts the recording back to the state's point, so what is played
// after a rewind is what the recording keeps.
//
// The high-score file is held in memory; whoever runs the core stores it
// where the player keeps it whenever the game has written it, and never
// because a state was loaded.
#include <concepts>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "host/present/colours.hpp"
#include "host/present/square_wave.hpp"
#include "libretro/retro_pad.hpp"
#include "platform/frame.hpp"
#include "platform/key_list.hpp"
#include "platform/key_script.hpp"
#include "platform/machine.hpp"
#include "state/game_state.hpp"

namespace varlok {

struct CoreStart {
  // The seconds start-up reads, 0-59, which seed the random numbers. Given
  // once, not read from the clock when start-up runs, so that a state loaded
  // from before start-up starts the same game again.
  int seconds = 0;
  std::vector<std::uint8_t> hiscore{};  // the high-score file's bytes; none for a new file
};

class Core {
 public:
  explicit Core(const CoreStart& start);

  // A key the player typed: it reaches the keyboard just before the next
  // step. More than the keyboard's 15 at once are lost, as they would be
  // there.
  void type(std::string key);
  // The pad's buttons stand so now: those pressed since type their keys.
  // Returns whether any did.
  bool holdButtons(HeldButtons held);

  // The next frame: its picture and sound, and what happened on the way.
  void advance();
  const Picture& picture() const { return picture_; }
  // Mono samples at soundRate, the frame's sixtieth of a second.
  std::span<const std::int16_t> sound() const { return sound_; }
  // In the last advance the game wrote the high-score file, or ended a
  // game (game over, up to its key wait) or the whole run.
  bool wroteHiscore() const { return wroteHiscore_; }
  bool endedGame() const { return endedGame_; }

  // The program has ended (the farewell, the exit key, a failure of the
  // machine); the last picture stays, and the sound falls silent.
  bool ended() const { return state_.place.stop == Stop::ended; }
  std::optional<End> end() const { return machine_.end(); }

  // The high-score file's bytes as the game left them.
  const std::vector<std::uint8_t>& hiscore() const;
  // The run so far as a key script, from the same seconds and high score;
  // nothing once a state of another run was loaded, which no key script
  // can replay.
  std::optional<KeyScript> keyScript() const;

  // Saved states. Their size is fixed from the start: a state takes the
  // same bytes at every frame, padded with zeros.
  std::size_t stateSize() const { return stateSize_; }
  // False when `out` is not stateSize() bytes (or the run outgrew it).
  bool saveState(std::span<std::uint8_t> out) const;
  // Refuses a state of another version, a damaged one or one cut short
  // with the reason, changing nothing.
  std::optional<std::string> loadState(std::span<const std::uint8_t> in);

  const Machine& machine() const { return machine_; }
  const GameState& state() const { return state_; }

 private:
  // The keys the keyboard took that are still waiting in its buffer, in
  // order, and those it has let go of by a poll: the recording so far. A
  // key the game flushes away never counts.
  struct Recorded {
    std::uint64_t settled = 0;  // how many have been polled
    std::uint64_t hash = 0;     // of those, to tell a state of this run from another's
    std::deque<KeyEvent> waiting;

    template <class Archive, class Self>
    requires std::same_as<std::remove_const_t<Self>, Recorded>
    friend void transfer(Archive& a, Self& r) { a(r.settled), a(r.hash), a(r.waiting); }
  };
  // The run before a step, with the keys typed just before it.
  struct BeforeStep {
    Machine machine;
    GameState state;
    std::vector<std::string> typed;
    Recorded recorded;
  };
  struct SavedState;

  void stepProgram();
  void recordStep(std::size_t waitingBefore, std::int64_t flushedBefore);
  void show(const Frame& frame);
  Recorded recorded() const;
  std::optional<SavedState> saved() const;

  Machine machine_;
  GameState state_;
  std::vector<std::uint8_t> startingHiscore_;
  std::vector<std::string> typed_;  // since the last step
  RetroPadPresses pad_;
  // The frames the last step made, and how many of them are shown; the run
  // as it stood before that step, unless the step could make one at most.
  std::vector<Frame> made_;
  std::size_t shown_ = 0;
  std::optional<BeforeStep> beforeStep_;

  // The recording: the keys polled, each with a hash of them up to it, and
  // those still waiting.
  std::vector<KeyEvent> settled_;
  std::vector<std::uint64_t> settledHashes_{0};
  std::deque<KeyEvent> waiting_;
  bool recordingLost_ = false;

  SquareWave wave_{soundRate};
  GameTime shownAt_ = 0;  // the boundary of the last frame shown
  Picture picture_{};
  std::shared_ptr<const Screen> pictured_;  // the screen picture_ shows
  bool picturedBlink_ = false;
  std::vector<std::int16_t> sound_;
  std::vector<std::uint8_t> hiscoreSeen_;
  bool wroteHiscore_ = false;
  bool endedGame_ = false;
  std::size_t stateSize_ = 0;
};

}  // namespace varlok
