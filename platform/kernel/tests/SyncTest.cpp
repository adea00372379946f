/*
 * Checks the waiting and locking calls: events, waits on several handles, message waits, critical
 * sections, mutexes and the interlocked operations. Most tests use threads of this process, whose
 * results come back as exit codes or through atomics. The tests for named mutexes go further: a
 * child process takes the mutex and is killed, and lock files are placed in folders prepared to be
 * refused. Whatever a test puts in place for the whole process, such as environment variables or
 * the message hooks, it takes back before it ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ChildProgram.h"
#include "kernel/Kernel.h"
#include "testkit/ScopedEnv.h"
#include "testkit/TestFolders.h"

namespace {

const DWORD kAnyInput = 0x04FF;  // the window layer's QS_ALLINPUT

// Shared by both threads and kept on the stack of WakeTwoWaiters, which therefore waits for the
// threads before it returns.
struct Waiter {
  HANDLE event;
  std::atomic<int>* woken;
};

DWORD WINAPI WaitOnce(LPVOID parameter) {
  auto* waiter = static_cast<Waiter*>(parameter);
  // A waiter that is not woken gives up after half a second and is not counted, so the threads end
  // in either case.
  if (WaitForSingleObject(waiter->event, 500) == WAIT_OBJECT_0) ++*waiter->woken;
  return 0;
}

// Starts two waiters on the event, signals it once and counts who woke.
int WakeTwoWaiters(BOOL manualReset) {
  HANDLE event = CreateEventW(nullptr, manualReset, FALSE, nullptr);
  std::atomic<int> woken{0};
  Waiter waiter{event, &woken};
  HANDLE threads[2] = {CreateThread(nullptr, 0, WaitOnce, &waiter, 0, nullptr),
                       CreateThread(nullptr, 0, WaitOnce, &waiter, 0, nullptr)};
  // A thread that came late would still find the signal, and the count would be the same. The
  // pause is what makes this a test of waking threads that already wait. It is well below their
  // 500 ms.
  Sleep(100);  // both are waiting
  SetEvent(event);
  // Both threads must be done before the event is closed and the counter is read.
  EXPECT_EQ(WaitForMultipleObjects(2, threads, TRUE, 5000), WAIT_OBJECT_0);
  for (HANDLE t : threads) CloseHandle(t);
  CloseHandle(event);
  return woken.load();
}

TEST(SyncTest, AutoResetEventWakesOneWaiterManualWakesAll) {
  EXPECT_EQ(WakeTwoWaiters(FALSE), 1);
  EXPECT_EQ(WakeTwoWaiters(TRUE), 2);
}

TEST(SyncTest, PollConsumesAutoResetSignalOnly) {
  // Both events start out signalled. A wait of 0 ms only looks, but it still takes the signal of
  // an auto-reset event.
  HANDLE autoEvent = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  HANDLE manualEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(manualEvent, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manualEvent, 0), WAIT_OBJECT_0);
  ResetEvent(manualEvent);
  EXPECT_EQ(WaitForSingleObject(manualEvent, 0), WAIT_TIMEOUT);
  CloseHandle(autoEvent);
  CloseHandle(manualEvent);
}

TEST(SyncTest, WaitForMultipleObjectsResults) {
  struct Case {
    const char* what;
    bool set0, set1, set2;
    BOOL waitAll;
    DWORD expected;
  };
  const Case cases[] = {
      {"any: lowest signalled index", false, true, true, FALSE, WAIT_OBJECT_0 + 1},
      {"any: none", false, false, false, FALSE, WAIT_TIMEOUT},
      {"all: one missing", true, false, true, TRUE, WAIT_TIMEOUT},
      {"all: every one", true, true, true, TRUE, WAIT_OBJECT_0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HANDLE events[3];
    const bool set[3] = {c.set0, c.set1, c.set2};
    // Auto-reset events, so that a signal taken by mistake shows in the polls further down.
    for (int i = 0; i < 3; ++i) events[i] = CreateEventW(nullptr, FALSE, set[i] ? TRUE : FALSE, nullptr);
    auto start = std::chrono::steady_clock::now();
    // With events 1 and 2 signalled, a wait for any returns index 1, the lower one.
    EXPECT_EQ(WaitForMultipleObjects(3, events, c.waitAll, 60), c.expected);
    if (c.expected == WAIT_TIMEOUT) {
      // Slightly less than the 60 ms asked for, to allow for the grain of the timers.
      EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(55));
      // A wait-all that failed took nothing: the signalled events still are.
      for (int i = 0; i < 3; ++i) EXPECT_EQ(WaitForSingleObject(events[i], 0), set[i] ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
    }
    for (HANDLE e : events) CloseHandle(e);
  }
}

TEST(SyncTest, WaitOnBadHandleFails) {
  HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  CloseHandle(event);
  // Cleared so that the check below cannot pass on an error left from earlier.
  SetLastError(0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(WaitForMultipleObjects(0, nullptr, FALSE, 0), WAIT_FAILED);
  // The same handle twice is refused when waiting for all, but allowed when waiting for any, which
  // then reports index 0.
  HANDLE live = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  HANDLE twice[2] = {live, live};
  EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);
  CloseHandle(live);
  // Without a message pump, a message wait is an ordinary wait.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, 0), WAIT_FAILED);
}

// Written by the posting thread and read by the waiting one, hence atomic.
std::atomic<bool> g_messageQueued{false};
BOOL PeekQueued(LPMSG, HWND, UINT, UINT, UINT) { return g_messageQueued ? TRUE : FALSE; }
DWORD WINAPI QueueLater(LPVOID) {
  Sleep(50);
  // The flag comes before the wake-up. In the other order a waiter could look, find no message and
  // sleep on.
  g_messageQueued = true;
  platform::WakeMessageWaits();
  return 0;
}

TEST(SyncTest, MessageWaitEndsWhenAMessageArrives) {
  // Static, so the address given to InstallMessagePump is good until the pump is taken out again.
  // Only the hook that looks for messages is filled in.
  static const MessagePumpHooks hooks{PeekQueued, nullptr, nullptr, nullptr};
  platform::InstallMessagePump(&hooks);
  g_messageQueued = false;
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // With neither a message nor a signal the wait runs out, so the hook alone does not end it.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 30, kAnyInput), WAIT_TIMEOUT);
  HANDLE poster = CreateThread(nullptr, 0, QueueLater, nullptr, 0, nullptr);
  // A message is reported as the index just past the handles, which is 1 for a single handle.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 5000, kAnyInput), WAIT_OBJECT_0 + 1);
  // The message is still queued, so now both reasons hold and the event has to win.
  SetEvent(event);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, kAnyInput), WAIT_OBJECT_0);  // objects first
  // Taken out so that later tests wait without a pump.
  platform::InstallMessagePump(nullptr);
  WaitForSingleObject(poster, INFINITE);
  CloseHandle(poster);
  CloseHandle(event);
}

TEST(SyncTest, NamedEventsShareOneObjectWithinTheProcess) {
  HANDLE first = CreateEventW(nullptr, TRUE, FALSE, L"Effect Logical Thread");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // Asks for an auto-reset event, but the name exists. The call gives another handle to the first
  // object, and the kind asked for is ignored.
  HANDLE second = CreateEventW(nullptr, FALSE, TRUE, L"Effect Logical Thread");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  SetEvent(first);
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);  // the first's kind: manual
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
  HANDLE opened = OpenEventW(EVENT_ALL_ACCESS, FALSE, L"Effect Logical Thread");
  EXPECT_NE(opened, nullptr);
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, L"Effect Logical Thread"), nullptr);  // a name has one kind
  // The name lives as long as a handle to the object is open, so all three have to be closed
  // before the last check.
  for (HANDLE h : {first, second, opened}) CloseHandle(h);
  EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, L"Effect Logical Thread"), nullptr);  // gone with its handles
}

TEST(SyncTest, CriticalSectionIsReentrantAndExclusive) {
  // Static, so that the lambda below needs no capture and can be passed as a plain thread
  // function.
  static CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);
  auto otherTries = [](LPVOID) -> DWORD {
    if (!TryEnterCriticalSection(&section)) return 0;
    LeaveCriticalSection(&section);
    return 1;
  };
  // The question has to come from another thread, because the owner may always enter again.
  auto tryFromOtherThread = [&] {
    HANDLE t = CreateThread(nullptr, 0, otherTries, nullptr, 0, nullptr);
    WaitForSingleObject(t, INFINITE);
    // Neither of the two expected answers, so a failed GetExitCodeThread would show.
    DWORD code = 9;
    GetExitCodeThread(t, &code);
    CloseHandle(t);
    return code;
  };
  EXPECT_EQ(tryFromOtherThread(), 0u);
  LeaveCriticalSection(&section);
  EXPECT_EQ(tryFromOtherThread(), 0u);  // still held once
  LeaveCriticalSection(&section);
  EXPECT_EQ(tryFromOtherThread(), 1u);
  DeleteCriticalSection(&section);
}

// The result of the wait becomes the exit code. If the wait succeeds, the thread ends while it
// still owns the mutex.
DWORD WINAPI TakeMutexAndEnd(LPVOID mutex) {
  return WaitForSingleObject(static_cast<HANDLE>(mutex), 0);
}

TEST(SyncTest, MutexOwnershipIsRecursiveAndAbandonedWhenTheOwnerEnds) {
  // Created as owned, and the wait below takes it a second time, so it needs two releases before
  // it is free.
  HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // owner again
  HANDLE other = CreateThread(nullptr, 0, TakeMutexAndEnd, mutex, 0, nullptr);
  WaitForSingleObject(other, INFINITE);
  DWORD code = 0;
  GetExitCodeThread(other, &code);
  CloseHandle(other);
  EXPECT_EQ(code, WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_FALSE(ReleaseMutex(mutex));  // not the owner any more
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));

  // Another thread takes it and ends without releasing it.
  other = CreateThread(nullptr, 0, TakeMutexAndEnd, mutex, 0, nullptr);
  WaitForSingleObject(other, INFINITE);
  GetExitCodeThread(other, &code);
  CloseHandle(other);
  EXPECT_EQ(code, WAIT_OBJECT_0);
  // An abandoned mutex still goes to the waiter, which is why it is released next.
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED);  // free once the thread has ended
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // abandoned only once
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

// A named mutex held by another process, also one started without a runtime
// folder and with another temporary folder (the lock lives beside the user's
// data, whatever the session sets), is free once that process dies.
TEST(SyncTest, NamedMutexHeldByAnotherProcessIsFreeOnceItDies) {
  for (bool otherSession : {false, true}) {
    SCOPED_TRACE(otherSession);
    testkit::TempDir dir;
    const std::string ready = dir.path() + "/ready";
    const std::wstring name = L"brenwick_monitor_mutex@#%@%@#%";
    // The child gets the mutex name and the path of a file in which it reports that it holds the
    // mutex.
    std::wstring command = L"KernelChild hold-mutex \"" + name + L"\" \"" + platform::FromUtf8(ready) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION child{};
    {
      // The child inherits the environment as it is at its start, so the changed variables are
      // needed only inside this block. Passing nullptr removes the variable.
      testkit::ScopedEnv runtime("XDG_RUNTIME_DIR", otherSession ? nullptr : std::getenv("XDG_RUNTIME_DIR"));
      testkit::ScopedEnv temp("TMPDIR", otherSession ? dir.path().c_str() : std::getenv("TMPDIR"));
      ASSERT_TRUE(CreateProcessW(platform::FromUtf8(ChildProgram()).c_str(), command.data(), nullptr, nullptr, FALSE,
                                 0, nullptr, nullptr, &startup, &child));
    }
    // Waits up to 20 seconds (2000 times 10 ms) for the child's report. Going on earlier could
    // make this process the first owner.
    for (int i = 0; i < 2000 && testkit::ReadFileBytes(ready).empty(); ++i) Sleep(10);
    ASSERT_EQ(testkit::ReadFileBytes(ready), "held");

    // As a second instance does: created initially owned, but it existed.
    testkit::TempDir runtime;
    // In the second round this process gets a runtime folder of its own while the child had none,
    // so the two agree on the lock only if its place does not depend on that variable.
    testkit::ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", otherSession ? runtime.path().c_str() : std::getenv("XDG_RUNTIME_DIR"));
    CMutex mutex(TRUE, name.c_str());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // The TRUE above gives ownership only to the one who creates the mutex, so the child still has
    // it.
    EXPECT_FALSE(mutex.Lock(100));

    // Killed, not asked to end, so the child has no chance to release the mutex.
    ASSERT_TRUE(TerminateProcess(child.hProcess, 7));
    EXPECT_EQ(WaitForSingleObject(child.hProcess, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(mutex, 2000), WAIT_ABANDONED);  // the child died owning it
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_TRUE(mutex.Lock(0));
    EXPECT_TRUE(mutex.Unlock());
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
  }
}

// The lock files of named mutexes in hostile places: a link or a second name
// at the lock file's path never gets its target truncated or written, and a
// fallback folder in the temporary folder is used only when it is the
// user's own private folder.
TEST(SyncTest, NamedMutexLockFilesAreNeverFollowedOrTakenFromOthers) {
  testkit::TempDir dir;
  // A data folder open to others is not used: the fallbacks are tried.
  const std::string data = dir.path() + "/data";
  const std::string temp = dir.path() + "/tmp";
  ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(temp.c_str(), 0700), 0);
  // Stands for a file that must survive. The link cases point the lock file's path at it.
  const std::string victim = dir.path() + "/victim";
  const std::string precious = "the only copy";
  const std::string fallback = temp + "/ovelle-" + std::to_string(getuid());
  // Filled in anew each round. The lambdas hold it by reference, so they see the current path.
  std::string lockFile;  // the round's own
  const struct {
    const char* what;
    std::function<bool()> place;  // false: the case cannot be set up here
    bool created;
  } cases[] = {
      {"a fresh private fallback", [] { return true; }, true},
      {"a link at the lock file",
       [&] { return mkdir(fallback.c_str(), 0700) == 0 && symlink(victim.c_str(), lockFile.c_str()) == 0; }, false},
      {"a second name of another file at the lock file",
       [&] { return mkdir(fallback.c_str(), 0700) == 0 && link(victim.c_str(), lockFile.c_str()) == 0; }, false},
      {"a fallback folder open to everyone",
       [&] { return mkdir(fallback.c_str(), 0700) == 0 && chmod(fallback.c_str(), 0777) == 0; }, false},
      {"a fallback that is a link to a folder",
       [&] { return symlink(dir.path().c_str(), fallback.c_str()) == 0; }, false},
      {"a fallback folder another user made",
       [&] { return geteuid() == 0 && mkdir(fallback.c_str(), 0700) == 0 && chown(fallback.c_str(), 65534, 65534) == 0; },
       false},
  };
  // The data folder is open to others and there is no runtime folder, which leaves the one in
  // TMPDIR as the place to try.
  testkit::ScopedEnv dataEnv("XDG_DATA_HOME", data.c_str());
  testkit::ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  testkit::ScopedEnv tempEnv("TMPDIR", temp.c_str());
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // chmod is not subject to the umask, unlike the mode given to mkdir, so the folder is really
    // open to everyone.
    chmod(data.c_str(), 0777);
    // Without a slash at the end, rm removes a link itself and not the folder it points to, which
    // here would be the test's own.
    std::system(("rm -rf '" + fallback + "'").c_str());
    dir.Write("victim", precious);
    // Each round a name of its own: a name once made stays known in the process.
    const std::string name = "held" + std::to_string(round++);
    // Has to match the path the mutex code uses, or the traps would lie beside it. Round 1, for
    // example, gives "ovelle-mutex-held1.lock".
    lockFile = fallback + "/ovelle-mutex-" + name + ".lock";
    if (!c.place()) continue;
    HANDLE mutex = CreateMutexW(nullptr, TRUE, platform::FromUtf8(name).c_str());
    EXPECT_EQ(mutex != nullptr, c.created);
    if (mutex) {
      struct stat st;
      // lstat does not follow links, so a link to a folder would not pass as a folder. The mask
      // 077 covers all rights of group and others.
      ASSERT_EQ(lstat(fallback.c_str(), &st), 0);
      EXPECT_TRUE(S_ISDIR(st.st_mode) && (st.st_mode & 077) == 0);
      ReleaseMutex(mutex);
      CloseHandle(mutex);
    }
    // Checked whether or not the mutex was made: a refusal must not have touched the file either.
    EXPECT_EQ(testkit::ReadFileBytes(victim), precious);
  }
}

TEST(SyncTest, InterlockedOperationsReturnTheRightValue) {
  volatile LONG value = 5;
  // Increment and decrement return the new value, the exchanges the old one.
  EXPECT_EQ(InterlockedIncrement(&value), 6);
  EXPECT_EQ(InterlockedDecrement(&value), 5);
  EXPECT_EQ(InterlockedExchange(&value, 9), 5);
  // The new value comes before the one compared with: 9 is not 8, so the 1 is not stored. The
  // second call compares with 9, stores 1 and still returns 9.
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 8), 9);  // no match: unchanged
  EXPECT_EQ(value, 9);
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 9), 9);
  EXPECT_EQ(value, 1);
}

}  // namespace
