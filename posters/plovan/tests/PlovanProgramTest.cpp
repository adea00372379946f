// Plovan as the main program starts it: without a picture it ends at once;
// with one it shows its frame, and when the frame is closed it ends and
// deletes the picture if the flag says "1". The service refuses the request
// token, and a stand-in opener on PATH would note any page instead of
// starting a browser.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "PlovanFixture.h"
#include "kernel/CodePage.h"
#include "kernel/Process.h"
#include "kernel/ProgramFolder.h"
#include "testkit/ProgramProcess.h"
#include "user/TestKit.h"
#include "user/WinUser.h"

namespace test = platform::user::test;

namespace {

using namespace plovantest;

// Plovan started with these arguments, the stand-in opener first on PATH.
struct Plovan : testkit::ProgramProcess {
  Plovan(const std::vector<std::string>& arguments, const std::string& openerFolder)
      : ProgramProcess("Plovan", arguments, openerFolder) {}
};

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

class PlovanProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureApplication();
    service_.requestToken = [](const oauth::Params&) { return Answer(401, "refused"); };
  }
  TencentService service_;
  NotingOpener opener_;
  testkit::TempDir dir_;
};

TEST_F(PlovanProgramTest, WithoutAPictureItEndsAtOnce) {
  Plovan plovan({}, opener_.Folder());
  ASSERT_NE(plovan.pid, 0);
  ASSERT_TRUE(test::RunUntil([&] { return plovan.Ended(); }, 20000));
  EXPECT_TRUE(WIFEXITED(plovan.status));
  EXPECT_EQ(service_.Requests("/cgi-bin/request_token").size(), 0u);  // it never got as far as asking
}

TEST_F(PlovanProgramTest, ClosingTheFrameEndsItAndTheFlagDecidesThePicture) {
  struct Case {
    const char* what;
    std::vector<std::string> rest;  // the arguments after the picture
    bool deleted;
  };
  const Case cases[] = {
      {"two arguments", {"hello"}, true},
      {"four arguments, the last one 1", {"hello", "0", "1"}, true},
      {"flag 0", {"say \"hi\"", "0"}, false},
  };
  for (const Case& c : cases) {
    const std::string picture = dir_.Write("share.jpg", "picture");
    std::vector<std::string> arguments{picture};
    arguments.insert(arguments.end(), c.rest.begin(), c.rest.end());
    Plovan plovan(arguments, opener_.Folder());
    ASSERT_NE(plovan.pid, 0) << c.what;
    HWND frame = nullptr;
    ASSERT_TRUE(test::RunUntil(
        [&] {
          frame = ::FindWindowW(L"OvelleWndClass", L"腾讯微博");
          DWORD owner = 0;
          if (frame) ::GetWindowThreadProcessId(frame, &owner);
          return frame && owner == static_cast<DWORD>(plovan.pid) && ::IsWindowVisible(frame);
        },
        20000))
        << c.what;
    // The request token was asked for, refused, and no page was opened.
    ASSERT_TRUE(test::RunUntil([&] { return !service_.Requests("/cgi-bin/request_token").empty(); }, 20000));
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(test::RunUntil([&] { return plovan.Ended(); }, 20000)) << c.what;
    EXPECT_TRUE(WIFEXITED(plovan.status)) << c.what;
    EXPECT_EQ(Exists(picture), !c.deleted) << c.what;
    EXPECT_EQ(opener_.Opened(), "") << c.what;
  }
  EXPECT_TRUE(service_.Faults().empty());
}

TEST_F(PlovanProgramTest, StartedAsTheMainProgramStartsIt) {
  // "Plovan.exe" in the program folder with three quoted parameters.
  const std::string picture = dir_.Write("page 1.jpg", "picture");
  const std::wstring program = platform::FromUtf8(platform::ProgramFolder()) + L"Plovan.exe";
  const std::wstring parameters = L"\"" + platform::FromUtf8(picture) + L"\" \"请输入发布内容\" \"1\"";
  const auto started = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(nullptr, L"open", program.c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL));
  ASSERT_GT(started, 32);
  HWND frame = nullptr;
  ASSERT_TRUE(test::RunUntil(
      [&] {
        frame = ::FindWindowW(L"OvelleWndClass", L"腾讯微博");
        return frame && ::IsWindowVisible(frame);
      },
      20000));
  ::PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(test::RunUntil([&] { return !Exists(picture); }, 20000));
  EXPECT_TRUE(test::RunUntil([&] { return !::IsWindow(frame); }, 20000));
}

TEST_F(PlovanProgramTest, ClosingWhileTheServiceKeepsItWaitingEndsAtOnce) {
  service_.requestToken = [](const oauth::Params&) { return Stalled(); };
  const std::string picture = dir_.Write("share.jpg", "picture");
  Plovan plovan({picture, "hello"}, opener_.Folder());
  ASSERT_NE(plovan.pid, 0);
  HWND frame = nullptr;
  ASSERT_TRUE(test::RunUntil(
      [&] {
        frame = ::FindWindowW(L"OvelleWndClass", L"腾讯微博");
        return frame && ::IsWindowVisible(frame) && !service_.Requests("/cgi-bin/request_token").empty();
      },
      20000));
  ::PostMessageW(frame, WM_CLOSE, 0, 0);
  // The request is still unanswered: the program ends without it.
  ASSERT_TRUE(test::RunUntil([&] { return plovan.Ended(); }, 20000));
  EXPECT_TRUE(WIFEXITED(plovan.status));
  EXPECT_EQ(WEXITSTATUS(plovan.status), 0);
  EXPECT_FALSE(Exists(picture));
  service_.Stop();
}

}  // namespace
