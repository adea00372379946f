// The start-up as InitInstance runs it: the pages it shows for each state a
// page leaves, what it builds on the way, and the shut-down's order.
#include <QApplication>
#include <QMessageBox>

#include <atomic>
#include <functional>
#include <thread>

#include "AppFixture.h"
#include "foundation/CompanionPrograms.h"
#include "foundation/XMLProfile.h"
#include "shell/HandleTaryIconMsg.h"
#include "store/BasicInfoStore.h"
#include "store/Person.h"
#include "store/PersonGrowth.h"
#include "user/ShellApi.h"

using namespace apptest;

namespace {

constexpr int kKeep = -1;  // the page leaves the state as it found it

// The pages a run showed, and what each one decides in turn.
struct Script {
  std::vector<int> outcomes;
  size_t next = 0;
  std::string shown;                 // "L" login, "R" registration, per page
  std::vector<BOOL> registerFlags;   // m_bRegisterPage while each page ran
};
Script* g_script = nullptr;

// A page that decides at once: sets the state (or not) and asks its host to
// close, as the real pages do.
CDialog* ScriptedPage(int mode, CWnd* host) {
  Script& s = *g_script;
  s.shown += mode == CTranparentWndLoader::kModeLogin ? "L" : "R";
  COvelleApp* app = GetOvelleApp();
  s.registerFlags.push_back(app->m_bRegisterPage);
  const int outcome = s.next < s.outcomes.size() ? s.outcomes[s.next++] : APPSTATE_QUIT;
  if (outcome != kKeep) app->m_nAppState = outcome;
  CDialog* page = new CDialog();
  page->Create(mode == CTranparentWndLoader::kModeLogin ? 131 : 153, host);
  host->PostMessage(WM_CLOSE);
  return page;
}

struct LoopCase {
  const char* what;
  bool autoLogin;
  std::vector<int> outcomes;
  const char* pages;
  BOOL started;
};

class StateLoopTest : public AppTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(StateLoopTest, ShowsThePagesTheStatesAskForAndOpensTheMainWindowOnlyAfterALogin) {
  const LoopCase& c = GetParam();
  if (c.autoLogin) AddAccount(L"宝宝", L"1000", 3);
  Script script;
  script.outcomes = c.outcomes;
  g_script = &script;
  CTranparentWndLoader::SetHostedDialogFactory(ScriptedPage);

  TestApp app;
  const BOOL started = app.InitInstance();
  EXPECT_EQ(started, c.started) << c.what;
  EXPECT_EQ(script.shown, c.pages) << c.what;
  for (size_t i = 0; i < script.shown.size(); ++i)
    EXPECT_EQ(script.registerFlags[i], script.shown[i] == 'R' ? 1 : 0) << c.what << ", page " << i;
  EXPECT_EQ(app.m_bRegisterPage, 0) << c.what;
  if (c.started) {
    ASSERT_NE(app.m_pMainWnd, nullptr) << c.what;
    EXPECT_TRUE(app.m_pMainWnd->IsWindowVisible()) << c.what;
    ASSERT_NE(app.m_pTrayWnd, nullptr) << c.what;
    EXPECT_TRUE(::IsWindow(app.m_pTrayWnd->GetSafeHwnd())) << c.what;
  } else {
    EXPECT_EQ(app.m_pMainWnd, nullptr) << c.what;
    EXPECT_EQ(app.m_pTrayWnd, nullptr) << c.what;
  }
  app.ExitInstance();
  EXPECT_EQ(StandInFrame::s_live, 0) << c.what;
  g_script = nullptr;
}

const LoopCase kLoopCases[] = {
    {"login page closed", false, {kKeep}, "L", FALSE},
    {"login page quits", false, {APPSTATE_QUIT}, "L", FALSE},
    {"login", false, {APPSTATE_MAIN}, "L", TRUE},
    {"automatic login shows no page", true, {}, "", TRUE},
    {"register, then registered", false, {APPSTATE_REGISTER, APPSTATE_MAIN}, "LR", TRUE},
    {"register, back, login", false, {APPSTATE_REGISTER, APPSTATE_LOGIN, APPSTATE_MAIN}, "LRL", TRUE},
    {"register, back, login page closed", false, {APPSTATE_REGISTER, APPSTATE_LOGIN, kKeep}, "LRL", FALSE},
    {"register, back, register again, registered", false,
     {APPSTATE_REGISTER, APPSTATE_LOGIN, APPSTATE_REGISTER, APPSTATE_MAIN}, "LRLR", TRUE},
    {"registration closed leaving state 2 shows it again", false,
     {APPSTATE_REGISTER, kKeep, kKeep, APPSTATE_MAIN}, "LRRR", TRUE},
    {"registration quits", false, {APPSTATE_REGISTER, APPSTATE_QUIT}, "LR", FALSE},
    {"the login page asks for login again", false, {APPSTATE_LOGIN}, "L", FALSE},
    {"a state above 3", false, {7}, "L", FALSE},
    {"a negative state", false, {-5}, "L", FALSE},
};

INSTANTIATE_TEST_SUITE_P(States, StateLoopTest, ::testing::ValuesIn(kLoopCases));

TEST_F(AppTest, StartUpPublishesSettingsAndPersonAndTheTrayIcon) {
  AddAccount(L"宝宝", L"1000", 3);
  TestApp app;
  ASSERT_TRUE(app.InitInstance());
  EXPECT_STREQ(app.m_pszAppName, L"MyOvelle");
  ASSERT_NE(app.m_pAppConfig, nullptr);
  EXPECT_EQ(CAppConfig::GetCurrent(), app.m_pAppConfig);
  EXPECT_EQ(CPerson::GetCurrent(), app.m_pPerson);
  ASSERT_NE(app.m_pUserStore, nullptr);
  EXPECT_EQ(AfxGetMainWnd(), app.m_pMainWnd);

  // The icon belongs to the tray window, with the tip and the callback.
  EXPECT_EQ(app.m_nid.hWnd, app.m_pTrayWnd->GetSafeHwnd());
  EXPECT_EQ(app.m_nid.uID, 10435u);
  EXPECT_EQ(app.m_nid.cbSize, 956u);
  EXPECT_EQ(app.m_nid.uCallbackMessage, static_cast<UINT>(WM_USER + 149));
  EXPECT_STREQ(app.m_nid.szTip, L"我的成长日记");
  EXPECT_NE(app.m_nid.hIcon, nullptr);
  NOTIFYICONDATAW probe = app.m_nid;
  EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &probe));  // it is there
  app.ExitInstance();
}

// The application that notes each wait-cursor step and the cursor it left.
class WaitNotingApp : public TestApp {
 public:
  std::vector<std::pair<int, HCURSOR>> waits;
  void DoWaitCursor(int nCode) override {
    TestApp::DoWaitCursor(nCode);
    waits.emplace_back(nCode, ::GetCursor());
  }
};

TEST_F(AppTest, AGrowthSaveAfterTheStartShowsTheProgramsWaitCursor) {
  AddAccount(L"宝宝", L"1000", 3);
  CTools::CreateFolder((CTools::GetUsersFolder() + L"宝宝").c_str());
  WaitNotingApp app;
  ASSERT_TRUE(app.InitInstance());
  ASSERT_NE(CPerson::GetCurrent(), nullptr);
  const HCURSOR before = ::GetCursor();
  app.waits.clear();
  EXPECT_EQ(SavePersonGrowth(L"宝宝", {GrowthRecord{50, 0, 33}}), 0);
  ASSERT_EQ(app.waits.size(), 2u);
  EXPECT_EQ(app.waits[0].first, 1);
  EXPECT_EQ(app.waits[0].second, ::LoadCursorW(nullptr, IDC_WAIT));
  EXPECT_EQ(app.waits[1].first, -1);
  EXPECT_EQ(app.waits[1].second, before);
  std::vector<GrowthRecord> rows;
  ASSERT_EQ(LoadPersonGrowth(L"宝宝", 0, 0, rows), 0);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Height, 50);
  app.ExitInstance();
}

TEST_F(AppTest, AMainWindowThatCannotBeMadeIsReportedAndEndsTheStart) {
  AddAccount(L"宝宝", L"1000", 3);
  TestApp app;
  app.makeFrame = [] { return new BrokenFrame; };
  // The message box: answered once it shows.
  bool boxShown = false;
  std::function<void()> answer = [&] {
    HWND box = ::FindWindowW(L"#32770", nullptr);
    if (box && ::IsWindowVisible(box)) {
      boxShown = true;
      ::PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0);
      return;
    }
    Later(20, answer);
  };
  Later(50, answer);
  EXPECT_FALSE(app.InitInstance());
  EXPECT_TRUE(boxShown);
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_EQ(app.m_pTrayWnd, nullptr);
  EXPECT_EQ(StandInFrame::s_live, 0);  // the failed frame is gone
  app.ExitInstance();
}

TEST_F(AppTest, ShutDownSavesTheSettingsThenFreesEverythingInOrder) {
  AddAccount(L"宝宝", L"1000", 3);
  TestApp app;
  ASSERT_TRUE(app.InitInstance());
  // A value changed while the program ran reaches the file at the end.
  app.m_pAppConfig->m_nWarningFreeSpace = 321;
  // The frame closed to the tray: still there, hidden.
  app.m_pMainWnd->ShowWindow(SW_HIDE);
  const HWND tray = app.m_pTrayWnd->GetSafeHwnd();
  const HWND main = app.m_pMainWnd->GetSafeHwnd();
  const NOTIFYICONDATAW icon = app.m_nid;

  app.ExitInstance();
  EXPECT_EQ(app.m_pUserStore, nullptr);
  EXPECT_EQ(app.m_pPerson, nullptr);
  EXPECT_EQ(CPerson::GetCurrent(), nullptr);
  EXPECT_EQ(app.m_pAppConfig, nullptr);
  EXPECT_EQ(CAppConfig::GetCurrent(), nullptr);
  EXPECT_EQ(app.m_pTrayWnd, nullptr);
  EXPECT_FALSE(::IsWindow(tray));
  NOTIFYICONDATAW probe = icon;
  EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &probe));  // the icon went with it
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_FALSE(::IsWindow(main));
  EXPECT_EQ(StandInFrame::s_live, 0);

  CAppConfig reread;
  reread.LoadIni();
  EXPECT_EQ(reread.m_nWarningFreeSpace, 321);
  // A second shut-down finds nothing left to free.
  app.ExitInstance();
}

// A start that cannot take "my ovelle" while Monitor installs an update
// (holding it for the package) tells the person so and ends; one that meets
// no update ends without a word.
TEST_F(AppTest, AStartWhileAnUpdateInstallsIsToldAndEnds) {
  for (const bool updating : {true, false}) {
    SCOPED_TRACE(updating ? "an update under way" : "no update");
    // Another thread stands for Monitor: the mutex is the process's own only
    // for the thread that holds it.
    std::atomic<bool> held{false}, over{false}, owned{false};
    std::thread monitor([&] {
      HANDLE lock = ::CreateMutexW(nullptr, FALSE, kInstanceMutexName);
      const DWORD got = ::WaitForSingleObject(lock, 5000);
      owned = got == WAIT_OBJECT_0 || got == WAIT_ABANDONED;
      HANDLE update = updating ? ::CreateMutexW(nullptr, FALSE, kUpdateMutexName) : nullptr;
      held = true;
      while (!over) ::Sleep(5);
      ::ReleaseMutex(lock);
      ::CloseHandle(lock);
      if (update) ::CloseHandle(update);
    });
    while (!held) ::Sleep(5);
    if (!owned) {
      over = true;
      monitor.join();
      FAIL() << "another program holds the lock";
    }
    // A program's end in an earlier test told Qt's loops to quit, and the
    // box runs one: a turn of the application's loop clears that.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    TestApp app;
    std::vector<std::wstring> told;
    // Every box the start shows is answered; the timer goes with this
    // round, so no answer comes after it (a start that shows no box ends
    // before the first turn).
    QTimer answerer;
    answerer.setInterval(20);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        told.push_back(box->text().toStdWString());
        box->accept();
      }
    });
    answerer.start();
    EXPECT_FALSE(app.InitInstance());
    over = true;
    monitor.join();
    EXPECT_EQ(told, updating ? std::vector<std::wstring>{L"ovelle 正在安装更新，请在更新完成后再启动 ovelle。"}
                             : std::vector<std::wstring>{});
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    app.ExitInstance();
  }
}

TEST_F(AppTest, ReleasingTheInstanceMutexLetsANewStartTakeIt) {
  TestApp first;  // holds "my ovelle"
  // Another thread stands for the second process: the mutex is the
  // process's own only for the thread that holds it.
  BOOL locked = TRUE;
  std::thread other([&] {
    CMutex mutex(TRUE, L"my ovelle");
    locked = mutex.Lock(200);
  });
  other.join();
  EXPECT_FALSE(locked);
  first.ReleaseInstanceMutex();
  std::thread after([&] {
    CMutex mutex(TRUE, L"my ovelle");
    locked = mutex.Lock(200);
    if (locked) mutex.Unlock();
  });
  after.join();
  EXPECT_TRUE(locked);
}

}  // namespace
