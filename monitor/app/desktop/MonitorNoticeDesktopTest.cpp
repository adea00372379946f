// Monitor on a managed desktop (Xvfb with openbox) with a stand-in main
// program: the update is asked, a user switch replaces the program while
// Monitor waits for it, and Monitor's notice that the update did not run
// comes above the new program's window; the next start's Monitor runs while
// the notice is up and asks once it is gone. The question on screen when the
// session ends installs nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QCryptographicHash>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "monitor/MonitorApp.h"
#include "testkit/HttpServer.h"
#include "testkit/ProgramProcess.h"
#include "testkit/ScopedEnv.h"
#include "testkit/TestFolders.h"
#include "testkit/TestSessionManager.h"
#include "testkit/VirtualDesktop.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string Md5(const std::string& bytes) {
  return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Md5).toHex().toStdString();
}

// An update far above the installed version, with a package that leaves a
// marker when it runs.
std::string Offer(const std::string& package) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GKConfig>\n"
         "<Config Section=\"Version\"><Item Key=\"Key\" Value=\"65000.0.0.0\"/></Config>\n"
         "<Config Section=\"SupportOS\"><Item Key=\"Key\" Value=\"1\"/></Config>\n"
         "<Config Section=\"ForceRunning\"><Item Key=\"Key\" Value=\"1\"/></Config>\n"
         "<Config Section=\"Filelist\">\n<Item Key=\"Count\" Value=\"1\"/>\n"
         "<Item Key=\"File0\" Value=\"\\Setup.sh\"/>\n<Item Key=\"Key0\" Value=\"" +
         Md5(package) + "\"/>\n<Item Key=\"Size0\" Value=\"" + std::to_string(package.size()) +
         "\"/>\n</Config>\n</GKConfig>\n";
}

// The stand-in main program (beside the tests) in a process of its own.
struct StandIn {
  pid_t pid = 0;
  StandIn(const std::string& mode, const std::string& file) {
    const std::string program = (fs::read_symlink("/proc/self/exe").parent_path() / "monitor_main_standin").string();
    std::vector<std::string> args{program, mode, file};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) pid = 0;
  }
  ~StandIn() {
    if (!pid) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
};

// An update offered by a local server, already downloaded, whose package
// leaves a marker when it runs.
struct Update {
  testkit::HttpServer server;
  testkit::TempDir config, cache, notes;
  testkit::ScopedEnv configEnv{"XDG_CONFIG_HOME", config.path().c_str()};
  testkit::ScopedEnv cacheEnv{"XDG_CACHE_HOME", cache.path().c_str()};
  const std::string marker = notes.path() + "/ran";

  Update() {
    config.Write("Ovelle/Services.ini", "[Update]\nRoot=" + server.Root() + "\n");
    const std::string package = "#!/bin/sh\necho ran > '" + marker + "'\n";
    testkit::HttpServer::Response r;
    r.body = Offer(package);
    server.Serve("/update/Running/Update.xml", r);
    cache.Write("Ovelle/ovelle/Setup.sh", package);
  }
};

// The shown windows of a process, bottom to top.
std::vector<uint32_t> WindowsOf(testkit::VirtualDesktop& desk, pid_t pid) {
  std::vector<uint32_t> found;
  for (uint32_t w : desk.Stacking())
    if (desk.Pid(w) == static_cast<uint32_t>(pid) && desk.Viewable(w)) found.push_back(w);
  return found;
}

// Whether a Monitor runs: one holds the one-Monitor lock.
bool MonitorRuns() {
  HANDLE probe = CreateMutexW(nullptr, TRUE, kMonitorMutexName);
  const bool held = !probe || GetLastError() == ERROR_ALREADY_EXISTS;
  if (probe) CloseHandle(probe);
  return held;
}

TEST(MonitorNoticeDesktopTest, AfterASwitchTheNoticeIsOnTopAndTheNextMonitorAsksOnceItIsGone) {
  testkit::VirtualDesktop desk;
  ASSERT_TRUE(desk.ok()) << desk.error();
  desk.UseForThisProcess();
  Update update;
  const std::string& marker = update.marker;

  const std::string ended = update.notes.path() + "/ended";
  StandIn main("switch", ended);
  ASSERT_NE(main.pid, 0);
  const auto windowsOf = [&](pid_t pid) { return WindowsOf(desk, pid); };
  ASSERT_TRUE(desk.WaitFor([&] { return !windowsOf(main.pid).empty(); }, 15000)) << "no main program window";

  testkit::ProgramProcess monitor("Monitor", {"Ovelle", "MyOvelle"});
  ASSERT_NE(monitor.pid, 0);
  ASSERT_TRUE(desk.WaitFor([&] { return !windowsOf(monitor.pid).empty(); }, 20000)) << "no question";
  const uint32_t question = windowsOf(monitor.pid).back();
  ASSERT_TRUE(desk.WaitFor([&] { return desk.ActiveWindow() == question; }, 10000)) << "the question has no keyboard";
  desk.Key("Return");  // 确认: the update closes the program, which switches

  // The notice, once the successor came: above its window.
  uint32_t notice = 0;
  ASSERT_TRUE(desk.WaitFor(
      [&] {
        const auto shown = windowsOf(monitor.pid);
        notice = shown.empty() || shown.back() == question ? 0 : shown.back();
        return notice != 0;
      },
      30000))
      << "no notice";
  const pid_t successor = static_cast<pid_t>(std::atoi(testkit::ReadFileBytes(ended + ".successor").c_str()));
  ASSERT_GT(successor, 0);
  std::vector<uint32_t> successorWindows;
  ASSERT_TRUE(desk.WaitFor([&] { return !(successorWindows = windowsOf(successor)).empty(); }, 10000));
  for (uint32_t w : successorWindows) EXPECT_TRUE(desk.Above(notice, w)) << "the notice is below the program";
  EXPECT_FALSE(fs::exists(marker)) << "the package ran beside the new program";

  // The next start's Monitor runs while the notice is up, and asks only once
  // the person has closed the notice: then above, with the keyboard.
  testkit::ProgramProcess next("Monitor", {"Ovelle", "MyOvelle"});
  ASSERT_NE(next.pid, 0);
  ASSERT_TRUE(desk.WaitFor([&] { return MonitorRuns(); }, 20000)) << "the next Monitor did not start";
  // The person reads the notice and presses its button (its only one: a
  // row 80 pixels above its bottom edge, centred).
  const auto place = desk.Geometry(notice);
  desk.Click(place.x + place.width / 2, place.y + place.height - 60);
  uint32_t asked = 0;
  EXPECT_TRUE(desk.WaitFor(
      [&] {
        const auto shown = windowsOf(next.pid);
        asked = shown.empty() ? 0 : shown.back();
        return asked && desk.ActiveWindow() == asked;
      },
      20000))
      << "the next Monitor did not ask";
  EXPECT_TRUE(windowsOf(monitor.pid).empty()) << "the notice stays";
  EXPECT_FALSE(fs::exists(marker)) << "the package ran";
  kill(successor, SIGKILL);
}

// The update question on screen when the session ends (a termination
// signal; the session manager's save for a shutdown and its "die"): nothing
// is installed, the main program is left alone, and Monitor ends by itself
// with 0.
TEST(MonitorNoticeDesktopTest, TheSessionsEndInstallsNothing) {
  testkit::VirtualDesktop desk;
  ASSERT_TRUE(desk.ok()) << desk.error();
  desk.UseForThisProcess();
  for (const bool manager : {false, true}) {
    SCOPED_TRACE(manager ? "the session manager" : "a termination signal");
    Update update;
    std::unique_ptr<testkit::TestSessionManager> session;
    std::unique_ptr<testkit::ScopedEnv> sessionEnv;
    if (manager) {
      session = std::make_unique<testkit::TestSessionManager>();
      ASSERT_TRUE(session->ok()) << session->error();
      sessionEnv = std::make_unique<testkit::ScopedEnv>("SESSION_MANAGER", session->address().c_str());
    }
    const std::string ended = update.notes.path() + "/ended";
    StandIn main("0", ended);
    ASSERT_NE(main.pid, 0);
    ASSERT_TRUE(desk.WaitFor([&] { return !WindowsOf(desk, main.pid).empty(); }, 15000)) << "no main program window";
    testkit::ProgramProcess monitor("Monitor", {"Ovelle", "MyOvelle"});
    ASSERT_NE(monitor.pid, 0);
    ASSERT_TRUE(desk.WaitFor([&] { return !WindowsOf(desk, monitor.pid).empty(); }, 20000)) << "no question";
    if (manager) {
      ASSERT_TRUE(session->WaitFor("/Monitor", [](const auto& c) { return c.registered; }, 10000))
          << "Monitor did not register with the session manager";
      session->SaveForShutdown("/Monitor");
      EXPECT_TRUE(session->WaitFor("/Monitor", [](const auto& c) { return c.shutdownSavesDone > 0 || c.closed; },
                                   10000))
          << "the save was never answered";
      session->Die("/Monitor");
    } else {
      kill(monitor.pid, SIGTERM);
    }
    ASSERT_TRUE(desk.WaitFor([&] { return monitor.Ended(); }, 10000)) << "Monitor runs on";
    EXPECT_TRUE(WIFEXITED(monitor.status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(monitor.status), 0);
    EXPECT_FALSE(fs::exists(update.marker)) << "the package ran";
    EXPECT_FALSE(fs::exists(ended + ".closes")) << "the main program was closed";
    EXPECT_EQ(waitpid(main.pid, nullptr, WNOHANG), 0) << "the main program ended";
  }
}

}  // namespace
