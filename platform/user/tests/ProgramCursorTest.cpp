// The program's own cursors: a picture registered under a number with its
// hot spot, loaded by that number and shown on the window under the mouse.
#include <QBuffer>
#include <QByteArray>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "UserFixture.h"
#include "user/WindowBridge.h"

using namespace usertest;
namespace kit = platform::user::test;

namespace {

class ProgramCursorTest : public UserTest {};

QByteArray Png(QRgb colour, int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  for (int y = 0; y < size; ++y) image.setPixel(y, y, colour);  // a diagonal stroke
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

HCURSOR Load(UINT id, HINSTANCE instance = GetModuleHandleW(nullptr)) {
  return LoadCursorW(instance, MAKEINTRESOURCEW(id));
}

TEST_F(ProgramCursorTest, LoadsRegisteredNumbersOnly) {
  const QByteArray png = Png(qRgb(240, 91, 0), 24);
  platform::RegisterProgramCursor(126, png.constData(), static_cast<size_t>(png.size()), POINT{12, 12});
  platform::RegisterProgramCursor(9126, "not a picture", 13, POINT{0, 0});

  HCURSOR resize = Load(126);
  ASSERT_TRUE(resize);
  EXPECT_EQ(Load(126), resize);           // one handle per number
  EXPECT_EQ(Load(126, nullptr), resize);  // whichever module asks
  EXPECT_NE(resize, LoadCursorW(nullptr, IDC_ARROW));
  struct Missing {
    UINT id;
    const char* why;
  };
  for (Missing m : {Missing{9127, "never registered"}, Missing{9126, "bytes that are no picture"}}) {
    SetLastError(0);
    EXPECT_EQ(Load(m.id), nullptr) << m.why;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND)) << m.why;
  }
  // The system's cursors are still the system's, asked for by any module.
  EXPECT_EQ(Load(32512), LoadCursorW(nullptr, IDC_ARROW));
}

TEST_F(ProgramCursorTest, SetCursorShowsThePictureWithItsHotSpot) {
  const QByteArray move = Png(qRgb(0, 160, 60), 32), rotate = Png(qRgb(40, 40, 200), 20);
  platform::RegisterProgramCursor(127, move.constData(), static_cast<size_t>(move.size()), POINT{16, 15});
  platform::RegisterProgramCursor(162, rotate.constData(), static_cast<size_t>(rotate.size()), POINT{40, -3});
  HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {20, 30, 220, 230});
  kit::MoveMouse(top, POINT{1, 1});
  kit::MoveMouse(top, POINT{50, 50});
  kit::RunUntilIdle();

  struct Case {
    UINT id;
    QPoint hotSpot;  // kept inside the picture
    QRgb stroke;
    int size;
  };
  for (Case c : {Case{127, {16, 15}, qRgb(0, 160, 60), 32}, Case{162, {19, 0}, qRgb(40, 40, 200), 20}}) {
    HCURSOR cursor = Load(c.id);
    ASSERT_TRUE(cursor) << c.id;
    SetCursor(cursor);
    EXPECT_EQ(GetCursor(), cursor);
    const QCursor shown = platform::user::WidgetOf(top)->cursor();
    EXPECT_EQ(shown.shape(), Qt::BitmapCursor) << c.id;
    EXPECT_EQ(shown.hotSpot(), c.hotSpot) << c.id;
    const QImage picture = shown.pixmap().toImage();
    ASSERT_EQ(picture.width(), c.size) << c.id;
    EXPECT_EQ(picture.pixel(5, 5) & 0xFFFFFF, c.stroke & 0xFFFFFF) << c.id;
    EXPECT_EQ(qAlpha(picture.pixel(5, 6)), 0) << c.id;
  }

  // A class cursor of the program's is put back on every move.
  SetClassLongPtrW(top, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(Load(127)));
  SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
  kit::MoveMouse(top, POINT{60, 60});
  kit::RunUntilIdle();
  EXPECT_EQ(platform::user::WidgetOf(top)->cursor().hotSpot(), QPoint(16, 15));
  SetClassLongPtrW(top, GCLP_HCURSOR, 0);
}

}  // namespace
