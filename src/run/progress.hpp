#pragma once
// How far a long render has come, for whoever waits at a terminal: one line on
// standard error, rewritten in place, with the game time done, the polls done
// (of the run's last) and the speed against real time. It appears only once
// the render has taken a second, and never when standard error is not a
// terminal, so logs and pipes stay clean.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/game_time.hpp"

namespace varlok {

class Progress {
 public:
  using Clock = std::chrono::steady_clock;

  // `maxPolls`: the poll the run ends at, when it has one.
  Progress(std::optional<std::int64_t> maxPolls, Clock::time_point start);

  // Whether a line would be shown at all: standard error is a terminal.
  static bool wanted();

  // At a frame boundary; rewrites the line now and then.
  void shown(GameTime now, std::int64_t polls, Clock::time_point at);
  // The render has ended: the last line stays, and the terminal's next
  // output starts on a line of its own.
  void finish(GameTime now, std::int64_t polls, Clock::time_point at);

  // The line itself, without the carriage return.
  std::string line(GameTime now, std::int64_t polls, Clock::time_point at) const;

 private:
  std::optional<std::int64_t> maxPolls_;
  Clock::time_point start_;
  Clock::time_point nextLine_;
  bool showing_ = false;
};

}  // namespace varlok
