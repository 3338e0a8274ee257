#include "picture/status_line.hpp"

#include <string>

#include "platform/number_format.hpp"

namespace varlok::statusLine {
namespace {

float spareGuns(const GameState& s) { return static_cast<float>(s.guns - 1); }

// A count printed one column left of the last one and a digit shorter would
// leave that one's last digit behind ("GUNS  9 0" after ten spare guns and a
// loss). The cells from the end of the count to the high score's label are
// blanked on the screen itself: the original never printed there, so this
// costs no game time and the pace stays as it was.
void blankPastGunCount(Machine& m, int column, float count) {
  Screen& screen = m.screen();
  const int from = column + static_cast<int>(formatNumber(count).size());
  if (from >= highLabelColumn) return;
  const int cursorRow = screen.cursorRow();
  const int cursorColumn = screen.cursorColumn();
  if (screen.locate(row, from) != nullptr) return;
  screen.printText(std::string(static_cast<std::size_t>(highLabelColumn - from), ' '), false);
  // Back where the cursor stood, which is on the screen.
  static_cast<void>(screen.locate(cursorRow, cursorColumn));
}

}  // namespace

void print(Machine& m, const GameState& s) {
  m.locate(row, scoreLabelColumn);
  m.printText("SCORE ", false);
  m.printNumber(s.score, true);
  m.locate(row, gunsLabelColumn);
  m.printText("GUNS ", false);
  m.printNumber(spareGuns(s), true);
  m.locate(row, highLabelColumn);
  m.printText("HIGH ", false);
  m.printNumber(s.highScore, false);
}

void printScore(Machine& m, const GameState& s) {
  m.locate(row, scoreColumn);
  m.printNumber(s.score, false);
}

void printGuns(Machine& m, const GameState& s) {
  m.locate(row, gunsLabelColumn);
  m.printText("GUNS ", false);
  m.printNumber(spareGuns(s), false);
  blankPastGunCount(m, gunsColumn, spareGuns(s));
}

void printExtraGun(Machine& m, const GameState& s) {
  m.locate(row, extraGunColumn);
  m.printNumber(spareGuns(s), false);
  blankPastGunCount(m, extraGunColumn, spareGuns(s));
}

void printHighScore(Machine& m, float highScore) {
  m.locate(row, highLabelColumn);
  m.printText("HIGH ", false);
  m.printNumber(highScore, false);
}

}  // namespace varlok::statusLine
