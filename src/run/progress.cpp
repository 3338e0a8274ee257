/*
 * Paces and formats the status line of a render. The run calls shown() at each frame and finish()
 * once; both take the real time from the caller and print what line() builds. showing_ links them:
 * a render too short to have drawn a line ends without one.
 */
#include "run/progress.hpp"

#include <unistd.h>

#include <cstdio>

namespace varlok {
namespace {

// A render quicker than this says nothing; a longer one, this often.
constexpr auto quiet = std::chrono::seconds(1);
constexpr auto every = std::chrono::milliseconds(250);

}  // namespace

Progress::Progress(std::optional<std::int64_t> maxPolls, Clock::time_point start)
    : maxPolls_(maxPolls), start_(start), nextLine_(start + quiet) {}

bool Progress::wanted() { return isatty(STDERR_FILENO) == 1; }

std::string Progress::line(GameTime now, std::int64_t polls, Clock::time_point at) const {
  const double gameSeconds = static_cast<double>(now) / static_cast<double>(timerHz);
  const double realSeconds = std::chrono::duration<double>(at - start_).count();
  // 125.5 seconds give 2 minutes and a rest of 5.5, padded to "2:05.5".
  const auto minutes = static_cast<long long>(gameSeconds / 60);
  char text[160];
  std::snprintf(text, sizeof text, "video: %lld:%04.1f of game time, %lld", minutes,
                gameSeconds - static_cast<double>(minutes) * 60, static_cast<long long>(polls));
  std::string out = text;
  if (maxPolls_) out += " of " + std::to_string(*maxPolls_);
  out += " polls";
  // Guards the division when no real time has passed.
  if (realSeconds > 0) {
    std::snprintf(text, sizeof text, ", %.1fx real time", gameSeconds / realSeconds);
    out += text;
  }
  return out;
}

void Progress::shown(GameTime now, std::int64_t polls, Clock::time_point at) {
  if (at < nextLine_) return;
  // Counted from this line, not from the one that was due, so a slow frame is not followed by a
  // burst of lines.
  nextLine_ = at + every;
  // Padded, so that a shorter line covers a longer one before it.
  std::fprintf(stderr, "\r%-78s", line(now, polls, at).c_str());
  std::fflush(stderr);
  showing_ = true;
}

// Ignores the pacing, so the line left standing has the final numbers.
void Progress::finish(GameTime now, std::int64_t polls, Clock::time_point at) {
  if (!showing_) return;
  std::fprintf(stderr, "\r%-78s\n", line(now, polls, at).c_str());
  std::fflush(stderr);
  showing_ = false;
}

}  // namespace varlok
