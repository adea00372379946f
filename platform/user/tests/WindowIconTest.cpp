// A window's two icons: WM_SETICON hands back the icon it replaces, WM_GETICON
// reads them, and a top-level window shows what it was given.
#include <QIcon>
#include <QImage>
#include <QWidget>

#include "UserFixture.h"
#include "gdi/ImageDC.h"
#include "user/WindowBridge.h"

using namespace usertest;

namespace {

class WindowIconTest : public UserTest {};

HICON SolidIcon(QRgb colour, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(colour);
  return platform::gdi::MakeIcon(image);
}

LRESULT Get(HWND hwnd, WPARAM which) { return SendMessageW(hwnd, WM_GETICON, which, 0); }
LRESULT Set(HWND hwnd, WPARAM which, HICON icon) {
  return SendMessageW(hwnd, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
}

TEST_F(WindowIconTest, SetReturnsTheReplacedIconAndGetReadsEachSlot) {
  HWND top = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HICON small = SolidIcon(qRgb(240, 91, 0), 16), big = SolidIcon(qRgb(0, 91, 240), 32);

  EXPECT_EQ(Get(top, ICON_SMALL2), 0);  // none yet
  EXPECT_EQ(Set(top, ICON_BIG, big), 0);
  EXPECT_EQ(Get(top, ICON_SMALL2), reinterpret_cast<LRESULT>(big));  // the big one stands in
  EXPECT_EQ(Set(top, ICON_SMALL, small), 0);
  EXPECT_EQ(Set(top, ICON_SMALL, small), reinterpret_cast<LRESULT>(small));

  struct Case { WPARAM which; HICON expected; };
  for (const Case& c : {Case{ICON_SMALL, small}, Case{ICON_BIG, big}, Case{ICON_SMALL2, small}, Case{7, nullptr}})
    EXPECT_EQ(Get(top, c.which), reinterpret_cast<LRESULT>(c.expected)) << "slot " << c.which;

  // The window's frame shows it; taking both away leaves none.
  QWidget* widget = platform::user::WidgetOf(top);
  ASSERT_TRUE(widget);
  EXPECT_FALSE(widget->windowIcon().isNull());
  Set(top, ICON_SMALL, nullptr);
  EXPECT_EQ(Set(top, ICON_BIG, nullptr), reinterpret_cast<LRESULT>(big));
  EXPECT_TRUE(widget->windowIcon().isNull());
  EXPECT_EQ(Get(top, ICON_SMALL2), 0);

  DestroyIcon(small);
  DestroyIcon(big);
}

}  // namespace
