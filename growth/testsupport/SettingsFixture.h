// What the tests of the settings dialog and its pages share: a stand-in
// application object of the test's own as the settings host (made with the
// test, gone after it, so no test sees another's accounts or person), the
// account "Anna" (password "pw",
// login setting 1: automatic login off) and her person born on 30 November
// 2011, whose folder lies under a temporary users root, a stand-in for the
// main window that keeps the program messages it gets, and a runner of the
// modal dialog.
#pragma once

#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ProgramWindowTest.h"
#include "StandInSettingsHost.h"
#include "foundation/Tools.h"
#include "growth/DataFolderMove.h"
#include "growth/SettingDlg.h"
#include "store/BasicInfoStore.h"
#include "store/Person.h"
#include "testkit/TestFolders.h"

namespace settingstest {

namespace kit = platform::user::test;

// A system page laid out with the compact control set only.
inline const char kCompactLayout[] = R"(<?xml version="1.0" encoding="utf-8"?>
<GKConfig>
  <Config Section="Compact_ObjBtn0"><Item Key="Type" Value="CkBtn"/><Item Key="Left" Value="10"/><Item Key="Top" Value="10"/><Item Key="Width" Value="16"/><Item Key="Heigh" Value="16"/><Item Key="WndID" Value="10469"/></Config>
  <Config Section="Compact_ObjBtn1"><Item Key="Type" Value="CkBtn"/><Item Key="Left" Value="10"/><Item Key="Top" Value="40"/><Item Key="Width" Value="16"/><Item Key="Heigh" Value="16"/><Item Key="WndID" Value="10470"/></Config>
  <Config Section="Compact_ObjBtn2"><Item Key="Type" Value="CkBtn"/><Item Key="Left" Value="10"/><Item Key="Top" Value="70"/><Item Key="Width" Value="16"/><Item Key="Heigh" Value="16"/><Item Key="WndID" Value="10471"/></Config>
  <Config Section="Compact_ObjBtn3"><Item Key="Type" Value="Btn"/><Item Key="BtnName" Value="apply"/><Item Key="Left" Value="10"/><Item Key="Top" Value="100"/><Item Key="Width" Value="60"/><Item Key="Heigh" Value="24"/><Item Key="WndID" Value="10467"/></Config>
  <Config Section="Compact_ObjBtn4"><Item Key="Type" Value="Edit"/><Item Key="Left" Value="10"/><Item Key="Top" Value="130"/><Item Key="Width" Value="60"/><Item Key="Heigh" Value="24"/><Item Key="WndID" Value="11008"/></Config>
</GKConfig>
)";


// Hands out what is posted to this thread's windows now (a step inside a
// modal loop has no idle wait to do it); paints are left to the loop.
inline void PumpPosted() {
  MSG msg;
  for (int i = 0; i < 100 && ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
    if (msg.message != WM_PAINT) ::DispatchMessage(&msg);
}

// Runs step inside the dialog's modal loop once it has taken what is queued.
inline void InLoop(std::function<void()> step) {
  QTimer::singleShot(5, [step = std::move(step)]() mutable {
    if (HIWORD(GetQueueStatus(QS_POSTMESSAGE | QS_SENDMESSAGE)) != 0) {
      InLoop(std::move(step));
      return;
    }
    step();
  });
}

class SettingsFixture : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // A host left over from another test would be the one the pages talk to.
    ASSERT_EQ(GetSettingsHost(), &app_) << "another settings host outlived its test";
    ::InitCommonControls();
    CTools::GetInstance();
    ASSERT_TRUE(main_.CreateMainBackdrop(900, 640));
    mainScope_ = std::make_unique<uitest::ScopedMainWnd>(&main_);
    app_.m_pUserStore = new CBasicInfoStore(temp_.wpath() + L"Users");
    ASSERT_EQ(0, app_.m_pUserStore->m_pBasicInfo->SaveUser(
                     UserRecord{L"Anna", L"pw", L"1300000000", temp_.wpath() + L"Users/Anna", 1}));
    person_ = new CPerson(temp_.wpath() + L"Users/Anna");
    person_->m_strUserName = L"Anna";
    PersonRecord record;
    record.UserName = L"Anna";
    record.PassWord = L"pw";
    record.NickName = L"安娜";
    record.Sex = L"XX";
    SYSTEMTIME birth{};
    birth.wYear = 2011;
    birth.wMonth = 11;
    birth.wDay = 30;
    FILETIME ft{};
    ::SystemTimeToFileTime(&birth, &ft);
    record.HighBirthday = static_cast<int>(ft.dwHighDateTime);
    record.LowBirthday = static_cast<int>(ft.dwLowDateTime);
    std::filesystem::create_directories(temp_.path() + "/Users/Anna");
    person_->CreateBasicInfo(record);
    app_.SetPerson(person_);
    GetDataFolderMoveSteps() = DataFolderMoveSteps{};
  }
  void TearDown() override {
    kit::RunUntilIdle();
    GetDataFolderMoveSteps() = DataFolderMoveSteps{};
    app_.SetPerson(nullptr);  // deletes the person
    person_ = nullptr;
    delete app_.m_pUserStore;
    app_.m_pUserStore = nullptr;
    if (main_.GetSafeHwnd()) main_.DestroyWindow();
    mainScope_.reset();
    ProgramTest::TearDown();
  }

  // Runs the dialog modally; `step` runs inside its loop and ends it.
  INT_PTR Run(CSettingDlg& dlg, std::function<void()> step) {
    InLoop([&dlg, step = std::move(step)] {
      step();
      // A step that failed half-way still ends the dialog.
      if (::testing::Test::HasFailure()) dlg.EndDialog(IDABORT);
    });
    return dlg.DoModal();
  }

  CStandInSettingsHost app_;
  testkit::TempDir temp_;
  uitest::CProgramMessageHost main_;
  std::unique_ptr<uitest::ScopedMainWnd> mainScope_;
  CPerson* person_ = nullptr;
};

}  // namespace settingstest
