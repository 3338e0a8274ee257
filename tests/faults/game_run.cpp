#include "game_run.hpp"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "game/program.hpp"
#include "game/trace.hpp"
#include "platform/failure.hpp"

namespace varlok::faults {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "varlok-faults-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // Folders a test made read-only must be opened again to be removed.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    if (entry.is_directory())
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

KeyScript idleGame() { return {45, {{1, "y"}, {1, " "}}}; }

std::unique_ptr<GameRun> runGame(const std::filesystem::path& hiscore, const KeyScript& keys, std::int64_t maxPolls,
                                 const FileWriteSeam* seam) {
  auto run = std::make_unique<GameRun>();
  Machine& machine = *run->machine;
  if (keys.seconds) machine.setSeconds(*keys.seconds);
  machine.placeFile("HISCORE", hiscore.string());
  if (seam != nullptr) machine.setFileWriteSeam(*seam);
  machine.keyboard().replay(keys);
  machine.keyboard().setMaxPolls(maxPolls);
  Untraced untraced;
  try {
    runProgram(machine, *run->state, untraced);
  } catch (const ProgramEnd& end) {
    run->why = end.why;
  } catch (const MachineFailure& failure) {
    run->why = "error";
    run->message = failure.what();
  }
  return run;
}

}  // namespace varlok::faults
