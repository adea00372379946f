// The edit side panel: pages made on the first choice of their tab and kept,
// the rebuild the application can ask for, the themes page's categories,
// the local and online sheets, the user-photo page's folder, the panel's
// own commands and what it passes on, and how it looks.
#include <QDir>

#include "SidePanelFixture.h"
#include "foundation/OvelleComboBox.h"
#include "host/MainPage.h"
#include "user/CommDlg.h"

using namespace sidetest;

namespace {

class EditTabTest : public SidePanelTest {
 protected:
  void SetUp() override {
    SidePanelTest::SetUp();
    // Three theme categories, and items of every kind the captures show.
    AddTypes(RES_KIND_THEME, {{1, "亲子"}, {2, "节日"}, {3, "成长"}});
    AddLocal(RES_KIND_THEME, 5, 1, 1, "快乐的一天");
    AddLocal(RES_KIND_THEME, 4, 2, 6, "春节");
    AddLocal(RES_KIND_THEME, 3, 3, 10, "第一步");
    AddLocal(RES_KIND_BKGROUND, 12);
  }
  void TearDown() override {
    ClosePanel();
    platform::SetFolderDialogRunner(nullptr);
    SidePanelTest::TearDown();
  }

  void MakePanel() {
    ClosePanel();
    panel_ = new CDairyEditTab(&uitest::CBackdropHost::BkDC);
    panel_->LoadLayout(Frame());
    ASSERT_TRUE(panel_->Create(nullptr, L"Tab", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 248, 628},
                               &main_, 10974));
    kit::RunUntilIdle();
  }
  void ClosePanel() {
    if (!panel_) return;
    if (panel_->GetSafeHwnd()) panel_->SendMessage(WM_CLOSE);
    delete panel_;
    panel_ = nullptr;
  }

  EditTabItem* Tab(CDairyEditTab* wnd, int id) {
    for (EditTabItem* item : wnd->m_arrTabs)
      if (item->nID == id) return item;
    return nullptr;
  }
  void ClickTab(int id) {
    EditTabItem* item = Tab(panel_, id);
    ASSERT_NE(item, nullptr) << id;
    kit::Click(panel_->m_hWnd, Centre(item->rc));
    kit::RunUntilIdle();
  }
  // The pages that show.
  std::vector<int> ShownPages() {
    std::vector<int> out;
    for (auto& entry : panel_->m_mapPages)
      if (Visible(entry.second)) out.push_back(entry.first);
    return out;
  }

  CDairyEditTab* panel_ = nullptr;
};

TEST_F(EditTabTest, PanelOpensOnThemesAndMakesEachPageOnItsFirstChoice) {
  MakePanel();
  ASSERT_EQ(panel_->m_arrTabs.size(), 7u);
  EXPECT_EQ(panel_->m_arrTabs.front()->nID, 10319);
  EXPECT_EQ(panel_->m_arrTabs.front()->nState, 2);
  EXPECT_EQ(panel_->m_arrButtons.size(), 3u);
  ASSERT_EQ(panel_->m_mapPages.size(), 1u);
  CDairyEditTabPage* themes = panel_->GetPage(10319);
  ASSERT_NE(themes, nullptr);
  EXPECT_EQ(themes->m_nKind, RES_KIND_THEME);
  EXPECT_EQ(themes->GetDlgCtrlID(), 10338);
  CString name;
  themes->GetWindowText(name);
  EXPECT_EQ(name, L"tab page");
  // Its local sheet came at once; the online one waits to be asked for.
  ASSERT_NE(themes->m_pLocalSheet, nullptr);
  EXPECT_TRUE(Visible(themes->m_pLocalSheet));
  EXPECT_EQ(themes->m_pOnlineSheet, nullptr);
  EXPECT_EQ(themes->m_pLocalSheet->m_nKind, RES_KIND_THEME);
  EXPECT_FALSE(themes->m_pLocalSheet->m_bOnline);

  // Each tab's kind, and the page is made once.
  struct Row {
    int id, kind;
  };
  const Row rows[] = {{10312, RES_KIND_BKGROUND}, {10313, RES_KIND_REGION},   {10314, RES_KIND_USERPHOTO},
                      {10318, RES_KIND_ORNAMENT}, {10321, RES_KIND_FONT},     {10328, RES_KIND_PHOTOFRAME},
                      {10319, RES_KIND_THEME}};
  std::map<int, CDairyEditTabPage*> made;
  for (int round = 0; round < 2; ++round) {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.id);
      ClickTab(row.id);
      CDairyEditTabPage* page = panel_->GetPage(row.id);
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(page->m_nKind, row.kind);
      EXPECT_EQ(ShownPages(), std::vector<int>{row.id});
      EXPECT_EQ(Tab(panel_, row.id)->nState, 2);
      for (EditTabItem* other : panel_->m_arrTabs)
        if (other->nID != row.id) {
          EXPECT_NE(other->nState, 2) << other->nID;
        }
      ASSERT_NE(page->m_pLocalSheet, nullptr);
      EXPECT_EQ(page->m_pLocalSheet->m_nKind, row.kind);
      if (round == 0) made[row.id] = page;
      EXPECT_EQ(page, made[row.id]);
    }
  }
  EXPECT_EQ(panel_->m_mapPages.size(), 7u);
}

TEST_F(EditTabTest, TheSelectedTabSendsNothingAndAFlaggedRebuildStartsAfresh) {
  MakePanel();
  ClickTab(10312);
  CDairyEditTabPage* backgrounds = panel_->GetPage(10312);
  ASSERT_NE(backgrounds, nullptr);
  // With the rebuild mark set, a command would drop every page: clicking
  // the tab that is already chosen sends none.
  config_.m_bDiaryTabFlag = TRUE;
  ClickTab(10312);
  EXPECT_TRUE(config_.m_bDiaryTabFlag);
  EXPECT_EQ(panel_->GetPage(10312), backgrounds);
  EXPECT_EQ(panel_->m_mapPages.size(), 2u);

  // The next choice drops the old pages and builds its own from scratch.
  ClickTab(10319);
  EXPECT_FALSE(config_.m_bDiaryTabFlag);
  ASSERT_EQ(panel_->m_mapPages.size(), 1u);
  ASSERT_NE(panel_->GetPage(10319), nullptr);
  EXPECT_EQ(panel_->GetPage(10312), nullptr);
  EXPECT_TRUE(Visible(panel_->GetPage(10319)));
  ASSERT_NE(panel_->GetPage(10319)->m_pLocalSheet, nullptr);
}

TEST_F(EditTabTest, MouseLightsTabsButTheSourceTabsKeepTheirLook) {
  MakePanel();
  EditTabItem* backgrounds = Tab(panel_, 10312);
  kit::MoveMouse(panel_->m_hWnd, Centre(backgrounds->rc));
  kit::RunUntilIdle();
  EXPECT_EQ(backgrounds->nState, 1);
  EXPECT_EQ(Tab(panel_, 10319)->nState, 2);
  kit::MoveMouse(panel_->m_hWnd, POINT{100, 300});
  kit::RunUntilIdle();
  EXPECT_EQ(backgrounds->nState, 0);
  EXPECT_EQ(Tab(panel_, 10319)->nState, 2);

  CDairyEditTabPage* themes = panel_->GetPage(10319);
  ASSERT_EQ(themes->m_arrTabs.size(), 2u);
  for (EditTabItem* item : themes->m_arrTabs) {
    EXPECT_EQ(item->nState, 3);
    kit::MoveMouse(themes->m_hWnd, Centre(item->rc));
    kit::Click(themes->m_hWnd, Centre(item->rc));
    kit::RunUntilIdle();
    EXPECT_EQ(item->nState, 3);
  }
  EXPECT_EQ(themes->m_pOnlineSheet, nullptr);  // the online tab issued nothing
}

TEST_F(EditTabTest, ThemesCategoriesFillTheBoxAndAChoiceResetsTheVisibleSheet) {
  MakePanel();
  CDairyEditTabPage* themes = panel_->GetPage(10319);
  ASSERT_NE(themes, nullptr);
  ASSERT_NE(themes->m_pTypeCombo, nullptr);
  COvelleComboBox* box = themes->m_pTypeCombo;
  EXPECT_EQ(box->GetDlgCtrlID(), 10347);
  ASSERT_EQ(box->GetCount(), 4);
  EXPECT_EQ(box->m_items[0], CString(CTools::LoadResString(339)));
  EXPECT_EQ(box->m_items[3], CString(L"成长"));
  // Made with flag 1: the box and the sheet are on the fourth entry.
  EXPECT_EQ(box->GetCurSel(), 3);
  CSheetWnd* local = themes->m_pLocalSheet;
  EXPECT_EQ(local->m_nTypeFilter, 3);
  EXPECT_EQ(local->m_nItemCount, 3);

  // A choice in the box resets the visible sheet to it.
  themes->SendMessage(UWM_LISTBOX_SELCHANGE, 10347, 1);
  kit::RunUntilIdle();
  EXPECT_EQ(local->m_nTypeFilter, 1);
  EXPECT_EQ(local->m_nItemCount, 5);

  // Other pages have no box, and only the user-photo page a folder button.
  for (int id : {10312, 10314, 10318}) {
    ClickTab(id);
    CDairyEditTabPage* page = panel_->GetPage(id);
    EXPECT_EQ(page->m_pTypeCombo, nullptr) << id;
    EXPECT_EQ(page->m_pFolderBtn != nullptr, id == 10314) << id;
    EXPECT_EQ(page->m_arrTabs.size(), id == 10314 ? 1u : 2u) << id;
  }
  EXPECT_EQ(themes->m_pFolderBtn, nullptr);
}

TEST_F(EditTabTest, SwitchingSourcesShowsOneSheetAndRebuildsTheBoxFromIt) {
  {
    Cache online(CachePath(RES_KIND_THEME, L"ovthumbsonline.db"));
    online.AddTypes({{7, "在线一"}, {8, "在线二"}});
  }
  AddOnline(RES_KIND_THEME, 6);
  MakePanel();
  CDairyEditTabPage* themes = panel_->GetPage(10319);
  ASSERT_NE(themes, nullptr);
  themes->SendMessage(WM_COMMAND, ID_EDITTAB_ONLINE, 0);
  kit::RunUntilIdle();
  CSheetWnd* online = themes->m_pOnlineSheet;
  ASSERT_NE(online, nullptr);
  EXPECT_TRUE(online->m_bOnline);
  EXPECT_TRUE(Visible(online));
  EXPECT_FALSE(Visible(themes->m_pLocalSheet));
  // The new sheet handed its names over and was set to its last category.
  ASSERT_EQ(themes->m_pTypeCombo->GetCount(), 3);
  EXPECT_EQ(themes->m_pTypeCombo->m_items[1], CString(L"在线一"));
  EXPECT_EQ(online->m_nTypeFilter, 8);

  themes->SendMessage(WM_COMMAND, ID_EDITTAB_LOCAL, 0);
  kit::RunUntilIdle();
  EXPECT_TRUE(Visible(themes->m_pLocalSheet));
  EXPECT_FALSE(Visible(online));
  ASSERT_EQ(themes->m_pTypeCombo->GetCount(), 4);
  EXPECT_EQ(themes->m_pLocalSheet->m_nTypeFilter, -1);

  // Shown again, the online sheet gets its own names back and its first category.
  themes->SendMessage(WM_COMMAND, ID_EDITTAB_ONLINE, 0);
  kit::RunUntilIdle();
  EXPECT_EQ(themes->m_pOnlineSheet, online);
  ASSERT_EQ(themes->m_pTypeCombo->GetCount(), 3);
  EXPECT_EQ(themes->m_pTypeCombo->GetCurSel(), 0);
  EXPECT_EQ(online->m_nTypeFilter, -1);
  EXPECT_EQ(online->m_nItemCount, 6);
  // The local sheet's position on the page: 25 up, 10 right, 12 narrower.
  RECT rc;
  themes->m_pLocalSheet->GetWindowRect(&rc);
  themes->ScreenToClient(&rc);
  EXPECT_EQ(rc.left, 10);
  EXPECT_EQ(rc.top, 67);
  EXPECT_EQ(rc.right, 220);
}

TEST_F(EditTabTest, TheFolderButtonChoosesTheUserPhotoFolder) {
  const std::wstring first = MakePhotoFolder(9);
  config_.SetUserPhotoFolder(first.c_str());
  MakePanel();
  ClickTab(10314);
  CDairyEditTabPage* photos = panel_->GetPage(10314);
  ASSERT_NE(photos, nullptr);
  ASSERT_NE(photos->m_pLocalSheet, nullptr);
  EXPECT_EQ(photos->m_pLocalSheet->m_nPageCount, 2);

  static std::wstring s_answer;
  static std::wstring s_title;
  static std::wstring s_start;
  testkit::TempDir other;
  s_answer = other.wpath() + L"新照片";
  std::filesystem::create_directories(platform::NativePath(s_answer));
  for (int n = 0; n < 3; ++n) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    image.save(QString::fromStdWString(s_answer + L"/p" + std::to_wstring(n) + L".png"));
  }
  platform::SetFolderDialogRunner([](const platform::FolderDialogRequest& request, std::wstring* folder) {
    s_title = request.title;
    s_start = request.initialFolder;
    *folder = s_answer;
    return true;
  });
  photos->SendMessage(WM_COMMAND, ID_EDITTAB_PHOTOFOLDER, 0);
  kit::RunUntilIdle();
  EXPECT_EQ(s_title, std::wstring(CTools::LoadResString(316)));
  EXPECT_EQ(QDir::cleanPath(QString::fromStdWString(s_start)), QDir::cleanPath(QString::fromStdWString(first)));
  CString stored;
  config_.GetUserPhotoFolder(stored);
  EXPECT_EQ(QDir::cleanPath(QString::fromWCharArray(stored.GetString())),
            QDir::cleanPath(QString::fromStdWString(s_answer)));
  EXPECT_EQ(photos->m_pLocalSheet->m_nPageCount, 1);
  EXPECT_EQ(photos->m_pLocalSheet->m_pList->GetItems().size(), 3u);

  // Cancelled: nothing changes.
  platform::SetFolderDialogRunner([](const platform::FolderDialogRequest&, std::wstring*) { return false; });
  photos->SendMessage(WM_COMMAND, ID_EDITTAB_PHOTOFOLDER, 0);
  kit::RunUntilIdle();
  config_.GetUserPhotoFolder(stored);
  EXPECT_EQ(QDir::cleanPath(QString::fromWCharArray(stored.GetString())),
            QDir::cleanPath(QString::fromStdWString(s_answer)));
}

TEST_F(EditTabTest, PanelCommandsAndMessagesReachTheMainWindowAndTheThemesSheet) {
  MakePanel();
  struct Row {
    UINT command;
    Request expected;
  };
  // 返回 goes back; 预览 goes to the edit page, which starts the story.
  const Row rows[] = {
      {ID_EDITTAB_FORWARD, {UWM_MODULE_COMMAND, 10311, 0}},
      {ID_EDITTAB_PREVIEW, {UWM_MODULE_COMMAND, 10355, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    main_.requests.clear();
    panel_->SendMessage(WM_COMMAND, row.command, 0);
    kit::RunUntilIdle();
    EXPECT_EQ(main_.requests, std::vector<Request>{row.expected});
  }
  // Without a host page the module command has nobody to reach.
  main_.requests.clear();
  panel_->SendMessage(WM_COMMAND, ID_EDITTAB_MODULE, 0);
  kit::RunUntilIdle();
  EXPECT_TRUE(main_.requests.empty());

  // A cell's double-click result goes to the main window as it came.
  EXPECT_EQ(panel_->SendMessage(UWM_POPUP_RESULT, 0x1234, RES_KIND_BKGROUND), 0);
  EXPECT_EQ(main_.Only(UWM_POPUP_RESULT), (std::vector<Request>{{UWM_POPUP_RESULT, 0x1234, RES_KIND_BKGROUND}}));

  // A saved theme reaches the themes page's local sheet, which recounts.
  CSheetWnd* local = panel_->GetPage(10319)->m_pLocalSheet;
  ASSERT_NE(local, nullptr);
  const int before = local->m_nItemCount;
  AddUser(RES_KIND_THEME, 2);
  EXPECT_EQ(panel_->SendMessage(UWM_SHEET_PAGE, 1, 0), 0);
  kit::RunUntilIdle();
  EXPECT_EQ(local->m_nItemCount, 12 + 2);
  EXPECT_NE(local->m_nItemCount, before);
}

TEST_F(EditTabTest, ThePanelAsItShowsOnThemesBackgroundsAndUserPhotos) {
  config_.SetUserPhotoFolder(MakePhotoFolder(11).c_str());
  MakePanel();
  struct Shot {
    int tab;
    const char* file;
  };
  const Shot shots[] = {{10319, "side_panel_themes.png"},
                        {10312, "side_panel_backgrounds.png"},
                        {10314, "side_panel_user_photos.png"}};
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.file);
    ClickTab(shot.tab);
    kit::MoveMouse(main_.m_hWnd, POINT{390, 690});
    kit::RunUntilIdle();
    const QImage image = kit::Capture(panel_->m_hWnd);
    ASSERT_EQ(image.size(), QSize(248, 628));
    image.save(QString::fromStdString(testkit::CaptureFolder()) + "/" + shot.file);
    // The chosen tab is drawn in its selected (peach) look, the others not.
    for (EditTabItem* item : panel_->m_arrTabs) {
      const QColor px = image.pixelColor(item->rc.left + 4, (item->rc.top + item->rc.bottom) / 2);
      EXPECT_EQ(px.red() > px.blue() + 60, item->nID == shot.tab) << item->nID;
    }
    // The first cell of the strip shows its thumbnail.
    CSheetWnd* sheet = panel_->GetPage(shot.tab)->m_pLocalSheet;
    ASSERT_NE(sheet, nullptr);
    ASSERT_FALSE(sheet->m_pList->GetItems().empty());
  }
}

}  // namespace
