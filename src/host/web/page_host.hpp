#pragma once
// The web page's host: the picture on a <canvas>, the sound through an
// AudioWorklet, the keys from the page's key events and touch buttons, and
// the real pace. The page's script (web/page.js) holds the browser's side.
// The page's program steps the run from the browser's animation frames:
// the frames a step crosses wait here until real time reaches them, and each
// animation frame shows the last one due, with the page's notices and its
// panel (the hall of fame) drawn over it.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "host/present/notices.hpp"
#include "host/present/pace.hpp"
#include "host/present/square_wave.hpp"
#include "host/web/playback_speed.hpp"
#include "host/web/text_panel.hpp"

namespace varlok {

class PageHost final : public Host {
 public:
  // `replaying`: the keys come from a script, and the player's are ignored.
  // `notices`: the page's, which outlive any one run.
  PageHost(bool replaying, Notices& notices);

  FramesKept wants() const override { return FramesKept::soundAndPictures; }
  void present(const Frame& frame) override;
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
  // Once an animation frame: the last frame due, with the notice of the
  // moment and `panel` over it; drawn again only when one of them changed.
  void draw(const TextPanel& panel);

  // The run stood still while the page showed something else (another run,
  // a list): game time goes on from where it stood.
  void standStill() { held_ = true; }
  // While skipping, frames are passed over unseen and unheard (the games
  // before a watched one); after it the pace starts again from there.
  void skip(bool skipping);
  // The game at 1, 4 or 16 times its speed (a watched one), without sound
  // when faster.
  void setSpeed(int times) { speed_.set(times, lastAt_); }

  // The screen as last shown (for window.varlok.screen()); null before the
  // first frame.
  const Screen* screen() const { return shown_.get(); }

 private:
  void play(const Frame& frame);

  bool replaying_;
  Notices& notices_;
  std::deque<Frame> waiting_;  // made by the run, not yet due
  std::shared_ptr<const Screen> shown_;
  bool finished_ = false;
  // What the canvas shows, to draw only what changed.
  struct Drawn {
    std::uint64_t version = 0;
    bool blinkOn = true;
    std::string notice;
    TextPanel panel;
  };
  std::optional<Drawn> drawn_;
  std::unique_ptr<Picture> picture_;
  std::vector<std::uint32_t> pixels_;  // RGBA, as a canvas's ImageData holds them
  SquareWave wave_{soundRate};
  GameTime soundUntil_ = 0;
  GameTime lastAt_ = 0;
  std::vector<std::int16_t> samples_;
  Pace pace_;
  PlaybackSpeed speed_;
  Pace::Clock::time_point now_;  // this animation frame's
  bool held_ = false;
  bool storageBusy_ = false;
  bool skipping_ = false;
};

// A key the page typed (from its key events or a touch button), waiting for
// the next step of the run shown.
void typeFromPage(std::string key);
// Keys typed while no run took them (a list was open, a run was left) go
// to none.
void dropTypedKeys();

}  // namespace varlok
