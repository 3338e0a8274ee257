#include "server/verify.hpp"

#include <time.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/failure.hpp"
#include "run/run.hpp"

namespace varlok {
namespace {

// A run catches the stop signals while it exists and gives them back when it
// goes, which are the process's: replays on other threads take turns at it.
std::mutex signalCatching;

class CaughtRun {
 public:
  explicit CaughtRun(RunDescription description) {
    const std::lock_guard lock(signalCatching);
    run_ = std::make_unique<Run>(std::move(description));
  }
  ~CaughtRun() {
    const std::lock_guard lock(signalCatching);
    run_.reset();
  }
  CaughtRun(const CaughtRun&) = delete;
  CaughtRun& operator=(const CaughtRun&) = delete;
  Run& operator*() { return *run_; }

 private:
  std::unique_ptr<Run> run_;
};

std::chrono::nanoseconds threadProcessorTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The ends of a replay besides the run's own.
constexpr const char* shownEnd = "shown";
constexpr const char* processorTimeEnd = "processorTime";
constexpr const char* keysOutEnd = "keysOut";

// Watches the games go by and shows the run nothing: stops it at the claimed
// game over, or once no game over can come, or when its processor time is
// spent.
class Referee final : public RunWatcher, public Host {
 public:
  Referee(std::int64_t claimedScore, std::int64_t lastKeyPoll, std::chrono::milliseconds processorTime)
      : claimed_(claimedScore), lastKeyPoll_(lastKeyPoll), deadline_(threadProcessorTime() + processorTime) {}

  void newGameStarts(const GameState&) override {
    ++games_;
    inGame_ = true;
    phases_ = 0;
  }
  void playerPhaseStarts(const Machine& machine, const GameState&) override {
    if (phases_++ == 0) gameStart_ = machine.now();
  }
  void gameOverBegins(const Machine& machine, const GameState& state) override {
    inGame_ = false;
    // The score is a single: whole, and exactly the number claimed.
    const double score = state.score;
    if (score == std::floor(score) && score < 0x1p62 && static_cast<std::int64_t>(score) == claimed_) {
      verdict.shown = true;
      verdict.game = games_;
      verdict.polls = machine.polls();
      verdict.seconds = static_cast<double>(machine.now() - gameStart_) / timerHz;
      throw ProgramEnd{shownEnd};
    }
    if (scores_.size() < 6) scores_.push_back(static_cast<std::int64_t>(state.score));
  }

  void frame(const Screen&, GameTime, std::span<const ToneSegment>, Keyboard& keyboard) override {
    // The clock of a thread is a system call: read a second of game time
    // apart.
    if (++frames_ % framesPerSecond == 0 && threadProcessorTime() > deadline_) throw ProgramEnd{processorTimeEnd};
    // Every key typed and taken, and no game under way: only a key starts
    // the next one. The margin covers the way from the key that started a
    // game to its start.
    const bool waitsForKeys = !inGame_ && keyboard.polls() >= lastKeyPoll_ && keyboard.waiting() == 0;
    idleFrames_ = waitsForKeys ? idleFrames_ + 1 : 0;
    if (idleFrames_ > 10 * framesPerSecond) throw ProgramEnd{keysOutEnd};
  }
  void finish(const Screen&, GameTime, std::span<const ToneSegment>, bool) override {}

  // The scores of the games that ended, for the reason of a refusal.
  std::string scoresSeen() const {
    if (scores_.empty()) return {};
    std::string text = " (its games ended at ";
    for (std::size_t i = 0; i < scores_.size(); ++i) {
      if (i == 5) return text + "...)";
      text += (i == 0 ? "" : ", ") + std::to_string(scores_[i]);
    }
    return text + " points)";
  }

  Verdict verdict;

 private:
  std::int64_t claimed_;
  std::int64_t lastKeyPoll_;
  std::chrono::nanoseconds deadline_;
  int games_ = 0;
  bool inGame_ = false;
  std::int64_t phases_ = 0;
  GameTime gameStart_ = 0;
  std::int64_t frames_ = 0;
  std::int64_t idleFrames_ = 0;
  std::vector<std::int64_t> scores_;
};

}  // namespace

Verdict verifyClaim(const KeyScript& script, const std::vector<std::uint8_t>& hiscore, std::int64_t claimedScore,
                    const ReplayLimits& limits) {
  if (!script.seconds) return {.reason = "the key script has no 'seconds' line"};
  Referee referee(claimedScore, script.keys.lastPoll(), limits.processorTime);
  CaughtRun run({.script = script,
                 .hiscoreInMemory = hiscore,
                 .maxPolls = limits.polls,
                 .showsProgress = false,
                 .watcher = &referee});
  (*run).play(referee);
  if (referee.verdict.shown) return referee.verdict;

  const std::string claim = " before a game over at " + std::to_string(claimedScore) + " points";
  const RunEnd& end = (*run).end();
  std::string reason;
  if (end.why == "maxPolls") {
    reason = "the replay reached its limit of " + std::to_string(limits.polls) + " polls" + claim;
  } else if (end.why == processorTimeEnd) {
    reason = "the replay used its " + std::to_string(limits.processorTime.count()) + " ms of processor time" + claim;
  } else if (end.why == keysOutEnd) {
    reason = "the key script's keys ran out" + claim;
  } else if (end.why == "error") {
    reason = "the replay failed with \"" + end.message + "\"" + claim;
  } else {
    reason = "the key script left the program" + claim;
  }
  return {.reason = reason + referee.scoresSeen()};
}

}  // namespace varlok
