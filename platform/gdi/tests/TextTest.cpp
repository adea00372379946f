// Fonts and text: Chinese text measured and drawn in the faces the system
// names, LOGFONT heights, DrawText layout flags.
#include <QFontDatabase>
#include <QFontMetrics>

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "GdiFixture.h"

using gdi_test::Canvas;

namespace {

HFONT Font(int height, const wchar_t* face = L"宋体", int weight = FW_NORMAL) {
  return CreateFontW(height, 0, 0, 0, weight, 0, 0, 0, GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_SWISS, face);
}

// The bounding box of pixels that differ from white.
QRect Ink(const Canvas& c, int width, int height) {
  QRect box;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (c.Rgb(x, y) != RGB(255, 255, 255)) box |= QRect(x, y, 1, 1);
  return box;
}

}  // namespace

TEST(Text, ChineseTextIsMeasuredAndDrawnInSongTi) {
  Canvas c(200, 40);
  HFONT font = Font(-16);
  HGDIOBJ old = SelectObject(c.dc, font);
  SIZE one{}, two{};
  ASSERT_TRUE(GetTextExtentPoint32W(c.dc, L"宝宝", 2, &one));
  ASSERT_TRUE(GetTextExtentPoint32W(c.dc, L"宝宝日记", 4, &two));
  EXPECT_GT(one.cx, 0);
  EXPECT_GT(one.cy, 0);
  EXPECT_GT(two.cx, one.cx);
  SetBkMode(c.dc, TRANSPARENT);
  SetTextColor(c.dc, RGB(0, 91, 240));
  ASSERT_TRUE(TextOutW(c.dc, 10, 5, L"宝宝日记", 4));
  const QRect ink = Ink(c, 200, 40);
  EXPECT_FALSE(ink.isEmpty());
  EXPECT_GE(ink.left(), 10);
  EXPECT_LE(ink.right(), 10 + two.cx);
  // The strokes are in the text colour: a serif face's thin strokes may be
  // smoothed everywhere at this size, so the nearest pixel is close, not equal.
  int nearest = 255 * 3;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 200; ++x) {
      const COLORREF px = c.Rgb(x, y);
      nearest = std::min(nearest, std::abs(GetRValue(px) - 0) + std::abs(GetGValue(px) - 91) +
                                      std::abs(GetBValue(px) - 240));
    }
  }
  EXPECT_LE(nearest, 60);
  SelectObject(c.dc, old);
  DeleteObject(font);
}

TEST(Text, LogFontHeights) {
  Canvas c(10, 10);
  HFONT em = Font(-20), cell = Font(20);
  TEXTMETRICW tm{};
  SelectObject(c.dc, cell);
  ASSERT_TRUE(GetTextMetricsW(c.dc, &tm));
  EXPECT_NEAR(tm.tmHeight, 20, 1);  // positive: the cell height
  SelectObject(c.dc, em);
  ASSERT_TRUE(GetTextMetricsW(c.dc, &tm));
  EXPECT_GE(tm.tmHeight, 20);  // negative: the character height, the cell is taller
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20);
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  wchar_t face[LF_FACESIZE];
  EXPECT_EQ(GetTextFaceW(c.dc, LF_FACESIZE, face), 3);
  EXPECT_STREQ(face, L"宋体");
  LOGFONTW lf{};
  EXPECT_EQ(GetObjectW(em, sizeof(lf), &lf), int(sizeof(lf)));
  EXPECT_EQ(lf.lfHeight, -20);
  // A layout's width widens the characters.
  const int average = tm.tmAveCharWidth;
  HFONT wide = CreateFontW(-20, average * 2, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 4, 0x12, L"宋体");
  SIZE normal{}, stretched{};
  GetTextExtentPoint32W(c.dc, L"成长记录", 4, &normal);
  SelectObject(c.dc, wide);
  GetTextExtentPoint32W(c.dc, L"成长记录", 4, &stretched);
  EXPECT_GT(stretched.cx, normal.cx * 3 / 2);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(em);
  DeleteObject(cell);
  DeleteObject(wide);
}

TEST(Text, OpaqueRectangleAloneFillsWithTheBackgroundColour) {
  Canvas c(10, 10);
  SetBkColor(c.dc, RGB(248, 248, 248));
  RECT r{2, 2, 5, 5};
  ASSERT_TRUE(ExtTextOutW(c.dc, 0, 0, ETO_OPAQUE, &r, L"", 0, nullptr));
  EXPECT_EQ(c.Rgb(2, 2), RGB(248, 248, 248));
  EXPECT_EQ(c.Rgb(4, 4), RGB(248, 248, 248));
  EXPECT_EQ(c.Rgb(5, 5), RGB(255, 255, 255));
}

TEST(Text, FaceNamesResolveToInstalledFamilies) {
  const QString cjk = platform::gdi::ResolveFace(QString::fromWCharArray(L"宋体"));
  EXPECT_FALSE(cjk.isEmpty());
  EXPECT_EQ(platform::gdi::ResolveFace(QString::fromWCharArray(L"微软雅黑")), platform::gdi::ResolveFace("MS Shell Dlg"));
  EXPECT_EQ(platform::gdi::ResolveFace("No Such Face"), platform::gdi::ResolveFace(""));
  EXPECT_TRUE(QFontInfo(QFont(cjk)).exactMatch() || QFontInfo(QFont(cjk)).family() == cjk);
}

TEST(Text, EveryNamedFaceIsAnInstalledFamilyWithTheGlyphsItNeeds) {
  // The Chinese faces must draw Chinese with their own glyphs, not with a
  // fallback's; the Latin ones at least Latin.
  struct Case { const wchar_t* face; char32_t glyph; };
  const Case cases[] = {{L"宋体", U'宝'}, {L"微软雅黑", U'宝'}, {L"新宋体", U'记'}, {L"黑体", U'长'},
                        {L"MS Shell Dlg", U'日'}, {L"Arial", U'A'}, {L"Tahoma", U'g'}, {L"Times New Roman", U'R'}};
  const QStringList installed = QFontDatabase::families();
  for (const Case& c : cases) {
    const QString family = platform::gdi::ResolveFace(QString::fromWCharArray(c.face));
    EXPECT_TRUE(installed.contains(family)) << QString::fromWCharArray(c.face).toStdString() << " -> "
                                            << family.toStdString();
    EXPECT_TRUE(QFontMetrics(QFont(family)).inFontUcs4(c.glyph)) << family.toStdString();
  }
}

TEST(DrawText, CalcRectSingleLineAndWordBreak) {
  Canvas c(10, 10);
  HFONT font = Font(-14);
  SelectObject(c.dc, font);
  const wchar_t* text = L"成长记录 growth record 疫苗接种";
  RECT single{0, 0, 60, 0};
  const int h1 = DrawTextW(c.dc, text, -1, &single, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SIZE extent;
  GetTextExtentPoint32W(c.dc, text, int(wcslen(text)), &extent);
  EXPECT_EQ(h1, extent.cy);
  EXPECT_NEAR(single.right, extent.cx, 1);  // widened to the text
  RECT wrapped{0, 0, 60, 0};
  const int h2 = DrawTextW(c.dc, text, -1, &wrapped, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_GE(h2, 3 * h1);
  EXPECT_LE(wrapped.right, 60);
  EXPECT_EQ(wrapped.bottom, h2);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST(DrawText, CentresAndClipsToTheRectangle) {
  Canvas c(120, 40);
  HFONT font = Font(-14);
  SelectObject(c.dc, font);
  SetBkMode(c.dc, TRANSPARENT);
  RECT r{0, 0, 120, 40};
  const int offset = DrawTextW(c.dc, L"中", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  QRect ink = Ink(c, 120, 40);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_NEAR(ink.center().x(), 60, 3);
  EXPECT_NEAR(ink.center().y(), 20, 4);
  EXPECT_GT(offset, 20);  // from the top to the bottom of the drawn line

  // An ellipsis keeps long text inside the rectangle; without clipping flags it is clipped anyway.
  Canvas d(120, 40);
  SelectObject(d.dc, font);
  RECT narrow{10, 0, 50, 40};
  DrawTextW(d.dc, L"这是一段很长很长的文字内容", -1, &narrow, DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS);
  ink = Ink(d, 120, 40);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_GE(ink.left(), 10);
  EXPECT_LT(ink.right(), 50);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  SelectObject(d.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST(DrawText, PrefixAmpersandIsNotDrawn) {
  Canvas c(10, 10);
  HFONT font = Font(-14);
  SelectObject(c.dc, font);
  RECT a{0, 0, 0, 0}, b{0, 0, 0, 0}, n{0, 0, 0, 0};
  DrawTextW(c.dc, L"&File", -1, &a, DT_CALCRECT | DT_SINGLELINE);
  DrawTextW(c.dc, L"File", -1, &b, DT_CALCRECT | DT_SINGLELINE);
  DrawTextW(c.dc, L"&File", -1, &n, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(a.right, b.right);
  EXPECT_GT(n.right, b.right);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

// The ellipsis flags shorten a line that does not fit to the text a person
// expects, drawn exactly as that text is (three periods, not one ellipsis
// character), and inside the rectangle even without clipping. The end and
// path ellipses also write the shortened text back into the caller's
// buffer, which has room for four characters more; the word ellipsis
// leaves the buffer alone.
TEST(DrawText, EllipsesShortenToTheExpectedTextAndModifyTheBuffer) {
  struct Case {
    const wchar_t* text;
    const wchar_t* widthOf;  // the rectangle is one pixel wider than this text
    UINT flags;
    const wchar_t* drawn;
    bool writtenBack;
  };
  const Case cases[] = {
      {L"The quick brown fox", L"The quick b...", DT_END_ELLIPSIS, L"The quick b...", true},
      {L"The quick brown fox", L"The quick br...", DT_WORD_ELLIPSIS, L"The quick...", false},
      {L"Extraordinarily long", L"Extra...", DT_WORD_ELLIPSIS, L"Extra...", false},  // no whole word fits
      {L"宝宝日记今天很开心", L"宝宝日...", DT_END_ELLIPSIS, L"宝宝日...", true},
      {L"宝宝日记今天很开心", L"宝宝日记...", DT_WORD_ELLIPSIS, L"宝宝日记...", false},
      {L"/home/baby/photos/birthday.jpg", L"/home/b.../birthday.jpg", DT_PATH_ELLIPSIS, L"/home/b.../birthday.jpg",
       true},
      {L"C:\\Users\\baby\\birthday.jpg", L"C:\\Us...\\birthday.jpg", DT_PATH_ELLIPSIS, L"C:\\Us...\\birthday.jpg",
       true},
      {L"Short", L"Short", DT_END_ELLIPSIS, L"Short", false},
  };
  HFONT font = Font(-14, L"Arial");
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromWCharArray(c.text).toStdString() + " " + std::to_string(c.flags));
    Canvas shortened(400, 30), expected(400, 30);
    SelectObject(shortened.dc, font);
    SelectObject(expected.dc, font);
    SetBkMode(shortened.dc, TRANSPARENT);
    SetBkMode(expected.dc, TRANSPARENT);
    SIZE extent{};
    GetTextExtentPoint32W(shortened.dc, c.widthOf, int(wcslen(c.widthOf)), &extent);
    const RECT box{10, 5, 10 + extent.cx + 1, 25};

    // The text, its terminator, the four characters of room, then guards.
    const size_t length = wcslen(c.text);
    std::wstring buffer = std::wstring(c.text) + L'\0' + std::wstring(4 + 4, L'#');
    RECT r = box;
    DrawTextW(shortened.dc, buffer.data(), int(length), &r,
              c.flags | DT_MODIFYSTRING | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    r = box;
    DrawTextW(expected.dc, c.drawn, -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);

    EXPECT_TRUE(shortened.Copy() == expected.Copy()) << "not drawn as the expected text";
    const QRect ink = Ink(shortened, 400, 30);
    ASSERT_FALSE(ink.isEmpty());
    // Antialiasing may touch one pixel beside a glyph's box; a character
    // too many would pass the edge by several.
    EXPECT_GE(ink.left(), box.left - 1);
    EXPECT_LE(ink.right(), box.right);
    EXPECT_EQ(std::wstring(buffer.c_str()), c.writtenBack ? c.drawn : c.text);
    EXPECT_EQ(buffer.substr(length + 5), std::wstring(4, L'#')) << "written past the room it has";
  }
  DeleteObject(font);
}
