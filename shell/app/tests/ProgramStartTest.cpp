// What the program's start brings in before its first window: its login page
// comes up without the codec stack mapped (the media layer loads it with the
// first media file), and Monitor is started once the page is there.
#include <dirent.h>
#include <signal.h>

#include <fstream>
#include <sstream>
#include <string>

#include "AppFixture.h"

using namespace apptest;

namespace {

std::string ReadProcFile(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A process that parent started as Monitor (ended or not), or 0.
pid_t MonitorChildOf(pid_t parent) {
  pid_t found = 0;
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    // "pid (name) state ppid …"
    const std::string stat = ReadProcFile(pid, "stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || stat.find("(Monitor)") == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent) {
      found = pid;
      break;
    }
  }
  closedir(proc);
  return found;
}

TEST_F(AppTest, TheLoginPageComesUpWithoutTheCodecStackAndMonitorFollowsIt) {
  Program program;
  ASSERT_GT(program.pid, 0);
  ASSERT_TRUE(kit::RunUntil([&] { return WindowOf(program.pid) != nullptr; }, 10000));
  pid_t monitor = 0;
  EXPECT_TRUE(kit::RunUntil([&] { return (monitor = MonitorChildOf(program.pid)) != 0; }, 10000));

  const std::string maps = ReadProcFile(program.pid, "maps");
  ASSERT_FALSE(maps.empty());
  for (const char* library : {"/libavcodec.so", "/libavformat.so", "/libavutil.so", "/libswscale.so",
                              "/libswresample.so"}) {
    EXPECT_EQ(maps.find(library), std::string::npos) << library << " is mapped at the login page";
  }

  PostMessageW(WindowOf(program.pid), WM_CLOSE, 0, 0);
  EXPECT_TRUE(kit::RunUntil([&] { return program.Ended(); }, 10000));
  // The Monitor this start began goes with it (when it still is that Monitor).
  if (monitor > 0 && ReadProcFile(monitor, "stat").find("(Monitor)") != std::string::npos) kill(monitor, SIGKILL);
}

}  // namespace
