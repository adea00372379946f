// Shared pieces of the application object's tests: a clean data folder per
// test, accounts written straight into the account store, the application
// object with a main frame of the test's choosing, stand-in pages for the
// start-up host, and modal runs driven by timers.
#pragma once

#include <gtest/gtest.h>

#include <QTimer>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "foundation/AppConfig.h"
#include "foundation/ProgramResources.h"
#include "foundation/Tools.h"
#include "mfc/Afx.h"
#include "mfc/Dialog.h"
#include "mfc/FrameWnd.h"
#include "shell/OvelleApp.h"
#include "shell/TranparentWndLoader.h"
#include "store/BasicInfo.h"
#include "testkit/ProgramProcess.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace apptest {

namespace kit = platform::user::test;

// Runs step once the modal loop that the caller enters next is up.
inline void Later(int ms, std::function<void()> step) { QTimer::singleShot(ms, std::move(step)); }

// A main window that stands for the program's frame.
class StandInFrame : public CFrameWnd {
 public:
  static inline int s_live = 0;
  StandInFrame() { ++s_live; }
  ~StandInFrame() override { --s_live; }
};

// A frame whose window cannot be made.
class BrokenFrame : public StandInFrame {
 public:
  BOOL PreCreateWindow(CREATESTRUCT&) override { return FALSE; }
};

// The application object with the program's start-up and a frame of the
// test's making.
class TestApp : public COvelleApp {
 public:
  std::function<CFrameWnd*()> makeFrame = [] { return new StandInFrame; };
  CFrameWnd* NewMainFrame() override { return makeFrame(); }
  using COvelleApp::CreateMainWindow;
  using COvelleApp::RunStartPage;
};

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::EnsureApplication();
    ovelle::RegisterProgramResources();
    // Each test starts from an empty data folder: no settings, no accounts.
    CTools::DeleteFolder(CTools::GetDataFolder());
    CTools::CreateFolder((CAppConfig::GetUsersRoot() + L"/").c_str());
    // A test whose checks failed half-way must not leave a modal loop
    // waiting for ever: after a generous while every dialog of this process
    // is asked to close.
    watchdog_ = new QTimer();
    watchdog_->setSingleShot(true);
    QObject::connect(watchdog_, &QTimer::timeout, [] {
      ADD_FAILURE() << "a modal window was still up: closed by the watchdog";
      ::EnumWindows(
          [](HWND hwnd, LPARAM) -> BOOL {
            DWORD pid = 0;
            ::GetWindowThreadProcessId(hwnd, &pid);
            wchar_t cls[16] = {};
            ::GetClassNameW(hwnd, cls, 16);
            if (pid == ::GetCurrentProcessId() && std::wstring(cls) == L"#32770") ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
            return TRUE;
          },
          0);
    });
    watchdog_->start(20000);
  }
  void TearDown() override {
    delete watchdog_;
    watchdog_ = nullptr;
    CTranparentWndLoader::SetHostedDialogFactory(nullptr);
    kit::RunUntilIdle();
    // A main window that went posts the end of the message loop; the next
    // test's modal loops must not take it.
    MSG quit;
    while (::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  // An account row written straight into the installation's account file.
  static void AddAccount(const std::wstring& name, const std::wstring& time, int setting,
                         const std::wstring& password = L"pw") {
    CBasicInfo store(CAppConfig::GetUsersRoot() + L"/");
    UserRecord row;
    row.UserName = name;
    row.Password = password;
    row.Time = time;
    row.Path = CTools::GetUsersFolder() + name;
    row.LoginSetting = setting;
    ASSERT_EQ(store.SaveUser(row), 0);
  }
  static std::vector<UserRecord> Accounts() {
    CBasicInfo store(CAppConfig::GetUsersRoot() + L"/");
    std::vector<UserRecord> rows;
    store.LoadUsers(rows);
    return rows;
  }

  QTimer* watchdog_ = nullptr;
};

// ---- real processes of the program ------------------------------------------

// The arguments, once every program started from here draws offscreen.
inline std::vector<std::string> OffscreenArguments(const char* argument) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  return argument ? std::vector<std::string>{argument} : std::vector<std::string>{};
}

// Ovelle, offscreen, with at most one argument.
struct Program : testkit::ProgramProcess {
  explicit Program(const char* argument = nullptr) : ProgramProcess("Ovelle", OffscreenArguments(argument)) {}
};

// The first titled top-level window of that process, or null.
inline HWND WindowOf(pid_t pid) {
  struct Search {
    DWORD pid;
    HWND found;
  } search{static_cast<DWORD>(pid), nullptr};
  EnumWindows(
      [](HWND hwnd, LPARAM lParam) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lParam);
        DWORD owner = 0;
        GetWindowThreadProcessId(hwnd, &owner);
        if (owner != s->pid) return TRUE;
        // The program's own message window (the damaged-file notice) has no
        // title; the pages and the frame have the program's.
        wchar_t title[8] = {};
        if (GetWindowTextW(hwnd, title, 8) <= 0) return TRUE;
        s->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace apptest
