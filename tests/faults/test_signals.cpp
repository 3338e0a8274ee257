// SIGINT, SIGTERM and SIGHUP close a headless run as cleanly as any other end:
// the trace ends with "signal", the recording, the dump and the sound are
// written and renamed into place, and the program then ends by that signal.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "program.hpp"
#include "support/temp_dir.hpp"

namespace varlok::faults {
namespace {

namespace fs = std::filesystem;

bool anyTemporaryFile(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().find(".tmp") != std::string::npos) return true;
  }
  return false;
}

TEST(Signals, EachClosesTheRunCleanly) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    test::TempDir folder;
    // No key and no end: the title waits for its answer until the signal.
    Program program({VARLOK_BINARY, "--headless", "--seconds", "30", "--max-polls", "1000000000000", "--hiscore", "h",
                     "--trace", "t.jsonl", "--record", "r.keys", "--dump-screen", "d.pgm", "--wav", "w.wav"},
                    folder.path());
    // The outputs are made before the run starts; then it plays a moment.
    ASSERT_TRUE([&] {
      for (int i = 0; i < 500 && !anyTemporaryFile(folder.path()); ++i) usleep(10'000);
      return anyTemporaryFile(folder.path());
    }());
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
    EXPECT_FALSE(anyTemporaryFile(folder.path()));
  }
}

}  // namespace
}  // namespace varlok::faults
