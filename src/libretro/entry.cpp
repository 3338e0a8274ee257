// The core's entry points, as an emulator front end calls them: it hands over
// its callbacks, loads the game (there is no content to load), and calls
// retro_run sixty times a second of its own time. Each call reads the pad,
// shows one frame of the game and plays its sound; the high score goes into
// the front end's save folder whenever the game writes it.
#include <libretro.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "libretro/core.hpp"
#include "libretro/retro_keyboard.hpp"
#include "libretro/retro_pad.hpp"
#include "libretro/save_folder.hpp"

namespace {

using namespace varlok;

// The front end's callbacks.
retro_environment_t environment = nullptr;
retro_video_refresh_t showPicture = nullptr;
retro_audio_sample_batch_t playSound = nullptr;
retro_input_poll_t pollInput = nullptr;
retro_input_state_t readInput = nullptr;
retro_log_printf_t frontEndLog = nullptr;

constexpr const char* recordOption = "varlok_record";

// A program that ends by itself (its farewell, a failure) leaves its last
// picture up this long for the player to read, unless a button or key comes
// first; then the front end is asked to close the game.
constexpr int lingeringFrames = 5 * framesPerSecond;

void log(retro_log_level level, const std::string& line) {
  if (frontEndLog != nullptr) {
    frontEndLog(level, "varlok: %s\n", line.c_str());
  } else {
    std::fprintf(stderr, "varlok: %s\n", line.c_str());
  }
}

// A line on the front end's screen for a few seconds, and in its log.
void tell(const std::string& line) {
  log(RETRO_LOG_WARN, line);
  const retro_message message{line.c_str(), 4 * framesPerSecond};
  environment(RETRO_ENVIRONMENT_SET_MESSAGE, const_cast<retro_message*>(&message));
}

std::optional<std::filesystem::path> saveFolderOfFrontEnd() {
  const char* folder = nullptr;
  if (!environment(RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY, &folder) || folder == nullptr || *folder == '\0') {
    return std::nullopt;
  }
  return std::filesystem::path(folder);
}

// The seconds the clock reads now, 0-59.
int clockSeconds() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::min(local.tm_sec, 59);
}

bool recordingWanted() {
  retro_variable variable{recordOption, nullptr};
  return environment(RETRO_ENVIRONMENT_GET_VARIABLE, &variable) && variable.value != nullptr &&
         std::string(variable.value) == "on";
}

// The game loaded: the core, and where its files go.
struct Session {
  std::unique_ptr<Core> core;
  std::optional<SaveFolder> folder;
  bool recording = false;
  std::optional<std::filesystem::path> recordingFile;
  int framesEnded = 0;
  bool closing = false;
  bool typed = false;  // a button or key since the last frame
  bool toldLost = false;

  // A run from the start, with the high score as the folder holds it.
  bool start() {
    CoreStart start{.seconds = clockSeconds()};
    if (folder) {
      auto read = folder->readHiscore();
      if (const std::string* failure = std::get_if<std::string>(&read)) {
        tell(*failure);
        return false;
      }
      start.hiscore = std::get<std::vector<std::uint8_t>>(std::move(read));
    }
    core = std::make_unique<Core>(start);
    recordingFile.reset();
    toldLost = false;
    framesEnded = 0;
    closing = false;
    return true;
  }

  void writeRecording() {
    if (!recording || !folder) return;
    const std::optional<KeyScript> script = core->keyScript();
    if (!script) {
      if (!toldLost) tell("the recording stops: the state loaded is from another game");
      toldLost = true;
      return;
    }
    if (script->keys.empty()) return;
    if (!recordingFile) {
      recordingFile = folder->newRecording();
      if (!recordingFile) {
        tell("no name is left for a recording in " + folder->hiscorePath().parent_path().string());
        return;
      }
      log(RETRO_LOG_INFO, "recording the game as " + recordingFile->string());
    }
    if (const auto failure = SaveFolder::writeRecording(*script, *recordingFile)) tell(*failure);
  }

  void type(std::string key) {
    core->type(std::move(key));
    typed = true;
  }

  void afterFrame() {
    if (core->wroteHiscore() && folder) {
      if (const auto failure = folder->storeHiscore(core->hiscore())) tell(*failure);
    }
    if (core->endedGame()) writeRecording();
    const bool pressed = std::exchange(typed, false);
    if (!core->ended() || closing) return;
    const std::optional<End> why = core->end();
    const bool lingers = why == End::farewell || why == End::error;
    // A press counts from the frame after the one the end showed in.
    if (!lingers || ++framesEnded >= lingeringFrames || (framesEnded > 1 && pressed)) {
      closing = true;
      environment(RETRO_ENVIRONMENT_SHUTDOWN, nullptr);
    }
  }
};

std::unique_ptr<Session> session;

void RETRO_CALLCONV keyPressed(bool down, unsigned keycode, std::uint32_t character, std::uint16_t modifiers) {
  if (!down || !session) return;
  const std::string key = keyOfPress(keycode, character, modifiers);
  if (!key.empty()) session->type(key);
}

HeldButtons heldButtons() {
  HeldButtons held = 0;
  for (const RetroPadButton& button : retroPadButtons()) {
    if (readInput(0, RETRO_DEVICE_JOYPAD, 0, button.id) != 0) held |= static_cast<HeldButtons>(1u << button.id);
  }
  return held;
}

// What each button does, for the front end's remapping menu.
void describeButtons() {
  static std::vector<retro_input_descriptor> descriptors;
  descriptors.clear();
  for (const RetroPadButton& button : retroPadButtons()) {
    descriptors.push_back({0, RETRO_DEVICE_JOYPAD, 0, button.id, button.does.c_str()});
  }
  descriptors.push_back({});
  environment(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, descriptors.data());
}

}  // namespace

extern "C" {

RETRO_API unsigned retro_api_version() { return RETRO_API_VERSION; }

RETRO_API void retro_set_environment(retro_environment_t callback) {
  environment = callback;
  bool noContent = true;
  environment(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &noContent);
  static const std::array<retro_variable, 2> options{{
      {recordOption, "Record each game as a key script in the save folder; off|on"},
      {nullptr, nullptr},
  }};
  environment(RETRO_ENVIRONMENT_SET_VARIABLES, const_cast<retro_variable*>(options.data()));
  retro_log_callback logging{};
  frontEndLog = environment(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &logging) ? logging.log : nullptr;
}

RETRO_API void retro_set_video_refresh(retro_video_refresh_t callback) { showPicture = callback; }
RETRO_API void retro_set_audio_sample(retro_audio_sample_t) {}
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t callback) { playSound = callback; }
RETRO_API void retro_set_input_poll(retro_input_poll_t callback) { pollInput = callback; }
RETRO_API void retro_set_input_state(retro_input_state_t callback) { readInput = callback; }

RETRO_API void retro_init() {}
RETRO_API void retro_deinit() { session.reset(); }

RETRO_API void retro_get_system_info(retro_system_info* info) {
  *info = {};
  info->library_name = "Varlok";
  info->library_version = VARLOK_VERSION;
  info->valid_extensions = "";
  info->need_fullpath = false;
  info->block_extract = false;
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
  *info = {};
  info->geometry.base_width = Screen::width;
  info->geometry.base_height = Screen::height;
  info->geometry.max_width = Screen::width;
  info->geometry.max_height = Screen::height;
  // The monitor it was made for was 4:3; its pixels were taller than wide.
  info->geometry.aspect_ratio = 4.0f / 3.0f;
  info->timing.fps = framesPerSecond;
  info->timing.sample_rate = soundRate;
}

RETRO_API void retro_set_controller_port_device(unsigned, unsigned) {}

RETRO_API bool retro_load_game(const retro_game_info*) {
  retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
  if (!environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
    log(RETRO_LOG_ERROR, "the front end does not show XRGB8888 pictures");
    return false;
  }
  retro_keyboard_callback keyboard{keyPressed};
  environment(RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK, &keyboard);
  describeButtons();

  auto loaded = std::make_unique<Session>();
  if (const auto folder = saveFolderOfFrontEnd()) {
    loaded->folder.emplace(*folder);
  } else {
    log(RETRO_LOG_WARN, "the front end names no save folder: the high score lasts as long as the game");
  }
  loaded->recording = recordingWanted();
  if (!loaded->start()) return false;
  session = std::move(loaded);
  return true;
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, std::size_t) { return false; }

RETRO_API void retro_unload_game() {
  if (session) session->writeRecording();
  session.reset();
}

RETRO_API void retro_reset() {
  if (!session) return;
  session->writeRecording();
  session->start();
}

RETRO_API void retro_run() {
  if (!session) return;
  Session& s = *session;
  bool changed = false;
  if (environment(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &changed) && changed) s.recording = recordingWanted();
  pollInput();
  if (s.core->holdButtons(heldButtons())) s.typed = true;
  s.core->advance();
  showPicture(s.core->picture().data(), Screen::width, Screen::height, Screen::width * sizeof(Rgb));
  // The game's speaker is one channel; the front end takes two.
  static std::vector<std::int16_t> stereo;
  stereo.clear();
  for (const std::int16_t sample : s.core->sound()) {
    stereo.push_back(sample);
    stereo.push_back(sample);
  }
  playSound(stereo.data(), stereo.size() / 2);
  s.afterFrame();
}

RETRO_API unsigned retro_get_region() { return RETRO_REGION_NTSC; }

RETRO_API std::size_t retro_serialize_size() { return session ? session->core->stateSize() : 0; }

RETRO_API bool retro_serialize(void* data, std::size_t size) {
  return session && session->core->saveState({static_cast<std::uint8_t*>(data), size});
}

RETRO_API bool retro_unserialize(const void* data, std::size_t size) {
  if (!session) return false;
  const auto refused = session->core->loadState({static_cast<const std::uint8_t*>(data), size});
  if (refused) log(RETRO_LOG_ERROR, "cannot load " + *refused);
  return !refused;
}

RETRO_API void retro_cheat_reset() {}
RETRO_API void retro_cheat_set(unsigned, bool, const char*) {}

RETRO_API void* retro_get_memory_data(unsigned) { return nullptr; }
RETRO_API std::size_t retro_get_memory_size(unsigned) { return 0; }

}  // extern "C"
