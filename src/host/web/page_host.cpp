#include "host/web/page_host.hpp"

#include <emscripten.h>

#include <chrono>
#include <deque>
#include <iostream>
#include <utility>

#include "host/present/colours.hpp"
#include "host/present/sound_lead.hpp"
#include "host/web/key_events.hpp"
#include "platform/keys.hpp"

namespace varlok {
namespace {

// The worklet takes 128 samples at a time, but the page hands sound over only
// once a frame, and the browser's main thread stalls now and then: the lead
// is kept as for a device of 1024-sample blocks (some 70 ms queued).
constexpr std::size_t workletBlock = 1024;

std::deque<std::string>& typedKeys() {
  static std::deque<std::string> keys;
  return keys;
}

// The browser's side, in web/page.js.
EM_JS(void, pageShow, (const std::uint32_t* pixels), { Module.page.show(pixels); });
EM_JS(int, pageSoundStarted, (), { return Module.page.soundStarted() ? 1 : 0; });
EM_JS(int, pageSoundQueued, (), { return Module.page.soundQueued(); });
EM_JS(void, pagePlay, (const std::int16_t* samples, int count), { Module.page.play(samples, count); });
EM_JS(int, pageFrozen, (), { return Module.page.frozen() ? 1 : 0; });
EM_JS(void, pageFinished, (int lingers), { Module.page.finished(lingers); });

}  // namespace

void typeFromPage(std::string key) { typedKeys().push_back(std::move(key)); }

PageHost::PageHost(bool replaying) : replaying_(replaying), pixels_(Screen::width * Screen::height) {}

void PageHost::typeKeys(Keyboard& keyboard) {
  auto& keys = typedKeys();
  while (!keys.empty()) {
    if (!replaying_) keyboard.type(std::move(keys.front()));
    keys.pop_front();
  }
}

void PageHost::tell(std::string_view line) { std::cerr << line << '\n'; }

void PageHost::wait() {
  // The storage's lock comes by itself; the next animation frame tries again.
  storageBusy_ = true;
}

bool PageHost::goesOn() {
  now_ = Pace::Clock::now();
  // Game time stands still while nobody looks, and while the program waits
  // for the storage; then it goes on from where it stood.
  if (pageFrozen() || std::exchange(storageBusy_, false)) {
    held_ = true;
    return false;
  }
  if (std::exchange(held_, false)) pace_.anchor(lastAt_, now_);
  return true;
}

bool PageHost::catchUp() {
  if (storageBusy_) return false;
  const auto real = now_;
  while (!waiting_.empty() && pace_.wakeAt(waiting_.front().at, real) <= real) {
    const Frame& frame = waiting_.front();
    play(frame);
    lastAt_ = frame.at;
    shown_ = frame.screen;
    waiting_.pop_front();
  }
  return waiting_.empty();
}

void PageHost::draw() {
  if (shown_) show(*shown_, blinkOn(lastAt_));
}

void PageHost::finish(const Frame& last, bool lingers) {
  for (const Frame& frame : waiting_) play(frame);
  waiting_.clear();
  play(last);
  shown_ = last.screen;
  // There is no window to close: the last picture stays on the canvas, with
  // its blinking characters shown, never frozen in their off phase.
  show(*last.screen, true);
  pageFinished(lingers ? 1 : 0);
}

void PageHost::show(const Screen& screen, bool blinkOn) {
  // Drawn only when it changed: most frames of play change nothing.
  const bool blinks = screen.mode() == ScreenMode::text && blinkOn != blinkOn_;
  if (version_ != 0 && screen.version() == version_ && !blinks) return;
  version_ = screen.version();
  blinkOn_ = blinkOn;
  Picture picture;
  renderPicture(screen, blinkOn, picture);
  for (std::size_t i = 0; i < picture.size(); ++i) {
    const Rgb rgb = picture[i];
    // Bytes R, G, B, A in memory order.
    pixels_[i] = 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
  }
  pageShow(pixels_.data());
}

void PageHost::play(const Frame& frame) {
  samples_.clear();
  wave_.render(frame.sound, soundUntil_, frame.at, samples_);
  soundUntil_ = frame.at;
  // Before the first key or tap the browser lets no sound start; what
  // sounded until then is dropped, as a device that is not open would.
  if (!pageSoundStarted()) return;
  keepLead(samples_, static_cast<std::size_t>(pageSoundQueued()), leadFor(workletBlock));
  if (!samples_.empty()) pagePlay(samples_.data(), static_cast<int>(samples_.size()));
}

}  // namespace varlok

// Called by the page for each key event and touch button.
extern "C" {

// Returns what the page does with the event, as bits: 1 the browser must not
// (preventDefault), 2 full screen on or off, 4 sound off or on.
EMSCRIPTEN_KEEPALIVE int varlok_key_event(const char* code, const char* key, int numLock, int shift, int ctrl, int alt,
                                          int repeat) {
  using namespace varlok;
  const PageKeyPress press = translateDomKey({code, key, numLock != 0, shift != 0, ctrl != 0, alt != 0, repeat != 0});
  if (!press.key.empty()) typeFromPage(press.key);
  return (press.preventsDefault ? 1 : 0) | (press.command == PageCommand::toggleFullScreen ? 2 : 0) |
         (press.command == PageCommand::toggleMute ? 4 : 0);
}

// A touch button: the key of this name in key scripts ("Ins", "Space", "Y").
EMSCRIPTEN_KEEPALIVE void varlok_type_key(const char* name) {
  if (const auto key = varlok::keyFromName(name)) varlok::typeFromPage(*key);
}
}
