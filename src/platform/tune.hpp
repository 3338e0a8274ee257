#pragma once
// The tune language the game speaks: notes A-G with "+", "#" or "-", O, T, L,
// MF and MB; blanks and ";" are skipped, lower case counts as upper case.
#include <functional>
#include <string_view>

namespace varlok {

struct MusicState {
  int octave = 4;
  int tempo = 120;  // quarter notes a minute
  int length = 4;   // default note length, a fraction of a whole note
  bool background = false;
};

// One speaker queue entry: a frequency (0 for silence) for a number of 1/32
// clock-tick units.
struct SoundEntry {
  int hz = 0;
  int units = 0;
  bool operator==(const SoundEntry&) const = default;
};

// The frequency of a note: 0 = C ... 11 = B, in octave 0-6.
int notePitch(int semitone, int octave);

// Plays a tune: updates the music state and hands each entry to `play` in
// order, switching `state.background` where MF or MB stands. Throws
// MachineFailure("Illegal function call") at the first thing it cannot play;
// what came before has been played.
void playTuneText(std::string_view tune, MusicState& state, const std::function<void(const SoundEntry&)>& play);

// The machine plays tones from 37 Hz up to 32767 Hz, the largest positive
// 16-bit number.
inline constexpr int lowestToneHz = 37;
inline constexpr int highestToneHz = 32'767;

// playTone's duration in clock ticks as queue units (halves away from zero).
// Throws for a frequency outside the tones the machine plays or a duration of
// 65536 ticks or more.
int toneUnits(int hz, float ticks);

}  // namespace varlok
