#pragma once
// The web page's host: the picture on a <canvas>, the sound through an
// AudioWorklet, the keys from the page's key events and touch buttons, and
// the real pace. The page's script (web/page.js) holds the browser's side;
// this side hands it each frame and then gives control back to the browser
// until the frame is due (Emscripten's ASYNCIFY unwinds and rewinds the
// program's stack around the wait).
#include <cstdint>
#include <string>
#include <vector>

#include "host/pace.hpp"
#include "host/square_wave.hpp"
#include "platform/host.hpp"

namespace varlok {

class PageHost final : public Host {
 public:
  // `replaying`: the keys come from a script, and the player's are ignored.
  explicit PageHost(bool replaying);

  void frame(const Screen& screen, GameTime now, std::span<const ToneSegment> sound, Keyboard& keyboard) override;
  void finish(const Screen& screen, GameTime now, std::span<const ToneSegment> sound, bool lingers) override;

  // The screen as last shown (for window.varlok.screen()); null before the
  // first frame.
  const Screen* screen() const { return screen_; }

 private:
  void show(const Screen& screen, bool blinkOn);
  void play(std::span<const ToneSegment> sound, GameTime now);
  void waitUntilDue(GameTime now);

  bool replaying_;
  const Screen* screen_ = nullptr;
  std::vector<std::uint32_t> pixels_;  // RGBA, as a canvas's ImageData holds them
  bool shown_ = false;
  std::uint64_t version_ = 0;
  bool blinkOn_ = true;
  SquareWave wave_{soundRate};
  GameTime soundUntil_ = 0;
  std::vector<std::int16_t> samples_;
  Pace pace_;
};

// A key the page typed (from its key events or a touch button), waiting for
// the next frame.
void typeFromPage(std::string key);

}  // namespace varlok
