// The per-user window directory: how the top-level windows of one process are
// found and reached from another (a second start finding the first, Monitor
// closing and notifying the main program). Qt-free and POSIX only.
//
// Every published window has one small file in a private folder under
// $XDG_RUNTIME_DIR (or the temporary folder) with its class name, title,
// process and state; each publishing process listens on one local socket in
// that folder. Entries of processes that have ended are ignored and removed.
//
// Windows are known across processes by a directory-wide handle: a tag bit,
// the process id and the window's local handle. Only integer values travel
// between processes: a pointer in wParam or lParam means nothing to the peer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kernel/WinTypes.h"

namespace platform::user::directory {

// What a peer asks of one of this process's windows.
enum class Kind : int {
  Post = 1,        // a posted message: queue it, do not wait for it
  Send = 2,        // a sent message: the peer waits for its result
  Show = 3,        // ShowWindow(wParam = nCmdShow)
  Foreground = 4,  // SetForegroundWindow
};

struct Entry {
  HWND hwnd = nullptr;  // the directory-wide handle
  DWORD processId = 0;
  std::wstring className;
  std::wstring title;
  bool visible = false;
  bool iconic = false;
};

// ---- the publishing side -----------------------------------------------------

// Enters a top-level window (its local handle, below 2^32) into the
// directory, or rewrites its entry. The first call starts this process's
// listener. FALSE with the last error set when the folder or socket cannot be
// made.
BOOL Publish(HWND local, LPCWSTR className, LPCWSTR title, bool visible = false);
BOOL UpdateTitle(HWND local, LPCWSTR title);
BOOL UpdateState(HWND local, bool visible, bool iconic);
// Removes the entry (a window being destroyed); unknown windows are ignored.
void Unpublish(HWND local);

// Runs a peer's request on a serving thread of the listener (never the UI
// thread); several may run at once. For Post, Show and Foreground the handler
// should only queue the work and return (its result, non-zero for done, is the
// peer's BOOL); for Send it waits for the window's answer and returns it.
typedef std::function<LRESULT(HWND local, Kind kind, UINT msg, WPARAM wParam, LPARAM lParam)>
    IncomingHandler;
void SetIncomingHandler(IncomingHandler handler);

// ---- the looking side ----------------------------------------------------------

// The live windows of every other process, in a stable order (process, then
// the order of their local handles). Stale entries are removed on the way.
std::vector<Entry> Enumerate();
// Whether the handle is a directory-wide handle of another process (alive or
// not). Local handles and this process's own directory handles are not.
bool IsForeign(HWND hwnd);
// The live entry of a foreign handle; false when that window or its process
// is gone.
bool Lookup(HWND hwnd, Entry* entry);
// The local handle behind one of this process's own directory handles, or
// null.
HWND LocalOf(HWND hwnd);
// This process's directory handle of a local window (what a peer sees).
HWND DirectoryHandleOf(HWND local);

// Each returns FALSE with the last error set when the window is gone
// (ERROR_INVALID_WINDOW_HANDLE) or the peer did not answer in time
// (ERROR_TIMEOUT).
BOOL PostForeign(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Blocks until the peer's window answered, up to timeoutMs (INFINITE waits
// for as long as the peer lives).
BOOL SendForeign(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs,
                 LRESULT* result);
// TRUE when the window was visible before, as ShowWindow answers.
BOOL ShowForeign(HWND hwnd, int nCmdShow);
BOOL ForegroundForeign(HWND hwnd);

// Called about every 10 ms while SendForeign waits, so that the waiting
// thread can answer messages sent to it meanwhile (a peer that sends back).
void SetSendWaitHook(void (*hook)());

// The directory's folder (no trailing '/'), made on demand; empty when it
// cannot be made safely.
std::string Folder();

}  // namespace platform::user::directory
