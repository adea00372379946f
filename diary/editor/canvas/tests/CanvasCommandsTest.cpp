// The canvas's commands: keys as the edit page passes them on (with Ctrl or
// Shift, with the text editor focused, on a locked object, with the canvas
// hidden), the mouse wheel, the menu commands and the picture-edit bar.
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <algorithm>

#include "CanvasFixture.h"
#include "foundation/Tools.h"

using namespace canvastest;

namespace {

const RECT kRect{100, 100, 300, 200};

// The numeric pad's plus and minus, as virtual keys.
constexpr int kPadPlus = 0x6B;
constexpr int kPadMinus = 0x6D;

// One item of an open pop-up menu: its text (empty for a separator) and
// whether it can be chosen.
struct MenuItem {
  std::wstring text;
  bool enabled;
  bool operator==(const MenuItem& o) const { return text == o.text && enabled == o.enabled; }
};

// Right-clicks the canvas and reads the menu that opens (looking for it
// until it is up, for a few seconds at most); it is dismissed without a
// choice. Empty when no menu opened.
std::vector<MenuItem> RightClickMenu(CWnd& canvas, POINT at) {
  std::vector<MenuItem> items;
  bool looked = false;
  QTimer poll;
  int triesLeft = 200;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu && --triesLeft > 0) return;
    poll.stop();
    looked = true;
    if (!menu) return;
    for (QAction* action : menu->actions())
      items.push_back({action->isSeparator() ? std::wstring() : action->text().toStdWString(), action->isEnabled()});
    menu->hide();
  });
  poll.start(15);
  canvas.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
  kit::RunUntil([&looked] { return looked; }, 5000);
  poll.stop();
  kit::RunUntilIdle(100);
  return items;
}

std::wstring Text(UINT id) { return CTools::LoadResString(id); }

}  // namespace

TEST_F(CanvasTest, TheRightButtonOpensThePageMenuOrTheObjectsMenu) {
  CPhotoObj* photo = AddPhoto(kRect, Picture(L"r.png", 200, 100));
  CTextObj* text = AddText(RECT{400, 300, 570, 332});

  // Empty space, nothing selected, nothing copied: copy and paste greyed.
  std::vector<MenuItem> items = RightClickMenu(canvas_, {700, 550});
  EXPECT_EQ(items, (std::vector<MenuItem>{
                       {Text(426), false}, {Text(427), false}, {Text(437), true}, {Text(447), true}}));

  // With a selection and a copy, both can be chosen.
  Doc()->SetSelected(photo);
  canvas_.SendMessage(WM_COMMAND, 1001);
  items = RightClickMenu(canvas_, {700, 550});
  ASSERT_EQ(items.size(), 4u);
  EXPECT_TRUE(items[0].enabled);
  EXPECT_TRUE(items[1].enabled);

  // On an object: it is selected and its own menu opens; a text gets its
  // editor.
  Doc()->SetSelected(nullptr);
  items = RightClickMenu(canvas_, {450, 310});
  EXPECT_EQ(Doc()->GetSelected(), text);
  EXPECT_TRUE(TextEditorShown());
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0].text, Text(426));
  items = RightClickMenu(canvas_, {150, 150});
  EXPECT_EQ(Doc()->GetSelected(), photo);
  EXPECT_TRUE(PictureBarShown());
  EXPECT_FALSE(items.empty());
}

TEST_F(CanvasTest, KeysActOnTheSelectionUnlessTheEditorHasTheFocus) {
  struct Case {
    const char* name;
    int qtKey;
    Qt::KeyboardModifiers mods;
    bool editorFocus;
    bool locked;
    RECT rectAfter;
    int recorded;  // commands recorded
    bool deleted;
  } cases[] = {
      {"right", Qt::Key_Right, Qt::NoModifier, false, false, {102, 100, 302, 200}, 1, false},
      {"left", Qt::Key_Left, Qt::NoModifier, false, false, {98, 100, 298, 200}, 1, false},
      {"up", Qt::Key_Up, Qt::NoModifier, false, false, {100, 98, 300, 198}, 1, false},
      {"down", Qt::Key_Down, Qt::NoModifier, false, false, {100, 102, 300, 202}, 1, false},
      {"Ctrl+right widens to the right", Qt::Key_Right, Qt::ControlModifier, false, false, {100, 100, 302, 200}, 1,
       false},
      {"Shift+right narrows from the left", Qt::Key_Right, Qt::ShiftModifier, false, false, {102, 100, 300, 200}, 1,
       false},
      {"Ctrl+up", Qt::Key_Up, Qt::ControlModifier, false, false, {100, 98, 300, 200}, 1, false},
      {"Shift+left", Qt::Key_Left, Qt::ShiftModifier, false, false, {100, 100, 298, 200}, 1, false},
      {"Ctrl+Shift+down: Ctrl first", Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier, false, false,
       {100, 100, 300, 202}, 1, false},
      {"right on a locked photo", Qt::Key_Right, Qt::NoModifier, false, true, kRect, 0, false},
      {"right with the editor focused", Qt::Key_Right, Qt::NoModifier, true, false, kRect, 0, false},
      {"plus key", Qt::Key_Equal, Qt::NoModifier, false, false, {80, 90, 320, 210}, 1, false},
      {"numeric-pad plus", kPadPlus, Qt::NoModifier, false, false, {80, 90, 320, 210}, 1, false},
      {"numeric-pad minus", kPadMinus, Qt::NoModifier, false, false, {120, 110, 280, 190}, 1, false},
      {"minus", Qt::Key_Minus, Qt::NoModifier, false, false, {120, 110, 280, 190}, 1, false},
      {"plus with the editor focused", Qt::Key_Equal, Qt::NoModifier, true, false, kRect, 0, false},
      {"minus on a locked photo", Qt::Key_Minus, Qt::NoModifier, false, true, kRect, 0, false},
      {"delete", Qt::Key_Delete, Qt::NoModifier, false, false, kRect, 1, true},
      {"delete with the editor focused", Qt::Key_Delete, Qt::NoModifier, true, false, kRect, 0, false},
  };
  const std::wstring picture = Picture(L"k.png", 200, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    canvas_.TakePage(new CDiaryPageDoc(kSerial));
    History()->Clear();
    CTextObj* text = AddText(RECT{500, 400, 670, 432});
    CPhotoObj* photo = AddPhoto(kRect, picture);
    photo->SetLocked(c.locked);
    if (c.editorFocus) {
      canvas_.OpenTextEditor(text, 1);
      canvas_.GetTextEditor()->m_richEdit.SetFocus();
      ASSERT_TRUE(canvas_.IsTextEditorFocused());
    } else {
      canvas_.OpenTextEditor(nullptr, 2);
    }
    Doc()->SetSelected(photo);
    if (c.qtKey == kPadPlus || c.qtKey == kPadMinus)
      host_.SendMessage(WM_KEYDOWN, c.qtKey, 0);  // the window layer has no numeric-pad keys
    else
      kit::Key(host_.GetSafeHwnd(), c.qtKey, c.mods);
    kit::RunUntilIdle(100);
    EXPECT_EQ(static_cast<int>(Undos().size()), c.recorded);
    EXPECT_EQ(Doc()->IndexOf(photo) < 0, c.deleted);
    if (!c.deleted) {
      EXPECT_TRUE(SameRect(photo->GetRect(), c.rectAfter)) << RectText(photo->GetRect());
    }
  }
}

TEST_F(CanvasTest, CtrlKeysWorkThePageEvenWithTheEditorFocused) {
  CTextObj* text = AddText(RECT{500, 400, 670, 432});
  CPhotoObj* photo = AddPhoto(kRect);
  Doc()->SetSelected(photo);
  canvas_.MoveByKey(VK_RIGHT);
  const RECT moved{102, 100, 302, 200};
  canvas_.OpenTextEditor(text, 1);
  canvas_.GetTextEditor()->m_richEdit.SetFocus();
  ASSERT_TRUE(canvas_.IsTextEditorFocused());

  // Ctrl+Z is the editor's box's own undo of its typing: the page's last
  // change stays. Ctrl+F11 undoes the page, Ctrl+Y redoes it.
  kit::Key(host_.GetSafeHwnd(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(SameRect(photo->GetRect(), moved));
  kit::Key(host_.GetSafeHwnd(), Qt::Key_F11, Qt::ControlModifier);
  EXPECT_TRUE(SameRect(photo->GetRect(), kRect));
  kit::Key(host_.GetSafeHwnd(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_TRUE(SameRect(photo->GetRect(), moved));
  // Y without Ctrl does nothing to the page.
  kit::Key(host_.GetSafeHwnd(), Qt::Key_Y);
  EXPECT_TRUE(SameRect(photo->GetRect(), moved));
  // With the editor gone Ctrl+Z undoes the page.
  canvas_.OpenTextEditor(nullptr, 2);
  ASSERT_FALSE(canvas_.IsTextEditorFocused());
  kit::Key(host_.GetSafeHwnd(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(SameRect(photo->GetRect(), kRect));

  // A hidden canvas takes no keys at all.
  canvas_.GetTextEditor()->ShowWindow(SW_HIDE);
  canvas_.ShowWindow(SW_HIDE);
  kit::Key(host_.GetSafeHwnd(), Qt::Key_Right);
  kit::Key(host_.GetSafeHwnd(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_TRUE(SameRect(photo->GetRect(), kRect));
}

TEST_F(CanvasTest, TheWheelScalesTheSelectionAboutItsCentre) {
  struct Case {
    const char* name;
    RECT rect;
    short delta;
    RECT after;
  } cases[] = {
      {"toward the user grows", {100, 100, 300, 200}, -120, {80, 90, 320, 210}},
      {"away shrinks", {100, 100, 300, 200}, 120, {120, 110, 280, 190}},
      {"12 x 12 shrinks to 10 x 10", {100, 100, 112, 112}, 120, {101, 101, 111, 111}},
      {"11 x 11 is not shrunk", {100, 100, 111, 111}, 120, {100, 100, 111, 111}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    canvas_.TakePage(new CDiaryPageDoc(kSerial));
    History()->Clear();
    CPhotoObj* photo = AddPhoto(c.rect);
    Doc()->SetSelected(photo);
    LRESULT result = 1;
    EXPECT_EQ(canvas_.FilterPageMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(c.delta)), 0, &result), 0);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(SameRect(photo->GetRect(), c.after)) << RectText(photo->GetRect());
    const bool changed = !SameRect(c.rect, c.after);
    ASSERT_EQ(Undos().size(), changed ? 1u : 0u);
    if (changed) {
      auto* command = dynamic_cast<CRectPositionCmd*>(Undos().back());
      ASSERT_NE(command, nullptr);
      EXPECT_TRUE(SameRect(command->m_rcOld, c.rect));
      EXPECT_TRUE(SameRect(command->m_rcNew, c.after));
    }
  }
}

TEST_F(CanvasTest, MenuCommandsOnLayersLocksTurnsAndColour) {
  CPhotoObj* bottom = AddPhoto(RECT{10, 10, 110, 110});
  CPhotoObj* top = AddPhoto(RECT{200, 200, 300, 300}, Picture(L"m.png", 100, 100));

  // Layer moves at the ends of the list change and record nothing, but the
  // common ending still marks the page and refreshes the buttons.
  struct LayerCase {
    CPhotoObj* object;
    UINT id;
    int indexAfter;
    size_t recorded;
  } layers[] = {{top, 1004, 1, 0}, {top, 1006, 1, 0}, {bottom, 1005, 0, 0}, {bottom, 1007, 0, 0},
                {bottom, 1004, 1, 1}};
  for (const LayerCase& c : layers) {
    SCOPED_TRACE(c.id);
    History()->Clear();
    Doc()->SetSelected(c.object);
    Doc()->SetModified(0);
    TakeToolButtonPosts();
    canvas_.SendMessage(WM_COMMAND, c.id);
    EXPECT_EQ(Doc()->IndexOf(c.object), c.indexAfter);
    EXPECT_EQ(Undos().size(), c.recorded);
    EXPECT_EQ(Doc()->IsModified(), 1);
    const std::vector<LPARAM> posts = TakeToolButtonPosts();
    EXPECT_EQ(std::count(posts.begin(), posts.end(), ID_TOOL_UNDO), 1);
  }

  // Delete, then undo: the object comes back where it stood.
  History()->Clear();
  Doc()->SetSelected(top);  // now at index 0
  canvas_.SendMessage(WM_COMMAND, 1008);
  EXPECT_EQ(Doc()->IndexOf(top), -1);
  canvas_.Undo();
  EXPECT_EQ(Doc()->IndexOf(top), 0);

  // Turns: 30 degrees back to 0 and undone gives 30 again.
  top->SetAngle(30);
  Doc()->SetSelected(top);
  canvas_.SendMessage(WM_COMMAND, 1017);
  EXPECT_EQ(top->GetAngle(), 0.0);
  canvas_.Undo();
  EXPECT_EQ(top->GetAngle(), 30.0);
  canvas_.SendMessage(WM_COMMAND, 1019);
  EXPECT_EQ(top->GetAngle(), 300.0);

  // Black and white, twice.
  canvas_.SendMessage(WM_COMMAND, 1030);
  EXPECT_EQ(top->GetColorMode(), 1);
  canvas_.SendMessage(WM_COMMAND, 1030);
  EXPECT_EQ(top->GetColorMode(), 0);

  // Saving as a picture goes to the main window and does not mark the page.
  Doc()->SetModified(0);
  TakeMainPosts(UWM_SAVE_PAGE_IMAGE);
  canvas_.SendMessage(WM_COMMAND, 1013);
  EXPECT_EQ(TakeMainPosts(UWM_SAVE_PAGE_IMAGE).size(), 1u);
  EXPECT_EQ(Doc()->IsModified(), 0);

  // Paste with an empty copy buffer adds nothing; copy then paste adds one.
  History()->Clear();
  canvas_.SendMessage(WM_COMMAND, 1003);
  EXPECT_EQ(Doc()->GetObjectCount(), 2);
  canvas_.SendMessage(WM_COMMAND, 1001);
  canvas_.SendMessage(WM_COMMAND, 1003);
  EXPECT_EQ(Doc()->GetObjectCount(), 3);
  EXPECT_EQ(Doc()->GetSelected(), Doc()->GetObjectAt(2));
  EXPECT_EQ(Undos().size(), 1u);
}

TEST_F(CanvasTest, LockingATextHidesItsEditorAndUnlockingByMenuShowsIt) {
  CTextObj* text = AddText(RECT{100, 100, 270, 132});
  Press({150, 110});
  Release({150, 110});
  ASSERT_TRUE(TextEditorShown());
  canvas_.SendMessage(WM_COMMAND, 1011);
  EXPECT_TRUE(text->IsLocked());
  EXPECT_FALSE(TextEditorShown());
  EXPECT_TRUE(canvas_.GetTextEditor()->m_textObj.IsLocked());
  canvas_.SendMessage(WM_COMMAND, 1011);
  EXPECT_FALSE(text->IsLocked());
  EXPECT_TRUE(TextEditorShown());

  canvas_.SendMessage(WM_COMMAND, 1011);
  canvas_.Undo();  // unlocked by undo: the editor stays hidden
  EXPECT_FALSE(text->IsLocked());
  EXPECT_FALSE(TextEditorShown());
}

TEST_F(CanvasTest, PictureBarCommandsActOnTheSelectedPhoto) {
  CPhotoObj* photo = AddPhoto(kRect, Picture(L"b.png", 400, 200));
  Doc()->SetSelected(photo);
  struct Case {
    const char* name;
    WPARAM id;
    LPARAM value;
    int flagsBefore;
    int flagsAfter;
  } flips[] = {
      {"mirror left-right sets bit 1", 10866, 0, 2, 3},
      {"mirror left-right again keeps bit 16 alone", 10866, 0, 1 | 16 | 2, 16},
      {"mirror top-bottom sets bit 16", 10867, 0, 1, 17},
      {"mirror top-bottom again keeps bit 1 alone", 10867, 0, 16 | 4 | 1, 1},
  };
  for (const Case& c : flips) {
    SCOPED_TRACE(c.name);
    photo->ResvInt1 = c.flagsBefore;
    photo->m_bFlipXRequest = photo->m_bFlipYRequest = 0;
    Doc()->SetModified(0);
    EXPECT_EQ(canvas_.SendMessage(UWM_IMAGE_EDITED, c.id, c.value), 0);
    EXPECT_EQ(photo->ResvInt1, c.flagsAfter);
    EXPECT_EQ(c.id == 10866 ? photo->m_bFlipXRequest : photo->m_bFlipYRequest, 1);
    EXPECT_EQ(Doc()->IsModified(), 1);
  }
  EXPECT_TRUE(Undos().empty());

  // The crop widens and narrows; the opacity follows the pop-up.
  const RECT crop = photo->GetImageRect();
  canvas_.SendMessage(UWM_IMAGE_EDITED, 10869, 0);
  const RECT narrowed = photo->GetImageRect();
  EXPECT_LT(narrowed.right - narrowed.left, crop.right - crop.left);
  canvas_.SendMessage(UWM_IMAGE_EDITED, 10868, 0);
  EXPECT_GT(photo->GetImageRect().right - photo->GetImageRect().left, narrowed.right - narrowed.left);
  canvas_.SendMessage(UWM_IMAGE_EDITED, 10871, 40);
  EXPECT_EQ(photo->GetOpacity(), 40);
  EXPECT_TRUE(Undos().empty());

  // Turn: +90 with its command.
  canvas_.SendMessage(UWM_IMAGE_EDITED, 10865, 0);
  EXPECT_EQ(photo->GetAngle(), 90.0);
  ASSERT_EQ(Undos().size(), 1u);
  EXPECT_EQ(dynamic_cast<CFlexCmd*>(Undos().back())->m_nHandle, HANDLE_ROTATE);

  // Crop: the edit page is asked with the photo; its answer decides.
  host_.cropAnswer = TRUE;
  canvas_.SendMessage(UWM_IMAGE_EDITED, 10872, 0);
  ASSERT_EQ(host_.received.size(), 1u);
  EXPECT_EQ(host_.received[0].message, static_cast<UINT>(UWM_EDITPANEL_NOTIFY));
  EXPECT_EQ(host_.received[0].lParam, reinterpret_cast<LPARAM>(photo));

  // Delete asks first; a no keeps the photo.
  const std::vector<std::wstring> boxes =
      uitest::CollectBoxes([&] { canvas_.SendMessage(UWM_IMAGE_EDITED, 10873, 0); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], std::wstring(CTools::LoadResString(620)));
  kit::RunUntilIdle(100);
  EXPECT_EQ(Doc()->IndexOf(photo), 0);

  // Nothing is selected: nothing happens.
  Doc()->SetSelected(nullptr);
  Doc()->SetModified(0);
  canvas_.SendMessage(UWM_IMAGE_EDITED, 10871, 10);
  EXPECT_EQ(photo->GetOpacity(), 40);
  EXPECT_EQ(Doc()->IsModified(), 0);
}

TEST_F(CanvasTest, TheEditPopupCommandAsksTheEditPage) {
  canvas_.SendMessage(WM_COMMAND, 10334);
  kit::RunUntilIdle(100);
  EXPECT_EQ(host_.Count(UWM_EDIT_POPUP, 1), 1);
}
