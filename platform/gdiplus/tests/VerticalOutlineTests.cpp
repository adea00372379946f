// Outlines of text written down the page: a vertical string added to a path
// and widened by a pen (an outlined vertical text) stands taller than wide
// and covers the edges of every glyph it outlines.
#include "GdiplusFixture.h"

namespace gdiplus_test {
namespace {

TEST(GdiplusVerticalOutline, WidenedVerticalTextIsTallAndCoversItsGlyphs) {
  const WCHAR* text = L"宝宝日记";
  const float pen = 4.0f;
  struct Case {
    const wchar_t* face;
    INT style;
  } cases[] = {{L"宋体", FontStyleRegular}, {L"微软雅黑", FontStyleBold}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::wstring(c.face).size());
    FontFamily family(c.face);
    ASSERT_TRUE(family.IsAvailable());
    StringFormat down(StringFormatFlagsDirectionVertical);
    GraphicsPath glyphs, outline;
    const RectF box(20, 10, 80, 220);
    ASSERT_EQ(Ok, glyphs.AddString(text, -1, &family, c.style, 30, box, &down));
    ASSERT_EQ(Ok, outline.AddString(text, -1, &family, c.style, 30, box, &down));
    Pen widener(Color(kWhite), pen);
    widener.SetLineJoin(LineJoinRound);
    ASSERT_EQ(Ok, outline.Widen(&widener, nullptr, 0.25f));

    RectF inner, outer;
    glyphs.GetBounds(&inner);
    outline.GetBounds(&outer);
    // Four glyphs down one column.
    EXPECT_GT(inner.Height, inner.Width * 3);
    EXPECT_GT(outer.Height, outer.Width * 2);
    // The outline reaches about half the pen past the glyphs on every side.
    EXPECT_NEAR(inner.X - pen / 2, outer.X, 1.0f);
    EXPECT_NEAR(inner.Y - pen / 2, outer.Y, 1.0f);
    EXPECT_NEAR(inner.GetRight() + pen / 2, outer.GetRight(), 1.0f);
    EXPECT_NEAR(inner.GetBottom() + pen / 2, outer.GetBottom(), 1.0f);

    // Every edge pixel of the filled glyphs lies inside the outline, so the
    // outline drawn under the text rings each glyph without gaps.
    Bitmap bmp(120, 240, PixelFormat32bppARGB);
    {
      Graphics g(&bmp);
      g.Clear(Color(kWhite));
      SolidBrush black(Color(0xFF, 0, 0, 0));
      ASSERT_EQ(Ok, g.FillPath(&black, &glyphs));
    }
    int edges = 0, uncovered = 0;
    auto ink = [&](int x, int y) { return PixelAt(bmp, x, y) != kWhite; };
    for (int y = 1; y < 239; ++y)
      for (int x = 1; x < 119; ++x) {
        if (!ink(x, y) || (ink(x - 1, y) && ink(x + 1, y) && ink(x, y - 1) && ink(x, y + 1))) continue;
        ++edges;
        if (!outline.IsVisible(x + 0.5f, y + 0.5f)) ++uncovered;
      }
    EXPECT_GT(edges, 200);
    EXPECT_EQ(0, uncovered);
  }
}

}  // namespace
}  // namespace gdiplus_test
