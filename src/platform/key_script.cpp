/*
 * Turns script text into a KeyScript and back. readKeyScript cuts the stream into lines and hands
 * each to a ScriptReader, which counts them, checks them against what it has already stored and
 * throws a KeyScriptError at the first fault. writeKeyScript emits the lines in the order the
 * reader demands: seconds, high-score bytes, keys. The BASE64 pair at the end serves both
 * directions.
 */
#include "platform/key_script.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/keys.hpp"

namespace varlok {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!isDigit(c)) return false;
  }
  return true;
}

// A decimal number of digits only, or nothing when it exceeds `ceiling`.
std::optional<std::int64_t> decimal(std::string_view digits, std::int64_t ceiling) {
  if (!allDigits(digits)) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : digits) {
    const int digit = c - '0';
    // Tested before the multiplication, so value cannot overflow even with a ceiling of INT64_MAX.
    // With ceiling 59, "60" stops at its 0 because 6 > 59 / 10, while "59" passes because 5 is not
    // above 50 / 10.
    if (value > (ceiling - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// The words are views into `line` and are valid only as long as its characters are. None of them
// is empty, so callers may look at a word's first character.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> result;
  std::size_t at = 0;
  while (true) {
    while (at < line.size() && isBlank(line[at])) ++at;
    if (at == line.size()) return result;
    const std::size_t start = at;
    while (at < line.size() && !isBlank(line[at])) ++at;
    result.push_back(line.substr(start, at - start));
  }
}

// A word of the file as an error message may show it: on one line, short.
std::string quoted(std::string_view word) {
  constexpr std::size_t shown = 32;
  std::string text = "'";
  for (const char c : word.substr(0, shown)) {
    if (c >= ' ' && c <= '~') {
      text += c;
    } else {
      char escaped[8];
      // Without the cast a byte above 0x7F could be negative and print as eight hex digits, too
      // many for the buffer.
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
      text += escaped;
    }
  }
  if (word.size() > shown) text += "...";
  return text + "'";
}

constexpr std::string_view base64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Whether a line is a hiscore line, which has a bound of its own; a line of
// more than a thousand bytes shows it by its first word.
bool isHiscoreLine(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && isBlank(line[at])) ++at;
  constexpr std::string_view word = "hiscore";
  return line.substr(at, word.size()) == word && at + word.size() < line.size() && isBlank(line[at + word.size()]);
}

// Holds the script as read so far and the number of the current line. It keeps a reference to the
// file name, which must outlive the reader.
class ScriptReader {
 public:
  explicit ScriptReader(const std::string& fileName) : fileName_(fileName) {}

  void line(std::string_view text) {
    ++lineNumber_;
    // Editors on some systems start a UTF-8 file with a byte-order mark.
    if (lineNumber_ == 1 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    while (!text.empty() &&
           (isBlank(text.back()) || text.back() == '\r' || text.back() == '\v' || text.back() == '\f')) {
      text.remove_suffix(1);
    }
    const std::vector<std::string_view> fields = words(text);
    if (fields.empty() || fields[0][0] == '#') return;
    if (fields[0] == "seconds") {
      secondsLine(fields);
    } else if (fields[0] == "hiscore") {
      hiscoreLine(fields);
    } else if (allDigits(fields[0])) {
      keyLine(fields);
    } else {
      fail("expected 'POLL KEY' or 'seconds SS', not " + quoted(fields[0]));
    }
  }

  // The line being read has passed its bound.
  [[noreturn]] void tooLong(std::string_view line) {
    // A line that is too long never reaches line(), so it is counted here for the message to name
    // the right one.
    ++lineNumber_;
    fail(isHiscoreLine(line) ? "a hiscore line longer than 6,000 bytes" : "a line longer than 1,000 bytes");
  }

  [[noreturn]] void fail(const std::string& message) const {
    throw KeyScriptError(fileName_ + ":" + std::to_string(lineNumber_) + ": " + message);
  }

  KeyScript script;

 private:
  void secondsLine(const std::vector<std::string_view>& fields) {
    if (fields.size() != 2) fail("expected 'seconds SS'");
    if (script.seconds) fail("a second 'seconds' line");
    if (!script.keys.empty()) fail("'seconds' must come before the first key");
    if (!script.hiscore.empty()) fail("'seconds' must come before 'hiscore'");
    // The length test refuses spellings such as "007", whose value alone would pass; a single
    // digit is accepted.
    const auto value = fields[1].size() <= 2 ? decimal(fields[1], 59) : std::nullopt;
    if (!value) fail("seconds must be 00-59, not " + quoted(fields[1]));
    script.seconds = static_cast<int>(*value);
  }

  void hiscoreLine(const std::vector<std::string_view>& fields) {
    if (fields.size() != 2) fail("expected 'hiscore BASE64'");
    // Empty bytes can stand for "no hiscore line yet" because a word has at least one character,
    // and BASE64 that decodes from it yields at least one byte.
    if (!script.hiscore.empty()) fail("a second 'hiscore' line");
    if (!script.keys.empty()) fail("'hiscore' must come before the first key");
    auto bytes = fromBase64(fields[1]);
    if (!bytes) fail("the high-score bytes are not BASE64: " + quoted(fields[1]));
    // The line bound alone is not enough: after "hiscore " 5,992 digits still fit, which decode to
    // 4,494 bytes.
    if (bytes->size() > largestHiscoreInScript) fail("more than 4,096 high-score bytes");
    script.hiscore = std::move(*bytes);
  }

  void keyLine(const std::vector<std::string_view>& fields) {
    if (fields.size() != 2) fail("expected a poll number and one key");
    const auto poll = decimal(fields[0], INT64_MAX);
    if (!poll) fail("poll number " + quoted(fields[0]) + " is too large");
    if (*poll < 1) fail("poll numbers start at 1");
    // Equal polls pass, so several keys may arrive before the same poll. push_back would refuse a
    // smaller one too, but its exception names neither file nor line.
    if (*poll < script.keys.lastPoll()) {
      fail("poll number " + std::to_string(*poll) + " is smaller than the one before (" +
           std::to_string(script.keys.lastPoll()) + ")");
    }
    auto key = keyFromName(fields[1]);
    if (!key) fail("unknown key " + quoted(fields[1]));
    script.keys.push_back({*poll, std::move(*key)});
  }

  const std::string& fileName_;
  std::int64_t lineNumber_ = 0;
};

}  // namespace

KeyScript readKeyScript(std::istream& in, const std::string& fileName) {
  ScriptReader reader(fileName);
  std::array<char, 64 * 1024> chunk;
  std::string line;
  std::int64_t read = 0;
  // The last read usually comes up short and sets the stream's fail state, yet its bytes are still
  // handled below before the loop ends.
  while (in) {
    in.read(chunk.data(), chunk.size());
    const auto got = static_cast<std::size_t>(in.gcount());
    read += static_cast<std::int64_t>(got);
    for (std::size_t at = 0; at < got;) {
      const char* end = static_cast<const char*>(std::memchr(chunk.data() + at, '\n', got - at));
      const std::size_t stop = end == nullptr ? got : static_cast<std::size_t>(end - chunk.data());
      line.append(chunk.data() + at, stop - at);
      // Checked on every piece, before the line's end is seen, so an endless line holds at most
      // its bound plus one chunk in memory. The first word is looked at only once the line has
      // passed the shorter bound.
      if (line.size() > longestKeyScriptLine && (line.size() > longestHiscoreLine || !isHiscoreLine(line))) {
        reader.tooLong(line);
      }
      // The unfinished line stays in `line`, and the next chunk is appended to it.
      if (end == nullptr) break;
      reader.line(line);
      line.clear();
      at = stop + 1;
    }
    if (read > largestKeyScript) reader.fail("the script goes on past 64 MiB, the most a key script may hold");
  }
  if (in.bad()) reader.fail("cannot be read");
  // A last line without a newline is still waiting here.
  if (!line.empty()) reader.line(line);
  return std::move(reader.script);
}

// Throws std::invalid_argument for high-score bytes over the bound or a key without a name; what
// was written before that stays in `out`.
void writeKeyScript(std::ostream& out, const KeyScript& script) {
  if (script.seconds) {
    char line[16];
    std::snprintf(line, sizeof line, "seconds %02d\n", *script.seconds);
    out << line;
  }
  if (script.hiscore.size() > largestHiscoreInScript) {
    throw std::invalid_argument("a key script carries at most 4,096 high-score bytes");
  }
  if (!script.hiscore.empty()) out << "hiscore " << toBase64(script.hiscore) << '\n';
  for (const KeyEvent& event : script.keys) {
    const std::string name = nameOfKey(event.key);
    if (name.empty()) throw std::invalid_argument("a key script cannot name the key " + quoted(event.key));
    out << event.poll << ' ' << name << '\n';
  }
}

std::string toBase64(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 3; ++i) group = group << 8 | (i < count ? bytes[at + i] : 0u);
    // A group of `count` bytes gives count + 1 digits and "=" for the rest. The single byte 0x4D
    // makes group 0x4D0000, whose digits 19 and 16 give "TQ==".
    for (std::size_t i = 0; i < 4; ++i) text += i <= count ? base64Digits[group >> (18 - 6 * i) & 63] : '=';
  }
  return text;
}

// Empty text gives an empty vector, not nothing.
std::optional<std::vector<std::uint8_t>> fromBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    const bool last = at + 4 == text.size();
    // "=" pads only the last group, at most its last two digits.
    const std::size_t padding = !last ? 0 : text[at + 3] != '=' ? 0 : text[at + 2] != '=' ? 1 : 2;
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      // Padding counts as digit 0 to keep the group at 24 bits. An "=" anywhere else is not among
      // the digits and is refused.
      const std::size_t digit = i < 4 - padding ? base64Digits.find(text[at + i]) : 0;
      if (digit == std::string_view::npos) return std::nullopt;
      group = group << 6 | static_cast<std::uint32_t>(digit);
    }
    // The bits the padding leaves over are zero, so that bytes have one
    // spelling.
    if ((group & ((1u << (8 * padding)) - 1)) != 0) return std::nullopt;
    for (std::size_t i = 0; i < 3 - padding; ++i) bytes.push_back(static_cast<std::uint8_t>(group >> (16 - 8 * i)));
  }
  return bytes;
}

}  // namespace varlok
