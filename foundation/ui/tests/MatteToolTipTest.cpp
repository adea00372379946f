// The matte window (opacity, rounded shape, hole, input hand-over), the
// picture tip and the pink text tip.
#include <QColor>

#include "BoxFixture.h"
#include "foundation/CustomToolTip.h"
#include "foundation/DlgMatteWnd.h"
#include "foundation/Tools.h"
#include "foundation/ToolTipDlg.h"

namespace boxtest {
namespace {

// A window that records the input it is handed.
class CInputSink : public CWnd {
 public:
  std::vector<UINT> received;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Recorded before the base class sees the message, so the order in the vector is the order of
    // arrival. Button releases count here because the hand-over test expects the whole click,
    // press and release, to reach the target.
    if (message == WM_KEYDOWN || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) received.push_back(message);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Records keys and presses that get as far as the matte's own window procedure. The hand-over test
// expects this list to stay empty with or without a target, so the matte has to take such input
// out of the queue before it is dispatched.
class CProbeMatte : public CDlgMatteWnd {
 public:
  using CDlgMatteWnd::CDlgMatteWnd;
  std::vector<UINT> received;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN || message == WM_LBUTTONDOWN) received.push_back(message);
    return CDlgMatteWnd::WindowProc(message, wParam, lParam);
  }
};

// Lays the matte exactly over the other window's screen rectangle, shows it without activating it,
// and pumps messages until idle so that region, opacity and painting can be checked at once. FALSE
// means the dialog could not be created.
BOOL OpenMatte(CDlgMatteWnd& matte, CWnd& over) {
  if (!matte.Create(IDD_DLGMATTE, &over)) return FALSE;
  CRect rc;
  over.GetWindowRect(&rc);
  matte.MoveWindow(rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
  matte.ShowWindow(SW_SHOWNA);
  kit::RunUntilIdle();
  return TRUE;
}

// Takes x and y from the window's top left corner, not from the screen. GetWindowRgn copies into a
// region that must already exist, and returns 0 for a window that has none, so such a window
// reports every point as outside.
bool InRegion(HWND hwnd, int x, int y) {
  HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
  const bool has = ::GetWindowRgn(hwnd, rgn) != 0 && ::PtInRegion(rgn, x, y);
  ::DeleteObject(rgn);
  return has;
}

TEST_F(BoxTest, MatteIsBlackRoundedAndLetsItsOpacityOfTheWindowThrough) {
  CWnd main;
  ASSERT_TRUE(CreateMain(main, 300, 200));
  CDlgMatteWnd matte(&main, 40);
  ASSERT_TRUE(OpenMatte(matte, main));
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(::GetLayeredWindowAttributes(matte.m_hWnd, nullptr, &alpha, &flags));
  // 40 percent of 255 is exactly 102.
  EXPECT_EQ(alpha, 102);
  EXPECT_EQ(flags & LWA_ALPHA, static_cast<DWORD>(LWA_ALPHA));
  EXPECT_EQ(kit::PixelAt(matte.m_hWnd, 150, 100), RGB(0, 0, 0));
  EXPECT_TRUE(InRegion(matte.m_hWnd, 150, 100));
  // Eight pixels along the top edge the corner's curve has already ended, while (0, 0) is still
  // cut away.
  EXPECT_TRUE(InRegion(matte.m_hWnd, 8, 0));
  EXPECT_FALSE(InRegion(matte.m_hWnd, 0, 0));  // a rounded corner
  EXPECT_FALSE(InRegion(matte.m_hWnd, 299, 199));

  CDlgMatteWnd half(&main, 50);
  ASSERT_TRUE(OpenMatte(half, main));
  ASSERT_TRUE(::GetLayeredWindowAttributes(half.m_hWnd, nullptr, &alpha, nullptr));
  // 50 * 255 / 100 is 127.5, and the fraction is dropped.
  EXPECT_EQ(alpha, 127);
  half.DestroyWindow();
  matte.DestroyWindow();
  main.DestroyWindow();
}

TEST_F(BoxTest, WindowAlphaIsPercentOf255RoundedDown) {
  CWnd popup;
  ASSERT_TRUE(CreateMain(popup, 50, 50));
  // 70 percent gives 178.5 and 85 percent gives 216.75, so rounding to nearest would fail with 179
  // and 217.
  const std::pair<int, BYTE> cases[] = {{70, 178}, {85, 216}, {40, 102}, {100, 255}, {0, 0}};
  for (const auto& [percent, expected] : cases) {
    CTools::SetWndAlpha(popup.m_hWnd, percent);
    // Starts at a value that no case expects, so an alpha that was never filled in cannot pass for
    // the 0 percent case.
    BYTE alpha = 1;
    ASSERT_TRUE(::GetLayeredWindowAttributes(popup.m_hWnd, nullptr, &alpha, nullptr)) << percent;
    EXPECT_EQ(alpha, expected) << percent;
  }
  EXPECT_TRUE(::GetWindowLongPtrW(popup.m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED);
  popup.DestroyWindow();
}

TEST_F(BoxTest, MatteHoleLeavesItsRectangleOpenAndOneOutsideAddsToTheShape) {
  CWnd main;
  ASSERT_TRUE(CreateMain(main, 300, 200));
  CDlgMatteWnd matte(&main, 40);
  ASSERT_TRUE(OpenMatte(matte, main));

  // wParam packs left and top, lParam width and height: the hole covers x 10 to 39 and y 20 to 59.
  // The checks below take its first and last pixel, then points one pixel outside its left, right
  // and bottom edges.
  matte.SendMessage(UWM_MATTE_HOLE, MAKEWPARAM(10, 20), MAKELPARAM(30, 40));
  EXPECT_FALSE(InRegion(matte.m_hWnd, 10, 20));
  EXPECT_FALSE(InRegion(matte.m_hWnd, 39, 59));
  EXPECT_FALSE(InRegion(matte.m_hWnd, 25, 40));
  EXPECT_TRUE(InRegion(matte.m_hWnd, 9, 40));
  EXPECT_TRUE(InRegion(matte.m_hWnd, 40, 40));
  EXPECT_TRUE(InRegion(matte.m_hWnd, 25, 60));
  EXPECT_TRUE(InRegion(matte.m_hWnd, 150, 100));

  // Exclusive-or: a hole beyond the client area adds that part instead.
  matte.SendMessage(UWM_MATTE_HOLE, MAKEWPARAM(310, 20), MAKELPARAM(20, 20));
  // This hole spans x 310 to 329, past the 300-pixel width, so there is nothing to cut out and the
  // exclusive-or joins it to the shape.
  EXPECT_TRUE(InRegion(matte.m_hWnd, 315, 25));
  EXPECT_TRUE(InRegion(matte.m_hWnd, 20, 30));  // the earlier hole is closed again
  matte.DestroyWindow();
  main.DestroyWindow();
}

TEST_F(BoxTest, MatteHandsKeysAndClicksToItsTargetOrDropsThem) {
  CWnd main;
  ASSERT_TRUE(CreateMain(main, 300, 200));
  CInputSink target;
  ASSERT_TRUE(target.CreateEx(0, AfxRegisterWndClass(0), L"target", WS_POPUP | WS_VISIBLE, 400, 20, 50, 50,
                              nullptr, nullptr));
  CProbeMatte matte(&main, 40);
  ASSERT_TRUE(OpenMatte(matte, main));

  matte.m_hTargetWnd = target.m_hWnd;
  // Posted, not sent: SendMessage would call the matte's window procedure directly, skip the
  // message loop and land in matte.received.
  matte.PostMessage(WM_KEYDOWN, 'A', 0);
  kit::Click(matte.m_hWnd, POINT{150, 100});
  kit::RunUntilIdle();
  EXPECT_EQ(target.received, (std::vector<UINT>{WM_KEYDOWN, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  EXPECT_TRUE(matte.received.empty());

  target.received.clear();
  // Without a target the same input must vanish: the matte neither passes it on nor handles it
  // itself.
  matte.m_hTargetWnd = nullptr;
  matte.PostMessage(WM_KEYDOWN, 'B', 0);
  kit::Click(matte.m_hWnd, POINT{150, 100});
  kit::RunUntilIdle();
  EXPECT_TRUE(target.received.empty());
  EXPECT_TRUE(matte.received.empty());
  matte.DestroyWindow();
  target.DestroyWindow();
  main.DestroyWindow();
}

// Saves a one-colour PNG and returns its wide path. The name is widened char by char, which is
// right only for ASCII names. An existing file of that name is overwritten.
std::wstring WritePicture(const testkit::TempDir& dir, const char* name, int w, int h, QColor colour) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(colour);
  const std::string path = dir.path() + "/" + name;
  image.save(QString::fromStdString(path), "PNG");
  return dir.wpath() + std::wstring(name, name + strlen(name));
}

TEST_F(BoxTest, PictureTipFitsWithin400By300LeftOfItsAnchor) {
  CWnd anchor;
  ASSERT_TRUE(anchor.CreateEx(0, AfxRegisterWndClass(0), L"anchor", WS_POPUP | WS_VISIBLE, 500, 100, 200, 200,
                              nullptr, nullptr));
  CToolTipDlg tip(IDD_DLGMATTE + 1000);
  tip.m_pAnchorWnd = &anchor;
  ASSERT_TRUE(tip.Create(IDD_DLGMATTE + 1000, &anchor));
  POINT origin{0, 0};
  anchor.ClientToScreen(&origin);

  struct Case {
    int w, h, shownW, shownH;
  };
  // One factor scales both sides: 1200x300 shrinks by 3 to 400x100, and 800x900 is bound by its
  // height, 800 * 300 / 900 = 266.7, cut to 266. Smaller pictures are not enlarged.
  const Case cases[] = {{1200, 300, 400, 100}, {800, 900, 266, 300}, {200, 100, 200, 100}, {400, 100, 400, 100}};
  for (const Case& c : cases) {
    // Each case reuses the name tip.png, so the tip has to read the file again on every call and
    // not rely on an unchanged path.
    tip.SetTipImage(WritePicture(temp_, "tip.png", c.w, c.h, QColor(20, 200, 90)));
    CRect rc;
    tip.GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), c.shownW) << c.w << "x" << c.h;
    EXPECT_EQ(rc.Height(), c.shownH) << c.w << "x" << c.h;
    // The right edge stays on the anchor's client edge whatever the width, so a narrower picture
    // moves the tip's left side.
    EXPECT_EQ(rc.right, origin.x);
    EXPECT_EQ(rc.top, origin.y + 50);
  }
  tip.ShowWindow(SW_SHOWNA);
  EXPECT_EQ(kit::PixelAt(tip.m_hWnd, 0, 0), RGB(50, 50, 50));    // the 2-pixel frame
  EXPECT_EQ(kit::PixelAt(tip.m_hWnd, 100, 50), RGB(20, 200, 90));  // the picture

  // A picture that cannot be read leaves the tip dark and where it was.
  CRect before;
  tip.GetWindowRect(&before);
  tip.SetTipImage(temp_.wpath() + L"missing.png");
  CRect after;
  tip.GetWindowRect(&after);
  EXPECT_EQ(after, before);
  // The same point showed the green picture before the failed load, so the old picture must be
  // dropped, not kept.
  EXPECT_EQ(kit::PixelAt(tip.m_hWnd, 100, 50), RGB(50, 50, 50));
  tip.DestroyWindow();
  anchor.DestroyWindow();
}

TEST_F(BoxTest, TextTipPaintsOneCentredLineOnPink) {
  CWnd owner;
  ASSERT_TRUE(CreateMain(owner, 200, 100));
  CCustomToolTip tip;
  ASSERT_TRUE(tip.Create(&owner));
  tip.SetTipText(L"贴纸");
  RECT margin{};
  tip.GetMargin(&margin);
  EXPECT_EQ(margin.right, 80);
  EXPECT_EQ(margin.bottom, 10);
  // A fixed size of 120x30 puts the expected middle of the text at (60, 15).
  tip.SetWindowPos(nullptr, 10, 10, 120, 30, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  const QImage shown = kit::Capture(tip.m_hWnd);
  ASSERT_EQ(shown.width(), 120);
  const QRgb pink = qRgb(255, 152, 174);
  // The mask drops the alpha byte, so only the colour is compared.
  EXPECT_EQ(shown.pixel(1, 1) & 0xFFFFFF, pink & 0xFFFFFF);
  // Text pixels lie around the middle, none near the edges.
  QRect ink;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      if ((shown.pixel(x, y) & 0xFFFFFF) != (pink & 0xFFFFFF)) ink |= QRect(x, y, 1, 1);
  ASSERT_FALSE(ink.isEmpty());
  // The bounds enclose the drawn strokes, not the text's layout box, so the centre may be off by a
  // few pixels.
  EXPECT_NEAR(ink.center().x(), 60, 3);
  EXPECT_NEAR(ink.center().y(), 15, 3);
  tip.DestroyWindow();
  owner.DestroyWindow();
}

}  // namespace
}  // namespace boxtest
