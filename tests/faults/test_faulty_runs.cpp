// Runs that go wrong at the edges, as a careless or hostile user makes them:
// outputs on full devices, on pipes and on disks that fill (a file-size
// limit), one file named for two roles, key scripts without end, a
// high-score file that cannot be opened; outputs under the longest names,
// with their own modes, through dangling links. Each ends with its exit
// status and one line on standard error, and leaves exactly the files it
// should: the inputs and earlier outputs byte for byte, no temporary file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "program.hpp"
#include "support/temp_dir.hpp"

namespace varlok::faults {
namespace {

namespace fs = std::filesystem;

// Newlines at the end are skipped first: for "a\nbc\n" `end` is 3, the newline before the line is
// at 1, and the two characters from 2 on, "bc", come back. Text that is empty or all newlines
// gives an empty string.
std::string lastLine(const std::string& all) {
  const std::size_t end = all.find_last_not_of('\n');
  if (end == std::string::npos) return {};
  const std::size_t start = all.rfind('\n', end);
  return all.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// Spelled out as single characters because the first byte is zero: a plain string literal would be
// taken to end there, leaving the string empty. Spaces fill it up to 20 bytes.
const std::string record50000 = {'\x00', '\x50', '\x43', '\x90', ' ', ' ', ' ', ' ', ' ', ' ',
                                 ' ',    ' ',    ' ',    ' ',    ' ', ' ', ' ', ' ', ' ', ' '};

// One run of the program and all it may leave. run() compares the whole folder, so a file the
// program makes that is not named in `written` fails the case.
struct Case {
  const char* what;
  std::vector<std::string> arguments;  // after the program's name
  ProgramOptions options;
  // In these cases 2 goes with arguments or key scripts that are refused, with no output made, and
  // 1 with an output or the high-score file failing.
  int status;
  std::string errors;  // standard error, whole
  // What the folder holds before the run, name and bytes; each must be the
  // same after it, unless named in `written`.
  std::vector<std::pair<std::string, std::string>> before;
  // Files the run leaves besides those, each with a check of its bytes.
  std::vector<std::pair<std::string, std::function<void(const std::string&)>>> written;
  // Called once `before` is on disk and before the folder is listed, so links and directories made
  // here count as present from the start.
  std::function<void(const fs::path&)> prepare = nullptr;
  std::function<void(const fs::path&)> after = nullptr;  // more checks of the folder
};

// The trace's last line: the end, after an error, with the message.
std::function<void(const std::string&)> endsInError(const std::string& message) {
  // The message is captured by copy, since the returned check is kept in a Case and called long
  // after this function has returned.
  return [message](const std::string& trace) {
    const std::string end = lastLine(trace);
    EXPECT_EQ(end.rfind(R"({"t":"end","why":"error",)", 0), 0u) << end;
    // The message is put between the quotes as it stands, so it must hold no character that JSON
    // would escape. Other fields may stand between the two parts checked.
    EXPECT_TRUE(end.ends_with(R"(,"message":")" + message + "\"}")) << end;
  };
}

std::function<void(const std::string&)> startsWith(const std::string& start) {
  // A backward search from position 0 can match only at the very start, so the result is 0 or
  // npos. A failure prints no more than the first 200 bytes.
  return [start](const std::string& bytes) { EXPECT_EQ(bytes.rfind(start, 0), 0u) << bytes.substr(0, 200); };
}

// Lists the entries themselves, one level deep: a dangling link counts under its own name, and a
// directory counts as one name whatever it holds.
std::set<std::string> names(const fs::path& folder) {
  std::set<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) found.insert(entry.path().filename().string());
  return found;
}

// Plays one case in a fresh folder: lays out the inputs, runs the program to its end, then
// compares status, standard error, old files, new files and the list of names. A failed ASSERT
// leaves only this function, so the caller's loop goes on to the next case.
void run(const Case& c) {
  SCOPED_TRACE(c.what);
  test::TempDir folder;
  const std::string keys = test::textOf(fs::path(VARLOK_SOURCE_DIR) / "tests/replay/short-game.keys");
  // Each case works on its own copy of the script, so a run that wrote over its input would be
  // caught below and could not spoil the copy in the source tree.
  test::writeBytes(folder.path() / "game.keys", std::vector<std::uint8_t>(keys.begin(), keys.end()));
  for (const auto& [name, bytes] : c.before) {
    test::writeBytes(folder.path() / name, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  }
  if (c.prepare) c.prepare(folder.path());
  // Taken before the program starts, so whatever it adds shows up as a difference later.
  const std::set<std::string> present = names(folder.path());

  // Program changes into the folder before it executes this path, so a relative path would be
  // looked up there.
  std::vector<std::string> arguments{VARLOK_BINARY};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  // Declared after `folder` and so destroyed before it: a child that still runs is killed and
  // reaped first.
  Program program(arguments, folder.path(), c.options);
  // A run that hangs gives -1 after 60 seconds, which matches no case's status.
  EXPECT_EQ(program.wait(), c.status);
  EXPECT_EQ(test::textOf(folder.path() / "stderr.txt"), c.errors);

  for (const auto& [name, bytes] : c.before) {
    // A file such as r.keys can be in both lists: it exists beforehand and the run replaces it, so
    // its own check in `written` applies instead of this comparison.
    const bool rewritten =
        std::any_of(c.written.begin(), c.written.end(), [&](const auto& w) { return w.first == name; });
    if (!rewritten) {
      EXPECT_EQ(test::textOf(folder.path() / name), bytes) << name << " changed";
    }
  }
  EXPECT_EQ(test::textOf(folder.path() / "game.keys"), keys) << "the key script changed";
  // Names already present may be inserted again without effect, so replaced files need no special
  // treatment.
  std::set<std::string> expected = present;
  expected.insert("stderr.txt");
  for (const auto& [name, check] : c.written) {
    expected.insert(name);
    ASSERT_TRUE(fs::exists(folder.path() / name)) << name << " was not written";
    check(test::textOf(folder.path() / name));
  }
  const std::set<std::string> found = names(folder.path());
  // Equality works both ways: a leftover temporary file fails it, and so does an input that has
  // vanished.
  EXPECT_EQ(found, expected);
  // For what names and bytes cannot tell, such as a file's mode or whether a link is still a link.
  if (c.after) c.after(folder.path());
}

// File names are relative, and the program runs inside the case's folder, so they all land there.
// The poll limit bounds the run.
const std::vector<std::string> game = {"--headless", "--keys", "game.keys", "--hiscore", "h", "--max-polls", "3000"};

std::vector<std::string> with(std::vector<std::string> more) {
  std::vector<std::string> all = game;
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

TEST(FaultyRuns, OutputsThatCannotBeWritten) {
  // The reasons after the colon are the system's own texts for ENOSPC and EFBIG, so the messages
  // must carry the error of the write that failed.
  const std::string fullWav = "cannot write the WAV file /dev/full: No space left on device";
  const std::string fullTrace = "cannot write the trace /dev/full: No space left on device";
  const std::string bigWav = "cannot write the WAV file w.wav: File too large";
  const std::string bigTrace = "cannot write the trace t.jsonl: File too large";
  const std::string bigDump = "cannot write the screen dump d.pgm: File too large";
  // Accepts any bytes: the file must exist, but its content is not the point of the case.
  const auto anything = [](const std::string&) {};
  // The size limit holds for each file by itself, so it is chosen to stop one output and let the
  // others through. At 100,000 bytes the dump of 64,014 (320 x 200 pixels of a byte each, and 14
  // more) fits while the trace does not; at 10,000 the dump fails, and two polls keep the trace
  // short enough to report it.
  const Case cases[] = {
      {"a WAV on a full device: nothing starts, the other outputs tell",
       with({"--wav", "/dev/full", "--trace", "t.jsonl", "--record", "r.keys"}),
       {},
       1,
       "varlok: " + fullWav + "\n",
       {},
       {{"t.jsonl", endsInError(fullWav)}, {"r.keys", [](const std::string& r) { EXPECT_EQ(r, ""); }}}},
      {"a WAV on a pipe is refused before anything starts",
       with({"--wav", "/dev/stdout", "--trace", "t.jsonl"}),
       {.outputToPipe = true},
       2,
       "varlok: cannot write the WAV file /dev/stdout to a pipe or a terminal: name a file instead\n",
       {},
       {}},
      {"a WAV on a disk that fills: the earlier file stays, the recording is written",
       with({"--wav", "w.wav", "--record", "r.keys"}),
       {.fileSizeLimit = 300'000},
       1,
       "varlok: " + bigWav + "\n",
       {{"w.wav", "an earlier WAV file"}},
       {{"r.keys", startsWith("seconds 03\n1 Y\n1 Space\n")}, {"h", anything}}},
      {"a trace on a full device",
       with({"--trace", "/dev/full", "--record", "r.keys"}),
       {},
       1,
       "varlok: " + fullTrace + "\n",
       {},
       {{"r.keys", startsWith("seconds 03\n1 Y\n1 Space\n")}, {"h", anything}}},
      {"a trace on a disk that fills: the earlier trace stays, the dump is written",
       with({"--trace", "t.jsonl", "--dump-screen", "d.pgm"}),
       {.fileSizeLimit = 100'000},
       1,
       "varlok: " + bigTrace + "\n",
       {{"t.jsonl", "an earlier trace\n"}},
       {{"d.pgm", [](const std::string& d) { EXPECT_EQ(d.size(), 64'014u); }}, {"h", anything}}},
      {"a dump that does not fit: the trace, written last, tells",
       {"--headless", "--keys", "game.keys", "--hiscore", "h", "--max-polls", "2", "--dump-screen", "d.pgm", "--trace",
        "t.jsonl"},
       {.fileSizeLimit = 10'000},
       1,
       "varlok: " + bigDump + "\n",
       {{"d.pgm", "an earlier dump"}},
       {{"t.jsonl", endsInError(bigDump)}, {"h", anything}}},
  };
  for (const Case& c : cases) run(c);
}

TEST(FaultyRuns, UnusualButValidFilesAreTakenAsGiven) {
  const auto anything = [](const std::string&) {};
  // The recording spells its keys in one way, so the same opening is expected from the plain
  // script and from the marked one.
  const auto recorded = startsWith("seconds 03\n1 Y\n1 Space\n");
  // As long as a name may be: the temporary file beside it has a short one.
  const std::string longest = std::string(245, 't') + ".jsonl";
  // All of these must end with status 0 and nothing on standard error. The long name has 245 + 6 =
  // 251 bytes, so a suffix of more than four would pass the usual limit of 255.
  const Case cases[] = {
      {"a name of 251 bytes",
       with({"--trace", longest}),
       {},
       0,
       "",
       {{longest, ""}},
       {{longest, startsWith(R"({"t":"phase","game":1,)")}, {"h", anything}}},
      {"a recording its owner alone may read stays so",
       with({"--record", "r.keys"}),
       {},
       0,
       "",
       {{"r.keys", "an earlier recording\n"}},
       {{"r.keys", recorded}, {"h", anything}},
       [](const fs::path& folder) {
         fs::permissions(folder / "r.keys", fs::perms::owner_read | fs::perms::owner_write);
       },
       [](const fs::path& folder) {
         // Compared as a whole, so a mode that gained rights for group or others fails as well as
         // one that lost the owner's.
         EXPECT_EQ(fs::status(folder / "r.keys").permissions(), fs::perms::owner_read | fs::perms::owner_write);
       }},
      {"a dangling link: the file it names is made, and the link stays",
       with({"--record", "link.keys"}),
       {},
       0,
       "",
       {},
       {{"made.keys", recorded}, {"h", anything}},
       [](const fs::path& folder) { fs::create_symlink("made.keys", folder / "link.keys"); },
       [](const fs::path& folder) { EXPECT_TRUE(fs::is_symlink(folder / "link.keys")); }},
      {"a key script that starts with a byte-order mark and ends its lines with CRLF",
       {"--headless", "--keys", "marked.keys", "--hiscore", "h", "--max-polls", "3000", "--record", "r.keys"},
       {},
       0,
       "",
       {},
       {{"r.keys", recorded}, {"h", anything}},
       [](const fs::path& folder) {
         // The three bytes of the UTF-8 byte-order mark; the rest is game.keys with each line feed
         // turned into a carriage return and a line feed.
         std::string marked = "\xEF\xBB\xBF";
         for (const char c : test::textOf(folder / "game.keys")) marked += c == '\n' ? "\r\n" : std::string(1, c);
         test::writeBytes(folder / "marked.keys", std::vector<std::uint8_t>(marked.begin(), marked.end()));
       }},
  };
  for (const Case& c : cases) run(c);
}

TEST(FaultyRuns, OneFileForTwoRolesIsRefusedBeforeAnythingIsWritten) {
  const auto link = [](const fs::path& folder) { fs::create_symlink("game.keys", folder / "link.keys"); };
  // T does not exist yet, so the clash shows only when the link is followed and its target's path
  // resolved. That path passes through sub, which must exist as well.
  const auto dangling = [](const fs::path& folder) { fs::create_symlink("sub/../T", folder / "dangling"); };
  const auto sub = [](const fs::path& folder) { fs::create_directory(folder / "sub"); };
  // The message quotes the file as the second role spells it, for example ./T when the first role
  // says T. With no --hiscore given, the default HISCORE still counts as a role.
  struct Pair {
    std::vector<std::string> arguments;
    std::string message;
    std::function<void(const fs::path&)> prepare = nullptr;
  };
  const Pair pairs[] = {
      {{"--hiscore", "X", "--trace", "X"}, "--hiscore and --trace name the same file: X"},
      {{"--hiscore", "h", "--keys", "game.keys", "--trace", "game.keys"},
       "--keys and --trace name the same file: game.keys"},
      {{"--hiscore", "P.png", "--dump-screen", "P.png"}, "--hiscore and --dump-screen name the same file: P.png"},
      {{"--hiscore", "X", "--record", "X"}, "--hiscore and --record name the same file: X"},
      {{"--hiscore", "X", "--wav", "X"}, "--hiscore and --wav name the same file: X"},
      {{"--hiscore", "h", "--trace", "T", "--record", "./T"}, "--trace and --record name the same file: ./T"},
      {{"--hiscore", "h", "--keys", "game.keys", "--record", "sub/../game.keys"},
       "--keys and --record name the same file: sub/../game.keys",
       sub},
      {{"--hiscore", "h", "--keys", "game.keys", "--record", "link.keys"},
       "--keys and --record name the same file: link.keys",
       link},
      {{"--trace", "HISCORE"}, "--hiscore and --trace name the same file: HISCORE"},
      {{"--hiscore", "h", "--trace", "dangling", "--record", "T"},
       "--trace and --record name the same file: T",
       [&](const fs::path& folder) {
         sub(folder);
         dangling(folder);
       }},
      {{"--hiscore", "dangling", "--wav", "T"},
       "--hiscore and --wav name the same file: T",
       [&](const fs::path& folder) {
         sub(folder);
         dangling(folder);
       }},
  };
  for (const Pair& pair : pairs) {
    std::vector<std::string> arguments{"--headless", "--max-polls", "100"};
    arguments.insert(arguments.end(), pair.arguments.begin(), pair.arguments.end());
    // The three files are laid down for every pair, and nothing is listed as written, so a run
    // that changed one or created T before refusing would fail. The description points into
    // `pair`, which outlives the call.
    run({pair.message.c_str(),
         arguments,
         {},
         2,
         "varlok: " + pair.message + "\n",
         {{"X", record50000}, {"P.png", record50000}, {"HISCORE", record50000}},
         {},
         [&pair](const fs::path& folder) {
           // This wrapper is never empty, so the check in run() lets it through; calling an empty
           // std::function would throw.
           if (pair.prepare) pair.prepare(folder);
         }});
  }
}

TEST(FaultyRuns, KeyScriptsWithoutBoundsAreRefusedAtOnce) {
  const auto zeros = [](const fs::path& folder) {
    // A gibibyte of zero bytes, sparse: no line end anywhere.
    std::ofstream(folder / "zeros.keys").close();
    // Resizing needs a file that exists, which is why it is created empty first.
    fs::resize_file(folder / "zeros.keys", 1ull << 30);
  };
  const Case cases[] = {
      {"an endless device",
       {"--headless", "--keys", "/dev/zero"},
       {},
       2,
       "varlok: /dev/zero:1: a line longer than 1,000 bytes\n",
       {},
       {}},
      {"a gibibyte of zero bytes",
       {"--headless", "--keys", "zeros.keys"},
       {},
       2,
       "varlok: zeros.keys:1: a line longer than 1,000 bytes\n",
       {},
       {},
       zeros},
      {"a long line",
       {"--headless", "--keys", "long.keys", "--trace", "t.jsonl"},
       {},
       2,
       "varlok: long.keys:3: a line longer than 1,000 bytes\n",
       {{"long.keys", "seconds 03\n1 y\n# " + std::string(999, '-') + "\n2 Space\n"}},
       {}},
  };
  for (const Case& c : cases) run(c);
}

TEST(FaultyRuns, HighScoreFailuresNameTheFileAndTheReason) {
  const auto dangling = [](const fs::path& folder) { fs::create_symlink("missing/HISCORE", folder / "dangling"); };
  // The link's folder does not exist, so unlike link.keys above its target cannot be created.
  // Standard error adds the file and the system's reason, while the trace keeps the machine's
  // message alone.
  run({"a dangling link",
       {"--headless", "--keys", "game.keys", "--hiscore", "dangling", "--trace", "t.jsonl"},
       {},
       1,
       "varlok: Too many files (dangling: No such file or directory)\n",
       {},
       {{"t.jsonl", endsInError("Too many files")}},
       dangling});
}

}  // namespace
}  // namespace varlok::faults
