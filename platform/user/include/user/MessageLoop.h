// The window layer's own entry points for the framework above it (the MFC
// window classes): the pre-translate filter, modal loops and the
// layer's start-up. Qt-free, like WinUser.h.
#pragma once

#include "user/WinUser.h"

namespace platform::user {

// Called for every queued message (input and posted) before it is translated
// and dispatched, however it was pumped: the Qt event loop, GetMessageW
// loops, modal loops. Returning TRUE means the message was handled there and
// is not dispatched. The framework walks its PreTranslateMessage chain here.
typedef BOOL (*PreTranslateFilter)(MSG* msg);
void SetPreTranslateFilter(PreTranslateFilter filter);

// Offers a message to the filter, then translates and dispatches it: the one
// delivery path of every queued message.
//
// A close (WM_CLOSE, SC_CLOSE) that would reach a window while a handler that
// began after the window was made still runs a loop below (a modal window, a
// wait that keeps the windows answering) is held, whether posted or sent from
// another thread or process (a send is answered at once with 0); it comes
// once that handler has returned. A modal loop's own window, its children and
// windows made since close at once.
void DeliverMessage(MSG* msg);

// Runs a nested message loop for `hwnd` (a modal dialog or message box) until
// EndModalLoop(hwnd) or the window is destroyed; returns the result given to
// EndModalLoop (or -1 when the window went away first). Loops nest: a loop
// ended while an inner one still runs returns once the inner one has. A
// WM_QUIT met inside is put back for the outer loop.
INT_PTR RunModalLoop(HWND hwnd);
BOOL EndModalLoop(HWND hwnd, INT_PTR result);
// Number of modal loops running on the calling thread.
int ModalLoopDepth();

// Installs the layer: the Qt application must exist. Creating the first
// window does this too; the kernel's message-pump hook is installed here.
void InitWindowLayer();

// Requests from outside to end the program: SIGTERM, SIGHUP and SIGINT
// (logout, shutdown, a closed terminal, Ctrl+C) and the session manager's
// end of the session. Each calls onRequest on the GUI thread from its loop
// (a signal itself only wakes the loop); EndRequests() counts them, and
// from the first one on GetSystemMetrics(SM_SHUTTINGDOWN) answers 1. A signal
// the process was started with ignored (nohup, a background job) stays
// ignored. Null gives the signals back their default and forgets the
// requests.
typedef void (*EndRequestHandler)();
void WatchEndRequests(EndRequestHandler onRequest);
int EndRequests();
// The windows refused an end request's close (the person cancelled at a
// save question): the session goes on, so later closes are ordinary ones
// again (a tray setting holds, nothing counts as the session's end). A lost
// display is never forgotten.
void ForgetEndRequests();
// The display's connection broke (the X server ended with the session under
// the program): onLost runs on the GUI thread, with the layer running
// without the display (nothing waits for Qt's loop, a modal loop ends at
// once, a message box gives its keeping answer
// unseen, see KeepingAnswer). Met by the
// layer's own loop, the loss waits for a close under way to end first (it
// goes on without the display); met by Qt, which ends the process next,
// onLost runs at once. The loss counts as an end request; the end handler
// is not called for it.
typedef void (*DisplayLostHandler)();
void WatchDisplayLoss(DisplayLostHandler onLost);
// Whether the layer runs without the display since its loss: a window of the
// program's own that would ask something answers as the system box does.
bool WithoutDisplay();
// The window of the calling thread's outermost modal loop, or null.
HWND OutermostModalWindow();

// The session ends: from an end request until the windows refuse it
// (ForgetEndRequests), for good once the display is lost, and while the
// program stores for the session manager's save. Meanwhile nothing waits
// for a person: a question gives its keeping answer, a modal window ends
// as its cancel ends it, and a dialog of the desktop (a library's own too)
// is cancelled as it shows.
bool SessionEnding();
// Sent to the window of each modal loop that runs while the session ends
// (the loop's own window, wParam and lParam 0): the window ends as its
// cancel ends it, dropping its own unsaved input, and a question ends with
// its keeping answer. A window that cannot end now (a job that cannot be
// stopped) goes on, and its loop with it. A dialog's default handling is
// its Cancel.
constexpr UINT WM_SESSIONENDMODAL = 0x03F0;
// Ends every modal window of the calling thread, innermost first: the
// desktop's own boxes give their keeping answer, its file dialogs (and a box
// inside one), menus and every other dialog of the desktop that shows (a
// library's sign-in in a loop of its own) are cancelled, and each modal
// loop's window is sent WM_SESSIONENDMODAL. A modal loop that starts later
// while the session ends is sent it at once.
void EndModalWindows();
// Whether every modal loop of the calling thread has been ended (or has
// lost its window), so that nothing below waits for a person.
bool ModalWindowsEnded();
// The session manager (XSMP): the layer answers it itself, as its own
// client. Called before the Qt application exists, it keeps the manager's
// address from Qt's own client; WatchEndRequests then connects, from a
// thread of its own, so that a manager that is slow or never answers holds
// nothing up. A save for a shutdown stores (see WatchSessionSaves) and
// leaves the program running: it answers success only once what it holds
// is stored, trying again for a few seconds while the manager waits, and
// failure otherwise; a shutdown the manager cancels changes nothing more.
// The manager's "die" is an end request. SessionStored tells the manager
// that the program's close is done (it ends now): the connection is closed.
void KeepSessionManagerForLayer();
void SessionStored();
// The program's store for the manager's save before a shutdown: it stores
// what a close would store and leaves every window as it is; false when
// something could not be stored. Runs on the GUI thread, outside the
// manager's message, as if the session ended (nobody is asked anything:
// a box answers unseen, a dialog opened meanwhile is cancelled).
typedef bool (*SessionStoreHandler)();
void WatchSessionSaves(SessionStoreHandler store);

// Runs every message, timer and paint that is due on the calling thread
// without waiting, then returns (tests and start-up code).
void PumpPending();

}  // namespace platform::user
