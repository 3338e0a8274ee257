#pragma once
// The tune language the game speaks: notes A-G with "+", "#" or "-", O, T, L,
// MF and MB; blanks and ";" are skipped, lower case counts as upper case.
#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/failure.hpp"

namespace varlok {

struct MusicState {
  int octave = 4;
  int tempo = 120;  // quarter notes a minute
  int length = 4;   // default note length, a fraction of a whole note
  bool background = false;
};

template <class Archive, class State>
requires std::same_as<std::remove_const_t<State>, MusicState>
void transfer(Archive& a, State& s) { a(s.octave), a(s.tempo), a(s.length), a(s.background); }

// One speaker queue entry: a frequency (0 for silence) for a number of 1/32
// clock-tick units.
struct SoundEntry {
  int hz = 0;
  int units = 0;
  bool operator==(const SoundEntry&) const = default;
};

// The frequency of a note: 0 = C ... 11 = B, in octave 0-6.
int notePitch(int semitone, int octave);

// One command of a tune as read from its text. Reading needs no music state,
// so a text is read once and played as often as it comes.
struct TuneCommand {
  enum class Kind : std::uint8_t { note, octave, tempo, length, foreground, background, unplayable };
  Kind kind = Kind::unplayable;
  int value = 0;  // a note's semitone (0 = C ... 11 = B), or the number of O, T and L
  bool operator==(const TuneCommand&) const = default;
};

// The commands of a tune in order; reading stops at the first thing that
// cannot be played, which ends the list as an `unplayable` command.
std::vector<TuneCommand> readTune(std::string_view tune);

// Plays one command: updates the music state and writes the entries a note
// queues (its sound, then its silence when there is one) to `entries`.
// Returns how many it wrote, or -1 for an `unplayable` command, which the
// machine refuses with "Illegal function call".
int playTuneCommand(const TuneCommand& command, MusicState& state, std::array<SoundEntry, 2>& entries);

// Plays a tune: updates the music state and hands each entry to `play` in
// order, switching `state.background` where MF or MB stands. Stops with
// "Illegal function call" at the first thing it cannot play; what came before
// has been played.
Refusal playTuneText(std::string_view tune, MusicState& state, const std::function<void(const SoundEntry&)>& play);

// The machine plays tones from 37 Hz up to 32767 Hz, the largest positive
// 16-bit number.
inline constexpr int lowestToneHz = 37;
inline constexpr int highestToneHz = 32'767;

// playTone's duration in clock ticks as queue units (halves away from zero),
// or -1 for a frequency outside the tones the machine plays or a duration of
// 65536 ticks or more, which the machine refuses as an illegal call.
int toneUnits(int hz, float ticks);

}  // namespace varlok
