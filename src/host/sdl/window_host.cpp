#include "host/sdl/window_host.hpp"

#include <thread>

#include "host/window.hpp"
#include "platform/failure.hpp"

namespace varlok {
namespace {

// Characters of colours 16-31 blink as the adapter blinked them: 16 frames of
// its 60 Hz picture on, 16 off (1.875 times a second). Counted in game time,
// so the same run blinks the same way.
bool blinkOn(GameTime now) {
  const GameTime frames = now * 60 / timerHz;
  return frames / 16 % 2 == 0;
}

// After a failure the message stays this long unless a key is pressed.
constexpr auto failureShown = std::chrono::seconds(5);

// While frozen the window still wakes now and then to redraw.
constexpr int frozenWakeMs = 250;

}  // namespace

WindowHost::WindowHost(const WindowOptions& options, bool replaying) : replaying_(replaying) {
  view_.emplace(options);
  audio_.emplace(options.mute);
}

void WindowHost::frame(const Screen& screen, GameTime now, std::span<const ToneSegment> sound, Keyboard& keyboard) {
  // The sound goes out first: it plays a little behind the queue already
  // there, and must be in it before that runs dry.
  audio_->play(sound, now);
  std::this_thread::sleep_until(pace_.wakeAt(now, Pace::Clock::now()));
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(event, &keyboard);
  if (closed_) throw ProgramEnd{"close"};
  if (frozen()) waitWhileFrozen(screen, now, keyboard);
  view_->show(screen, blinkOn(now));
}

void WindowHost::waitWhileFrozen(const Screen& screen, GameTime now, Keyboard& keyboard) {
  audio_->hold(true);
  while (frozen() && !closed_) {
    view_->show(screen, blinkOn(now));
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, frozenWakeMs) != 0) {
      do {
        handle(event, &keyboard);
      } while (SDL_PollEvent(&event));
    }
  }
  audio_->hold(false);
  if (closed_) throw ProgramEnd{"close"};
  // Game time goes on from where it stood, without catching up.
  pace_.anchor(now, Pace::Clock::now());
}

void WindowHost::finish(const Screen& screen, GameTime now, std::span<const ToneSegment> sound, bool failed) {
  // A window the player closed goes at once; otherwise the last picture
  // shows while the last of the sound plays out.
  if (!closed_) {
    audio_->play(sound, now);
    view_->show(screen, blinkOn(now));
    if (failed) waitForKey(screen, now);
    audio_->drain();
  }
  audio_.reset();
  view_.reset();
}

void WindowHost::waitForKey(const Screen& screen, GameTime now) {
  const auto giveUp = Pace::Clock::now() + failureShown;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(giveUp - Pace::Clock::now()).count();
    if (left <= 0) return;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(left)) != 0 && handle(event, nullptr)) return;
    if (closed_) return;
    view_->show(screen, blinkOn(now));
  }
}

bool WindowHost::handle(const SDL_Event& event, Keyboard* keyboard) {
  const bool typing = keyboard != nullptr && !replaying_;
  switch (event.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          closed_ = true;
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          minimised_ = true;
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          minimised_ = false;
          view_->needRedraw();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          hadFocus_ = true;
          focused_ = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          focused_ = false;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          view_->needRedraw();
          break;
        default:
          break;
      }
      keys_.other();
      break;
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      const bool repeat = event.key.repeat != 0;
      const KeyPress press = keys_.press(key.scancode, key.mod, repeat);
      switch (press.command) {
        case HostCommand::toggleFullScreen:
          view_->toggleFullScreen();
          return false;
        case HostCommand::screenshot:
          view_->screenshot();
          return false;
        case HostCommand::none:
          break;
      }
      if (typing && !press.key.empty()) keyboard->type(press.key);
      return !repeat;
    }
    case SDL_TEXTINPUT:
      for (std::string& typed : keys_.text(event.text.text)) {
        if (typing) keyboard->type(std::move(typed));
      }
      break;
    default:
      keys_.other();
      break;
  }
  return false;
}

std::unique_ptr<Host> openWindow(const WindowOptions& options, bool replaying) {
  return std::make_unique<WindowHost>(options, replaying);
}

}  // namespace varlok
