// Plovan's frame and view against a local service: the authorisation page
// opens in the browser and the overlay gives way; the browser's return with
// the verifier brings the access token, the user's name, the shrunk frame and
// the posting dialog; the post's result ends the program either way; without
// a request token the overlay says so; a view closed while its worker waits
// is never reached; the browser is taken back only with the view's own
// request token.
#include <QObject>
#include <QString>
#include <QTimer>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "PlovanFixture.h"
#include "gdiplus/GdiPlus.h"
#include "kernel/CodePage.h"
#include "kernel/Process.h"
#include "plovan/MainFrame.h"
#include "plovan/PlovanApp.h"
#include "plovan/PlovanResources.h"
#include "plovan/PlovanView.h"
#include "posters/ChartDlg.h"
#include "posters/IssueOkDlg.h"
#include "testkit/FakeOpener.h"
#include "user/TestKit.h"

namespace test = platform::user::test;

namespace {

using namespace plovantest;

struct Message {
  CString text;
  CString caption;
};

class PlovanViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureApplication();
    RegisterPlovanResources();
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplus_, &input, nullptr);
    platform::SetDocumentOpener(opener_.Script());
    picture_ = dir_.Write("share.jpg", "JPEG bytes of the page");
    app_.m_strPicturePath = CString(platform::FromUtf8(picture_).c_str());
    app_.m_strText = L"请输入发布内容";
    app_.AddDocTemplate(new CSingleDocTemplate(kPlovanDocument, RUNTIME_CLASS(CPlovanDoc), RUNTIME_CLASS(CMainFrame),
                                               RUNTIME_CLASS(CPlovanView)));
    CPlovanView::s_showMessage = [this](HWND, const CString& text, const CString& caption) {
      messages_.push_back({text, caption});
    };
    CPlovanView::s_runChartDialog = [this](CChartDlg& dialog) -> INT_PTR {
      ++charts_;
      return runChart_ ? runChart_(dialog) : IDCANCEL;
    };
    CPlovanView::s_runIssueOkDialog = [this](CIssueOkDlg&) -> INT_PTR {
      ++issueOks_;
      return IDOK;
    };
  }

  void TearDown() override {
    if (::IsWindow(frameHwnd_)) ::SendMessageW(frameHwnd_, WM_CLOSE, 0, 0);
    service_.Stop();  // a request still waiting ends
    EXPECT_TRUE(test::RunUntil([] { return CPlovanView::RunningWorkers() == 0; }, 20000));
    test::RunUntilIdle();
    CPlovanView::s_showMessage = nullptr;
    CPlovanView::s_runChartDialog = nullptr;
    CPlovanView::s_runIssueOkDialog = nullptr;
    platform::SetDocumentOpener("xdg-open");
    Gdiplus::GdiplusShutdown(gdiplus_);
  }

  // Plovan's new document: the frame with its view, the overlay up and the
  // request-token worker asking.
  void Start() {
    CCommandLineInfo info;
    ASSERT_TRUE(app_.ProcessShellCommand(info));
    frame_ = dynamic_cast<CFrameWnd*>(app_.m_pMainWnd);
    ASSERT_NE(frame_, nullptr);
    frameHwnd_ = frame_->GetSafeHwnd();
    view_ = dynamic_cast<CPlovanView*>(frame_->GetActiveView());
    ASSERT_NE(view_, nullptr);
  }
  bool FrameGone() const { return !::IsWindow(frameHwnd_); }
  int LoopbackPort() {
    int port = 0;
    std::swscanf(view_->GetLoopbackUrl().GetString(), L"http://127.0.0.1:%d/", &port);
    return port;
  }
  // The browser comes back to the view's listener with `target`.
  std::string BrowserReturns(const std::string& target) {
    const int port = LoopbackPort();
    return LoopbackExchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n");
  }

  TencentService service_;
  NotingOpener opener_;
  testkit::TempDir dir_;
  std::string picture_;
  CPlovanApp app_;
  ULONG_PTR gdiplus_ = 0;
  CFrameWnd* frame_ = nullptr;
  HWND frameHwnd_ = nullptr;
  CPlovanView* view_ = nullptr;
  std::vector<Message> messages_;
  int charts_ = 0;
  int issueOks_ = 0;
  std::function<INT_PTR(CChartDlg&)> runChart_;
};

TEST_F(PlovanViewTest, AuthorisesInTheBrowserAndPostsThePicture) {
  ASSERT_NO_FATAL_FAILURE(Start());
  wchar_t className[64] = {};
  ::GetClassNameW(frameHwnd_, className, 64);
  EXPECT_STREQ(className, L"OvelleWndClass");
  CString title;
  frame_->GetWindowText(title);
  EXPECT_EQ(title, CString(L"腾讯微博"));
  CRect rect;
  frame_->GetWindowRect(&rect);
  EXPECT_EQ(rect.Size(), CSize(842, 650));
  view_->GetWindowRect(&rect);
  frame_->ScreenToClient(&rect);
  EXPECT_EQ(rect, CRect(6, 34, 836, 642));
  ASSERT_NE(view_->m_pWaitingWnd, nullptr);
  EXPECT_EQ(view_->m_pWaitingWnd->GetText(), CString(kPlovanWaiting));

  // The authorisation page opens in the browser; its address (it holds
  // oauth_token) takes the overlay away.
  const std::string page = service_.Open() + "/cgi-bin/authorize?oauth_token=RT";
  ASSERT_TRUE(test::RunUntil([&] { return opener_.Opened() == page + "\n"; }, 20000)) << opener_.Opened();
  ASSERT_TRUE(test::RunUntil([&] { return view_->m_pWaitingWnd == nullptr; }));
  if (std::getenv("OVELLE_TEST_CAPTURES")) {
    test::RunUntilIdle();
    test::SavePng(frameHwnd_, QString::fromStdString(testkit::CaptureFolder() + "/plovan-frame.png"));
  }
  const auto asked = service_.Requests("/cgi-bin/request_token");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(oauth::Find(oauth::FormDecode(asked[0].query), "oauth_callback"),
            platform::ToUtf8(view_->GetLoopbackUrl().GetString()));

  // The browser comes back with the verifier and a further parameter.
  CString user, picture, text;
  CRect shrunk(1, 1, 1, 1);
  runChart_ = [&](CChartDlg& dialog) -> INT_PTR {
    user = dialog.m_strUserName;
    picture = dialog.m_strPicturePath;
    text = dialog.m_strText;
    frame_->GetWindowRect(&shrunk);
    dialog.m_strText = L"新的一天";
    return dialog.Build().publish(dialog.m_strText) ? IDOK : IDCANCEL;
  };
  const std::string answer = BrowserReturns("/?oauth_token=RT&oauth_verifier=VER&x=1");
  EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK", 0), 0u);
  ASSERT_TRUE(test::RunUntil([&] { return issueOks_ == 1; }, 20000));
  ASSERT_TRUE(test::RunUntil([&] { return FrameGone(); }));

  EXPECT_EQ(charts_, 1);
  EXPECT_EQ(user, CString(L"小明"));
  EXPECT_EQ(picture, app_.m_strPicturePath);
  EXPECT_EQ(text, CString(L"请输入发布内容"));
  EXPECT_EQ(shrunk, CRect(0, 0, 0, 0));
  // The post was signed with the access secret that ran to the reply's end.
  const auto posts = service_.Requests("/api/t/add_pic");
  ASSERT_EQ(posts.size(), 1u);
  auto fields = MultipartFields(posts[0]);
  EXPECT_EQ(fields["content"], "新的一天");
  EXPECT_EQ(fields["pic"], "JPEG bytes of the page");
  EXPECT_EQ(fields["clientip"], "127.0.0.1");
  EXPECT_EQ(fields["format"], "json");
  EXPECT_TRUE(service_.Faults().empty()) << service_.Faults().front();
  EXPECT_TRUE(messages_.empty());
}

// The dialog window with the publish button, among this process's windows.
HWND FindPostingDialog() {
  HWND found = nullptr;
  ::EnumWindows(
      [](HWND hwnd, LPARAM lParam) -> BOOL {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(hwnd, &owner);
        if (owner != ::GetCurrentProcessId() || !::GetDlgItem(hwnd, 7508)) return TRUE;
        *reinterpret_cast<HWND*>(lParam) = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

TEST_F(PlovanViewTest, ThePostingDialogHandsItsTextToTheView) {
  CPlovanView::s_runChartDialog = nullptr;  // the real dialog
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(test::RunUntil([&] { return view_->m_pWaitingWnd == nullptr; }, 20000));
  // Once the dialog is up, the user writes a text and publishes.
  bool published = false;
  RECT placed{};
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    HWND dialog = FindPostingDialog();
    if (!dialog || published || !::IsWindowVisible(dialog)) return;
    published = true;
    ::GetWindowRect(dialog, &placed);
    ::SetDlgItemTextW(dialog, 7500, L"我的一页");
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(7508, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, 7508)));
  });
  user.start(20);
  BrowserReturns("/?oauth_token=RT&oauth_verifier=VER");
  ASSERT_TRUE(test::RunUntil([&] { return issueOks_ == 1; }, 20000));
  user.stop();
  ASSERT_TRUE(test::RunUntil([&] { return FrameGone(); }));
  const auto posts = service_.Requests("/api/t/add_pic");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(MultipartFields(posts[0])["content"], "我的一页");
  EXPECT_TRUE(messages_.empty());
  // The frame is shrunk to nothing by then: the dialog stands in the middle
  // of the work area, not at the screen's corner.
  RECT area{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  EXPECT_LE(std::abs((placed.left + placed.right) / 2 - (area.left + area.right) / 2), 1);
  EXPECT_LE(std::abs((placed.top + placed.bottom) / 2 - (area.top + area.bottom) / 2), 1);
}

TEST_F(PlovanViewTest, APostingDialogEndedWithoutAPostEndsTheProgram) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(test::RunUntil([&] { return view_->m_pWaitingWnd == nullptr; }, 20000));
  BrowserReturns("/?oauth_token=RT&oauth_verifier=VER");
  ASSERT_TRUE(test::RunUntil([&] { return FrameGone(); }, 20000));
  EXPECT_EQ(charts_, 1);  // ended as cancelled
  EXPECT_TRUE(service_.Requests("/api/t/add_pic").empty());
  EXPECT_EQ(issueOks_, 0);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(PlovanViewTest, AFailedAccessStepSaysSoAndKeepsTheFrame) {
  service_.accessToken = [](const oauth::Params&) { return Answer(200, "error=invalid verifier"); };
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(test::RunUntil([&] { return view_->m_pWaitingWnd == nullptr; }, 20000));
  BrowserReturns("/?oauth_token=RT&oauth_verifier=VER");
  ASSERT_TRUE(test::RunUntil([&] { return !messages_.empty(); }, 20000));
  EXPECT_EQ(messages_[0].text, CString(kPlovanAccessFailed));
  EXPECT_EQ(messages_[0].caption, CString(L"Plovan"));
  EXPECT_EQ(charts_, 0);
  CRect rect;
  frame_->GetWindowRect(&rect);
  EXPECT_EQ(rect.Size(), CSize(842, 650));
  EXPECT_FALSE(FrameGone());
}

// The listener takes the browser back only with the request token this view
// asked for: a return with another token (and a verifier of its maker) is
// refused and asks the service nothing; the view's own return, behind a
// connection the browser opened ahead and left silent, goes on at once.
TEST_F(PlovanViewTest, OnlyTheReturnWithItsOwnRequestTokenIsTaken) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(test::RunUntil([&] { return view_->m_pWaitingWnd == nullptr; }, 20000));
  const std::string foreign = BrowserReturns("/?oauth_token=OTHER&oauth_verifier=VER");
  EXPECT_EQ(foreign.rfind("HTTP/1.1 403", 0), 0u) << foreign;
  test::RunUntilIdle();
  EXPECT_TRUE(service_.Requests("/cgi-bin/access_token").empty());
  EXPECT_EQ(charts_, 0);

  const int silent = testkit::LoopbackConnect(LoopbackPort());
  ASSERT_GE(silent, 0);
  const auto start = std::chrono::steady_clock::now();
  const std::string own = BrowserReturns("/?oauth_token=RT&oauth_verifier=VER");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  ::close(silent);
  EXPECT_EQ(own.rfind("HTTP/1.1 200 OK", 0), 0u) << own;
  ASSERT_TRUE(test::RunUntil([&] { return FrameGone(); }, 20000));  // the dialog ended as cancelled
  EXPECT_EQ(charts_, 1);
  EXPECT_EQ(service_.Requests("/cgi-bin/access_token").size(), 1u);
  EXPECT_TRUE(messages_.empty());
}

// A post that went through ends the program with the success dialog; one
// that failed says so and brings the posting dialog back with the text the
// user wrote, and closing that dialog ends the program.
TEST_F(PlovanViewTest, PostResultEndsTheProgramOrOffersTheTextAgain) {
  struct Case {
    WPARAM result;
    int issueOks, charts;
    std::vector<std::wstring> messages;
  };
  const Case cases[] = {{1, 1, 0, {}}, {0, 0, 1, {kPlovanPostFailed}}};
  for (const Case& c : cases) {
    issueOks_ = 0;
    charts_ = 0;
    messages_.clear();
    CString offered;
    runChart_ = [&](CChartDlg& dialog) -> INT_PTR {
      offered = dialog.GetText();
      return IDCANCEL;
    };
    ASSERT_NO_FATAL_FAILURE(Start());
    view_->m_strPostText = L"写了很久的一段话";
    ::SendMessageW(view_->GetSafeHwnd(), UWM_POST_RESULT, c.result, 0);
    EXPECT_EQ(issueOks_, c.issueOks) << c.result;
    EXPECT_EQ(charts_, c.charts) << c.result;
    if (c.charts) {
      EXPECT_EQ(offered, CString(L"写了很久的一段话"));
    }
    std::vector<std::wstring> shown;
    for (const Message& m : messages_) shown.emplace_back(m.text.GetString());
    EXPECT_EQ(shown, c.messages) << c.result;
    EXPECT_TRUE(test::RunUntil([&] { return FrameGone(); })) << c.result;
    EXPECT_TRUE(test::RunUntil([] { return CPlovanView::RunningWorkers() == 0; }, 20000));
    test::RunUntilIdle();
  }
  runChart_ = nullptr;
}

// A service that refuses, or answers without end, gives no request token:
// the overlay says so (the endless answer is cut at the cap, the program
// holds no more of it) and closing ends the program.
TEST_F(PlovanViewTest, WithoutARequestTokenTheOverlaySaysSoAndClosingEnds) {
  Response endless = Answer(200, std::string(64 << 10, 'x'));
  endless.repeat = uint64_t{1} << 40;
  endless.withLength = false;
  const struct {
    const char* what;
    Response answer;
  } cases[] = {{"busy", Answer(503, "busy")}, {"endless", endless}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Response answer = c.answer;
    service_.requestToken = [answer](const oauth::Params&) { return answer; };
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(test::RunUntil([] { return CPlovanView::RunningWorkers() == 0; }, 20000));
    test::RunUntilIdle();
    ASSERT_NE(view_->m_pWaitingWnd, nullptr);
    EXPECT_EQ(view_->m_pWaitingWnd->GetText(), CString(kPlovanNoConnection));
    EXPECT_EQ(opener_.Opened(), "");  // nothing was opened
    if (std::getenv("OVELLE_TEST_CAPTURES"))
      test::SavePng(frameHwnd_, QString::fromStdString(testkit::CaptureFolder() + "/plovan-no-connection.png"));
    frame_->PostMessage(WM_CLOSE);
    ASSERT_TRUE(test::RunUntil([&] { return FrameGone(); }));
    EXPECT_EQ(app_.m_pMainWnd, nullptr);
  }
}

// Without a browser that takes the authorisation page, the view says so,
// painted and in its message, and its link tries again until one does.
TEST_F(PlovanViewTest, WithoutABrowserTheViewSaysSoAndItsLinkTriesAgain) {
  platform::SetDocumentOpener("xdg-open");
  const std::string page = service_.Open() + "/cgi-bin/authorize?oauth_token=RT";
  auto clickLink = [&] {
    CRect client;
    view_->GetClientRect(&client);
    test::Click(view_->m_hWnd, {client.Width() / 2, client.Height() / 2 + 36});
    test::RunUntilIdle();
  };
  {
    testkit::FakeOpener none(nullptr);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(test::RunUntil([&] { return !messages_.empty(); }, 20000));
    EXPECT_TRUE(view_->m_bNoBrowser);
    EXPECT_EQ(view_->m_pWaitingWnd, nullptr);
    if (std::getenv("OVELLE_TEST_CAPTURES"))
      test::SavePng(frameHwnd_, QString::fromStdString(testkit::CaptureFolder() + "/plovan-no-browser.png"));
  }
  {
    testkit::FakeOpener failing(testkit::FakeOpener::kFails);
    clickLink();
    ASSERT_TRUE(test::RunUntil([&] { return messages_.size() == 2; }));
    EXPECT_TRUE(view_->m_bNoBrowser);
  }
  for (const Message& m : messages_) EXPECT_EQ(m.text, CString(kPlovanNoBrowser));
  {
    testkit::FakeOpener browser(testkit::FakeOpener::kRecords);
    clickLink();
    EXPECT_EQ(browser.Opened(), page + "\n");
    EXPECT_FALSE(view_->m_bNoBrowser);
  }
  test::RunUntilIdle();
  EXPECT_EQ(messages_.size(), 2u);
  EXPECT_EQ(opener_.Opened(), "");  // the fixture's opener was never asked
  frame_->PostMessage(WM_CLOSE);
  ASSERT_TRUE(test::RunUntil([&] { return FrameGone(); }));
}

TEST_F(PlovanViewTest, AViewClosedWhileItsWorkerWaitsIsNeverReached) {
  service_.requestToken = [](const oauth::Params&) { return Stalled(); };
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(test::RunUntil([&] { return service_.Requests("/cgi-bin/request_token").size() == 1; }, 20000));
  ::SendMessageW(frameHwnd_, WM_CLOSE, 0, 0);
  EXPECT_TRUE(FrameGone());  // closed at once, without waiting for the request
  EXPECT_EQ(CPlovanView::RunningWorkers(), 1);
  service_.Stop();  // the request fails now; the worker ends on its own
  ASSERT_TRUE(test::RunUntil([] { return CPlovanView::RunningWorkers() == 0; }, 20000));
  test::RunUntilIdle();
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(opener_.Opened(), "");
}

}  // namespace
