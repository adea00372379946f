#include "kernel/Threads.h"

#include <pthread.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "Waitable.h"
#include "kernel/Errors.h"

using platform::sync::StateLock;

namespace {

// Thrown by ExitThread and caught where the thread started, so that the
// thread's destructors run on the way out.
struct ThreadExit {
  DWORD code;
};

class Thread : public platform::sync::OnceSignalled {
 public:
  LPTHREAD_START_ROUTINE start = nullptr;
  LPVOID parameter = nullptr;
  // All below with StateLock() held.
  DWORD id = 0;
  DWORD exitCode = STILL_ACTIVE;
  DWORD suspendCount = 0;
  bool started = false;  // left the suspended start
  int priority = THREAD_PRIORITY_NORMAL;
  std::shared_ptr<Thread> self;  // keeps the object alive while the thread runs
};

thread_local Thread* t_current = nullptr;

// Every thread allocates from the one process heap. Left to itself, glibc
// gives a thread that meets another in the allocator an arena of its own,
// which stays with the process: each worker that decoded photos kept one to
// two megabytes there, and memory freed in one arena served no other. The
// workers make few and large allocations, so sharing the heap costs them no
// time, and what one frees the next reuses.
#if defined(__GLIBC__)
[[maybe_unused]] const bool g_oneHeap = mallopt(M_ARENA_MAX, 1) == 1;
#endif

void Finish(Thread* thread, DWORD code) {
  std::shared_ptr<Thread> keep;
  {
    std::lock_guard<std::mutex> lock(StateLock());
    thread->exitCode = code;
    thread->Signal();
    keep = std::move(thread->self);
  }
  platform::sync::NotifyAll();
}

void* ThreadMain(void* argument) {
  Thread* thread = static_cast<Thread*>(argument);
  t_current = thread;
  {
    std::unique_lock<std::mutex> lock(StateLock());
    thread->id = GetCurrentThreadId();
    platform::sync::NotifyAll();  // CreateThread waits for the id
    while (thread->suspendCount > 0) platform::sync::WaitChanged(lock);
    thread->started = true;
  }
  DWORD code;
  try {
    code = thread->start(thread->parameter);
  } catch (const ThreadExit& exit) {
    code = exit.code;
  }
  t_current = nullptr;
  platform::sync::AbandonOwnedMutexes();
  Finish(thread, code);
  return nullptr;
}

std::shared_ptr<Thread> ThreadOf(HANDLE handle) {
  auto thread = platform::HandleAs<Thread>(handle);
  if (!thread) SetLastError(ERROR_INVALID_HANDLE);
  return thread;
}

}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, LPDWORD threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto thread = std::make_shared<Thread>();
  thread->start = start;
  thread->parameter = parameter;
  thread->suspendCount = (flags & CREATE_SUSPENDED) ? 1 : 0;
  thread->self = thread;

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  // Only a stack larger than the default is asked for: the default here is
  // already larger than Windows' 1 MB.
  size_t defaultSize = 0;
  pthread_attr_getstacksize(&attributes, &defaultSize);
  if (stackSize > defaultSize) pthread_attr_setstacksize(&attributes, stackSize);
  pthread_t native;
  int err = pthread_create(&native, &attributes, &ThreadMain, thread.get());
  pthread_attr_destroy(&attributes);
  if (err != 0) {
    thread->self.reset();
    SetLastError(err == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : platform::Win32ErrorFromErrno(err));
    return nullptr;
  }
  HANDLE handle = platform::MakeHandle(thread);
  {
    // The id is the kernel's thread id, known once the thread runs.
    std::unique_lock<std::mutex> lock(StateLock());
    while (thread->id == 0) platform::sync::WaitChanged(lock);
    if (threadId) *threadId = thread->id;
  }
  return handle;
}

void ExitThread(DWORD exitCode) {
  if (t_current) throw ThreadExit{exitCode};
  // A thread not started here (the main thread): end it without unwinding.
  pthread_exit(nullptr);
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
  auto thread = ThreadOf(handle);
  if (!thread || !exitCode) {
    if (thread) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(StateLock());
  *exitCode = thread->exitCode;
  return TRUE;
}

DWORD ResumeThread(HANDLE handle) {
  auto thread = ThreadOf(handle);
  if (!thread) return static_cast<DWORD>(-1);
  DWORD previous;
  {
    std::lock_guard<std::mutex> lock(StateLock());
    previous = thread->suspendCount;
    if (previous > 0) --thread->suspendCount;
  }
  platform::sync::NotifyAll();
  return previous;
}

DWORD SuspendThread(HANDLE handle) {
  auto thread = ThreadOf(handle);
  if (!thread) return static_cast<DWORD>(-1);
  std::lock_guard<std::mutex> lock(StateLock());
  if (thread->started) {
    // A running thread is never stopped at an arbitrary point.
    SetLastError(ERROR_NOT_SUPPORTED);
    return static_cast<DWORD>(-1);
  }
  return thread->suspendCount++;
}

BOOL SetThreadPriority(HANDLE handle, int priority) {
  auto thread = ThreadOf(handle);
  if (!thread) return FALSE;
  // Kept, not applied: ordinary users may not raise a thread's priority.
  std::lock_guard<std::mutex> lock(StateLock());
  thread->priority = priority;
  return TRUE;
}

int GetThreadPriority(HANDLE handle) {
  auto thread = ThreadOf(handle);
  if (!thread) return 0x7FFFFFFF;  // THREAD_PRIORITY_ERROR_RETURN
  std::lock_guard<std::mutex> lock(StateLock());
  return thread->priority;
}

BOOL TerminateThread(HANDLE handle, DWORD) {
  if (!ThreadOf(handle)) return FALSE;
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

DWORD GetThreadId(HANDLE handle) {
  auto thread = ThreadOf(handle);
  if (!thread) return 0;
  std::lock_guard<std::mutex> lock(StateLock());
  return thread->id;
}

uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned(__stdcall* start)(void*), void* argument,
                         unsigned flags, unsigned* threadId) {
  // The C run-time's routine returns unsigned, as a thread's DWORD code.
  DWORD id = 0;
  HANDLE h = CreateThread(static_cast<LPSECURITY_ATTRIBUTES>(security), stackSize,
                          reinterpret_cast<LPTHREAD_START_ROUTINE>(start), argument, flags, &id);
  if (threadId) *threadId = id;
  return reinterpret_cast<uintptr_t>(h);
}

void _endthreadex(unsigned exitCode) { ExitThread(exitCode); }
