// The edit canvas's commands: the context menus, the keys, the mouse wheel
// and the picture-edit bar's buttons.
#include "diary/BaseEditPanel.h"

#include "ExactCommands.h"
#include "diary/SaveTmpDlg.h"
#include "diary/TextEditView.h"
#include "diary/model/EditCommands.h"
#include "diary/model/PageDoc.h"
#include "diary/model/UndoController.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "media/ImgEditWnd.h"
#include "objects/PhotoObj.h"
#include "objects/TextObj.h"

namespace {

// Object menu commands the canvas answers.
enum {
  kCopy = 1001,
  kDuplicate = 1002,
  kPaste = 1003,
  kLayerUp = 1004,
  kLayerDown = 1005,
  kLayerTop = 1006,
  kLayerBottom = 1007,
  kDelete = 1008,
  kFitImage = 1009,
  kRegionToImage = 1010,
  kLock = 1011,
  kSaveImage = 1013,
  kRemoveShape = 1014,
  kTurnReset = 1017,
  kTurnCw = 1018,
  kTurnCcw = 1019,
  kTurn180 = 1020,
  kSaveTheme = 1021,
  kBlackWhite = 1030,
};

// The plus and minus keys of the numeric pad and of the main block.
constexpr UINT kPadPlus = 0x6B;
constexpr UINT kPlusKey = 0xBB;
constexpr UINT kPadMinus = 0x6D;
constexpr UINT kMinusKey = 0xBD;

// Every key step moves or resizes by this many pixels.
constexpr int kKeyStep = 2;
// Scaling never makes an object narrower or lower than this.
constexpr int kSmallestSide = 10;

// Gives null both for a null object and for an object of another kind, so callers can pass the
// selection straight in and test the result once.
CPhotoObj* AsPhoto(CBaseObj* object) {
  return object && object->GetKind() == OBJ_KIND_PHOTO ? static_cast<CPhotoObj*>(object) : nullptr;
}
CTextObj* AsText(CBaseObj* object) {
  return object && object->GetKind() == OBJ_KIND_TEXT ? static_cast<CTextObj*>(object) : nullptr;
}

// GetKeyState sets the high bit while the key is down; the low bit is the toggle state and is
// masked out.
bool KeyHeld(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

// Posts instead of sending, so the caller goes on before the main window acts. Without a main
// window the message is dropped.
void CommandsPostToMainWnd(UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* main = AfxGetMainWnd();
  if (main && main->GetSafeHwnd()) ::PostMessageW(main->GetSafeHwnd(), message, wParam, lParam);
}

// The point of an edge handle on the unturned rectangle.
POINT EdgePoint(const RECT& r, int handle) {
  const int midX = r.left + (r.right - r.left) / 2;
  const int midY = r.top + (r.bottom - r.top) / 2;
  switch (handle) {
    case HANDLE_TOP: return POINT{midX, r.top};
    case HANDLE_RIGHT: return POINT{r.right, midY};
    case HANDLE_BOTTOM: return POINT{midX, r.bottom};
    // HANDLE_LEFT comes here, as does every handle value not named above.
    default: return POINT{r.left, midY};
  }
}

}  // namespace

// ---- context menus ----------------------------------------------------------------------

void CBaseEditPanel::OnRButtonDown(UINT nFlags, CPoint point) {
  (void)nFlags;
  if (!m_pPageDoc) return;
  // Hit testing works in client coordinates while a pop-up menu is placed in screen coordinates,
  // so both forms of the point are kept.
  CPoint screen = point;
  ClientToScreen(&screen);
  const std::vector<CBaseObj*>& objects = m_pPageDoc->GetObjects();
  // Walks from the end of the list because the highest index is the top layer, so the object the
  // user sees under the cursor wins over those it covers.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    CBaseObj* object = *it;
    if (!object->m_bVisible || !object->HitTest(point.x, point.y)) continue;
    m_pPageDoc->SetSelected(object);
    Invalidate(TRUE);
    // Paints the new selection now: the menu runs its own message loop, and the object should
    // already look selected while the menu is open.
    UpdateWindow();
    if (AsPhoto(object)) {
      ShowPictureBar(1);
    } else if (CTextObj* text = AsText(object)) {
      CTextObj copy;
      copy.CopyFrom(*text);
      OpenTextEditor(&copy, 1);
    }
    object->ShowContextMenu(screen.x, screen.y, this);
    return;
  }
  // Reached only when no visible object lies under the point; the loop returns as soon as it has
  // shown an object's own menu.
  ShowPageMenu(screen);
  Default();
}

void CBaseEditPanel::ShowPageMenu(CPoint screen) {
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  // Copy needs a selected object and Paste needs a buffered one; without them the items are still
  // shown, but grayed.
  const bool selected = m_pPageDoc && m_pPageDoc->GetSelected();
  const bool buffered = m_pPageDoc && m_pPageDoc->GetClipboardObject();
  const CString copy(CTools::LoadResString(IDS_PANEL_MENU_COPY));
  const CString paste(CTools::LoadResString(IDS_PANEL_MENU_PASTE));
  const CString image(CTools::LoadResString(IDS_PANEL_MENU_SAVE_IMAGE));
  const CString theme(CTools::LoadResString(IDS_PANEL_MENU_SAVE_THEME));
  menu.AppendMenu(MF_STRING | (selected ? MF_ENABLED : MF_GRAYED), kCopy, copy);
  menu.AppendMenu(MF_STRING | (buffered ? MF_ENABLED : MF_GRAYED), kPaste, paste);
  menu.AppendMenu(MF_STRING, kSaveImage, image);
  menu.EnableMenuItem(kSaveImage, MF_BYCOMMAND | MF_ENABLED);
  menu.AppendMenu(MF_STRING, kSaveTheme, theme);
  // No TPM_RETURNCMD is given, so the choice is not returned here but comes to this window as a
  // WM_COMMAND with the item's id.
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

void CBaseEditPanel::OnMenuCommand(UINT nID) {
  // Answered ahead of the document check because the main window does the saving and nothing here
  // needs the document.
  if (nID == kSaveImage) {
    CommandsPostToMainWnd(UWM_SAVE_PAGE_IMAGE, 0, 0);
    return;
  }
  if (!m_pPageDoc) return;
  CBaseObj* object = m_pPageDoc->GetSelected();
  CPhotoObj* photo = AsPhoto(object);
  switch (nID) {
    case kCopy:
      if (object) m_pPageDoc->CopyObject(object);
      break;
    case kDuplicate:
    case kPaste: {
      CBaseObj* made = nullptr;
      // Paste takes its object from the document's buffer and works with nothing selected;
      // duplicating needs a selection. When neither yields an object, no command is recorded.
      if (nID == kPaste)
        made = m_pPageDoc->PasteObject();
      else if (object)
        made = m_pPageDoc->DuplicateObject(object);
      if (!made) break;
      auto* command = new CAddCmd;
      command->m_pObject = made;
      command->m_pDoc = m_pPageDoc;
      RecordCommand(command);
      // The new object becomes the selection, so the next menu or key command acts on it and not
      // on its source.
      m_pPageDoc->SetSelected(made);
      if (AsPhoto(made)) {
        CClientDC dc(this);
        CPhotoObj::GetScratchDC(&dc);
        ShowPictureBar(1);
      } else if (CTextObj* text = AsText(made)) {
        OpenTextEditor(text, 1);
      }
      break;
    }
    case kLayerUp:
    case kLayerDown:
    case kLayerTop:
    case kLayerBottom: {
      if (!object) break;
      // The old index must be read before the document reorders its list. Index 0 is the bottom
      // and n - 1 the top: with five objects, one at index 2 records 2 to 3 for up, 2 to 1 for
      // down, 2 to 4 for top and 2 to 0 for bottom. An object already at the end it is sent to
      // records nothing, which avoids an undo step that changes nothing.
      const int i = m_pPageDoc->IndexOf(object);
      const int n = m_pPageDoc->GetObjectCount();
      if (nID == kLayerUp) {
        if (i != n - 1) RecordCommand(new CLayerCmd(m_pPageDoc, object, i, i + 1));
        m_pPageDoc->BringForward(object);
      } else if (nID == kLayerDown) {
        if (i != 0) RecordCommand(new CLayerCmd(m_pPageDoc, object, i, i - 1));
        m_pPageDoc->SendBackward(object);
      } else if (nID == kLayerTop) {
        if (i != n - 1) RecordCommand(new CLayerCmd(m_pPageDoc, object, i, n - 1));
        m_pPageDoc->BringToFront(object);
      } else {
        if (i != 0) RecordCommand(new CLayerCmd(m_pPageDoc, object, i, 0));
        m_pPageDoc->SendToBack(object);
      }
      break;
    }
    case kDelete: {
      if (!object) break;
      auto* command = new CDelCmd;
      command->m_pObject = object;
      command->m_pDoc = m_pPageDoc;
      // The index has to be taken while the object is still in the page; after RemoveObject its
      // place among the layers could no longer be looked up.
      command->m_nIndex = m_pPageDoc->IndexOf(object);
      RecordCommand(command);
      ShowObjectEditors(SW_HIDE);
      // Takes the object out of the page without deleting it here, since the recorded command
      // still points to it.
      m_pPageDoc->RemoveObject(object);
      break;
    }
    case kFitImage: {
      if (!photo) break;
      // Box and anchor are taken before anything changes, because the command built at the end
      // needs the state from before the fit.
      const ObjectBox boxBefore = ObjectBox::Of(photo);
      const POINT before = GetHandleAnchor(photo, HANDLE_BOTTOM);
      if (!photo->GetPicture()) break;
      photo->ResetImageRect();
      const RECT& crop = photo->GetImageRect();
      const int imageWidth = crop.right - crop.left;
      const int imageHeight = crop.bottom - crop.top;
      // The width is the divisor below, so an empty crop leaves here.
      if (imageWidth == 0) break;
      RECT region = photo->GetRect();
      // Keeps the region's top and width and derives the height from the picture's proportions. A
      // region 300 wide with an 800 x 600 picture becomes 300 * 600 / 800 = 225 high. Multiplying
      // first matters: 600 / 800 alone would be 0 in whole numbers.
      region.bottom = region.top + (region.right - region.left) * imageHeight / imageWidth;
      photo->SetRegionRect(region);
      const POINT after = GetHandleAnchor(photo, HANDLE_BOTTOM);
      RecordCommand(NewExactFlexCmd(photo, HANDLE_BOTTOM, before, after, boxBefore));
      ShowPictureBar(1);
      break;
    }
    case kRegionToImage: {
      if (!photo) break;
      const ObjectBox boxBefore = ObjectBox::Of(photo);
      POINT before{0, 0}, after{0, 0};
      // Recorded only when the fit answers 0 and the anchor really moved. An after point still at
      // its starting value of (0, 0) counts as no result.
      if (photo->FitRegionToImage(before, after) == 0 && (after.x != 0 || after.y != 0) &&
          (before.x != after.x || before.y != after.y)) {
        RecordCommand(NewExactCmd<CExactRestoreCmd>(photo, before, after, boxBefore));
        RefreshUndoButtons();
      }
      break;
    }
    case kLock: {
      if (!object) break;
      // The lock is flipped before the command is made, and the command gets just the object, not
      // the old or new state.
      object->SetLocked(!object->IsLocked());
      auto* command = new CObjLockCmd;
      command->m_pObject = object;
      RecordCommand(command);
      if (CTextObj* text = AsText(object))
        if (m_pTextEditView) m_pTextEditView->SetTextObj(text);
      // Reads the state after the flip: a locked object hides its editors, an unlocked one shows
      // them again.
      ShowObjectEditors(object->IsLocked() ? SW_HIDE : SW_SHOW);
      break;
    }
    case kRemoveShape: {
      if (!photo) break;
      // Must be built before SetShape. The command keeps what the photo had for Undo, so building
      // it afterwards would lose the old shape.
      auto* command = new CPhotoImageCmd(CPhotoImageCmd::kShape, photo, m_pPageDoc);
      command->SetNewPath(L"");
      RecordCommand(command);
      photo->SetShape(L"");
      break;
    }
    case kTurnReset:
      // An absolute turn to 0, whatever the present angle; the three turns below are relative to
      // it.
      RotateSelected(object, 0, TRUE);
      break;
    case kTurnCw:
      RotateSelected(object, 90, FALSE);
      break;
    case kTurnCcw:
      RotateSelected(object, -90, FALSE);
      break;
    case kTurn180:
      RotateSelected(object, 180, FALSE);
      break;
    case kSaveTheme: {
      CSaveTmpDlg dialog(this);
      if (dialog.DoModal() == IDOK)
        SaveAsTemplate(dialog.m_strTmpName.GetString(), dialog.m_strTmpDesc.GetString(), dialog.m_nMinAge,
                       dialog.m_nMaxAge);
      break;
    }
    case kBlackWhite: {
      if (!photo) break;
      // Toggles between 1 and 0; a mode other than 1 also goes to 1. The picture bar's flag is set
      // to the same value so that the two agree.
      const int mode = photo->GetColorMode() == 1 ? 0 : 1;
      photo->SetColorMode(mode);
      if (m_pImgEditWnd) m_pImgEditWnd->m_bBlackWhite = mode;
      break;
    }
    default:
      break;
  }
  // The cases above leave by break, so they share this marking and repainting and need not do it
  // themselves.
  m_pPageDoc->SetModified(1);
  RefreshUndoButtons();
  Invalidate(TRUE);
}

void CBaseEditPanel::OnEditPopupCommand() {
  if (CWnd* parent = GetParent()) parent->PostMessage(UWM_EDIT_POPUP, 1, 0);
}

// ---- turning, moving and sizing ------------------------------------------------------------

int CBaseEditPanel::RotateSelected(CBaseObj* object, int angle, BOOL absolute) {
  if (!object || !object->m_bVisible) return 0;
  // This is a reference into the object, so the corner and the centre are copied out of it before
  // the object turns.
  const RECT& r = object->GetRect();
  const POINT from{r.left, r.top};
  const POINT c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  const ObjectBox before = ObjectBox::Of(object);
  int applied = angle;
  if (absolute) {
    // The command needs the turn actually made, so the present angle must be read before SetAngle
    // replaces it. An object at 30 degrees reset to 0 is recorded as a turn of -30.
    applied = static_cast<int>(angle - object->GetAngle());
    object->SetAngle(angle);
  } else {
    object->TurnBy(angle);
  }
  // Describes the turn as a drag of the rotation handle, with the top left corner as the dragged
  // point. For a rectangle from (100, 100) to (300, 200) the centre is (200, 150), and a turn of
  // 180 takes the corner from (100, 100) to (300, 200).
  POINT to = from;
  RotatePoint(applied, c.x, c.y, to);
  RecordCommand(NewExactFlexCmd(object, HANDLE_ROTATE, from, to, before));
  if (m_pPageDoc) m_pPageDoc->SetModified(1);
  RefreshUndoButtons();
  Invalidate(FALSE);
  return 1;
}

int CBaseEditPanel::MoveByKey(UINT key) {
  CBaseObj* object = m_pPageDoc ? m_pPageDoc->GetSelected() : nullptr;
  // A locked object stays where it is, and no undo step is recorded.
  if (!object || !object->m_bVisible || object->IsLocked()) return 0;
  int dx = 0, dy = 0;
  switch (key) {
    case VK_LEFT: dx = -kKeyStep; break;
    case VK_UP: dy = -kKeyStep; break;
    case VK_RIGHT: dx = kKeyStep; break;
    case VK_DOWN: dy = kKeyStep; break;
    default: return 0;
  }
  // Each key press makes its own command, which stores the step and not a position; recording it
  // before the move therefore loses nothing.
  auto* command = new CMoveCmd;
  command->m_pObject = object;
  command->dx = dx;
  command->dy = dy;
  RecordCommand(command);
  object->MoveBy(dx, dy, 0, 0);
  m_pPageDoc->SetModified(1);
  RefreshUndoButtons();
  Invalidate(FALSE);
  return 1;
}

int CBaseEditPanel::ResizeByKey(UINT key, BOOL ctrl) {
  CBaseObj* object = m_pPageDoc ? m_pPageDoc->GetSelected() : nullptr;
  if (!object || !object->m_bVisible) return 0;
  int handle = 0, dx = 0, dy = 0;
  switch (key) {
    // With ctrl the edge on the arrow's side moves outward and the object grows; without it the
    // opposite edge follows the arrow inward and the object shrinks. For a rectangle spanning x
    // 100 to 300, Left with ctrl drags the left edge from 100 to 98, and without ctrl the right
    // edge from 300 to 298.
    case VK_LEFT: handle = ctrl ? HANDLE_LEFT : HANDLE_RIGHT; dx = -kKeyStep; break;
    case VK_UP: handle = ctrl ? HANDLE_TOP : HANDLE_BOTTOM; dy = -kKeyStep; break;
    case VK_RIGHT: handle = ctrl ? HANDLE_RIGHT : HANDLE_LEFT; dx = kKeyStep; break;
    case VK_DOWN: handle = ctrl ? HANDLE_BOTTOM : HANDLE_TOP; dy = kKeyStep; break;
    default: return 0;
  }
  const POINT from = EdgePoint(object->GetRect(), handle);
  const POINT to{from.x + dx, from.y + dy};
  const ObjectBox boxBefore = ObjectBox::Of(object);
  // The anchor is read on both sides of Transform; the command is built from that pair and the
  // earlier box.
  const POINT before = GetHandleAnchor(object, handle);
  object->Transform(handle, from.x, from.y, to.x, to.y);
  const POINT after = GetHandleAnchor(object, handle);
  RecordCommand(NewExactFlexCmd(object, handle, before, after, boxBefore));
  m_pPageDoc->SetModified(1);
  RefreshUndoButtons();
  Invalidate(FALSE);
  return 1;
}

int CBaseEditPanel::ScaleSelected(BOOL grow) {
  CBaseObj* object = m_pPageDoc ? m_pPageDoc->GetSelected() : nullptr;
  if (!object || !object->m_bVisible || object->IsLocked()) return 0;
  const RECT old = object->GetRect();
  // A tenth is added on each side, so the whole side grows by about a fifth: 300 x 160 gives 30
  // and 16 and becomes 360 x 192. Shrinking takes a tenth of the present size, so it is not an
  // exact inverse: 360 x 192 goes to 288 x 154.
  int dx = (old.right - old.left) / 10;
  int dy = (old.bottom - old.top) / 10;
  // Whole-number division gives 0 for sides under 10 pixels; one pixel is the least step.
  if (dx < 1) dx = 1;
  if (dy < 1) dy = 1;
  if (!grow) {
    dx = -dx;
    dy = -dy;
  }
  RECT rect = old;
  ::InflateRect(&rect, dx, dy);
  // Checked before anything is recorded or changed, so a refused step leaves no undo entry. A side
  // of 12 may shrink to 10, but one of 11 would become 9 and is refused.
  if (rect.right - rect.left < kSmallestSide || rect.bottom - rect.top < kSmallestSide) return 0;
  auto* command = new CRectPositionCmd;
  command->m_pObject = object;
  command->m_rcNew = rect;
  command->m_rcOld = old;
  RecordCommand(command);
  object->SetRect(rect);
  m_pPageDoc->SetModified(1);
  RefreshUndoButtons();
  Invalidate(FALSE);
  return 1;
}

// ---- keys and the wheel ------------------------------------------------------------------

int CBaseEditPanel::OnKeyCommand(UINT code, LRESULT* result) {
  if (result) *result = 0;
  if (!GetSafeHwnd() || !IsWindowVisible()) return 0;
  const bool ctrl = KeyHeld(VK_CONTROL);
  const bool shift = KeyHeld(VK_SHIFT);
  const bool editorFocus = IsTextEditorFocused() != FALSE;
  int asked = 0;
  switch (code) {
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      // While the text editor has the focus the arrows belong to its caret.
      if (editorFocus) break;
      // Ctrl is tested first, so with both keys held the object grows and Shift has no effect.
      if (ctrl)
        ResizeByKey(code, TRUE);
      else if (shift)
        ResizeByKey(code, FALSE);
      else
        MoveByKey(code);
      break;
    case VK_DELETE:
      // Posts the menu's delete id, so the key takes the same path as the menu item, with its undo
      // command, once this key has been dealt with.
      if (!editorFocus) PostMessage(WM_COMMAND, kDelete, 0);
      break;
    case 'S':
    case VK_F4:
      // The page saves: only it holds the diary's header and notices.
      if (ctrl) asked = kSaveKey;
      break;
    case 'Y':
    case VK_F10:
      if (ctrl) Redo();
      break;
    case 'Z':
      // The text editor's box undoes its own typing with Ctrl+Z; the page's
      // last change (perhaps adding the very text) stays.
      if (ctrl && !editorFocus) Undo();
      break;
    case VK_F11:
      // Unlike Ctrl+Z, this undoes the page's last change even while the text editor has the
      // focus.
      if (ctrl) Undo();
      break;
    case kPadPlus:
    case kPlusKey:
      if (!editorFocus) ScaleSelected(TRUE);
      break;
    case kPadMinus:
    case kMinusKey:
      if (!editorFocus) ScaleSelected(FALSE);
      break;
    default:
      break;
  }
  ShowPictureBar(1);
  return asked;
}

LRESULT CBaseEditPanel::FilterPageMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  (void)lParam;
  if (result) *result = 0;
  // The wheel is left alone while the text editor has the focus. The return value is 0 whether or
  // not an object was scaled.
  if (GetSafeHwnd() && IsWindowVisible() && message == WM_MOUSEWHEEL && !IsTextEditorFocused()) {
    // HIWORD gives an unsigned value; the cast brings the sign back, so 0xFF88 reads as -120.
    const short delta = static_cast<short>(HIWORD(wParam));
    // Only the sign counts: each wheel message is one scaling step, however large its delta.
    // Rolling towards the user gives a negative delta and grows the object.
    ScaleSelected(delta < 0 ? TRUE : FALSE);
    ShowPictureBar(1);
  }
  return 0;
}

LRESULT CBaseEditPanel::OnTextEditorKey(WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  // Non-zero when the text editor worked the clipboard with the key: the
  // edit page then keeps the key from the edit box, which would do it again.
  if (m_pTextEditView && m_pTextEditView->GetSafeHwnd())
    return m_pTextEditView->HandleClipboardKey(static_cast<UINT>(wParam));
  return 0;
}

// ---- the picture-edit bar -------------------------------------------------------------------

LRESULT CBaseEditPanel::OnImageEdited(WPARAM wParam, LPARAM lParam) {
  CBaseObj* object = m_pPageDoc ? m_pPageDoc->GetSelected() : nullptr;
  // Past this point the document is known to exist, because the selected object came from it; the
  // last lines rely on that.
  if (!object) return 0;
  CPhotoObj* photo = AsPhoto(object);
  switch (wParam) {
    case ID_PANEL_BAR_ROTATE:
      RotateSelected(object, 90, FALSE);
      ShowPictureBar(1);
      break;
    case ID_PANEL_BAR_MIRROR_H:
      if (!photo) break;
      // Clearing a flip keeps only the other direction's flag, while setting one leaves the
      // remaining bits as they are. With both flips on, pressing this button leaves the vertical
      // flip alone.
      photo->ResvInt1 = (photo->ResvInt1 & PHOTO_FLAG_FLIP_X) ? (photo->ResvInt1 & PHOTO_FLAG_FLIP_Y)
                                                              : (photo->ResvInt1 | PHOTO_FLAG_FLIP_X);
      photo->m_bFlipXRequest = 1;
      Invalidate(TRUE);
      break;
    case ID_PANEL_BAR_MIRROR_V:
      if (!photo) break;
      photo->ResvInt1 = (photo->ResvInt1 & PHOTO_FLAG_FLIP_Y) ? (photo->ResvInt1 & PHOTO_FLAG_FLIP_X)
                                                              : (photo->ResvInt1 | PHOTO_FLAG_FLIP_Y);
      photo->m_bFlipYRequest = 1;
      Invalidate(TRUE);
      break;
    case ID_PANEL_BAR_WIDEN:
      if (photo) photo->WidenImageRect();
      Invalidate(TRUE);
      break;
    case ID_PANEL_BAR_NARROW:
      if (photo) photo->NarrowImageRect();
      Invalidate(TRUE);
      break;
    case ID_PANEL_BAR_EFFECT:
      Invalidate(TRUE);
      break;
    case ID_PANEL_BAR_ALPHA:
      // The only button that uses lParam, which carries the new opacity.
      if (photo) photo->SetOpacity(static_cast<int>(lParam));
      Invalidate(TRUE);
      break;
    case ID_PANEL_BAR_CROP: {
      // The parent gets the address of this local variable and answers through it. That works
      // because SendMessage returns only after the parent has handled the message; a posted one
      // would arrive when the variable is gone.
      BOOL changed = FALSE;
      if (CWnd* parent = GetParent())
        parent->SendMessage(UWM_EDITPANEL_NOTIFY, reinterpret_cast<WPARAM>(&changed),
                            reinterpret_cast<LPARAM>(object));
      if (changed) Invalidate(TRUE);
      break;
    }
    case ID_PANEL_BAR_DELETE: {
      const CString question(CTools::LoadResString(IDS_PANEL_DELETE_PHOTO));
      if (CTools::ShowMsgBox(question.GetString(), MB_YESNO) == IDYES) {
        // Posted, so the object is still there while this handler finishes; the delete then runs
        // as the menu command does and can be undone.
        PostMessage(WM_COMMAND, kDelete, 0);
        if (m_pImgEditWnd && m_pImgEditWnd->GetSafeHwnd()) m_pImgEditWnd->ShowWindow(SW_HIDE);
      }
      break;
    }
    default:
      break;
  }
  m_pPageDoc->SetModified(1);
  return 0;
}
