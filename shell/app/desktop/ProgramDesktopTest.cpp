// The real program on a managed desktop (Xvfb with openbox), driven with
// real X input as a person drives it: the login window and its start-up host,
// the program's message box over the main window, and a question over the
// settings dialog. Each checks from X itself that the window a person must
// answer stays above the windows it waits on, and takes the next key. And
// the close kept in the tray, where Monitor's close for an update still ends
// the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "foundation/AppConfig.h"
#include "foundation/CompanionPrograms.h"
#include "foundation/Tools.h"
#include "store/BasicInfo.h"
#include "ProgramOnDesktop.h"
#include "testkit/ProgramProcess.h"
#include "testkit/VirtualDesktop.h"
#include "user/WinUser.h"

namespace {

using testkit::VirtualDesktop;

VirtualDesktop* g_desktop = nullptr;

using namespace programdesktop;

// Places in the main window's client area.
constexpr Spot kGuideClose{892, 231};    // home page: the first-use guide's ×
constexpr Spot kDiaryTile{136, 328};     // home page: 宝宝日记
constexpr Spot kSearchBox{251, 674};     // diary list: the search box
constexpr Spot kSearchButton{463, 674};  // 搜索
constexpr Spot kAllDiaries{635, 675};    // 全部日记
constexpr Spot kListArea{154, 323};      // the diary list, left of the settings dialog

class ProgramDesktopTest : public ::testing::Test, public ProgramOnDesktop {
 protected:
  static void SetUpTestSuite() {
    g_desktop = new VirtualDesktop;
    ASSERT_TRUE(g_desktop->ok()) << g_desktop->error();
    g_desktop->UseForThisProcess();
  }
  static void TearDownTestSuite() {
    delete g_desktop;
    g_desktop = nullptr;
  }
  void SetUp() override {
    if (!g_desktop || !g_desktop->ok()) GTEST_SKIP() << "no desktop";
    // Each run starts from an empty data folder: no settings, no accounts.
    CTools::DeleteFolder(CTools::GetDataFolder());
    CTools::CreateFolder((CAppConfig::GetUsersRoot() + L"/").c_str());
  }

  VirtualDesktop& desk() override { return *g_desktop; }

  // The main window of the program just started, once the guide the home
  // page greets a new account with is closed (the window that is active
  // first may be another one, even the main window); 0 when either fails.
  uint32_t MainWindowPastTheGuide() {
    uint32_t main = 0;
    if (!Until([&] { return (main = MainWindow()) != 0 && desk().Viewable(main); })) {
      ADD_FAILURE() << "no main window";
      return 0;
    }
    const uint32_t guide = WaitForOwned(main);
    if (!guide) {
      ADD_FAILURE() << "no guide over the main window\n" << Describe();
      return 0;
    }
    ClickIn(main, kGuideClose);
    if (!Until([&] { return !Listed(guide); })) {
      ADD_FAILURE() << "the guide did not close\n" << Describe();
      return 0;
    }
    return main;
  }
  // What a person relies on: the window to answer is on top of those it
  // waits on, and it has the keyboard.
  void ExpectAnswerable(uint32_t modal, const std::vector<uint32_t>& below, const char* what) {
    EXPECT_TRUE(Until([&] { return desk().ActiveWindow() == modal; })) << what << "\n" << Describe();
    for (uint32_t w : below) EXPECT_TRUE(desk().Above(modal, w)) << what << "\n" << Describe();
  }
};

TEST_F(ProgramDesktopTest, TheLoginWindowStaysOverItsStartUpHostAndTakesTheKeys) {
  testkit::ProgramProcess program("Ovelle", {});
  ASSERT_NE(program.pid, 0);
  uint32_t host = 0, login = 0;
  ASSERT_TRUE(Until([&] {
    for (uint32_t w : Windows())
      if (desk().Viewable(w) && desk().TransientFor(w)) login = w;
    host = login ? desk().TransientFor(login) : 0;
    return login && Listed(host);
  })) << "no login window transient for a shown host";
  EXPECT_EQ(desk().Name(host), "MyOvelle");
  const auto place = desk().Geometry(login);
  // An empty spot of the window and the 记住密码 label.
  for (Spot s : {Spot{550, 70}, Spot{430, 262}, Spot{20, 440}}) {
    desk().Click(place.x + s.x, place.y + s.y);
    ExpectAnswerable(login, {host}, "after a click on the login window");
  }
  // Enter with no account chosen logs in nobody: the login dialog answers
  // with a box of its own, so the key reached it.
  desk().Key("Return");
  EXPECT_NE(WaitForOwned(login), 0u) << "the login dialog did not take the key";
}

TEST_F(ProgramDesktopTest, AMessageBoxAndASettingsQuestionStayAboveTheMainWindow) {
  ASSERT_TRUE(AddAutoLoginAccount(L"宝宝", CTools::GetUsersFolder() + L"宝宝"));
  testkit::ProgramProcess program("Ovelle", {});
  ASSERT_NE(program.pid, 0);
  const uint32_t main = MainWindowPastTheGuide();
  ASSERT_NE(main, 0u);
  // Diary list → search for what no title holds → the box says so. The list
  // is up once its white search box shows where the home page has its brown
  // bar.
  ClickIn(main, kDiaryTile);
  ASSERT_TRUE(Until([&] { return PixelIn(main, kSearchBox) == 0xFFFFFF; })) << "no search box on the diary list";
  ClickIn(main, kSearchBox);
  desk().Type("zzz");
  ClickIn(main, kSearchButton);
  const uint32_t box = WaitForOwned(main);
  ASSERT_NE(box, 0u) << "no box over the main window";
  ExpectAnswerable(box, {main}, "the box as it appears");
  // A click on the main window outside the box leaves the box on top.
  ClickIn(main, kAllDiaries);
  ExpectAnswerable(box, {main}, "the box after a click on the main window");
  desk().Key("Return");
  ASSERT_TRUE(Until([&] { return !Listed(box); })) << "the box did not take the key";

  // Settings → a change → 取消 asks whether to save.
  ClickIn(main, kSettings);
  const uint32_t settings = WaitForOwned(main);
  ASSERT_NE(settings, 0u) << "no settings dialog";
  ExpectAnswerable(settings, {main}, "the settings dialog");
  ClickIn(settings, kBirthPlace);
  desk().Type("abc");
  ClickIn(settings, kCancel);
  // Over the settings dialog, or over the matte that dims both.
  const uint32_t question = WaitForOwned(main, settings);
  ASSERT_NE(question, 0u) << "no question over the settings dialog\n" << Describe();
  ExpectAnswerable(question, {settings, main}, "the question as it appears");
  ClickIn(main, kListArea);
  ExpectAnswerable(question, {settings, main}, "the question after a click on the main window");
  EXPECT_TRUE(desk().Above(settings, main));
  // Escape answers the question (keep editing); the dialog stays over the
  // main window.
  desk().Key("Escape");
  EXPECT_TRUE(Until([&] { return !Listed(question); })) << "the question did not take the key";
  EXPECT_TRUE(Listed(settings));
  EXPECT_TRUE(desk().Above(settings, main));
}

}  // namespace

namespace {

// With 关闭时最小化到托盘 on a desktop that has a notification area, the
// window manager's close keeps the program in the tray; Monitor's close for
// an update, sent from another process, ends it within seconds.
TEST_F(ProgramDesktopTest, WithTheTraySettingMonitorsCloseForAnUpdateEndsTheProgram) {
  ASSERT_TRUE(AddAutoLoginAccount(L"宝宝", CTools::GetUsersFolder() + L"宝宝"));
  {
    CAppConfig config;
    config.LoadIni();
    config.m_bHoldTrayIcon = TRUE;
    config.Save();
  }
  desk().ProvideNotificationArea();
  testkit::ProgramProcess program("Ovelle", {});
  ASSERT_NE(program.pid, 0);
  const uint32_t main = MainWindowPastTheGuide();
  ASSERT_NE(main, 0u);

  desk().CloseByWindowManager(main);
  EXPECT_TRUE(Until([&] { return !desk().Viewable(main); }, 10000)) << "kept in the tray\n" << Describe();
  EXPECT_FALSE(program.Ended());

  // Monitor waits for the end of the program it closes for an update.
  HANDLE update = CreateMutexW(nullptr, FALSE, kUpdateMutexName);
  const HWND frame = WindowOfProcess(program.pid, L"OvelleWndClass");
  ASSERT_NE(frame, nullptr);
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(frame, WM_CLOSE, 0, kUpdateCloseMark, SMTO_ABORTIFHUNG, 10000, &answer);
  EXPECT_TRUE(Until([&] { return program.Ended(); }, 10000)) << "the program ended";
  CloseHandle(update);
}

}  // namespace
