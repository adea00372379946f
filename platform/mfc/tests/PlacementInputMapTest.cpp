// The framework's handlers of window-position, mouse-activation and
// context-menu messages: their map entries reach them with the parameters
// unpacked, and calling the base handler keeps the default handling.
#include "MfcFixture.h"

namespace kit = platform::user::test;

namespace {

class PlacementInputMapTest : public mfctest::MfcTest {};

class CClampedWnd : public CWnd {
 public:
  std::vector<std::wstring> log;
  int widest = 100;
  CSize size;

 protected:
  afx_msg void OnWindowPosChanging(WINDOWPOS* wp) {
    CWnd::OnWindowPosChanging(wp);
    if (!(wp->flags & SWP_NOSIZE) && wp->cx > widest) wp->cx = widest;
    log.push_back(L"changing");
  }
  afx_msg void OnWindowPosChanged(WINDOWPOS* wp) {
    log.push_back(L"changed " + std::to_wstring(wp->cx));
    CWnd::OnWindowPosChanged(wp);  // WM_MOVE and WM_SIZE come from here
    log.push_back(L"after");
  }
  afx_msg void OnSize(UINT, int cx, int cy) {
    size = CSize(cx, cy);
    log.push_back(L"size");
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CClampedWnd, CWnd)
  ON_WM_WINDOWPOSCHANGING()
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_SIZE()
END_MESSAGE_MAP()

// Keeps what its context menu was asked with.
class CMenuHolder : public CWnd {
 public:
  CWnd* menuFrom = nullptr;
  CPoint menuAt{0, 0};

 protected:
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point) {
    menuFrom = pWnd;
    menuAt = point;
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMenuHolder, CWnd)
  ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

// A view in the library views' manner: a click gives it the keyboard.
class CFocusView : public CMenuHolder {
 public:
  int asked = 0;
  CWnd* desktop = nullptr;
  UINT hit = 0, mouseMessage = 0;

 protected:
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
    ++asked;
    desktop = pDesktopWnd;
    hit = nHitTest;
    mouseMessage = message;
    SetFocus();
    return CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFocusView, CMenuHolder)
  ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

TEST_F(PlacementInputMapTest, ClampInOnWindowPosChangingWinsAndOnSizeFollowsTheBaseHandler) {
  CClampedWnd wnd;
  ASSERT_TRUE(CreateTop(wnd, 80, 60));
  wnd.log.clear();
  wnd.MoveWindow(10, 10, 300, 90);
  CRect rc;
  wnd.GetClientRect(&rc);
  EXPECT_EQ(rc.Width(), 100);
  EXPECT_EQ(rc.Height(), 90);
  EXPECT_EQ(wnd.size, CSize(100, 90));
  EXPECT_EQ(wnd.log, (std::vector<std::wstring>{L"changing", L"changed 100", L"size", L"after"}));
  wnd.DestroyWindow();
}

TEST_F(PlacementInputMapTest, ClickFocusesTheViewAndUnhandledContextMenusReachTheParent) {
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), L"other", WS_POPUP | WS_VISIBLE, 400, 10, 50, 50,
                             nullptr, nullptr));
  CMenuHolder top;
  ASSERT_TRUE(CreateTop(top, 300, 200));
  CFocusView view;
  ASSERT_TRUE(view.Create(nullptr, L"view", WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 110), &top, 1));
  CWnd plain;
  ASSERT_TRUE(CreateChild(plain, top, 2, CRect(220, 10, 290, 60)));
  other.SetForegroundWindow();
  kit::RunUntilIdle();

  kit::Click(view.m_hWnd, POINT{5, 5});
  EXPECT_EQ(view.asked, 1);
  EXPECT_EQ(view.desktop, &top);
  EXPECT_EQ(view.hit, static_cast<UINT>(HTCLIENT));
  EXPECT_EQ(view.mouseMessage, static_cast<UINT>(WM_LBUTTONDOWN));
  EXPECT_EQ(CWnd::GetFocus(), &view);
  EXPECT_EQ(CWnd::GetActiveWindow(), &top);

  // A right click on a child without a menu of its own: the parent is asked,
  // told which child it came from and where on the screen.
  kit::Click(plain.m_hWnd, POINT{4, 3}, kit::Button::Right);
  EXPECT_EQ(top.menuFrom, &plain);
  EXPECT_EQ(top.menuAt, CPoint(10 + 220 + 4, 10 + 10 + 3));
  // From the keyboard the view takes it itself, without a point.
  kit::Key(top.m_hWnd, Qt::Key_F10, Qt::ShiftModifier);
  kit::RunUntilIdle();
  EXPECT_EQ(view.menuFrom, &view);
  EXPECT_EQ(view.menuAt, CPoint(-1, -1));

  plain.DestroyWindow();
  view.DestroyWindow();
  top.DestroyWindow();
  other.DestroyWindow();
}

}  // namespace
