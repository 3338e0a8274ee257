// The file an output replaces: found through links, dangling or not; under
// any name its folder allows; with the mode and the owner it had. Its
// temporary file is locked while it is written, and one that a killed run
// left behind is removed by the next output made in its folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "host/files/output_file.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

namespace fs = std::filesystem;

// Drives OutputFile through its whole life in temporary folders and then looks at what is on disk.
// A path is resolved and refused in the constructor; text goes in with write, and complete puts it
// in place, so refusal needs only the constructor while writeWhole runs all three steps. Listing a
// folder with names shows more than reading the output back: a temporary file left over makes the
// set differ.
std::set<std::string> names(const fs::path& folder) {
  std::set<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) found.insert(entry.path().filename().string());
  return found;
}

// ASSERT_TRUE leaves only this helper, so a test goes on after a failed write and its later checks
// fail too. The failure text is read only when complete returned false.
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

TEST(OutputFile, TheFileReplacedKeepsItsModeAndOwner) {
  for (const mode_t mode : {0600, 0640, 0604, 0755}) {
    // Failures name the mode in decimal: 0600 reads 384.
    SCOPED_TRACE(mode);
    test::TempDir folder;
    const std::string path = folder.file("r.keys");
    test::writeBytes(path, {'o', 'l', 'd'});
    // The umask may have cut the mode the file was made with; chmod sets it exactly.
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    // Only root may give a file away; others keep their own.
    const uid_t owner = geteuid() == 0 ? 65534 : geteuid();
    // As root, 65534 differs from the ids a new file would get, so a replacement that forgets the
    // owner shows up.
    const gid_t group = geteuid() == 0 ? 65534 : getegid();
    ASSERT_EQ(chown(path.c_str(), owner, group), 0);
    writeWhole(path, "new\n");
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    // st_mode also holds the file type: 0100640 & 07777 leaves 0640.
    EXPECT_EQ(status.st_mode & 07777, mode);
    EXPECT_EQ(status.st_uid, owner);
    EXPECT_EQ(status.st_gid, group);
    EXPECT_EQ(test::textOf(path), "new\n");
  }
}

TEST(OutputFile, LinksAreFollowedDanglingOrNot) {
  test::TempDir folder;
  fs::create_directory(folder.path() / "sub");
  test::writeBytes(folder.file("sub/live"), {'o', 'l', 'd'});
  fs::create_symlink("sub/live", folder.path() / "live-link");
  // A relative target counts from the link's own folder, so this one means sub/made, also when
  // reached through chain.
  fs::create_symlink("made", folder.path() / "sub/dangling");
  fs::create_symlink("sub/dangling", folder.path() / "chain");
  for (const char* name : {"live-link", "chain"}) writeWhole(folder.file(name), std::string(name) + "\n");
  // Renaming the new file over the link itself would leave a plain file here.
  EXPECT_TRUE(fs::is_symlink(folder.path() / "live-link"));
  EXPECT_TRUE(fs::is_symlink(folder.path() / "chain"));
  EXPECT_TRUE(fs::is_symlink(folder.path() / "sub/dangling"));
  EXPECT_EQ(test::textOf(folder.file("sub/live")), "live-link\n");
  EXPECT_EQ(test::textOf(folder.file("sub/made")), "chain\n");
  EXPECT_EQ(names(folder.path() / "sub"), (std::set<std::string>{"live", "dangling", "made"}));
  EXPECT_EQ(whereWritten(folder.file("chain")), fs::canonical(folder.path()) / "sub/made");

  fs::create_symlink("missing/file", folder.path() / "into-nothing");
  fs::create_symlink("loop-b", folder.path() / "loop-a");
  fs::create_symlink("loop-a", folder.path() / "loop-b");
  // The message names the path as given, not the link's target.
  EXPECT_EQ(refusal(folder.file("into-nothing")),
            "cannot write the trace " + folder.file("into-nothing") + ": No such file or directory");
  EXPECT_EQ(refusal(folder.file("loop-a")),
            "cannot write the trace " + folder.file("loop-a") + ": Too many levels of symbolic links");
  EXPECT_EQ(whereWritten(folder.file("loop-a")), std::nullopt);
  // The temporary folder's clean-up would go round them too.
  fs::remove(folder.path() / "loop-a");
  fs::remove(folder.path() / "loop-b");
}

TEST(OutputFile, AnyNameTheFolderAllowsIsTaken) {
  test::TempDir folder;
  const auto longest = static_cast<std::size_t>(pathconf(folder.path().c_str(), _PC_NAME_MAX));
  // At full length there is no room for a suffix, so a temporary name made by lengthening this one
  // could not be created.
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
  // Near misses that must survive: no leading dot, nine characters instead of ten, something after
  // .tmp.
  const std::set<std::string> others = {"varlok-0123456789.tmp", ".varlok-012345678.tmp", ".varlok-0123456789.tmp~"};
  for (const std::string& name : others) test::writeBytes(folder.file(name), {'x'});
  test::writeBytes(folder.file(abandoned), {'x'});
  test::writeBytes(folder.file(running), {'x'});
  // flock belongs to the open file, not the process, so this lock also keeps out descriptors
  // opened by the outputs below.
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
  // Both outputs are still open, so the second, made while the first was being written, must have
  // spared its file.
  ASSERT_EQ(temporaries.size(), 2u) << "the abandoned file stays, or an output has no temporary file";
  EXPECT_FALSE(temporaries.contains(abandoned));
  for (const std::string& name : temporaries) {
    const int fd = open(folder.file(name).c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), -1) << name << " is not locked";
    // Tells a lock held elsewhere from another failure, such as a bad descriptor.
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
