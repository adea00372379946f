// Shared fixture of the framework tests: the Qt application, a thread object
// for the test thread, and helpers to create framework windows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mfc/Afx.h"
#include "user/TestKit.h"

namespace mfctest {

class MfcTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::user::test::EnsureApplication(); }
  void TearDown() override {
    platform::user::test::RunUntilIdle();
    thread_.m_pMainWnd = nullptr;
  }

  // A visible top-level window of the framework's plain class.
  static BOOL CreateTop(CWnd& wnd, int width = 200, int height = 100) {
    return wnd.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"top", WS_POPUP | WS_VISIBLE, 10, 10,
                        width, height, nullptr, nullptr);
  }
  static BOOL CreateChild(CWnd& wnd, CWnd& parent, UINT id, RECT rect = {0, 0, 50, 20}) {
    return wnd.Create(nullptr, L"child", WS_CHILD | WS_VISIBLE, rect, &parent, id);
  }

  CWinThread thread_;  // the test thread's thread object, for the main window
};

}  // namespace mfctest
