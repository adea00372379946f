// One program per desktop: which window counts as the running program, what
// a second start does to it, and the same between real processes of the
// program (a second start ends quietly; a user switch's release lets the new
// process in; the lock of a killed process is free).
#include <unistd.h>

#include <string>
#include <vector>

#include "AppFixture.h"
#include "foundation/UserMessages.h"

using namespace apptest;

namespace {

// ---- windows of this process -------------------------------------------------

struct Seen {
  int anotherInstance = 0;
  int restore = 0;
};
Seen g_seen;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == UWM_ANOTHER_INSTANCE) ++g_seen.anotherInstance;
  if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_RESTORE) ++g_seen.restore;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void RegisterClassOnce(const wchar_t* name) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = name;
  wc.hInstance = GetModuleHandleW(nullptr);
  RegisterClassW(&wc);
}

class InstanceTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    RegisterClassOnce(L"OvelleWndClass");
    RegisterClassOnce(L"OtherClass");
    RegisterClassOnce(L"OvelleWndClass2");
    g_seen = Seen{};
    // The application title the search compares with.
    app_.m_pszAppName = L"MyOvelle";
  }
  void TearDown() override {
    for (HWND hwnd : made_)
      if (IsWindow(hwnd)) DestroyWindow(hwnd);
    AppTest::TearDown();
  }
  HWND Make(const wchar_t* cls, const wchar_t* title, bool visible = true) {
    HWND hwnd = CreateWindowExW(0, cls, title, WS_POPUP | (visible ? WS_VISIBLE : 0), 10, 10, 200, 120, nullptr,
                                nullptr, nullptr, nullptr);
    made_.push_back(hwnd);
    return hwnd;
  }

  TestApp app_;
  std::vector<HWND> made_;
};

struct Candidate {
  const wchar_t* cls;
  const wchar_t* title;
  bool matches;
};

TEST_F(InstanceTest, TheRunningProgramIsItsFrameOrADialogWhoseTitleBeginsWithTheAppTitle) {
  const Candidate candidates[] = {
      {L"OvelleWndClass", L"MyOvelle", true},
      {L"#32770", L"MyOvelle", true},                // the login host
      {L"#32770", L"MyOvelle - 宝宝的日记", true},   // more text after the title
      {L"OvelleWndClass", L"MyOvelle2", true},
      {L"#32770", L"MyOve", false},                  // only a beginning of the title
      {L"OvelleWndClass", L"myovelle", false},       // case counts
      {L"OvelleWndClass", L" MyOvelle", false},
      {L"OvelleWndClass", L"", false},
      {L"OtherClass", L"MyOvelle", false},
      {L"OvelleWndClass2", L"MyOvelle", false},     // the class is compared whole
  };
  for (const Candidate& c : candidates) {
    HWND hwnd = Make(c.cls, c.title);
    ASSERT_TRUE(hwnd) << CTools::WideToAnsi(c.cls);
    HWND found = nullptr;
    const BOOL goOn = FindRunningInstanceProc(hwnd, reinterpret_cast<LPARAM>(&found));
    EXPECT_EQ(goOn, c.matches ? FALSE : TRUE) << CTools::WideToAnsi(std::wstring(c.cls) + L" / " + c.title);
    EXPECT_EQ(found, c.matches ? hwnd : nullptr) << CTools::WideToAnsi(std::wstring(c.cls) + L" / " + c.title);
  }
  // Nowhere to keep a match: the search stops at once.
  EXPECT_FALSE(FindRunningInstanceProc(made_.front(), 0));
  // No application title: nothing counts.
  app_.m_pszAppName = L"";
  HWND found = nullptr;
  EXPECT_TRUE(FindRunningInstanceProc(made_.front(), reinterpret_cast<LPARAM>(&found)));
  EXPECT_EQ(found, nullptr);
}

TEST_F(InstanceTest, ASecondStartRestoresShowsOrRaisesTheFirstAndTellsIt) {
  EXPECT_EQ(WakeRunningInstance(), nullptr);  // nothing running

  HWND minimised = Make(L"OvelleWndClass", L"MyOvelle");
  ShowWindow(minimised, SW_MINIMIZE);
  ASSERT_TRUE(kit::RunUntil([&] { return IsIconic(minimised) != FALSE; }));
  EXPECT_EQ(WakeRunningInstance(), minimised);
  ASSERT_TRUE(kit::RunUntil([&] { return g_seen.anotherInstance == 1; }));
  EXPECT_EQ(g_seen.restore, 1);
  EXPECT_FALSE(IsIconic(minimised));
  DestroyWindow(minimised);

  g_seen = Seen{};
  HWND hidden = Make(L"OvelleWndClass", L"MyOvelle", false);
  EXPECT_EQ(WakeRunningInstance(), hidden);
  ASSERT_TRUE(kit::RunUntil([&] { return g_seen.anotherInstance == 1; }));
  EXPECT_TRUE(IsWindowVisible(hidden));
  EXPECT_EQ(g_seen.restore, 0);  // it was not minimised
}

// ---- real processes of the program ------------------------------------------

TEST_F(InstanceTest, ASecondProgramEndsWithinThreeSecondsWithoutAWindowAndWakesTheFirst) {
  // This process is the running program: it holds "my ovelle" (the
  // application object took it) and shows its minimised main window.
  HWND main = Make(L"OvelleWndClass", L"MyOvelle");
  ShowWindow(main, SW_MINIMIZE);
  ASSERT_TRUE(kit::RunUntil([&] { return IsIconic(main) != FALSE; }));

  Program second;
  ASSERT_GT(second.pid, 0);
  const pid_t pid = second.pid;
  bool sawWindow = false;
  // Generous for a loaded machine; the program itself waits 1000 ms.
  const bool ended = kit::RunUntil(
      [&] {
        if (WindowOf(pid)) sawWindow = true;
        return second.Ended();
      },
      3000);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(sawWindow);
  ASSERT_TRUE(kit::RunUntil([&] { return g_seen.anotherInstance == 1; }, 2000));
  EXPECT_EQ(g_seen.restore, 1);
  EXPECT_FALSE(IsIconic(main));
}

TEST_F(InstanceTest, AfterTheReleaseANewProgramRunsAndItsLoginHostIsFoundMinimisedAndRestored) {
  // The old program gives up the mutex, as before a user switch starts the
  // new one: that one now runs its login page.
  app_.ReleaseInstanceMutex();
  Program next("SwitchUser");
  ASSERT_GT(next.pid, 0);
  HWND host = nullptr;
  ASSERT_TRUE(kit::RunUntil(
      [&] {
        host = nullptr;
        EnumWindows(FindRunningInstanceProc, reinterpret_cast<LPARAM>(&host));
        return host != nullptr;
      },
      10000));
  DWORD owner = 0;
  GetWindowThreadProcessId(host, &owner);
  EXPECT_EQ(owner, static_cast<DWORD>(next.pid));
  wchar_t cls[64] = {}, title[64] = {};
  GetClassNameW(host, cls, 64);
  GetWindowTextW(host, title, 64);
  EXPECT_STREQ(cls, L"#32770");
  EXPECT_STREQ(title, L"MyOvelle");

  // Another process's minimised window comes back on the restore.
  ShowWindow(host, SW_MINIMIZE);
  ASSERT_TRUE(kit::RunUntil([&] { return IsIconic(host) != FALSE; }, 5000));
  EXPECT_EQ(WakeRunningInstance(), host);
  EXPECT_TRUE(kit::RunUntil([&] { return IsIconic(host) == FALSE; }, 5000));

  // Closing the login page ends that program: nobody logged in.
  PostMessageW(host, WM_CLOSE, 0, 0);
  EXPECT_TRUE(kit::RunUntil([&] { return next.Ended(); }, 10000));
}

TEST_F(InstanceTest, TheLockOfAKilledProgramCountsAsObtained) {
  app_.ReleaseInstanceMutex();
  Program killed;
  ASSERT_GT(killed.pid, 0);
  ASSERT_TRUE(kit::RunUntil([&] { return WindowOf(killed.pid) != nullptr; }, 10000));
  // It holds the mutex while its login page is up.
  EXPECT_FALSE(app_.m_mutex.Lock(100));
  killed.Kill();
  EXPECT_TRUE(app_.m_mutex.Lock(1000));
}

}  // namespace
