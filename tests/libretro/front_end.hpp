/*
 * Loads the core's shared library, looks up its entry points by name, registers static callbacks
 * and starts it, all in the constructor. Each run() stores the held buttons and calls retro_run;
 * the core calls back for input, options, picture and sound, and the callbacks find the object
 * through current_ and keep what they get in its members. Tests then read those members through
 * the accessors. The destructor unloads the game, shuts the core down and closes the library, in
 * that order.
 */
#pragma once
// A small emulator front end for tests: it loads varlok_libretro.so with
// dlopen and drives it as a front end does, through its entry points alone —
// callbacks set, the core started with no content, frames run with the pad's
// buttons held as a script says and keys typed, states saved and loaded —
// and keeps every picture and every sample the core hands over.
#include <dlfcn.h>
#include <libretro.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace varlok::test {

class FrontEnd {
 public:
  using Picture = std::vector<std::uint32_t>;  // 320x200 XRGB8888

  // Loads the core and starts it with no content; `saveFolder` empty for a
  // front end that names none.
  explicit FrontEnd(std::filesystem::path saveFolder, bool recording = false)
      : saveFolder_(saveFolder.string()), recording_(recording) {
    // libretro's callbacks carry no user pointer, so they reach the object through this one
    // static; a second front end would take over the first one's callbacks.
    if (current_ != nullptr) throw std::logic_error("one front end at a time");
    current_ = this;
    // RTLD_NOW makes an unresolved function fail here and not in the middle of a run; RTLD_LOCAL
    // keeps the core's symbols from serving libraries loaded later.
    handle_ = dlopen(VARLOK_LIBRETRO_CORE, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) throw std::runtime_error(dlerror());
    api_ = reinterpret_cast<unsigned (*)()>(symbol("retro_api_version"));
    setEnvironment_ = reinterpret_cast<void (*)(retro_environment_t)>(symbol("retro_set_environment"));
    setVideo_ = reinterpret_cast<void (*)(retro_video_refresh_t)>(symbol("retro_set_video_refresh"));
    setAudio_ = reinterpret_cast<void (*)(retro_audio_sample_batch_t)>(symbol("retro_set_audio_sample_batch"));
    setPoll_ = reinterpret_cast<void (*)(retro_input_poll_t)>(symbol("retro_set_input_poll"));
    setState_ = reinterpret_cast<void (*)(retro_input_state_t)>(symbol("retro_set_input_state"));
    init_ = reinterpret_cast<void (*)()>(symbol("retro_init"));
    deinit_ = reinterpret_cast<void (*)()>(symbol("retro_deinit"));
    avInfo_ = reinterpret_cast<void (*)(retro_system_av_info*)>(symbol("retro_get_system_av_info"));
    systemInfo_ = reinterpret_cast<void (*)(retro_system_info*)>(symbol("retro_get_system_info"));
    load_ = reinterpret_cast<bool (*)(const retro_game_info*)>(symbol("retro_load_game"));
    unload_ = reinterpret_cast<void (*)()>(symbol("retro_unload_game"));
    run_ = reinterpret_cast<void (*)()>(symbol("retro_run"));
    size_ = reinterpret_cast<std::size_t (*)()>(symbol("retro_serialize_size"));
    serialize_ = reinterpret_cast<bool (*)(void*, std::size_t)>(symbol("retro_serialize"));
    unserialize_ = reinterpret_cast<bool (*)(const void*, std::size_t)>(symbol("retro_unserialize"));

    // Set before retro_init, as libretro requires. A core may call it at once, which is why
    // current_ is already set by now.
    setEnvironment_(&environment);
    setVideo_(&video);
    setAudio_(&audio);
    setPoll_(&poll);
    setState_(&state);
    init_();
    loaded_ = load_(nullptr);
  }
  ~FrontEnd() {
    // Only a game that loaded is unloaded. The library is closed last of the core's steps, since
    // the function pointers are dead after it, and current_ stays set until then for callbacks
    // made on the way out.
    if (loaded_) unload_();
    deinit_();
    dlclose(handle_);
    current_ = nullptr;
  }
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  bool loaded() const { return loaded_; }
  unsigned apiVersion() const { return api_(); }
  retro_system_av_info avInfo() const {
    retro_system_av_info info{};
    // The struct starts zeroed, so a field the core leaves alone reads as 0.
    avInfo_(&info);
    return info;
  }
  retro_system_info systemInfo() const {
    retro_system_info info{};
    systemInfo_(&info);
    return info;
  }

  // One retro_run with these RetroPad buttons held (one bit a button id).
  void run(std::uint16_t held = 0) {
    // Stored before the call because state() reads it during the frame. Nothing is held over:
    // run() without an argument lets all buttons go.
    held_ = held;
    run_();
  }
  // A key pressed and let go on the front end's keyboard.
  void press(unsigned keycode, std::uint32_t character, std::uint16_t modifiers = 0) {
    if (keyboard_ == nullptr) throw std::logic_error("the core asked for no keyboard");
    keyboard_(true, keycode, character, modifiers);
    // Both events arrive between two frames, so the core has to take the key from the callback;
    // state() answers 0 for a keyboard.
    keyboard_(false, keycode, character, modifiers);
  }

  std::size_t stateSize() const { return size_(); }
  std::vector<std::uint8_t> save() const {
    std::vector<std::uint8_t> bytes(size_());
    if (!serialize_(bytes.data(), bytes.size())) throw std::runtime_error("the core saved no state");
    return bytes;
  }
  bool load(const std::vector<std::uint8_t>& bytes) { return unserialize_(bytes.data(), bytes.size()); }

  const Picture& picture() const { return picture_; }
  int pictures() const { return pictures_; }
  // Every sample so far, the left channel (the right is the same).
  const std::vector<std::int16_t>& sound() const { return sound_; }
  // Forgets the sound after the first `samples`: a test that loads a state
  // keeps the sound of the timeline that goes on.
  void cutSound(std::size_t samples) { sound_.resize(samples); }
  // True while no sound has come, and once false it stays false, even after cutSound.
  bool soundIsMono() const { return mono_; }
  bool askedToShutDown() const { return shutdown_; }
  const std::vector<std::string>& messages() const { return messages_; }
  // What the core said of itself to the front end.
  bool supportsNoGame() const { return noGame_; }
  const std::map<std::string, std::string>& options() const { return options_; }
  std::size_t buttonsDescribed() const { return described_; }

 private:
  void* symbol(const char* name) {
    void* found = dlsym(handle_, name);
    if (found == nullptr) throw std::runtime_error(std::string("the core lacks ") + name);
    return found;
  }

  static bool environment(unsigned command, void* data) {
    FrontEnd& f = *current_;
    switch (command) {
      case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
        f.noGame_ = *static_cast<const bool*>(data);
        return true;
      case RETRO_ENVIRONMENT_SET_VARIABLES:
        // The list ends at an entry with a null key. Keys and values are copied into strings, so
        // they don't depend on the core's array.
        for (auto* v = static_cast<const retro_variable*>(data); v->key != nullptr; ++v) f.options_[v->key] = v->value;
        return true;
      case RETRO_ENVIRONMENT_GET_VARIABLE: {
        auto* variable = static_cast<retro_variable*>(data);
        if (std::string(variable->key) != "varlok_record") return false;
        // String literals last for the whole program, so the core may keep the pointer after the
        // call.
        variable->value = f.recording_ ? "on" : "off";
        return true;
      }
      case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
        *static_cast<bool*>(data) = false;
        return true;
      case RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY:
        // Without a folder the request is refused; otherwise the core gets a pointer into
        // saveFolder_, which holds until this object is destroyed.
        if (f.saveFolder_.empty()) return false;
        *static_cast<const char**>(data) = f.saveFolder_.c_str();
        return true;
      case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
        // Other formats are refused because video() reads four bytes a pixel.
        return *static_cast<const retro_pixel_format*>(data) == RETRO_PIXEL_FORMAT_XRGB8888;
      case RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK:
        f.keyboard_ = static_cast<const retro_keyboard_callback*>(data)->callback;
        return true;
      case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
        // Counted afresh, so a second list replaces the first and doesn't add to it.
        f.described_ = 0;
        for (auto* d = static_cast<const retro_input_descriptor*>(data); d->description != nullptr; ++d) {
          ++f.described_;
        }
        return true;
      case RETRO_ENVIRONMENT_SET_MESSAGE:
        f.messages_.emplace_back(static_cast<const retro_message*>(data)->msg);
        return true;
      case RETRO_ENVIRONMENT_SHUTDOWN:
        // Only noted: the core keeps running until the test stops calling run().
        f.shutdown_ = true;
        return true;
      default:
        return false;
    }
  }
  static void video(const void* data, unsigned width, unsigned height, std::size_t pitch) {
    FrontEnd& f = *current_;
    // A pitch of 1280 bytes means no padding between rows, so one assign can copy all 64000
    // pixels. A null picture, libretro's sign for a repeated frame, is an error here too.
    if (data == nullptr || width != 320 || height != 200 || pitch != 320 * 4) {
      throw std::runtime_error("the core showed a picture of another shape");
    }
    const auto* pixels = static_cast<const std::uint32_t*>(data);
    f.picture_.assign(pixels, pixels + 320 * 200);
    ++f.pictures_;
  }
  static std::size_t audio(const std::int16_t* data, std::size_t frames) {
    FrontEnd& f = *current_;
    // Samples come in left and right pairs, frame i at 2i and 2i + 1, so 735 frames are 1470
    // values.
    for (std::size_t i = 0; i < frames; ++i) {
      f.sound_.push_back(data[2 * i]);
      if (data[2 * i] != data[2 * i + 1]) f.mono_ = false;
    }
    return frames;
  }
  // Nothing to do, as run() has set the buttons before the frame starts.
  static void poll() {}
  static std::int16_t state(unsigned port, unsigned device, unsigned, unsigned id) {
    const FrontEnd& f = *current_;
    // Only the pad in the first port answers. With held_ at 0x0201, ids 0 and 9 give 1 and the
    // others 0; ids from 16 up have no bit in held_.
    if (port != 0 || device != RETRO_DEVICE_JOYPAD || id >= 16) return 0;
    return static_cast<std::int16_t>((f.held_ >> id) & 1u);
  }

  static inline FrontEnd* current_ = nullptr;

  std::string saveFolder_;
  bool recording_;
  void* handle_ = nullptr;
  unsigned (*api_)() = nullptr;
  void (*setEnvironment_)(retro_environment_t) = nullptr;
  void (*setVideo_)(retro_video_refresh_t) = nullptr;
  void (*setAudio_)(retro_audio_sample_batch_t) = nullptr;
  void (*setPoll_)(retro_input_poll_t) = nullptr;
  void (*setState_)(retro_input_state_t) = nullptr;
  void (*init_)() = nullptr;
  void (*deinit_)() = nullptr;
  void (*avInfo_)(retro_system_av_info*) = nullptr;
  void (*systemInfo_)(retro_system_info*) = nullptr;
  bool (*load_)(const retro_game_info*) = nullptr;
  void (*unload_)() = nullptr;
  void (*run_)() = nullptr;
  std::size_t (*size_)() = nullptr;
  bool (*serialize_)(void*, std::size_t) = nullptr;
  bool (*unserialize_)(const void*, std::size_t) = nullptr;
  bool loaded_ = false;

  retro_keyboard_event_t keyboard_ = nullptr;
  std::uint16_t held_ = 0;
  // Empty until the core shows its first frame.
  Picture picture_;
  int pictures_ = 0;
  std::vector<std::int16_t> sound_;
  bool mono_ = true;
  bool shutdown_ = false;
  bool noGame_ = false;
  std::map<std::string, std::string> options_;
  std::size_t described_ = 0;
  std::vector<std::string> messages_;
};

}  // namespace varlok::test
