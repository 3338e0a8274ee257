#include "libretro/core.hpp"

#include <utility>

#include "game/high_score.hpp"
#include "game/program.hpp"

namespace varlok {
namespace {

// The stops where the program waits for a key, polling over and over. A step
// from one with no key waiting is one turn of its loop, far shorter than a
// frame, so it crosses at most one frame boundary.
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

}  // namespace

Core::Core(const CoreStart& start) : startingHiscore_(start.hiscore) {
  if (start.seconds) machine_.setSeconds(*start.seconds);
  machine_.holdFileInMemory(hiscoreName, start.hiscore);
  machine_.keepFrames(FramesKept::soundAndPictures);
  machine_.keyboard().startRecording();
  hiscoreSeen_ = start.hiscore;
}

void Core::type(std::string key) {
  if (typed_.size() < Keyboard::capacity) typed_.push_back(std::move(key));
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
  still.screen = pictured_;
  show(still);
}

void Core::stepProgram() {
  Keyboard& keyboard = machine_.keyboard();
  for (std::string& key : typed_) keyboard.type(std::move(key));
  typed_.clear();
  const Stop from = state_.place.stop;
  if (waitsForKey(from) && keyboard.waiting() == 0) {
    beforeStep_.reset();
  } else {
    beforeStep_ = Snapshot{machine_, state_};
  }
  step(machine_, state_);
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

KeyScript Core::keyScript() const {
  return {
      .seconds = machine_.secondsRead(), .keys = KeyList(machine_.keyboard().recording()), .hiscore = startingHiscore_};
}

}  // namespace varlok
