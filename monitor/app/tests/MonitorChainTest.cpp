// Monitor's frame runs the workers one after the other: the check, then the
// download of an offered update and its finish, or the refresh of the
// installed databases; then the frame closes.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTimer>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "foundation/CompanionPrograms.h"
#include "foundation/CusMessageBox.h"

#include "kernel/CodePage.h"
#include "kernel/ProgramFolder.h"
#include "monitor/MonitorApp.h"
#include "monitor/MonitorResources.h"
#include "testkit/HttpServer.h"
#include "testkit/ScopedEnv.h"
#include "testkit/TestFolders.h"
#include "user/MessageLoop.h"
#include "user/TestKit.h"

namespace {

using Response = testkit::HttpServer::Response;
namespace kit = platform::user::test;
namespace fs = std::filesystem;

std::string Md5(const std::string& bytes) {
  return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Md5).toHex().toStdString();
}

Response Body(std::string body) {
  Response r;
  r.body = std::move(body);
  return r;
}

struct Listed {
  std::string file, key, size;
};
Listed Of(const std::string& file, const std::string& content) {
  return {file, Md5(content), std::to_string(content.size())};
}

std::string Document(const std::vector<std::pair<std::string, std::string>>& keys, const std::vector<Listed>& files) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GKConfig>\n";
  for (const auto& [section, value] : keys) {
    xml += "<Config Section=\"" + section + "\"><Item Key=\"Key\" Value=\"" + value + "\"/></Config>\n";
  }
  xml += "<Config Section=\"Filelist\">\n<Item Key=\"Count\" Value=\"" + std::to_string(files.size()) + "\"/>\n";
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string n = std::to_string(i);
    xml += "<Item Key=\"File" + n + "\" Value=\"" + files[i].file + "\"/>\n";
    xml += "<Item Key=\"Key" + n + "\" Value=\"" + files[i].key + "\"/>\n";
    xml += "<Item Key=\"Size" + n + "\" Value=\"" + files[i].size + "\"/>\n";
  }
  return xml + "</Config>\n</GKConfig>\n";
}

// What the main program's window was sent.
std::vector<MSG> g_mainProgramGot;

LRESULT CALLBACK MainProgramProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg >= WM_USER || msg == WM_CLOSE) {
    MSG m = {};
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    g_mainProgramGot.push_back(m);
    return 0;  // the stand-in stays
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The installed main program is 1.0.0.0.
BOOL InstalledVersion(const std::wstring&, FileVersion& version) {
  version = FileVersion{};
  version.part[0] = 1;
  return TRUE;
}

// The box that is up in this process, or null.
HWND OpenBox() {
  HWND found = nullptr;
  EnumWindows(
      [](HWND hwnd, LPARAM lParam) -> BOOL {
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        wchar_t cls[16] = {};
        GetClassNameW(hwnd, cls, 16);
        if (pid != GetCurrentProcessId() || std::wstring(cls) != L"#32770" || !IsWindowVisible(hwnd)) return TRUE;
        *reinterpret_cast<HWND*>(lParam) = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

const std::string kData = "update data";


// The main program in a process of its own (the stand-in program beside the
// tests): its window is found by its title; a close takes the window, and
// the process ends `linger` later ("never": it does not end; "keep": it
// refuses the close). It writes `ended` as it ends.
struct MainProgramProcess {
  pid_t pid = 0;
  MainProgramProcess(const std::string& linger, const std::string& ended) {
    const std::string program =
        (fs::read_symlink("/proc/self/exe").parent_path() / "monitor_main_standin").string();
    std::vector<std::string> args{program, linger, ended};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) pid = 0;
  }
  bool Shown() const {
    return pid && kit::RunUntil([] { return FindWindowW(nullptr, L"MyOvelle") != nullptr; }, 10000);
  }
  bool Running() const { return pid && waitpid(pid, nullptr, WNOHANG) == 0; }
  void Kill() {
    if (!pid) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = 0;
  }
  ~MainProgramProcess() { Kill(); }
};

struct MonitorChainTest : ::testing::Test {
  testkit::HttpServer server;
  testkit::TempDir config, cache, program;
  testkit::ScopedEnv configEnv{"XDG_CONFIG_HOME", config.path().c_str()};
  testkit::ScopedEnv cacheEnv{"XDG_CACHE_HOME", cache.path().c_str()};
  CMonitorApp app;
  HWND mainProgram = nullptr;
  bool boxShown = false;
  std::wstring frameTitle;
  bool frameShown = false;

  void SetUp() override {
    kit::EnsureApplication();
    RegisterMonitorResources();
    config.Write("Ovelle/Services.ini", "[Update]\nRoot=" + server.Root() + "\n");
    CMainFrame::s_pfnFileVersion = InstalledVersion;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = MainProgramProc;
    wc.lpszClassName = L"MonitorChainMainProgram";
    RegisterClassW(&wc);
    mainProgram = CreateWindowExW(0, L"MonitorChainMainProgram", L"MyOvelle", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                  nullptr, nullptr, nullptr, nullptr);
    g_mainProgramGot.clear();
    app.m_strMainProgramPath = (program.wpath() + L"Ovelle").c_str();
  }
  void TearDown() override {
    CMainFrame::s_pfnFileVersion = nullptr;
    CMainFrame::s_nMainProgramEndWaitMs = kMainProgramEndWaitMs;
    DestroyWindow(mainProgram);
    for (const auto& request : server.Requests()) EXPECT_EQ(request.Header("user-agent"), "Testing") << request.path;
  }

  std::string Scratch() const { return cache.path() + "/Ovelle"; }
  std::string Marker() const { return program.path() + "/ran"; }
  // A package that leaves a marker when it runs.
  std::string Package() const { return "#!/bin/sh\necho ran > '" + Marker() + "'\n"; }
  void Offer(const std::string& forceRunning, const std::vector<Listed>& files) {
    server.Serve("/update/Running/Update.xml",
                 Body(Document({{"Version", "1.0.0.1"}, {"SupportOS", "1"}, {"ForceRunning", forceRunning}}, files)));
  }
  int Requests(const std::string& path) const {
    int count = 0;
    for (const auto& request : server.Requests())
      if (request.path == path) ++count;
    return count;
  }
  // Answers the question with a key once the box is up (0: the session
  // ends instead, by a termination signal).
  void AnswerWith(int qtKey) {
    auto* poll = new QTimer();
    QObject::connect(poll, &QTimer::timeout, [this, poll, qtKey] {
      if (HWND box = OpenBox()) {
        boxShown = true;
        if (qtKey)
          kit::Key(box, qtKey);
        else
          raise(SIGTERM);
        poll->stop();
        poll->deleteLater();
      }
    });
    poll->start(50);
  }
  // What a box showed: its text, whether it stays above every window, and
  // whether another Monitor could have started meanwhile.
  struct BoxSeen {
    std::wstring text;
    bool topmost = false;
    bool nextMonitorRuns = false;
  };
  // Answers every box with Enter as it comes up, noting each box's buttons.
  void AnswerEveryBox(std::vector<std::vector<int>>* buttons, std::vector<BoxSeen>* seen = nullptr) {
    auto* poll = new QTimer();
    auto* answered = new std::set<HWND>();
    QObject::connect(poll, &QTimer::timeout, [poll, answered, buttons, seen] {
      HWND box = OpenBox();
      if (!box || answered->count(box)) return;
      answered->insert(box);
      std::vector<int> results;
      auto* shown = dynamic_cast<CCusMessageBox*>(CWnd::FromHandlePermanent(box));
      if (shown)
        for (int i = 0; i < shown->GetButtonCount(); ++i) results.push_back(shown->GetButtonResult(i));
      buttons->push_back(results);
      if (seen) {
        BoxSeen s;
        if (shown) s.text = shown->GetText().GetString();
        s.topmost = (GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        // A Monitor starting now takes its lock as its first step.
        HANDLE probe = CreateMutexW(nullptr, TRUE, kMonitorMutexName);
        s.nextMonitorRuns = probe && GetLastError() != ERROR_ALREADY_EXISTS;
        if (probe) CloseHandle(probe);
        seen->push_back(s);
      }
      kit::Key(box, Qt::Key_Return);
    });
    QObject::connect(poll, &QObject::destroyed, [answered] { delete answered; });
    poll->start(50);
    stopAnswering_ = [poll] { poll->deleteLater(); };
  }
  std::function<void()> stopAnswering_;
  // The main program of this process goes: the stand-in's is the one found.
  void NoMainProgramHere() {
    DestroyWindow(mainProgram);
    mainProgram = nullptr;
  }
  std::string Ended() const { return program.path() + "/ended"; }
  // A package that notes whether the main program had ended when it ran
  // (the note appears whole).
  std::string PackageAfterEnd() const {
    return "#!/bin/sh\nif [ -e '" + Ended() + "' ]; then echo after; else echo before; fi > '" + Marker() +
           ".new'\nmv '" + Marker() + ".new' '" + Marker() + "'\n";
  }

  // Makes the frame and runs until it has closed itself.
  bool RunMonitor() {
    if (!app.CreateFrame()) return false;
    HWND frame = app.m_pMainWnd->GetSafeHwnd();
    wchar_t title[64] = {};
    GetWindowTextW(frame, title, 64);
    frameTitle = title;
    frameShown = IsWindowVisible(frame) != FALSE;
    const bool closed = kit::RunUntil([&] { return !IsWindow(frame); }, 15000);
    if (!closed && IsWindow(frame)) DestroyWindow(frame);
    app.m_pMainWnd = nullptr;
    return closed;
  }
};

TEST_F(MonitorChainTest, WithoutAnUpdateTheDatabasesAreRefreshedAndTheMainProgramTold) {
  // No program update document: the resource refresh runs.
  program.Write("Current.db", "current");
  program.Write("Stale.db", "old stale");
  program.Write("Wrong.db", "old wrong");
  server.Serve("/update/Resource/Update.xml",
               Body(Document({{"SupportOS", "1"}}, {Of("\\Current.dat", "current"), Of("\\Stale.dat", "new stale"),
                                                    Of("\\Wrong.dat", "new wrong")})));
  server.Serve("/update/Resource/Stale.dat", Body("new stale"));
  server.Serve("/update/Resource/Wrong.dat", Body("NEW WRONG"));
  ASSERT_TRUE(RunMonitor());
  EXPECT_EQ(frameTitle, L"Monitor");
  EXPECT_FALSE(frameShown);
  EXPECT_EQ(testkit::ReadFileBytes(program.path() + "/Stale.db"), "new stale");
  EXPECT_EQ(testkit::ReadFileBytes(program.path() + "/Current.db"), "current");
  EXPECT_EQ(testkit::ReadFileBytes(program.path() + "/Wrong.db"), "old wrong");
  ASSERT_EQ(g_mainProgramGot.size(), 1u);
  EXPECT_EQ(g_mainProgramGot[0].message, static_cast<UINT>(UWM_UPDATE_DOWNLOADED));
  EXPECT_EQ(g_mainProgramGot[0].wParam, 0u);
  EXPECT_EQ(g_mainProgramGot[0].lParam, 0);
  EXPECT_EQ(app.m_trayData.hWnd, nullptr);
  EXPECT_FALSE(boxShown);
}

TEST_F(MonitorChainTest, FilesAlreadyCompleteGoStraightToTheFinish) {
  Offer("0", {Of("\\Setup.sh", Package()), Of("\\Data\\Res.dat", kData)});
  cache.Write("Ovelle/ovelle/Setup.sh", Package());
  cache.Write("Ovelle/ovelle/Data/Res.dat", kData);
  ASSERT_TRUE(RunMonitor());
  // The check asks for the files' lengths; nothing is downloaded.
  EXPECT_EQ(Requests("/update/Running/Setup.sh"), 1);
  EXPECT_EQ(Requests("/update/Resource/Update.xml"), 0);
  EXPECT_EQ(app.m_trayData.hWnd, nullptr);  // no download, no tray icon
  EXPECT_EQ(std::wstring(app.m_updateInfo.strPackagePath.GetString()),
            platform::FromUtf8(Scratch() + "/ovelle/Setup.sh"));
  EXPECT_FALSE(boxShown);
  EXPECT_TRUE(g_mainProgramGot.empty());
  EXPECT_FALSE(fs::exists(Marker()));
}

TEST_F(MonitorChainTest, ADownloadShowsItsProgressOnTheTrayIcon) {
  Offer("0", {Of("\\Setup.sh", Package()), Of("\\Data\\Res.dat", kData)});
  server.Serve("/update/Running/Setup.sh", Body(Package()));
  server.Serve("/update/Running/Data/Res.dat", Body(kData));
  ASSERT_TRUE(RunMonitor());
  EXPECT_NE(app.m_trayData.hWnd, nullptr);
  EXPECT_EQ(app.m_trayData.uID, 100u);
  EXPECT_EQ(app.m_trayData.cbSize, 956u);
  EXPECT_NE(app.m_trayData.hIcon, nullptr);  // Monitor's own icon 128
  EXPECT_STREQ(app.m_trayData.szTip, L"正在更新 100%");
  EXPECT_EQ(testkit::ReadFileBytes(Scratch() + "/ovelle/Data/Res.dat"), kData);
  // "ForceRunning" 0: nothing asked, nothing run, the main program left alone.
  EXPECT_FALSE(boxShown);
  EXPECT_TRUE(g_mainProgramGot.empty());
  EXPECT_FALSE(fs::exists(Marker()));
}

TEST_F(MonitorChainTest, APackageThatNeverMatchesRunsNothing) {
  Offer("1", {Of("\\Setup.sh", Package())});
  server.Serve("/update/Running/Setup.sh", Body("#!/bin/sh\necho another\n"));
  ASSERT_TRUE(RunMonitor());
  // The check's length query, then three attempts.
  EXPECT_EQ(Requests("/update/Running/Setup.sh"), 4);
  EXPECT_FALSE(fs::exists(Scratch() + "/ovelle/Setup.sh"));
  EXPECT_FALSE(boxShown);
  EXPECT_TRUE(g_mainProgramGot.empty());
  EXPECT_FALSE(fs::exists(Marker()));
}

TEST_F(MonitorChainTest, TheInstalledMainProgramsOwnVersionDecides) {
  // The real main program of the program folder, read from its file.
  CMainFrame::s_pfnFileVersion = nullptr;
  app.m_strMainProgramPath = platform::FromUtf8(platform::ProgramFolder() + "Ovelle").c_str();
  FileVersion installed;
  ASSERT_TRUE(GetFileVersion(app.m_strMainProgramPath.GetString(), installed));
  auto text = [](const FileVersion& v) {
    return std::to_string(v.part[0]) + "." + std::to_string(v.part[1]) + "." + std::to_string(v.part[2]) + "." +
           std::to_string(v.part[3]);
  };
  FileVersion next = installed;
  next.part[3] += 1;
  struct Case {
    std::string offered;
    bool update;
  };
  for (const Case& c : {Case{text(installed), false}, Case{text(next), true}}) {
    SCOPED_TRACE(c.offered);
    server.Serve("/update/Running/Update.xml",
                 Body(Document({{"Version", c.offered}, {"SupportOS", "1"}, {"ForceRunning", "0"}},
                               {Of("\\Setup.sh", Package())})));
    cache.Write("Ovelle/ovelle/Setup.sh", Package());
    const int before = Requests("/update/Resource/Update.xml");
    ASSERT_TRUE(RunMonitor());
    // An update goes to its (complete) files; no update to the databases.
    EXPECT_EQ(Requests("/update/Resource/Update.xml") - before, c.update ? 0 : 1);
    EXPECT_EQ(app.m_updateInfo.strPackagePath.IsEmpty(), !c.update);
  }
}

TEST_F(MonitorChainTest, TheAnswerDecidesWhetherThePackageRuns) {
  NoMainProgramHere();
  struct Case {
    const char* label;
    int key;
    bool runs;
  };
  // The session's end answers as nobody did: the package does not run.
  for (const Case& c : {Case{"Cancel", Qt::Key_Escape, false}, Case{"OK", Qt::Key_Return, true},
                        Case{"the session ends", 0, false}}) {
    SCOPED_TRACE(c.label);
    if (!c.key) platform::user::WatchEndRequests([] { platform::user::EndModalWindows(); });
    boxShown = false;
    fs::remove(Ended());
    fs::remove(Marker());
    MainProgramProcess main("0", Ended());
    ASSERT_TRUE(main.Shown());
    Offer("1", {Of("\\Setup.sh", PackageAfterEnd())});
    // As downloaded: without its execute bit.
    const std::string package = cache.Write("Ovelle/ovelle/Setup.sh", PackageAfterEnd());
    fs::permissions(package, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    AnswerWith(c.key);
    ASSERT_TRUE(RunMonitor());
    if (!c.key) platform::user::WatchEndRequests(nullptr);
    EXPECT_TRUE(boxShown);
    if (c.runs) {
      // The main program is closed and has ended, then the package runs.
      EXPECT_TRUE(kit::RunUntil([&] { return fs::exists(Marker()); }, 10000));
      EXPECT_EQ(testkit::ReadFileBytes(Marker()), "after\n");
      EXPECT_FALSE(main.Running());
    } else {
      EXPECT_TRUE(main.Running());
      EXPECT_NE(FindWindowW(nullptr, L"MyOvelle"), nullptr) << "the main program was left alone";
      EXPECT_FALSE(fs::exists(Marker()));
    }
  }
}

// An earlier Monitor's notice stays above every window: while it is up, the
// question waits, so that it never lies beneath the notice and the key
// meant for the notice never answers it. The session's end does not wait:
// the question answers Cancel.
TEST_F(MonitorChainTest, TheQuestionWaitsUntilAnEarlierMonitorsNoticeIsGone) {
  NoMainProgramHere();
  const auto notice = [] {
    return CreateWindowExW(0, L"MonitorChainMainProgram", kMonitorNoticeTitle, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                           nullptr, nullptr, nullptr, nullptr);
  };
  HWND up = notice();
  bool askedUnderTheNotice = true;
  QTimer::singleShot(400, [&] {
    askedUnderTheNotice = OpenBox() != nullptr;
    DestroyWindow(up);
    AnswerWith(Qt::Key_Return);
  });
  EXPECT_EQ(ShowMonitorMessage(nullptr, kUpdateQuestion), IDOK);
  EXPECT_FALSE(askedUnderTheNotice);
  EXPECT_TRUE(boxShown);

  up = notice();
  platform::user::WatchEndRequests([] { platform::user::EndModalWindows(); });
  QTimer::singleShot(400, [] { raise(SIGTERM); });
  EXPECT_EQ(ShowMonitorMessage(nullptr, kUpdateQuestion), IDCANCEL);
  platform::user::WatchEndRequests(nullptr);
  EXPECT_TRUE(IsWindow(up));
  DestroyWindow(up);
}

// The main program closes while a wait of its own goes on (a story export, a
// sync): the package waits until its window is gone and its process has
// ended. One still running by the deadline (its process lingering, or its
// window kept) leaves the package for the next start, and the person is
// told; the next start asks again and runs it.
TEST_F(MonitorChainTest, ThePackageRunsOnlyOnceTheMainProgramHasEnded) {
  NoMainProgramHere();
  CMainFrame::s_nMainProgramEndWaitMs = 3000;
  struct Case {
    const char* label;
    const char* linger;
    bool runs;
  } cases[] = {{"ends late", "1500", true}, {"never ends", "never", false}, {"keeps its window", "keep", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove(Ended());
    fs::remove(Marker());
    MainProgramProcess main(c.linger, Ended());
    ASSERT_TRUE(main.Shown());
    Offer("1", {Of("\\Setup.sh", PackageAfterEnd())});
    cache.Write("Ovelle/ovelle/Setup.sh", PackageAfterEnd());
    std::vector<std::vector<int>> boxes;
    AnswerEveryBox(&boxes);
    ASSERT_TRUE(RunMonitor());
    if (c.runs) {
      EXPECT_TRUE(kit::RunUntil([&] { return fs::exists(Marker()); }, 10000));
      EXPECT_EQ(testkit::ReadFileBytes(Marker()), "after\n") << "the package ran after the main program ended";
      EXPECT_EQ(boxes.size(), 1u) << "only the question";
      stopAnswering_();
      continue;
    }
    // The question, then a notice with OK alone.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(std::count(boxes[0].begin(), boxes[0].end(), IDCANCEL), 0);
    EXPECT_EQ(std::count(boxes[1].begin(), boxes[1].end(), IDCANCEL), 0);
    EXPECT_EQ(std::count(boxes[1].begin(), boxes[1].end(), IDOK), 1);
    kit::RunUntilIdle();
    EXPECT_FALSE(fs::exists(Marker())) << "nothing ran while the main program did";
    EXPECT_TRUE(main.Running());

    // The next start, the main program gone: asked again, and the package runs.
    main.Kill();
    boxes.clear();
    ASSERT_TRUE(RunMonitor());
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(kit::RunUntil([&] { return fs::exists(Marker()); }, 10000));
    stopAnswering_();
  }
}

// The package runs only while no main program runs, looked at by the main
// program's own lock right before it runs, and at most once per answer. A
// user switch that replaces the program meanwhile keeps it for the next
// start (the person is told); a start while it runs is refused; a close
// Monitor gave up at its deadline is no longer an update's.
TEST_F(MonitorChainTest, ThePackageNeverRunsBesideAMainProgram) {
  NoMainProgramHere();
  CMainFrame::s_nMainProgramEndWaitMs = 3000;
  const std::string standIn = (fs::read_symlink("/proc/self/exe").parent_path() / "monitor_main_standin").string();
  const std::string started = program.path() + "/started";
  // Each run notes itself, then a start of the main program beside it and
  // how that start ended.
  const std::string package = "#!/bin/sh\necho run >> '" + Marker() + "'\n'" + standIn + "' start '" + started +
                              "'\necho $? >> '" + Marker() + "'\n";
  const std::string marked = std::to_string(kUpdateCloseMark);
  struct Case {
    const char* label;
    const char* mode;
    const char* ran;  // the marker: what ran
    size_t boxes;     // the question, and the notice that nothing ran
    const wchar_t* notice;
  } cases[] = {{"a user switch replaces the program", "switch", "", 2, kUpdateOvertaken},
               {"the program ends; a start while the package runs", "0", "run\n5\n", 1, nullptr},
               {"the program keeps its window past the deadline", "keep", "", 2, kUpdateNotNow}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (const std::string& file : {Ended(), Marker(), Ended() + ".closes", Ended() + ".successor"}) fs::remove(file);
    MainProgramProcess main(c.mode, Ended());
    ASSERT_TRUE(main.Shown());
    Offer("1", {Of("\\Setup.sh", package)});
    cache.Write("Ovelle/ovelle/Setup.sh", package);
    std::vector<std::vector<int>> boxes;
    std::vector<BoxSeen> seen;
    AnswerEveryBox(&boxes, &seen);
    // This Monitor holds the one-Monitor lock, as a started one does.
    app.m_hMutex = CreateMutexW(nullptr, TRUE, kMonitorMutexName);
    ASSERT_TRUE(RunMonitor());
    stopAnswering_();
    app.ReleaseMonitorMutex();
    EXPECT_EQ(boxes.size(), c.boxes);
    ASSERT_EQ(seen.size(), boxes.size());
    EXPECT_FALSE(seen[0].nextMonitorRuns) << "the question is asked by the one Monitor";
    if (c.notice) {
      // The notice says what happened, above every window, and keeps no
      // later Monitor from asking.
      EXPECT_EQ(seen.back().text, c.notice);
      EXPECT_TRUE(seen.back().topmost);
      EXPECT_TRUE(seen.back().nextMonitorRuns);
    }
    EXPECT_EQ(fs::exists(Marker()) ? testkit::ReadFileBytes(Marker()) : std::string(), c.ran);
    // Monitor's close came marked as the update's, seen under way from the
    // program's process.
    EXPECT_EQ(testkit::ReadFileBytes(Ended() + ".closes"), marked + " 1\n");
    if (std::string(c.mode) == "switch") {
      const int successor = std::atoi(testkit::ReadFileBytes(Ended() + ".successor").c_str());
      ASSERT_GT(successor, 0);
      EXPECT_TRUE(platform::IsProcessRunning(static_cast<DWORD>(successor))) << "the new login process runs on";
      kill(successor, SIGKILL);
      // Gone, window and all, before the next case's program starts.
      EXPECT_TRUE(kit::RunUntil(
          [&] {
            return !platform::IsProcessRunning(static_cast<DWORD>(successor)) &&
                   FindWindowW(nullptr, L"MyOvelle") == nullptr;
          },
          10000));
    }
    if (std::string(c.mode) == "keep") {
      // The close the program holds, delivered after Monitor gave up, finds
      // no update under way.
      DWORD_PTR answer = 0;
      SendMessageTimeoutW(FindWindowW(nullptr, L"MyOvelle"), WM_CLOSE, 0, kUpdateCloseMark, SMTO_ABORTIFHUNG, 5000,
                          &answer);
      EXPECT_EQ(testkit::ReadFileBytes(Ended() + ".closes"), marked + " 1\n" + marked + " 0\n");
    }
  }
}

}  // namespace
