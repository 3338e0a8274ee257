#pragma once
// Runs the whole program in this process, headless, against a high-score file
// in a fresh temporary folder, and says how it ended.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/game_state.hpp"
#include "platform/key_script.hpp"
#include "platform/machine.hpp"

namespace varlok::faults {

// A folder of its own for each test, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::vector<std::uint8_t> readBytes(const std::filesystem::path& file);
void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

struct GameRun {
  std::string why;      // "maxPolls", "farewell", ... or "error"
  std::string message;  // the machine's message after an error
  std::unique_ptr<GameState> state = std::make_unique<GameState>();
  NullHost host;
  std::unique_ptr<Machine> machine = std::make_unique<Machine>(host);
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
