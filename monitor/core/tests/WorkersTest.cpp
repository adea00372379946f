/*
 * Drives the three worker threads from outside, through the window messages they send when done.
 * The fixture points the configuration and cache folders at temporary ones, names its own HTTP
 * server as the update root, and creates one window for Monitor's frame and one for the main
 * program. Check fills the shared info, which the download worker then reads; the resource refresh
 * gets just the frame and the program folder. Messages that reach the window procedure are
 * recorded in a global list under a lock.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "MonitorFixtures.h"
#include "monitor/MonitorWorkers.h"
#include "monitor/UpdateFiles.h"
#include "testkit/HttpServer.h"
#include "testkit/ScopedEnv.h"
#include "user/TestKit.h"

namespace {

using namespace monitortest;
using Response = testkit::HttpServer::Response;
namespace kit = platform::user::test;
namespace fs = std::filesystem;

const std::string kWorkersPackage = "#!/bin/sh\necho package\n";
const std::string kWorkersData = "update data";

Response WorkerBody(std::string body) {
  Response r;
  r.body = std::move(body);
  return r;
}

// The messages the main program's window was sent.
std::mutex g_mu;
std::vector<MSG> g_mainProgramGot;

// Both test windows share this procedure, so a recorded message may belong to either; hwnd is kept
// for telling them apart. Messages below WM_USER are not recorded and get the default handling.
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg >= WM_USER) {
    std::lock_guard<std::mutex> lock(g_mu);
    MSG m = {};
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    g_mainProgramGot.push_back(m);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND MakeWindow(const wchar_t* title) {
  // A window class can be registered once per process under one name, while every test creates two
  // windows.
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = L"MonitorTestWindow";
    RegisterClassW(&wc);
    registered = true;
  }
  return CreateWindowExW(0, L"MonitorTestWindow", title, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                         nullptr, nullptr);
}

// An update server named in the user's Services.ini, a private scratch
// folder, Monitor's frame and the main program's window.
struct WorkersTest : ::testing::Test {
  testkit::HttpServer server;
  testkit::TempDir config, cache, program;
  // Members are initialised in declaration order, so both environment settings must stay below the
  // folders whose paths they use.
  testkit::ScopedEnv configEnv{"XDG_CONFIG_HOME", config.path().c_str()};
  testkit::ScopedEnv cacheEnv{"XDG_CACHE_HOME", cache.path().c_str()};
  HWND frame = nullptr;
  HWND mainProgram = nullptr;
  UpdateInfo info;

  void SetUp() override {
    kit::EnsureApplication();
    config.Write("Ovelle/Services.ini", "[Update]\nRoot=" + server.Root() + "\n");
    frame = MakeWindow(L"Monitor");
    mainProgram = MakeWindow(L"MyOvelle");
    // The list is global and outlives each test, so messages from an earlier one have to go first.
    std::lock_guard<std::mutex> lock(g_mu);
    g_mainProgramGot.clear();
  }
  void TearDown() override {
    DestroyWindow(frame);
    DestroyWindow(mainProgram);
    FreeUpdateList(info.pFileList);
    for (const auto& request : server.Requests()) EXPECT_EQ(request.Header("user-agent"), "Testing") << request.path;
  }
  std::string Scratch() const { return cache.path() + "/Ovelle"; }
  // Returns a copy taken under the lock, so a test can look through it while messages may still
  // arrive.
  std::vector<MSG> MainProgramGot() {
    std::lock_guard<std::mutex> lock(g_mu);
    return g_mainProgramGot;
  }
  void Offer(const std::string& version, const std::vector<Listed>& files) {
    server.Serve("/update/Running/Update.xml",
                 WorkerBody(UpdateXml({{"Version", version}, {"SupportOS", "1"}, {"ForceRunning", "1"}}, files)));
  }
  // Runs the check and returns its wParam, or -1 when it never reported.
  int Check(const FileVersion* installed) {
    THREAD::CCheckUpdateThread check(&info, frame, installed);
    check.Start(nullptr);
    MSG done = {};
    if (!kit::WaitForPostedMessage(frame, UWM_MONITOR_CHECK_DONE, 10000, &done)) return -1;
    return static_cast<int>(done.wParam);
  }
};

TEST_F(WorkersTest, TheCheckReportsWhetherAnUpdateApplies) {
  FileVersion installed;
  installed.part[0] = 1;
  Offer("1.0.0.1", {Of("\\Setup.sh", kWorkersPackage)});
  server.Serve("/update/Running/Setup.sh", WorkerBody(kWorkersPackage));
  EXPECT_EQ(Check(&installed), 1);
  EXPECT_EQ(info.dwTotalSize, kWorkersPackage.size());
  EXPECT_TRUE(fs::exists(Scratch() + "/Update.xml"));
  // The same version, or no version of the main program: no update.
  Offer("1.0.0.0", {Of("\\Setup.sh", kWorkersPackage)});
  EXPECT_EQ(Check(&installed), 0);
  Offer("1.0.0.1", {Of("\\Setup.sh", kWorkersPackage)});
  // The offer is newer again, so the missing installed version is what brings the 0.
  EXPECT_EQ(Check(nullptr), 0);
  // No update server configured.
  config.Write("Ovelle/Services.ini", "[Update]\nRoot=\n");
  // Even without a server the worker must post its message: silence would come back as -1, not 0.
  EXPECT_EQ(Check(&installed), 0);
}

TEST_F(WorkersTest, TheDownloadEmptiesTheFolderAndReportsTheOutcome) {
  FileVersion installed;
  installed.part[0] = 1;
  Offer("1.0.0.1", {Of("\\Setup.sh", kWorkersPackage), Of("\\Data\\Res.dat", kWorkersData)});
  server.Serve("/update/Running/Setup.sh", WorkerBody(kWorkersPackage));
  server.Serve("/update/Running/Data/Res.dat", WorkerBody(kWorkersData));
  // The download takes its file list from info, so nothing below makes sense unless this check
  // succeeded.
  ASSERT_EQ(Check(&installed), 1);
  // What an earlier download left goes first.
  cache.Write("Ovelle/ovelle/Old.txt", "old");
  std::vector<int> shown;
  // The worker may call back while the test runs on, so the callback takes this lock. It captures
  // both variables by reference, which is why they are declared outside the worker's block.
  std::mutex shownMu;
  {
    THREAD::CDownLoadUpdateThread download(&info, [&](int percent) {
      std::lock_guard<std::mutex> lock(shownMu);
      shown.push_back(percent);
    });
    download.Start(frame);
    MSG done = {};
    ASSERT_TRUE(kit::WaitForPostedMessage(frame, UWM_MONITOR_DOWNLOAD_DONE, 10000, &done));
    EXPECT_EQ(done.wParam, 1u);
  }
  // Old.txt is missing from the result, which proves the folder was emptied before the new files
  // arrived.
  EXPECT_EQ(FilesIn(Scratch() + "/ovelle"), (std::vector<std::string>{"Data/Res.dat", "Setup.sh"}));
  EXPECT_EQ(std::wstring(info.strPackagePath.GetString()), Wide(Scratch() + "/ovelle/Setup.sh"));
  EXPECT_FALSE(UpdateDownloadNeeded(info, Wide(Scratch() + "/ovelle")));
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), 100);

  // A package that never matches: wParam 0, nothing at its name.
  server.Serve("/update/Running/Setup.sh", WorkerBody("#!/bin/sh\necho another\n"));
  // No new check runs: info still lists the first package's digest while the server now sends
  // other bytes. The verified Setup.sh of the first download was in the folder, so its absence
  // afterwards shows that an earlier good copy does not survive a failed run.
  THREAD::CDownLoadUpdateThread again(&info, nullptr);
  again.Start(frame);
  MSG done = {};
  ASSERT_TRUE(kit::WaitForPostedMessage(frame, UWM_MONITOR_DOWNLOAD_DONE, 15000, &done));
  EXPECT_EQ(done.wParam, 0u);
  EXPECT_FALSE(fs::exists(Scratch() + "/ovelle/Setup.sh"));
}

TEST_F(WorkersTest, TheResourceRefreshInstallsVerifiedDatabasesThenTellsAndCloses) {
  program.Write("Current.db", "current");
  const std::string stale = program.Write("Stale.db", "old stale");
  program.Write("Wrong.db", "old wrong");
  server.Serve("/update/Resource/Update.xml",
               WorkerBody(UpdateXml({{"SupportOS", "1"}}, {Of("\\Current.dat", "current"), Of("\\Stale.dat", "new stale"),
                                                     Of("\\Wrong.dat", "new wrong")})));
  server.Serve("/update/Resource/Stale.dat", WorkerBody("new stale"));
  // Differs from the listed content in case alone, so the length matches and the digest must catch
  // it.
  server.Serve("/update/Resource/Wrong.dat", WorkerBody("NEW WRONG"));
  // The worker is not given the main program's window, so it has to find that window by itself.
  THREAD::CDownLoadResourceThread refresh(frame, program.wpath());
  refresh.Start(nullptr);
  // WM_CLOSE to the frame marks the end of the refresh, so the files and messages are examined
  // after it.
  ASSERT_TRUE(kit::WaitForPostedMessage(frame, WM_CLOSE, 15000));
  EXPECT_EQ(testkit::ReadFileBytes(stale), "new stale");
  EXPECT_EQ(testkit::ReadFileBytes(program.path() + "/Current.db"), "current");
  EXPECT_EQ(testkit::ReadFileBytes(program.path() + "/Wrong.db"), "old wrong");
  EXPECT_EQ(FilesIn(program.path()), (std::vector<std::string>{"Current.db", "Stale.db", "Wrong.db"}));
  const std::vector<MSG> got = MainProgramGot();
  // Exactly one message, although two databases were out of date and one of them failed. The list
  // is read right after WM_CLOSE without further waiting, so the main program has to be told
  // before the frame is asked to close.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].hwnd, mainProgram);
  EXPECT_EQ(got[0].message, static_cast<UINT>(UWM_UPDATE_DOWNLOADED));
  EXPECT_EQ(got[0].wParam, 0u);
  EXPECT_EQ(got[0].lParam, 0);
}

TEST_F(WorkersTest, WithoutTheMainProgramTheRefreshStillCloses) {
  DestroyWindow(mainProgram);
  // Cleared so that TearDown does not pass on the handle of a window already destroyed.
  mainProgram = nullptr;
  THREAD::CDownLoadResourceThread refresh(frame, program.wpath());
  refresh.Start(nullptr);
  // Nothing is served in this test either, so the refresh has to reach its closing message without
  // a document as well as without a window to tell.
  EXPECT_TRUE(kit::WaitForPostedMessage(frame, WM_CLOSE, 10000));
  EXPECT_TRUE(MainProgramGot().empty());
}

}  // namespace
