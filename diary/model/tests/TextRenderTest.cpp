// A text object keeps the pixels it painted and draws them again while
// nothing it was painted from changes: the kept pixels match painting the
// text afresh, every change paints anew, and a text too large to keep is
// painted as ever.
#include "PageFixture.h"

using namespace pagetest;

namespace {

// The text painted afresh, as Draw paints it, without the kept pixels.
void PaintAfresh(CTextObj& text, CDC& dc) {
  Gdiplus::Graphics g(dc.GetSafeHdc());
  const RECT& r = text.GetRect();
  const float cx = static_cast<float>(r.left + (r.right - r.left) / 2);
  const float cy = static_cast<float>(r.top + (r.bottom - r.top) / 2);
  g.TranslateTransform(cx, cy);
  g.RotateTransform(static_cast<float>(text.GetAngle()));
  g.TranslateTransform(-cx, -cy);
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
  text.DrawEffect(8, &g);
}

// Pixels that differ by more than the slack, and pixels with ink.
struct Comparison {
  int differing = 0;
  int inked = 0;
};
Comparison Compare(PageDC& a, PageDC& b, int slack = 2) {
  Comparison c;
  for (int y = 0; y < 600; y += 1)
    for (int x = 0; x < 800; x += 1) {
      const COLORREF p = a.At(x, y), q = b.At(x, y);
      if (p != RGB(255, 255, 255)) ++c.inked;
      if (std::abs(GetRValue(p) - GetRValue(q)) > slack || std::abs(GetGValue(p) - GetGValue(q)) > slack ||
          std::abs(GetBValue(p) - GetBValue(q)) > slack)
        ++c.differing;
    }
  return c;
}

CTextObj* NewText(const std::wstring& content, const RECT& box, double angle) {
  auto* text = new CTextObj;
  text->TextContent = content;
  text->FontType = L"宋体";
  text->FontSize = 30;
  text->SetRect(box);
  text->SetAngle(angle);
  text->SetColor(0xFFCC3366);
  text->ReservInt1 = static_cast<int>(0xFFFFEE00);
  text->m_fOutlineWidth = 3.0f;
  text->m_bOutline = 1;
  text->m_bShadow = 1;
  return text;
}

}  // namespace

TEST_F(PageTest, KeptTextPixelsMatchPaintingAfreshAndFollowEveryChange) {
  std::unique_ptr<CTextObj> text(NewText(L"宝宝的第一个生日", RECT{100, 200, 420, 250}, 17));
  struct Change {
    const char* name;
    std::function<void(CTextObj&)> apply;
  } changes[] = {
      {"as it is", [](CTextObj&) {}},
      {"drawn again", [](CTextObj&) {}},
      {"new words", [](CTextObj& t) { t.TextContent = L"一起去公园"; }},
      {"new colour", [](CTextObj& t) { t.SetColor(0xFF2288CC); }},
      {"new outline colour", [](CTextObj& t) { t.ReservInt1 = static_cast<int>(0xFF112233); }},
      {"turned", [](CTextObj& t) { t.SetAngle(-30); }},
      {"moved", [](CTextObj& t) { t.Move(37, -21); }},
      {"larger", [](CTextObj& t) { t.FontSize = 40; }},
      {"written down", [](CTextObj& t) { t.m_bVertical = 1; }},
      {"bold", [](CTextObj& t) { t.m_bBold = 1; }},
  };
  std::vector<COLORREF> previous;
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    c.apply(*text);
    PageDC drawn, fresh;
    text->Draw(&drawn.dc);
    PaintAfresh(*text, fresh.dc);
    const Comparison cmp = Compare(drawn, fresh);
    EXPECT_GT(cmp.inked, 300);
    EXPECT_EQ(cmp.differing, 0);
  }

  // A copy starts without the kept pixels and paints the same.
  CTextObj copy(*text);
  PageDC a, b;
  text->Draw(&a.dc);
  copy.Draw(&b.dc);
  EXPECT_EQ(Compare(a, b, 0).differing, 0);
}

TEST_F(PageTest, ATextInABoxTooLargeToKeepIsPaintedAsEver) {
  // A box of millions of pixels, reaching far past the page: painted directly.
  std::unique_ptr<CTextObj> text(NewText(L"春天来了", RECT{20, 30, 2400, 1900}, 0));
  text->FontSize = 120;
  PageDC drawn, fresh;
  text->Draw(&drawn.dc);
  PaintAfresh(*text, fresh.dc);
  const Comparison cmp = Compare(drawn, fresh);
  EXPECT_GT(cmp.inked, 1000);
  EXPECT_EQ(cmp.differing, 0);
}
