// The main frame over test modules: creation and size limits, the routing of
// keys, wheel and module-bound messages, module switches, closing, the
// requests it hands to the current module, the user switch and the
// free-space warning.
#include <QImage>
#include <QTimer>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>

#include <signal.h>

#include <atomic>
#include <thread>

#include "FrameFixture.h"
#include "foundation/CompanionPrograms.h"
#include "foundation/ImageButton.h"
#include "foundation/ProgressDlg.h"
#include "foundation/Tools.h"
#include "host/BottomToolBar.h"
#include "host/PreviewDataList.h"
#include "host/RightToolBar.h"
#include "host/ToolBarPlayWnd.h"
#include "kernel/ServiceSettings.h"
#include "shell/OvelleApp.h"
#include "store/DiaryIndexRecord.h"
#include "store/Person.h"
#include "testkit/CloudWait.h"
#include "user/MessageLoop.h"
#include "user/ShellApi.h"
#include "user/WindowBridge.h"

namespace frametest {
namespace {

TEST_F(FrameTest, CreationGivesTheDesignSizeTitleClassAndTheHomePageFirst) {
  ASSERT_NE(Make(), nullptr);
  wchar_t text[64] = {};
  ::GetClassNameW(hwnd_, text, 64);
  EXPECT_STREQ(text, L"OvelleWndClass");
  ::GetWindowTextW(hwnd_, text, 64);
  EXPECT_STREQ(text, L"MyOvelle");
  EXPECT_TRUE(::IsWindowVisible(hwnd_));
  const LONG_PTR style = ::GetWindowLongPtrW(hwnd_, GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & WS_CAPTION);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);

  RECT rc;
  ::GetWindowRect(hwnd_, &rc);
  EXPECT_EQ(rc.right - rc.left, 1216);
  EXPECT_EQ(rc.bottom - rc.top, 700);
  // Centred in the room for windows, truncating toward zero.
  EXPECT_EQ(rc.left, (::GetSystemMetrics(SM_CXFULLSCREEN) - 1216) / 2);
  EXPECT_EQ(rc.top, (::GetSystemMetrics(SM_CYFULLSCREEN) - 700) / 2);

  // The host page fills the client area.
  ASSERT_NE(frame_->m_pMainPage, nullptr);
  EXPECT_EQ(::GetDlgCtrlID(frame_->m_pMainPage->GetSafeHwnd()), 10604);
  RECT page;
  ::GetClientRect(frame_->m_pMainPage->GetSafeHwnd(), &page);
  EXPECT_EQ(page.right, 1216);
  EXPECT_EQ(page.bottom, 700);

  // The content modules in id order; only the home page was initialised.
  std::vector<int> ids;
  for (IPlugInInterface* module : frame_->m_arrModules) ids.push_back(module->GetModuleId());
  EXPECT_EQ(ids, (std::vector<int>{10380, 10381, 10385, 10386}));
  EXPECT_EQ(CurrentId(), ID_MODULE_HOME);
  EXPECT_EQ(Fake(ID_MODULE_HOME)->m_nActive, 1);
  EXPECT_EQ(Fake(ID_MODULE_DIARY)->m_nInitialized, 0);
  EXPECT_EQ(Fake(ID_MODULE_HOME)->m_hOwner, hwnd_);

  // The host page and the modules' profiles, by module id.
  EXPECT_EQ(::SendMessageW(hwnd_, UWM_QUERY_MODULE_VALUE, ID_MODULE_MAINPAGE, 0),
            reinterpret_cast<LRESULT>(frame_->m_pMainPage->m_pProfile));
  EXPECT_EQ(::SendMessageW(hwnd_, UWM_QUERY_MODULE_VALUE, 10383, 0), -1);
  EXPECT_EQ(::SendMessageW(hwnd_, UWM_QUERY_MODULE_VALUE, ID_MODULE_PHOTO, 0), 0);  // names no layout
  EXPECT_EQ(Fake(ID_MODULE_PHOTO)->m_nInitialized, 1);                            // asking initialised it
}

TEST_F(FrameTest, MaximisedPlacementFollowsTheWorkAreaAndTheTaskbar) {
  struct Case {
    RECT work;
    BOOL autoHide;
    POINT pos;
    POINT size;
  };
  const Case cases[] = {
      {{0, 0, 1920, 1040}, FALSE, {-2, -2}, {1924, 1044}},
      {{0, 0, 1920, 1080}, TRUE, {-2, -2}, {1924, 1081}},
      {{100, 30, 1380, 800}, FALSE, {98, 28}, {1284, 774}},
      {{0, 0, 1216, 700}, FALSE, {-2, -2}, {1220, 704}},  // exactly the design size
      {{0, 0, 1215, 900}, FALSE, {-2, -2}, {1220, 704}},  // too narrow: the design size
      {{0, 0, 800, 600}, TRUE, {-2, -2}, {1220, 701}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.work.right << "x" << c.work.bottom << " autohide " << c.autoHide);
    MINMAXINFO info{};
    CMainFrame::CalcMinMaxInfo(c.work, c.autoHide, &info);
    EXPECT_EQ(info.ptMaxPosition.x, c.pos.x);
    EXPECT_EQ(info.ptMaxPosition.y, c.pos.y);
    EXPECT_EQ(info.ptMaxSize.x, c.size.x);
    EXPECT_EQ(info.ptMaxSize.y, c.size.y);
    EXPECT_EQ(info.ptMinTrackSize.x, 1216);
    EXPECT_EQ(info.ptMinTrackSize.y, 700);
  }

  // The window asks the desktop: here a screen smaller than the window.
  ASSERT_NE(Make(), nullptr);
  RECT work;
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  APPBARDATA bar{};
  bar.cbSize = sizeof(bar);
  MINMAXINFO expected{};
  CMainFrame::CalcMinMaxInfo(work, (::SHAppBarMessage(ABM_GETSTATE, &bar) & ABS_AUTOHIDE) != 0, &expected);
  MINMAXINFO info{};
  ::SendMessageW(hwnd_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMaxSize.x, expected.ptMaxSize.x);
  EXPECT_EQ(info.ptMaxSize.y, expected.ptMaxSize.y);
  EXPECT_EQ(info.ptMaxPosition.x, expected.ptMaxPosition.x);
  EXPECT_EQ(info.ptMinTrackSize.x, 1216);
  EXPECT_EQ(info.ptMinTrackSize.y, 700);
}

// ---- routing ----------------------------------------------------------------------

// A child of the frame that notes the wheel and the keys that reach it.
class CSink : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_MOUSEWHEEL || message == WM_KEYDOWN) Journal().push_back("window:" + std::to_string(message));
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(FrameTest, ModuleBoundMessagesReachEveryModuleAndAnyModuleMayEatThem) {
  ASSERT_NE(Make(), nullptr);
  // Nobody eats the story request: every module sees it, then the frame
  // itself says there is nothing to play.
  ::PostMessageW(hwnd_, UWM_START_PREVIEW_ALL, 0, 0);
  kit::RunUntilIdle();
  for (int id : {10380, 10381, 10385, 10386}) EXPECT_EQ(Fake(id)->CountOf(UWM_START_PREVIEW_ALL), 1) << id;
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].text, Res(411));
  EXPECT_EQ(shown_[0].type, static_cast<UINT>(MB_ICONINFORMATION));

  // The first module eats it: the others still see it, the frame does not.
  Fake(ID_MODULE_DIARY)->Answer(UWM_START_PREVIEW_ALL, 1);
  ::PostMessageW(hwnd_, UWM_START_PREVIEW_ALL, 0, 0);
  kit::RunUntilIdle();
  for (int id : {10380, 10381, 10385, 10386}) EXPECT_EQ(Fake(id)->CountOf(UWM_START_PREVIEW_ALL), 2) << id;
  EXPECT_EQ(shown_.size(), 1u);

  // Both ends of the routed range, the object-list notice, and one beside it.
  for (UINT msg : {WM_USER + 198u, WM_USER + 216u, static_cast<UINT>(UWM_OBJLIST_NOTIFY), WM_USER + 217u}) {
    ::PostMessageW(hwnd_, msg, 7, 8);
  }
  kit::RunUntilIdle();
  CFakeModule* photo = Fake(ID_MODULE_PHOTO);
  EXPECT_EQ(photo->CountOf(WM_USER + 198), 1);
  EXPECT_EQ(photo->CountOf(WM_USER + 216), 1);
  EXPECT_EQ(photo->CountOf(UWM_OBJLIST_NOTIFY), 1);
  EXPECT_EQ(photo->CountOf(WM_USER + 217), 0);
  EXPECT_EQ(photo->m_messages.back().wParam, 7u);
  EXPECT_EQ(photo->m_messages.back().lParam, 8);
}

TEST_F(FrameTest, WheelAndKeysReachTheModulesBeforeTheWindowUnderThem) {
  ASSERT_NE(Make(), nullptr);
  CSink sink;
  ASSERT_TRUE(sink.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(300, 300, 400, 400), frame_, 1));
  ::SetWindowPos(sink.GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  kit::RunUntilIdle();
  const std::string wheel = "window:" + std::to_string(WM_MOUSEWHEEL);
  const std::string key = "window:" + std::to_string(WM_KEYDOWN);

  kit::Wheel(sink.GetSafeHwnd(), {20, 20}, 120);
  kit::RunUntilIdle();
  EXPECT_EQ(Fake(ID_MODULE_DIARY)->CountOf(WM_MOUSEWHEEL), 1);
  EXPECT_EQ(Fake(ID_MODULE_PHOTO)->CountOf(WM_MOUSEWHEEL), 1);
  EXPECT_EQ(Journal(), std::vector<std::string>{wheel});
  Fake(ID_MODULE_TRACK)->Answer(WM_MOUSEWHEEL, 1);
  Journal().clear();
  kit::Wheel(sink.GetSafeHwnd(), {20, 20}, -120);
  kit::RunUntilIdle();
  EXPECT_EQ(Fake(ID_MODULE_PHOTO)->CountOf(WM_MOUSEWHEEL), 2);
  EXPECT_TRUE(Journal().empty());

  sink.SetFocus();
  kit::RunUntilIdle();
  Journal().clear();
  kit::Key(hwnd_, Qt::Key_A);
  kit::RunUntilIdle();
  EXPECT_EQ(Fake(ID_MODULE_DIARY)->CountOf(WM_KEYDOWN), 1);
  EXPECT_EQ(Journal(), std::vector<std::string>{key});
  // The first module may keep a key, although the home page after it
  // answers 0 to everything.
  Fake(ID_MODULE_DIARY)->Answer(WM_KEYDOWN, 1);
  Fake(ID_MODULE_HOME)->Answer(WM_KEYDOWN, 0);
  Journal().clear();
  kit::Key(hwnd_, Qt::Key_B);
  kit::RunUntilIdle();
  EXPECT_EQ(Fake(ID_MODULE_PHOTO)->CountOf(WM_KEYDOWN), 2);
  EXPECT_TRUE(Journal().empty());
  sink.DestroyWindow();
}

// ---- module switch ----------------------------------------------------------------

TEST_F(FrameTest, SwitchShowsTheModuleUnlessTheCurrentOneKeepsItOrABoxIsUp) {
  ASSERT_NE(Make(), nullptr);
  g_bStoryMode = 1;
  ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_PHOTO, 5);
  EXPECT_EQ(CurrentId(), ID_MODULE_PHOTO);
  EXPECT_EQ(g_bStoryMode, 0);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"10386:Initialize", "10386:SetOwner", "10385:Deactivate",
                                                 "10386:Activate"}));
  // The old module was offered the request first.
  CFakeModule* home = Fake(ID_MODULE_HOME);
  ASSERT_EQ(home->CountOf(UWM_SWITCH_MODULE), 1);
  EXPECT_EQ(home->m_messages.back().wParam, static_cast<WPARAM>(ID_MODULE_PHOTO));
  EXPECT_EQ(home->m_messages.back().lParam, 5);

  // The photo module keeps the switch to itself.
  Fake(ID_MODULE_PHOTO)->Answer(UWM_SWITCH_MODULE, 1);
  Journal().clear();
  ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_DIARY, 0);
  EXPECT_EQ(CurrentId(), ID_MODULE_PHOTO);
  EXPECT_TRUE(Journal().empty());
  Fake(ID_MODULE_PHOTO)->Answer(UWM_SWITCH_MODULE, 0);

  // Nothing while a modal window is up; no module for an id: nothing either.
  {
    CModalState::CScope modal;
    ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_DIARY, 0);
    EXPECT_EQ(CurrentId(), ID_MODULE_PHOTO);
    EXPECT_EQ(Fake(ID_MODULE_PHOTO)->CountOf(UWM_SWITCH_MODULE), 1);
  }
  ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_VIDEO, 0);
  EXPECT_EQ(CurrentId(), ID_MODULE_PHOTO);
  EXPECT_TRUE(Journal().empty());
  EXPECT_TRUE(shown_.empty());

  // The settings run their dialog modally on the page asked for, no switch;
  // without a runner: the notice.
  static int settingsPage;
  static bool settingsModal;
  settingsPage = 0;
  settingsModal = false;
  CMainFrame::SettingsProc previous = CMainFrame::s_pfnSettings;
  CMainFrame::s_pfnSettings = [](int page) {
    settingsPage = page;
    settingsModal = CModalState::IsModal();
  };
  ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_SETTINGS, 10515);
  EXPECT_EQ(settingsPage, 10515);
  EXPECT_TRUE(settingsModal);
  EXPECT_FALSE(CModalState::IsModal());
  EXPECT_TRUE(shown_.empty());
  CMainFrame::s_pfnSettings = nullptr;
  ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_SETTINGS, 10515);
  CMainFrame::s_pfnSettings = previous;
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].text, Res(900));
  EXPECT_EQ(CurrentId(), ID_MODULE_PHOTO);

  // With the box gone a switch goes through again.
  ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_HOME, 0);
  EXPECT_EQ(CurrentId(), ID_MODULE_HOME);
}

TEST_F(FrameTest, RequestsForTheCurrentModuleGoToItAlone) {
  ASSERT_NE(Make(), nullptr);
  Fake(ID_MODULE_HOME)->Answer(UWM_MODULE_COMMAND, 99);
  for (UINT msg : {static_cast<UINT>(UWM_MODULE_COMMAND), static_cast<UINT>(UWM_POPUP_RESULT),
                   static_cast<UINT>(UWM_MEDIA_COMMAND), static_cast<UINT>(UWM_PLAYBAR_MODE)}) {
    SCOPED_TRACE(msg);
    EXPECT_EQ(::SendMessageW(hwnd_, msg, 10310, 1), 0);  // the frame's answer is always 0
    EXPECT_EQ(Fake(ID_MODULE_HOME)->CountOf(msg), 1);
    EXPECT_EQ(Fake(ID_MODULE_DIARY)->CountOf(msg), 0);
    EXPECT_EQ(Fake(ID_MODULE_HOME)->m_messages.back().wParam, 10310u);
  }

  // A broadcast goes round until a module answers it.
  Fake(ID_MODULE_TRACK)->Answer(UWM_BROADCAST, 1);
  EXPECT_EQ(::SendMessageW(hwnd_, UWM_BROADCAST, 3, 4), 0);
  EXPECT_EQ(Fake(ID_MODULE_DIARY)->CountOf(UWM_BROADCAST), 1);
  EXPECT_EQ(Fake(ID_MODULE_TRACK)->CountOf(UWM_BROADCAST), 1);
  EXPECT_EQ(Fake(ID_MODULE_HOME)->CountOf(UWM_BROADCAST), 0);

  // A window move reaches every module with x and y.
  ::SetWindowPos(hwnd_, nullptr, 31, 17, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  kit::RunUntilIdle();
  CFakeModule* photo = Fake(ID_MODULE_PHOTO);
  ASSERT_GE(photo->CountOf(WM_MOVE), 1);
  for (auto it = photo->m_messages.rbegin(); it != photo->m_messages.rend(); ++it) {
    if (it->msg != WM_MOVE) continue;
    EXPECT_EQ(it->wParam, 31u);
    EXPECT_EQ(it->lParam, 17);
    break;
  }

  // The settings record's marks.
  config_.m_bDiaryTabFlag = 0;
  config_.m_bQuitAfterSync = 1;
  ::SendMessageW(hwnd_, UWM_SET_DIARYTAB_FLAG, 0, 0);
  ::SendMessageW(hwnd_, UWM_ANOTHER_INSTANCE, 0, 0);
  EXPECT_EQ(config_.m_bDiaryTabFlag, 1);
  EXPECT_EQ(config_.m_bQuitAfterSync, 0);
}

TEST_F(FrameTest, ClockOrPersonChangesRedrawTheHeader) {
  ASSERT_NE(Make(), nullptr);
  const HWND page = frame_->m_pMainPage->GetSafeHwnd();
  auto header = [&] { return kit::Capture(page).copy(0, 0, 1216, 56); };
  const QImage before = header();

  // A person appears: nothing is drawn until the frame is told.
  CPerson person(temp_.wpath());
  person.m_strUserName = L"小明";
  CPerson* previous = CPerson::GetCurrent();
  CPerson::SetCurrent(&person);
  kit::RunUntilIdle();
  EXPECT_EQ(header(), before);
  ::SendMessageW(hwnd_, WM_TIMECHANGE, 0, 0);
  kit::RunUntilIdle();
  const QImage named = header();
  EXPECT_NE(named, before);

  CPerson::SetCurrent(previous);
  ::SendMessageW(hwnd_, UWM_USERINFO_CHANGED, 0, 0);
  kit::RunUntilIdle();
  EXPECT_EQ(header(), before);
}

// A diary's caption reaches the bottom bar as its title and date; a
// notice without a diary changes nothing.
TEST_F(FrameTest, DiaryCaptionReachesTheBottomBar) {
  ASSERT_NE(Make(), nullptr);
  CBottomToolBar* bar = frame_->m_pMainPage->m_pBottomToolBar;
  ASSERT_NE(bar, nullptr);
  DiaryIndexRecord record;
  record.DiaryName = L"第一次微笑";
  record.SerialNumber = 1797000000;
  ::SendMessageW(hwnd_, UWM_SET_CAPTION, reinterpret_cast<WPARAM>(&record), 0);
  EXPECT_EQ(std::wstring(bar->m_strCaption.GetString()),
            std::wstring(CTools::FormatDiaryCaption(record).GetString()));
  EXPECT_NE(bar->m_strCaption.Find(L"第一次微笑"), -1);
  ::SendMessageW(hwnd_, UWM_SET_CAPTION, 0, 0);
  EXPECT_NE(bar->m_strCaption.Find(L"第一次微笑"), -1);
}

TEST_F(FrameTest, PlayBarModeReachesTheModuleThenThePlayPanel) {
  ASSERT_NE(Make(), nullptr);
  CRightToolBar* bar = frame_->m_pMainPage->m_pRightToolBar;
  ASSERT_NE(bar, nullptr);
  // Without the panel (the photo page was never shown) only the module hears it.
  ::SendMessageW(hwnd_, UWM_PLAYBAR_MODE, 0, 0);
  EXPECT_EQ(Fake(ID_MODULE_HOME)->CountOf(UWM_PLAYBAR_MODE), 1);
  bar->ShowPageTools(13);
  CToolBarPlayWnd* play = bar->GetPlayWnd();
  ASSERT_NE(play, nullptr);
  struct Row {
    int mode;
    int shown, hidden;  // a button of each kind
  };
  for (const Row& row : {Row{0, ID_PLAYBAR_BACK, ID_PLAYBAR_IMPORT}, Row{1, ID_PLAYBAR_IMPORT, ID_PLAYBAR_BACK}}) {
    ::SendMessageW(hwnd_, UWM_PLAYBAR_MODE, row.mode, 0);
    EXPECT_TRUE(play->FindButton(row.shown)->GetStyle() & WS_VISIBLE) << row.mode;
    EXPECT_FALSE(play->FindButton(row.hidden)->GetStyle() & WS_VISIBLE) << row.mode;
  }
  EXPECT_EQ(Fake(ID_MODULE_HOME)->CountOf(UWM_PLAYBAR_MODE), 3);
}

TEST_F(FrameTest, StoryListFindsTheFramesModulesWithoutLoadingThem) {
  ASSERT_NE(Make(), nullptr);
  ASSERT_NE(CPreviewDataList::s_pfnFindModule, nullptr);
  for (int id : {ID_MODULE_HOME, ID_MODULE_DIARY, ID_MODULE_PHOTO})
    EXPECT_EQ(CPreviewDataList::s_pfnFindModule(id), frame_->m_plnManager.GetModule(id, FALSE)) << id;
  EXPECT_EQ(CPreviewDataList::s_pfnFindModule(12345), nullptr);
  CFakeModule* photo = Fake(ID_MODULE_PHOTO);
  const BOOL initialised = photo->m_nInitialized;
  CPreviewDataList::s_pfnFindModule(ID_MODULE_PHOTO);
  EXPECT_EQ(photo->m_nInitialized, initialised);
}

// ---- closing ------------------------------------------------------------------------

TEST_F(FrameTest, CloseWithTheTraySettingHidesAndComesBackOnTheHomePage) {
  config_.m_bHoldTrayIcon = TRUE;
  kit::SetNotificationArea(1);
  ASSERT_NE(Make(), nullptr);
  ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_PHOTO, 0);
  Journal().clear();

  ::SendMessageW(hwnd_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(::IsWindow(hwnd_));
  EXPECT_FALSE(::IsWindowVisible(hwnd_));
  EXPECT_EQ(CurrentId(), ID_MODULE_HOME);
  // Hidden, then the home page is switched to behind the window.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"10386:Deactivate", "10386:Deactivate", "10385:Activate"}));
  EXPECT_EQ(shelltest::DeletedModules(), 0);

  // A restore clears a forced close that did not happen.
  ::ShowWindow(hwnd_, SW_SHOW);
  frame_->m_bForceClose = TRUE;
  ::SendMessageW(hwnd_, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(frame_->m_bForceClose);

  // Without a notification area nothing could bring the window back or end
  // the program: it closes as without the setting.
  kit::SetNotificationArea(0);
  thread_.m_pMainWnd = nullptr;
  ::SendMessageW(hwnd_, WM_CLOSE, 0, 0);
  frame_ = nullptr;
  kit::SetNotificationArea(-1);
  EXPECT_FALSE(::IsWindow(hwnd_));
  EXPECT_EQ(shelltest::DeletedModules(), 4);
}

TEST_F(FrameTest, ForcedCloseAsksTheModulesThenClosesEverything) {
  config_.m_bHoldTrayIcon = TRUE;
  ASSERT_NE(Make(), nullptr);
  frame_->m_bForceClose = TRUE;
  // The track module refuses: the window stays, the modules after it are
  // not asked, nothing is closed.
  Fake(ID_MODULE_TRACK)->Answer(WM_CLOSE, 1);
  ::SendMessageW(hwnd_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(::IsWindow(hwnd_));
  EXPECT_TRUE(::IsWindowVisible(hwnd_));
  EXPECT_EQ(Fake(ID_MODULE_DIARY)->CountOf(WM_CLOSE), 1);
  EXPECT_EQ(Fake(ID_MODULE_HOME)->CountOf(WM_CLOSE), 0);
  EXPECT_EQ(shelltest::DeletedModules(), 0);

  Fake(ID_MODULE_TRACK)->Answer(WM_CLOSE, 0);
  Journal().clear();
  thread_.m_pMainWnd = nullptr;
  ::SendMessageW(hwnd_, WM_CLOSE, 0, 0);
  frame_ = nullptr;
  EXPECT_FALSE(::IsWindow(hwnd_));
  EXPECT_EQ(shelltest::DeletedModules(), 4);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"10380:Uninitialize", "10380:Deleted", "10381:Uninitialize",
                                                 "10381:Deleted", "10385:Uninitialize", "10385:Deleted",
                                                 "10386:Uninitialize", "10386:Deleted"}));
}

// A sync that runs until it is stopped, and says when it ended.
class CRunningSyncThread : public THREAD::CThread {
 public:
  explicit CRunningSyncThread(std::atomic<bool>* ended) : m_pEnded(ended) {}
  DWORD Run(LPVOID) override {
    while (::WaitForSingleObject(m_hStopEvent, 5) != WAIT_OBJECT_0) {
    }
    *m_pEnded = true;
    return 0;
  }

 private:
  std::atomic<bool>* m_pEnded;
};

// Monitor's close for an update ends the program as the tray menu's exit
// does, with the tray setting on a desktop that has a notification area,
// while any other close still goes to the tray. Refused at the save
// question, it leaves the program as it was: the sync runs on and the next
// close goes to the tray. One that comes once Monitor gave up (no update
// under way any more: it was held under a dialog) does nothing.
TEST_F(FrameTest, MonitorsCloseForAnUpdateEndsTheProgramWhateverKeepsItInTheTray) {
  config_.m_bHoldTrayIcon = TRUE;
  kit::SetNotificationArea(1);
  ASSERT_NE(Make(), nullptr);
  std::atomic<bool> syncEnded{false};
  frame_->m_pMainPage->m_pSynThread = new CRunningSyncThread(&syncEnded);
  ASSERT_TRUE(frame_->m_pMainPage->m_pSynThread->Start(nullptr));

  ::SendMessageW(hwnd_, WM_CLOSE, 0, kUpdateCloseMark);
  EXPECT_TRUE(::IsWindowVisible(hwnd_)) << "no update under way: nothing happens";
  EXPECT_EQ(Fake(ID_MODULE_DIARY)->CountOf(WM_CLOSE), 0);
  EXPECT_FALSE(syncEnded);

  HANDLE update = ::CreateMutexW(nullptr, FALSE, kUpdateMutexName);  // Monitor waits for the end
  ASSERT_NE(update, nullptr);
  Fake(ID_MODULE_DIARY)->Answer(WM_CLOSE, 1);
  ::SendMessageW(hwnd_, WM_CLOSE, 0, kUpdateCloseMark);
  EXPECT_EQ(Fake(ID_MODULE_DIARY)->CountOf(WM_CLOSE), 1);
  EXPECT_TRUE(::IsWindowVisible(hwnd_));
  EXPECT_FALSE(frame_->m_bForceClose);
  EXPECT_FALSE(syncEnded) << "a refused close stops nothing";
  Fake(ID_MODULE_DIARY)->Answer(WM_CLOSE, 0);
  ::SendMessageW(hwnd_, WM_CLOSE, 0, 0);
  EXPECT_TRUE(::IsWindow(hwnd_));
  EXPECT_FALSE(::IsWindowVisible(hwnd_)) << "the person's close goes to the tray";
  EXPECT_FALSE(syncEnded);

  // Hidden in the tray, the update's close ends the program, the sync
  // stopped on the way.
  thread_.m_pMainWnd = nullptr;
  ::SendMessageW(hwnd_, WM_CLOSE, 0, kUpdateCloseMark);
  frame_ = nullptr;
  EXPECT_FALSE(::IsWindow(hwnd_));
  EXPECT_EQ(shelltest::DeletedModules(), 4);
  EXPECT_TRUE(syncEnded);
  ::CloseHandle(update);
}

// A termination signal closes the program whatever keeps it in the tray;
// refused at the save question, the session goes on, and the person's next
// close goes to the tray again.
TEST_F(FrameTest, ASignalsCloseRefusedLeavesTheNextCloseAnOrdinaryOne) {
  config_.m_bHoldTrayIcon = TRUE;
  kit::SetNotificationArea(1);
  ASSERT_NE(Make(), nullptr);
  static HWND s_frame = nullptr;
  s_frame = hwnd_;
  platform::user::WatchEndRequests([] { ::PostMessageW(s_frame, WM_SYSCOMMAND, SC_CLOSE, 0); });
  Fake(ID_MODULE_DIARY)->Answer(WM_CLOSE, 1);
  raise(SIGTERM);
  EXPECT_TRUE(kit::RunUntil([&] { return Fake(ID_MODULE_DIARY)->CountOf(WM_CLOSE) == 1; }));
  EXPECT_TRUE(::IsWindowVisible(hwnd_)) << "refused: the window stays";
  EXPECT_EQ(::GetSystemMetrics(SM_SHUTTINGDOWN), 0);

  Fake(ID_MODULE_DIARY)->Answer(WM_CLOSE, 0);
  ::SendMessageW(hwnd_, WM_CLOSE, 0, 0);
  EXPECT_TRUE(::IsWindow(hwnd_));
  EXPECT_FALSE(::IsWindowVisible(hwnd_)) << "the person's close goes to the tray";
  platform::user::WatchEndRequests(nullptr);
  kit::SetNotificationArea(-1);
}

// ---- user switch ------------------------------------------------------------------------

struct Started {
  std::wstring path, parameters;
  bool windowGone = false;
  bool mutexFree = false;
  int count = 0;
};
Started* g_started = nullptr;
HWND g_switchingWindow = nullptr;

BOOL RecordStart(const wchar_t* path, const wchar_t* parameters) {
  ++g_started->count;
  g_started->path = path;
  g_started->parameters = parameters;
  g_started->windowGone = !::IsWindow(g_switchingWindow);
  // Another thread stands for the new process: it must get the mutex at once.
  std::thread other([] {
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, L"my ovelle");
    const DWORD got = ::WaitForSingleObject(mutex, 0);
    g_started->mutexFree = got == WAIT_OBJECT_0 || got == WAIT_ABANDONED;
    if (g_started->mutexFree) ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
  });
  other.join();
  return TRUE;
}

class UserSwitchTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    saved_ = CMainFrame::s_pfnStartProgram;
    CMainFrame::s_pfnStartProgram = &RecordStart;
    g_started = &started_;
  }
  void TearDown() override {
    CMainFrame::s_pfnStartProgram = saved_;
    g_started = nullptr;
    FrameTest::TearDown();
  }
  // The program as it runs: the application object holding "my ovelle",
  // the frame made and its switch answered with OK. The caller deletes the
  // application object.
  COvelleApp* MakeRunningProgram() {
    auto* app = new COvelleApp;
    EXPECT_TRUE(app->m_mutex.Lock(0));
    EXPECT_NE(Make(), nullptr);
    g_switchingWindow = hwnd_;
    thread_.m_pMainWnd = nullptr;
    answer_ = IDOK;
    return app;
  }
  CMainFrame::StartProgramProc saved_ = nullptr;
  Started started_;
};

TEST_F(UserSwitchTest, CancelledOrRefusedSwitchStartsNothing) {
  ASSERT_NE(Make(), nullptr);
  answer_ = IDCANCEL;
  ::SendMessageW(hwnd_, UWM_SWITCH_USER, 0, 0);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].text, Res(410));
  EXPECT_EQ(shown_[0].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));
  EXPECT_TRUE(::IsWindow(hwnd_));
  EXPECT_FALSE(frame_->m_bForceClose);
  // The current module was asked first.
  ASSERT_EQ(Fake(ID_MODULE_HOME)->CountOf(UWM_MODULE_COMMAND), 1);
  EXPECT_EQ(Fake(ID_MODULE_HOME)->m_messages.back().wParam, static_cast<WPARAM>(ID_QUERY_SWITCH_USER));

  // Without the question, but a module refuses the close: this process runs
  // on, so none is started beside it, and with the tray setting the next
  // close goes to the tray again.
  config_.m_bHoldTrayIcon = TRUE;
  kit::SetNotificationArea(1);
  Fake(ID_MODULE_DIARY)->Answer(WM_CLOSE, 1);
  ::SendMessageW(hwnd_, UWM_SWITCH_USER, 0, 1);
  EXPECT_EQ(shown_.size(), 1u);
  EXPECT_TRUE(::IsWindow(hwnd_));
  EXPECT_TRUE(started_.path.empty());
  EXPECT_FALSE(frame_->m_bForceClose);
  Fake(ID_MODULE_DIARY)->Answer(WM_CLOSE, 0);
  ::SendMessageW(hwnd_, WM_CLOSE, 0, 0);
  EXPECT_TRUE(::IsWindow(hwnd_));
  EXPECT_FALSE(::IsWindowVisible(hwnd_));
  EXPECT_TRUE(started_.path.empty());
}

TEST_F(UserSwitchTest, TheNewProgramStartsAfterTheWindowClosedAndTheMutexWasGivenUp) {
  COvelleApp* app = MakeRunningProgram();
  ASSERT_NE(frame_, nullptr);
  ::SendMessageW(hwnd_, UWM_SWITCH_USER, 0, 0);
  frame_ = nullptr;
  EXPECT_FALSE(::IsWindow(hwnd_));
  EXPECT_EQ(shelltest::DeletedModules(), 4);
  wchar_t self[4096] = {};
  ::GetModuleFileNameW(nullptr, self, 4096);
  EXPECT_EQ(started_.path, self);
  EXPECT_EQ(started_.parameters, L"SwitchUser");
  EXPECT_TRUE(started_.windowGone);
  EXPECT_TRUE(started_.mutexFree);
  delete app;
}

// A sync whose request the cloud disk holds: the stop is asked, and the run
// ends only once the disk answers.
class CHeldSyncThread : public THREAD::CThread {
 public:
  explicit CHeldSyncThread(std::atomic<bool>* answered) : m_pAnswered(answered) {}
  DWORD Run(LPVOID) override {
    while (!*m_pAnswered) ::Sleep(5);
    return 0;
  }

 private:
  std::atomic<bool>* m_pAnswered;
};

// The frame's sync runs, held by the disk until *answered.
void HoldTheSync(CMainFrame* frame, std::atomic<bool>* answered) {
  frame->m_pMainPage->m_pSynThread = new CHeldSyncThread(answered);
  ASSERT_TRUE(frame->m_pMainPage->m_pSynThread->Start(nullptr));
}

// The window manager's close waits for the sync and keeps the windows
// answering; the person picks 切换用户 and answers 确认 meanwhile. The
// switch's close is not run inside the close under way: the login starts
// once, when a close has taken the window, or not at all when the person's
// modules refuse both closes. A close the modules refuse stops no sync and
// waits for nothing: the switch comes after it, its own close deciding.
TEST_F(UserSwitchTest, ASwitchAskedWhileTheCloseWaitsForTheSyncComesOnceThatCloseIsDone) {
  struct Row {
    const char* label;
    bool firstRefused;   // a module refuses the close under way
    bool secondRefused;  // and the switch's own close after it
  } rows[] = {{"the close under way ends the program", false, false},
              {"the close under way is refused, the switch's own close ends it", true, false},
              {"both refused", true, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    started_ = Started{};
    shown_.clear();
    shelltest::DeletedModules() = 0;
    COvelleApp* app = MakeRunningProgram();
    ASSERT_NE(frame_, nullptr);
    config_.m_bQuitAfterSync = FALSE;
    std::atomic<bool> answered{false};
    ASSERT_NO_FATAL_FAILURE(HoldTheSync(frame_, &answered));
    Fake(ID_MODULE_DIARY)->Answer(WM_CLOSE, row.firstRefused ? 1 : 0);

    bool asked = false, stood = false;
    QTimer::singleShot(200, [&] {
      // The disk answers at last; a close waiting for it goes on only once
      // the switch was asked.
      answered = true;
      ::SendMessageW(hwnd_, UWM_SWITCH_USER, 0, 0);
      stood = ::IsWindow(hwnd_) && shelltest::DeletedModules() == 0 && started_.count == 0;
      asked = true;
    });
    ::SendMessageW(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(::IsWindow(hwnd_) != FALSE, row.firstRefused);
    if (!row.firstRefused) {
      EXPECT_TRUE(asked);
      EXPECT_TRUE(stood) << "the frame stood while the switch was asked";
    } else {
      EXPECT_FALSE(asked) << "the refused close waited for nothing";
      EXPECT_TRUE(frame_->m_pMainPage->IsSyncRunning()) << "and stopped no sync";
      Fake(ID_MODULE_DIARY)->Answer(WM_CLOSE, row.secondRefused ? 1 : 0);
      EXPECT_EQ(started_.count, 0);
      EXPECT_TRUE(kit::RunUntil([&] { return asked; }, 5000));
      if (::IsWindow(hwnd_)) {
        EXPECT_EQ(Fake(ID_MODULE_DIARY)->CountOf(WM_CLOSE), 2);
      }
    }
    EXPECT_EQ(::IsWindow(hwnd_) != FALSE, row.secondRefused);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].text, Res(410));
    if (row.secondRefused) {
      EXPECT_EQ(started_.count, 0);
      // The switch went with its refused close: a later close only closes.
      Close();
      EXPECT_FALSE(::IsWindow(hwnd_));
      EXPECT_EQ(started_.count, 0);
    } else {
      frame_ = nullptr;
      EXPECT_EQ(shelltest::DeletedModules(), 4);
      EXPECT_EQ(started_.count, 1);
      EXPECT_EQ(started_.parameters, L"SwitchUser");
      EXPECT_TRUE(started_.windowGone);
      EXPECT_TRUE(started_.mutexFree);
    }
    delete app;
  }
}

// The session ends (a termination signal at logout) while the close of a
// switch the person confirmed waits for the sync: the program ends and
// starts no new login beside the logout.
TEST_F(UserSwitchTest, ASessionThatEndsDuringTheSwitchStartsNoLogin) {
  COvelleApp* app = MakeRunningProgram();
  ASSERT_NE(frame_, nullptr);
  config_.m_bQuitAfterSync = FALSE;
  std::atomic<bool> answered{false};
  ASSERT_NO_FATAL_FAILURE(HoldTheSync(frame_, &answered));
  platform::user::WatchEndRequests([] {});
  QTimer::singleShot(200, [&] {
    raise(SIGTERM);
    QTimer::singleShot(100, [&] { answered = true; });
  });
  ::SendMessageW(hwnd_, UWM_SWITCH_USER, 0, 1);
  frame_ = nullptr;
  EXPECT_FALSE(::IsWindow(hwnd_));
  EXPECT_EQ(started_.count, 0);
  platform::user::WatchEndRequests(nullptr);
  signal(SIGTERM, SIG_DFL);
  delete app;
}

// ---- free disk space ----------------------------------------------------------------------

// ---- a close from another program during the sync's sign-in ------------------------------

// The update monitor closes the program with a message sent from another
// process, which reaches the window as a send from another thread; the
// window manager's close comes to the frame's own window, which no window of
// the sign-in blocks (the desktop would drop a close there). Arriving while
// the sync asks for the cloud disk's account, or waits on a disk that never
// answers, it is answered at once and the window stays until the person is
// done with the sign-in; then the frame closes as usual, once.
TEST_F(FrameTest, ACloseSentDuringTheSyncsSignInClosesTheFrameOnceTheSignInIsOver) {
  testkit::SilentCloudDisk silent;
  struct Row {
    const char* label;
    bool storedAccount;  // signs in without asking, and waits on the disk
    const char* window;  // what shows meanwhile
    bool windowManager;  // the close is the window manager's
  } rows[] = {{"the sign-in window open", false, "xliveSignIn", false},
              {"the wait on a silent disk", true, "xliveWait", false},
              {"the window manager's, the sign-in window open", false, "xliveSignIn", true},
              {"the window manager's, the wait on a silent disk", true, "xliveWait", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    platform::SaveServiceSetting(L"CloudDisk", L"Url", CTools::AnsiToWide(silent.Url()).c_str());
    platform::SaveServiceSetting(L"CloudDisk", L"User", row.storedAccount ? L"ovelle" : L"");
    platform::SaveServiceSetting(L"CloudDisk", L"Password", row.storedAccount ? L"disk-secret" : L"");
    // A program's end in an earlier test told Qt's loops to quit, and the
    // sign-in window runs one: a turn of the application's loop clears that.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    ASSERT_NE(Make(), nullptr);
    thread_.m_pMainWnd = nullptr;
    shelltest::DeletedModules() = 0;
    std::atomic<bool> answered{false};
    bool stood = false, over = false, blocked = false;
    std::thread monitor;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      QDialog* asking = testkit::CloudDiskWindow(row.window);
      if (!asking || over) return;
      if (row.windowManager && !answered) {
        blocked = QGuiApplication::modalWindow() != nullptr;
        QCloseEvent close;
        QCoreApplication::sendEvent(platform::user::WidgetOf(hwnd_), &close);
        answered = true;
        return;
      }
      if (!monitor.joinable() && !row.windowManager) {
        monitor = std::thread([&] {
          ::SendMessageW(hwnd_, WM_CLOSE, 0, 0);
          answered = true;
        });
        return;
      }
      if (!answered) return;
      stood = ::IsWindow(hwnd_) && shelltest::DeletedModules() == 0;
      over = true;
      asking->reject();  // the person gives up
    });
    watch.start(25);
    const auto boxes = uitest::CollectBoxes([&] {
      ::PostMessageW(frame_->m_pMainPage->GetSafeHwnd(), WM_COMMAND, ID_SYNC_START, 0);
      EXPECT_TRUE(kit::RunUntil([&] { return over && !::IsWindow(hwnd_); }, 10000));
    });
    watch.stop();
    if (monitor.joinable()) monitor.join();
    frame_ = nullptr;
    EXPECT_TRUE(answered);
    EXPECT_FALSE(blocked) << "no window of the program is modal";
    EXPECT_TRUE(stood) << "the window stayed while the sign-in went on";
    EXPECT_FALSE(::IsWindow(hwnd_));
    EXPECT_EQ(shelltest::DeletedModules(), 4);
    EXPECT_TRUE(boxes.empty()) << "the person gave up: nothing to tell";
  }
}

TEST_F(FrameTest, LowSpaceWarningComparesWholeMegabytes) {
  struct Case {
    int freeKB, warningMB;
    BOOL low;
  };
  const Case cases[] = {
      {200 * 1024, 200, TRUE},       // exactly the threshold warns
      {201 * 1024 - 1, 200, TRUE},   // 200 whole megabytes
      {201 * 1024, 200, FALSE},
      {0, 0, TRUE},
      {-1, 200, FALSE},              // a drive that cannot be read does not warn
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CMainFrame::IsSpaceLow(c.freeKB, c.warningMB), c.low) << c.freeKB << " KB, " << c.warningMB;
  }

  ASSERT_NE(Make(), nullptr);
  CPerson person(temp_.wpath());
  CPerson* previous = CPerson::GetCurrent();
  CPerson::SetCurrent(&person);
  config_.m_bLowSpaceWarn = TRUE;
  config_.m_nWarningFreeSpace = 0x7FFFFFFF;  // every disk is too full for that
  ::SendMessageW(hwnd_, UWM_CHECK_DISK_SPACE, 0, 0);
  config_.m_nWarningFreeSpace = 0;
  ::SendMessageW(hwnd_, UWM_CHECK_DISK_SPACE, 0, 0);
  config_.m_bLowSpaceWarn = FALSE;
  config_.m_nWarningFreeSpace = 0x7FFFFFFF;
  ::SendMessageW(hwnd_, UWM_CHECK_DISK_SPACE, 0, 0);
  CPerson::SetCurrent(previous);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].text, Res(302));
  EXPECT_EQ(shown_[0].type, static_cast<UINT>(MB_ICONEXCLAMATION));
}

TEST_F(FrameTest, AnOfferedUpdateIsAskedForAndYesFetchesItUnderTheProgressWindow) {
  ASSERT_NE(Make(), nullptr);
  answer_ = IDYES;
  // The update list is empty: the download ends by itself after its pause.
  bool downloading = false;
  QTimer::singleShot(300, [&] { downloading = CProgressDlg::s_pDownLoadThread != nullptr; });
  ::SendMessageW(hwnd_, UWM_UPDATE_AVAILABLE, 1, 0);
  EXPECT_TRUE(downloading);
  EXPECT_EQ(CProgressDlg::s_pDownLoadThread, nullptr);
  answer_ = IDCANCEL;  // Later
  ::SendMessageW(hwnd_, UWM_UPDATE_AVAILABLE, 1, 0);
  ::SendMessageW(hwnd_, UWM_UPDATE_AVAILABLE, 0, 0);
  ASSERT_EQ(shown_.size(), 3u);
  EXPECT_EQ(shown_[0].text, Res(730));
  EXPECT_EQ(shown_[0].type, 0xC002u);
  EXPECT_EQ(shown_[1].text, Res(730));
  EXPECT_EQ(shown_[2].text, Res(731));
  EXPECT_EQ(shown_[2].type, 0u);
  // No downloaded installer is ready: the window stays.
  ::SendMessageW(hwnd_, UWM_UPDATE_DOWNLOADED, 1, 0);
  kit::RunFor(50);
  EXPECT_TRUE(::IsWindowVisible(hwnd_));
}

// ---- stories without entries -------------------------------------------------------------------

TEST_F(FrameTest, PreviewsFindNothingAndTheDiaryStaysActive) {
  ASSERT_NE(Make(), nullptr);
  // The home page's story of all modules finds nothing and says nothing.
  ::SendMessageW(hwnd_, UWM_HOME_PREVIEW, 0, 0);
  EXPECT_TRUE(shown_.empty());

  ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_DIARY, 0);
  Journal().clear();
  ::SendMessageW(hwnd_, UWM_START_PREVIEW, 0, 1);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].text, Res(411));
  EXPECT_EQ(g_bStoryMode, 0);
  EXPECT_EQ(Journal(), std::vector<std::string>{"10380:Activate"});
  EXPECT_EQ(Fake(ID_MODULE_DIARY)->m_nActive, 1);

  // Requests only a video window answers fail without one.
  EXPECT_EQ(::SendMessageW(hwnd_, UWM_SHOW_PLAY_AREA, 0, 3), -1);
  EXPECT_EQ(::SendMessageW(hwnd_, UWM_VIDEO_STATE, 1, 3), -1);
  EXPECT_EQ(::SendMessageW(hwnd_, UWM_VIDEO_TIME, 1000, 500), -1);
  // A delivered entry lets its collecting thread go on.
  HANDLE taken = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  int entry = 0;
  ::SendMessageW(hwnd_, UWM_THREAD_DONE, 0, reinterpret_cast<LPARAM>(taken));
  EXPECT_EQ(::WaitForSingleObject(taken, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  ::SendMessageW(hwnd_, UWM_THREAD_DONE, reinterpret_cast<WPARAM>(&entry), reinterpret_cast<LPARAM>(taken));
  EXPECT_EQ(::WaitForSingleObject(taken, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  ::CloseHandle(taken);
}

}  // namespace
}  // namespace frametest
