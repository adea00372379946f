// Text outlines and widened outlines are kept between calls: the same call
// gives the same outline again, and any change of its arguments gives the
// outline of the new arguments, never a kept one.
#include "GdiplusFixture.h"

namespace gdiplus_test {
namespace {

// What the tests compare of a path: its bounding box and its number of points. Two different
// shapes that agree in both count as the same here.
struct Outline {
  RectF bounds;
  INT points = 0;
};

// Adds the text to `into` when one is given, otherwise to a path of its own, then measures the
// whole path. With `into` the result therefore includes whatever the path held before the call.
Outline TextOutline(const wchar_t* text, const wchar_t* face, INT style, REAL size, const RectF& box,
                    StringAlignment align, GraphicsPath* into = nullptr) {
  FontFamily family(face);
  StringFormat format;
  format.SetAlignment(align);
  GraphicsPath own;
  GraphicsPath& path = into ? *into : own;
  EXPECT_EQ(Ok, path.AddString(text, -1, &family, style, size, box, &format));
  Outline o;
  path.GetBounds(&o.bounds);
  o.points = path.GetPointCount();
  return o;
}

// Compares the floats exactly, with no tolerance, so a repeated call has to give the very same
// bounds.
bool Same(const Outline& a, const Outline& b) {
  return a.points == b.points && a.bounds.X == b.bounds.X && a.bounds.Y == b.bounds.Y &&
         a.bounds.Width == b.bounds.Width && a.bounds.Height == b.bounds.Height;
}

TEST(GdiplusPathReuse, AStringOutlineFollowsEveryArgument) {
  const RectF box(10, 10, 300, 60);
  const Outline first = TextOutline(L"成长日记", L"宋体", 0, 24, box, StringAlignmentNear);
  // Two empty outlines would also compare as the same, so this makes sure there is a real one to
  // compare with.
  ASSERT_GT(first.points, 20);
  EXPECT_TRUE(Same(first, TextOutline(L"成长日记", L"宋体", 0, 24, box, StringAlignmentNear)));

  struct Case {
    const char* name;
    // Measured while the array is being built; each row differs from `first` in exactly one
    // argument.
    Outline outline;
  } changed[] = {
      {"text", TextOutline(L"成长日志", L"宋体", 0, 24, box, StringAlignmentNear)},
      {"size", TextOutline(L"成长日记", L"宋体", 0, 30, box, StringAlignmentNear)},
      {"style", TextOutline(L"成长日记", L"宋体", FontStyleBold, 24, box, StringAlignmentNear)},
      {"box", TextOutline(L"成长日记", L"宋体", 0, 24, RectF(40, 25, 300, 60), StringAlignmentNear)},
      {"alignment", TextOutline(L"成长日记", L"宋体", 0, 24, box, StringAlignmentFar)},
  };
  for (const Case& c : changed) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Same(first, c.outline));
  }
  // A moved box moves the outline by as much.
  const Outline moved = changed[3].outline;
  // Row 3 of the table is the box case, so its place in the table matters. The box goes from (10,
  // 10) to (40, 25), which is 30 across and 15 down.
  EXPECT_FLOAT_EQ(moved.bounds.X - first.bounds.X, 30);
  EXPECT_FLOAT_EQ(moved.bounds.Y - first.bounds.Y, 15);

  // A kept outline joins what the path already holds.
  GraphicsPath both;
  both.AddRectangle(RectF(0, 0, 5, 5));
  const INT square = both.GetPointCount();
  const Outline joined = TextOutline(L"成长日记", L"宋体", 0, 24, box, StringAlignmentNear, &both);
  EXPECT_EQ(joined.points, first.points + square);
  // The square starts at 0 and the text's box at 10, so a left edge of 0 shows the square survived
  // the text being added.
  EXPECT_FLOAT_EQ(joined.bounds.X, 0);
}

TEST(GdiplusPathReuse, AWidenedOutlineFollowsItsPenAndPath) {
  // Builds a new path and pen on each call, so equal results cannot come from reusing the same
  // objects.
  auto widened = [](REAL width, REAL x) {
    GraphicsPath path;
    path.AddEllipse(RectF(x, 20, 80, 40));
    Pen pen(Color(0xFF, 0, 0, 0), width);
    pen.SetLineJoin(LineJoinRound);
    EXPECT_EQ(Ok, path.Widen(&pen, nullptr, 0.25f));
    RectF bounds;
    path.GetBounds(&bounds);
    return bounds;
  };
  const RectF thin = widened(2, 20);
  const RectF again = widened(2, 20);
  const RectF thick = widened(10, 20);
  const RectF moved = widened(2, 60);
  EXPECT_FLOAT_EQ(again.X, thin.X);
  EXPECT_FLOAT_EQ(again.Width, thin.Width);
  // The pen reaches half its width past the ellipse: 20 - 2/2 = 19, 20 - 10/2 = 15 and 60 - 2/2 =
  // 59.
  EXPECT_NEAR(thin.X, 19, 0.01);
  EXPECT_NEAR(thick.X, 15, 0.01);
  EXPECT_NEAR(moved.X, 59, 0.01);
  // Both sides grow by half the pen, so the widths are 80 + 2 = 82 and 80 + 10 = 90, which differ
  // by 8.
  EXPECT_NEAR(thick.Width, thin.Width + 8, 0.01);
}

}  // namespace
}  // namespace gdiplus_test
