// MsgWaitForMultipleObjects on the window thread: a message another thread
// sends to one of its windows ends the wait when the wake mask asks for sent
// messages, and the sender gets its answer once the thread pumps.
#include <atomic>
#include <thread>

#include "UserFixture.h"

using namespace usertest;
namespace kit = platform::user::test;

namespace {

constexpr UINT kAsk = WM_USER + 81;

class MessageWaitTest : public UserTest {};

TEST_F(MessageWaitTest, SendFromAnotherThreadEndsAWaitThatAsksForSentMessages) {
  struct Case {
    DWORD mask;
    DWORD handles;  // objects waited on beside the messages (never signalled)
    DWORD timeoutMs;
    DWORD expected;  // relative to WAIT_OBJECT_0 + handles, or WAIT_TIMEOUT
    const char* name;
  };
  constexpr DWORD kMessage = 0;
  const Case cases[] = {
      {QS_ALLINPUT, 1, 5000, kMessage, "all input, one object"},
      {QS_SENDMESSAGE, 1, 5000, kMessage, "sent only, one object"},
      {QS_SENDMESSAGE, 0, 5000, kMessage, "sent only, no object"},
      {QS_POSTMESSAGE, 1, 200, WAIT_TIMEOUT, "posted only: a send does not end it"},
  };
  HWND h = Make(WS_POPUP);
  On(h, [](HWND, UINT m, WPARAM w, LPARAM, LRESULT* r) {
    if (m != kAsk) return false;
    *r = static_cast<LRESULT>(w * 2);
    return true;
  });
  HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::RunUntilIdle();
    std::atomic<LRESULT> answer{0};
    std::atomic<bool> answered{false};
    std::thread sender([&] {
      Sleep(30);  // lets the wait begin first; either way it must end
      answer = SendMessageW(h, kAsk, 21, 0);
      answered = true;
    });
    DWORD result = MsgWaitForMultipleObjects(c.handles, c.handles ? &never : nullptr, FALSE, c.timeoutMs, c.mask);
    // A message that another program posts to every window may end a wait
    // for posted messages; the send alone must not. Such a message is taken
    // and the wait goes on for the rest of its time.
    const DWORD start = GetTickCount();
    MSG posted;
    while (c.expected == WAIT_TIMEOUT && result != WAIT_TIMEOUT &&
           PeekMessageW(&posted, nullptr, 0, 0, PM_REMOVE)) {
      const DWORD spent = GetTickCount() - start;
      result = spent >= c.timeoutMs ? WAIT_TIMEOUT
                                    : MsgWaitForMultipleObjects(c.handles, c.handles ? &never : nullptr, FALSE,
                                                                c.timeoutMs - spent, c.mask);
    }
    if (c.expected == WAIT_TIMEOUT) {
      EXPECT_EQ(result, static_cast<DWORD>(WAIT_TIMEOUT));
    } else {
      EXPECT_EQ(result, WAIT_OBJECT_0 + c.handles + c.expected);
    }
    // The thread pumps as a caller of the wait does; the sender is answered.
    EXPECT_TRUE(kit::RunUntil([&] { return answered.load(); }, 10000));
    sender.join();
    EXPECT_EQ(answer.load(), 42);
  }
  CloseHandle(never);
}

}  // namespace
