// The check list and the thumbnail grid: what each reports to its parent,
// and how the grid paints its items.
#include "ListFixture.h"
#include "foundation/CheckListCtrl.h"
#include "foundation/CusListCtrl.h"

using namespace liststest;

namespace {

// Drives real list controls on a CHost that records their UWM_LIST_CHECKED messages. A test
// changes a list by click or by call, then takes the reports through Checks. The same message
// carries different things: the check list sends an item index and its tick state, the grid sends
// the number of selected items.
class ListCtrlsTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    ASSERT_TRUE(host_.CreateHost(600, 400));
  }
  void TearDown() override {
    host_.DestroyWindow();
    ListTest::TearDown();
  }
  // Runs the queue idle first so that posted reports have arrived, then empties the record, so a
  // call returns just what came in since the last one.
  std::vector<std::pair<WPARAM, LPARAM>> Checks() {
    kit::RunUntilIdle();
    auto out = host_.checks;
    host_.checks.clear();
    return out;
  }
  CHost host_;
};

// The point of an item's check box, found by hit-testing along its row.
CPoint CheckBoxOf(CListCtrl& list, int item) {
  // Scans from 30 pixels left of the bounds, in case the box lies outside them. In the Win32
  // headers LVHT_ONITEMSTATEICON shares its value with LVHT_ABOVE, so the item index is compared
  // as well. The first hit is on the box's edge; adding 2 moves the point inside.
  CRect bounds;
  list.GetItemRect(item, &bounds, LVIR_BOUNDS);
  for (int y = bounds.top; y < bounds.bottom; ++y)
    for (int x = bounds.left - 30; x < bounds.right; ++x) {
      LVHITTESTINFO info{};
      info.pt = POINT{x, y};
      if (list.HitTest(&info) == item && (info.flags & LVHT_ONITEMSTATEICON)) return CPoint(x + 2, y + 2);
    }
  ADD_FAILURE() << "no check box for item " << item;
  return CPoint(0, 0);
}

TEST_F(ListCtrlsTest, CheckListReportsTicksButNotNewItems) {
  CCheckListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, CRect(10, 10, 310, 210), &host_, 300));
  list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  list.InsertColumn(0, L"音乐", LVCFMT_LEFT, 250);
  list.InsertItem(0, L"摇篮曲.mp3");
  list.InsertItem(1, L"小星星.mp3");
  kit::RunUntilIdle();
  EXPECT_TRUE(Checks().empty()) << "inserting posts nothing";

  kit::Click(list.m_hWnd, CheckBoxOf(list, 1));
  auto reports = Checks();
  ASSERT_FALSE(reports.empty());
  // 0x2000 is state image 2, the ticked box; clearing it reports 0. Just the last report is
  // compared, as one click may cause several.
  EXPECT_EQ(reports.back(), (std::pair<WPARAM, LPARAM>{1, 0x2000}));
  EXPECT_TRUE(list.GetCheck(1));

  kit::Click(list.m_hWnd, CheckBoxOf(list, 1));
  reports = Checks();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), (std::pair<WPARAM, LPARAM>{1, 0}));
  EXPECT_FALSE(list.GetCheck(1));
}

// Adds a grid of three items that share image 0 but differ in their item data, 1, 0 and 1, the
// last argument of InsertItem.
class GridTest : public ListCtrlsTest {
 protected:
  void SetUp() override {
    ListCtrlsTest::SetUp();
    ASSERT_TRUE(grid_.Create(WS_CHILD | WS_VISIBLE | LVS_ICON, CRect(0, 0, 560, 360), &host_, 301));
    images_.Create(120, 90, ILC_COLOR32, 0, 4);
    CBitmap picture;
    std::vector<DWORD> bits(120 * 90, 0xFF20A040u);  // green
    picture.CreateBitmap(120, 90, 1, 32, bits.data());
    // The cast picks the overload that takes a mask bitmap; a bare null could also mean a mask
    // colour.
    images_.Add(&picture, static_cast<CBitmap*>(nullptr));
    grid_.SetImageList(&images_, LVSIL_NORMAL);
    grid_.SetIconSpacing(150, 140);
    grid_.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, 0, L"有图", 0, 0, 0, 1);
    grid_.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, 1, L"无图", 0, 0, 0, 0);
    grid_.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, 2, L"第三", 0, 0, 0, 1);
    kit::RunUntilIdle();
    // Throws away reports caused by the setup, so the tests start with an empty record.
    Checks();
  }
  void TearDown() override {
    grid_.DestroyWindow();
    ListCtrlsTest::TearDown();
  }
  CCusListCtrl grid_;
  CImageList images_;
};

TEST_F(GridTest, ItemsShowPictureOnlyWithItemDataAndAFrameBySelection) {
  for (int i : {0, 1}) {
    CRect icon;
    grid_.GetItemRect(i, &icon, LVIR_ICON);
    const CPoint centre = icon.CenterPoint();
    const COLORREF middle = kit::PixelAt(grid_.m_hWnd, centre.x, centre.y);
    if (i == 0) EXPECT_EQ(middle, RGB(0x20, 0xA0, 0x40));
    else EXPECT_NE(middle, RGB(0x20, 0xA0, 0x40)) << "item data 0: no picture";
    EXPECT_EQ(kit::PixelAt(grid_.m_hWnd, icon.left + 5, centre.y), RGB(200, 200, 200));
  }
  grid_.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  kit::RunUntilIdle();
  CRect icon;
  grid_.GetItemRect(1, &icon, LVIR_ICON);
  // right is exclusive, so right - 6 mirrors the left + 5 probed above: both are the sixth column
  // in from their edge.
  EXPECT_EQ(kit::PixelAt(grid_.m_hWnd, icon.right - 6, icon.CenterPoint().y), RGB(0, 0, 255));
}

TEST_F(GridTest, EveryChangeReportsTheSelectedCount) {
  // Three items can be selected together only without the single-selection style.
  grid_.ModifyStyle(LVS_SINGLESEL, 0);
  for (int i = 0; i < 3; ++i) grid_.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
  const auto reports = Checks();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), (std::pair<WPARAM, LPARAM>{3, 0}));
}

TEST_F(GridTest, SelectAllWorksOnceUntilAnItemIsPaintedUnselected) {
  grid_.SelectAllItems();
  EXPECT_EQ(grid_.GetSelectedCount(), 3u);
  EXPECT_TRUE(grid_.IsAllSelected());
  EXPECT_EQ(Checks().back().first, 3u);

  grid_.SetItemState(1, 0, LVIS_SELECTED);
  // No idle run may come between the change and this call: painting item 1 would clear the flag,
  // and the count would be 3 instead of 2.
  grid_.SelectAllItems();  // the flag still stands: nothing happens
  EXPECT_EQ(grid_.GetSelectedCount(), 2u);

  grid_.UpdateWindow();  // item 1 is painted unselected
  kit::RunUntilIdle();
  EXPECT_FALSE(grid_.IsAllSelected());
  grid_.SelectAllItems();
  EXPECT_EQ(grid_.GetSelectedCount(), 3u);

  // In a single-selection list, selecting all must select nothing, not even one item.
  CCusListCtrl single;
  ASSERT_TRUE(single.Create(WS_CHILD | WS_VISIBLE | LVS_ICON | LVS_SINGLESEL, CRect(0, 0, 100, 100), &host_, 302));
  single.InsertItem(0, L"一");
  single.InsertItem(1, L"二");
  single.SelectAllItems();
  EXPECT_EQ(single.GetSelectedCount(), 0u);
}

}  // namespace
