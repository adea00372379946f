// CWnd's scrolling members: a window with its own horizontal bar scrolls its
// children on WM_HSCROLL, as a strip of cells does; the bar's information
// and limit read back through the members; the caret members.
#include "MfcFixture.h"

namespace test = platform::user::test;

namespace {

constexpr int kStep = 10;

class CStrip : public CWnd {
 public:
  std::vector<UINT> codes;
  std::vector<bool> fromOwnBar;

 protected:
  afx_msg void OnHScroll(UINT code, UINT, CScrollBar* bar) {
    codes.push_back(code);
    fromOwnBar.push_back(bar == nullptr);
    if (code != SB_LINERIGHT && code != SB_LINELEFT) return;
    const int old = GetScrollPos(SB_HORZ);
    const int pos = std::clamp(old + (code == SB_LINERIGHT ? 1 : -1), 0, GetScrollLimit(SB_HORZ));
    if (pos == old) return;
    SetScrollPos(SB_HORZ, pos);
    ScrollWindow((old - pos) * kStep, 0);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CStrip, CWnd)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

class WndScrollTest : public mfctest::MfcTest {};

TEST_F(WndScrollTest, AStripScrollsItsChildrenWithItsOwnBar) {
  CStrip strip;
  ASSERT_TRUE(strip.CreateEx(0, AfxRegisterWndClass(0), L"strip", WS_POPUP | WS_VISIBLE | WS_HSCROLL, 10, 10, 300,
                             80, nullptr, nullptr));
  CRect client;
  strip.GetClientRect(&client);
  const int barHeight = GetSystemMetrics(SM_CYHSCROLL);
  EXPECT_EQ(client.Height(), 80 - barHeight);
  CWnd cell;
  ASSERT_TRUE(cell.Create(nullptr, L"cell", WS_CHILD | WS_VISIBLE, CRect(40, 5, 90, 45), &strip, 1));

  SCROLLINFO si{};
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMax = 9;
  si.nPage = 4;
  strip.SetScrollInfo(SB_HORZ, &si);
  EXPECT_EQ(strip.GetScrollLimit(SB_HORZ), 6);
  SCROLLINFO back{};
  ASSERT_TRUE(strip.GetScrollInfo(SB_HORZ, &back));
  EXPECT_EQ(back.nMax, 9);
  EXPECT_EQ(back.nPage, 4u);
  test::RunUntilIdle();

  // The right arrow, at the bar's right end.
  test::Click(strip.m_hWnd, POINT{300 - barHeight / 2, 80 - barHeight / 2});
  test::RunUntilIdle();
  ASSERT_FALSE(strip.codes.empty());
  EXPECT_EQ(strip.codes.front(), static_cast<UINT>(SB_LINERIGHT));
  EXPECT_EQ(strip.codes.back(), static_cast<UINT>(SB_ENDSCROLL));
  for (bool own : strip.fromOwnBar) EXPECT_TRUE(own);
  const int steps = strip.GetScrollPos(SB_HORZ);
  EXPECT_GE(steps, 1);
  CRect place;
  cell.GetWindowRect(&place);
  strip.ScreenToClient(&place);
  EXPECT_EQ(place.left, 40 - steps * kStep) << "the cell moved with the scroll";

  // The caret members reach the thread's caret.
  strip.CreateSolidCaret(2, 14);
  CWnd::SetCaretPos(CPoint(7, 9));
  EXPECT_EQ(CWnd::GetCaretPos(), CPoint(7, 9));
  strip.ShowCaret();
  strip.HideCaret();
  EXPECT_TRUE(::DestroyCaret());
  strip.DestroyWindow();
}

}  // namespace
