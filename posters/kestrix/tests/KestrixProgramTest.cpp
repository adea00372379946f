// Kestrix as the main program starts it: with a picture it shows its login
// dialog and, when closed, deletes the picture if the flag says "1"; without
// an argument it ends at once and shows nothing.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "KestrixFixture.h"
#include "kernel/Paths.h"
#include "kernel/Process.h"
#include "kernel/ProgramFolder.h"
#include "testkit/ProgramProcess.h"
#include "user/WinUser.h"

namespace {

using namespace kestrixtest;

// Kestrix started with these arguments.
struct Kestrix : testkit::ProgramProcess {
  // Runs the program as a process of its own, so the tests can judge it only by its windows, its
  // end and the files it leaves.
  explicit Kestrix(const std::vector<std::string>& arguments) : ProgramProcess("Kestrix", arguments) {}
};

// The process's visible top-level window, or null.
HWND WindowOf(pid_t pid) {
  // EnumWindows passes a single value to its callback, so this carries the process id in and the
  // window out.
  struct Search {
    DWORD pid;
    HWND found;
  } search{static_cast<DWORD>(pid), nullptr};
  EnumWindows(
      [](HWND hwnd, LPARAM lParam) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lParam);
        DWORD owner = 0;
        GetWindowThreadProcessId(hwnd, &owner);
        if (owner == s->pid && IsWindowVisible(hwnd)) s->found = hwnd;
        // FALSE stops the enumeration at the first match. If none matches, found stays null, which
        // callers take as a reason to keep waiting.
        return s->found ? FALSE : TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool Exists(const std::string& path) {
  struct stat st;
  // Any failure of stat counts as absent, not just a missing file.
  return ::stat(path.c_str(), &st) == 0;
}

class KestrixProgramTest : public KestrixTest {};

TEST_F(KestrixProgramTest, ClosingTheLoginDialogEndsItAndTheFlagDecidesThePicture) {
  struct Case {
    const char* what;
    std::vector<std::string> rest;  // the arguments after the picture
    bool deleted;
  };
  // The picture goes unless the flag keeps it: with no flag at all it is deleted, and among four
  // arguments a "0" in third place does not save it when the last is "1". The quotes in the third
  // text must not shift the flag after it.
  const Case cases[] = {
      {"four arguments, the last one 1", {"hello", "0", "1"}, true},
      {"two arguments", {"hello"}, true},
      {"flag 0", {"say \"hi\"", "0"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written anew for each case, as the one before may have deleted it. The name has a space and
    // non-ASCII letters, so it must arrive as one argument.
    const std::string picture = tree_.Write("分享 1.jpg", "jpeg bytes");
    std::vector<std::string> arguments{picture};
    arguments.insert(arguments.end(), c.rest.begin(), c.rest.end());
    Kestrix kestrix(arguments);
    ASSERT_GT(kestrix.pid, 0);
    HWND login = nullptr;
    // The assignment in the condition is meant: it keeps the window found for use after the wait.
    ASSERT_TRUE(kit::RunUntil([&] { return (login = WindowOf(kestrix.pid)) != nullptr; }, 15000));
    wchar_t title[32] = {};
    GetWindowTextW(login, title, 32);
    EXPECT_STREQ(title, L"新浪微博");
    EXPECT_TRUE(Exists(picture));
    PostMessageW(login, WM_CLOSE, 0, 0);
    // The picture may be judged only once the process has ended, since it must still be there
    // while the dialog is open.
    ASSERT_TRUE(kit::RunUntil([&] { return kestrix.Ended(); }, 15000));
    EXPECT_EQ(Exists(picture), !c.deleted);
  }
}

TEST_F(KestrixProgramTest, StartedAsTheMainProgramStartsIt) {
  // "Kestrix.exe" in the program folder, three quoted arguments.
  const std::string picture = tree_.Write("3.jpg", "jpeg bytes");
  // The file name is joined directly, so ProgramFolder() has to end with its separator.
  const std::wstring program = platform::FromNativePath(platform::ProgramFolder()) + L"Kestrix.exe";
  const std::wstring parameters = platform::QuotedArgument(platform::FromNativePath(picture)) + L" " +
                                  platform::QuotedArgument(L"请输入发布内容") + L" " + platform::QuotedArgument(L"1");
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  // Without this flag hProcess would not be filled in. With it the handle belongs to the caller,
  // who closes it below.
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpVerb = L"open";
  info.lpFile = program.c_str();
  info.lpParameters = parameters.c_str();
  info.nShow = SW_SHOWNORMAL;
  ASSERT_TRUE(ShellExecuteExW(&info));
  ASSERT_NE(info.hProcess, nullptr);
  const pid_t pid = static_cast<pid_t>(GetProcessId(info.hProcess));
  HWND login = nullptr;
  ASSERT_TRUE(kit::RunUntil([&] { return (login = WindowOf(pid)) != nullptr; }, 15000));
  PostMessageW(login, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 15000), WAIT_OBJECT_0);
  CloseHandle(info.hProcess);
  EXPECT_FALSE(Exists(picture));
}

TEST_F(KestrixProgramTest, WithoutAnArgumentItEndsAtOnceWithoutAWindow) {
  Kestrix kestrix({});
  ASSERT_GT(kestrix.pid, 0);
  const pid_t pid = kestrix.pid;
  bool sawWindow = false;
  EXPECT_TRUE(kit::RunUntil(
      [&] {
        // The window is looked for before the end is asked, so one seen in the last round still
        // counts.
        if (WindowOf(pid)) sawWindow = true;
        return kestrix.Ended();
      },
      15000));
  EXPECT_FALSE(sawWindow);
}

}  // namespace
