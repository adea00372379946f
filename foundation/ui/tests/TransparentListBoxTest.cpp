// The drop-down list: its layout, painting, the selection that follows the
// pointer, the report of a pick, and scrolling by wheel.
#include <QBuffer>
#include <QImage>

#include "ListFixture.h"
#include "foundation/TransparentListBox.h"

using namespace liststest;

namespace {

// Drives a real list window inside a host window with simulated pointer, wheel and key input, then
// checks the selection, the painted pixels and the reports the host collected. Most tests call
// MakeList first, which applies the layout, creates the window and adds the items; the two font
// and layout tests need no window. Posted work has to be drained with RunUntilIdle before a result
// is read, and Reports does that itself. Pixel checks compare against the two colours below.
const COLORREF kBackground = RGB(255, 252, 192);
const COLORREF kSelected = RGB(136, 217, 255);

class TransparentListBoxTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    ASSERT_TRUE(host_.CreateHost(300, 300));
  }
  void TearDown() override {
    // The layout and font tests never create the window, hence the check. SendMessage returns only
    // after the close is handled, so the list is dealt with before its host goes.
    if (list_.m_hWnd) list_.SendMessage(WM_CLOSE);
    host_.DestroyWindow();
    ListTest::TearDown();
  }
  // A list laid out like the test combo box's (rows of 22), `rows` tall.
  void MakeList(int items, int rows = 6) {
    list_.SetLayout(kTestLayout, kTestCombo);
    // With the default 6 rows the window is 132 pixels high. A failed ASSERT here leaves only this
    // helper; the calling test carries on.
    ASSERT_TRUE(list_.CreateList(CRect(10, 10, 210, 10 + rows * 22), &host_));
    // Each item is added with its own index as the number, so the reports expected below equal
    // item indices.
    for (int i = 0; i < items; ++i) list_.AddItem(CString(L"第") + std::to_wstring(i).c_str() + L"项", i);
    kit::RunUntilIdle();
  }
  // The reports the host received, in order.
  std::vector<LPARAM> Reports() {
    kit::RunUntilIdle();
    std::vector<LPARAM> out;
    for (const auto& [wParam, lParam] : host_.picks) {
      EXPECT_EQ(static_cast<int>(wParam), -1);
      out.push_back(lParam);
    }
    // Emptying the host's record makes each call return only what arrived since the previous one,
    // so a test can check several presses in turn.
    host_.picks.clear();
    return out;
  }
  // The middle of the k-th visible row in client coordinates: Row(2) is (50, 55), within rows'
  // pixels 44 to 65. After scrolling, k is no longer the item index.
  static CPoint Row(int k) { return CPoint(50, k * 22 + 11); }

  CHost host_;
  CTransparentListBox list_;
};

TEST_F(TransparentListBoxTest, LayoutGivesRowHeightFontAndColour) {
  list_.SetLayout(kTestLayout, kTestCombo);
  EXPECT_EQ(list_.GetListItemHeight(), 22);
  EXPECT_EQ(list_.GetTextColour(), RGB(91, 75, 66));
  LOGFONT lf{};
  list_.GetItemFont()->GetLogFont(&lf);
  EXPECT_EQ(lf.lfHeight, 14);
  EXPECT_EQ(lf.lfWeight, 400);
  EXPECT_STREQ(lf.lfFaceName, L"宋体");

  CTransparentListBox bare;
  bare.SetLayout(kTestLayout, L"NoSuchList_");
  EXPECT_EQ(bare.GetListItemHeight(), 0) << "a layout without ItemHeigh gives rows of 0";
  EXPECT_EQ(bare.GetTextColour(), RGB(0, 0, 0));
}

TEST_F(TransparentListBoxTest, SetItemFontReplacesTheLayoutsAndZeroWeightIsBold) {
  list_.SetLayout(kTestLayout, kTestCombo);
  list_.SetItemFont(12, L"微软雅黑", RGB(1, 2, 3), RGB(4, 5, 6), FALSE, 0, 0, 0);
  LOGFONT lf{};
  list_.GetItemFont()->GetLogFont(&lf);
  EXPECT_EQ(lf.lfHeight, 12);
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(list_.GetTextColour(), RGB(1, 2, 3));
}

TEST_F(TransparentListBoxTest, EmptyListPaintsOnlyItsBackground) {
  MakeList(0);
  const QImage shot = kit::Capture(list_.m_hWnd);
  ASSERT_FALSE(shot.isNull());
  // Samples every seventh pixel both ways; as 7 does not divide the row height of 22, the samples
  // fall at varying heights within the rows.
  for (int y = 0; y < shot.height(); y += 7)
    for (int x = 0; x < shot.width(); x += 7)
      ASSERT_EQ(kit::PixelAt(list_.m_hWnd, x, y), kBackground) << x << "," << y;
}

TEST_F(TransparentListBoxTest, SelectionFollowsThePointerWithoutReports) {
  MakeList(3);
  kit::MoveMouse(list_.m_hWnd, Row(1));
  kit::RunUntilIdle();
  EXPECT_EQ(list_.GetCurSel(), 1);
  EXPECT_EQ(list_.GetHoverIndex(), 1);
  // x 190 is near the right edge of the 200-pixel list, away from the short captions, and y 24
  // lies in row 1.
  EXPECT_EQ(kit::PixelAt(list_.m_hWnd, 190, 22 + 2), kSelected);
  EXPECT_EQ(kit::PixelAt(list_.m_hWnd, 190, 2), kBackground);

  // The same point again changes nothing, even a selection set meanwhile.
  list_.SetCurSel(2);
  kit::MoveMouse(list_.m_hWnd, Row(1));
  kit::RunUntilIdle();
  EXPECT_EQ(list_.GetCurSel(), 2);

  // Below the third row nothing is selected.
  kit::MoveMouse(list_.m_hWnd, Row(4));
  kit::RunUntilIdle();
  // Row(4) is y 99: past the end of the third row at 66, yet still inside the 132-pixel window.
  EXPECT_EQ(list_.GetCurSel(), -1);
  EXPECT_EQ(list_.GetHoverIndex(), -1);
  EXPECT_TRUE(Reports().empty()) << "moving never reports";
}

TEST_F(TransparentListBoxTest, PressReportsTheRowUnderThePointer) {
  MakeList(3);
  kit::MoveMouse(list_.m_hWnd, Row(2));
  kit::Click(list_.m_hWnd, Row(2));
  EXPECT_EQ(Reports(), std::vector<LPARAM>{2});
  // A press on the blank area below the items is still reported, with -1 in place of an index.
  kit::MoveMouse(list_.m_hWnd, Row(5));
  kit::Click(list_.m_hWnd, Row(5));
  EXPECT_EQ(Reports(), std::vector<LPARAM>{-1});
}

TEST_F(TransparentListBoxTest, DisabledListIgnoresThePointerAndShowsNoHighlight) {
  MakeList(3);
  list_.SetCurSel(0);
  list_.EnableWindow(FALSE);
  kit::MoveMouse(list_.m_hWnd, Row(1));
  kit::RunUntilIdle();
  EXPECT_EQ(list_.GetCurSel(), 0);
  // Forces a repaint, so the pixel read next shows how the disabled list draws row 0, which is
  // still selected.
  list_.Invalidate();
  kit::RunUntilIdle();
  EXPECT_EQ(kit::PixelAt(list_.m_hWnd, 190, 2), kBackground);
}

TEST_F(TransparentListBoxTest, WheelScrollsTheRowsAndTheSelectionFollowsTheTopRow) {
  MakeList(10);
  kit::Wheel(list_.m_hWnd, Row(2), -120);
  kit::RunUntilIdle();
  const int top = list_.GetTopIndex();
  EXPECT_GT(top, 0);
  // Ten items with six visible leave 4 as the highest possible top row. The exact wheel step is
  // left open, and the checks below use whatever top came out.
  EXPECT_LE(top, 4);
  kit::MoveMouse(list_.m_hWnd, Row(0));
  kit::RunUntilIdle();
  EXPECT_EQ(list_.GetCurSel(), top);
  kit::Click(list_.m_hWnd, Row(0));
  EXPECT_EQ(Reports(), std::vector<LPARAM>{top});
}

TEST_F(TransparentListBoxTest, KeysMoveTheSelectionAndReportIt) {
  MakeList(5);
  list_.SetFocus();
  list_.SetCurSel(1);
  kit::Key(list_.m_hWnd, Qt::Key_Down);
  kit::RunUntilIdle();
  EXPECT_EQ(list_.GetCurSel(), 2);
  EXPECT_EQ(Reports(), std::vector<LPARAM>{2});
}

TEST_F(TransparentListBoxTest, IconShowsOnEveryRowAndPushesTheText) {
  // A single solid colour keeps its value when the 16 x 16 picture is drawn at 13 x 13, so exact
  // pixel comparison works.
  QImage red(16, 16, QImage::Format_ARGB32);
  red.fill(QColor(230, 20, 20));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, "PNG");
  platform::RegisterProgramIcon(4242, png.constData(), static_cast<size_t>(png.size()));

  list_.SetIconID(4242);
  MakeList(2);
  for (int k = 0; k < 2; ++k) {
    // 13 x 13 at x 13, centred on the row (after the 2-pixel move).
    const int top = k * 22 + 2, y = top + (k * 22 + 22 - top) / 2 - 7;
    // For k = 0, y is 2 + 20 / 2 - 7 = 5; for k = 1 it is 27. The first two checks hit opposite
    // corners of the icon, (13, 5) and (25, 17) in row 0, and the next two the columns just
    // outside it.
    EXPECT_EQ(kit::PixelAt(list_.m_hWnd, 13, y), RGB(230, 20, 20));
    EXPECT_EQ(kit::PixelAt(list_.m_hWnd, 25, y + 12), RGB(230, 20, 20));
    EXPECT_EQ(kit::PixelAt(list_.m_hWnd, 26, y + 6), kBackground);
    EXPECT_EQ(kit::PixelAt(list_.m_hWnd, 12, y + 6), kBackground);
  }
  // The text starts 31 pixels in: nothing is written between icon and text.
  for (int x = 27; x < 31; ++x) EXPECT_EQ(kit::PixelAt(list_.m_hWnd, x, 11), kBackground);
}

}  // namespace
