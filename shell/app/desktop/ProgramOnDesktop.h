// What the desktop tests of the real program share: places in its windows,
// an account that logs in by itself, a person who has one, the rows of the
// person's stores, and looks at the desktop through X (the program's main
// window, the window it makes active over another).
#pragma once

#include <sqlite3.h>

#include <stdlib.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/AppConfig.h"
#include "foundation/Tools.h"
#include "store/BasicInfo.h"
#include "store/Person.h"
#include "testkit/LocalTime.h"
#include "testkit/VirtualDesktop.h"
#include "user/WinUser.h"

namespace programdesktop {

// Places in the main window's client area (1216×698, its layout's size).
struct Spot {
  int x, y;
};
constexpr Spot kSettings{990, 27};       // 设置 on the title bar
constexpr Spot kTodaysDiary{1080, 274};  // home page: 写今天的日记
// In the settings dialog's client area.
constexpr Spot kBirthPlace{428, 235};  // 出生地
constexpr Spot kCancel{485, 430};      // 取消

// An account that logs in by itself, so the program opens its main window.
inline ::testing::AssertionResult AddAutoLoginAccount(const std::wstring& name, const std::wstring& folder) {
  CBasicInfo store(CAppConfig::GetUsersRoot() + L"/");
  UserRecord row;
  row.UserName = name;
  row.Password = L"pw";
  row.Time = L"1000";
  row.Path = folder;
  row.LoginSetting = 3;
  if (store.SaveUser(row) != 0) return ::testing::AssertionFailure() << "the account was not saved";
  return ::testing::AssertionSuccess();
}

// A person born on 2025-01-01 whose account logs in by itself, with every
// first-use guide seen, in a data folder of nothing else: the program opens
// on the person's home page. *folder becomes the person's data folder.
inline ::testing::AssertionResult AddPersonWhoLogsIn(const std::wstring& name, std::wstring* folder) {
  CTools::DeleteFolder(CTools::GetDataFolder());
  CTools::CreateFolder((CAppConfig::GetUsersRoot() + L"/").c_str());
  *folder = CTools::GetUsersFolder() + name;
  ::testing::AssertionResult account = AddAutoLoginAccount(name, *folder);
  if (!account) return account;
  PersonRecord profile;
  profile.UserName = name;
  profile.PassWord = L"pw";
  profile.NickName = name;
  profile.Sex = L"XX";
  const FILETIME birthday = testkit::FieldsFileTime(2025, 1, 1);
  profile.HighBirthday = static_cast<int>(birthday.dwHighDateTime);
  profile.LowBirthday = static_cast<int>(birthday.dwLowDateTime);
  CPerson person(*folder);
  person.m_strUserName = name;
  if (person.CreateBasicInfo(profile) != 0) return ::testing::AssertionFailure() << "the person was not made";
  CAppConfig seen;
  seen.Load();
  for (int page = 0; page < 20; ++page) seen.SetGuideSeen(page);
  return ::testing::AssertionSuccess();
}

// The rows of a query on a database file, each value as text, "|" between.
inline std::vector<std::string> Query(const std::string& file, const char* sql) {
  std::vector<std::string> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
          const auto* text = sqlite3_column_text(st, i);
          row += (i ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "");
        }
        out.push_back(row);
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

// The program's top-level window of that class in the process, through the
// window directory (as Monitor finds it), or null.
inline HWND WindowOfProcess(pid_t pid, const wchar_t* className) {
  struct Search {
    DWORD pid;
    const wchar_t* cls;
    HWND found;
  } search{static_cast<DWORD>(pid), className, nullptr};
  EnumWindows(
      [](HWND hwnd, LPARAM lParam) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lParam);
        DWORD owner = 0;
        GetWindowThreadProcessId(hwnd, &owner);
        wchar_t cls[64] = {};
        GetClassNameW(hwnd, cls, 64);
        if (owner != s->pid || std::wstring(cls) != s->cls) return TRUE;
        s->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class ProgramOnDesktop {
 public:
  virtual ~ProgramOnDesktop() = default;
  virtual testkit::VirtualDesktop& desk() = 0;

  // Generous: the program shares the machine with other work.
  bool Until(const std::function<bool()>& condition, int ms = 30000) { return desk().WaitFor(condition, ms); }
  std::vector<uint32_t> Windows() { return desk().Stacking(); }
  bool Listed(uint32_t window) {
    const auto stack = Windows();
    return std::find(stack.begin(), stack.end(), window) != stack.end();
  }
  // The program's main window: the largest window titled with its name.
  uint32_t MainWindow() {
    for (uint32_t w : Windows())
      if (desk().Name(w).rfind("MyOvelle", 0) == 0 && desk().Geometry(w).width >= 1000) return w;
    return 0;
  }
  // True when window is transient for owner, directly or through windows
  // transient for it (a box over the matte that dims the main window).
  bool OwnedBy(uint32_t window, uint32_t owner) {
    for (int depth = 0; window && depth < 8; ++depth) {
      window = desk().TransientFor(window);
      if (window == owner) return true;
    }
    return false;
  }
  // The window that the program makes active over owner: the one a person
  // must answer. It counts once it has stayed the active one for a moment
  // (a window may come with another that is active first).
  uint32_t WaitForOwned(uint32_t owner, uint32_t other_than = 0) {
    uint32_t found = 0;
    auto since = std::chrono::steady_clock::now();
    Until([&] {
      const uint32_t active = desk().ActiveWindow();
      const uint32_t now =
          active && active != other_than && OwnedBy(active, owner) && desk().Viewable(active) ? active : 0;
      if (now != found) {
        found = now;
        since = std::chrono::steady_clock::now();
      }
      return found && std::chrono::steady_clock::now() - since > std::chrono::milliseconds(600);
    });
    return found;
  }
  uint32_t PixelIn(uint32_t window, Spot s) {
    const auto place = desk().Geometry(window);
    return desk().Pixel(place.x + s.x, place.y + s.y);
  }
  void ClickIn(uint32_t window, Spot s) {
    const auto place = desk().Geometry(window);
    desk().Click(place.x + s.x, place.y + s.y);
  }
  void MoveIn(uint32_t window, Spot s) {
    const auto place = desk().Geometry(window);
    desk().MoveTo(place.x + s.x, place.y + s.y);
  }
  // The desktop as X tells it, for a failure's message.
  std::string Describe() {
    std::string out = "active " + std::to_string(desk().ActiveWindow()) + "; bottom to top:";
    for (uint32_t w : Windows()) {
      const auto g = desk().Geometry(w);
      out += "\n  " + std::to_string(w) + " '" + desk().Name(w) + "' transient for " +
             std::to_string(desk().TransientFor(w)) + (desk().Viewable(w) ? " shown " : " hidden ") +
             std::to_string(g.width) + "x" + std::to_string(g.height) + "+" + std::to_string(g.x) + "+" +
             std::to_string(g.y);
    }
    return out;
  }
};

// A table of runs of the program on one desktop for the whole table, each
// for the person 宝宝 whose account logs in by itself, in a data folder of
// nothing else.
template <class Row>
class PersonOnDesktopTest : public ::testing::TestWithParam<Row>, public ProgramOnDesktop {
 protected:
  static void TearDownTestSuite() { s_desk.reset(); }
  void SetUp() override {
    if (!s_desk) s_desk = std::make_unique<testkit::VirtualDesktop>();
    ASSERT_TRUE(s_desk->ok()) << s_desk->error();
    s_desk->UseForThisProcess();
    ASSERT_TRUE(AddPersonWhoLogsIn(L"宝宝", &folder_));
  }
  void TearDown() override { unsetenv("SESSION_MANAGER"); }
  testkit::VirtualDesktop& desk() override { return *s_desk; }

  static inline std::unique_ptr<testkit::VirtualDesktop> s_desk;
  std::wstring folder_;
};

}  // namespace programdesktop
