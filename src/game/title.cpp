/*
 * Draws the title screen and polls its two questions. showTitle runs straight through, reading the
 * high score on the way, and ends with the colour question on row 23. The caller then repeats
 * answerColour until it returns true, and answerStart after it. Neither waits: without a key, or
 * with one that is no answer, they return at once and the question stands.
 */
#include "game/title.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "game/farewell.hpp"
#include "game/high_score.hpp"
#include "state/key_in.hpp"

namespace varlok {
namespace {

struct TextLine {
  int row;
  const char* text;
};

// Printed from column 2, 35 characters end at column 36, clear of the frame's right side in column
// 40.
constexpr int blockLength = 35;
constexpr std::array<TextLine, 5> titleBlock{{
    {4, "            V A R - L O K          "},
    {6, "       WRITTEN AND DRAWN BY        "},
    {8, "       THE BELFRY NIGHT SHIFT      "},
    {14, "         BROUGHT TO YOU BY         "},
    {17, "     THE LANTERN HILL SOFTWORKS    "},
}};

// The title and its credits are blank-filled to one length, like the frame's inside.
static_assert(std::all_of(titleBlock.begin(), titleBlock.end(),
                          [](const TextLine& line) { return std::string_view(line.text).size() == blockLength; }));

constexpr std::array<TextLine, 5> instructions{{
    {8, "PRESS 'DEL` TO MOVE RIGHT."},
    {10, "PRESS 'INS` TO MOVE LEFT."},
    {12, "PRESS SPACE BAR TO FIRE."},
    {14, "PRESS 'P` TO PAUSE."},
    {16, "PRESS 'X` TO EXIT TO SYSTEM."},
}};

constexpr char fullBlock = static_cast<char>(219);

void showTitleBlock(Machine& m) {
  m.setTextColour(15);
  for (const TextLine& line : titleBlock) {
    m.locate(line.row, 2);
    m.printText(line.text, true);
  }
  m.setTextColour(1);
  // The bars fill columns 1 to 39; the loop over the rows adds column 40, corners included.
  const std::string bar(39, fullBlock);
  m.locate(1, 1);
  m.printText(bar, true);
  m.locate(21, 1);
  m.printText(bar, true);
  for (int row = 1; row <= 21; ++row) {
    m.locate(row, 1);
    m.printText(std::string(1, fullBlock), true);
    m.locate(row, 40);
    m.printText(std::string(1, fullBlock), true);
  }
}

// A rising tone for each row as the block is wiped, the frame left standing.
void wipeTitleBlock(Machine& m) {
  // Foreground music: each tone plays out before the next row is wiped, so the sweep and the wipe
  // keep step. MB below returns to background music.
  m.playTune("MF");
  // From column 2 these reach column 37, so they cover the block's text and touch neither side of
  // the frame. Rows 3 to 20 give tones from 150 to 1000 Hz.
  const std::string blanks(36, ' ');
  for (int row = 3; row <= 20; ++row) {
    m.playTone(50 * row, 1.0f);
    m.locate(row, 2);
    m.printText(blanks, false);
  }
  m.playTune("MB");
}

void showInstructions(Machine& m) {
  m.setTextColour(15);
  m.locate(5, 13);
  m.printText("INSTRUCTIONS", true);
  m.setTextColour(7);
  for (const TextLine& line : instructions) {
    m.locate(line.row, 8);
    m.printText(line.text, true);
  }
}

}  // namespace

void showTitle(Machine& m, GameState& s) {
  m.clearScreen();
  m.setTextMode();
  readHighScore(m, s);
  showTitleBlock(m);
  m.countingPause(5000);
  wipeTitleBlock(m);
  showInstructions(m);
  m.locate(23, 8);
  m.printText("DO YOU WANT COLOR ?  (Y/N) ", false);
}

// Keys are compared whole: an extended key matches none of the answers.
bool answerColour(Machine& m, GameState& s) {
  if (!pollKeyIn(m, s)) return false;
  if (s.keyIn == "Y" || s.keyIn == "y") {
    s.monochrome = 0;
  } else if (s.keyIn == "N" || s.keyIn == "n") {
    s.monochrome = 1;
  } else {
    return false;
  }
  // 40 characters: the whole row, the colour question included.
  m.locate(23, 1);
  m.printText("PRESS SPACE BAR TO START OR  'X` TO EXIT", false);
  return true;
}

StartAnswer answerStart(Machine& m, GameState& s) {
  if (!pollKeyIn(m, s)) return StartAnswer::none;
  if (s.keyIn == "X" || s.keyIn == "x") {
    // The farewell ends the program, so no start may be reported; step() sets the stop to ended
    // once the machine is no longer running.
    sayFarewell(m);
    return StartAnswer::none;
  }
  return s.keyIn == " " ? StartAnswer::start : StartAnswer::none;
}

}  // namespace varlok
