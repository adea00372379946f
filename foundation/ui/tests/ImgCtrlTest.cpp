// Image cells and the picture tip: painting over the paper colour, the tip's
// size for a picture, and the cell's click report.
#include "SkinHost.h"
#include "foundation/BKImgCtrl.h"
#include "gdiplus/GdiPlus.h"

using namespace skintest;

namespace {

// Checks picture cells by reading pixels back from real windows on a test host, and the tip
// through its computed size and its margins. A cell is painted in layers, paper colour, then
// background picture, then item picture, and the tests pick points where a given layer has to
// show. Painting and click reports are read after the message queue has run idle.
const COLORREF kPaper = RGB(252, 249, 238);

class ImgCtrlTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    ASSERT_TRUE(host.CreateHost(300, 200));
  }
  testkit::TempDir dir;
  CSkinHost host;
};

}  // namespace

// The smaller of the two ratios sets the scale, and small pictures are not enlarged. 300 x 900 is
// bound by its height, 300 / 900, and gives 100 x 300; 400 x 600 gives 200 x 300; 200 x 150 stays
// as it is.
TEST_F(ImgCtrlTest, TipSizeFitsThePictureInto400By300) {
  const struct {
    int w, h, tw, th;
  } cases[] = {{1600, 1200, 400, 300}, {800, 200, 400, 100}, {300, 900, 100, 300},
               {200, 150, 200, 150},   {400, 120, 400, 120}, {400, 600, 200, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    const SIZE s = CZoomOutMiniPic::FitSize(c.w, c.h);
    EXPECT_EQ(s.cx, c.tw);
    EXPECT_EQ(s.cy, c.th);
  }
  // The tip takes that size as its margins.
  CZoomOutMiniPic tip;
  ASSERT_TRUE(tip.Create(&host, TTS_ALWAYSTIP));
  tip.SetImage(SolidPicture(dir, "wide.png", Qt::blue, 800, 200).c_str());
  RECT margin{};
  tip.GetMargin(&margin);
  EXPECT_EQ(margin.right, 400);
  EXPECT_EQ(margin.bottom, 100);
}

TEST_F(ImgCtrlTest, CellPaintsPaperBackgroundAndPicture) {
  CImgCtrl empty(nullptr, nullptr);
  ASSERT_TRUE(empty.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 50), &host, 1));
  const std::wstring back = SolidPicture(dir, "back.png", QColor(0, 0, 200));
  // The left half is opaque red and the right half fully transparent, so one picture shows both
  // the item and the background through it.
  const std::wstring half = WritePicture(dir, "half.png", 20, 20, [](int x, int) {
    return x < 10 ? QColor(200, 0, 0) : QColor(0, 0, 0, 0);
  });
  CImgCtrl cell(back.c_str(), nullptr);
  ASSERT_TRUE(cell.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(100, 10, 140, 50), &host, 2));
  // The test keeps no pointer to the bitmap, so freeing it is left to the cell.
  cell.SetItem(new Gdiplus::Bitmap(half.c_str()), 0, 0);
  kit::RunUntilIdle();

  EXPECT_EQ(kit::PixelAt(empty.GetSafeHwnd(), 0, 0), kPaper);
  EXPECT_EQ(kit::PixelAt(empty.GetSafeHwnd(), 49, 39), kPaper);
  // The picture is stretched inside a one-pixel border of background.
  EXPECT_EQ(kit::PixelAt(cell.GetSafeHwnd(), 0, 0), RGB(0, 0, 200));
  // The cell is 40 x 40, so the picture fills 38 x 38 and its halves meet near x = 20: x = 3 is
  // red, and x = 35 lets the blue background through.
  EXPECT_EQ(kit::PixelAt(cell.GetSafeHwnd(), 3, 20), RGB(200, 0, 0));
  EXPECT_EQ(kit::PixelAt(cell.GetSafeHwnd(), 35, 20), RGB(0, 0, 200));

  // A picture handed over replaces the one before; null leaves none.
  cell.SetItem(nullptr, 0, 0);
  kit::RunUntilIdle();
  EXPECT_EQ(kit::PixelAt(cell.GetSafeHwnd(), 3, 20), RGB(0, 0, 200));
}

TEST_F(ImgCtrlTest, SecondTipImageKeepsTheFirstPreview) {
  CImgCtrl cell(nullptr, nullptr);
  ASSERT_TRUE(cell.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 50), &host, 1));
  cell.SetTipImage(SolidPicture(dir, "first.png", Qt::red, 800, 600).c_str());
  ASSERT_TRUE(cell.m_tip.GetSafeHwnd());
  Gdiplus::Image* first = cell.m_tip.m_pImage;
  cell.SetTipImage(SolidPicture(dir, "second.png", Qt::blue, 100, 100).c_str());
  // The second call must leave the loaded image alone: same pointer, still 800 wide instead of
  // 100, and no second tool registered.
  EXPECT_EQ(cell.m_tip.m_pImage, first);
  EXPECT_EQ(first->GetWidth(), 800u);
  EXPECT_EQ(cell.m_tip.GetToolCount(), 1);
}

namespace {

// Stands in for the window a cell reports to, and records the item text and lParam of each report.
class CReceiver : public CWnd {
 public:
  std::vector<CString> items;
  std::vector<LPARAM> params;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_USER + 400) {
      // wParam points at a CString of the sender, so the text is copied while the message is being
      // handled.
      items.push_back(*reinterpret_cast<CString*>(wParam));
      params.push_back(lParam);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

}  // namespace

// Clicks the cell without a target, with a live one and with a destroyed one; just the middle
// click may produce a report.
TEST_F(ImgCtrlTest, ClickedCellTellsItsTargetOnlyWhenItExists) {
  const std::wstring picture = SolidPicture(dir, "item.png", Qt::green);
  CBKImgCtrl cell(nullptr, picture.c_str());
  ASSERT_TRUE(cell.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 50), &host, 1));
  kit::RunUntilIdle();
  kit::Click(cell.GetSafeHwnd(), {5, 5});  // no target: nothing happens
  kit::RunUntilIdle();

  CReceiver receiver;
  ASSERT_TRUE(receiver.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                nullptr));
  cell.m_hTarget = receiver.GetSafeHwnd();
  cell.m_nMessage = WM_USER + 400;
  cell.m_lParam = 42;
  kit::Click(cell.GetSafeHwnd(), {5, 5});
  kit::RunUntilIdle();
  ASSERT_EQ(receiver.items.size(), 1u);
  EXPECT_EQ(receiver.items[0], CString(picture.c_str()));
  EXPECT_EQ(receiver.params[0], 42);

  receiver.DestroyWindow();
  // m_hTarget still holds the old handle here, so the cell has to find out that the window is gone
  // before it reports.
  kit::Click(cell.GetSafeHwnd(), {5, 5});  // the target is gone
  kit::RunUntilIdle();
  EXPECT_EQ(receiver.items.size(), 1u);
}
