// The tune language on any text, and the tone duration on any numbers: a tune
// either plays or stops with "Illegal function call", and whatever it queued
// and left in the music state lies in the machine's ranges.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/failure.hpp"
#include "platform/tune.hpp"

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

void tune(std::string_view text) {
  using namespace varlok;
  MusicState state;
  const Refusal refusal = playTuneText(text, state, [](const SoundEntry& entry) {
    // A note's sound, 37 Hz (C of octave 0 is 65) to 7902 Hz, or its silence.
    require(entry.hz == 0 || (entry.hz >= 37 && entry.hz <= 7902));
    // The longest note: L1 at T32, 139776 / 32 = 4368 units.
    require(entry.units >= 1 && entry.units <= 4368);
  });
  require(refusal == nullptr || std::string_view(refusal) == illegalFunctionCall);
  require(state.octave >= 0 && state.octave <= 6);
  require(state.tempo >= 32 && state.tempo <= 255);
  require(state.length >= 1 && state.length <= 64);
}

void tone(const std::uint8_t* data) {
  using namespace varlok;
  std::int32_t hz = 0;
  float ticks = 0;
  std::memcpy(&hz, data, sizeof hz);
  std::memcpy(&ticks, data + sizeof hz, sizeof ticks);
  // -1: a tone the machine refuses as an illegal call.
  const int units = toneUnits(hz, ticks);
  require(units == -1 || (hz >= 37 && units >= 0 && units <= 65535));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tune(std::string_view(reinterpret_cast<const char*>(data), size));
  if (size >= 8) tone(data);
  return 0;
}
