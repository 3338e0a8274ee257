/*
 * Builds the runs the fault tests play; a GameRun plays itself out while being constructed, so
 * runGame returns only after the run has ended.
 */
#include "game_run.hpp"

namespace varlok::faults {

KeyScript idleGame() { return {45, {{1, "y"}, {1, " "}}}; }

std::unique_ptr<GameRun> runGame(const std::filesystem::path& hiscore, const KeyScript& keys, std::int64_t maxPolls,
                                 const FileWriteSeam* seam) {
  return std::make_unique<GameRun>(
      RunDescription{.script = keys, .hiscore = hiscore.string(), .maxPolls = maxPolls, .fileWrites = seam});
}

}  // namespace varlok::faults
