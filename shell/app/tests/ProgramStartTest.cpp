// What the program's start brings in before its first window: its login page
// comes up without the codec stack mapped (the media layer loads it with the
// first media file), and Monitor is started once the page is there. And how
// a termination signal ends it.
#include <dirent.h>
#include <signal.h>

#include <sys/wait.h>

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
  // A story export killed in an earlier run (at a session's end) left its
  // partial file: the start removes it.
  const std::string partial = CTools::WideToAnsi(CTools::GetTempMpegPath(CString(L"/")).GetString());
  ASSERT_FALSE(partial.empty());
  CTools::CreateFolder(CTools::AnsiToWide(partial.substr(0, partial.rfind('/') + 1)).c_str());
  std::ofstream(partial) << "partial";
  ASSERT_TRUE(std::ifstream(partial).good());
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

  EXPECT_FALSE(std::ifstream(partial).good()) << "the partial export is still there";

  PostMessageW(WindowOf(program.pid), WM_CLOSE, 0, 0);
  EXPECT_TRUE(kit::RunUntil([&] { return program.Ended(); }, 10000));
  // The Monitor this start began goes with it (when it still is that Monitor).
  if (monitor > 0 && ReadProcFile(monitor, "stat").find("(Monitor)") != std::string::npos) kill(monitor, SIGKILL);
}

// Logout and shutdown send SIGTERM, a closed terminal SIGHUP: the program
// closes as the window manager's close closes it, at the login page and in
// its main window, and ends with 0.
TEST_F(AppTest, ATerminationSignalClosesTheProgramWhichEndsWithZero) {
  struct Row {
    const char* label;
    bool account;  // logs in by itself: the main window is up
    int signal;
  } rows[] = {{"the login page", false, SIGTERM}, {"the main window", true, SIGTERM}, {"the main window", true, SIGHUP}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    CTools::DeleteFolder(CTools::GetDataFolder());
    CTools::CreateFolder((CAppConfig::GetUsersRoot() + L"/").c_str());
    if (row.account) {
      AddAccount(L"宝宝", L"1000", 3);
      // Seen before: no first-use guide stands over the window (a close
      // waits for it as for any modal window).
      CAppConfig seen;
      seen.Load();
      for (int page = 0; page < 20; ++page) seen.SetGuideSeen(page);
    }
    Program program;
    ASSERT_GT(program.pid, 0);
    const pid_t pid = program.pid;
    HWND window = nullptr;
    wchar_t cls[32] = {};
    const wchar_t* wanted = row.account ? L"OvelleWndClass" : L"#32770";
    ASSERT_TRUE(kit::RunUntil(
        [&] {
          window = WindowOf(pid);
          return window && GetClassNameW(window, cls, 32) > 0 && std::wstring(cls) == wanted;
        },
        15000));
    pid_t monitor = MonitorChildOf(pid);

    ASSERT_EQ(0, kill(pid, row.signal));
    EXPECT_TRUE(kit::RunUntil([&] { return program.Ended(); }, 10000));
    EXPECT_TRUE(WIFEXITED(program.status)) << "ended by the signal itself";
    EXPECT_EQ(0, WEXITSTATUS(program.status));
    if (!monitor) monitor = MonitorChildOf(pid);
    if (monitor > 0 && ReadProcFile(monitor, "stat").find("(Monitor)") != std::string::npos) kill(monitor, SIGKILL);
  }
}

}  // namespace
