// The session's end with a modal window open, on a managed desktop (Xvfb
// with openbox) with the real program: growth rows typed under the settings
// dialog or its question, and a new diary page under its save question or
// the settings dialog; then a termination signal with the display gone
// after it, a termination signal with a kill after it (a session manager's
// timeout), or a session manager's save for a shutdown and its "die". Each
// time what a close stores is stored, and the program ends with 0 wherever
// it ends by itself; the session manager hears the save done only once it
// is stored.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ProgramOnDesktop.h"
#include "testkit/ProgramProcess.h"
#include "testkit/TestSessionManager.h"
#include "testkit/VirtualDesktop.h"

namespace {

using namespace programdesktop;

// Places in the main window's client area.
constexpr Spot kGrowthTile{366, 328};    // home page: 成长记录
constexpr Spot kThirdWeight{232, 516};   // growth page: the weight box of the third month

enum class Modal { Settings, SettingsQuestion, SaveQuestion };
enum class Page { Growth, NewDiary };
enum class End { SignalThenDisplayGone, SignalThenKill, SessionManager };

struct Row {
  const char* label;
  Page page;
  Modal modal;
  End end;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.label; }

std::string Plain(const std::wstring& s) { return CTools::WideToAnsi(s); }

class SessionEndTest : public PersonOnDesktopTest<Row> {
 protected:
  // The page typed on or opened, then the modal window over it.
  void Prepare(const Row& row, uint32_t main) {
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
        ASSERT_NE(settings, 0u) << "no settings dialog";
        if (row.modal == Modal::Settings) break;
        ClickIn(settings, kBirthPlace);
        desk().Type("abc");
        ClickIn(settings, kCancel);
        ASSERT_NE(WaitForOwned(main, settings), 0u) << "no question over the settings dialog";
        break;
      }
      case Modal::SaveQuestion:
        desk().CloseByWindowManager(main);
        ASSERT_NE(WaitForOwned(main), 0u) << "no save question";
        break;
    }
  }
  // What a close of the program stores.
  bool Stored(const Row& row) {
    const std::string db = Plain(folder_) + "/UserData.db";
    if (row.page == Page::Growth) return Query(db, "select Time from SelfBodyTable where Weight > 0") ==
                                         std::vector<std::string>{"2"};
    return !Query(db, "select SerialNumber from DiaryIndexTable").empty();
  }
};

TEST_P(SessionEndTest, WhatACloseStoresIsStoredWhateverModalWindowIsOpen) {
  const Row& row = GetParam();
  std::unique_ptr<testkit::TestSessionManager> manager;
  if (row.end == End::SessionManager) {
    manager = std::make_unique<testkit::TestSessionManager>();
    ASSERT_TRUE(manager->ok()) << manager->error();
    setenv("SESSION_MANAGER", manager->address().c_str(), 1);
  }
  testkit::ProgramProcess program("Ovelle", {});
  ASSERT_NE(program.pid, 0);
  uint32_t main = 0;
  ASSERT_TRUE(Until([&] { return (main = MainWindow()) != 0 && desk().Viewable(main); })) << "no main window";
  if (manager) {
    ASSERT_TRUE(manager->WaitFor("/Ovelle", [](const auto& c) { return c.registered && c.checkpointsDone > 0; }, 10000))
        << "the program did not register with the session manager";
  }
  ASSERT_NO_FATAL_FAILURE(Prepare(row, main));
  ASSERT_FALSE(Stored(row)) << "stored before the session's end";

  switch (row.end) {
    case End::SignalThenDisplayGone:
      kill(program.pid, SIGTERM);
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      // The display goes: the program's connection to it breaks.
      desk().CutConnectionOf(main);
      ASSERT_TRUE(Until([&] { return program.Ended(); }, 10000)) << "the program runs on";
      break;
    case End::SignalThenKill: {
      kill(program.pid, SIGTERM);
      const pid_t pid = program.pid;
      std::this_thread::sleep_for(std::chrono::seconds(5));
      if (!program.Ended()) kill(pid, SIGKILL);
      ASSERT_TRUE(Until([&] { return program.Ended(); }, 10000));
      break;
    }
    case End::SessionManager:
      manager->SaveForShutdown("/Ovelle");
      ASSERT_TRUE(manager->WaitFor("/Ovelle", [](const auto& c) { return c.shutdownSavesDone > 0 || c.closed; }, 10000))
          << "the save was never answered";
      EXPECT_EQ(manager->Of("/Ovelle").shutdownSavesDone, 1) << "the save was answered";
      EXPECT_TRUE(manager->Of("/Ovelle").lastSuccess);
      // Answered once stored, not before.
      EXPECT_TRUE(Stored(row)) << "answered before the close stored";
      manager->Die("/Ovelle");
      ASSERT_TRUE(Until([&] { return program.Ended(); }, 10000)) << "the program runs on";
      break;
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
};

INSTANTIATE_TEST_SUITE_P(Rows, SessionEndTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.label); });

}  // namespace
