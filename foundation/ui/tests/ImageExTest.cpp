// The animated picture: frames drawn in order, each for its own delay, at the
// origin; pausing holds the picture; destruction always ends the thread, also
// when paused; still, missing and broken files start nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "foundation/AppConfig.h"
#include "foundation/ImageEx.h"
#include "gdi/Gdi.h"
#include "mfc/Afx.h"
#include "testkit/Gif.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace test = platform::user::test;
using testkit::AnimatedGif;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

class ImageExTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureApplication();
    ASSERT_TRUE(wnd_.CreateEx(0, AfxRegisterWndClass(0), L"anim", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr,
                              nullptr));
    Fill(kGrey);
  }
  void TearDown() override {
    wnd_.DestroyWindow();
    test::RunUntilIdle();
  }
  void Fill(COLORREF colour) {
    HDC dc = ::GetDC(wnd_.GetSafeHwnd());
    HBRUSH brush = CreateSolidBrush(colour);
    RECT rc{0, 0, 40, 40};
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
    ::ReleaseDC(wnd_.GetSafeHwnd(), dc);
  }
  // Read straight from the window's image: the animation thread draws there.
  COLORREF Pixel(int x, int y) {
    HDC dc = ::GetDC(wnd_.GetSafeHwnd());
    const COLORREF c = GetPixel(dc, x, y);
    ::ReleaseDC(wnd_.GetSafeHwnd(), dc);
    return c;
  }
  std::wstring Write(const std::string& name, const std::string& bytes) { return Wide(dir_.Write(name, bytes)); }

  testkit::TempDir dir_;
  CWnd wnd_;
};

struct Shown {
  COLORREF colour;
  double ms;
};

// The colours the pixel showed, in order, with how long each lasted.
std::vector<Shown> Watch(const std::function<COLORREF()>& pixel, int totalMs) {
  using Clock = std::chrono::steady_clock;
  std::vector<Shown> runs;
  const auto start = Clock::now();
  auto since = start;
  COLORREF last = pixel();
  for (;;) {
    const auto now = Clock::now();
    if (now - start > std::chrono::milliseconds(totalMs)) break;
    const COLORREF c = pixel();
    if (c != last) {
      runs.push_back({last, std::chrono::duration<double, std::milli>(now - since).count()});
      since = now;
      last = c;
    }
    Sleep(2);
  }
  return runs;
}

TEST_F(ImageExTest, StillMissingAndBrokenPicturesStartNoThread) {
  struct Case {
    const char* what;
    std::wstring path;
    int frames;
  } cases[] = {
      {"one frame", Write("still.gif", AnimatedGif(4, 4, {1}, {10})), 1},
      {"missing", dir_.wpath() + L"nothing.gif", 0},
      {"broken", Write("broken.gif", std::string("GIF89a\x04\x00\x04\x00garbage!", 18)), 0},
      {"not a picture", Write("text.gif", std::string(64, 'x')), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* image = new ImageEx(c.path.c_str());
    image->m_hWnd = wnd_.GetSafeHwnd();
    EXPECT_TRUE(image->m_bInitialized);
    EXPECT_EQ(c.frames, image->GetFrameCount());
    EXPECT_FALSE(image->StartAnimation());
    EXPECT_EQ(nullptr, image->m_hThread);
    image->Pause();
    EXPECT_FALSE(image->m_bPause) << "a still picture has nothing to pause";
    delete image;
  }
  EXPECT_EQ(kGrey, Pixel(1, 1)) << "nothing was drawn";
}

TEST_F(ImageExTest, PlaysEveryFrameInOrderForItsOwnDelay) {
  // Red 400 ms, green 120 ms, blue 240 ms: a frame shown for a neighbour's
  // delay shows up at once, and even the shortest one outlasts a busy
  // machine's pauses in the watching loop.
  ImageEx image(Write("anim.gif", AnimatedGif(10, 10, {1, 2, 3}, {40, 12, 24})).c_str());
  ASSERT_EQ(3, image.GetFrameCount());
  image.m_hWnd = wnd_.GetSafeHwnd();
  image.m_nX = 20;
  image.m_nY = 20;
  ASSERT_FALSE(image.StartAnimation());
  EXPECT_FALSE(image.StartAnimation()) << "a second start is a no-op";

  const std::vector<Shown> runs = Watch([&] { return Pixel(25, 25); }, 2100);
  EXPECT_EQ(kGrey, Pixel(5, 5)) << "drawn at the origin, in the picture's own size";
  EXPECT_EQ(kGrey, Pixel(19, 25));

  // Skip the grey before the first frame and the run cut by the end.
  std::vector<Shown> frames;
  for (const Shown& r : runs)
    if (r.colour != kGrey) frames.push_back(r);
  ASSERT_GE(frames.size(), 6u);
  const COLORREF order[3] = {kRed, kGreen, kBlue};
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(order[i % 3], frames[i].colour) << "run " << i;
  // Each frame stays for its own delay: on average the red one longest, then
  // the blue one, the green one shortest (a busy machine shifts single runs,
  // so only the order of the averages is asked).
  double total[3] = {0, 0, 0};
  int count[3] = {0, 0, 0};
  for (const Shown& f : frames) {
    const int k = f.colour == kRed ? 0 : f.colour == kBlue ? 1 : 2;
    total[k] += f.ms;
    ++count[k];
  }
  for (int k = 0; k < 3; ++k) ASSERT_GT(count[k], 0);
  EXPECT_GT(total[0] / count[0], total[1] / count[1]);
  EXPECT_GT(total[1] / count[1], total[2] / count[2]);
}

TEST_F(ImageExTest, PauseHoldsThePictureAndDestructionEndsThePausedThread) {
  auto* image = new ImageEx(Write("fast.gif", AnimatedGif(8, 8, {1, 2, 3}, {3, 3, 3})).c_str());
  image->m_hWnd = wnd_.GetSafeHwnd();
  image->m_nFramePause = 5;
  ASSERT_FALSE(image->StartAnimation());
  ASSERT_TRUE(test::RunUntil([&] { return Pixel(2, 2) == kBlue; }, 2000));

  image->Pause();
  EXPECT_TRUE(image->m_bPause);
  Sleep(100);  // the frame drawn before the pause ends its delay
  const COLORREF held = Pixel(2, 2);
  const std::vector<Shown> runs = Watch([&] { return Pixel(2, 2); }, 300);
  EXPECT_TRUE(runs.empty()) << "the picture changed while paused";
  EXPECT_EQ(held, Pixel(2, 2));

  HANDLE thread = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), image->m_hThread, GetCurrentProcess(), &thread, 0, FALSE,
                              0));
  const auto start = std::chrono::steady_clock::now();
  delete image;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 0)) << "the thread ended with the picture";
  CloseHandle(thread);
}

TEST_F(ImageExTest, DestructionWhilePlayingStopsTheDrawing) {
  auto* image = new ImageEx(Write("play.gif", AnimatedGif(8, 8, {1, 2}, {2, 2})).c_str());
  image->m_hWnd = wnd_.GetSafeHwnd();
  ASSERT_FALSE(image->StartAnimation());
  ASSERT_TRUE(test::RunUntil([&] { return Pixel(2, 2) == kGreen; }, 2000));
  delete image;
  Fill(kGrey);
  Sleep(150);
  EXPECT_EQ(kGrey, Pixel(2, 2)) << "no frame drawn after destruction";
}

TEST_F(ImageExTest, TheSkinsBusyAnimationPlays) {
  CAppConfig config;
  config.m_strUIStyle = L"Classic";
  std::wstring folder;
  config.GetSkinFolder(folder);
  ImageEx image((folder + L"ToolBarWnd\\DownLoad.gif").c_str());
  ASSERT_EQ(Gdiplus::Ok, image.GetLastStatus());
  EXPECT_GT(image.GetFrameCount(), 1);
  ASSERT_NE(nullptr, image.m_pPropertyItem);
  EXPECT_EQ(size_t(image.GetFrameCount()) * 4, size_t(image.m_pPropertyItem->length)) << "a delay per frame";
  image.m_hWnd = wnd_.GetSafeHwnd();
  ASSERT_FALSE(image.StartAnimation());
  EXPECT_TRUE(test::RunUntil([&] { return Pixel(20, 20) != kGrey; }, 2000)) << "frames reach the window";
}

TEST_F(ImageExTest, FramesWithoutDelaysStillPlay) {
  // Delays of 0 and a picture whose window goes away under the thread.
  auto* image = new ImageEx(Write("zero.gif", AnimatedGif(8, 8, {1, 3}, {0, 0})).c_str());
  image->m_hWnd = wnd_.GetSafeHwnd();
  ASSERT_FALSE(image->StartAnimation());
  ASSERT_TRUE(test::RunUntil([&] { return Pixel(2, 2) == kBlue; }, 2000));
  wnd_.DestroyWindow();
  Sleep(50);
  delete image;
}

}  // namespace
