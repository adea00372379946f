#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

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

// Runs a scenario on a thread of its own and gives it a generous deadline: a
// Stop that never returns fails the program instead of hanging it.
void WithinDeadline(const char* what, std::function<void()> scenario, seconds limit = 40s) {
  std::packaged_task<void()> task(std::move(scenario));
  std::future<void> done = task.get_future();
  std::thread runner(std::move(task));
  if (done.wait_for(limit) != std::future_status::ready) {
    std::fprintf(stderr, "%s: still running after %lld s\n", what, static_cast<long long>(limit.count()));
    std::_Exit(1);
  }
  runner.join();
  done.get();
}

// Keeps every core busy while it lives, as other programs and builds do.
class BusyMachine {
 public:
  BusyMachine() {
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores; ++i)
      m_threads.emplace_back([this] {
        while (!m_done.load(std::memory_order_relaxed)) m_spins.fetch_add(1, std::memory_order_relaxed);
      });
  }
  ~BusyMachine() {
    m_done = true;
    for (std::thread& t : m_threads) t.join();
  }

 private:
  std::atomic<bool> m_done{false};
  std::atomic<unsigned long> m_spins{0};
  std::vector<std::thread> m_threads;
};

// Start, the end of the job and Stop in every order: Stop before the job
// began, while it works, between the end of Run and the end of the thread,
// after the thread ended, and no Stop at all before the next Start. Each
// Stop returns, leaves no handle and no running job behind, and the same
// object runs again.
TEST(WorkerThread, StartEndAndStopInEveryOrderBesideABusyMachine) {
  struct Job : THREAD::CThread {
    ~Job() override { Stop(); }
    DWORD Run(LPVOID param) override {
      m_running = true;
      ++m_runs;
      const int work = static_cast<int>(reinterpret_cast<intptr_t>(param));
      if (work < 0) {
        while (!IsStopRequested()) std::this_thread::yield();
      } else {
        for (int i = 0; i < work; ++i) m_spins.fetch_add(1, std::memory_order_relaxed);
      }
      m_running = false;
      return 0;
    }
    std::atomic<bool> m_running{false};
    std::atomic<int> m_runs{0};
    std::atomic<long> m_spins{0};
  };
  enum StopPoint { kAtOnce, kWhileRunning, kRunReturned, kThreadEnded, kNoStop, kStopPoints };

  BusyMachine busy;
  WithinDeadline("start, end and stop", [] {
    std::mt19937 random(20261214);
    Job job;
    int runs = 0;
    const auto until = steady_clock::now() + 6s;
    for (int round = 0; round < 800 && steady_clock::now() < until; ++round) {
      const auto point = static_cast<StopPoint>(random() % kStopPoints);
      // Until stopped (Stop may come before Run began), or a short job that
      // may end before or after Stop.
      const bool untilStopped = point == kWhileRunning || (point == kAtOnce && random() % 2);
      const intptr_t work = untilStopped ? -1 : static_cast<intptr_t>(random() % 20000);
      SCOPED_TRACE(::testing::Message() << "round " << round << ", stop point " << point << ", work " << work);
      ASSERT_TRUE(job.Start(reinterpret_cast<LPVOID>(work)));
      ++runs;
      switch (point) {
        case kWhileRunning:
          ASSERT_TRUE(WaitFor([&] { return job.m_running.load(); }, 30s));
          break;
        case kRunReturned:
          ASSERT_TRUE(WaitFor([&] { return job.m_bFinished == TRUE; }, 30s));
          break;
        case kThreadEnded:
        case kNoStop:
          ASSERT_TRUE(WaitFor([&] { return WaitForSingleObject(job.m_hThread, 0) == WAIT_OBJECT_0; }, 30s));
          break;
        default:
          break;
      }
      if (point == kNoStop) {
        EXPECT_FALSE(job.Start(nullptr)) << "the ended run's handle is still held";
      }
      EXPECT_EQ(job.Stop(), TRUE);
      EXPECT_EQ(job.m_hThread, nullptr);
      EXPECT_FALSE(job.m_running);
      EXPECT_EQ(job.Stop(), TRUE) << "a second Stop has nothing left to do";
      job.m_bFinished = FALSE;
    }
    EXPECT_EQ(job.m_runs.load(), runs);
    EXPECT_GT(runs, 50);
  });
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

// The messages Stop dispatches may stop the same worker again, delete it or
// start its next run (a second press of 取消 while the first one waits).
// The job, once asked to stop, "sends" a message to the stopping thread and
// ends only after it was handled; the handler does one of the above.
struct Nested {
  const char* name;
  bool stopAgain;
  bool deleteIt;
  bool startAgain;
};

class NestedStop : public ::testing::TestWithParam<Nested> {};

std::function<void()> g_handler;

LRESULT CallHandler(const MSG*) {
  ++g_dispatched;
  if (g_handler) g_handler();
  return 0;
}

TEST_P(NestedStop, AStopInsideStopEndsBoth) {
  const Nested nested = GetParam();
  static const MessagePumpHooks hooks = {QueuePeek, QueueTranslate, CallHandler, nullptr};
  platform::InstallMessagePump(&hooks);
  g_dispatched = 0;
  static std::atomic<int> deleted{0};
  deleted = 0;

  struct Job : THREAD::CThread {
    HANDLE m_hHandled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> m_runs{0};
    ~Job() override {
      Stop();
      CloseHandle(m_hHandled);
      ++deleted;
    }
    DWORD Run(LPVOID param) override {
      ++m_runs;
      if (!param) return 0;  // a run that ends at once
      while (!IsStopRequested()) std::this_thread::sleep_for(1ms);
      {
        std::lock_guard<std::mutex> lock(g_queueMutex);
        g_queue.push_back(MSG{nullptr, WM_USER + 3, 0, 0, 0, {0, 0}});
      }
      WaitForSingleObject(m_hHandled, INFINITE);
      return 0;
    }
  };
  auto* job = new Job;
  int untilStopped = 1;
  g_handler = [&] {
    SetEvent(job->m_hHandled);
    if (nested.stopAgain) {
      EXPECT_EQ(job->Stop(), TRUE);
      EXPECT_EQ(job->m_hThread, nullptr);
    }
    if (nested.startAgain) {
      EXPECT_TRUE(job->Start(nullptr));
    }
    if (nested.deleteIt) {
      delete job;
      job = nullptr;
    }
  };

  ASSERT_TRUE(job->Start(&untilStopped));
  WithinDeadline(nested.name, [&] {
    // Not a member read after this Stop when the handler deleted the job.
    Job* const stopping = job;
    EXPECT_EQ(stopping->Stop(), TRUE);
  });
  EXPECT_EQ(g_dispatched.load(), 1);
  if (nested.deleteIt) {
    EXPECT_EQ(deleted.load(), 1);
  } else {
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->m_hThread != nullptr, nested.startAgain) << "the next run is left alone";
    EXPECT_EQ(job->Stop(), TRUE);
    EXPECT_EQ(job->m_runs.load(), nested.startAgain ? 2 : 1);
    delete job;
  }
  g_handler = nullptr;
  platform::InstallMessagePump(nullptr);
}

INSTANTIATE_TEST_SUITE_P(WorkerThread, NestedStop,
                         ::testing::Values(Nested{"stopped again", true, false, false},
                                           Nested{"stopped and deleted", true, true, false},
                                           Nested{"deleted", false, true, false},
                                           Nested{"stopped and started again", true, false, true}),
                         [](const ::testing::TestParamInfo<Nested>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c) {
                             if (*c != ' ') name += *c;
                           }
                           return name;
                         });

}  // namespace
