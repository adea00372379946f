// The tray icon's clicks reach its window as the callback message, and
// PlaySoundW accepts real WAVE sounds and refuses others, also with no audio
// device at hand.
#include <QCursor>
#include <QSystemTrayIcon>

#include <cstring>
#include <thread>

#include "../src/ShellInternal.h"
#include "UserFixture.h"
#include "testkit/TestFolders.h"
#include "user/MMSystem.h"
#include "user/ShellApi.h"

using namespace usertest;
namespace ut = platform::user::test;

namespace {

constexpr UINT kTrayMessage = WM_USER + 149;
constexpr UINT kTrayId = 10435;

class ShellTrayTest : public UserTest {
 protected:
  NOTIFYICONDATAW Data(HWND hwnd, UINT flags) {
    NOTIFYICONDATAW nid{};
    nid.cbSize = 956;
    nid.hWnd = hwnd;
    nid.uID = kTrayId;
    nid.uFlags = flags;
    nid.uCallbackMessage = kTrayMessage;
    nid.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32516));
    std::wcscpy(nid.szTip, L"宝宝日记");
    return nid;
  }
};

TEST_F(ShellTrayTest, ActivationPostsTheMouseMessagesInLParam) {
  HWND hwnd = Make(WS_CHILD, GetDesktopWindow());
  if (!hwnd) hwnd = Make(WS_POPUP);
  NOTIFYICONDATAW nid = Data(hwnd, NIF_MESSAGE | NIF_ICON | NIF_TIP);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &nid));
  ut::RunUntilIdle(300);
  struct Case {
    QSystemTrayIcon::ActivationReason reason;
    std::vector<LPARAM> mouse;
  };
  const Case cases[] = {
      {QSystemTrayIcon::Trigger, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
      {QSystemTrayIcon::DoubleClick, {WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
      {QSystemTrayIcon::Context, {WM_RBUTTONDOWN, WM_RBUTTONUP}},
  };
  for (const Case& c : cases) {
    platform::user::ActivateTrayIcon(hwnd, kTrayId, c.reason);
    for (LPARAM expected : c.mouse) {
      MSG msg{};
      ASSERT_TRUE(ut::WaitForPostedMessage(hwnd, kTrayMessage, 2000, &msg)) << c.reason;
      EXPECT_EQ(msg.wParam, static_cast<WPARAM>(kTrayId));
      EXPECT_EQ(msg.lParam, expected) << c.reason;
    }
  }
  // Removed: clicks reach nobody, and a second removal fails.
  EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &nid));
  EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &nid));
  platform::user::ActivateTrayIcon(hwnd, kTrayId, QSystemTrayIcon::Trigger);
  EXPECT_FALSE(ut::WaitForPostedMessage(hwnd, kTrayMessage, 200, nullptr));
}

// A click on the icon happens outside every window of the program: the
// owner asking GetCursorPos (to open its menu there) gets where the pointer
// is, not where it last moved over a window.
TEST_F(ShellTrayTest, AfterAClickOnTheIconTheCursorIsWhereThePointerIs) {
  HWND hwnd = Make(WS_CHILD, GetDesktopWindow());
  if (!hwnd) hwnd = Make(WS_POPUP);
  HWND window = Make(WS_POPUP | WS_VISIBLE, nullptr, {50, 50, 250, 250});
  NOTIFYICONDATAW nid = Data(hwnd, NIF_MESSAGE | NIF_ICON);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &nid));
  ut::MoveMouse(window, POINT{20, 30});
  ut::RunUntilIdle();
  RECT placed{};
  GetWindowRect(window, &placed);
  POINT at{};
  ASSERT_TRUE(GetCursorPos(&at));
  ASSERT_EQ(at.x, placed.left + 20);
  QCursor::setPos(600, 500);  // on the icon, away from the window
  platform::user::ActivateTrayIcon(hwnd, kTrayId, QSystemTrayIcon::Context);
  ASSERT_TRUE(ut::WaitForPostedMessage(hwnd, kTrayMessage, 2000, nullptr));
  ASSERT_TRUE(GetCursorPos(&at));
  EXPECT_EQ(at.x, QCursor::pos().x());
  EXPECT_EQ(at.y, QCursor::pos().y());
  EXPECT_NE(at.x, placed.left + 20);
  EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &nid));
}

TEST_F(ShellTrayTest, AddModifyDeleteFollowTheIconsLife) {
  HWND hwnd = Make(WS_POPUP);
  NOTIFYICONDATAW nid = Data(hwnd, NIF_ICON | NIF_TIP);
  EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &nid));  // not added yet
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &nid));
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &nid));  // the same id twice
  // A worker changes the tip while the download runs; a tip without its
  // terminator is cut at the field's end.
  BOOL modified = FALSE;
  std::thread([&] {
    NOTIFYICONDATAW update = Data(hwnd, NIF_TIP);
    std::wmemset(update.szTip, L'9', std::size(update.szTip));
    modified = Shell_NotifyIconW(NIM_MODIFY, &update);
  }).join();
  EXPECT_TRUE(modified);
  ut::RunUntilIdle(300);
  // Without NIF_MESSAGE no callback was ever set: activation posts nothing.
  platform::user::ActivateTrayIcon(hwnd, kTrayId, QSystemTrayIcon::Trigger);
  EXPECT_FALSE(ut::WaitForPostedMessage(hwnd, kTrayMessage, 200, nullptr));
  EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &nid));
}

// A short WAVE of silence in the given sample layout.
std::string Wave(uint16_t tag, uint16_t bits, uint32_t rate = 8000, uint16_t channels = 1) {
  const uint32_t frames = rate / 20;
  const uint32_t dataBytes = frames * channels * bits / 8;
  std::string w;
  auto u32 = [&](uint32_t v) { w.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { w.append(reinterpret_cast<const char*>(&v), 2); };
  w += "RIFF";
  u32(36 + dataBytes);
  w += "WAVEfmt ";
  u32(16);
  u16(tag);
  u16(channels);
  u32(rate);
  u32(rate * channels * bits / 8);
  u16(static_cast<uint16_t>(channels * bits / 8));
  u16(bits);
  w += "data";
  u32(dataBytes);
  w.append(dataBytes, bits == 8 ? '\x80' : '\0');
  return w;
}

class ShellSoundTest : public UserTest {
 protected:
  void TearDown() override {
    PlaySoundW(nullptr, nullptr, 0);
    UserTest::TearDown();
  }
  testkit::TempDir dir_;
};

TEST_F(ShellSoundTest, FilesThatAreWavesPlayOthersFail) {
  struct Case {
    const char* name;
    std::string bytes;
    DWORD flags;
    BOOL expected;
  };
  const std::string pcm16 = Wave(1, 16);
  const Case cases[] = {
      {"pcm16.wav", pcm16, SND_FILENAME | SND_ASYNC, TRUE},
      {"pcm16-sync.wav", pcm16, SND_FILENAME | SND_SYNC, TRUE},
      {"pcm8.wav", Wave(1, 8, 11025, 2), SND_FILENAME | SND_ASYNC, TRUE},
      {"pcm24.wav", Wave(1, 24, 44100, 2), SND_FILENAME | SND_ASYNC, TRUE},
      {"float.wav", Wave(3, 32), SND_FILENAME | SND_ASYNC, TRUE},
      {"cut.wav", pcm16.substr(0, 60), SND_FILENAME | SND_ASYNC, TRUE},  // plays what it has
      {"adpcm.wav", Wave(2, 4), SND_FILENAME | SND_ASYNC, FALSE},
      {"header.wav", pcm16.substr(0, 30), SND_FILENAME | SND_ASYNC, FALSE},
      {"text.wav", "not a sound at all", SND_FILENAME | SND_ASYNC, FALSE},
      {"empty.wav", "", SND_FILENAME | SND_ASYNC, FALSE},
  };
  for (const Case& c : cases) {
    dir_.Write(c.name, c.bytes);
    const std::wstring path = dir_.wpath() + QString::fromUtf8(c.name).toStdWString();
    EXPECT_EQ(PlaySoundW(path.c_str(), nullptr, c.flags), c.expected) << c.name;
  }
  const std::wstring missing = dir_.wpath() + L"missing.wav";
  EXPECT_FALSE(PlaySoundW(missing.c_str(), nullptr, SND_FILENAME | SND_ASYNC));
  // A path written with backslashes finds the file too.
  std::wstring backslashed = dir_.wpath() + L"pcm16.wav";
  for (wchar_t& ch : backslashed)
    if (ch == L'/') ch = L'\\';
  EXPECT_TRUE(PlaySoundW(backslashed.c_str(), nullptr, SND_FILENAME | SND_ASYNC));
  EXPECT_TRUE(PlaySoundW(nullptr, nullptr, SND_PURGE));
  EXPECT_FALSE(platform::user::SoundPlaying());
}

TEST_F(ShellSoundTest, ResourcesAndMemoryPlayByNumberAndBlock) {
  const std::string wave = Wave(1, 16);
  platform::RegisterProgramSound(191, wave.data(), wave.size());
  EXPECT_TRUE(PlaySoundW(MAKEINTRESOURCEW(191), nullptr, SND_RESOURCE | SND_ASYNC));
  EXPECT_FALSE(PlaySoundW(MAKEINTRESOURCEW(192), nullptr, SND_RESOURCE | SND_ASYNC));
  EXPECT_TRUE(PlaySoundW(reinterpret_cast<LPCWSTR>(wave.data()), nullptr, SND_MEMORY | SND_ASYNC));
  // From a worker thread too: never blocks on the sound.
  BOOL played = FALSE;
  std::thread([&] { played = PlaySoundW(MAKEINTRESOURCEW(191), nullptr, SND_RESOURCE | SND_ASYNC); }).join();
  EXPECT_TRUE(played);
  ut::RunUntilIdle(300);
}

}  // namespace
