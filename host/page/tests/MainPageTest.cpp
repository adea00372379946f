// The host page: its children where the 1216 × 700 window puts them, module
// switching, the preview view, the window buttons, picture buttons and main
// menu, the commands of parts still to come, the sync's start, its progress
// in the right tool bar and its end, and the play list.
#include <algorithm>
#include <functional>
#include <chrono>
#include <set>

#include "PageFixture.h"
#include "foundation/ImageEx.h"
#include "foundation/Thread.h"
#include "foundation/ModalState.h"
#include "foundation/TransparentContainer.h"
#include "kernel/ServiceSettings.h"
#include "host/ThumbnailPanel.h"
#include "host/AboutDlg.h"
#include "store/BasicPersonDBInfo.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"
#include "store/Person.h"
#include "testkit/CloudWait.h"
#include "testkit/FakeOpener.h"
#include "testkit/HttpServer.h"
#include "testkit/WebDavServer.h"

using namespace pagetest;

namespace {

class MainPageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    page_ = std::make_unique<CTestPage>();
    MakePage(*page_);
  }
  void TearDown() override {
    for (auto& module : modules_)
      if (module->GetSafeHwnd()) module->DestroyWindow();
    if (page_->GetSafeHwnd()) page_->SendMessage(WM_CLOSE);
    page_.reset();
    modules_.clear();
    PageTest::TearDown();
  }

  CFakeModule* AddModule(int id) {
    modules_.push_back(std::make_unique<CFakeModule>(id));
    EXPECT_TRUE(modules_.back()->CreateUnder(&main_));
    return modules_.back().get();
  }

  std::unique_ptr<CTestPage> page_;
  std::vector<std::unique_ptr<CFakeModule>> modules_;
};

// A worker that runs until it is asked to stop: a sync in progress.
class CBusyThread : public THREAD::CThread {
 public:
  DWORD Run(LPVOID) override {
    while (!IsStopRequested()) ::Sleep(5);
    return 0;
  }
};

TEST_F(MainPageTest, IsModule10378AndPlacesItsChildrenForTheWindowSize) {
  EXPECT_EQ(page_->GetModuleId(), ID_MODULE_MAINPAGE);
  EXPECT_EQ(page_->GetPageCode(), 1);
  EXPECT_EQ(page_->GetCurrentPage(), page_.get());
  EXPECT_STREQ(page_->GetLayoutFile(), L"Frame.xml");
  IPlugInInterface* plugin = nullptr;
  EXPECT_EQ(page_->GetPlugInInterface(&plugin), S_OK);
  EXPECT_EQ(plugin, static_cast<IPlugInInterface*>(page_.get()));

  ASSERT_NE(page_->m_pContainer, nullptr);
  ASSERT_NE(page_->m_pRightToolBar, nullptr);
  ASSERT_NE(page_->m_pBottomToolBar, nullptr);
  EXPECT_TRUE(SameRect(RectIn(page_->m_pContainer, page_.get()), RECT{12, 60, 948, 656}))
      << Str(RectIn(page_->m_pContainer, page_.get()));
  EXPECT_TRUE(SameRect(RectIn(page_->m_pRightToolBar, page_.get()), RECT{956, 60, 1204, 688}))
      << Str(RectIn(page_->m_pRightToolBar, page_.get()));
  EXPECT_TRUE(SameRect(RectIn(page_->m_pBottomToolBar, page_.get()), RECT{12, 656, 948, 696}))
      << Str(RectIn(page_->m_pBottomToolBar, page_.get()));
  EXPECT_FALSE(Visible(page_->m_pContainer));
  EXPECT_TRUE(Visible(page_->m_pRightToolBar));
  EXPECT_TRUE(Visible(page_->m_pBottomToolBar));
  // The story strip waits, hidden, in the right tool bar's place.
  ASSERT_NE(page_->m_pThumbnailPanel, nullptr);
  EXPECT_TRUE(SameRect(RectIn(page_->m_pThumbnailPanel, page_.get()), RECT{956, 60, 1204, 688}))
      << Str(RectIn(page_->m_pThumbnailPanel, page_.get()));
  EXPECT_FALSE(Visible(page_->m_pThumbnailPanel));
  for (int id : {1052, 1054, 1056, 1057}) EXPECT_TRUE(Visible(page_->GetDlgItem(id))) << id;
  EXPECT_EQ(page_->m_arrPictureButtons.size(), 2u);
  EXPECT_EQ(page_->m_pBtnClose->m_strTip, Text(395));

  // A second reading of the layout makes nothing twice.
  const size_t controls = page_->m_listCtrl.size();
  page_->LoadLayout(page_->m_pProfile);
  EXPECT_EQ(page_->m_listCtrl.size(), controls);
}

TEST_F(MainPageTest, ShowModuleSwapsModulesInTheModuleArea) {
  EXPECT_FALSE(page_->ShowModule(nullptr));
  EXPECT_FALSE(page_->m_listPhoto[1]->bVisible) << "no home page yet";
  CFakeModule* home = AddModule(ID_MODULE_HOME);
  CFakeModule* diary = AddModule(ID_MODULE_DIARY);

  EXPECT_TRUE(page_->ShowModule(home));
  kit::RunUntilIdle();
  EXPECT_EQ(home->calls, (std::vector<std::string>{"SetParentWnd", "Show", "Activate"}));
  EXPECT_EQ(home->GetParent(), page_.get());
  EXPECT_TRUE(SameRect(home->area, RECT{12, 60, 948, 636})) << Str(home->area);
  EXPECT_EQ(page_->m_pCurModule, home);
  EXPECT_EQ(page_->m_pBottomToolBar->m_nMode, ID_MODULE_HOME);
  EXPECT_TRUE(page_->m_listPhoto[1]->bVisible) << "the home page's picture";

  EXPECT_TRUE(page_->ShowModule(diary));
  kit::RunUntilIdle();
  EXPECT_EQ(home->calls.back(), "Deactivate");
  EXPECT_EQ(home->m_nActive, 0);
  EXPECT_EQ(diary->calls, (std::vector<std::string>{"SetParentWnd", "Show", "Activate"}));
  EXPECT_EQ(page_->m_pBottomToolBar->m_nMode, ID_MODULE_DIARY);
  EXPECT_FALSE(page_->m_listPhoto[1]->bVisible);

  // The current module again: nothing while it is active, only a new
  // activation once it is not.
  diary->calls.clear();
  page_->m_pBottomToolBar->SendMessage(UWM_BOTTOMBAR_MODE, 2, 0);
  EXPECT_FALSE(page_->ShowModule(diary));
  EXPECT_TRUE(diary->calls.empty());
  diary->Deactivate();
  diary->calls.clear();
  EXPECT_FALSE(page_->ShowModule(diary));
  kit::RunUntilIdle();
  EXPECT_EQ(diary->calls, std::vector<std::string>{"Activate"});
  EXPECT_EQ(page_->m_pBottomToolBar->m_nMode, 2) << "the bar is not told again";
}

TEST_F(MainPageTest, PreviewCoversTheModuleAreaAndLeavesItAgain) {
  CFakeModule* diary = AddModule(ID_MODULE_DIARY);
  page_->ShowModule(diary);
  kit::RunUntilIdle();
  diary->calls.clear();

  EXPECT_EQ(page_->EnterPreview(TRUE), page_->m_pContainer);
  EXPECT_EQ(g_bPreviewMode, 1);
  EXPECT_EQ(g_bStoryMode, 1);
  EXPECT_TRUE(Visible(page_->m_pContainer));
  EXPECT_FALSE(Visible(page_->m_pRightToolBar));
  EXPECT_EQ(diary->calls, std::vector<std::string>{"Hide"});
  EXPECT_EQ(page_->m_pBottomToolBar->m_nMode, 8);
  EXPECT_FALSE(page_->m_pBottomToolBar->m_bAltTips);
  // The story strip shows, with its export button for a story.
  CThumbnailPanel* strip = page_->m_pThumbnailPanel;
  ASSERT_NE(strip, nullptr);
  EXPECT_TRUE(Visible(strip));
  EXPECT_TRUE(strip->m_bLastButtonEnabled);
  strip->m_nSelected = 5;

  page_->LeavePreview();
  kit::RunUntilIdle();
  EXPECT_EQ(g_bPreviewMode, 0);
  EXPECT_FALSE(Visible(page_->m_pContainer));
  EXPECT_TRUE(Visible(page_->m_pRightToolBar));
  EXPECT_EQ(diary->calls.back(), "Show");
  EXPECT_EQ(page_->m_pBottomToolBar->m_nMode, 2);
  EXPECT_FALSE(Visible(strip));
  EXPECT_EQ(strip->m_nSelected, 0);

  page_->EnterPreview(FALSE);
  EXPECT_TRUE(page_->m_pBottomToolBar->m_bAltTips) << "video playback";
  EXPECT_TRUE(Visible(strip));
  EXPECT_FALSE(strip->m_bLastButtonEnabled) << "a video is not exported";
  page_->LeavePreview();
}

TEST_F(MainPageTest, WindowButtonsAndMenuCommandsGoToTheMainWindow) {
  config_.m_bQuitAfterSync = TRUE;
  struct Row {
    UINT command;
    UINT message;
    WPARAM wParam;
  };
  const Row rows[] = {
      {1052, WM_SYSCOMMAND, SC_MINIMIZE},
      {1054, WM_CLOSE, 0},
      {2000, UWM_SWITCH_MODULE, ID_MODULE_SETTINGS},  // the frame runs the settings
      {2003, UWM_SWITCH_USER, 0},
      {2001, UWM_SHOW_GUIDE, 0},
      {10702, UWM_SHOW_GUIDE, 0},
      {10703, UWM_SWITCH_MODULE, ID_MODULE_SETTINGS},
  };
  for (const Row& row : rows) {
    main_.requests.clear();
    page_->SendMessage(WM_COMMAND, row.command, 0);
    kit::RunUntilIdle();
    ASSERT_EQ(main_.requests.size(), 1u) << row.command;
    EXPECT_EQ(main_.requests[0].message, row.message) << row.command;
    EXPECT_EQ(main_.requests[0].wParam, row.wParam) << row.command;
    EXPECT_EQ(main_.requests[0].lParam, 0) << row.command;
  }
  EXPECT_FALSE(config_.m_bQuitAfterSync) << "closing with no sync running";

  main_.requests.clear();
  page_->SendMessage(WM_COMMAND, 2006, 0);
  page_->SendMessage(WM_COMMAND, 2002, 0);
  EXPECT_EQ(page_->pagesOpened, std::vector<CString>{CAboutDlg::GetLinkTarget()});
  EXPECT_EQ(page_->aboutBoxes, 1);
  EXPECT_TRUE(main_.requests.empty());
}

// Feedback opens the program's page in the browser; without one that
// starts, the user is told.
TEST_F(MainPageTest, FeedbackSaysWhenNoBrowserOpensThePage) {
  page_->realPages = TRUE;
  for (const testkit::FakeOpener::Desktop& row : testkit::FakeOpener::kDesktops) {
    SCOPED_TRACE(row.script ? row.script : "no opener");
    testkit::FakeOpener opener(row.script);
    const auto boxes = CollectBoxes([&] { page_->SendMessage(WM_COMMAND, 2006, 0); });
    if (row.opens) {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(opener.Opened(), platform::NativePath(CAboutDlg::GetLinkTarget().GetString()) + "\n");
    } else {
      EXPECT_EQ(boxes, std::vector<std::wstring>{std::wstring(Text(1650).GetString())});
    }
  }
}

TEST_F(MainPageTest, MainMenuListsItsItemsInOrder) {
  auto texts = ChooseFromMenu(4);  // the guide
  RECT rc = RectIn(page_->m_pBtnMenu, page_.get());
  kit::Click(page_->m_hWnd, POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  kit::RunUntilIdle();
  std::vector<QString> expected;
  for (UINT id : {390u, 397u, 391u, 0u, 392u, 398u, 399u, 393u})
    expected.push_back(id ? QString::fromWCharArray(Text(id)) : QString());
  EXPECT_EQ(*texts, expected);
  EXPECT_EQ(main_.Only(UWM_SHOW_GUIDE).size(), 1u);
}

TEST_F(MainPageTest, CheckForUpdatesSaysWhetherTheMonitorStarted) {
  struct Row {
    BOOL starts;
    UINT text;
  };
  for (const Row& row : {Row{TRUE, 734}, Row{FALSE, 917}}) {
    page_->monitorStarts = row.starts;
    const auto boxes = CollectBoxes([&] { page_->SendMessage(WM_COMMAND, 2005, 0); });
    EXPECT_EQ(boxes, std::vector<std::wstring>{std::wstring(Text(row.text).GetString())}) << row.starts;
  }
  EXPECT_EQ(page_->monitorStarted, 2);
}

TEST_F(MainPageTest, ASyncNotSignedInStartsNothingAndSaysSo) {
  config_.m_bQuitAfterSync = TRUE;
  main_.requests.clear();
  const auto boxes = CollectBoxes([&] {
    page_->SendMessage(WM_COMMAND, ID_SYNC_START, 0);
    kit::RunUntilIdle();
  });
  EXPECT_EQ(boxes, std::vector<std::wstring>{std::wstring(Text(1765).GetString()) + L"\n" + Text(1764).GetString()});
  EXPECT_EQ(page_->signedInFor.size(), 1u);
  EXPECT_EQ(page_->m_pSynThread, nullptr);
  EXPECT_FALSE(config_.m_bQuitAfterSync) << "a start clears a close asked for earlier";
  EXPECT_TRUE(main_.requests.empty());

  // While a run goes on, a start leaves it alone and asks nothing.
  auto* worker = new CBusyThread;
  ASSERT_TRUE(worker->Start(nullptr));
  page_->m_pSynThread = worker;
  page_->signInAnswer = 0;
  page_->SendMessage(WM_COMMAND, ID_SYNC_START, 0);
  EXPECT_EQ(page_->m_pSynThread, worker);
  EXPECT_EQ(page_->signedInFor.size(), 1u);
  EXPECT_TRUE(page_->IsSyncRunning());
  page_->StopSyncThread();
}

TEST_F(MainPageTest, ASyncThatFailsSaysSoOnceAndEndsLikeOneThatWorked) {
  CFakeModule* module = AddModule(10380);
  ASSERT_TRUE(page_->ShowModule(module));
  // Signed in, but the run cannot reach any cloud disk here: it finishes
  // marked as failed.
  page_->signInAnswer = 0;
  module->handled.clear();
  const auto boxes = CollectBoxes([&] {
    page_->SendMessage(WM_COMMAND, ID_SYNC_START, 0);
    EXPECT_NE(page_->m_pSynThread, nullptr);
    EXPECT_TRUE(kit::RunUntil([&] { return page_->m_pSynThread == nullptr; }, 30000));
    kit::RunUntilIdle();
  });
  EXPECT_EQ(boxes, std::vector<std::wstring>{std::wstring(Text(728).GetString())});
  EXPECT_EQ(uitest::AnsweredBoxIcons(), std::vector<UINT>{MB_ICONERROR});
  EXPECT_EQ(page_->m_syncJob.m_pDisk, &page_->m_netDisk);
  EXPECT_EQ(page_->m_syncJob.m_pOwner, page_.get());
  EXPECT_EQ(std::count(module->handled.begin(), module->handled.end(), UINT(UWM_MONTH_SELECTED)), 1)
      << "a shown diary list reloads";

  // A run that worked says nothing.
  module->handled.clear();
  EXPECT_TRUE(CollectBoxes([&] { page_->SendMessage(UWM_SYNC_FINISHED, 0, 0); }).empty());
  EXPECT_EQ(std::count(module->handled.begin(), module->handled.end(), UINT(UWM_MONTH_SELECTED)), 1);

  // A run that made the disk's change log again says so once, however it
  // ended (one that failed says that first).
  for (const int failed : {1, 0}) {
    page_->m_syncJob.m_bLogRebuilt = true;
    const auto told = CollectBoxes([&] { page_->SendMessage(UWM_SYNC_FINISHED, failed, 0); });
    std::vector<std::wstring> expected;
    if (failed) expected.push_back(std::wstring(Text(728).GetString()));
    expected.push_back(std::wstring(Text(741).GetString()));
    EXPECT_EQ(told, expected);
  }
  EXPECT_TRUE(CollectBoxes([&] { page_->SendMessage(UWM_SYNC_FINISHED, 0, 0); }).empty());
  // A run that found no change log on the disk says so, not that the
  // network failed.
  page_->m_syncJob.m_strError = CXKliveDisk::kLogMissing;
  EXPECT_EQ(CollectBoxes([&] { page_->SendMessage(UWM_SYNC_FINISHED, 1, 0); }),
            std::vector<std::wstring>{std::wstring(Text(743).GetString())});
  page_->m_syncJob.m_strError.clear();
  // Pages kept here only, gone from the disk without a word of a removal:
  // named once.
  page_->m_syncJob.m_vecKeptHere = {1700049600};
  const auto kept = CollectBoxes([&] { page_->SendMessage(UWM_SYNC_FINISHED, 0, 0); });
  ASSERT_EQ(kept.size(), 1u);
  const std::wstring head = Text(742).GetString();
  EXPECT_EQ(kept[0].substr(0, head.find(L"%s")), head.substr(0, head.find(L"%s")));
  EXPECT_TRUE(CollectBoxes([&] { page_->SendMessage(UWM_SYNC_FINISHED, 0, 0); }).empty());
}

// Pictures missing here of pages a run sent, and pictures of pages taken
// as another computer left them half-sent, are named once, each after its
// page, whatever the run's end; so are pages sent over another computer's
// version that never arrived whole.
TEST_F(MainPageTest, PicturesMissingHereAreNamedOnceWithTheirPages) {
  using Pictures = std::vector<std::pair<int, std::wstring>>;
  const Pictures pictures = {{1500000000, L"1500000000.jpg"}, {1500000000, L"BackGround_1500000000.png"}};
  struct Row {
    UINT text;
    std::function<void()> set;
    std::vector<std::wstring> named;
  };
  const Row rows[] = {
      {745, [&] { page_->m_syncJob.m_vecMissing = pictures; }, {L"1500000000.jpg\n", L"BackGround_1500000000.png"}},
      {739, [&] { page_->m_syncJob.m_vecTakenHalf = pictures; }, {L"1500000000.jpg\n", L"BackGround_1500000000.png"}},
      {738, [&] { page_->m_syncJob.m_vecOverHalfSent = {1500000000}; }, {}},
  };
  for (const Row& row : rows) {
    const std::wstring text = Text(row.text).GetString();
    const std::wstring head = text.substr(0, text.find(L"%s"));
    for (const int failed : {0, 1}) {
      SCOPED_TRACE(row.text);
      row.set();
      const auto boxes = CollectBoxes([&] { page_->SendMessage(UWM_SYNC_FINISHED, failed, 0); });
      const auto named = std::find_if(boxes.begin(), boxes.end(),
                                      [&](const std::wstring& box) { return box.compare(0, head.size(), head) == 0; });
      ASSERT_NE(named, boxes.end()) << failed;
      EXPECT_GT(named->size(), head.size());
      for (const std::wstring& name : row.named) EXPECT_NE(named->find(name), std::wstring::npos);
      EXPECT_TRUE(page_->m_syncJob.m_vecMissing.empty() && page_->m_syncJob.m_vecTakenHalf.empty() &&
                  page_->m_syncJob.m_vecOverHalfSent.empty());
    }
    EXPECT_TRUE(CollectBoxes([&] { page_->SendMessage(UWM_SYNC_FINISHED, 0, 0); }).empty());
  }
}

// A run that ended because no folder is at the disk's address says that,
// not that the network failed; one that made no connection names the
// network and the disk's address; any other failure says to check the
// network.
TEST_F(MainPageTest, ASyncThatFoundNoFolderAtTheAddressSaysSo) {
  page_->m_syncJob.m_strError = CXKliveDisk::kDiskFolderMissing;
  const auto told = CollectBoxes([&] { page_->SendMessage(UWM_SYNC_FINISHED, 1, 0); });
  EXPECT_EQ(told, std::vector<std::wstring>{std::wstring(Text(1768).GetString())});
  EXPECT_EQ(told.front().find(L"网络"), std::wstring::npos);
  page_->m_syncJob.m_strError = CXKliveDisk::kDiskUnreachable;
  EXPECT_EQ(CollectBoxes([&] { page_->SendMessage(UWM_SYNC_FINISHED, 1, 0); }),
            std::vector<std::wstring>{std::wstring(Text(1761).GetString())});
  page_->m_syncJob.m_strError = L"ls root dir failed";
  EXPECT_EQ(CollectBoxes([&] { page_->SendMessage(UWM_SYNC_FINISHED, 1, 0); }),
            std::vector<std::wstring>{std::wstring(Text(728).GetString())});
}

TEST_F(MainPageTest, TheHomeSlideShowCollectsAgainAfterASyncThatFetchedPages) {
  CFakeModule* home = AddModule(ID_MODULE_HOME);
  CFakeModule* diary = AddModule(ID_MODULE_DIARY);
  struct Row {
    CFakeModule* shown;
    bool fetched;
    size_t collections;
  };
  // The second run of the home page fetches nothing: the first one's fetch
  // does not count for it.
  for (const Row& row : {Row{home, true, 1}, Row{home, false, 0}, Row{diary, true, 0}}) {
    page_->ShowModule(row.shown);  // FALSE when it is shown already
    kit::RunUntilIdle();
    ASSERT_EQ(page_->m_pCurModule, static_cast<IPlugInInterface*>(row.shown));
    main_.requests.clear();
    if (row.fetched) page_->SendMessage(UWM_SYNC_PROGRESS, 1, 1);
    page_->SendMessage(UWM_SYNC_FINISHED, 0, 0);
    kit::RunUntilIdle();
    EXPECT_EQ(main_.Only(UWM_HOME_PREVIEW).size(), row.collections)
        << row.shown->GetModuleId() << " fetched " << row.fetched;
  }
}

// The host's word after a sync reaches the module shown at the run's end;
// a module shown later hears of a run that brought, kept, moved or brought
// back pages once, as it is shown, and of a run that changed nothing not at
// all. Pages deleted here that came back are named once.
TEST_F(MainPageTest, AModuleShownAfterASyncThatChangedPagesHearsOfItOnce) {
  CFakeModule* home = AddModule(ID_MODULE_HOME);
  CFakeModule* diary = AddModule(ID_MODULE_DIARY);
  auto words = [](CFakeModule* module) {
    return std::count(module->handled.begin(), module->handled.end(), UINT(UWM_MONTH_SELECTED));
  };
  enum class Run { kNothing, kFetched, kMoved, kKept, kRestored };
  const struct {
    Run run;
    long later;  // the words the diary module hears as it is shown after the run
  } rows[] = {{Run::kNothing, 0}, {Run::kFetched, 1}, {Run::kMoved, 1}, {Run::kKept, 1}, {Run::kRestored, 1},
              {Run::kNothing, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.run));
    page_->ShowModule(home);
    kit::RunUntilIdle();
    home->handled.clear();
    diary->handled.clear();
    if (row.run == Run::kFetched) page_->SendMessage(UWM_SYNC_PROGRESS, 1, 1);
    if (row.run == Run::kMoved) page_->m_syncJob.m_vecMoved = {1500000000};
    if (row.run == Run::kKept) page_->m_syncJob.m_vecKept = {1500000000};
    if (row.run == Run::kRestored) page_->m_syncJob.m_vecRestored = {1500000000};
    const auto boxes = CollectBoxes([&] { page_->SendMessage(UWM_SYNC_FINISHED, 0, 0); });
    if (row.run == Run::kRestored) {
      const std::wstring head = std::wstring(Text(737).GetString()).substr(0, 10);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].compare(0, head.size(), head), 0);
      EXPECT_TRUE(page_->m_syncJob.m_vecRestored.empty()) << "named once";
    }
    EXPECT_EQ(words(home), 1) << "the module shown is told at once";
    EXPECT_EQ(words(diary), 0);
    for (int shown = 0; shown < 2; ++shown) {
      ASSERT_TRUE(page_->ShowModule(diary));
      page_->ShowModule(home);
      kit::RunUntilIdle();
    }
    EXPECT_EQ(words(diary), row.later);
    EXPECT_EQ(words(home), 1) << "told already at the run's end";
  }
}

TEST_F(MainPageTest, ChangePasswordRunsItsDialogModally) {
  static CWnd* parent;
  static bool modal;
  parent = nullptr;
  modal = false;
  CMainPage::ChangePasswordProc previous = CMainPage::s_pfnChangePassword;
  CMainPage::s_pfnChangePassword = [](CWnd* owner) {
    parent = owner;
    modal = CModalState::IsModal();
  };
  const auto boxes = CollectBoxes([&] { page_->SendMessage(WM_COMMAND, 2004, 0); });
  CMainPage::s_pfnChangePassword = previous;
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(parent, static_cast<CWnd*>(page_.get()));
  EXPECT_TRUE(modal);
  EXPECT_FALSE(CModalState::IsModal());
  EXPECT_TRUE(main_.requests.empty());
}

TEST_F(MainPageTest, PictureButtonsActOnThePressAndTheRestDragsTheWindow) {
  CMainPage::PictureButton* guide = page_->m_arrPictureButtons[0];
  ASSERT_EQ(guide->nCommand, 10702u);
  const POINT inside = {(guide->rc.left + guide->rc.right) / 2, (guide->rc.top + guide->rc.bottom) / 2};
  kit::MoveMouse(page_->m_hWnd, inside);
  kit::RunUntilIdle();
  EXPECT_EQ(guide->nState, 1);
  kit::Press(page_->m_hWnd, inside);
  kit::RunUntilIdle();
  EXPECT_EQ(guide->nState, 2);
  EXPECT_EQ(main_.Only(UWM_SHOW_GUIDE).size(), 1u) << "before the release";
  kit::Release(page_->m_hWnd, inside);
  EXPECT_TRUE(main_.Only(WM_NCLBUTTONDOWN).empty());

  kit::Click(page_->m_hWnd, POINT{400, 30});
  kit::RunUntilIdle();
  auto drags = main_.Only(WM_NCLBUTTONDOWN);
  ASSERT_EQ(drags.size(), 1u);
  EXPECT_EQ(drags[0].wParam, static_cast<WPARAM>(HTCAPTION));
  EXPECT_EQ(main_.Only(UWM_SHOW_GUIDE).size(), 1u);
}

TEST_F(MainPageTest, ToolButtonsAndPopupQueryReachTheBars) {
  CFakeModule* diary = AddModule(ID_MODULE_DIARY);
  page_->UpdateToolButton(10728);  // no module yet: nothing asked
  EXPECT_TRUE(diary->queried.empty());
  page_->ShowModule(diary);
  page_->SendMessage(UWM_BOTTOMBAR_MODE, 4, 0);  // passed on to the bar
  kit::RunUntilIdle();
  EXPECT_EQ(page_->m_pBottomToolBar->m_nMode, 4);
  diary->states = {{10728, IMAGEBTN_DISABLED}};
  page_->UpdateToolButton(10728);
  auto* undo = dynamic_cast<CImageButton*>(CWnd::FromHandlePermanent(::GetDlgItem(page_->m_pBottomToolBar->m_hWnd, 10728)));
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(undo->GetImageState(), IMAGEBTN_DISABLED);

  BOOL open = FALSE;
  page_->SendMessage(UWM_QUERY_POPUP_OPEN, reinterpret_cast<WPARAM>(&open), 0);
  EXPECT_FALSE(open);
  page_->EnterPreview(TRUE);
  page_->SendMessage(UWM_QUERY_POPUP_OPEN, reinterpret_cast<WPARAM>(&open), 0);
  EXPECT_TRUE(open);
  page_->LeavePreview();
}

TEST_F(MainPageTest, SyncProgressShowsInTheRightToolBarUntilTheSyncEnds) {
  CRightToolBar* bar = page_->m_pRightToolBar;
  bar->ShowPageTools(2);
  auto* sync = dynamic_cast<CImageButton*>(CWnd::FromHandlePermanent(::GetDlgItem(bar->m_hWnd, 10356)));
  ASSERT_NE(sync, nullptr);
  const RECT idle = RectIn(sync, bar);

  auto* worker = new CBusyThread;
  ASSERT_TRUE(worker->Start(nullptr));
  page_->m_pSynThread = worker;
  struct Row {
    UINT message;
    int mode;
    int picture;  // the state picture shown
  };
  // Pages coming show the down arrow, pages going up the up arrow, removals
  // the busy mark; each with its count painted beside the cloud.
  for (const Row& row : {Row{UWM_SYNC_PROGRESS, 1, 6}, Row{UWM_SYNC_UPLOAD_STEP, 2, 8},
                         Row{UWM_SYNC_DELETE_STEP, 0, 7}}) {
    page_->SendMessage(row.message, 3, 10);
    EXPECT_EQ(bar->m_strSyncText, L" 3/10");
    EXPECT_EQ(bar->m_nSyncMode, row.mode);
    const RECT& label = bar->m_syncUI.m_rcLabel;
    const QRect box(label.left, label.top, label.right - label.left, label.bottom - label.top);
    EXPECT_TRUE(kit::RunUntil(
        [&] {
          const QImage shown = kit::Capture(bar->m_hWnd).copy(box).convertToFormat(QImage::Format_RGB32);
          for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
              const QRgb c = shown.pixel(x, y);
              if (qBlue(c) > 100 && qRed(c) < 90 && qGreen(c) < 90) return true;  // the count's dark blue
            }
          return false;
        },
        5000))
        << "no count painted for message " << row.message;
    for (int i = 6; i <= 8; ++i) EXPECT_EQ(bar->m_listPhoto[i]->bVisible, i == row.picture ? TRUE : FALSE) << i;
    EXPECT_EQ(sync->GetImageState(), IMAGEBTN_DISABLED);
    EXPECT_EQ(RectIn(sync, bar).left, idle.left - 20);
  }
  EXPECT_TRUE(page_->IsSyncRunning());
  // The skin's busy mark turns beside the cloud while the sync runs.
  ASSERT_NE(bar->m_pSyncIndicator, nullptr);
  EXPECT_GE(bar->m_pSyncIndicator->GetFrameCount(), 2);
  EXPECT_TRUE(bar->m_pSyncIndicator->IsAnimating());
  const RECT at = bar->m_syncUI.GetIndicatorRect();
  EXPECT_EQ(bar->m_pSyncIndicator->m_nX, at.left);
  EXPECT_EQ(bar->m_pSyncIndicator->m_nY, at.top);
  const QRect mark(at.left, at.top, static_cast<int>(bar->m_pSyncIndicator->GetWidth()),
                   static_cast<int>(bar->m_pSyncIndicator->GetHeight()));
  EXPECT_TRUE(QRect(0, 0, 248, 628).contains(mark));
  std::set<QByteArray> looks;
  kit::RunUntil(
      [&] {
        const QImage shown = kit::Capture(bar->m_hWnd).copy(mark).convertToFormat(QImage::Format_RGB32);
        looks.insert(QByteArray(reinterpret_cast<const char*>(shown.constBits()), static_cast<int>(shown.sizeInBytes())));
        return looks.size() >= 3;
      },
      3000);
  EXPECT_GE(looks.size(), 3u) << "the mark does not turn";

  // The finish stops and deletes the worker and sets the bar back.
  config_.m_bQuitAfterSync = FALSE;
  main_.requests.clear();
  page_->SendMessage(UWM_SYNC_FINISHED, 0, 0);
  EXPECT_EQ(page_->m_pSynThread, nullptr);
  EXPECT_EQ(bar->m_strSyncText, L"...");
  EXPECT_EQ(bar->m_pSyncIndicator, nullptr);
  EXPECT_EQ(sync->GetImageState(), IMAGEBTN_NORMAL);
  EXPECT_TRUE(SameRect(RectIn(sync, bar), idle));
  for (int i = 6; i <= 8; ++i) EXPECT_FALSE(bar->m_listPhoto[i]->bVisible);
  kit::RunUntilIdle();
  EXPECT_TRUE(main_.Only(WM_CLOSE).empty());

  // A close asked for during the sync waits for its end, then closes.
  worker = new CBusyThread;
  ASSERT_TRUE(worker->Start(nullptr));
  page_->m_pSynThread = worker;
  page_->SendMessage(WM_COMMAND, 1054, 0);
  EXPECT_TRUE(config_.m_bQuitAfterSync);
  kit::RunUntilIdle();
  main_.requests.clear();
  page_->SendMessage(UWM_SYNC_FINISHED, 0, 0);
  kit::RunUntilIdle();
  EXPECT_EQ(main_.Only(WM_CLOSE).size(), 1u);
  EXPECT_EQ(page_->m_pSynThread, nullptr);
}

// The first sync signs in with the stored account: a server that fails
// says so and starts nothing; one that trickles keeps the window answering
// under the wait, whose 取消 ends it at once and quietly.
TEST_F(MainPageTest, AFirstSyncWhoseSignInFailsOrIsGivenUpStartsNothing) {
  struct Forget {  // the disk's settings go with the test
    ~Forget() {
      for (const wchar_t* key : {L"Url", L"User", L"Password"}) platform::SaveServiceSetting(L"CloudDisk", key, L"");
    }
  } forget;
  testkit::HttpServer::Response error{500, {}, "broken"};
  testkit::HttpServer::Response trickle{207, {}, "<"};
  trickle.repeat = 1000;
  trickle.trickleMs = 1000;
  CString because;
  because.Format(Text(1763).GetString(), 500);
  struct Row {
    const char* label;
    testkit::HttpServer::Response answer;
    bool cancel;
    std::vector<std::wstring> told;
  } rows[] = {
      {"500", error, false, {std::wstring(Text(1765).GetString()) + L"\n" + because.GetString()}},
      {"trickle, 取消", trickle, true, {}},
  };
  page_->signInAnswer = -1;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    testkit::HttpServer http;
    http.Serve("/disk/", row.answer);
    const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(http.Port()) + L"/disk";
    platform::SaveServiceSetting(L"CloudDisk", L"Url", url.c_str());
    platform::SaveServiceSetting(L"CloudDisk", L"User", L"ovelle");
    platform::SaveServiceSetting(L"CloudDisk", L"Password", L"disk-secret");
    testkit::CloudWaitWatch watch(row.cancel);
    const auto start = std::chrono::steady_clock::now();
    const auto boxes = CollectBoxes([&] { page_->SendMessage(WM_COMMAND, ID_SYNC_START, 0); });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(boxes, row.told);
    EXPECT_EQ(page_->m_pSynThread, nullptr);
    if (row.cancel) {
      EXPECT_TRUE(watch.shown);
      EXPECT_EQ(watch.cursor, Qt::BusyCursor);
      EXPECT_GE(watch.ticks, 10) << "the window went on answering";
      EXPECT_LT(std::chrono::steady_clock::now() - watch.pressed, std::chrono::milliseconds(1500));
    }
  }
}

// The cloud disk the sync signs in to: its address, and the account stored
// for it (what a person would type in the sign-in).
void UseTheDisk(const testkit::WebDavServer& server, const wchar_t* password) {
  const std::string address = server.Url();
  platform::SaveServiceSetting(L"CloudDisk", L"Url", std::wstring(address.begin(), address.end()).c_str());
  platform::SaveServiceSetting(L"CloudDisk", L"User", L"ovelle");
  platform::SaveServiceSetting(L"CloudDisk", L"Password", password);
}

// The disk's settings and the person go with the test.
struct ForgetTheDisk {
  ~ForgetTheDisk() {
    for (const wchar_t* key : {L"Url", L"User", L"Password"}) platform::SaveServiceSetting(L"CloudDisk", key, L"");
    CPerson::SetCurrent(nullptr);
  }
};

// A person "宝宝" in a data folder of `temp`, the current person, with one
// page written here (1700049600); its diary store.
CDiaryStore* PersonWithOnePage(testkit::TempDir& temp, std::unique_ptr<CPerson>* person) {
  const std::wstring folder = temp.wpath() + L"宝宝";
  PersonRecord record;
  record.UserName = L"宝宝";
  CBasicPersonDBInfo profile(folder);
  if (profile.CreatePersonTable(record) != 0 || profile.SavePerson(record) != 0) return nullptr;
  *person = std::make_unique<CPerson>(folder);
  (*person)->m_strUserName = L"宝宝";
  CPerson::SetCurrent(person->get());
  CDiaryStore* store = CPerson::CurrentDiaryStore();
  if (!store || !store->m_pDiaryDB) return nullptr;
  DiaryIndexRecord page;
  page.SerialNumber = 1700049600;
  page.Time = page.SerialNumber;
  page.DiaryName = L"第一页";
  if (store->m_pDiaryDB->AddDiary(page) != 0 || store->m_pDiaryDB->AddLocalDiary({page.SerialNumber}) != 0)
    return nullptr;
  return store;
}

TEST_F(MainPageTest, TheSyncCommandBacksThePersonsPagesUpToTheCloudDisk) {
  testkit::WebDavServer server({"", "ovelle", "disk-secret"});
  ForgetTheDisk forget;
  UseTheDisk(server, L"disk-secret");
  std::unique_ptr<CPerson> person;
  CDiaryStore* store = PersonWithOnePage(temp_, &person);
  ASSERT_NE(store, nullptr);

  page_->signInAnswer = -1;
  const auto boxes = CollectBoxes([&] {
    page_->SendMessage(WM_COMMAND, ID_SYNC_START, 0);
    EXPECT_NE(page_->m_pSynThread, nullptr);
    EXPECT_TRUE(kit::RunUntil([&] { return page_->m_pSynThread == nullptr; }, 30000));
  });
  EXPECT_TRUE(boxes.empty()) << "a run that worked says nothing";
  const std::string account = server.Folder() + "/宝宝/";
  EXPECT_FALSE(testkit::ReadFileBytes(account + "netuser.db").empty());
  EXPECT_FALSE(testkit::ReadFileBytes(account + "netdiary.db").empty());
  EXPECT_FALSE(testkit::ReadFileBytes(account + "1700049600/diary.db").empty());
  std::vector<int> changed;
  store->m_pDiaryDB->GetLocalDiaries(&changed);
  EXPECT_TRUE(changed.empty());
  EXPECT_EQ(page_->m_pRightToolBar->m_strSyncText, L"...");
}

// The account refused after it signed in once: the disk moved to a server
// that knows the account by another password, or the password changed on the
// server. The first 同步 says the login was refused (not that the network
// failed) and opens the sign-in, which signs in with the new password (stored
// here, as the person would type it) and syncs.
TEST_F(MainPageTest, ARefusedLoginSaysSoAndOpensTheSignInAtTheFirstSync) {
  testkit::TempDir servedA, servedB;
  auto server = std::make_unique<testkit::WebDavServer>(testkit::WebDavServer::Options{servedA.path(), "ovelle", "disk-secret"});
  ForgetTheDisk forget;
  UseTheDisk(*server, L"disk-secret");
  std::unique_ptr<CPerson> person;
  ASSERT_NE(PersonWithOnePage(temp_, &person), nullptr);
  page_->signInAnswer = -1;
  // Runs until the page's runs are over and it signed in `signIns` times more.
  const auto syncUntil = [&](size_t signIns) {
    const size_t until = page_->signedInFor.size() + signIns;
    return CollectBoxes([&] {
      page_->SendMessage(WM_COMMAND, ID_SYNC_START, 0);
      EXPECT_TRUE(kit::RunUntil([&] { return page_->signedInFor.size() >= until && page_->m_pSynThread == nullptr; },
                                30000));
      kit::RunUntilIdle();
    });
  };
  EXPECT_TRUE(syncUntil(1).empty());
  const std::wstring refused = std::wstring(Text(1765).GetString()) + L"\n" + Text(1762).GetString();
  const struct {
    const char* what;
    bool moved;
    const wchar_t* password;
  } rows[] = {
      {"the disk moved to a server with another password", true, L"moved-secret"},
      {"the password changed on the server", false, L"changed-secret"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string password(row.password, row.password + std::wcslen(row.password));
    if (row.moved) {
      server = std::make_unique<testkit::WebDavServer>(testkit::WebDavServer::Options{servedB.path(), "ovelle", password});
    } else {
      const int port = server->Port();
      server.reset();
      server = std::make_unique<testkit::WebDavServer>(
          testkit::WebDavServer::Options{servedB.path(), "ovelle", password, testkit::WebDavServer::Kind::kRclone, port});
    }
    UseTheDisk(*server, row.password);
    const size_t before = page_->signedInFor.size();
    EXPECT_EQ(syncUntil(2), std::vector<std::wstring>{refused});
    EXPECT_EQ(page_->signedInFor.size(), before + 2) << "the sign-in opened once, right after the refusal";
    EXPECT_FALSE(testkit::ReadFileBytes(servedB.path() + "/宝宝/1700049600/diary.db").empty()) << "then it synced";
    EXPECT_TRUE(syncUntil(1).empty()) << "signed in again, the next sync says nothing";
  }
  // A disk that takes the sign-in but refuses every run's listing: each
  // refused run says so, and the sign-in opens only after the first.
  testkit::HttpServer refusing;
  refusing.ServeOthers([](const testkit::HttpServer::Request& r) {
    testkit::HttpServer::Response response;
    response.status = r.method == "PROPFIND" && r.Header("depth") == "0" ? 207 : 401;
    if (response.status == 207)
      response.body = "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/</D:href>"
                      "<D:propstat><D:prop><D:resourcetype><D:collection/></D:resourcetype></D:prop>"
                      "<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response></D:multistatus>";
    return response;
  });
  platform::SaveServiceSetting(L"CloudDisk", L"Url", (L"http://127.0.0.1:" + std::to_wstring(refusing.Port())).c_str());
  const size_t before = page_->signedInFor.size();
  EXPECT_EQ(syncUntil(2), (std::vector<std::wstring>{refused, refused}));
  EXPECT_EQ(page_->signedInFor.size(), before + 2);
}

TEST_F(MainPageTest, PlayListLooksUpLabelsAndNeighbours) {
  page_->m_arrPlayList = {{11, L"春天"}, {12, L"夏天"}, {13, L"秋天"}};
  CString label;
  EXPECT_EQ(page_->GetPlayItemLabel(&label, 12), 2);
  EXPECT_EQ(label, L"夏天");
  EXPECT_EQ(page_->GetPlayItemLabel(&label, 99), 0);
  EXPECT_TRUE(label.IsEmpty());
  struct Row {
    int from;
    BOOL forward;
    int length;
    int id;  // −1: untouched
    const wchar_t* label;
  };
  const Row rows[] = {
      {11, TRUE, 2, 12, L"夏天"}, {12, FALSE, 2, 11, L"春天"}, {13, TRUE, 0, -1, L""},
      {11, FALSE, 0, -1, L""},    {99, TRUE, 0, -1, L""},
  };
  for (const Row& row : rows) {
    int id = -1;
    label = L"x";
    EXPECT_EQ(page_->GetAdjacentPlayItem(row.from, &label, row.forward, &id), row.length) << row.from;
    EXPECT_EQ(id, row.id) << row.from;
    EXPECT_EQ(label, row.label) << row.from;
  }
  // Without a current module nothing is asked and the list is emptied.
  page_->ShowPlayItems(0);
  EXPECT_TRUE(page_->m_arrPlayList.empty());
}

}  // namespace
