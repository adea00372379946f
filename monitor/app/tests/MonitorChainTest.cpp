// Monitor's frame runs the workers one after the other: the check, then the
// download of an offered update and its finish, or the refresh of the
// installed databases; then the frame closes.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

#include "kernel/CodePage.h"
#include "kernel/ProgramFolder.h"
#include "monitor/MonitorApp.h"
#include "monitor/MonitorResources.h"
#include "testkit/HttpServer.h"
#include "testkit/ScopedEnv.h"
#include "testkit/TestFolders.h"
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
  // Answers the question with a key once the box is up.
  void AnswerWith(int qtKey) {
    auto* poll = new QTimer();
    QObject::connect(poll, &QTimer::timeout, [this, poll, qtKey] {
      if (HWND box = OpenBox()) {
        boxShown = true;
        kit::Key(box, qtKey);
        poll->stop();
        poll->deleteLater();
      }
    });
    poll->start(50);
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
  struct Case {
    int key;
    bool runs;
  };
  for (const Case& c : {Case{Qt::Key_Escape, false}, Case{Qt::Key_Return, true}}) {
    SCOPED_TRACE(c.runs ? "OK" : "Cancel");
    g_mainProgramGot.clear();
    boxShown = false;
    Offer("1", {Of("\\Setup.sh", Package())});
    // As downloaded: without its execute bit.
    const std::string package = cache.Write("Ovelle/ovelle/Setup.sh", Package());
    fs::permissions(package, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    AnswerWith(c.key);
    ASSERT_TRUE(RunMonitor());
    EXPECT_TRUE(boxShown);
    if (c.runs) {
      // The main program is closed first, then the package runs.
      ASSERT_EQ(g_mainProgramGot.size(), 1u);
      EXPECT_EQ(g_mainProgramGot[0].message, static_cast<UINT>(WM_CLOSE));
      EXPECT_TRUE(kit::RunUntil([&] { return fs::exists(Marker()); }, 10000));
    } else {
      EXPECT_TRUE(g_mainProgramGot.empty());
      EXPECT_FALSE(fs::exists(Marker()));
    }
  }
}

}  // namespace
