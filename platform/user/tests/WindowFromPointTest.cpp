// The window under a screen point, and the drag image that floats above the
// windows without taking their place under the cursor.
#include <QImage>

#include <functional>
#include <string>

#include "UserFixture.h"
#include "gdi/Gdi.h"
#include "user/CommCtrl.h"
#include "user/WindowBridge.h"

using namespace usertest;
namespace ut = platform::user::test;

namespace {

// Builds on the fixture's Proc asking a window's handler first, so a test can change one window's
// hit-test answer while that window is alive.
class WindowFromPointTest : public UserTest {
 protected:
  // A handler answering WM_NCHITTEST with HTTRANSPARENT.
  static void SeeThrough(HWND hwnd) {
    On(hwnd, [](HWND, UINT msg, WPARAM, LPARAM, LRESULT* result) {
      if (msg != WM_NCHITTEST) return false;
      *result = HTTRANSPARENT;
      return true;
    });
  }
};

// Stacks two pop-ups with the same rectangle and varies only the upper one; the point must name
// the upper window or fall through to the lower.
TEST_F(WindowFromPointTest, TopLevelAboveIsPassedOverUnlessItShowsThere) {
  enum Kind { Plain, Hidden, LayeredSeeThrough, LayeredOnly, AnswersTransparent, RegionElsewhere, RegionHere };
  struct Case {
    const char* name;
    Kind kind;
    bool above;  // the window above is the one found
  };
  const Case cases[] = {
      {"plain window", Plain, true},
      {"hidden", Hidden, false},
      {"layered and WS_EX_TRANSPARENT", LayeredSeeThrough, false},
      {"layered, opaque to the mouse", LayeredOnly, true},
      {"answers HTTRANSPARENT", AnswersTransparent, false},
      {"region leaves the point out", RegionElsewhere, false},
      {"region holds the point", RegionHere, true},
  };
  const POINT pt{450, 430};  // 50, 30 inside both windows
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND below = Make(WS_POPUP | WS_VISIBLE, nullptr, RECT{400, 400, 600, 500});
    const bool layered = c.kind == LayeredSeeThrough || c.kind == LayeredOnly;
    DWORD ex = layered ? WS_EX_LAYERED : 0;
    if (c.kind == LayeredSeeThrough) ex |= WS_EX_TRANSPARENT;
    // Made without WS_VISIBLE, so that its attributes, handler and region are in place before it
    // first shows.
    HWND above = Make(WS_POPUP, nullptr, RECT{400, 400, 600, 500}, ex);
    ASSERT_NE(above, nullptr);
    // On Windows a layered window does not appear until its attributes are set. Alpha 255 keeps it
    // fully opaque, so the two layered cases differ only in WS_EX_TRANSPARENT.
    if (layered) SetLayeredWindowAttributes(above, 0, 255, LWA_ALPHA);
    if (c.kind == AnswersTransparent) SeeThrough(above);
    // Region coordinates start at the window's own corner, where the point is (50, 30): x from 100
    // to 200 leaves it out, x from 0 to 100 holds it. The system owns the region after the call,
    // so it is not deleted here.
    if (c.kind == RegionElsewhere) SetWindowRgn(above, CreateRectRgn(100, 0, 200, 100), TRUE);
    if (c.kind == RegionHere) SetWindowRgn(above, CreateRectRgn(0, 0, 100, 100), TRUE);
    if (c.kind != Hidden) ShowWindow(above, SW_SHOWNOACTIVATE);
    ut::RunUntilIdle(300);
    EXPECT_EQ(WindowFromPoint(pt), c.above ? above : below);
    // Both windows go before the next round, and the check after the loop needs the screen empty
    // at that point.
    DestroyWindow(above);
    DestroyWindow(below);
  }
  // Nothing there at all.
  EXPECT_EQ(WindowFromPoint(POINT{pt.x, pt.y}), nullptr);
}

TEST_F(WindowFromPointTest, ChildrenArePassedOverToTheSiblingBeneathThenTheParent) {
  HWND parent = Make(WS_POPUP | WS_VISIBLE, nullptr, RECT{300, 300, 500, 400});
  HWND lower = Make(WS_CHILD | WS_VISIBLE, parent, RECT{10, 10, 110, 60});
  HWND upper = Make(WS_CHILD | WS_VISIBLE, parent, RECT{50, 20, 150, 90});
  ut::RunUntilIdle(300);
  const POINT both{300 + 60, 300 + 30};  // under both children
  // (120, 80) in the parent is inside upper, which reaches to (150, 90), but beyond lower, which
  // ends at (110, 60).
  const POINT upperOnly{300 + 120, 300 + 80};
  EXPECT_EQ(WindowFromPoint(both), upper);
  EXPECT_EQ(WindowFromPoint(upperOnly), upper);

  // With upper passed over, the shared point falls to lower, while the other point has no sibling
  // beneath it and falls to the parent.
  SeeThrough(upper);
  EXPECT_EQ(WindowFromPoint(both), lower);
  EXPECT_EQ(WindowFromPoint(upperOnly), parent);
  SeeThrough(lower);
  EXPECT_EQ(WindowFromPoint(both), parent);

  // An empty handler fails the test in Proc, so hit-testing goes back to DefWindowProcW and the
  // next results come from visibility and region alone.
  On(upper, nullptr);
  On(lower, nullptr);
  ShowWindow(upper, SW_HIDE);
  EXPECT_EQ(WindowFromPoint(both), lower);
  SetWindowRgn(lower, CreateRectRgn(0, 0, 20, 20), TRUE);  // (50, 20) lies outside
  ut::RunUntilIdle(300);
  EXPECT_EQ(WindowFromPoint(both), parent);
}

// A 16 x 16 image whose left half is opaque red and whose right half is the
// mask colour (black), so only the left half shows.
HIMAGELIST HalfRedList() {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 1);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 16;
  // A negative height makes the rows run from the top down, so pixel (x, y) is at index y * 16 +
  // x.
  bi.bmiHeader.biHeight = -16;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* px = static_cast<uint32_t*>(bits);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) px[y * 16 + x] = x < 8 ? 0x00FF0000u : 0x00000000u;
  // The list takes its own copy of the pixels, which is why the bitmap can be deleted straight
  // after.
  ImageList_AddMasked(list, bmp, RGB(0, 0, 0));
  DeleteObject(bmp);
  return list;
}

TEST_F(WindowFromPointTest, DragImageFollowsItsHotSpotShowsItsMaskAndLetsTheWindowBeneathBeFound) {
  HWND below = Make(WS_POPUP | WS_VISIBLE, nullptr, RECT{400, 400, 600, 500});
  ut::RunUntilIdle(300);
  HIMAGELIST list = HalfRedList();
  // The list holds one image, so 0 is the only valid index and 3 starts no drag.
  EXPECT_FALSE(ImageList_BeginDrag(list, 3, 0, 0));  // no such image
  EXPECT_FALSE(ImageList_DragMove(1, 1));             // no drag
  ASSERT_TRUE(ImageList_BeginDrag(list, 0, 8, 8));    // held by its centre
  HWND image = FindWindowW(L"OvelleDragImage", nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_FALSE(IsWindowVisible(image));

  struct Step {
    const char* name;
    std::function<BOOL()> run;
    bool visible;
    RECT at;
  };
  // The steps share one drag and depend on their order. The image's corner is origin plus position
  // minus the hot spot (8, 8): 450 - 8 = 442 and 430 - 8 = 422 on the desktop, 400 + 10 - 8 = 402
  // and 400 + 20 - 8 = 412 on the window. Leaving or hiding keeps the last rectangle.
  const Step steps[] = {
      {"enter on the desktop", [] { return ImageList_DragEnter(GetDesktopWindow(), 450, 430); }, true,
       RECT{442, 422, 458, 438}},
      {"move", [] { return ImageList_DragMove(500, 450); }, true, RECT{492, 442, 508, 458}},
      {"leave", [] { return ImageList_DragLeave(GetDesktopWindow()); }, false, RECT{492, 442, 508, 458}},
      {"enter on a window: its window rectangle's corner is the origin",
       [below] { return ImageList_DragEnter(below, 10, 20); }, true, RECT{402, 412, 418, 428}},
      {"move keeps that origin", [] { return ImageList_DragMove(30, 40); }, true, RECT{422, 432, 438, 448}},
      {"hidden", [] { return ImageList_DragShowNolock(FALSE); }, false, RECT{422, 432, 438, 448}},
      {"shown again", [] { return ImageList_DragShowNolock(TRUE); }, true, RECT{422, 432, 438, 448}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    EXPECT_TRUE(s.run());
    ut::RunUntilIdle(300);
    EXPECT_EQ(IsWindowVisible(image) != FALSE, s.visible);
    RECT rc{};
    GetWindowRect(image, &rc);
    EXPECT_TRUE(EqualRect(&rc, &s.at)) << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom;
  }
  // The cursor on the hot spot: the window beneath is the one found.
  EXPECT_EQ(WindowFromPoint(POINT{430, 440}), below);
  // The image now spans x 422 to 438, so 425 lies in its opaque red half and 430 in its masked
  // half; neither may hide the window beneath.
  EXPECT_EQ(WindowFromPoint(POINT{425, 440}), below);

  // The image shows with its mask: the masked half is see-through.
  const QImage shown = platform::user::BackingImageCopy(image);
  // The copy has the image's own size, so x = 2 samples the red half and x = 12 the masked one.
  ASSERT_EQ(shown.size(), QSize(16, 16));
  EXPECT_EQ(shown.pixel(2, 8), qRgba(255, 0, 0, 255));
  EXPECT_EQ(qAlpha(shown.pixel(12, 8)), 0);

  ImageList_EndDrag();
  EXPECT_FALSE(IsWindow(image));
  EXPECT_FALSE(ImageList_DragMove(1, 1));
  EXPECT_FALSE(ImageList_DragShowNolock(TRUE));

  // Destroying the dragged list ends its drag.
  ASSERT_TRUE(ImageList_BeginDrag(list, 0, 0, 0));
  // The first drag's window is gone, so the handle has to be looked up again for the new drag.
  image = FindWindowW(L"OvelleDragImage", nullptr);
  EXPECT_TRUE(ImageList_Destroy(list));
  EXPECT_FALSE(IsWindow(image));
  EXPECT_FALSE(ImageList_DragEnter(nullptr, 0, 0));
}

}  // namespace
