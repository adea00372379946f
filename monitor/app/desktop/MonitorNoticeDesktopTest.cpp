// Monitor on a managed desktop (Xvfb with openbox) with a stand-in main
// program: the update is asked, a user switch replaces the program while
// Monitor waits for it, and Monitor's notice that the update did not run
// comes above the new program's window; while the notice is still up, the
// next start's Monitor asks again.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QCryptographicHash>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/HttpServer.h"
#include "testkit/ProgramProcess.h"
#include "testkit/ScopedEnv.h"
#include "testkit/TestFolders.h"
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

TEST(MonitorNoticeDesktopTest, AfterASwitchTheNoticeIsOnTopAndTheNextMonitorAsks) {
  testkit::VirtualDesktop desk;
  ASSERT_TRUE(desk.ok()) << desk.error();
  desk.UseForThisProcess();
  testkit::HttpServer server;
  testkit::TempDir config, cache, notes;
  testkit::ScopedEnv configEnv{"XDG_CONFIG_HOME", config.path().c_str()};
  testkit::ScopedEnv cacheEnv{"XDG_CACHE_HOME", cache.path().c_str()};
  config.Write("Ovelle/Services.ini", "[Update]\nRoot=" + server.Root() + "\n");
  const std::string marker = notes.path() + "/ran";
  const std::string package = "#!/bin/sh\necho ran > '" + marker + "'\n";
  server.Serve("/update/Running/Update.xml", [&] {
    testkit::HttpServer::Response r;
    r.body = Offer(package);
    return r;
  }());
  cache.Write("Ovelle/ovelle/Setup.sh", package);

  const std::string ended = notes.path() + "/ended";
  StandIn main("switch", ended);
  ASSERT_NE(main.pid, 0);
  const auto windowsOf = [&](pid_t pid) {
    std::vector<uint32_t> found;
    for (uint32_t w : desk.Stacking())
      if (desk.Pid(w) == static_cast<uint32_t>(pid) && desk.Viewable(w)) found.push_back(w);
    return found;
  };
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

  // The next start's Monitor asks while the first one's notice is up.
  testkit::ProgramProcess next("Monitor", {"Ovelle", "MyOvelle"});
  ASSERT_NE(next.pid, 0);
  EXPECT_TRUE(desk.WaitFor([&] { return !windowsOf(next.pid).empty(); }, 20000)) << "the next Monitor did not ask";
  kill(successor, SIGKILL);
}

}  // namespace
