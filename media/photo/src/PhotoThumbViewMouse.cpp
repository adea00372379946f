// The photo grid: the mouse, scrolling by bar and wheel, the commands of the
// buttons and sharing a photo.
#include <algorithm>

#include "foundation/CompanionPrograms.h"
#include "foundation/ContentScroll.h"
#include "foundation/ImageButton.h"
#include "foundation/ThumbGrid.h"
#include "foundation/Tools.h"
#include "foundation/TrackMouse.h"
#include "foundation/UserMessages.h"
#include "kernel/Process.h"
#include "media/PhotoThumbView.h"

namespace {

constexpr UINT kCmdView = 11251;
constexpr UINT kCmdDelete = 11252;
constexpr UINT kCmdShare = 11254;
constexpr UINT kCmdViewAll = 11255;
constexpr UINT kCmdGrid = 11256;
constexpr UINT kAskDelete = 1460;  // "是否要删除相片？"
constexpr UINT kCursorNext = 163;
constexpr UINT kCursorPrev = 164;
constexpr UINT kCursorNoPrev = 178;
constexpr UINT kCursorNoNext = 179;

std::wstring ExeFolder() {
  wchar_t folder[1024] = {};
  CTools::GetExeFolder(folder, 1024);
  return folder;
}

}  // namespace

// ---- hit tests --------------------------------------------------------------------------------

PhotoThumbItem* CPhotoThumbView::HitPhoto(POINT pt, int* index) const {
  // Set first, so every way out without a hit leaves -1.
  if (index) *index = -1;
  // Cell rectangles mean something in the grid only, and only once cells have been placed. The
  // callers hold m_lockPhotos, as the list is read here.
  if (m_nMode != 0 || m_nLastPainted < 0) return nullptr;
  const int last = std::min(m_nLastPainted, static_cast<int>(m_vecPhotos.size()) - 1);
  const int hit = thumb_grid::HitCell(m_nFirstIndex, last, pt,
                                      [this](int i) -> const RECT& { return m_vecPhotos[i]->rcCell; });
  if (hit < 0) return nullptr;
  if (index) *index = hit;
  return m_vecPhotos[hit];
}

int CPhotoThumbView::SideAt(POINT pt) const {
  CRect client;
  GetClientRect(&client);
  // The callers read -1 as the left side, 1 as the right, and anything else as neither.
  return thumb_grid::BandSide(client.Width(), client.Height(), kHeadHeight, kBandHeight, pt);
}

void CPhotoThumbView::SetButtonStates(POINT pt, BOOL press) {
  thumb_grid::TrackButtonRow(m_vecButtons, pt, press != FALSE, &m_nPressedButton);
}

void CPhotoThumbView::SetCursorId(UINT id) {
  m_nCursorId = id;
  HCURSOR cursor = id ? ::LoadCursorW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(id)) : nullptr;
  // An id of 0 and a cursor resource that cannot be loaded both end in the arrow. The handle is
  // kept because OnSetCursor sets it again each time Windows asks.
  m_hCursor = cursor ? cursor : ::LoadCursor(nullptr, IDC_ARROW);
  ::SetCursor(m_hCursor);
}

void CPhotoThumbView::ChooseCursor(POINT pt) {
  UINT id = 0;
  const int last = static_cast<int>(m_vecPhotos.size()) - 1;
  // At either end the cursor says that there is no further photo: with five photos and index 4
  // shown, the right side gives kCursorNoNext and the left kCursorPrev.
  if (m_nMode == 1 && last >= 0) {
    const int side = SideAt(pt);
    if (side == -1) id = m_nFirstIndex > 0 ? kCursorPrev : kCursorNoPrev;
    if (side == 1) id = m_nFirstIndex < last ? kCursorNext : kCursorNoNext;
  }
  SetCursorId(id);
}

BOOL CPhotoThumbView::OnSetCursor(CWnd*, UINT, UINT) {
  ::SetCursor(m_hCursor ? m_hCursor : ::LoadCursor(nullptr, IDC_ARROW));
  // TRUE ends the handling, so Windows does not put the class cursor back.
  return TRUE;
}

// ---- mouse ----------------------------------------------------------------------------------------

void CPhotoThumbView::OnMouseMove(UINT, CPoint pt) {
  TrackHoverAndLeave(m_hWnd, m_bTrackLeave);
  // The one-by-one view has no cells to hover, so the cursor is all that follows the pointer
  // there.
  if (m_nMode != 0) {
    ChooseCursor(pt);
    return;
  }
  std::lock_guard<std::recursive_mutex> hold(m_lockPhotos);
  int index = -1;
  PhotoThumbItem* photo = HitPhoto(pt, &index);
  const bool changed = photo != m_pHoverPhoto;
  // Stored before UpdateWindow, so the paint forced below already draws the new cell as hovered.
  m_pHoverPhoto = photo;
  m_nHoverIndex = index;
  if (changed) {
    Invalidate(FALSE);
    UpdateWindow();  // another cell under the pointer shows at once
  }
  if (photo) {
    PlaceButtons(photo);  // where its paint puts them
    // Must follow PlaceButtons: the buttons may still have the rectangles of the cell hovered
    // before.
    SetButtonStates(pt, FALSE);
  } else {
    thumb_grid::ResetButtonRow(m_vecButtons);
  }
  Invalidate(FALSE);
}

void CPhotoThumbView::OnLButtonDown(UINT, CPoint pt) {
  // A hover photo exists in the grid only, as ShowMode clears it, so a click either presses a
  // button here or turns the page below, not both.
  if (m_pHoverPhoto) {
    SetButtonStates(pt, TRUE);
    Invalidate(FALSE);
  } else {
    m_nPressedButton = -1;
  }
  const int last = static_cast<int>(m_vecPhotos.size()) - 1;
  if (m_nMode != 1 || last < 0) return;
  const int side = SideAt(pt);
  // Stops at both ends: a click on the left at index 0 stays at 0, and one on the right at the
  // last photo stays there.
  if (side == -1) m_nFirstIndex = std::max(0, m_nFirstIndex - 1);
  if (side == 1) m_nFirstIndex = std::min(last, m_nFirstIndex + 1);
  ChooseCursor(pt);
  Invalidate(FALSE);
}

void CPhotoThumbView::OnLButtonUp(UINT, CPoint pt) {
  const int pressed = m_nPressedButton;
  // Cleared before any return, so a release anywhere ends the press.
  m_nPressedButton = -1;
  if (!m_pHoverPhoto || pressed < 0 || pressed >= static_cast<int>(m_vecButtons.size())) return;
  DrawnButton* button = m_vecButtons[pressed];
  // Letting go outside the pressed button cancels the click and posts no command.
  if (!::PtInRect(&button->rc, pt)) {
    if (button->nState == 2) button->nState = 0;
    Invalidate(FALSE);
    return;
  }
  button->nState = 1;
  // The command is posted and handled later, when the pointer may be over another cell or none, so
  // the photo it is meant for is remembered now.
  m_pCmdPhoto = m_pHoverPhoto;
  PostMessage(WM_COMMAND, MAKEWPARAM(button->nCmdID, 0), 0);
  Invalidate(FALSE);
}

LRESULT CPhotoThumbView::OnMouseLeave(WPARAM, LPARAM) {
  m_bTrackLeave = TRUE;
  if (thumb_grid::LeaveButtonRow(m_vecButtons)) {
    Invalidate(FALSE);
    UpdateWindow();
  }
  m_pHoverPhoto = nullptr;
  m_nHoverIndex = -1;
  Invalidate(FALSE);
  return 0;
}

// ---- scrolling --------------------------------------------------------------------------------------

void CPhotoThumbView::OnVScroll(UINT code, UINT, CScrollBar*) {
  CRect client;
  GetClientRect(&client);
  int pos = m_nScrollPos;
  content_scroll::Target(this, code, m_nScrollPos, kRowHeight, &pos);
  ScrollTo(pos);
  Invalidate(FALSE);
  UpdateWindow();
  // The rows moved under the pointer: the photo there is found again.
  if (m_nMode == 0) {
    std::lock_guard<std::recursive_mutex> hold(m_lockPhotos);
    // UpdateWindow paints nothing if the window is covered or hidden, and the cells would keep
    // their old places. Placing them here makes the hit test match the new scroll position in any
    // case.
    PlaceGrid(client.Width(), client.Height());
    POINT cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    int index = -1;
    m_pHoverPhoto = HitPhoto(cursor, &index);
    m_nHoverIndex = index;
  }
  Invalidate(FALSE);
}

BOOL CPhotoThumbView::OnMouseWheel(UINT, short delta, CPoint) {
  CRect client;
  GetClientRect(&client);
  // One wheel message moves one line step, whatever the size of delta. The one-by-one view reports
  // the client height as its content, so the wheel does nothing there.
  if (ContentHeight() > client.Height())
    SendMessage(WM_VSCROLL, MAKEWPARAM(delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0), 0);
  return TRUE;
}

// ---- commands -----------------------------------------------------------------------------------------

void CPhotoThumbView::ShowMode(int mode, int first) {
  m_nMode = mode;
  // For the one-by-one view this is the photo to show; the grid passes -1 and has it set by the
  // next PlaceGrid.
  m_nFirstIndex = first;
  // Until the grid is painted again its rectangles are out of date, and -1 makes HitPhoto find
  // nothing.
  if (mode == 0) m_nLastPainted = -1;
  // The hovered cell's buttons stay behind in the grid: a click in the
  // one-by-one view never reaches them.
  m_pHoverPhoto = nullptr;
  m_nHoverIndex = -1;
  m_nPressedButton = -1;
  thumb_grid::ResetButtonRow(m_vecButtons);
  if (m_pBtnViewAll) m_pBtnViewAll->ShowWindow(mode == 1 ? SW_HIDE : SW_SHOW);
  if (m_pBtnGrid) m_pBtnGrid->ShowWindow(mode == 1 ? SW_SHOW : SW_HIDE);
  // Takes away a previous or next cursor left over from the one-by-one view.
  if (mode == 0) SetCursorId(0);
  // Must come after m_nMode is set, since ContentHeight depends on the mode.
  UpdateScrollBar();
  Invalidate(FALSE);
}

void CPhotoThumbView::OnCommandRange(UINT id) {
  switch (id) {
    case kCmdView: {
      // The hover index is the fallback. The remembered photo is looked up again by address, since
      // its index may have shifted after the click.
      int index = m_nHoverIndex;
      if (m_pCmdPhoto) {
        auto at = std::find(m_vecPhotos.begin(), m_vecPhotos.end(), m_pCmdPhoto);
        if (at != m_vecPhotos.end()) index = static_cast<int>(at - m_vecPhotos.begin());
      }
      if (index >= 0) ShowMode(1, index);
      break;
    }
    case kCmdDelete: {
      if (!m_pCmdPhoto) break;
      if (CTools::ShowMsgBox(CTools::LoadResString(kAskDelete), MB_YESNO | MB_ICONQUESTION) != IDYES) break;
      // The box ran a message loop: the photo may have gone meanwhile.
      if (std::find(m_vecPhotos.begin(), m_vecPhotos.end(), m_pCmdPhoto) == m_vecPhotos.end()) break;
      const std::wstring path = m_pCmdPhoto->PhotoPath;
      CWnd* parent = GetParent();
      // The parent gets the address of a local string, which holds because SendMessage returns
      // only when the parent is done. An answer of 0 lets the photo go from the view; any other
      // answer, or no parent, leaves it in place.
      if (parent && parent->SendMessage(UWM_THUMBVIEW_NOTIFY, 0, reinterpret_cast<LPARAM>(&path)) == 0) {
        // The photo may have been removed while the parent worked, so m_pCmdPhoto is not used
        // again. A temporary item with the path is enough, and RemovePhoto does nothing if the
        // path has gone.
        PhotoThumbItem probe;
        probe.PhotoPath = path;
        RemovePhoto(&probe);
      }
      break;
    }
    case kCmdShare:
      if (m_pCmdPhoto) SharePhoto(m_pCmdPhoto);
      break;
    case kCmdViewAll:
      // Starts at the first photo. With an empty list index 0 is out of range, and OnPaint then
      // draws no photo.
      ShowMode(1, 0);
      break;
    case kCmdGrid:
      ShowMode(0, -1);
      break;
    default:
      break;
  }
}

// ---- sharing -------------------------------------------------------------------------------------------

std::wstring CPhotoThumbView::QuoteArgument(const std::wstring& arg) { return QuoteCommandArgument(arg); }

void CPhotoThumbView::SharePhoto(const PhotoThumbItem* photo) {
  if (!photo) return;
  // The library photo itself, no text, and the flag that keeps the file
  // where it is when the poster exits.
  const std::wstring args = PosterParameters(PhotoFile(photo), L"", FALSE);
  m_strLastShareArgs = args;
  StartPoster(ExeFolder() + L"Plovan.exe", args);
}

BOOL CPhotoThumbView::StartPoster(const std::wstring& poster, const std::wstring& args) {
  const HINSTANCE started = ::ShellExecuteW(m_hWnd, L"open", poster.c_str(), args.c_str(), nullptr, SW_SHOWNORMAL);
  // ShellExecute returns a number dressed up as a handle: above 32 means that the program was
  // started, anything else is an error code.
  return reinterpret_cast<INT_PTR>(started) > 32;
}
