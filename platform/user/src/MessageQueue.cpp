// Thread queues and the message pump. Every queued message, whether it came
// from Qt input or from PostMessage, reaches its window through
// DeliverMessage (pre-translate filter, translation, dispatch). Sent messages
// go straight to the window procedure; between threads the sender blocks
// and answers messages sent to itself meanwhile, and the owner answers them
// whenever it pumps or waits in a pump.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

#include "QueueWaker.h"
#include "kernel/Modules.h"
#include "kernel/Process.h"
#include "UserInternal.h"

namespace platform::user {

std::wstring TakeKeyText(LPARAM lParam);  // Input.cpp

namespace {

std::mutex g_queuesMu;
std::map<DWORD, std::weak_ptr<ThreadQueue>> g_queues;
std::atomic<PreTranslateFilter> g_filter{nullptr};
thread_local int t_inSend = 0;

// Ends a thread's queue when the thread ends: messages still sent to it are
// answered with 0 so their senders go on.
void RetireQueue(const std::shared_ptr<ThreadQueue>& q) {
  std::deque<std::shared_ptr<SentItem>> orphans;
  {
    std::lock_guard<std::mutex> lock(q->mu);
    q->alive = false;
    orphans.swap(q->sent);
  }
  for (auto& item : orphans) {
    if (!item->sender) continue;
    {
      std::lock_guard<std::mutex> lock(item->sender->mu);
      item->done = true;
    }
    item->sender->cv.notify_all();
  }
  std::lock_guard<std::mutex> lock(g_queuesMu);
  g_queues.erase(q->threadId);
}

struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  ~QueueHolder() {
    if (queue) RetireQueue(queue);
  }
};
thread_local QueueHolder t_queue;

// Marks a Win32 loop looking at the queue (GetMessage, PeekMessage,
// WaitMessage) on this thread: meanwhile the Qt side only queues and the loop
// takes the messages. A loop that is handling a message does not count: a
// message box or file dialog opened from it serves the queue from Qt's loop.
struct LoopScope {
  explicit LoopScope(ThreadQueue& q) : q_(q) { ++q_.loopDepth; }
  ~LoopScope() { --q_.loopDepth; }
  ThreadQueue& q_;
};

// ---- closes held while code below them waits ----------------------------------
//
// A message handler that runs a loop of its own (a modal window, a wait that
// keeps the windows answering) stands on the windows that were there when it
// was called. A close that reaches such a window meanwhile, from another
// process, another thread or a post, is held and delivered as usual once the
// handler is done. Each call of a window procedure is a level; so is each
// modal loop, whose own window closes as usual. A close under way is never
// run a second time inside itself: a close of that window asked meanwhile,
// even by a send of this thread, is held like the others, and dropped when
// the close under way took the window.

std::atomic<unsigned long long> g_windowMarks{0};

bool ClosesWindow(const MSG& m) {
  return m.hwnd && (m.message == WM_CLOSE || (m.message == WM_SYSCOMMAND && (m.wParam & 0xFFF0) == SC_CLOSE));
}

// Whether a level of this thread handles a close of the window now.
bool CloseUnderWay(const ThreadQueue& q, HWND hwnd) {
  return std::any_of(q.levels.begin(), q.levels.end(), [hwnd](const HandlingLevel& l) { return l.closing == hwnd; });
}

// Whether handling m now would close a window that a level still running
// stands on: one whose close is under way, or one that existed when the
// innermost level began, other than a modal loop's own window.
bool MustWait(const ThreadQueue& q, const MSG& m) {
  if (q.levels.empty() || !ClosesWindow(m)) return false;
  std::shared_ptr<Window> w = FindWin(m.hwnd);
  if (!w || !IsOwnerThread(*w)) return false;
  // A close is never run inside itself, with or without the display.
  if (CloseUnderWay(q, m.hwnd)) return true;
  // Without the display the code below never runs again (the program ends
  // from the loop above it): any other close goes on at once.
  if (WithoutDisplay()) return false;
  const HandlingLevel& inner = q.levels.back();
  if (w->made > inner.since) return false;
  return !(inner.modal && (m.hwnd == inner.modal || IsChild(inner.modal, m.hwnd)));
}

// Holds m when it must wait; the same close asked twice meanwhile is held once.
bool HoldIfDue(ThreadQueue& q, const MSG& m) {
  if (!MustWait(q, m)) return false;
  const bool known = std::any_of(q.held.begin(), q.held.end(), [&](const MSG& x) {
    return x.hwnd == m.hwnd && x.message == m.message && x.wParam == m.wParam && x.lParam == m.lParam;
  });
  if (!known) q.held.push_back(m);
  return true;
}

// Once a level ends, what it held and no longer must wait goes to the front
// of the queue in the order it came; closes of windows gone meanwhile go.
void ReleaseHeld(ThreadQueue& q) {
  std::deque<MSG> held;
  held.swap(q.held);
  std::vector<MSG> due;
  for (const MSG& m : held) {
    if (!IsWindow(m.hwnd)) continue;
    if (MustWait(q, m)) {
      q.held.push_back(m);
    } else {
      due.push_back(m);
    }
  }
  for (auto it = due.rbegin(); it != due.rend(); ++it) PostToQueue(q, *it, true);
}

struct LevelScope {
  LevelScope(ThreadQueue& q, HWND modal = nullptr, HWND closing = nullptr) : q_(q) {
    q_.levels.push_back({g_windowMarks.load(), modal, closing});
  }
  ~LevelScope() {
    q_.levels.pop_back();
    if (!q_.held.empty()) ReleaseHeld(q_);
  }
  ThreadQueue& q_;
};

bool IsMouseMessage(UINT m) {
  return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCLBUTTONDBLCLK);
}

bool InRange(UINT message, UINT first, UINT last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

bool Matches(const MSG& m, HWND hwnd, UINT first, UINT last) {
  if (hwnd == reinterpret_cast<HWND>(-1)) {
    if (m.hwnd) return false;
  } else if (hwnd && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) {
    return false;
  }
  return InRange(m.message, first, last);
}

// Posted messages first, then input, each in the order queued. An input
// message taken from the queue sets the keys GetKeyState answers, whatever
// becomes of it (a hook or the caller may drop it).
bool TakePosted(ThreadQueue& q, MSG* out, HWND hwnd, UINT first, UINT last, bool remove) {
  const bool inputThread = remove && IsGuiThread();
  for (;;) {
    MSG m;
    {
      std::lock_guard<std::mutex> lock(q.mu);
      // With no input left waiting, the keys are as the latest event left
      // them: it may have come with no message (a key for a disabled window).
      if (inputThread && q.input.empty()) TakeKeys(NotedKeys());
      auto matches = [&](const MSG& x) { return Matches(x, hwnd, first, last); };
      if (auto it = std::find_if(q.posted.begin(), q.posted.end(), matches); it != q.posted.end()) {
        m = *it;
        if (remove) q.posted.erase(it);
      } else {
        auto in = std::find_if(q.input.begin(), q.input.end(), [&](const QueuedInput& x) { return matches(x.msg); });
        if (in == q.input.end()) return false;
        m = in->msg;
        if (remove) {
          TakeKeys(in->keys);
          q.input.erase(in);
        }
      }
    }
    if (remove && IsMouseMessage(m.message) && HasHooks(WH_MOUSE)) {
      MOUSEHOOKSTRUCT info{m.pt, m.hwnd, HTCLIENT, 0};
      if (CallHooks(WH_MOUSE, HC_ACTION, m.message, reinterpret_cast<LPARAM>(&info))) continue;
    }
    if (remove && m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST && m.message != WM_CHAR &&
        m.message != WM_SYSCHAR && HasHooks(WH_KEYBOARD)) {
      if (CallHooks(WH_KEYBOARD, HC_ACTION, m.wParam, m.lParam)) continue;
    }
    // The composition the message was queued with is what the window reads.
    if (remove && m.message == WM_IME_COMPOSITION) CompositionTaken(m);
    *out = m;
    return true;
  }
}

// Windows' order: sent (answered before), posted, input, quit, paint, and
// timers last, made only when nothing else waits.
bool NextMessage(ThreadQueue& q, MSG* msg, HWND hwnd, UINT first, UINT last, bool remove,
                 bool timersAndPaint) {
  if (TakePosted(q, msg, hwnd, first, last, remove)) return true;
  {
    std::lock_guard<std::mutex> lock(q.mu);
    if (q.quit && InRange(WM_QUIT, first, last)) {
      *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, GetTickCount(), {0, 0}};
      if (remove) q.quit = false;
      return true;
    }
  }
  if (!timersAndPaint) return false;
  if (InRange(WM_PAINT, first, last)) {
    if (HWND h = FindWindowToPaint(hwnd)) {
      *msg = MSG{h, WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
      return true;
    }
  }
  return InRange(WM_TIMER, first, last) && TakeTimer(q, msg, hwnd, remove);
}

// Something other than a timer waits: a posted or input message, a quit, a
// window to paint.
bool SomethingBeforeTimers(ThreadQueue& q) {
  {
    std::lock_guard<std::mutex> lock(q.mu);
    if (!q.posted.empty() || !q.input.empty() || q.quit) return true;
  }
  return FindWindowToPaint(nullptr) != nullptr;
}

// Whether a level of this thread handles a close of any window now.
bool AnyCloseUnderWay(const ThreadQueue& q) {
  return std::any_of(q.levels.begin(), q.levels.end(), [](const HandlingLevel& l) { return l.closing != nullptr; });
}

void ProcessQtEvents(bool wait) {
  // A display that went is met here before Qt would meet it (Qt ends the
  // process then, from wherever it is): a close under way below goes on to
  // its end without the display, and the program ends for the loss once no
  // close is under way any more, never twice into one close.
  if (NoteDisplayLoss() && !AnyCloseUnderWay(CurrentQueue())) RunDisplayLossHandler();
  if (WithoutDisplay()) {
    // Only the queue and the workers' answers remain: a short nap stands
    // for the wait.
    if (wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return;
  }
  QCoreApplication::processEvents(wait ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
}

BOOL PumpPeek(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT flags) {
  ThreadQueue& q = CurrentQueue();
  LoopScope loop(q);
  const bool remove = (flags & PM_REMOVE) != 0;
  ProcessSent(q);
  if (NextMessage(q, msg, hwnd, first, last, remove, false)) return TRUE;
  if (IsGuiThread()) {
    ProcessQtEvents(false);
    ProcessSent(q);
  }
  return NextMessage(q, msg, hwnd, first, last, remove, true) ? TRUE : FALSE;
}

BOOL PumpTranslate(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  std::wstring text = TakeKeyText(msg->lParam);
  if (text.empty()) return FALSE;
  ThreadQueue& q = CurrentQueue();
  const UINT charMsg = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  // The characters come next, before anything queued after the key.
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    MSG c = *msg;
    c.message = charMsg;
    c.wParam = static_cast<WPARAM>(*it);
    PostToQueue(q, c, true);
  }
  return TRUE;
}

LRESULT PumpDispatch(const MSG* msg) {
  if (!msg) return 0;
  ThreadQueue& q = CurrentQueue();
  if (HoldIfDue(q, *msg)) return 0;
  LevelScope level(q);  // a thread timer's procedure is a handler too
  if (msg->message == WM_TIMER) return DispatchTimer(*msg);
  if (!msg->hwnd) return 0;
  return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// A message wait ends for a queued message, and with QS_SENDMESSAGE for a
// message another thread sends: one still waiting is left for the caller's
// PeekMessage to answer; one answered while the queue was looked at (the Qt
// loop answers them as it turns) counts as well.
BOOL PumpWaiting(UINT wakeMask) {
  ThreadQueue& q = CurrentQueue();
  const bool sends = (wakeMask & QS_SENDMESSAGE) != 0;
  if (sends) {
    std::lock_guard<std::mutex> lock(q.mu);
    if (!q.sent.empty()) return TRUE;
  }
  const unsigned long answered = q.sentAnswered;
  MSG m;
  if (PumpPeek(&m, nullptr, 0, 0, PM_NOREMOVE)) return TRUE;
  return sends && q.sentAnswered != answered ? TRUE : FALSE;
}

const MessagePumpHooks kPump{PumpPeek, PumpTranslate, PumpDispatch, PumpWaiting};

// Sends an item to another thread's queue and waits for the answer,
// answering messages sent to this thread meanwhile. False on time-out or when
// the target thread has ended.
bool SendAcross(ThreadQueue& target, const std::shared_ptr<SentItem>& item, DWORD timeoutMs) {
  item->sender = CurrentQueuePtr();
  {
    std::lock_guard<std::mutex> lock(target.mu);
    if (!target.alive) return false;
    target.sent.push_back(item);
  }
  WakeQueue(target);
  ThreadQueue& me = *item->sender;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::unique_lock<std::mutex> lock(me.mu);
  while (!item->done) {
    if (!me.sent.empty()) {
      lock.unlock();
      ProcessSent(me);
      lock.lock();
      continue;
    }
    if (timeoutMs == INFINITE) {
      me.cv.wait(lock);
    } else if (me.cv.wait_until(lock, deadline) == std::cv_status::timeout && !item->done) {
      return false;
    }
  }
  return true;
}

}  // namespace

const QEvent::Type QueueWaker::kWake = static_cast<QEvent::Type>(QEvent::registerEventType());

bool QueueWaker::event(QEvent* e) {
  if (e->type() != kWake) return QObject::event(e);
  {
    std::lock_guard<std::mutex> lock(queue_->mu);
    queue_->wakePending = false;
  }
  ProcessSent(*queue_);
  if (queue_->loopDepth == 0) DrainQueue(*queue_);
  return true;
}

void QueueWaker::timerEvent(QTimerEvent* e) {
  OnQtTimer(*queue_, e->timerId());
  if (queue_->loopDepth == 0) DrainQueue(*queue_);
}

unsigned long long NewWindowMark() { return ++g_windowMarks; }

bool IsGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

std::shared_ptr<ThreadQueue> CurrentQueuePtr() {
  auto& q = t_queue.queue;
  if (!q) {
    q = std::make_shared<ThreadQueue>();
    q->threadId = GetCurrentThreadId();
    std::lock_guard<std::mutex> lock(g_queuesMu);
    g_queues[q->threadId] = q;
  }
  if (!q->waker && IsGuiThread()) {
    InitWindowLayer();
    q->waker = new QueueWaker(q.get());
    WakeQueue(*q);  // anything posted before the Qt application existed
  }
  return q;
}

ThreadQueue& CurrentQueue() { return *CurrentQueuePtr(); }

std::shared_ptr<ThreadQueue> QueueOfThread(DWORD threadId) {
  if (threadId == GetCurrentThreadId()) return CurrentQueuePtr();
  std::lock_guard<std::mutex> lock(g_queuesMu);
  auto it = g_queues.find(threadId);
  return it == g_queues.end() ? nullptr : it->second.lock();
}

void WakeQueue(ThreadQueue& q) {
  bool post = false;
  {
    std::lock_guard<std::mutex> lock(q.mu);
    if (q.waker && !q.wakePending) {
      q.wakePending = true;
      post = true;
    }
  }
  q.cv.notify_all();
  if (post) QCoreApplication::postEvent(q.waker, new QEvent(QueueWaker::kWake));
  platform::WakeMessageWaits();
}

void PostToQueue(ThreadQueue& q, const MSG& msg, bool front) {
  {
    std::lock_guard<std::mutex> lock(q.mu);
    if (front) {
      q.posted.push_front(msg);
    } else {
      q.posted.push_back(msg);
    }
  }
  WakeQueue(q);
}

void PostInput(const MSG& msg) {
  ThreadQueue& q = CurrentQueue();
  {
    std::lock_guard<std::mutex> lock(q.mu);
    q.input.push_back(QueuedInput{msg, NotedKeys()});
  }
  q.cv.notify_all();
  platform::WakeMessageWaits();
  if (q.loopDepth == 0) DrainQueue(q);
}

bool InputWaiting() {
  ThreadQueue& q = CurrentQueue();
  std::lock_guard<std::mutex> lock(q.mu);
  return !q.input.empty();
}

void ProcessSent(ThreadQueue& q) {
  for (;;) {
    std::shared_ptr<SentItem> item;
    {
      std::lock_guard<std::mutex> lock(q.mu);
      if (q.sent.empty()) return;
      item = q.sent.front();
      q.sent.pop_front();
    }
    ++q.sentAnswered;
    // A close that must wait is answered now (as a close is, with 0) and
    // delivered later: its sender may be what the waiting code waits for.
    LRESULT result = 0;
    if (item->call || !HoldIfDue(q, item->msg)) {
      ++t_inSend;
      result = item->call ? item->call()
                          : CallProc(item->msg.hwnd, item->msg.message, item->msg.wParam, item->msg.lParam);
      --t_inSend;
    }
    if (item->wantsReply && item->sender) {
      {
        std::lock_guard<std::mutex> lock(item->sender->mu);
        item->result = result;
        item->done = true;
      }
      item->sender->cv.notify_all();
    }
  }
}

LRESULT RunOnOwner(const Window& w, std::function<LRESULT()> fn) {
  if (IsOwnerThread(w)) return fn();
  auto item = std::make_shared<SentItem>();
  item->call = std::move(fn);
  if (!SendAcross(*w.queue, item, INFINITE)) return 0;
  return item->result;
}

void PostCall(ThreadQueue& q, std::function<void()> fn) {
  auto item = std::make_shared<SentItem>();
  item->call = [f = std::move(fn)]() -> LRESULT {
    f();
    return 0;
  };
  item->wantsReply = false;
  {
    std::lock_guard<std::mutex> lock(q.mu);
    if (!q.alive) return;
    q.sent.push_back(item);
  }
  WakeQueue(q);
}

bool DrainQueue(ThreadQueue& q) {
  if (q.loopDepth > 0) return false;
  MSG m;
  while (NextMessage(q, &m, nullptr, 0, 0, true, false)) {
    if (m.message == WM_QUIT) {
      QCoreApplication::exit(static_cast<int>(m.wParam));
      return false;
    }
    DeliverMessage(&m);
    ProcessSent(q);
    if (q.loopDepth > 0) return false;
  }
  PaintPending();
  if (q.timers.empty()) return false;
  // One timer at most, so that a timer slower than its period cannot keep
  // the pass from handing back to Qt. Messages and paints that come meanwhile
  // wake the queue themselves; another due timer is asked for here.
  auto due = [&q] { return NextTimerDue(q) <= std::chrono::steady_clock::now() && !SomethingBeforeTimers(q); };
  bool ticked = false;
  if (due() && TakeTimer(q, &m, nullptr, true)) {
    DeliverMessage(&m);
    ProcessSent(q);
    ticked = true;
  }
  if (due()) WakeQueue(q);
  return ticked;
}

// Every message reaches its window procedure here, whatever way it came; a
// close of a window whose close is under way (the thread's own send inside
// that close) is held here, answered 0.
LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<Window> w = FindWin(hwnd);
  if (!w || !w->proc) return 0;
  ThreadQueue& q = t_queue.queue ? *t_queue.queue : CurrentQueue();
  const MSG m{hwnd, msg, wParam, lParam, GetTickCount(), {0, 0}};
  if (ClosesWindow(m) && CloseUnderWay(q, hwnd) && HoldIfDue(q, m)) return 0;
  LevelScope level(q, nullptr, msg == WM_CLOSE ? hwnd : nullptr);
  return w->proc(hwnd, msg, wParam, lParam);
}

// ---- the layer's entry points --------------------------------------------------

void SetPreTranslateFilter(PreTranslateFilter filter) { g_filter.store(filter); }

void DeliverMessage(MSG* msg) {
  if (ClosesWindow(*msg) && HoldIfDue(CurrentQueue(), *msg)) return;
  PreTranslateFilter filter = g_filter.load();
  if (filter && filter(msg)) return;
  PumpTranslate(msg);
  PumpDispatch(msg);
}

INT_PTR RunModalLoop(HWND hwnd) { return RunModalLoopEx(hwnd, false); }

INT_PTR RunModalLoopEx(HWND hwnd, bool dialogKeys) {
  if (WithoutDisplay()) return -1;  // nobody could answer it
  ThreadQueue& q = CurrentQueue();
  ModalFrame frame;
  frame.hwnd = hwnd;
  frame.dialogKeys = dialogKeys;
  q.modal.push_back(&frame);
  LevelScope level(q, hwnd);
  // Opened while the session ends: nobody is there to answer it.
  if (SessionEnding()) SendMessageW(hwnd, WM_SESSIONENDMODAL, 0, 0);
  MSG m;
  while (!frame.ended && IsWindow(hwnd)) {
    if (!GetMessageW(&m, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(m.wParam));  // for the loop outside
      break;
    }
    if (dialogKeys) {
      PreTranslateFilter filter = g_filter.load();
      if (filter && filter(&m)) continue;
      if (IsDialogMessageW(hwnd, &m)) continue;
      PumpTranslate(&m);
      PumpDispatch(&m);
      continue;
    }
    DeliverMessage(&m);
  }
  q.modal.erase(std::find(q.modal.begin(), q.modal.end(), &frame));
  // What arrived for the outer level while this loop ran is delivered there.
  WakeQueue(q);
  return frame.ended ? frame.result : -1;
}

BOOL EndModalLoop(HWND hwnd, INT_PTR result) {
  ThreadQueue& q = CurrentQueue();
  for (auto it = q.modal.rbegin(); it != q.modal.rend(); ++it) {
    if ((*it)->hwnd == hwnd && !(*it)->ended) {
      (*it)->ended = true;
      (*it)->result = result;
      PostToQueue(q, MSG{hwnd, WM_NULL, 0, 0, GetTickCount(), {0, 0}});  // wakes the loop
      return TRUE;
    }
  }
  return FALSE;
}

int ModalLoopDepth() { return static_cast<int>(CurrentQueue().modal.size()); }

void InitWindowLayer() {
  static std::once_flag once;
  std::call_once(once, [] {
    platform::InstallMessagePump(&kPump);
    platform::InstallItemProperties(&ShowItemProperties);
    // Programs look these up by name in "user32.dll".
    platform::RegisterBuiltinProc(L"user32.dll", "UpdateLayeredWindow", &UpdateLayeredWindow);
    platform::RegisterBuiltinProc(L"user32.dll", "SetLayeredWindowAttributes",
                                  &SetLayeredWindowAttributes);
  });
  // Programs end with PostQuitMessage, not when their last window goes.
  if (auto app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) app->setQuitOnLastWindowClosed(false);
  WatchClockChanges();  // windows hear of the clock being set (WM_TIMECHANGE)
  WatchWindowButtons();  // dialogs are framed with the buttons they ask for
}

void PumpPending() {
  ThreadQueue& q = CurrentQueue();
  // Each timer that is due runs once at most, so a slow one cannot hold the
  // caller here.
  const size_t timers = q.timers.size();
  if (IsGuiThread()) {
    ProcessQtEvents(false);
    ProcessSent(q);
    for (size_t passes = 0; DrainQueue(q) && passes < timers; ++passes) {
    }
    QCoreApplication::sendPostedEvents();
    return;
  }
  MSG m;
  size_t ticks = 0;
  while (PumpPeek(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(m.wParam));
      return;
    }
    DeliverMessage(&m);
    if (m.message == WM_TIMER && ++ticks >= timers) return;
  }
}

}  // namespace platform::user

using namespace platform::user;

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  if (!msg) return -1;
  ThreadQueue& q = CurrentQueue();
  LoopScope loop(q);
  const bool gui = IsGuiThread();
  for (;;) {
    ProcessSent(q);
    if (NextMessage(q, msg, hwnd, first, last, true, false)) return msg->message != WM_QUIT;
    if (gui) {
      ProcessQtEvents(false);
      ProcessSent(q);
    }
    if (NextMessage(q, msg, hwnd, first, last, true, true)) return msg->message != WM_QUIT;
    if (gui) {
      ProcessQtEvents(true);
    } else {
      std::unique_lock<std::mutex> lock(q.mu);
      if (q.posted.empty() && q.input.empty() && q.sent.empty() && !q.quit) {
        auto until = std::min(NextTimerDue(q), std::chrono::steady_clock::now() + std::chrono::seconds(1));
        q.cv.wait_until(lock, until);
      }
    }
  }
}

BOOL WaitMessage() {
  ThreadQueue& q = CurrentQueue();
  if (IsGuiThread()) {
    LoopScope loop(q);
    ProcessQtEvents(true);
    return TRUE;
  }
  std::unique_lock<std::mutex> lock(q.mu);
  if (q.posted.empty() && q.input.empty() && q.sent.empty() && !q.quit) q.cv.wait_until(lock, NextTimerDue(q));
  return TRUE;
}

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) return PostThreadMessageW(GetCurrentThreadId(), msg, wParam, lParam);
  if (hwnd == HWND_BROADCAST) {
    for (HWND top : TopLevelWindows()) PostMessageW(top, msg, wParam, lParam);
    return TRUE;
  }
  if (IsForeignWindow(hwnd)) return PostForeign(hwnd, msg, wParam, lParam);
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return FALSE;
  {
    std::lock_guard<std::mutex> lock(w->queue->mu);
    if (!w->queue->alive) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
  }
  POINT pt{0, 0};
  GetCursorPos(&pt);
  PostToQueue(*w->queue, MSG{hwnd, msg, wParam, lParam, GetTickCount(), pt});
  return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<ThreadQueue> q = QueueOfThread(threadId);
  if (!q || !q->alive) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  PostToQueue(*q, MSG{nullptr, msg, wParam, lParam, GetTickCount(), {0, 0}});
  return TRUE;
}

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(hwnd, msg, wParam, lParam, SMTO_NORMAL, INFINITE, &result);
  return static_cast<LRESULT>(result);
}

LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT, UINT timeoutMs,
                            PDWORD_PTR result) {
  if (result) *result = 0;
  if (hwnd == HWND_BROADCAST) {
    for (HWND top : TopLevelWindows()) SendMessageTimeoutW(top, msg, wParam, lParam, 0, timeoutMs, nullptr);
    return TRUE;
  }
  if (IsForeignWindow(hwnd)) {
    LRESULT r = 0;
    if (!SendForeign(hwnd, msg, wParam, lParam, timeoutMs, &r)) return 0;
    if (result) *result = static_cast<DWORD_PTR>(r);
    return TRUE;
  }
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return 0;
  if (IsOwnerThread(*w)) {
    LRESULT r = CallProc(hwnd, msg, wParam, lParam);
    if (result) *result = static_cast<DWORD_PTR>(r);
    return TRUE;
  }
  auto item = std::make_shared<SentItem>();
  item->msg = MSG{hwnd, msg, wParam, lParam, GetTickCount(), {0, 0}};
  if (!SendAcross(*w->queue, item, timeoutMs)) {
    SetLastError(ERROR_TIMEOUT);
    return 0;
  }
  if (result) *result = static_cast<DWORD_PTR>(item->result);
  return TRUE;
}

BOOL SendNotifyMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (IsForeignWindow(hwnd)) return PostForeign(hwnd, msg, wParam, lParam);
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return FALSE;
  if (IsOwnerThread(*w)) {
    CallProc(hwnd, msg, wParam, lParam);
    return TRUE;
  }
  auto item = std::make_shared<SentItem>();
  item->msg = MSG{hwnd, msg, wParam, lParam, GetTickCount(), {0, 0}};
  item->wantsReply = false;
  {
    std::lock_guard<std::mutex> lock(w->queue->mu);
    if (!w->queue->alive) return FALSE;
    w->queue->sent.push_back(item);
  }
  WakeQueue(*w->queue);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  ThreadQueue& q = CurrentQueue();
  {
    std::lock_guard<std::mutex> lock(q.mu);
    q.quit = true;
    q.quitCode = exitCode;
  }
  WakeQueue(q);
}

BOOL InSendMessage() { return t_inSend > 0 ? TRUE : FALSE; }

DWORD GetQueueStatus(UINT flags) {
  ThreadQueue& q = CurrentQueue();
  DWORD status = 0;
  {
    std::lock_guard<std::mutex> lock(q.mu);
    if (!q.posted.empty()) status |= QS_POSTMESSAGE;
    if (!q.sent.empty()) status |= QS_SENDMESSAGE;
    for (const QueuedInput& in : q.input) {
      const MSG& m = in.msg;
      if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) {
        status |= QS_KEY;
      } else if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
        status |= QS_MOUSEMOVE;
      } else {
        status |= QS_MOUSEBUTTON;
      }
    }
  }
  if (NextTimerDue(q) <= std::chrono::steady_clock::now()) status |= QS_TIMER;
  if (FindWindowToPaint(nullptr)) status |= QS_PAINT;
  status &= flags;
  return MAKELONG(status, status);
}

UINT RegisterWindowMessageW(LPCWSTR name) {
  static std::mutex mu;
  static std::map<std::wstring, UINT> ids;
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::mutex> lock(mu);
  auto [it, added] = ids.emplace(name, static_cast<UINT>(0xC000 + ids.size()));
  return it->second;
}
