// Permission faults, through the program itself: it must end with exit status
// 1, one line on standard error and the trace's error end line, and leave the
// file as it was. Root may write anywhere, so as root each run drops to the
// unprivileged user 65534 first.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game_run.hpp"
#include "support/temp_dir.hpp"

namespace varlok::faults {
namespace {

namespace fs = std::filesystem;

constexpr int nobody = 65534;

struct Outcome {
  int status = -1;
  std::string errors;   // standard error
  std::string endLine;  // the trace's last line
};

std::string fileText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string lastLine(const std::string& text) {
  const std::size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return {};
  const std::size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end + 1 - (start == std::string::npos ? 0 : start + 1));
}

// A folder anyone may enter, with a copy of the program and an output folder
// that the unprivileged user may write to.
class PermissionFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::permissions(folder_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    fs::copy_file(VARLOK_BINARY, program());
    fs::create_directory(out());
    fs::permissions(out(), fs::perms::all);
    std::ofstream(keys()) << "seconds 45\n1 y\n1 Space\n";
    fs::create_directory(game());
    if (asRoot() && std::system("setpriv --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "setpriv is missing";
  }

  static bool asRoot() { return geteuid() == 0; }
  fs::path program() const { return folder_.path() / "varlok"; }
  fs::path out() const { return folder_.path() / "out"; }
  fs::path keys() const { return folder_.path() / "idle.keys"; }
  fs::path game() const { return folder_.path() / "game"; }

  void giveToNobody(const fs::path& path) const {
    if (asRoot()) {
      ASSERT_EQ(chown(path.c_str(), nobody, nobody), 0);
    }
  }

  // The idle game until just after its game over, as the unprivileged user.
  Outcome play(const fs::path& hiscore) const {
    const fs::path trace = out() / "trace.jsonl";
    const fs::path errors = out() / "errors.txt";
    std::string command = asRoot() ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    command += program().string() + " --headless --keys " + keys().string() + " --max-polls " +
               std::to_string(idleGameOverPoll + 10) + " --hiscore " + hiscore.string() + " --trace " + trace.string() +
               " 2> " + errors.string();
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, fileText(errors), lastLine(fileText(trace))};
  }

  test::TempDir folder_;
};

// Standard error adds the file and the system's reason; the trace keeps the
// machine's own message.
void expectError(const Outcome& outcome, const std::string& message, const std::string& detail) {
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.errors, "varlok: " + message + " (" + detail + ")\n");
  EXPECT_NE(outcome.endLine.find(R"("t":"end","why":"error")"), std::string::npos) << outcome.endLine;
  EXPECT_TRUE(outcome.endLine.ends_with(R"(,"message":")" + message + "\"}")) << outcome.endLine;
}

const std::vector<std::uint8_t> record50000 = {0x00, 0x50, 0x43, 0x90, ' ', ' ', ' ', ' ', ' ', ' ',
                                               ' ',  ' ',  ' ',  ' ',  ' ', ' ', ' ', ' ', ' ', ' '};

TEST_F(PermissionFaults, AFolderWithoutWriteLeavesNoFileToCreate) {
  fs::permissions(game(),
                  fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
  expectError(play(game() / "HISCORE"), "Too many files", (game() / "HISCORE").string() + ": Permission denied");
  EXPECT_FALSE(fs::exists(game() / "HISCORE"));
}

TEST_F(PermissionFaults, AReadOnlyFileCannotBeOpened) {
  const fs::path hiscore = game() / "HISCORE";
  test::writeBytes(hiscore, record50000);
  fs::permissions(hiscore, fs::perms::owner_read | fs::perms::others_read);
  expectError(play(hiscore), "Too many files", hiscore.string() + ": Permission denied");
  EXPECT_TRUE(test::readBytes(hiscore) == record50000);
}

TEST_F(PermissionFaults, AWritableFileInAReadOnlyFolderIsWrittenInPlace) {
  // Negative, so that the idle game's 0 points beat it.
  const fs::path hiscore = game() / "HISCORE";
  std::vector<std::uint8_t> minusOne = record50000;
  minusOne[2] = 0x80;
  minusOne[3] = 0x81;
  test::writeBytes(hiscore, minusOne);
  giveToNobody(hiscore);
  fs::permissions(game(),
                  fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);

  const Outcome outcome = play(hiscore);
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_EQ(outcome.errors, "");
  const auto after = test::readBytes(hiscore);
  ASSERT_EQ(after.size(), 128u);
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + 4, std::begin({0, 0, 0, 0})));
}

TEST_F(PermissionFaults, AFullDiskIsReportedAsSuch) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  expectError(play("/dev/full"), "Disk full", "/dev/full: No space left on device");
}

}  // namespace
}  // namespace varlok::faults
