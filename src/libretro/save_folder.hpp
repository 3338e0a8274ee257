#pragma once
// What the core keeps in the front end's save folder: the high-score file,
// HISCORE, the same bytes the program keeps in its own folder, and the key
// scripts of recorded runs, varlok-0001.keys and on. Each file is written
// whole under a temporary name and renamed into place, so a failed write
// leaves the file before it. Failures are one line naming the file and the
// reason.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/key_script.hpp"

namespace varlok {

class SaveFolder {
 public:
  explicit SaveFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // The high-score file's bytes, none when there is no file yet; or why it
  // cannot be used (it cannot be read, or it is larger than a key script's
  // hiscore line can carry).
  std::variant<std::vector<std::uint8_t>, std::string> readHiscore() const;
  // Stores what the game wrote, unless the file holds a higher score by then
  // (a state loaded took the game back to before it was written, or another
  // copy of the game wrote it): that one stays, as the game itself keeps it.
  // Returns the failure, if any.
  std::optional<std::string> storeHiscore(const std::vector<std::uint8_t>& bytes) const;

  // The name for a new recording: the lowest number not taken; nothing
  // when all are.
  std::optional<std::filesystem::path> newRecording() const;
  // Writes a run's key script, over what an earlier write of the same run
  // left. Returns the failure, if any.
  static std::optional<std::string> writeRecording(const KeyScript& script, const std::filesystem::path& file);

  std::filesystem::path hiscorePath() const;

 private:
  std::filesystem::path folder_;
};

}  // namespace varlok
