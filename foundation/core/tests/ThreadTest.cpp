#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "foundation/Thread.h"

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// A job that records what it saw and either returns at once or works until
// it is asked to stop.
class Worker : public THREAD::CThread {
 public:
  explicit Worker(bool untilStopped) : m_untilStopped(untilStopped) {}
  ~Worker() override { Stop(); }

  DWORD Run(LPVOID param) override {
    m_param = param;
    m_stopAtStart = IsStopRequested();
    ++m_runs;
    m_running = true;
    while (m_untilStopped && !IsStopRequested()) std::this_thread::sleep_for(1ms);
    m_dwExitCode = 9;
    m_running = false;
    return 0;
  }

  bool m_untilStopped;
  std::atomic<LPVOID> m_param{nullptr};
  std::atomic<int> m_runs{0};
  std::atomic<bool> m_running{false};
  std::atomic<BOOL> m_stopAtStart{TRUE};
};

template <typename Pred>
bool WaitFor(Pred pred, milliseconds limit = 5s) {
  const auto end = steady_clock::now() + limit;
  while (!pred()) {
    if (steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(WorkerThread, StopOnAWorkerThatNeverRanDoesNothing) {
  Worker worker(true);
  EXPECT_EQ(worker.Stop(), TRUE);
  EXPECT_EQ(worker.m_hThread, nullptr);
  EXPECT_FALSE(worker.m_bStopped);
  EXPECT_FALSE(worker.IsStopRequested());
  EXPECT_EQ(THREAD::CThread::ThreadProc(nullptr), 1u);
  THREAD::CThread::StartBlock empty{nullptr, nullptr};
  EXPECT_EQ(THREAD::CThread::ThreadProc(&empty), 1u);
}

TEST(WorkerThread, StopAfterRunReturnedClosesTheHandleWithoutSignalling) {
  Worker worker(false);
  int param = 0;
  ASSERT_TRUE(worker.Start(&param));
  ASSERT_TRUE(WaitFor([&] { return WaitForSingleObject(worker.m_hThread, 0) == WAIT_OBJECT_0; }));
  EXPECT_TRUE(worker.m_bFinished);
  EXPECT_EQ(worker.m_param.load(), &param);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(worker.m_hThread, &code));
  EXPECT_EQ(code, 9u);  // the code the job set
  EXPECT_EQ(worker.Stop(), TRUE);
  EXPECT_EQ(worker.m_hThread, nullptr);
  EXPECT_FALSE(worker.m_bStopped);
  EXPECT_FALSE(worker.IsStopRequested());
}

TEST(WorkerThread, PoliteStopEndsARunningWorkerAndItCanRunAgain) {
  Worker worker(true);
  int first = 1, second = 2;
  ASSERT_TRUE(worker.Start(&first));
  ASSERT_TRUE(WaitFor([&] { return worker.m_running.load(); }));
  EXPECT_FALSE(worker.Start(&second)) << "one run at a time";

  const auto before = steady_clock::now();
  EXPECT_EQ(worker.Stop(), TRUE);
  EXPECT_LT(steady_clock::now() - before, 1s);
  EXPECT_EQ(worker.m_hThread, nullptr);
  EXPECT_TRUE(worker.m_bStopped);
  EXPECT_FALSE(worker.m_running);
  EXPECT_EQ(worker.m_param.load(), &first);

  ASSERT_TRUE(worker.Start(&second));
  ASSERT_TRUE(WaitFor([&] { return worker.m_runs.load() == 2; }));
  EXPECT_FALSE(worker.m_stopAtStart) << "a new run starts with no stop requested";
  EXPECT_EQ(worker.m_param.load(), &second);
  EXPECT_EQ(worker.Stop(), TRUE);
}

TEST(WorkerThread, ForcedStopEndsTheWorkerAndReportsZero) {
  Worker worker(true);
  worker.m_bForceTerminate = TRUE;
  ASSERT_TRUE(worker.Start(nullptr));
  ASSERT_TRUE(WaitFor([&] { return worker.m_running.load(); }));
  EXPECT_EQ(worker.Stop(), FALSE);
  EXPECT_TRUE(worker.m_bFinished);
  EXPECT_TRUE(worker.m_bStopped);
  EXPECT_EQ(worker.m_hThread, nullptr);
  EXPECT_FALSE(worker.m_running) << "the worker ended; it was not left running";
}

std::atomic<bool> g_jobStarted{false};
std::atomic<bool> g_jobEnded{false};

TEST(WorkerThread, DeletingARunningWorkerStopsItFirst) {
  // The job keeps nothing of its own, so the base destructor alone stops it.
  struct Job : THREAD::CThread {
    DWORD Run(LPVOID) override {
      g_jobStarted = true;
      while (!THREAD::CThread::IsStopRequested()) std::this_thread::sleep_for(1ms);
      g_jobEnded = true;
      return 0;
    }
  };
  THREAD::CThread* job = new Job;
  ASSERT_TRUE(job->Start(nullptr));
  // Deleted while it works (not before its Run began: the job is only a
  // base part by the time the base destructor runs).
  ASSERT_TRUE(WaitFor([] { return g_jobStarted.load(); }));
  delete job;
  EXPECT_TRUE(g_jobEnded);
}

// A stand-in for the window layer's queue of the stopping thread.
std::mutex g_queueMutex;
std::deque<MSG> g_queue;
std::atomic<int> g_dispatched{0};
HANDLE g_handled = nullptr;

BOOL QueuePeek(LPMSG msg, HWND, UINT first, UINT last, UINT removeFlag) {
  std::lock_guard<std::mutex> lock(g_queueMutex);
  for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
    if ((first || last) && (it->message < first || it->message > last)) continue;
    *msg = *it;
    if (removeFlag & PM_REMOVE) g_queue.erase(it);
    return TRUE;
  }
  return FALSE;
}
BOOL QueueTranslate(const MSG*) { return FALSE; }
LRESULT QueueDispatch(const MSG*) {
  ++g_dispatched;
  SetEvent(g_handled);
  return 0;
}

TEST(WorkerThread, StopKeepsDispatchingSoAWorkerWaitingOnTheCallerCanEnd) {
  static const MessagePumpHooks hooks = {QueuePeek, QueueTranslate, QueueDispatch, nullptr};
  platform::InstallMessagePump(&hooks);
  g_handled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_dispatched = 0;

  // The job "sends" a message to a window of the stopping thread and blocks
  // until it is handled, as a progress report does.
  struct Reporter : THREAD::CThread {
    DWORD Run(LPVOID) override {
      while (!IsStopRequested()) std::this_thread::sleep_for(1ms);
      {
        std::lock_guard<std::mutex> lock(g_queueMutex);
        MSG msg{};
        msg.message = WM_USER + 1;
        g_queue.push_back(msg);
      }
      WaitForSingleObject(g_handled, INFINITE);
      return 0;
    }
  } reporter;
  ASSERT_TRUE(reporter.Start(nullptr));
  const auto before = steady_clock::now();
  EXPECT_EQ(reporter.Stop(), TRUE);
  EXPECT_LT(steady_clock::now() - before, 2s);
  EXPECT_EQ(g_dispatched.load(), 1);

  platform::InstallMessagePump(nullptr);
  CloseHandle(g_handled);
  g_handled = nullptr;
}

// The main window went (its quit request is queued) while its worker is
// being stopped: the messages before it are handled, the request stays for
// the message loop outside, which would otherwise never end.
TEST(WorkerThread, StopLeavesAQuitRequestForTheLoopOutside) {
  static const MessagePumpHooks hooks = {QueuePeek, QueueTranslate, QueueDispatch, nullptr};
  platform::InstallMessagePump(&hooks);
  g_dispatched = 0;
  {
    std::lock_guard<std::mutex> lock(g_queueMutex);
    g_queue.clear();
    g_queue.push_back(MSG{nullptr, WM_QUIT, 3, 0, 0, {0, 0}});
    g_queue.push_back(MSG{nullptr, WM_USER + 2, 0, 0, 0, {0, 0}});
  }
  Worker worker(true);
  ASSERT_TRUE(worker.Start(nullptr));
  ASSERT_TRUE(WaitFor([&] { return worker.m_running.load(); }));
  EXPECT_EQ(worker.Stop(), TRUE);
  EXPECT_EQ(g_dispatched.load(), 1);
  {
    std::lock_guard<std::mutex> lock(g_queueMutex);
    ASSERT_EQ(g_queue.size(), 1u);
    EXPECT_EQ(g_queue.front().message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(g_queue.front().wParam, 3u);
    g_queue.clear();
  }
  platform::InstallMessagePump(nullptr);
}

}  // namespace
