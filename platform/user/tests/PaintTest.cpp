// Painting into the windows' backing images: clipping to the update region,
// erasing, drawing from a worker, children over parents, layered windows and
// window regions.
#include <QPaintEvent>
#include <QWidget>

#include <atomic>
#include <functional>
#include <map>
#include <thread>

#include "UserFixture.h"
#include "user/WindowBridge.h"

using namespace usertest;
namespace kit = platform::user::test;

namespace {

const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 160, 0);

COLORREF Backing(HWND h, int x, int y) {
  QImage image = platform::user::BackingImageCopy(h);
  if (!image.valid(x, y)) return CLR_INVALID;
  QRgb p = qUnpremultiply(image.pixel(x, y));
  return RGB(qRed(p), qGreen(p), qBlue(p));
}

// Fills `r` of the window through a window DC, as drawing outside WM_PAINT does.
void FillThroughWindowDC(HWND h, RECT r, COLORREF colour) {
  HDC dc = GetDC(h);
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  ReleaseDC(h, dc);
}

class PaintTest : public UserTest {
 protected:
  // The window fills its whole client area with *colour on WM_PAINT and
  // keeps the rectangle it was asked to paint.
  void Painter(HWND h, COLORREF* colour, RECT* asked) {
    On(h, [colour, asked](HWND w, UINT m, WPARAM, LPARAM, LRESULT* r) {
      if (m != WM_PAINT) return false;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      *asked = ps.rcPaint;
      RECT all;
      GetClientRect(w, &all);
      HBRUSH brush = CreateSolidBrush(*colour);
      FillRect(dc, &all, brush);
      DeleteObject(brush);
      EndPaint(w, &ps);
      *r = 0;
      return true;
    });
  }
};

TEST_F(PaintTest, PaintingIsClippedToTheUpdateRegion) {
  HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 80});
  COLORREF colour = kRed;
  RECT asked{};
  Painter(h, &colour, &asked);
  kit::RunUntilIdle();
  EXPECT_EQ(Backing(h, 50, 50), kRed);
  EXPECT_EQ(asked.right, 100);

  colour = kBlue;
  RECT part{10, 10, 30, 30};
  InvalidateRect(h, &part, FALSE);
  RECT pending;
  EXPECT_TRUE(GetUpdateRect(h, &pending, FALSE));
  kit::RunUntilIdle();
  EXPECT_EQ(asked.left, 10);
  EXPECT_EQ(asked.bottom, 30);
  EXPECT_EQ(Backing(h, 15, 15), kBlue);
  EXPECT_EQ(Backing(h, 29, 29), kBlue);
  EXPECT_EQ(Backing(h, 30, 30), kRed);
  EXPECT_EQ(Backing(h, 50, 50), kRed);
  EXPECT_FALSE(GetUpdateRect(h, &pending, FALSE));
  // The capture shows what the image holds.
  EXPECT_EQ(kit::PixelAt(h, 15, 15), kBlue);

  // Validated parts are not painted.
  colour = kGreen;
  InvalidateRect(h, nullptr, FALSE);
  ValidateRect(h, nullptr);
  kit::RunUntilIdle();
  EXPECT_EQ(Backing(h, 15, 15), kBlue);
}

TEST_F(PaintTest, UpdateWindowPaintsAtOnceAndHiddenWindowsWait) {
  HWND h = Make(WS_POPUP, nullptr, {0, 0, 40, 40});
  COLORREF colour = kRed;
  RECT asked{};
  Painter(h, &colour, &asked);
  kit::RunUntilIdle();
  EXPECT_TRUE(Numbers({WM_PAINT}).empty());  // hidden: nothing to show yet
  ShowWindow(h, SW_SHOWNA);
  UpdateWindow(h);
  EXPECT_EQ(Numbers({WM_PAINT}).size(), 1u);
  EXPECT_EQ(Backing(h, 5, 5), kRed);
  UpdateWindow(h);  // nothing invalid: no second paint
  EXPECT_EQ(Numbers({WM_PAINT}).size(), 1u);
}

TEST_F(PaintTest, DefaultPaintErasesWithTheClassBrush) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hbrBackground = CreateSolidBrush(kGreen);
  wc.lpszClassName = L"GreenWindow";
  RegisterClassExW(&wc);
  HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 30, 30}, 0, 0, L"GreenWindow");
  kit::RunUntilIdle();
  EXPECT_EQ(Backing(h, 3, 3), kGreen);
  EXPECT_EQ(Backing(h, 29, 29), kGreen);
}

TEST_F(PaintTest, WorkerDrawsThroughGetDC) {
  HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 60, 60});
  COLORREF colour = kRed;
  RECT asked{};
  Painter(h, &colour, &asked);
  kit::RunUntilIdle();
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i < 20; ++i) FillThroughWindowDC(h, {20, 20, 40, 40}, kBlue);
    done = true;
  });
  // The UI thread keeps painting meanwhile.
  while (!done) {
    InvalidateRect(h, nullptr, FALSE);
    kit::RunFor(2);
  }
  worker.join();
  HDC dc = GetDC(h);
  RECT r{20, 20, 40, 40};
  HBRUSH brush = CreateSolidBrush(kBlue);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  ReleaseDC(h, dc);
  kit::RunUntilIdle();
  EXPECT_EQ(Backing(h, 25, 25), kBlue);
  EXPECT_EQ(kit::PixelAt(h, 25, 25), kBlue);
  EXPECT_EQ(kit::PixelAt(h, 5, 5), kRed);
}

TEST_F(PaintTest, ChildrenShowOverTheirParent) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100});
  HWND child = Make(WS_CHILD | WS_VISIBLE, top, {20, 20, 60, 60});
  HWND hidden = Make(WS_CHILD, top, {70, 70, 90, 90});
  COLORREF red = kRed, blue = kBlue, green = kGreen;
  RECT a, b, c;
  Painter(top, &red, &a);
  Painter(child, &blue, &b);
  Painter(hidden, &green, &c);
  kit::RunUntilIdle();
  EXPECT_EQ(kit::PixelAt(top, 5, 5), kRed);
  EXPECT_EQ(kit::PixelAt(top, 25, 25), kBlue);
  EXPECT_EQ(kit::PixelAt(top, 75, 75), kRed);
  EXPECT_TRUE(Numbers({WM_PAINT}, hidden).empty());
}

// Only a window that shows keeps a picture: a hidden one, or one under a
// hidden parent, holds none, and takes a new one, wholly painted, when it
// shows again. A picture pushed with UpdateLayeredWindow is the program's and
// is kept while hidden.
TEST_F(PaintTest, OnlyShownWindowsKeepAPicture) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100});
  HWND child = Make(WS_CHILD | WS_VISIBLE, top, {20, 20, 60, 60});
  HWND never = Make(WS_POPUP, nullptr, {0, 0, 300, 200});
  COLORREF red = kRed, blue = kBlue, green = kGreen;
  RECT a{}, b{}, c{};
  Painter(top, &red, &a);
  Painter(child, &blue, &b);
  Painter(never, &green, &c);
  kit::RunUntilIdle();
  EXPECT_EQ(Backing(child, 5, 5), kBlue);
  EXPECT_TRUE(platform::user::BackingImageCopy(never).isNull());
  // Drawing on a hidden window draws nowhere.
  HDC dc = GetDC(never);
  RECT all{0, 0, 300, 200};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(never, dc);
  EXPECT_TRUE(platform::user::BackingImageCopy(never).isNull());

  ShowWindow(top, SW_HIDE);
  EXPECT_TRUE(platform::user::BackingImageCopy(top).isNull());
  EXPECT_TRUE(platform::user::BackingImageCopy(child).isNull());
  // A hidden window has nothing to paint, whatever is asked of it.
  InvalidateRect(child, nullptr, TRUE);
  ClearLog();
  kit::RunUntilIdle();
  EXPECT_TRUE(Numbers({WM_PAINT}).empty());

  blue = kGreen;
  ShowWindow(top, SW_SHOWNA);
  kit::RunUntilIdle();
  EXPECT_EQ(Numbers({WM_PAINT}, top).size(), 1u);
  EXPECT_EQ(Numbers({WM_PAINT}, child).size(), 1u);
  EXPECT_EQ(b.right - b.left, 40);  // all of it
  EXPECT_EQ(b.bottom - b.top, 40);
  EXPECT_EQ(Backing(top, 5, 5), kRed);
  EXPECT_EQ(Backing(child, 5, 5), kGreen);
  EXPECT_EQ(kit::PixelAt(top, 95, 95), kRed);
  EXPECT_EQ(kit::PixelAt(top, 25, 25), kGreen);

  // A child hidden on its own gives its picture back too.
  ShowWindow(child, SW_HIDE);
  EXPECT_TRUE(platform::user::BackingImageCopy(child).isNull());
  EXPECT_EQ(Backing(top, 5, 5), kRed);
  kit::RunUntilIdle();
  EXPECT_EQ(kit::PixelAt(top, 25, 25), kRed);

  // A layered window's pushed picture, given while hidden, shows as pushed.
  HWND layered = Make(WS_POPUP, nullptr, {0, 0, 20, 10}, WS_EX_LAYERED);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 20;
  info.bmiHeader.biHeight = -10;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  for (int i = 0; i < 200; ++i) static_cast<uint32_t*>(bits)[i] = 0xFF00FF00u;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, dib);
  POINT src{0, 0};
  SIZE size{20, 10};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(UpdateLayeredWindow(layered, screen, nullptr, &size, mem, &src, 0, &blend, ULW_ALPHA));
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  DeleteObject(dib);
  ShowWindow(layered, SW_SHOWNA);
  ShowWindow(layered, SW_HIDE);
  ShowWindow(layered, SW_SHOWNA);
  kit::RunUntilIdle();
  EXPECT_EQ(platform::user::BackingImageCopy(layered).pixel(5, 5), 0xFF00FF00u);
}

// A parent that clips its children keeps no picture while one shown child
// covers all of it, and is painted anew, wholly, once any of it shows again:
// the child hidden, moved off part of it, shaped or destroyed. A parent that
// does not clip its children, or one only partly covered, keeps its picture.
TEST_F(PaintTest, AParentWhollyUnderAChildItClipsKeepsNoPicture) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 120, 100});
  HWND frame = Make(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, top, {10, 10, 110, 90});
  HWND page = Make(WS_CHILD | WS_VISIBLE, frame, {0, 0, 100, 80});
  HWND plain = Make(WS_CHILD | WS_VISIBLE, top, {0, 0, 50, 50});
  HWND plainChild = Make(WS_CHILD | WS_VISIBLE, plain, {0, 0, 50, 50});
  COLORREF red = kRed, blue = kBlue, green = kGreen;
  RECT a{}, b{}, c{}, d{}, e{};
  Painter(top, &red, &a);
  Painter(frame, &green, &b);
  Painter(page, &blue, &c);
  Painter(plain, &green, &d);
  Painter(plainChild, &blue, &e);
  kit::RunUntilIdle();
  EXPECT_TRUE(platform::user::BackingImageCopy(frame).isNull());
  EXPECT_TRUE(Numbers({WM_PAINT}, frame).empty());
  EXPECT_EQ(Backing(page, 5, 5), kBlue);
  EXPECT_EQ(kit::PixelAt(top, 60, 60), kBlue);
  EXPECT_EQ(Backing(plain, 5, 5), kGreen);  // no WS_CLIPCHILDREN: kept

  struct Step {
    const char* what;
    std::function<void()> uncover, cover;
  };
  HRGN shape = nullptr;
  const Step steps[] = {
      {"hidden", [&] { ShowWindow(page, SW_HIDE); }, [&] { ShowWindow(page, SW_SHOWNA); }},
      {"moved", [&] { SetWindowPos(page, nullptr, 20, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); },
       [&] { SetWindowPos(page, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); }},
      {"shaped", [&] { SetWindowRgn(page, shape = CreateRectRgn(0, 0, 50, 80), TRUE); },
       [&] { SetWindowRgn(page, nullptr, TRUE); }},
  };
  for (const Step& step : steps) {
    ClearLog();
    step.uncover();
    kit::RunUntilIdle();
    EXPECT_EQ(Numbers({WM_PAINT}, frame).size(), 1u) << step.what;
    EXPECT_EQ(b.right - b.left, 100) << step.what;  // all of it
    EXPECT_EQ(b.bottom - b.top, 80) << step.what;
    EXPECT_EQ(Backing(frame, 95, 5), kGreen) << step.what;
    step.cover();
    kit::RunUntilIdle();
    EXPECT_TRUE(platform::user::BackingImageCopy(frame).isNull()) << step.what;
    EXPECT_EQ(kit::PixelAt(top, 60, 60), kBlue) << step.what;
  }

  ClearLog();
  DestroyWindow(page);
  kit::RunUntilIdle();
  EXPECT_EQ(Numbers({WM_PAINT}, frame).size(), 1u);
  EXPECT_EQ(kit::PixelAt(top, 60, 60), kGreen);
}

// A window's picture costs memory once something is drawn into it: a window
// that paints nothing (a frame under its page) is not even read to be shown,
// and whatever draws into one later shows. A window that paints all of itself
// through a buffer of its own paints on a fresh picture instead of holding
// the old one meanwhile; one that paints straight onto its picture keeps it.
TEST_F(PaintTest, APictureCostsMemoryOnlyOnceDrawnInto) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 400, 300});
  HWND page = Make(WS_CHILD | WS_VISIBLE, top, {20, 20, 380, 280});
  HWND direct = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 400, 300});
  std::map<HWND, qint64> atBeginPaint;
  RECT asked{};
  const auto paint = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    atBeginPaint[w] = platform::user::BackingImageResidentBytes(w);
    asked = ps.rcPaint;
    RECT all;
    GetClientRect(w, &all);
    HBRUSH brush = CreateSolidBrush(kBlue);
    if (w == page) {  // through a memory DC, copied whole
      HDC memory = CreateCompatibleDC(dc);
      HBITMAP bitmap = CreateCompatibleBitmap(dc, all.right, all.bottom);
      HGDIOBJ old = SelectObject(memory, bitmap);
      FillRect(memory, &all, brush);
      BitBlt(dc, 0, 0, all.right, all.bottom, memory, 0, 0, SRCCOPY);
      SelectObject(memory, old);
      DeleteObject(bitmap);
      DeleteDC(memory);
    } else {
      FillRect(dc, &all, brush);
    }
    DeleteObject(brush);
    EndPaint(w, &ps);
    *r = 0;
    return true;
  };
  On(page, paint);
  On(direct, paint);
  kit::RunUntilIdle();
  EXPECT_EQ(kit::PixelAt(top, 200, 150), kBlue);
  EXPECT_EQ(platform::user::BackingImageResidentBytes(top), 0);

  // Drawn into through a window DC, it shows.
  FillThroughWindowDC(top, {0, 0, 10, 10}, kRed);
  EXPECT_EQ(kit::PixelAt(top, 5, 5), kRed);
  EXPECT_GT(platform::user::BackingImageResidentBytes(top), 0);

  // All of each asked again; then a part of the page, which keeps the rest.
  for (HWND w : {page, direct}) {
    InvalidateRect(w, nullptr, FALSE);
    UpdateWindow(w);
  }
  EXPECT_EQ(atBeginPaint[page], 0);
  EXPECT_GT(atBeginPaint[direct], 300 * 200 * 4);
  EXPECT_EQ(Backing(page, 10, 10), kBlue);
  EXPECT_EQ(Backing(direct, 10, 10), kBlue);
  RECT part{0, 0, 50, 50};
  InvalidateRect(page, &part, FALSE);
  UpdateWindow(page);
  EXPECT_EQ(asked.right, 50);
  EXPECT_GT(atBeginPaint[page], 300 * 200 * 4);
  EXPECT_EQ(kit::PixelAt(top, 200, 150), kBlue);
}

// A borderless pop-up owned by a layered window, which erases nothing itself
// and whose one child covers it and draws through a memory DC (fill, then one
// SRCCOPY onto the window): it shows the child's pixels, opaque, and is no
// translucent window, so nothing beneath shows through it.
TEST_F(PaintTest, PopUpOfALayeredOwnerShowsItsChildOpaque) {
  HWND owner = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 200, 150}, WS_EX_LAYERED);
  HWND popup = Make(WS_POPUP, owner, {10, 10, 70, 60});
  HWND child = Make(WS_CHILD | WS_VISIBLE, popup, {0, 0, 60, 50});
  On(popup, [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_ERASEBKGND) return false;
    *r = 1;
    return true;
  });
  On(child, [](HWND w, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m == WM_ERASEBKGND) {
      *r = 1;
      return true;
    }
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    RECT all;
    GetClientRect(w, &all);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, all.right, all.bottom);
    HGDIOBJ old = SelectObject(mem, bitmap);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255)), blue = CreateSolidBrush(kBlue);
    FillRect(mem, &all, white);
    RECT cell{20, 20, 30, 30};
    FillRect(mem, &cell, blue);
    BitBlt(dc, 0, 0, all.right, all.bottom, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteObject(white);
    DeleteObject(blue);
    DeleteObject(bitmap);
    DeleteDC(mem);
    EndPaint(w, &ps);
    *r = 0;
    return true;
  });
  ShowWindow(popup, SW_SHOW);
  kit::RunUntilIdle();
  EXPECT_FALSE(platform::user::WidgetOf(popup)->testAttribute(Qt::WA_TranslucentBackground));
  const QImage shown = kit::Capture(popup);
  ASSERT_EQ(shown.size(), QSize(60, 50));
  for (QPoint p : {QPoint(2, 2), QPoint(10, 40), QPoint(58, 48)}) EXPECT_EQ(shown.pixel(p), 0xFFFFFFFFu) << p.x();
  EXPECT_EQ(shown.pixel(25, 25), 0xFF0000FFu);
}

namespace {

// The paint events the widgets of some windows get, and the areas asked.
class PaintEvents : public QObject {
 public:
  explicit PaintEvents(std::initializer_list<HWND> windows) {
    for (HWND h : windows) platform::user::WidgetOf(h)->installEventFilter(this);
  }
  int Count(HWND h) const { return Find(h, counts_); }
  QRegion Area(HWND h) const { return Find(h, areas_); }
  void Clear() {
    counts_.clear();
    areas_.clear();
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      ++counts_[o];
      areas_[o] += static_cast<QPaintEvent*>(e)->region();
    }
    return false;
  }

 private:
  template <class T>
  static T Find(HWND h, const std::map<QObject*, T>& in) {
    auto it = in.find(platform::user::WidgetOf(h));
    return it == in.end() ? T() : it->second;
  }
  std::map<QObject*, int> counts_;
  std::map<QObject*, QRegion> areas_;
};

}  // namespace

TEST_F(PaintTest, AFrameShowsEachWindowOnceAndAChildOnlyItsArea) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 120, 60});
  HWND left = Make(WS_CHILD | WS_VISIBLE, top, {10, 10, 50, 50});
  HWND right = Make(WS_CHILD | WS_VISIBLE, top, {60, 10, 110, 50});
  COLORREF red = kRed, blue = kBlue, green = kGreen;
  RECT a, b, c;
  Painter(top, &red, &a);
  Painter(left, &blue, &b);
  Painter(right, &green, &c);
  kit::RunUntilIdle();
  PaintEvents seen{top, left, right};
  RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  kit::RunUntilIdle();
  for (HWND h : {top, left, right}) EXPECT_EQ(seen.Count(h), 1) << h;

  // Drawing into one child shows its area again, beneath it too, and
  // nothing of the other child.
  seen.Clear();
  HDC dc = GetDC(left);
  RECT corner{0, 0, 5, 5};
  HBRUSH brush = CreateSolidBrush(kRed);
  FillRect(dc, &corner, brush);
  DeleteObject(brush);
  ReleaseDC(left, dc);
  kit::RunUntilIdle();
  EXPECT_EQ(seen.Count(left), 1);
  EXPECT_EQ(seen.Count(right), 0);
  EXPECT_FALSE(seen.Area(top).isEmpty());
  const QRect beneath = seen.Area(top).boundingRect();
  EXPECT_TRUE(QRect(10, 10, 40, 40).contains(beneath))
      << beneath.x() << "," << beneath.y() << " " << beneath.width() << "x" << beneath.height();
  EXPECT_EQ(kit::PixelAt(top, 12, 12), kRed);
  EXPECT_EQ(kit::PixelAt(top, 30, 30), kBlue);
}

HBITMAP MakeDib(int w, int h, uint32_t** bits) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  return CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(bits), nullptr, 0);
}

TEST_F(PaintTest, UpdateLayeredWindowShowsPerPixelAlpha) {
  HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 10, 10}, WS_EX_LAYERED);
  uint32_t* bits = nullptr;
  HBITMAP dib = MakeDib(40, 20, &bits);
  ASSERT_TRUE(dib && bits);
  // Left half: half-transparent blue (premultiplied); right half: empty.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) bits[y * 40 + x] = x < 20 ? 0x80000080u : 0;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, dib);
  POINT dst{200, 150}, src{0, 0};
  SIZE size{40, 20};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ClearLog();
  ASSERT_TRUE(UpdateLayeredWindow(h, screen, &dst, &size, mem, &src, 0, &blend, ULW_ALPHA));
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  DeleteObject(dib);

  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 200);
  EXPECT_EQ(r.right - r.left, 40);
  QImage image = platform::user::BackingImageCopy(h);
  EXPECT_EQ(image.pixel(5, 5), 0x80000080u);
  EXPECT_EQ(image.pixel(30, 5), 0u);
  // Fully transparent pixels let the mouse through.
  QRegion mask = platform::user::WidgetOf(h)->mask();
  EXPECT_TRUE(mask.contains(QPoint(5, 5)));
  EXPECT_FALSE(mask.contains(QPoint(30, 5)));
  // The picture is the program's: no WM_PAINT overwrites it.
  kit::RunUntilIdle();
  EXPECT_TRUE(Numbers({WM_PAINT}).empty());
}

TEST_F(PaintTest, LayeredAttributesNeedTheLayeredStyle) {
  HWND plain = Make(WS_POPUP);
  EXPECT_FALSE(SetLayeredWindowAttributes(plain, 0, 100, LWA_ALPHA));
  HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 30, 30});
  SetWindowLongW(h, GWL_EXSTYLE, GetWindowLongW(h, GWL_EXSTYLE) | WS_EX_LAYERED);
  ASSERT_TRUE(SetLayeredWindowAttributes(h, RGB(255, 254, 255), 128, LWA_ALPHA | LWA_COLORKEY));
  COLORREF key;
  BYTE alpha;
  DWORD flags;
  ASSERT_TRUE(GetLayeredWindowAttributes(h, &key, &alpha, &flags));
  EXPECT_EQ(alpha, 128);
  EXPECT_EQ(key, RGB(255, 254, 255));
  EXPECT_NEAR(platform::user::WidgetOf(h)->windowOpacity(), 128 / 255.0, 0.01);

  // Pixels of the key colour are cut out of the window.
  On(h, [](HWND w, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    RECT all{0, 0, 30, 30}, keyed{0, 0, 10, 30};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), magenta = CreateSolidBrush(RGB(255, 254, 255));
    FillRect(dc, &all, red);
    FillRect(dc, &keyed, magenta);
    DeleteObject(red);
    DeleteObject(magenta);
    EndPaint(w, &ps);
    *r = 0;
    return true;
  });
  InvalidateRect(h, nullptr, TRUE);
  kit::RunUntilIdle();
  QRegion mask = platform::user::WidgetOf(h)->mask();
  EXPECT_FALSE(mask.contains(QPoint(5, 5)));
  EXPECT_TRUE(mask.contains(QPoint(20, 5)));
}

TEST_F(PaintTest, WindowRegionBecomesTheWidgetMask) {
  HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100});
  HRGN rgn = CreateRectRgn(0, 0, 50, 40);
  EXPECT_NE(SetWindowRgn(h, rgn, TRUE), 0);
  QRegion mask = platform::user::WidgetOf(h)->mask();
  EXPECT_TRUE(mask.contains(QPoint(10, 10)));
  EXPECT_FALSE(mask.contains(QPoint(60, 10)));
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(h, copy), SIMPLEREGION);
  RECT box;
  GetRgnBox(copy, &box);
  EXPECT_EQ(box.right, 50);
  DeleteObject(copy);
  SetWindowRgn(h, nullptr, TRUE);
  EXPECT_TRUE(platform::user::WidgetOf(h)->mask().isEmpty());
}

}  // namespace

namespace {

TEST_F(PaintTest, CaptureSavesAPng) {
  HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 20, 10});
  COLORREF colour = kBlue;
  RECT asked;
  Painter(h, &colour, &asked);
  const QString path = QString::fromStdString(std::string(getenv("HOME")) + "/capture.png");
  ASSERT_TRUE(kit::SavePng(h, path));
  QImage back(path);
  ASSERT_EQ(back.size(), QSize(20, 10));
  EXPECT_EQ(back.pixel(3, 3), qRgb(0, 0, 255));
}

}  // namespace

namespace {

TEST_F(PaintTest, WorkerDrawingOutlivesTheWindow) {
  HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 50, 50});
  kit::RunUntilIdle();
  HDC dc = nullptr;
  std::thread worker([&] { dc = GetDC(h); });
  worker.join();
  ASSERT_TRUE(dc);
  DestroyWindow(h);
  // The worker finishes its frame on a window that is gone: no harm done.
  std::thread finish([&] {
    RECT r{0, 0, 50, 50};
    HBRUSH brush = CreateSolidBrush(kRed);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    EXPECT_EQ(ReleaseDC(h, dc), 1);
  });
  finish.join();
  kit::RunUntilIdle();
  EXPECT_FALSE(IsWindow(h));
}

}  // namespace
