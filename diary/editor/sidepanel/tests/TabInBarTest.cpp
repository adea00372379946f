// The diary editor's side panel on the right tool bar, as the program's
// maker puts it there: the bar's notice of a saved theme makes its themes
// sheet count again, and its new-diary command reaches the module the host
// page shows.
#include <sqlite3.h>

#include <filesystem>

#include "PageFixture.h"
#include "diary/DairyEditTab.h"
#include "diary/DairyEditTabPage.h"
#include "diary/SheetWnd.h"

// Inside the host page tests' namespace, so that their names stay apart
// from those of this folder's fixtures.
namespace pagetest {
namespace {

class TabInBarTest : public RightBarTest {
 protected:
  void SetUp() override {
    RightBarTest::SetUp();
    CRightToolBar::s_pfnMakeTabPanel = [](GetBkDCProc proc) -> CBaseModuleWnd* { return new CDairyEditTab(proc); };
  }
  bool NoButtonShows() {
    for (CImageButton* button : bar_->m_arrButtons)
      if (Visible(button)) return false;
    return true;
  }
};

TEST_F(TabInBarTest, DiaryEditPageShowsTheSidePanelAndPassesItTheSheetNotice) {
  // A resource folder of the test's own: one theme installed.
  const std::wstring root = temp_.wpath() + L"res/";
  const std::string themeFolder = platform::NativePath(root + L"Theme");
  std::filesystem::create_directories(themeFolder);
  auto addRow = [&](const std::string& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((themeFolder + "/" + file).c_str(), &db), SQLITE_OK);
    sqlite3_exec(db,
                 "create table if not exists ovThumbsTable(ImgNo INTEGER PRIMARY KEY,ImgName, ImgThumb,"
                 "FileSize INTEGER, ThumbWidth INTEGER,ThumbHeight INTEGER,Type INTEGER,ResrvInt INTEGER, ResrvStr);"
                 "insert into ovThumbsTable(ImgName, ImgThumb, FileSize, ThumbWidth, ThumbHeight) "
                 "values ('t.tmp', zeroblob(16), 1, 2, 2)",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
  };
  addRow("ovthumbs.db");
  CSheetWnd::SetResourceRoot(root);

  MakeBar();
  EXPECT_EQ(bar_->m_pTabWnd, nullptr);
  bar_->ShowPageTools(4);
  kit::RunUntilIdle();
  auto* panel = dynamic_cast<CDairyEditTab*>(bar_->m_pTabWnd);
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(Visible(panel));
  EXPECT_TRUE(NoButtonShows());
  CString name;
  panel->GetWindowText(name);
  EXPECT_EQ(name, L"Tab");
  EXPECT_EQ(panel->GetDlgCtrlID(), 10974);
  EXPECT_TRUE(SameRect(RectIn(panel, bar_.get()), RECT{0, 0, 248, 628})) << Str(RectIn(panel, bar_.get()));
  // It opened on the themes page.
  CDairyEditTabPage* themes = panel->GetPage(10319);
  ASSERT_NE(themes, nullptr);
  ASSERT_NE(themes->m_pLocalSheet, nullptr);
  EXPECT_EQ(themes->m_pLocalSheet->m_nItemCount, 1);

  // A theme saved while editing: the bar passes the notice to the panel,
  // which has the themes sheet count again.
  addRow("ovuserthumbs.db");
  EXPECT_EQ(bar_->SendMessage(UWM_SHEET_PAGE, 1, 0), 0);
  kit::RunUntilIdle();
  EXPECT_EQ(themes->m_pLocalSheet->m_nItemCount, 2);

  // Other pages hide it; the diary editor shows the same panel again.
  bar_->ShowPageTools(2);
  EXPECT_FALSE(Visible(panel));
  bar_->ShowPageTools(4);
  EXPECT_EQ(bar_->m_pTabWnd, panel);
  EXPECT_TRUE(Visible(panel));
  CloseBar();
  CSheetWnd::SetResourceRoot(std::wstring());
}

// The diary module as the side panel reaches it through the host page.
class CRecordingModule : public CFakeModule {
 public:
  using CFakeModule::CFakeModule;
  std::vector<Request> handled;
  HRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    handled.push_back({msg, wParam, lParam, {}, {}, {}});
    if (result) *result = 0;
    return S_OK;
  }
};

TEST_F(TabInBarTest, SidePanelHandsItsNewDiaryCommandToTheCurrentModule) {
  CTestPage page;
  MakePage(page);
  CRecordingModule diary(ID_MODULE_DIARY);
  ASSERT_TRUE(diary.CreateUnder(&main_));
  ASSERT_TRUE(page.ShowModule(&diary));
  ASSERT_NE(page.m_pRightToolBar, nullptr);
  page.m_pRightToolBar->ShowPageTools(4);
  kit::RunUntilIdle();
  auto* panel = dynamic_cast<CDairyEditTab*>(page.m_pRightToolBar->m_pTabWnd);
  ASSERT_NE(panel, nullptr);
  diary.handled.clear();
  panel->SendMessage(WM_COMMAND, ID_EDITTAB_MODULE, 0);
  ASSERT_EQ(diary.handled.size(), 1u);
  EXPECT_EQ(diary.handled[0].message, static_cast<UINT>(UWM_MODULE_COMMAND));
  EXPECT_EQ(diary.handled[0].wParam, 10310u);
  EXPECT_EQ(diary.handled[0].lParam, 0);
  if (diary.GetSafeHwnd()) diary.DestroyWindow();
  page.SendMessage(WM_CLOSE);
}

}  // namespace
}  // namespace pagetest
