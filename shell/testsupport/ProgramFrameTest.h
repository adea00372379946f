// Tests over the program's own main window: the frame the application makes,
// with its message boxes answered, loaded once the test has its data and
// closed (its questions answered No) at the end.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ProgramWindowTest.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/Tools.h"
#include "shell/MainFrame.h"
#include "store/Person.h"
#include "user/TestKit.h"

namespace shelltest {

// The main frame, whose message boxes answer OK and keep their texts.
class CProgramFrame : public CMainFrame {
 public:
  std::vector<std::wstring> shown;
  using CMainFrame::CurrentModule;

 protected:
  int ShowMessage(const wchar_t* text, UINT) override {
    shown.emplace_back(text ? text : L"");
    return IDOK;
  }
};

class ProgramFrameTest : public uitest::ProgramTest {
 protected:
  // The program's state before the frame: no tray icon and the guides that
  // guideFlag marks seen.
  void SetUpProgram(const wchar_t* guideFlag) {
    ProgramTest::SetUp();
    THREAD::CreateProcessLock();
    config_.m_bHoldTrayIcon = FALSE;
    config_.m_strGuideFlag = guideFlag;
    CTools::GetInstance();
  }
  // The current person, over a data folder of the test's.
  void UsePerson(const std::wstring& dataFolder) {
    person_ = std::make_unique<CPerson>(dataFolder);
    CPerson::SetCurrent(person_.get());
  }
  void OpenFrame() {
    frame_ = new CProgramFrame;
    app_.m_pMainWnd = frame_;
    ASSERT_TRUE(frame_->LoadFrame(128, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr));
    hwnd_ = frame_->GetSafeHwnd();
    platform::user::test::RunUntilIdle();
  }
  void CloseFrame() {
    if (frame_ && ::IsWindow(hwnd_)) {
      frame_->m_bForceClose = TRUE;
      app_.m_pMainWnd = nullptr;
      uitest::AnswerBoxes(IDNO, [&] { ::SendMessageW(hwnd_, WM_CLOSE, 0, 0); });
    }
    frame_ = nullptr;
    platform::user::test::RunUntilIdle();
  }
  void TearDown() override {
    CloseFrame();
    if (person_) {
      CPerson::SetCurrent(nullptr);
      person_.reset();
    }
    ProgramTest::TearDown();
  }

  CWinApp app_;
  std::unique_ptr<CPerson> person_;
  CProgramFrame* frame_ = nullptr;
  HWND hwnd_ = nullptr;
};

}  // namespace shelltest
