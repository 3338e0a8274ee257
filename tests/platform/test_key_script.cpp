/*
 * Checks the text form of recorded key presses: reading a script, naming keys, writing a script
 * back, and the high-score bytes carried in Base64. Most tests feed text through two helpers, one
 * returning the parsed script and one the error message, and compare the result exactly, file name
 * and line number included. The rest cover the bounds on lines, high-score bytes and whole
 * scripts, and the compact list that stores the keys. A script has a fixed order: seconds, then
 * high-score bytes, then keys with poll numbers that never go down.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "platform/key_script.hpp"
#include "platform/keys.hpp"

namespace varlok {
namespace {

using namespace std::string_literals;

// The name passed here is what the expected messages below start with.
KeyScript read(const std::string& text) {
  std::istringstream in(text);
  return readKeyScript(in, "demo.keys");
}

// Returns the message, or "no error" if the text was accepted, so that a missing refusal shows up
// as a plain mismatch. An exception of another type is not caught here and fails the test.
std::string errorOf(const std::string& text) {
  try {
    read(text);
  } catch (const KeyScriptError& error) {
    return error.what();
  }
  return "no error";
}

TEST(KeyScript, ReadsSecondsAndKeysSkippingCommentsAndBlankLines) {
  // Mixes line ends, trailing blanks and a last line without a newline. A "#" starts a comment
  // only as the first thing on a line; after a poll number it is the key itself. Two keys may
  // share a poll, as at 57.
  const KeyScript script = read(
      "# comment lines and blank lines are skipped\n"
      "\n"
      "seconds 30\r\n"
      "1 y \t\r\n"
      "  # an indented comment\n"
      "1 Space\n"
      "57 Del\n"
      "57 #\n"
      "9223372036854775807 Ext:200");
  EXPECT_EQ(script.seconds, 30);
  // The s suffix keeps the leading zero byte of extended keys; without it a string built from the
  // literal would end there and be empty.
  EXPECT_EQ(script.keys, (KeyList{{1, "y"}, {1, " "}, {57, "\0S"s}, {57, "#"}, {INT64_MAX, "\0\xC8"s}}));
}

// A byte-order mark is skipped at the start of the file, as a carriage
// return is at a line's end; anywhere else it is no key.
TEST(KeyScript, AByteOrderMarkStartingTheFileIsSkipped) {
  const std::string mark = "\xEF\xBB\xBF";
  EXPECT_EQ(read(mark + "seconds 30\r\n1 y\r\n"), (KeyScript{30, {{1, "y"}}}));
  EXPECT_EQ(read(mark + "# a comment\n1 y\n"), (KeyScript{std::nullopt, {{1, "y"}}}));
  EXPECT_EQ(read(mark), KeyScript{});
  const std::string notAnItem = "expected 'POLL KEY' or 'seconds SS', not '\\xEF\\xBB\\xBF";
  // The mark sticks to the digit after it, making one unknown word. Unprintable bytes are spelt as
  // \xNN so that the message stays readable.
  EXPECT_EQ(errorOf("1 y\n" + mark + "2 z\n"), "demo.keys:2: " + notAnItem + "2'");
  // One mark is skipped, so a second one is already part of the line.
  EXPECT_EQ(errorOf(mark + mark + "1 y\n"), "demo.keys:1: " + notAnItem + "1'");
}

TEST(KeyScript, SecondsAreOptionalAndTakeOneOrTwoDigits) {
  EXPECT_EQ(read("1 a\n").seconds, std::nullopt);
  EXPECT_EQ(read("seconds 7\n").seconds, 7);
  // Zero seconds is a value of its own, distinct from a script that gives none.
  EXPECT_EQ(read("seconds 00\n").seconds, 0);
  EXPECT_EQ(read("").keys.size(), 0u);
}

TEST(KeyScript, EveryNameStandsForItsKey) {
  const std::pair<const char*, std::string> names[] = {
      {"Space", " "},    {"Enter", "\r"},  {"Esc", "\x1b"},      {"Tab", "\t"},          {"Backspace", "\b"},
      {"Ins", "\0R"s},   {"Del", "\0S"s},  {"Up", "\0H"s},       {"Down", "\0P"s},       {"Left", "\0K"s},
      {"Right", "\0M"s}, {"Home", "\0G"s}, {"End", "\0O"s},      {"PgUp", "\0I"s},       {"PgDn", "\0Q"s},
      {"F1", "\0;"s},    {"F10", "\0D"s},  {"Ext:1", "\0\x01"s}, {"Ext:255", "\0\xFF"s},
  };
  for (const auto& [name, key] : names) {
    EXPECT_EQ(keyFromName(name), key) << name;
    EXPECT_EQ(nameOfKey(key), name);
  }
  // Leading zeros are accepted, and Ext:83 is the same key as Del. Going back, the key's own name
  // is preferred over its number.
  EXPECT_EQ(keyFromName("Ext:083"), "\0S"s);
  EXPECT_EQ(nameOfKey("\0S"s), "Del");
}

// Every key the reader accepts is named so that it reads back as itself.
TEST(KeyScript, EveryKeyRoundTripsThroughItsName) {
  // All 256 single bytes and all 256 pairs of a zero byte and a code, including those that are no
  // keys. The loop below passes over those without a name and counts the rest.
  std::vector<std::string> keys;
  for (int c = 0; c < 256; ++c) {
    keys.push_back(std::string(1, static_cast<char>(c)));
    keys.push_back(std::string{'\0', static_cast<char>(c)});
  }
  int named = 0;
  for (const std::string& key : keys) {
    const std::string name = nameOfKey(key);
    if (name.empty()) continue;
    ++named;
    EXPECT_EQ(keyFromName(name), key) << name;
    // Blanks separate the words of a line, so a name containing one could not be read back.
    EXPECT_EQ(name.find_first_of(" \t\r\n"), std::string::npos) << name;
  }
  // Printable characters 33 to 126 make 94. Space, Enter, Esc, Tab and Backspace are the 5 named
  // controls. Code 0 has no extended key, which leaves 255.
  EXPECT_EQ(named, 94 + 5 + 255);  // printables, the named controls, Ext:1-255
  for (const std::string& key : {""s, "\x01"s, "\x7F"s, "\x80"s, "ab"s, "\0\0"s, "\0SS"s}) {
    EXPECT_EQ(nameOfKey(key), "");
  }
}

TEST(KeyScript, WrittenScriptsReadBackTheSame) {
  const KeyScript script{5, {{1, "y"}, {1, " "}, {2, "\r"}, {9, "\0;"s}, {9, "\0\x7F"s}, {12, "#"}}};
  std::ostringstream out;
  writeKeyScript(out, script);
  // Seconds are written with two digits, though one is accepted when reading, and a key without a
  // name of its own falls back to Ext and its code.
  EXPECT_EQ(out.str(), "seconds 05\n1 y\n1 Space\n2 Enter\n9 F1\n9 Ext:127\n12 #\n");
  EXPECT_EQ(read(out.str()), script);

  std::ostringstream noSeconds;
  writeKeyScript(noSeconds, {std::nullopt, {{3, "x"}}});
  EXPECT_EQ(noSeconds.str(), "3 x\n");
}

// A game travels with the high-score bytes it started from.
TEST(KeyScript, AHiscoreLineCarriesTheStartingHighScoreBytes) {
  std::vector<std::uint8_t> record(128, 0);
  record[1] = 0x50, record[2] = 0x43, record[3] = 0x90;
  const KeyScript script{30, {{1, "y"}}, record};
  std::ostringstream out;
  writeKeyScript(out, script);
  // The bytes 00 50 43 become "AFBD" and the next group starts with 90, giving "kAAA". 128 bytes
  // are 42 groups of three and two bytes over, so the text has 43 * 4 = 172 characters, the last a
  // single "=".
  EXPECT_EQ(out.str(), "seconds 30\nhiscore AFBDkA" + std::string(165, 'A') + "=\n1 y\n");
  EXPECT_EQ(read(out.str()), script);
  EXPECT_EQ(read("# travels\nhiscore\tAAEC/w==\n").hiscore, (std::vector<std::uint8_t>{0, 1, 2, 255}));
  EXPECT_EQ(read("seconds 5\n").hiscore, std::vector<std::uint8_t>{});

  // The most bytes a script carries, on the longest line it may have.
  const std::vector<std::uint8_t> largest(largestHiscoreInScript, 0xFB);
  std::ostringstream most;
  writeKeyScript(most, {std::nullopt, {}, largest});
  const std::string digits = toBase64(largest);
  // Fills the line with blanks up to its bound. The 7 is the length of "hiscore"; the 4,096 bytes
  // take 1,366 groups or 5,464 digits, which leaves 529 blanks of the 6,000.
  const std::string padded = "hiscore" + std::string(longestHiscoreLine - 7 - digits.size(), ' ') + digits;
  EXPECT_EQ(most.str(), "hiscore " + digits + "\n");
  ASSERT_EQ(padded.size(), longestHiscoreLine);
  EXPECT_EQ(read(padded + "\n3 x").hiscore, largest);
  // Trailing blanks count towards the length, so one more is enough for a refusal.
  EXPECT_EQ(errorOf(padded + " \n3 x"), "demo.keys:1: a hiscore line longer than 6,000 bytes");
  std::ostringstream tooMany;
  // The writer refuses what the reader would not take back.
  EXPECT_THROW(writeKeyScript(tooMany, {std::nullopt, {}, std::vector<std::uint8_t>(largestHiscoreInScript + 1)}),
               std::invalid_argument);
}

// Decoding is strict so that equal bytes always have equal text. "Zh==" would give the same byte
// as "Zg==" but has a leftover bit set, so it is refused, as are missing padding, text after the
// padding, line breaks and the URL alphabet's "-" and "_".
TEST(KeyScript, Base64HasOneSpellingForEveryRunOfBytes) {
  const std::pair<std::vector<std::uint8_t>, std::string> pairs[] = {
      {{}, ""}, {{'f'}, "Zg=="}, {{'f', 'o'}, "Zm8="}, {{'f', 'o', 'o'}, "Zm9v"}, {{0xFB, 0xFF, 0xBF}, "+/+/"}};
  for (const auto& [bytes, text] : pairs) {
    EXPECT_EQ(toBase64(bytes), text);
    EXPECT_EQ(fromBase64(text), bytes) << text;
  }
  for (const char* text : {"Zg=", "Zg", "Zh==", "Zm9=", "Z===", "====", "Zg==Zg==", "Z=g=", "Zm9v\n", "Zm-v", "Zm_v"}) {
    EXPECT_EQ(fromBase64(text), std::nullopt) << text;
  }
}

TEST(KeyScript, MistakesAreReportedWithFileAndLine) {
  // Blank and comment lines count in the line number. Key names are case-sensitive. The poll
  // number called too large is one above the largest 64-bit value. 1,366 groups without padding
  // decode to 4,098 bytes, two over the limit. A long word is quoted by its first 32 characters
  // and "...", which keeps messages short.
  const std::pair<std::string, std::string> cases[] = {
      {"seconds 60", "demo.keys:1: seconds must be 00-59, not '60'"},
      {"seconds 005", "demo.keys:1: seconds must be 00-59, not '005'"},
      {"seconds -1", "demo.keys:1: seconds must be 00-59, not '-1'"},
      {"seconds", "demo.keys:1: expected 'seconds SS'"},
      {"seconds 1 2", "demo.keys:1: expected 'seconds SS'"},
      {"# c\n1 a\nseconds 5", "demo.keys:3: 'seconds' must come before the first key"},
      {"seconds 1\nseconds 2", "demo.keys:2: a second 'seconds' line"},
      {"0 a", "demo.keys:1: poll numbers start at 1"},
      {"5 a\n\n4 b", "demo.keys:3: poll number 4 is smaller than the one before (5)"},
      {"9223372036854775808 a", "demo.keys:1: poll number '9223372036854775808' is too large"},
      {"1 Foo", "demo.keys:1: unknown key 'Foo'"},
      {"1 space", "demo.keys:1: unknown key 'space'"},
      {"1 Ext:0", "demo.keys:1: unknown key 'Ext:0'"},
      {"1 Ext:256", "demo.keys:1: unknown key 'Ext:256'"},
      {"1 Ext:", "demo.keys:1: unknown key 'Ext:'"},
      {"1 \x01", "demo.keys:1: unknown key '\\x01'"},
      {"1 \xC3\xA9", "demo.keys:1: unknown key '\\xC3\\xA9'"},
      {"1", "demo.keys:1: expected a poll number and one key"},
      {"1 a b", "demo.keys:1: expected a poll number and one key"},
      {"-1 a", "demo.keys:1: expected 'POLL KEY' or 'seconds SS', not '-1'"},
      {"Seconds 30", "demo.keys:1: expected 'POLL KEY' or 'seconds SS', not 'Seconds'"},
      {"hiscore", "demo.keys:1: expected 'hiscore BASE64'"},
      {"hiscore AA== AA==", "demo.keys:1: expected 'hiscore BASE64'"},
      {"hiscore AA=", "demo.keys:1: the high-score bytes are not BASE64: 'AA='"},
      {"hiscore AA==\nhiscore AA==", "demo.keys:2: a second 'hiscore' line"},
      {"hiscore AA==\nseconds 5", "demo.keys:2: 'seconds' must come before 'hiscore'"},
      {"1 a\nhiscore AA==", "demo.keys:2: 'hiscore' must come before the first key"},
      {"hiscore " + std::string(4 * 1366, 'A'), "demo.keys:1: more than 4,096 high-score bytes"},
      {"x" + std::string(100, 'y'),
       "demo.keys:1: expected 'POLL KEY' or 'seconds SS', not 'x" + std::string(31, 'y') + "...'"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(errorOf(text), message) << text;
}

TEST(KeyScript, ALineOverItsBoundIsRefusedAtOnce) {
  const std::string longest = "1 y" + std::string(longestKeyScriptLine - 3, ' ');
  // A line of exactly 1,000 bytes passes, its newline not counted; the next check adds one blank
  // and is refused.
  EXPECT_EQ(read(longest + "\n2 z\n").keys, (KeyList{{1, "y"}, {2, "z"}}));
  EXPECT_EQ(errorOf("1 y\n" + longest + " \n2 z\n"), "demo.keys:2: a line longer than 1,000 bytes");
  EXPECT_EQ(errorOf("# " + std::string(5'000'000, 'x')), "demo.keys:1: a line longer than 1,000 bytes");
  EXPECT_EQ(errorOf(std::string(100'000, '\0')), "demo.keys:1: a line longer than 1,000 bytes");
  // The longer bound belongs to lines that begin with "hiscore"; the word further along does not
  // earn it.
  EXPECT_EQ(errorOf("1 hiscore " + std::string(2'000, 'A')), "demo.keys:1: a line longer than 1,000 bytes");
}

// Text without end: a comment line of 1,000 bytes, again and again.
class EndlessComments final : public std::streambuf {
 public:
  // One "#", 998 dashes and the newline make the 1,000 bytes.
  EndlessComments() : line_("#" + std::string(998, '-') + "\n") {
    setg(line_.data(), line_.data(), line_.data() + line_.size());
  }

 protected:
  // Called when the reader has used up the buffer. It rewinds to the start of the same line and
  // never reports the end, so only the reader's own bound can stop the reading. The buffer is
  // line_ itself, which must not change size while the stream is in use.
  int_type underflow() override {
    setg(line_.data(), line_.data(), line_.data() + line_.size());
    return traits_type::to_int_type(line_[0]);
  }

 private:
  std::string line_;
};

TEST(KeyScript, AnEndlessScriptIsReadToItsBoundAndRefused) {
  // Declared before the stream, which keeps a pointer to it and so must be destroyed first.
  EndlessComments endless;
  std::istream in(&endless);
  try {
    readKeyScript(in, "endless");
    ADD_FAILURE() << "an endless script was read";
  } catch (const KeyScriptError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("endless:", 0), 0u) << error.what();
    // The bound is on the whole text, not on one line: at 1,000 bytes each, about 67,000 valid
    // comment lines go by before it is reached.
    EXPECT_NE(std::string(error.what()).find("past 64 MiB"), std::string::npos) << error.what();
  }
}

TEST(KeyList, HoldsEveryKeyAtAnyPollInAFewBytes) {
  KeyList keys;
  std::vector<KeyEvent> events;
  std::int64_t poll = 1;
  for (int code = 1; code < 256; ++code) {
    // Printable codes from 33 to 126 stand for themselves; the others, space included, are taken
    // as extended keys, so both kinds are stored.
    const std::string key = code < 127 && code != ' ' && code > 32 ? std::string(1, static_cast<char>(code))
                                                                   : extendedKey(static_cast<std::uint8_t>(code));
    // The gaps grow from 37 to 9,435 polls, so the list must cope with distances of different
    // sizes. Each key is added twice at the same poll, a distance of zero, and the last event
    // jumps to the largest poll there is.
    poll += code * 37;
    events.push_back({poll, key});
    events.push_back({poll, key});
  }
  events.push_back({INT64_MAX, "z"});
  for (const KeyEvent& event : events) keys.push_back(event);
  EXPECT_EQ(keys.size(), events.size());
  EXPECT_EQ(keys.lastPoll(), INT64_MAX);
  EXPECT_EQ(std::vector<KeyEvent>(keys.begin(), keys.end()), events);
  // Polls may repeat but not go back, and a string that is not one key is refused; both throw
  // instead of storing the event.
  EXPECT_THROW(keys.push_back({INT64_MAX - 1, "y"}), std::invalid_argument);
  EXPECT_THROW(keys.push_back({INT64_MAX, "yy"}), std::invalid_argument);

  // A recording's keys, a few polls apart: two or three bytes each.
  KeyList played;
  // A million keys, three polls apart. The odd step makes p alternate between odd and even, so
  // spaces and Del take turns.
  for (std::int64_t p = 1; p < 3'000'000; p += 3) played.push_back({p, p % 2 == 0 ? "\0S"s : " "s});
  EXPECT_LE(played.bytes(), 3 * played.size());
}

TEST(KeyScript, RandomTextIsReadOrRefusedInOneLine) {
  const std::string pieces[] = {"seconds", " ",    "\t",    "\n", "\r",  "#", "1",    "9",    "0",
                                "-",       "Ext:", "Space", "a",  "Del", "F", "\x01", "\xFF", std::string(1, '\0')};
  // A fixed seed gives the same 20,000 texts on every run, so a failure can be repeated.
  std::mt19937 random(99);
  for (int run = 0; run < 20000; ++run) {
    std::string text;
    for (unsigned n = random() % 16; n > 0; --n) text += pieces[random() % std::size(pieces)];
    try {
      const KeyScript script = read(text);
      // Starting at 1 also checks that no poll number below 1 is accepted.
      std::int64_t before = 1;
      for (const KeyEvent& event : script.keys) {
        ASSERT_GE(event.poll, before);
        before = event.poll;
        ASSERT_FALSE(nameOfKey(event.key).empty());
      }
    } catch (const KeyScriptError& error) {
      const std::string message = error.what();
      ASSERT_EQ(message.rfind("demo.keys:", 0), 0u) << message;
      // The text may hold carriage returns, control bytes and zero bytes; none of them may break
      // the message into lines.
      ASSERT_EQ(message.find_first_of("\n\r"), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace varlok
