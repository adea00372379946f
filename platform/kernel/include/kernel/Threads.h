// Threads. A thread handle is waitable and signalled once the thread ended.
//
// TerminateThread does not kill: a thread killed at an arbitrary point could
// die holding the process-wide lock. It returns FALSE with
// ERROR_NOT_SUPPORTED; workers are stopped by their stop event instead.
// Suspension exists only for the start: a thread created with
// CREATE_SUSPENDED runs once ResumeThread brings its count to zero.
#pragma once

#include "kernel/Sync.h"

typedef DWORD(WINAPI* PTHREAD_START_ROUTINE)(LPVOID parameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;

#define CREATE_SUSPENDED 0x00000004u
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000u
#define STILL_ACTIVE 259u

#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_IDLE (-15)

HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD threadId);
// Ends the calling thread with the code. The thread's stack is unwound, so
// destructors run; a catch (...) that does not rethrow would stop it.
[[noreturn]] void ExitThread(DWORD exitCode);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
DWORD ResumeThread(HANDLE thread);
DWORD SuspendThread(HANDLE thread);
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
BOOL TerminateThread(HANDLE thread, DWORD exitCode);
DWORD GetThreadId(HANDLE thread);

// The C run-time's way to start a thread; the result is the thread HANDLE.
uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned(__stdcall* start)(void*), void* argument,
                         unsigned flags, unsigned* threadId);
[[noreturn]] void _endthreadex(unsigned exitCode);
