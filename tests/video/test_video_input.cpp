// A video the run cannot write: a bad name or size stops the run before it
// starts, with one line and exit status 2; a write that fails on the way
// ends the run with status 1 and leaves no file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "faults/program.hpp"
#include "host/files/video/video_writer.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

namespace fs = std::filesystem;

// What one finished run left to check: the status `wait()` returned and all the text the program
// wrote to standard error.
struct Ended {
  int status = 0;
  std::string errors;
};

// Runs the program to its end with `folder` as its place. The fixed arguments go in front of the
// case's own, and 60 polls keep a run short if a case is wrongly accepted.
Ended varlok(const test::TempDir& folder, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {VARLOK_BINARY, "--headless", "--max-polls", "60"});
  faults::Program program(arguments, folder.path());
  // The wait comes before `stderr.txt` is opened: read while the program still ran, the text could
  // be cut short.
  Ended ended{program.wait(), {}};
  std::ifstream errors(folder.file("stderr.txt"));
  std::ostringstream text;
  text << errors.rdbuf();
  ended.errors = text.str();
  return ended;
}

// The names are sorted because a directory iterator promises no order, and the result is compared
// as a whole list. Folders inside are listed but not entered.
std::vector<std::string> filesIn(const test::TempDir& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// There is no `writesVideo()` skip here, so these refusals are expected of a build without video
// too.
TEST(VideoInput, BadNamesAndSizesStartNothing) {
  // `says` is searched for within the output, so a row may give just the beginning of its line, as
  // the later size rows do.
  const struct {
    std::vector<std::string> arguments;
    std::string says;
  } cases[] = {
      {{"--video", "clip.avi"}, "--video writes a .mkv, .mp4 or .webm file, not \"clip.avi\""},
      {{"--video", "clip"}, "--video writes a .mkv, .mp4 or .webm file"},
      {{"--video", "no-such-folder/clip.mp4"}, "cannot write the video no-such-folder/clip.mp4: No such file"},
      {{"--video", "clip.mp4", "--video-size", "961x720"},
       "--video-size takes WIDTHxHEIGHT, even numbers from 32 to 4096"},
      {{"--video", "clip.mp4", "--video-size", "30x30"}, "--video-size takes WIDTHxHEIGHT"},
      {{"--video", "clip.mp4", "--video-size", "5000x720"}, "--video-size takes WIDTHxHEIGHT"},
      {{"--video", "clip.mp4", "--video-size", "960"}, "--video-size takes WIDTHxHEIGHT"},
      {{"--video", "clip.mp4", "--video-size", "960x-720"}, "--video-size takes WIDTHxHEIGHT"},
      {{"--video", "clip.mkv", "--wav", "clip.mkv"}, "--wav and --video name the same file"},
  };
  for (const auto& c : cases) {
    // A new folder for each case: a file left by one case cannot be blamed on the next.
    test::TempDir folder;
    const Ended ended = varlok(folder, c.arguments);
    EXPECT_EQ(ended.status, 2) << c.arguments[1];
    EXPECT_NE(ended.errors.find("varlok: " + c.says), std::string::npos) << ended.errors;
    EXPECT_EQ(std::count(ended.errors.begin(), ended.errors.end(), '\n'), 1) << ended.errors;
    // The harness's own `stderr.txt` is the one file allowed, so a sound file or a high score file
    // would fail this as well as a video.
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"stderr.txt"}) << c.arguments[1];
  }
}

// Status 2 means refused before the start, status 1 a run that began and then failed. Both
// programs report in the same `stderr.txt`, so the first message is read before the second program
// starts.
TEST(VideoInput, AnMp4IsRefusedOnAPipeAndAFailedWriteLeavesNothing) {
  if (!writesVideo()) GTEST_SKIP() << "this build writes no videos";
  test::TempDir folder;
  // The link gives standard output a name that ends in .mp4, so the name passes the check of
  // endings and the refusal must come from what it leads to.
  fs::create_symlink("/dev/stdout", folder.file("pipe.mp4"));
  faults::Program piped({VARLOK_BINARY, "--headless", "--max-polls", "60", "--video", "pipe.mp4"}, folder.path(),
                        {.outputToPipe = true});
  EXPECT_EQ(piped.wait(), 2);
  std::ifstream pipedErrors(folder.file("stderr.txt"));
  std::string said;
  std::getline(pipedErrors, said);
  EXPECT_EQ(said, "varlok: cannot write the video pipe.mp4 to a pipe or a terminal: name a file instead");

  // A file that can hold no more than its header: the run ends with the
  // failure named, and no half-written file takes the name.
  faults::Program limited(
      {VARLOK_BINARY, "--headless", "--max-polls", "3000", "--hiscore", "HISCORE", "--video", "clip.mkv"},
      folder.path(), {.fileSizeLimit = 100'000});
  EXPECT_EQ(limited.wait(), 1);
  std::ifstream errors(folder.file("stderr.txt"));
  std::string line;
  std::getline(errors, line);
  // "File too large" is the system's own text for the error EFBIG, so the message must carry the
  // cause of the failed write.
  EXPECT_EQ(line, "varlok: cannot write the video clip.mkv: File too large");
  // Asked by name, as the folder rightly still holds `pipe.mp4` and `stderr.txt`.
  EXPECT_FALSE(fs::exists(folder.file("clip.mkv")));
}

}  // namespace
}  // namespace varlok
