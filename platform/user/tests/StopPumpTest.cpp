// Modal loops inside the wait of a thread that stops a worker: the waiting
// thread dispatches a message that opens a dialog, the dialog opens a message
// box, and the worker's blocking send is answered from inside both loops.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <atomic>
#include <string>

#include "UserFixture.h"

using namespace usertest;

namespace {

constexpr UINT kShow = WM_USER + 301, kAsk = WM_USER + 302, kBoxNow = WM_APP + 1;
constexpr UINT kTemplate = 9101;

std::atomic<bool> g_boxOpening{false};
std::atomic<bool> g_workerAnswered{false};
std::mutex g_logMu;
std::vector<std::string> g_log;
void Note(const std::string& what) {
  std::lock_guard<std::mutex> lock(g_logMu);
  g_log.push_back(what);
}

INT_PTR StopDlgProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      Note("dialog-init");
      PostMessageW(hwnd, kBoxNow, 0, 0);
      return TRUE;
    case kBoxNow: {
      // The box is answered once the worker has had its reply.
      auto* poll = new QTimer;
      QObject::connect(poll, &QTimer::timeout, [poll] {
        auto box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!g_workerAnswered || !box) return;
        poll->stop();
        poll->deleteLater();
        box->button(QMessageBox::Ok)->click();
      });
      poll->start(10);
      g_boxOpening = true;
      const int answer = MessageBoxW(hwnd, L"正在停止", L"提示", MB_OK);
      Note("box-returned " + std::to_string(answer));
      EndDialog(hwnd, 77);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

struct Worker {
  HWND target;
  std::atomic<LRESULT> answer{0};
};

DWORD WINAPI WorkerProc(LPVOID p) {
  auto w = static_cast<Worker*>(p);
  PostMessageW(w->target, kShow, 0, 0);
  // The send goes out while the box is up (its loop must answer it).
  for (int waited = 0; !g_boxOpening && waited < 5000; waited += 5) Sleep(5);
  Sleep(50);
  w->answer = SendMessageW(w->target, kAsk, 0, 0);
  Note("worker-answered");
  g_workerAnswered = true;
  return 0;
}

class StopPumpTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    platform::RegisterDialogTemplate(
        kTemplate, DialogTemplate{WS_POPUP | WS_CAPTION, 0, 10, 10, 100, 50, L"停止中", nullptr, 8, nullptr, 0});
    std::lock_guard<std::mutex> lock(g_logMu);
    g_log.clear();
    g_workerAnswered = false;
    g_boxOpening = false;
  }
};

TEST_F(StopPumpTest, MessageBoxInADialogInsideAStopWaitEndsInOrderAndAnswersTheWorker) {
  HWND frame = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 300, 200});
  On(frame, [](HWND hwnd, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m == kAsk) {
      Note("ask");
      *r = 9;
      return true;
    }
    if (m == kShow) {
      const INT_PTR result = DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kTemplate), hwnd, StopDlgProc, 0);
      Note("dialog-returned " + std::to_string(result));
      return true;
    }
    return false;
  });

  Worker worker;
  worker.target = frame;
  HANDLE thread = CreateThread(nullptr, 0, WorkerProc, &worker, 0, nullptr);
  ASSERT_TRUE(thread);
  // The worker base's stop: dispatch what is queued, wait a slice, again.
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (WaitForSingleObject(thread, 200) == WAIT_OBJECT_0) break;
    ASSERT_LT(clock.elapsed(), 10000) << "the stop wait never ended";
  }
  CloseHandle(thread);

  EXPECT_EQ(worker.answer.load(), 9);
  std::lock_guard<std::mutex> lock(g_logMu);
  // The worker is answered while the box is still up; the box returns before
  // its dialog, and the dialog before the stop wait goes on.
  const std::vector<std::string> expected{"dialog-init", "ask", "worker-answered", "box-returned 1",
                                          "dialog-returned 77"};
  EXPECT_EQ(g_log, expected);
  EXPECT_EQ(platform::user::ModalLoopDepth(), 0);
  EXPECT_TRUE(IsWindowEnabled(frame));
  EXPECT_FALSE(FindWindowW(L"#32770", L"停止中"));
}

}  // namespace
