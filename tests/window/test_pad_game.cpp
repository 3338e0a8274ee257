// A game played with a pad: the window host in this process under Xvfb,
// with one of SDL's virtual pads plugged in, pressed, pulled out and plugged
// in again while the game runs. The pad types the machine's keys, so the
// run records and replays headless like one played on the keyboard.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/sdl/window_host.hpp"
#include "run/run.hpp"
#include "support/temp_dir.hpp"
#include "window_rig.hpp"

namespace varlok {
namespace {

using namespace std::chrono_literals;

// One of SDL's virtual pads, laid out as a game controller: its buttons and
// axes are numbered as SDL's game controller buttons and axes.
class VirtualPad {
 public:
  VirtualPad() {
    SDL_VirtualJoystickDesc pad{};
    pad.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    pad.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    pad.naxes = SDL_CONTROLLER_AXIS_MAX;
    pad.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    pad.name = "test pad";
    joystick_ = SDL_JoystickOpen(SDL_JoystickAttachVirtualEx(&pad));
  }
  ~VirtualPad() {
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    SDL_JoystickClose(joystick_);
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
      if (SDL_JoystickGetDeviceInstanceID(index) == id) SDL_JoystickDetachVirtual(index);
    }
  }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool plugged() const { return joystick_ != nullptr; }
  void button(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
  }
  void stickAcross(Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, value); }

 private:
  SDL_Joystick* joystick_ = nullptr;
};

// The player: shows every frame through the window, and between frames
// works the pad, one step at a time, each when its moment has come.
class PadPlayer final : public Host {
 public:
  struct Step {
    const char* what;
    std::function<bool(const PadPlayer&)> due;
    std::function<void(PadPlayer&)> act;
  };

  PadPlayer(Host& window, std::vector<Step> steps) : window_(window), steps_(std::move(steps)) {}

  FramesKept wants() const override { return window_.wants(); }
  void present(const Frame& frame) override {
    ++frames_;
    if (next_ < steps_.size() && steps_[next_].due(*this)) {
      steps_[next_].act(*this);
      ++next_;
      stepFrame_ = frames_;
    }
    window_.present(frame);
  }
  void typeKeys(Keyboard& keyboard) override {
    polls_ = keyboard.polls();
    // The run ends a little after the last step.
    if (next_ == steps_.size() && !ending_) {
      keyboard.setMaxPolls(keyboard.polls() + 200);
      ending_ = true;
    }
    window_.typeKeys(keyboard);
  }
  void wait() override { window_.wait(); }
  void tell(std::string_view line) override { window_.tell(line); }
  std::optional<HostEnd> ended() const override { return window_.ended(); }
  void finish(const Frame& last, bool lingers) override { window_.finish(last, lingers); }

  // A button held down for three frames.
  void press(SDL_GameControllerButton button) {
    pad_->button(button, true);
    held_ = button;
  }
  void release() { pad_->button(held_, false); }

  std::unique_ptr<VirtualPad> pad_;
  std::int64_t frames_ = 0;
  std::int64_t stepFrame_ = 0;
  std::int64_t polls_ = 0;
  int phases_ = 0;
  std::size_t next_ = 0;
  bool ending_ = false;

 private:
  Host& window_;
  std::vector<Step> steps_;
  SDL_GameControllerButton held_ = SDL_CONTROLLER_BUTTON_INVALID;
};

// Due some frames after the step before.
std::function<bool(const PadPlayer&)> after(int frames) {
  return [frames](const PadPlayer& p) { return p.frames_ >= p.stepFrame_ + frames; };
}

PadPlayer::Step press(const char* what, SDL_GameControllerButton button) {
  return {what, after(8), [button](PadPlayer& p) { p.press(button); }};
}
PadPlayer::Step release() {
  return {"release", after(3), [](PadPlayer& p) { p.release(); }};
}
PadPlayer::Step stick(const char* what, Sint16 value) {
  return {what, after(10), [value](PadPlayer& p) { p.pad_->stickAcross(value); }};
}

std::vector<std::string> keyNames(const std::string& script) {
  std::vector<std::string> names;
  std::istringstream in(script);
  for (std::string line; std::getline(in, line);) {
    const auto space = line.find(' ');
    if (line.empty() || line[0] == '#' || line.rfind("seconds", 0) == 0 || space == std::string::npos) continue;
    names.push_back(line.substr(space + 1));
  }
  return names;
}

TEST(PadGame, APadPlaysRecordsAndReplaysLikeTheKeyboard) {
  test::Xvfb x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start; the window tests need it";
  setenv("DISPLAY", x.display().c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Pads speak to a window without the focus too: no window manager gives it.
  setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
  const test::TempDir dir;

  const std::vector<PadPlayer::Step> steps{
      {"plug in", after(1), [](PadPlayer& p) { p.pad_ = std::make_unique<VirtualPad>(); }},
      // The colour question, once the title asks it; then start.
      {"Y: colour", [](const PadPlayer& p) { return p.polls_ > 0; },
       [](PadPlayer& p) { p.press(SDL_CONTROLLER_BUTTON_Y); }},
      release(),
      press("A: start", SDL_CONTROLLER_BUTTON_A),
      release(),
      {"wait for play", [](const PadPlayer& p) { return p.phases_ > 0; }, [](PadPlayer&) {}},
      press("d-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
      release(),
      press("A: fire", SDL_CONTROLLER_BUTTON_A),
      release(),
      stick("stick left", -30000),
      stick("stick back", 0),
      {"pull out", after(20), [](PadPlayer& p) { p.pad_.reset(); }},
      {"plug in again", after(20), [](PadPlayer& p) { p.pad_ = std::make_unique<VirtualPad>(); }},
      stick("stick right", 30000),
      stick("stick back", 0),
      press("d-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT),
      release(),
      press("Back: pause", SDL_CONTROLLER_BUTTON_BACK),
      release(),
      press("B", SDL_CONTROLLER_BUTTON_B),
      release(),
      press("Start", SDL_CONTROLLER_BUTTON_START),
      release(),
      // Buttons without a key type nothing.
      press("X", SDL_CONTROLLER_BUTTON_X),
      release(),
      press("A: fire", SDL_CONTROLLER_BUTTON_A),
      release(),
  };

  WindowHost window(WindowOptions{}, false);
  PadPlayer player(window, steps);
  varlok::Run run({.seconds = 30,
                   .hiscore = dir.file("w.hiscore"),
                   .maxPolls = 10'000'000,
                   .trace = dir.file("w.trace"),
                   .record = dir.file("pad.keys")});
  const std::atomic<bool> stop{false};
  run.begin(player);
  while (run.advance(stop)) player.phases_ += run.state().place.stop == Stop::playerPhase ? 1 : 0;
  ASSERT_EQ(run.finish(), 0);
  ASSERT_EQ(player.next_, steps.size()) << "stopped before: " << steps[player.next_].what;
  EXPECT_EQ(run.end().why, End::maxPolls);

  // Every pad key went in as the keyboard's would, in order; the pad that
  // was pulled out and the one plugged in again both typed.
  const std::string recorded = test::readText(dir.file("pad.keys"));
  EXPECT_EQ(keyNames(recorded),
            (std::vector<std::string>{"y", "Space", "Del", "Space", "Ins", "Del", "Ins", "P", "n", "Enter", "Space"}))
      << recorded;

  // Replayed headless, the recording gives the same run.
  varlok::Run replay({.keys = dir.file("pad.keys"),
                      .hiscore = dir.file("h.hiscore"),
                      .maxPolls = run.machine().keyboard().polls(),
                      .trace = dir.file("h.trace")});
  NullHost nothingShown;
  ASSERT_EQ(replay.play(nothingShown), 0);
  EXPECT_EQ(test::readText(dir.file("h.trace")), test::readText(dir.file("w.trace")));
}

}  // namespace
}  // namespace varlok
