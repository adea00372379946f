// The shape of layered windows: what does not show (fully transparent
// pixels of a picture pushed with UpdateLayeredWindow, pixels of the colour
// key on the window as it shows, children included) is cut out of the
// window, so that what lies beneath shows through even where no compositing
// manager blends translucent windows.
#include <QWidget>

#include "UserFixture.h"
#include "user/WindowBridge.h"

using namespace usertest;
namespace kit = platform::user::test;

namespace {

const COLORREF kKey = RGB(255, 254, 255), kRed = RGB(255, 0, 0);

QRegion MaskOf(HWND h) { return platform::user::WidgetOf(h)->mask(); }

// Pushes a picture of the given size whose pixels (premultiplied) depend on
// their column only.
bool Push(HWND h, int width, int height, uint32_t (*pixel)(int x)) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  uint32_t* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
  if (!dib || !bits) return false;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bits[y * width + x] = pixel(x);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, dib);
  POINT dst{100, 100}, src{0, 0};
  SIZE size{width, height};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  const BOOL ok = UpdateLayeredWindow(h, screen, &dst, &size, mem, &src, 0, &blend, ULW_ALPHA);
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  DeleteObject(dib);
  return ok != FALSE;
}

// Columns of ten from fully transparent to opaque: alpha 0, 0x40, 0x90, 0xFF
// (a dark blue).
uint32_t Columns(int x) {
  const uint32_t alpha = x < 10 ? 0 : x < 20 ? 0x40 : x < 30 ? 0x90 : 0xFF;
  return (alpha << 24) | (alpha / 2);
}

class LayeredShapeTest : public UserTest {
 protected:
  void TearDown() override {
    kit::SetCompositor(-1);
    UserTest::TearDown();
  }

  // The window fills its client area with `fill`, then `hole` (client
  // coordinates) with the key colour.
  static void Paints(HWND h, COLORREF fill, RECT hole) {
    On(h, [fill, hole](HWND w, UINT m, WPARAM, LPARAM, LRESULT* r) {
      if (m == WM_ERASEBKGND) {
        *r = 1;
        return true;
      }
      if (m != WM_PAINT) return false;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      RECT all;
      GetClientRect(w, &all);
      HBRUSH brush = CreateSolidBrush(fill), key = CreateSolidBrush(kKey);
      FillRect(dc, &all, brush);
      FillRect(dc, &hole, key);
      DeleteObject(brush);
      DeleteObject(key);
      EndPaint(w, &ps);
      *r = 0;
      return true;
    });
  }
};

TEST_F(LayeredShapeTest, PerPixelAlphaCutsWhatCannotShow) {
  struct Case {
    int compositor;
    bool faint;  // alpha 0x40 stays in the shape
  } cases[] = {
      {1, true},   // blended by the compositor: every pixel that is not fully transparent
      {0, false},  // drawn as they are: a faint shadow would show dark, so it goes too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.compositor);
    kit::SetCompositor(c.compositor);
    HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 10, 10}, WS_EX_LAYERED);
    ASSERT_TRUE(Push(h, 60, 20, Columns));
    const QRegion mask = MaskOf(h);
    EXPECT_FALSE(mask.contains(QPoint(5, 10)));
    EXPECT_EQ(mask.contains(QPoint(15, 10)), c.faint);
    EXPECT_TRUE(mask.contains(QPoint(25, 10)));
    EXPECT_TRUE(mask.contains(QPoint(45, 19)));
    DestroyWindow(h);
  }
}

TEST_F(LayeredShapeTest, AFaintVeilShowsOnlyWhereItCanBeBlended) {
  struct Case {
    int compositor;
    BYTE alpha;
    bool shows;
  } cases[] = {
      {1, 102, true},   // a 40 % veil, blended
      {0, 102, false},  // it would be opaque black: it is left out
      {0, 200, true},   // mostly opaque: shown as drawn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.compositor << " " << int(c.alpha));
    kit::SetCompositor(c.compositor);
    HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 40, 40}, WS_EX_LAYERED);
    ASSERT_TRUE(SetLayeredWindowAttributes(h, 0, c.alpha, LWA_ALPHA));
    const QRegion mask = MaskOf(h);
    EXPECT_EQ(mask.isEmpty() || mask.contains(QPoint(20, 20)), c.shows);
    DestroyWindow(h);
  }
}

TEST_F(LayeredShapeTest, FullyTransparentPictureShowsNothing) {
  HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 10, 10}, WS_EX_LAYERED);
  ASSERT_TRUE(Push(h, 30, 30, [](int) -> uint32_t { return 0; }));
  // An empty mask would be no mask at all: the whole window would show.
  const QRegion mask = MaskOf(h);
  EXPECT_FALSE(mask.isEmpty());
  EXPECT_FALSE(mask.intersects(QRect(0, 0, 30, 30)));
}

TEST_F(LayeredShapeTest, ColourKeyIsJudgedOnTheWindowWithItsChildren) {
  // The login page's way: the page is all key colour, its controls draw.
  HWND page = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 60}, WS_EX_LAYERED);
  Paints(page, kKey, RECT{0, 0, 0, 0});
  HWND control = Make(WS_CHILD | WS_VISIBLE, page, {20, 10, 60, 40});
  Paints(control, kRed, RECT{10, 10, 20, 20});  // with a key-coloured inside
  ASSERT_TRUE(SetLayeredWindowAttributes(page, kKey, 0, LWA_COLORKEY));
  kit::RunUntilIdle();
  QRegion mask = MaskOf(page);
  EXPECT_TRUE(mask.contains(QPoint(22, 12)));   // the control
  EXPECT_FALSE(mask.contains(QPoint(35, 25)));  // its key-coloured inside
  EXPECT_FALSE(mask.contains(QPoint(5, 5)));    // the page around it
  EXPECT_FALSE(mask.contains(QPoint(80, 50)));

  // The shape follows the control as it hides, comes back and moves.
  ShowWindow(control, SW_HIDE);
  kit::RunUntilIdle();
  mask = MaskOf(page);
  EXPECT_FALSE(mask.isEmpty());
  EXPECT_FALSE(mask.intersects(QRect(0, 0, 100, 60)));
  SetWindowPos(control, nullptr, 50, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  kit::RunUntilIdle();
  mask = MaskOf(page);
  EXPECT_TRUE(mask.contains(QPoint(52, 22)));
  EXPECT_FALSE(mask.contains(QPoint(22, 12)));
  DestroyWindow(control);
  kit::RunUntilIdle();
  EXPECT_FALSE(MaskOf(page).intersects(QRect(0, 0, 100, 60)));
}

}  // namespace
