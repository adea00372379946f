// The video player window over clips made at test time, driven by play-bar
// codes as the frame hands them on; a recording owner and a recording main
// window take what it posts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "foundation/UserMessages.h"
#include "kernel/Paths.h"
#include "media/PlayVideo.h"
#include "mfc/WinThread.h"
#include "testkit/MediaClips.h"
#include "user/TestKit.h"

namespace {

namespace kit = platform::user::test;
constexpr LONGLONG kPlaySecond = 10000000;

std::wstring PlayWide(const std::string& native) { return platform::FromNativePath(native); }

struct Posted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Posted& o) const { return message == o.message && wParam == o.wParam && lParam == o.lParam; }
};
std::ostream& operator<<(std::ostream& os, const Posted& p) {
  return os << "{WM_USER+" << (p.message - WM_USER) << ", " << p.wParam << ", " << p.lParam << "}";
}

// Keeps every program message it is sent or posted.
class CRecorder : public CWnd {
 public:
  std::vector<Posted> got;
  BOOL Make(const wchar_t* title) {
    return CreateEx(0, AfxRegisterWndClass(0), title, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
  }
  std::vector<Posted> Take(UINT message) {
    std::vector<Posted> taken;
    for (const Posted& p : got)
      if (p.message == message) taken.push_back(p);
    return taken;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= WM_USER) got.push_back({message, wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class PlayVideoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    clips_ = new testkit::MediaClips;
    longer_ = testkit::MakeClip(clips_->dir, "twelve seconds.mp4", testkit::PictureInput(64, 48, "12"),
                                "-c:v libx264 -pix_fmt yuv420p -g 25");
  }
  static void TearDownTestSuite() {
    delete clips_;
    clips_ = nullptr;
  }

  void SetUp() override {
    kit::EnsureApplication();
    ASSERT_TRUE(main_.Make(L"main"));
    ASSERT_TRUE(owner_.Make(L"owner"));
    thread_.m_pMainWnd = &main_;
    ASSERT_TRUE(area_.CreateEx(0, AfxRegisterWndClass(0), L"area", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 320,
                               240, nullptr, nullptr));
    ASSERT_TRUE(player_.Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 320, 240), &area_,
                               CPlayVideo::kControlId));
    player_.SetOwnerWnd(owner_.GetSafeHwnd());
  }
  void TearDown() override {
    if (player_.GetSafeHwnd()) player_.SendMessage(WM_CLOSE);
    area_.DestroyWindow();
    thread_.m_pMainWnd = nullptr;
    main_.DestroyWindow();
    owner_.DestroyWindow();
  }

  void Code(int code) {
    player_.SendMessage(UWM_PLAY_CONTROL, 0, code);
    kit::RunUntilIdle();
  }
  LONGLONG Position() {
    LONGLONG at = -1;
    player_.Graph()->GetCurrentPosition(&at);
    return at;
  }
  void Clear() {
    kit::RunUntilIdle();
    main_.got.clear();
    owner_.got.clear();
  }

  static testkit::MediaClips* clips_;
  static std::string longer_;
  CWinThread thread_;
  CRecorder main_, owner_;
  CWnd area_;
  CPlayVideo player_;
};
testkit::MediaClips* PlayVideoTest::clips_ = nullptr;
std::string PlayVideoTest::longer_;

TEST_F(PlayVideoTest, CodesBeforeAnyVideoDoNothingAndTheBackgroundIsNeverErased) {
  EXPECT_EQ(player_.ItemId(), -1);
  for (int code : {2, 3, 4, 5, 7, 8, 9}) Code(code);
  EXPECT_TRUE(main_.got.empty());
  EXPECT_TRUE(owner_.got.empty());
  EXPECT_EQ(player_.Graph(), nullptr);
  HDC dc = ::GetDC(player_.GetSafeHwnd());
  EXPECT_NE(player_.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc)), 0);
  ::ReleaseDC(player_.GetSafeHwnd(), dc);
}

TEST_F(PlayVideoTest, PlayBarCodesPlayPauseSeekStopAndAskForNeighbours) {
  ASSERT_TRUE(player_.OpenVideo(PlayWide(longer_).c_str(), 31));
  EXPECT_EQ(player_.ItemId(), 31);
  EXPECT_NEAR(static_cast<double>(player_.Duration()), 12.0 * kPlaySecond, kPlaySecond / 5.0);
  EXPECT_TRUE(player_.GetStyle() & WS_CLIPSIBLINGS);
  EXPECT_EQ(player_.Graph()->PlayState(), CDirectShowGraph::kStopped);  // not started by the open
  const WPARAM id = 31;

  Code(7);
  EXPECT_EQ(player_.Graph()->PlayState(), CDirectShowGraph::kRunning);
  EXPECT_EQ(owner_.got, (std::vector<Posted>{{UWM_PREVIEW_STATE, 0, 0}}));
  Clear();

  // The same file again (the name compared without case) does not restart
  // it: an upper-case name that would not open on this system is not opened.
  std::wstring upper = PlayWide(longer_);
  std::transform(upper.begin(), upper.end(), upper.begin(), ::towupper);
  EXPECT_TRUE(player_.OpenVideo(upper.c_str(), 31));
  EXPECT_EQ(player_.Graph()->PlayState(), CDirectShowGraph::kRunning);

  // Seeks while running do nothing.
  const LONGLONG before = Position();
  Code(3);
  EXPECT_LT(Position(), before + 2 * kPlaySecond);

  struct Step {
    int code;
    std::vector<Posted> toOwner, toMain;
  } steps[] = {
      {8, {{UWM_PREVIEW_STATE, 1, 0}}, {}},
      {0, {}, {}},
      {1, {}, {}},
      {6, {}, {}},
      {4, {}, {{UWM_VIDEO_STATE, 0, static_cast<LPARAM>(id)}}},
      {5, {}, {{UWM_VIDEO_STATE, 1, static_cast<LPARAM>(id)}}},
      {9, {{UWM_PREVIEW_STATE, 2, 0}, {UWM_PREVIEW_STOPPED, 0, 0}}, {}},
      {9, {{UWM_PREVIEW_STOPPED, 0, 0}}, {}},  // a failed stop sends no state
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.code);
    Clear();
    Code(s.code);
    EXPECT_EQ(owner_.got, s.toOwner);
    EXPECT_EQ(main_.Take(UWM_VIDEO_STATE), s.toMain);
  }

  // Stopped: five seconds each way, held inside the file.
  const LONGLONG start = Position();
  Code(3);
  EXPECT_EQ(Position(), start + 5 * kPlaySecond);
  Code(2);
  Code(2);
  EXPECT_EQ(Position(), 0);
}

TEST_F(PlayVideoTest, EndOfAVideoAsksForTheNextAndTimesTravelInMilliseconds) {
  ASSERT_TRUE(player_.OpenVideo(PlayWide(clips_->avi).c_str(), 7));
  const LPARAM length = static_cast<LPARAM>(player_.Duration() / 10000);
  EXPECT_NEAR(static_cast<double>(length), 1500.0, 100.0);
  Clear();
  Code(7);
  ASSERT_TRUE(kit::RunUntil([&] { return !main_.Take(UWM_VIDEO_STATE).empty(); }, 20000));
  kit::RunUntilIdle();
  EXPECT_EQ(main_.Take(UWM_VIDEO_STATE).front(), (Posted{UWM_VIDEO_STATE, 1, 7}));
  // The pictures moved on while it played: the clip ends all green, where a
  // picture kept from the start would still be red.
  const COLORREF shown = kit::PixelAt(player_.GetSafeHwnd(), 160, 60);
  EXPECT_LT(GetRValue(shown), 64);
  EXPECT_GT(GetGValue(shown), 96);
  const std::vector<Posted> times = main_.Take(UWM_VIDEO_TIME);
  ASSERT_FALSE(times.empty());
  for (const Posted& t : times) {
    EXPECT_EQ(static_cast<LPARAM>(t.wParam), length);
    EXPECT_GE(t.lParam, 0);
    EXPECT_LE(t.lParam, length);
  }
  // The tick that found the end reports the position 0.
  EXPECT_EQ(times.back().lParam, 0);
  // No stop on the way to the next video.
  EXPECT_EQ(owner_.Take(UWM_PREVIEW_STATE), (std::vector<Posted>{{UWM_PREVIEW_STATE, 0, 0}}));

  // No next video: the window rests paused at the start and says stopped.
  Clear();
  player_.StopAtEnd();
  kit::RunUntilIdle();
  EXPECT_EQ(player_.Graph()->PlayState(), CDirectShowGraph::kPaused);
  EXPECT_EQ(Position(), 100);
  EXPECT_EQ(owner_.got, (std::vector<Posted>{{UWM_PREVIEW_STATE, 2, 0}}));
  kit::RunFor(1200);
  EXPECT_TRUE(main_.Take(UWM_VIDEO_TIME).empty());  // the position timer is off

  // Played again it runs to just before the end and asks again.
  Clear();
  Code(7);
  ASSERT_TRUE(kit::RunUntil([&] { return !main_.Take(UWM_VIDEO_STATE).empty(); }, 20000));
}

// A phone video stored on its side plays upright: to its end, the window
// shows the last picture at the upright shape, fitted and centred.
TEST_F(PlayVideoTest, TurnedPhoneVideosPlayUpright) {
  testkit::TempDir folder;
  const testkit::TurnedClips made = testkit::MakeMarkedTurnedClips(folder.path(), "0.3", true);
  const std::vector<testkit::TrackTurn>& turns = made.turns;
  const std::vector<std::string>& clips = made.paths;
  for (size_t i = 0; i < turns.size(); ++i) {
    SCOPED_TRACE(turns[i].name);
    ASSERT_TRUE(player_.OpenVideo(PlayWide(clips[i]).c_str(), static_cast<int>(i)));
    Clear();
    Code(7);
    ASSERT_TRUE(kit::RunUntil([&] { return !main_.Take(UWM_VIDEO_STATE).empty(); }, 20000));
    kit::RunUntilIdle();
    // 64 x 36 fills the 320 x 240 window's width, 36 x 64 its height.
    const int w = turns[i].SwapsSides() ? 135 : 320, h = turns[i].SwapsSides() ? 240 : 180;
    const int left = (320 - w) / 2, top = (240 - h) / 2;
    EXPECT_EQ(testkit::MarkedCorner(w, h,
                                    [&](int x, int y) {
                                      const COLORREF c = kit::PixelAt(player_.GetSafeHwnd(), left + x, top + y);
                                      return std::array<int, 3>{GetRValue(c), GetGValue(c), GetBValue(c)};
                                    }),
              turns[i].mark);
    // Beside the picture the window is black.
    const COLORREF beside = kit::PixelAt(player_.GetSafeHwnd(), left / 2, top / 2);
    EXPECT_LT(GetRValue(beside) + GetGValue(beside) + GetBValue(beside), 60);
  }
}

TEST_F(PlayVideoTest, FilesThatCannotPlayKeepTheVideoShownAndCloseClearsAll) {
  ASSERT_TRUE(player_.OpenVideo(PlayWide(clips_->mp4).c_str(), 3));
  for (const std::string* bad : {&clips_->mp3, &clips_->junk}) {
    SCOPED_TRACE(*bad);
    EXPECT_FALSE(player_.OpenVideo(PlayWide(*bad).c_str(), 4));
    EXPECT_EQ(player_.ItemId(), 3);
    EXPECT_EQ(player_.FileName(), CString(PlayWide(clips_->mp4).c_str()));
  }
  // Another file still opens after the failures.
  EXPECT_TRUE(player_.OpenVideo(PlayWide(clips_->wmv).c_str(), 5));
  Code(7);
  HWND hwnd = player_.GetSafeHwnd();
  player_.SendMessage(WM_CLOSE);
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_EQ(player_.Graph(), nullptr);
  EXPECT_EQ(player_.ItemId(), -1);
  EXPECT_TRUE(player_.FileName().IsEmpty());
  EXPECT_EQ(player_.OwnerWnd(), nullptr);
}

TEST_F(PlayVideoTest, ANewGraphStartsAtTheVolumeHandedOn) {
  player_.SetVolume(0);
  ASSERT_TRUE(player_.OpenVideo(PlayWide(clips_->mp4).c_str(), 1));
  EXPECT_EQ(player_.Graph()->Volume(), -10000);
  IBasicAudio* audio = nullptr;
  ASSERT_EQ(player_.Graph()->Builder()->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio)), S_OK);
  long volume = 1;
  audio->get_Volume(&volume);
  audio->Release();
  EXPECT_EQ(volume, -10000);
  player_.SetVolume(50);
  EXPECT_EQ(player_.Graph()->Volume(), -2500);
}

}  // namespace
