// Text: faces resolved through the substitutions, CJK ink, layout in a box
// (wrapping, alignment, trimming, vertical columns) and text outlines.
#include "GdiplusFixture.h"

namespace gdiplus_test {
namespace {

TEST(GdiplusText, FamiliesResolveOrReportNotFound) {
  struct Case {
    const wchar_t* face;
    bool available;
  } cases[] = {{L"宋体", true}, {L"微软雅黑", true}, {L"Arial", true}, {L"No Such Face 42", false}};
  for (const Case& c : cases) {
    FontFamily family(c.face);
    // A failure prints only the length of the face name, which still tells the rows apart: 2, 4, 5
    // and 15.
    EXPECT_EQ(c.available, family.IsAvailable() != 0) << std::wstring(c.face).size();
    WCHAR name[LF_FACESIZE];
    family.GetFamilyName(name);
    // The family reports the name it was asked for, even when no such face is available.
    EXPECT_STREQ(c.face, name);
  }
  EXPECT_TRUE(FontFamily::GenericSansSerif()->IsAvailable());
  // A font of an unknown face still draws, with the interface font.
  Font fallback(L"No Such Face 42", 12);
  EXPECT_EQ(Ok, fallback.GetLastStatus());

  // A font from a GDI LOGFONT keeps its face, pixel height and weight.
  LOGFONTW lf{};
  // A negative height in a LOGFONT asks for the character height, without internal leading, so -14
  // comes back below as a size of 14.
  lf.lfHeight = -14;
  lf.lfWeight = FW_BOLD;
  std::wcscpy(lf.lfFaceName, L"宋体");
  Font fromLogFont(static_cast<HDC>(nullptr), &lf);
  ASSERT_EQ(Ok, fromLogFont.GetLastStatus());
  EXPECT_FLOAT_EQ(14, fromLogFont.GetSize());
  // Masked, so that other style bits do not affect the check for bold.
  EXPECT_EQ(FontStyleBold, fromLogFont.GetStyle() & FontStyleBold);
  FontFamily ofLogFont;
  fromLogFont.GetFamily(&ofLogFont);
  WCHAR face[LF_FACESIZE];
  ofLogFont.GetFamilyName(face);
  EXPECT_STREQ(L"宋体", face);

  InstalledFontCollection installed;
  const INT count = installed.GetFamilyCount();
  ASSERT_GT(count, 0);
  // GetFamilies fills an array the caller provides, so the count is asked first. It was checked to
  // be above zero, which keeps families[0] below valid.
  std::vector<FontFamily> families(static_cast<size_t>(count));
  INT found = 0;
  ASSERT_EQ(Ok, installed.GetFamilies(count, families.data(), &found));
  EXPECT_EQ(count, found);
  EXPECT_TRUE(families[0].IsAvailable());
}

TEST(GdiplusText, CjkTextLeavesInkInsideItsBox) {
  Bitmap bmp(120, 40, PixelFormat32bppARGB);
  Graphics g(&bmp);
  g.Clear(Color(kWhite));
  g.SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
  Font font(L"宋体", 20, FontStyleRegular, UnitPixel);
  SolidBrush black(Color(0xFF, 0, 0, 0));
  StringFormat format;
  format.SetAlignment(StringAlignmentCenter);
  format.SetLineAlignment(StringAlignmentCenter);
  ASSERT_EQ(Ok, g.DrawString(L"成长日记", -1, &font, RectF(0, 0, 120, 40), &format, &black));
  EXPECT_GT(InkCount(bmp, kWhite), 40);
  // Centred: the outer columns stay clean.
  for (int y = 0; y < 40; ++y) {
    // Four characters of 20 pixels take about 80 of the 120, leaving roughly 20 free on each side
    // when centred. Text set to the left or right edge would come much closer to one of these
    // columns.
    EXPECT_EQ(kWhite, PixelAt(bmp, 2, y));
    EXPECT_EQ(kWhite, PixelAt(bmp, 117, y));
  }
}

TEST(GdiplusText, MeasureWrapsTrimsAndStacks) {
  Bitmap bmp(1, 1, PixelFormat32bppARGB);
  Graphics g(&bmp);
  Font font(L"宋体", 16, FontStyleRegular, UnitPixel);
  const wchar_t* text = L"宝宝今天学会了走路";
  RectF one, wrapped, vertical, trimmed;
  INT lines = 0, fitted = 0;
  // A box of zero width and height sets no limits, so all nine characters stay on one line. The
  // widths and heights used further down are derived from this measurement.
  ASSERT_EQ(Ok, g.MeasureString(text, -1, &font, RectF(0, 0, 0, 0), nullptr, &one, &fitted, &lines));
  EXPECT_EQ(1, lines);
  EXPECT_EQ(9, fitted);
  EXPECT_GT(one.Width, one.Height * 4);

  // Half the width holds about four of the nine characters, so the text has to wrap; the zero
  // height leaves room for as many lines as it needs.
  ASSERT_EQ(Ok, g.MeasureString(text, -1, &font, RectF(0, 0, one.Width / 2, 0), nullptr, &wrapped, &fitted, &lines));
  EXPECT_GE(lines, 2);
  EXPECT_LE(wrapped.Width, one.Width / 2 + 0.5f);

  // The same half width, but with wrapping off the text can only be shortened to fit, so it stays
  // on one line.
  StringFormat noWrap(StringFormatFlagsNoWrap);
  noWrap.SetTrimming(StringTrimmingEllipsisCharacter);
  ASSERT_EQ(Ok, g.MeasureString(text, -1, &font, RectF(0, 0, one.Width / 2, 100), &noWrap, &trimmed, &fitted, &lines));
  EXPECT_EQ(1, lines);
  EXPECT_LE(trimmed.Width, one.Width / 2 + 0.5f);

  StringFormat down(StringFormatFlagsDirectionVertical);
  ASSERT_EQ(Ok, g.MeasureString(text, -1, &font, RectF(0, 0, 0, 0), &down, &vertical));
  EXPECT_GT(vertical.Height, vertical.Width * 4);

  // Only whole lines fit a short box with a line limit.
  StringFormat limited(StringFormatFlagsLineLimit);
  RectF box;
  // One and a half lines of height leave room for one whole line, and a third of the width holds
  // about three characters, so fewer than nine fit.
  ASSERT_EQ(Ok, g.MeasureString(text, -1, &font, RectF(0, 0, one.Width / 3, one.Height * 1.5f), &limited, &box,
                                &fitted, &lines));
  EXPECT_EQ(1, lines);
  EXPECT_LT(fitted, 9);
}

TEST(GdiplusText, AddStringMakesOutlinesWhereDrawStringInks) {
  FontFamily family(L"宋体");
  GraphicsPath path;
  ASSERT_EQ(Ok, path.AddString(L"日记", -1, &family, FontStyleBold, 30, PointF(10, 5), nullptr));
  RectF bounds;
  path.GetBounds(&bounds);
  // Two characters of size 30 are about 60 wide together, so a width above 30 means that both are
  // in the path.
  EXPECT_GT(bounds.Width, 30);
  // The text starts at x = 10; one unit of slack allows for a glyph reaching slightly left of its
  // origin.
  EXPECT_GE(bounds.X, 9);
  EXPECT_GE(bounds.Y, 5);

  Bitmap bmp(90, 50, PixelFormat32bppARGB);
  Graphics g(&bmp);
  g.Clear(Color(kWhite));
  g.SetSmoothingMode(SmoothingModeAntiAlias);
  SolidBrush blue(Color(0xFF, 0, 0, 0xFF));
  ASSERT_EQ(Ok, g.FillPath(&blue, &path));
  EXPECT_GT(InkCount(bmp, kWhite), 50);

  FontFamily missing(L"No Such Face 42");
  // Unlike the Font constructor, which accepts an unknown face, AddString reports the missing
  // family to its caller.
  EXPECT_EQ(FontFamilyNotFound, path.AddString(L"x", -1, &missing, 0, 12, PointF(0, 0), nullptr));
}

}  // namespace
}  // namespace gdiplus_test
