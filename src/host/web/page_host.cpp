#include "host/web/page_host.hpp"

#include <emscripten.h>

#include <chrono>
#include <deque>
#include <utility>

#include "host/colours.hpp"
#include "host/sound_lead.hpp"
#include "host/web/key_events.hpp"
#include "platform/keys.hpp"

namespace varlok {
namespace {

// The worklet takes 128 samples at a time, but the page hands sound over only
// once a frame, and the browser's main thread stalls now and then: the lead
// is kept as for a device of 1024-sample blocks (some 70 ms queued).
constexpr std::size_t workletBlock = 1024;

// While the page is hidden or has lost focus it looks again this often.
constexpr int frozenWakeMs = 100;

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

void PageHost::frame(const Screen& screen, GameTime now, std::span<const ToneSegment> sound, Keyboard& keyboard) {
  screen_ = &screen;
  auto& keys = typedKeys();
  while (!keys.empty()) {
    if (!replaying_) keyboard.type(std::move(keys.front()));
    keys.pop_front();
  }
  show(screen, blinkOn(now));
  play(sound, now);
  waitUntilDue(now);
}

void PageHost::finish(const Screen& screen, GameTime now, std::span<const ToneSegment> sound, bool lingers) {
  screen_ = &screen;
  // There is no window to close: the last picture stays on the canvas, with
  // its blinking characters shown, never frozen in their off phase.
  show(screen, true);
  play(sound, now);
  pageFinished(lingers ? 1 : 0);
}

void PageHost::show(const Screen& screen, bool blinkOn) {
  // Drawn only when it changed: most frames of play change nothing.
  const bool blinks = screen.mode() == ScreenMode::text && blinkOn != blinkOn_;
  if (shown_ && screen.version() == version_ && !blinks) return;
  shown_ = true;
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

void PageHost::play(std::span<const ToneSegment> sound, GameTime now) {
  samples_.clear();
  wave_.render(sound, soundUntil_, now, samples_);
  soundUntil_ = now;
  // Before the first key or tap the browser lets no sound start; what
  // sounded until then is dropped, as a device that is not open would.
  if (!pageSoundStarted()) return;
  keepLead(samples_, static_cast<std::size_t>(pageSoundQueued()), leadFor(workletBlock));
  if (!samples_.empty()) pagePlay(samples_.data(), static_cast<int>(samples_.size()));
}

void PageHost::waitUntilDue(GameTime now) {
  if (pageFrozen()) {
    // Game time stands still while nobody is looking; it goes on from here.
    while (pageFrozen()) emscripten_sleep(frozenWakeMs);
    pace_.anchor(now, Pace::Clock::now());
  }
  const auto real = Pace::Clock::now();
  const auto wake = pace_.wakeAt(now, real);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wake - real).count();
  // Back to the browser at every frame, however late: it must draw, and hear
  // the player.
  emscripten_sleep(static_cast<unsigned>(ms > 0 ? ms : 0));
}

}  // namespace varlok

// Called by the page for each key event and touch button.
extern "C" {

// Returns what the page does with the event: 0 nothing (the browser's), 1
// typed, 2 full screen, 3 sound off and on.
EMSCRIPTEN_KEEPALIVE int varlok_key_event(const char* code, const char* key, int numLock, int shift, int ctrl, int alt,
                                          int repeat) {
  using namespace varlok;
  const PageKeyPress press =
      translateDomKey({code, key, numLock != 0, shift != 0, ctrl != 0, alt != 0, repeat != 0});
  if (!press.key.empty()) typeFromPage(press.key);
  switch (press.command) {
    case PageCommand::toggleFullScreen:
      return 2;
    case PageCommand::toggleMute:
      return 3;
    case PageCommand::none:
      break;
  }
  return press.taken() ? 1 : 0;
}

// A touch button: the key of this name in key scripts ("Ins", "Space", "Y").
EMSCRIPTEN_KEEPALIVE void varlok_type_key(const char* name) {
  if (const auto key = varlok::keyFromName(name)) varlok::typeFromPage(*key);
}
}
