/*
 * Checks the screen's lines, boxes, circles, arcs and flood fills by drawing them and reading the
 * pixels back, mostly as sets of lit points. The fixture gives each test a new Screen in graphics
 * mode, and the helpers from support check whether a call succeeded or was refused. The screen
 * keeps state between calls that some tests build on: the last point, from which drawLineTo goes
 * on, and the pen, which a colour of four or more falls back to. Clearing between shapes keeps a
 * set of lit points to one drawing.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "platform/screen.hpp"
#include "support/failures.hpp"

namespace varlok {
namespace {

using Point = std::pair<int, int>;

// Points of any colour but 0, without the colour itself. Being a set, it compares equal whatever
// order the pixels were drawn in.
std::set<Point> litPixels(const Screen& screen) {
  std::set<Point> lit;
  for (int y = 0; y < Screen::height; ++y) {
    for (int x = 0; x < Screen::width; ++x) {
      if (screen.pixel(x, y) != 0) lit.insert({x, y});
    }
  }
  return lit;
}

int countColour(const Screen& screen, int colour) {
  int count = 0;
  for (int y = 0; y < Screen::height; ++y) {
    for (int x = 0; x < Screen::width; ++x) count += screen.pixel(x, y) == colour ? 1 : 0;
  }
  return count;
}

using test::expectIllegal;

// GoogleTest builds a new fixture object for each test, so pixels, pen and last point do not carry
// over from one test to another.
class Drawing : public ::testing::Test {
 protected:
  void SetUp() override { test::expectDone(screen.setGraphicsMode(0)); }
  Screen screen;
};

TEST_F(Drawing, LinesStepAlongTheMajorAxisWithAHalfStartedErrorTerm) {
  struct Case {
    int x1, y1, x2, y2;
    std::set<Point> pixels;
  };
  // In the first case the major length is 4 and the minor 2, so the error term starts at 2. Each
  // step in x adds 2, and on reaching 4 it moves y and takes 4 off: y goes 1, 1, 2, 2. With an odd
  // length the half rounds down: from (5,5) to (2,7) it starts at 1.
  const std::vector<Case> cases = {
      {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {5, 5, 2, 7, {{5, 5}, {4, 6}, {3, 6}, {2, 7}}},
      {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      {7, 3, 5, 5, {{7, 3}, {6, 4}, {5, 5}}},  // |dy| = |dx|: y is the major axis
      {10, 13, 10, 10, {{10, 10}, {10, 11}, {10, 12}, {10, 13}}},
      {3, 3, 3, 3, {{3, 3}}},
  };
  for (const Case& line : cases) {
    screen.clear();
    test::expectDone(screen.drawLine(line.x1, line.y1, line.x2, line.y2, 1));
    EXPECT_EQ(litPixels(screen), line.pixels) << line.x1 << "," << line.y1 << " to " << line.x2 << "," << line.y2;
  }
}

TEST_F(Drawing, LineEndsAreClampedAndTheShortFormStartsFromTheClampedEnd) {
  test::expectDone(screen.drawLine(300, 50, 320, 50, 2));
  EXPECT_EQ(screen.pixel(319, 50), 2);
  EXPECT_EQ(litPixels(screen).size(), 20u);  // x 300-319

  test::expectDone(screen.drawLineTo(319, 60, 3));
  for (int y = 50; y <= 60; ++y) EXPECT_EQ(screen.pixel(319, y), 3) << y;
  // The line must run straight down from the clamped end (319,50), leaving its neighbour column
  // black.
  EXPECT_EQ(screen.pixel(318, 51), 0);

  screen.clear();
  test::expectDone(screen.drawLine(-40, -10, 400, 300, 1));  // clamped to (0,0)-(319,199)
  EXPECT_EQ(screen.pixel(0, 0), 1);
  EXPECT_EQ(screen.pixel(319, 199), 1);
  // The clamped line is 319 across and 199 down, so x is the major axis and each of the 320
  // columns gets one pixel.
  EXPECT_EQ(litPixels(screen).size(), 320u);
}

// The first point sets the pen to 2; the four drawings after it ask for 4, 200, 7 and 9 and all
// come out in 2, leaving the pen as it was. Colour 0 is a real colour and does change the pen,
// while a negative one is refused.
TEST_F(Drawing, AColourOfFourOrMoreDrawsWithThePenOfTheDrawingBefore) {
  test::expectDone(screen.setPixel(5, 5, 2));
  test::expectDone(screen.setPixel(6, 5, 4));
  test::expectDone(screen.drawLine(0, 10, 3, 10, 200));
  test::expectDone(screen.fillBox(20, 20, 21, 21, 7));
  test::expectDone(screen.drawCircle(100, 100, 3, 9));
  EXPECT_EQ(screen.pixel(6, 5), 2);
  EXPECT_EQ(screen.pixel(3, 10), 2);
  EXPECT_EQ(screen.pixel(21, 21), 2);
  EXPECT_EQ(screen.pixel(103, 100), 2);
  EXPECT_EQ(screen.penColour(), 2);
  test::expectDone(screen.setPixel(7, 5, 0));
  EXPECT_EQ(screen.penColour(), 0);
  expectIllegal(screen.setPixel(1, 1, -1));
}

TEST_F(Drawing, PointsOffTheScreenDrawNothing) {
  test::expectDone(screen.setPixel(-1, 0, 3));
  test::expectDone(screen.setPixel(320, 5, 3));
  test::expectDone(screen.setPixel(5, 200, 3));
  test::expectDone(screen.drawCircle(0, 0, 10, 3));
  test::expectDone(screen.drawCircle(100000, -100000, 5, 3));
  // What is lit must belong to the circle around (0,0). Its height is less than its radius of 10,
  // hence the tighter bound on y, and the circle far away must leave no trace.
  for (const auto& [x, y] : litPixels(screen)) {
    EXPECT_LE(x, 10);
    EXPECT_LE(y, 9);
  }
  EXPECT_EQ(screen.pixel(10, 0), 3);  // the rightmost point of the first circle
}

TEST_F(Drawing, BoxCornersInAnyOrderAreIncludedAndClamped) {
  test::expectDone(screen.fillBox(12, 8, 10, 6, 1));
  EXPECT_EQ(litPixels(screen),
            (std::set<Point>{{10, 6}, {11, 6}, {12, 6}, {10, 7}, {11, 7}, {12, 7}, {10, 8}, {11, 8}, {12, 8}}));
  test::expectDone(screen.fillBox(-5, 195, 330, 250, 2));
  // Clamping leaves rows 195 to 199 over the full width: 5 * 320 = 1,600 pixels, with the earlier
  // box untouched above them.
  EXPECT_EQ(countColour(screen, 2), 5 * 320);
}

// Circles are flattened to look round on the screen: radius 4 reaches 4 to each side, x 36 to 44,
// but 3 up and down, y 37 to 43.
TEST_F(Drawing, CircleOfRadiusFourSpansNineAcrossAndSevenDown) {
  test::expectDone(screen.drawCircle(40, 40, 4, 1));
  const std::set<Point> circle = litPixels(screen);
  int left = 319, right = 0, top = 199, bottom = 0;
  for (const auto& [x, y] : circle) {
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  EXPECT_EQ(right - left + 1, 9);
  EXPECT_EQ(bottom - top + 1, 7);
  EXPECT_EQ(left, 36);
  EXPECT_EQ(top, 37);

  screen.clear();
  test::expectDone(screen.drawCircle(50, 50, 0, 3));
  EXPECT_EQ(litPixels(screen), (std::set<Point>{{50, 50}}));
}

TEST_F(Drawing, ArcsTakeThePositionsFromStartToEndGoingRoundPastZero) {
  test::expectDone(screen.drawCircle(40, 40, 4, 1));
  const std::set<Point> circle = litPixels(screen);
  std::set<Point> upper;
  for (const Point& point : circle) {
    // Row 40 is counted in the upper half, which brings in both ends of the arc.
    if (point.second <= 40) upper.insert(point);
  }

  screen.clear();
  test::expectDone(screen.drawArc(40, 40, 4, 1, 0.0f, 3.14f));
  EXPECT_EQ(litPixels(screen), upper);  // both ends, (44,40) and (36,40), included

  screen.clear();
  test::expectDone(screen.drawArc(40, 40, 4, 1, 3.14f, 0.0f));  // start above end: the lower half
  const std::set<Point> lower = litPixels(screen);
  std::set<Point> both = upper;
  both.insert(lower.begin(), lower.end());
  EXPECT_EQ(both, circle);
  // The ends (44,40) and (36,40) lie in both halves, so the sizes add up to two more than the
  // whole circle.
  EXPECT_EQ(upper.size() + lower.size(), circle.size() + 2);  // they share the two ends

  screen.clear();
  // The single nearest to 2 pi is slightly above the exact value, so comparing it with a
  // double-precision bound would refuse the full circle.
  test::expectDone(screen.drawArc(40, 40, 4, 1, 0.0f, 6.2831855f));  // 2 pi as a single is allowed
  EXPECT_EQ(litPixels(screen), circle);
}

TEST_F(Drawing, ArcAnglesOutsideZeroToTwoPiAndNegativeRadiiFail) {
  expectIllegal(screen.drawArc(40, 40, 4, 1, 0.0f, 6.3f));
  expectIllegal(screen.drawArc(40, 40, 4, 1, -0.1f, 1.0f));
  expectIllegal(screen.drawCircle(40, 40, -1, 1));
  // The refusals come before any pixel is drawn.
  EXPECT_TRUE(litPixels(screen).empty());
}

TEST_F(Drawing, FloodFillStopsAtTheBorderAndPaintsOverOtherColours) {
  test::expectDone(screen.fillBox(10, 10, 30, 20, 3));
  test::expectDone(screen.fillBox(11, 11, 29, 19, 0));  // a frame of colour 3
  test::expectDone(screen.setPixel(15, 15, 2));         // a star inside
  test::expectDone(screen.setPixel(50, 50, 2));         // and one outside
  test::expectDone(screen.floodFill(20, 15, 1, 3));

  // The frame's inside is x 11 to 29 and y 11 to 19, so 19 * 9 = 171 pixels, the star of colour 2
  // among them. The frame keeps its own colour.
  EXPECT_EQ(countColour(screen, 1), 19 * 9);
  EXPECT_EQ(screen.pixel(15, 15), 1);
  EXPECT_EQ(screen.pixel(50, 50), 2);
  EXPECT_EQ(screen.pixel(10, 10), 3);
  EXPECT_EQ(screen.penColour(), 1);
}

TEST_F(Drawing, FloodFillRunsToTheScreenEdges) {
  test::expectDone(screen.drawLine(0, 100, 319, 100, 3));
  test::expectDone(screen.floodFill(160, 50, 3, 3));  // paint and border alike, as the game fills
  // Rows 0 to 99 are filled and row 100 is the line itself, 101 rows in all. The second fill, from
  // the bottom corner, then gets the 99 rows below the line.
  EXPECT_EQ(countColour(screen, 3), 101 * 320);

  test::expectDone(screen.floodFill(0, 199, 2, 3));
  EXPECT_EQ(countColour(screen, 2), 99 * 320);
}

TEST_F(Drawing, FloodFillFromABorderPixelChangesNothing) {
  test::expectDone(screen.drawCircle(40, 40, 4, 1));
  const std::set<Point> before = litPixels(screen);
  // (44,40) is the circle's rightmost point. Starting on the border still counts as success, with
  // nothing painted.
  test::expectDone(screen.floodFill(44, 40, 1, 1));
  EXPECT_EQ(litPixels(screen), before);
}

TEST_F(Drawing, FloodFillThatOutgrowsItsWorkAreaRunsOutOfMemory) {
  // A comb: every other row has a one-pixel tooth at every other column.
  for (int y = 1; y < Screen::height; y += 2) {
    for (int x = 1; x < Screen::width; x += 2) test::expectDone(screen.setPixel(x, y, 3));
  }
  // Each odd row is cut into 160 gaps one pixel wide, so the fill has far more separate runs to
  // remember than in an open area. It must report running out of memory as a result the caller can
  // check.
  test::expectRefused(outOfMemory, screen.floodFill(0, 0, 2, 3));
}

}  // namespace
}  // namespace varlok
