// A high-score file another program keeps locked at game over: the run waits
// as long as the lock is held, taking no game time and no polls, says once
// why, and writes when the lock is let go; a signal ends the wait and the
// run as at any other moment. The run's outcome depends on its seconds, its
// file and its keys, never on how long it waited.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "program.hpp"
#include "support/temp_dir.hpp"

namespace varlok::faults {
namespace {

namespace fs = std::filesystem;

// The idle game beats the empty file's 0 with its own 0: its game over
// writes the file.
const std::string idleScript = "seconds 45\n1 y\n1 Space\n";

bool soon(const std::function<bool()>& done) {
  for (int i = 0; i < 500 && !done(); ++i) usleep(10'000);
  return done();
}

class LockedHiscore : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(folder_.file("idle.keys")) << idleScript;
    test::writeBytes(folder_.file("HISCORE"), {});
    lock_ = open(folder_.file("HISCORE").c_str(), O_RDWR);
    ASSERT_GE(lock_, 0);
    ASSERT_EQ(flock(lock_, LOCK_EX), 0);
  }
  void TearDown() override { close(lock_); }

  std::vector<std::string> run(const std::string& name) const {
    return {VARLOK_BINARY, "--headless", "--keys",  "idle.keys", "--max-polls",
            "2000",        "--hiscore",  "HISCORE", "--trace",   name};
  }
  std::string stderrText() const {
    const fs::path file = folder_.path() / "stderr.txt";
    return fs::exists(file) ? test::textOf(file) : std::string();
  }

  test::TempDir folder_;
  int lock_ = -1;
};

TEST_F(LockedHiscore, TheRunWaitsForTheLockAndThenEndsAsWithoutIt) {
  Program waiting(run("waited.jsonl"), folder_.path());
  ASSERT_TRUE(soon([&] { return !stderrText().empty(); }));
  EXPECT_EQ(stderrText(), "varlok: waiting for the high-score file, which another program holds for now\n");
  usleep(300'000);
  EXPECT_EQ(fs::file_size(folder_.file("HISCORE")), 0u) << "written while the lock was held";
  flock(lock_, LOCK_UN);
  EXPECT_EQ(waiting.wait(), 0);
  EXPECT_EQ(stderrText(), "varlok: waiting for the high-score file, which another program holds for now\n");
  EXPECT_EQ(fs::file_size(folder_.file("HISCORE")), 128u);

  // The same run, the file free from the start.
  fs::rename(folder_.file("HISCORE"), folder_.file("first.hiscore"));
  test::writeBytes(folder_.file("HISCORE"), {});
  Program free(run("free.jsonl"), folder_.path());
  EXPECT_EQ(free.wait(), 0);
  EXPECT_EQ(test::textOf(folder_.file("waited.jsonl")), test::textOf(folder_.file("free.jsonl")));
  EXPECT_EQ(test::readBytes(folder_.file("first.hiscore")), test::readBytes(folder_.file("HISCORE")));
}

TEST_F(LockedHiscore, ASignalEndsTheWait) {
  Program waiting(run("t.jsonl"), folder_.path());
  ASSERT_TRUE(soon([&] { return !stderrText().empty(); }));
  waiting.send(SIGTERM);
  EXPECT_EQ(waiting.wait(), 128 + SIGTERM);
  EXPECT_EQ(fs::file_size(folder_.file("HISCORE")), 0u);
  const std::string trace = test::textOf(folder_.file("t.jsonl"));
  EXPECT_NE(trace.find(R"({"t":"end","why":"signal",)"), std::string::npos) << trace;
}

}  // namespace
}  // namespace varlok::faults
