// The session's end with a modal window or a loop of its own open, on a
// managed desktop (Xvfb with openbox) with the real program: growth rows
// typed under the settings dialog or its question, under the cloud disk's
// sign-in or under the save dialog's refusal of a name; a new diary page
// under its save question or the settings dialog; the registration page
// before any main window. Then a termination signal (alone, with the display
// gone after it, or with a kill after it: a session manager's timeout), a
// session manager's save for a shutdown and its "die", or its save and a
// cancelled shutdown. Each time what a close stores is stored, and the
// program ends with 0 wherever it ends by itself (it goes on, windows and
// all, after a cancelled shutdown); the session manager hears the save done
// only once it is stored, and hears of a store that failed. A session
// manager that never answers or is not there holds up nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ProgramOnDesktop.h"
#include "testkit/ProgramProcess.h"
#include "testkit/TestSessionManager.h"
#include "testkit/VirtualDesktop.h"

namespace {

using testkit::VirtualDesktop;
using namespace programdesktop;

// Places in the main window's client area.
constexpr Spot kGrowthTile{366, 328};    // home page: 成长记录
constexpr Spot kThirdWeight{232, 516};   // growth page: the weight box of the third month
constexpr Spot kSync{1075, 27};          // 同步 on the title bar
constexpr Spot kPageMenu{311, 674};      // growth page: 页面 on the bottom bar
constexpr Spot kSaveAsPicture{334, 592}; // its menu: 另存为图片…
constexpr Spot kRegister{452, 367};      // in the login window: 注册新用户

const wchar_t kName[] = L"宝宝";

enum class Modal { Settings, SettingsQuestion, SaveQuestion, RegistrationPage, SignIn, NameRefused };
enum class Page { Growth, NewDiary, StartPages };
enum class End {
  Signal,
  SignalThenDisplayGone,
  SignalThenKill,
  SessionManager,
  CancelledShutdown,
  StoreLocked,    // the manager's save while another program holds the store locked
  SilentManager,  // a termination signal, with a manager that never answers
  NoManager,      // a termination signal, with a manager's address where none listens
};

struct Row {
  const char* label;
  Page page;
  Modal modal;
  End end;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.label; }

std::string Plain(const std::wstring& s) { return CTools::WideToAnsi(s); }

// A session manager's address where one accepts connections and never
// answers them, for as long as it lives.
class SilentManager {
 public:
  SilentManager() {
    path_ = "/tmp/ovelle-silent-sm-" + std::to_string(getpid());
    unlink(path_.c_str());
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    std::snprintf(where.sun_path, sizeof where.sun_path, "%s", path_.c_str());
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || listen(fd_, 4) != 0) return;
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    address_ = std::string("local/") + host + ":" + path_;
    thread_ = std::thread([this] {
      for (;;) {
        const int client = accept(fd_, nullptr, nullptr);
        if (client < 0) return;
        held_.push_back(client);  // kept open, never read or answered
      }
    });
  }
  ~SilentManager() {
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    if (thread_.joinable()) thread_.join();
    for (int client : held_) close(client);
    unlink(path_.c_str());
  }
  const std::string& address() const { return address_; }

 private:
  std::string path_, address_;
  int fd_ = -1;
  std::thread thread_;
  std::vector<int> held_;
};

// Another program (a backup tool) holding a database locked for writing.
class HeldLock {
 public:
  explicit HeldLock(const std::string& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
      held_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~HeldLock() { Release(); }
  bool held() const { return held_; }
  void Release() {
    if (held_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    held_ = false;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
  bool held_ = false;
};

class SessionEndTest : public ::testing::TestWithParam<Row>, public ProgramOnDesktop {
 protected:
  // One desktop for the rows.
  static void TearDownTestSuite() { s_desk.reset(); }
  void SetUp() override {
    if (!s_desk) s_desk = std::make_unique<VirtualDesktop>();
    ASSERT_TRUE(s_desk->ok()) << s_desk->error();
    s_desk->UseForThisProcess();
    // Nobody yet: the program starts with its login page.
    if (GetParam().page == Page::StartPages) {
      CTools::DeleteFolder(CTools::GetDataFolder());
      CTools::CreateFolder((CAppConfig::GetUsersRoot() + L"/").c_str());
      folder_ = CTools::GetUsersFolder() + kName;
      return;
    }
    ASSERT_TRUE(AddPersonWhoLogsIn(kName, &folder_));
  }
  void TearDown() override { unsetenv("SESSION_MANAGER"); }

  VirtualDesktop& desk() override { return *s_desk; }

  // The program's first window: the main window, or the login window.
  uint32_t FirstWindow(const Row& row) {
    uint32_t first = 0;
    if (row.page != Page::StartPages) {
      Until([&] { return (first = MainWindow()) != 0 && desk().Viewable(first); });
      return first;
    }
    Until([&] {
      for (uint32_t w : Windows())
        if (desk().Viewable(w) && desk().TransientFor(w)) first = w;  // over its start-up host
      return first != 0;
    });
    return first;
  }
  // The shown window named so, or 0.
  uint32_t Named(const std::string& name) {
    for (uint32_t w : Windows())
      if (desk().Viewable(w) && desk().Name(w) == name) return w;
    return 0;
  }

  // The page typed on or opened, then the modal window (or loop) over it;
  // returns the window a person would answer.
  uint32_t Prepare(const Row& row, uint32_t main) {
    uint32_t top = 0;
    if (row.page == Page::StartPages) {
      // The registration page takes the login window's place. A click that
      // comes before the window takes input is made again.
      auto clicked = std::chrono::steady_clock::time_point{};
      EXPECT_TRUE(Until([&] {
        if (std::chrono::steady_clock::now() - clicked > std::chrono::seconds(2) && desk().Viewable(main)) {
          ClickIn(main, kRegister);
          clicked = std::chrono::steady_clock::now();
        }
        for (uint32_t w : Windows())
          if (w != main && desk().Viewable(w) && desk().Geometry(w).width >= 900) top = w;
        return top != 0;
      })) << "no registration page\n"
          << Describe();
      desk().Type("abc");
      return top;
    }
    if (row.page == Page::Growth) {
      ClickIn(main, kGrowthTile);
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      ClickIn(main, kThirdWeight);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      desk().Type("3.4");
    } else {
      ClickIn(main, kTodaysDiary);
      std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    }
    switch (row.modal) {
      case Modal::Settings:
      case Modal::SettingsQuestion: {
        ClickIn(main, kSettings);
        const uint32_t settings = WaitForOwned(main);
        EXPECT_NE(settings, 0u) << "no settings dialog";
        if (row.modal == Modal::Settings) return settings;
        ClickIn(settings, kBirthPlace);
        desk().Type("abc");
        ClickIn(settings, kCancel);
        top = WaitForOwned(main, settings);
        EXPECT_NE(top, 0u) << "no question over the settings dialog";
        return top;
      }
      case Modal::SaveQuestion:
        desk().CloseByWindowManager(main);
        top = WaitForOwned(main);
        EXPECT_NE(top, 0u) << "no save question";
        return top;
      case Modal::SignIn:
        // No account of the cloud disk yet: the sync asks for one.
        ClickIn(main, kSync);
        EXPECT_TRUE(Until([&] { return (top = Named("登录网盘")) != 0; })) << "no sign-in\n" << Describe();
        return top;
      case Modal::NameRefused: {
        const uint32_t before = PixelIn(main, kSaveAsPicture);
        ClickIn(main, kPageMenu);
        EXPECT_TRUE(Until([&] { return PixelIn(main, kSaveAsPicture) != before; }, 10000)) << "no page menu";
        ClickIn(main, kSaveAsPicture);
        uint32_t chooser = 0;
        EXPECT_TRUE(Until([&] { return (chooser = Named("另存为")) != 0 && desk().ActiveWindow() == chooser; }))
            << "no save dialog\n"
            << Describe();
        // A name with a backslash: the dialog says why it refuses it, and stays.
        desk().Key("ctrl+a");
        desk().Type("a\\b");
        desk().Key("Return");
        top = WaitForOwned(chooser);
        EXPECT_NE(top, 0u) << "no refusal over the save dialog\n" << Describe();
        return top;
      }
      case Modal::RegistrationPage:
        break;
    }
    return top;
  }
  // What a close of the program stores.
  bool Stored(const Row& row) {
    const std::string db = Plain(folder_) + "/UserData.db";
    if (row.page == Page::StartPages) return true;  // nothing to store
    if (row.page == Page::Growth) return Query(db, "select Time from SelfBodyTable where Weight > 0") ==
                                         std::vector<std::string>{"2"};
    return !Query(db, "select SerialNumber from DiaryIndexTable").empty();
  }

  static std::unique_ptr<VirtualDesktop> s_desk;
  std::wstring folder_;
};

std::unique_ptr<VirtualDesktop> SessionEndTest::s_desk;

TEST_P(SessionEndTest, WhatACloseStoresIsStoredWhateverModalWindowIsOpen) {
  const Row& row = GetParam();
  std::unique_ptr<testkit::TestSessionManager> manager;
  std::unique_ptr<SilentManager> silent;
  const bool managed =
      row.end == End::SessionManager || row.end == End::CancelledShutdown || row.end == End::StoreLocked;
  if (managed) {
    manager = std::make_unique<testkit::TestSessionManager>();
    ASSERT_TRUE(manager->ok()) << manager->error();
    setenv("SESSION_MANAGER", manager->address().c_str(), 1);
  } else if (row.end == End::SilentManager) {
    silent = std::make_unique<SilentManager>();
    ASSERT_FALSE(silent->address().empty()) << "no socket for the silent manager";
    setenv("SESSION_MANAGER", silent->address().c_str(), 1);
  } else if (row.end == End::NoManager) {
    setenv("SESSION_MANAGER", "tcp/127.0.0.1:9", 1);  // the discard port: nobody listens
  }
  testkit::ProgramProcess program("Ovelle", {});
  ASSERT_NE(program.pid, 0);
  const uint32_t main = FirstWindow(row);
  ASSERT_NE(main, 0u) << "no first window\n" << Describe();
  if (manager) {
    ASSERT_TRUE(manager->WaitFor("/Ovelle", [](const auto& c) { return c.registered && c.checkpointsDone > 0; }, 10000))
        << "the program did not register with the session manager";
  }
  const uint32_t top = Prepare(row, main);
  ASSERT_FALSE(HasFailure()) << Describe();
  ASSERT_FALSE(row.page != Page::StartPages && Stored(row)) << "stored before the session's end";
  auto ended = [&] { return program.Ended(); };

  switch (row.end) {
    case End::Signal:
    case End::SilentManager:
    case End::NoManager:
      kill(program.pid, SIGTERM);
      ASSERT_TRUE(Until(ended, 15000)) << "the program runs on\n" << Describe();
      break;
    case End::SignalThenDisplayGone:
      kill(program.pid, SIGTERM);
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      // The display goes: the program's connection to it breaks.
      desk().CutConnectionOf(row.page == Page::StartPages ? top : main);
      ASSERT_TRUE(Until(ended, 15000)) << "the program runs on";
      break;
    case End::SignalThenKill: {
      kill(program.pid, SIGTERM);
      const pid_t pid = program.pid;
      std::this_thread::sleep_for(std::chrono::seconds(5));
      if (!program.Ended()) kill(pid, SIGKILL);
      ASSERT_TRUE(Until(ended, 10000));
      break;
    }
    case End::SessionManager:
    case End::CancelledShutdown:
      manager->SaveForShutdown("/Ovelle");
      ASSERT_TRUE(manager->WaitFor("/Ovelle", [](const auto& c) { return c.shutdownSavesDone > 0 || c.closed; }, 10000))
          << "the save was never answered";
      EXPECT_EQ(manager->Of("/Ovelle").shutdownSavesDone, 1) << "the save was answered";
      EXPECT_TRUE(manager->Of("/Ovelle").lastSuccess);
      // Answered once stored, not before; the windows stay as they were (the
      // shutdown may yet be cancelled).
      EXPECT_TRUE(Stored(row)) << "answered before the close stored";
      EXPECT_FALSE(program.Ended()) << "ended before the manager said so";
      EXPECT_TRUE(!top || desk().Viewable(top)) << "the window open went with the save\n" << Describe();
      if (row.end == End::CancelledShutdown) {
        manager->CancelShutdown("/Ovelle");
        // The program goes on, as it was: nothing ends it now.
        EXPECT_FALSE(Until(ended, 2000)) << "the program ended after a cancelled shutdown";
        EXPECT_TRUE(!top || desk().Viewable(top)) << Describe();
        // It still ends when asked.
        kill(program.pid, SIGTERM);
      } else {
        manager->Die("/Ovelle");
      }
      ASSERT_TRUE(Until(ended, 15000)) << "the program runs on\n" << Describe();
      break;
    case End::StoreLocked: {
      HeldLock lock(Plain(folder_) + "/UserData.db");
      ASSERT_TRUE(lock.held()) << "the store could not be locked";
      manager->SaveForShutdown("/Ovelle");
      ASSERT_TRUE(manager->WaitFor("/Ovelle", [](const auto& c) { return c.shutdownSavesDone > 0 || c.closed; }, 15000))
          << "the save was never answered";
      // Nothing could be stored, and the manager hears so.
      EXPECT_FALSE(manager->Of("/Ovelle").lastSuccess) << "a store that failed was told as done";
      EXPECT_FALSE(program.Ended());
      lock.Release();
      EXPECT_FALSE(Stored(row));
      // The close that follows stores it.
      manager->Die("/Ovelle");
      ASSERT_TRUE(Until(ended, 15000)) << "the program runs on\n" << Describe();
      break;
    }
  }
  EXPECT_TRUE(Stored(row)) << "not stored";
  if (row.end != End::SignalThenKill) {
    EXPECT_TRUE(WIFEXITED(program.status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(program.status), 0);
  }
}

const Row kRows[] = {
    {"GrowthUnderSettings_SignalThenDisplayGone", Page::Growth, Modal::Settings, End::SignalThenDisplayGone},
    {"GrowthUnderSettings_SignalThenKill", Page::Growth, Modal::Settings, End::SignalThenKill},
    {"GrowthUnderSettings_SessionManager", Page::Growth, Modal::Settings, End::SessionManager},
    {"GrowthUnderQuestion_SignalThenDisplayGone", Page::Growth, Modal::SettingsQuestion, End::SignalThenDisplayGone},
    {"GrowthUnderQuestion_SignalThenKill", Page::Growth, Modal::SettingsQuestion, End::SignalThenKill},
    {"GrowthUnderQuestion_SessionManager", Page::Growth, Modal::SettingsQuestion, End::SessionManager},
    {"DiaryUnderSaveQuestion_SignalThenDisplayGone", Page::NewDiary, Modal::SaveQuestion, End::SignalThenDisplayGone},
    {"DiaryUnderSaveQuestion_SignalThenKill", Page::NewDiary, Modal::SaveQuestion, End::SignalThenKill},
    {"DiaryUnderSaveQuestion_SessionManager", Page::NewDiary, Modal::SaveQuestion, End::SessionManager},
    {"DiaryUnderSettings_SignalThenDisplayGone", Page::NewDiary, Modal::Settings, End::SignalThenDisplayGone},
    {"DiaryUnderSettings_SignalThenKill", Page::NewDiary, Modal::Settings, End::SignalThenKill},
    {"DiaryUnderSettings_SessionManager", Page::NewDiary, Modal::Settings, End::SessionManager},
    {"GrowthUnderSettings_CancelledShutdown", Page::Growth, Modal::Settings, End::CancelledShutdown},
    {"DiaryUnderSaveQuestion_CancelledShutdown", Page::NewDiary, Modal::SaveQuestion, End::CancelledShutdown},
    // Loops of their own: the start pages', the cloud disk's sign-in, and a
    // box inside the desktop's save dialog.
    {"RegistrationPage_Signal", Page::StartPages, Modal::RegistrationPage, End::Signal},
    {"RegistrationPage_SignalThenDisplayGone", Page::StartPages, Modal::RegistrationPage, End::SignalThenDisplayGone},
    {"RegistrationPage_SessionManager", Page::StartPages, Modal::RegistrationPage, End::SessionManager},
    {"RegistrationPage_CancelledShutdown", Page::StartPages, Modal::RegistrationPage, End::CancelledShutdown},
    {"GrowthUnderSignIn_Signal", Page::Growth, Modal::SignIn, End::Signal},
    {"GrowthUnderSignIn_SignalThenDisplayGone", Page::Growth, Modal::SignIn, End::SignalThenDisplayGone},
    {"GrowthUnderSignIn_SessionManager", Page::Growth, Modal::SignIn, End::SessionManager},
    {"GrowthUnderSignIn_CancelledShutdown", Page::Growth, Modal::SignIn, End::CancelledShutdown},
    {"GrowthUnderNameRefused_Signal", Page::Growth, Modal::NameRefused, End::Signal},
    {"GrowthUnderNameRefused_SignalThenDisplayGone", Page::Growth, Modal::NameRefused, End::SignalThenDisplayGone},
    {"GrowthUnderNameRefused_SessionManager", Page::Growth, Modal::NameRefused, End::SessionManager},
    {"GrowthUnderNameRefused_CancelledShutdown", Page::Growth, Modal::NameRefused, End::CancelledShutdown},
    // What the session manager hears and what it holds up.
    {"GrowthUnderSettings_StoreLocked", Page::Growth, Modal::Settings, End::StoreLocked},
    {"GrowthUnderSettings_SilentManager", Page::Growth, Modal::Settings, End::SilentManager},
    {"RegistrationPage_NoManager", Page::StartPages, Modal::RegistrationPage, End::NoManager},
};

INSTANTIATE_TEST_SUITE_P(Rows, SessionEndTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.label); });

}  // namespace
