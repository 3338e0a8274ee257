#include "game/trace.hpp"

#include <cstdio>

namespace varlok {
namespace {

class Line {
 public:
  explicit Line(std::string& text) : text_(text) { text_.clear(); }

  Line& raw(std::string_view s) {
    text_.append(s);
    return *this;
  }
  Line& integer(std::int64_t value) {
    char digits[24];
    const int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
    text_.append(digits, static_cast<std::size_t>(n));
    return *this;
  }
  Line& single(float value) {
    char digits[32];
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

}  // namespace

void Trace::newGameStarts(const GameState&) {
  ++game_;
  phase_ = 0;
}

void Trace::playerPhaseStarts(const Machine& machine, const GameState& s) {
  ++phase_;
  Line line(line_);
  line.raw("{\"t\":\"phase\",\"game\":").integer(game_);
  line.key("phase").integer(phase_);
  line.key("poll").integer(machine.polls());
  line.key("rng").integer(s.random.state);
  line.key("score").single(s.score);
  line.key("nextBonus").single(s.nextBonus);
  line.key("guns").integer(s.guns);
  line.key("highScore").single(s.highScore);
  line.key("cannonX").integer(s.cannonX);
  line.key("cannonDX").integer(s.cannonDX);
  line.key("lastKey").string(s.lastKey);
  line.key("shot").raw("[").single(s.shotActive).raw(",").integer(s.shotX).raw(",").integer(s.shotY).raw("]");
  line.key("batCount").integer(s.batCount);
  line.key("batTurn").integer(s.batTurn);
  line.key("tickCount").single(s.tickCount);
  line.key("waveTimer").integer(s.waveTimer);
  line.key("paletteNo").integer(s.paletteNo);
  line.key("wingPhase").integer(s.wingPhase);
  line.key("bats").raw("[");
  for (int k = 1; k <= s.batCount; ++k) {
    if (k > 1) line.raw(",");
    line.list({s.batX[k], s.batY[k], s.batDX[k], s.batDY[k]});
  }
  line.raw("]").key("bombs").raw("[");
  for (int k = 1; k <= s.batCount; ++k) {
    if (k > 1) line.raw(",");
    line.list({s.bombActive[k], s.bombX[k], s.bombY[k]});
  }
  line.raw("]");
  line.key("bombDY").integer(s.bombDY);
  line.key("bombDrift").integer(s.bombDrift);
  line.key("raider").list({s.raiderActive, s.raiderX, s.raiderY, s.raiderStep});
  line.key("diver").list({s.diverActive, s.diverX, s.diverY, s.diverDY});
  line.raw("}\n");
  write_(line_);
}

void Trace::gameOverBegins(const Machine& machine, const GameState& s) {
  Line line(line_);
  line.raw("{\"t\":\"gameOver\",\"game\":").integer(game_);
  line.key("poll").integer(machine.polls());
  line.key("rng").integer(s.random.state);
  line.key("score").single(s.score);
  line.key("highScore").single(s.highScore);
  line.raw("}\n");
  write_(line_);
}

void Trace::runEnds(const Machine& machine, const GameState& s, std::string_view why, std::string_view message) {
  Line line(line_);
  line.raw("{\"t\":\"end\",\"why\":").string(why);
  line.key("poll").integer(machine.polls());
  line.key("rng").integer(s.random.state);
  line.key("score").single(s.score);
  line.key("highScore").single(s.highScore);
  if (why == "error") line.key("message").string(message);
  line.raw("}\n");
  write_(line_);
}

}  // namespace varlok
