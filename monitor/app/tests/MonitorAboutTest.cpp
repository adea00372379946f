// Monitor's About box: its name and the version it was built as.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "kernel/CodePage.h"
#include "monitor/MonitorApp.h"
#include "monitor/MonitorResources.h"
#include "user/TestKit.h"

namespace {

namespace kit = platform::user::test;

std::wstring TextOf(HWND hwnd) {
  // At most 127 characters fit before the terminator; the zeroed buffer makes a window without
  // text give an empty string.
  wchar_t text[128] = {};
  GetWindowTextW(hwnd, text, 128);
  return text;
}

TEST(MonitorAboutTest, TheBoxNamesMonitorAndItsVersion) {
  kit::EnsureApplication();
  RegisterMonitorResources();
  CAboutDlg about;
  ASSERT_TRUE(about.Create(kAboutDialog, nullptr));
  HWND version = GetDlgItem(about.GetSafeHwnd(), kAboutVersionItem);
  ASSERT_NE(version, nullptr);
  const std::string line = platform::ToUtf8(TextOf(version));
  EXPECT_TRUE(std::regex_match(line, std::regex("Monitor \\d+\\.\\d+\\.\\d+\\.\\d+"))) << line;
  // Ends the window while its dialog object, a local, still exists.
  about.DestroyWindow();
}

}  // namespace
