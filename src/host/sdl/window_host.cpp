#include "host/sdl/window_host.hpp"

#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <thread>

#include "host/game_keys.hpp"
#include "host/window.hpp"

namespace varlok {
namespace {

// When the program ends by itself, its last picture (the farewell, a
// failure's message) stays this long unless a key is pressed.
constexpr auto lastPictureShown = std::chrono::seconds(5);

// While frozen, or showing a failure, the window still wakes now and then:
// to redraw, and to notice a signal.
constexpr int frozenWakeMs = 250;

constexpr const char* arrowsNotice = "The arrow keys move the cannon too";
constexpr const char* pausedNotice = "Paused \u2014 any key";

// While the program waits for something outside the game, the window wakes
// this often to look again.
constexpr int waitingWakeMs = 50;

}  // namespace

WindowHost::WindowHost(const WindowOptions& options, bool replaying)
    : replaying_(replaying),
      stop_(options.stop),
      settingsFile_(options.settings),
      opened_(withCommandLine(settingsFile_.empty() ? Settings{} : loadSettings(settingsFile_), options)),
      mute_(opened_.mute),
      volume_(opened_.volume),
      keys_(opened_.bindings),
      videos_(options.videos),
      pictures_(options.pictures) {
  // SIGINT, SIGTERM and SIGHUP stop the run the same way with or without a
  // window (host/stop_signals.hpp), not as SDL's quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  view_.emplace(Placement{windowSize(opened_), opened_.position, opened_.fullscreen},
                opened_.integerScale ? Scaling::integer : Scaling::fit);
  audio_.emplace(mute_, volume_);
  // On the first start the title tells of the keys of old, which many
  // keyboards lack: until the player moves the cannon the window tells of
  // the arrows.
  std::error_code error;
  if (!replaying_ && !settingsFile_.empty() && !std::filesystem::exists(settingsFile_, error) && !error) {
    notices_.showWhile(arrowsNotice, [this] { return !cannonMoved_; });
  }
}

void WindowHost::present(const Frame& frame) {
  // The sound goes out first: it plays a little behind the queue already
  // there, and must be in it before that runs dry.
  audio_->play(frame.sound, frame.at);
  std::this_thread::sleep_until(pace_.wakeAt(frame.at, Pace::Clock::now()));
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(event);
  if (stopping()) return;
  if (frozen()) waitWhileFrozen(*frame.screen, frame.at);
  if (videos_ != nullptr) {
    if (std::string news = videos_->news(); !news.empty()) notify(std::move(news));
  }
  show(*frame.screen, frame.at);
  shown_ = frame.screen;
  shownAt_ = frame.at;
}

void WindowHost::waitsFor(Waiting waiting) {
  const bool pausing = waiting == Waiting::pause;
  if (pausing && !paused_) notices_.showWhile(pausedNotice, [this] { return paused_; });
  paused_ = pausing;
}

void WindowHost::typeKeys(Keyboard& keyboard) {
  for (std::string& key : typed_) {
    if (replaying_) continue;
    if (movesCannon(key)) cannonMoved_ = true;
    keyboard.type(std::move(key));
  }
  typed_.clear();
}

void WindowHost::tell(std::string_view line) {
  std::cerr << line << '\n';
  notify(std::string(line.starts_with("varlok: ") ? line.substr(8) : line));
}

void WindowHost::wait() {
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, waitingWakeMs) != 0) {
    do {
      handle(event);
    } while (SDL_PollEvent(&event));
  }
  if (shown_ && !stopping()) show(*shown_, shownAt_);
  // Game time stood still meanwhile, and goes on from where it stood.
  pace_.anchor(shownAt_, Pace::Clock::now());
}

std::optional<HostEnd> WindowHost::ended() const {
  if (view_->displayLost()) return HostEnd{End::error, view_->whyLost()};
  if (closed_) return HostEnd{End::close, {}};
  return std::nullopt;
}

void WindowHost::show(const Screen& screen, GameTime now) {
  showTitle();
  view_->show(screen, blinkOn(now), notices_.current(Notices::Clock::now()));
}

void WindowHost::showTitle() { view_->setTitle(frozen() ? "Varlok (paused)" : "Varlok"); }

void WindowHost::waitWhileFrozen(const Screen& screen, GameTime now) {
  audio_->hold(true);
  while (frozen() && !stopping()) {
    show(screen, now);
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, frozenWakeMs) != 0) {
      do {
        handle(event);
      } while (SDL_PollEvent(&event));
    }
  }
  audio_->hold(false);
  // Game time goes on from where it stood, without catching up.
  pace_.anchor(now, Pace::Clock::now());
}

void WindowHost::finish(const Frame& last, bool lingers) {
  // A window the player closed goes at once, and one whose display went
  // away shows nothing more; otherwise the last picture shows while the
  // last of the sound plays out.
  if (!closed_ && !view_->displayLost()) {
    audio_->play(last.sound, last.at);
    show(*last.screen, last.at);
    if (lingers) waitForKey(*last.screen, last.at);
    audio_->drain();
  }
  saveSettings();
  audio_.reset();
  view_.reset();
}

void WindowHost::waitForKey(const Screen& screen, GameTime now) {
  const auto giveUp = Pace::Clock::now() + lastPictureShown;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(giveUp - Pace::Clock::now()).count();
    if (left <= 0) return;
    SDL_Event event;
    const int wait = static_cast<int>(std::min<long long>(left, frozenWakeMs));
    if (SDL_WaitEventTimeout(&event, wait) != 0 && handle(event)) return;
    if (stopping()) return;
    show(screen, now);
  }
}

void WindowHost::saveSettings() {
  if (settingsFile_.empty()) return;
  Settings now = opened_;
  const Placement placement = view_->placement();
  if (placement.size != windowSize(opened_)) now.size = placement.size;
  now.position = placement.position;
  now.fullscreen = placement.fullscreen;
  now.mute = mute_;
  now.volume = volume_;
  try {
    varlok::saveSettings(settingsFile_, changes(opened_, now));
  } catch (const std::runtime_error& error) {
    std::cerr << "varlok: " << error.what() << " (the settings are not kept)\n";
  }
}

void WindowHost::obey(HostCommand command) {
  switch (command) {
    case HostCommand::toggleFullScreen:
      view_->toggleFullScreen();
      return;
    case HostCommand::screenshot:
      notify(view_->screenshot(pictures_));
      return;
    case HostCommand::saveVideo:
      notify(videos_ != nullptr ? videos_->save() : "No video: this build was made without FFmpeg's libraries");
      return;
    case HostCommand::louder:
    case HostCommand::softer:
      volume_ = std::clamp(volume_ + (command == HostCommand::louder ? volumeStep : -volumeStep), 0, 100);
      mute_ = false;
      break;
    case HostCommand::toggleMute:
      mute_ = !mute_;
      break;
    case HostCommand::none:
      return;
  }
  audio_->setVolume(volume_);
  audio_->setMute(mute_);
  notify(mute_ ? "Sound off" : "Volume " + std::to_string(volume_) + "%");
}

void WindowHost::notify(std::string notice) {
  if (!notice.empty()) notices_.tell(std::move(notice), Notices::Clock::now());
}

bool WindowHost::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      view_->windowEvent(event.window);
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
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          hadFocus_ = true;
          focused_ = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          focused_ = false;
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
      if (press.command != HostCommand::none) {
        obey(press.command);
        return false;
      }
      if (!press.key.empty()) typed_.push_back(press.key);
      return !repeat;
    }
    case SDL_SYSWMEVENT:
      // The display's own events come beside SDL's, and are nothing to the
      // keys.
      view_->systemEvent(*event.syswm.msg);
      break;
    case SDL_TEXTINPUT:
      for (std::string& typed : keys_.text(event.text.text)) typed_.push_back(std::move(typed));
      break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERAXISMOTION: {
      // The pad types as the keyboard does, so its keys are recorded and
      // replay the same.
      const Pads::Input input = pads_.handle(event);
      if (!input.key.empty()) typed_.emplace_back(input.key);
      keys_.other();
      return input.pressed;
    }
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
