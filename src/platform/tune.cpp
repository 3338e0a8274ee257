#include "platform/tune.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/failure.hpp"

namespace varlok {
namespace {

// Octave 6 of the equal-tempered scale with A of octave 2 at 440 Hz
// (440 x 2^4 = 7040), rounded to whole hertz; C = 0 ... B = 11.
constexpr std::array<int, 12> topOctave = {4186, 4435, 4699, 4978, 5274, 5588, 5920, 6272, 6645, 7040, 7459, 7902};
constexpr int topOctaveNumber = 6;

// The semitone of each note letter A-G.
constexpr std::array<int, 7> letterSemitone = {9, 11, 0, 2, 4, 5, 7};

// A whole note at tempo 1 in 1/32-tick units: 4 quarters x 60 s x 18.2 ticks/s
// x 32 = 139776, with the clock tick rate rounded to 18.2 a second.
constexpr int wholeNoteUnits = 139'776;

// Larger than every number the language accepts; longer numbers stop growing
// here instead of overflowing.
constexpr int numberCeiling = 100'000;

class TuneReader {
 public:
  explicit TuneReader(std::string_view text) : text_(text) {}

  static constexpr int end = -1;

  // The next character that is not a blank or ";", upper-cased; `end` after
  // the last one.
  int next() {
    skipBlanks();
    if (at_ == text_.size()) return end;
    const auto c = static_cast<unsigned char>(text_[at_++]);
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
  }

  // Takes the next character if it is `wanted` (after blanks).
  bool take(char wanted) {
    skipBlanks();
    if (at_ == text_.size() || text_[at_] != wanted) return false;
    ++at_;
    return true;
  }

  // A command's number in [low, high], or `none`; blanks between its digits
  // are skipped like everywhere else.
  static constexpr int none = -1;
  int number(int low, int high) {
    skipBlanks();
    if (at_ == text_.size() || !isDigit(text_[at_])) return none;
    int value = 0;
    while (at_ < text_.size() && (isDigit(text_[at_]) || isBlank(text_[at_]))) {
      if (isDigit(text_[at_]) && value < numberCeiling) value = value * 10 + (text_[at_] - '0');
      ++at_;
    }
    return value < low || value > high ? none : value;
  }

 private:
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }
  static bool isBlank(char c) { return c == ' ' || c == ';'; }
  void skipBlanks() {
    while (at_ < text_.size() && isBlank(text_[at_])) ++at_;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

constexpr TuneCommand unplayable{TuneCommand::Kind::unplayable, 0};

// A note letter with its optional sharp or flat; B and E have no sharp, C
// and F no flat.
TuneCommand readNote(char letter, TuneReader& reader) {
  const int natural = letterSemitone[static_cast<std::size_t>(letter - 'A')];
  if (reader.take('+') || reader.take('#')) {
    if (letter == 'B' || letter == 'E') return unplayable;
    return {TuneCommand::Kind::note, natural + 1};
  }
  if (reader.take('-')) {
    if (letter == 'C' || letter == 'F') return unplayable;
    return {TuneCommand::Kind::note, natural - 1};
  }
  return {TuneCommand::Kind::note, natural};
}

TuneCommand numbered(TuneCommand::Kind kind, int number) {
  return number == TuneReader::none ? unplayable : TuneCommand{kind, number};
}

TuneCommand readCommand(int command, TuneReader& reader) {
  using Kind = TuneCommand::Kind;
  if (command >= 'A' && command <= 'G') return readNote(static_cast<char>(command), reader);
  if (command == 'O') return numbered(Kind::octave, reader.number(0, topOctaveNumber));
  if (command == 'T') return numbered(Kind::tempo, reader.number(32, 255));
  if (command == 'L') return numbered(Kind::length, reader.number(1, 64));
  if (command == 'M') {
    const int mode = reader.next();
    if (mode == 'F') return {Kind::foreground, 0};
    if (mode == 'B') return {Kind::background, 0};
  }
  return unplayable;
}

}  // namespace

int notePitch(int semitone, int octave) {
  const int divisor = 1 << (topOctaveNumber - octave);
  return (topOctave[static_cast<std::size_t>(semitone)] + divisor / 2) / divisor;
}

std::vector<TuneCommand> readTune(std::string_view tune) {
  std::vector<TuneCommand> commands;
  TuneReader reader(tune);
  for (int command = reader.next(); command != TuneReader::end; command = reader.next()) {
    commands.push_back(readCommand(command, reader));
    if (commands.back() == unplayable) break;
  }
  return commands;
}

int playTuneCommand(const TuneCommand& command, MusicState& state, std::array<SoundEntry, 2>& entries) {
  switch (command.kind) {
    case TuneCommand::Kind::note: {
      const int units = wholeNoteUnits / (state.tempo * state.length);
      // Normal articulation: seven eighths of the note sound, the rest is silence.
      entries[0] = {notePitch(command.value, state.octave), std::max(1, units * 7 / 8)};
      if (units / 8 == 0) return 1;
      entries[1] = {0, units / 8};
      return 2;
    }
    case TuneCommand::Kind::octave:
      state.octave = command.value;
      return 0;
    case TuneCommand::Kind::tempo:
      state.tempo = command.value;
      return 0;
    case TuneCommand::Kind::length:
      state.length = command.value;
      return 0;
    case TuneCommand::Kind::foreground:
    case TuneCommand::Kind::background:
      state.background = command.kind == TuneCommand::Kind::background;
      return 0;
    case TuneCommand::Kind::unplayable:
      break;
  }
  return -1;
}

Refusal playTuneText(std::string_view tune, MusicState& state, const std::function<void(const SoundEntry&)>& play) {
  std::array<SoundEntry, 2> entries;
  for (const TuneCommand& command : readTune(tune)) {
    const int count = playTuneCommand(command, state, entries);
    if (count < 0) return illegalFunctionCall;
    for (int entry = 0; entry < count; ++entry) play(entries[static_cast<std::size_t>(entry)]);
  }
  return nullptr;
}

int toneUnits(int hz, float ticks) {
  if (hz < lowestToneHz || hz > highestToneHz) return -1;
  if (!(ticks >= 0.0f) || ticks >= 65'536.0f) return -1;
  // 32 x ticks is exact in single precision; the queue counts at most 65535 units.
  return static_cast<int>(std::min(std::round(32.0f * ticks), 65'535.0f));
}

}  // namespace varlok
