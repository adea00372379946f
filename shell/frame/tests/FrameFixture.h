// The main frame's tests: a frame over test modules (or the program's own),
// made as the program makes it, with its message boxes and the program
// start of a user switch taken down instead of shown or run.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../modules/tests/FakeModule.h"
#include "ProgramWindowTest.h"
#include "foundation/AppConfig.h"
#include "foundation/ModalState.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "host/MainPage.h"
#include "mfc/Afx.h"
#include "mfc/WinThread.h"
#include "shell/MainFrame.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace frametest {

namespace kit = platform::user::test;
using shelltest::CFakeModule;
using shelltest::Journal;

// A message box the frame asked for.
struct Shown {
  std::wstring text;
  UINT type;
};

class CTestFrame : public CMainFrame {
 public:
  CTestFrame(const ModuleTable& modules, std::vector<Shown>* shown, int* answer)
      : CMainFrame(modules), m_pShown(shown), m_pAnswer(answer) {}
  CTestFrame(std::vector<Shown>* shown, int* answer) : m_pShown(shown), m_pAnswer(answer) {}

  using CMainFrame::CurrentModule;

 protected:
  int ShowMessage(const wchar_t* text, UINT type) override {
    m_pShown->push_back({text, type});
    return *m_pAnswer;
  }

 private:
  std::vector<Shown>* m_pShown;
  int* m_pAnswer;
};

// Diary (list page 2), track (7), home (11) and photo (13).
inline const ModuleTable& FakeModules() {
  static const ModuleTableEntry entries[] = {
      {ID_MODULE_DIARY, &shelltest::MakeFake<ID_MODULE_DIARY, 2>},
      {ID_MODULE_TRACK, &shelltest::MakeFake<ID_MODULE_TRACK, 7>},
      {ID_MODULE_HOME, &shelltest::MakeFake<ID_MODULE_HOME, 11>},
      {ID_MODULE_PHOTO, &shelltest::MakeFake<ID_MODULE_PHOTO, 13>},
  };
  static const ModuleTable table{entries, 4};
  return table;
}

class FrameTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    config_.m_bHoldTrayIcon = FALSE;
    CTools::GetInstance();
    Journal().clear();
    shelltest::DeletedModules() = 0;
  }
  void TearDown() override {
    Close();
    kit::RunUntilIdle();
    kit::SetNotificationArea(-1);
    ProgramTest::TearDown();
  }

  // Makes the frame over the table (the program's own when null) as the
  // program does: the thread's main window first, then its window.
  CTestFrame* Make(const ModuleTable* modules = &FakeModules()) {
    return Load(modules ? new CTestFrame(*modules, &shown_, &answer_) : new CTestFrame(&shown_, &answer_));
  }

  // Makes the window of a frame object of the test's (a derived frame).
  template <class Frame>
  Frame* Load(Frame* frame) {
    frame_ = frame;
    thread_.m_pMainWnd = frame_;
    if (!frame_->LoadFrame(128, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr)) {
      thread_.m_pMainWnd = nullptr;
      frame_ = nullptr;
      return nullptr;
    }
    hwnd_ = frame_->GetSafeHwnd();
    kit::RunUntilIdle();
    Journal().clear();
    return frame;
  }

  // Closes the frame for good when it is still there.
  void Close() {
    if (!frame_ || !::IsWindow(hwnd_)) return;
    for (IPlugInInterface* module : frame_->m_arrModules) {
      if (auto* fake = dynamic_cast<CFakeModule*>(module)) fake->Answer(WM_CLOSE, 0);
    }
    config_.m_bHoldTrayIcon = FALSE;
    frame_->m_bForceClose = TRUE;
    thread_.m_pMainWnd = nullptr;
    ::SendMessageW(hwnd_, WM_CLOSE, 0, 0);
    frame_ = nullptr;
  }

  CFakeModule* Fake(int id) { return dynamic_cast<CFakeModule*>(frame_->m_plnManager.GetModule(id, FALSE)); }
  int CurrentId() {
    IPlugInInterface* current = frame_->CurrentModule();
    return current ? current->GetModuleId() : 0;
  }
  // The text of a resource string, as the frame shows it.
  static std::wstring Res(UINT id) { return CTools::LoadResString(id); }

  CWinThread thread_;  // the test thread's thread object: the main window
  CTestFrame* frame_ = nullptr;
  HWND hwnd_ = nullptr;
  std::vector<Shown> shown_;
  int answer_ = IDOK;
  testkit::TempDir temp_;
};

}  // namespace frametest
