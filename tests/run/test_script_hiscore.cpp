// A key script that carries its starting high-score bytes replays against
// them in memory, and opens no high-score file; a file named for the run
// still wins.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run/run.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

namespace fs = std::filesystem;

// In a folder of its own, whose HISCORE a run would make if it opened it.
class InFolder : public testing::Test {
 protected:
  InFolder() : before_(fs::current_path()) { fs::current_path(folder.path()); }
  ~InFolder() override { fs::current_path(before_); }

  float highScoreAfterTitle(RunDescription description) {
    description.maxPolls = 100;
    varlok::Run run(std::move(description));
    NullHost host;
    EXPECT_EQ(run.play(host), 0);
    return run.state().highScore;
  }

  test::TempDir folder;
  // 50000, as the game writes it.
  const std::vector<std::uint8_t> record = [] {
    std::vector<std::uint8_t> bytes(128, 0);
    bytes[1] = 0x50, bytes[2] = 0x43, bytes[3] = 0x90;
    return bytes;
  }();

 private:
  fs::path before_;
};

TEST_F(InFolder, AScriptsHiscoreBytesAreUsedAndNoFileIsOpened) {
  EXPECT_EQ(highScoreAfterTitle({.script = KeyScript{45, {{1, "y"}, {1, " "}}, record}}), 50000.0f);
  EXPECT_FALSE(fs::exists("HISCORE"));

  test::writeBytes("run.keys", {'h', 'i', 's', 'c', 'o', 'r', 'e', ' ', 'A', 'F', 'B', 'D', 'k', 'A', '=', '=', '\n'});
  EXPECT_EQ(highScoreAfterTitle({.keys = "run.keys"}), 50000.0f);
  EXPECT_FALSE(fs::exists("HISCORE"));
}

TEST_F(InFolder, ANamedFileOrBytesInMemoryWinOverTheScripts) {
  test::writeBytes("named", {});
  EXPECT_EQ(highScoreAfterTitle({.script = KeyScript{45, {}, record}, .hiscore = "named"}), 0.0f);
  EXPECT_EQ(highScoreAfterTitle({.script = KeyScript{45, {}, record}, .hiscoreInMemory = std::vector<std::uint8_t>{}}),
            0.0f);
  EXPECT_FALSE(fs::exists("HISCORE"));
  // Without a hiscore line, the folder's file as before.
  EXPECT_EQ(highScoreAfterTitle({.script = KeyScript{45, {}}}), 0.0f);
  EXPECT_TRUE(fs::exists("HISCORE"));
}

}  // namespace
}  // namespace varlok
