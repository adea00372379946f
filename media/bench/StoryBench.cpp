// story_bench: the story export and its slide transitions against doing the
// same work with the libraries directly. Run by hand, best on one core:
//
//   taskset -c 0 story_bench [work folder]      (default: a fresh folder in /tmp)
//   story_bench --short [work folder]           (a reduced run, as the test run does)
//   story_bench --transition n [--runs k]       (part 2 for transition n alone, to profile it)
//   story_bench --part p [--short] [folder]     (part p alone; 4 runs child processes)
//   OVELLE_MEDIA_RUN=<another media_run> story_bench --part 4   (another build's program)
// Part 2 takes the best of three runs of each transition (--runs k: of k).
//
// 1. One page held for 750 frames (a play delay of 30 s) with music, through
//    the export thread and the packing library, against the packing library
//    fed the same picture and music directly in the same run. Targets: at
//    most 1.25 x, and at least 10 x real time.
// 2. Each slide transition at 800 x 600 as the export runs it (a frame ring
//    and a consumer draining it through the frame hand-shake): steps a
//    second and frames delivered; the ones that do not pause against the
//    same steps drawn with QPainter on a QImage. Target: at most 2 x.
// 3. A story of 8 pages with transitions and music end to end through the
//    export thread, against the packing library fed the same frames
//    directly. Targets: at least 10 x real time, at most 1.5 x.
// 4. The whole program: 10 photos of 12 megapixels imported and their story
//    (the default play delay of 3 s, with music) exported through media_run
//    as a person would, one process each, against an ffmpeg slide show of
//    the same photos with the same codecs, rates and number of frames (its
//    concat reader: each photo decoded once, fitted on black and held; no
//    transitions). The CPU
//    time and peak memory of the export process against ffmpeg's. Targets:
//    at most 1.1 x the CPU, at most 150 MiB peak. Skipped without ffmpeg.
// Prints times (wall and process CPU) and ratios; it asserts nothing about
// time and exits 0 when every part ran.
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <sched.h>
#include <sys/stat.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "foundation/AppConfig.h"
#include "foundation/Tools.h"
#include "Mp3Fixture.h"
#include "PackerLibrary.h"
#include "gdiplus/GdiPlus.h"
#include "host/PlugInInterface.h"
#include "host/PreviewData.h"
#include "host/PreviewDataList.h"
#include "kernel/ProgramFolder.h"
#include "media/PackeMpegThread.h"
#include "media/RingBuf.h"
#include "media/SpecialEffect.h"
#include "mfc/Afx.h"
#include "testkit/ChildRun.h"
#include "testkit/Stopwatch.h"
#include "user/TestKit.h"

namespace {

namespace kit = platform::user::test;

constexpr int kW = 800, kH = 600;

// ---- clocks ---------------------------------------------------------------------------

using testkit::Stopwatch;
using testkit::Times;

// ---- pictures -------------------------------------------------------------------------

// A photo-like page: gradients that differ by page, a disc and fine grain, so
// that every transition's parts show and the encoder has real work.
QImage PagePicture(int page) {
  QImage picture(kW, kH, QImage::Format_RGB32);
  unsigned seed = 11u + unsigned(page) * 7919u;
  const int cx = 150 + (page * 97) % 500, cy = 120 + (page * 61) % 360;
  for (int y = 0; y < kH; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < kW; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int grain = int((seed >> 16) & 15) - 8;
      const bool disc = (x - cx) * (x - cx) + (y - cy) * (y - cy) < 90 * 90;
      const int r = (disc ? 240 : (page * 40 + x * 150 / kW) % 256) + grain;
      const int g = (disc ? 200 : 60 + y * 120 / kH) + grain;
      const int b = (disc ? 40 : 220 - (page * 30 + y * 80 / kH) % 200) + grain;
      row[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
    }
  }
  return picture;
}

// The page as a GDI+ bitmap of its own (32-bit ARGB, as pages are).
std::unique_ptr<Gdiplus::Bitmap> PageBitmap(const QImage& picture) {
  auto bitmap = std::make_unique<Gdiplus::Bitmap>(kW, kH, PixelFormat32bppARGB);
  Gdiplus::Rect all(0, 0, kW, kH);
  Gdiplus::BitmapData data{};
  if (bitmap->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) == Gdiplus::Ok) {
    for (int y = 0; y < kH; ++y)
      std::memcpy(static_cast<BYTE*>(data.Scan0) + y * data.Stride, picture.constScanLine(y), size_t(kW) * 4);
    bitmap->UnlockBits(&data);
  }
  return bitmap;
}

// ---- part 2: the transitions ------------------------------------------------------------

// Steps of each transition at 800 x 600, and whether it pauses between steps.
constexpr int kSteps[EFFECT_COUNT] = {671, 861, 21, 21, 16, 600, 601, 801, 800, 801, 801,
                                      15,  201, 302, 301, 100, 105, 81, 36, 18, 300, 100};
bool Paced(int n) {
  return n == EFFECT_FLASH_BANDS || n == EFFECT_FADE_IN || n == EFFECT_FOUR_WINDOWS ||
         n == EFFECT_FAN_CLOCKWISE || n == EFFECT_FAN_TWO;
}

// Drains the ring on its own thread through the frame hand-shake, as the
// export does: the effect waits for the gate before each frame and sets done
// after it; the consumer takes the frame and opens the gate again.
class Consumer {
 public:
  explicit Consumer(CRingBuf& ring) : ring_(ring) {
    gate_ = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    done_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this] {
      while (!stop_) {
        if (WaitForSingleObject(done_, 5) != WAIT_OBJECT_0) continue;
        if (const BYTE* f = ring_.GetFrame()) {
          sum_ += f[kRingFrameBytes / 2];
          ++frames_;
          ResetEvent(done_);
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
    while (ring_.GetFrame()) ++frames_;
    return frames_;
  }
  HANDLE gate() const { return gate_; }
  HANDLE done() const { return done_; }

 private:
  CRingBuf& ring_;
  HANDLE gate_ = nullptr;
  HANDLE done_ = nullptr;
  std::atomic<bool> stop_{false};
  int frames_ = 0;
  unsigned sum_ = 0;
  std::thread thread_;
};

// The same steps drawn with QPainter on a QImage: the off-screen picture,
// every K-th step a 24-bit frame copied out, and the window's picture given
// the finished picture once at the end, as the effect does for the export.
class QtSteps {
 public:
  QtSteps(const QImage& next, const QImage& old, int K)
      : next_(next), old_(old), K_(K), off_(kW, kH, QImage::Format_RGB32), win_(kW, kH, QImage::Format_RGB32),
        frame_(kRingFrameBytes) {
    win_.fill(Qt::black);
  }

  int Run(int n) {
    QPainter p(&off_);
    QPainter w(&win_);
    p_ = &p;
    w_ = &w;
    if (n != EFFECT_CIRCLE && n != EFFECT_FOUR_CORNERS) p.drawImage(0, 0, old_);
    switch (n) {
      case EFFECT_BLINDS_HORZ:
      case EFFECT_BLINDS_VERT: Blinds(n == EFFECT_BLINDS_HORZ); break;
      case EFFECT_COMB_HORZ:
      case EFFECT_COMB_VERT: Comb(n == EFFECT_COMB_HORZ); break;
      case EFFECT_WIPE_DOWN:
        for (int i = 0; i < kH; ++i) {
          const int h = std::min(i + 1, kH - i);
          New(0, i, 0, i, kW, h);
          Copy(0, i, kW, h);
          Step();
        }
        break;
      case EFFECT_WIPE_UP:
        for (int i = 0; i <= kH; ++i) {
          New(0, kH - i, 0, kH - i, kW, i);
          Copy(0, kH - i, kW, i);
          Step();
        }
        break;
      case EFFECT_WIPE_LEFT:
        for (int i = 0; i <= kW; ++i) {
          New(kW - i, 0, kW - i, 0, i, kH);
          Copy(kW - i, 0, i, kH);
          Step();
        }
        break;
      case EFFECT_WIPE_RIGHT:
        for (int i = 0; i < kW; ++i) {
          const int ww = std::min(i, kW - i);
          New(i, 0, i, 0, ww, kH);
          Copy(i, 0, ww, kH);
          Step();
        }
        break;
      case EFFECT_SLIDE_FROM_LEFT:
      case EFFECT_SLIDE_FROM_RIGHT:
        for (int i = 0; i <= kW; ++i) {
          if (n == EFFECT_SLIDE_FROM_LEFT) {
            New(0, 0, kW - i, 0, i, kH);
            Copy(0, 0, i, kH);
          } else {
            New(kW - i, 0, 0, 0, i, kH);
            Copy(kW - i, 0, i, kH);
          }
          Step();
        }
        break;
      case EFFECT_HALVES_SLIDE:
        for (int q = kW; q >= 0; q -= 4) {
          New(q, 0, 0, 0, kW, kH / 2);
          New(-q, kH / 2, 0, kH / 2, kW, kH - kH / 2);
          Copy(0, 0, kW, kH);
          Step();
        }
        break;
      case EFFECT_OPEN_MIDDLE:
        for (int t = 0; t <= kH / 2 + 1; ++t) {
          const int k = kH / 2 + 1 - t;
          if (k < kH / 2) New(0, k, 0, k, kW, kH / 2 - k);
          const int lower = kH / 2 + t;
          if (lower < kH) New(0, lower, 0, lower, kW, std::min(t, kH - lower));
          Copy(0, 0, kW, kH);
          Step();
        }
        break;
      case EFFECT_CLOSE_MIDDLE:
        for (int u = 0, d = kH; u <= kH / 2 && d >= kH / 2; ++u, --d) {
          New(0, u, 0, u, kW, 1);
          New(0, d, 0, d, kW, kH - d);
          Copy(0, 0, kW, kH);
          Step();
        }
        break;
      case EFFECT_CIRCLE: Circle(); break;
      case EFFECT_FOUR_CORNERS: FourCorners(); break;
      case EFFECT_RANDOM_BLOCKS: RandomBlocks(); break;
      case EFFECT_DIAMOND: Diamond(); break;
      default: break;
    }
    exporting_ = false;
    Copy(0, 0, kW, kH);
    return frames_;
  }

 private:
  void New(int dx, int dy, int sx, int sy, int w, int h) {
    if (w <= 0 || h <= 0) return;
    p_->drawImage(QRect(dx, dy, w, h), next_, QRect(sx, sy, w, h));
  }
  void Copy(int x, int y, int w, int h) {
    if (exporting_) return;
    x = std::max(0, x);
    y = std::max(0, y);
    w = std::min(w, kW - x);
    h = std::min(h, kH - y);
    if (w <= 0 || h <= 0) return;
    w_->drawImage(QPoint(x, y), off_, QRect(x, y, w, h));
  }
  void Step() {
    if (++steps_ % K_ != 0) return;
    const QImage bgr = off_.convertToFormat(QImage::Format_BGR888);
    for (int y = 0; y < kH; ++y) std::memcpy(&frame_[size_t(y) * kW * 3], bgr.constScanLine(y), size_t(kW) * 3);
    ++frames_;
  }
  QImage OldTile() const {
    // The old picture mirrored both ways, as a tile that repeats.
    QImage tile(2 * kW, 2 * kH, QImage::Format_RGB32);
    QPainter t(&tile);
    t.drawImage(0, 0, old_);
    t.drawImage(kW, 0, old_.mirrored(true, false));
    t.drawImage(0, kH, old_.mirrored(false, true));
    t.drawImage(kW, kH, old_.mirrored(true, true));
    return tile;
  }
  void Blinds(bool horizontal) {
    const int bands = horizontal ? 10 : 20, size = horizontal ? kH : kW;
    for (int k = 0; k <= size / bands; ++k)
      for (int j = 0; j <= bands; ++j) {
        const int start = j * size / bands, len = std::min(k, size - start);
        if (horizontal) {
          New(0, start, 0, start, kW, len);
          Copy(0, 0, kW, kH);
        } else {
          New(start, 0, start, 0, len, kH);
          Copy(start, 0, len, kH);
        }
        Step();
      }
  }
  void Comb(bool horizontal) {
    const int run = horizontal ? kW : kH, delta = horizontal ? 40 : 30, tooth = horizontal ? 30 : 40;
    for (int q = run; q >= 0; q -= delta) {
      for (int s = 0; s < (horizontal ? kH : kW); s += tooth) {
        const int off = (s / tooth) % 2 == 0 ? q : -q;
        if (horizontal) New(off, s, 0, s, kW, std::min(tooth, kH - s));
        else New(s, off, s, 0, std::min(tooth, kW - s), kH);
      }
      Copy(0, 0, kW, kH);
      Step();
    }
  }
  void Circle() {
    const QBrush old(OldTile());
    const qreal cx = kW / 2.0, cy = (kH - 60) / 2.0;
    for (int r = 0; 2 * r <= 1040; r += 5) {
      p_->drawImage(0, 0, next_);
      QPainterPath outside;
      outside.setFillRule(Qt::OddEvenFill);
      outside.addRect(0, 0, kW, kH);
      outside.addEllipse(QPointF(cx, cy), r, r);
      p_->fillPath(outside, old);
      Copy(0, 0, kW, kH);
      Step();
    }
  }
  void FourCorners() {
    const QBrush old(OldTile());
    for (int k = 0; k <= 80; ++k) {
      const int a = k * kW / 160, b = k * kH / 160;
      p_->fillRect(0, 0, kW, kH, old);
      New(0, 0, kW / 2 - a, kH / 2 - b, a, b);
      New(kW - a, 0, kW / 2, kH / 2 - b, a, b);
      New(0, kH - b, kW / 2 - a, kH / 2, a, b);
      New(kW - a, kH - b, kW / 2, kH / 2, a, b);
      Copy(0, 0, kW, kH);
      Step();
    }
  }
  void RandomBlocks() {
    int order[300];
    bool taken[300] = {};
    for (int got = 0; got < 300;) {
      const int v = rand() % 300;
      if (!taken[v]) {
        taken[v] = true;
        order[got++] = v;
      }
    }
    const int bw = kW / 20, bh = kH / 15;
    for (int i = 0; i < 300; ++i) {
      const int x = (order[i] % 20) * bw, y = (order[i] / 20) * bh;
      New(x, y, x, y, bw, bh);
      Copy(x, y, bw, bh);
      Step();
    }
  }
  void Diamond() {
    qreal dx = 120, dy = 90;
    for (int s = 0; s < 100; ++s) {
      dx += (kW - 240) / 80.0;
      dy += (kH - 180) / 80.0;
      QPainterPath diamond;
      diamond.addPolygon(QPolygonF({QPointF(kW / 2.0 - dx, kH / 2.0), QPointF(kW / 2.0, kH / 2.0 - dy),
                                    QPointF(kW / 2.0 + dx, kH / 2.0), QPointF(kW / 2.0, kH / 2.0 + dy)}));
      diamond.closeSubpath();
      p_->setClipPath(diamond);
      p_->drawImage(0, 0, next_);
      p_->setClipping(false);
      Copy(0, 0, kW, kH);
      Step();
    }
  }

  const QImage& next_;
  const QImage& old_;
  int K_;
  QImage off_, win_;
  std::vector<uchar> frame_;
  QPainter* p_ = nullptr;
  QPainter* w_ = nullptr;
  int steps_ = 0, frames_ = 0;
  bool exporting_ = true;  // the window is not given every step
};

bool BenchTransitions(bool shortRun, int only, int runs) {
  std::printf("\n2. Transitions at 800 x 600 in export mode (frame ring, consumer with the hand-shake);\n"
              "   the best of %d run(s) each\n", runs);
  std::printf("%3s %-7s %6s %6s %9s %10s %8s %10s %7s\n", "n", "", "steps", "frames", "wall s", "steps/s",
              "cpu s", "qt cpu s", "ratio");
  CWnd wnd;
  if (!wnd.CreateEx(0, AfxRegisterWndClass(0), L"story", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, nullptr, nullptr)) {
    std::fprintf(stderr, "cannot make the window the transitions draw into\n");
    return false;
  }
  kit::RunUntilIdle();
  const QImage oldPicture = PagePicture(0), newPicture = PagePicture(1);
  auto pOld = PageBitmap(oldPicture), pNew = PageBitmap(newPicture);
  CRingBuf ring;
  double sumFx = 0, sumQt = 0;
  bool ok = true;
  for (int n = 0; n < EFFECT_COUNT; ++n) {
    if (only >= 0 && n != only) continue;
    if (only < 0 && shortRun && n != EFFECT_WIPE_LEFT && n != EFFECT_CIRCLE && n != EFFECT_FADE_IN) continue;
    int frames = 0;
    Times fx{1e9, 1e9};
    for (int run = 0; run < runs; ++run) {
      ring.Reset();
      Consumer consumer(ring);
      CSpecialEffect effect(&wnd, Gdiplus::RectF(0, 0, kW, kH));
      effect.SetRingBuf(&ring);
      srand(5);
      // On a worker of its own, as the transition worker runs it.
      BOOL ran = FALSE;
      Stopwatch watch;
      std::thread worker([&] { ran = effect.Run(n, nullptr, consumer.gate(), consumer.done(), pNew.get(), pOld.get()); });
      worker.join();
      const Times t = watch.Elapsed();
      fx = {std::min(fx.wall, t.wall), std::min(fx.cpu, t.cpu)};
      ok = ran && ok;
      frames = consumer.Finish();
      kit::RunUntilIdle();
    }
    const int steps = kSteps[n];
    if (Paced(n)) {
      std::printf("%3d %-7s %6d %6d %9.3f %10.0f %8.3f %10s %7s\n", n, "paced", steps, frames, fx.wall,
                  steps / fx.wall, fx.cpu, "-", "-");
      continue;
    }
    Times ref{1e9, 1e9};
    for (int run = 0; run < runs; ++run) {
      srand(5);
      QtSteps qt(newPicture, oldPicture, CSpecialEffect::Cadence(n));
      Stopwatch qtWatch;
      qt.Run(n);
      const Times t = qtWatch.Elapsed();
      ref = {std::min(ref.wall, t.wall), std::min(ref.cpu, t.cpu)};
    }
    sumFx += fx.cpu;
    sumQt += ref.cpu;
    std::printf("%3d %-7s %6d %6d %9.3f %10.0f %8.3f %10.3f %7.2f\n", n, "", steps, frames, fx.wall, steps / fx.wall,
                fx.cpu, ref.cpu, fx.cpu / ref.cpu);
  }
  std::printf("paced: pauses between steps on the screen; the export runs them without the pauses\n");
  if (sumQt > 0)
    std::printf("unpaced transitions together: %.3f s cpu against %.3f s with QPainter: ratio %.2f (target <= 2)\n",
                sumFx, sumQt, sumFx / sumQt);
  wnd.DestroyWindow();
  kit::RunUntilIdle();
  return ok;
}

// ---- parts 1 and 3: the export ------------------------------------------------------------

constexpr int kModuleId = 10386;

// The module the story list renders its pages with: page i is PagePicture(i),
// made beforehand, so that the module's own drawing is not timed as the
// export's; a page costs the export one copy of the picture.
class CPagesModule : public IPlugInInterface {
 public:
  void Show(BOOL) override {}
  HRESULT LoadPreviewThumbnail(CPreviewData* entry, WPARAM, LPARAM, LPARAM) override {
    if (!entry->m_pPageImage && entry->m_nItemId >= 0 && entry->m_nItemId < int(pictures.size()))
      entry->m_pPageImage = PageBitmap(pictures[size_t(entry->m_nItemId)]).release();
    return S_OK;
  }
  std::vector<QImage> pictures;
};

CPagesModule g_module;
IPlugInInterface* FindPages(int id) { return id == kModuleId ? &g_module : nullptr; }

// The transitions of the story's page changes, fixed so that both sides of
// the comparison show the same frames: slides, a circle, the fade, random
// blocks, a comb, the clockwise fan and a wipe (paced ones among them).
constexpr int kStoryEffects[] = {EFFECT_SLIDE_FROM_LEFT, EFFECT_CIRCLE,    EFFECT_FADE_IN, EFFECT_RANDOM_BLOCKS,
                                 EFFECT_COMB_HORZ,       EFFECT_FAN_CLOCKWISE, EFFECT_WIPE_UP};
int ChooseStoryEffect(int change) { return kStoryEffects[change % int(std::size(kStoryEffects))]; }

// 24-bit blue, green, red bytes of a picture, rows from the top.
std::vector<uchar> Bgr(const QImage& picture) {
  const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
  std::vector<uchar> out(kRingFrameBytes);
  for (int y = 0; y < kH; ++y) std::memcpy(&out[size_t(y) * kW * 3], bgr.constScanLine(y), size_t(kW) * 3);
  return out;
}

// The export as the main frame starts it, without its dialog: the thread
// made (loading the library), started and waited for.
struct ExportRun {
  Times times;
  int framesSent = 0;
  int result = -1;
};

ExportRun Export(CPreviewDataList& list, CWnd& render, CFrameWnd& frame, CRingBuf& ring) {
  ExportRun run;
  Stopwatch watch;
  {
    THREAD::CPackeMpegThread thread(&ring);
    PackJobParams params;
    params.pRenderWnd = &render;
    params.pMainFrame = &frame;
    params.pStoryList = &list;
    if (thread.Start(&params)) WaitForSingleObject(thread.m_hThread, INFINITE);
    thread.Stop();
    run.framesSent = thread.m_nFramesSent;
    run.result = thread.m_nResult;
  }
  run.times = watch.Elapsed();
  return run;
}

// The packing library fed directly, by its calling contract: frame(i) gives
// picture i of count, the music is decoded by the library.
template <class FrameAt>
bool Feed(const std::string& out, const std::string& music, int count, FrameAt frame) {
  PackerLibrary lib;
  if (!lib.loaded() || lib.AVEncodeStart(out.c_str()) != 0) return false;
  lib.AddAudioSource(music.c_str());
  lib.StartDecode();
  FeedPictures(lib, count, [&](int i) { return reinterpret_cast<const char*>(frame(i)); });
  lib.AVEncodeStop();
  return true;
}

void SetPlayDelay(int ms) {
  const wchar_t* settings = CTools::GetLocalSettingPath();
  if (GetFileAttributesW(settings) == INVALID_FILE_ATTRIBUTES) CTools::CreateEmptyFile(settings, TRUE);
  WritePrivateProfileStringW(L"General", L"PlayDelayTime", std::to_wstring(ms).c_str(), settings);
}

void SetPages(CPreviewDataList& list, int pages) {
  list.Clear();
  while (int(g_module.pictures.size()) < pages) g_module.pictures.push_back(PagePicture(int(g_module.pictures.size())));
  for (int i = 0; i < pages; ++i) {
    auto* entry = new CPreviewData;
    entry->m_nModuleId = kModuleId;
    entry->m_nKind = PREVIEW_MODULE_PAGE;
    entry->m_nItemId = i;
    list.m_arrEntries.push_back(entry);
  }
}

void PrintComparison(const char* what, const ExportRun& exp, const Times& direct, int frames, double minRealTime,
                     double maxRatio) {
  const double story = frames / 25.0;
  std::printf("%s: %d frames, %.1f s of story\n", what, frames, story);
  std::printf("  export thread:   %7.3f s wall, %7.3f s cpu: %5.1f x real time (target >= %.0f)\n", exp.times.wall,
              exp.times.cpu, story / exp.times.wall, minRealTime);
  std::printf("  library direct:  %7.3f s wall, %7.3f s cpu: %5.1f x real time\n", direct.wall, direct.cpu,
              story / direct.wall);
  std::printf("  ratio export/direct: %.3f wall, %.3f cpu (target <= %.2f)\n", exp.times.wall / direct.wall,
              exp.times.cpu / direct.cpu, maxRatio);
}

struct Story {
  CPreviewDataList list;
  CRingBuf ring;
  CFrameWnd* frame = nullptr;
  CWnd render;
  std::string folder, music;
  bool Make(const std::string& work) {
    folder = work;
    music = work + "/music.mp3";
    if (WriteMp3File(music, 12.0, 9000, 2) <= 0) {
      std::fprintf(stderr, "no MP3 encoder at hand for the music\n");
      return false;
    }
    CAppConfig::GetCurrent()->m_arrMusic = {CString(std::wstring(music.begin(), music.end()).c_str())};
    frame = new CFrameWnd;  // deletes itself when destroyed
    if (!frame->Create(nullptr, L"MyOvelle", WS_POPUP, CRect(0, 0, 200, 100)) ||
        !render.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, 0, 0, kW, kH, nullptr, nullptr)) {
      std::fprintf(stderr, "cannot make the main frame and the render window\n");
      return false;
    }
    const std::string target = work + "/story.mpg";
    list.SetSavePath(CString(std::wstring(target.begin(), target.end()).c_str()));
    kit::RunUntilIdle();
    return true;
  }
  ~Story() {
    list.Release();
    if (render.GetSafeHwnd()) render.DestroyWindow();
    if (frame && ::IsWindow(frame->GetSafeHwnd())) frame->DestroyWindow();
    kit::RunUntilIdle();
  }
};

// 1: one page held for the play delay's frames.
bool BenchOnePage(Story& story, bool shortRun) {
  const int delay = shortRun ? 4000 : 30000;
  SetPlayDelay(delay);
  SetPages(story.list, 1);
  const ExportRun exp = Export(story.list, story.render, *story.frame, story.ring);
  if (exp.result != THREAD::CPackeMpegThread::kPackDone) {
    std::fprintf(stderr, "the export of one page ended with %d\n", exp.result);
    return false;
  }
  const std::vector<uchar> page = Bgr(PagePicture(0));
  Stopwatch watch;
  if (!Feed(story.folder + "/direct-page.mpg", story.music, exp.framesSent, [&](int) { return page.data(); })) {
    std::fprintf(stderr, "the packing library failed to encode\n");
    return false;
  }
  const Times direct = watch.Elapsed();
  std::printf("\n1. One page, play delay %d ms, with music\n", delay);
  PrintComparison("one page", exp, direct, exp.framesSent, 10, 1.25);
  return true;
}

// The frames of the story as the export should write them: each page for its
// budget and every frame of each transition between (caught beforehand).
struct StoryFrames {
  std::vector<std::vector<uchar>> pages;
  std::vector<std::vector<std::vector<uchar>>> transitions;
  std::vector<std::pair<int, int>> order;  // (page, -1) or (change, frame)
  const uchar* At(int i) const {
    const auto& o = order[size_t(i)];
    return o.second < 0 ? pages[size_t(o.first)].data() : transitions[size_t(o.first)][size_t(o.second)].data();
  }
};

bool CatchTransitions(StoryFrames& out, int pages, CWnd& wnd) {
  CRingBuf ring;
  for (int change = 0; change + 1 < pages; ++change) {
    auto pOld = PageBitmap(PagePicture(change)), pNew = PageBitmap(PagePicture(change + 1));
    std::vector<std::vector<uchar>> frames;
    HANDLE gate = CreateEventW(nullptr, TRUE, TRUE, nullptr), done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> stop{false};
    std::thread consumer([&] {
      while (!stop) {
        if (WaitForSingleObject(done, 5) != WAIT_OBJECT_0) continue;
        if (const BYTE* f = ring.GetFrame()) {
          frames.emplace_back(f, f + kRingFrameBytes);
          ResetEvent(done);
          SetEvent(gate);
        } else {
          std::this_thread::yield();
        }
      }
    });
    {
      CSpecialEffect effect(&wnd, Gdiplus::RectF(0, 0, kW, kH));
      effect.SetRingBuf(&ring);
      effect.Run(ChooseStoryEffect(change), nullptr, gate, done, pNew.get(), pOld.get());
    }
    stop = true;
    consumer.join();
    while (const BYTE* f = ring.GetFrame()) frames.emplace_back(f, f + kRingFrameBytes);
    CloseHandle(gate);
    CloseHandle(done);
    out.transitions.push_back(std::move(frames));
  }
  return true;
}

// The export's choice of transitions, for the life of the object.
class EffectChoice {
 public:
  explicit EffectChoice(THREAD::CPackeMpegThread::ChooseEffectProc choose)
      : saved_(THREAD::CPackeMpegThread::s_pfnChooseEffect) {
    THREAD::CPackeMpegThread::s_pfnChooseEffect = choose;
  }
  ~EffectChoice() { THREAD::CPackeMpegThread::s_pfnChooseEffect = saved_; }
  EffectChoice(const EffectChoice&) = delete;
  EffectChoice& operator=(const EffectChoice&) = delete;

 private:
  THREAD::CPackeMpegThread::ChooseEffectProc saved_;
};

// 3: a story of pages joined by transitions, with music.
bool BenchStory(Story& story, bool shortRun) {
  const int pages = shortRun ? 3 : 8, delay = shortRun ? 1000 : 2000;
  SetPlayDelay(delay);
  SetPages(story.list, pages);
  EffectChoice choose(&ChooseStoryEffect);
  StoryFrames frames;
  for (int i = 0; i < pages; ++i) frames.pages.push_back(Bgr(PagePicture(i)));
  // Random blocks draw their order from the C generator: both runs start it alike.
  srand(7);
  CatchTransitions(frames, pages, story.render);
  const int f0 = THREAD::CPackeMpegThread::StillFramesFor(delay);
  for (int i = 0; i < pages; ++i) {
    int budget = f0;
    if (f0 < 100) {
      if (i == 0) budget *= 3;
      if (i == pages - 1 && budget < 100) budget *= 3;
    }
    for (int k = 0; k < budget; ++k) frames.order.push_back({i, -1});
    if (i + 1 < pages)
      for (size_t k = 0; k < frames.transitions[size_t(i)].size(); ++k) frames.order.push_back({i, int(k)});
  }
  srand(7);
  const ExportRun exp = Export(story.list, story.render, *story.frame, story.ring);
  if (exp.result != THREAD::CPackeMpegThread::kPackDone) {
    std::fprintf(stderr, "the export of the story ended with %d\n", exp.result);
    return false;
  }
  Stopwatch watch;
  if (!Feed(story.folder + "/direct-story.mpg", story.music, int(frames.order.size()),
            [&](int i) { return frames.At(i); })) {
    std::fprintf(stderr, "the packing library failed to encode\n");
    return false;
  }
  const Times direct = watch.Elapsed();
  std::printf("\n3. A story of %d pages, play delay %d ms, transitions", pages, delay);
  for (int change = 0; change + 1 < pages; ++change) std::printf(" %d", ChooseStoryEffect(change));
  std::printf(", with music\n");
  if (exp.framesSent != int(frames.order.size()))
    std::printf("  (the export sent %d frames, the direct feed %d)\n", exp.framesSent, int(frames.order.size()));
  PrintComparison("story", exp, direct, exp.framesSent, 10, 1.5);
  return true;
}

#ifdef MEDIA_RUN_FILE
// The program run as a person runs it: the build's media_run, or the one
// $OVELLE_MEDIA_RUN names (to compare two builds).
std::string MediaRun() {
  const char* other = std::getenv("OVELLE_MEDIA_RUN");
  return other && *other ? other : MEDIA_RUN_FILE;
}
#endif

// ---- part 4: the whole program against an ffmpeg slide show ----------------------------------

// The frames of the first video stream of a file; -1 when it cannot be read.
int CountVideoFrames(const std::string& path) {
  AVFormatContext* in = nullptr;
  if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return -1;
  int frames = -1;
  if (avformat_find_stream_info(in, nullptr) >= 0) {
    const int video = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video >= 0) {
      frames = 0;
      AVPacket* packet = av_packet_alloc();
      while (packet && av_read_frame(in, packet) >= 0) {
        if (packet->stream_index == video) ++frames;
        av_packet_unref(packet);
      }
      av_packet_free(&packet);
    }
  }
  avformat_close_input(&in);
  return frames;
}

void PrintChild(const char* what, const testkit::ChildRun& run) {
  std::printf("  %-26s %7.2f s wall %7.2f s cpu  peak %6.1f MiB%s\n", what, run.wall, run.cpu,
              double(run.peakKb) / 1024, run.Succeeded() ? "" : "  (FAILED)");
}

// The slide show as a person makes it with ffmpeg: the photos one after the
// other through its concat reader, each held for its share of the frames
// (a list file of the photos and their durations), fitted into 800 x 600 on
// black, the music under it, encoded as the export encodes (MPEG-1 video at
// 1.6 Mbit/s, a picture group of 12, rate-distortion macroblock decisions;
// MPEG audio at 64 kbit/s, 44.1 kHz stereo; an MPEG program stream).
testkit::ChildRun FfmpegSlideShow(const std::vector<std::string>& photos, const std::string& music, int frames,
                                  const std::string& out) {
  const std::string list = out + ".txt";
  FILE* f = std::fopen(list.c_str(), "w");
  if (!f) return {};
  const int count = int(photos.size());
  for (int i = 0; i < count; ++i) {
    const int held = frames / count + (i < frames % count ? 1 : 0);
    std::fprintf(f, "file '%s'\nduration %.2f\n", photos[size_t(i)].c_str(), held / 25.0);
  }
  // The last photo again: the reader holds the last one for its duration only so.
  std::fprintf(f, "file '%s'\n", photos.back().c_str());
  std::fclose(f);
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", frames / 25.0);
  return testkit::RunChild(
      {"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "concat", "-safe", "0", "-i", list, "-t", seconds,
       "-i", music, "-vf",
       "scale=800:600:force_original_aspect_ratio=decrease,pad=800:600:(ow-iw)/2:(oh-ih)/2,setsar=1,fps=25,"
       "format=yuv420p",
       "-map", "0:v", "-map", "1:a", "-frames:v", std::to_string(frames), "-c:v", "mpeg1video", "-b:v", "1600k", "-g",
       "12", "-mbd", "rd", "-c:a", "mp2", "-b:a", "64k", "-ar", "44100", "-ac", "2", "-f", "mpeg", out});
}

// 4: the import and the export of media_run against ffmpeg's slide show.
bool BenchWholeProgram(const std::string& folder, bool shortRun) {
  const int count = shortRun ? 2 : 10, delay = shortRun ? 1000 : 3000;
  const int width = shortRun ? 1024 : 4000, height = shortRun ? 768 : 3000;
  std::printf("\n4. The whole program: %d photos of %d x %d, play delay %d ms, with music\n", count, width, height,
              delay);
#ifndef MEDIA_RUN_FILE
  (void)folder;
  std::printf("  this build has no media_run: nothing to compare\n");
  return true;
#else
  if (!testkit::OnPath("ffmpeg")) {
    std::printf("  no ffmpeg program: nothing to compare\n");
    return true;
  }
  const std::string work = folder + "/program", camera = work + "/camera", person = work + "/person";
  for (const std::string& dir : {work, camera}) mkdir(dir.c_str(), 0755);
  // Photo-like pictures: colour bars, gradients and grain, each a little different.
  char source[96];
  std::snprintf(source, sizeof source, "testsrc2=size=%dx%d:rate=1,noise=alls=12:allf=t", width, height);
  if (!testkit::RunChild({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source,
                          "-frames:v", std::to_string(count), "-q:v", "3", camera + "/photo %02d.jpg"})
           .Succeeded()) {
    std::fprintf(stderr, "ffmpeg made no photos\n");
    return false;
  }
  std::vector<std::string> photos;
  for (int i = 1; i <= count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/photo %02d.jpg", i);
    photos.push_back(camera + name);
  }
  const std::string music = work + "/music.mp3";
  if (WriteMp3File(music, shortRun ? 10.0 : 60.0, 9000, 2) <= 0) {
    std::fprintf(stderr, "no MP3 encoder at hand for the music\n");
    return false;
  }
  SetPlayDelay(delay);

  std::vector<std::string> import = {MediaRun(), "import-photos", person};
  import.insert(import.end(), photos.begin(), photos.end());
  const testkit::ChildRun imported = testkit::RunChild(import, work + "/import.txt", true);
  PrintChild("media_run import-photos", imported);
  if (!imported.Succeeded()) return false;

  const std::string ours = work + "/our story.mpeg", theirs = work + "/slide show.mpeg";
  const testkit::ChildRun exported = testkit::RunChild(
      {MediaRun(), "export-story", person, "2000-01-01", "2037-12-31", ours, music}, work + "/export.txt", true);
  const int frames = CountVideoFrames(ours);
  PrintChild("media_run export-story", exported);
  if (!exported.Succeeded() || frames <= 0) {
    std::fprintf(stderr, "the program's export failed (%d frames)\n", frames);
    return false;
  }
  const testkit::ChildRun peer = FfmpegSlideShow(photos, music, frames, theirs);
  PrintChild("ffmpeg slide show", peer);
  const int peerFrames = CountVideoFrames(theirs);
  std::printf("  frames: %d exported, %d in the slide show\n", frames, peerFrames);
  if (!peer.Succeeded()) return false;
  std::printf("  cpu:    ours / peer = %.2f×  (target at most 1.1)\n", exported.cpu / peer.cpu);
  std::printf("  memory: ours / peer = %.2f×  (target: ours at most 150 MiB)\n",
              double(exported.peakKb) / double(std::max(1L, peer.peakKb)));
  std::printf("  wall:   ours / peer = %.2f×\n", exported.wall / peer.wall);
  return true;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  bool shortRun = false;
  int only = -1, runs = 0, part = 0;
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--short") == 0) shortRun = true;
    else if (std::strcmp(argv[i], "--transition") == 0 && i + 1 < argc) only = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--part") == 0 && i + 1 < argc) part = std::atoi(argv[++i]);
    else folder = argv[i];
  }
  // A home of its own: the settings, the templates folder (the export's
  // temporary file) and the files written all stay in the work folder.
  if (folder.empty()) {
    char pattern[] = "/tmp/story-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    folder = pattern;
  }
  mkdir(folder.c_str(), 0755);
  const std::string home = folder + "/home";
  mkdir(home.c_str(), 0755);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
  // The packing library is found in the program folder, as in the program.
  const std::string library = REELMINT_LIBRARY_FILE;
  platform::SetProgramFolder(library.substr(0, library.rfind('/') + 1));

  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  sched_getaffinity(0, sizeof cpus, &cpus);
  std::printf("story_bench%s: %d core(s) available; work folder %s\n", shortRun ? " --short" : "", CPU_COUNT(&cpus),
              folder.c_str());

  // The muxer's notes on its buffer would drown the figures.
  av_log_set_level(AV_LOG_FATAL);
  kit::EnsureApplication();
  CAppConfig config;
  CAppConfig::SetCurrent(&config);
  const auto previousFind = CPreviewDataList::s_pfnFindModule;
  CPreviewDataList::s_pfnFindModule = &FindPages;
  bool ok = true;
  if (only >= 0) {
    ok = BenchTransitions(false, only, runs > 0 ? runs : 3);
  } else {
    Story story;
    ok = story.Make(folder);
    if (ok && (part == 0 || part == 1)) ok = BenchOnePage(story, shortRun);
    if (part == 0 || part == 2) ok = BenchTransitions(shortRun, -1, runs > 0 ? runs : shortRun ? 1 : 3) && ok;
    if (ok && (part == 0 || part == 3)) ok = BenchStory(story, shortRun);
    if (ok && (part == 0 || part == 4)) ok = BenchWholeProgram(folder, shortRun);
  }
  CPreviewDataList::s_pfnFindModule = previousFind;
  CAppConfig::SetCurrent(nullptr);
  std::printf("\n%s\n", ok ? "done" : "FAILED");
  return ok ? 0 : 1;
}
