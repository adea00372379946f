#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ChildProgram.h"
#include "kernel/Kernel.h"
#include "testkit/FakeOpener.h"
#include "testkit/TestFolders.h"

namespace {

std::vector<std::wstring> Split(const wchar_t* line) {
  int count = -1;
  LPWSTR* argv = CommandLineToArgvW(line, &count);
  std::vector<std::wstring> out(argv, argv + count);
  EXPECT_EQ(argv[count], nullptr);
  LocalFree(argv);
  return out;
}

TEST(ProcessTest, CommandLineToArgvSplitsByTheWindowsRules) {
  struct Case {
    const wchar_t* line;
    std::vector<std::wstring> args;
  };
  const Case cases[] = {
      {L"Monitor.exe \"Ovelle.exe\"", {L"Monitor.exe", L"Ovelle.exe"}},
      {L"\"C:\\Program Files\\a.exe\" x  y", {L"C:\\Program Files\\a.exe", L"x", L"y"}},
      {L"p \"pic\" \"\" \"0\"", {L"p", L"pic", L"", L"0"}},
      {L"p a\\\\b c\\d", {L"p", L"a\\\\b", L"c\\d"}},         // backslashes not before a quote stay
      {L"p a\\\"b", {L"p", L"a\"b"}},                         // \" is a quote
      {L"p a\\\\\"b c\"", {L"p", L"a\\b c"}},                 // \\" is a backslash, then quoting
      {L"p \"a\"\"b\" c", {L"p", L"a\"b", L"c"}},             // "" inside quotes
      {L"p \"a b\"c d", {L"p", L"a bc", L"d"}},               // quotes join to the word
      {L"\"my prog\\\" x", {L"my prog\\", L"x"}},             // the program name knows no escapes
      {L"SwitchUser", {L"SwitchUser"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.line));
    EXPECT_EQ(Split(c.line), c.args);
  }
  EXPECT_EQ(Split(L"").size(), 1u);  // the running program
}

std::wstring Wide(const std::string& text) { return platform::FromUtf8(text); }

TEST(ProcessTest, CreateProcessPassesArgumentsAndGivesTheExitCode) {
  testkit::TempDir dir;
  const std::string out = dir.path() + "/args";
  std::wstring line = L"KernelChild args \"" + Wide(out) + L"\" \"two words\" a\\\"b \"\" 日记";
  STARTUPINFOW startup{};
  PROCESS_INFORMATION child{};
  ASSERT_TRUE(CreateProcessW(Wide(ChildProgram()).c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &child));
  EXPECT_NE(child.dwProcessId, 0u);
  EXPECT_EQ(WaitForSingleObject(child.hProcess, 5000), WAIT_OBJECT_0);
  DWORD code = 1;
  EXPECT_TRUE(GetExitCodeProcess(child.hProcess, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(testkit::ReadFileBytes(out), "two words\na\"b\n\n日记\n");
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);

  // The program named with ".exe" in the command line alone; exit code 3.
  std::wstring exitLine = L"\"" + Wide(ChildProgram()) + L".exe\" exit 3";
  ASSERT_TRUE(CreateProcessW(nullptr, exitLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &child));
  HANDLE both[2] = {child.hProcess, child.hThread};
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 5000), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(child.hProcess, &code));
  EXPECT_EQ(code, 3u);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);

  std::wstring missing = L"NoSuchProgram.exe";
  SetLastError(0);
  EXPECT_FALSE(CreateProcessW(nullptr, missing.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                              &child));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(ProcessTest, ProgramsAreFoundInTheProgramFolderWithoutTheirExe) {
  const std::string saved = platform::ProgramFolder();
  platform::SetProgramFolder(TestProgramFolder());
  testkit::TempDir dir;
  const std::string out = dir.path() + "/winexec";
  // As the main program starts Monitor: a name in the program folder, UTF-8.
  std::string line = "KernelChild.exe args \"" + out + "\" \"Ovelle.exe\"";
  EXPECT_GT(WinExec(line.c_str(), 5), 31u);
  for (int i = 0; i < 500 && testkit::ReadFileBytes(out).empty(); ++i) Sleep(10);
  EXPECT_EQ(testkit::ReadFileBytes(out), "Ovelle.exe\n");
  EXPECT_EQ(platform::FindProgram(L"kernelchild.EXE"), ChildProgram());  // names ignore case
  EXPECT_EQ(WinExec("NoSuchProgram.exe", 5), static_cast<UINT>(ERROR_FILE_NOT_FOUND));

  // ShellExecute of a program: the parameters become its arguments.
  const std::string shellOut = dir.path() + "/shell";
  std::wstring parameters = L"args \"" + Wide(shellOut) + L"\" SwitchUser";
  auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", L"KernelChild.exe", parameters.c_str(),
                                                        L"", 5));
  EXPECT_GT(result, 32);
  for (int i = 0; i < 500 && testkit::ReadFileBytes(shellOut).empty(); ++i) Sleep(10);
  EXPECT_EQ(testkit::ReadFileBytes(shellOut), "SwitchUser\n");
  platform::SetProgramFolder(saved);
}

TEST(ProcessTest, ChildCommandLineReadsBackItsArguments) {
  testkit::TempDir dir;
  const std::string out = dir.path() + "/cmdline";
  std::wstring line = L"KernelChild cmdline \"" + Wide(out) + L"\" \"a b\" c\\\\ \"d\\\"e\" \"\"";
  STARTUPINFOW startup{};
  PROCESS_INFORMATION child{};
  ASSERT_TRUE(CreateProcessW(Wide(ChildProgram()).c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &child));
  WaitForSingleObject(child.hProcess, 5000);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  std::vector<std::wstring> args = Split(Wide(testkit::ReadFileBytes(out)).c_str());
  ASSERT_EQ(args.size(), 7u);
  EXPECT_EQ(args[0], Wide(ChildProgram()));
  EXPECT_EQ(std::vector<std::wstring>(args.begin() + 3, args.end()),
            (std::vector<std::wstring>{L"a b", L"c\\\\", L"d\"e", L""}));
}

// A process that has ended is not running, though its parent has not
// collected it yet.
TEST(ProcessTest, AnEndedProcessNotYetCollectedIsNotRunning) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  bool ended = false;
  for (int i = 0; i < 500 && !ended; ++i) {
    ended = !platform::IsProcessRunning(static_cast<DWORD>(child));
    if (!ended) usleep(10000);
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(kill(child, 0), 0) << "still there to be collected";
  waitpid(child, nullptr, 0);
}

TEST(ProcessTest, TerminateProcessEndsTheChildWithTheGivenCode) {
  testkit::TempDir dir;
  std::wstring line = L"KernelChild hold-mutex ovelle-terminate-test \"" + Wide(dir.path() + "/ready") + L"\"";
  STARTUPINFOW startup{};
  PROCESS_INFORMATION child{};
  ASSERT_TRUE(CreateProcessW(Wide(ChildProgram()).c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &child));
  EXPECT_EQ(WaitForSingleObject(child.hProcess, 100), WAIT_TIMEOUT);
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_TRUE(platform::IsProcessRunning(child.dwProcessId));
  EXPECT_TRUE(TerminateProcess(child.hProcess, 12));
  EXPECT_EQ(WaitForSingleObject(child.hProcess, 5000), WAIT_OBJECT_0);
  // Ended and collected: its id names no process any more.
  EXPECT_FALSE(platform::IsProcessRunning(child.dwProcessId));
  EXPECT_TRUE(platform::IsProcessRunning(GetCurrentProcessId()));
  EXPECT_FALSE(platform::IsProcessRunning(0));
  GetExitCodeProcess(child.hProcess, &code);
  EXPECT_EQ(code, 12u);
  EXPECT_FALSE(TerminateProcess(child.hProcess, 1));  // already ended
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
}

TEST(ProcessTest, DocumentsFoldersAndAddressesGoToTheOpener) {
  testkit::TempDir dir;
  const std::string log = dir.path() + "/opened";
  const std::string opener = dir.Write("opener.sh", "#!/bin/sh\necho \"$1\" >> '" + log + "'\n");
  chmod(opener.c_str(), 0755);
  platform::SetDocumentOpener(opener);
  const std::string picture = dir.Write("Photos/Baby.JPG", "jpeg");
  chmod(picture.c_str(), 0755);  // an executable picture is still a document

  struct Case {
    const wchar_t* file;
    std::wstring parameters;
    std::string opened;
  };
  const Case cases[] = {
      {L"http://example.org/FeedBack.php", L"", "http://example.org/FeedBack.php"},
      {nullptr, L"", picture},                                                     // the file itself
      {L"explorer.exe", L"/select," + Wide(picture), dir.path() + "/Photos"},      // its folder
      {L"mspaint.exe", L"\"" + Wide(picture) + L"\"", picture},                    // the picture program
  };
  std::string expected;
  for (const Case& c : cases) {
    std::wstring file = c.file ? std::wstring(c.file) : Wide(picture);
    SCOPED_TRACE(platform::ToUtf8(file));
    auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", file.c_str(), c.parameters.c_str(),
                                                          nullptr, 5));
    EXPECT_GT(result, 32);
    expected += c.opened + "\n";
    for (int i = 0; i < 500 && testkit::ReadFileBytes(log) != expected; ++i) Sleep(10);
    EXPECT_EQ(testkit::ReadFileBytes(log), expected);
  }

  std::wstring missing = Wide(dir.path() + "/none.jpg");
  EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", missing.c_str(), nullptr, nullptr, 5)),
            SE_ERR_FNF);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_INVOKEIDLIST;
  info.lpVerb = L"properties";
  std::wstring file = Wide(picture);
  info.lpFile = file.c_str();
  EXPECT_FALSE(ShellExecuteExW(&info));
  EXPECT_LE(reinterpret_cast<INT_PTR>(info.hInstApp), 32);
  platform::SetDocumentOpener("xdg-open");
}

// The desktop's opener is found on PATH. One that is missing, or that ends
// with a failure, makes the open fail as the system the suite was made for
// reports it (32 or less); one that succeeds or runs on has opened it.
TEST(ProcessTest, AnOpenerThatIsMissingOrFailsMakesTheOpenFail) {
  struct Case {
    const char* name;
    const char* script;  // the xdg-open found on PATH; null: none is
    INT_PTR result;      // 0: any success
    DWORD error;
  };
  const std::string recordsAndRunsOn = std::string(testkit::FakeOpener::kRecords) + "\nsleep 3";
  const Case cases[] = {
      {"opens", testkit::FakeOpener::kRecords, 0, 0},
      {"runs on", recordsAndRunsOn.c_str(), 0, 0},
      {"fails", testkit::FakeOpener::kFails, SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
      {"finds no program", "exit 3", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
      {"finds no file", "exit 2", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
      {"missing", nullptr, SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
  };
  const std::wstring address = L"http://127.0.0.1:9/FeedBack.php";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::FakeOpener opener(c.script);
    SetLastError(0);
    const DWORD before = GetTickCount();
    const auto result =
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, 1));
    const DWORD took = GetTickCount() - before;
    if (c.result) {
      EXPECT_EQ(result, c.result);
      EXPECT_EQ(GetLastError(), c.error);
      EXPECT_EQ(opener.Opened(0), "");
    } else {
      EXPECT_GT(result, 32);
      EXPECT_EQ(opener.Opened(), platform::ToUtf8(address) + "\n");
    }
    EXPECT_LT(took, 2500u) << "the caller waits a moment at most";
  }
}

// A program fetched from the network arrives without its execute bit; it
// runs all the same, while a document with the same lack opens as before.
TEST(ProcessTest, ProgramsWithoutTheirExecuteBitStillRun) {
  testkit::TempDir dir;
  const std::string log = dir.path() + "/opened";
  const std::string opener = dir.Write("opener.sh", "#!/bin/sh\necho \"$1\" >> '" + log + "'\n");
  chmod(opener.c_str(), 0755);
  platform::SetDocumentOpener(opener);
  std::ifstream touch("/usr/bin/touch", std::ios::binary);
  const std::string binary((std::istreambuf_iterator<char>(touch)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(binary.empty());
  const std::string script = "#!/bin/sh\necho ran > \"$1\"\n";

  struct Case {
    const char* name;
    std::string content;
    bool someoneElses;  // owned by another user (needs root to arrange)
    const char* ran;    // what the program leaves in its marker; null: a document
    bool gainsBit;
  };
  const Case cases[] = {
      {"Setup.exe", binary, false, "", true},                 // a binary, named as the package is
      {"OvelleUpdate.sh", script, false, "ran\n", true},      // a script of the user's
      {"Update", script, false, "ran\n", true},               // no extension at all
      {"other.sh", "#! /bin/sh -e \necho ran > \"$1\"\n", true, "ran\n", false},  // through its interpreter
      {"Notes.txt", "#include <a>\n", false, nullptr, false},  // a document stays one
  };
  std::string opened;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.someoneElses && geteuid() != 0) continue;
    const std::string file = dir.Write(c.name, c.content);
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    // Where the user ids of others are not mapped, the row cannot be arranged.
    if (c.someoneElses && chown(file.c_str(), 4242, 4242) != 0) continue;
    const std::string marker = dir.path() + "/" + c.name + ".ran";
    const std::wstring parameters = L"\"" + Wide(marker) + L"\"";
    // The verb is empty, as the update's package is started.
    auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"", Wide(file).c_str(), parameters.c_str(),
                                                          nullptr, 5));
    EXPECT_GT(result, 32);
    if (c.ran) {
      struct stat st;
      for (int i = 0; i < 500 && (stat(marker.c_str(), &st) != 0 || testkit::ReadFileBytes(marker) != c.ran); ++i)
        Sleep(10);
      EXPECT_EQ(testkit::ReadFileBytes(marker), c.ran);
    } else {
      opened += file + "\n";
      for (int i = 0; i < 500 && testkit::ReadFileBytes(log) != opened; ++i) Sleep(10);
      EXPECT_EQ(testkit::ReadFileBytes(log), opened);
    }
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ((st.st_mode & S_IXUSR) != 0, c.gainsBit);
  }

  // Another user's binary cannot run; nothing starts in its place.
  const std::string locked = dir.Write("Locked.exe", binary);
  ASSERT_EQ(chmod(locked.c_str(), 0644), 0);
  if (geteuid() == 0 && chown(locked.c_str(), 4242, 4242) == 0) {
    EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"", Wide(locked).c_str(), nullptr, nullptr, 5)),
              SE_ERR_ACCESSDENIED);
  }
  platform::SetDocumentOpener("xdg-open");
}

}  // namespace

namespace {

std::vector<std::string> g_shown;
DWORD g_answer = ERROR_SUCCESS;
DWORD RecordProperties(const std::string& path) {
  g_shown.push_back(path);
  return g_answer;
}

TEST(ProcessTest, PropertiesGoToTheInstalledFileManagerWithTheFullPath) {
  testkit::TempDir dir;
  const std::string picture = dir.Write("Photos/Baby 1.jpg", "jpeg");
  const std::wstring folder = Wide(dir.path());
  auto properties = [](const std::wstring& file, const wchar_t* directory, DWORD* error) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_INVOKEIDLIST;
    info.lpVerb = L"Properties";
    info.lpFile = file.c_str();
    info.lpDirectory = directory;
    SetLastError(0);
    const BOOL ok = ShellExecuteExW(&info);
    *error = ok ? 0 : GetLastError();
    EXPECT_EQ(ok != FALSE, reinterpret_cast<INT_PTR>(info.hInstApp) > 32);
    return ok;
  };
  platform::InstallItemProperties(&RecordProperties);
  struct Case {
    std::wstring file;
    const wchar_t* directory;
    DWORD answer;  // the file manager's
    DWORD error;   // 0: shown
    bool asked;
  };
  const Case cases[] = {
      {Wide(picture), nullptr, ERROR_SUCCESS, 0, true},
      {L"Photos\\baby 1.JPG", folder.c_str(), ERROR_SUCCESS, 0, true},  // in the folder, any case
      {L"\"" + Wide(picture) + L"\"", nullptr, ERROR_SUCCESS, 0, true},
      {Wide(picture), nullptr, ERROR_TIMEOUT, ERROR_TIMEOUT, true},
      {Wide(dir.path() + "/Photos/none.jpg"), nullptr, ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, false},
      {L"", nullptr, ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.file));
    g_shown.clear();
    g_answer = c.answer;
    DWORD error = 0;
    EXPECT_EQ(properties(c.file, c.directory, &error), c.error == 0);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(g_shown, c.asked ? std::vector<std::string>{picture} : std::vector<std::string>{});
  }
  // Without a window layer to ask the desktop, nothing can show them.
  platform::InstallItemProperties(nullptr);
  DWORD error = 0;
  EXPECT_FALSE(properties(Wide(picture), nullptr, &error));
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_NO_ASSOCIATION));
  g_answer = ERROR_SUCCESS;
}

}  // namespace

// A poster's picture is held while a program started with it runs, under
// whatever spelling of its path the program was given; a namesake elsewhere,
// a file no one names and a program that ended hold nothing.
TEST(ProcessTest, AFileIsHeldOnlyWhileAProgramNamingItRuns) {
  testkit::TempDir dir;
  const std::string picture = dir.Write("share/1347359438.jpg", "jpeg");
  const std::string namesake = dir.Write("other/1347359438.jpg", "jpeg");
  const std::string unnamed = dir.Write("share/1347359439.jpg", "jpeg");
  const std::string spelled = dir.path() + "/other/../share//1347359438.jpg";
  STARTUPINFOW startup{};
  PROCESS_INFORMATION child{};
  std::wstring line = L"/bin/sh -c \"sleep 30\" poster \"" + Wide(spelled) + L"\" \"text\" \"1\"";
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
  const struct {
    std::string path;
    bool held;
  } cases[] = {{picture, true}, {namesake, false}, {unnamed, false}, {dir.path() + "/share/gone.jpg", false}};
  // The child names its arguments once it has become the program.
  for (int waited = 0; waited < 5000 && !platform::IsFileArgumentOfRunningProgram(Wide(picture)); waited += 10)
    Sleep(10);
  for (const auto& c : cases) EXPECT_EQ(platform::IsFileArgumentOfRunningProgram(Wide(c.path)), c.held) << c.path;

  EXPECT_TRUE(TerminateProcess(child.hProcess, 1));
  EXPECT_EQ(WaitForSingleObject(child.hProcess, 5000), WAIT_OBJECT_0);
  // The shell may have just forked for `sleep`: until that copy becomes
  // `sleep`, it is a running program that still names the picture.
  bool held = true;
  for (int waited = 0; waited < 5000 && held; waited += 10) {
    held = platform::IsFileArgumentOfRunningProgram(Wide(picture));
    if (held) Sleep(10);
  }
  EXPECT_FALSE(held);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
}
