// The canvas under the mouse: what a press, a drag and a release do to the
// page, the selection, the drag state and the history, and the editors that
// follow the selection.
#include <algorithm>

#include "CanvasFixture.h"

using namespace canvastest;

namespace {

// One press-drag-release over a page holding one photo at (100, 100, 300,
// 200), and what it must leave behind.
struct MouseCase {
  const char* name;
  bool locked;
  bool preselect;  // the photo is selected before the press
  POINT press;
  std::vector<POINT> moves;
  POINT release;
  WPARAM releaseFlags;
  bool selectedAfter;
  RECT rectAfter;
  double angleAfter;
  // The recorded command: none, a move (dx, dy in a), a handle drag (the
  // handle code; its anchors are checked against the boxes).
  enum { kNone, kMove, kFlex } command;
  POINT moveBy;
  int handle;
};

const RECT kPhotoRect{100, 100, 300, 200};

struct ObjectBoxProbe {
  RECT rect;
  double angle;
};

const MouseCase kMouseCases[] = {
    {"press on empty space", false, true, {600, 500}, {}, {600, 500}, 0, false, kPhotoRect, 0, MouseCase::kNone,
     {}, 0},
    {"click on the photo", false, false, {150, 150}, {}, {150, 150}, 0, true, kPhotoRect, 0, MouseCase::kNone, {}, 0},
    {"click on a handle", false, true, {300, 200}, {}, {300, 200}, 0, true, kPhotoRect, 0, MouseCase::kNone, {}, 0},
    {"move drag", false, false, {150, 150}, {{170, 160}, {200, 180}}, {200, 180}, 0, true, {150, 130, 350, 230}, 0,
     MouseCase::kMove, {50, 30}, 0},
    {"locked photo", true, false, {150, 150}, {{170, 160}, {200, 180}}, {200, 180}, 0, true, kPhotoRect, 0,
     MouseCase::kNone, {}, 0},
    {"released outside the canvas", false, false, {150, 150}, {{500, 400}, {850, 650}}, {850, 650}, 0, true,
     {800, 600, 1000, 700}, 0, MouseCase::kMove, {700, 500}, 0},
    {"released with Ctrl held", false, false, {150, 150}, {{160, 170}}, {160, 170}, MK_CONTROL, true,
     {110, 120, 310, 220}, 0, MouseCase::kMove, {10, 20}, 0},
    {"resize by the bottom-right handle", false, true, {300, 200}, {{320, 210}, {340, 230}}, {340, 230}, 0, true,
     {100, 100, 360, 230}, 0, MouseCase::kFlex, {}, HANDLE_BOTTOM_RIGHT},
    {"resize by a handle of an unselected photo", false, false, {100, 150}, {{60, 150}}, {60, 150}, 0, true,
     {60, 100, 300, 200}, 0, MouseCase::kFlex, {}, HANDLE_LEFT},
    {"turn by the rotation handle", false, true, {200, 70}, {{260, 120}, {300, 150}}, {300, 150}, 0, true, kPhotoRect,
     90, MouseCase::kFlex, {}, HANDLE_ROTATE},
};

}  // namespace

TEST_F(CanvasTest, MouseDragsChangeThePageAndRecordAsTheyShould) {
  for (const MouseCase& c : kMouseCases) {
    SCOPED_TRACE(c.name);
    canvas_.TakePage(new CDiaryPageDoc(kSerial));
    History()->Clear();
    CPhotoObj* photo = AddPhoto(kPhotoRect);
    photo->SetLocked(c.locked);
    if (c.preselect) Doc()->SetSelected(photo);
    TakeToolButtonPosts();

    const ObjectBoxProbe before{photo->GetRect(), photo->GetAngle()};
    Press(c.press);
    for (const POINT& p : c.moves) {
      Move(p);
      // Handle drags only draw their outline: the photo changes at release.
      if (c.command == MouseCase::kFlex) {
        EXPECT_TRUE(SameRect(photo->GetRect(), before.rect));
      }
    }
    Release(c.release, c.releaseFlags);

    EXPECT_EQ(canvas_.GetDragMode(), EDIT_DRAG_IDLE);
    EXPECT_EQ(canvas_.GetActiveHandle(), 0);
    EXPECT_EQ(Doc()->GetSelected() == photo, c.selectedAfter);
    EXPECT_TRUE(SameRect(photo->GetRect(), c.rectAfter)) << RectText(photo->GetRect());
    EXPECT_NEAR(photo->GetAngle(), c.angleAfter, 1e-6);

    const std::vector<LPARAM> posts = TakeToolButtonPosts();
    const bool refreshed = std::count(posts.begin(), posts.end(), ID_TOOL_UNDO) == 1 &&
                           std::count(posts.begin(), posts.end(), ID_TOOL_REDO) == 1;
    if (c.command == MouseCase::kNone) {
      EXPECT_TRUE(Undos().empty());
      EXPECT_FALSE(refreshed);
      continue;
    }
    ASSERT_EQ(Undos().size(), 1u);
    EXPECT_TRUE(refreshed);
    EXPECT_EQ(Doc()->IsModified(), 1);
    if (c.command == MouseCase::kMove) {
      auto* move = dynamic_cast<CMoveCmd*>(Undos().back());
      ASSERT_NE(move, nullptr);
      EXPECT_EQ(move->m_pObject, photo);
      EXPECT_EQ(move->dx, c.moveBy.x);
      EXPECT_EQ(move->dy, c.moveBy.y);
    } else {
      auto* flex = dynamic_cast<CFlexCmd*>(Undos().back());
      ASSERT_NE(flex, nullptr);
      EXPECT_EQ(flex->m_nHandle, c.handle);
      // The command holds the handle's anchors, not the mouse points.
      CPhotoObj probe;
      probe.SetRect(before.rect);
      probe.SetAngle(before.angle);
      const POINT from = CBaseEditPanel::GetHandleAnchor(&probe, c.handle);
      const POINT to = CBaseEditPanel::GetHandleAnchor(photo, c.handle);
      EXPECT_EQ(flex->x1, from.x);
      EXPECT_EQ(flex->y1, from.y);
      EXPECT_EQ(flex->x2, to.x);
      EXPECT_EQ(flex->y2, to.y);
    }
  }
}

TEST_F(CanvasTest, AMoveDragMovesThePhotoLiveAndEveryPressTellsTheEditPage) {
  CPhotoObj* photo = AddPhoto(kPhotoRect);
  Press({150, 150});
  EXPECT_EQ(canvas_.GetDragMode(), EDIT_DRAG_MOVE);
  Move({160, 155});
  EXPECT_TRUE(SameRect(photo->GetRect(), RECT{110, 105, 310, 205}));
  // A move without the button down moves nothing.
  Move({190, 190}, 0);
  EXPECT_TRUE(SameRect(photo->GetRect(), RECT{110, 105, 310, 205}));
  Release({160, 155});
  Press({600, 500});
  Release({600, 500});
  kit::RunUntilIdle(100);
  EXPECT_EQ(host_.Count(UWM_EDIT_POPUP, 0), 2);

  // Without a page the press still tells the edit page, and nothing else.
  canvas_.TakePage(nullptr);
  Press({150, 150});
  EXPECT_EQ(::GetCapture(), nullptr);
  kit::RunUntilIdle(100);
  EXPECT_EQ(host_.Count(UWM_EDIT_POPUP, 0), 3);
}

TEST_F(CanvasTest, ADoubleClickIsOnlyItsTwoClicks) {
  CPhotoObj* photo = AddPhoto(kPhotoRect);
  Press({150, 150});
  Release({150, 150});
  canvas_.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(150, 150));
  Release({150, 150});
  EXPECT_EQ(Doc()->GetSelected(), photo);
  EXPECT_TRUE(SameRect(photo->GetRect(), kPhotoRect));
  EXPECT_TRUE(Undos().empty());
  EXPECT_EQ(canvas_.GetDragMode(), EDIT_DRAG_IDLE);
}

TEST_F(CanvasTest, ThePictureBarStaysOnTheCanvas) {
  // The canvas is 800 x 600 at (100, 100) on the screen; below it the page
  // has its own buttons, which the bar must leave free.
  struct Case {
    const char* name;
    RECT photo;
    POINT click;
    int left, top;  // the bar's top-left corner on the canvas; top -1: at the bottom, -2: above the photo
  };
  const Case cases[] = {
      {"room below", {100, 100, 300, 200}, {150, 150}, 100, 206},
      {"near the bottom: above", {100, 400, 300, 590}, {150, 500}, 100, -2},
      {"filling the canvas: inside", {0, 0, 800, 600}, {400, 300}, 0, -1},
      {"at the right edge", {700, 100, 800, 200}, {750, 150}, -3, 206},
  };
  // The bar as large as the skin makes it (the test's skin has no picture
  // for it): made by a first selection, then given its size.
  CPhotoObj* first = AddPhoto(RECT{10, 10, 50, 50}, Picture(L"p.png", 320, 240));
  Press({20, 20});
  Release({20, 20});
  ASSERT_TRUE(PictureBarShown());
  canvas_.GetImgEditWnd()->SetWindowPos(nullptr, 0, 0, 282, 36, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Doc()->RemoveObject(first);
  delete first;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPhotoObj* photo = AddPhoto(c.photo, Picture(L"p.png", 320, 240));
    Press(c.click);
    Release(c.click);
    ASSERT_EQ(Doc()->GetSelected(), photo);
    ASSERT_TRUE(PictureBarShown());
    CRect bar;
    canvas_.GetImgEditWnd()->GetWindowRect(&bar);
    const int left = c.left == -3 ? 800 - bar.Width() : c.left;
    EXPECT_EQ(bar.left, 100 + left);
    if (c.top == -2) {
      // Above the photo, clear of it (and of its turn handle above it).
      EXPECT_LE(bar.bottom, 100 + c.photo.top - 6);
      EXPECT_GE(bar.top, 100);
    } else {
      EXPECT_EQ(bar.top, 100 + (c.top == -1 ? 600 - bar.Height() : c.top));
    }
    EXPECT_LE(bar.bottom, 700);
    EXPECT_LE(bar.right, 900);
    Doc()->RemoveObject(photo);
    delete photo;
  }
}

TEST_F(CanvasTest, TheSelectionBringsItsEditorAndHidesTheOther) {
  AddPhoto(kPhotoRect, Picture(L"p.png", 320, 240));
  CTextObj* text = AddText(RECT{400, 300, 570, 332});
  CTextObj* locked = AddText(RECT{400, 400, 570, 432}, L"锁住的字");
  locked->SetLocked(TRUE);

  // A text: the editor at the canvas window's bottom-right corner, on a copy.
  Press({450, 310});
  Release({450, 310});
  ASSERT_TRUE(TextEditorShown());
  CRect editor;
  canvas_.GetTextEditor()->GetWindowRect(&editor);
  EXPECT_EQ(editor.left, 900 - 232);
  EXPECT_EQ(editor.top, 700 - 354);
  EXPECT_EQ(editor.Width(), 232);
  EXPECT_EQ(editor.Height(), 354);
  EXPECT_EQ(canvas_.GetTextEditor()->m_textObj.TextContent, text->TextContent);
  EXPECT_NE(&canvas_.GetTextEditor()->m_textObj, text);
  EXPECT_FALSE(PictureBarShown());

  // A photo: the bar below its lowest corner, the text editor hidden.
  Press({150, 150});
  Release({150, 150});
  EXPECT_FALSE(TextEditorShown());
  ASSERT_TRUE(PictureBarShown());
  CRect bar;
  canvas_.GetImgEditWnd()->GetWindowRect(&bar);
  EXPECT_EQ(bar.left, 100 + 100);
  EXPECT_EQ(bar.top, 100 + 200 + 6);

  // A locked text is selected, and its editor stays hidden.
  Press({450, 410});
  Release({450, 410});
  EXPECT_EQ(Doc()->GetSelected(), locked);
  EXPECT_FALSE(TextEditorShown());
  EXPECT_FALSE(PictureBarShown());

  // Empty space: no selection, both editors hidden.
  Press({700, 550});
  Release({700, 550});
  EXPECT_EQ(Doc()->GetSelected(), nullptr);
  EXPECT_FALSE(TextEditorShown());
  EXPECT_FALSE(PictureBarShown());

  // Hiding the canvas's module destroys the bar; the next photo makes one.
  Press({150, 150});
  Release({150, 150});
  ASSERT_TRUE(PictureBarShown());
  EXPECT_EQ(canvas_.ShowModuleWnd(FALSE, nullptr), 0);
  EXPECT_EQ(canvas_.GetImgEditWnd(), nullptr);
  EXPECT_TRUE(canvas_.IsWindowVisible());
  Press({150, 150});
  Release({150, 150});
  EXPECT_TRUE(PictureBarShown());
}

TEST_F(CanvasTest, ThePictureBarWantsAnUnlockedVisiblePhotoWithAPicture) {
  const std::wstring picture = Picture(L"bar.png", 200, 100);
  struct Case {
    const char* name;
    bool picture, locked, ornament;
    bool shown;
  } cases[] = {
      {"photo with a picture", true, false, false, true},
      {"empty slot", false, false, false, false},
      {"locked photo", true, true, false, false},
      {"ornament", true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    canvas_.TakePage(new CDiaryPageDoc(kSerial));
    CPhotoObj* photo = AddPhoto(kPhotoRect, c.picture ? picture : L"");
    photo->SetLocked(c.locked);
    photo->m_bOrnament = c.ornament ? 1 : 0;
    Press({150, 150});
    Release({150, 150});
    EXPECT_EQ(PictureBarShown(), c.shown);
    canvas_.ShowObjectEditors(SW_SHOW);
    EXPECT_EQ(PictureBarShown(), c.shown);
  }
}

TEST_F(CanvasTest, ThePointerShowsWhatAPressWouldDo) {
  CPhotoObj* photo = AddPhoto(kPhotoRect);
  Doc()->SetSelected(photo);
  auto cursor = [](UINT id) { return ::LoadCursorW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(id)); };
  struct Case {
    const char* name;
    POINT at;
    HCURSOR want;
  } cases[] = {
      {"corner handle", {300, 200}, cursor(IDC_PANEL_RESIZE)},
      {"edge handle", {200, 100}, cursor(IDC_PANEL_RESIZE)},
      {"rotation handle", {200, 70}, cursor(IDC_PANEL_ROTATE)},
      {"body", {150, 150}, cursor(IDC_PANEL_MOVE)},
      {"empty page", {600, 500}, ::LoadCursorW(nullptr, IDC_ARROW)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.want, nullptr);
    Move(c.at, 0);
    EXPECT_EQ(::GetCursor(), c.want);
  }
  // Three different program cursors.
  EXPECT_NE(cursor(IDC_PANEL_RESIZE), cursor(IDC_PANEL_MOVE));
  EXPECT_NE(cursor(IDC_PANEL_MOVE), cursor(IDC_PANEL_ROTATE));
}
