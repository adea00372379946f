// The edit canvas: creation, painting, the mouse, the object editors, the
// page's life, undo and redo, saving and rendering.
#include "diary/BaseEditPanel.h"

#include <algorithm>

#include "ExactCommands.h"
#include "diary/TextEditView.h"
#include "diary/model/EditCommands.h"
#include "diary/model/PageDoc.h"
#include "diary/model/UndoController.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "media/ImgEditWnd.h"
#include "objects/PhotoObj.h"
#include "objects/TextObj.h"
#include "store/DiaryStore.h"

namespace {

// The main window's request to open the settings dialog at a page.
constexpr WPARAM kModuleSettings = 10382;
// Sent as the lParam beside kModuleSettings when the user answers Yes to the question shown after
// a failed save.
constexpr LPARAM kSettingsStoragePage = 10515;

// The message filter's 0x49 (the copy-data relay of elevated windows).
constexpr UINT kCopyGlobalData = 0x49;
// Data sent between processes.
constexpr UINT kCopyData = 0x4A;

// The floating editors' opacity, in percent.
constexpr int kTextEditorAlpha = 85;
constexpr int kPictureBarAlpha = 70;

// ChangeWindowMessageFilter is looked up by name at run time, so its signature has to be spelled
// out here for the cast in OnCreate.
typedef BOOL(WINAPI* ChangeWindowMessageFilterProc)(UINT message, DWORD flag);

// Posts instead of sending, so the caller finishes its own work before the main window reacts.
// Without a main window, as during startup or shutdown, the message is silently dropped.
void PostToMainWnd(UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* main = AfxGetMainWnd();
  if (main && main->GetSafeHwnd()) ::PostMessageW(main->GetSafeHwnd(), message, wParam, lParam);
}

// Both tests accept null, so GetSelected() can be passed straight in. The static_casts to
// CPhotoObj and CTextObj in this file rest on them.
bool IsPhoto(const CBaseObj* object) { return object && object->GetKind() == OBJ_KIND_PHOTO; }
bool IsText(const CBaseObj* object) { return object && object->GetKind() == OBJ_KIND_TEXT; }

}  // namespace

IMPLEMENT_DYNAMIC(CBaseEditPanel, CBaseModuleWnd)

BEGIN_MESSAGE_MAP(CBaseEditPanel, CBaseModuleWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_RBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSELEAVE()
  ON_WM_SHOWWINDOW()
  ON_MESSAGE(WM_DROPFILES, &CBaseEditPanel::OnDropFilesMessage)
  ON_COMMAND_RANGE(ID_PANEL_MENU_FIRST, ID_PANEL_MENU_LAST, &CBaseEditPanel::OnMenuCommand)
  ON_COMMAND(ID_PANEL_POPUP, &CBaseEditPanel::OnEditPopupCommand)
  ON_MESSAGE(UWM_EDITPANEL_TEXT, &CBaseEditPanel::OnTextEditorKey)
  ON_MESSAGE(UWM_IMAGE_EDITED, &CBaseEditPanel::OnImageEdited)
END_MESSAGE_MAP()

CBaseEditPanel::CBaseEditPanel() : m_ptStart(0, 0), m_ptLast(0, 0), m_ptMoved(0, 0) {}

// The two windows go first, then the history, then the page. The history must go before the page
// because its commands keep raw pointers to the page's objects and, for an add, to the document
// itself.
CBaseEditPanel::~CBaseEditPanel() {
  // DestroyCtrls frees everything when the window closes; a canvas deleted
  // without it still frees what it owns.
  if (m_pTextEditView) {
    if (m_pTextEditView->GetSafeHwnd()) m_pTextEditView->DestroyWindow();
    delete m_pTextEditView;
    m_pTextEditView = nullptr;
  }
  if (m_pImgEditWnd) {
    if (m_pImgEditWnd->GetSafeHwnd()) m_pImgEditWnd->DestroyWindow();
    delete m_pImgEditWnd;
    m_pImgEditWnd = nullptr;
  }
  DeleteGuarded(m_pUndoCtrl);
  DeleteGuarded(m_pPageDoc);
}

// ---- window base overrides ---------------------------------------------------------

HRESULT CBaseEditPanel::ShowModuleWnd(BOOL show, const RECT* rc) {
  (void)rc;
  // Only hiding has an effect. Showing needs no counterpart, because ShowPictureBar(1) makes the
  // bar again at the next press on a suitable photo.
  if (!show && m_pImgEditWnd) {
    if (m_pImgEditWnd->GetSafeHwnd()) m_pImgEditWnd->DestroyWindow();
    delete m_pImgEditWnd;
    m_pImgEditWnd = nullptr;
  }
  return 0;
}

void CBaseEditPanel::DestroyCtrls() {
  if (m_pTextEditView) {
    // WM_CLOSE is sent, not posted, so the editor handles it while the page document still exists.
    // That handling may already destroy the window, which is why the handle is tested again before
    // DestroyWindow.
    if (m_pTextEditView->GetSafeHwnd()) m_pTextEditView->SendMessage(WM_CLOSE);
    if (m_pTextEditView->GetSafeHwnd()) m_pTextEditView->DestroyWindow();
    delete m_pTextEditView;
    m_pTextEditView = nullptr;
  }
  if (m_pUndoCtrl) {
    // An exception while the commands are freed is swallowed so that the rest of the teardown,
    // from the page to the base's lists, still runs.
    try {
      m_pUndoCtrl->Clear();
    } catch (...) {
    }
    DeleteGuarded(m_pUndoCtrl);
  }
  DeleteGuarded(m_pPageDoc);
  m_dropTarget.Revoke();
  if (m_pImgEditWnd) {
    if (m_pImgEditWnd->GetSafeHwnd()) m_pImgEditWnd->DestroyWindow();
    delete m_pImgEditWnd;
    m_pImgEditWnd = nullptr;
  }
  CBaseModuleWnd::DestroyCtrls();
}

int CBaseEditPanel::LoadLayout(CXMLProfile* profile) {
  // Must be set before a page is made: LoadContainerImages reads the container pictures' paths
  // from this profile. The profile is only borrowed and has to outlive its use here.
  m_pProfile = profile;
  // The section has to be chosen before the base loads the layout, since the base reads the
  // sections selected here.
  SetLayoutSection(L"_");
  return CBaseModuleWnd::LoadLayout(profile);
}

BOOL CBaseEditPanel::SaveAsImage(CString path) {
  if (!m_pPageDoc) return 0;
  // The green frame goes into the picture too when a background is being dragged over the canvas
  // at that moment.
  return SavePagePicture(path, m_nBkFrame != 0);
}

BOOL CBaseEditPanel::SavePagePicture(const CString& path, BOOL frame) {
  // The selection is not put back afterwards, so a caller that still needs the selected object
  // must fetch it before saving the picture.
  DropSelectionForRender();
  CRect client;
  GetClientRect(&client);
  CDC* windowDC = GetDC();
  CDC memory;
  CBitmap bitmap;
  memory.CreateCompatibleDC(windowDC);
  // Made compatible with the window's DC, not the memory DC: a fresh memory DC holds a 1 × 1
  // monochrome bitmap, and a bitmap modelled on it would lose all colour.
  bitmap.CreateCompatibleBitmap(windowDC, client.Width(), client.Height());
  CBitmap* old = memory.SelectObject(&bitmap);
  RenderPage(&memory, client, frame);
  const BOOL saved = CTools::SaveWndImage(&memory, client.Width(), client.Height(), path);
  // The old bitmap goes back in before the locals are destroyed, because GDI does not delete a
  // bitmap that is still selected into a DC.
  memory.SelectObject(old);
  ReleaseDC(windowDC);
  return saved;
}

// ---- the canvas's virtual operations --------------------------------------------------

DROPEFFECT CBaseEditPanel::OnDataDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault,
                                        DROPEFFECT dropList, CPoint point) {
  (void)pWnd;
  (void)pDataObject;
  (void)dropDefault;
  (void)dropList;
  (void)point;
  // The value equals DROPEFFECT_COPY; none of the arguments influence it.
  return 1;
}

void CBaseEditPanel::OnDataDragLeave(CWnd* pWnd) { (void)pWnd; }

DROPEFFECT CBaseEditPanel::OnDataDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState,
                                           CPoint point) {
  (void)pWnd;
  (void)pDataObject;
  (void)dwKeyState;
  (void)point;
  // The same effect is given for all data, without looking into the data object.
  return DROPEFFECT_MOVE;
}

// ---- creation and painting ---------------------------------------------------------------

int CBaseEditPanel::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CBaseModuleWnd::OnCreate(lpCreateStruct) == -1) return -1;
  ::DragAcceptFiles(m_hWnd, TRUE);
  // The function is fetched at run time so that the program still starts where user32 does not
  // export it; the filter step is then simply skipped.
  if (HMODULE user32 = ::LoadLibraryW(L"user32.dll")) {
    auto filter = reinterpret_cast<ChangeWindowMessageFilterProc>(
        reinterpret_cast<void (*)()>(::GetProcAddress(user32, "ChangeWindowMessageFilter")));
    if (filter) {
      // When the program runs elevated, Windows blocks these messages from processes of lower
      // integrity, such as Explorer. Without all three, files dropped from there would not arrive.
      // The filter applies to the whole process, not just to this window.
      filter(WM_DROPFILES, MSGFLT_ADD);
      filter(kCopyData, MSGFLT_ADD);
      filter(kCopyGlobalData, MSGFLT_ADD);
    }
    ::FreeLibrary(user32);
  }
  return 0;
}

// Painting and picture saving share this routine, so what is saved matches what is shown. The
// white fill comes first because the target bitmap starts with undefined content, and it also
// gives a blank sheet when there is no page.
void CBaseEditPanel::RenderPage(CDC* dc, const RECT& client, BOOL frame) {
  dc->FillSolidRect(&client, RGB(255, 255, 255));
  if (m_pPageDoc) m_pPageDoc->Draw(dc, &client, 0);
  if (frame) {
    // A wide pen is centred on its line, and the lines run along the client edges, so about 5 of
    // the 10 pixels fall inside and are visible.
    CPen pen(PS_SOLID, 10, RGB(0, 255, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    dc->MoveTo(client.left, client.top);
    dc->LineTo(client.right, client.top);
    dc->LineTo(client.right, client.bottom);
    dc->LineTo(client.left, client.bottom);
    dc->LineTo(client.left, client.top);
    // The pen must be out of the DC before its destructor runs at the end of this block.
    dc->SelectObject(oldPen);
  }
}

// Draws the page into a bitmap and copies it over in one step, so the user does not see the white
// fill and the objects appear one after another. CPaintDC must be constructed even if nothing were
// drawn: it validates the update region, without which WM_PAINT would keep coming.
void CBaseEditPanel::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CDC memory;
  CBitmap bitmap;
  memory.CreateCompatibleDC(&dc);
  bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
  CBitmap* old = memory.SelectObject(&bitmap);
  RenderPage(&memory, client, m_nBkFrame != 0);
  dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
}

void CBaseEditPanel::DropSelectionForRender() {
  // The document's own selection change posts the selection tools' refresh
  // and clears the selected flag, so no outline reaches the picture.
  if (m_pPageDoc && m_pPageDoc->GetSelected()) m_pPageDoc->SetSelected(nullptr);
}

// ---- helpers ------------------------------------------------------------------------------

POINT CBaseEditPanel::GetHandleAnchor(const CBaseObj* object, int handle) {
  POINT p{0, 0};
  // Null gives (0, 0), the same value as the starting point of a handle without a case below.
  if (!object) return p;
  const RECT& r = object->GetRect();
  // For a rectangle from (100, 50) to (300, 150) the middle is (200, 100), so the right handle
  // starts at (300, 100). With a whole angle of 180 degrees the turn below brings it to (100,
  // 100).
  const int midX = r.left + (r.right - r.left) / 2;
  const int midY = r.top + (r.bottom - r.top) / 2;
  switch (handle) {
    case HANDLE_TOP_LEFT: p = POINT{r.left, r.top}; break;
    case HANDLE_TOP: p = POINT{midX, r.top}; break;
    case HANDLE_TOP_RIGHT: p = POINT{r.right, r.top}; break;
    case HANDLE_RIGHT: p = POINT{r.right, midY}; break;
    case HANDLE_BOTTOM_RIGHT: p = POINT{r.right, r.bottom}; break;
    case HANDLE_BOTTOM: p = POINT{midX, r.bottom}; break;
    case HANDLE_BOTTOM_LEFT: p = POINT{r.left, r.bottom}; break;
    case HANDLE_LEFT: p = POINT{r.left, midY}; break;
    // The rotate handle has no case and starts at the page origin. It is still turned about the
    // object's centre below, so its anchor changes with the angle.
    default: p = POINT{0, 0}; break;
  }
  RotatePoint(object->GetWholeAngle(), (r.left + r.right) / 2, (r.top + r.bottom) / 2, p);
  return p;
}

void CBaseEditPanel::RefreshUndoButtons() {
  // The tool's id travels in lParam; wParam stays 0.
  PostToMainWnd(UWM_ENABLE_TOOLBUTTON, 0, ID_TOOL_UNDO);
  PostToMainWnd(UWM_ENABLE_TOOLBUTTON, 0, ID_TOOL_REDO);
}

void CBaseEditPanel::RecordCommand(CAbstractCmd* command) {
  // Null is accepted, so the result of a command factory can be passed on without a test.
  if (!command) return;
  if (!m_pUndoCtrl) m_pUndoCtrl = new COperationCtrl;
  m_pUndoCtrl->AddCommand(command);
}

// An existing controller is emptied and kept, so a pointer obtained from GetUndoCtrl stays valid.
// Call this before the page's objects are cleared or freed, since the recorded commands point at
// them; the page-life methods follow that order.
void CBaseEditPanel::ResetUndoCtrl() {
  if (m_pUndoCtrl)
    m_pUndoCtrl->Clear();
  else
    m_pUndoCtrl = new COperationCtrl;
}

void CBaseEditPanel::LoadContainerImages(CDiaryPageDoc* doc) {
  if (!doc) return;
  std::wstring fill, mask;
  CTools* tools = CTools::GetInstance();
  tools->ReadBkImagePath(m_pProfile, "Container_FillImg", fill);
  tools->ReadBkImagePath(m_pProfile, "Container_MaskImg", mask);
  // The document takes the mask first and the fill second, the reverse of the order in which they
  // are read above.
  doc->LoadContainerImages(mask, fill);
}

CDiaryPageDoc* CBaseEditPanel::MakePageDoc(int serial) {
  auto* doc = new CDiaryPageDoc(serial);
  LoadContainerImages(doc);
  return doc;
}

void CBaseEditPanel::PreparePhotoObjects() {
  // GetDC needs a window, so a canvas that has not been created yet skips the preparation.
  if (!m_pPageDoc || !GetSafeHwnd()) return;
  for (CBaseObj* object : m_pPageDoc->GetObjects()) {
    if (!IsPhoto(object)) continue;
    CDC* dc = GetDC();
    // Called for its effect on the shared surface; the returned value is not needed. The client DC
    // is only the model and is released straight away.
    CPhotoObj::GetScratchDC(dc);
    ReleaseDC(dc);
  }
}

// Works in two passes over the objects, both from the end of the list: first the handles of all
// objects, then the bodies. A handle therefore wins over the body of another object even when that
// body comes later in the list. On a hit the selection and drag mode are set here, so this must
// not be used as a mere query; OnMouseMove does its own testing.
int CBaseEditPanel::HitTestAt(CPoint point) {
  if (!m_pPageDoc) return 0;
  const std::vector<CBaseObj*>& objects = m_pPageDoc->GetObjects();
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    CBaseObj* object = *it;
    if (!object->GetFlag() || !object->m_bVisible) continue;
    const int code = object->HitTestHandle(point.x, point.y, 0);
    if (code) {
      m_pPageDoc->SetSelected(object);
      m_nActiveHandle = code;
      m_nDragMode = code == HANDLE_ROTATE ? EDIT_DRAG_ROTATE : EDIT_DRAG_RESIZE;
      return code;
    }
  }
  // A body hit may only start a move from idle; a drag already under way keeps its mode.
  if (m_nDragMode != EDIT_DRAG_IDLE) return 0;
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    CBaseObj* object = *it;
    if (!object->GetFlag() || !object->m_bVisible) continue;
    if (object->HitTest(point.x, point.y)) {
      m_pPageDoc->SetSelected(object);
      m_nDragMode = EDIT_DRAG_MOVE;
      return HANDLE_BODY;
    }
  }
  return 0;
}

void CBaseEditPanel::SetHandleCursor(int code) {
  UINT id = 0;
  // The range test relies on the eight resize handles having consecutive codes from
  // HANDLE_TOP_LEFT to HANDLE_LEFT.
  if (code >= HANDLE_TOP_LEFT && code <= HANDLE_LEFT)
    id = IDC_PANEL_RESIZE;
  else if (code == HANDLE_ROTATE)
    id = IDC_PANEL_ROTATE;
  else if (code == HANDLE_BODY)
    id = IDC_PANEL_MOVE;
  HCURSOR cursor = id ? ::LoadCursorW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(id)) : nullptr;
  // Also reached when a program cursor cannot be loaded, so the pointer never disappears.
  if (!cursor) cursor = ::LoadCursorW(nullptr, IDC_ARROW);
  ::SetCursor(cursor);
}

// ---- object editors -----------------------------------------------------------------------

int CBaseEditPanel::OpenTextEditor(CTextObj* text, int mode) {
  const bool hasWindow = m_pTextEditView && m_pTextEditView->GetSafeHwnd();
  if (mode == 2) {
    if (hasWindow) m_pTextEditView->ShowWindow(SW_HIDE);
    return 0;
  }
  if (mode != 1 || !text) return 0;
  // An editor left open on another text must not stay visible beside a locked one, so it is hidden
  // rather than left alone.
  if (text->IsLocked()) {
    if (hasWindow) m_pTextEditView->ShowWindow(SW_HIDE);
    return 0;
  }
  if (!m_pTextEditView) m_pTextEditView = new CTextEditView(this);
  // The editor object and its window are checked separately: if the window was destroyed while the
  // object remained, the same object gets a new window.
  if (!m_pTextEditView->GetSafeHwnd()) {
    CRect window;
    GetWindowRect(&window);
    LPCTSTR cls = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
    // A pop-up window is placed in screen coordinates, hence GetWindowRect above. It opens flush
    // with the canvas's lower right corner, with the canvas as its owner.
    if (!m_pTextEditView->CreateEx(0, cls, L"", WS_POPUP, window.right - CTextEditView::kViewWidth,
                                   window.bottom - CTextEditView::kViewHeight, CTextEditView::kViewWidth,
                                   CTextEditView::kViewHeight, m_hWnd, nullptr))
      return 0;
    CTools::SetWndAlpha(m_pTextEditView->GetSafeHwnd(), kTextEditorAlpha);
  }
  m_pTextEditView->ShowWindow(SW_SHOW);
  // Comes after the window exists, on every opening, so an editor that is already visible switches
  // to the newly chosen text.
  m_pTextEditView->SetTextObj(text);
  return 0;
}

void CBaseEditPanel::ShowPictureBar(int create) {
  CBaseObj* selected = m_pPageDoc ? m_pPageDoc->GetSelected() : nullptr;
  CPhotoObj* photo = IsPhoto(selected) ? static_cast<CPhotoObj*>(selected) : nullptr;
  // A photo earns the bar only when it is unlocked, visible, not an ornament and its picture
  // loaded properly. Any other selection, or none, hides the bar whatever create says.
  const bool wanted = photo && !photo->IsLocked() && photo->m_bVisible && !photo->m_bOrnament &&
                      photo->GetPicture() && photo->GetPicture()->GetLastStatus() == Gdiplus::Ok;
  if (!wanted) {
    if (m_pImgEditWnd && m_pImgEditWnd->GetSafeHwnd()) m_pImgEditWnd->ShowWindow(SW_HIDE);
    return;
  }
  if (create == 1) {
    if (!m_pImgEditWnd) {
      m_pImgEditWnd = new CImgEditWnd(this);
      if (m_pImgEditWnd->Create(CImgEditWnd::IDD, this))
        CTools::SetWndAlpha(m_pImgEditWnd->GetSafeHwnd(), kPictureBarAlpha);
    }
    if (m_pImgEditWnd->GetSafeHwnd()) {
      m_pImgEditWnd->ShowWindow(SW_SHOWNORMAL);
      // The bar keeps its own copy of the photo's state, so it is refreshed each time the bar is
      // shown for a photo.
      m_pImgEditWnd->m_bBlackWhite = photo->GetColorMode() == 1 ? 1 : 0;
    }
  }
  // With create = 0 a bar that is hidden or was never made stays so; only a visible one is moved.
  if (m_pImgEditWnd && m_pImgEditWnd->GetSafeHwnd() && m_pImgEditWnd->IsWindowVisible()) {
    POINT corners[5];
    // The corners are used instead of the plain rectangle because a turned photo reaches beyond
    // it. The loop finds their leftmost, top and bottom extent.
    photo->GetCorners(corners);
    LONG x = corners[0].x, top = corners[0].y, bottom = corners[0].y;
    for (const POINT& p : corners) {
      x = std::min(x, p.x);
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
    // Under the photo; but the bar floats over the page's own buttons below
    // the canvas, so it never leaves the canvas: a photo near the bottom has
    // it above, and one filling the canvas has it inside, at the bottom.
    CRect bar, client;
    m_pImgEditWnd->GetWindowRect(&bar);
    GetClientRect(&client);
    // For a client height of 600 and a bar 40 high: a photo from 400 to 580 gives 586, which would
    // end at 626, so the bar goes above at 354. A photo from 0 to 600 gives 606, then -46, and
    // finally 560, inside the canvas.
    LONG y = bottom + 6;
    if (y + bar.Height() > client.bottom) y = top - 6 - bar.Height();
    if (y < client.top) y = std::max(client.top, client.bottom - static_cast<LONG>(bar.Height()));
    // The right limit is applied first and the left one last, so a bar wider than the canvas
    // starts at its left edge.
    x = std::max(client.left, std::min(x, client.right - static_cast<LONG>(bar.Width())));
    POINT at{x, y};
    ClientToScreen(&at);
    m_pImgEditWnd->SetWindowPos(&CWnd::wndTop, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    m_pImgEditWnd->m_nTransparency = photo->GetOpacity();
    // This second window is not moved along with the bar, so it is hidden whenever the bar is
    // placed.
    if (m_pImgEditWnd->m_transDlg.GetSafeHwnd()) m_pImgEditWnd->m_transDlg.ShowWindow(SW_HIDE);
  }
}

// Only toggles editors that already have a window; making them is left to OpenTextEditor and
// ShowPictureBar. Locked objects and ornaments get their editor hidden even when showing was asked
// for.
void CBaseEditPanel::ShowObjectEditors(int nCmdShow) {
  if (!m_pPageDoc) return;
  CBaseObj* selected = m_pPageDoc->GetSelected();
  if (!selected) return;
  if (IsPhoto(selected)) {
    if (!m_pImgEditWnd || !m_pImgEditWnd->GetSafeHwnd()) return;
    auto* photo = static_cast<CPhotoObj*>(selected);
    if (photo->m_bOrnament || photo->IsLocked()) {
      m_pImgEditWnd->ShowWindow(SW_HIDE);
    } else if (nCmdShow == SW_SHOW) {
      if (photo->GetPicture() && photo->GetPicture()->GetLastStatus() == Gdiplus::Ok)
        m_pImgEditWnd->ShowWindow(SW_SHOW);
    } else {
      m_pImgEditWnd->ShowWindow(nCmdShow);
    }
  } else if (IsText(selected)) {
    if (!m_pTextEditView || !m_pTextEditView->GetSafeHwnd()) return;
    m_pTextEditView->ShowWindow(selected->IsLocked() ? SW_HIDE : nCmdShow);
  }
}

BOOL CBaseEditPanel::IsTextEditorFocused() {
  if (!m_pTextEditView || !m_pTextEditView->GetSafeHwnd() || !m_pTextEditView->IsWindowVisible()) return FALSE;
  HWND focus = ::GetFocus();
  // IsChild is true for descendants at any depth but not for the editor window itself, so focus on
  // the bare editor frame does not count.
  return focus && ::IsChild(m_pTextEditView->GetSafeHwnd(), focus) ? TRUE : FALSE;
}

// ---- the mouse ------------------------------------------------------------------------------

void CBaseEditPanel::OnLButtonDown(UINT nFlags, CPoint point) {
  (void)nFlags;
  // Posted before the page is tested, so the parent hears of the press even when no page is open.
  if (CWnd* parent = GetParent()) parent->PostMessage(UWM_EDIT_POPUP, 0, 0);
  if (!m_pPageDoc) return;
  m_ptStart = point;
  m_ptLast = point;
  // If a drag mode is still set from an earlier press, the hit test is skipped and that drag goes
  // on with its object.
  if (m_nDragMode == EDIT_DRAG_IDLE) {
    const int code = HitTestAt(point);
    SetHandleCursor(code >= HANDLE_TOP_LEFT && code <= HANDLE_BODY ? code : 0);
    // Still idle after the hit test means that the press landed on empty page space, which clears
    // the selection.
    if (m_nDragMode == EDIT_DRAG_IDLE) m_pPageDoc->SetSelected(nullptr);
  }
  bool textHandled = false, photoHandled = false;
  CBaseObj* selected = m_pPageDoc->GetSelected();
  if (selected && selected->m_bVisible) {
    if (IsText(selected)) {
      // The editor is given a copy, so typing does not touch the page directly. Changes come back
      // through ApplyTextObject, which finds the page's own object by its SelfSerialNumber. This
      // copy lives only to the end of the block.
      CTextObj copy;
      copy.CopyFrom(*static_cast<CTextObj*>(selected));
      OpenTextEditor(&copy, 1);
      textHandled = true;
    } else if (IsPhoto(selected)) {
      ShowPictureBar(1);
      photoHandled = true;
    }
    Invalidate(TRUE);
  }
  if (!textHandled) OpenTextEditor(nullptr, 2);
  if (!photoHandled && m_pImgEditWnd && m_pImgEditWnd->GetSafeHwnd()) m_pImgEditWnd->ShowWindow(SW_HIDE);
  // A move drag measures each step from here, so it must start at the press point and not at the
  // end of the previous drag.
  m_ptMoved = point;
  // With the mouse captured, moves and the release arrive even outside the canvas; OnLButtonUp
  // gives the capture back.
  SetCapture();
  Default();
}

// What a move does depends on the drag mode: idle only picks the cursor, a move drag shifts the
// object at once, and resize and rotate draw just an outline and leave the object alone until the
// release.
void CBaseEditPanel::OnMouseMove(UINT nFlags, CPoint point) {
  if (!m_pPageDoc) return;
  CBaseObj* selected = m_pPageDoc->GetSelected();
  switch (m_nDragMode) {
    case EDIT_DRAG_IDLE: {
      // Only the selected object's handles are tried while hovering; for the others just the body
      // is tested, from the end of the list.
      int code = selected ? selected->HitTestHandle(point.x, point.y, 0) : 0;
      if (!code) {
        const std::vector<CBaseObj*>& objects = m_pPageDoc->GetObjects();
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
          if ((*it)->m_bVisible && (*it)->HitTest(point.x, point.y)) {
            code = HANDLE_BODY;
            break;
          }
        }
      }
      SetHandleCursor(code);
      break;
    }
    case EDIT_DRAG_MOVE:
      if (nFlags & MK_LBUTTON) {
        if (selected && !selected->IsLocked() && point != m_ptLast) {
          // Shifts the object by the step since the last applied point, not since the press.
          // Pressing at (100, 100) and passing (110, 105) to (130, 120) gives steps of (10, 5) and
          // (20, 15).
          selected->MoveBy(point.x, point.y, m_ptMoved.x, m_ptMoved.y);
          m_ptMoved = point;
          Invalidate(TRUE);
          ShowPictureBar(1);
        }
        m_ptLast = point;
      } else {
        m_ptLast = point;
      }
      break;
    case EDIT_DRAG_RESIZE:
    case EDIT_DRAG_ROTATE:
      if ((nFlags & MK_LBUTTON) && selected) {
        CClientDC dc(this);
        // The outline of the previous point is drawn again before the new one. On the first move
        // the two points are still equal, so there is no earlier outline to repeat.
        if (m_ptLast != m_ptStart)
          selected->DrawTracker(&dc, m_nActiveHandle, m_ptStart.x, m_ptStart.y, m_ptLast.x, m_ptLast.y);
        selected->DrawTracker(&dc, m_nActiveHandle, m_ptStart.x, m_ptStart.y, point.x, point.y);
      }
      m_ptLast = point;
      break;
    default:
      break;
  }
  Default();
}

void CBaseEditPanel::OnLButtonUp(UINT nFlags, CPoint point) {
  (void)nFlags;
  if (!m_pPageDoc) return;
  m_ptLast = point;
  CBaseObj* selected = m_pPageDoc->GetSelected();
  if (m_nDragMode == EDIT_DRAG_MOVE) {
    // A move applied during the drag is recorded wherever the button comes
    // up (outside the canvas, with Ctrl held), so undo can take it back.
    if (point != m_ptStart && selected && selected->m_bVisible && !selected->IsLocked()) {
      // The button can come up at a point that no mouse move reported; this applies the remaining
      // step so that the object ends exactly at the release point.
      if (point != m_ptMoved) {
        selected->MoveBy(point.x, point.y, m_ptMoved.x, m_ptMoved.y);
        m_ptMoved = point;
      }
      auto* command = new CMoveCmd;
      command->m_pObject = selected;
      // The command gets the whole way from the press, equal to the sum of the steps applied. A
      // press at (100, 100) and a release at (131, 120) record (31, 20) as one undo step.
      command->dx = point.x - m_ptStart.x;
      command->dy = point.y - m_ptStart.y;
      RecordCommand(command);
      m_pPageDoc->SetModified(1);
      RefreshUndoButtons();
      ShowPictureBar(0);
    }
    m_nDragMode = EDIT_DRAG_IDLE;
  } else if (m_nDragMode == EDIT_DRAG_RESIZE || m_nDragMode == EDIT_DRAG_ROTATE) {
    if (point != m_ptStart && selected && selected->m_bVisible) {
      // The box and the anchor must be read before Transform, which changes the object they are
      // taken from. Together with the anchor read afterwards they describe the change for undo and
      // redo.
      const ObjectBox boxBefore = ObjectBox::Of(selected);
      const POINT before = GetHandleAnchor(selected, m_nActiveHandle);
      selected->Transform(m_nActiveHandle, m_ptStart.x, m_ptStart.y, point.x, point.y);
      ShowPictureBar(1);
      const POINT after = GetHandleAnchor(selected, m_nActiveHandle);
      RecordCommand(NewExactFlexCmd(selected, m_nActiveHandle, before, after, boxBefore));
      m_pPageDoc->SetModified(1);
      RefreshUndoButtons();
    }
    // Cleared only now, because the transform and both anchors above still need the handle.
    m_nActiveHandle = 0;
    m_nDragMode = EDIT_DRAG_IDLE;
  }
  ::ReleaseCapture();
  // No background erase is needed: OnPaint covers the whole client area itself, which also removes
  // the drag outline.
  Invalidate(FALSE);
  SetHandleCursor(0);
  Default();
}

void CBaseEditPanel::OnLButtonDblClk(UINT nFlags, CPoint point) {
  // Swallowed: a double click is only its two presses and releases.
  (void)nFlags;
  (void)point;
}

void CBaseEditPanel::OnMouseLeave() { Default(); }

void CBaseEditPanel::OnShowWindow(BOOL bShow, UINT nStatus) {
  (void)bShow;
  (void)nStatus;
  Default();
}

LRESULT CBaseEditPanel::OnDropFilesMessage(WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  // WM_DROPFILES carries its drop handle in wParam.
  OnDropFiles(reinterpret_cast<HDROP>(wParam));
  return 0;
}

// ---- page life ------------------------------------------------------------------------------

int CBaseEditPanel::OpenDiary(int serial) {
  if (serial == 0) return -1;
  // The old commands point at objects that are about to be cleared or freed, so the history has to
  // be emptied first.
  ResetUndoCtrl();
  if (m_pPageDoc && m_pPageDoc->GetSerialNumber() == serial) {
    m_pPageDoc->Clear();
  } else {
    // Another diary opens on this canvas: a document of the old serial would
    // show the wrong page and save over it.
    if (m_pPageDoc) {
      // Both editors may still be showing an object of the old page, so they are hidden before
      // that page is deleted.
      OpenTextEditor(nullptr, 2);
      if (m_pImgEditWnd && m_pImgEditWnd->GetSafeHwnd()) m_pImgEditWnd->ShowWindow(SW_HIDE);
      DeleteGuarded(m_pPageDoc);
    }
    m_pPageDoc = MakePageDoc(serial);
  }
  if (m_pPageDoc->LoadFromDB()) {
    PreparePhotoObjects();
    Invalidate(TRUE);
    return 0;
  }
  // Reached when the stored page does not load. The document made above already exists, so the
  // template fills it and it keeps the requested serial.
  return NewFromXmlTemplate(CTools::GetThemeFolder(L"") + L"template_config.xml");
}

bool CBaseEditPanel::ReloadIfReplaced() {
  // A page with unsaved edits is left alone before the store is even asked.
  if (!m_pPageDoc || IsModified() || !m_pPageDoc->IsReplacedInStore()) return false;
  // A page of this installation that the sync moved to another number (the
  // other installation's page took its own) is shown where it went.
  const int moved = m_pPageDoc->MovedInStore();
  // Zero means that the page kept its number, and the same serial is then loaded again.
  OpenDiary(moved != 0 ? moved : m_pPageDoc->GetSerialNumber());
  return true;
}

int CBaseEditPanel::NewFromTemplate(int templateId, int serial) {
  OpenTextEditor(nullptr, 2);
  // The template is applied to a separate document, and the current page is replaced only once
  // that has worked. On failure just the new document is freed; the text editor stays hidden all
  // the same.
  auto* doc = new CDiaryPageDoc(serial);
  if (!doc->ApplyTemplate(templateId)) {
    DeleteGuarded(doc);
    return -1;
  }
  LoadContainerImages(doc);
  // Must precede the deletion of the old page, whose objects the recorded commands still refer to.
  ResetUndoCtrl();
  if (m_pPageDoc) {
    m_pPageDoc->Clear();
    DeleteGuarded(m_pPageDoc);
  }
  m_pPageDoc = doc;
  PreparePhotoObjects();
  Invalidate(TRUE);
  return 0;
}

// Unlike NewFromTemplate, this reuses the current document and clears it before the template is
// read, so a result of -1 does not bring the former content back. Serial 0 is used only when there
// was no document at all.
int CBaseEditPanel::NewFromXmlTemplate(const std::wstring& file) {
  ResetUndoCtrl();
  if (m_pPageDoc)
    m_pPageDoc->Clear();
  else
    m_pPageDoc = MakePageDoc(0);
  if (!m_pPageDoc->ApplyTemplateXml(file, L"default")) return -1;
  PreparePhotoObjects();
  Invalidate(TRUE);
  return 0;
}

int CBaseEditPanel::Save() {
  PostToMainWnd(UWM_CHECK_DISK_SPACE, 0, 0);
  ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  if (!m_pPageDoc) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    return 0;
  }
  // Zero means failure. The history is then left as it was, so the user can still undo and try
  // again.
  const int saved = m_pPageDoc->Save();
  if (!saved) {
    const CString text(CTools::LoadResString(IDS_PANEL_SAVE_FAILED));
    if (CTools::ShowMsgBox(text.GetString(), MB_YESNO) == IDYES)
      PostToMainWnd(UWM_SWITCH_MODULE, kModuleSettings, kSettingsStoragePage);
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    return 0;
  }
  // IsModified counts a non-empty history as a change, so the page would still look unsaved if the
  // history survived the save.
  if (m_pUndoCtrl) m_pUndoCtrl->Clear();
  RefreshUndoButtons();
  ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
  if (m_pPageDoc->TakeKeptCopy() != 0) {
    CString text;
    // The string's placeholder receives the diary's name followed by the mark that the store gives
    // to kept copies.
    text.Format(CTools::LoadResString(IDS_PANEL_KEPT_COPY),
                (m_pPageDoc->GetIndexRecord().DiaryName + CDiaryStore::kCopyMark).c_str());
    CTools::ShowMsgBox(text.GetString(), MB_OK | MB_ICONINFORMATION);
  }
  return saved;
}

void CBaseEditPanel::Undo() {
  if (!m_pUndoCtrl) return;
  m_pUndoCtrl->Undo();
  // Undo may have moved, resized or removed the photo beside which the bar stands, so the bar is
  // placed again or hidden.
  ShowPictureBar(0);
  Invalidate(TRUE);
  RefreshUndoButtons();
}

void CBaseEditPanel::Redo() {
  if (!m_pUndoCtrl) return;
  m_pUndoCtrl->Redo();
  ShowPictureBar(0);
  Invalidate(TRUE);
  RefreshUndoButtons();
}

BOOL CBaseEditPanel::IsModified() {
  if (!m_pUndoCtrl) return 0;
  // The redo stack counts as well: a page whose edits have all been undone still reports as
  // modified until the history is cleared.
  if (m_pUndoCtrl->CanUndo() || m_pUndoCtrl->CanRedo()) return 1;
  return m_pPageDoc && m_pPageDoc->IsModified() ? 1 : 0;
}

CBaseObj* CBaseEditPanel::AddObjectCmd(int kind) {
  if (!m_pPageDoc) return nullptr;
  CRect client;
  GetClientRect(&client);
  const int cx = client.Width() / 2, cy = client.Height() / 2;
  // A box of 300 × 160 around the client's centre. On an 800 × 600 client it runs from (250, 220)
  // to (550, 380).
  RECT rect{cx - 150, cy - 80, cx + 150, cy + 80};
  CClientDC dc(this);
  CBaseObj* object = m_pPageDoc->CreateObject(kind, rect, &dc);
  if (object) {
    auto* command = new CAddCmd;
    command->m_pObject = object;
    // The object is on the page at this point and belongs to it, so the command must not free it.
    command->m_bOwnsObject = 0;
    command->m_pDoc = m_pPageDoc;
    RecordCommand(command);
    RefreshUndoButtons();
  }
  Invalidate(TRUE);
  return object;
}

void CBaseEditPanel::ApplyTextObject(CTextObj* text) {
  if (!m_pPageDoc) return;
  if (text) {
    for (CBaseObj* object : m_pPageDoc->GetObjects()) {
      // Matches by identity and not by address, because the editor works on a copy.
      if (!IsText(object) || object->SelfSerialNumber != text->SelfSerialNumber) continue;
      auto* target = static_cast<CTextObj*>(object);
      // The lock is carried over before the comparison, so a differing lock neither counts as a
      // change nor overwrites the page's own.
      text->SetLocked(target->IsLocked());
      // The editor also tells of keys that change nothing (a Ctrl+letter):
      // the same text leaves the page unmodified.
      if (target->HasFormatOf(*text)) return;
      target->CopyFormatFrom(*text);
      Invalidate(TRUE);
      break;
    }
  }
  // Also reached for a null text or one that matches no object on the page; only an unchanged
  // match returns earlier.
  m_pPageDoc->SetModified(1);
}

int CBaseEditPanel::FollowWindowMove() {
  // With create = 0 a window move never brings up a bar that was not already visible.
  ShowPictureBar(0);
  return 1;
}
