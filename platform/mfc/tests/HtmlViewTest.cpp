// The browser view: addresses go to the desktop's opener and come back as
// finished navigations; the loopback listener answers the browser with its
// page and reports the full address on the view's thread, takes back only
// requests at its own address carrying the key the view named (refusing the
// rest and listening on), serves a request while another connection stays
// silent, and goes with the view.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "MfcFixture.h"
#include "kernel/CodePage.h"
#include "kernel/Process.h"
#include "mfc/HtmlView.h"
#include "testkit/HttpServer.h"
#include "testkit/TestFolders.h"

namespace test = platform::user::test;

namespace {

class CRecordingView : public CHtmlView {
 public:
  std::vector<std::wstring> completed;
  std::vector<DWORD> threads;
  void OnNavigateComplete2(LPCTSTR strURL) override {
    completed.emplace_back(strURL);
    threads.push_back(::GetCurrentThreadId());
  }
};

class HtmlViewTest : public mfctest::MfcTest {
 protected:
  void SetUp() override {
    MfcTest::SetUp();
    ASSERT_TRUE(CreateTop(host_, 400, 300));
    view_ = new CRecordingView;  // deletes itself with its window
    ASSERT_TRUE(view_->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &host_, AFX_IDW_PANE_FIRST));
  }
  void TearDown() override {
    platform::SetDocumentOpener("xdg-open");
    if (host_.GetSafeHwnd()) host_.DestroyWindow();
    MfcTest::TearDown();
  }

  int Port() {
    int port = 0;
    std::swscanf(view_->GetLoopbackUrl().GetString(), L"http://127.0.0.1:%d/", &port);
    return port;
  }

  CWnd host_;
  CRecordingView* view_ = nullptr;
};

TEST_F(HtmlViewTest, AddressesGoToTheOpenerAndComeBackAsFinishedNavigations) {
  testkit::TempDir dir;
  const std::string opened = dir.path() + "/opened.txt";
  const std::string opener = dir.Write("opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\n");
  ASSERT_EQ(::chmod(opener.c_str(), 0755), 0);
  platform::SetDocumentOpener(opener);

  const std::wstring page = L"https://open.example.test/cgi-bin/authorize?oauth_token=abc&lang=zh";
  EXPECT_TRUE(view_->Navigate2(L""));  // reported, nothing opened
  EXPECT_TRUE(view_->Navigate2(page.c_str()));
  ASSERT_TRUE(test::RunUntil([&] { return view_->completed.size() == 2; }));
  EXPECT_EQ(view_->completed, (std::vector<std::wstring>{L"", page}));
  EXPECT_EQ(view_->GetLocationURL(), CString(page.c_str()));
  ASSERT_TRUE(test::RunUntil([&] { return testkit::ReadFileBytes(opened) == platform::ToUtf8(page) + "\n"; }));

  // An opener that cannot start: nothing is reported.
  platform::SetDocumentOpener(dir.path() + "/missing-opener");
  EXPECT_FALSE(view_->Navigate2(page.c_str()));
  test::RunUntilIdle();
  EXPECT_EQ(view_->completed.size(), 2u);
}

TEST_F(HtmlViewTest, LoopbackListenerAnswersTheBrowserAndReportsTheAddress) {
  CWinApp app(L"Plovan");
  const CString root = view_->GetLoopbackUrl();
  int port = 0;
  ASSERT_EQ(std::swscanf(root.GetString(), L"http://127.0.0.1:%d/", &port), 1);
  ASSERT_GT(port, 0);
  EXPECT_EQ(root, view_->GetLoopbackUrl());  // one listener per view

  struct Case {
    std::string request;
    std::string status;
    std::wstring reported;  // empty: no navigation
  };
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
  const std::vector<Case> cases = {
      {"GET /?oauth_token=t1&oauth_verifier=v1&x=2 HTTP/1.1\r\n" + host, "HTTP/1.1 200 OK",
       L"/?oauth_token=t1&oauth_verifier=v1&x=2"},
      {"GET /favicon.ico HTTP/1.1\r\n" + host, "HTTP/1.1 404", L""},
      {"POST /?a=1 HTTP/1.1\r\nContent-Length: 0\r\n" + host, "HTTP/1.1 400", L""},
      {"GET /back HTTP/1.0\r\nhost: LocalHost:" + std::to_string(port) + "\r\n\r\n", "HTTP/1.1 200 OK", L"/back"},
  };
  std::vector<std::wstring> expected;
  for (const Case& c : cases) {
    const std::string answer = testkit::LoopbackExchange(port, c.request);
    EXPECT_EQ(answer.rfind(c.status, 0), 0u) << c.request << answer;
    if (c.reported.empty()) continue;
    EXPECT_NE(answer.find("Content-Type: text/html; charset=utf-8"), std::string::npos);
    EXPECT_NE(answer.find("授权完成，请回到 Plovan 继续发布。"), std::string::npos) << answer;
    expected.push_back(L"http://127.0.0.1:" + std::to_wstring(port) + c.reported);
  }
  ASSERT_TRUE(test::RunUntil([&] { return view_->completed.size() == expected.size(); }));
  test::RunUntilIdle();
  EXPECT_EQ(view_->completed, expected);
  for (DWORD thread : view_->threads) EXPECT_EQ(thread, ::GetCurrentThreadId());

  // A browser that connects and says nothing does not hold up the view's end.
  const int silent = testkit::LoopbackConnect(port);
  ASSERT_GE(silent, 0);
  host_.DestroyWindow();  // the view and its listener go
  ::close(silent);
  EXPECT_EQ(testkit::LoopbackExchange(port, "GET / HTTP/1.1\r\n" + host), "");
}

// Only the browser's return to this listener with the key the view waits
// for is taken; every other request is refused with the refusal page, and
// the listener goes on. A connection opened first and left silent (or half
// sent) holds up nothing.
TEST_F(HtmlViewTest, LoopbackListenerTakesBackOnlyItsOwnReturn) {
  CWinApp app(L"Plovan");
  const int port = Port();
  ASSERT_GT(port, 0);
  const std::string at = std::to_string(port);
  const std::string own = "Host: 127.0.0.1:" + at + "\r\n\r\n";

  // No key yet: even a return at its own address is refused.
  view_->SetLoopbackReturnKey(L"oauth_token", L"");
  EXPECT_EQ(testkit::LoopbackExchange(port, "GET /?oauth_token=&oauth_verifier=v HTTP/1.1\r\n" + own).rfind("HTTP/1.1 403", 0), 0u);

  view_->SetLoopbackReturnKey(L"oauth_token", L"R/T");
  struct Case {
    const char* what;
    std::string opensFirst;  // sent on a connection opened before and left waiting; "-" for none
    std::string request;
    std::string status;
    std::wstring reported;  // empty: refused, no navigation
  };
  const std::vector<Case> cases = {
      {"foreign token", "-", "GET /?oauth_token=XX&oauth_verifier=v HTTP/1.1\r\n" + own, "HTTP/1.1 403", L""},
      {"own and foreign token", "-", "GET /?oauth_token=R%2FT&oauth_token=XX&oauth_verifier=v HTTP/1.1\r\n" + own,
       "HTTP/1.1 403", L""},
      {"no token", "-", "GET /?oauth_verifier=v HTTP/1.1\r\n" + own, "HTTP/1.1 403", L""},
      {"foreign host", "-", "GET /?oauth_token=R%2FT&oauth_verifier=v HTTP/1.1\r\nHost: rebound.example:" + at + "\r\n\r\n",
       "HTTP/1.1 403", L""},
      {"own host, other port", "-",
       "GET /?oauth_token=R%2FT&oauth_verifier=v HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port + 1) + "\r\n\r\n",
       "HTTP/1.1 403", L""},
      {"no host", "-", "GET /?oauth_token=R%2FT&oauth_verifier=v HTTP/1.0\r\n\r\n", "HTTP/1.1 403", L""},
      {"garbage", "-", std::string("\x16\x03\x01\x02\x00 junk\r\n\r\n", 14), "HTTP/1.1 400", L""},
      {"own token and host", "-", "GET /?oauth_token=R%2FT&oauth_verifier=v1 HTTP/1.1\r\n" + own, "HTTP/1.1 200 OK",
       L"/?oauth_token=R%2FT&oauth_verifier=v1"},
      {"after a silent connection", "", "GET /?oauth_verifier=v2&oauth_token=R/T HTTP/1.1\r\nHost: localhost:" + at + "\r\n\r\n",
       "HTTP/1.1 200 OK", L"/?oauth_verifier=v2&oauth_token=R/T"},
      {"after a half-sent request", "GET /?oauth_token=R%2FT HTTP/1.1\r\nHo",
       "GET /?oauth_token=R%2FT&oauth_verifier=v3 HTTP/1.1\r\n" + own, "HTTP/1.1 200 OK",
       L"/?oauth_token=R%2FT&oauth_verifier=v3"},
  };
  std::vector<std::wstring> expected;
  for (const Case& c : cases) {
    int first = -1;
    if (c.opensFirst != "-") {
      first = testkit::LoopbackConnect(port);
      ASSERT_GE(first, 0) << c.what;
      ::send(first, c.opensFirst.data(), c.opensFirst.size(), MSG_NOSIGNAL);
    }
    const auto start = std::chrono::steady_clock::now();
    const std::string answer = testkit::LoopbackExchange(port, c.request);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.what;
    if (first >= 0) ::close(first);
    EXPECT_EQ(answer.rfind(c.status, 0), 0u) << c.what << "\n" << answer;
    if (c.reported.empty()) {
      EXPECT_NE(answer.find("这不是 Plovan 正在等待的授权返回，已忽略。"), std::string::npos) << c.what << "\n" << answer;
    } else {
      EXPECT_NE(answer.find("授权完成，请回到 Plovan 继续发布。"), std::string::npos) << c.what;
      expected.push_back(L"http://127.0.0.1:" + std::to_wstring(port) + c.reported);
    }
  }
  ASSERT_TRUE(test::RunUntil([&] { return view_->completed.size() == expected.size(); }));
  test::RunUntilIdle();
  EXPECT_EQ(view_->completed, expected);
}

}  // namespace
