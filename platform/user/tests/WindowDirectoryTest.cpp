// The window directory between two real processes: a peer program publishes
// a window; this process finds it, posts and sends to it, and sees it go.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include "../src/WindowDirectory.h"
#include "kernel/CodePage.h"
#include "user/WinUser.h"

extern char** environ;

namespace dir = platform::user::directory;
namespace fs = std::filesystem;

namespace {

std::string ChildProgram() {
  return (fs::read_symlink("/proc/self/exe").parent_path() / "window_directory_child").string();
}

// The peer program with its standard output on a pipe; killed if the test
// leaves it running.
class Peer {
 public:
  Peer(const std::string& className, const std::string& title) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string program = ChildProgram();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(className.c_str()),
                    const_cast<char*>(title.c_str()), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
  }
  ~Peer() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  pid_t pid() const { return pid_; }

  // The next line the peer printed, or "" after the time-out.
  std::string Line(int timeoutMs = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const size_t nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now()).count();
      pollfd p{out_, POLLIN, 0};
      if (left <= 0 || poll(&p, 1, int(left)) <= 0) return "";
      char chunk[256];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) return "";
      buffer_.append(chunk, size_t(n));
    }
  }

  // The exit status after the peer ended by itself, or -1.
  int Wait(int timeoutMs = 5000) {
    for (int waited = 0; waited < timeoutMs; waited += 10) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      usleep(10000);
    }
    return -1;
  }

  void Kill() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
  int out_ = -1;
  std::string buffer_;
};

// Starts a peer and waits until its window is published.
void StartPeer(Peer& peer) {
  ASSERT_GT(peer.pid(), 0) << "cannot start " << ChildProgram();
  ASSERT_EQ(peer.Line(), "ready " + std::to_string(peer.pid()));
}

// What a second start does: the first window of the class whose title begins
// with "MyOvelle".
HWND FindRunning(pid_t pid) {
  for (const dir::Entry& e : dir::Enumerate())
    if (e.processId == DWORD(pid) && e.className == L"OvelleWndClass" && e.title.rfind(L"MyOvelle", 0) == 0)
      return e.hwnd;
  return nullptr;
}

// Names in the directory's folder that belong to a process.
std::vector<std::string> FilesOf(pid_t pid) {
  std::vector<std::string> names;
  const std::string prefix = std::to_string(pid);
  for (const auto& item : fs::directory_iterator(dir::Folder())) {
    std::string name = item.path().filename().string();
    if (name.rfind(prefix + "-", 0) == 0 || name.rfind(prefix + ".", 0) == 0 ||
        name.rfind("." + prefix + "-", 0) == 0)
      names.push_back(name);
  }
  return names;
}

TEST(WindowDirectory, PeerWindowIsFoundAndReceivesMessagesUntilItCloses) {
  Peer peer("OvelleWndClass", "MyOvelle - test");
  StartPeer(peer);
  const HWND hwnd = FindRunning(peer.pid());
  ASSERT_NE(hwnd, nullptr);
  EXPECT_TRUE(dir::IsForeign(hwnd));
  dir::Entry entry;
  ASSERT_TRUE(dir::Lookup(hwnd, &entry));
  EXPECT_EQ(entry.title, L"MyOvelle - test");
  EXPECT_TRUE(entry.visible);
  EXPECT_FALSE(entry.iconic);

  // Only integer values travel; a negative lParam keeps its sign.
  EXPECT_TRUE(dir::PostForeign(hwnd, WM_USER + 244, 7, -3));
  EXPECT_EQ(peer.Line(), "post 1268 7 -3");
  LRESULT result = 0;
  EXPECT_TRUE(dir::SendForeign(hwnd, WM_USER + 1, 20, 2, 2000, &result));
  EXPECT_EQ(result, 42);
  EXPECT_EQ(peer.Line(), "send 1025 20 2");

  // Showing answers the earlier visibility; the peer's new state is seen.
  EXPECT_TRUE(dir::ShowForeign(hwnd, SW_MINIMIZE));
  EXPECT_EQ(peer.Line(), "show 6");
  ASSERT_TRUE(dir::Lookup(hwnd, &entry));
  EXPECT_TRUE(entry.iconic);
  EXPECT_TRUE(dir::ForegroundForeign(hwnd));
  EXPECT_EQ(peer.Line(), "foreground");

  // A renamed window is found under its new title.
  EXPECT_TRUE(dir::SendForeign(hwnd, WM_USER + 3, 0, 0, 2000, &result));
  EXPECT_EQ(peer.Line(), "send 1027 0 0");
  ASSERT_TRUE(dir::Lookup(hwnd, &entry));
  EXPECT_EQ(entry.title, L"MyOvelle - renamed");

  // A clean close takes the entry and the socket with it.
  EXPECT_TRUE(dir::PostForeign(hwnd, WM_CLOSE, 0, 0));
  EXPECT_EQ(peer.Line(), "post 16 0 0");
  const pid_t pid = peer.pid();
  EXPECT_EQ(peer.Wait(), 0);
  EXPECT_TRUE(FilesOf(pid).empty());
  EXPECT_FALSE(dir::Lookup(hwnd, nullptr));
}

TEST(WindowDirectory, HungWindowTimesOutSendsTakesPostsAndItsDeathEndsAWait) {
  Peer peer("OvelleWndClass", "MyOvelle - test");
  StartPeer(peer);
  const HWND hwnd = FindRunning(peer.pid());
  ASSERT_NE(hwnd, nullptr);

  const auto before = std::chrono::steady_clock::now();
  LRESULT result = 77;
  SetLastError(0);
  EXPECT_FALSE(dir::SendForeign(hwnd, WM_USER + 99, 0, 0, 300, &result));
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - before).count();
  EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
  EXPECT_EQ(result, 77);
  EXPECT_GE(waited, 290);
  EXPECT_LT(waited, 3000);
  EXPECT_EQ(peer.Line(), "send 1123 0 0");

  EXPECT_TRUE(dir::PostForeign(hwnd, WM_USER + 5, 1, 2));
  EXPECT_EQ(peer.Line(), "post 1029 1 2");

  // A send without a time-out still ends when the busy process dies.
  auto send = std::async(std::launch::async, [hwnd] {
    LRESULT r = 0;
    const BOOL ok = dir::SendForeign(hwnd, WM_USER + 99, 0, 0, INFINITE, &r);
    return std::make_pair(ok, GetLastError());
  });
  EXPECT_EQ(peer.Line(), "send 1123 0 0");
  peer.Kill();
  ASSERT_EQ(send.wait_for(std::chrono::seconds(3)), std::future_status::ready);
  const auto [ok, error] = send.get();
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, DWORD(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(WindowDirectory, EndedProcessIsNotFoundAndItsFilesAreCleaned) {
  Peer peer("OvelleWndClass", "MyOvelle - test");
  StartPeer(peer);
  const HWND hwnd = FindRunning(peer.pid());
  ASSERT_NE(hwnd, nullptr);
  const pid_t pid = peer.pid();
  peer.Kill();  // no chance to remove its own entry

  EXPECT_FALSE(dir::Lookup(hwnd, nullptr));
  SetLastError(0);
  EXPECT_FALSE(dir::PostForeign(hwnd, WM_USER + 244, 0, 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
  LRESULT result = 0;
  EXPECT_FALSE(dir::SendForeign(hwnd, WM_CLOSE, 0, 0, 1000, &result));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(FindRunning(pid), nullptr);
  EXPECT_TRUE(FilesOf(pid).empty());
}

TEST(WindowDirectory, TitlesAndClassNamesKeepEveryCharacter) {
  const std::string title = "MyOvelle 成长日记 \\ a\nb\rc";
  Peer peer("#32770", title);
  StartPeer(peer);
  bool found = false;
  for (const dir::Entry& e : dir::Enumerate()) {
    if (e.processId != DWORD(peer.pid())) continue;
    found = true;
    EXPECT_EQ(e.className, L"#32770");
    EXPECT_EQ(e.title, platform::FromUtf8(title));
  }
  EXPECT_TRUE(found);
}

TEST(WindowDirectory, OwnWindowsAreNotForeign) {
  const HWND local = reinterpret_cast<HWND>(uintptr_t{0x7FFF0010});
  ASSERT_TRUE(dir::Publish(local, L"OvelleWndClass", L"MyOvelle", true));
  const HWND id = dir::DirectoryHandleOf(local);
  EXPECT_FALSE(dir::IsForeign(id));
  EXPECT_FALSE(dir::IsForeign(local));
  EXPECT_EQ(dir::LocalOf(id), local);
  EXPECT_EQ(dir::LocalOf(local), nullptr);
  for (const dir::Entry& e : dir::Enumerate()) EXPECT_NE(e.processId, DWORD(getpid()));
  const fs::path file = fs::path(dir::Folder()) / (std::to_string(getpid()) + "-7fff0010.win");
  EXPECT_TRUE(fs::exists(file));
  dir::Unpublish(local);
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
