// The picture lists' grid: which cells a scrolled grid places and where, and
// how the hovered cell's buttons follow the pointer and a press.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/ThumbGrid.h"
#include "gdiplus/GdiPlus.h"
#include "user/TestKit.h"

namespace {

struct Placed {
  int index;
  RECT cell;
};

std::vector<Placed> Place(const thumb_grid::Grid& grid, int count, int cx, int cy, int top, int* first, int* last) {
  std::vector<Placed> out;
  *first = thumb_grid::PlaceCells(grid, count, cx, cy, top,
                                  [&out](int i, const RECT& cell) { out.push_back({i, cell}); }, last);
  return out;
}

TEST(ThumbGrid, CellsFromTheFirstRowInViewToTheLastWhoseTopIsInTheClient) {
  // Three frames of 210 × 170 across 740: gaps of (740 - 630) / 4 = 27.
  const thumb_grid::Grid grid = {3, 210, 170, 190};
  struct Case {
    const char* what;
    int count, top;
    int first, last;     // as returned
    int firstTop;        // top of the first placed cell
  } const cases[] = {
      {"unscrolled", 10, 41, 0, 8, 41},            // rows at 41, 231, 421; 611 is below 580
      {"a row and a bit scrolled", 10, -230, 3, 9, -40},
      {"exactly a row scrolled", 10, -190, 3, 9, 0},
      {"past the end", 4, -400, 6, -1, 0},
      {"empty", 0, 41, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int first = -2, last = -2;
    const std::vector<Placed> placed = Place(grid, c.count, 740, 580, c.top, &first, &last);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
    if (c.last < 0) {
      EXPECT_TRUE(placed.empty());
      continue;
    }
    ASSERT_EQ(placed.size(), static_cast<size_t>(c.last - c.first + 1));
    for (size_t k = 0; k < placed.size(); ++k) {
      const int i = c.first + static_cast<int>(k);
      EXPECT_EQ(placed[k].index, i);
      const RECT expected = {27 + (i % 3) * 237, c.firstTop + 190 * static_cast<int>(k / 3),
                             27 + (i % 3) * 237 + 210, c.firstTop + 190 * static_cast<int>(k / 3) + 170};
      EXPECT_TRUE(::EqualRect(&placed[k].cell, &expected)) << i;
    }
  }
}

TEST(ThumbGrid, TheButtonRowFollowsThePointerAndAPress) {
  platform::user::test::EnsureApplication();
  std::vector<DrawnButton> records(3);
  std::vector<DrawnButton*> row;
  for (DrawnButton& b : records) {
    b.pStateImages[0] = new Gdiplus::Bitmap(20, 10, PixelFormat32bppARGB);
    row.push_back(&b);
  }
  records[1].nState = 3;  // disabled by the layout
  thumb_grid::PlaceButtonRow(row, 100, 50, 5);
  const RECT expected[3] = {{100, 50, 120, 60}, {125, 50, 145, 60}, {150, 50, 170, 60}};
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(::EqualRect(&records[i].rc, &expected[i])) << i;

  int pressed = 7;
  thumb_grid::TrackButtonRow(row, POINT{130, 55}, false, &pressed);  // over the disabled one
  EXPECT_EQ(records[0].nState, 0);
  EXPECT_EQ(records[1].nState, 3);
  EXPECT_EQ(pressed, 7);
  thumb_grid::TrackButtonRow(row, POINT{160, 55}, true, &pressed);
  EXPECT_EQ(records[2].nState, 2);
  EXPECT_EQ(pressed, 2);
  thumb_grid::TrackButtonRow(row, POINT{161, 56}, false, &pressed);
  EXPECT_EQ(records[2].nState, 2);  // stays pressed while hovered
  thumb_grid::TrackButtonRow(row, POINT{10, 10}, true, &pressed);
  EXPECT_EQ(pressed, -1);
  EXPECT_EQ(records[2].nState, 0);
  records[0].nState = 1;
  thumb_grid::ResetButtonRow(row);
  EXPECT_EQ(records[0].nState, 0);
  EXPECT_EQ(records[1].nState, 3);

  // The pointer leaves: only the hovered button goes back, a pressed one and
  // a disabled one keep their state, and a row with none in hover says so.
  records[0].nState = 2;
  records[2].nState = 1;
  EXPECT_TRUE(thumb_grid::LeaveButtonRow(row));
  EXPECT_EQ(records[0].nState, 2);
  EXPECT_EQ(records[1].nState, 3);
  EXPECT_EQ(records[2].nState, 0);
  EXPECT_FALSE(thumb_grid::LeaveButtonRow(row));

  // The navigation band: 453 high, its top at (600 - 453) / 2 + 35 = 108.
  EXPECT_EQ(thumb_grid::BandSide(740, 600, 35, 453, POINT{10, 107}), 0);
  EXPECT_EQ(thumb_grid::BandSide(740, 600, 35, 453, POINT{10, 108}), -1);
  EXPECT_EQ(thumb_grid::BandSide(740, 600, 35, 453, POINT{370, 560}), 1);
  EXPECT_EQ(thumb_grid::BandSide(740, 600, 35, 453, POINT{370, 561}), 0);
  for (DrawnButton& b : records) FreeStateImages(&b);
}

}  // namespace
