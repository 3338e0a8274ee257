#pragma once
// The web page's host: the picture on a <canvas>, the sound through an
// AudioWorklet, the keys from the page's key events and touch buttons, and
// the real pace. The page's script (web/page.js) holds the browser's side.
// The page's program steps the run from the browser's animation frames:
// the frames a step crosses wait here until real time reaches them, and each
// animation frame shows the last one due.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "host/present/pace.hpp"
#include "host/present/square_wave.hpp"

namespace varlok {

class PageHost final : public Host {
 public:
  // `replaying`: the keys come from a script, and the player's are ignored.
  explicit PageHost(bool replaying);

  FramesKept wants() const override { return FramesKept::soundAndPictures; }
  void present(const Frame& frame) override { waiting_.push_back(frame); }
  void typeKeys(Keyboard& keyboard) override;
  void wait() override;
  void tell(std::string_view line) override;
  std::optional<HostEnd> ended() const override { return std::nullopt; }
  void finish(const Frame& last, bool lingers) override;

  // At an animation frame, before any step: whether the game goes on now
  // (the page is looked at, and the program is not waiting for the
  // storage, which it tries again at the next animation frame).
  bool goesOn();
  // Shows and plays the frames due by now; says whether the run must step
  // on to make more (none is left waiting).
  bool catchUp();
  // Draws the last frame due, once an animation frame.
  void draw();

  // The screen as last shown (for window.varlok.screen()); null before the
  // first frame.
  const Screen* screen() const { return shown_.get(); }

 private:
  void show(const Screen& screen, bool blinkOn);
  void play(const Frame& frame);

  bool replaying_;
  std::deque<Frame> waiting_;  // made by the run, not yet due
  std::shared_ptr<const Screen> shown_;
  std::vector<std::uint32_t> pixels_;  // RGBA, as a canvas's ImageData holds them
  std::uint64_t version_ = 0;
  bool blinkOn_ = true;
  SquareWave wave_{soundRate};
  GameTime soundUntil_ = 0;
  GameTime lastAt_ = 0;
  std::vector<std::int16_t> samples_;
  Pace pace_;
  Pace::Clock::time_point now_;  // this animation frame's
  bool held_ = false;
  bool storageBusy_ = false;
};

// A key the page typed (from its key events or a touch button), waiting for
// the next step.
void typeFromPage(std::string key);

}  // namespace varlok
