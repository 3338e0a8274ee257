/*
 * Checks the path from a tune's text to speaker entries: reading commands, keeping octave, tempo,
 * length and background mode in a MusicState, and working out pitch and duration. Playing hands
 * each entry to a callback as it goes, so what came before a failure stands. The tests also cover
 * the book of readings and the conversion of a single tone's length into units.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/failure.hpp"
#include "platform/tune.hpp"
#include "platform/tune_book.hpp"

namespace varlok {
namespace {

std::vector<SoundEntry> play(std::string_view tune, MusicState& state) {
  std::vector<SoundEntry> entries;
  // The refusal is dropped here, so a bad tune just yields the entries before its fault; tests
  // that care about the refusal call playTuneText() directly.
  playTuneText(tune, state, [&entries](const SoundEntry& entry) { entries.push_back(entry); });
  return entries;
}

std::vector<SoundEntry> play(std::string_view tune) {
  MusicState state;
  return play(tune, state);
}

TEST(NotePitch, TopOctaveIsTheTableAndLowerOctavesHalveRoundingHalvesUp) {
  const int top[] = {4186, 4435, 4699, 4978, 5274, 5588, 5920, 6272, 6645, 7040, 7459, 7902};
  for (int semitone = 0; semitone < 12; ++semitone) EXPECT_EQ(notePitch(semitone, 6), top[semitone]);
  EXPECT_EQ(notePitch(9, 2), 440);    // A of octave 2
  // Rounding happens once, from the top octave. Halving and rounding octave by octave would give
  // 2093, 1047, 524, 262, 131 and then 66.
  EXPECT_EQ(notePitch(0, 0), 65);     // 4186 / 64 = 65.4
  EXPECT_EQ(notePitch(1, 5), 2218);   // 4435 / 2 = 2217.5 goes up
  EXPECT_EQ(notePitch(11, 4), 1976);  // 7902 / 4 = 1975.5 goes up
  EXPECT_EQ(notePitch(11, 0), 123);   // 7902 / 64 = 123.47
}

TEST(PlayTune, SetUpTuneThenThreeNotesQueueToneAndSilenceForEach) {
  MusicState state;
  EXPECT_TRUE(play("mb l64 t255", state).empty());
  EXPECT_TRUE(state.background);
  // 139776 / (255 x 64) = 8 units: 7 of tone and 1 of silence, octave 4.
  EXPECT_EQ(play("A B C", state), (std::vector<SoundEntry>{{1760, 7}, {0, 1}, {1976, 7}, {0, 1}, {1047, 7}, {0, 1}}));
}

TEST(PlayTune, NoteTiming) {
  struct Case {
    const char* tune;
    SoundEntry tone;
    SoundEntry silence;
  };
  // The units of a note are 139776 / (tempo x length), cut to a whole number. Tone and silence are
  // seven eighths and one eighth of that, each cut separately, so a unit can go missing: 34 gives
  // 29.75 and 4.25, hence 29 + 4 = 33.
  const Case cases[] = {
      {"T64 L64 A", {1760, 29}, {0, 4}},     // 34 units
      {"A", {1760, 254}, {0, 36}},           // T120 L4 at start: 291 units
      {"T32 L1 A", {1760, 3822}, {0, 546}},  // the longest note: 4368 units
  };
  for (const Case& c : cases) {
    EXPECT_EQ(play(c.tune), (std::vector<SoundEntry>{c.tone, c.silence})) << c.tune;
  }
}

TEST(PlayTune, SpellingsThatMeanTheSameNotes) {
  struct Case {
    const char* tune;
    const char* same;
  };
  // Blanks and semicolons are skipped even inside a number or between a note and its sharp, letter
  // case and leading zeros do not matter, and a flat equals the sharp of the note below.
  const Case cases[] = {
      {"D-", "C#"},           {"C+", "C#"},      {"A-", "G#"},     {"G-", "F#"},  {"c d e", "CDE"}, {"o 3 ; a", "O3A"},
      {"t;1 2 0 c", "T120C"}, {"O004 C", "O4C"}, {"M F c", "MFC"}, {"a #", "A#"}, {";;;", ""},      {"l0064 c", "L64C"},
  };
  for (const Case& c : cases) EXPECT_EQ(play(c.tune), play(c.same)) << c.tune;
}

TEST(PlayTune, MusicStateCarriesOverFromCallToCall) {
  MusicState state;
  play("O2 T64 L64 MB", state);
  EXPECT_EQ(state.octave, 2);
  EXPECT_EQ(state.tempo, 64);
  EXPECT_EQ(state.length, 64);
  EXPECT_EQ(play("A", state), (std::vector<SoundEntry>{{440, 29}, {0, 4}}));
  play("MF", state);
  EXPECT_FALSE(state.background);
}

TEST(PlayTune, WhatCannotBePlayedIsAnIllegalFunctionCall) {
  // The numbers lie just outside the ranges 0 to 6 for O, 32 to 255 for T and 1 to 64 for L, or
  // are too long for an integer. The zero character needs the explicit constructor: a plain
  // literal would end there and give an empty string.
  const std::string hostile[] = {
      "B#",
      "B+",
      "C-",
      "E#",
      "E+",
      "F-",
      "H",
      "X",
      "Z",
      "N12",
      "P4",
      "A4",
      "A.",
      "A--",
      "O7",
      "O",
      "O-1",
      "O+1",
      "T31",
      "T256",
      "T",
      "L0",
      "L65",
      "L",
      "MN",
      "ML",
      "MS",
      "M",
      "M;",
      "L99999999999999999999999999999999999999999999999999",
      "O 99999999999999999999999999",
      "!",
      "\t",
      std::string(1, '\0'),
      "\xC3\xA9",
      "\x80",
      "\xFF",
      "A\nB",
      "#",
      "+",
      "-",
      "1",
  };
  for (const std::string& tune : hostile) {
    MusicState state;
    EXPECT_STREQ(playTuneText(tune, state, [](const SoundEntry&) {}), "Illegal function call") << tune;
  }
}

// X stops the tune: A and B have been handed over, C has not, and the settings made before the
// failure remain in the state.
TEST(PlayTune, EverythingBeforeAFailureHasPlayed) {
  MusicState state;
  std::vector<SoundEntry> entries;
  EXPECT_STREQ(
      playTuneText("L64 T255 O2 A B X C", state, [&entries](const SoundEntry& entry) { entries.push_back(entry); }),
      "Illegal function call");
  EXPECT_EQ(entries, (std::vector<SoundEntry>{{440, 7}, {0, 1}, {494, 7}, {0, 1}}));
  EXPECT_EQ(state.octave, 2);
  EXPECT_EQ(state.length, 64);
}

// Random strings over the language's characters and some others: each either
// plays or fails with the machine's message, and the music state stays in range.
TEST(PlayTune, RandomStringsNeverBreakTheReader) {
  const std::string alphabet = "ABCDEFGHLMOPTXabcfglmot0123456789+-#;. \t\x01\xFF";
  std::mt19937 random(20240611);
  // One state serves all runs, so a value out of range would be caught at once and not be wiped by
  // a fresh start. The fixed seed repeats the same strings each time.
  MusicState state;
  for (int run = 0; run < 20000; ++run) {
    std::string tune(random() % 24, ' ');
    for (char& c : tune) c = alphabet[random() % alphabet.size()];
    const Refusal refused = playTuneText(tune, state, [](const SoundEntry& entry) {
      EXPECT_TRUE(entry.hz == 0 || entry.hz >= 37);
      // The shortest note, T255 L64, has 8 units, which leaves exactly 1 for its silence.
      EXPECT_GE(entry.units, 1);
    });
    if (refused != nullptr) {
      EXPECT_STREQ(refused, "Illegal function call");
    }
    ASSERT_TRUE(state.octave >= 0 && state.octave <= 6);
    ASSERT_TRUE(state.tempo >= 32 && state.tempo <= 255);
    ASSERT_TRUE(state.length >= 1 && state.length <= 64);
  }
}

// The unplayable part becomes a last command of its own and the A after it is not read. Commands
// without a number carry 0.
TEST(ReadTune, CommandsStopAtTheFirstThingThatCannotBePlayed) {
  using Kind = TuneCommand::Kind;
  EXPECT_EQ(
      readTune("o2 c# MB x A"),
      (std::vector<TuneCommand>{{Kind::octave, 2}, {Kind::note, 1}, {Kind::background, 0}, {Kind::unplayable, 0}}));
  EXPECT_EQ(readTune("T64 L8 MF"),
            (std::vector<TuneCommand>{{Kind::tempo, 64}, {Kind::length, 8}, {Kind::foreground, 0}}));
  EXPECT_TRUE(readTune(" ; ").empty());
}

// The book gives every text its own reading, past its capacity too, and a
// copy that learns new texts leaves the original's readings as they were.
TEST(TuneBook, ReadsAsTheReaderAndCopiesKeepTheirOwn) {
  TuneBook book;
  std::vector<std::string> texts;
  for (std::size_t n = 0; n < TuneBook::capacity + 3; ++n) {
    std::string text = "T";
    text += std::to_string(32 + n);
    text += " A";
    texts.push_back(text);
  }
  texts.push_back("O9");
  // The second pass asks again for texts that may no longer be held, since there are more of them
  // than the book's capacity.
  for (int pass = 0; pass < 2; ++pass) {
    for (const std::string& text : texts) ASSERT_EQ(book.read(text), readTune(text)) << text;
  }

  TuneBook first;
  // This is a reference to the reading, not a copy, so the later comparison shows whether filling
  // the other book disturbed it.
  const std::vector<TuneCommand>& fire = first.read("O1 G F E D C B A");
  TuneBook copy = first;
  for (const std::string& text : texts) copy.read(text);
  EXPECT_EQ(fire, readTune("O1 G F E D C B A"));
  EXPECT_EQ(copy.read("O1 G F E D C B A"), fire);
}

TEST(ToneUnits, DurationInTicksBecomesThirtySecondsRoundedHalvesAway) {
  struct Case {
    int hz;
    float ticks;
    int units;
  };
  // The duration is multiplied by 32 and rounded. 1/64 and 3/64 of a tick are exact as floats, so
  // they hit 0.5 and 1.5 precisely.
  const Case cases[] = {
      {37, 1.0f, 32},       {32767, 1.0f, 32},        {1000, 0.1f, 3},            // 3.2
      {1000, 0.015625f, 1}, {1000, 0.046875f, 2},     {1000, 0.01f, 0},           // 0.5, 1.5, 0.32
      {1000, 0.0f, 0},      {1000, 2047.99f, 65'535}, {1000, 65'535.9f, 65'535},  // 65535.7 and up: capped
  };
  for (const Case& c : cases) EXPECT_EQ(toneUnits(c.hz, c.ticks), c.units) << c.hz << ' ' << c.ticks;
}

TEST(ToneUnits, OutOfRangeIsAnIllegalFunctionCall) {
  struct Case {
    int hz;
    float ticks;
  };
  // A refusal is -1 because 0 is a valid length. -0.01 would round to 0, so the sign has to be
  // tested before rounding, and NaN fails all ordered comparisons, so a plain "too small or too
  // large" test would let it through.
  const Case cases[] = {
      {36, 1.0f},
      {0, 1.0f},
      {-440, 1.0f},
      {32768, 1.0f},
      {440, 65'536.0f},
      {440, -1.0f},
      {440, -0.01f},
      {440, std::numeric_limits<float>::quiet_NaN()},
      {440, std::numeric_limits<float>::infinity()},
  };
  for (const Case& c : cases) EXPECT_EQ(toneUnits(c.hz, c.ticks), -1) << c.hz << ' ' << c.ticks;
}

}  // namespace
}  // namespace varlok
