// One Monitor at a time, between real processes: a second Monitor started
// while the first one checks ends at once and makes no window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "testkit/HttpServer.h"
#include "testkit/ProgramProcess.h"
#include "testkit/ScopedEnv.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"
#include "user/WinUser.h"

namespace {

namespace kit = platform::user::test;

// Monitor as the main program starts it.
struct Monitor : testkit::ProgramProcess {
  Monitor() : ProgramProcess("Monitor", {"Ovelle"}) {}
};

// Whether that process has a top-level window.
bool HasWindow(pid_t pid) {
  struct Search {
    DWORD pid;
    bool found;
  } search{static_cast<DWORD>(pid), false};
  EnumWindows(
      [](HWND hwnd, LPARAM lParam) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lParam);
        DWORD owner = 0;
        GetWindowThreadProcessId(hwnd, &owner);
        if (owner == s->pid) s->found = true;
        return s->found ? FALSE : TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TEST(SingleMonitorTest, ASecondMonitorEndsAtOnceWithoutAWindow) {
  kit::EnsureApplication();
  testkit::HttpServer server;
  testkit::TempDir config, cache, runtime;
  // A lock (beside the data) and window space of this test's own: Monitors that other tests'
  // programs start meanwhile hold another mutex.
  testkit::ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.path().c_str()};
  testkit::ScopedEnv dataEnv{"XDG_DATA_HOME", runtime.path().c_str()};
  testkit::ScopedEnv configEnv{"XDG_CONFIG_HOME", config.path().c_str()};
  testkit::ScopedEnv cacheEnv{"XDG_CACHE_HOME", cache.path().c_str()};
  testkit::ScopedEnv qpa{"QT_QPA_PLATFORM", "offscreen"};
  config.Write("Ovelle/Services.ini", "[Update]\nRoot=" + server.Root() + "\n");
  // The first Monitor's check hangs on the update document.
  testkit::HttpServer::Response stalled;
  stalled.body = "<";
  stalled.withLength = false;
  stalled.stall = true;
  server.Serve("/update/Running/Update.xml", stalled);

  Monitor first;
  ASSERT_GT(first.pid, 0);
  ASSERT_TRUE(kit::RunUntil([&] { return !server.Requests().empty(); }, 10000));
  // Its hidden frame is there to be seen.
  EXPECT_TRUE(kit::RunUntil([&] { return HasWindow(first.pid); }, 5000));

  Monitor second;
  ASSERT_GT(second.pid, 0);
  const pid_t pid = second.pid;
  bool sawWindow = false;
  const bool ended = kit::RunUntil(
      [&] {
        if (HasWindow(pid)) sawWindow = true;
        return second.Ended();
      },
      10000);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(sawWindow);
  // The first one was still at its check meanwhile.
  EXPECT_FALSE(first.Ended());
  EXPECT_EQ(server.Requests().size(), 1u);

  // Once the server goes away the first Monitor finds no update, no
  // resource document, and ends by itself.
  server.Stop();
  EXPECT_TRUE(kit::RunUntil([&] { return first.Ended(); }, 15000));
}

}  // namespace
