#pragma once
// The speaker on the host's audio device: each frame's tone segments are
// rendered as a band-limited square wave, the same as a wav file of the run,
// and queued for the device a few milliseconds ahead, at the player's volume.
// Without a device (or muted from the start) everything is accepted and
// nothing plays.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/present/sound_lead.hpp"
#include "host/present/square_wave.hpp"
#include "platform/game_time.hpp"
#include "platform/speaker.hpp"

namespace varlok {

class AudioOut {
 public:
  // Opens the default device, asked for 44,100 Hz, unless muted; when there
  // is none, says so in one line on standard error and plays nothing.
  // `volume` in percent.
  AudioOut(bool mute, int volume);
  ~AudioOut();
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;

  // Queues the sound of game time from the last call up to `upTo`.
  void play(std::span<const ToneSegment> sound, GameTime upTo);
  // The sound up to `at` is never played, and what is queued is dropped:
  // the frames shown jump in game time (another run's, a playback fast
  // forwarded).
  void skipTo(GameTime at);
  // While the game time is frozen the device holds what it has queued.
  void hold(bool held);
  // Muted, the device plays silence; unmuted for the first time, it opens.
  void setMute(bool mute);
  void setVolume(int volume) { volume_ = volume; }
  // Waits, at most a quarter of a second, until what is queued has played.
  void drain();
  // How long until the last sample queued so far is heard: the queue and
  // the block the device holds.
  std::chrono::microseconds latency() const;

 private:
  // Opens the device; returns why not when it cannot.
  std::string open();

  bool mute_;
  int volume_;
  bool tried_ = false;  // the device was asked for
  SDL_AudioDeviceID device_ = 0;
  std::optional<SquareWave> wave_;
  Lead lead_;
  int rate_ = 0;
  std::size_t block_ = 0;
  GameTime playedUpTo_ = 0;
  std::vector<std::int16_t> samples_;
};

}  // namespace varlok
