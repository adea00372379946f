/*
 * Checks that the message calls find nothing until hooks are installed, go through them
 * afterwards, and find nothing again once they are removed. FakePeek fills in WM_USER + 1 and
 * FakeDispatch returns the message number, so the dispatch result proves that one message passed
 * through both. A second test pins type sizes and the packing macros.
 */
#include <gtest/gtest.h>

#include "kernel/MessagePump.h"

namespace {

int g_peeks = 0;
BOOL FakePeek(LPMSG msg, HWND, UINT, UINT, UINT) {
  ++g_peeks;
  msg->message = WM_USER + 1;
  return TRUE;
}
LRESULT FakeDispatch(const MSG* msg) { return static_cast<LRESULT>(msg->message); }

}  // namespace

TEST(MessagePump, FindsNothingUntilAWindowLayerInstallsItsPump) {
  MSG msg{};
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(DispatchMessageW(&msg), 0);

  static const MessagePumpHooks hooks{FakePeek, nullptr, FakeDispatch, nullptr};
  platform::InstallMessagePump(&hooks);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(g_peeks, 1);
  EXPECT_FALSE(TranslateMessage(&msg));
  EXPECT_EQ(DispatchMessageW(&msg), WM_USER + 1);
  // Removing the hooks also keeps the fakes from answering in later tests of this process.
  platform::InstallMessagePump(nullptr);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(WinTypes, MessageParametersArePointerSized) {
  static_assert(sizeof(WPARAM) == sizeof(void*));
  static_assert(sizeof(LPARAM) == sizeof(void*));
  static_assert(sizeof(LRESULT) == sizeof(void*));
  static_assert(sizeof(DWORD) == 4 && sizeof(BOOL) == 4);
  EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
  EXPECT_EQ(MAKELONG(0x1234, 0xABCD), static_cast<LONG>(0xABCD1234));
  EXPECT_TRUE(FAILED(E_FAIL));
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
}
