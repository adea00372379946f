// Shared pieces of the message box, matte and progress dialog tests: the
// settings record that names the Classic skin of the program folder, the
// program's own resources, and modal runs driven by timers.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include <functional>
#include <string>

#include "ProgramWindowTest.h"
#include "foundation/AppConfig.h"
#include "foundation/ModalState.h"
#include "mfc/Afx.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace boxtest {

namespace kit = platform::user::test;

// Runs step once the modal loop that the caller enters next is up.
inline void Later(int ms, std::function<void()> step) { QTimer::singleShot(ms, std::move(step)); }

// Runs step ms later, once the queue holds no input or posted message: the
// steps of a gesture stay apart even when a busy machine fires their timers
// in one pass, before the box has taken the previous step.
inline void LaterWhenTaken(int ms, std::function<void()> step) {
  QTimer::singleShot(ms, [step = std::move(step)]() mutable {
    if (HIWORD(GetQueueStatus(QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_POSTMESSAGE)) != 0) {
      LaterWhenTaken(5, std::move(step));
      return;
    }
    step();
  });
}

class BoxTest : public uitest::ProgramTest {
 protected:
  void TearDown() override {
    kit::RunUntilIdle();
    thread_.m_pMainWnd = nullptr;
    ProgramTest::TearDown();
  }

  // A visible top-level window that stands for the program's main window.
  static BOOL CreateMain(CWnd& wnd, int width = 600, int height = 400) {
    return wnd.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"main", WS_POPUP | WS_VISIBLE, 20, 20,
                        width, height, nullptr, nullptr);
  }

  CWinThread thread_;  // the test thread's thread object, for the main window
  testkit::TempDir temp_;
};

}  // namespace boxtest
