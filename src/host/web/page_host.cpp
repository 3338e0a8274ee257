#include "host/web/page_host.hpp"

#include <emscripten.h>

#include <chrono>
#include <deque>
#include <iostream>
#include <utility>

#include "host/present/colours.hpp"
#include "host/present/notice_overlay.hpp"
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

}  // namespace

void typeFromPage(std::string key) { typedKeys().push_back(std::move(key)); }

void dropTypedKeys() { typedKeys().clear(); }

PageHost::PageHost(bool replaying, Notices& notices)
    : replaying_(replaying),
      notices_(notices),
      picture_(std::make_unique<Picture>()),
      pixels_(Screen::width * Screen::height) {}

void PageHost::present(const Frame& frame) {
  if (!skipping_) {
    waiting_.push_back(frame);
    return;
  }
  shown_ = frame.screen;
  lastAt_ = frame.at;
  soundUntil_ = frame.at;
}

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
  if (std::exchange(held_, false)) pace_.anchor(speed_.paced(lastAt_), now_);
  return true;
}

bool PageHost::catchUp() {
  if (storageBusy_) return false;
  if (skipping_) return true;
  const auto real = now_;
  while (!waiting_.empty() && pace_.wakeAt(speed_.paced(waiting_.front().at), real) <= real) {
    const Frame& frame = waiting_.front();
    play(frame);
    lastAt_ = frame.at;
    shown_ = frame.screen;
    waiting_.pop_front();
  }
  return waiting_.empty();
}

void PageHost::skip(bool skipping) {
  if (skipping_ && !skipping) held_ = true;
  skipping_ = skipping;
}

void PageHost::draw(const TextPanel& panel) {
  if (!shown_) return;
  // Blinking characters stay shown once the run is over, never frozen in
  // their off phase.
  Drawn now{shown_->version(), finished_ || blinkOn(lastAt_), notices_.current(Notices::Clock::now()), panel};
  const bool blinks = shown_->mode() == ScreenMode::text;
  if (drawn_ && drawn_->version == now.version && (!blinks || drawn_->blinkOn == now.blinkOn) &&
      drawn_->notice == now.notice && drawn_->panel == now.panel) {
    return;
  }
  Picture& picture = *picture_;
  if (now.panel.lines.empty()) {
    renderPicture(*shown_, now.blinkOn, picture);
  } else {
    drawPanel(now.panel, picture);
  }
  drawNotice(now.notice, picture);
  for (std::size_t i = 0; i < picture.size(); ++i) {
    const Rgb rgb = picture[i];
    // Bytes R, G, B, A in memory order.
    pixels_[i] = 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
  }
  pageShow(pixels_.data());
  drawn_ = std::move(now);
}

void PageHost::finish(const Frame& last, bool) {
  // There is no window to close: the last picture stays on the canvas.
  for (const Frame& frame : waiting_) play(frame);
  waiting_.clear();
  play(last);
  shown_ = last.screen;
  lastAt_ = last.at;
  finished_ = true;
}

void PageHost::play(const Frame& frame) {
  // Faster than the game's own speed there is nothing worth hearing.
  if (speed_.times() != 1) {
    soundUntil_ = frame.at;
    return;
  }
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
// (preventDefault), 2 full screen on or off, 4 sound off or on, 8 the event
// is a key of the game's keyboard. `types`: the key goes to the run shown;
// otherwise only the page's own keys count (a list is open, no run takes
// keys).
EMSCRIPTEN_KEEPALIVE int varlok_key_event(const char* code, const char* key, int numLock, int shift, int ctrl, int alt,
                                          int repeat, int types) {
  using namespace varlok;
  const PageKeyPress press = translateDomKey({code, key, numLock != 0, shift != 0, ctrl != 0, alt != 0, repeat != 0});
  if (types != 0 && !press.key.empty()) typeFromPage(press.key);
  return (press.preventsDefault ? 1 : 0) | (press.command == PageCommand::toggleFullScreen ? 2 : 0) |
         (press.command == PageCommand::toggleMute ? 4 : 0) | (press.key.empty() ? 0 : 8);
}

// A touch button: the key of this name in key scripts ("Ins", "Space", "Y").
EMSCRIPTEN_KEEPALIVE void varlok_type_key(const char* name) {
  if (const auto key = varlok::keyFromName(name)) varlok::typeFromPage(*key);
}
}
