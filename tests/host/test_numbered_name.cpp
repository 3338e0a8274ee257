// Names of the files the window saves: the lowest free number, counted for
// each ending on its own, reserved when chosen, so that windows choosing at
// the same moment never get the same.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>

#include "host/files/numbered_name.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

TEST(NumberedName, TheLowestFreeNumberOfItsEndingReservedEmpty) {
  const test::TempDir folder;
  EXPECT_EQ(reserveNumberedName(folder.path(), ".png").path, folder.path() / "varlok-0001.png");
  EXPECT_EQ(std::filesystem::file_size(folder.file("varlok-0001.png")), 0u);
  std::ofstream(folder.file("varlok-0003.png")) << "x";
  std::ofstream(folder.file("varlok-2.png")) << "x";
  EXPECT_EQ(reserveNumberedName(folder.path(), ".png").path, folder.path() / "varlok-0002.png");
  EXPECT_EQ(reserveNumberedName(folder.path(), ".png").path, folder.path() / "varlok-0004.png");
  EXPECT_EQ(reserveNumberedName(folder.path(), ".mp4").path, folder.path() / "varlok-0001.mp4");
  EXPECT_EQ(test::textOf(folder.file("varlok-0003.png")), "x");
}

// Eight programs choosing five names each, all at once in one folder: forty
// names, none chosen twice.
TEST(NumberedName, ProgramsChoosingAtOnceGetNamesOfTheirOwn) {
  const test::TempDir folder;
  int chosen[2];
  ASSERT_EQ(pipe(chosen), 0);
  constexpr int programs = 8;
  constexpr int each = 5;
  for (int program = 0; program < programs; ++program) {
    if (fork() == 0) {
      close(chosen[0]);
      for (int i = 0; i < each; ++i) {
        const std::string name = reserveNumberedName(folder.path(), ".mp4").path.filename().string() + "\n";
        if (write(chosen[1], name.data(), name.size()) != static_cast<ssize_t>(name.size())) _exit(1);
      }
      _exit(0);
    }
  }
  close(chosen[1]);
  std::string names;
  char buffer[256];
  for (ssize_t got; (got = read(chosen[0], buffer, sizeof buffer)) > 0;)
    names.append(buffer, static_cast<std::size_t>(got));
  close(chosen[0]);
  for (int program = 0; program < programs; ++program) {
    int status = 0;
    wait(&status);
    EXPECT_EQ(status, 0);
  }
  std::multiset<std::string> seen;
  for (std::size_t at = 0, end; (end = names.find('\n', at)) != std::string::npos; at = end + 1) {
    seen.insert(names.substr(at, end - at));
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(programs * each));
  EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), seen.size());
  EXPECT_EQ(seen.count("varlok-0040.mp4"), 1u);
}

}  // namespace
}  // namespace varlok
