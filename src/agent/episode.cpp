#include "agent/episode.hpp"

#include <stdexcept>

#include "game/game_over.hpp"
#include "picture/playfield.hpp"
#include "platform/failure.hpp"
#include "platform/host.hpp"
#include "platform/keys.hpp"

namespace varlok {
namespace {

// An episode shows its machine to nobody; neither has any state of its own,
// so every episode on every thread shares them.
Host& nobody() {
  static NullHost host;
  return host;
}

RunWatcher& unwatched() {
  static Unwatched watcher;
  return watcher;
}

constexpr const char* hiscoreName = "HISCORE";

// An episode is the run's first game.
constexpr int game = 1;

// The key after the last one that a saved episode types: it ends the program
// where the episode stopped.
constexpr std::string_view endingKey = "X";

int checkedSeconds(int seconds) {
  if (seconds < 0 || seconds > 59) {
    throw std::invalid_argument("seconds " + std::to_string(seconds) + ": they are 0 to 59");
  }
  return seconds;
}

}  // namespace

std::string_view keyOf(Action action) {
  switch (action) {
    case Action::moveLeft:
      return key::ins.code;
    case Action::moveRight:
      return key::del.code;
    case Action::fire:
      return key::space.code;
    case Action::none:
      break;
  }
  return {};
}

Episode::Episode(const EpisodeStart& start, RunWatcher* watcher)
    : machine_(nobody()), watcher_(watcher != nullptr ? watcher : &unwatched()), seconds_(checkedSeconds(start.seconds)) {
  machine_.setSeconds(seconds_);
  machine_.holdFileInMemory(hiscoreName, start.hiscore);
  Keyboard& keyboard = machine_.keyboard();
  keyboard.startRecording();
  // The colour question and the start prompt take them at the first two polls.
  keyboard.type(start.colour ? "y" : "n");
  keyboard.type(std::string(key::space.code));
  startUp(machine_, state_);
  watcher_->newGameStarts(state_);
  startNewGame(machine_, state_);
  phaseStarts();
}

void Episode::phaseStarts() {
  ++phase_;
  watcher_->playerPhaseStarts(machine_, state_);
}

StepResult Episode::step(Action action) { return play(keyOf(action)); }

StepResult Episode::step(std::string_view key) {
  if (nameOfKey(key).empty()) throw std::invalid_argument("no key of the machine's keyboard");
  if (key.back() == 'P' || key.back() == 'p') {
    throw std::invalid_argument("a key ending in P pauses the game until a key that no step can give");
  }
  return play(key);
}

StepResult Episode::play(std::string_view key) {
  if (over()) throw std::logic_error("the episode is over");
  // Nothing polls between the start of a player phase and its own poll.
  if (!key.empty()) machine_.keyboard().type(std::string(key));
  const float before = state_.score;
  try {
    if (playCycle(machine_, state_) == TickResult::lastGunLost) {
      watcher_->gameOverBegins(machine_, state_);
      announceGameOver(machine_, state_);
      ended_ = "gameOver";
    } else {
      phaseStarts();
    }
  } catch (const ProgramEnd& end) {
    ended_ = end.why;
  } catch (...) {
    ended_ = "error";
    throw;
  }
  return {state_.score - before, over(), machine_.polls()};
}

const std::vector<std::uint8_t>& Episode::hiscore() const { return machine_.fileInMemory(hiscoreName); }

void Episode::observe(std::span<double, observationSize> out) const {
  varlok::observe(game, phase_, machine_, state_, out);
}

KeyScript Episode::keyScript() const {
  KeyScript script{.seconds = seconds_, .keys = KeyList(machine_.keyboard().recording())};
  if (ended_ != "exit") script.keys.push_back({machine_.polls() + 1, std::string(endingKey)});
  return script;
}

}  // namespace varlok
