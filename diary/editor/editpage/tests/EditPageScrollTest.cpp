// The whole page in reach on the edit page: in the module area of the main
// window's normal size (936 x 576, shorter than the 800 x 600 page) a
// vertical scroll bar brings the page's bottom rows into view; in an area
// that holds the page there is no bar and the canvas stands at the top.
#include <QImage>

#include "EditPageFixture.h"

namespace editpagetest {
namespace {

// The rows of the page's last band, red on a white page.
constexpr int kBand = 12;

class EditPageScrollTest : public EditPageTest {
 protected:
  // A stored diary whose 800 x 600 background ends in a red band.
  void StoreBandedDiary(int serial) {
    Gdiplus::Bitmap bitmap(800, 600, PixelFormat32bppARGB);
    {
      Gdiplus::Graphics g(&bitmap);
      g.Clear(Gdiplus::Color(255, 255, 255, 255));
      Gdiplus::SolidBrush red(Gdiplus::Color(255, 255, 0, 0));
      g.FillRectangle(&red, 0, 600 - kBand, 800, kBand);
    }
    const std::wstring path = diarytest::SaveByExtension(bitmap, files_.wpath() + L"band.png");
    CDiaryPageDoc page(serial);
    ASSERT_EQ(page.SetBackground(path), 1);
    ASSERT_EQ(page.Save(), 1);
  }

  // The page opened in a module area of that size.
  void OpenIn(int width, int height) {
    module_.SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    module_.toOpen = kSerial;
    module_.newFlag = 0;
    MakePage(FALSE);
    RECT rc{0, 0, width, height};
    page_->ShowModuleWnd(TRUE, &rc);
    kit::RunUntilIdle();
  }

  // Red rows at the bottom of the page's client area, as it shows.
  int RedRowsAtTheBottom() {
    CRect client;
    page_->GetClientRect(&client);
    const QImage shot = kit::Capture(page_->GetSafeHwnd());
    int rows = 0;
    for (int y = client.Height() - 1; y >= 0; --y) {
      const QColor c = shot.pixelColor(400, y);
      if (c.red() < 200 || c.green() > 60 || c.blue() > 60) break;
      ++rows;
    }
    return rows;
  }

  CPoint CanvasAt() {
    CRect rc;
    Canvas()->GetWindowRect(&rc);
    page_->ScreenToClient(&rc);
    return rc.TopLeft();
  }
};

TEST_F(EditPageScrollTest, APageTallerThanItsAreaScrollsToItsBottomRow) {
  StoreBandedDiary(kSerial);
  OpenIn(936, 576);
  ASSERT_NE(Doc(), nullptr);
  // A vertical bar; the area is wide enough for the page beside it.
  EXPECT_TRUE(page_->GetStyle() & WS_VSCROLL);
  EXPECT_FALSE(page_->GetStyle() & WS_HSCROLL);
  CRect client;
  page_->GetClientRect(&client);
  EXPECT_EQ(client.Height(), 576);
  EXPECT_GE(client.Width(), 800);

  // At first the page's top: its last rows lie below the area.
  EXPECT_EQ(CanvasAt(), CPoint(0, 0));
  EXPECT_EQ(RedRowsAtTheBottom(), 0);

  // Scrolled to the end, the page's bottom row is the area's bottom row.
  page_->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  kit::RunUntilIdle();
  EXPECT_EQ(CanvasAt(), CPoint(0, 576 - 600));
  EXPECT_EQ(page_->GetScrollPos(SB_VERT), 600 - 576);
  EXPECT_EQ(RedRowsAtTheBottom(), kBand);
  // A step further goes nowhere; a step back hides the band again, and the
  // top brings the page's top back.
  page_->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  kit::RunUntilIdle();
  EXPECT_EQ(CanvasAt(), CPoint(0, 576 - 600));
  page_->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
  kit::RunUntilIdle();
  const int back = page_->GetScrollPos(SB_VERT);
  EXPECT_GE(back, 0);
  EXPECT_LT(back, 600 - 576);
  EXPECT_EQ(CanvasAt(), CPoint(0, -back));
  EXPECT_EQ(RedRowsAtTheBottom(), 0);
  page_->SendMessage(WM_VSCROLL, SB_TOP, 0);
  kit::RunUntilIdle();
  EXPECT_EQ(CanvasAt(), CPoint(0, 0));
  // The canvas keeps its page coordinates: the page is drawn unmoved on it.
  const QImage canvas = kit::Capture(Canvas()->GetSafeHwnd());
  EXPECT_EQ(canvas.pixelColor(400, 599), QColor(255, 0, 0));
  EXPECT_EQ(canvas.pixelColor(400, 600 - kBand - 1), QColor(255, 255, 255));

  // Another diary opened on the page starts at its top.
  page_->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  RECT rc{0, 0, 936, 576};
  page_->ShowModuleWnd(TRUE, &rc);
  kit::RunUntilIdle();
  EXPECT_EQ(CanvasAt(), CPoint(0, 0));
  EXPECT_EQ(page_->GetScrollPos(SB_VERT), 0);

  // Grown to hold the page (a larger main window), the bar goes and the
  // canvas stands at the top again.
  page_->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  page_->MoveWindow(0, 0, 936, 640);
  kit::RunUntilIdle();
  EXPECT_FALSE(page_->GetStyle() & WS_VSCROLL);
  EXPECT_EQ(CanvasAt(), CPoint(0, 0));
}

TEST_F(EditPageScrollTest, AnAreaNarrowerAndShorterThanThePageScrollsBothWays) {
  StoreBandedDiary(kSerial);
  OpenIn(700, 500);
  EXPECT_TRUE(page_->GetStyle() & WS_VSCROLL);
  EXPECT_TRUE(page_->GetStyle() & WS_HSCROLL);
  page_->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  page_->SendMessage(WM_HSCROLL, SB_BOTTOM, 0);
  kit::RunUntilIdle();
  CRect client;
  page_->GetClientRect(&client);
  // The page's bottom right corner at the area's bottom right corner.
  EXPECT_EQ(CanvasAt(), CPoint(client.Width() - 800, client.Height() - 600));
}

}  // namespace
}  // namespace editpagetest
