// Shared pieces of the page-model tests: an application object with a
// current person on a private data folder, a window standing in for the main
// window, an 800 × 600 DC to draw on, and generated pictures.
#pragma once

#include <gtest/gtest.h>

#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "diary/model/PageDoc.h"
#include "foundation/AppConfig.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/UserMessages.h"
#include "gdiplus/GdiPlus.h"
#include "mfc/Afx.h"
#include "mfc/DC.h"
#include "objects/PhotoObj.h"
#include "objects/TextObj.h"
#include "PagePictures.h"
#include "store/Person.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace pagetest {

namespace kit = platform::user::test;

using diarytest::Encoder;
using diarytest::PageDC;

// A w × h picture of one colour (PNG or JPEG by the name's extension); a
// JPEG gets a diagonal band so its pixels are not all alike.
inline std::wstring WriteFlat(const std::wstring& path, int w, int h, Gdiplus::ARGB argb) {
  Gdiplus::Bitmap bitmap(w, h, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(&bitmap);
    g.Clear(Gdiplus::Color(argb));
  }
  return diarytest::SaveByExtension(bitmap, path);
}

#define EXPECT_RGB_NEAR(got, r, g, b, slack)     \
  do {                                           \
    const COLORREF got_ = (got);                 \
    EXPECT_NEAR(GetRValue(got_), (r), slack);    \
    EXPECT_NEAR(GetGValue(got_), (g), slack);    \
    EXPECT_NEAR(GetBValue(got_), (b), slack);    \
  } while (0)

// A page-model test with the application object, a settings record and a
// current person whose data folder is private to the test.
class PageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::EnsureApplication();
    THREAD::CreateProcessLock();
    previousConfig_ = CAppConfig::GetCurrent();
    CAppConfig::SetCurrent(&config_);
    person_ = new CPerson(DataFolder());
    CPerson::SetCurrent(person_);
  }
  void TearDown() override {
    app_.m_pMainWnd = nullptr;
    if (main_.GetSafeHwnd()) main_.DestroyWindow();
    CPerson::SetCurrent(nullptr);
    delete person_;
    CAppConfig::SetCurrent(previousConfig_);
    kit::RunUntilIdle(200);
  }
  virtual std::wstring DataFolder() { return data_.wpath(); }

  // A window standing in for the main window; its procedure is the hook.
  void StandInMainWindow() {
    ASSERT_TRUE(main_.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    app_.m_pMainWnd = &main_;
  }
  // The UWM_ENABLE_TOOLBUTTON posts waiting for the main window, taken off
  // its queue: their lParams in order.
  std::vector<LPARAM> TakeToolButtonPosts() {
    std::vector<LPARAM> ids;
    MSG msg;
    while (::PeekMessageW(&msg, main_.GetSafeHwnd(), UWM_ENABLE_TOOLBUTTON, UWM_ENABLE_TOOLBUTTON, PM_REMOVE)) {
      EXPECT_EQ(msg.wParam, 0u);
      ids.push_back(msg.lParam);
    }
    return ids;
  }

  CWinApp app_;
  CAppConfig config_;
  CAppConfig* previousConfig_ = nullptr;
  testkit::TempDir data_;
  testkit::TempDir files_;
  CPerson* person_ = nullptr;
  CWnd main_;
};

// Closes the message box the code under test opens next (the newest visible
// top-level window other than the stand-in main window), counting it.
inline void DismissNextBox(int* shown, HWND mainWindow = nullptr, int triesLeft = 100) {
  QTimer::singleShot(30, [shown, mainWindow, triesLeft] {
    struct Search {
      HWND main;
      HWND found;
    } search{mainWindow, nullptr};
    ::EnumWindows(
        [](HWND hwnd, LPARAM lParam) -> BOOL {
          auto* s = reinterpret_cast<Search*>(lParam);
          if (hwnd != s->main && ::IsWindowVisible(hwnd)) s->found = hwnd;
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found) {
      ++*shown;
      ::PostMessageW(search.found, WM_KEYDOWN, VK_ESCAPE, 0);
    } else if (triesLeft > 0) {
      DismissNextBox(shown, mainWindow, triesLeft - 1);
    }
  });
}

}  // namespace pagetest
