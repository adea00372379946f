// The CDC family and the GDI wrappers: who owns a handle, and what the
// drawing helpers put into pixels.
#include "MfcFixture.h"

namespace {

class DCTest : public mfctest::MfcTest {};

TEST_F(DCTest, MemoryDCDrawsIntoItsBitmap) {
  CDC mem;
  ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
  CBitmap bmp;
  ASSERT_TRUE(bmp.CreateCompatibleBitmap(&mem, 20, 10));
  // The bitmap that was selected before is kept, so it can be selected back at the end, before
  // `bmp` is destroyed.
  CBitmap* old = mem.SelectObject(&bmp);
  ASSERT_NE(old, nullptr);

  mem.FillSolidRect(0, 0, 20, 10, RGB(255, 255, 255));
  // FillSolidRect sets the background colour as a side effect, and the context keeps it.
  EXPECT_EQ(mem.GetBkColor(), RGB(255, 255, 255));
  // Right and bottom are exclusive: the rectangle (2, 2, 12, 8) has its last pixels at x = 11 and
  // y = 7.
  mem.Draw3dRect(CRect(2, 2, 12, 8), RGB(255, 0, 0), RGB(0, 0, 255));
  struct Case {
    int x, y;
    COLORREF colour;
  } cases[] = {
      {2, 2, RGB(255, 0, 0)},        // top-left corner: first colour
      {10, 2, RGB(255, 0, 0)},       // top edge
      {2, 6, RGB(255, 0, 0)},        // left edge
      {11, 2, RGB(0, 0, 255)},       // top-right corner: second colour
      {11, 7, RGB(0, 0, 255)},       // right edge, bottom-right corner
      {2, 7, RGB(0, 0, 255)},        // bottom-left corner
      {6, 5, RGB(255, 255, 255)},    // inside untouched
      {12, 5, RGB(255, 255, 255)},   // just outside
  };
  for (const Case& c : cases) EXPECT_EQ(mem.GetPixel(c.x, c.y), c.colour) << c.x << "," << c.y;

  BITMAP info{};
  ASSERT_TRUE(bmp.GetBitmap(&info));
  EXPECT_EQ(info.bmWidth, 20);
  mem.SelectObject(old);
}

TEST_F(DCTest, WrappersOwnWhatTheyCreateAndTemporariesDoNot) {
  HGDIOBJ handle = nullptr;
  {
    CPen pen(PS_SOLID, 1, RGB(1, 2, 3));
    handle = pen.m_hObject;
    // The handle's owner is in the map, so the lookup returns `pen` itself.
    EXPECT_EQ(CPen::FromHandle(static_cast<HPEN>(handle)), &pen);
  }
  EXPECT_EQ(::GetObjectType(handle), 0u);  // deleted with its object

  HBRUSH raw = ::CreateSolidBrush(RGB(4, 5, 6));
  CBrush* temp = CBrush::FromHandle(raw);
  EXPECT_EQ(CBrush::FromHandle(raw), temp);
  LOGBRUSH lb{};
  temp->GetLogBrush(&lb);
  EXPECT_EQ(lb.lbColor, RGB(4, 5, 6));
  // Deletes the temporary wrappers but not their handles. `temp` must not be used after this line.
  CGdiObject::DeleteTempMap();
  EXPECT_EQ(::GetObjectType(raw), static_cast<DWORD>(OBJ_BRUSH));  // still the caller's
  ::DeleteObject(raw);

  CFont font;
  LOGFONT lf{};
  lf.lfHeight = -16;
  wcscpy(lf.lfFaceName, L"宋体");
  ASSERT_TRUE(font.CreateFontIndirect(&lf));
  LOGFONT back{};
  ASSERT_TRUE(font.GetLogFont(&back));
  EXPECT_EQ(back.lfHeight, -16);
  EXPECT_STREQ(back.lfFaceName, L"宋体");

  CRgn a, b;
  a.CreateRectRgn(0, 0, 10, 10);
  b.CreateRectRgn(5, 5, 20, 20);
  // The region is both a source and the target. (15, 15) lies in the second square alone; (15, 2)
  // lies within the bounding box but in neither square.
  a.CombineRgn(&a, &b, RGN_OR);
  EXPECT_TRUE(a.PtInRegion(15, 15));
  EXPECT_FALSE(a.PtInRegion(15, 2));
}

TEST_F(DCTest, ClientDCDrawsIntoTheWindowOutsidePaint) {
  CWnd wnd;
  ASSERT_TRUE(CreateTop(wnd, 60, 40));
  // The window's first painting is finished here, so it can't cover what is drawn next.
  platform::user::test::RunUntilIdle();
  {
    // The inner scope releases the context before the pixel is read.
    CClientDC dc(&wnd);
    CBrush green(RGB(0, 160, 0));
    dc.FillRect(CRect(0, 0, 30, 40), &green);
    dc.SetBkMode(TRANSPARENT);
    EXPECT_GT(dc.GetTextExtent(CString(L"宝宝")).cx, 0);
  }
  EXPECT_EQ(platform::user::test::PixelAt(wnd.m_hWnd, 10, 10), RGB(0, 160, 0));
}

TEST_F(DCTest, MapModeIsReadBackAndNoContextPrints) {
  CDC mem;
  ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
  EXPECT_EQ(mem.GetMapMode(), MM_TEXT);
  EXPECT_FALSE(mem.IsPrinting());

  CWnd wnd;
  ASSERT_TRUE(CreateTop(wnd, 30, 20));
  EXPECT_FALSE(wnd.AreToolTipsEnabled());
  EXPECT_FALSE(wnd.EnableToolTips());  // the previous setting
  EXPECT_TRUE(wnd.AreToolTipsEnabled());
  // The return value is again the setting before the call, now TRUE.
  EXPECT_TRUE(wnd.EnableToolTips(FALSE));
  EXPECT_FALSE(wnd.AreToolTipsEnabled());
}

}  // namespace
