// The slide transitions on generated 800 x 600 pictures: with a consumer that
// drains the frame ring through the frame hand-shake (so no frame is lost),
// every transition hands over its count of frames and leaves the new picture
// on the window; frames are 800 x 600 of blue, green, red from the top row;
// a consumer that takes nothing never holds a transition up; bad calls draw
// nothing; a cancel before the start gives no frame; the old picture
// stands in its place around the circle and the corners, mirrored where it
// is smaller than the new one; the fade
// takes 15 steps; random blocks at 810 x 600 leave the last 15 blocks old.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "media/RingBuf.h"
#include "media/SpecialEffect.h"
#include "user/TestKit.h"

namespace {

namespace kit = platform::user::test;

// The new picture: red across, green down, blue fixed, so that a misplaced
// part shows; the old one plain.
BYTE NewR(int x, int w) { return BYTE(x * 255 / (w - 1)); }
BYTE NewG(int y, int h) { return BYTE(y * 255 / (h - 1)); }
constexpr BYTE kNewB = 200;
constexpr BYTE kOldR = 30, kOldG = 160, kOldB = 40;

std::unique_ptr<Gdiplus::Bitmap> NewPicture(int w, int h) {
  auto bmp = std::make_unique<Gdiplus::Bitmap>(w, h, PixelFormat32bppARGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bmp->SetPixel(x, y, Gdiplus::Color(255, NewR(x, w), NewG(y, h), kNewB));
  return bmp;
}

std::unique_ptr<Gdiplus::Bitmap> OldPicture(int w, int h) {
  auto bmp = std::make_unique<Gdiplus::Bitmap>(w, h, PixelFormat32bppARGB);
  Gdiplus::Graphics g(bmp.get());
  Gdiplus::SolidBrush brush(Gdiplus::Color(255, kOldR, kOldG, kOldB));
  g.FillRectangle(&brush, 0, 0, w, h);
  return bmp;
}

bool Near(int a, int b, int tolerance) { return std::abs(a - b) <= tolerance; }

// Drains the ring on its own thread through the hand-shake: the effect waits
// for the gate before each frame and sets done after it; the consumer opens
// the gate again only once it took that frame.
class Consumer {
 public:
  // keepAt: the number of the frame kept as the middle one (from 1; 0 none).
  explicit Consumer(CRingBuf& ring, int keepAt = 0) : ring_(ring), keepAt_(keepAt) {
    gate_ = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    done_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this] {
      while (!stop_) {
        WaitForSingleObject(done_, 20);
        if (const BYTE* f = ring_.GetFrame()) {
          last_.assign(f, f + kRingFrameBytes);
          if (++frames_ == keepAt_) middle_ = last_;
          SetEvent(gate_);
        } else {
          std::this_thread::yield();
        }
      }
    });
  }
  ~Consumer() {
    Finish();
    CloseHandle(gate_);
    CloseHandle(done_);
  }
  int Finish() {
    if (thread_.joinable()) {
      stop_ = true;
      thread_.join();
    }
    while (const BYTE* f = ring_.GetFrame()) {
      last_.assign(f, f + kRingFrameBytes);
      if (++frames_ == keepAt_) middle_ = last_;
    }
    return frames_;
  }
  HANDLE gate() const { return gate_; }
  HANDLE done() const { return done_; }
  const std::vector<BYTE>& last() const { return last_; }
  const std::vector<BYTE>& middle() const { return middle_; }

 private:
  CRingBuf& ring_;
  HANDLE gate_ = nullptr;
  HANDLE done_ = nullptr;
  std::atomic<bool> stop_{false};
  int keepAt_ = 0;
  int frames_ = 0;
  std::vector<BYTE> last_;
  std::vector<BYTE> middle_;
  std::thread thread_;
};

class SpecialEffectTest : public ::testing::Test {
 protected:
  void SetUp() override { kit::EnsureApplication(); }
  void TearDown() override {
    if (wnd_.GetSafeHwnd()) wnd_.DestroyWindow();
    kit::RunUntilIdle();
  }
  void MakeWindow(int w, int h) {
    ASSERT_TRUE(wnd_.CreateEx(0, AfxRegisterWndClass(0), L"story", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr,
                              nullptr));
    kit::RunUntilIdle();
  }
  // Pixels of the window that differ from the new picture on a grid of probes.
  int WrongProbes(int w, int h, int tolerance) {
    CDC* dc = wnd_.GetDC();
    int wrong = 0;
    for (int y = 5; y < h; y += 20)
      for (int x = 5; x < w; x += 20) {
        const COLORREF c = ::GetPixel(dc->GetSafeHdc(), x, y);
        if (!Near(GetRValue(c), NewR(x, w), tolerance) || !Near(GetGValue(c), NewG(y, h), tolerance) ||
            !Near(GetBValue(c), kNewB, tolerance))
          ++wrong;
      }
    wnd_.ReleaseDC(dc);
    return wrong;
  }
  CWnd wnd_;
};

TEST_F(SpecialEffectTest, EveryTransitionHandsOverItsFramesAndEndsOnTheNewPicture) {
  MakeWindow(800, 600);
  auto pNew = NewPicture(800, 600);
  auto pOld = OldPicture(800, 600);
  const int frames[EFFECT_COUNT] = {26, 26, 21, 21, 16, 24, 60, 40, 40, 80, 80,
                                    15, 25, 30, 30, 25, 26, 27, 36, 18, 30, 25};
  CRingBuf ring;
  for (int n = 0; n < EFFECT_COUNT; ++n) {
    SCOPED_TRACE(n);
    Consumer consumer(ring, (frames[n] + 1) / 2);
    {
      CSpecialEffect fx(&wnd_, Gdiplus::RectF(0, 0, 800, 600));
      fx.SetRingBuf(&ring);
      EXPECT_TRUE(fx.Run(n, nullptr, consumer.gate(), consumer.done(), pNew.get(), pOld.get()));
    }
    EXPECT_EQ(consumer.Finish(), frames[n]);
    if (const char* dir = std::getenv("OVELLE_TEST_CAPTURES"); dir && !consumer.middle().empty())
      QImage(consumer.middle().data(), 800, 600, 2400, QImage::Format_BGR888)
          .save(QString("%1/effect-%2-middle.png").arg(dir).arg(n));
    // The fade lays thin layers over the old picture: practically, not exactly.
    EXPECT_EQ(WrongProbes(800, 600, n == EFFECT_FADE_IN ? 8 : 3), 0);
    if (n == EFFECT_COMB_HORZ) {
      // Its last frame is its last step: the whole new picture, blue, green,
      // red, top row first.
      const std::vector<BYTE>& f = consumer.last();
      ASSERT_EQ(f.size(), kRingFrameBytes);
      for (const auto& [x, y] : {std::pair{0, 0}, {799, 0}, {0, 599}, {799, 599}, {400, 300}}) {
        const BYTE* px = &f[size_t(y) * 2400 + size_t(x) * 3];
        EXPECT_TRUE(Near(px[0], kNewB, 3) && Near(px[1], NewG(y, 600), 3) && Near(px[2], NewR(x, 800), 3))
            << x << "," << y << ": " << int(px[0]) << " " << int(px[1]) << " " << int(px[2]);
      }
    }
  }
}

TEST_F(SpecialEffectTest, BadCallsAndAnEarlyCancelGiveNoFrame) {
  MakeWindow(800, 600);
  auto pNew = NewPicture(800, 600);
  auto pOld = OldPicture(800, 600);
  CRingBuf ring;
  CSpecialEffect fx(&wnd_, Gdiplus::RectF(0, 0, 800, 600));
  fx.SetRingBuf(&ring);
  EXPECT_FALSE(fx.Run(EFFECT_COUNT, nullptr, nullptr, nullptr, pNew.get(), pOld.get()));
  EXPECT_FALSE(fx.Run(-1, nullptr, nullptr, nullptr, pNew.get(), pOld.get()));
  EXPECT_FALSE(fx.Run(0, nullptr, nullptr, nullptr, nullptr, pOld.get()));
  EXPECT_FALSE(fx.Run(0, nullptr, nullptr, nullptr, pNew.get(), nullptr));
  EXPECT_EQ(ring.GetFrame(), nullptr);

  HANDLE cancel = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  for (int n = 0; n < EFFECT_COUNT; ++n) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(fx.Run(n, cancel, nullptr, nullptr, pNew.get(), pOld.get()));
    EXPECT_EQ(ring.GetFrame(), nullptr);
  }
  CloseHandle(cancel);
}

TEST_F(SpecialEffectTest, TheOldPictureStandsInItsPlaceAroundTheCircleAndTheCornersMirroredWhenSmaller) {
  MakeWindow(800, 600);
  auto pNew = NewPicture(800, 600);
  // An old picture whose every pixel tells where it stands.
  auto oldOf = [](int w, int h) {
    auto bmp = std::make_unique<Gdiplus::Bitmap>(w, h, PixelFormat32bppARGB);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) bmp->SetPixel(x, y, Gdiplus::Color(255, BYTE(255 - NewR(x, w)), NewG(y, h), 60));
    return bmp;
  };
  struct Case {
    int effect, frames;
    int oldW, oldH;
    std::vector<std::pair<int, int>> probes;  // canvas points the middle frame shows the old picture at
  };
  const Case cases[] = {
      {EFFECT_CIRCLE, 26, 800, 600, {{5, 5}, {794, 5}, {5, 594}, {794, 594}}},
      {EFFECT_FOUR_CORNERS, 27, 800, 600, {{400, 300}, {300, 200}, {500, 400}}},
      {EFFECT_CIRCLE, 26, 400, 300, {{5, 5}, {794, 5}, {5, 594}, {794, 594}}},
      {EFFECT_FOUR_CORNERS, 27, 400, 300, {{400, 300}, {300, 200}, {500, 400}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "effect " << c.effect << ", old " << c.oldW << " x " << c.oldH);
    auto pOld = oldOf(c.oldW, c.oldH);
    CRingBuf ring;
    Consumer consumer(ring, (c.frames + 1) / 2);
    {
      CSpecialEffect fx(&wnd_, Gdiplus::RectF(0, 0, 800, 600));
      fx.SetRingBuf(&ring);
      ASSERT_TRUE(fx.Run(c.effect, nullptr, consumer.gate(), consumer.done(), pNew.get(), pOld.get()));
    }
    ASSERT_EQ(consumer.Finish(), c.frames);
    const std::vector<BYTE>& f = consumer.middle();
    ASSERT_EQ(f.size(), kRingFrameBytes);
    for (const auto& [x, y] : c.probes) {
      // Beyond a smaller picture its mirror image follows.
      const int ox = x < c.oldW ? x : 2 * c.oldW - 1 - x;
      const int oy = y < c.oldH ? y : 2 * c.oldH - 1 - y;
      const BYTE* px = &f[size_t(y) * 2400 + size_t(x) * 3];
      EXPECT_TRUE(Near(px[0], 60, 3) && Near(px[1], NewG(oy, c.oldH), 3) && Near(px[2], 255 - NewR(ox, c.oldW), 3))
          << x << "," << y << ": " << int(px[0]) << " " << int(px[1]) << " " << int(px[2]);
    }
  }
}

TEST_F(SpecialEffectTest, AConsumerThatNeverTakesAFrameDoesNotHoldTheTransitionUp) {
  MakeWindow(800, 600);
  auto pNew = NewPicture(800, 600);
  auto pOld = OldPicture(800, 600);
  CRingBuf ring;
  {
    CSpecialEffect fx(&wnd_, Gdiplus::RectF(0, 0, 800, 600));
    fx.SetRingBuf(&ring);
    ASSERT_TRUE(fx.Run(EFFECT_COMB_HORZ, nullptr, nullptr, nullptr, pNew.get(), pOld.get()));
  }
  EXPECT_EQ(WrongProbes(800, 600, 3), 0);
  // Only the first frame found room; it shows the comb's first step, where
  // the bands still lie outside the picture.
  const BYTE* first = ring.GetFrame();
  ASSERT_NE(first, nullptr);
  const BYTE* px = first + 300 * 2400 + 400 * 3;
  EXPECT_TRUE(Near(px[0], kOldB, 3) && Near(px[1], kOldG, 3) && Near(px[2], kOldR, 3));
  EXPECT_EQ(ring.GetFrame(), nullptr);
}

TEST_F(SpecialEffectTest, TheFadeTakesFifteenStepsAndRandomBlocksLeaveWhatDoesNotFit) {
  // The fade at cadence 1: one frame a step.
  {
    MakeWindow(800, 600);
    auto pNew = NewPicture(800, 600);
    auto pOld = OldPicture(800, 600);
    CRingBuf ring;
    Consumer consumer(ring);
    {
      CSpecialEffect fx(&wnd_, Gdiplus::RectF(0, 0, 800, 600));
      fx.SetRingBuf(&ring);
      fx.Run(EFFECT_FADE_IN, nullptr, consumer.gate(), consumer.done(), pNew.get(), pOld.get());
    }
    EXPECT_EQ(consumer.Finish(), 15);
    wnd_.DestroyWindow();
  }
  // 810 pixels across give 21 block columns: of 315 blocks the first 300 are
  // drawn, and the last 15 of the bottom row stay old.
  MakeWindow(810, 600);
  auto pNew = NewPicture(810, 600);
  auto pOld = OldPicture(810, 600);
  srand(7);
  {
    // The window shows the old page, as the player leaves it before a change.
    CDC* dc = wnd_.GetDC();
    Gdiplus::Graphics g(dc->GetSafeHdc());
    g.DrawImage(pOld.get(), 0, 0);
    wnd_.ReleaseDC(dc);
  }
  {
    CSpecialEffect fx(&wnd_, Gdiplus::RectF(0, 0, 810, 600));
    ASSERT_TRUE(fx.Run(EFFECT_RANDOM_BLOCKS, nullptr, nullptr, nullptr, pNew.get(), pOld.get()));
  }
  CDC* dc = wnd_.GetDC();
  int oldBlocks = 0, newBlocks = 0;
  for (int by = 0; by < 15; ++by)
    for (int bx = 0; bx < 21; ++bx) {
      const int x = std::min(bx * 40 + 20, 805), y = by * 40 + 20;
      const COLORREF c = ::GetPixel(dc->GetSafeHdc(), x, y);
      const bool old = Near(GetRValue(c), kOldR, 3) && Near(GetGValue(c), kOldG, 3) && Near(GetBValue(c), kOldB, 3);
      const bool fresh = Near(GetRValue(c), NewR(x, 810), 3) && Near(GetBValue(c), kNewB, 3);
      EXPECT_EQ(old, by == 14 && bx >= 6) << bx << "," << by;
      oldBlocks += old;
      newBlocks += fresh;
    }
  wnd_.ReleaseDC(dc);
  EXPECT_EQ(oldBlocks, 15);
  EXPECT_EQ(newBlocks, 300);
}

}  // namespace
