// The canvas's history and the page's life: every recorded change undone and
// redone restores the page exactly; saving, failing to save, rendering to a
// picture and opening another diary on the same canvas.
#include <filesystem>
#include <functional>

#include "CanvasFixture.h"
#include "foundation/Tools.h"
#include "store/DiaryStore.h"

using namespace canvastest;

namespace {

// What the page shows of every object, in list order, and its background.
struct ObjectState {
  // Compared by address, so undoing a delete or redoing an add has to bring back the very same
  // object; an equal copy would fail the comparison. The comparison never reads through the
  // pointer.
  const CBaseObj* object;
  RECT rect;
  // Compared with plain ==, with no tolerance: an undo must put back the stored 30.5 itself, not a
  // value reached by turning back.
  double angle;
  BOOL locked;
  std::wstring shape;
  bool operator==(const ObjectState& o) const {
    return object == o.object && SameRect(rect, o.rect) && angle == o.angle && locked == o.locked &&
           shape == o.shape;
  }
};

// The vector keeps the page's list order and is compared element by element, so a layer command
// counts as a change even though no rectangle or angle moves.
std::vector<ObjectState> Snapshot(CDiaryPageDoc* doc) {
  std::vector<ObjectState> state;
  for (CBaseObj* object : doc->GetObjects()) {
    std::wstring shape;
    // Only photos have a shape; for other kinds the string stays empty, and the kind check is what
    // makes the cast valid.
    if (object->GetKind() == OBJ_KIND_PHOTO) shape = static_cast<CPhotoObj*>(object)->RgnShapeType;
    state.push_back({object, object->GetRect(), object->GetAngle(), object->IsLocked(), shape});
  }
  return state;
}

// Used for failure messages only. An unlocked photo prints as "(150,150,350,250)@30.500000 ", a
// locked one with an L after the angle. Object identity and shape are not printed, so two states
// can read alike and still compare unequal.
std::string Describe(const std::vector<ObjectState>& state) {
  std::string text;
  for (const ObjectState& s : state)
    text += RectText(s.rect) + "@" + std::to_string(s.angle) + (s.locked ? "L" : "") + " ";
  return text;
}

}  // namespace

// Runs each action on a page built anew, then undoes and redoes as many steps as the action
// recorded, comparing the page with the snapshots taken before and after it.
TEST_F(CanvasTest, UndoAndRedoOfEveryRecordedChangeRestoreThePageExactly) {
  const std::wstring picture = Picture(L"photo.png", 320, 240);
  const std::wstring shape = Picture(L"shape.png", 64, 64);

  struct Action {
    const char* name;
    std::function<void(CTestCanvas&, CPhotoObj*)> run;
  };
  // Asks the canvas where the handle lies for the photo as it stands now; with the photo turned,
  // that is not simply a corner of its rectangle.
  auto turnedHandle = [](CPhotoObj* photo, int handle) { return CBaseEditPanel::GetHandleAnchor(photo, handle); };
  const Action actions[] = {
      {"move drag",
       [this](CTestCanvas&, CPhotoObj*) {
         // The press must land on the photo under test. The point is 50 left of its centre
         // (250,200); for a turn of 30.5 degrees about the centre that is roughly 43 along and 25
         // across, inside the half sizes 100 and 50. The drag then moves by (33,51).
         Press({200, 200});
         Move({233, 251});
         Release({233, 251});
       }},
      {"resize drag of a turned photo",
       [this, turnedHandle](CTestCanvas&, CPhotoObj* photo) {
         // Read once, before the press: the photo changes during the drag, so asking again for the
         // release point could give a different place.
         const POINT corner = turnedHandle(photo, HANDLE_BOTTOM_RIGHT);
         Press(corner);
         Move({corner.x + 17, corner.y + 9});
         Release({corner.x + 17, corner.y + 9});
       }},
      {"turn drag",
       [this](CTestCanvas&, CPhotoObj* photo) {
         // Taken from GetCorners and not from the rectangle, because the drag has to start on the
         // corner as it appears after the turn.
         POINT corners[5];
         photo->GetCorners(corners);
         Press(corners[0]);
         Move({333, 171});
         Release({333, 171});
       }},
      {"arrow key", [](CTestCanvas& c, CPhotoObj*) { c.MoveByKey(VK_DOWN); }},
      {"Ctrl+arrow", [](CTestCanvas& c, CPhotoObj*) { c.ResizeByKey(VK_RIGHT, TRUE); }},
      {"Shift+arrow", [](CTestCanvas& c, CPhotoObj*) { c.ResizeByKey(VK_UP, FALSE); }},
      {"grow", [](CTestCanvas& c, CPhotoObj*) { c.ScaleSelected(TRUE); }},
      {"shrink", [](CTestCanvas& c, CPhotoObj*) { c.ScaleSelected(FALSE); }},
      {"duplicate", [](CTestCanvas& c, CPhotoObj*) { c.SendMessage(WM_COMMAND, 1002); }},
      {"paste", [](CTestCanvas& c, CPhotoObj*) {
         // Two commands make up this action. The undo loop below works from the number of entries
         // recorded, so it does not matter how many each command adds.
         c.SendMessage(WM_COMMAND, 1001);
         c.SendMessage(WM_COMMAND, 1003);
       }},
      {"layer up", [](CTestCanvas& c, CPhotoObj*) { c.SendMessage(WM_COMMAND, 1004); }},
      {"layer down", [](CTestCanvas& c, CPhotoObj*) { c.SendMessage(WM_COMMAND, 1005); }},
      {"to the front", [](CTestCanvas& c, CPhotoObj*) { c.SendMessage(WM_COMMAND, 1006); }},
      {"to the back", [](CTestCanvas& c, CPhotoObj*) { c.SendMessage(WM_COMMAND, 1007); }},
      {"delete", [](CTestCanvas& c, CPhotoObj*) { c.SendMessage(WM_COMMAND, 1008); }},
      {"restore proportions", [](CTestCanvas& c, CPhotoObj*) { c.SendMessage(WM_COMMAND, 1009); }},
      {"region to the picture", [](CTestCanvas& c, CPhotoObj*) { c.SendMessage(WM_COMMAND, 1010); }},
      {"lock", [](CTestCanvas& c, CPhotoObj*) { c.SendMessage(WM_COMMAND, 1011); }},
      {"remove the shape", [](CTestCanvas& c, CPhotoObj*) { c.SendMessage(WM_COMMAND, 1014); }},
      {"turn back to 0", [](CTestCanvas& c, CPhotoObj*) { c.SendMessage(WM_COMMAND, 1017); }},
      {"turn +90", [](CTestCanvas& c, CPhotoObj*) { c.SendMessage(WM_COMMAND, 1018); }},
      {"turn -90", [](CTestCanvas& c, CPhotoObj*) { c.SendMessage(WM_COMMAND, 1019); }},
      {"turn 180", [](CTestCanvas& c, CPhotoObj*) { c.SendMessage(WM_COMMAND, 1020); }},
      {"bar turn", [](CTestCanvas& c, CPhotoObj*) { c.SendMessage(UWM_IMAGE_EDITED, 10865, 0); }},
      {"new photo", [](CTestCanvas& c, CPhotoObj*) { c.AddObjectCmd(2); }},
      {"new text", [](CTestCanvas& c, CPhotoObj*) { c.AddObjectCmd(1); }},
  };

  for (const Action& action : actions) {
    SCOPED_TRACE(action.name);
    canvas_.TakePage(new CDiaryPageDoc(kSerial));
    // TakePage keeps an undo controller that already exists, so without this the previous action's
    // entries would still be on the stack and be counted as this one's.
    History()->Clear();
    // The photo under test goes between this one and the text. In the middle of the list it has a
    // neighbour on both sides, so up, down, front and back all change the order.
    AddPhoto(RECT{40, 40, 140, 120}, picture);
    // The photo under test: turned by a fraction of a degree, with a shape.
    CPhotoObj* photo = AddPhoto(RECT{150, 150, 350, 250}, picture);
    // The starting state gives the actions something to change: an angle to turn back to 0, a
    // shape to remove, and a 200 × 100 region (2:1) around a 320 × 240 picture (4:3) for the two
    // proportion commands.
    photo->SetAngle(30.5);
    ASSERT_EQ(photo->SetShape(shape), 0);
    AddText(RECT{500, 400, 670, 432});
    // The actions that name no object work on the selection, so this has to come after the last
    // object is added and before the action runs.
    Doc()->SetSelected(photo);

    const std::vector<ObjectState> before = Snapshot(Doc());
    action.run(canvas_, photo);
    const std::vector<ObjectState> after = Snapshot(Doc());
    // Read before the first undo, because undoing takes entries off this stack.
    const size_t recorded = Undos().size();
    ASSERT_GE(recorded, 1u);
    EXPECT_FALSE(after == before) << "the action changed nothing";

    for (size_t i = 0; i < recorded; ++i) canvas_.Undo();
    EXPECT_TRUE(Snapshot(Doc()) == before) << Describe(Snapshot(Doc())) << " / " << Describe(before);
    EXPECT_TRUE(canvas_.IsModified());  // the redo stack holds the changes
    for (size_t i = 0; i < recorded; ++i) canvas_.Redo();
    // Identity counts here too: after redoing an add, a duplicate or a paste, the page must hold
    // the object that was first made, not a new one.
    EXPECT_TRUE(Snapshot(Doc()) == after) << Describe(Snapshot(Doc())) << " / " << Describe(after);
    // Each Undo and each Redo has to post at least once for the undo button, so one recorded entry
    // needs two posts or more. It is a lower bound because the action's own posts are in the same
    // record.
    const std::vector<LPARAM> posts = TakeToolButtonPosts();
    EXPECT_GE(std::count(posts.begin(), posts.end(), ID_TOOL_UNDO), static_cast<long>(2 * recorded));
  }
}

TEST_F(CanvasTest, SavingEmptiesTheHistoryAndAFailedSaveAsksAndKeepsIt) {
  Doc()->SetBackground(Picture(L"bk.png", 400, 300));
  CPhotoObj* photo = AddPhoto(RECT{100, 100, 300, 200}, Picture(L"p.png", 200, 100));
  Doc()->SetSelected(photo);
  canvas_.MoveByKey(VK_RIGHT);
  ASSERT_EQ(Undos().size(), 1u);

  // The thumbnail's place taken by a folder: the store cannot write the page.
  void* object = nullptr;
  ASSERT_EQ(person_->GetDBObject(&object, kDiaryStore), S_OK);
  std::wstring thumb = static_cast<CDiaryStore*>(object)->ThumbnailPath(kSerial);
  // Where a backslash is an ordinary character in file names, the path would otherwise become one
  // oddly named folder instead of a chain of them.
  std::replace(thumb.begin(), thumb.end(), L'\\', L'/');
  std::filesystem::create_directories(platform::ToUtf8(thumb.c_str()));
  // Drops the arrow key's posts. The exact counts of one further down therefore cover both the
  // failed and the successful save.
  TakeToolButtonPosts();
  // Starts at a value Save is not expected to return, so the 0 below must come from the call.
  int result = -1;
  const std::vector<std::wstring> boxes = uitest::CollectBoxes([&] { result = canvas_.Save(); });
  EXPECT_EQ(result, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], std::wstring(CTools::LoadResString(700)));
  EXPECT_EQ(Undos().size(), 1u);
  EXPECT_TRUE(canvas_.IsModified());
  EXPECT_EQ(TakeMainPosts(UWM_CHECK_DISK_SPACE).size(), 1u);
  EXPECT_TRUE(TakeMainPosts(UWM_SWITCH_MODULE).empty());  // the question was not answered yes

  // With the folder gone the same page saves, which shows that the failure left both page and
  // history usable.
  std::filesystem::remove_all(platform::ToUtf8(thumb.c_str()));
  EXPECT_EQ(canvas_.Save(), 1);
  EXPECT_TRUE(Undos().empty());
  EXPECT_FALSE(canvas_.IsModified());
  const std::vector<LPARAM> posts = TakeToolButtonPosts();
  EXPECT_EQ(std::count(posts.begin(), posts.end(), ID_TOOL_UNDO), 1);
  EXPECT_EQ(std::count(posts.begin(), posts.end(), ID_TOOL_REDO), 1);

  // Without a page there is nothing to save.
  canvas_.TakePage(nullptr);
  EXPECT_EQ(canvas_.Save(), 0);
  EXPECT_EQ(canvas_.SaveAsImage(CString((files_.wpath() + L"none.png").c_str())), 0);
}

// Draws the page itself with and without the outline, and then checks the saved picture only at
// the pixels where the two drawings differ.
TEST_F(CanvasTest, SaveAsImageRendersThePageWithoutTheSelection) {
  Doc()->SetBackground(Picture(L"bk.png", 800, 600));
  CPhotoObj* photo = AddPhoto(RECT{200, 150, 500, 350}, Picture(L"p.png", 300, 200));
  photo->SetAngle(20);
  Doc()->SetSelected(photo);
  TakeToolButtonPosts();

  // The page drawn with and without its selection outline.
  auto render = [&](bool selection) {
    auto* bitmap = new CBitmap;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    bitmap->CreateCompatibleBitmap(&dc, 800, 600);
    CBitmap* old = dc.SelectObject(bitmap);
    dc.FillSolidRect(0, 0, 800, 600, RGB(255, 255, 255));
    // Sets the flag directly, leaving the document's own record of the selection alone between the
    // two drawings.
    photo->m_bSelected = selection ? 1 : 0;
    RECT page{0, 0, 800, 600};
    Doc()->Draw(&dc, &page, 0);
    std::vector<COLORREF> pixels(800 * 600);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) pixels[y * 800 + x] = dc.GetPixel(x, y);
    // A bitmap still selected into a device context cannot be deleted, so the old one goes back
    // first.
    dc.SelectObject(old);
    delete bitmap;
    return pixels;
  };
  const std::vector<COLORREF> withOutline = render(true);
  const std::vector<COLORREF> plain = render(false);
  // The second drawing left the flag at 0. It is set again so that SaveAsImage starts with a
  // selected photo and has something to clear.
  photo->m_bSelected = 1;

  const std::wstring path = files_.wpath() + L"page.png";
  EXPECT_EQ(canvas_.SaveAsImage(CString(path.c_str())), 1);
  EXPECT_EQ(Doc()->GetSelected(), nullptr);
  EXPECT_EQ(photo->m_bSelected, 0);
  const std::vector<LPARAM> posts = TakeToolButtonPosts();
  EXPECT_EQ(std::count(posts.begin(), posts.end(), ID_TOOL_SELECTION), 1);

  Gdiplus::Bitmap saved(path.c_str());
  ASSERT_EQ(saved.GetLastStatus(), Gdiplus::Ok);
  ASSERT_EQ(saved.GetWidth(), 800u);
  ASSERT_EQ(saved.GetHeight(), 600u);
  int outlinePixels = 0, mismatches = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      const COLORREF want = plain[y * 800 + x];
      // Pixels that are equal in both drawings say nothing about the outline and are left out.
      if (withOutline[y * 800 + x] == want) continue;
      ++outlinePixels;
      Gdiplus::Color c;
      saved.GetPixel(x, y, &c);
      if (RGB(c.GetR(), c.GetG(), c.GetB()) != want) ++mismatches;
    }
  }
  // Guards the check after it: had the two drawings been the same, there would be no mismatches
  // and nothing would have been tested.
  EXPECT_GT(outlinePixels, 100);
  EXPECT_EQ(mismatches, 0);

  // While a background is dragged over the page, a green frame runs along
  // its edges, in the picture too.
  canvas_.SetBkFrame(1);
  const std::wstring framed = files_.wpath() + L"framed.png";
  EXPECT_EQ(canvas_.SaveAsImage(CString(framed.c_str())), 1);
  Gdiplus::Bitmap withFrame(framed.c_str());
  ASSERT_EQ(withFrame.GetLastStatus(), Gdiplus::Ok);
  // Four probes lie one pixel in from the middle of each edge of the 800 × 600 picture, and (3,3)
  // tests the frame's thickness at a corner. The last two show that it does not reach 20 pixels
  // in, nor the centre.
  struct Probe {
    int x, y;
    bool green;
  } probes[] = {{1, 300, true},  {798, 300, true}, {400, 1, true},    {400, 598, true},
                {3, 3, true},    {20, 300, false}, {400, 300, false}};
  for (const Probe& p : probes) {
    Gdiplus::Color c;
    withFrame.GetPixel(p.x, p.y, &c);
    const bool green = c.GetR() == 0 && c.GetG() == 255 && c.GetB() == 0;
    EXPECT_EQ(green, p.green) << p.x << "," << p.y;
  }

  // A picture that cannot be written is told to the user and does not count
  // as saved (sharing starts no poster without it).
  const std::wstring nowhere = files_.wpath() + L"missing/folder/page.png";
  int result = 1;
  const auto boxes = uitest::CollectBoxes([&] { result = canvas_.SaveAsImage(CString(nowhere.c_str())); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(boxes, std::vector<std::wstring>{CTools::LoadResString(459)});
}

TEST_F(CanvasTest, OpenDiaryMakesThePageOfTheSerialItIsGiven) {
  const int first = kSerial, second = kSerial + 86400;
  const std::wstring bk = Picture(L"bk.png", 400, 300);
  // The stored pages differ in their number of photos, one and two, so the object count tells
  // which page was loaded. Each document is gone at the end of its round, leaving the canvas only
  // the stored copy to open.
  for (int serial : {first, second}) {
    CDiaryPageDoc page(serial);
    ASSERT_EQ(page.SetBackground(bk), 1);
    for (int i = 0; i < (serial == first ? 1 : 2); ++i) {
      auto* photo = new CPhotoObj;
      photo->SetRect(RECT{10 + 100 * i, 10, 90 + 100 * i, 90});
      page.AppendObject(photo);
    }
    ASSERT_EQ(page.Save(), 1);
  }

  EXPECT_EQ(canvas_.OpenDiary(0), -1);
  // Taken after the refused open. The fixture's page already has the first serial, so opening that
  // one must keep this pointer.
  CDiaryPageDoc* untouched = Doc();
  EXPECT_EQ(canvas_.OpenDiary(first), 0);
  EXPECT_EQ(Doc()->GetSerialNumber(), first);
  EXPECT_EQ(Doc()->GetObjectCount(), 1);
  EXPECT_EQ(Doc(), untouched);  // the same serial reloads into its document
  canvas_.MoveByKey(VK_LEFT);

  // Another diary on the same canvas: its own page, an empty history.
  EXPECT_EQ(canvas_.OpenDiary(second), 0);
  EXPECT_EQ(Doc()->GetSerialNumber(), second);
  EXPECT_EQ(Doc()->GetObjectCount(), 2);
  EXPECT_TRUE(Undos().empty());
  EXPECT_FALSE(canvas_.IsModified());
}

TEST_F(CanvasTest, ADiaryNotStoredOpensFromTheDefaultTemplateUnderItsOwnSerial) {
  const std::wstring defaults = CTools::GetThemeFolder(L"") + L"template_config.xml";
  if (!std::filesystem::exists(platform::ToUtf8(defaults.c_str())))
    GTEST_SKIP() << "the program folder has no default template";
  // A serial this test has not saved; the person's data folder is private to the test, so no
  // stored page can answer for it.
  const int serial = kSerial + 3 * 86400;
  EXPECT_EQ(canvas_.OpenDiary(serial), 0);
  EXPECT_EQ(Doc()->GetSerialNumber(), serial);
  EXPECT_GT(Doc()->GetObjectCount(), 0);
  EXPECT_TRUE(Undos().empty());
}

TEST_F(CanvasTest, NewObjectsAndTextEditsGoWhereTheyShould) {
  CBaseObj* photo = canvas_.AddObjectCmd(2);
  ASSERT_NE(photo, nullptr);
  // A region of 300 × 160 centred on the 800 × 600 canvas: 400 ± 150 across and 300 ± 80 down.
  EXPECT_TRUE(SameRect(photo->GetRect(), RECT{250, 220, 550, 380})) << RectText(photo->GetRect());
  ASSERT_EQ(Undos().size(), 1u);
  auto* add = dynamic_cast<CAddCmd*>(Undos().back());
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->m_pObject, photo);
  // While the add stands, the page holds the photo. If the command owned it as well, the object
  // would have two owners.
  EXPECT_EQ(add->m_bOwnsObject, 0);
  const std::vector<LPARAM> posts = TakeToolButtonPosts();
  EXPECT_EQ(posts, (std::vector<LPARAM>{ID_TOOL_UNDO, ID_TOOL_REDO}));

  // The editor's copy carries its format into the page's text, not its lock.
  CTextObj* text = AddText(RECT{100, 100, 270, 132}, L"原来的字");
  // Locked here and unlocked in the copy, so a lock carried over by mistake would show.
  text->SetLocked(TRUE);
  CTextObj copy;
  copy.CopyFrom(*text);
  copy.TextContent = L"新的字";
  copy.m_bBold = 1;
  copy.SetLocked(FALSE);
  Doc()->SetModified(0);
  canvas_.ApplyTextObject(&copy);
  EXPECT_EQ(text->TextContent, L"新的字");
  EXPECT_EQ(text->m_bBold, 1);
  EXPECT_TRUE(text->IsLocked());
  EXPECT_EQ(Doc()->IsModified(), 1);
  EXPECT_EQ(Undos().size(), 1u);  // text edits are not undone

  // The editor tells of keys that change nothing too (a Ctrl+letter): the
  // same text and format leave the page unmodified, whatever its lock; any
  // one field the copy carries is a change.
  const std::vector<std::pair<const char*, std::function<void(CTextObj&)>>> edits = {
      {"nothing", [](CTextObj&) {}},
      {"text", [](CTextObj& c) { c.TextContent += L"了"; }},
      {"size", [](CTextObj& c) { c.FontSize += 2; }},
      {"face", [](CTextObj& c) { c.FontType = L"黑体"; }},
      {"colour", [](CTextObj& c) { c.m_color ^= 0xFF; }},
      {"underline", [](CTextObj& c) { c.m_bUnderline = !c.m_bUnderline; }},
      {"outline width", [](CTextObj& c) { c.m_fOutlineWidth += 1.0f; }},
      {"outline colour", [](CTextObj& c) { c.ReservInt1 ^= 0xFF; }},
  };
  // The edits build on one another: each round copies the text as the last one left it and changes
  // one field, so "size" starts from the text that already ends in 了.
  for (const auto& [what, edit] : edits) {
    SCOPED_TRACE(what);
    CTextObj same;
    same.CopyFrom(*text);
    // The copy's lock differs from the page's in every round, so the "nothing" round also proves
    // that the lock alone does not count as a change.
    same.SetLocked(FALSE);
    edit(same);
    Doc()->SetModified(0);
    canvas_.ApplyTextObject(&same);
    // The std::string makes this a comparison of the characters and not of two pointers.
    EXPECT_EQ(Doc()->IsModified(), std::string(what) == "nothing" ? 0 : 1);
    EXPECT_EQ(text->TextContent, same.TextContent);
    EXPECT_EQ(text->FontSize, same.FontSize);
    EXPECT_TRUE(text->IsLocked());
  }
}
