// The progress dialog with real workers: ending on UWM_THREAD_DONE and at
// 100 %, the Cancel button with and without the worker's events (pause, ask,
// stop), the disabled Cancel of the story export, keys, and its picture.
#include <QFile>

#include <signal.h>

#include <atomic>
#include <thread>

#include "BoxFixture.h"
#include "ProgressDialogRun.h"
#include "foundation/ImageButton.h"
#include "foundation/ProgressDlg.h"
#include "foundation/Thread.h"
#include "user/MessageLoop.h"

namespace boxtest {
namespace {

class CProbeDlg : public CProgressDlg {
 public:
  using CProgressDlg::CProgressDlg;
  using CProgressDlg::m_btnCancel;
  std::function<void(CProbeDlg&)> onInit;
  BOOL OnInitDialog() override {
    BOOL r = CProgressDlg::OnInitDialog();
    if (onInit) onInit(*this);
    return r;
  }
};

// A job in whole percentages. A pausable job waits on the pause event before
// every step, ends early when the stop event is set and then sets the
// finished event.
class CJob : public THREAD::CThread {
 public:
  HANDLE stop = nullptr, finished = nullptr, pause = nullptr;
  int stepMs = 2;
  int last = 100;          // the last percentage reported
  bool pack = false;       // report as the story export does
  bool postDone = false;   // post UWM_THREAD_DONE at the end
  bool sendOnStop = false;  // talk to the dialog's thread before finishing
  LPARAM doneParam = 0;
  std::atomic<int> reached{-1};
  std::atomic<bool> stoppedEarly{false};

  DWORD Run(LPVOID param) override {
    auto* dlg = static_cast<CProgressDlg*>(param);
    for (int p = 0; p <= last; ++p) {
      if (pause) ::WaitForSingleObject(pause, INFINITE);
      if (stop && ::WaitForSingleObject(stop, 0) == WAIT_OBJECT_0) {
        stoppedEarly = true;
        break;
      }
      if (pack) {
        dlg->SetPackProgress(p, p * 3);
      } else {
        dlg->SetProgress(p);
      }
      reached = p;
      ::Sleep(stepMs);
    }
    if (postDone) ::PostMessageW(dlg->GetSafeHwnd(), UWM_THREAD_DONE, 0, doneParam);
    // A message sent to the dialog's thread is answered only while that
    // thread handles messages during its wait.
    if (sendOnStop && stoppedEarly) ::SendMessageW(dlg->GetSafeHwnd(), WM_NULL, 0, 0);
    if (finished) ::SetEvent(finished);
    return 0;
  }
};

// The events of a pausable job, handed to the dialog as its starters hand
// them; closed at the end of the scope (the job stopped by then).
struct JobEvents {
  JobEvents(CJob& job, CProgressDlg& dlg) : job_(job) {
    job.stop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    job.finished = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    job.pause = ::CreateEventW(nullptr, TRUE, TRUE, nullptr);
    dlg.m_hStopEvent = job.stop;
    dlg.m_hFinishedEvent = job.finished;
    dlg.m_hPauseEvent = job.pause;
  }
  ~JobEvents() {
    for (HANDLE event : {job_.stop, job_.finished, job_.pause}) ::CloseHandle(event);
  }
  CJob& job_;
};

// Starts the job once the dialog's loop runs, as the starters do.
void StartWithDialog(CProbeDlg& dlg, CJob& job) {
  dlg.onInit = [&job](CProbeDlg& d) { Later(10, [&job, &d] { job.Start(&d); }); };
}

// A click on the dialog's own 取消.
void ClickCancel(CProbeDlg& d) {
  CRect rc;
  d.m_btnCancel.GetClientRect(&rc);
  kit::Click(d.m_btnCancel.m_hWnd, rc.CenterPoint());
}

void SetSkin(CProgressDlg& dlg, const std::wstring& skin) {
  dlg.SetBkImage(CString((skin + L"ToolBarWnd/ProgressBK.png").c_str()));
  dlg.SetAnimImage(CString((skin + L"ToolBarWnd/DownLoad.gif").c_str()));
  dlg.SetTitle(L"正在导入照片");
  dlg.m_nFramePause = 10;
}

class ProgressTest : public BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    config_.GetSkinFolder(skin_);
  }
  std::wstring skin_;
};

TEST_F(ProgressTest, EndsWithOkAt100PercentWithoutCancelButton) {
  CProbeDlg dlg(TRUE, nullptr);
  SetSkin(dlg, skin_);
  CJob job;
  StartWithDialog(dlg, job);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetProgress(), 100);
  job.Stop();
}

TEST_F(ProgressTest, StaysOpenAt100PercentWithCancelOrKeepOpenUntilTheWorkerEndsIt) {
  struct Case {
    BOOL cancel, keepOpen;
    LPARAM doneParam;
    INT_PTR result;
  };
  const Case cases[] = {{TRUE, FALSE, 0, IDOK}, {FALSE, TRUE, 0, IDOK}, {FALSE, TRUE, 1, IDCANCEL}};
  for (const Case& c : cases) {
    CProbeDlg dlg(TRUE, nullptr);
    SetSkin(dlg, skin_);
    dlg.m_bShowCancel = c.cancel;
    dlg.m_bKeepOpen = c.keepOpen;
    CJob job;
    bool openAt100 = false;
    dlg.onInit = [&](CProbeDlg& d) {
      Later(10, [&] { job.Start(&d); });
      Later(100, [&] {
        kit::RunUntil([&] { return job.reached == 100; }, 3000);
        kit::RunFor(150);
        openAt100 = ::IsWindowVisible(d.m_hWnd) != FALSE;
        d.PostMessage(UWM_THREAD_DONE, 0, c.doneParam);
      });
    };
    EXPECT_EQ(dlg.DoModal(), c.result) << c.cancel << c.keepOpen;
    EXPECT_TRUE(openAt100) << c.cancel << c.keepOpen;
    job.Stop();
  }
}

TEST_F(ProgressTest, WorkerThatEndsBeforeTheWindowExistsStillClosesIt) {
  CProbeDlg dlg(TRUE, nullptr);
  SetSkin(dlg, skin_);
  CJob job;
  job.stepMs = 0;
  job.Start(&dlg);
  ::WaitForSingleObject(job.m_hThread, 5000);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  job.Stop();
}

TEST_F(ProgressTest, AWorkerWaitsForTheWindowUntilItComesItsBoundRunsOutOrItIsStopped) {
  CProbeDlg never(TRUE, nullptr);
  EXPECT_EQ(WaitForProgressWindow(nullptr, 0, 1), nullptr);
  EXPECT_EQ(WaitForProgressWindow(&never, 3, 1), nullptr);
  int asked = 0;
  EXPECT_EQ(WaitForProgressWindow(&never, 0, 1, [&] { return ++asked == 2; }), nullptr);
  EXPECT_EQ(asked, 2);

  // Started before the dialog runs, the worker finds its window and ends it.
  CProbeDlg dlg(TRUE, nullptr);
  SetSkin(dlg, skin_);
  HWND seen = nullptr;
  std::thread worker([&] {
    seen = WaitForProgressWindow(&dlg, 6000, 5);
    if (seen) ::PostMessageW(seen, UWM_THREAD_DONE, 0, 0);
  });
  EXPECT_EQ(uitest::RunProgressDialog(dlg), IDOK);
  worker.join();
  EXPECT_NE(seen, nullptr);
}

TEST_F(ProgressTest, CancelWithoutEventsEndsAtOnceWithoutAsking) {
  CProbeDlg dlg(TRUE, nullptr);
  SetSkin(dlg, skin_);
  dlg.m_bShowCancel = TRUE;
  CJob job;
  job.last = 50;
  int depthAfterClick = -1;
  dlg.onInit = [&](CProbeDlg& d) {
    Later(10, [&] { job.Start(&d); });
    Later(60, [&] {
      ClickCancel(d);
      // A question would raise the modal flag; nothing answers it here.
      Later(100, [&] { depthAfterClick = CModalState::Depth(); });
    });
  };
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  kit::RunFor(150);
  EXPECT_LE(depthAfterClick, 0);
  job.Stop();
}

// The message box shown last (see MessageBoxTest.cpp).
HWND NewestBoxWindow() {
  HWND newest = nullptr;
  ::EnumWindows(
      [](HWND hwnd, LPARAM lParam) -> BOOL {
        if (::IsWindowVisible(hwnd) && (::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED) &&
            !::GetLayeredWindowAttributes(hwnd, nullptr, nullptr, nullptr) &&
            !(::GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD)) {
          *reinterpret_cast<HWND*>(lParam) = hwnd;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&newest));
  return newest;
}

TEST_F(ProgressTest, CancelWithEventsPausesAsksAndStopsOnlyOnOk) {
  CProbeDlg dlg(TRUE, nullptr);
  SetSkin(dlg, skin_);
  dlg.m_bShowCancel = TRUE;
  CJob job;
  job.stepMs = 20;  // about two seconds for the whole job
  job.sendOnStop = true;
  JobEvents events(job, dlg);

  int heldAt = -1, stillHeld = -1, depthWhileAsking = -1;
  bool openAfterNo = false, resumed = false;
  auto clickCancel = [&dlg] {
    CRect rc;
    dlg.m_btnCancel.GetClientRect(&rc);
    kit::Click(dlg.m_btnCancel.m_hWnd, rc.CenterPoint());
  };
  dlg.onInit = [&](CProbeDlg& d) {
    Later(10, [&] { job.Start(&d); });
    Later(200, [&] {
      clickCancel();
      // The question is up: the worker waits on the pause event.
      Later(150, [&] {
        depthWhileAsking = CModalState::Depth();
        heldAt = job.reached;
        kit::RunFor(150);
        stillHeld = job.reached;
        kit::Key(NewestBoxWindow(), Qt::Key_Escape);  // not OK: go on
        Later(150, [&] {
          openAfterNo = ::IsWindowVisible(d.m_hWnd) != FALSE;
          resumed = job.reached > stillHeld;
          clickCancel();
          Later(150, [&] { kit::Key(NewestBoxWindow(), Qt::Key_Return); });  // OK
        });
      });
    });
  };
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(depthWhileAsking, 1);
  EXPECT_GE(heldAt, 0);
  EXPECT_EQ(stillHeld, heldAt);
  EXPECT_TRUE(openAfterNo);
  EXPECT_TRUE(resumed);
  // The dialog returned only once the worker had stopped, early.
  EXPECT_EQ(::WaitForSingleObject(job.finished, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(job.stoppedEarly);
  EXPECT_LT(job.reached, 100);
  job.Stop();
}

// The session's end (a termination signal) while a job runs: a dialog with
// Cancel ends as its Cancel does, without a person to answer its question,
// once the worker stopped, also when its question was open then; one
// without Cancel goes on until its job ends.
TEST_F(ProgressTest, TheSessionsEndIsItsCancelAndLeavesAJobWithoutCancelRunning) {
  enum class Open { Nothing, Question };
  struct Case {
    const char* label;
    bool cancellable;
    Open open;
  };
  for (const Case& c : {Case{"with Cancel", true, Open::Nothing}, Case{"without Cancel", false, Open::Nothing},
                        Case{"with its question open", true, Open::Question}}) {
    SCOPED_TRACE(c.label);
    CProbeDlg dlg(TRUE, nullptr);
    SetSkin(dlg, skin_);
    dlg.m_bShowCancel = c.cancellable;
    CJob job;
    job.stepMs = 10;  // about a second for the whole job
    job.sendOnStop = true;
    JobEvents events(job, dlg);
    platform::user::WatchEndRequests([] { platform::user::EndModalWindows(); });
    bool asked = false;
    dlg.onInit = [&](CProbeDlg& d) {
      Later(10, [&] { job.Start(&d); });
      if (c.open == Open::Question) {
        Later(100, [&] { ClickCancel(d); });
        Later(250, [&] {
          asked = NewestBoxWindow() != nullptr;
          raise(SIGTERM);
        });
      } else {
        Later(150, [] { raise(SIGTERM); });
      }
    };
    const INT_PTR result = dlg.DoModal();
    platform::user::WatchEndRequests(nullptr);
    signal(SIGTERM, SIG_DFL);
    EXPECT_TRUE(asked || c.open != Open::Question) << "no question over the dialog";
    if (c.cancellable) {
      // Returned once the worker had stopped, early.
      EXPECT_EQ(::WaitForSingleObject(job.finished, 0), WAIT_OBJECT_0);
      EXPECT_EQ(result, IDCANCEL);
      EXPECT_TRUE(job.stoppedEarly);
      EXPECT_LT(job.reached, 100);
    } else {
      EXPECT_EQ(result, IDOK);
      EXPECT_EQ(job.reached, 100);
    }
    job.Stop();
  }
}

// The job ends by itself while the person is asked whether to cancel it:
// answered No, the dialog ends as the job did.
TEST_F(ProgressTest, AJobThatEndsWhileItsQuestionIsOpenEndsTheDialogOnceAnswered) {
  CProbeDlg dlg(TRUE, nullptr);
  SetSkin(dlg, skin_);
  dlg.m_bShowCancel = TRUE;
  CJob job;
  job.stepMs = 2;
  job.last = 10;
  job.postDone = true;
  JobEvents events(job, dlg);
  ::ResetEvent(job.pause);  // the job waits until the question is up
  bool asked = false;
  dlg.onInit = [&](CProbeDlg& d) {
    Later(10, [&] { job.Start(&d); });
    Later(100, [&] { ClickCancel(d); });
    Later(250, [&] {
      asked = NewestBoxWindow() != nullptr;
      ::SetEvent(job.pause);  // the job runs to its end meanwhile
      Later(300, [&] { kit::Key(NewestBoxWindow(), Qt::Key_Escape); });  // not OK
    });
  };
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(asked);
  EXPECT_EQ(job.reached, 10);
  job.Stop();
}

TEST_F(ProgressTest, PackProgressAt100DisablesCancelBeforeTheEnd) {
  CProbeDlg dlg(TRUE, nullptr);
  SetSkin(dlg, skin_);
  dlg.m_bShowCancel = TRUE;
  CJob job;
  job.pack = true;
  job.postDone = true;
  int stateAtDone = -1;
  BOOL enabledAtDone = TRUE;
  StartWithDialog(dlg, job);
  // The worker posts its end right after 100 %; the state is read when the
  // dialog handles it.
  auto previous = dlg.onInit;
  dlg.onInit = [&, previous](CProbeDlg& d) {
    previous(d);
    Later(20, [&] {
      kit::RunUntil([&] { return job.reached == 100; }, 3000);
      stateAtDone = d.m_btnCancel.GetImageState();
      enabledAtDone = d.m_btnCancel.IsWindowEnabled();
    });
  };
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(stateAtDone, IMAGEBTN_DISABLED);
  EXPECT_FALSE(enabledAtDone);
  job.Stop();
}

TEST_F(ProgressTest, EnterAndEscapeDoNotCloseIt) {
  CProbeDlg dlg(TRUE, nullptr);
  SetSkin(dlg, skin_);
  dlg.m_bKeepOpen = TRUE;
  bool openAfterKeys = false;
  dlg.onInit = [&](CProbeDlg& d) {
    Later(20, [&] {
      kit::Key(d.m_hWnd, Qt::Key_Return);
      kit::Key(d.m_hWnd, Qt::Key_Escape);
    });
    Later(150, [&] {
      openAfterKeys = ::IsWindowVisible(d.m_hWnd) != FALSE;
      d.PostMessage(UWM_THREAD_DONE, 0, 0);
    });
  };
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(openAfterKeys);
}

TEST_F(ProgressTest, ShapedByItsPictureAndShowsThePercentage) {
  CProbeDlg dlg(TRUE, nullptr);
  SetSkin(dlg, skin_);
  dlg.m_bShowCancel = TRUE;
  dlg.m_bShowMinimize = TRUE;
  QImage at0, at42;
  bool corner = true, inside = false;
  dlg.onInit = [&](CProbeDlg& d) {
    Later(50, [&] {
      at0 = kit::Capture(d.m_hWnd);
      d.SetProgress(42);
    });
    Later(150, [&] {
      at42 = kit::Capture(d.m_hWnd);
      at42.save(QString::fromStdString(testkit::CaptureFolder()) + "/progress.png", "PNG");
      HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
      if (::GetWindowRgn(d.m_hWnd, rgn)) {
        corner = ::PtInRegion(rgn, 0, 0);
        inside = ::PtInRegion(rgn, 200, 40);
      }
      ::DeleteObject(rgn);
      d.PostMessage(UWM_THREAD_DONE, 0, 0);
    });
  };
  EXPECT_EQ(dlg.DoModal(), IDOK);
  ASSERT_EQ(at42.width(), 400);
  ASSERT_EQ(at42.height(), 84);
  EXPECT_FALSE(corner);  // the picture's transparent corner is cut away
  EXPECT_TRUE(inside);
  // Right of the busy animation (48 pixels wide at x 30) only the percentage
  // changed, around (88, 30); the title did not move.
  QRect changed;
  for (int y = 0; y < at42.height(); ++y)
    for (int x = 80; x < at42.width(); ++x)
      if (at0.pixel(x, y) != at42.pixel(x, y)) changed |= QRect(x, y, 1, 1);
  ASSERT_FALSE(changed.isEmpty());
  EXPECT_GE(changed.left(), 85);
  EXPECT_LE(changed.right(), 139);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(testkit::CaptureFolder()) + "/progress.png"));
}

// A new percentage leaves nothing of the old one behind: the dialog shows
// exactly what a dialog that opened at the new percentage shows, though the
// text starts left of the percentage rectangle and "100%" is wider than it.
TEST_F(ProgressTest, NewPercentageLeavesNothingOfTheOld) {
  auto shownAfter = [&](std::vector<int> steps) {
    CProbeDlg dlg(TRUE, nullptr);
    SetSkin(dlg, skin_);
    dlg.SetAnimImage(L"");  // nothing else moves between the pictures
    dlg.m_bKeepOpen = TRUE;
    dlg.SetProgress(steps.front());  // before the window exists: its first picture
    QImage shown;
    dlg.onInit = [&](CProbeDlg& d) {
      int at = 50;
      for (size_t i = 1; i < steps.size(); ++i, at += 100) Later(at, [&d, p = steps[i]] { d.SetProgress(p); });
      Later(at, [&] {
        ::UpdateWindow(d.m_hWnd);
        shown = kit::Capture(d.m_hWnd);
        d.PostMessage(UWM_THREAD_DONE, 0, 0);
      });
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    return shown;
  };
  const QImage fresh = shownAfter({42});
  ASSERT_FALSE(fresh.isNull());
  for (int old : {88, 100}) {
    const QImage after = shownAfter({0, old, 42});
    ASSERT_EQ(after.size(), fresh.size());
    QRect left;
    for (int y = 0; y < fresh.height(); ++y)
      for (int x = 0; x < fresh.width(); ++x)
        if (after.pixel(x, y) != fresh.pixel(x, y)) left |= QRect(x, y, 1, 1);
    EXPECT_TRUE(left.isEmpty()) << old << " % left pixels at " << left.x() << "," << left.y() << " "
                                << left.width() << "x" << left.height();
  }
}

}  // namespace
}  // namespace boxtest
