// The skinned scroll bar: its parts for a range of lengths and states, what
// it draws, and every request the mouse makes it send.
#include "ListFixture.h"
#include "foundation/SkinScrollBar.h"

using namespace liststest;

namespace {

class SkinScrollBarTest : public SkinGridTest {
 protected:
  // The bar's window goes before the base fixture cleans up. The handle is checked because a test
  // may have destroyed the window itself, as the table test does after each case.
  void TearDown() override {
    if (bar_.m_hWnd) bar_.DestroyWindow();
    SkinGridTest::TearDown();
  }

  // A vertical bar of the given length (or a horizontal one) with a state.
  void MakeBar(int length, SCROLLINFO si, bool vertical = true, bool driven = true) {
    // The rectangle is 30 pixels thick, more than one cell, so that the narrowing done by
    // SetBitmap can be seen. The length is kept exact because all the expected positions are
    // worked out from it.
    ASSERT_TRUE(bar_.Create(WS_CHILD | WS_VISIBLE | (vertical ? SBS_VERT : SBS_HORZ),
                            vertical ? CRect(50, 20, 80, 20 + length) : CRect(20, 50, 20 + length, 80),
                            &host_, 77));
    bar_.SetBitmap(skin_);
    bar_.SetScrollInfo(&si, TRUE);
    if (driven) host_.driven = &bar_;
    kit::RunUntilIdle();
  }

  int Pos() {
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    bar_.GetScrollInfo(&si, SIF_ALL);
    return si.nPos;
  }
  // Asks by message with only SIF_TRACKPOS in the mask. The drag test expects the dragged position
  // while the thumb is held and -1 once it is released.
  int TrackPos() {
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_TRACKPOS;
    bar_.SendMessage(SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&si));
    return si.nTrackPos;
  }
  // Client coordinates, worked out at the time of the call, so the point follows a thumb that has
  // moved. With the thumb at 10 to 28 it is (5, 19), the spot that several pixel checks below use.
  CPoint Mid(int part) { return bar_.GetPartRect(part).CenterPoint(); }

  CSkinScrollBar bar_;
};

TEST_F(SkinScrollBarTest, PartsFollowLengthPageAndPosition) {
  struct Case {
    int length, min, max, page, pos;
    int arrow;                   // each arrow's length
    int thumbFrom, thumbTo;      // the thumb along the bar, empty for none
  };
  // With channel = length - 2 * arrow, the thumb is page * channel / (max - min + 1) long and
  // starts at arrow + pos * (channel - thumb) / (max - min + 1 - page). For the second row that is
  // 180 * 10 / 100 = 18 and 10 + 90 * 162 / 90 = 172. Divisions round down, so a page of 1 in 1000
  // gives 0 and the minimum of 6 applies.
  const Case cases[] = {
      {200, 0, 99, 10, 0, 10, 10, 28},     // thumb = 10 * 180 / 100
      {200, 0, 99, 10, 90, 10, 172, 190},  // at the end of its run (r = 90)
      {200, 0, 99, 10, 45, 10, 91, 109},   // o = 45 * 162 / 90
      {200, 0, 999, 1, 0, 10, 10, 16},     // never shorter than 6
      {24, 0, 99, 10, 0, 10, 10, 10},      // channel of 4: no thumb
      {15, 0, 99, 10, 0, 7, 7, 7},         // shorter than two cells: arrows share it
      {200, 0, 99, 100, 0, 10, 10, 10},    // nothing to scroll: no thumb drawn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "length " << c.length << " page " << c.page << " pos " << c.pos);
    MakeBar(c.length, Info(c.min, c.max, c.page, c.pos));
    EXPECT_EQ(bar_.GetPartRect(CSkinScrollBar::PART_FIRSTARROW), CRect(0, 0, kCell, c.arrow));
    EXPECT_EQ(bar_.GetPartRect(CSkinScrollBar::PART_SECONDARROW),
              CRect(0, c.length - c.arrow, kCell, c.length));
    if (c.thumbTo > c.thumbFrom) {
      EXPECT_EQ(bar_.GetPartRect(CSkinScrollBar::PART_THUMB), CRect(0, c.thumbFrom, kCell, c.thumbTo));
      // Parts are half-open: the thumb's first pixel belongs to it and thumbTo already belongs to
      // the next part. At position 90 the thumb ends at 190, where the second arrow starts, so no
      // channel lies between them.
      EXPECT_EQ(bar_.HitTest(CPoint(3, c.thumbFrom)), CSkinScrollBar::PART_THUMB);
      EXPECT_EQ(bar_.HitTest(CPoint(3, c.thumbTo)), c.thumbTo < c.length - c.arrow
                                                          ? CSkinScrollBar::PART_CHANNELAFTER
                                                          : CSkinScrollBar::PART_SECONDARROW);
    }
    // What is drawn: the thumb cell where the thumb is, else channel or arrow.
    const int probe = c.thumbTo > c.thumbFrom ? (c.thumbFrom + c.thumbTo) / 2 : c.length / 2;
    // Without a thumb the middle of the bar is probed. At length 15 the arrows cover 0 to 6 and 8
    // to 14, so the probe at 7 hits the one channel pixel left over.
    const COLORREF expected = c.thumbTo > c.thumbFrom ? CellColour(2, 0)
                              : c.length - 2 * c.arrow > 0 ? CellColour(3, 0)
                                                           : (probe < c.arrow ? CellColour(0, 0) : CellColour(1, 0));
    EXPECT_EQ(kit::PixelAt(bar_.m_hWnd, 4, probe), expected);
    // The two ends differ: a point before the bar is no part, while one past its end still counts
    // as the second arrow.
    EXPECT_EQ(bar_.HitTest(CPoint(3, -1)), CSkinScrollBar::PART_NONE);
    EXPECT_EQ(bar_.HitTest(CPoint(3, c.length + 5)), CSkinScrollBar::PART_SECONDARROW);
    // The same bar object is created again for the next case, so its window has to be gone by
    // then.
    bar_.DestroyWindow();
  }
}

TEST_F(SkinScrollBarTest, SetBitmapMakesTheBarOneCellThick) {
  MakeBar(200, Info(0, 99, 10, 0));
  CRect rc;
  bar_.GetClientRect(&rc);
  // Created 30 wide, the bar is now one cell wide, and its length is untouched.
  EXPECT_EQ(rc.Width(), kCell);
  EXPECT_EQ(rc.Height(), 200);
  EXPECT_EQ(kit::PixelAt(bar_.m_hWnd, 5, 2), CellColour(0, 0));
  EXPECT_EQ(kit::PixelAt(bar_.m_hWnd, 5, 197), CellColour(1, 0));
  EXPECT_EQ(kit::PixelAt(bar_.m_hWnd, 5, 100), CellColour(3, 0));
}

TEST_F(SkinScrollBarTest, HoverAndPressShowTheirRows) {
  MakeBar(200, Info(0, 99, 10, 0));
  kit::MoveMouse(bar_.m_hWnd, Mid(CSkinScrollBar::PART_THUMB));
  kit::RunUntilIdle();
  EXPECT_EQ(kit::PixelAt(bar_.m_hWnd, 5, 19), CellColour(2, 1));
  kit::MoveMouse(bar_.m_hWnd, Mid(CSkinScrollBar::PART_SECONDARROW));
  kit::RunUntilIdle();
  // Moving on to the arrow must also repaint the thumb, or it would stay in its hover row.
  EXPECT_EQ(kit::PixelAt(bar_.m_hWnd, 5, 19), CellColour(2, 0));
  EXPECT_EQ(kit::PixelAt(bar_.m_hWnd, 5, 195), CellColour(1, 1));
  kit::Press(bar_.m_hWnd, Mid(CSkinScrollBar::PART_SECONDARROW));
  kit::RunUntilIdle(100);
  EXPECT_EQ(kit::PixelAt(bar_.m_hWnd, 5, 195), CellColour(1, 2));
  kit::Release(bar_.m_hWnd, Mid(CSkinScrollBar::PART_SECONDARROW));
  kit::RunUntilIdle(100);
  // The release puts the arrow back in its normal row although the pointer is still over it.
  EXPECT_EQ(kit::PixelAt(bar_.m_hWnd, 5, 195), CellColour(1, 0));
}

TEST_F(SkinScrollBarTest, HeldArrowRepeatsAfterADelayAndPausesOffTheArrow) {
  MakeBar(200, Info(0, 99, 10, 0));
  const CPoint arrow = Mid(CSkinScrollBar::PART_SECONDARROW);
  kit::Press(bar_.m_hWnd, arrow);
  // The first request is sent by the press itself, before any timer has had time to run.
  ASSERT_EQ(host_.requests.size(), 1u);
  EXPECT_EQ(host_.requests[0].message, static_cast<UINT>(WM_VSCROLL));
  EXPECT_EQ(host_.requests[0].code, SB_LINEDOWN);
  EXPECT_EQ(host_.requests[0].from, bar_.m_hWnd);
  kit::RunFor(400);
  EXPECT_EQ(host_.Count(SB_LINEDOWN), 1) << "nothing more before 500 ms";
  kit::RunFor(700);  // 1100 ms: the delayed one, then one every 100 ms
  const int held = host_.Count(SB_LINEDOWN);
  // On time there would be 8: one at the press, one at 500 ms and six from 600 to 1100 ms. The
  // wide bounds allow for late timers on a busy machine.
  EXPECT_GE(held, 4);
  EXPECT_LE(held, 9);

  kit::MoveMouse(bar_.m_hWnd, CPoint(5, 100));  // off the arrow
  // A short run lets a request already on its way arrive before the count is taken as the
  // reference.
  kit::RunFor(30);
  const int paused = host_.Count(SB_LINEDOWN);
  kit::RunFor(400);
  EXPECT_EQ(host_.Count(SB_LINEDOWN), paused);
  // The button is still down, so coming back to the arrow resumes the repeats without a new press.
  kit::MoveMouse(bar_.m_hWnd, arrow);
  kit::RunFor(400);
  EXPECT_GT(host_.Count(SB_LINEDOWN), paused);

  kit::Release(bar_.m_hWnd, arrow);
  kit::RunFor(30);
  const int released = host_.Count(SB_LINEDOWN);
  kit::RunFor(400);
  EXPECT_EQ(host_.Count(SB_LINEDOWN), released);
  // Each request moved the bar by one line from 0, and the end at 90 is far off, so position and
  // count agree.
  EXPECT_EQ(Pos(), released);
}

TEST_F(SkinScrollBarTest, HeldArrowStopsAtTheStart) {
  MakeBar(200, Info(0, 99, 10, 2));
  kit::Press(bar_.m_hWnd, Mid(CSkinScrollBar::PART_FIRSTARROW));
  // Long enough for about nine requests, yet the second one reaches 0 and the repeats must end
  // there.
  kit::RunFor(1200);
  kit::Release(bar_.m_hWnd, Mid(CSkinScrollBar::PART_FIRSTARROW));
  EXPECT_EQ(Pos(), 0);
  // Two steps and the first, immediate request at position 2 -> 1.
  EXPECT_EQ(host_.Count(SB_LINEUP), 2);
}

TEST_F(SkinScrollBarTest, HeldChannelPagesUntilTheThumbReachesThePointer) {
  MakeBar(200, Info(0, 99, 10, 0));
  const CPoint target(5, 120);
  kit::Press(bar_.m_hWnd, target);
  EXPECT_EQ(host_.Count(SB_PAGEDOWN), 1);
  kit::RunFor(2000);
  kit::Release(bar_.m_hWnd, target);
  // The thumb starts at 10 + pos * 162 / 90. At 50 it covers 100 to 118 and misses y = 120; at 60
  // it covers 118 to 136 and holds it, so six pages are enough.
  EXPECT_TRUE(bar_.GetPartRect(CSkinScrollBar::PART_THUMB).PtInRect(target));
  const int pages = host_.Count(SB_PAGEDOWN);
  EXPECT_EQ(Pos(), pages * 10);
  EXPECT_LT(Pos(), 90) << "the thumb stopped under the pointer, not at the end";
}

TEST_F(SkinScrollBarTest, ThumbDragTracksChangesAndEndsWithOnePosition) {
  MakeBar(200, Info(0, 99, 10, 0));
  const CPoint grab = Mid(CSkinScrollBar::PART_THUMB);
  kit::Press(bar_.m_hWnd, grab);
  EXPECT_TRUE(bar_.IsDragging());
  EXPECT_EQ(TrackPos(), 0);
  kit::MoveMouse(bar_.m_hWnd, CPoint(grab.x + 3, grab.y));  // across only: no change
  kit::RunUntilIdle(100);
  EXPECT_EQ(host_.Count(SB_THUMBTRACK), 0);
  kit::MoveMouse(bar_.m_hWnd, CPoint(grab.x, grab.y + 36));  // 36 * 90 / 162 = 20
  kit::RunUntilIdle(100);
  kit::MoveMouse(bar_.m_hWnd, CPoint(grab.x, grab.y + 37));  // still 20
  kit::RunUntilIdle(100);
  // The pointer ends at y = 219, below the 200-pixel bar. Unclamped the move would give 200 * 90 /
  // 162 = 111.
  kit::MoveMouse(bar_.m_hWnd, CPoint(grab.x, grab.y + 200));  // clamped to 90
  kit::RunUntilIdle(100);
  // Three moves along the bar give two requests, because the one that still maps to 20 changes
  // nothing. The press on the thumb sends none either, so the first record is the track to 20.
  ASSERT_EQ(host_.Count(SB_THUMBTRACK), 2);
  EXPECT_EQ(host_.requests[0].pos, 20);
  EXPECT_EQ(host_.requests[1].pos, 90);
  EXPECT_EQ(TrackPos(), 90);
  EXPECT_EQ(Pos(), 0) << "tracking leaves the position alone";
  // The thumb is drawn where it is dragged, pressed, with channel behind.
  EXPECT_EQ(kit::PixelAt(bar_.m_hWnd, 5, 180), CellColour(2, 2));
  // The thumb's old place, 10 to 28, has to be repainted as channel.
  EXPECT_EQ(kit::PixelAt(bar_.m_hWnd, 5, 19), CellColour(3, 0));

  kit::Release(bar_.m_hWnd, CPoint(grab.x, grab.y + 200));
  kit::RunUntilIdle(100);
  EXPECT_FALSE(bar_.IsDragging());
  ASSERT_EQ(host_.Count(SB_THUMBPOSITION), 1);
  EXPECT_EQ(host_.requests.back().code, SB_THUMBPOSITION);
  EXPECT_EQ(host_.requests.back().pos, 90);
  EXPECT_EQ(TrackPos(), -1);
  EXPECT_EQ(Pos(), 90);
  // Normal, not hover: the pointer was released outside the bar.
  EXPECT_EQ(kit::PixelAt(bar_.m_hWnd, 5, 180), CellColour(2, 0));
}

TEST_F(SkinScrollBarTest, HorizontalBarWorksAlongX) {
  MakeBar(200, Info(0, 99, 10, 0), false);
  CRect rc;
  bar_.GetClientRect(&rc);
  EXPECT_EQ(rc.Height(), kCell);
  EXPECT_EQ(kit::PixelAt(bar_.m_hWnd, 2, 5), CellColour(4, 0));
  EXPECT_EQ(kit::PixelAt(bar_.m_hWnd, 197, 5), CellColour(5, 0));
  EXPECT_EQ(kit::PixelAt(bar_.m_hWnd, 19, 5), CellColour(6, 0));
  EXPECT_EQ(kit::PixelAt(bar_.m_hWnd, 100, 5), CellColour(7, 0));
  const CPoint grab = Mid(CSkinScrollBar::PART_THUMB);
  // The same 36 pixels as in the vertical drag, now along x, so the result is again 20.
  kit::Drag(bar_.m_hWnd, grab, CPoint(grab.x + 36, grab.y), 2);
  kit::RunUntilIdle(100);
  ASSERT_FALSE(host_.requests.empty());
  EXPECT_EQ(host_.requests.back().message, static_cast<UINT>(WM_HSCROLL));
  EXPECT_EQ(host_.requests.back().code, SB_THUMBPOSITION);
  EXPECT_EQ(host_.requests.back().pos, 20);
}

}  // namespace
