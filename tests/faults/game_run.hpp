#pragma once
// Runs the whole program in this process, headless, against a given
// high-score file, and says how it ended.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "run/run.hpp"

namespace varlok::faults {

class GameRun {
 public:
  explicit GameRun(RunDescription description) : run_(std::move(description)) { run_.play(host_); }

  std::string why() const { return std::string(nameOf(run_.end().why)); }  // "maxPolls", "farewell", ... or "error"
  const std::string& message() const { return run_.end().message; }        // the machine's message after an error
  GameState& state() { return run_.state(); }
  Machine& machine() { return run_.machine(); }

 private:
  NullHost host_;
  Run run_;
};

// Seconds 45, colour and start at once, then no key: the cannon stands still
// and the first game is over, with 0 points, at poll 521.
inline constexpr std::int64_t idleGameOverPoll = 521;
KeyScript idleGame();

// The program with HISCORE at `hiscore`, until the run ends or after
// `maxPolls` polls. A seam, when given, stands in for the file's writes.
std::unique_ptr<GameRun> runGame(const std::filesystem::path& hiscore, const KeyScript& keys, std::int64_t maxPolls,
                                 const FileWriteSeam* seam = nullptr);

}  // namespace varlok::faults
