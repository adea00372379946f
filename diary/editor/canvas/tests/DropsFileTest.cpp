// Picture files dropped on the canvas, from the file manager's OLE drag and
// as WM_DROPFILES: which names count as pictures, where new photos land, and
// that a file that only looks like a picture adds nothing.
#include "DropsFixture.h"

using namespace canvastest;

namespace {

const std::vector<LPARAM> kUndoButtons{ID_TOOL_UNDO, ID_TOOL_REDO};

}  // namespace

TEST(DropsRules, IsImageFileGoesByTheExtension) {
  const struct {
    const wchar_t* name;
    BOOL image;
  } cases[] = {
      {L"a.jpg", 1},        {L"A.JPEG", 1},       {L"x.Bmp", 1},   {L"p.png", 1},     {L"i.ico", 1},
      {L"g.gif", 1},        {L"scan.TIFF", 1},    {L"scan.tif", 0}, {L"jpg", 1},       {L"PNG", 1},
      {L"photo", 0},        {L"a.png.txt", 0},    {L"b.txt.gif", 1}, {L"", 0},         {L"a.", 0},
      {L".png", 1},         {L"/x.y/photo", 0},   {L"照片.JPG", 1}, {L"a.jpgx", 0},    {L"a.webp", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CBaseEditPanel::IsImageFile(c.name), c.image) << std::wstring(c.name).size();
}

TEST(DropsRules, FitRuleNeverEnlargesAndKeepsTheAspect) {
  const RECT box{250, 220, 550, 380};  // the default box of an 800 × 600 canvas
  const struct {
    int w, h;
    RECT fitted;
  } cases[] = {
      {640, 480, {294, 220, 507, 380}},  // 160 × 640 / 480 = 213.3
      {100, 50, {350, 275, 450, 325}},   // smaller: its own size
      {600, 100, {250, 275, 550, 325}},  // wide: the box's width
      {100, 400, {380, 220, 420, 380}},  // tall: the box's height
      {300, 160, {250, 220, 550, 380}},  // the box's own shape
      {299, 159, {251, 221, 550, 380}},  // just inside: its own size
      {300, 10, {250, 295, 550, 305}},   // as wide as the box
      {1, 1, {400, 300, 401, 301}},
      {1600, 1200, {294, 220, 507, 380}},
  };
  for (const auto& c : cases) {
    const RECT got = CBaseEditPanel::FitPictureRect(box, c.w, c.h);
    EXPECT_TRUE(SameRect(got, c.fitted)) << c.w << "x" << c.h << " " << RectText(got);
  }
}

TEST_F(DropsTest, SeveralFilesLandCentredOnTheDropPointEachWithItsAdd) {
  const std::wstring big = Picture(L"big.png", 640, 480);
  const std::wstring small = Picture(L"small.png", 100, 50);
  const std::string notes = files_.Write("notes.txt", "shopping list");
  const std::string liar = files_.Write("liar.jpg", "I only look like a picture");
  const std::wstring notesW(notes.begin(), notes.end()), liarW(liar.begin(), liar.end());
  const std::wstring wide = Picture(L"wide.png", 600, 100);
  const std::vector<std::wstring> names{big, notesW, small, liarW, wide};
  const RECT expected[] = {{194, 120, 407, 280}, {250, 175, 350, 225}, {150, 175, 450, 225}};

  for (const bool ole : {true, false}) {
    SCOPED_TRACE(ole ? "OLE drag" : "WM_DROPFILES");
    canvas_.TakePage(new CDiaryPageDoc(kSerial));
    History()->Clear();
    TakeToolButtonPosts();
    std::vector<std::wstring> boxes;
    if (ole) {
      boxes = Boxes([&] { EXPECT_EQ(DragFiles(names, POINT{300, 200}), DROPEFFECT_MOVE); });
    } else {
      canvas_.SetDropMode(FALSE);
      boxes = Boxes([&] {
        canvas_.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDropFiles(names, POINT{300, 200})));
      });
      canvas_.SetDropMode(TRUE);
    }
    ASSERT_EQ(Doc()->GetObjectCount(), 3);
    ASSERT_EQ(Undos().size(), 3u);
    const std::wstring paths[] = {big, small, wide};
    for (int i = 0; i < 3; ++i) {
      auto* photo = static_cast<CPhotoObj*>(Doc()->GetObjectAt(i));
      EXPECT_EQ(photo->ImagePath, paths[i]);
      EXPECT_TRUE(SameRect(photo->GetRect(), expected[i])) << RectText(photo->GetRect());
      EXPECT_EQ(Undos()[i]->m_pObject, photo);
      EXPECT_NE(dynamic_cast<CAddCmd*>(Undos()[i]), nullptr);
    }
    // The one file that only looked like a picture is reported, once; the
    // text file was never offered as one.
    EXPECT_EQ(boxes, std::vector<std::wstring>{failedText_});
    EXPECT_TRUE(::PathFileExistsW(liarW.c_str()));
    std::vector<LPARAM> expectedPosts;
    for (int i = 0; i < 3; ++i) expectedPosts.insert(expectedPosts.end(), kUndoButtons.begin(), kUndoButtons.end());
    EXPECT_EQ(TakeToolButtonPosts(), expectedPosts);
  }
}

TEST_F(DropsTest, OneFileReplacesTheMarkedPhotoOrBecomesANewOne) {
  const std::wstring oldPicture = Picture(L"old.png", 200, 100);
  const std::wstring newPicture = Picture(L"new.png", 90, 60);
  CPhotoObj* photo = AddPhoto(RECT{100, 100, 300, 200}, oldPicture);

  // Over the photo: the drag marks it, the drop replaces its picture.
  DragFiles({newPicture}, POINT{150, 150});
  EXPECT_EQ(photo->ImagePath, newPicture);
  EXPECT_EQ(Doc()->GetObjectCount(), 1);
  EXPECT_EQ(Doc()->GetHighlighted(), nullptr);
  auto* command = dynamic_cast<CPhotoImageCmd*>(Undos().back());
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->m_strOldPath, oldPicture);
  canvas_.Undo();
  EXPECT_EQ(photo->ImagePath, oldPicture);

  // Beside it: a new photo centred on the point.
  DragFiles({newPicture}, POINT{500, 400});
  ASSERT_EQ(Doc()->GetObjectCount(), 2);
  EXPECT_TRUE(SameRect(Doc()->GetObjectAt(1)->GetRect(), RECT{455, 370, 545, 430}));

  // A single file that is no picture by name or by content adds nothing.
  const std::string notes = files_.Write("notes.txt", "shopping list");
  const std::string liar = files_.Write("liar.jpg", "I only look like a picture");
  for (const std::string& name : {notes, liar}) {
    for (const POINT at : {POINT{150, 150}, POINT{600, 450}}) {
      const PageState before = State();
      const std::vector<std::wstring> boxes =
          Boxes([&] { DragFiles({std::wstring(name.begin(), name.end())}, at); });
      ExpectUnchanged(before);
      EXPECT_EQ(photo->ImagePath, oldPicture);
      EXPECT_EQ(boxes.size(), name == liar ? 1u : 0u);
    }
  }
}

TEST_F(DropsTest, DroppedFilesWithoutAPageAreLetGo) {
  canvas_.SetDropMode(FALSE);
  canvas_.DestroyCtrls();  // no page, no history
  ASSERT_EQ(canvas_.GetPageDoc(), nullptr);
  canvas_.SendMessage(WM_DROPFILES,
                      reinterpret_cast<WPARAM>(MakeDropFiles({Picture(L"p.png", 64, 48)}, POINT{10, 10})));
  EXPECT_EQ(canvas_.GetPageDoc(), nullptr);
  // An OLE drop makes the page it lands on.
  canvas_.SetDropMode(TRUE);
  DragFiles({Picture(L"q.png", 64, 48)}, POINT{400, 300});
  ASSERT_NE(canvas_.GetPageDoc(), nullptr);
  EXPECT_EQ(canvas_.GetPageDoc()->GetObjectCount(), 1);
  ASSERT_NE(canvas_.GetUndoCtrl(), nullptr);
  EXPECT_EQ(canvas_.GetUndoCtrl()->GetUndoStack().size(), 1u);
}
