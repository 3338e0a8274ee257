/*
 * Writes a run as JSON, one object a line: one for each player phase, one for each game over and
 * one for the end of the run; other stops write nothing. Line appends pieces of JSON to a string,
 * and PhaseFields is the sink through which observeFields fills a phase line. The lines are built
 * one after another in the same line_ and handed to write_ when complete.
 */
#include "game/trace.hpp"

#include <cstdio>
#include <initializer_list>

#include "game/observed_fields.hpp"

namespace varlok {
namespace {

class Line {
 public:
  // Empties the string it is given, so a second Line on the same string discards what the first
  // one built.
  explicit Line(std::string& text) : text_(text) { text_.clear(); }

  Line& raw(std::string_view s) {
    text_.append(s);
    return *this;
  }
  Line& integer(std::int64_t value) {
    // The longest 64-bit value, -9223372036854775808, takes 20 characters and the terminator.
    char digits[24];
    const int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
    text_.append(digits, static_cast<std::size_t>(n));
    return *this;
  }
  Line& single(float value) {
    char digits[32];
    // Nine significant digits are enough to read the same float back: 0.1f is written as
    // 0.100000001.
    const int n = std::snprintf(digits, sizeof digits, "%.9g", static_cast<double>(value));
    text_.append(digits, static_cast<std::size_t>(n));
    return *this;
  }
  // Every character outside 32-126, and the quote and backslash, as \u00XX.
  Line& string(std::string_view s) {
    text_.push_back('"');
    for (const char c : s) {
      const auto code = static_cast<unsigned char>(c);
      if (code < 32 || code > 126 || c == '"' || c == '\\') {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
        text_.append(escaped);
      } else {
        text_.push_back(c);
      }
    }
    text_.push_back('"');
    return *this;
  }
  // Begins with a comma, so the object must already hold a field; callers open it with "t" for
  // that reason.
  Line& key(std::string_view name) { return raw(",\"").raw(name).raw("\":"); }
  Line& list(std::initializer_list<std::int64_t> values) {
    text_.push_back('[');
    bool first = true;
    for (const std::int64_t v : values) {
      if (!first) text_.push_back(',');
      integer(v);
      first = false;
    }
    text_.push_back(']');
    return *this;
  }

 private:
  std::string& text_;
};

// The fields of a phase line, in the table's order.
class PhaseFields {
 public:
  explicit PhaseFields(Line& line) : line_(line) {}

  void integer(std::string_view name, std::int64_t value) { line_.key(name).integer(value); }
  void single(std::string_view name, float value) { line_.key(name).single(value); }
  void key(std::string_view name, std::string_view text) { line_.key(name).string(text); }
  void list(std::string_view name, std::initializer_list<std::int64_t> values) { line_.key(name).list(values); }
  // Bat k sits at index k, and index 0 is not written. Two bats with columns x and y give
  // [[x1,y1],[x2,y2]]; a count of 0 gives [].
  void bats(std::string_view name, int count, std::initializer_list<const BatArray*> columns) {
    line_.key(name).raw("[");
    for (int k = 1; k <= count; ++k) {
      if (k > 1) line_.raw(",");
      line_.raw("[");
      bool first = true;
      for (const BatArray* column : columns) {
        if (!first) line_.raw(",");
        line_.integer((*column)[static_cast<std::size_t>(k)]);
        first = false;
      }
      line_.raw("]");
    }
    line_.raw("]");
  }

 private:
  Line& line_;
};

}  // namespace

void Trace::stopped(const Machine& machine, const GameState& s) {
  if (s.place.stop == Stop::playerPhase) {
    Line line(line_);
    line.raw("{\"t\":\"phase\"");
    PhaseFields fields(line);
    observeFields(machine, s, fields);
    line.raw("}\n");
    write_(line_);
  } else if (s.place.stop == Stop::gameOver) {
    Line line(line_);
    line.raw("{\"t\":\"gameOver\",\"game\":").integer(s.place.game);
    line.key("poll").integer(machine.polls());
    line.key("rng").integer(s.random.state);
    line.key("score").single(s.score);
    line.key("highScore").single(s.highScore);
    line.raw("}\n");
    write_(line_);
  }
}

void Trace::runEnds(const Machine& machine, const GameState& s, End why, std::string_view message) {
  Line line(line_);
  line.raw("{\"t\":\"end\",\"why\":").string(nameOf(why));
  line.key("poll").integer(machine.polls());
  line.key("rng").integer(s.random.state);
  line.key("score").single(s.score);
  line.key("highScore").single(s.highScore);
  // Present only after an error, so a reader must not expect it on other end lines.
  if (why == End::error) line.key("message").string(message);
  line.raw("}\n");
  write_(line_);
}

}  // namespace varlok
