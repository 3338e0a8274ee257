#include "host/sdl/audio_out.hpp"

#include <chrono>
#include <iostream>

#include "host/sdl/quiet_stderr.hpp"

namespace varlok {
namespace {

// 441 samples are 10 ms at 44.1 kHz: a short block for a short lead, and a
// whole number of milliseconds, which the timer-driven dummy and disk
// drivers need to keep the device's pace.
constexpr Uint16 blockSamples = 441;

}  // namespace

AudioOut::AudioOut(bool mute, int volume) : mute_(mute), volume_(volume) { setMute(mute); }

void AudioOut::setMute(bool mute) {
  mute_ = mute;
  if (mute || tried_) return;
  tried_ = true;
  if (const std::string failure = open(); !failure.empty()) {
    std::cerr << "varlok: no sound (" << failure << "); playing silently\n";
  }
}

std::string AudioOut::open() {
  const QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return SDL_GetError();
  SDL_AudioSpec wanted{};
  // The WAV file's rate, so both hold the same samples.
  wanted.freq = soundRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = blockSamples;
  SDL_AudioSpec obtained{};
  // Any rate the device prefers is taken and rendered at; channels and
  // sample format SDL converts.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    const std::string failure = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return failure;
  }
  wave_.emplace(obtained.freq);
  rate_ = obtained.freq;
  block_ = obtained.samples;
  lead_ = leadFor(block_);
  SDL_PauseAudioDevice(device_, 0);
  return {};
}

AudioOut::~AudioOut() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOut::play(std::span<const ToneSegment> sound, GameTime upTo) {
  if (upTo <= playedUpTo_) return;
  if (device_ == 0) {
    // A device opened later starts from here.
    playedUpTo_ = upTo;
    return;
  }
  samples_.clear();
  wave_->render(sound, playedUpTo_, upTo, samples_);
  playedUpTo_ = upTo;
  // Silence stays exact zeros, which the lead below looks for.
  const int volume = mute_ ? 0 : volume_;
  if (volume != 100) {
    for (std::int16_t& sample : samples_) sample = static_cast<std::int16_t>(sample * volume / 100);
  }
  keepLead(samples_, SDL_GetQueuedAudioSize(device_) / sizeof(std::int16_t), lead_);
  SDL_QueueAudio(device_, samples_.data(), static_cast<Uint32>(samples_.size() * sizeof(std::int16_t)));
}

void AudioOut::skipTo(GameTime at) {
  playedUpTo_ = at;
  if (device_ != 0) SDL_ClearQueuedAudio(device_);
}

void AudioOut::hold(bool held) {
  if (device_ != 0) SDL_PauseAudioDevice(device_, held ? 1 : 0);
}

void AudioOut::drain() {
  if (device_ == 0) return;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
  while (SDL_GetQueuedAudioSize(device_) > 0 && std::chrono::steady_clock::now() < giveUp) SDL_Delay(5);
}

std::chrono::microseconds AudioOut::latency() const {
  if (device_ == 0) return {};
  const std::size_t waiting = SDL_GetQueuedAudioSize(device_) / sizeof(std::int16_t) + block_;
  return std::chrono::microseconds(static_cast<std::int64_t>(waiting) * 1'000'000 / rate_);
}

}  // namespace varlok
