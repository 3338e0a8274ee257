// SIGINT, SIGTERM and SIGHUP close a headless run as cleanly as any other end:
// the trace ends with "signal", the recording, the dump and the sound are
// written and renamed into place, and the program then ends by that signal.
// SIGKILL leaves its temporary files behind, for the next run to remove.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "program.hpp"
#include "support/temp_dir.hpp"

namespace varlok::faults {
namespace {

namespace fs = std::filesystem;

std::set<std::string> temporaryFiles(const fs::path& folder) {
  std::set<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".tmp")) found.insert(name);
  }
  return found;
}

// Waits up to five seconds for what the runs do at their start.
bool soon(const std::function<bool()>& done) {
  for (int i = 0; i < 500 && !done(); ++i) usleep(10'000);
  return done();
}

const std::vector<std::string> endless = {VARLOK_BINARY, "--headless",    "--seconds", "30",
                                          "--max-polls", "1000000000000", "--hiscore", "h"};

std::vector<std::string> with(std::vector<std::string> more) {
  std::vector<std::string> all = endless;
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

TEST(Signals, EachClosesTheRunCleanly) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    test::TempDir folder;
    // No key and no end: the title waits for its answer until the signal.
    Program program(with({"--trace", "t.jsonl", "--record", "r.keys", "--dump-screen", "d.pgm", "--wav", "w.wav"}),
                    folder.path());
    // Then it plays a moment.
    ASSERT_TRUE(soon([&] { return temporaryFiles(folder.path()).size() == 4; }));
    usleep(200'000);
    program.send(signal);
    EXPECT_EQ(program.wait(), 128 + signal);
    EXPECT_EQ(test::textOf(folder.path() / "stderr.txt"), "");

    const std::string trace = test::textOf(folder.path() / "t.jsonl");
    EXPECT_EQ(trace.rfind(R"({"t":"end","why":"signal","poll":)", 0), 0u) << trace;
    EXPECT_EQ(test::textOf(folder.path() / "r.keys"), "seconds 30\n");
    EXPECT_EQ(fs::file_size(folder.path() / "d.pgm"), 64'014u);
    const std::string wav = test::textOf(folder.path() / "w.wav");
    ASSERT_GT(wav.size(), 100'000u) << "the run sounded under a second";
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(static_cast<std::uint8_t>(wav[4]) | static_cast<std::uint8_t>(wav[5]) << 8 |
                  static_cast<std::uint8_t>(wav[6]) << 16 |
                  static_cast<std::uint32_t>(static_cast<std::uint8_t>(wav[7])) << 24,
              wav.size() - 8);
    EXPECT_EQ(temporaryFiles(folder.path()), std::set<std::string>{});
  }
}

// SIGKILL leaves the temporary files behind. The next run to write in their
// folder removes them, but not those of a copy still running there.
TEST(Signals, AKilledRunsTemporaryFilesAreRemovedByTheNext) {
  test::TempDir folder;
  Program killed(with({"--trace", "killed.jsonl", "--record", "killed.keys"}), folder.path());
  ASSERT_TRUE(soon([&] { return temporaryFiles(folder.path()).size() == 2; }));
  killed.send(SIGKILL);
  EXPECT_EQ(killed.wait(), 128 + SIGKILL);
  const std::set<std::string> leftOver = temporaryFiles(folder.path());
  ASSERT_EQ(leftOver.size(), 2u);

  Program running(with({"--trace", "running.jsonl"}), folder.path());
  std::set<std::string> itsOwn;
  ASSERT_TRUE(soon([&] {
    itsOwn = temporaryFiles(folder.path());
    return itsOwn.size() == 1 && !leftOver.contains(*itsOwn.begin());
  })) << "the killed run's files stay";

  Program next({VARLOK_BINARY, "--headless", "--seconds", "30", "--max-polls", "100", "--hiscore", "h2", "--trace",
                "next.jsonl"},
               folder.path());
  EXPECT_EQ(next.wait(), 0);
  EXPECT_TRUE(fs::exists(folder.path() / "next.jsonl"));
  EXPECT_EQ(temporaryFiles(folder.path()), itsOwn) << "the running copy's file is gone";
  running.send(SIGTERM);
  EXPECT_EQ(running.wait(), 128 + SIGTERM);
  EXPECT_EQ(temporaryFiles(folder.path()), std::set<std::string>{});
  EXPECT_EQ(test::textOf(folder.path() / "running.jsonl").rfind(R"({"t":"end","why":"signal",)", 0), 0u);
}

}  // namespace
}  // namespace varlok::faults
