/*
 * Exercises thread creation, waiting, suspension and exit codes through the Windows-style calls.
 * Workers report back through their exit code or through the file's atomics, which are checked for
 * the final result after a wait has reported the end of the thread. Each test that uses such an
 * atomic resets it before it creates the worker, so a repeated run in one process does not see an
 * old value.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "kernel/Kernel.h"

namespace {

DWORD WINAPI ReturnParameter(LPVOID parameter) {
  // Keeps the thread alive long enough for the test to see STILL_ACTIVE and a zero wait that times
  // out.
  Sleep(50);
  return static_cast<DWORD>(reinterpret_cast<uintptr_t>(parameter));
}

TEST(ThreadsTest, ExitCodeIsStillActiveUntilTheThreadEnds) {
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, ReturnParameter, reinterpret_cast<LPVOID>(uintptr_t{42}), 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  EXPECT_EQ(GetThreadId(thread), id);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);  // stays signalled
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_TRUE(CloseHandle(thread));
  EXPECT_FALSE(GetExitCodeThread(thread, &code));
}

struct Flag {
  std::atomic<bool>* set;
  // Runs when the stack holding the flag unwinds, so a true value shows that ExitThread ran the
  // destructors of the thread's frames.
  ~Flag() { *set = true; }
};

std::atomic<bool> g_unwound{false};

DWORD WINAPI EndThroughExitThread(LPVOID) {
  Flag flag{&g_unwound};
  ExitThread(7);
}

unsigned __stdcall EndThroughEndThreadEx(void*) {
  _endthreadex(9);
}

TEST(ThreadsTest, ExitThreadEndsWithItsCodeAndUnwinds) {
  g_unwound = false;
  HANDLE thread = CreateThread(nullptr, 0, EndThroughExitThread, nullptr, 0, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, 7u);
  EXPECT_TRUE(g_unwound.load());
  CloseHandle(thread);

  unsigned id = 0;
  auto crt = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, EndThroughEndThreadEx, nullptr, 0, &id));
  EXPECT_NE(id, 0u);
  EXPECT_EQ(WaitForSingleObject(crt, 5000), WAIT_OBJECT_0);
  GetExitCodeThread(crt, &code);
  EXPECT_EQ(code, 9u);
  CloseHandle(crt);
}

std::atomic<int> g_runs{0};
DWORD WINAPI CountRun(LPVOID) {
  ++g_runs;
  return 0;
}

TEST(ThreadsTest, SuspendedStartRunsOnlyAfterResume) {
  g_runs = 0;
  HANDLE thread = CreateThread(nullptr, 0, CountRun, nullptr, CREATE_SUSPENDED, nullptr);
  // Suspend and resume return the count from before the call: creation leaves 1, this raises it to
  // 2, the first resume lowers it to 1, and the second to 0, which starts the thread.
  EXPECT_EQ(SuspendThread(thread), 1u);  // still before the start: counts
  EXPECT_EQ(ResumeThread(thread), 2u);
  EXPECT_EQ(WaitForSingleObject(thread, 100), WAIT_TIMEOUT);
  EXPECT_EQ(g_runs.load(), 0);
  EXPECT_EQ(ResumeThread(thread), 1u);
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(g_runs.load(), 1);
  EXPECT_EQ(ResumeThread(thread), 0u);
  CloseHandle(thread);
}

DWORD WINAPI WaitForStop(LPVOID stop) { return WaitForSingleObject(static_cast<HANDLE>(stop), INFINITE); }

TEST(ThreadsTest, TerminateThreadRefusesAndTheWorkerStopsByItsEvent) {
  // Manual-reset and unsignalled at first. The worker waits on this handle, so it is closed only
  // after the thread has ended.
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, WaitForStop, stop, 0, nullptr);
  EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL));
  SetLastError(0);
  EXPECT_FALSE(TerminateThread(thread, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_EQ(WaitForSingleObject(thread, 50), WAIT_TIMEOUT);  // still running
  EXPECT_EQ(SuspendThread(thread), static_cast<DWORD>(-1));  // never paused mid-run
  SetEvent(stop);
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  CloseHandle(thread);
  CloseHandle(stop);
}

}  // namespace
