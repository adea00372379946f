// The window layer's objects behind HWNDs and thread queues, shared by its
// sources. Windows live on the thread of the Qt application (widgets can
// live nowhere else); queues exist for every thread that posts, sends or
// pumps.
#pragma once

#include <QImage>
#include <QMargins>
#include <QPointer>
#include <QRegion>

#include <bitset>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "user/MessageLoop.h"
#include "user/WinUser.h"

class QCursor;
class QWindow;
struct xcb_connection_t;

class QPainter;

namespace platform::user {

class HostWidget;
class QueueWaker;
struct ThreadQueue;

struct WindowClass {
  std::wstring name;
  ATOM atom = 0;
  WNDCLASSEXW wc{};
};
// The class of that name (or atom), or null.
std::shared_ptr<WindowClass> FindClass(LPCWSTR name);

struct Window {
  HWND hwnd = nullptr;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  HINSTANCE instance = nullptr;
  HWND parent = nullptr;  // the parent of a child window
  HWND owner = nullptr;   // the owner of a top-level window
  std::vector<HWND> children;  // creation order: GW_CHILD is the first
  std::vector<BYTE> extra;     // cbWndExtra bytes
  std::wstring text;
  DWORD threadId = 0;
  std::shared_ptr<ThreadQueue> queue;
  QPointer<HostWidget> widget;  // owner thread only
  bool destroying = false;
  bool created = false;  // WM_CREATE has been answered
  unsigned long long made = 0;  // order of creation among the process's windows (NewWindowMark)
  QPoint lastPos{INT32_MIN, INT32_MIN};  // what WM_MOVE last reported
  QSize lastSize{-1, -1};                // what WM_SIZE last reported
  int placing = 0;  // the layer is applying a change of place of its own (owner thread)

  // Painting: the backing image (client area) and what is left to paint.
  // imageMu is held by every drawing into the image (the drawing layer takes
  // it for each operation of a DC made on it) and by the window layer while
  // it shows, resizes or copies the image.
  std::recursive_mutex imageMu;
  // Whether anything was drawn into the image since it was made (imageMu):
  // one never drawn is wholly transparent, and is not read to be shown. Its
  // pages are then never touched, as the system hands them out.
  bool drawn = false;
  // Whether the window's last whole paint went through a buffer of its own
  // (Paint.cpp, RenewImage; owner thread).
  bool paintsThroughBuffer = true;
  std::mutex stateMu;  // guards the fields below
  QImage image;
  QRect geom;       // client area: in the parent's client area, on screen for top-levels
  QMargins frame;   // a top-level's frame around the client area
  QRegion update;
  bool erase = false;
  bool layeredPushed = false;  // UpdateLayeredWindow owns the picture
  bool noRedraw = false;       // WM_SETREDRAW FALSE: changes are not painted
  BYTE layeredAlpha = 255;
  COLORREF layeredKey = 0;
  DWORD layeredFlags = 0;
  bool hasRegion = false;
  QRegion region;  // SetWindowRgn, window coordinates
  bool shapePending = false;  // a colour-keyed top-level takes its shape again soon (owner thread)

  // Mouse tracking (owner thread only).
  bool trackLeave = false;
  bool trackHover = false;
  DWORD hoverMs = 400;

  // WM_SETICON: the title-bar (small) and task-switcher (big) icons; the
  // caller keeps owning them.
  HICON iconSmall = nullptr;
  HICON iconBig = nullptr;

  // Minimising (owner thread only): an owned window hidden because its owner
  // was minimised (WM_SHOWWINDOW with SW_PARENTCLOSING), and an owner whose
  // owned windows have been told that it is minimised.
  bool hiddenByOwner = false;
  bool ownedToldMinimized = false;

  // The window's own scroll bars take the right and bottom edges of its
  // image: the client area is the image's top-left part less these insets
  // (guarded by stateMu; NonClient.cpp). ncClient is the client area the
  // layer last laid out (owner thread).
  QMargins ncInsets;
  QRect ncClient;
  bool ncReady = false;  // WM_NCCREATE answered: WM_NCCALCSIZE may be sent

  // A top-level's window (itself or a descendant) that had the keyboard
  // focus last (owner thread only).
  HWND lastFocus = nullptr;
  // When the layer last raised this top-level; later is higher (owner
  // thread only).
  uint64_t stackedAt = 0;
};

// The window of a handle, or null (last error ERROR_INVALID_WINDOW_HANDLE).
std::shared_ptr<Window> GetWin(HWND hwnd);
std::shared_ptr<Window> FindWin(HWND hwnd);  // no last error
// Every window of the process, top-levels first, each followed by its
// descendants (parents before children).
std::vector<std::shared_ptr<Window>> AllWindows();
std::vector<HWND> TopLevelWindows();
bool IsOwnerThread(const Window& w);
// The pseudo-window standing for the screen.
HWND DesktopHandle();

// ---- queues -----------------------------------------------------------------

// A message sent from another thread (or a call run on the owner thread),
// waiting for the owner thread to answer.
struct SentItem {
  MSG msg{};
  std::function<LRESULT()> call;  // runs instead of msg when set
  LRESULT result = 0;
  bool done = false;
  bool wantsReply = true;
  std::shared_ptr<ThreadQueue> sender;
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  std::chrono::steady_clock::time_point due;
  bool fired = false;  // the Qt timer of the GUI thread went off
  int qtTimer = 0;
};

struct Hook {
  HHOOK handle = nullptr;
  int type = 0;
  HOOKPROC proc = nullptr;
};

// A level of handling on a thread: a message being handled, or a modal loop.
// A loop run below it (a modal window, a wait that keeps the windows
// answering) does not close what existed when the level began: those closes
// are held until the level is over. A modal loop's own window (and its
// children) close as usual. A window whose close a level handles is not
// closed again inside it by anyone, the thread's own sends included.
struct HandlingLevel {
  unsigned long long since = 0;  // the newest window mark when it began
  HWND modal = nullptr;
  HWND closing = nullptr;  // the window whose WM_CLOSE this level handles
};

struct ModalFrame {
  HWND hwnd = nullptr;
  bool dialogKeys = false;  // a dialog box: its keyboard after the filter
  bool ended = false;
  INT_PTR result = -1;
};

// A window the desktop runs in Qt's own loop while the program waits for a
// person (a box, a file dialog, a menu): for as long as it lives, the
// session's end ends it through `end`, which must leave the loop quickly.
class PromptScope {
 public:
  explicit PromptScope(std::function<void()> end);
  ~PromptScope();
  PromptScope(const PromptScope&) = delete;
  PromptScope& operator=(const PromptScope&) = delete;

 private:
  std::function<void()> end_;
  friend void EndPrompts();
};
// Ends the open prompts of the GUI thread, innermost first, then every other
// dialog of the desktop that shows.
void EndPrompts();
// Whether the display's connection is broken (EndRequests.cpp): the first
// time it is seen on the GUI thread, while the program watches for the
// loss, the layer runs without the display from then on. The program's
// handler for the loss runs once, through RunDisplayLossHandler: at once
// where Qt would end the process, or once no close is under way.
bool NoteDisplayLoss();
void RunDisplayLossHandler();

// An end request from the session manager (its "die"), handled as a
// termination signal is.
void RequestEnd();
// For its life the session's end is under way as far as asking anybody
// goes (SessionEnding): the store for the session manager's save runs.
struct SessionStoreScope {
  SessionStoreScope();
  ~SessionStoreScope();
  SessionStoreScope(const SessionStoreScope&) = delete;
  SessionStoreScope& operator=(const SessionStoreScope&) = delete;
};
// The layer's session-manager client (SessionManager.cpp): connected while
// end requests are watched; told when the windows refused an end request.
void ConnectSessionManager();
void DisconnectSessionManager();
void SessionRefused();

// The keys and mouse buttons held down as an input event left them. Each
// queued input message carries them, and taking it from the queue makes them
// what GetKeyState answers; the serial orders them, so a message taken late
// (one a filtered PeekMessage left behind) never turns the state back.
struct KeyStates {
  unsigned long long serial = 0;
  std::bitset<256> down;
};
struct QueuedInput {
  MSG msg;
  KeyStates keys;
};
// The keys as the latest input event left them (GetAsyncKeyState's answer).
KeyStates NotedKeys();
// Makes keys what GetKeyState answers, unless it answers later ones already.
void TakeKeys(const KeyStates& keys);

struct ThreadQueue {
  DWORD threadId = 0;
  std::mutex mu;
  std::condition_variable cv;  // posted, sent, replies and timers wake it
  std::deque<MSG> posted;  // PostMessage and the characters of translated keys
  std::deque<QueuedInput> input;  // mouse and keyboard, taken after posted messages
  std::deque<std::shared_ptr<SentItem>> sent;
  bool quit = false;
  int quitCode = 0;
  bool alive = true;
  // Owner thread only.
  std::vector<Timer> timers;
  std::vector<Hook> hooks;  // newest first
  std::vector<ModalFrame*> modal;
  int loopDepth = 0;  // Win32 loops looking at the queue (GetMessage/PeekMessage/WaitMessage)
  // Timers whose WM_TIMER is being handled: not taken again meanwhile.
  std::vector<std::pair<HWND, UINT_PTR>> timersRunning;
  unsigned long sentAnswered = 0;  // sent messages and calls run so far
  std::vector<HandlingLevel> levels;  // innermost last
  std::deque<MSG> held;  // closes waiting for the levels they arrived in to end
  QueueWaker* waker = nullptr;  // the GUI thread's link to the Qt event loop
  bool wakePending = false;     // guarded by mu
};

// The calling thread's queue (made on first use).
ThreadQueue& CurrentQueue();
std::shared_ptr<ThreadQueue> CurrentQueuePtr();
std::shared_ptr<ThreadQueue> QueueOfThread(DWORD threadId);
bool IsGuiThread();
// Makes the owner thread look at its queue (Qt loop or a waiting pump).
void WakeQueue(ThreadQueue& q);
// Queues a message (input or posted) for the owner thread.
void PostToQueue(ThreadQueue& q, const MSG& msg, bool front = false);
// Queues an input message of the GUI thread, with the keys as its event left
// them, and, when no Win32 loop is pumping, delivers what is queued at once.
void PostInput(const MSG& msg);
// Whether the GUI thread's queue holds input messages not taken yet.
bool InputWaiting();
// Runs messages sent to the calling thread by other threads.
void ProcessSent(ThreadQueue& q);
// Marks a window as made now: later than every level begun so far.
unsigned long long NewWindowMark();
// Runs fn on the window's thread and returns its result (directly on that
// thread; blocking, while answering sent messages, from another).
LRESULT RunOnOwner(const Window& w, std::function<LRESULT()> fn);
// Runs fn later on the thread of the queue, without waiting.
void PostCall(ThreadQueue& q, std::function<void()> fn);
// One pass of the GUI thread's queue while no Win32 loop looks at it (Qt's
// own loop, a Qt modal loop): every queued message, then the windows to
// paint, then at most one due timer, only when nothing else waits. What is
// left wakes the queue again, so Qt's loop turns between passes. True when
// the pass ran a timer.
bool DrainQueue(ThreadQueue& q);

LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// RunModalLoop, optionally giving the dialog's keyboard (IsDialogMessage)
// each message the pre-translate filter leaves.
INT_PTR RunModalLoopEx(HWND hwnd, bool dialogKeys);

// ---- timers (Timers.cpp) ----------------------------------------------------
// Takes the first due timer as a WM_TIMER message.
bool TakeTimer(ThreadQueue& q, MSG* msg, HWND filter, bool remove);
// Runs a WM_TIMER message (its TIMERPROC or the window procedure); the timer
// is not taken again until this returns.
LRESULT DispatchTimer(const MSG& msg);
std::chrono::steady_clock::time_point NextTimerDue(ThreadQueue& q);
void KillWindowTimers(HWND hwnd);
void OnQtTimer(ThreadQueue& q, int qtTimer);

// ---- hooks (Hooks.cpp) ------------------------------------------------------
// Runs the thread's hooks of a type; true when one of them swallowed it.
LRESULT CallHooks(int type, int code, WPARAM wParam, LPARAM lParam);
bool HasHooks(int type);

// ---- painting (Paint.cpp) ---------------------------------------------------
// A window of the thread that needs WM_PAINT (visible, invalid, not pushed
// by UpdateLayeredWindow), parents first.
HWND FindWindowToPaint(HWND filter);
// Sends WM_PAINT to every window that needs it, once each.
void PaintPending();
// (Re)allocates the backing image for a new client size; a window that does
// not show keeps none.
void ResizeImage(Window& w, QSize size);
// Whether the window keeps a backing image now: it shows and no child that
// it clips covers it, or its picture is pushed by UpdateLayeredWindow.
bool KeepsImage(const Window& w);
// Gives the window and its descendants a backing image when they keep one
// (a new image is wholly to be painted) and drops the image of those that
// no longer do: after a window is shown, hidden or moved to another parent.
void SyncImages(Window& w);
// The same for the window alone.
void SyncOwnImage(Window& w);
// The same for a parent after one of its children was shown, hidden, placed,
// shaped, restyled, moved away or destroyed: whether it covers the parent
// may have changed.
void SyncParentImage(HWND parent);
// A backing image of the window's size even while it is hidden, for the
// picture UpdateLayeredWindow pushes.
void MakeImage(Window& w);
// Shows the image again on screen (any thread).
void ShowImage(HWND hwnd, const QRect& rect = QRect());
void InvalidateWin(Window& w, const QRegion& region, bool erase);
// Applies the window region, colour key and alpha to the widget.
void ApplyShape(Window& w);
// The picture of a window changed (it drew, or a child of it was shown,
// hidden, moved or destroyed): a colour-keyed top-level above it takes its
// shape again, once the event loop turns.
void PictureChanged(HWND hwnd);
// The X display's connection (Qt's), or null on any other platform.
xcb_connection_t* XConnection();
// Whether the display blends translucent windows with what lies beneath
// (a compositing manager runs); the display's answer unless overridden
// (1 or 0; -1 asks the display again).
bool DisplayComposes();
void SetCompositorOverride(int composes);
// Locks the image (imageMu); on the owner thread sent messages are answered
// meanwhile. UnlockImage on the same thread.
void LockImage(Window& w);
inline void UnlockImage(Window& w) { w.imageMu.unlock(); }

// ---- input (Input.cpp) ------------------------------------------------------
void ForgetWindowInput(HWND hwnd);  // a window is going away
// A window going away gives back its drop target (ShellDragDrop.cpp).
void DropSiteGone(HWND hwnd);
void NoteMouseAt(HWND hwnd, const QPoint& globalPos);
// The pointer is at globalPos over no window of the program (on the tray
// icon, say): GetCursorPos reports it from now on.
void NotePointerAt(const QPoint& globalPos);
bool IsWindowVisibleChain(const Window& w);
bool IsEnabledChain(HWND hwnd);
void StartSystemMove(HWND hwnd);
// Alt+Space shows the top-level's system menu at its top-left corner; the
// choice is posted to it as WM_SYSCOMMAND. A window going away takes its
// system menu along (Menu.cpp).
void ShowSystemMenu(HWND hwnd);
void DropSystemMenu(HWND hwnd);
void ApplyCursor(HWND hwnd);
// The program's registered cursor of that number (null when none is), and
// the Qt cursor behind such a handle (false for any other handle).
HCURSOR LoadProgramCursor(UINT id);
bool ProgramCursorOf(HCURSOR cursor, QCursor* out);

// ---- other processes' windows (CrossProcess.cpp) -------------------------------
// Top-level windows are published in the per-user window directory, and
// handles of other processes' windows reach them through it.
struct ForeignWindow {
  HWND hwnd = nullptr;
  DWORD processId = 0;
  std::wstring className;
  std::wstring title;
  bool visible = false;
  bool iconic = false;
};
void PublishWindow(const Window& w);  // a top-level window appeared
void UnpublishWindow(HWND hwnd);
void PublishTitle(const Window& w);
void PublishState(const Window& w);
bool IsForeignWindow(HWND hwnd);
bool LookupForeign(HWND hwnd, ForeignWindow* out);
std::vector<ForeignWindow> ForeignWindows();
BOOL PostForeign(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL SendForeign(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, LRESULT* result);
BOOL ShowForeign(HWND hwnd, int cmd);
BOOL ForegroundForeign(HWND hwnd);

// ---- geometry (Window.cpp) --------------------------------------------------
// Takes the widget's geometry into the window and resizes the backing image.
// A change made outside SetWindowPos and its kin (the user resizing through
// the window manager, a state change, a layered update) is told to the window
// as SetWindowPos tells it: WM_WINDOWPOSCHANGING, which may alter it, then
// WM_WINDOWPOSCHANGED.
void SyncGeometry(HWND hwnd);
// Sends WM_MOVE/WM_SIZE for what changed since they last reported
// (DefWindowProc of WM_WINDOWPOSCHANGED; after creation).
void ReportMoveSize(HWND hwnd);
void SendActivate(HWND hwnd, bool active);
// The layer asks Qt to activate a top-level (Qt tells of it later).
void NoteActivation(HWND hwnd);
// The top-level activated last, or being activated, or null.
HWND LastActivation();
// An owner shown without activation because one of its owned windows is
// active: an activation the platform gives it all the same goes back to that
// window (RefuseActivation true), once, unless input arrived (NoteInput) or
// the layer activated a window meanwhile.
void HoldActivation(HWND owner);
void NoteInput();
bool RefuseActivation(HWND hwnd);
// A window that takes no activation (WS_EX_NOACTIVATE: drop lists, tips,
// drag images) is refused it too when the platform gives it all the same,
// and the window it would take it from keeps it.
bool TakesNoActivation(HWND hwnd);

// ---- Qt's own texts (ShellDialogs.cpp) -----------------------------------------
// Installs Qt's Chinese translations for its dialogs and buttons, once.
void UseDesktopTranslations();

// ---- what the window manager is told (DisplayHints.cpp) ----------------------
// Writes a shown top-level's transient parent (WM_TRANSIENT_FOR) again, for
// a link made or undone after Qt mapped it.
void RetellTransientFor(QWindow* window);
// Sends what Qt has queued for the display at once. Qt leaves a raise or a
// lowering in its connection's buffer until its event loop next handles an
// event from the display; a program with nothing more to hear from it would
// leave its own restacking unsent, as long as it waits.
void SendDisplayRequests();
// From now on, a top-level window about to show that asks for a title but
// neither a minimise nor a maximise button is drawn so by a window manager
// that takes that only from the window's type. Installed once.
void WatchWindowButtons();

// ---- the properties of a file (ShellProperties.cpp) -------------------------------
// Asks the desktop's file manager to show them; 0 or the Win32 error. The
// layer installs it for ShellExecuteEx's "properties" verb.
DWORD ShowItemProperties(const std::string& path);

// ---- owned windows and a minimised owner (Window.cpp) -----------------------
// Tells the visible owned windows of a top-level that it is being minimised
// (WM_SHOWWINDOW FALSE, SW_PARENTCLOSING) or, once it is no longer minimised,
// tells those it hid that it is back (TRUE, SW_PARENTOPENING); each only once
// per change. The default procedure hides and shows them.
void TellOwnedWindows(HWND owner, bool minimizing);
// Follows the owner's minimised state as the widget reports it.
void SyncOwnedWindows(HWND owner);
// Hides or shows an owned window on its owner's account (no WM_SHOWWINDOW,
// no activation).
void ShowByOwner(HWND hwnd, bool show);

// ---- stacking of top-level windows (Window.cpp) -------------------------------
// Each top-level keeps a stamp of when the layer last raised it, which is
// how their stacking is known. An owned window stays above its owner, as on
// Windows: wherever the layer brings a top-level forward (showing, HWND_TOP,
// the foreground), its visible owned windows come back above it, each
// followed by its own, in the order they had among themselves.
void RaiseOwnedWindows(HWND owner);
// Raises a window, then its owned windows above it (owner thread).
void BringToFront(HWND hwnd);
// True when owner owns the top-level w, directly or down a chain of owners.
bool IsOwnedBy(const Window& w, HWND owner);
// The enabled window that a disabled top-level waits for: of its shown owned
// windows the one raised last, and of that one's the same, down the chain;
// null when the chain ends in a disabled window or the owner owns none.
HWND ModalOwnedWindow(HWND owner);
// A disabled top-level that is clicked or given the activation (a window
// manager activates what it is clicked on) passes it on, as on Windows, to
// the window it waits for, which comes to the front; true when there was one.
bool PassActivationToModal(HWND hwnd);

// ---- the window's own scroll bars (NonClient.cpp) ------------------------------
// The client area in the window's image coordinates (its top-left part).
QRect ClientArea(Window& w);
// A window with scroll bars (or that had them) asks its procedure for its
// client area (WM_NCCALCSIZE), repaints the part of the client area its bars
// gave back and draws the bars again; true when the client area changed.
bool UpdateNonClient(HWND hwnd);
// Draws the window's bars again (WM_NCPAINT), when it has any.
void RedrawNonClient(HWND hwnd);
// DefWindowProc's part for the bars: WM_NCCALCSIZE, WM_NCHITTEST, the
// presses, drags and releases on them, WM_NCPAINT and WM_CAPTURECHANGED.
// True when it answered msg (in *result).
bool NonClientDefault(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
// The hit code of the bar the window is dragging or holding pressed (its
// mouse goes to it as non-client messages), or 0.
LRESULT TrackedBar(HWND hwnd);
// While a thumb is dragged: the position it shows (GetScrollInfo's track
// position).
bool TrackedThumbPos(HWND hwnd, int bar, int* pos);

// ---- the caret and input-method composition (Caret.cpp) -----------------------
// The caret's rectangle in the coordinates of the window's top-level, when
// the caret belongs to a window of that top-level.
bool CaretRectIn(HWND topLevel, QRect* rect);
// A window going away takes its caret with it.
void CaretWindowGone(HWND hwnd);
// An input method's event on a top-level: a commit goes to the focus window
// as WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION (GCS_RESULTSTR) and
// WM_IME_ENDCOMPOSITION; preedit is kept as the text being composed.
void InputMethodText(HWND focus, const std::wstring& commit, const std::wstring& preedit, int preeditCursor);
// A WM_IME_COMPOSITION left the queue: the window reads what it was queued
// with from now on.
void CompositionTaken(const MSG& m);
// Draws the caret over the window's picture when it is the caret's and shown.
void PaintCaret(HWND hwnd, QPainter& p);
// DefWindowProc's part: WM_IME_COMPOSITION's commit as WM_CHARs.
bool ImeDefault(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

// ---- the wall clock (ClockWatch.cpp) ------------------------------------------
// Starts watching for the system clock being set (GUI thread, once); every
// setting posts WM_TIMECHANGE to each top-level window of the process.
void WatchClockChanges();
bool IsWatchingClock();
// What a setting of the clock does: WM_TIMECHANGE to every top-level window.
void BroadcastTimeChange();

}  // namespace platform::user
