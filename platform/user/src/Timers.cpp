// Timers. WM_TIMER is the lowest message: it is made when the queue is looked
// at, a timer is due and nothing else (posted, input, paint) waits; a due
// timer gives one message however late it is taken. While a timer's message
// is handled that timer is not due, so a handler that opens a message box or
// a modal loop does not enter itself again. On the GUI thread a Qt timer
// wakes the event loop when a timer comes due; other threads wait for the
// due time.
#include <algorithm>

#include "QueueWaker.h"
#include "UserInternal.h"

namespace platform::user {
namespace {

using Clock = std::chrono::steady_clock;
constexpr UINT kMinimumMs = 10;
UINT_PTR g_nextThreadTimer = 0x7FF0;

void StopQtTimer(ThreadQueue& q, Timer& t) {
  if (q.waker && t.qtTimer) q.waker->killTimer(t.qtTimer);
  t.qtTimer = 0;
}

UINT_PTR AddTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  ThreadQueue& q = CurrentQueue();
  elapse = std::max(elapse, kMinimumMs);
  auto it = std::find_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (!hwnd && it == q.timers.end()) id = ++g_nextThreadTimer;  // a new thread timer gets its own id
  if (it != q.timers.end()) {
    StopQtTimer(q, *it);
    q.timers.erase(it);
  }
  Timer t;
  t.hwnd = hwnd;
  t.id = id;
  t.elapse = elapse;
  t.proc = proc;
  t.due = Clock::now() + std::chrono::milliseconds(elapse);
  if (q.waker) t.qtTimer = q.waker->startTimer(static_cast<int>(elapse), Qt::PreciseTimer);
  q.timers.push_back(t);
  q.cv.notify_all();
  return id;
}

BOOL RemoveTimer(HWND hwnd, UINT_PTR id) {
  ThreadQueue& q = CurrentQueue();
  auto it = std::find_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == q.timers.end()) return FALSE;
  StopQtTimer(q, *it);
  q.timers.erase(it);
  return TRUE;
}

bool IsRunning(const ThreadQueue& q, const Timer& t) {
  for (const auto& [hwnd, id] : q.timersRunning)
    if (hwnd == t.hwnd && id == t.id) return true;
  return false;
}

// Marks a timer as being handled for the life of the scope.
struct RunningScope {
  RunningScope(ThreadQueue& q, HWND hwnd, UINT_PTR id) : q_(q), entry_(hwnd, id) {
    q_.timersRunning.push_back(entry_);
  }
  ~RunningScope() {
    auto it = std::find(q_.timersRunning.begin(), q_.timersRunning.end(), entry_);
    if (it != q_.timersRunning.end()) q_.timersRunning.erase(it);
  }
  ThreadQueue& q_;
  std::pair<HWND, UINT_PTR> entry_;
};

}  // namespace

bool TakeTimer(ThreadQueue& q, MSG* msg, HWND filter, bool remove) {
  const Clock::time_point now = Clock::now();
  for (size_t i = 0; i < q.timers.size(); ++i) {
    Timer& t = q.timers[i];
    if (filter && t.hwnd != filter && !IsChild(filter, t.hwnd)) continue;
    if (!t.fired && now < t.due) continue;
    if (IsRunning(q, t)) continue;
    *msg = MSG{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), GetTickCount(), {0, 0}};
    if (remove) {
      t.fired = false;
      t.due = now + std::chrono::milliseconds(t.elapse);
      // The others come first next time.
      std::rotate(q.timers.begin() + i, q.timers.begin() + i + 1, q.timers.end());
    }
    return true;
  }
  return false;
}

// A timer whose Qt timer went off is due whatever the clock says: it gives
// the earliest time, so a comparison with a clock read before this call
// still finds it due.
Clock::time_point NextTimerDue(ThreadQueue& q) {
  Clock::time_point next = Clock::time_point::max();
  for (const Timer& t : q.timers)
    if (!IsRunning(q, t)) next = std::min(next, t.fired ? Clock::time_point::min() : t.due);
  return next;
}

LRESULT DispatchTimer(const MSG& msg) {
  RunningScope running(CurrentQueue(), msg.hwnd, msg.wParam);
  if (msg.lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg.lParam);
    proc(msg.hwnd, WM_TIMER, msg.wParam, GetTickCount());
    return 0;
  }
  return msg.hwnd ? CallProc(msg.hwnd, WM_TIMER, msg.wParam, msg.lParam) : 0;
}

void KillWindowTimers(HWND hwnd) {
  ThreadQueue& q = CurrentQueue();
  for (auto it = q.timers.begin(); it != q.timers.end();) {
    if (it->hwnd == hwnd) {
      StopQtTimer(q, *it);
      it = q.timers.erase(it);
    } else {
      ++it;
    }
  }
}

void OnQtTimer(ThreadQueue& q, int qtTimer) {
  for (Timer& t : q.timers)
    if (t.qtTimer == qtTimer) t.fired = true;
}

}  // namespace platform::user

using namespace platform::user;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  if (!hwnd) return AddTimer(nullptr, id, elapseMs, proc);
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return 0;
  RunOnOwner(*w, [&]() -> LRESULT { return static_cast<LRESULT>(AddTimer(hwnd, id, elapseMs, proc)); });
  return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  if (!hwnd) return RemoveTimer(nullptr, id);
  std::shared_ptr<Window> w = FindWin(hwnd);
  if (!w) return FALSE;
  return static_cast<BOOL>(RunOnOwner(*w, [&]() -> LRESULT { return RemoveTimer(hwnd, id); }));
}
