// Windows of two processes: a second start finds the first's main window by
// class and title prefix, restores it, brings it forward, posts and sends to
// it, and closes it.
#include "PeerProcess.h"
#include "UserFixture.h"

using namespace usertest;
namespace kit = platform::user::test;

namespace {

// The single-instance search: a top-level window whose title starts with
// "MyOvelle" and whose class is the main window's.
BOOL FindOther(HWND hwnd, LPARAM out) {
  wchar_t title[256], cls[64];
  GetWindowTextW(hwnd, title, 256);
  GetClassNameW(hwnd, cls, 64);
  if (wcsncmp(title, L"MyOvelle", 8) == 0 && wcscmp(cls, L"OvelleWndClass") == 0) {
    *reinterpret_cast<HWND*>(out) = hwnd;
    return FALSE;
  }
  return TRUE;
}

HWND FindPeerWindow() {
  HWND found = nullptr;
  kit::RunUntil([&] {
    EnumWindows(FindOther, reinterpret_cast<LPARAM>(&found));
    return found != nullptr;
  }, 5000);
  return found;
}

class CrossProcessTest : public UserTest {};

TEST_F(CrossProcessTest, SecondStartFindsTheFirstAndTalksToIt) {
  Peer peer({"first"});
  ASSERT_GT(peer.pid, 0);
  HWND other = FindPeerWindow();
  ASSERT_TRUE(other);
  EXPECT_TRUE(IsWindow(other));
  DWORD pid = 0;
  GetWindowThreadProcessId(other, &pid);
  EXPECT_EQ(pid, static_cast<DWORD>(peer.pid));
  wchar_t title[64];
  EXPECT_EQ(GetWindowTextW(other, title, 64), 11);
  EXPECT_STREQ(title, L"MyOvelle 宝宝");
  EXPECT_EQ(FindWindowW(L"ovellewndclass", L"MyOvelle 宝宝"), other);  // class names ignore case

  EXPECT_EQ(SendMessageW(other, WM_USER + 11, 7, 0), 21);
  EXPECT_TRUE(PostMessageW(other, WM_USER + 10, 5, 6));
  EXPECT_TRUE(PostMessageW(other, WM_USER + 10, 10, 0));
  SendMessageW(other, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_TRUE(SetForegroundWindow(other));
  EXPECT_TRUE(IsWindowVisible(other));
  EXPECT_TRUE(PostMessageW(other, WM_CLOSE, 0, 0));
  EXPECT_EQ(peer.Wait(5000), 21);  // both posts arrived before the close
  EXPECT_FALSE(IsWindow(other));
  EXPECT_FALSE(PostMessageW(other, WM_USER + 10, 1, 0));
}

TEST_F(CrossProcessTest, OwnWindowsAreFoundLocallyAndHiddenOnesReported) {
  HWND mine = CreateWindowExW(0, kClass, L"MyOvelle mine", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                              nullptr);
  made_.push_back(mine);
  EXPECT_EQ(FindWindowW(kClass, L"MyOvelle mine"), mine);  // a local handle, not the directory's
  Peer peer({"second"});
  ASSERT_GT(peer.pid, 0);
  HWND other = FindPeerWindow();
  ASSERT_TRUE(other);
  EXPECT_TRUE(IsWindowVisible(other));
  EXPECT_TRUE(ShowWindow(other, SW_HIDE));  // it was visible
  EXPECT_TRUE(kit::RunUntil([&] { return !IsWindowVisible(other); }));
  PostMessageW(other, WM_CLOSE, 0, 0);
  EXPECT_EQ(peer.Wait(5000), 0);
}

}  // namespace
