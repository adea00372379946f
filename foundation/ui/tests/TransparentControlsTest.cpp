// The transparent edit, static and pop-up panel: each paints over the part
// of its owner's background that lies under it.
#include "SkinHost.h"
#include "foundation/TransparentDlg.h"
#include "foundation/TransparentEdit.h"
#include "foundation/TransparentStatic.h"

using namespace skintest;

namespace {

// Checks pixel by pixel that the transparent controls show their owner's background, and follows
// their text, input and pick handling. SetUp creates a 320 × 200 host before any control, because
// the controls are its children and take their background from its DCs. Background is asked in
// host coordinates, so pixel (x, y) of a control placed at (left, top) is compared with
// Background(left + x, top + y). Painting and input go through the message queue, so the tests run
// it until idle before they look at a result.
class TransparentControlsTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    ASSERT_TRUE(host.CreateHost(320, 200));
  }
  // The ASSERT here returns from this helper only, so a test goes on after a failed Create, with
  // the failure recorded.
  void MakeEdit(CTransparentEdit& edit, RECT rc, UINT id, DWORD style = 0) {
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | style, rc, &host, id));
    edit.SetEditFont(16, L"宋体", RGB(255, 255, 255), FW_NORMAL);
    kit::RunUntilIdle();
  }
  CString Text(CWnd& wnd) {
    CString text;
    wnd.GetWindowText(text);
    return text;
  }
  // Capture with the focus elsewhere, so that no caret shows.
  QImage Shown(CWnd& wnd) {
    host.SetFocus();
    kit::RunUntilIdle();
    return kit::Capture(wnd.GetSafeHwnd());
  }
  // As a fixture member, the host outlives the controls, which are locals of the test bodies.
  CSkinHost host;
};

}  // namespace

// The edit is 120 × 24, so (0, 0) and (119, 23) are its opposite corners; with no text, both and a
// point between must match the host exactly.
TEST_F(TransparentControlsTest, EditPaintsItsTextOverTheOwnersBackground) {
  CTransparentEdit edit(&CSkinHost::BkDC);
  MakeEdit(edit, {23, 31, 143, 55}, 1301);
  edit.SetWindowText(L"");
  kit::RunUntilIdle();
  for (POINT p : {POINT{0, 0}, POINT{60, 12}, POINT{119, 23}}) {
    EXPECT_EQ(kit::PixelAt(edit.GetSafeHwnd(), p.x, p.y), Background(23 + p.x, 31 + p.y));
  }
  EXPECT_FALSE(edit.GetStyle() & (ES_UPPERCASE | ES_LOWERCASE));
  EXPECT_TRUE(edit.GetStyle() & ES_AUTOHSCROLL);

  edit.SetWindowText(L"宝宝");
  // A column of 0 or more means that something was drawn over the background.
  EXPECT_GE(FirstDrawnColumn(Shown(edit), 23, 31), 0);
  // The short text ends well before the right edge, so the corner there must still show the host
  // and not a filled text box.
  EXPECT_EQ(kit::PixelAt(edit.GetSafeHwnd(), 119, 0), Background(23 + 119, 31));

  // The owner paints an edit's background itself through OnEraseBkgnd.
  CDC* target = &host.memDC;
  CDC scratch;
  scratch.CreateCompatibleDC(target);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(target, 120, 24);
  scratch.SelectObject(&bitmap);
  // Filled with a colour of its own first, so the pixel read below can only come from
  // OnEraseBkgnd. Pixel (5, 5) stands for (23 + 5, 31 + 5) = (28, 36) in the host.
  scratch.FillSolidRect(0, 0, 120, 24, RGB(1, 2, 3));
  EXPECT_TRUE(edit.OnEraseBkgnd(&scratch));
  EXPECT_EQ(scratch.GetPixel(5, 5), Background(28, 36));
}

TEST_F(TransparentControlsTest, PasswordEditPaintsOneStarPerCharacter) {
  // Both without a background, so that only the text differs.
  CTransparentEdit secret(&CSkinHost::NoBkDC), stars(&CSkinHost::NoBkDC),
      plain(&CSkinHost::NoBkDC);
  MakeEdit(secret, {20, 20, 140, 40}, 1302, ES_PASSWORD);
  MakeEdit(stars, {20, 60, 140, 80}, 1303);
  MakeEdit(plain, {20, 100, 140, 120}, 1308);
  secret.SetWindowText(L"abc");
  stars.SetWindowText(L"***");
  plain.SetWindowText(L"abc");
  // Only the drawing is masked; reading the window text still gives the real characters.
  EXPECT_EQ(Text(secret), CString(L"abc"));
  const QImage a = Shown(secret);
  EXPECT_EQ(a, Shown(stars));
  // Guards the comparison above: blank captures would be equal too, but then this one would fail.
  EXPECT_NE(a, Shown(plain));
}

// The start is half the width less an indent chosen by the number of characters, not by measuring
// the text. With a width of 60, "7" starts at 30 - 4 = 26, "42" at 23 and "100" at 19; four
// characters have no indent and start at 30.
TEST_F(TransparentControlsTest, CentredNumbersStartByTheirLength) {
  const struct {
    const wchar_t* text;
    int indent;
  } cases[] = {{L"7", 4}, {L"42", 7}, {L"100", 11}, {L"1000", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.indent);
    EXPECT_EQ(CTransparentEdit::CenteredNumberX(60, static_cast<int>(wcslen(c.text))),
              30 - c.indent);
    CTransparentEdit edit(&CSkinHost::BkDC);
    // From 40 to 100 is 60 wide, the width given to CenteredNumberX above.
    MakeEdit(edit, {40, 40, 100, 60}, 1304);
    edit.m_bCenterNumber = TRUE;
    edit.SetWindowText(c.text);
    kit::RunUntilIdle();
    // The text starts at the pen position (a glyph may keep a pixel or two of bearing).
    const int first = FirstDrawnColumn(Shown(edit), 40, 40);
    EXPECT_GE(first, 30 - c.indent);
    EXPECT_LE(first, 30 - c.indent + 3);
  }
}

TEST_F(TransparentControlsTest, DigitsOnlyEditDropsOtherCharacters) {
  CTransparentEdit edit(&CSkinHost::BkDC);
  MakeEdit(edit, {20, 20, 140, 44}, 1305);
  edit.m_bDigitsOnly = TRUE;
  edit.SetFocus();
  kit::Type(edit.GetSafeHwnd(), "12a3");
  kit::RunUntilIdle();
  EXPECT_EQ(Text(edit), CString(L"123"));
  // Backspace has to pass the digit filter, or the user could not correct a number.
  kit::Key(edit.GetSafeHwnd(), Qt::Key_Backspace);
  kit::RunUntilIdle();
  EXPECT_EQ(Text(edit), CString(L"12"));

  // Without the flag, letters are kept, so the filter belongs to the flag and not to the control
  // as such.
  CTransparentEdit free(&CSkinHost::BkDC);
  MakeEdit(free, {20, 60, 140, 84}, 1306);
  free.SetFocus();
  kit::Type(free.GetSafeHwnd(), "1a");
  kit::RunUntilIdle();
  EXPECT_EQ(Text(free), CString(L"1a"));
}

// The label draws m_strText, not its window text: created with "window text", it still shows bare
// background until m_strText is set.
TEST_F(TransparentControlsTest, StaticWritesItsTextOverTheParentsBackground) {
  CTransparentStatic label(&CSkinHost::BkDC);
  ASSERT_TRUE(label.Create(L"window text", WS_CHILD | WS_VISIBLE, CRect(31, 47, 151, 71), &host,
                           1307));
  label.SetTextStyle(RGB(255, 255, 255), 0, 16, L"宋体");
  LOGFONT lf{};
  label.m_font.GetLogFont(&lf);
  // A weight of 0 is turned into bold, 700; the 400 given to the second label below is kept.
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_TRUE(label.m_strText.IsEmpty());  // emptied at creation
  label.Invalidate();
  kit::RunUntilIdle();
  for (POINT p : {POINT{0, 0}, POINT{70, 12}, POINT{119, 23}})
    EXPECT_EQ(kit::PixelAt(label.GetSafeHwnd(), p.x, p.y), Background(31 + p.x, 47 + p.y));

  label.m_strText = L"成长";
  label.Invalidate();
  kit::RunUntilIdle();
  EXPECT_GE(FirstDrawnColumn(Shown(label), 31, 47), 0);
  EXPECT_EQ(kit::PixelAt(label.GetSafeHwnd(), 119, 23), Background(31 + 119, 47 + 23));

  // This label never gets a window, so the font can be set before Create.
  CTransparentStatic light;
  light.SetTextStyle(0, 400, 12, L"宋体");
  light.m_font.GetLogFont(&lf);
  EXPECT_EQ(lf.lfWeight, 400);
}

TEST_F(TransparentControlsTest, PopupCopiesTheOwnersPictureOnePixelInAndForwardsThePick) {
  testkit::TempDir dir;
  // A panel picture with a clear top-left corner, which the region cuts away.
  const std::wstring png = WritePicture(dir, "panel.png", 200, 100, [](int x, int y) {
    // White at alpha 1 of 255 is all but invisible, yet it counts as part of the window's shape;
    // only alpha 0 is cut away.
    return (x < 20 && y < 20) ? QColor(0, 0, 0, 0) : QColor(255, 255, 255, 1);
  });
  CTransparentDlg panel(&host, &CSkinHost::BkDC);
  // The rectangle is 200 × 100, the size of the picture, and the window takes its size and place
  // from it.
  panel.SetBkImage(RECT{19, 29, 219, 129}, png);
  ASSERT_TRUE(panel.Create(IDD_TRANSPARENT_POPUP, &host));
  panel.ShowWindow(SW_SHOW);
  kit::RunUntilIdle();

  RECT rc;
  panel.GetWindowRect(&rc);
  EXPECT_EQ(rc.right - rc.left, 200);
  EXPECT_EQ(rc.bottom - rc.top, 100);
  // The rectangle is in the host's client coordinates, while GetWindowRect answers in screen
  // coordinates.
  POINT origin = {19, 29};
  host.ClientToScreen(&origin);
  EXPECT_EQ(rc.left, origin.x);
  EXPECT_EQ(rc.top, origin.y);
  EXPECT_FALSE(panel.GetStyle() & WS_CAPTION);

  // The copy starts one pixel right of and below the rectangle's corner.
  BITMAP bm{};
  panel.m_memDC.GetCurrentBitmap()->GetBitmap(&bm);
  EXPECT_EQ(bm.bmWidth, 200);
  EXPECT_EQ(bm.bmHeight, 100);
  EXPECT_EQ(panel.m_memDC.GetPixel(0, 0), Background(20, 30));
  // Copy pixel (100, 50) lies over host point (19 + 1 + 100, 29 + 1 + 50) = (120, 80). The alpha 1
  // white blended over it may shift a channel by one, hence the tolerance; the clear corner pixel
  // above must match exactly.
  const COLORREF middle = panel.m_memDC.GetPixel(100, 50);
  const COLORREF under = Background(120, 80);
  EXPECT_NEAR(GetRValue(middle), GetRValue(under), 1);
  EXPECT_NEAR(GetGValue(middle), GetGValue(under), 1);
  EXPECT_NEAR(GetBValue(middle), GetBValue(under), 1);

  // The clear corner is not part of the window.
  HRGN shape = ::CreateRectRgn(0, 0, 0, 0);
  // GetWindowRgn copies into an existing region, so an empty one is made first; ERROR would mean
  // that the window has no region.
  ASSERT_NE(panel.GetWindowRgn(shape), ERROR);
  EXPECT_FALSE(::PtInRegion(shape, 5, 5));
  // (19, 19) is the last clear pixel of the corner, and x = 20 in the next check is the first
  // column beyond it.
  EXPECT_FALSE(::PtInRegion(shape, 19, 19));
  EXPECT_TRUE(::PtInRegion(shape, 20, 5));
  EXPECT_TRUE(::PtInRegion(shape, 100, 50));
  EXPECT_TRUE(::PtInRegion(shape, 199, 99));
  ::DeleteObject(shape);

  // A pick goes to the owner, and the panel hides.
  CString path = L"/pictures/frame.png";
  // SendMessage returns only after the pick is handled, so a pointer to a local string may travel
  // in the LPARAM. The host must get the same id and pointer unchanged.
  EXPECT_EQ(panel.SendMessage(UWM_POPUP_RESULT, 10752, reinterpret_cast<LPARAM>(&path)), 0);
  EXPECT_FALSE(panel.IsWindowVisible());
  ASSERT_EQ(host.popupResults.size(), 1u);
  EXPECT_EQ(host.popupResults[0].first, 10752u);
  EXPECT_EQ(host.popupResults[0].second, reinterpret_cast<LPARAM>(&path));

  // The offset counts from the host window's top-left corner, not from where the panel stood, and
  // the size stays.
  panel.MoveBy(5, 7);
  panel.GetWindowRect(&rc);
  RECT hostRect;
  host.GetWindowRect(&hostRect);
  EXPECT_EQ(rc.left, hostRect.left + 5);
  EXPECT_EQ(rc.top, hostRect.top + 7);
  EXPECT_EQ(rc.right - rc.left, 200);
  panel.DestroyWindow();
}

// With no owner to take the pick, the message still returns 0, but the panel does not hide, and
// the fixture's host, which is not its owner, hears nothing.
TEST_F(TransparentControlsTest, PopupWithoutOwnerKeepsItsPickAndStaysVisible) {
  CTransparentDlg panel(nullptr);
  ASSERT_TRUE(panel.Create(IDD_TRANSPARENT_POPUP, nullptr));
  panel.ShowWindow(SW_SHOW);
  kit::RunUntilIdle();
  CString path = L"x.png";
  EXPECT_EQ(panel.SendMessage(UWM_POPUP_RESULT, 10753, reinterpret_cast<LPARAM>(&path)), 0);
  EXPECT_TRUE(panel.IsWindowVisible());
  EXPECT_TRUE(host.popupResults.empty());
  panel.DestroyWindow();
}
