// The file an output replaces may have any name its folder allows. Its
// temporary file is locked while it is written, and one that a killed run
// left behind is removed by the next output made in its folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "host/output_file.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

namespace fs = std::filesystem;

std::set<std::string> names(const fs::path& folder) {
  std::set<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) found.insert(entry.path().filename().string());
  return found;
}

void writeWhole(const std::string& path, const std::string& text) {
  OutputFile file(path, "trace");
  file.write(text);
  ASSERT_TRUE(file.complete()) << *file.failure();
}

std::string refusal(const std::string& path) {
  try {
    OutputFile file(path, "trace");
  } catch (const OutputError& error) {
    return error.what();
  }
  return "not refused";
}

TEST(OutputFile, AnyNameTheFolderAllowsIsTaken) {
  test::TempDir folder;
  const auto longest = static_cast<std::size_t>(pathconf(folder.path().c_str(), _PC_NAME_MAX));
  const std::string name(longest, 'x');
  writeWhole(folder.file(name), "trace\n");
  EXPECT_EQ(names(folder.path()), std::set<std::string>{name});
  EXPECT_EQ(refusal(folder.file(name + "x")),
            "cannot write the trace " + folder.file(name + "x") + ": File name too long");
}

// A temporary file as a killed run leaves it, and one that a running copy
// holds (locked by this test).
TEST(OutputFile, AbandonedTemporaryFilesGoRunningOnesStay) {
  test::TempDir folder;
  const std::string abandoned = ".varlok-0123456789.tmp";
  const std::string running = ".varlok-abcdefghij.tmp";
  const std::set<std::string> others = {"varlok-0123456789.tmp", ".varlok-012345678.tmp", ".varlok-0123456789.tmp~"};
  for (const std::string& name : others) test::writeBytes(folder.file(name), {'x'});
  test::writeBytes(folder.file(abandoned), {'x'});
  test::writeBytes(folder.file(running), {'x'});
  const int held = open(folder.file(running).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);

  OutputFile first(folder.file("a.jsonl"), "trace");
  OutputFile second(folder.file("b.jsonl"), "trace");
  std::set<std::string> expected = others;
  expected.insert(running);
  std::set<std::string> temporaries;
  for (const std::string& name : names(folder.path())) {
    if (!expected.contains(name)) temporaries.insert(name);
  }
  ASSERT_EQ(temporaries.size(), 2u) << "the abandoned file stays, or an output has no temporary file";
  EXPECT_FALSE(temporaries.contains(abandoned));
  for (const std::string& name : temporaries) {
    const int fd = open(folder.file(name).c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), -1) << name << " is not locked";
    EXPECT_EQ(errno, EWOULDBLOCK);
    close(fd);
  }
  EXPECT_TRUE(first.complete());
  EXPECT_TRUE(second.complete());
  close(held);
  expected.insert({"a.jsonl", "b.jsonl"});
  EXPECT_EQ(names(folder.path()), expected);
}

}  // namespace
}  // namespace varlok
