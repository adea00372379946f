// The text object: its stored style word, its copies, the box fitted to the
// text, the face fallback, the effect painters, and text drawn over photos.
#include "ObjFixture.h"

#include <memory>

#include "kernel/ProgramFolder.h"
#include "mfc/Menu.h"
#include "objects/PhotoObj.h"
#include "objects/TextObj.h"

using namespace objtest;

namespace {

class TextObjTest : public ObjTest {};

// Counts the pixels of the box for which pred holds.
template <typename Pred>
int CountPixels(PageDC& page, const RECT& box, Pred pred) {
  // The box is half-open, so right and bottom are left out: {100, 100, 400, 180} covers 300 × 80 =
  // 24000 pixels. It should lie within the 800 × 600 page, because GetPixel answers CLR_INVALID
  // off the bitmap, which is not RGB(255, 255, 255) and would count as painted in the tests that
  // look for non-white.
  int n = 0;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) n += pred(page.At(x, y)) ? 1 : 0;
  return n;
}

// Opaque black letters in a 300 × 80 box that lies well inside the page; the tests change only
// what they are about.
CTextObj BigText(const wchar_t* text) {
  CTextObj obj;
  obj.TextContent = text;
  obj.FontType = L"宋体";
  obj.FontSize = 48;
  obj.SetRect(RECT{100, 100, 400, 180});
  obj.SetColor(0xFF000000);
  return obj;
}

// The same text, with its effect record filled for the effect painters.
CTextObj EffectText(const wchar_t* text) {
  // The tests that use this call DrawEffect directly, without a Draw before it, so the text, face
  // and size are copied into the record by hand.
  CTextObj obj = BigText(text);
  obj.m_effect.m_strText = obj.TextContent;
  obj.m_effect.m_strFace = obj.FontType;
  obj.m_effect.m_nFontSize = obj.FontSize;
  return obj;
}

}  // namespace

TEST_F(TextObjTest, StyleWordPacksTheSevenFlags) {
  CTextObj text;
  text.m_bBold = 1;
  text.m_bUnderline = 1;
  text.SetLocked(TRUE);
  // 69 is 0x45, that is 64 + 4 + 1: three flags, three bits.
  EXPECT_EQ(text.PackStyle(), 69);

  // The words tell the bits apart: 0x45 and 0x48 share only 0x40, which is therefore the lock, and
  // the 8 left over in 0x48 is the outline.
  struct Case {
    int word;
    int bold, italic, underline, outline, shadow, vertical, locked;
  } cases[] = {
      {69, 1, 0, 1, 0, 0, 0, 1},
      {0x48, 0, 0, 0, 1, 0, 0, 1},
      {0x7F, 1, 1, 1, 1, 1, 1, 1},
      {0x180, 0, 0, 0, 0, 0, 0, 0},  // bits above the seven carry nothing
  };
  for (const Case& c : cases) {
    CTextObj loaded;
    loaded.UnpackStyle(c.word);
    // Style keeps the word as it was loaded, high bits included, while PackStyle builds it anew
    // from the flags: 0x180 stays in Style but packs to 0.
    EXPECT_EQ(loaded.Style, c.word);
    EXPECT_EQ(loaded.m_bBold, c.bold) << c.word;
    EXPECT_EQ(loaded.m_bItalic, c.italic) << c.word;
    EXPECT_EQ(loaded.m_bUnderline, c.underline) << c.word;
    EXPECT_EQ(loaded.m_bOutline, c.outline) << c.word;
    EXPECT_EQ(loaded.m_bShadow, c.shadow) << c.word;
    EXPECT_EQ(loaded.m_bVertical, c.vertical) << c.word;
    EXPECT_EQ(loaded.IsLocked(), c.locked) << c.word;
    EXPECT_EQ(loaded.PackStyle(), c.word & 0x7F);
  }
}

TEST_F(TextObjTest, ConstructionAndCopies) {
  CTextObj src = BigText(L"你好");
  EXPECT_EQ(src.GetKind(), OBJ_KIND_TEXT);
  EXPECT_EQ(src.m_fOutlineWidth, 1.0f);
  src.m_bBold = 1;
  src.m_bItalic = 1;
  src.Layer = 4;
  src.SerialNumber = 77;
  // A stored word that disagrees with the flags on purpose: the copies below show that none of
  // them takes it over.
  src.Style = 69;
  src.Effect = 5;
  src.ReservStr1 = L"r1";
  src.m_dAngle = 30.0;
  src.ReservInt1 = 0x00FF0000;

  CTextObj work;
  // CopyFrom keeps the identity and serial number but works Style out again as a count of the bold
  // and italic flags, not as a packed word: both set give 2, and with bold cleared the second copy
  // gives 1.
  work.CopyFrom(src);
  EXPECT_EQ(work.SelfSerialNumber, src.SelfSerialNumber);
  EXPECT_EQ(work.SerialNumber, 77);
  EXPECT_EQ(work.Style, 2);  // bold and italic counted
  EXPECT_EQ(work.ReservInt1, 0x00FF0000);
  src.m_bBold = 0;
  work.CopyFrom(src);
  EXPECT_EQ(work.Style, 1);

  // Clone makes a new object on the page: it has its own SelfSerialNumber and starts with layer,
  // effect and reserved string at their defaults, yet keeps the text and the angle. The caller
  // owns the returned pointer.
  std::unique_ptr<CBaseObj> clone(src.Clone());
  auto* text = dynamic_cast<CTextObj*>(clone.get());
  ASSERT_NE(text, nullptr);
  EXPECT_NE(text->SelfSerialNumber, src.SelfSerialNumber);
  EXPECT_EQ(text->TextContent, src.TextContent);
  EXPECT_EQ(text->GetAngle(), 30.0);
  EXPECT_EQ(text->Layer, 0);
  EXPECT_EQ(text->Effect, 0);
  EXPECT_TRUE(text->ReservStr1.empty());

  // Assign lies between the two: identity and layer come across, the style word and the reserved
  // string do not.
  CTextObj assigned;
  assigned.Assign(src);
  EXPECT_EQ(assigned.SelfSerialNumber, src.SelfSerialNumber);
  EXPECT_EQ(assigned.Layer, 4);
  EXPECT_EQ(assigned.Style, 0);  // not carried
  EXPECT_TRUE(assigned.ReservStr1.empty());

  // The editor's result keeps the page object's geometry and identity.
  CTextObj page = BigText(L"old");
  page.SetRect(RECT{10, 10, 50, 30});
  const int identity = page.SelfSerialNumber;
  // The source is rotated by 30 degrees and has a 300 px wide box; neither may reach the page
  // object. The fit flag comes out set, so the next Draw fits the box to the new text.
  page.CopyFormatFrom(src);
  EXPECT_EQ(page.TextContent, src.TextContent);
  EXPECT_EQ(page.GetRect().right, 50);
  EXPECT_EQ(page.SelfSerialNumber, identity);
  EXPECT_EQ(page.GetAngle(), 0.0);
  EXPECT_EQ(page.m_bFitText, 1);

  // Equality ignores the colour's alpha, not its colour.
  CTextObj a = BigText(L"x"), b = BigText(L"x");
  b.SetColor(0x80000000);
  EXPECT_TRUE(a.IsEqual(b));
  b.SetColor(0xFF000001);
  EXPECT_FALSE(a.IsEqual(b));
  CPhotoObj photo;
  EXPECT_FALSE(a.IsEqual(photo));

  // A copy by value owns its own effect record.
  auto* heap = new CTextObj(src);
  CTextObj copy(*heap);
  delete heap;
  ASSERT_NE(copy.m_effect.m_pFormat, nullptr);
  EXPECT_EQ(copy.m_effect.m_pFormat->GetLineAlignment(), Gdiplus::StringAlignmentCenter);
}

// The box follows its text as it is typed: the right side the longest line,
// the bottom every line (a line of the 48 px font plus 5 px of margin).
TEST_F(TextObjTest, FittingGrowsOnlyTheRightAndBottom) {
  // Widths are bounds, as glyph widths depend on the font: at least half the font size per
  // character. The three-line case must stay under 4 * 48 + 5 = 197, which its eight characters
  // laid end to end at 48 px each (384) would exceed. Empty text still gets the height of one line
  // and some width.
  const struct {
    const wchar_t* content;
    int lines;
    int minWidth, maxWidth;
  } cases[] = {
      {L"", 1, 6, 48 + 5},
      {L"一段较长的文字 with words", 1, 10 * 48 / 2, 10000},
      {L"一段\r\n第二行\r\n第三行", 3, 3 * 48 / 2, 4 * 48 + 5},
      {L"一段较长的文字\r\n短", 2, 7 * 48 / 2, 10000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    CTextObj text = BigText(c.content);
    // An empty rectangle, so that the whole size measured below comes from the fitting.
    text.SetRect(RECT{100, 100, 100, 100});
    text.m_bFitText = 1;
    PageDC page;
    text.Draw(&page.dc);
    // Draw clears the flag once it has fitted the box, so one request fits once.
    EXPECT_EQ(text.m_bFitText, 0);
    EXPECT_EQ(text.GetRect().left, 100);
    EXPECT_EQ(text.GetRect().top, 100);
    const int w = text.GetRect().right - 100, h = text.GetRect().bottom - 100;
    // Three lines must give a height from 3 * 48 + 5 = 149 up to, but not including, 197: room for
    // line spacing, not for a fourth line.
    EXPECT_GE(h, c.lines * 48 + 5);
    EXPECT_LT(h, (c.lines + 1) * 48 + 5);
    EXPECT_GE(w, c.minWidth);
    EXPECT_LT(w, c.maxWidth);
  }
}

TEST_F(TextObjTest, AFaceThatIsNotInstalledIsReplaced) {
  CTextObj text = BigText(L"文字");
  text.FontType = L"No Such Face 9f3a";
  PageDC page;
  text.Draw(&page.dc);
  // Draw writes the replacement back into FontType, so the object itself changes, not only the
  // picture.
  EXPECT_NE(text.FontType, L"No Such Face 9f3a");
  EXPECT_FALSE(text.FontType.empty());
  // And the text was drawn with the face that worked.
  EXPECT_GT(CountPixels(page, text.GetRect(), [](COLORREF c) { return R(c) < 64; }), 50);
}

TEST_F(TextObjTest, EffectTextsInAMissingOrEmptyFaceStillShow) {
  struct Case {
    const wchar_t* face;
    int outline, shadow;
  } const cases[] = {
      {L"No Such Face 9f3a", 1, 0}, {L"No Such Face 9f3a", 0, 1}, {L"", 1, 1}, {L"", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.outline << c.shadow);
    CTextObj text = BigText(L"田田");
    text.FontType = c.face;
    text.m_bOutline = c.outline;
    text.m_bShadow = c.shadow;
    text.m_fOutlineWidth = 2.5f;
    PageDC page;
    text.Draw(&page.dc);
    EXPECT_GT(CountPixels(page, text.GetRect(), [](COLORREF c) { return R(c) < 128; }), 50);
  }
}

TEST_F(TextObjTest, EffectsPaintTheirColours) {
  const auto outlineRed = [](COLORREF c) { return R(c) > 200 && G(c) < 60 && B(c) < 60; };
  // The tolerance keeps the two greys apart: 0x78 accepts 113 to 127 and 0x64 accepts 93 to 107.
  const auto shadowGrey = [](int level) {
    return [level](COLORREF c) {
      return std::abs(R(c) - level) < 8 && std::abs(G(c) - level) < 8 && std::abs(B(c) - level) < 8;
    };
  };
  // The shadow is lighter when alone (0x78) than together with an outline (0x64), so each case
  // also checks that the other grey is absent.
  struct Case {
    const char* what;
    int outline, shadow;
    float width;
    bool red, grey78, grey64;
  } cases[] = {
      {"plain", 0, 0, 1.0f, false, false, false},
      {"outline of width 1 stays hidden", 1, 0, 1.0f, false, false, false},
      {"outline of width 2.5 shows", 1, 0, 2.5f, true, false, false},
      {"shadow", 0, 1, 1.0f, false, true, false},
      {"outline and shadow", 1, 1, 2.5f, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTextObj text = BigText(L"田田田");
    text.SetColor(0xFF0000FF);  // blue letters
    text.ReservInt1 = 0x00FF0000;  // red outline; its alpha byte is not used
    text.m_bOutline = c.outline;
    text.m_bShadow = c.shadow;
    text.m_fOutlineWidth = c.width;
    PageDC page;
    text.Draw(&page.dc);
    RECT around = text.GetRect();
    // Outline and shadow may reach past the letters' box, so the count takes in 6 px more on each
    // side.
    InflateRect(&around, 6, 6);
    EXPECT_GT(CountPixels(page, around, [](COLORREF col) { return B(col) > 200 && R(col) < 40; }), 100);
    EXPECT_EQ(CountPixels(page, around, outlineRed) > 20, c.red);
    EXPECT_EQ(CountPixels(page, around, shadowGrey(0x78)) > 20, c.grey78);
    EXPECT_EQ(CountPixels(page, around, shadowGrey(0x64)) > 20, c.grey64);
  }
}

TEST_F(TextObjTest, EffectNumbersBeyondEightPaintNothing) {
  CTextObj text = EffectText(L"田");
  PageDC page;
  {
    // The inner scope ends the Graphics before GetPixel reads the same DC, so that no GDI+ drawing
    // is still pending.
    Gdiplus::Graphics g(page.dc.GetSafeHdc());
    text.DrawEffect(9, &g);
    // Number 4 does paint when given a Graphics, as shown below, so only the null pointer can keep
    // the page white here.
    text.DrawEffect(4, nullptr);
  }
  EXPECT_EQ(CountPixels(page, text.GetRect(), [](COLORREF c) { return c != RGB(255, 255, 255); }), 0);
  {
    Gdiplus::Graphics g(page.dc.GetSafeHdc());
    text.DrawEffect(4, &g);  // the hatch painter does paint
  }
  EXPECT_GT(CountPixels(page, text.GetRect(), [](COLORREF c) { return c != RGB(255, 255, 255); }), 50);
}

// The texture effect fills the letters with the picture that lies beside
// the program, whatever folder the program was started from.
TEST_F(TextObjTest, TheTextureEffectFillsTheTextWithThePictureBesideTheProgram) {
  const std::string installed = platform::ProgramFolder();
  std::string folder = dir.path();
  if (folder.back() != '/') folder += '/';
  // The picture must be in the folder before the effect is drawn. Its green of 0xC0 = 192 passes
  // the limit of 150 with room for JPEG loss.
  WriteFlat(dir, L"CK2.jpg", 32, 32, 0xFF00C000);
  platform::SetProgramFolder(folder);
  CTextObj text = EffectText(L"田");
  PageDC page;
  {
    Gdiplus::Graphics g(page.dc.GetSafeHdc());
    text.DrawEffect(1, &g);
  }
  // Put back before the check, so that later tests find the program folder they started with.
  platform::SetProgramFolder(installed);
  EXPECT_GT(CountPixels(page, text.GetRect(), [](COLORREF c) { return G(c) > 150 && R(c) < 60 && B(c) < 60; }), 50);
}

TEST_F(TextObjTest, TextDrawnAfterAPhotoShowsAboveIt) {
  const std::wstring red = WriteFlat(dir, L"red.png", 300, 80, 0xFFFF0000);
  CPhotoObj photo;
  photo.SetRegionRect(RECT{100, 100, 400, 180});
  ASSERT_EQ(photo.SetImage(red), 0);
  CTextObj text = BigText(L"田田田");
  PageDC page;
  const RECT target = page.Page();
  // The order matters: the photo fills the whole box of the text first, then the letters go on
  // top.
  photo.DrawPhoto(&page.dc, nullptr, &target);
  text.Draw(&page.dc);
  const RECT box = text.GetRect();
  EXPECT_GT(CountPixels(page, box, [](COLORREF c) { return R(c) < 40 && G(c) < 40 && B(c) < 40; }), 100);
  EXPECT_GT(CountPixels(page, box, [](COLORREF c) { return R(c) > 220 && G(c) < 40; }), 1000);
  // No white may remain: the text must leave the photo visible between its letters instead of
  // clearing its background.
  EXPECT_EQ(CountPixels(page, box, [](COLORREF c) { return c == RGB(255, 255, 255); }), 0);
}

TEST_F(TextObjTest, ContextMenuOfAText) {
  CTextObj text = BigText(L"x");
  CMenu menu;
  text.BuildContextMenu(menu);
  EXPECT_NE(menu.GetMenuState(ID_OBJ_ROTATE_RESET, MF_BYCOMMAND) & MF_GRAYED, 0u);  // angle 0.0
  // A zero result also proves that the item exists, since a missing one gives UINT(-1), which has
  // the grey bit set.
  EXPECT_EQ(menu.GetMenuState(ID_OBJ_LAYER_UP, MF_BYCOMMAND) & MF_GRAYED, 0u);
  // The shape and image commands are missing from a text's menu altogether, not merely greyed.
  EXPECT_EQ(menu.GetMenuState(ID_OBJ_REMOVE_SHAPE, MF_BYCOMMAND), UINT(-1));
  EXPECT_EQ(menu.GetMenuState(ID_OBJ_FIT_IMAGE, MF_BYCOMMAND), UINT(-1));
  text.SetLocked(TRUE);
  CMenu locked;
  text.BuildContextMenu(locked);
  CString lockText;
  locked.GetMenuString(ID_OBJ_LOCK, lockText, MF_BYCOMMAND);
  // The lock item names the action it offers, so a locked text shows "unlock".
  EXPECT_EQ(std::wstring(lockText.GetString()), L"解锁");
  EXPECT_NE(locked.GetMenuState(ID_OBJ_LAYER_BOTTOM, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_NE(locked.GetMenuState(ID_OBJ_ROTATE_180, MF_BYCOMMAND) & MF_GRAYED, 0u);
}
