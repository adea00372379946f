// Messages: order of posted and sent messages, the pre-translate filter,
// threads, the stop-wait pump, modal loops, timers and hooks.
#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <atomic>
#include <functional>
#include <thread>

#include "UserFixture.h"
#include "user/WindowBridge.h"

using namespace usertest;
namespace kit = platform::user::test;

namespace {

// Drives a Win32-style message layer that runs on Qt and checks what windows receive, in which
// order and on which thread. A test makes windows, often hangs a handler on one with On, feeds
// them through posts, sends or synthetic Qt input, and then reads the fixture's log. A handler
// that returns true has answered the message through its result pointer; one that returns false
// leaves it to the usual handling. Posted messages show up in the log only after a loop has run,
// so checks on them follow a pump. The later tests post whole batches of Qt events and check that
// key state follows the message being handled.
class MessageTest : public UserTest {
 protected:
  // The filter is set on the layer and not on a window, so destroying windows does not remove it.
  // Left in place, it would go on swallowing kB in the tests that follow.
  void TearDown() override {
    platform::user::SetPreTranslateFilter(nullptr);
    UserTest::TearDown();
  }
};

// Private numbers above WM_USER, so they do not collide with system messages and a log filtered by
// them shows what the tests put in.
constexpr UINT kA = WM_USER + 1, kB = WM_USER + 2, kC = WM_USER + 3;

TEST_F(MessageTest, SentMessagesOvertakePostedOnes) {
  HWND h = Make(WS_POPUP);
  // Inside a handler: post one, send one. The sent one runs at once, the
  // posted one when the queue is pumped, in the order posted.
  On(h, [](HWND w, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != kA) return false;
    PostMessageW(w, kB, 1, 0);
    PostMessageW(w, kB, 2, 0);
    SendMessageW(w, kC, 0, 0);
    *r = 0;
    return true;
  });
  SendMessageW(h, kA, 0, 0);
  // Nothing has been pumped yet, so both posts of kB are still waiting, although they were made
  // before kC was sent.
  EXPECT_EQ(Numbers({kA, kB, kC}), (std::vector<UINT>{kA, kC}));
  kit::RunUntilIdle();
  auto seen = Log({kA, kB, kC});
  ASSERT_EQ(seen.size(), 4u);
  // Entries 0 and 1 are the sent kA and kC, which leaves 2 and 3 for the posts with wParam 1 and
  // 2.
  EXPECT_EQ(seen[2].wParam, 1u);
  EXPECT_EQ(seen[3].wParam, 2u);
}

TEST_F(MessageTest, PreTranslateFilterSeesQueuedMessagesFirstAndMaySwallowThem) {
  HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100});
  static std::vector<UINT> filtered;
  filtered.clear();
  platform::user::SetPreTranslateFilter([](MSG* m) -> BOOL {
    if (m->message == kA || m->message == kB || m->message == WM_LBUTTONDOWN) filtered.push_back(m->message);
    // A TRUE result swallows the message: kB is recorded in filtered but does not reach the
    // window, while kA and the click pass through.
    return m->message == kB;  // the main frame keeps this one
  });
  PostMessageW(h, kA, 0, 0);
  PostMessageW(h, kB, 0, 0);
  SendMessageW(h, kC, 0, 0);  // sent: straight to the procedure
  kit::Click(h, POINT{10, 10});
  kit::RunUntilIdle();
  EXPECT_EQ(filtered, (std::vector<UINT>{kA, kB, WM_LBUTTONDOWN}));
  // kC comes first although it was issued last, because a send does not wait behind the queued kA.
  EXPECT_EQ(Numbers({kA, kB, kC}), (std::vector<UINT>{kC, kA}));
  EXPECT_EQ(Numbers({WM_LBUTTONDOWN}).size(), 1u);
}

TEST_F(MessageTest, WorkersPostInOrderAndSendAndWaitForTheAnswer) {
  HWND h = Make(WS_POPUP);
  // Handlers must run on the thread that made the window, whichever thread posts or sends; the
  // log's thread ids are compared with this one.
  const DWORD ui = GetCurrentThreadId();
  On(h, [](HWND, UINT m, WPARAM w, LPARAM, LRESULT* r) {
    if (m != kC) return false;
    *r = static_cast<LRESULT>(w * 2);
    return true;
  });
  // Written by the worker while this thread polls, hence atomic.
  std::atomic<LRESULT> answer{0};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i < 50; ++i) PostMessageW(h, kA, i, 0);
    answer = SendMessageW(h, kC, 21, 0);
    done = true;
  });
  // This wait has to pump. The worker is blocked in SendMessageW until this thread handles kC, so
  // joining it straight away would hang both.
  EXPECT_TRUE(kit::RunUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(answer.load(), 42);
  // The send may have been answered ahead of posts still in the queue, so drain those before
  // counting 50 posts and 1 send.
  kit::RunUntilIdle();
  auto seen = Log({kA, kC});
  ASSERT_EQ(seen.size(), 51u);
  for (const Seen& s : seen) EXPECT_EQ(s.thread, ui);  // all on the window's thread
  // The posts arrive in order (the send may overtake those still queued).
  auto posted = Log({kA});
  ASSERT_EQ(posted.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(posted[i].wParam, static_cast<WPARAM>(i));
}

// The UI thread waits for a worker the way the worker-thread base stops it:
// pump once, wait up to 200 ms, again. A worker sending to a window meanwhile
// must get its answer, so the wait ends.
TEST_F(MessageTest, WorkerSendingWhileUiThreadPumpsInAStopWaitDoesNotDeadlock) {
  HWND h = Make(WS_POPUP);
  On(h, [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != kC) return false;
    *r = 7;
    return true;
  });
  std::atomic<LRESULT> answer{0};
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        // CreateThread passes a single pointer, so the window and the answer travel in a heap pair
        // that the thread owns and deletes.
        auto args = static_cast<std::pair<HWND, std::atomic<LRESULT>*>*>(p);
        // Gives the UI thread time to get into its wait, so that the send arrives while it is
        // blocked there.
        Sleep(50);
        *args->second = SendMessageW(args->first, kC, 0, 0);
        delete args;
        return 0;
      },
      new std::pair<HWND, std::atomic<LRESULT>*>(h, &answer), 0, nullptr);
  ASSERT_TRUE(thread);
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    MSG msg;
    // One message at most per round, then back to the wait; the queue is not drained here.
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (WaitForSingleObject(thread, 200) == WAIT_OBJECT_0) break;
    // If the send is not answered the thread does not end; this turns an endless loop into a
    // failed test.
    ASSERT_LT(clock.elapsed(), 5000);
  }
  CloseHandle(thread);
  EXPECT_EQ(answer.load(), 7);
  // The worker needs its 50 ms sleep plus a few waits of at most 200 ms, so a working exchange
  // ends far below this bound.
  EXPECT_LT(clock.elapsed(), 1500);
}

TEST_F(MessageTest, SendsBetweenTwoThreadsThatSendBackDoNotDeadlock) {
  // A worker with a queue of its own, which answers a message while it is
  // itself waiting for the UI thread.
  HWND h = Make(WS_POPUP);
  std::atomic<DWORD> workerId{0};
  std::atomic<bool> done{false};
  std::atomic<LRESULT> answer{0};
  // Runs on the UI thread while the worker is still blocked in its send, so the two threads are
  // talking to each other at the same moment.
  On(h, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != kC) return false;
    // While the worker waits on this send, a thread message of ours reaches it.
    *r = PostThreadMessageW(workerId, kB, 0, 0) ? 5 : -1;
    return true;
  });
  std::thread worker([&] {
    MSG m;
    PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
    // Stored before the send, because the handler on the other side reads it to address its thread
    // message.
    workerId = GetCurrentThreadId();
    answer = SendMessageW(h, kC, 0, 0);
    // The thread message has been waiting in the worker's queue since before the send returned. It
    // belongs to no window, so the null window filter is needed to take it.
    BOOL got = GetMessageW(&m, nullptr, 0, 0);
    done = got && m.message == kB;
  });
  EXPECT_TRUE(kit::RunUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(answer.load(), 5);
}

TEST_F(MessageTest, SendTimeoutGivesUpOnABusyThread) {
  HWND h = Make(WS_POPUP);
  // Starts at 1, so the 0 checked below can only have been written by the call that timed out.
  std::atomic<LRESULT> ok{1};
  std::thread worker([&] {
    DWORD_PTR result = 0;
    ok = SendMessageTimeoutW(h, kA, 0, 0, SMTO_NORMAL, 50, &result);
  });
  // Joining blocks this thread, which guarantees that nobody answers within the 50 ms.
  worker.join();  // the UI thread does not pump meanwhile
  EXPECT_EQ(ok.load(), 0);
  kit::RunUntilIdle();  // the message still arrives later
  EXPECT_EQ(Numbers({kA}).size(), 1u);
}

TEST_F(MessageTest, TranslateMessageMakesCharactersFromKeys) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100});
  HWND edit = Make(WS_CHILD | WS_VISIBLE, top, {0, 0, 50, 20});
  SetFocus(edit);
  ClearLog();
  // The keys are given to the top-level window but must arrive at edit, which has the focus.
  kit::Type(top, "a中");
  kit::Key(top, Qt::Key_Escape);
  kit::Key(top, Qt::Key_X, Qt::ControlModifier);  // a control code, as the keyboard gives it
  kit::RunUntilIdle();
  std::vector<WPARAM> chars;
  for (const auto& m : Log({WM_CHAR})) chars.push_back(m.wParam);
  // Escape gives the character 27, and Ctrl+X gives 24 because X is the 24th letter.
  EXPECT_EQ(chars, (std::vector<WPARAM>{L'a', L'中', 27, 24}));
  auto seen = Log({WM_KEYDOWN, WM_CHAR, WM_KEYUP});
  // A key makes three messages: down, character, up. So 0 to 2 belong to the first letter, 3 to 5
  // to the second and 6 to 8 to Escape, and nine entries cover the indexes used below.
  ASSERT_GE(seen.size(), 9u);
  EXPECT_EQ(seen[0].hwnd, edit);
  EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(seen[0].wParam, static_cast<WPARAM>('A'));
  EXPECT_EQ(seen[1].msg, static_cast<UINT>(WM_CHAR));
  EXPECT_EQ(seen[1].wParam, static_cast<WPARAM>(L'a'));
  EXPECT_EQ(seen[2].msg, static_cast<UINT>(WM_KEYUP));
  EXPECT_EQ(seen[4].wParam, static_cast<WPARAM>(L'中'));
  EXPECT_EQ(seen[6].wParam, static_cast<WPARAM>(VK_ESCAPE));
  EXPECT_EQ(seen[7].msg, static_cast<UINT>(WM_CHAR));
  EXPECT_EQ(seen[7].wParam, 27u);
}

TEST_F(MessageTest, KeysOfTheNumericPadAndShiftedKeysKeepTheirKeyCodes) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100});
  SetFocus(top);
  // Qt names the character that was typed, while a virtual key code names the key. The modifiers
  // must settle the difference: Key_Plus is VK_ADD with the keypad flag but 0xBB with Shift, and
  // Key_Exclam with Shift goes back to the '1' key.
  struct Case {
    int qtKey;
    Qt::KeyboardModifiers mods;
    UINT vk;
  } const cases[] = {
      {Qt::Key_Plus, Qt::KeypadModifier, VK_ADD},
      {Qt::Key_Minus, Qt::KeypadModifier, VK_SUBTRACT},
      {Qt::Key_Asterisk, Qt::KeypadModifier, VK_MULTIPLY},
      {Qt::Key_Slash, Qt::KeypadModifier, VK_DIVIDE},
      {Qt::Key_7, Qt::KeypadModifier, VK_NUMPAD0 + 7},
      {Qt::Key_Plus, Qt::ShiftModifier, 0xBB},  // the "=" key with Shift
      {Qt::Key_Underscore, Qt::ShiftModifier, 0xBD},
      {Qt::Key_Exclam, Qt::ShiftModifier, '1'},
      {Qt::Key_Minus, Qt::NoModifier, 0xBD},
  };
  for (const Case& c : cases) {
    ClearLog();
    kit::Key(top, c.qtKey, c.mods);
    kit::RunUntilIdle();
    std::vector<WPARAM> keys;
    for (const auto& m : Log({WM_KEYDOWN}))
      if (m.wParam != VK_SHIFT) keys.push_back(m.wParam);  // the modifier's own press
    EXPECT_EQ(keys, std::vector<WPARAM>{c.vk}) << c.qtKey;
  }
}

TEST_F(MessageTest, FocusMovesWithKillThenSet) {
  HWND top = Make(WS_POPUP | WS_VISIBLE);
  HWND a = Make(WS_CHILD | WS_VISIBLE, top, {0, 0, 10, 10});
  HWND b = Make(WS_CHILD | WS_VISIBLE, top, {20, 0, 30, 10});
  SetFocus(a);
  ClearLog();
  // SetFocus returns the window that had the focus before.
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(GetFocus(), b);
  auto seen = Log({WM_SETFOCUS, WM_KILLFOCUS});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].hwnd, a);
  EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_KILLFOCUS));
  EXPECT_EQ(seen[1].hwnd, b);
  // Destroying the window with the focus leaves the thread without one; it does not fall back to
  // the parent or the sibling.
  DestroyWindow(b);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(MessageTest, NestedModalLoopsEndInOrder) {
  HWND outer = Make(WS_POPUP | WS_VISIBLE);
  HWND inner = Make(WS_POPUP | WS_VISIBLE);
  // Filled in the order in which the loops return, which is what the test is about.
  static std::vector<std::pair<HWND, INT_PTR>> returned;
  returned.clear();
  // Opens the inner loop from a handler that the outer loop is dispatching, so the inner loop sits
  // on top of the outer one on the stack.
  On(outer, [inner](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == kA) returned.push_back({inner, platform::user::RunModalLoop(inner)});
    return false;
  });
  On(inner, [outer](HWND self, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == kB) {
      // The outer one is ended first, but returns only after the inner one.
      platform::user::EndModalLoop(outer, 1);
      platform::user::EndModalLoop(self, 2);
    }
    return false;
  });
  // Both are posted before any loop runs: the outer loop takes kA, which starts the inner loop,
  // and that one takes kB.
  PostMessageW(outer, kA, 0, 0);
  PostMessageW(inner, kB, 0, 0);
  // Already ended with 1 while the inner loop was running, it keeps that result until control
  // comes back to it.
  INT_PTR r = platform::user::RunModalLoop(outer);
  returned.push_back({outer, r});
  ASSERT_EQ(returned.size(), 2u);
  EXPECT_EQ(returned[0], std::make_pair(inner, INT_PTR{2}));
  EXPECT_EQ(returned[1], std::make_pair(outer, INT_PTR{1}));
  EXPECT_EQ(platform::user::ModalLoopDepth(), 0);
}

TEST_F(MessageTest, QuitEndsEveryModalLoopAndStaysForTheOutermost) {
  HWND dlg = Make(WS_POPUP | WS_VISIBLE);
  HWND box = Make(WS_POPUP | WS_VISIBLE);
  On(dlg, [box](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == kA) platform::user::RunModalLoop(box);
    return false;
  });
  On(box, [](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == kB) PostQuitMessage(3);
    return false;
  });
  PostMessageW(dlg, kA, 0, 0);
  PostMessageW(box, kB, 0, 0);
  // One quit ends both loops: the one on box returns inside dlg's handler, then this one returns
  // -1 because no EndModalLoop gave it a result.
  EXPECT_EQ(platform::user::RunModalLoop(dlg), -1);
  MSG m;
  // The quit is still there for the program's main loop: GetMessageW returns 0 and hands over the
  // exit code 3.
  ASSERT_FALSE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(MessageTest, ModalLoopEndsWhenItsWindowIsDestroyed) {
  HWND dlg = Make(WS_POPUP | WS_VISIBLE);
  On(dlg, [](HWND self, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == kA) DestroyWindow(self);
    return false;
  });
  PostMessageW(dlg, kA, 0, 0);
  // With its window gone and no result given, the loop returns -1, as it does on a quit.
  EXPECT_EQ(platform::user::RunModalLoop(dlg), -1);
}

TEST_F(MessageTest, TimersTickUntilKilled) {
  HWND h = Make(WS_POPUP);
  // Static, because the timer callback is a plain function pointer and cannot capture.
  static int procTicks;
  procTicks = 0;
  EXPECT_EQ(SetTimer(h, 7, 20, nullptr), 7u);
  // Without a window the id passed in is ignored and a new one is returned, which is needed later
  // to kill the timer.
  UINT_PTR threadTimer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) { ++procTicks; });
  EXPECT_NE(threadTimer, 0u);
  // At 20 ms a tick there is room for about ten; asking for three leaves slack for a busy machine.
  kit::RunFor(200);
  auto ticks = Log({WM_TIMER});
  EXPECT_GE(ticks.size(), 3u);
  // Only the window's timer shows up here, as the thread timer goes to its callback.
  for (const Seen& s : ticks) EXPECT_EQ(s.wParam, 7u);
  EXPECT_GE(procTicks, 3);
  EXPECT_TRUE(KillTimer(h, 7));
  EXPECT_TRUE(KillTimer(nullptr, threadTimer));
  EXPECT_FALSE(KillTimer(h, 7));
  // Lets a tick that was already under way come out before the log and the counter are taken as
  // the baseline.
  kit::RunUntilIdle();
  ClearLog();
  const int before = procTicks;
  kit::RunFor(80);
  EXPECT_TRUE(Log({WM_TIMER}).empty());
  EXPECT_EQ(procTicks, before);
}

TEST_F(MessageTest, TimersOfAWorkerThreadTickInItsGetMessageLoop) {
  std::atomic<int> ticks{0};
  std::thread worker([&] {
    // A timer belongs to the thread that sets it, so its ticks arrive in this worker's loop
    // although the UI thread is blocked in join.
    UINT_PTR id = SetTimer(nullptr, 0, 15, nullptr);
    MSG m;
    // The count is tested first, so after the third tick the loop leaves without waiting for
    // another message.
    while (ticks < 3 && GetMessageW(&m, nullptr, 0, 0))
      if (m.message == WM_TIMER && m.wParam == id) ++ticks;
    KillTimer(nullptr, id);
  });
  worker.join();
  EXPECT_EQ(ticks.load(), 3);
}

// These are globals because the hook procedure is a plain function pointer and can capture neither
// the pop-up nor the hook handle.
HWND g_popup;
std::vector<MOUSEHOOKSTRUCT> g_hooked;
HHOOK g_hook;

TEST_F(MessageTest, MouseHookSeesAClickOutsideThePopup) {
  HWND main = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 300, 200});
  g_popup = Make(WS_POPUP | WS_VISIBLE, main, {50, 50, 150, 100});
  g_hooked.clear();
  // The floating calendar's way: close when a press lands outside it.
  g_hook = SetWindowsHookExW(
      WH_MOUSE,
      [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
        auto info = reinterpret_cast<MOUSEHOOKSTRUCT*>(lParam);
        if (code == HC_ACTION && wParam == WM_LBUTTONDOWN) {
          // Copied, since the structure behind lParam belongs to the hook call.
          g_hooked.push_back(*info);
          // The hook runs before the press is delivered, so the pop-up is already gone when the
          // click reaches its window.
          if (info->hwnd != g_popup) DestroyWindow(g_popup);
        }
        return CallNextHookEx(g_hook, code, wParam, lParam);
      },
      nullptr, GetCurrentThreadId());
  ASSERT_TRUE(g_hook);
  kit::Click(g_popup, POINT{5, 5});
  EXPECT_TRUE(IsWindow(g_popup));
  kit::Click(main, POINT{250, 150});
  EXPECT_FALSE(IsWindow(g_popup));
  ASSERT_EQ(g_hooked.size(), 2u);
  EXPECT_EQ(g_hooked[1].hwnd, main);
  // The hook reports screen coordinates; main sits at the origin, so they equal the client point
  // that was clicked.
  EXPECT_EQ(g_hooked[1].pt.x, 250);
  EXPECT_EQ(g_hooked[1].pt.y, 150);
  EXPECT_TRUE(UnhookWindowsHookEx(g_hook));
  EXPECT_FALSE(UnhookWindowsHookEx(g_hook));
  // With the hook removed, this press must not be recorded, so the count stays at 2.
  kit::Click(main, POINT{10, 10});
  EXPECT_EQ(g_hooked.size(), 2u);
}

TEST_F(MessageTest, MouseMessagesCarryClientPointsAndFollowCapture) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 300, 200});
  HWND child = Make(WS_CHILD | WS_VISIBLE, top, {100, 50, 200, 100});
  kit::Click(child, POINT{10, 20});
  auto down = Log({WM_LBUTTONDOWN});
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].hwnd, child);
  EXPECT_EQ(down[0].lParam, MAKELPARAM(10, 20));
  EXPECT_EQ(down[0].wParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));

  kit::DoubleClick(child, POINT{10, 20});
  EXPECT_EQ(Numbers({WM_LBUTTONDBLCLK}, child).size(), 1u);

  // Captured: a press on the parent goes to the child, in its coordinates.
  SetCapture(child);
  // Drops the earlier clicks, so the single press checked next is the captured one.
  ClearLog();
  kit::Press(top, POINT{20, 30});
  down = Log({WM_LBUTTONDOWN});
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].hwnd, child);
  // The child starts at (100, 50) in its parent, so the press at (20, 30) becomes 20 - 100 = -80
  // and 30 - 50 = -20. Points outside the window are negative, which is why the signed
  // GET_X_LPARAM and GET_Y_LPARAM are used.
  EXPECT_EQ(GET_X_LPARAM(down[0].lParam), -80);
  EXPECT_EQ(GET_Y_LPARAM(down[0].lParam), -20);
  kit::Release(top, POINT{20, 30});
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), nullptr);
  auto changed = Log({WM_CAPTURECHANGED});
  // The window that loses the capture is told, once.
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].hwnd, child);
}

TEST_F(MessageTest, WheelGoesToTheWindowAndUpToItsParent) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {10, 10, 310, 210});
  HWND child = Make(WS_CHILD | WS_VISIBLE, top, {0, 0, 100, 100});
  kit::Wheel(child, POINT{5, 6}, -120);
  auto wheel = Log({WM_MOUSEWHEEL});
  ASSERT_EQ(wheel.size(), 2u);  // the child's DefWindowProc hands it on
  EXPECT_EQ(wheel[0].hwnd, child);
  EXPECT_EQ(wheel[1].hwnd, top);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), -120);
  // The child's corner is at (10, 10) on the screen, so its client point (5, 6) becomes (15, 16).
  EXPECT_EQ(wheel[0].lParam, MAKELPARAM(15, 16));  // screen coordinates
}

TEST_F(MessageTest, DisabledWindowsGetNoInput) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100});
  EnableWindow(top, FALSE);
  kit::Click(top, POINT{10, 10});
  EXPECT_TRUE(Log({WM_LBUTTONDOWN}).empty());
  EnableWindow(top, TRUE);
  kit::Click(top, POINT{10, 10});
  // One press, not two: the click made while the window was disabled is lost, not kept for later.
  EXPECT_EQ(Log({WM_LBUTTONDOWN}).size(), 1u);
}

TEST_F(MessageTest, CaptionHitDragsABorderlessWindow) {
  HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {100, 100, 300, 200});
  // Answering HTCAPTION for the whole window makes a press count as one on a title bar, and that
  // starts the move.
  On(h, [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_NCHITTEST) return false;
    *r = HTCAPTION;
    return true;
  });
  kit::Drag(h, POINT{10, 10}, POINT{40, 30});
  EXPECT_FALSE(Log({WM_NCLBUTTONDOWN}).empty());
  RECT r;
  GetWindowRect(h, &r);
  // The pointer travels by (30, 20), so the corner goes from (100, 100) to (130, 120).
  EXPECT_EQ(r.left, 130);
  EXPECT_EQ(r.top, 120);
}

TEST_F(MessageTest, MouseLeaveWhenThePointerMovesOnToAChild) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 200, 100});
  HWND child = Make(WS_CHILD | WS_VISIBLE, top, {100, 0, 200, 100});
  kit::MoveMouse(top, POINT{10, 10});
  TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, top, 0};
  ASSERT_TRUE(TrackMouseEvent(&tme));
  kit::RunUntilIdle();
  EXPECT_TRUE(Log({WM_MOUSELEAVE}).empty());
  // The child lies inside the rectangle of top, yet entering it counts as leaving top.
  kit::MoveMouse(child, POINT{10, 10});
  kit::RunUntilIdle();
  auto leave = Log({WM_MOUSELEAVE});
  ASSERT_EQ(leave.size(), 1u);
  EXPECT_EQ(leave[0].hwnd, top);
  // Tracking ends with the message.
  kit::MoveMouse(top, POINT{10, 10});
  kit::MoveMouse(child, POINT{10, 10});
  kit::RunUntilIdle();
  // Still one: the second trip onto the child sends nothing because tracking was not requested
  // again.
  EXPECT_EQ(Log({WM_MOUSELEAVE}).size(), 1u);
}

TEST_F(MessageTest, WaitForPostedMessageTakesItFromTheQueue) {
  HWND h = Make(WS_POPUP);
  std::thread worker([h] {
    Sleep(20);
    PostMessageW(h, kA, 1, 0);
    PostMessageW(h, kB, 2, 0);
  });
  MSG m;
  // kA was posted first, so the wait has to step over it to take kB.
  EXPECT_TRUE(kit::WaitForPostedMessage(h, kB, 2000, &m));
  worker.join();
  EXPECT_EQ(m.wParam, 2u);
  kit::RunUntilIdle();
  EXPECT_EQ(Numbers({kA, kB}), std::vector<UINT>{kA});  // the other one stays queued
  // The one kB has been taken, so this wait runs out its 30 ms.
  EXPECT_FALSE(kit::WaitForPostedMessage(h, kB, 30));
}

}  // namespace

namespace {

TEST_F(MessageTest, AltF4IsASystemKeyThatCloses) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100});
  SetFocus(top);
  // Alt turns the press into WM_SYSKEYDOWN. The default handling of Alt+F4 then closes the window,
  // and as no handler objects, it is destroyed.
  kit::Key(top, Qt::Key_F4, Qt::AltModifier);
  kit::RunUntilIdle();
  auto sys = Log({WM_SYSKEYDOWN});
  ASSERT_FALSE(sys.empty());
  EXPECT_EQ(sys[0].wParam, static_cast<WPARAM>(VK_F4));
  EXPECT_FALSE(IsWindow(top));
}

TEST_F(MessageTest, HoverComesWhenTheMouseRests) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100});
  kit::MoveMouse(top, POINT{30, 40});
  // The last field is the hover time: the pointer has to rest for 20 ms.
  TRACKMOUSEEVENT tme{sizeof tme, TME_HOVER | TME_LEAVE, top, 20};
  ASSERT_TRUE(TrackMouseEvent(&tme));
  // A query writes the current request into this structure, so the window and the flags below are
  // those of tme.
  TRACKMOUSEEVENT query{sizeof query, TME_QUERY, nullptr, 0};
  TrackMouseEvent(&query);
  EXPECT_EQ(query.hwndTrack, top);
  EXPECT_EQ(query.dwFlags, static_cast<DWORD>(TME_HOVER | TME_LEAVE));
  EXPECT_TRUE(kit::RunUntil([&] { return !Log({WM_MOUSEHOVER}).empty(); }, 2000));
  EXPECT_EQ(Log({WM_MOUSEHOVER})[0].lParam, MAKELPARAM(30, 40));
}

TEST_F(MessageTest, CursorsFollowSetCursorAndTheClassCursor) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {20, 30, 120, 130});
  HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
  ASSERT_TRUE(hand);
  // Standard cursors are shared, so loading one again gives the same handle.
  EXPECT_EQ(LoadCursorW(nullptr, IDC_HAND), hand);
  EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(5)), nullptr);
  kit::MoveMouse(top, POINT{1, 1});  // Qt drops a move to where the mouse already is
  kit::MoveMouse(top, POINT{11, 13});
  POINT p;
  GetCursorPos(&p);
  // Screen position: the window's corner (20, 30) plus (11, 13) gives (31, 43).
  EXPECT_EQ(p.x, 31);
  EXPECT_EQ(p.y, 43);
  SetCursor(hand);
  // The handle must also reach Qt, since it is the widget's cursor that gets drawn.
  EXPECT_EQ(platform::user::WidgetOf(top)->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(GetCursor(), hand);
  // A class cursor is put back on every move.
  SetClassLongPtrW(top, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(LoadCursorW(nullptr, IDC_IBEAM)));
  kit::MoveMouse(top, POINT{12, 12});
  EXPECT_EQ(platform::user::WidgetOf(top)->cursor().shape(), Qt::IBeamCursor);
  // The cursor belongs to the window class, so other windows of the class would keep it.
  SetClassLongPtrW(top, GCLP_HCURSOR, 0);
}

}  // namespace

namespace {

TEST_F(MessageTest, InputMethodTextArrivesAsCharacters) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100});
  HWND edit = Make(WS_CHILD | WS_VISIBLE, top, {0, 0, 50, 20});
  SetFocus(edit);
  QInputMethodEvent composed;
  composed.setCommitString(QString::fromWCharArray(L"宝宝"));
  // The event goes to the widget of the top-level window; the characters must still come out at
  // edit, which has the focus. Two committed characters make two WM_CHAR messages.
  QApplication::sendEvent(platform::user::WidgetOf(top), &composed);
  kit::RunUntilIdle();
  auto chars = Log({WM_CHAR});
  ASSERT_EQ(chars.size(), 2u);
  EXPECT_EQ(chars[0].hwnd, edit);
  EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>(L'宝'));
}

}  // namespace

// Input that reaches the layer in one go (a quick Ctrl+V, keys typed while
// the program is busy) is handled message by message later on: GetKeyState
// answers as of the message being handled, GetAsyncKeyState as of the hand.
namespace {

// One Qt input event: a key, or a left button press or release at (5, 5).
struct QtInput {
  // Decides how the rest is read: key events use key, mouse events ignore it.
  QEvent::Type type;
  int key;  // the key of a key event
  // Modifiers as they stand after the event: a press of Ctrl carries ControlModifier, its release
  // NoModifier.
  Qt::KeyboardModifiers mods;
};

// Posts the events to the window's widget as one batch: they become
// messages when a loop next looks at Qt's events.
void QueueQtInput(HWND hwnd, const std::vector<QtInput>& events) {
  QWidget* widget = platform::user::WidgetOf(hwnd);
  const QPointF at(5, 5);
  for (const QtInput& e : events) {
    if (e.type == QEvent::KeyPress || e.type == QEvent::KeyRelease) {
      // postEvent takes over the event and deletes it after delivery, so nothing is freed here.
      QCoreApplication::postEvent(widget, new QKeyEvent(e.type, e.key, e.mods));
    } else {
      // Qt reports the buttons held after the event: left on a press, none on a release.
      const Qt::MouseButtons held = e.type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
      QCoreApplication::postEvent(widget, new QMouseEvent(e.type, at, widget->mapToGlobal(at), Qt::LeftButton,
                                                          held, e.mods));
    }
  }
}

constexpr auto kPress = QEvent::KeyPress, kRelease = QEvent::KeyRelease;
constexpr auto kDown = QEvent::MouseButtonPress, kUp = QEvent::MouseButtonRelease;

// Handles what is waiting and returns as soon as the queue is empty, where GetMessage would block.
void PumpLikeAProgram() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// An input message as its handler found the watched key.
struct KeySeen {
  UINT msg;
  WPARAM key;  // the key of a key message
  bool held;   // GetKeyState
  bool async;  // GetAsyncKeyState
  // Lets EXPECT_EQ compare whole vectors of these.
  bool operator==(const KeySeen&) const = default;
};

// Found by the test framework when a comparison fails, so the report shows fields instead of raw
// bytes.
std::ostream& operator<<(std::ostream& os, const KeySeen& s) {
  return os << "{msg " << std::hex << s.msg << " key " << s.key << std::dec << " held " << s.held << " async "
            << s.async << "}";
}

TEST_F(MessageTest, EachInputMessageSeesTheKeysItCameWith) {
  struct Case {
    const char* name;
    // The virtual key whose state is read at each recorded message.
    int watched;
    std::vector<QtInput> events;
    std::vector<KeySeen> expected;
  };
  // In the expected rows held turns false at the watched key's own release. The last column is
  // false throughout, because by the time the first message is handled the whole batch, releases
  // included, has been taken in. For Ctrl+V that means Ctrl is held at both V messages although
  // the hand has already let go.
  const Case cases[] = {
      {"Ctrl+V",
       VK_CONTROL,
       {{kPress, Qt::Key_Control, Qt::ControlModifier},
        {kPress, Qt::Key_V, Qt::ControlModifier},
        {kRelease, Qt::Key_V, Qt::ControlModifier},
        {kRelease, Qt::Key_Control, Qt::NoModifier}},
       {{WM_KEYDOWN, VK_CONTROL, true, false},
        {WM_KEYDOWN, 'V', true, false},
        {WM_KEYUP, 'V', true, false},
        {WM_KEYUP, VK_CONTROL, false, false}}},
      {"Shift+A",
       VK_SHIFT,
       {{kPress, Qt::Key_Shift, Qt::ShiftModifier},
        {kPress, Qt::Key_A, Qt::ShiftModifier},
        {kRelease, Qt::Key_A, Qt::ShiftModifier},
        {kRelease, Qt::Key_Shift, Qt::NoModifier}},
       {{WM_KEYDOWN, VK_SHIFT, true, false},
        {WM_KEYDOWN, 'A', true, false},
        {WM_KEYUP, 'A', true, false},
        {WM_KEYUP, VK_SHIFT, false, false}}},
      {"left button, then a key",
       VK_LBUTTON,
       {{kDown, 0, Qt::NoModifier},
        {kUp, 0, Qt::NoModifier},
        {kPress, Qt::Key_Escape, Qt::NoModifier},
        {kRelease, Qt::Key_Escape, Qt::NoModifier}},
       {{WM_LBUTTONDOWN, 0, true, false},
        {WM_LBUTTONUP, 0, false, false},
        {WM_KEYDOWN, VK_ESCAPE, false, false},
        {WM_KEYUP, VK_ESCAPE, false, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 120, 80});
    SetFocus(top);
    kit::RunUntilIdle();
    std::vector<KeySeen> seen;
    On(top, [&](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
      // For a mouse message wParam holds button flags and not a key, so such an entry records 0.
      const bool key = msg == WM_KEYDOWN || msg == WM_KEYUP;
      if (key || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP)
        seen.push_back({msg, key ? wParam : 0, GetKeyState(c.watched) < 0, GetAsyncKeyState(c.watched) < 0});
      // Watches without answering, so the messages go on as usual.
      return false;
    });
    QueueQtInput(top, c.events);
    PumpLikeAProgram();
    EXPECT_EQ(seen, c.expected);
    // The top bit means the key is down, which makes the value negative; zero or more means it is
    // up.
    EXPECT_GE(GetKeyState(c.watched), 0);
    DestroyWindow(top);
  }
}

// However the messages of a batch end (taken by a filtered PeekMessage and
// dropped, swallowed by a hook, sent to a window destroyed meanwhile), no key
// stays down once the batch is through.
TEST_F(MessageTest, KeysOfDroppedInputMessagesDoNotStayDown) {
  // Static, so the hook procedure can use it without a capture. It is null whenever no hook is
  // installed, which the cleanup below relies on.
  static HHOOK hook = nullptr;
  enum class Drop { FilteredPeek, Hook, DestroyedWindow };
  for (Drop drop : {Drop::FilteredPeek, Drop::Hook, Drop::DestroyedWindow}) {
    SCOPED_TRACE(static_cast<int>(drop));
    HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 120, 80});
    // A window of its own for the input, so one case can destroy it mid-batch while top lives on.
    HWND child = Make(WS_CHILD | WS_VISIBLE, top, {0, 0, 50, 20});
    SetFocus(child);
    kit::RunUntilIdle();
    bool heldAtV = false;
    On(child, [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
      if (msg != WM_KEYDOWN || wParam != 'V') return false;
      // Records that the button and Ctrl really were down at V. Without this, the final check that
      // they are up would also pass if the presses had been lost.
      heldAtV = GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_LBUTTON) < 0;
      // The releases after V now have no child to go to, but they must still let go of the keys.
      if (drop == Drop::DestroyedWindow) DestroyWindow(hwnd);
      return false;
    });
    if (drop == Drop::Hook) {
      hook = SetWindowsHookExW(
          WH_KEYBOARD,
          [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
            // Bit 31 of lParam is set on a key release, and a nonzero result keeps the message
            // from the window.
            if (code == HC_ACTION && (lParam & LPARAM{0x80000000})) return 1;  // every release
            return CallNextHookEx(hook, code, wParam, lParam);
          },
          nullptr, GetCurrentThreadId());
      ASSERT_TRUE(hook);
    }
    QueueQtInput(top, {{kDown, 0, Qt::NoModifier},
                       {kPress, Qt::Key_Control, Qt::ControlModifier},
                       {kPress, Qt::Key_V, Qt::ControlModifier},
                       {kUp, 0, Qt::ControlModifier},
                       {kRelease, Qt::Key_V, Qt::ControlModifier},
                       {kRelease, Qt::Key_Control, Qt::NoModifier}});
    MSG m;
    if (drop == Drop::FilteredPeek) {
      // The presses only, handled; the releases are taken apart and dropped.
      while (PeekMessageW(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) DispatchMessageW(&m);
      while (PeekMessageW(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE)) DispatchMessageW(&m);
      EXPECT_LT(GetKeyState(VK_CONTROL), 0);  // its release is still queued
      // The empty body is the point: releases are taken off the queue and not dispatched, and
      // taking them must be enough to let go of the key.
      while (PeekMessageW(&m, nullptr, WM_KEYUP, WM_KEYUP, PM_REMOVE)) {
      }
      while (PeekMessageW(&m, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) {
      }
    }
    // In the hook and destroyed-window cases this handles the whole batch; after the filtered
    // peeks it takes what they left.
    PumpLikeAProgram();
    if (hook) {
      UnhookWindowsHookEx(hook);
      hook = nullptr;
    }
    EXPECT_TRUE(heldAtV);
    // The three keys pressed in the batch, checked after it is through, whichever way the messages
    // were dropped.
    for (int vk : {VK_CONTROL, static_cast<int>('V'), VK_LBUTTON}) EXPECT_GE(GetKeyState(vk), 0) << vk;
    DestroyWindow(top);
  }
}

// A release that makes no message (its window is disabled by now) still
// lets go of the key.
TEST_F(MessageTest, AKeyReleasedOverADisabledWindowIsUp) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 120, 80});
  SetFocus(top);
  QueueQtInput(top, {{kPress, Qt::Key_Control, Qt::ControlModifier}, {kDown, 0, Qt::ControlModifier}});
  // The presses are handled while the window is still enabled, so both keys are down before it is
  // disabled.
  PumpLikeAProgram();
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
  EnableWindow(top, FALSE);
  QueueQtInput(top, {{kRelease, Qt::Key_Control, Qt::NoModifier}, {kUp, 0, Qt::NoModifier}});
  // Takes in the two releases, which the disabled window gets no message for; the key state has to
  // change all the same.
  kit::RunUntilIdle();
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
  EnableWindow(top, TRUE);
}

}  // namespace
