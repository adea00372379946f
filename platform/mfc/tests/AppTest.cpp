// The application object: AfxWinMain's start-up, the message loop that ends
// with the main frame, and the command line and title it hands the program.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <signal.h>

#include <string>
#include <vector>

#include "mfc/Afx.h"
#include "user/MessageLoop.h"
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

// ---- requests from outside to end the program ------------------------------------

// A main frame whose first closes ask a question (a modal loop) that ends
// once the program has had `answerAt` end requests: then it is answered
// "cancel" and that close is refused.
class CAskingFrame : public CFrameWnd {
 public:
  std::vector<std::string>* log = nullptr;
  int questions = 0;
  int answerAt = 0;

 protected:
  afx_msg void OnClose() {
    log->push_back("close");
    if (questions > 0) {
      --questions;
      CWnd question;
      question.CreateEx(0, AfxRegisterWndClass(0), L"question", WS_POPUP | WS_VISIBLE, CRect(0, 0, 80, 40), this, 0);
      const HWND hwnd = question.GetSafeHwnd();
      QTimer poll;
      QObject::connect(&poll, &QTimer::timeout, [&] {
        if (platform::user::EndRequests() < answerAt) return;
        poll.stop();
        // Posted: it comes after whatever the requests posted meanwhile.
        ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
      });
      poll.start(10);
      platform::user::RunModalLoop(hwnd);
      question.Detach();
      log->push_back("refused");
      return;
    }
    log->push_back("closed");
    CFrameWnd::OnClose();
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CAskingFrame, CFrameWnd)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

// The program: its frame up, `toRaise` are raised one after another from its
// loop, each once the one before was taken.
class CSignalledApp : public CWinApp {
 public:
  std::vector<std::string> log;
  std::vector<int> toRaise;
  int questions = 0;
  QObject timers;  // the steps go with the program

  BOOL InitInstance() override {
    auto* frame = new CAskingFrame;
    frame->log = &log;
    frame->questions = questions;
    frame->answerAt = static_cast<int>(toRaise.size());
    if (!frame->LoadFrame(IDR_MAINFRAME)) return FALSE;
    m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOW);
    QTimer::singleShot(0, &timers, [this] { RaiseNext(0); });
    return TRUE;
  }
  void RaiseNext(size_t i) {
    if (i >= toRaise.size()) return;
    if (platform::user::EndRequests() < static_cast<int>(i)) {
      QTimer::singleShot(5, &timers, [this, i] { RaiseNext(i); });
      return;
    }
    raise(toRaise[i]);
    QTimer::singleShot(5, &timers, [this, i] { RaiseNext(i + 1); });
  }
};

struct DefaultSignals {
  DefaultSignals() {
    for (int s : {SIGTERM, SIGHUP, SIGINT}) signal(s, SIG_DFL);
  }
  ~DefaultSignals() {
    platform::user::WatchEndRequests(nullptr);
    for (int s : {SIGTERM, SIGHUP, SIGINT}) signal(s, SIG_DFL);
  }
};

TEST(AppTest, ATerminationSignalClosesTheMainFrameAndTheProgramEndsWithZero) {
  platform::user::test::EnsureApplication();
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(sig);
    DefaultSignals defaults;
    CSignalledApp app;
    app.toRaise = {sig};
    char a0[] = "Ovelle";
    char* argv[] = {a0, nullptr};
    EXPECT_EQ(0, AfxWinMain(1, argv));
    EXPECT_EQ((std::vector<std::string>{"close", "closed"}), app.log);
    EXPECT_EQ(1, ::GetSystemMetrics(SM_SHUTTINGDOWN));
  }
  EXPECT_EQ(0, ::GetSystemMetrics(SM_SHUTTINGDOWN));  // forgotten once nobody watches
}

TEST(AppTest, SignalsWhileTheCloseAsksAreHeldAsOneCloseThatComesAfterIt) {
  platform::user::test::EnsureApplication();
  DefaultSignals defaults;
  CSignalledApp app;
  app.questions = 1;
  app.toRaise = {SIGTERM, SIGTERM, SIGHUP};
  char a0[] = "Ovelle";
  char* argv[] = {a0, nullptr};
  EXPECT_EQ(0, AfxWinMain(1, argv));
  // The question was cancelled; the requests that came meanwhile close the
  // frame once, after it.
  EXPECT_EQ((std::vector<std::string>{"close", "refused", "close", "closed"}), app.log);
  EXPECT_EQ(3, platform::user::EndRequests());
}

// ---- the session's end under modal windows -------------------------------------

constexpr UINT IDD_SETTINGS = 9201;
constexpr UINT UWM_OPEN_SETTINGS = WM_USER + 70;

// A dialog with its own input: its cancel drops it, and its loop is logged.
class CSettingsLike : public CDialog {
 public:
  explicit CSettingsLike(std::vector<std::string>* log) : CDialog(IDD_SETTINGS), log_(log) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // The person asks something of the desktop's box over the dialog; the
    // session ends while it is up.
    PostMessage(WM_USER + 1);
    return TRUE;
  }
  void OnCancel() override {
    log_->push_back("dialog cancelled");
    CDialog::OnCancel();
  }
  afx_msg LRESULT OnAsk(WPARAM, LPARAM) {
    QTimer::singleShot(50, [] { raise(SIGTERM); });
    // Its Yes keeps what was typed.
    const int answer = ::MessageBoxW(m_hWnd, L"apply?", L"", MB_YESNO | MB_KEEPS(IDYES));
    log_->push_back(answer == IDYES ? "box: yes" : "box: other");
    return 0;
  }
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<std::string>* log_;
};
BEGIN_MESSAGE_MAP(CSettingsLike, CDialog)
  ON_MESSAGE(WM_USER + 1, &CSettingsLike::OnAsk)
END_MESSAGE_MAP()

class CSessionFrame : public CFrameWnd {
 public:
  std::vector<std::string>* log = nullptr;

 protected:
  afx_msg LRESULT OnOpenSettings(WPARAM, LPARAM) {
    CSettingsLike dialog(log);
    log->push_back(dialog.DoModal() == IDCANCEL ? "dialog: cancel" : "dialog: other");
    // Opened while the session ends: answered unseen, at once, with the
    // answer that starts nothing.
    const int answer = ::MessageBoxW(m_hWnd, L"sure?", L"", MB_OKCANCEL);
    log->push_back(answer == IDCANCEL ? "late box: cancel" : "late box: other");
    return 0;
  }
  afx_msg void OnClose() {
    log->push_back("close");
    CFrameWnd::OnClose();
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSessionFrame, CFrameWnd)
  ON_MESSAGE(UWM_OPEN_SETTINGS, &CSessionFrame::OnOpenSettings)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

class CSessionApp : public CWinApp {
 public:
  std::vector<std::string> log;
  BOOL InitInstance() override {
    static const DialogTemplate settings{WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 0, 160, 80,
                                         L"settings", nullptr, 0, nullptr, 0};
    platform::RegisterDialogTemplate(IDD_SETTINGS, settings);
    auto* frame = new CSessionFrame;
    frame->log = &log;
    if (!frame->LoadFrame(IDR_MAINFRAME)) return FALSE;
    m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOW);
    frame->PostMessage(UWM_OPEN_SETTINGS);
    return TRUE;
  }
};

// A termination signal while a dialog is open with the desktop's box over
// it: the box takes its keeping answer, the dialog ends as its cancel ends
// it, a box asked after that answers unseen, and the held close of the main
// window goes on; the program ends with 0.
TEST(AppTest, TheSessionsEndEndsTheModalWindowsAndTheCloseGoesOn) {
  platform::user::test::EnsureApplication();
  DefaultSignals defaults;
  CSessionApp app;
  char a0[] = "Ovelle";
  char* argv[] = {a0, nullptr};
  EXPECT_EQ(0, AfxWinMain(1, argv));
  // (The box's own loop returns after the dialog heard its end.)
  EXPECT_EQ((std::vector<std::string>{"dialog cancelled", "box: yes", "dialog: cancel", "late box: cancel", "close"}),
            app.log);
}

TEST(AppTest, ASignalTheProgramWasStartedWithIgnoredStaysIgnored) {
  platform::user::test::EnsureApplication();
  DefaultSignals defaults;
  signal(SIGHUP, SIG_IGN);
  platform::user::WatchEndRequests([] {});
  struct sigaction hup {}, term {};
  sigaction(SIGHUP, nullptr, &hup);
  sigaction(SIGTERM, nullptr, &term);
  EXPECT_EQ(SIG_IGN, hup.sa_handler);
  EXPECT_NE(SIG_DFL, term.sa_handler);
  EXPECT_NE(SIG_IGN, term.sa_handler);
  raise(SIGHUP);
  raise(SIGTERM);
  EXPECT_TRUE(platform::user::test::RunUntil([] { return platform::user::EndRequests() == 1; }));
}

TEST(AppTest, TheSessionManagersQuitIsARequestToo) {
  platform::user::test::EnsureApplication();
  DefaultSignals defaults;
  int calls = 0;
  static int* s_calls = &calls;
  platform::user::WatchEndRequests([] { ++*s_calls; });
  QEvent quit(QEvent::Quit);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
  EXPECT_EQ(1, calls);
  EXPECT_EQ(1, platform::user::EndRequests());
}

}  // namespace
