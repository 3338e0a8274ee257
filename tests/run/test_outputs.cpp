// The outputs of a run in place: a trace named *.gz is the same trace
// compressed, and a name that is a link keeps the link and replaces its file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "run/run.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

namespace fs = std::filesystem;

// Seconds 45, colour and start at once, then no key until the run ends.
int play(const std::string& folder, const std::string& trace) {
  Run run({.script = KeyScript{45, {{1, "y"}, {1, " "}}},
           .hiscore = folder + "/HISCORE",
           .maxPolls = 1500,
           .trace = trace});
  NullHost host;
  return run.play(host);
}

TEST(Outputs, ATraceNamedGzIsTheSameTraceCompressed) {
  test::TempDir folder;
  ASSERT_EQ(play(folder.path().string(), folder.file("t.jsonl")), 0);
  ASSERT_EQ(play(folder.path().string(), folder.file("t.jsonl.gz")), 0);
  const std::string plain = test::textOf(folder.file("t.jsonl"));
  ASSERT_GT(plain.size(), 100'000u);
  EXPECT_LT(fs::file_size(folder.file("t.jsonl.gz")) * 5, plain.size());

  std::string unpacked;
  FILE* gunzip = popen(("gzip -dc " + folder.file("t.jsonl.gz")).c_str(), "r");
  ASSERT_NE(gunzip, nullptr);
  char chunk[65536];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, gunzip)) > 0;) unpacked.append(chunk, got);
  EXPECT_EQ(pclose(gunzip), 0);
  EXPECT_EQ(unpacked, plain);
}

// A recording leaves out only the keys the game threw away: it replays to
// the same trace, and a replay of it records it again byte for byte.
TEST(Outputs, ARecordingReplaysAsItsRunAndRecordsItselfAgain) {
  test::TempDir folder;
  const auto replay = [&](const std::string& keys, const std::string& name) {
    fs::remove(folder.file("HISCORE"));
    varlok::Run run({.keys = keys,
                     .hiscore = folder.file("HISCORE"),
                     .maxPolls = 6000,
                     .trace = folder.file(name + ".jsonl"),
                     .record = folder.file(name + ".keys")});
    NullHost host;
    return run.play(host);
  };
  ASSERT_EQ(replay(VARLOK_SOURCE_DIR "/tests/replay/random-777.keys", "first"), 0);
  ASSERT_EQ(replay(folder.file("first.keys"), "second"), 0);
  const std::string recorded = test::textOf(folder.file("first.keys"));
  EXPECT_GT(recorded.size(), 10'000u);
  EXPECT_EQ(test::textOf(folder.file("second.keys")), recorded);
  EXPECT_EQ(test::textOf(folder.file("second.jsonl")), test::textOf(folder.file("first.jsonl")));
}

TEST(Outputs, ALinkStaysAndTheFileItNamesIsReplaced) {
  test::TempDir folder;
  test::writeBytes(folder.file("real.jsonl"), {'o', 'l', 'd'});
  fs::create_symlink("real.jsonl", folder.file("link.jsonl"));
  ASSERT_EQ(play(folder.path().string(), folder.file("link.jsonl")), 0);
  EXPECT_TRUE(fs::is_symlink(folder.file("link.jsonl")));
  EXPECT_EQ(test::textOf(folder.file("real.jsonl")).rfind("{\"t\":\"phase\"", 0), 0u);
}

}  // namespace
}  // namespace varlok
