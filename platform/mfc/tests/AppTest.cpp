// The application object: AfxWinMain's start-up, the message loop that ends
// with the main frame, and the command line and title it hands the program.
#include <gtest/gtest.h>

#include "mfc/Afx.h"
#include "user/TestKit.h"

namespace {

constexpr UINT IDR_MAINFRAME = 128;
const ResourceString kStrings[] = {{IDR_MAINFRAME, L"宝宝日记\n文档"}, {57344, L"MyOvelle"}};

class CTestApp : public CWinApp {
 public:
  bool failInit = false;
  bool exited = false;
  int abouts = 0;
  CString title;

  BOOL InitInstance() override {
    if (failInit) return FALSE;
    auto* frame = new CFrameWnd;
    if (!frame->LoadFrame(IDR_MAINFRAME)) return FALSE;
    m_pMainWnd = frame;
    frame->GetWindowText(title);
    frame->ShowWindow(SW_SHOW);
    // A menu command the frame does not handle reaches the application;
    // then the user leaves through the application's exit command.
    frame->PostMessage(WM_COMMAND, ID_APP_ABOUT);
    frame->PostMessage(WM_COMMAND, ID_APP_EXIT);
    return TRUE;
  }
  afx_msg void OnAppAbout() { ++abouts; }
  int ExitInstance() override {
    exited = true;
    return CWinApp::ExitInstance() + 3;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
  ON_COMMAND(ID_APP_ABOUT, &CTestApp::OnAppAbout)
END_MESSAGE_MAP()

TEST(AppTest, WinMainRunsTheProgramUntilTheMainFrameCloses) {
  platform::user::test::EnsureApplication();
  platform::RegisterProgramStrings(kStrings, 2);
  CTestApp app;
  ASSERT_EQ(AfxGetApp(), &app);
  char a0[] = "/opt/ovelle/Ovelle";
  char* argv[] = {a0, nullptr};

  EXPECT_EQ(AfxWinMain(1, argv), 3);  // ExitInstance's code
  EXPECT_TRUE(app.exited);
  EXPECT_EQ(app.abouts, 1);
  EXPECT_EQ(app.title, CString(L"宝宝日记"));
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_STREQ(app.m_pszAppName, L"MyOvelle");
  EXPECT_STREQ(app.m_pszExeName, L"Ovelle");
  // The arguments after the program, each as the process got it.
  int all = 0, rest = 0;
  LPWSTR* process = ::CommandLineToArgvW(::GetCommandLineW(), &all);
  std::wstring line = std::wstring(L"x ") + app.m_lpCmdLine;
  LPWSTR* given = ::CommandLineToArgvW(line.c_str(), &rest);
  ASSERT_EQ(rest, all);
  for (int i = 1; i < all; ++i) EXPECT_STREQ(given[i], process[i]);
  ::LocalFree(process);
  ::LocalFree(given);
}

TEST(AppTest, FailedStartUpSkipsTheLoop) {
  platform::user::test::EnsureApplication();
  CTestApp app;
  app.failInit = true;
  char a0[] = "Ovelle";
  char* argv[] = {a0, nullptr};
  EXPECT_EQ(AfxWinMain(1, argv), 3);
  EXPECT_TRUE(app.exited);
}

}  // namespace
