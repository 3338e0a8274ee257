#include "libretro/core.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "game/high_score.hpp"
#include "game/program.hpp"
#include "game/snapshot.hpp"
#include "platform/byte_stream.hpp"

namespace varlok {
namespace {

// The stops where the program waits for a key, polling over and over. A step
// from one with no key waiting is one turn of its loop, far shorter than a
// frame, so it crosses at most one frame boundary: the run before it need
// not be kept, which at a prompt would cost a copy of the machine hundreds
// of times a frame.
constexpr bool waitsForKey(Stop stop) {
  return stop == Stop::colourQuestion || stop == Stop::startPrompt || stop == Stop::pause ||
         stop == Stop::gameOverPrompt;
}

// The frame boundary after `at`, itself a boundary.
GameTime boundaryAfter(GameTime at) {
  // Boundary n lies at floor(n x timerHz / 60): n is the smallest whole
  // number with n x timerHz >= at x 60.
  const std::int64_t n = (at * framesPerSecond + timerHz - 1) / timerHz;
  return frameBoundary(n + 1);
}

// FNV-1a, 64 bits, over the recording a key at a time.
std::uint64_t hashed(std::uint64_t hash, const KeyEvent& event) {
  const auto mix = [&hash](std::uint8_t byte) { hash = (hash ^ byte) * 0x0000'0100'0000'01B3u; };
  for (int shift = 0; shift < 64; shift += 8) mix(static_cast<std::uint8_t>(event.poll >> shift));
  for (const char c : event.key) mix(static_cast<std::uint8_t>(c));
  mix(0xFF);
  return hash;
}
constexpr std::uint64_t emptyHash = 0xCBF2'9CE4'8422'2325u;

constexpr std::array<std::uint8_t, 8> magic{'V', 'A', 'R', 'L', 'O', 'K', 'R', 'S'};
// Raised with every change to what a state holds or how.
constexpr std::uint32_t stateVersion = 1;
// The magic, the version, the checksum of the core's own part, its length
// and the snapshot's.
constexpr std::size_t headerSize = magic.size() + 4 + 8 + 8 + 8;

std::uint64_t checksum(std::span<const std::uint8_t> bytes) {
  std::uint64_t hash = emptyHash;
  for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 0x0000'0100'0000'01B3u;
  return hash;
}

// Room for what grows in a state as a run goes on, beyond what it holds at
// start-up: the core's own part (at most 15 keys in each of its lists) and
// the machine's and the game's (the sprites, the tunes, the speaker's queue
// and the high-score file grown to its block). A long run uses less than a
// quarter of it (tests/libretro checks that it leaves three quarters).
constexpr std::size_t roomToGrow = 32 * 1024;

}  // namespace

struct Core::SavedState {
  // The snapshot stands before the step that made the frames still to show,
  // `shown` of which are shown; otherwise it is the run as it stands.
  bool stepsAgain = false;
  std::uint64_t shown = 0;
  std::vector<std::string> stepKeys;  // typed just before that step
  Recorded recorded;                  // as the snapshot stands
  std::vector<std::string> typed;     // since
  HeldButtons held = 0;
  SquareWave wave{soundRate};
  GameTime shownAt = 0;

  template <class Archive, class Self>
  requires std::same_as<std::remove_const_t<Self>, SavedState>
  friend void transfer(Archive& a, Self& s) {
    a(s.stepsAgain), a(s.shown), a(s.stepKeys), a(s.recorded), a(s.typed), a(s.held), a(s.wave), a(s.shownAt);
  }
};

Core::Core(const CoreStart& start) : startingHiscore_(start.hiscore) {
  machine_.setSeconds(start.seconds);
  machine_.holdFileInMemory(hiscoreName, start.hiscore);
  machine_.keepFrames(FramesKept::soundAndPictures);
  hiscoreSeen_ = start.hiscore;
  stateSize_ = headerSize + snapshotBytes(machine_, state_, {.recording = false}).size() + roomToGrow;
}

void Core::type(std::string key) {
  if (typed_.size() < Keyboard::capacity) typed_.push_back(std::move(key));
}

bool Core::holdButtons(HeldButtons held) {
  std::vector<std::string> keys = pad_.pressed(held);
  for (std::string& key : keys) type(std::move(key));
  return !keys.empty();
}

void Core::advance() {
  sound_.clear();
  wroteHiscore_ = false;
  endedGame_ = false;
  while (shown_ == made_.size() && !ended()) stepProgram();
  if (shown_ < made_.size()) {
    show(made_[shown_++]);
    return;
  }
  // After the end: the last picture, and silence.
  Frame still;
  still.at = boundaryAfter(shownAt_);
  still.screen = pictured_ ? pictured_ : std::make_shared<const Screen>(machine_.screen());
  show(still);
}

void Core::stepProgram() {
  Keyboard& keyboard = machine_.keyboard();
  const Stop from = state_.place.stop;
  if (waitsForKey(from) && typed_.empty() && keyboard.waiting() == 0) {
    beforeStep_.reset();
  } else {
    beforeStep_ = BeforeStep{machine_, state_, typed_, recorded()};
  }
  for (std::string& key : typed_) {
    // The keyboard's own recording would name it so.
    const std::int64_t poll = keyboard.polls() + 1;
    if (keyboard.type(key)) waiting_.push_back({poll, std::move(key)});
  }
  typed_.clear();
  const std::size_t waitingBefore = keyboard.waiting();
  const std::int64_t flushedBefore = keyboard.flushed();
  step(machine_, state_);
  recordStep(waitingBefore, flushedBefore);
  made_ = machine_.takeFrames();
  shown_ = 0;

  const std::vector<std::uint8_t>& hiscore = this->hiscore();
  if (hiscore != hiscoreSeen_) {
    hiscoreSeen_ = hiscore;
    wroteHiscore_ = true;
  }
  if (state_.place.stop == Stop::gameOverPrompt && from != Stop::gameOverPrompt) endedGame_ = true;
  if (ended()) {
    // What the run did after the last boundary shows at the next one.
    Frame last = machine_.lastFrame();
    last.at = boundaryAfter(made_.empty() ? shownAt_ : made_.back().at);
    made_.push_back(std::move(last));
    endedGame_ = true;
  }
}

// Nothing types during a step, so the keys that left the buffer were polled,
// oldest first, until a flush dropped the rest.
void Core::recordStep(std::size_t waitingBefore, std::int64_t flushedBefore) {
  const Keyboard& keyboard = machine_.keyboard();
  const auto flushed = static_cast<std::size_t>(keyboard.flushed() - flushedBefore);
  const std::size_t left = waitingBefore - keyboard.waiting();
  const std::size_t polled = std::min(left - std::min(flushed, left), waiting_.size());
  for (std::size_t i = 0; i < polled; ++i) {
    settledHashes_.push_back(hashed(settledHashes_.back(), waiting_.front()));
    settled_.push_back(std::move(waiting_.front()));
    waiting_.pop_front();
  }
  const std::size_t dropped = std::min(left - polled, waiting_.size());
  waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(dropped));
}

void Core::show(const Frame& frame) {
  wave_.render(frame.sound, shownAt_, frame.at, sound_);
  shownAt_ = frame.at;
  const bool blink = blinkOn(frame.at);
  if (frame.screen != pictured_ || blink != picturedBlink_) {
    renderPicture(*frame.screen, blink, picture_);
    pictured_ = frame.screen;
    picturedBlink_ = blink;
  }
}

const std::vector<std::uint8_t>& Core::hiscore() const { return machine_.fileInMemory(hiscoreName); }

std::optional<KeyScript> Core::keyScript() const {
  if (recordingLost_) return std::nullopt;
  KeyList keys(settled_);
  for (const KeyEvent& event : waiting_) keys.push_back(event);
  return KeyScript{.seconds = machine_.secondsRead(), .keys = std::move(keys), .hiscore = startingHiscore_};
}

Core::Recorded Core::recorded() const { return {settled_.size(), settledHashes_.back(), waiting_}; }

// Saved states ----------------------------------------------------------

bool Core::saveState(std::span<std::uint8_t> out) const {
  if (out.size() != stateSize_) return false;
  SavedState saved;
  std::vector<std::uint8_t> snapshot;
  if (shown_ < made_.size()) {
    // A step that could make one frame at most made more: there is no run
    // before it to take it again from. The waits never do that.
    if (!beforeStep_) return false;
    saved.stepsAgain = true;
    saved.shown = shown_;
    saved.stepKeys = beforeStep_->typed;
    saved.recorded = beforeStep_->recorded;
    snapshot = snapshotBytes(beforeStep_->machine, beforeStep_->state, {.recording = false});
  } else {
    saved.recorded = recorded();
    snapshot = snapshotBytes(machine_, state_, {.recording = false});
  }
  saved.typed = typed_;
  saved.held = pad_.held();
  saved.wave = wave_;
  saved.shownAt = shownAt_;
  ByteWriter fields;
  fields(saved);
  const std::vector<std::uint8_t>& own = fields.bytes();
  if (headerSize + own.size() + snapshot.size() > out.size()) return false;

  ByteWriter header;
  header(magic), header(stateVersion), header(checksum(own));
  header(static_cast<std::uint64_t>(own.size())), header(static_cast<std::uint64_t>(snapshot.size()));
  auto at = std::copy(header.bytes().begin(), header.bytes().end(), out.begin());
  at = std::copy(own.begin(), own.end(), at);
  at = std::copy(snapshot.begin(), snapshot.end(), at);
  std::fill(at, out.end(), std::uint8_t{0});
  return true;
}

std::optional<std::string> Core::loadState(std::span<const std::uint8_t> in) {
  if (in.size() < headerSize) return "not a saved state: " + std::to_string(in.size()) + " bytes";
  ByteReader header(in.first(headerSize));
  std::array<std::uint8_t, 8> mark{};
  std::uint32_t version = 0;
  std::uint64_t sum = 0;
  std::uint64_t ownLength = 0;
  std::uint64_t snapshotLength = 0;
  header(mark), header(version), header(sum), header(ownLength), header(snapshotLength);
  if (mark != magic) return "not a saved state of this game";
  if (version != stateVersion) {
    return "a saved state of version " + std::to_string(version) + "; this core reads version " +
           std::to_string(stateVersion);
  }
  const std::span<const std::uint8_t> rest = in.subspan(headerSize);
  if (ownLength > rest.size() || snapshotLength > rest.size() - ownLength) return "a saved state cut short";
  const auto own = rest.first(ownLength);
  if (checksum(own) != sum) return "a damaged saved state";
  SavedState saved;
  ByteReader fields(own);
  fields(saved);
  if (!fields.done() || saved.shown > Machine::frameCapacity || saved.typed.size() > Keyboard::capacity) {
    return "a damaged saved state";
  }
  if (const auto refused =
          restoreSnapshot(rest.subspan(ownLength, snapshotLength), machine_, state_, {.recording = false})) {
    return "a saved state holding " + *refused;
  }

  // The recording goes on from the state's point when the state comes from
  // this run; a state of another run leaves nothing a key script can replay.
  const Recorded& at = saved.recorded;
  if (at.settled < settledHashes_.size() && settledHashes_[at.settled] == at.hash) {
    settled_.resize(at.settled);
    settledHashes_.resize(at.settled + 1);
  } else {
    recordingLost_ = true;
  }
  waiting_ = at.waiting;

  typed_ = std::move(saved.stepKeys);
  made_.clear();
  shown_ = 0;
  beforeStep_.reset();
  if (saved.stepsAgain) {
    stepProgram();
    shown_ = std::min<std::size_t>(saved.shown, made_.size());
  }
  typed_ = std::move(saved.typed);
  pad_.hold(saved.held);
  wave_ = saved.wave;
  shownAt_ = saved.shownAt;
  pictured_.reset();
  // A load writes no file: what the state's game wrote stays unwritten.
  hiscoreSeen_ = hiscore();
  wroteHiscore_ = false;
  endedGame_ = false;
  return std::nullopt;
}

}  // namespace varlok
