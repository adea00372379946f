// Wrapping a window in skinned bars: the frame takes its place, the bars
// follow its scroll state and drive it, and unwrapping gives it back.
#include "ListFixture.h"
#include "foundation/SkinScrollWnd.h"

using namespace liststest;

namespace {

// A window that keeps a vertical scroll state and scrolls by lines and pages.
class CPane : public CWnd {
 public:
  std::vector<UINT> scrolls;  // codes received
  // Starts at -1 so that a received 0 can be told from no message at all.
  LPARAM lastFrom = -1;

  // The range starts at 0. Only the window's own scroll state changes; nothing is sent to the
  // frame, which has to find out by itself.
  void SetState(int max, int page, int pos) {
    SCROLLINFO si = Info(0, max, page, pos);
    ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
  }
  int Pos() { return ::GetScrollPos(m_hWnd, SB_VERT); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_VSCROLL) {
      scrolls.push_back(LOWORD(wParam));
      lastFrom = lParam;
      SCROLLINFO si{};
      si.cbSize = sizeof(si);
      si.fMask = SIF_ALL;
      ::GetScrollInfo(m_hWnd, SB_VERT, &si);
      int p = si.nPos;
      // Codes not named here leave the position as it is, but are still recorded above.
      if (LOWORD(wParam) == SB_LINEDOWN) ++p;
      if (LOWORD(wParam) == SB_PAGEDOWN) p += static_cast<int>(si.nPage);
      // The position travels in the high word as 16 bits, hence the cast to short.
      if (LOWORD(wParam) == SB_THUMBPOSITION) p = static_cast<short>(HIWORD(wParam));
      // The last position is max - page + 1, for instance 99 - 10 + 1 = 90, where the last page is
      // fully in view.
      SetState(si.nMax, static_cast<int>(si.nPage), std::min(p, si.nMax - static_cast<int>(si.nPage) + 1));
      return 0;
    }
    if (message == WM_MOUSEWHEEL) {  // three lines a notch, as the standard controls do
      SCROLLINFO si{};
      si.cbSize = sizeof(si);
      si.fMask = SIF_ALL;
      ::GetScrollInfo(m_hWnd, SB_VERT, &si);
      // Multiplying before dividing keeps parts of a notch: a delta of 60 gives 3 * 60 / 120 = 1
      // line. A delta of -240 moves the position 6 lines on.
      const int p = si.nPos - 3 * GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
      SetState(si.nMax, static_cast<int>(si.nPage),
               std::clamp(p, 0, si.nMax - static_cast<int>(si.nPage) + 1));
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class SkinScrollWndTest : public SkinGridTest {
 protected:
  // Unwrapping comes before the window is destroyed, and the frame object is deleted last. The
  // object outlives its window and belongs to this fixture; deleting a null pointer is harmless
  // when nothing was wrapped. After the unwrap test this is a second UnSkinWndScroll on a window
  // that is no longer wrapped.
  void TearDown() override {
    if (pane_.m_hWnd) {
      UnSkinWndScroll(&pane_);
      pane_.DestroyWindow();
    }
    delete frame_;
    SkinGridTest::TearDown();
  }
  void Wrap(DWORD style, DWORD exStyle = 0) {
    ASSERT_TRUE(pane_.CreateEx(exStyle, AfxRegisterWndClass(0), L"pane", WS_CHILD | WS_VISIBLE | style,
                               CRect(20, 30, 220, 230), &host_, 55));
    // The state is set before wrapping, so the frame finds a range of 0 to 99 with a page of 10
    // when it is made. The last position is then 90.
    pane_.SetState(99, 10, 0);
    frame_ = SkinWndScroll(&pane_, skin_);
    kit::RunUntilIdle();
  }

  CPane pane_;
  CSkinScrollWnd* frame_ = nullptr;
};

TEST_F(SkinScrollWndTest, FrameTakesThePlaceAndTheBarDrivesTheWindow) {
  Wrap(WS_VSCROLL);
  ASSERT_TRUE(frame_->m_hWnd);
  EXPECT_EQ(::GetParent(frame_->m_hWnd), host_.m_hWnd);
  // The frame carries the window's control id, so the parent finds it under the old number.
  EXPECT_EQ(frame_->GetDlgCtrlID(), 55);
  // There are two levels: the frame holds m_wndLimit, which clips, and the window sits inside
  // that.
  EXPECT_EQ(::GetParent(pane_.m_hWnd), frame_->m_wndLimit.m_hWnd);
  CRect fr;
  frame_->GetWindowRect(&fr);
  host_.ScreenToClient(&fr);
  EXPECT_EQ(fr, CRect(20, 30, 220, 230));

  // The vertical bar stands at the right edge, one cell wide; no corner.
  ASSERT_TRUE(frame_->m_sbVert.IsWindowVisible());
  EXPECT_FALSE(frame_->m_sbHorz.IsWindowVisible());
  CRect bar;
  frame_->m_sbVert.GetWindowRect(&bar);
  frame_->ScreenToClient(&bar);
  EXPECT_EQ(bar, CRect(190, 0, 200, 200));
  CRect limit;
  frame_->m_wndLimit.GetWindowRect(&limit);
  frame_->ScreenToClient(&limit);
  // The clip gets what the bar leaves over: 200 - 10 = 190 pixels.
  EXPECT_EQ(limit, CRect(0, 0, 190, 200));
  EXPECT_EQ(frame_->m_nAngleType, CSkinScrollWnd::CORNER_NONE);

  // Its state is the window's, and its arrow scrolls the window.
  int min = -1, max = 0;
  frame_->m_sbVert.GetScrollRange(&min, &max);
  EXPECT_EQ(min, 0);
  EXPECT_EQ(max, 99);
  const CPoint arrow = frame_->m_sbVert.GetPartRect(CSkinScrollBar::PART_SECONDARROW).CenterPoint();
  kit::Click(frame_->m_sbVert.m_hWnd, arrow);
  kit::RunUntilIdle();
  ASSERT_EQ(pane_.scrolls.size(), 1u);
  EXPECT_EQ(pane_.scrolls[0], static_cast<UINT>(SB_LINEDOWN));
  // A window's own standard scroll bar sends 0 here, so the window can't tell the skinned bar from
  // its own.
  EXPECT_EQ(pane_.lastFrom, 0) << "forwarded with no bar handle";
  EXPECT_EQ(pane_.Pos(), 1);
  // The request goes from the bar to the window, and the new position has to come back to the bar.
  EXPECT_EQ(frame_->m_sbVert.GetScrollPos(), 1);
}

TEST_F(SkinScrollWndTest, LeftBarsPutTheBarAndCornerOnTheLeft) {
  Wrap(WS_VSCROLL | WS_HSCROLL, WS_EX_LEFTSCROLLBAR);
  CRect bar;
  frame_->m_sbVert.GetWindowRect(&bar);
  frame_->ScreenToClient(&bar);
  EXPECT_EQ(bar.left, 0);
  EXPECT_EQ(bar.Width(), kCell);
  EXPECT_TRUE(frame_->m_sbHorz.IsWindowVisible());
  EXPECT_EQ(frame_->m_nAngleType, CSkinScrollWnd::CORNER_LEFT);
  CRect pane;
  pane_.GetWindowRect(&pane);
  frame_->m_wndLimit.ScreenToClient(&pane);
  EXPECT_EQ(pane.left, -kCell) << "the window's own bar lies left of the clip";
  kit::RunUntilIdle();
  // The point lies in the 10 by 10 square at the bottom left, where the two bars meet.
  EXPECT_EQ(kit::PixelAt(frame_->m_hWnd, 3, 197), CellColour(8, 1));
}

TEST_F(SkinScrollWndTest, ContentChangesReachTheBarsWithinHalfASecond) {
  Wrap(WS_VSCROLL);
  pane_.SetState(499, 20, 100);  // no erase, no message to the frame
  // The wait is longer than the promised half second, to leave room for a slow machine.
  EXPECT_TRUE(kit::RunUntil([&] { return frame_->m_sbVert.GetScrollPos() == 100; }, 800));
  int min = 0, max = 0;
  frame_->m_sbVert.GetScrollRange(&min, &max);
  EXPECT_EQ(max, 499);
}

TEST_F(SkinScrollWndTest, WheelScrollingTheWindowMovesTheBar) {
  Wrap(WS_VSCROLL);
  // Two notches toward the user, at three lines each.
  kit::Wheel(pane_.m_hWnd, CPoint(50, 50), -240);
  kit::RunUntilIdle();
  EXPECT_EQ(pane_.Pos(), 6);
  EXPECT_TRUE(kit::RunUntil([&] { return frame_->m_sbVert.GetScrollPos() == 6; }, 800));
  // The thumb is drawn where the position puts it: 6 * 162 / 90 = 10 past the arrow.
  kit::RunUntilIdle();
  EXPECT_EQ(frame_->m_sbVert.GetPartRect(CSkinScrollBar::PART_THUMB).top, kCell + 10);
  EXPECT_EQ(kit::PixelAt(frame_->m_sbVert.m_hWnd, 5, kCell + 12), CellColour(2, 0));
}

TEST_F(SkinScrollWndTest, DestroyingTheWindowUnwrapsItFirst) {
  Wrap(WS_VSCROLL);
  // The handle is kept beforehand, since the frame's m_hWnd is null once its window is gone.
  HWND frameWnd = frame_->m_hWnd;
  pane_.DestroyWindow();
  kit::RunUntilIdle();
  EXPECT_FALSE(::IsWindow(frameWnd));
  EXPECT_EQ(frame_->m_hWnd, nullptr);
}

TEST_F(SkinScrollWndTest, ClosingTheParentTakesFrameAndWindowDown) {
  Wrap(WS_VSCROLL | WS_HSCROLL);
  host_.DestroyWindow();
  kit::RunUntilIdle();
  // Both objects must have let go of their handles. TearDown relies on this: it skips the window
  // and only deletes the frame object.
  EXPECT_EQ(frame_->m_hWnd, nullptr);
  EXPECT_EQ(pane_.m_hWnd, nullptr);
}

TEST_F(SkinScrollWndTest, UnwrapGivesTheWindowBackInPlace) {
  Wrap(WS_VSCROLL);
  EXPECT_TRUE(UnSkinWndScroll(&pane_));
  EXPECT_EQ(::GetParent(pane_.m_hWnd), host_.m_hWnd);
  CRect rc;
  pane_.GetWindowRect(&rc);
  host_.ScreenToClient(&rc);
  EXPECT_EQ(rc, CRect(20, 30, 220, 230));
  // Nothing may be left in the window's user data after unwrapping.
  EXPECT_EQ(::GetWindowLongPtrW(pane_.m_hWnd, GWLP_USERDATA), 0);
  // The window scrolls by itself again.
  pane_.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(pane_.Pos(), 1);
}

}  // namespace
