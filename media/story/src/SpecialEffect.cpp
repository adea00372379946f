#include "media/SpecialEffect.h"

#include "foundation/Tools.h"
#include "media/RingBuf.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

using Gdiplus::RectF;
using Gdiplus::REAL;

namespace {

// Steps per frame handed to the export, by transition.
constexpr int kCadence[EFFECT_COUNT] = {25, 32, 1, 1, 1, 25, 10, 20, 20, 10, 10,
                                        1,  8,  10, 10, 4, 4, 3, 1, 1, 10, 4};

}  // namespace

// The off-screen picture of one transition and the step count.
struct CSpecialEffect::Canvas {
  CDC mem;
  CBitmap bmp;
  CBitmap* oldBmp = nullptr;
  Gdiplus::Graphics* g = nullptr;
  int W = 0;
  int H = 0;
  HANDLE cancel = nullptr;
  HANDLE gate = nullptr;
  HANDLE done = nullptr;
  int steps = 0;
  int K = 1;
  CSpecialEffect* fx = nullptr;

  bool Cancelled() const { return cancel && WaitForSingleObject(cancel, 0) == WAIT_OBJECT_0; }

  // The pauses pace a transition on the screen. The export takes its frames
  // by count, not by time, and draws into a window nobody sees: there the
  // transition runs without them, and gives the same frames.
  void Pause(DWORD ms) const {
    if (!fx->m_pRingBuf) Sleep(ms);
  }

  // Draws the new picture's (sx, sy, w, h) at (dx, dy), unscaled.
  void New(REAL dx, REAL dy, REAL sx, REAL sy, REAL w, REAL h) {
    if (w <= 0 || h <= 0) return;
    g->DrawImage(fx->m_pNewImage, RectF(dx, dy, w, h), sx, sy, w, h, Gdiplus::UnitPixel);
  }
  void NewAll() { g->DrawImage(fx->m_pNewImage, RectF(0, 0, REAL(W), REAL(H))); }
  void OldAll() { g->DrawImage(fx->m_pOldImage, RectF(0, 0, REAL(W), REAL(H))); }

  // Copies (x, y, w, h) of the off-screen picture to the same place of the
  // picture in the window. The export takes its frames from the off-screen
  // picture and never shows its window: there the window is given the
  // finished picture once, at the end (Finish), not every step.
  void Copy(int x, int y, int w, int h) {
    if (fx->m_pRingBuf) return;
    Blit(x, y, w, h);
  }
  void CopyAll() { Copy(0, 0, W, H); }
  void Finish() {
    if (fx->m_pRingBuf) Blit(0, 0, W, H);
  }
  void Blit(int x, int y, int w, int h) {
    x = std::max(0, x);
    y = std::max(0, y);
    w = std::min(w, W - x);
    h = std::min(h, H - y);
    if (w <= 0 || h <= 0 || !fx->m_pDC) return;
    fx->m_pDC->BitBlt(int(fx->m_rcTarget.X) + x, int(fx->m_rcTarget.Y) + y, w, h, &mem, x, y, SRCCOPY);
  }

  // Counts one step and hands every K-th one over as a frame.
  void Step() {
    ++steps;
    if (!fx->m_pRingBuf || steps % K != 0) return;
    const bool shake = gate && done;
    if (shake) {
      // The gate is closed before the frame is handed over: a consumer that
      // takes the frame at once and opens the gate again is never undone by
      // a late reset (which would leave both sides waiting).
      WaitForSingleObject(gate, INFINITE);
      ResetEvent(gate);
      ResetEvent(done);
    }
    // The bitmap is read while no DC holds it.
    mem.SelectObject(oldBmp);
    fx->PushFrame(bmp);
    mem.SelectObject(&bmp);
    if (shake) SetEvent(done);
  }
};

CSpecialEffect::CSpecialEffect(CWnd* pWnd, Gdiplus::RectF rcTarget)
    : m_pWnd(pWnd), m_pDC(pWnd ? pWnd->GetDC() : nullptr), m_pOldImage(nullptr), m_pNewImage(nullptr),
      m_rcFrame(0, 0, rcTarget.Width, rcTarget.Height), m_rcTarget(rcTarget), m_pRingBuf(nullptr),
      m_lockData() {}

CSpecialEffect::~CSpecialEffect() {
  if (m_pWnd && m_pDC) m_pWnd->ReleaseDC(m_pDC);
}

int CSpecialEffect::Cadence(int n) { return n >= 0 && n < EFFECT_COUNT ? kCadence[n] : 1; }

BOOL CSpecialEffect::Run(int n, HANDLE hCancel, HANDLE hFrameGate, HANDLE hFrameDone, Gdiplus::Bitmap* pNew,
                         Gdiplus::Bitmap* pOld) {
  if (n < 0 || n >= EFFECT_COUNT || !pNew || !pOld || !m_pDC) return FALSE;
  m_pNewImage = pNew;
  m_pOldImage = pOld;

  Canvas c;
  c.fx = this;
  c.W = int(pNew->GetWidth());
  c.H = int(pNew->GetHeight());
  c.cancel = hCancel;
  c.gate = hFrameGate;
  c.done = hFrameDone;
  c.K = kCadence[n];
  if (c.W > 0 && c.H > 0 && c.mem.CreateCompatibleDC(m_pDC) && c.bmp.CreateCompatibleBitmap(m_pDC, c.W, c.H)) {
    c.oldBmp = c.mem.SelectObject(&c.bmp);
    Gdiplus::Graphics g(c.mem.GetSafeHdc());
    c.g = &g;
    if (n != EFFECT_CIRCLE && n != EFFECT_FOUR_CORNERS) c.OldAll();
    switch (n) {
      case EFFECT_BLINDS_HORZ: Blinds(c, true); break;
      case EFFECT_BLINDS_VERT: Blinds(c, false); break;
      case EFFECT_COMB_HORZ: Comb(c, true); break;
      case EFFECT_COMB_VERT: Comb(c, false); break;
      case EFFECT_FLASH_BANDS: FlashBands(c); break;
      case EFFECT_WIPE_DOWN: WipeDown(c); break;
      case EFFECT_WIPE_UP: WipeUp(c); break;
      case EFFECT_WIPE_LEFT: WipeLeft(c); break;
      case EFFECT_WIPE_RIGHT: WipeRight(c); break;
      case EFFECT_SLIDE_FROM_LEFT: SlideIn(c, true); break;
      case EFFECT_SLIDE_FROM_RIGHT: SlideIn(c, false); break;
      case EFFECT_FADE_IN: FadeIn(c); break;
      case EFFECT_HALVES_SLIDE: HalvesSlide(c); break;
      case EFFECT_OPEN_MIDDLE: OpenMiddle(c); break;
      case EFFECT_CLOSE_MIDDLE: CloseMiddle(c); break;
      case EFFECT_FOUR_WINDOWS: FourWindows(c); break;
      case EFFECT_CIRCLE: Circle(c); break;
      case EFFECT_FOUR_CORNERS: FourCorners(c); break;
      case EFFECT_FAN_CLOCKWISE: Fan(c, false); break;
      case EFFECT_FAN_TWO: Fan(c, true); break;
      case EFFECT_RANDOM_BLOCKS: RandomBlocks(c); break;
      case EFFECT_DIAMOND: Diamond(c); break;
      default: break;
    }
    c.Finish();
    c.g = nullptr;
  }
  if (c.oldBmp) c.mem.SelectObject(c.oldBmp);
  c.mem.DeleteDC();
  c.bmp.DeleteObject();
  if (hFrameGate && hFrameDone) SetEvent(hFrameDone);
  return TRUE;
}

void CSpecialEffect::PushFrame(CBitmap& offScreen) {
  if (!m_pRingBuf) return;
  // A picture of the frame's size (the export's): its colour bytes are read
  // straight into a frame of 24 bits, top row first, and handed over. The
  // frame's buffer is the worker thread's own and kept between frames.
  BITMAP info = {};
  if (offScreen.GetBitmap(&info) && info.bmWidth == kRingFrameWidth && info.bmHeight == kRingFrameHeight) {
    BITMAPINFO header = {};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = kRingFrameWidth;
    header.bmiHeader.biHeight = -kRingFrameHeight;  // top-down
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 24;
    header.bmiHeader.biCompression = BI_RGB;
    // Read straight into the ring's free slot: no frame of its own between.
    const HDC dc = m_pDC ? m_pDC->GetSafeHdc() : nullptr;
    const HBITMAP bitmap = static_cast<HBITMAP>(offScreen);
    bool tried = false, read = false;
    m_pRingBuf->PutFrameWith([&](BYTE* slot) {
      tried = true;
      read = GetDIBits(dc, bitmap, 0, kRingFrameHeight, slot, &header, DIB_RGB_COLORS) == kRingFrameHeight;
      return read;
    });
    // A full ring loses the frame, as any full ring does; a picture that
    // cannot be read so goes the long way below.
    if (!tried || read) return;
  }
  // Any other size is brought to 800 x 600 through GDI+: a frame is always
  // 800 x 600, and a picture of another shape keeps it, centred on black.
  Gdiplus::Bitmap* wrapped = Gdiplus::Bitmap::FromHBITMAP(static_cast<HBITMAP>(offScreen), nullptr);
  Gdiplus::Bitmap argb(kRingFrameWidth, kRingFrameHeight, PixelFormat32bppARGB);
  if (wrapped) {
    Gdiplus::Graphics g(&argb);
    g.Clear(Gdiplus::Color(255, 0, 0, 0));
    const int w = int(wrapped->GetWidth()), h = int(wrapped->GetHeight());
    if (w == kRingFrameWidth && h == kRingFrameHeight) {
      g.DrawImage(wrapped, 0, 0);
    } else {
      const RECT fit = CTools::CalcScaledFitRect(kRingFrameWidth, kRingFrameHeight, w, h);
      g.DrawImage(wrapped,
                  RectF(REAL(fit.left), REAL(fit.top), REAL(fit.right - fit.left), REAL(fit.bottom - fit.top)));
    }
  }
  Gdiplus::Rect all(0, 0, kRingFrameWidth, kRingFrameHeight);
  if (argb.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat24bppRGB, &m_lockData) == Gdiplus::Ok) {
    const int row = kRingFrameWidth * 3;
    if (m_lockData.Stride == row) {
      m_pRingBuf->PutFrame(static_cast<const BYTE*>(m_lockData.Scan0));
    } else {
      std::vector<BYTE> packed(kRingFrameBytes);
      const BYTE* src = static_cast<const BYTE*>(m_lockData.Scan0);
      for (int y = 0; y < kRingFrameHeight; ++y) std::memcpy(&packed[size_t(y) * row], src + y * m_lockData.Stride, row);
      m_pRingBuf->PutFrame(packed.data());
    }
    argb.UnlockBits(&m_lockData);
  }
  delete wrapped;
}

void CSpecialEffect::Blinds(Canvas& c, bool horizontal) {
  const int bands = horizontal ? 10 : 20;
  const int size = horizontal ? c.H : c.W;
  for (int k = 0; k <= size / bands; ++k) {
    for (int j = 0; j <= bands; ++j) {
      if (c.Cancelled()) return;
      const int start = j * size / bands;
      const int len = std::min(k, size - start);
      if (horizontal) {
        c.New(0, REAL(start), 0, REAL(start), REAL(c.W), REAL(len));
        c.CopyAll();
      } else {
        c.New(REAL(start), 0, REAL(start), 0, REAL(len), REAL(c.H));
        c.Copy(start, 0, len, c.H);
      }
      c.Step();
    }
  }
}

void CSpecialEffect::Comb(Canvas& c, bool horizontal) {
  const int run = horizontal ? c.W : c.H;
  const int delta = horizontal ? 40 : 30;
  const int tooth = horizontal ? 30 : 40;
  for (int p = run; p >= 0; p -= delta) {
    if (c.Cancelled()) return;
    const int across = horizontal ? c.H : c.W;
    for (int s = 0; s < across; s += tooth) {
      const int off = (s / tooth) % 2 == 0 ? p : -p;
      if (horizontal)
        c.New(REAL(off), REAL(s), 0, REAL(s), REAL(c.W), REAL(std::min(tooth, c.H - s)));
      else
        c.New(REAL(s), REAL(off), REAL(s), 0, REAL(std::min(tooth, c.W - s)), REAL(c.H));
    }
    c.CopyAll();
    c.Step();
  }
}

void CSpecialEffect::FlashBands(Canvas& c) {
  const REAL qw = REAL(c.W) / 4, qh = REAL(c.H) / 4;
  c.New(0, 0, 0, 0, REAL(c.W), qh);
  c.CopyAll();
  Gdiplus::ColorMatrix bright = {};
  for (int i = 0; i < 5; ++i) bright.m[i][i] = 1;
  for (int i = 0; i < 3; ++i) bright.m[4][i] = 0.4f;
  Gdiplus::ImageAttributes attrs;
  attrs.SetColorMatrix(&bright);
  for (int i = 0; i < 4; ++i) {
    const REAL y = i * qh;
    for (int j = 0; j < 4; ++j) {
      if (c.Cancelled()) return;
      c.Pause(0);
      // Each cell flashes where it belongs in the new picture.
      const REAL x = REAL(i % 2 == 0 ? j : 3 - j) * qw;
      c.g->DrawImage(m_pNewImage, RectF(x, y, qw, qh), x, y, qw, qh, Gdiplus::UnitPixel, &attrs);
      c.CopyAll();
      c.Pause(30);
      c.New(x, y, x, y, qw, qh);
      c.CopyAll();
      c.Step();
    }
    c.New(0, y, 0, y, REAL(c.W), qh);
    c.CopyAll();
  }
}

void CSpecialEffect::WipeDown(Canvas& c) {
  for (int i = 0; i < c.H; ++i) {
    if (c.Cancelled()) return;
    const int h = std::min(i + 1, c.H - i);
    c.New(0, REAL(i), 0, REAL(i), REAL(c.W), REAL(h));
    c.Copy(0, i, c.W, h);
    c.Step();
  }
}

void CSpecialEffect::WipeUp(Canvas& c) {
  for (int i = 0; i <= c.H; ++i) {
    if (c.Cancelled()) return;
    c.New(0, REAL(c.H - i), 0, REAL(c.H - i), REAL(c.W), REAL(i));
    c.Copy(0, c.H - i, c.W, i);
    c.Step();
  }
}

void CSpecialEffect::WipeLeft(Canvas& c) {
  for (int i = 0; i <= c.W; ++i) {
    if (c.Cancelled()) return;
    c.New(REAL(c.W - i), 0, REAL(c.W - i), 0, REAL(i), REAL(c.H));
    c.Copy(c.W - i, 0, i, c.H);
    c.Step();
  }
}

void CSpecialEffect::WipeRight(Canvas& c) {
  for (int i = 0; i < c.W; ++i) {
    if (c.Cancelled()) return;
    const int w = std::min(i, c.W - i);
    c.New(REAL(i), 0, REAL(i), 0, REAL(w), REAL(c.H));
    c.Copy(i, 0, w, c.H);
    c.Step();
  }
}

void CSpecialEffect::SlideIn(Canvas& c, bool fromLeft) {
  for (int i = 0; i <= c.W; ++i) {
    if (c.Cancelled()) return;
    if (fromLeft) {
      c.New(0, 0, REAL(c.W - i), 0, REAL(i), REAL(c.H));
      c.Copy(0, 0, i, c.H);
    } else {
      c.New(REAL(c.W - i), 0, 0, 0, REAL(i), REAL(c.H));
      c.Copy(c.W - i, 0, i, c.H);
    }
    c.Step();
  }
}

void CSpecialEffect::FadeIn(Canvas& c) {
  // Fifteen layers, a = 0.00 ... 0.14; the alpha factor a / 0.17 makes them
  // add up to the new picture with practically nothing of the old one left.
  for (int layer = 0; layer < 15; ++layer) {
    if (c.Cancelled()) return;
    const float a = layer * 0.01f;
    Gdiplus::ColorMatrix m = {};
    for (int i = 0; i < 5; ++i) m.m[i][i] = 1;
    m.m[3][3] = a / 0.17f;
    Gdiplus::ImageAttributes attrs;
    attrs.SetColorMatrix(&m);
    c.g->DrawImage(m_pNewImage, RectF(0, 0, REAL(c.W), REAL(c.H)), 0, 0, REAL(c.W), REAL(c.H), Gdiplus::UnitPixel,
                   &attrs);
    c.CopyAll();
    c.Pause(60);
    c.Step();
  }
}

void CSpecialEffect::HalvesSlide(Canvas& c) {
  const int half = c.H / 2;
  for (int p = c.W; p >= 0; p -= 4) {
    if (c.Cancelled()) return;
    c.New(REAL(p), 0, 0, 0, REAL(c.W), REAL(half));
    c.New(REAL(-p), REAL(half), 0, REAL(half), REAL(c.W), REAL(c.H - half));
    c.CopyAll();
    c.Step();
  }
}

void CSpecialEffect::OpenMiddle(Canvas& c) {
  const int half = c.H / 2;
  for (int t = 0; t <= half + 1; ++t) {
    if (c.Cancelled()) return;
    const int k = half + 1 - t;
    if (k < half) c.New(0, REAL(k), 0, REAL(k), REAL(c.W), REAL(half - k));
    const int lower = half + t;
    if (lower < c.H) c.New(0, REAL(lower), 0, REAL(lower), REAL(c.W), REAL(std::min(t, c.H - lower)));
    c.CopyAll();
    c.Step();
  }
}

void CSpecialEffect::CloseMiddle(Canvas& c) {
  const int half = c.H / 2;
  for (int u = 0, d = c.H; u <= half && d >= half; ++u, --d) {
    if (c.Cancelled()) return;
    c.New(0, REAL(u), 0, REAL(u), REAL(c.W), 1);
    c.New(0, REAL(d), 0, REAL(d), REAL(c.W), REAL(c.H - d));
    c.CopyAll();
    c.Step();
  }
}

void CSpecialEffect::FourWindows(Canvas& c) {
  const REAL W = REAL(c.W), H = REAL(c.H);
  const REAL top = H / 4, ww = W / 8, wh = H / 2;
  for (int k = 0; k < 4; ++k) {
    const REAL x = W / 16 + k * W / 4;
    for (int j = 0; j < c.H; j += 40) {
      if (c.Cancelled()) return;
      // The area below the window's corner, shrunk into the window; the source
      // stops at the picture's bottom edge.
      const REAL srcH = std::min(REAL(j), H - top);
      const REAL dstH = j > 0 ? wh * j / H * srcH / j : 0;
      if (srcH > 0)
        c.g->DrawImage(m_pNewImage, RectF(x, top, ww, dstH), x, top, W / 4, srcH, Gdiplus::UnitPixel);
      c.Copy(int(x), int(top), int(ww) + 1, int(dstH) + 1);
      c.Step();
    }
  }
  c.Pause(200);
  for (int k = 0; k < 4; ++k) {
    const REAL x = W / 16 + k * W / 4;
    for (int s = 1; s <= 10; ++s) {
      if (c.Cancelled()) return;
      const RectF grown(x - s * W / 160, top - s * H / 40, ww + 2 * s * W / 160, wh + 2 * s * H / 40);
      c.g->DrawImage(m_pNewImage, grown, k * W / 4, 0, W / 4, H, Gdiplus::UnitPixel);
      c.Copy(int(grown.X), int(grown.Y), int(grown.Width) + 1, int(grown.Height) + 1);
      c.Pause(15);
      c.Step();
    }
  }
  c.CopyAll();
}

void CSpecialEffect::Circle(Canvas& c) {
  Gdiplus::TextureBrush old(m_pOldImage, Gdiplus::WrapModeTileFlipXY);
  const REAL cx = REAL(c.W) / 2, cy = REAL(c.H - 60) / 2;
  for (int r = 0; 2 * r <= 1040; r += 5) {
    if (c.Cancelled()) return;
    c.NewAll();
    Gdiplus::GraphicsPath circle;
    circle.AddEllipse(cx - r, cy - r, REAL(2 * r), REAL(2 * r));
    Gdiplus::Region outside(RectF(0, 0, REAL(c.W), REAL(c.H)));
    outside.Exclude(&circle);
    c.g->FillRegion(&old, &outside);
    c.CopyAll();
    c.Step();
  }
}

void CSpecialEffect::FourCorners(Canvas& c) {
  Gdiplus::TextureBrush old(m_pOldImage, Gdiplus::WrapModeTileFlipXY);
  const REAL W = REAL(c.W), H = REAL(c.H);
  for (int k = 0; k <= 80; ++k) {
    if (c.Cancelled()) return;
    const REAL a = REAL(int(k * W / 160)), b = REAL(int(k * H / 160));
    c.g->FillRectangle(&old, RectF(0, 0, W, H));
    c.New(0, 0, W / 2 - a, H / 2 - b, a, b);
    c.New(W - a, 0, W / 2, H / 2 - b, a, b);
    c.New(0, H - b, W / 2 - a, H / 2, a, b);
    c.New(W - a, H - b, W / 2, H / 2, a, b);
    c.CopyAll();
    c.Step();
  }
}

void CSpecialEffect::Fan(Canvas& c, bool twoAtOnce) {
  const REAL W = REAL(c.W), H = REAL(c.H);
  const Gdiplus::PointF mid(W / 2, H / 2);
  auto triangle = [&](int side, int n, Gdiplus::PointF pts[3]) {
    switch (side) {
      case 0: pts[0] = {0, 0}; pts[1] = mid; pts[2] = {n * W / 9, 0}; break;
      case 1: pts[0] = {W, 0}; pts[1] = {W, n * H / 9}; pts[2] = mid; break;
      case 2: pts[0] = {W, H}; pts[1] = {W - n * W / 9, H}; pts[2] = mid; break;
      default: pts[0] = {0, H}; pts[1] = {0, H - n * H / 9}; pts[2] = mid; break;
    }
  };
  // Clockwise: one side after another; two at once: opposite sides together.
  static const int kSides[4][2] = {{0, -1}, {1, -1}, {2, -1}, {3, -1}};
  static const int kPairs[2][2] = {{0, 2}, {1, 3}};
  const int phases = twoAtOnce ? 2 : 4;
  for (int ph = 0; ph < phases; ++ph) {
    const int* sides = twoAtOnce ? kPairs[ph] : kSides[ph];
    Gdiplus::GraphicsPath path(Gdiplus::FillModeAlternate);
    for (int n = 1; n <= 9; ++n) {
      if (c.Cancelled()) return;
      for (int s = 0; s < 2; ++s) {
        if (sides[s] < 0) continue;
        Gdiplus::PointF pts[3];
        triangle(sides[s], n, pts);
        path.AddPolygon(pts, 3);
      }
      Gdiplus::Region region(&path);
      c.g->SetClip(&region, Gdiplus::CombineModeReplace);
      c.NewAll();
      c.g->ResetClip();
      c.CopyAll();
      c.Pause(100);
      c.Step();
    }
  }
}

void CSpecialEffect::RandomBlocks(Canvas& c) {
  constexpr int kBlocks = 300;
  const REAL bw = REAL(c.W) / 20, bh = REAL(c.H) / 15;
  struct Origin { int x, y; };
  Origin origins[kBlocks] = {};
  int count = 0;
  for (int y = 0; y < c.H && count < kBlocks; y = int(y + bh)) {
    for (int x = 0; x < c.W && count < kBlocks; x = int(x + bw)) origins[count++] = {x, y};
    if (bh < 1) break;
  }
  int order[kBlocks];
  bool taken[kBlocks] = {};
  for (int got = 0; got < kBlocks;) {
    const int v = rand() % kBlocks;
    if (!taken[v]) {
      taken[v] = true;
      order[got++] = v;
    }
  }
  const int w = std::max(1, int(bw)), h = std::max(1, int(bh));
  for (int i = 0; i < kBlocks; ++i) {
    if (c.Cancelled()) return;
    const Origin& o = origins[order[i]];
    c.New(REAL(o.x), REAL(o.y), REAL(o.x), REAL(o.y), REAL(w), REAL(h));
    c.Copy(o.x, o.y, w, h);
    c.Step();
  }
}

void CSpecialEffect::Diamond(Canvas& c) {
  const REAL W = REAL(c.W), H = REAL(c.H);
  const REAL cx = W / 2, cy = H / 2;
  REAL dx = 120, dy = 90;
  for (int s = 0; s < 100; ++s) {
    if (c.Cancelled()) return;
    dx += (W - 240) / 80;
    dy += (H - 180) / 80;
    const Gdiplus::PointF pts[4] = {{cx - dx, cy}, {cx, cy - dy}, {cx + dx, cy}, {cx, cy + dy}};
    Gdiplus::GraphicsPath path;
    path.AddPolygon(pts, 4);
    c.g->SetClip(&path, Gdiplus::CombineModeReplace);
    c.NewAll();
    c.g->ResetClip();
    c.CopyAll();
    c.Step();
  }
}
