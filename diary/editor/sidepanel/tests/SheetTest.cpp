// The resource sheet: its page arithmetic and buttons, the page-number
// window as the current page moves, the category filter, the recount after
// an item is added or removed, and the user-photo sheet's folder pages.
#include "SidePanelFixture.h"
#include "diary/ResItemInfo.h"

using namespace sidetest;

namespace {

// Drives one resource sheet at a time against caches and photo folders written for the test, and
// checks its paging state, its buttons and the cells in its strip. A test fills the stores first
// and then calls MakeSheet, because the sheet counts its items as it is created; what is stored
// afterwards shows up once a message or a new sheet causes a recount. Input goes in as window
// messages, followed where needed by an idle run. The fixture owns the sheet, so it closes it
// before the parent window goes.
class SheetTest : public SidePanelTest {
 protected:
  // The sheet is a child of main_ and reads the test's resource root. The base TearDown destroys
  // the one and resets the other, so the sheet has to go first.
  void TearDown() override {
    CloseSheet();
    SidePanelTest::TearDown();
  }

  // A sheet of a kind over the stand-in, which plays its tab page.
  CSheetWnd* MakeSheet(int kind, BOOL online = FALSE) {
    // A test may make several sheets in turn, so the previous one is closed here rather than
    // leaked when sheet_ is overwritten.
    CloseSheet();
    sheet_ = new CSheetWnd(&uitest::CBackdropHost::BkDC);
    sheet_->LoadLayout(Frame());
    // Kind and online flag are set before Create, since the sheet counts its pages and hands over
    // its category names while it is being created.
    sheet_->m_nKind = kind;
    sheet_->m_bOnline = online;
    const RECT rc = kind == RES_KIND_USERPHOTO ? RECT{10, 67, 215, 517} : RECT{10, 67, 220, 537};
    // main_ is the parent and so receives UWM_TABPAGE_SHEET as a tab page would. This is EXPECT
    // and not ASSERT because a fatal assertion cannot be used in a function that returns a value.
    EXPECT_TRUE(sheet_->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rc, &main_, ID_OBJLIST));
    kit::RunUntilIdle();
    return sheet_;
  }
  // Deletes the object after its window has handled WM_CLOSE, then clears the pointer, so the call
  // from TearDown does nothing when a test has already closed its sheet.
  void CloseSheet() {
    if (!sheet_) return;
    if (sheet_->GetSafeHwnd()) sheet_->SendMessage(WM_CLOSE);
    delete sheet_;
    sheet_ = nullptr;
  }

  // The page is derived from the number window, where both parts count from 1: first number 3 and
  // slot 3 give page 5. It does not hold for the user-photo sheet, whose slot counts from 0.
  int Current() const { return sheet_->m_nFirstNumber + sheet_->m_nSlot - 1; }
  int State(UINT id) const {
    CImageButton* button = sheet_->FindButton(id);
    return button ? button->GetImageState() : -1;
  }
  // Reads the button's own WS_VISIBLE style through Visible, so a hidden parent makes no
  // difference and a missing button counts as hidden.
  bool Shown(UINT id) const { return Visible(sheet_->FindButton(id)) != FALSE; }
  void Command(UINT id) {
    sheet_->SendMessage(WM_COMMAND, id, 0);
    kit::RunUntilIdle();
  }

  CSheetWnd* sheet_ = nullptr;
};

// Pages are the items divided by the page size, rounded up: 19 backgrounds at 9 a page make 3.
// Installed and imported items are added together first, so 5 and 5 make 10 items and 2 pages.
TEST_F(SheetTest, PagesCountFromTheKindsStripAndTheButtonsFollow) {
  struct Row {
    const char* what;
    int kind;
    BOOL online;
    int local, user, onlineItems;
    int perPage, pages;
    BOOL importCell;
    // Counts the strip's items. The Import cell is not among them, but the default region cell is:
    // 9 regions on page 1 give 10, and no regions still give 1.
    int cellsOnPage1;
  };
  const Row rows[] = {
      {"no backgrounds", RES_KIND_BKGROUND, FALSE, 0, 0, 0, 9, 0, TRUE, 0},
      {"two full pages", RES_KIND_BKGROUND, FALSE, 18, 0, 0, 9, 2, TRUE, 9},
      {"one more", RES_KIND_BKGROUND, FALSE, 19, 0, 0, 9, 3, TRUE, 9},
      {"installed and imported together", RES_KIND_BKGROUND, FALSE, 5, 5, 0, 9, 2, TRUE, 9},
      {"regions begin with the default cell", RES_KIND_REGION, FALSE, 9, 0, 0, 9, 1, FALSE, 10},
      {"no regions: the default cell alone", RES_KIND_REGION, FALSE, 0, 0, 0, 9, 0, FALSE, 1},
      {"themes, exact multiple", RES_KIND_THEME, FALSE, 16, 0, 0, 8, 2, FALSE, 8},
      {"online backgrounds have no Import cell", RES_KIND_BKGROUND, TRUE, 3, 0, 12, 10, 2, FALSE, 10},
      {"ornaments", RES_KIND_ORNAMENT, FALSE, 10, 0, 0, 9, 2, TRUE, 9},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The caches are appended to, so rows left from the previous case would add to this one's
    // counts. A zero count below writes no cache at all, which means the empty cases also run
    // without a kind folder.
    std::filesystem::remove_all(platform::NativePath(root_));
    if (row.local) AddLocal(row.kind, row.local);
    if (row.user) AddUser(row.kind, row.user);
    if (row.onlineItems) AddOnline(row.kind, row.onlineItems);
    MakeSheet(row.kind, row.online);
    ASSERT_NE(sheet_->m_pList, nullptr);
    EXPECT_EQ(sheet_->m_nPerPage, row.perPage);
    EXPECT_EQ(sheet_->m_nPageCount, row.pages);
    EXPECT_EQ(sheet_->m_pList->m_bImportCell, row.importCell);
    EXPECT_EQ(sheet_->m_pList->m_nCols, 2);
    EXPECT_EQ(sheet_->m_pList->m_nCellWidth, 99);
    EXPECT_EQ(sheet_->m_pList->m_nCellHeight, 76);
    EXPECT_EQ(sheet_->m_pList->GetItems().size(), static_cast<size_t>(row.cellsOnPage1));
    // The buttons appear from two pages on. A new sheet stands on page 1, so the back button is
    // disabled even when it is shown.
    EXPECT_EQ(Shown(ID_SHEET_PREV), row.pages >= 2);
    EXPECT_EQ(Shown(ID_SHEET_NEXT), row.pages >= 2);
    EXPECT_EQ(State(ID_SHEET_PREV), IMAGEBTN_DISABLED);
    EXPECT_EQ(State(ID_SHEET_NEXT), row.pages >= 2 ? IMAGEBTN_NORMAL : IMAGEBTN_DISABLED);
    // Closed here although MakeSheet would do it too, because the next round deletes the resource
    // folder before it gets that far.
    CloseSheet();
  }
}

// Five numbers are shown. Reaching slot 5 moves the window on by two, or by the pages left if
// fewer: from first number 7, page 11 lands in slot 5 with one page left, so the window starts at
// 8 and the page sits in slot 4. Reaching slot 1 moves it back by two, but not below 1.
TEST_F(SheetTest, NumberWindowKeepsTheCurrentPageNearTheMiddle) {
  AddLocal(RES_KIND_THEME, 90);  // 12 pages of 8
  MakeSheet(RES_KIND_THEME);
  ASSERT_EQ(sheet_->m_nPageCount, 12);
  struct Step {
    UINT command;
    int first, slot;
    int prevState, nextState;
  };
  // The steps run on one sheet, and each row holds the state after its command, starting from
  // where the row before left off. Inserting or removing a row changes what all later rows should
  // expect.
  const Step steps[] = {
      {ID_SHEET_NEXT, 1, 2, IMAGEBTN_NORMAL, IMAGEBTN_NORMAL},
      {ID_SHEET_NEXT, 1, 3, IMAGEBTN_NORMAL, IMAGEBTN_NORMAL},
      {ID_SHEET_NEXT, 1, 4, IMAGEBTN_NORMAL, IMAGEBTN_NORMAL},
      {ID_SHEET_NEXT, 3, 3, IMAGEBTN_NORMAL, IMAGEBTN_NORMAL},  // page 5 reached slot 5: numbers 3-7
      {ID_SHEET_NEXT, 3, 4, IMAGEBTN_NORMAL, IMAGEBTN_NORMAL},
      {ID_SHEET_NEXT, 5, 3, IMAGEBTN_NORMAL, IMAGEBTN_NORMAL},
      {ID_SHEET_NEXT, 5, 4, IMAGEBTN_NORMAL, IMAGEBTN_NORMAL},
      {ID_SHEET_NEXT, 7, 3, IMAGEBTN_NORMAL, IMAGEBTN_NORMAL},
      {ID_SHEET_NEXT, 7, 4, IMAGEBTN_NORMAL, IMAGEBTN_NORMAL},
      {ID_SHEET_NEXT, 8, 4, IMAGEBTN_NORMAL, IMAGEBTN_NORMAL},  // rest 1: numbers 8-12
      {ID_SHEET_NEXT, 8, 5, IMAGEBTN_NORMAL, IMAGEBTN_DISABLED},  // the last page
      {ID_SHEET_NEXT, 8, 5, IMAGEBTN_NORMAL, IMAGEBTN_DISABLED},  // nothing after it
      {ID_SHEET_PREV, 8, 4, IMAGEBTN_NORMAL, IMAGEBTN_NORMAL},
      {ID_SHEET_PREV, 8, 3, IMAGEBTN_NORMAL, IMAGEBTN_NORMAL},
      {ID_SHEET_PREV, 8, 2, IMAGEBTN_NORMAL, IMAGEBTN_NORMAL},
      {ID_SHEET_PREV, 6, 3, IMAGEBTN_NORMAL, IMAGEBTN_NORMAL},  // page 8 reached slot 1: numbers 6-10
      {ID_SHEET_PREV, 6, 2, IMAGEBTN_NORMAL, IMAGEBTN_NORMAL},
      {ID_SHEET_PREV, 4, 3, IMAGEBTN_NORMAL, IMAGEBTN_NORMAL},
      {ID_SHEET_PREV, 4, 2, IMAGEBTN_NORMAL, IMAGEBTN_NORMAL},
      {ID_SHEET_PREV, 2, 3, IMAGEBTN_NORMAL, IMAGEBTN_NORMAL},
      {ID_SHEET_PREV, 2, 2, IMAGEBTN_NORMAL, IMAGEBTN_NORMAL},
      {ID_SHEET_PREV, 1, 2, IMAGEBTN_NORMAL, IMAGEBTN_NORMAL},  // first number 2 < 3: back to 1-5
      {ID_SHEET_PREV, 1, 1, IMAGEBTN_DISABLED, IMAGEBTN_NORMAL},
      {ID_SHEET_PREV, 1, 1, IMAGEBTN_DISABLED, IMAGEBTN_NORMAL},  // nothing before page 1
  };
  int i = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE("step " + std::to_string(i++));
    Command(step.command);
    EXPECT_EQ(sheet_->m_nFirstNumber, step.first);
    EXPECT_EQ(sheet_->m_nSlot, step.slot);
    EXPECT_EQ(State(ID_SHEET_PREV), step.prevState);
    EXPECT_EQ(State(ID_SHEET_NEXT), step.nextState);
    // The strip shows the page the numbers mark.
    EXPECT_EQ(sheet_->m_pList->m_nPage, Current());
  }
}

TEST_F(SheetTest, ClickedNumbersMoveTheStripAndHoverMarksTheNumber) {
  AddLocal(RES_KIND_THEME, 60);  // 8 pages
  MakeSheet(RES_KIND_THEME);
  ASSERT_EQ(sheet_->m_nPageCount, 8);
  // The number of cells in the row, which NumberCellRect needs to place them; with 8 pages the
  // window is full at five.
  const int n = 5;
  // Click slot 4 (page 4), then slot 5 (page 5, which shifts), then slot 1.
  struct Click {
    int slot;
    int first, slotAfter, page;
  };
  // The last click hits slot 1 of numbers 3 to 7, which is page 3. The window moves back by two to
  // start at 1, so page 3 ends up in slot 3.
  const Click clicks[] = {{4, 1, 4, 4}, {5, 3, 3, 5}, {1, 1, 3, 3}};
  for (const Click& click : clicks) {
    SCOPED_TRACE("slot " + std::to_string(click.slot));
    // NumberCellRect counts cells from 0 while slots count from 1.
    const RECT cell = sheet_->NumberCellRect(click.slot - 1, n, 22, FALSE);
    kit::Click(sheet_->m_hWnd, Centre(cell));
    kit::RunUntilIdle();
    EXPECT_EQ(sheet_->m_nFirstNumber, click.first);
    EXPECT_EQ(sheet_->m_nSlot, click.slotAfter);
    EXPECT_EQ(Current(), click.page);
    EXPECT_EQ(sheet_->m_pList->m_nPage, click.page);
  }
  // The number under the mouse is the hot one; elsewhere none is.
  const RECT second = sheet_->NumberCellRect(1, n, 23, TRUE);
  kit::MoveMouse(sheet_->m_hWnd, Centre(second));
  kit::RunUntilIdle();
  // The hot value is the page number itself, not a cell index. After the clicks the window starts
  // at 1, so the second cell gives 2, and 0 is free to mean that no number is hot.
  EXPECT_EQ(sheet_->m_nHotNumber, sheet_->m_nFirstNumber + 1);
  kit::MoveMouse(sheet_->m_hWnd, POINT{5, 5});
  kit::RunUntilIdle();
  EXPECT_EQ(sheet_->m_nHotNumber, 0);
}

TEST_F(SheetTest, CategoriesGoToTheTabPageAndFilterTheSheet) {
  AddTypes(RES_KIND_THEME, {{1, "亲子"}, {2, "节日"}, {3, "成长"}});
  AddLocal(RES_KIND_THEME, 50, 1, 1);   // 7 pages of category 1
  // Names start at 51 to stay distinct from the 50 items of category 1.
  AddLocal(RES_KIND_THEME, 6, 2, 51);   // one page of category 2
  // These rows store no type, so they count under all categories alone: 50, 6 and 4 make the 60
  // items.
  AddLocal(RES_KIND_THEME, 4, -1, 57);  // no category
  MakeSheet(RES_KIND_THEME);
  // The names went to the parent at creation, flag 1, all categories first.
  ASSERT_EQ(main_.typeSheets, 1);
  EXPECT_EQ(main_.Only(UWM_TABPAGE_SHEET).front().wParam, 1u);
  const std::vector<std::wstring> names = {CTools::LoadResString(339), L"亲子", L"节日", L"成长"};
  EXPECT_EQ(main_.typeNames, names);
  // Runs parallel to the names, so an index into the list finds its category number; -1 stands for
  // all categories.
  EXPECT_EQ(sheet_->m_arrTypeNumbers, (std::vector<int>{-1, 1, 2, 3}));
  EXPECT_EQ(sheet_->m_nPageCount, 8);  // 60 items

  struct Row {
    // A position in the names list, not a category number: index 0 selects filter -1.
    LPARAM index;
    LRESULT result;
    int filter, items, pages;
    bool buttons;
  };
  // The rows build on each other. The two rejected indexes return -1 and still find filter 3, left
  // by the row before them. Category 3 has no items, which gives 0 pages while the current page
  // stays 1.
  const Row rows[] = {
      {1, 0, 1, 50, 7, true},
      {2, 0, 2, 6, 1, false},
      {3, 0, 3, 0, 0, false},
      {4, -1, 3, 0, 0, false},   // outside the list: nothing changes
      {-1, -1, 3, 0, 0, false},
      {0, 0, -1, 60, 8, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("index " + std::to_string(row.index));
    EXPECT_EQ(sheet_->SendMessage(UWM_SHEET_RESET, 0, row.index), row.result);
    kit::RunUntilIdle();
    EXPECT_EQ(sheet_->m_nTypeFilter, row.filter);
    EXPECT_EQ(sheet_->m_nItemCount, row.items);
    EXPECT_EQ(sheet_->m_nPageCount, row.pages);
    EXPECT_EQ(sheet_->m_nFirstNumber, 1);
    EXPECT_EQ(sheet_->m_nSlot, 1);
    EXPECT_EQ(sheet_->m_pList->m_nPage, 1);
    EXPECT_EQ(Shown(ID_SHEET_PREV), row.buttons);
  }

  // Seven pages of category 1: page 5 reaching slot 5 shows numbers 3 to 7.
  sheet_->SendMessage(UWM_SHEET_RESET, 0, 1);
  // Two pages remain after page 5 of 7, enough for the full shift of two.
  for (int i = 0; i < 4; ++i) Command(ID_SHEET_NEXT);
  EXPECT_EQ(sheet_->m_nFirstNumber, 3);
  EXPECT_EQ(sheet_->m_nSlot, 3);
  EXPECT_EQ(sheet_->m_pList->m_nPage, 5);
}

// Choosing a category takes the Import cell away and frees its place, so a page holds 10 instead
// of 9. Index 0 brings the cell back, and the 12 and 6 items together fill two pages of 9.
TEST_F(SheetTest, ImportCellFollowsTheCategoryOnReset) {
  AddTypes(RES_KIND_BKGROUND, {{1, "风景"}, {2, "卡通"}});
  AddLocal(RES_KIND_BKGROUND, 12, 1, 1);
  AddLocal(RES_KIND_BKGROUND, 6, 2, 13);
  MakeSheet(RES_KIND_BKGROUND);
  ASSERT_TRUE(sheet_->m_pList->m_bImportCell);
  ASSERT_EQ(sheet_->m_nPerPage, 9);
  sheet_->SendMessage(UWM_SHEET_RESET, 0, 2);
  EXPECT_FALSE(sheet_->m_pList->m_bImportCell);
  EXPECT_EQ(sheet_->m_nPerPage, 10);
  EXPECT_EQ(sheet_->m_nPageCount, 1);
  sheet_->SendMessage(UWM_SHEET_RESET, 0, 0);
  EXPECT_TRUE(sheet_->m_pList->m_bImportCell);
  EXPECT_EQ(sheet_->m_nPerPage, 9);
  EXPECT_EQ(sheet_->m_nPageCount, 2);
  CloseSheet();

  // The online sheet never has one.
  AddOnline(RES_KIND_BKGROUND, 4);
  MakeSheet(RES_KIND_BKGROUND, TRUE);
  EXPECT_FALSE(sheet_->m_pList->m_bImportCell);
  sheet_->SendMessage(UWM_SHEET_RESET, 0, 0);
  EXPECT_FALSE(sheet_->m_pList->m_bImportCell);
  // The 18 installed items are still in the folder, but the online sheet counts from its own cache
  // and finds 4.
  EXPECT_EQ(sheet_->m_nItemCount, 4);
}

TEST_F(SheetTest, RemovingTheLastPagesOnlyItemStepsBackAPage) {
  AddLocal(RES_KIND_BKGROUND, 9);
  AddUser(RES_KIND_BKGROUND, 1);
  MakeSheet(RES_KIND_BKGROUND);
  ASSERT_EQ(sheet_->m_nPageCount, 2);
  Command(ID_SHEET_NEXT);
  ASSERT_EQ(sheet_->m_nSlot, 2);
  ASSERT_EQ(sheet_->m_pList->m_nPage, 2);

  CGetDiaryEditRes lib(root_);
  // The item is deleted in the store behind the sheet's back. The sheet still believes in 10 items
  // and 2 pages until the notice below arrives.
  ASSERT_EQ(lib.DeleteUserItem(RES_KIND_BKGROUND, ResImgNoList{}), 0);
  EXPECT_EQ(sheet_->SendMessage(UWM_SHEET_REMOVED, 0, 0), 0);
  kit::RunUntilIdle();
  EXPECT_EQ(sheet_->m_nItemCount, 9);
  EXPECT_EQ(sheet_->m_nPageCount, 1);
  // Page 2 no longer exists with 9 items left, so the sheet must fall back to page 1 instead of
  // showing an empty page.
  EXPECT_EQ(sheet_->m_nSlot, 1);
  EXPECT_EQ(sheet_->m_pList->m_nPage, 1);
  EXPECT_FALSE(Shown(ID_SHEET_PREV));
  EXPECT_FALSE(Shown(ID_SHEET_NEXT));
  EXPECT_EQ(State(ID_SHEET_NEXT), IMAGEBTN_DISABLED);
}

TEST_F(SheetTest, RemovingAnItemOfAnEarlierPageKeepsThePage) {
  AddLocal(RES_KIND_BKGROUND, 9);
  AddUser(RES_KIND_BKGROUND, 10);  // 19 items, 3 pages
  MakeSheet(RES_KIND_BKGROUND);
  Command(ID_SHEET_NEXT);
  ASSERT_EQ(Current(), 2);
  {
    // The block closes this connection before the sheet recounts. SQLite numbers the rows of a new
    // table from 1, so the statement removes the first user item and 18 items remain, exactly two
    // pages.
    Cache cache(CachePath(RES_KIND_BKGROUND, L"ovuserthumbs.db"));
    ASSERT_TRUE(cache.Exec("delete from ovThumbsTable where ImgNo = 1"));
  }
  sheet_->SendMessage(UWM_SHEET_REMOVED, 0, 0);
  // Checked without an idle run, so the recount has to be finished when SendMessage returns.
  EXPECT_EQ(sheet_->m_nPageCount, 2);
  EXPECT_EQ(Current(), 2);
  EXPECT_EQ(sheet_->m_pList->m_nPage, 2);
  EXPECT_EQ(State(ID_SHEET_NEXT), IMAGEBTN_DISABLED);  // page 2 is now the last
}

TEST_F(SheetTest, AFullStripReportsBackAndTheSheetRecountsFromPageOne) {
  AddLocal(RES_KIND_BKGROUND, 9);
  MakeSheet(RES_KIND_BKGROUND);
  ASSERT_EQ(sheet_->m_nPageCount, 1);
  ASSERT_FALSE(Shown(ID_SHEET_NEXT));
  // Written to the cache alone: the sheet keeps its single full page of 9 until the message below
  // makes it count 12 items on two pages.
  AddUser(RES_KIND_BKGROUND, 3);
  // The strip answers with UWM_SHEET_ADD, which recounts.
  EXPECT_EQ(sheet_->SendMessage(UWM_SHEET_PAGE, 0, 0), 0);
  kit::RunUntilIdle();
  EXPECT_EQ(sheet_->m_nItemCount, 12);
  EXPECT_EQ(sheet_->m_nPageCount, 2);
  EXPECT_EQ(sheet_->m_nSlot, 1);
  EXPECT_EQ(sheet_->m_pList->m_nPage, 1);
  EXPECT_TRUE(Shown(ID_SHEET_PREV));
  EXPECT_TRUE(Shown(ID_SHEET_NEXT));
  EXPECT_EQ(State(ID_SHEET_NEXT), IMAGEBTN_NORMAL);
  EXPECT_EQ(State(ID_SHEET_PREV), IMAGEBTN_DISABLED);
}

TEST_F(SheetTest, UserPhotoSheetScrollsThroughTheFolderPages) {
  const std::wstring folder = MakePhotoFolder(17);
  // The sheet takes its folder from the settings when it is created, so the folder is set before
  // MakeSheet.
  config_.SetUserPhotoFolder(folder.c_str());
  MakeSheet(RES_KIND_USERPHOTO);
  ASSERT_NE(sheet_->m_pSkinScroll, nullptr);
  EXPECT_EQ(sheet_->m_nPageCount, 3);
  // On this sheet the slot is the scroll position and counts from 0, so 3 pages give positions 0
  // to 2.
  EXPECT_EQ(sheet_->m_nSlot, 0);
  EXPECT_EQ(sheet_->m_pList->m_strFolder, CString(folder.c_str()));
  EXPECT_EQ(sheet_->m_pList->GetItems().size(), 8u);
  EXPECT_FALSE(Shown(ID_SHEET_PREV));
  EXPECT_FALSE(Shown(ID_SHEET_NEXT));
  int minPos = -1, maxPos = -1;
  sheet_->GetScrollRange(SB_HORZ, &minPos, &maxPos);
  EXPECT_EQ(minPos, 0);
  EXPECT_EQ(maxPos, 2);

  struct Step {
    UINT code, pos;
    int slot;
    // For the last page 16 of the 18 files are passed over, the text file and 15 pictures, which
    // leaves 2 of the 17.
    size_t cells;
  };
  // The text file sorts first: it takes no cell on page 0 but counts among
  // the files passed over for later pages, so page 2 shows two pictures.
  const Step steps[] = {
      {SB_LINERIGHT, 0, 1, 8}, {SB_PAGERIGHT, 0, 2, 2}, {SB_LINERIGHT, 0, 2, 2},
      {SB_LINELEFT, 0, 1, 8},  {SB_THUMBPOSITION, 0, 0, 8}, {SB_PAGELEFT, 0, 0, 8},
      {SB_THUMBPOSITION, 9, 2, 2}, {SB_ENDSCROLL, 0, 2, 2},
  };
  // Line and page codes both move by one page and stop at the ends. A thumb position past the end
  // is cut to the last page, so 9 becomes 2, and SB_ENDSCROLL moves nothing.
  for (const Step& step : steps) {
    SCOPED_TRACE("code " + std::to_string(step.code));
    sheet_->SendMessage(WM_HSCROLL, MAKEWPARAM(step.code, step.pos), 0);
    kit::RunUntilIdle();
    EXPECT_EQ(sheet_->m_nSlot, step.slot);
    EXPECT_EQ(sheet_->GetScrollPos(SB_HORZ), step.slot);
    EXPECT_EQ(sheet_->m_pList->GetItems().size(), step.cells);
  }
  // Shown again from the tab page: back to the folder's first page, and no
  // Import cell over the photos; library notices leave the folder alone.
  EXPECT_EQ(sheet_->SendMessage(UWM_SHEET_RESET, 0, 0), 0);
  EXPECT_EQ(sheet_->m_nSlot, 0);
  EXPECT_EQ(sheet_->m_nPageCount, 3);
  EXPECT_FALSE(sheet_->m_pList->m_bImportCell);
  EXPECT_EQ(sheet_->m_pList->GetItems().size(), 8u);
  // Thirty library items would make at least 4 pages of 8 if the notices had them counted, so an
  // unchanged 3 shows that the folder alone decides.
  AddUser(RES_KIND_USERPHOTO, 30);
  sheet_->SendMessage(UWM_SHEET_ADD, 1, 0);
  sheet_->SendMessage(UWM_SHEET_REMOVED, 0, 0);
  EXPECT_EQ(sheet_->m_nPageCount, 3);
  EXPECT_EQ(sheet_->m_pList->GetItems().size(), 8u);
  sheet_->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 2), 0);

  // No page numbers: the number row shows only what lies under it.
  const RECT area = sheet_->NumberArea();
  const QImage shot = kit::Capture(sheet_->m_hWnd);
  // A corner of the number row serves as the background colour. The centre of each place where a
  // number would stand must match it.
  const QRgb under = shot.pixel(area.left + 1, area.top + 1);
  for (int k = 0; k < 3; ++k) {
    const RECT cell = sheet_->NumberCellRect(k, 3, 23, TRUE);
    EXPECT_EQ(shot.pixel(Centre(cell).x, Centre(cell).y), under) << k;
  }
}

// Photos added to the chosen folder come into the panel when the editor
// opens again (a new sheet) and when the folder is chosen again.
TEST_F(SheetTest, PhotosAddedToTheFolderComeWhenTheEditorOpensOrTheFolderIsChosenAgain) {
  const std::wstring folder = MakePhotoFolder(5);
  config_.SetUserPhotoFolder(folder.c_str());
  MakeSheet(RES_KIND_USERPHOTO);
  ASSERT_EQ(sheet_->m_nPageCount, 1);
  ASSERT_EQ(sheet_->m_pList->GetItems().size(), 5u);
  // Writes into the same folder as before, so this leaves 12 pictures in all, not 17. The next
  // sheet finds them as two pages of 8.
  MakePhotoFolder(12);
  MakeSheet(RES_KIND_USERPHOTO);
  EXPECT_EQ(sheet_->m_nPageCount, 2);
  EXPECT_EQ(sheet_->m_pList->GetItems().size(), 8u);
  MakePhotoFolder(20);
  // The path is the one already in use; choosing it again must still read the folder anew, giving
  // 20 pictures on 3 pages.
  sheet_->SetPhotoFolder(folder.c_str());
  kit::RunUntilIdle();
  EXPECT_EQ(sheet_->m_nPageCount, 3);
  sheet_->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 2), 0);
  ASSERT_FALSE(sheet_->m_pList->GetItems().empty());
  // The compared name is the last 11 characters, the length of photo19.png, as strName may carry a
  // path before it. The two-digit numbering makes name order equal number order, so the newest
  // picture comes last.
  const std::wstring last = sheet_->m_pList->GetItems().back()->strName;
  EXPECT_EQ(last.substr(last.size() - 11), L"photo19.png");
}

TEST_F(SheetTest, AVanishedPhotoFolderLeavesAnEmptyUserPhotoSheet) {
  const std::wstring folder = MakePhotoFolder(5);
  config_.SetUserPhotoFolder(folder.c_str());
  MakeSheet(RES_KIND_USERPHOTO);
  ASSERT_EQ(sheet_->m_nPageCount, 1);
  // The scroll bar shows even for a single page; it goes away only when there are no pages.
  ASSERT_TRUE(Visible(sheet_->m_pSkinScroll));
  std::filesystem::remove_all(platform::NativePath(folder));
  // The new path was never created, so the sheet is given a folder that cannot be read and must
  // drop the five photos it was showing.
  sheet_->SetPhotoFolder((folder + L"-gone").c_str());
  kit::RunUntilIdle();
  EXPECT_EQ(sheet_->m_nPageCount, 0);
  EXPECT_TRUE(sheet_->m_pList->GetItems().empty());
  EXPECT_FALSE(Visible(sheet_->m_pSkinScroll));  // nothing to show
  // With no pages there is no last page to stop at, and a scroll must still leave the position at
  // 0.
  sheet_->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), 0);
  EXPECT_EQ(sheet_->m_nSlot, 0);
}

}  // namespace
