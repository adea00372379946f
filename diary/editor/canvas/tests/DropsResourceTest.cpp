// Resources of every kind dragged onto the canvas through the OLE path: what
// each makes of the page, what it records, and that a refused resource
// leaves page and history as they were.
#include "DropsFixture.h"

using namespace canvastest;

namespace {

const std::vector<LPARAM> kResourceUndoButtons{ID_TOOL_UNDO, ID_TOOL_REDO};

RECT Centred(int cx, int cy, int w, int h) { return RECT{cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h}; }

}  // namespace

TEST_F(DropsTest, NewObjectsFitTheirPictureAndCentreOnTheDropPoint) {
  const struct {
    const char* name;
    int kind;
    int w, h;
    POINT at;
    RECT rect;
    BOOL ornament;
  } cases[] = {
      {"a 640 x 480 photo", RES_KIND_USERPHOTO, 640, 480, {400, 300}, {294, 220, 507, 380}, 0},
      {"a small photo keeps its size", RES_KIND_USERPHOTO, 100, 50, {150, 120}, Centred(150, 120, 100, 50), 0},
      {"a wide ornament", RES_KIND_ORNAMENT, 600, 100, {300, 400}, Centred(300, 400, 300, 50), 1},
      {"a shape", RES_KIND_REGION, 120, 120, {500, 200}, Centred(500, 200, 120, 120), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring path = Picture(L"res.png", c.w, c.h);
    const int count = Doc()->GetObjectCount();
    TakeToolButtonPosts();
    DragCell(path, c.kind, c.at);
    ASSERT_EQ(Doc()->GetObjectCount(), count + 1);
    auto* photo = static_cast<CPhotoObj*>(Doc()->GetObjectAt(count));
    ASSERT_EQ(photo->GetKind(), OBJ_KIND_PHOTO);
    EXPECT_TRUE(SameRect(photo->GetRect(), c.rect)) << RectText(photo->GetRect());
    EXPECT_EQ(photo->m_bOrnament, c.ornament);
    if (c.kind == RES_KIND_REGION) {
      EXPECT_EQ(photo->RgnShapeType, path);
      EXPECT_EQ(photo->GetPicture(), nullptr);
    } else {
      EXPECT_EQ(photo->ImagePath, path);
      // The whole picture shows (painting may trim a pixel to the box's aspect).
      const RECT& crop = photo->GetImageRect();
      EXPECT_EQ(crop.left, 0);
      EXPECT_EQ(crop.top, 0);
      EXPECT_NEAR(crop.right, static_cast<LONG>(photo->GetPicture()->GetWidth()), 1) << RectText(crop);
      EXPECT_NEAR(crop.bottom, static_cast<LONG>(photo->GetPicture()->GetHeight()), 1) << RectText(crop);
    }
    ASSERT_FALSE(Undos().empty());
    auto* add = dynamic_cast<CAddCmd*>(Undos().back());
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->m_pObject, photo);
    EXPECT_EQ(add->m_bOwnsObject, 0);
    EXPECT_EQ(TakeToolButtonPosts(), kResourceUndoButtons);
    // The drop let go of the drag picture, which its source owns.
    EXPECT_EQ(canvas_.GetDragImage(), nullptr);
  }
}

TEST_F(DropsTest, APhotoResourceChangesThePhotoItLandsOn) {
  const std::wstring oldPicture = Picture(L"old.png", 200, 100);
  const std::wstring newPicture = Picture(L"new.png", 90, 60);
  const std::wstring frame = Picture(L"frame.png", 200, 100);
  WritePicture(files_.wpath() + L"frameMask.png", 200, 100, 0xFFFFFFFF, 0xFFFFFFFF);

  // A photo under a text object, a locked photo and an ornament: only the
  // plain photo takes a resource.
  CPhotoObj* photo = AddPhoto(RECT{100, 100, 300, 200}, oldPicture);
  CPhotoObj* locked = AddPhoto(RECT{400, 100, 600, 200}, oldPicture);
  locked->SetLocked(TRUE);
  CPhotoObj* ornament = AddPhoto(RECT{100, 300, 300, 400}, oldPicture);
  ornament->m_bOrnament = 1;
  AddText(RECT{400, 300, 600, 400});
  Doc()->SetSelected(photo);

  const struct {
    const char* name;
    int kind;
    std::wstring path;
    POINT at;
    CBaseObj* changed;  // null: a new object
  } cases[] = {
      {"photo on the photo", RES_KIND_USERPHOTO, newPicture, {150, 150}, photo},
      {"frame on the photo", RES_KIND_PHOTOFRAME, frame, {150, 150}, photo},
      {"shape on the photo", RES_KIND_REGION, newPicture, {150, 150}, photo},
      {"photo on the locked photo", RES_KIND_USERPHOTO, newPicture, {500, 150}, nullptr},
      {"photo on the ornament", RES_KIND_USERPHOTO, newPicture, {200, 350}, nullptr},
      {"photo on the text", RES_KIND_USERPHOTO, newPicture, {500, 350}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int count = Doc()->GetObjectCount();
    const RECT before = photo->GetRect();
    TakeToolButtonPosts();
    DragCell(c.path, c.kind, c.at);
    EXPECT_EQ(TakeToolButtonPosts(), kResourceUndoButtons);
    if (!c.changed) {
      EXPECT_EQ(Doc()->GetObjectCount(), count + 1);
      EXPECT_NE(dynamic_cast<CAddCmd*>(Undos().back()), nullptr);
      continue;
    }
    EXPECT_EQ(Doc()->GetObjectCount(), count);
    EXPECT_TRUE(SameRect(photo->GetRect(), before));
    auto* command = dynamic_cast<CPhotoImageCmd*>(Undos().back());
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->m_pObject, photo);
    EXPECT_EQ(command->m_nKind, c.kind);
    EXPECT_EQ(command->m_strNewPath, c.path);
    switch (c.kind) {
      case RES_KIND_USERPHOTO: EXPECT_EQ(photo->ImagePath, c.path); break;
      case RES_KIND_PHOTOFRAME: EXPECT_EQ(photo->Frame, c.path); break;
      default: EXPECT_EQ(photo->RgnShapeType, c.path); break;
    }
  }
  // The photo's picture comes back with undo, and goes again with redo.
  canvas_.Undo();  // the text's new photo
  canvas_.Undo();  // the ornament's
  canvas_.Undo();  // the locked photo's
  canvas_.Undo();  // the shape
  EXPECT_TRUE(photo->RgnShapeType.empty());
  canvas_.Undo();  // the frame
  EXPECT_TRUE(photo->Frame.empty());
  canvas_.Undo();
  EXPECT_EQ(photo->ImagePath, oldPicture);
  EXPECT_EQ(photo->GetPicture()->GetWidth(), 200u);
  canvas_.Redo();
  EXPECT_EQ(photo->ImagePath, newPicture);
}

TEST_F(DropsTest, TheNoFrameCellTakesAnEmptySlotAwayOrOnlyTheFrame) {
  const std::wstring frame = Picture(L"frame.png", 200, 100);
  WritePicture(files_.wpath() + L"frameMask.png", 200, 100, 0xFFFFFFFF, 0xFFFFFFFF);
  CPhotoObj* slot = AddPhoto(RECT{100, 100, 300, 200});
  ASSERT_EQ(slot->SetFrame(frame), 0);
  CPhotoObj* photo = AddPhoto(RECT{400, 100, 600, 200}, Picture(L"p.png", 200, 100));
  ASSERT_EQ(photo->SetFrame(frame), 0);

  DragItem(L"", RES_KIND_PHOTOFRAME, 0, POINT{500, 150});
  EXPECT_TRUE(photo->Frame.empty());
  EXPECT_EQ(Doc()->IndexOf(photo), 1);
  auto* cleared = dynamic_cast<CPhotoImageCmd*>(Undos().back());
  ASSERT_NE(cleared, nullptr);
  EXPECT_TRUE(cleared->m_strNewPath.empty());

  DragItem(L"", RES_KIND_PHOTOFRAME, 0, POINT{200, 150});
  EXPECT_EQ(Doc()->IndexOf(slot), -1);
  EXPECT_EQ(Doc()->GetObjectCount(), 1);
  auto* deletion = dynamic_cast<CDelCmd*>(Undos().back());
  ASSERT_NE(deletion, nullptr);
  EXPECT_EQ(deletion->m_pObject, slot);
  EXPECT_EQ(deletion->m_bOwnsObject, 1);
  EXPECT_TRUE(Doc()->IsModified());

  canvas_.Undo();
  EXPECT_EQ(Doc()->IndexOf(slot), 0);  // back where it stood
  EXPECT_EQ(slot->Frame, frame);
  canvas_.Undo();
  EXPECT_EQ(photo->Frame, frame);
}

TEST_F(DropsTest, BackgroundsFontsAndThemes) {
  const std::wstring first = Picture(L"bk1.png", 160, 120);
  const std::wstring second = Picture(L"bk2.png", 160, 120);
  ASSERT_EQ(Doc()->SetBackground(first), 1);
  Doc()->GetIndexRecord().ReservInt2 = 1;  // template mode

  // A background: recorded, template mode off; undo brings the old one back.
  TakeToolButtonPosts();
  DragCell(second, RES_KIND_BKGROUND, POINT{300, 300});
  EXPECT_EQ(Doc()->GetBackgroundPath(), second);
  EXPECT_EQ(Doc()->GetIndexRecord().ReservInt2, 0);
  EXPECT_EQ(canvas_.GetBkFrameFlag(), 0);
  auto* command = dynamic_cast<CPhotoImageCmd*>(Undos().back());
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->m_nKind, RES_KIND_BKGROUND);
  EXPECT_EQ(TakeToolButtonPosts(), kResourceUndoButtons);
  canvas_.Undo();
  EXPECT_EQ(Doc()->GetBackgroundPath(), first);

  // A font dropped near the corner: a text box pushed inside the page.
  const size_t undos = Undos().size();
  TakeToolButtonPosts();
  DragItem(L"楷体", RES_KIND_FONT, 0, POINT{10, 10});
  ASSERT_EQ(Doc()->GetObjectCount(), 1);
  auto* text = dynamic_cast<CTextObj*>(Doc()->GetObjectAt(0));
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(SameRect(text->GetRect(), RECT{0, 0, 170, 32})) << RectText(text->GetRect());
  EXPECT_EQ(text->TextContent, L"请输入文字");
  EXPECT_EQ(text->FontType, L"楷体");
  EXPECT_EQ(text->GetColor(), 0xFF000000u);
  EXPECT_EQ(Undos().size(), undos + 1);
  EXPECT_EQ(TakeToolButtonPosts(), kResourceUndoButtons);

  // A theme: the edit page is asked to rebuild the page; nothing recorded.
  host_.received.clear();
  EXPECT_EQ(DragItem(L"/nowhere/海边.tmp", RES_KIND_THEME, 4321, POINT{400, 300}), DROPEFFECT_MOVE);
  ASSERT_EQ(host_.Count(UWM_APPLY_THEME, 4321), 1);
  for (const auto& r : host_.received) {
    if (r.message == UWM_APPLY_THEME) {
      EXPECT_EQ(r.lParam, kSerial);
    }
  }
  EXPECT_EQ(Undos().size(), undos + 1);
  EXPECT_TRUE(TakeToolButtonPosts().empty());
  EXPECT_EQ(Doc()->GetObjectCount(), 1);
}

TEST_F(DropsTest, EmptyPathsMakeNothingNew) {
  for (int kind : {RES_KIND_USERPHOTO, RES_KIND_PHOTOFRAME, RES_KIND_ORNAMENT}) {
    SCOPED_TRACE(kind);
    const PageState before = State();
    EXPECT_EQ(DragItem(L"", kind, 0, POINT{400, 300}), DROPEFFECT_MOVE);
    ExpectUnchanged(before);
  }
}

TEST_F(DropsTest, ARefusedResourceLeavesPageAndHistoryAsTheyWere) {
  // A change already undone: its redo must survive a refused drop too.
  CPhotoObj* photo = AddPhoto(RECT{100, 100, 300, 200}, Picture(L"p.png", 200, 100));
  Doc()->SetSelected(photo);
  canvas_.AddObjectCmd(OBJ_KIND_PHOTO);
  canvas_.Undo();
  const std::wstring whole = Picture(L"whole.png", 120, 90);
  const std::string png = testkit::ReadFileBytes(files_.path() + "/whole.png");
  const std::string text = files_.Write("words.png", "a letter, not a picture");
  const std::string empty = files_.Write("empty.bkg", "");
  const std::string cut = files_.Write("cut.png", png.substr(0, png.size() / 2));
  auto wide = [](const std::string& s) { return std::wstring(s.begin(), s.end()); };

  const struct {
    const char* name;
    std::wstring path;
    int kind;
    POINT at;
    bool box;  // 453 is shown
  } cases[] = {
      {"text named .png as a photo", wide(text), RES_KIND_USERPHOTO, {400, 300}, true},
      {"text named .png on a photo", wide(text), RES_KIND_USERPHOTO, {150, 150}, true},
      {"empty background", wide(empty), RES_KIND_BKGROUND, {400, 300}, true},
      {"truncated ornament", wide(cut), RES_KIND_ORNAMENT, {400, 300}, true},
      {"truncated frame on a photo", wide(cut), RES_KIND_PHOTOFRAME, {150, 150}, true},
      // Missing files are fetched; the fetch fails here, quietly.
      {"missing background", files_.wpath() + L"gone.bkg", RES_KIND_BKGROUND, {400, 300}, false},
      {"missing user photo", files_.wpath() + L"gone.jpg", RES_KIND_USERPHOTO, {150, 150}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TakeToolButtonPosts();
    const PageState before = State();
    const std::wstring oldImage = photo->ImagePath;
    const std::vector<std::wstring> boxes = Boxes([&] { DragItem(c.path, c.kind, 0, c.at); });
    ExpectUnchanged(before);
    EXPECT_EQ(photo->ImagePath, oldImage);
    EXPECT_TRUE(photo->Frame.empty());
    EXPECT_TRUE(TakeToolButtonPosts().empty());
    EXPECT_EQ(boxes, c.box ? std::vector<std::wstring>{failedText_} : std::vector<std::wstring>{});
    // A file that was there stays; a missing one was not made.
    EXPECT_EQ(::PathFileExistsW(c.path.c_str()) != FALSE, c.box);
  }
  EXPECT_EQ(History()->GetRedoStack().size(), 1u);
}

TEST_F(DropsTest, TrackingMarksWhatADragWouldLandOn) {
  CPhotoObj* photo = AddPhoto(RECT{100, 100, 300, 200}, Picture(L"p.png", 200, 100));
  CPhotoObj* locked = AddPhoto(RECT{400, 100, 600, 200});
  locked->SetLocked(TRUE);
  AddText(RECT{100, 300, 300, 400});
  canvas_.SetDragImage(nullptr);
  const struct {
    const char* name;
    POINT at;  // client point of the canvas, or (-1, -1): outside it
    int kind;
    CBaseObj* highlighted;
    int frame;
  } steps[] = {
      {"photo over a photo", {150, 150}, RES_KIND_USERPHOTO, photo, 0},
      {"frame over a locked photo", {500, 150}, RES_KIND_PHOTOFRAME, nullptr, 0},
      {"shape over the photo", {120, 120}, RES_KIND_REGION, photo, 0},
      {"photo over a text", {200, 350}, RES_KIND_USERPHOTO, nullptr, 0},
      {"shape back over the photo", {150, 150}, RES_KIND_REGION, photo, 0},
      {"leaving clears the mark", {-1, -1}, RES_KIND_REGION, nullptr, 0},
      {"background over the page", {400, 300}, RES_KIND_BKGROUND, nullptr, 1},
      {"ornaments mark nothing", {150, 150}, RES_KIND_ORNAMENT, nullptr, 1},
      {"leaving drops the frame", {-1, -1}, RES_KIND_BKGROUND, nullptr, 0},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.at.x < 0)
      kit::MoveMouse(source_.GetSafeHwnd(), POINT{40, 40});
    else
      CursorOver(s.at);
    canvas_.TrackDragOver(s.kind);
    EXPECT_EQ(Doc()->GetHighlighted(), s.highlighted);
    EXPECT_EQ(canvas_.GetBkFrameFlag(), s.frame);
  }
  // The green frame of a background drag is painted at once, and so is the
  // mark of the photo a photo would land on.
  CursorOver(POINT{400, 300});
  canvas_.TrackDragOver(RES_KIND_BKGROUND);
  CursorOver(POINT{150, 150});
  canvas_.TrackDragOver(RES_KIND_USERPHOTO);
  kit::RunUntilIdle(100);
  EXPECT_EQ(kit::PixelAt(canvas_.GetSafeHwnd(), 2, 300), RGB(0, 255, 0));
  EXPECT_EQ(kit::PixelAt(canvas_.GetSafeHwnd(), 400, 2), RGB(0, 255, 0));
  EXPECT_EQ(kit::PixelAt(canvas_.GetSafeHwnd(), 400, 300), RGB(255, 255, 255));
  kit::SavePng(canvas_.GetSafeHwnd(), QString::fromStdString(testkit::CaptureFolder() + "/canvas_drag_marks.png"));
}

TEST_F(DropsTest, DropModeSwitchesBetweenTheTargetAndDroppedFiles) {
  const std::wstring picture = Picture(L"p.png", 64, 48);
  auto acceptsFiles = [&] { return (canvas_.GetExStyle() & WS_EX_ACCEPTFILES) != 0; };
  // Off: OLE drags find no target on the canvas; dropped files are taken.
  CImageList stripImage;  // the strip's, which it deletes when its drag ends
  canvas_.SetDragImage(&stripImage);
  canvas_.SetDropMode(FALSE);
  EXPECT_EQ(canvas_.GetDragImage(), nullptr);
  EXPECT_TRUE(acceptsFiles());
  EXPECT_EQ(DragItem(picture, RES_KIND_USERPHOTO, 0, POINT{400, 300}), DROPEFFECT_NONE);
  EXPECT_EQ(Doc()->GetObjectCount(), 0);
  // On: the reverse.
  canvas_.SetDropMode(TRUE);
  EXPECT_FALSE(acceptsFiles());
  EXPECT_EQ(DragItem(picture, RES_KIND_USERPHOTO, 0, POINT{400, 300}), DROPEFFECT_MOVE);
  EXPECT_EQ(Doc()->GetObjectCount(), 1);
  // On twice stays registered (an ornament: a photo would land on the first).
  canvas_.SetDropMode(TRUE);
  EXPECT_EQ(DragItem(picture, RES_KIND_ORNAMENT, 0, POINT{400, 300}), DROPEFFECT_MOVE);
  EXPECT_EQ(Doc()->GetObjectCount(), 2);
}
