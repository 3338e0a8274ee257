#include "platform/key_script.hpp"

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
    if (value > (ceiling - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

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
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
      text += escaped;
    }
  }
  if (word.size() > shown) text += "...";
  return text + "'";
}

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
    } else if (allDigits(fields[0])) {
      keyLine(fields);
    } else {
      fail("expected 'POLL KEY' or 'seconds SS', not " + quoted(fields[0]));
    }
  }

  // The line being read has passed its bound.
  [[noreturn]] void tooLong() {
    ++lineNumber_;
    fail("a line longer than 1,000 bytes");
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
    const auto value = fields[1].size() <= 2 ? decimal(fields[1], 59) : std::nullopt;
    if (!value) fail("seconds must be 00-59, not " + quoted(fields[1]));
    script.seconds = static_cast<int>(*value);
  }

  void keyLine(const std::vector<std::string_view>& fields) {
    if (fields.size() != 2) fail("expected a poll number and one key");
    const auto poll = decimal(fields[0], INT64_MAX);
    if (!poll) fail("poll number " + quoted(fields[0]) + " is too large");
    if (*poll < 1) fail("poll numbers start at 1");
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
  while (in) {
    in.read(chunk.data(), chunk.size());
    const auto got = static_cast<std::size_t>(in.gcount());
    read += static_cast<std::int64_t>(got);
    for (std::size_t at = 0; at < got;) {
      const char* end = static_cast<const char*>(std::memchr(chunk.data() + at, '\n', got - at));
      const std::size_t stop = end == nullptr ? got : static_cast<std::size_t>(end - chunk.data());
      line.append(chunk.data() + at, stop - at);
      if (line.size() > longestKeyScriptLine) reader.tooLong();
      if (end == nullptr) break;
      reader.line(line);
      line.clear();
      at = stop + 1;
    }
    if (read > largestKeyScript) reader.fail("the script goes on past 64 MiB, the most a key script may hold");
  }
  if (in.bad()) reader.fail("cannot be read");
  if (!line.empty()) reader.line(line);
  return std::move(reader.script);
}

void writeKeyScript(std::ostream& out, const KeyScript& script) {
  if (script.seconds) {
    char line[16];
    std::snprintf(line, sizeof line, "seconds %02d\n", *script.seconds);
    out << line;
  }
  for (const KeyEvent& event : script.keys) {
    const std::string name = nameOfKey(event.key);
    if (name.empty()) throw std::invalid_argument("a key script cannot name the key " + quoted(event.key));
    out << event.poll << ' ' << name << '\n';
  }
}

}  // namespace varlok
