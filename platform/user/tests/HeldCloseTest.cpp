// A close that reaches a window while a handler of that window runs a loop of
// its own (a wait that keeps the windows answering, a modal window, a
// PeekMessage loop) is held until the handler is done, whoever sent it:
// another process (as the update monitor closes the program), another
// thread, a post of the program itself, the title bar's ×. Then it is
// delivered once. The loop's own windows close as usual meanwhile, and the
// rest (posted messages, timers) keeps running.
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "PeerProcess.h"
#include "UserFixture.h"

using namespace usertest;
namespace kit = platform::user::test;

namespace heldclose {

constexpr UINT kWaitHere = WM_USER + 90;  // its handler runs a loop of its own
constexpr UINT kProgress = WM_USER + 91;  // what a worker posts meanwhile

enum class NestedLoop { Wait, Modal, Peek };
enum class CloseFrom { OtherProcess, OtherThread, Post, TitleBarClose };

// Where a close comes from; started inside the loop, done once delivered
// (or held).
class CloseSource {
 public:
  CloseSource(CloseFrom source, HWND target, const char* title) {
    switch (source) {
      case CloseFrom::OtherProcess:
        peer_ = std::make_unique<Peer>(std::vector<std::string>{"close", title});
        break;
      case CloseFrom::OtherThread:
        thread_ = std::thread([this, target] {
          SendMessageW(target, WM_CLOSE, 0, 0);
          sent_ = true;
        });
        break;
      case CloseFrom::Post: PostMessageW(target, WM_CLOSE, 0, 0); break;
      case CloseFrom::TitleBarClose: PostMessageW(target, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    }
  }
  ~CloseSource() {
    if (thread_.joinable()) thread_.join();
  }
  bool Done() {
    if (peer_) {
      if (peer_->pid) peer_->Ended(&peerCode);
      return peer_->pid == 0;
    }
    if (thread_.joinable()) return sent_;
    return HIWORD(GetQueueStatus(QS_POSTMESSAGE)) == 0;  // taken from the queue
  }
  int peerCode = -1;

 private:
  std::unique_ptr<Peer> peer_;
  std::thread thread_;
  std::atomic<bool> sent_{false};
};

class HeldCloseTest : public UserTest {
 protected:
  HWND MakeTop(const wchar_t* title, HWND owner = nullptr) {
    HWND h = CreateWindowExW(0, kClass, title, (owner ? WS_POPUP : WS_OVERLAPPEDWINDOW) | WS_VISIBLE, 20, 20,
                             240, 120, owner, nullptr, nullptr, nullptr);
    if (h) made_.push_back(h);
    return h;
  }

  // Runs a loop of the kind until over() holds, with a timer that keeps
  // the desktop's thread turning (as the wait's own timers do). A modal
  // loop runs for a window of its own, which ends it by its own close.
  void RunLoop(NestedLoop loop, HWND owner, const std::function<bool()>& over) {
    QTimer tick;
    tick.start(10);
    switch (loop) {
      case NestedLoop::Wait:
        while (!over()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        break;
      case NestedLoop::Modal: {
        HWND dialog = MakeTop(L"modal", owner);
        On(dialog, [dialog](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
          if (m == WM_CLOSE) platform::user::EndModalLoop(dialog, 7);
          return m == WM_CLOSE;
        });
        QObject::connect(&tick, &QTimer::timeout, [&over, dialog] {
          if (IsWindow(dialog) && over()) PostMessageW(dialog, WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(platform::user::RunModalLoop(dialog), 7) << "the modal window's own close ends it";
        DestroyWindow(dialog);
        break;
      }
      case NestedLoop::Peek: {
        MSG m;
        while (!over()) {
          if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            platform::user::DeliverMessage(&m);
          } else {
            WaitMessage();
          }
        }
        break;
      }
    }
  }
};

TEST_F(HeldCloseTest, ACloseDuringALoopOfAHandlerWaitsForTheHandlerAndComesOnce) {
  const char* loops[] = {"wait", "modal", "peek"};
  const char* sources[] = {"another process", "another thread", "a post", "the title bar's ×"};
  for (NestedLoop loop : {NestedLoop::Wait, NestedLoop::Modal, NestedLoop::Peek}) {
    for (CloseFrom source : {CloseFrom::OtherProcess, CloseFrom::OtherThread, CloseFrom::Post, CloseFrom::TitleBarClose}) {
      SCOPED_TRACE(std::string(loops[int(loop)]) + " loop, a close from " + sources[int(source)]);
      ClearLog();
      HWND main = MakeTop(L"Held close target");
      ASSERT_TRUE(main);
      bool inLoop = false, handled = false;
      int closesInLoop = 0, progressInLoop = 0;
      On(main, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == WM_CLOSE && inLoop) ++closesInLoop;
        if (m == kProgress && inLoop) ++progressInLoop;
        if (m != kWaitHere) return false;  // a close destroys the window
        CloseSource close(source, main, "Held close target");
        std::thread worker([main] { PostMessageW(main, kProgress, 0, 0); });
        inLoop = true;
        RunLoop(loop, main, [&] { return close.Done() && progressInLoop > 0; });
        inLoop = false;
        worker.join();
        if (source == CloseFrom::OtherProcess) {
          EXPECT_EQ(close.peerCode, 0) << "the sender was answered at once";
        }
        EXPECT_TRUE(IsWindow(main));
        handled = true;
        return true;
      });
      PostMessageW(main, kWaitHere, 0, 0);
      ASSERT_TRUE(kit::RunUntil([&] { return handled; }, 10000));
      EXPECT_TRUE(kit::RunUntil([&] { return !IsWindow(main); })) << "closed once the handler was done";
      EXPECT_EQ(closesInLoop, 0);
      EXPECT_EQ(progressInLoop, 1) << "posted messages still came";
      EXPECT_EQ(Numbers({WM_CLOSE, WM_DESTROY, WM_NCDESTROY}, main),
                (std::vector<UINT>{WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    }
  }
}

// The windows a handler's loop made itself close as usual meanwhile; the
// same close asked twice comes once; a held close of a window the handler
// then destroyed itself is dropped.
TEST_F(HeldCloseTest, TheLoopsOwnWindowsCloseAtOnceAndHeldClosesComeOnceOrNotAtAll) {
  HWND main = MakeTop(L"main");
  HWND sibling = MakeTop(L"sibling");
  bool handled = false;
  On(main, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m != kWaitHere) return false;
    HWND own = MakeTop(L"own", main);  // as the wait's window
    std::atomic<bool> sent{false};
    std::thread sender([&] {
      SendMessageW(main, WM_CLOSE, 0, 0);
      SendMessageW(sibling, WM_CLOSE, 0, 0);
      sent = true;
    });
    PostMessageW(main, WM_CLOSE, 0, 0);
    PostMessageW(own, WM_CLOSE, 0, 0);
    EXPECT_TRUE(kit::RunUntil([&] { return !IsWindow(own) && sent; })) << "the loop's own window closes";
    sender.join();
    kit::RunUntilIdle();
    EXPECT_TRUE(IsWindow(main));
    EXPECT_TRUE(IsWindow(sibling));
    DestroyWindow(sibling);
    handled = true;
    return true;
  });
  PostMessageW(main, kWaitHere, 0, 0);
  ASSERT_TRUE(kit::RunUntil([&] { return handled; }));
  EXPECT_TRUE(kit::RunUntil([&] { return !IsWindow(main); }));
  kit::RunUntilIdle();
  EXPECT_EQ(Numbers({WM_CLOSE, WM_DESTROY}, main), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
  EXPECT_EQ(Numbers({WM_CLOSE}, sibling), std::vector<UINT>{});
}

// A modal dialog that a program runs first (a login window): a close from
// another process while a handler of the dialog waits is held until the
// handler is done; then the dialog's own close ends its loop as usual.
TEST_F(HeldCloseTest, AModalWindowClosedWhileItsHandlerWaitsEndsAfterTheHandler) {
  HWND dialog = MakeTop(L"Held close dialog");
  bool waiting = false, handled = false;
  int closesWhileWaiting = 0;
  On(dialog, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_CLOSE) {
      if (waiting) ++closesWhileWaiting;
      platform::user::EndModalLoop(dialog, 5);
      return true;
    }
    if (m != kWaitHere) return false;
    CloseSource close(CloseFrom::OtherProcess, dialog, "Held close dialog");
    waiting = true;
    RunLoop(NestedLoop::Wait, dialog, [&] { return close.Done(); });
    waiting = false;
    EXPECT_EQ(close.peerCode, 0);
    handled = true;
    return true;
  });
  PostMessageW(dialog, kWaitHere, 0, 0);
  EXPECT_EQ(platform::user::RunModalLoop(dialog), 5);
  EXPECT_TRUE(handled);
  EXPECT_EQ(closesWhileWaiting, 0);
  EXPECT_EQ(Numbers({WM_CLOSE}, dialog), std::vector<UINT>{WM_CLOSE});
}

}  // namespace heldclose

namespace heldclose {

// A close that waits in a loop of its own (a main window waiting for its
// worker) is not run again inside itself by a send of the same thread (a
// user switch asked meanwhile closes with a send): that close is held, and
// comes once after the close under way when that one left the window; it
// is dropped when the close under way took the window. A close of another
// window sent meanwhile runs at once.
TEST_F(HeldCloseTest, ACloseUnderWayIsNotRunAgainInsideItselfByTheThreadsOwnSend) {
  for (bool firstTakesTheWindow : {true, false}) {
    SCOPED_TRACE(firstTakesTheWindow ? "the close under way takes the window" : "the close under way is refused");
    ClearLog();
    HWND main = MakeTop(L"closing");
    HWND other = MakeTop(L"other");
    int closes = 0, depth = 0, deepest = 0;
    LRESULT sentAnswer = -1;
    bool asked = false, otherClosedAtOnce = false;
    On(main, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT* result) {
      if (m == kWaitHere) {  // a handler run from the close's loop
        sentAnswer = SendMessageW(main, WM_CLOSE, 0, 0);
        SendMessageW(other, WM_CLOSE, 0, 0);
        otherClosedAtOnce = !IsWindow(other);
        asked = true;
        return true;
      }
      if (m != WM_CLOSE) return false;
      ++closes;
      deepest = std::max(deepest, ++depth);
      *result = 0;
      if (closes == 1) {
        PostMessageW(main, kWaitHere, 0, 0);
        RunLoop(NestedLoop::Peek, main, [&] { return asked; });
        if (firstTakesTheWindow) DestroyWindow(main);
      } else {
        DestroyWindow(main);
      }
      --depth;
      return true;
    });
    SendMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(asked);
    EXPECT_EQ(sentAnswer, 0) << "the held send is answered at once";
    EXPECT_TRUE(otherClosedAtOnce);
    EXPECT_EQ(closes, 1) << "nothing ran inside the close under way";
    EXPECT_EQ(IsWindow(main) != FALSE, !firstTakesTheWindow);
    EXPECT_TRUE(kit::RunUntil([&] { return !IsWindow(main); }, 3000));
    kit::RunUntilIdle();
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(closes, firstTakesTheWindow ? 1 : 2) << "the held close came after, once, while the window stood";
  }
}

}  // namespace heldclose
