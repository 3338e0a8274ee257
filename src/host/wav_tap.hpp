#pragma once
// A host that also writes what the speaker played to a WAV file, around the
// host that shows the run.
#include "host/wav_writer.hpp"
#include "platform/host.hpp"

namespace varlok {

class WavTap final : public Host {
 public:
  WavTap(Host& shown, WavWriter& wav) : shown_(shown), wav_(wav) {}

  void frame(const Screen& screen, GameTime now, std::span<const ToneSegment> sound, Keyboard& keyboard) override {
    wav_.add(sound, now);
    shown_.frame(screen, now, sound, keyboard);
  }
  void finish(const Screen& screen, GameTime now, std::span<const ToneSegment> sound, bool lingers) override {
    wav_.add(sound, now);
    wav_.close();
    shown_.finish(screen, now, sound, lingers);
  }

 private:
  Host& shown_;
  WavWriter& wav_;
};

}  // namespace varlok
