// The photo object's kept renders and its trip through the shared scratch
// DC: a change made after a draw shows at the next draw, and a draw changes
// the page only where the turned photo lies.
#include "ObjFixture.h"

#include <cmath>

#include "objects/PhotoObj.h"

using namespace objtest;

namespace {

constexpr Gdiplus::ARGB kRenderRed = 0xFFFF0000, kRenderBlue = 0xFF0000FF, kRenderClear = 0x00000000;

class PhotoRenderTest : public ObjTest {};

}  // namespace

TEST_F(PhotoRenderTest, AChangeAfterADrawShowsAtTheNextDraw) {
  // Red on the left half, blue on the right.
  const std::wstring picture =
      WritePicture(dir, L"halves.png", 200, 100, [](int x, int) { return x < 100 ? kRenderRed : kRenderBlue; });
  const std::wstring leftShape =
      WritePicture(dir, L"left.png", 20, 10, [](int x, int) { return x < 10 ? 0xFF000000 : kRenderClear; });
  struct Case {
    const char* what;
    int opacity;  // before the change
    void (*change)(CPhotoObj&);
    bool withShape;  // the second draw passes the shape
    POINT probe;
    int r, g, b;
  } cases[] = {
      {"nothing changed", 100, [](CPhotoObj&) {}, true, {250, 150}, 255, 255, 255},
      {"opacity", 100, [](CPhotoObj& p) { p.SetOpacity(50); }, true, {150, 150}, 255, 128, 128},
      {"opacity back to whole", 30, [](CPhotoObj& p) { p.SetOpacity(100); }, true, {150, 150}, 255, 0, 0},
      {"crop to the blue half", 100, [](CPhotoObj& p) { p.SetImageRect(RECT{100, 0, 200, 100}); }, true,
       {150, 150}, 0, 0, 255},
      {"drawn without the shape", 100, [](CPhotoObj&) {}, false, {250, 150}, 0, 0, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPhotoObj photo;
    photo.SetRegionRect(RECT{100, 100, 300, 200});
    ASSERT_EQ(photo.SetImage(picture), 0);
    ASSERT_EQ(photo.SetShape(leftShape), 0);
    photo.SetOpacity(c.opacity);
    {
      PageDC first;
      const RECT target = first.Page();
      photo.DrawPhoto(&first.dc, photo.m_pShapeImage, &target);
    }
    c.change(photo);
    PageDC page;
    const RECT target = page.Page();
    photo.DrawPhoto(&page.dc, c.withShape ? photo.m_pShapeImage : nullptr, &target);
    EXPECT_RGB_NEAR(page.At(c.probe.x, c.probe.y), c.r, c.g, c.b, 3);
  }
}

TEST_F(PhotoRenderTest, ADrawChangesThePageOnlyWhereTheTurnedPhotoLies) {
  const std::wstring red = WriteFlat(dir, L"red.png", 200, 100, kRenderRed);
  const std::wstring blue = WriteFlat(dir, L"blue.png", 60, 60, kRenderBlue);
  PageDC page(RGB(0, 200, 0));
  const RECT target = page.Page();

  CPhotoObj turned;  // 200 × 100 about (200, 150), turned 45 degrees
  turned.SetRegionRect(RECT{100, 100, 300, 200});
  ASSERT_EQ(turned.SetImage(red), 0);
  turned.m_dAngle = 45.0;
  CPhotoObj plain;  // drawn next, far from the first
  plain.SetRegionRect(RECT{600, 400, 660, 460});
  ASSERT_EQ(plain.SetImage(blue), 0);
  turned.DrawPhoto(&page.dc, nullptr, &target);
  plain.DrawPhoto(&page.dc, nullptr, &target);

  // Each corner of the turned photo, a few pixels in towards the centre, is
  // photo: the part of the page that makes the trip reaches every tip.
  const double a = 45.0 * M_PI / 180.0;
  for (POINT corner : {POINT{100, 100}, POINT{300, 100}, POINT{300, 200}, POINT{100, 200}}) {
    const double dx = corner.x - 200, dy = corner.y - 150;
    const double x = 200 + (dx * std::cos(a) - dy * std::sin(a)) * 0.95;
    const double y = 150 + (dx * std::sin(a) + dy * std::cos(a)) * 0.95;
    SCOPED_TRACE(testing::Message() << "corner " << corner.x << "," << corner.y);
    EXPECT_RGB_NEAR(page.At(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))), 255, 0, 0, 3);
  }
  // Where the unturned photo's corner was, and everywhere beside the two
  // photos, the page is as it was; the second photo is there.
  EXPECT_RGB_NEAR(page.At(102, 102), 0, 200, 0, 3);
  EXPECT_RGB_NEAR(page.At(5, 5), 0, 200, 0, 3);
  EXPECT_RGB_NEAR(page.At(450, 300), 0, 200, 0, 3);
  EXPECT_RGB_NEAR(page.At(630, 430), 0, 0, 255, 3);

  // A photo drawn on another page brings nothing of the first page along.
  PageDC other;
  plain.DrawPhoto(&other.dc, nullptr, &target);
  EXPECT_RGB_NEAR(other.At(200, 150), 255, 255, 255, 3);
  EXPECT_RGB_NEAR(other.At(630, 430), 0, 0, 255, 3);
}
