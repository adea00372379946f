// The resource cell: what a click tells its parent, its tool tip, and a drag
// of its item from the press to the drop on another cell.
#include "DragFixture.h"

namespace dragtest {
namespace {

class CellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::EnsureApplication();
    ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"cells", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100,
                                 nullptr, nullptr));
    picture_ = WritePicture(files_.wpath() + L"花.png", 200, 100);
  }
  void TearDown() override {
    for (CBKImgCtrlEx* cell : cells_) {
      if (cell->GetSafeHwnd()) cell->DestroyWindow();
      delete cell;
    }
    if (parent_.GetSafeHwnd()) parent_.DestroyWindow();
    kit::RunUntilIdle(100);
  }

  template <class Cell = CBKImgCtrlEx>
  Cell* MakeCell(const std::wstring& path, int left, int kind = 1, BOOL dragEnabled = TRUE) {
    auto* cell = new Cell(path.c_str(), nullptr);
    cell->m_nKind = kind;
    cell->m_bDragEnabled = dragEnabled;
    cells_.push_back(cell);
    EXPECT_TRUE(cell->CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"", WS_CHILD | WS_VISIBLE,
                               CRect(left, 10, left + 60, 70), &parent_, 100 + static_cast<UINT>(cells_.size())));
    return cell;
  }

  // A press on `from` and a mouse move while the cursor lies over `over`:
  // the move starts the cell's drag with the button already up, so the drag
  // drops where the cursor is.
  static void PressAndDrag(CWnd* from, CWnd* over) {
    from->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30));
    kit::MoveMouse(over->GetSafeHwnd(), POINT{30, 30});
    from->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(40, 40));
    kit::RunUntilIdle(200);
  }

  testkit::TempDir files_;
  std::wstring picture_;
  CCellParent parent_;
  std::vector<CBKImgCtrlEx*> cells_;
};

TEST_F(CellTest, StartsAsItsCreatorLeavesIt) {
  CBKImgCtrlEx cell(L"/res/a.png", nullptr);
  EXPECT_EQ(std::wstring(cell.m_strItem.GetString()), L"/res/a.png");
  EXPECT_EQ(cell.m_nKind, 1);
  EXPECT_TRUE(cell.m_bDragEnabled);
  EXPECT_FALSE(cell.m_bPressed);
  EXPECT_EQ(cell.m_pDragImage, nullptr);
}

TEST_F(CellTest, ClicksTellTheParentTheItem) {
  CBKImgCtrlEx* quiet = MakeCell(picture_, 10, 4);
  CBKImgCtrlEx* tipped = MakeCell(picture_, 150, 2);
  tipped->SetToolTip(L"心形");
  const struct {
    CBKImgCtrlEx* cell;
    UINT message;
    size_t notices;  // after the message, in all
  } steps[] = {
      {quiet, WM_LBUTTONDOWN, 0},    // a press tells only with a tool tip
      {quiet, WM_LBUTTONUP, 0},
      {tipped, WM_LBUTTONDOWN, 1},
      {tipped, WM_LBUTTONUP, 1},
      {quiet, WM_LBUTTONDBLCLK, 2},  // a double click always tells
      {tipped, WM_LBUTTONDBLCLK, 3},
  };
  for (const auto& step : steps) {
    step.cell->SendMessage(step.message, step.message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(5, 5));
    kit::RunUntilIdle(100);
    EXPECT_EQ(parent_.notices.size(), step.notices);
  }
  ASSERT_EQ(parent_.notices.size(), 3u);
  // The notices are posted: the texts are read after the cell's handler
  // returned, and each is the item's path.
  EXPECT_EQ(parent_.notices[0].kind, 2u);
  EXPECT_EQ(parent_.notices[1].kind, 4u);
  EXPECT_EQ(parent_.notices[2].kind, 2u);
  for (const auto& notice : parent_.notices) EXPECT_EQ(notice.path, picture_);
}

TEST_F(CellTest, TheFirstToolTipTextStays) {
  CBKImgCtrlEx* cell = MakeCell(picture_, 10);
  CBKImgCtrlEx unmade(picture_.c_str(), nullptr);
  unmade.SetToolTip(L"too early");  // no window yet: nothing
  EXPECT_EQ(unmade.m_toolTip.GetSafeHwnd(), nullptr);
  cell->SetToolTip(L"第一");
  const HWND tip = cell->m_toolTip.GetSafeHwnd();
  ASSERT_NE(tip, nullptr);
  cell->SetToolTip(L"第二");
  EXPECT_EQ(cell->m_toolTip.GetSafeHwnd(), tip);
  EXPECT_EQ(cell->m_toolTip.GetTipText(), L"第一");
}

TEST_F(CellTest, ADragOntoAnotherCellEndsItsPictureAndAddsNothing) {
  const std::wstring longPath = WritePicture(files_.wpath() + L"一张很长很长的名字的照片.png", 120, 90);
  const struct {
    std::wstring path;
    int kind;
  } cases[] = {{picture_, 0}, {longPath, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    CBKImgCtrlEx* source = MakeCell(c.path, 10, c.kind);
    auto* target = MakeCell<CRecordingCell>(picture_, 150);
    PressAndDrag(source, target);
    ASSERT_FALSE(target->events.empty());
    EXPECT_EQ(target->events.front(), "enter");
    EXPECT_EQ(target->events.back(), "drop");
    ASSERT_EQ(target->payloads.size(), 2u);  // on entering and at the drop
    for (const DragItemInfo& payload : target->payloads) {
      EXPECT_EQ(payload.strPath, c.path);
      EXPECT_EQ(payload.nKind, c.kind);
      EXPECT_EQ(payload.nSerial, 0);
    }
    EXPECT_TRUE(target->dropImageBefore);  // the target showed the item's picture
    EXPECT_EQ(target->m_pDragImage, nullptr);
    EXPECT_EQ(source->m_pDragImage, nullptr);
    EXPECT_FALSE(source->m_bPressed);
    EXPECT_TRUE(parent_.notices.empty());
    target->DestroyWindow();
    source->DestroyWindow();
  }
}

TEST_F(CellTest, NoDragWithoutAPictureOrWithDragOff) {
  const std::string text = files_.Write("words.png", "no pixels here");
  const struct {
    std::wstring path;
    BOOL dragEnabled;
  } cases[] = {{std::wstring(text.begin(), text.end()), TRUE}, {picture_, FALSE}};
  for (const auto& c : cases) {
    CBKImgCtrlEx* source = MakeCell(c.path, 10, 1, c.dragEnabled);
    auto* target = MakeCell<CRecordingCell>(picture_, 150);
    PressAndDrag(source, target);
    EXPECT_TRUE(target->events.empty());
    EXPECT_EQ(source->m_pDragImage, nullptr);
    EXPECT_FALSE(source->m_bPressed && c.dragEnabled);
    target->DestroyWindow();
    source->DestroyWindow();
  }
}

TEST_F(CellTest, ACellWithDragOffTakesNoDrops) {
  CBKImgCtrlEx* source = MakeCell(picture_, 10);
  auto* target = MakeCell<CRecordingCell>(picture_, 150, 1, FALSE);
  PressAndDrag(source, target);
  EXPECT_TRUE(target->events.empty());
  EXPECT_EQ(source->m_pDragImage, nullptr);
}

}  // namespace
}  // namespace dragtest
