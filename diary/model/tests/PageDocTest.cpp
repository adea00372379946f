// The page document: its list, selection, layer order, copy buffer and
// drawing.
#include "PageFixture.h"

using namespace pagetest;

namespace {

class PageDocTest : public PageTest {};

// Creates an empty photo that belongs to the document until it is removed. The document may shift
// the rectangle away from photos already there, so tests that need exact places keep their photos
// apart.
CPhotoObj* Photo(CDiaryPageDoc& doc, RECT r) {
  return static_cast<CPhotoObj*>(doc.CreateObject(OBJ_KIND_PHOTO, r, nullptr));
}

// Returns a copy, so a list taken earlier does not change with later moves.
std::vector<CBaseObj*> List(const CDiaryPageDoc& doc) { return doc.GetObjects(); }

}  // namespace

TEST_F(PageDocTest, ListLookupsAndRemovalLeaveNoDanglingSelection) {
  // Tool button posts go to the main window, so one must exist before the selection changes.
  StandInMainWindow();
  CDiaryPageDoc doc(1700049600);
  EXPECT_EQ(doc.GetSerialNumber(), 1700049600);
  EXPECT_EQ(doc.GetObjectAt(0), nullptr);
  EXPECT_EQ(doc.IndexOf(nullptr), -1);
  CPhotoObj* a = Photo(doc, {100, 100, 200, 200});
  CPhotoObj* b = Photo(doc, {300, 300, 400, 400});
  EXPECT_EQ(doc.GetObjectAt(1), b);
  EXPECT_EQ(doc.GetObjectAt(2), nullptr);
  EXPECT_EQ(doc.GetObjectAt(-1), nullptr);

  doc.SetSelected(a);
  doc.SetHighlighted(a);
  // There is just one post for two calls: selecting posts, highlighting does not.
  EXPECT_EQ(TakeToolButtonPosts(), std::vector<LPARAM>{ID_TOOL_SELECTION});
  EXPECT_EQ(doc.RemoveObject(a), 1);
  EXPECT_EQ(doc.GetSelected(), nullptr);
  EXPECT_EQ(doc.GetHighlighted(), nullptr);
  EXPECT_TRUE(TakeToolButtonPosts().empty());  // removal posts nothing
  // The object is no longer in the list, so a second removal returns 0, the same answer as for
  // null.
  EXPECT_EQ(doc.RemoveObject(a), 0);
  EXPECT_EQ(doc.RemoveObject(nullptr), 0);
  EXPECT_EQ(doc.IndexOf(a), -1);
  delete a;  // the caller owns a removed object
  EXPECT_EQ(List(doc), std::vector<CBaseObj*>{b});
}

TEST_F(PageDocTest, SelectionPostsOnlyOnChangeAndClearPostsOnceWithASelection) {
  StandInMainWindow();
  CDiaryPageDoc doc(1);
  CPhotoObj* a = Photo(doc, {0, 0, 50, 50});
  CPhotoObj* b = Photo(doc, {100, 100, 150, 150});
  doc.SetSelected(a);
  doc.SetSelected(a);  // already selected
  doc.SetSelected(b);
  // Three calls but two posts, since selecting the same object again is no change. Taking the
  // posts also empties them, so each later check counts from zero.
  EXPECT_EQ(TakeToolButtonPosts().size(), 2u);
  EXPECT_EQ(a->m_bSelected, 0);
  EXPECT_EQ(b->m_bSelected, 1);
  doc.SetSelected(nullptr);
  EXPECT_EQ(TakeToolButtonPosts().size(), 1u);
  EXPECT_EQ(b->m_bSelected, 0);

  doc.Clear();  // nothing selected
  EXPECT_TRUE(TakeToolButtonPosts().empty());
  doc.SetSelected(Photo(doc, {0, 0, 10, 10}));
  // Drops the post of the selection just made, so the next check sees the one from Clear alone.
  TakeToolButtonPosts();
  doc.Clear();
  EXPECT_EQ(TakeToolButtonPosts(), std::vector<LPARAM>{ID_TOOL_SELECTION});
  EXPECT_EQ(doc.GetObjectCount(), 0);
  EXPECT_EQ(doc.GetSelected(), nullptr);
}

// A new photo moves by 10 in both directions when its left or its top edge lies too near that of
// an existing photo. Asked for at 100, it meets the photo at 100 and goes to 110, meets the one
// there and goes to 120, where a distance of 10 is enough.
TEST_F(PageDocTest, NewPhotosCascadeAwayFromEveryLeftAndTopEdge) {
  CDiaryPageDoc doc(1);
  Photo(doc, {100, 100, 200, 200});
  Photo(doc, {110, 110, 210, 210});
  struct Case {
    RECT asked;
    POINT placed;
  } cases[] = {
      {{100, 100, 150, 150}, {120, 120}},  // both spots taken: moved twice
      {{300, 300, 350, 350}, {300, 300}},  // far from all: stays
      {{100, 400, 150, 450}, {120, 420}},  // shares only its left edge: still moved
      {{400, 89, 450, 139}, {400, 89}},    // 11 above the nearest top: stays
  };
  // Each case gets a page of its own, because a photo placed by one case would push the photos of
  // the next.
  for (const Case& c : cases) {
    CDiaryPageDoc page(1);
    Photo(page, {100, 100, 200, 200});
    Photo(page, {110, 110, 210, 210});
    CBaseObj* placed = Photo(page, c.asked);
    EXPECT_EQ(placed->GetRect().left, c.placed.x);
    EXPECT_EQ(placed->GetRect().top, c.placed.y);
    // Moving must not resize: the width stays as asked.
    EXPECT_EQ(placed->GetRect().right - placed->GetRect().left, c.asked.right - c.asked.left);
  }
  // An unknown kind gives null and adds nothing, so the count stays at the two photos made above.
  EXPECT_EQ(doc.CreateObject(3, RECT{0, 0, 1, 1}, nullptr), nullptr);
  EXPECT_EQ(doc.GetObjectCount(), 2);
}

TEST_F(PageDocTest, LayerMovesAndSwapsKeepTheListWhole) {
  CDiaryPageDoc doc(1);
  std::vector<CBaseObj*> o;
  // The photos stand 100 apart, so none is shifted. The list starts in the order of creation, from
  // the back layer to the front.
  for (int i = 0; i < 4; ++i) o.push_back(Photo(doc, {i * 100, i * 100, i * 100 + 50, i * 100 + 50}));
  CPhotoObj outsider;

  // Moves that cannot happen change nothing: the front object forward, the back object backward,
  // and an object that is not in the list.
  doc.BringForward(o[3]);
  doc.SendBackward(o[0]);
  doc.BringForward(&outsider);
  doc.SendBackward(&outsider);
  EXPECT_EQ(List(doc), o);

  doc.BringForward(o[1]);
  EXPECT_EQ(List(doc), (std::vector<CBaseObj*>{o[0], o[2], o[1], o[3]}));
  doc.SendBackward(o[1]);
  EXPECT_EQ(List(doc), o);
  // The result equals the object's new index, 3 in a list of four. The others move down one place
  // and keep their order, unlike a swap, which exchanges two places and leaves the rest alone.
  EXPECT_EQ(doc.BringToFront(o[0]), 3);
  EXPECT_EQ(List(doc), (std::vector<CBaseObj*>{o[1], o[2], o[3], o[0]}));
  doc.SendToBack(o[0]);
  EXPECT_EQ(List(doc), o);
  // Four objects have indexes 0 to 3, so 4 and -1 are refused with 0 before anything moves.
  EXPECT_EQ(doc.SwapObjects(0, 4), 0);
  EXPECT_EQ(doc.SwapObjects(-1, 0), 0);
  EXPECT_EQ(List(doc), o);
  EXPECT_EQ(doc.SwapObjects(0, 3), 1);
  EXPECT_EQ(List(doc), (std::vector<CBaseObj*>{o[3], o[1], o[2], o[0]}));
}

TEST_F(PageDocTest, PasteAndDuplicatePlaceCopiesAtTheOriginUnselected) {
  CDiaryPageDoc doc(1);
  EXPECT_EQ(doc.PasteObject(), nullptr);
  EXPECT_EQ(doc.CopyObject(nullptr), 0);
  CTextObj* text = doc.AddTextObject({120, 80, 320, 130}, L"宋体", L"你好", 0xFFFF0000);
  EXPECT_EQ(text->FontSize, 26);
  // The new text carries its own selected flag while the document still has no selected object, so
  // the two have to be looked at separately.
  EXPECT_EQ(text->m_bSelected, 1);
  EXPECT_EQ(doc.GetSelected(), nullptr);  // the document's selection stays

  EXPECT_EQ(doc.CopyObject(text), 1);
  // Changing the original after the copy shows that the buffer holds an object of its own.
  text->TextContent = L"changed after the copy";
  for (int i = 0; i < 2; ++i) {
    // The first round pastes from the buffer, the second duplicates the changed text. Both move
    // the box of 120 to 320 by 80 to 130 to the origin, which gives 200 by 50.
    CBaseObj* copy = i == 0 ? doc.PasteObject() : doc.DuplicateObject(text);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetRect().left, 0);
    EXPECT_EQ(copy->GetRect().top, 0);
    EXPECT_EQ(copy->GetRect().right, 200);
    EXPECT_EQ(copy->GetRect().bottom, 50);
    EXPECT_EQ(copy->m_bSelected, 0);
    EXPECT_EQ(doc.IndexOf(copy), doc.GetObjectCount() - 1);
    // Pasting adds a new object and not the buffer's own, so the buffer stays outside the list.
    EXPECT_NE(copy, doc.GetClipboardObject());
  }
  // Index 1 holds the pasted copy, behind the original at 0, and still has the text from the time
  // of copying.
  EXPECT_EQ(static_cast<CTextObj*>(doc.GetObjectAt(1))->TextContent, L"你好");
  EXPECT_EQ(doc.IndexOf(doc.GetClipboardObject()), -1);
}

// The background is centred and only ever scaled down.
TEST_F(PageDocTest, BackgroundIsCentredAndScaledDownOnly) {
  // The scale is the smaller of 800 / w and 600 / h, but at most 1. For 1000 by 500 that is 0.8,
  // giving 800 by 400 with margins of (600 - 400) / 2 = 100 above and below. The 400 by 300
  // picture keeps its size, with margins of 200 and 150.
  struct Case {
    int w, h;
    RECT drawn;
  } cases[] = {
      {1600, 1200, {0, 0, 800, 600}},
      {400, 300, {200, 150, 600, 450}},
      {1000, 500, {0, 100, 800, 500}},
  };
  for (const Case& c : cases) {
    const std::wstring path =
        WriteFlat(files_.wpath() + std::to_wstring(c.w) + L".png", c.w, c.h, 0xFF0000FF);
    CDiaryPageDoc doc(1);
    ASSERT_EQ(doc.SetBackground(path), 1);
    EXPECT_EQ(doc.GetBackgroundPath(), path);
    PageDC page;
    const RECT all{0, 0, 800, 600};
    EXPECT_EQ(doc.Draw(&page.dc, &all, 0), 1);
    const RECT& d = c.drawn;
    SCOPED_TRACE(c.w);
    // The samples lie a few pixels inside the expected edges, and those for the white margin 3
    // pixels outside, so blending at an edge does not disturb them.
    EXPECT_RGB_NEAR(page.At(d.left + 2, d.top + 2), 0, 0, 255, 8);
    EXPECT_RGB_NEAR(page.At(d.right - 3, d.bottom - 3), 0, 0, 255, 8);
    if (d.left > 0) {
      EXPECT_RGB_NEAR(page.At(d.left - 3, 300), 255, 255, 255, 8);
    }
    if (d.top > 0) {
      EXPECT_RGB_NEAR(page.At(400, d.top - 3), 255, 255, 255, 8);
    }
  }
  CDiaryPageDoc doc(1);
  PageDC page;
  // Without a rectangle or a device context nothing can be drawn, and Draw returns 0.
  EXPECT_EQ(doc.Draw(&page.dc, nullptr, 0), 0);
  EXPECT_EQ(doc.Draw(nullptr, nullptr, 0), 0);
}

TEST_F(PageDocTest, ABackgroundThatDoesNotLoadShowsTheMessageAndKeepsTheOldOne) {
  const std::wstring good = WriteFlat(files_.wpath() + L"good.png", 80, 60, 0xFF00FF00);
  files_.Write("broken.png", "not a picture");
  CDiaryPageDoc doc(1);
  ASSERT_EQ(doc.SetBackground(good), 1);
  int shown = 0;
  // Has to be arranged before the call that fails, because the message box is modal and would hold
  // up the test until someone closes it.
  DismissNextBox(&shown);
  EXPECT_EQ(doc.SetBackground(files_.wpath() + L"broken.png"), 0);
  EXPECT_EQ(shown, 1);
  // The path and the loaded picture must both stay, or the page would name one background and show
  // another.
  EXPECT_EQ(doc.GetBackgroundPath(), good);
  ASSERT_NE(doc.GetBackground(), nullptr);
  EXPECT_EQ(doc.GetBackground()->GetWidth(), 80u);
}

// Texts are drawn above photos whatever their order; in template mode the
// marked photos lie under the background and show through its holes.
TEST_F(PageDocTest, TextsAbovePhotosAndTemplateSlotsUnderTheBackground) {
  const std::wstring red = WriteFlat(files_.wpath() + L"red.png", 200, 200, 0xFFFF0000);
  // Opaque green with a transparent hole over (300..500, 200..400).
  Gdiplus::Bitmap holed(800, 600, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(&holed);
    g.Clear(Gdiplus::Color(0xFF00FF00));
    // With normal blending a fully transparent brush changes nothing. Copying writes its zero
    // alpha into the pixels and so makes the hole.
    g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    Gdiplus::SolidBrush clear(Gdiplus::Color(0x00000000));
    g.FillRectangle(&clear, 300, 200, 200, 200);
  }
  const std::wstring bk = files_.wpath() + L"holed.png";
  const CLSID png = Encoder(L"image/png");
  ASSERT_EQ(holed.Save(bk.c_str(), &png), Gdiplus::Ok);

  CDiaryPageDoc doc(1);
  ASSERT_EQ(doc.SetBackground(bk), 1);
  // The text is added before both photos, so list order alone would put it beneath them.
  CTextObj* text = doc.AddTextObject({310, 210, 700, 300}, L"宋体", L"■■■■", 0xFF000000);
  text->FontSize = 60;
  // A new text comes with its selected flag set; clearing it keeps the selection outline out of
  // the sampled pixels.
  text->m_bSelected = 0;
  CPhotoObj* slot = Photo(doc, {300, 200, 500, 400});
  ASSERT_EQ(slot->SetImage(red), 0);
  CPhotoObj* over = Photo(doc, {50, 50, 150, 150});
  ASSERT_EQ(over->SetImage(red), 0);
  const RECT all{0, 0, 800, 600};

  {  // normal mode: every photo lies above the background
    PageDC page;
    doc.Draw(&page.dc, &all, 0);
    // Lies in the hole but below the text's box, which ends at 300, so the text cannot colour it.
    EXPECT_RGB_NEAR(page.At(450, 380), 255, 0, 0, 10);  // photo in the hole
    EXPECT_RGB_NEAR(page.At(100, 100), 255, 0, 0, 10);  // photo over green
    // Some pixel of the text's first glyph is dark above the photo.
    int dark = 0;
    // This area lies over the red photo, where red is 255, so a value below 60 can come only from
    // the black text.
    for (int y = 215; y < 280; ++y)
      for (int x = 315; x < 360; ++x) dark += GetRValue(page.At(x, y)) < 60;
    EXPECT_GT(dark, 50);
  }
  // Two settings work together: the string marks this photo as a slot, and the number in the index
  // record puts the page in template mode. The other photo stays unmarked to show that the mode
  // alone does not move it.
  slot->ResvStr1 = L"1";
  doc.GetIndexRecord().ReservInt2 = 1;
  {
    PageDC page;
    doc.Draw(&page.dc, &all, 0);
    EXPECT_RGB_NEAR(page.At(450, 380), 255, 0, 0, 10);  // through the hole
    EXPECT_RGB_NEAR(page.At(100, 100), 255, 0, 0, 10);  // an unmarked photo stays above
    EXPECT_RGB_NEAR(page.At(20, 20), 0, 255, 0, 10);
  }
  {  // the slot grown past the hole: the background hides the part outside
    // The slot now reaches 50 pixels past the hole on each side. The point (270, 170) lies in the
    // slot but outside the hole and must be green; (400, 300) lies in both and must be red.
    slot->SetRect({250, 150, 550, 450});
    slot->MarkStale();
    PageDC page;
    doc.Draw(&page.dc, &all, 0);
    EXPECT_RGB_NEAR(page.At(270, 170), 0, 255, 0, 10);
    EXPECT_RGB_NEAR(page.At(400, 300), 255, 0, 0, 10);
  }
}

TEST_F(PageDocTest, ThumbnailHasNoSelectionOutlineAndKeepsTheSelection) {
  const std::wstring white = WriteFlat(files_.wpath() + L"white.png", 800, 600, 0xFFFFFFFF);
  CDiaryPageDoc doc(1);
  ASSERT_EQ(doc.SetBackground(white), 1);
  CPhotoObj* photo = Photo(doc, {100, 100, 300, 300});
  doc.SetSelected(photo);
  // The caller owns the returned bitmap and deletes it below.
  Gdiplus::Bitmap* thumb = doc.MakeThumbnail();
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb->GetWidth(), 800u);
  EXPECT_EQ(thumb->GetHeight(), 600u);
  // Along the photo's top edge the selection outline would show.
  int marked = 0;
  for (int x = 90; x < 310; ++x) {
    Gdiplus::Color c;
    thumb->GetPixel(x, 100, &c);
    // The background is white, so a pixel with a channel below 200 would have to come from an
    // outline.
    marked += c.GetR() < 200 || c.GetG() < 200 || c.GetB() < 200;
  }
  EXPECT_EQ(marked, 0);
  delete thumb;
  // Leaving out the outline must not cost the user the selection, so the object's flag and the
  // document's pointer are both checked.
  EXPECT_EQ(photo->m_bSelected, 1);
  EXPECT_EQ(doc.GetSelected(), photo);
  // The outline itself is drawn on the canvas's picture.
  PageDC page;
  const RECT all{0, 0, 800, 600};
  // The last argument is 1 here and 0 in the other tests. Finding the outline in this picture
  // shows that its absence from the thumbnail means something.
  doc.Draw(&page.dc, &all, 1);
  int outline = 0;
  for (int x = 90; x < 310; ++x)
    for (int y = 95; y < 106; ++y) outline += page.At(x, y) != RGB(255, 255, 255);
  EXPECT_GT(outline, 0);
}
