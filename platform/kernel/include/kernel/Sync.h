// Events, mutexes, waits, critical sections and atomic counters.
//
// Every waitable object (event, mutex, thread, process) is a kernel object
// behind a HANDLE. Events are named within the process: creating a name that
// exists returns the same event and sets ERROR_ALREADY_EXISTS. A named mutex
// is shared with other processes through a lock file in the runtime folder:
// the owner holds an exclusive flock on it, so the lock of a process that
// died is free again and is reported to the next owner as abandoned.
#pragma once

#include "kernel/Handles.h"
#include "kernel/WinTypes.h"


#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64

#ifndef ERROR_NOT_OWNER
#define ERROR_NOT_OWNER 288L
#endif

#define SYNCHRONIZE 0x00100000u
#define EVENT_MODIFY_STATE 0x0002u
#define EVENT_ALL_ACCESS 0x1F0003u
#define MUTEX_ALL_ACCESS 0x1F0001u

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
HANDLE OpenEventW(DWORD access, BOOL inherit, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
#define CreateEvent CreateEventW
#define OpenEvent OpenEventW

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
HANDLE OpenMutexW(DWORD access, BOOL inherit, LPCWSTR name);
BOOL ReleaseMutex(HANDLE mutex);
#define CreateMutex CreateMutexW
#define OpenMutex OpenMutexW

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
// Wake masks of MsgWaitForMultipleObjects. Any mask wakes on a queued
// message; QS_SENDMESSAGE also wakes when another thread sends to the
// calling thread's windows.
#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_ALLINPUT 0x04FF
// Returns WAIT_OBJECT_0 + count when a message is waiting in the calling
// thread's queue (as far as the installed message pump reports one) or, with
// QS_SENDMESSAGE, when another thread sent one: still waiting for the
// caller's PeekMessage, or answered while the wait looked at the queue.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask);

namespace platform {
// The window layer calls this after it queued a message for a thread, so
// that a MsgWaitForMultipleObjects in progress looks at the queue at once.
void WakeMessageWaits();
}  // namespace platform

// A re-entrant lock. The record keeps the Windows size; the lock itself lives
// behind DebugInfo between Initialize and Delete.
typedef struct _RTL_CRITICAL_SECTION {
  void* DebugInfo;
  LONG LockCount;
  LONG RecursionCount;
  HANDLE OwningThread;
  HANDLE LockSemaphore;
  ULONG_PTR SpinCount;
} CRITICAL_SECTION, *LPCRITICAL_SECTION, *PCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);

LONG InterlockedIncrement(volatile LONG* value);
LONG InterlockedDecrement(volatile LONG* value);
LONG InterlockedExchange(volatile LONG* target, LONG value);
LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand);
LONG InterlockedExchangeAdd(volatile LONG* target, LONG value);

void Sleep(DWORD milliseconds);
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
