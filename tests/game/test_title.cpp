// The title screen: its texts and places, and which keys it takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/title.hpp"
#include "platform/failure.hpp"
#include "support/rig.hpp"
#include "support/temp_dir.hpp"

namespace varlok {
namespace {

struct TitleRun {
  test::TempDir dir;
  Machine machine;
  GameState state;
  std::string ended;  // how the title left: "returned" on Space, or the run's end

  // Keys typed ahead before the title starts; `atPoll` keys come at a poll.
  explicit TitleRun(const std::vector<std::string>& typedAhead, KeyList atPoll = {}, std::int64_t maxPolls = 50) {
    machine.placeFile("HISCORE", dir.file("HISCORE"));
    machine.keyboard().replay(std::move(atPoll));
    machine.keyboard().setMaxPolls(maxPolls);
    for (const std::string& key : typedAhead) machine.keyboard().type(key);
    showTitle(machine, state);
    while (machine.running() && !answerColour(machine, state)) {
    }
    while (machine.running()) {
      if (answerStart(machine, state) == StartAnswer::start) {
        ended = "returned";
        return;
      }
    }
    ended = nameOf(*machine.end());
  }
  std::string row(int r) const { return test::cellsAt(machine.screen(), r, 1, 40); }
};

const std::string block(1, static_cast<char>(219));

TEST(Title, InstructionsAndPromptStandInTheirPlaces) {
  TitleRun run({"y", " "});
  ASSERT_EQ(run.ended, "returned");
  const Screen& screen = run.machine.screen();
  EXPECT_EQ(screen.mode(), ScreenMode::text);
  EXPECT_EQ(test::cellsAt(screen, 5, 13, 12), "INSTRUCTIONS");
  EXPECT_EQ(screen.cell(5, 13).foreground, 15);
  const std::vector<std::pair<int, std::string>> lines{{8, "PRESS 'DEL` TO MOVE RIGHT."},
                                                       {10, "PRESS 'INS` TO MOVE LEFT."},
                                                       {12, "PRESS SPACE BAR TO FIRE."},
                                                       {14, "PRESS 'P` TO PAUSE."},
                                                       {16, "PRESS 'X` TO EXIT TO SYSTEM."}};
  for (const auto& [r, text] : lines) {
    EXPECT_EQ(test::cellsAt(screen, r, 8, static_cast<int>(text.size())), text);
    EXPECT_EQ(screen.cell(r, 8).foreground, 7);
  }
  EXPECT_EQ(run.row(23), "PRESS SPACE BAR TO START OR  'X` TO EXIT");
  // The frame of blue blocks stays; the title block inside it is wiped.
  EXPECT_EQ(run.row(1), std::string(40, block[0]));
  EXPECT_EQ(run.row(21), std::string(40, block[0]));
  EXPECT_EQ(screen.cell(1, 1).foreground, 1);
  for (int r = 2; r <= 20; ++r) {
    EXPECT_EQ(test::cellsAt(screen, r, 1, 1), block) << r;
    EXPECT_EQ(test::cellsAt(screen, r, 40, 1), block) << r;
  }
  EXPECT_EQ(test::cellsAt(screen, 4, 2, 36), std::string(36, ' '));
  EXPECT_EQ(test::cellsAt(screen, 17, 2, 36), std::string(36, ' '));
}

TEST(Title, TitleBlockStandsUntilTheWipe) {
  // The wipe has run by the question, so look before it: at the frames the
  // counting pause shows.
  test::TempDir dir;
  Machine machine;
  machine.keepFrames(FramesKept::soundAndPictures);
  machine.placeFile("HISCORE", dir.file("HISCORE"));
  GameState state;
  showTitle(machine, state);
  std::string row4;
  for (const Frame& frame : machine.takeFrames()) {
    if (row4.empty() && frame.screen->cell(21, 1).character == 219) row4 = test::cellsAt(*frame.screen, 4, 2, 35);
  }
  EXPECT_EQ(row4, "            V A R - L O K          ");
}

struct KeyCase {
  const char* name;
  std::vector<std::string> typedAhead;
  std::string ended;
  int monochrome;
};

TEST(Title, KeysAtTheQuestionAndThePrompt) {
  const std::vector<KeyCase> cases{
      {"Y and Space typed ahead start in colour", {"Y", " "}, "returned", 0},
      {"n typed early answers the question", {"n", " "}, "returned", 1},
      {"an early Space is dropped at the question", {" ", "y"}, "maxPolls", 0},
      {"X at the question is dropped", {"X", "N", " "}, "returned", 1},
      {"Enter, q and an arrow do nothing",
       {"\r", "q", std::string("\0H", 2), "y", "\r", "q", std::string("\0P", 2), " "},
       "returned",
       0},
      {"an extended key never matches", {std::string("\0y", 2), "y", std::string("\0 ", 2)}, "maxPolls", 0},
      {"X at the prompt says farewell", {"y", "X"}, "farewell", 0},
      {"x at the prompt says farewell", {"N", "x"}, "farewell", 1},
  };
  for (const KeyCase& c : cases) {
    TitleRun run(c.typedAhead);
    EXPECT_EQ(run.ended, c.ended) << c.name;
    EXPECT_EQ(run.state.monochrome, c.monochrome) << c.name;
  }
}

TEST(Title, FarewellIsPrintedOnTheTextScreen) {
  TitleRun run({"y", "x"});
  ASSERT_EQ(run.ended, "farewell");
  EXPECT_EQ(run.machine.screen().mode(), ScreenMode::text);
  EXPECT_EQ(test::cellsAt(run.machine.screen(), 10, 7, 29), "THANK YOU FOR PLAYING VARLOK.");
  EXPECT_EQ(run.machine.screen().cursorRow(), 23);
  EXPECT_EQ(run.machine.screen().cursorColumn(), 1);
}

TEST(Title, KeysArriveWhileTheQuestionWaits) {
  const KeyList keys{{5, "q"}, {9, "N"}, {12, "X"}, {12, "z"}, {14, " "}};
  TitleRun run({}, keys);
  EXPECT_EQ(run.ended, "farewell");
  EXPECT_EQ(run.machine.polls(), 12);
  EXPECT_EQ(run.state.monochrome, 1);
}

}  // namespace
}  // namespace varlok
