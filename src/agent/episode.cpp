#include "agent/episode.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "agent/byte_fields.hpp"
#include "game/high_score.hpp"
#include "game/program.hpp"
#include "game/snapshot.hpp"
#include "platform/keys.hpp"

namespace varlok {
namespace {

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

Episode::Episode(const EpisodeStart& start, Trace* trace)
    : hiscore_(start.hiscore), trace_(trace), seconds_(checkedSeconds(start.seconds)), playsOn_(start.playsOn) {
  machine_.setSeconds(seconds_);
  std::vector<std::uint8_t> firstBlock;
  if (hiscore_) {
    const auto size = std::min<std::size_t>(hiscore_->size(), RecordFile::blockSize);
    firstBlock.assign(hiscore_->begin(), hiscore_->begin() + static_cast<std::ptrdiff_t>(size));
  }
  machine_.holdFileInMemory(hiscoreName, std::move(firstBlock));
  Keyboard& keyboard = machine_.keyboard();
  keyboard.startRecording();
  // The colour question and the start prompt take them at the first two polls.
  keyboard.type(start.colour ? "y" : "n");
  keyboard.type(std::string(key::space.code));
  while (state_.place.stop != Stop::playerPhase && state_.place.stop != Stop::ended) stepProgram();
  if (state_.place.stop == Stop::ended) ended_ = nameOf(machine_.end().value_or(End::error));
}

void Episode::stepProgram() {
  varlok::step(machine_, state_);
  if (trace_ != nullptr) trace_->stopped(machine_, state_);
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
  const int gunsBefore = state_.guns;
  const float bonusBefore = state_.nextBonus;
  StepResult result;
  stepProgram();
  // Each extra gun raises the next bonus by 50000; the rest of the change
  // in guns is cannons lost.
  const auto extraGuns = static_cast<int>(std::lround((state_.nextBonus - bonusBefore) / 50000.0f));
  result.gunsLost = gunsBefore + extraGuns - state_.guns;
  if (state_.place.stop == Stop::gameOver) {
    // Game over up to its key wait; the file in memory is never busy.
    result.gameOver = true;
    const float score = state_.score;
    stepProgram();
    if (playsOn_ && state_.place.stop == Stop::gameOverPrompt) {
      machine_.keyboard().type(std::string(key::enter.code));
      stepProgram();
    }
    // The score of the game lost, not the next game's 0.
    result.scoreGained = score - before;
  } else {
    result.scoreGained = state_.score - before;
  }
  switch (state_.place.stop) {
    case Stop::playerPhase:
      break;
    case Stop::gameOverPrompt:
      ended_ = "gameOver";
      break;
    default:
      ended_ = nameOf(machine_.end().value_or(End::error));
      break;
  }
  result.over = over();
  result.polls = machine_.polls();
  return result;
}

std::vector<std::uint8_t> Episode::hiscore() const {
  std::vector<std::uint8_t> bytes = machine_.fileInMemory(hiscoreName);
  if (hiscore_ && hiscore_->size() > bytes.size()) {
    bytes.insert(bytes.end(), hiscore_->begin() + static_cast<std::ptrdiff_t>(bytes.size()), hiscore_->end());
  }
  return bytes;
}

void Episode::observe(StateFields fields, std::span<float> out) const {
  varlok::observe(machine_, state_, fields, out);
}

std::vector<std::uint8_t> Episode::bytes() const {
  bytes::Writer out;
  out.blob(snapshotBytes(machine_, state_));
  out.u8(static_cast<std::uint8_t>(seconds_));
  out.u8(playsOn_ ? 1 : 0);
  out.text(ended_);
  // The machine holds the high-score file's first block; the rest never
  // changes and is kept beside it.
  const std::size_t held = machine_.fileInMemory(hiscoreName).size();
  const bool more = hiscore_ && hiscore_->size() > held;
  out.blob(more ? std::span(*hiscore_).subspan(held) : std::span<const std::uint8_t>());
  return std::move(out.out());
}

Episode Episode::fromBytes(std::span<const std::uint8_t> data) {
  bytes::Reader in(data);
  Episode episode;
  if (const auto why = restoreSnapshot(in.blob(), episode.machine_, episode.state_)) {
    throw std::invalid_argument(*why);
  }
  episode.seconds_ = checkedSeconds(in.u8());
  episode.playsOn_ = in.u8() != 0;
  episode.ended_ = in.text();
  const auto rest = in.blob();
  if (!rest.empty()) {
    std::vector<std::uint8_t> whole = episode.machine_.fileInMemory(hiscoreName);
    whole.insert(whole.end(), rest.begin(), rest.end());
    episode.hiscore_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(whole));
  }
  if (!in.done()) throw std::invalid_argument("the snapshot has bytes after its end");
  return episode;
}

KeyScript Episode::keyScript() const {
  KeyScript script{.seconds = seconds_, .keys = KeyList(machine_.keyboard().recording())};
  if (ended_ != "exit") script.keys.push_back({machine_.polls() + 1, std::string(endingKey)});
  return script;
}

}  // namespace varlok
