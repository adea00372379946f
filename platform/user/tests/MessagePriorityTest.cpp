// Message priority: posted messages, then input, then WM_PAINT, and WM_TIMER
// only when nothing else waits, in every loop that takes messages (GetMessage,
// PeekMessage, and Qt's own loop while a message box or dialog of Qt runs).
// Timers slower than their period starve neither painting nor Qt's loop,
// and a timer handler that opens a loop of its own is not entered again.
#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <functional>

#include "UserFixture.h"
#include "user/WindowBridge.h"

using namespace usertest;
namespace kit = platform::user::test;

namespace {

constexpr UINT kPosted = WM_USER + 71, kCloseBox = WM_USER + 72;
constexpr UINT_PTR kSlow = 1, kCloser = 2, kPainter = 3;
constexpr UINT kPeriodMs = 10;
constexpr DWORD kSlowHandlerMs = 15;  // longer than the period: always due again

// Clicks the button of the message box that is up; false when none is.
bool CloseMessageBox() {
  auto box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box) return false;
  box->button(QMessageBox::Ok)->click();
  return true;
}

// Queues a wheel turn as Qt input: it becomes a message when the layer next
// looks at Qt's events.
void QueueQtWheel(HWND hwnd) {
  QWidget* widget = platform::user::WidgetOf(hwnd);
  const QPointF at(5, 5);
  QCoreApplication::postEvent(widget, new QWheelEvent(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120),
                                                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false));
}

class MessagePriorityTest : public UserTest {};

enum class Loop { GetMessage, PeekMessage, QtLoop };
const char* Name(Loop l) {
  switch (l) {
    case Loop::GetMessage: return "GetMessage";
    case Loop::PeekMessage: return "PeekMessage";
    default: return "Qt loop";
  }
}

TEST_F(MessagePriorityTest, PostedThenInputThenPaintThenTimer) {
  for (Loop loop : {Loop::GetMessage, Loop::PeekMessage, Loop::QtLoop}) {
    SCOPED_TRACE(Name(loop));
    HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 120, 80});
    kit::RunUntilIdle();
    ClearLog();
    // Everything waits at once: a due timer, an invalid window, input that
    // came before a posted message.
    SetTimer(h, kSlow, kPeriodMs, nullptr);
    Sleep(3 * kPeriodMs);
    InvalidateRect(h, nullptr, TRUE);
    QueueQtWheel(h);
    MSG m;
    PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);  // Qt's events become queued input
    PostMessageW(h, kPosted, 0, 0);

    if (loop == Loop::QtLoop) {
      kit::RunUntil([&] { return !Numbers({WM_TIMER}, h).empty(); });
    } else {
      for (int i = 0; i < 20 && Numbers({WM_TIMER}, h).empty(); ++i) {
        if (loop == Loop::GetMessage) {
          ASSERT_TRUE(GetMessageW(&m, h, 0, 0));
        } else if (!PeekMessageW(&m, h, 0, 0, PM_REMOVE)) {
          continue;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
    }
    KillTimer(h, kSlow);
    EXPECT_EQ(Numbers({kPosted, WM_MOUSEWHEEL, WM_PAINT, WM_TIMER}, h),
              (std::vector<UINT>{kPosted, WM_MOUSEWHEEL, WM_PAINT, WM_TIMER}));
    DestroyWindow(h);
    kit::RunUntilIdle();
  }
}

// A timer whose handler takes longer than its period, beside a window it
// invalidates on every tick: every tick is painted before the next one.
TEST_F(MessagePriorityTest, SlowTimerLetsEveryTickPaint) {
  enum class Pump { GetMessage, QtLoop, PumpPending };
  const std::pair<Pump, const char*> pumps[] = {
      {Pump::GetMessage, "GetMessage"}, {Pump::QtLoop, "Qt loop"}, {Pump::PumpPending, "PumpPending"}};
  constexpr int kTicks = 8;
  for (auto [pump, name] : pumps) {
    SCOPED_TRACE(name);
    HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 120, 80});
    kit::RunUntilIdle();
    ClearLog();
    int ticks = 0;
    bool done = false;
    QEventLoop qtLoop;
    On(h, [&](HWND w, UINT msg, WPARAM wParam, LPARAM, LRESULT* r) {
      if (msg != WM_TIMER || wParam != kSlow) return false;
      Sleep(kSlowHandlerMs);
      InvalidateRect(w, nullptr, FALSE);
      if (++ticks == kTicks) {
        KillTimer(w, kSlow);
        done = true;
        if (pump == Pump::GetMessage) PostQuitMessage(0);
        if (pump == Pump::QtLoop) qtLoop.quit();
      }
      *r = 0;
      return true;
    });
    SetTimer(h, kSlow, kPeriodMs, nullptr);
    if (pump == Pump::GetMessage) {
      MSG m;
      while (GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
    } else if (pump == Pump::QtLoop) {
      qtLoop.exec();
    } else {
      while (!done) platform::user::PumpPending();
    }
    const auto seen = Numbers({WM_TIMER, WM_PAINT}, h);
    ASSERT_EQ(std::count(seen.begin(), seen.end(), static_cast<UINT>(WM_TIMER)), kTicks);
    // Every tick after the first follows a paint.
    const auto first = std::find(seen.begin(), seen.end(), static_cast<UINT>(WM_TIMER));
    int unpainted = 0;
    for (auto it = first + 1; it < seen.end(); ++it)
      if (*it == WM_TIMER && *(it - 1) != WM_PAINT) ++unpainted;
    EXPECT_EQ(unpainted, 0) << "of " << kTicks << " ticks";
    DestroyWindow(h);
    kit::RunUntilIdle();
  }
}

// A message box over a slow timer closes as soon as it is told to, however it
// is told: the loop serving the queue hands back to Qt between ticks.
TEST_F(MessagePriorityTest, MessageBoxOverASlowTimerClosesWhenTold) {
  enum class Close { PostedMessage, QtTimer, WindowTimer };
  const std::pair<Close, const char*> closes[] = {
      {Close::PostedMessage, "posted message"}, {Close::QtTimer, "Qt timer"}, {Close::WindowTimer, "window timer"}};
  constexpr int kAskAt = 3, kGiveUp = 60;
  for (auto [close, name] : closes) {
    SCOPED_TRACE(name);
    HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 120, 80});
    kit::RunUntilIdle();
    ClearLog();
    int ticks = 0, asked = -1;
    // Retries until the box is up.
    std::function<void()> closeLater = [&] {
      if (!CloseMessageBox()) QTimer::singleShot(1, closeLater);
    };
    On(h, [&](HWND w, UINT msg, WPARAM wParam, LPARAM, LRESULT* r) {
      if (msg == kCloseBox) {
        if (!CloseMessageBox()) PostMessageW(w, kCloseBox, 0, 0);
      } else if (msg == WM_TIMER && wParam == kCloser) {
        if (CloseMessageBox()) KillTimer(w, kCloser);
      } else if (msg == WM_TIMER && wParam == kSlow) {
        Sleep(kSlowHandlerMs);
        InvalidateRect(w, nullptr, FALSE);
        ++ticks;
        if (ticks == kAskAt) {
          asked = ticks;
          if (close == Close::PostedMessage) PostMessageW(w, kCloseBox, 0, 0);
          if (close == Close::QtTimer) QTimer::singleShot(0, closeLater);
          if (close == Close::WindowTimer) SetTimer(w, kCloser, kPeriodMs, nullptr);
        }
        if (ticks == kGiveUp) {  // never left the queue: end the test, not the run
          KillTimer(w, kSlow);
          CloseMessageBox();
        }
      } else {
        return false;
      }
      *r = 0;
      return true;
    });
    SetTimer(h, kSlow, kPeriodMs, nullptr);
    EXPECT_EQ(MessageBoxW(h, L"请稍候", L"提示", MB_OK), IDOK);
    const int ticksAtClose = ticks;
    KillTimer(h, kSlow);
    KillTimer(h, kCloser);
    ASSERT_EQ(asked, kAskAt);
    // A few ticks may come while the request and the box's own loop take
    // their turn, never a run of them.
    EXPECT_LE(ticksAtClose - asked, 4);
    // The box did not hold painting back either.
    const auto seen = Numbers({WM_TIMER, WM_PAINT}, h);
    EXPECT_GE(std::count(seen.begin(), seen.end(), static_cast<UINT>(WM_PAINT)), kAskAt - 1);
    DestroyWindow(h);
    kit::RunUntilIdle();
  }
}

// A timer handler that opens a loop of its own (a message box, a nested modal
// loop) from a dialog's modal loop: that timer is not taken again while its
// handler runs, and the other windows go on painting meanwhile.
TEST_F(MessagePriorityTest, TimerHandlerThatReentersTheLoop) {
  enum class Inner { MessageBox, ModalLoop };
  const std::pair<Inner, const char*> inners[] = {{Inner::MessageBox, "message box"},
                                                  {Inner::ModalLoop, "modal loop"}};
  constexpr int kPaintsWanted = 4;
  for (auto [inner, name] : inners) {
    SCOPED_TRACE(name);
    HWND dlg = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 120, 80});
    HWND painter = Make(WS_POPUP | WS_VISIBLE, nullptr, {200, 0, 320, 80});
    HWND innerWnd = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 200, 120, 280});
    kit::RunUntilIdle();
    ClearLog();
    int depth = 0, deepest = 0, entries = 0;
    bool innerUp = false;
    int paintsMeanwhile = 0;
    auto endInner = [&] {
      if (inner == Inner::MessageBox) return CloseMessageBox();
      return platform::user::EndModalLoop(innerWnd, 1) != FALSE;
    };
    // If the inner loop froze the queue, nothing else would end it.
    bool rescued = false;
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [&] {
      rescued = true;
      endInner();
    });
    On(dlg, [&](HWND w, UINT msg, WPARAM wParam, LPARAM, LRESULT* r) {
      if (msg != WM_TIMER || wParam != kSlow) return false;
      ++entries;
      deepest = std::max(deepest, ++depth);
      if (depth == 1 && entries == 1) {
        innerUp = true;
        rescue.start(5000);
        if (inner == Inner::MessageBox) {
          MessageBoxW(w, L"出错了", L"提示", MB_OK);
        } else {
          platform::user::RunModalLoop(innerWnd);
        }
        innerUp = false;
        KillTimer(w, kSlow);
        platform::user::EndModalLoop(w, 9);
      }
      --depth;
      *r = 0;
      return true;
    });
    On(painter, [&](HWND w, UINT msg, WPARAM wParam, LPARAM, LRESULT* r) {
      if (msg == WM_PAINT && innerUp) ++paintsMeanwhile;
      if (msg != WM_TIMER || wParam != kPainter) return false;
      InvalidateRect(w, nullptr, FALSE);
      if (innerUp && paintsMeanwhile >= kPaintsWanted) {
        if (endInner()) KillTimer(w, kPainter);
      }
      *r = 0;
      return true;
    });
    SetTimer(dlg, kSlow, kPeriodMs, nullptr);
    SetTimer(painter, kPainter, kPeriodMs, nullptr);
    EXPECT_EQ(platform::user::RunModalLoop(dlg), 9);
    rescue.stop();
    KillTimer(painter, kPainter);
    EXPECT_FALSE(rescued) << "the queue froze while the handler's loop ran";
    EXPECT_EQ(deepest, 1);
    EXPECT_GE(paintsMeanwhile, kPaintsWanted);
    for (HWND w : {dlg, painter, innerWnd}) DestroyWindow(w);
    kit::RunUntilIdle();
  }
}

}  // namespace
