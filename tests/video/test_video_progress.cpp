// A render that takes a while tells its progress on a terminal, one line
// rewritten in place, and says nothing where standard error is a file.
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "faults/program.hpp"
#include "host/files/video/video_writer.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

// The short game whole, about 40 s of game time: a few seconds to render.
std::vector<std::string> render(const test::TempDir& folder) {
  return {VARLOK_BINARY, "--headless",           "--keys",  VARLOK_SOURCE_DIR "/tests/replay/short-game.keys",
          "--hiscore",   folder.file("HISCORE"), "--video", folder.file("run.mkv")};
}

// Standard error on a terminal: what the program wrote there.
std::string onTerminal(const std::vector<std::string>& arguments, int& status) {
  int terminal = -1;
  int side = -1;
  if (openpty(&terminal, &side, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("no terminal");
  const pid_t child = fork();
  if (child == 0) {
    const int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, 0);
    dup2(nothing, 1);
    dup2(side, 2);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(side);
  std::string said;
  char chunk[4096];
  for (;;) {
    const ssize_t got = read(terminal, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // EIO once the program has gone
    said.append(chunk, static_cast<std::size_t>(got));
  }
  close(terminal);
  int raw = 0;
  waitpid(child, &raw, 0);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return said;
}

TEST(VideoProgress, ALongRenderShowsOneLineOnATerminalAndNothingElsewhere) {
  if (!writesVideo()) GTEST_SKIP() << "this build writes no videos";
  test::TempDir folder;
  int status = -1;
  const std::string said = onTerminal(render(folder), status);
  EXPECT_EQ(status, 0);
  ASSERT_NE(said.find("\rvideo: "), std::string::npos) << said;
  EXPECT_NE(said.find(" of game time, "), std::string::npos) << said;
  EXPECT_NE(said.find("x real time"), std::string::npos) << said;
  // One line: rewritten in place, and ended once.
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
  EXPECT_NE(said.rfind("0:4"), std::string::npos) << "the whole game's time at the end: " << said;

  faults::Program toFile(render(folder), folder.path());
  EXPECT_EQ(toFile.wait(), 0);
  EXPECT_EQ(std::filesystem::file_size(folder.file("stderr.txt")), 0u);
}

}  // namespace
}  // namespace varlok
