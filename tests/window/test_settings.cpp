// The settings file: read line by line with damaged lines told of and
// ignored, what the player changed written onto the file as it stands, whole
// through a temporary file, and the command line winning for one run. No
// display needed.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/sdl/settings.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

// One settings text and what readSettings must make of it. The settings are compared as a whole,
// so a case also checks that fields its text does not set stay at their defaults; {} stands for
// all defaults, or for no problems.
struct ReadCase {
  const char* name;
  std::string text;
  Settings settings;
  std::vector<std::string> problems;
};

// The arrow keys unbound: they give the machine's own arrow codes.
Bindings arrowsUnbound() {
  // The two actions keep their entries, with no key in them.
  Bindings bindings = defaultBindings();
  bindings["left"].clear();
  bindings["right"].clear();
  return bindings;
}

// Starts from the defaults, so a case names only what its text changes. The parameter is a plain
// function pointer, which a lambda converts to only when it captures nothing.
Settings with(void (*change)(Settings&)) {
  Settings s;
  change(s);
  return s;
}

TEST(Settings, ReadLineByLine) {
  // Lines act in turn on the settings so far: "scale = integer" after "scale = 4" keeps the 4 and
  // sets integerScale, while a number after integer clears it again. An empty size or position
  // undoes an earlier one. A damaged line changes nothing, so the value set before it stands.
  const std::vector<ReadCase> cases{
      {"empty", "", {}, {}},
      {"comments and blank lines", "# a comment\n\n   \n  # indented\n", {}, {}},
      {"every key",
       "size = 1024x768\nposition = -10,20\nfullscreen = yes\nscale = 4\nmute = on\nvolume = 70\narrows = machine\n",
       Settings{WindowSize{1024, 768}, WindowPosition{-10, 20}, true, 4, true, 70, arrowsUnbound()},
       {}},
      {"spaces and CRLF", "  volume=40 \r\nscale\t=\t2\r\n", with([](Settings& s) { s.volume = 40, s.scale = 2; }), {}},
      {"empty size and position mean none", "size = 640x480\nsize =\nposition = 1,2\nposition = \n", {}, {}},
      {"the last of a key wins", "volume = 10\nvolume = 20\n", with([](Settings& s) { s.volume = 20; }), {}},
      // Checked by the program before the run starts, not here.
      {"where games are sent, as written",
       "submit = https://scores.example.org/ \nname =  Ann <b> \n",
       with([](Settings& s) { s.submit = "https://scores.example.org/", s.name = "Ann <b>"; }),
       {}},
      {"keys bound, any spelling of their names",
       "left = Left, a, kp4\nfire = up\npause =\n",
       with([](Settings& s) {
         // The file's "a" and "kp4" come out as "A" and "KP4", the spelling the bindings are
         // compared in. The empty "pause =" must leave pause equal to its default.
         s.bindings["left"] = {"Left", "A", "KP4"}, s.bindings["fire"] = {"Up"};
       }),
       {}},
      {"a key bound again leaves its first binding",
       "fire = R\nleft = r, Left, R\n",
       with([](Settings& s) {
         // R moves to left because that line comes later, and fire ends up equal to its default.
         // The second R of the list repeats "r" and is dropped, so the order is R, Left.
         s.bindings["left"] = {"R", "Left"};
       }),
       {}},
      {"the older way to choose the arrows' codes",
       "arrows = machine\n",
       with([](Settings& s) { s.bindings = arrowsUnbound(); }),
       {}},
      {"and back",
       "left = A\nright =\narrows = cannon\n",
       with([](Settings& s) {
         // "left = A" took Left away; choosing cannon adds it back behind A instead of resetting
         // the list, and gives the emptied right its default again.
         s.bindings["left"] = {"A", "Left"};
       }),
       {}},
      {"a binding of a name no key has is ignored whole",
       "right = Left, Comma, ,\nleft = Foo\n",
       {},
       {"line 1: right: no key is named \"Comma\"", "line 2: left: no key is named \"Foo\""}},
      {"whole pixels",
       "scale = 4\nscale = integer\n",
       with([](Settings& s) { s.scale = 4, s.integerScale = true; }),
       {}},
      {"a scale after them", "scale = integer\nscale = 2\n", with([](Settings& s) { s.scale = 2; }), {}},
      {"damaged lines are told of and the rest kept",
       "volume = 30\nthis is no setting\nscale = 0\nscale = 17\nfullscreen = maybe\narrows = both\nmute = yes\n",
       with([](Settings& s) { s.volume = 30, s.mute = true; }),
       {"line 2: not \"key = value\": \"this is no setting\"",
        "line 3: scale takes a whole number from 1 to 16 or integer, not \"0\"",
        "line 4: scale takes a whole number from 1 to 16 or integer, not \"17\"",
        "line 5: fullscreen takes yes or no, not \"maybe\"", "line 6: arrows takes cannon or machine, not \"both\""}},
      {"unknown keys",
       "colour = blue\n= 3\nvolume = 50\n",
       with([](Settings& s) { s.volume = 50; }),
       {"line 1: unknown setting \"colour\"", "line 2: unknown setting \"\""}},
      {"huge and odd values",
       "volume = 99999999999999999999\nsize = 100000x100000\nsize = 319x240\nposition = 1,2,3\nvolume = 5.5\n"
       "volume = -0\nscale = 0x3\n",
       with([](Settings& s) { s.volume = 0; }),
       {"line 1: volume takes a whole number from 0 to 100, not \"99999999999999999999\"",
        "line 2: size takes WIDTHxHEIGHT from 320x240 to 16384x16384, or nothing, not \"100000x100000\"",
        "line 3: size takes WIDTHxHEIGHT from 320x240 to 16384x16384, or nothing, not \"319x240\"",
        "line 4: position takes X,Y from -16384 to 16384, or nothing, not \"1,2,3\"",
        "line 5: volume takes a whole number from 0 to 100, not \"5.5\"",
        "line 7: scale takes a whole number from 1 to 16 or integer, not \"0x3\""}},
      {"a value told of is cut short and printable",
       "volume = " + std::string(50, '9') + "\x01\n",
       {},
       {"line 1: volume takes a whole number from 0 to 100, not \"" + std::string(40, '9') + "...\""}},
  };
  for (const ReadCase& c : cases) {
    const SettingsRead read = readSettings(c.text);
    EXPECT_EQ(read.settings, c.settings) << c.name;
    EXPECT_EQ(read.problems, c.problems) << c.name;
  }
}

TEST(Settings, WhatIsWrittenReadsBackTheSame) {
  // The second case takes scale to the top of its range and volume to the bottom, the third volume
  // to the top. The third also sets integerScale beside a scale of 3: both must survive although
  // the file has one key, scale, for the two.
  const std::vector<Settings> cases{
      {},
      Settings{WindowSize{1600, 1200}, WindowPosition{-30, 4000}, true, 16, true, 0, arrowsUnbound()},
      Settings{std::nullopt, std::nullopt, false, 3, false, 100, defaultBindings(), true, "http://[::1]:80/a", "B"},
  };
  for (const Settings& settings : cases) {
    const std::string text = settingsText(settings);
    const SettingsRead read = readSettings(text);
    EXPECT_EQ(read.settings, settings) << text;
    // A written line that was refused would go unnoticed above if its value happened to be the
    // default, so there must be no problems either.
    EXPECT_TRUE(read.problems.empty()) << text;
    // Every key is explained by a comment above it.
    EXPECT_NE(text.find("# Keys that do what the game's own keys do"), std::string::npos);
  }
}

TEST(Settings, TheCommandLineWinsForOneRun) {
  // The size is deliberately not what scale 2 gives, 640x480, so the cases show that a remembered
  // size goes before the scale.
  const Settings file{WindowSize{800, 600}, WindowPosition{5, 6}, false, 2, false, 40};
  struct Case {
    const char* name;
    WindowOptions options;
    Settings run;
    WindowSize size;
  };
  const std::vector<Case> cases{
      {"nothing given", {}, file, {800, 600}},
      {"--scale replaces the remembered size",
       {.scale = 4},
       Settings{std::nullopt, WindowPosition{5, 6}, false, 4, false, 40},
       {1280, 960}},
      {"--scale integer keeps the size",
       {.integerScale = true},
       Settings{WindowSize{800, 600}, WindowPosition{5, 6}, false, 2, false, 40, defaultBindings(), true},
       {800, 600}},
      {"--fullscreen and --mute",
       {.fullscreen = true, .mute = true},
       Settings{WindowSize{800, 600}, WindowPosition{5, 6}, true, 2, true, 40},
       {800, 600}},
  };
  for (const Case& c : cases) {
    const Settings run = withCommandLine(file, c.options);
    EXPECT_EQ(run, c.run) << c.name;
    // With --scale 4 the remembered size is dropped and the window is 4 times 320x240, 1280x960.
    // In the other cases 800x600 stays, even with integerScale set.
    EXPECT_EQ(windowSize(run), c.size) << c.name;
  }
  // Without a remembered size the default scale of 3 decides: 3 times 320x240.
  EXPECT_EQ(windowSize(Settings{}), (WindowSize{960, 720}));
}

TEST(Settings, OnlyWhatThePlayerChangedIsWritten) {
  // Opened with --scale 5 --mute from the command line, which stay out of
  // the file.
  const Settings opened{std::nullopt, std::nullopt, false, 5, true, 40};
  // Changes are measured from what the run opened with, not from the defaults: the scale of 5
  // differs from the default 3 and still yields no change.
  EXPECT_EQ(changes(opened, opened), std::vector<SettingChange>{});

  Settings played = opened;
  played.size = WindowSize{700, 500};
  played.position = WindowPosition{10, 20};
  played.fullscreen = true;
  played.volume = 60;
  // The vector comparison also fixes the order of the changes. Scale and mute must be missing,
  // being the same in both settings.
  EXPECT_EQ(changes(opened, played),
            (std::vector<SettingChange>{
                {"size", "700x500"}, {"position", "10,20"}, {"fullscreen", "yes"}, {"volume", "60"}}));
}

TEST(Settings, ChangesAreMadeOntoTheFileAsItStands) {
  struct Case {
    const char* name;
    std::string file;
    // Pairs of key and value as text. An empty value is a change too: it writes "position = ",
    // which reads back as no position.
    std::vector<SettingChange> changes;
    std::string merged;
  };
  // Where a key has several lines, changing the first would do nothing, since the last one wins on
  // reading. A last line without a line end gets one before keys are added. A damaged line is
  // commented out only if its key is not among the changes; otherwise the new value replaces it.
  const std::vector<Case> cases{
      {"nothing changed, nothing damaged",
       "# mine\nvolume = 80\n\nsize = 1000x750\n",
       {},
       "# mine\nvolume = 80\n\nsize = 1000x750\n"},
      {"a key's line takes its new value, the rest stays",
       "# mine\nvolume = 80\nsize = 1000x750\n",
       {{"volume", "50"}},
       "# mine\nvolume = 50\nsize = 1000x750\n"},
      {"of a key's lines the last counts, and takes the change",
       "mute = yes\nmute = no\nvolume = 1\n",
       {{"mute", "yes"}},
       "mute = yes\nmute = yes\nvolume = 1\n"},
      {"a key without a line is added",
       "volume = 80",
       {{"fullscreen", "yes"}, {"position", ""}},
       "volume = 80\nfullscreen = yes\nposition = \n"},
      {"line ends as they were", "volume = 80\r\nmute = no\r\n", {{"mute", "yes"}}, "volume = 80\r\nmute = yes\r\n"},
      {"a byte-order mark stays", "\xEF\xBB\xBFvolume = 80\n", {{"volume", "70"}}, "\xEF\xBB\xBFvolume = 70\n"},
      {"damaged lines are kept, commented out, with the reason",
       "volume = loud\ncolour = blue\n  just words\nmute = yes\n",
       {},
       "# Ignored: volume takes a whole number from 0 to 100, not \"loud\".\n# volume = loud\n"
       "# Ignored: unknown setting \"colour\".\n# colour = blue\n"
       "# Ignored: not \"key = value\": \"just words\".\n#   just words\n"
       "mute = yes\n"},
      {"a damaged line of a changed key takes the new value", "volume = loud\n", {{"volume", "30"}}, "volume = 30\n"},
      {"an empty file", "", {{"volume", "30"}}, "volume = 30\n"},
  };
  for (const Case& c : cases) {
    const std::string merged = mergedText(c.file, c.changes);
    EXPECT_EQ(merged, c.merged) << c.name;
    // What was merged reads back without a problem.
    EXPECT_EQ(readSettings(merged).problems, std::vector<std::string>{}) << c.name;
  }
}

TEST(Settings, AByteOrderMarkAtTheStartIsSkipped) {
  // The mark is the three bytes EF BB BF. A hex escape in C++ takes in every hex digit that
  // follows, so "v" and "m" end it here, but a key beginning with a to f, such as fullscreen,
  // would need the literal split in two.
  const SettingsRead read = readSettings("\xEF\xBB\xBFvolume = 20\r\nmute = yes\r\n");
  EXPECT_EQ(read.settings, with([](Settings& s) { s.volume = 20, s.mute = true; }));
  EXPECT_EQ(read.problems, std::vector<std::string>{});
  // Only at the start.
  EXPECT_EQ(readSettings("volume = 20\n\xEF\xBB\xBFmute = yes\n").problems,
            std::vector<std::string>{"line 2: unknown setting \"???mute\""});
}

// Window B is open; window A is resized and turned down, then closed; then
// B, which changed nothing, is closed, and after it a third window that
// turned the sound off. Each wrote only what it changed.
TEST(Settings, TwoWindowsKeepEachOthersChanges) {
  const test::TempDir dir;
  const std::filesystem::path path = dir.path() / "varlok.conf";
  // Saving no changes still makes the file; its text is the base for the comparison at the end.
  saveSettings(path, {});
  const std::string fresh = test::textOf(path);
  const Settings opened = loadSettings(path);  // by A and B alike
  Settings a = opened;
  a.size = WindowSize{1000, 750};
  a.volume = 80;
  saveSettings(path, changes(opened, a));
  // The list is empty here. Were B to write all its settings instead, the size and volume A has
  // just saved would go back to the old ones.
  saveSettings(path, changes(opened, opened));
  Settings c = opened;
  c.mute = true;
  // This copy also holds the old size and volume; only mute differs from what was opened, so only
  // mute is written.
  saveSettings(path, changes(opened, c));
  const Settings kept = loadSettings(path);
  EXPECT_EQ(kept.size, (WindowSize{1000, 750}));
  EXPECT_EQ(kept.volume, 80);
  EXPECT_TRUE(kept.mute);
  // And nothing else of the file changed.
  EXPECT_EQ(test::textOf(path), mergedText(fresh, {{"size", "1000x750"}, {"volume", "80"}, {"mute", "yes"}}));
}

// Copies of the game closing at once each make their change; none is lost.
TEST(Settings, WindowsClosingAtOnceTakeTurns) {
  const test::TempDir dir;
  const std::filesystem::path path = dir.path() / "varlok.conf";
  // Each copy changes a key of its own, so a lost change shows up as that key's default in the
  // final file.
  const std::vector<SettingChange> made{
      {"size", "700x500"}, {"position", "1,2"}, {"fullscreen", "yes"}, {"mute", "yes"}, {"volume", "30"}};
  std::vector<pid_t> copies;
  // A moment shortly ahead that all the copies sleep until, so that they save together and not in
  // the order they were forked. The steady clock goes on unchanged across fork.
  const auto start = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  for (const SettingChange& change : made) {
    const pid_t copy = fork();
    ASSERT_GE(copy, 0);
    // The child must leave through _exit on both paths. Falling out of this block would have it
    // fork copies of its own and run the checks, and a normal return would destroy its copy of
    // dir, whose folder the others still use.
    if (copy == 0) {
      std::this_thread::sleep_until(start);
      try {
        saveSettings(path, {change});
      } catch (...) {
        _exit(1);
      }
      _exit(0);
    }
    copies.push_back(copy);
  }
  for (const pid_t copy : copies) {
    int status = 0;
    waitpid(copy, &status, 0);
    // A failed expectation in the child would not reach this process, so the exit status carries
    // the result.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // This holds only if reading, changing and replacing the file is one turn. If two copies read
  // the same old text, the later write would wipe out the earlier one's key.
  const Settings kept = loadSettings(path);
  EXPECT_EQ(kept.size, (WindowSize{700, 500}));
  EXPECT_EQ(kept.position, (WindowPosition{1, 2}));
  EXPECT_TRUE(kept.fullscreen);
  EXPECT_TRUE(kept.mute);
  EXPECT_EQ(kept.volume, 30);
}

struct FileCase {
  const char* name;
  const char* content;  // nullptr: no file
  Settings settings;
  std::string errors;  // standard error, with FILE for the file's path
};

TEST(Settings, LoadingTellsEachProblemOnceOnStandardError) {
  const std::vector<FileCase> cases{
      {"missing", nullptr, Settings{}, ""},
      {"empty", "", Settings{}, ""},
      {"damaged", "volume = 20\nvolume = loud\nkey\n", with([](Settings& s) { s.volume = 20; }),
       "varlok: FILE: line 2: volume takes a whole number from 0 to 100, not \"loud\" (ignored)\n"
       "varlok: FILE: line 3: not \"key = value\": \"key\" (ignored)\n"},
  };
  for (const FileCase& c : cases) {
    const test::TempDir dir;
    const std::string path = dir.file("varlok.conf");
    // Null leaves the path without a file, while "" makes an empty one; both must load as the
    // defaults in silence. The stream is a temporary, closed at the end of the statement, so the
    // text is in the file before it is loaded.
    if (c.content != nullptr) std::ofstream(path) << c.content;
    testing::internal::CaptureStderr();
    const Settings settings = loadSettings(path);
    std::string errors = testing::internal::GetCapturedStderr();
    // The folder differs from run to run, so its path is replaced before comparing. Searching from
    // the start again ends because "FILE" does not contain the path.
    for (auto at = errors.find(path); at != std::string::npos; at = errors.find(path))
      errors.replace(at, path.size(), "FILE");
    EXPECT_EQ(settings, c.settings) << c.name;
    EXPECT_EQ(errors, c.errors) << c.name;
  }
}

TEST(Settings, APipeInPlaceOfTheFileIsNeitherReadNorReplaced) {
  const test::TempDir dir;
  const std::string path = dir.file("varlok.conf");
  // Opening a pipe for reading normally blocks until a writer comes, and none does here: a load
  // that simply opened the path would hang the test.
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(loadSettings(path), Settings{});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "varlok: cannot read the settings " + path + "; using the defaults\n");
  EXPECT_THROW(saveSettings(path, {{"volume", "10"}}), std::runtime_error);
  // Renaming a temporary file onto the path would have put a regular file in the pipe's place.
  EXPECT_TRUE(std::filesystem::is_fifo(path));
}

TEST(Settings, AnOverlongFileKeepsItsWholeLinesWithinTheBound) {
  const test::TempDir dir;
  const std::string path = dir.file("varlok.conf");
  {
    std::ofstream out(path);
    out << "volume = 30\n";
    // 10,000 lines of 34 bytes are 340,000 bytes, far past the bound of 65,536. The volume of 90
    // lies beyond it; had it been read, it would have won as the last of its key.
    for (int i = 0; i < 10'000; ++i) out << "# a comment to make the file long\n";
    out << "volume = 90\n";
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(loadSettings(path).volume, 30);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("longer than 64 KiB"), std::string::npos);
}

TEST(Settings, SavedWholeThroughATemporaryFile) {
  const test::TempDir dir;
  // The folder is made when missing, and a new file is whole, with its
  // comments.
  const std::filesystem::path path = dir.path() / "config" / "varlok" / "varlok.conf";
  saveSettings(path, {{"volume", "30"}});
  Settings settings;
  settings.volume = 30;
  EXPECT_EQ(loadSettings(path), settings);
  // A new file starts from the full default text, and the change is then merged into it as into a
  // file already there.
  EXPECT_EQ(test::textOf(path), mergedText(settingsText(Settings{}), {{"volume", "30"}}));
  const auto written = std::filesystem::last_write_time(path);

  // The same settings again leave the file as it is.
  saveSettings(path, {{"volume", "30"}});
  // An unchanged modification time tells that nothing was written, not even the same text again.
  EXPECT_EQ(std::filesystem::last_write_time(path), written);

  // A link to a file elsewhere stays a link; its target is rewritten.
  const std::filesystem::path target = dir.path() / "kept.conf";
  std::filesystem::rename(path, target);
  std::filesystem::create_symlink(target, path);
  // The link has to be followed before the file is replaced: a temporary file renamed onto the
  // link's own name would turn it into a regular file and leave the target at 30.
  saveSettings(path, {{"volume", "70"}});
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_EQ(loadSettings(target).volume, 70);

  // No temporary file is left behind.
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
    // With position 0, rfind looks only at the start of the name, so npos means that the name does
    // not begin with the temporary files' prefix.
    EXPECT_EQ(entry.path().filename().string().rfind(".varlok.conf.", 0), std::string::npos) << entry.path();
  }

  // An overlong file would lose its end: it is not written.
  {
    std::ofstream out(target);
    // 3,000 lines of 34 bytes make 102,000, again past 65,536. Opening the target this way first
    // empties it.
    for (int i = 0; i < 3'000; ++i) out << "# a comment to make the file long\n";
  }
  EXPECT_THROW(saveSettings(path, {{"volume", "10"}}), std::runtime_error);
  EXPECT_GT(std::filesystem::file_size(target), 64u * 1024u);
}

TEST(Settings, AFileThatCannotBeWrittenIsOneLineAndTheOldFileStays) {
  const test::TempDir dir;
  // A file where the folder should be: no folder can be made there, even by
  // root, who may write into a read-only folder.
  std::ofstream(dir.file("config")) << "not a folder";
  const std::filesystem::path inFile = dir.path() / "config" / "varlok" / "varlok.conf";
  try {
    saveSettings(inFile, {});
    FAIL() << "saved into a file";
  } catch (const std::runtime_error& error) {
    // Only the beginning is compared; the reason after the colon is left open and shown if the
    // check fails.
    EXPECT_EQ(std::string(error.what()).rfind("cannot write the settings " + inFile.string() + ": ", 0), 0u)
        << error.what();
  }
  // A write that fails half way, as on a full disk (here the file size
  // limit): the old file stays whole and no temporary file is left.
  const std::filesystem::path kept = dir.path() / "varlok.conf";
  std::ofstream(kept) << "volume = 20\n";
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with an
  // error that saveSettings can report.
  const auto oldSignal = signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit drops to 16 bytes. The hard one stays, since a process without privileges
  // could not raise it again afterwards.
  const rlimit small{16, old.rlim_max};
  setrlimit(RLIMIT_FSIZE, &small);
  try {
    // The 12 bytes of the old line and the 16 of "size = 1000x750" with its line end make 28, so
    // the limit is met part way through.
    saveSettings(kept, {{"size", "1000x750"}});
    // Unlike FAIL, this does not return from the test, so the limit and the signal are put back
    // below even when the save wrongly succeeds.
    ADD_FAILURE() << "saved past the size limit";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "cannot write the settings " + kept.string() + ": File too large");
  }
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldSignal);
  EXPECT_EQ(loadSettings(kept).volume, 20);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);  // config, varlok.conf
}

}  // namespace
}  // namespace varlok
