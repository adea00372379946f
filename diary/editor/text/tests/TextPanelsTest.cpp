// The two settings panels: each control writes its field of the working
// object and posts one change, and loading an object brings every control in
// line with it, both ways for every field; the opacity slider keeps every
// position through a load.
#include <cmath>

#include "TextEditorFixture.h"
#include "foundation/FontMgr.h"
#include "user/CommDlg.h"

namespace texttest {
namespace {

// Answers the colour dialog with a colour, or cancels it; keeps what it was
// asked with.
struct ColourAnswer {
  // These members are static because the dialog runner is a plain function pointer with no object
  // behind it. They outlive a test: the fixture resets ok and runs before each one, while chosen
  // and asked keep their last values until a test or a dialog writes them.
  static inline bool ok = true;
  static inline COLORREF chosen = 0;
  static inline COLORREF asked = 0;
  static inline int runs = 0;
  static bool Run(platform::ColorDialogRequest* request, COLORREF* result) {
    ++runs;
    asked = request->initial;
    // A cancel leaves *result untouched, so the caller can tell it only by the false returned.
    if (ok) *result = chosen;
    return ok;
  }
};

// Every test here runs with ColourAnswer in place of the colour dialog, so a click that asks for a
// colour is answered at once and no dialog waits for a user.
class TextPanelsTest : public TextEditorTest {
 protected:
  void SetUp() override {
    TextEditorTest::SetUp();
    // The setter hands back the runner it replaces, which TearDown needs to put back.
    previousRunner_ = platform::SetColorDialogRunner(&ColourAnswer::Run);
    ColourAnswer::runs = 0;
    ColourAnswer::ok = true;
  }
  void TearDown() override {
    // The runner is set outside the fixture, so without this later tests would still get
    // ColourAnswer's replies.
    platform::SetColorDialogRunner(previousRunner_);
    TextEditorTest::TearDown();
  }
  // A reference to the view's own object, not a copy: tests read results through it and may also
  // write to it directly.
  CTextObj& Work() { return view_->m_textObj; }
  // One change arrived, carrying the working object.
  void ExpectOneChange(const char* what) {
    // TakeChanges empties the list, so the count covers only what arrived since the last call. A
    // test therefore drains the changes left by its setup before its first check. The size is
    // asserted first because changes[0] needs an element.
    const auto changes = TakeChanges();
    ASSERT_EQ(changes.size(), 1u) << what;
    EXPECT_EQ(changes[0].object, &view_->m_textObj) << what;
  }
  platform::ColorDialogRunner previousRunner_ = nullptr;
};

TEST_F(TextPanelsTest, NormalPanelShowsTheLoadedObject) {
  CFontMgr* fonts = CFontMgr::GetInstance(TRUE);
  // The cases below use the font at index 1, so at least two are needed.
  ASSERT_GT(fonts->GetFontCount(), 1);
  ASSERT_EQ(Normal()->m_cbFont.GetCount(), fonts->GetFontCount());
  // Sizes 8 to 84 in steps of one make 77 entries, with size 24 at index 16.
  ASSERT_EQ(Normal()->m_cbSize.GetCount(), 77);
  std::wstring second;
  fonts->GetFontName(1, second);

  // A face the list lacks, or a size outside 8 to 84 such as 7 or 90, must select nothing (-1).
  // The slider position comes from the top byte of the colour: 0x7F is 127, and 127 * 100 / 255 =
  // 49.8, which rounds to 50.
  const struct Case {
    std::wstring face;
    int size;
    int bold, italic, underline;
    DWORD color;
    int fontSel, sizeSel, pos;
  } cases[] = {
      {second, 8, 1, 0, 1, 0xFF000000, 1, 0, 100},
      {L"没有这种字体", 84, 0, 1, 0, 0x7F102030, -1, 76, 50},
      {second, 90, 0, 0, 0, 0xFE000000, 1, -1, 100},
      {second, 7, 1, 1, 1, 0x00FFFFFF, 1, -1, 0},
      {second, 24, 0, 0, 0, 0x80000000, 1, 16, 50},
  };
  for (const Case& c : cases) {
    CTextObj src = Sample(L"字");
    src.FontType = c.face;
    src.FontSize = c.size;
    src.m_bBold = c.bold;
    src.m_bItalic = c.italic;
    src.m_bUnderline = c.underline;
    src.m_color = c.color;
    view_->SetTextObj(&src);
    EXPECT_EQ(Normal()->m_cbFont.GetCurSel(), c.fontSel) << c.size;
    EXPECT_EQ(Normal()->m_cbSize.GetCurSel(), c.sizeSel) << c.size;
    EXPECT_EQ(Normal()->m_btnBold.m_bChecked, c.bold);
    EXPECT_EQ(Normal()->m_btnItalic.m_bChecked, c.italic);
    EXPECT_EQ(Normal()->m_btnUnderline.m_bChecked, c.underline);
    EXPECT_EQ(Normal()->m_pSlider->GetPos(), c.pos) << std::hex << c.color;
    CString percent;
    percent.Format(L"%d%%", c.pos);
    EXPECT_EQ(Normal()->m_strPercent, percent);
  }
}

TEST_F(TextPanelsTest, NormalPanelControlsWriteTheirFields) {
  CTextObj src = Sample(L"字");
  view_->SetTextObj(&src);
  TakeChanges();

  // The three style buttons toggle their flags, one change per click.
  const struct {
    CImageCheckButton* button;
    // The flags are declared in TextStruct, a base of CTextObj; a pointer to a base's member
    // converts implicitly to one of the derived class.
    int CTextObj::*flag;
  } toggles[] = {{&Normal()->m_btnBold, &TextStruct::m_bBold},
                 {&Normal()->m_btnItalic, &TextStruct::m_bItalic},
                 {&Normal()->m_btnUnderline, &TextStruct::m_bUnderline}};
  for (const auto& t : toggles) {
    // The first click must set the flag and the second clear it, so each button leaves the object
    // as it found it.
    for (int expected : {1, 0}) {
      kit::Click(t.button->m_hWnd, Centre(*t.button));
      ExpectOneChange("style button");
      EXPECT_EQ(Work().*t.flag, expected);
      EXPECT_EQ(t.button->m_bChecked, expected);
    }
  }

  // The lists: the face by the font manager's index, the size by index + 8.
  CFontMgr* fonts = CFontMgr::GetInstance(TRUE);
  const int last = fonts->GetFontCount() - 1;
  std::wstring lastName;
  fonts->GetFontName(last, lastName);
  Normal()->m_cbFont.SetCurSel(last);
  // SetCurSel does not notify the parent, so the test sends the CBN_SELCHANGE that a user's choice
  // would cause.
  Normal()->SendMessage(WM_COMMAND, MAKEWPARAM(CTextEditNormalSetWnd::IDC_NORMALSET_FONT, CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(Normal()->m_cbFont.m_hWnd));
  ExpectOneChange("face");
  EXPECT_EQ(Work().FontType, lastName);
  // Both ends of the list and one entry between: sizes 8, 84 and 20.
  for (int index : {0, 76, 12}) {
    Normal()->m_cbSize.SetCurSel(index);
    Normal()->SendMessage(WM_COMMAND, MAKEWPARAM(CTextEditNormalSetWnd::IDC_NORMALSET_SIZE, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(Normal()->m_cbSize.m_hWnd));
    ExpectOneChange("size");
    EXPECT_EQ(Work().FontSize, index + 8);
  }

  // A size set elsewhere loads with nothing chosen; choosing "84" sets 84.
  src.FontSize = 90;
  view_->SetTextObj(&src);
  EXPECT_EQ(Normal()->m_cbSize.GetCurSel(), -1);
  Normal()->m_cbSize.SetCurSel(Normal()->m_cbSize.FindStringExact(-1, L"84"));
  Normal()->SendMessage(WM_COMMAND, MAKEWPARAM(CTextEditNormalSetWnd::IDC_NORMALSET_SIZE, CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(Normal()->m_cbSize.m_hWnd));
  ExpectOneChange("size 84");
  EXPECT_EQ(Work().FontSize, 84);
}

TEST_F(TextPanelsTest, OpacitySliderKeepsEveryPositionThroughALoad) {
  CTextObj src = Sample(L"字");
  src.m_color = 0xFF123456;
  src.ReservInt1 = static_cast<int>(0xFFABCDEFu);
  view_->SetTextObj(&src);
  TakeChanges();
  CCusSliderCtrl* slider = Normal()->m_pSlider;
  // One position spans about 2.55 alpha steps, so rounding to a whole alpha never loses it:
  // position 1 gives (255 + 50) / 100 = 3, and 3 * 100 / 255 = 1.18 goes back to 1.
  for (int pos = 0; pos <= 100; ++pos) {
    MoveSlider(Normal(), slider, pos);
    ExpectOneChange("opacity");
    const DWORD alpha = static_cast<DWORD>((pos * 255 + 50) / 100);  // rounded
    // The slider replaces only the top byte, in the text colour and the outline colour alike; the
    // lower 24 bits must survive.
    EXPECT_EQ(Work().m_color, (alpha << 24) | 0x123456u) << pos;
    EXPECT_EQ(static_cast<DWORD>(Work().ReservInt1), (alpha << 24) | 0xABCDEFu) << pos;
    CString percent;
    percent.Format(L"%d%%", pos);
    EXPECT_EQ(Normal()->m_strPercent, percent);
    // Loaded again, the object puts the slider back where it was.
    slider->SetPos(pos == 0 ? 100 : 0);
    // The slider was just moved away from pos, so a load that ignored it would fail here. The load
    // must also post nothing, or the next pass would count two changes.
    Normal()->LoadTextObj(&Work());
    EXPECT_EQ(slider->GetPos(), pos);
  }
  // The ends and the middle, both ways.
  const struct {
    int pos;
    int alpha;
  } points[] = {{0, 0}, {50, 128}, {100, 255}};
  for (const auto& p : points) EXPECT_EQ(CTextEditNormalSetWnd::AlphaFromPos(p.pos), p.alpha);
  const struct {
    int alpha;
    int pos;
  } loads[] = {{0, 0}, {127, 50}, {128, 50}, {254, 100}, {255, 100}, {1, 0}, {3, 1}};
  // Several alphas share a position, so this direction loses detail: 127 and 128 both give 50, and
  // 1 gives 0.
  for (const auto& l : loads) EXPECT_EQ(CTextEditNormalSetWnd::PosFromAlpha(l.alpha), l.pos) << l.alpha;
}

TEST_F(TextPanelsTest, ChosenColoursAreOpaqueAndACancelChangesNothing) {
  CTextObj src = Sample(L"字");
  view_->SetTextObj(&src);
  MoveSlider(Normal(), Normal()->m_pSlider, 40);
  TakeChanges();
  // (40 * 255 + 50) / 100 = 102. Starting from a translucent colour shows that a choice really
  // sets alpha to 255 and does not merely keep it.
  ASSERT_EQ(Work().m_color >> 24, 102u);

  // The colour button and the swatch both open the dialog from the current colour.
  ColourAnswer::chosen = RGB(0x10, 0x20, 0x30);
  kit::Click(Normal()->m_btnColor.m_hWnd, Centre(Normal()->m_btnColor));
  ExpectOneChange("colour button");
  // The object holds 0xAARRGGBB while a COLORREF has red in its low byte, so red and blue must be
  // swapped on the way to the dialog and back.
  EXPECT_EQ(ColourAnswer::asked, static_cast<COLORREF>(RGB(0x33, 0x66, 0xCC)));
  EXPECT_EQ(Work().m_color, 0xFF102030u);
  EXPECT_EQ(Normal()->m_pSlider->GetPos(), 40);  // until the object is loaded again

  ColourAnswer::chosen = RGB(0xF0, 0x80, 0x10);
  // This click goes to the panel's own window, at a point that must lie within the swatch; if the
  // layout changes, the point has to follow.
  kit::Click(Normal()->m_hWnd, POINT{70, 65});
  ExpectOneChange("swatch");
  EXPECT_EQ(Work().m_color, 0xFFF08010u);
  EXPECT_EQ(ColourAnswer::runs, 2);

  ColourAnswer::ok = false;
  kit::Click(Normal()->m_btnColor.m_hWnd, Centre(Normal()->m_btnColor));
  EXPECT_TRUE(TakeChanges().empty());
  EXPECT_EQ(Work().m_color, 0xFFF08010u);

  // The advanced panel's colour is the outline's.
  ColourAnswer::ok = true;
  ColourAnswer::chosen = RGB(0x01, 0x02, 0x03);
  // Written straight into the working object, with its own colour and a partial alpha, so the
  // checks below can tell outline from text and see the alpha become 0xFF.
  Work().ReservInt1 = static_cast<int>(0x40AABBCCu);
  kit::Click(view_->m_btnAdvanced.m_hWnd, Centre(view_->m_btnAdvanced));
  kit::Click(Advanced()->m_btnColor.m_hWnd, Centre(Advanced()->m_btnColor));
  ExpectOneChange("outline colour");
  EXPECT_EQ(ColourAnswer::asked, static_cast<COLORREF>(RGB(0xAA, 0xBB, 0xCC)));
  EXPECT_EQ(static_cast<DWORD>(Work().ReservInt1), 0xFF010203u);
  EXPECT_EQ(Work().m_color, 0xFFF08010u);
}

TEST_F(TextPanelsTest, AdvancedPanelShowsTheLoadedObject) {
  // The position is (width - 1) * 10, so 3.5 gives 25 and 11.0 gives 100. In the second case the
  // outline is off, which puts the slider at 0 although the width is 3.5.
  const struct Case {
    int vertical, shadow, outline;
    float width;
    int pos;
  } cases[] = {
      {1, 1, 1, 3.5f, 25}, {0, 0, 0, 3.5f, 0}, {0, 1, 1, 11.0f, 100}, {1, 0, 1, 1.1f, 1}, {0, 0, 1, 1.0f, 0},
  };
  for (const Case& c : cases) {
    CTextObj src = Sample(L"字");
    src.m_bVertical = c.vertical;
    src.m_bShadow = c.shadow;
    src.m_bOutline = c.outline;
    src.m_fOutlineWidth = c.width;
    view_->SetTextObj(&src);
    // The button of the direction in force is the disabled one.
    EXPECT_EQ(Advanced()->m_btnVRange.GetImageState(), c.vertical ? IMAGEBTN_DISABLED : IMAGEBTN_NORMAL);
    EXPECT_EQ(Advanced()->m_btnHRange.GetImageState(), c.vertical ? IMAGEBTN_NORMAL : IMAGEBTN_DISABLED);
    EXPECT_EQ(Advanced()->m_btnShadow.GetCheck(), c.shadow ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_EQ(Advanced()->m_pSlider->GetPos(), c.pos) << c.width;
  }
  // Sample gives each object an outline colour, so none of these loads had anything to fill in or
  // report.
  EXPECT_TRUE(TakeChanges().empty());

  // An object without an outline colour gets opaque black, and the page is told.
  CTextObj bare = Sample(L"字");
  bare.ReservInt1 = 0;
  view_->SetTextObj(&bare);
  EXPECT_EQ(static_cast<DWORD>(Work().ReservInt1), 0xFF000000u);
  ExpectOneChange("outline colour given");
}

TEST_F(TextPanelsTest, AdvancedPanelControlsWriteTheirFields) {
  CTextObj src = Sample(L"字");
  view_->SetTextObj(&src);
  kit::Click(view_->m_btnAdvanced.m_hWnd, Centre(view_->m_btnAdvanced));
  TakeChanges();
  CTextEditAdvancedSetWnd* panel = Advanced();

  kit::Click(panel->m_btnVRange.m_hWnd, Centre(panel->m_btnVRange));
  ExpectOneChange("vertical");
  EXPECT_EQ(Work().m_bVertical, 1);
  EXPECT_EQ(panel->m_btnVRange.GetImageState(), IMAGEBTN_DISABLED);
  EXPECT_EQ(panel->m_btnHRange.GetImageState(), IMAGEBTN_NORMAL);
  kit::Click(panel->m_btnHRange.m_hWnd, Centre(panel->m_btnHRange));
  ExpectOneChange("horizontal");
  EXPECT_EQ(Work().m_bVertical, 0);
  EXPECT_EQ(panel->m_btnHRange.GetImageState(), IMAGEBTN_DISABLED);

  for (int expected : {1, 0}) {
    kit::Click(panel->m_btnShadow.m_hWnd, Centre(panel->m_btnShadow));
    ExpectOneChange("shadow");
    EXPECT_EQ(Work().m_bShadow, expected);
    EXPECT_EQ(panel->m_btnShadow.GetCheck(), expected ? BST_CHECKED : BST_UNCHECKED);
  }

  // The width is 1 + pos / 10. Position 0 also turns the outline off, and the row after it checks
  // that moving away turns it on again.
  const struct {
    int pos;
    int outline;
    float width;
  } widths[] = {{25, 1, 3.5f}, {0, 0, 1.0f}, {100, 1, 11.0f}, {1, 1, 1.1f}};
  for (const auto& w : widths) {
    MoveSlider(panel, panel->m_pSlider, w.pos);
    ExpectOneChange("outline width");
    EXPECT_EQ(Work().m_bOutline, w.outline) << w.pos;
    EXPECT_FLOAT_EQ(Work().m_fOutlineWidth, w.width) << w.pos;
    // And back through a load.
    panel->m_pSlider->SetPos(50);
    // No row uses position 50, so the slider matches only if the load moved it.
    panel->LoadTextObj(&Work());
    EXPECT_EQ(panel->m_pSlider->GetPos(), w.pos);
  }
}

}  // namespace
}  // namespace texttest
