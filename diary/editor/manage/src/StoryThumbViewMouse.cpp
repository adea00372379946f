// The diary thumbnail list: the mouse, scrolling by bar and wheel, the
// action cells' commands and sharing a page.
#include <algorithm>
#include <cwchar>

#include "diary/StoryThumbView.h"
#include "diary/model/PageDoc.h"
#include "foundation/CompanionPrograms.h"
#include "foundation/ContentScroll.h"
#include "foundation/ImageButton.h"
#include "foundation/ThumbGrid.h"
#include "foundation/Tools.h"
#include "foundation/TrackMouse.h"
#include "foundation/UserMessages.h"
#include "kernel/Paths.h"
#include "kernel/Process.h"

namespace {

// Turns mouse, scroll and command input into changes of a thumbnail list shown as a grid or one
// page at a time. In the grid, a move finds the item under the pointer and puts the one shared row
// of tool cells on it, a press notes a cell, and a release on that cell posts its command. The
// command handler runs later and works on the item remembered at the release. In single-page mode,
// presses on the two sides turn pages instead. Sharing draws the page to a picture file and hands
// it to a separate program.
constexpr UINT kCmdOpen = 11250;
constexpr UINT kCmdLarge = 11251;
constexpr UINT kCmdDelete = 11252;
constexpr UINT kCmdShare = 11254;
constexpr UINT kCmdSingle = 11255;
constexpr UINT kCmdGrid = 11256;
constexpr UINT kAskDelete = 451;
constexpr UINT kPageUnreadable = 371;
constexpr UINT kCursorNext = 163;
constexpr UINT kCursorPrev = 164;
constexpr UINT kCursorFirst = 178;
constexpr UINT kCursorLast = 179;

// The caller appends the program name directly, so the folder has to end with a separator.
std::wstring ExeFolder() {
  wchar_t folder[1024] = {};
  CTools::GetExeFolder(folder, 1024);
  return folder;
}

}  // namespace

// ---- hit tests ------------------------------------------------------------------------------

ThumbItem* CStoryThumbView::HitItem(POINT pt, int* index) const {
  if (index) *index = -1;
  if (m_bSinglePage || m_nLastVisible < 0) return nullptr;
  // The last visible index may outrun a list that has since become shorter: with 5 items and
  // m_nLastVisible at 8, the test stops at item 4.
  const int last = std::min(m_nLastVisible, static_cast<int>(m_vecItems.size()) - 1);
  const int hit =
      thumb_grid::HitCell(m_nCurIndex, last, pt, [this](int k) -> const RECT& { return m_vecItems[k]->rc; });
  if (hit < 0) return nullptr;
  if (index) *index = hit;
  return m_vecItems[hit];
}

// Callers read -1 as the side that turns back and 1 as the side that turns forward; other values
// do nothing.
int CStoryThumbView::SideAt(POINT pt) const {
  CRect client;
  GetClientRect(&client);
  return thumb_grid::BandSide(client.Width(), client.Height(), kHeadHeight, kPageHeight, pt);
}

// Only 2 counts as a press; a move passes 1, which lights the cell as hovered.
void CStoryThumbView::SetCellStates(POINT pt, int stateForHit) {
  thumb_grid::TrackButtonRow(m_vecToolCells, pt, stateForHit == 2, &m_nPressedCell);
}

void CStoryThumbView::ChooseCursor(POINT pt) {
  UINT id = 0;
  const int last = static_cast<int>(m_vecItems.size()) - 1;
  if (m_bSinglePage && last >= 0) {
    const int side = SideAt(pt);
    if (side == -1) id = m_nCurIndex <= 0 ? kCursorFirst : kCursorPrev;
    // On the last page the forward side gets its own cursor: with 3 items and m_nCurIndex 2, side
    // 1 gives 179 rather than 163.
    if (side == 1) id = m_nCurIndex >= last ? kCursorLast : kCursorNext;
  }
  m_nCursorId = id;
  HCURSOR cursor = id ? ::LoadCursorW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(id)) : nullptr;
  // Id 0 and a cursor resource that fails to load both end at the arrow.
  m_hCursor = cursor ? cursor : ::LoadCursor(nullptr, IDC_ARROW);
  ::SetCursor(m_hCursor);
}

BOOL CStoryThumbView::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (hitTest == HTCLIENT && m_hCursor) {
    ::SetCursor(m_hCursor);
    return TRUE;
  }
  return CBaseModulePage::OnSetCursor(wnd, hitTest, message);
}

// ---- mouse ------------------------------------------------------------------------------------

void CStoryThumbView::OnMouseMove(UINT, CPoint pt) {
  TrackHoverAndLeave(m_hWnd, m_nTrack);
  if (!m_bSinglePage) {
    int index = -1;
    ThumbItem* item = HitItem(pt, &index);
    const bool changed = item != m_pHoverItem;
    m_pHoverItem = item;
    m_nHoverIndex = index;
    if (item) {
      // The cells must be placed before their states are set, because the pointer is tested
      // against their rectangles.
      PlaceToolCells(item);  // where its paint puts them
      SetCellStates(pt, 1);
    } else {
      thumb_grid::ResetButtonRow(m_vecToolCells);
    }
    Invalidate(FALSE);
    if (changed) UpdateWindow();  // another item under the pointer shows at once
    return;
  }
  ChooseCursor(pt);
}

void CStoryThumbView::OnLButtonDown(UINT, CPoint pt) {
  if (!m_bSinglePage) {
    // A press counts only on the item hovered last, since the cells lie there. Elsewhere the
    // pressed cell is cleared, so the release that follows runs no command.
    if (m_pHoverItem && HitItem(pt, nullptr) == m_pHoverItem) {
      SetCellStates(pt, 2);
      Invalidate(FALSE);
    } else {
      m_nPressedCell = -1;
    }
    return;
  }
  const int last = static_cast<int>(m_vecItems.size()) - 1;
  if (last < 0) return;
  const int side = SideAt(pt);
  if (side == -1) m_nCurIndex = std::max(0, m_nCurIndex - 1);
  if (side == 1) m_nCurIndex = std::min(last, m_nCurIndex + 1);
  // The press may have reached the first or last page, so the cursor is chosen again without
  // waiting for a move.
  ChooseCursor(pt);
  Invalidate(FALSE);
}

void CStoryThumbView::OnLButtonUp(UINT, CPoint pt) {
  if (m_bSinglePage || !m_pHoverItem || HitItem(pt, nullptr) != m_pHoverItem) return;
  const int pressed = m_nPressedCell;
  // Cleared before the checks below, so letting go outside the cell cancels the press.
  m_nPressedCell = -1;
  if (pressed < 0 || pressed >= static_cast<int>(m_vecToolCells.size())) return;
  ThumbToolCell* cell = m_vecToolCells[pressed];
  if (!::PtInRect(&cell->rc, pt)) return;
  cell->nState = 1;
  // Kept apart from the hover item, which a mouse leave sets to null, possibly before the posted
  // command is handled.
  m_pCmdItem = m_pHoverItem;
  Invalidate(FALSE);
  PostMessage(WM_COMMAND, MAKEWPARAM(cell->nCmdID, 0), 0);
}

LRESULT CStoryThumbView::OnMouseLeave(WPARAM, LPARAM) {
  // Stops at the first hovered cell, relying on there being at most one.
  for (ThumbToolCell* cell : m_vecToolCells) {
    if (cell->nState == 1) {
      cell->nState = 0;
      break;
    }
  }
  m_pHoverItem = nullptr;
  m_nHoverIndex = -1;
  Invalidate(FALSE);
  // Windows ends leave tracking once it has reported a leave, so the next move has to ask for it
  // again.
  m_nTrack = 1;
  return 0;
}

// ---- scrolling ----------------------------------------------------------------------------

void CStoryThumbView::OnVScroll(UINT code, UINT, CScrollBar*) {
  CRect client;
  GetClientRect(&client);
  int pos = m_nScrollPos;
  if (!content_scroll::Target(this, code, m_nScrollPos, kRowHeight, &pos)) return;
  ScrollTo(pos);
  // Rows moved under the pointer: the cells are placed for the new position,
  // the item under it found again, and the view painted once.
  if (!m_bSinglePage) PlaceGrid(client.Width(), client.Height());
  POINT cursor;
  ::GetCursorPos(&cursor);
  // The cursor position comes in screen coordinates, while the item rectangles are in client ones.
  ScreenToClient(&cursor);
  int index = -1;
  m_pHoverItem = HitItem(cursor, &index);
  m_nHoverIndex = index;
  Invalidate(FALSE);
  UpdateWindow();
}

BOOL CStoryThumbView::OnMouseWheel(UINT, short delta, CPoint) {
  CRect client;
  GetClientRect(&client);
  // Goes through OnVScroll, so the hover item is found again as with the bar. The size of the turn
  // is ignored: a delta of 120 or 240 scrolls one line up.
  if (ContentHeight() > client.Height()) SendMessage(WM_VSCROLL, MAKEWPARAM(delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0), 0);
  return TRUE;
}

// ---- commands -------------------------------------------------------------------------------

void CStoryThumbView::ShowMode(BOOL singlePage, int current) {
  m_bSinglePage = singlePage;
  m_nCurIndex = current;
  // Makes HitItem find nothing until the visible range is set again.
  if (!singlePage) m_nLastVisible = -1;
  if (m_pBtnSingle) m_pBtnSingle->ShowWindow(singlePage ? SW_HIDE : SW_SHOW);
  if (m_pBtnGrid) m_pBtnGrid->ShowWindow(singlePage ? SW_SHOW : SW_HIDE);
  UpdateScrollBar();
  Invalidate(FALSE);
}

void CStoryThumbView::OnCommandRange(UINT id) {
  CWnd* parent = GetParent();
  switch (id) {
    case kCmdOpen:
      if (parent && m_pCmdItem) parent->SendMessage(UWM_DIARYLIST_ACTION, 0, m_pCmdItem->record.SerialNumber);
      break;
    case kCmdLarge: {
      int index = m_nHoverIndex;
      // The pointer may have left before the posted command arrived, making the hover index -1.
      // The remembered item is then looked up: the third in the list gives 2. If it is no longer
      // listed, the mode stays as it is.
      if (index < 0 && m_pCmdItem) {
        auto at = std::find(m_vecItems.begin(), m_vecItems.end(), m_pCmdItem);
        if (at != m_vecItems.end()) index = static_cast<int>(at - m_vecItems.begin());
      }
      if (index >= 0) ShowMode(TRUE, index);
      break;
    }
    case kCmdDelete: {
      if (!m_pCmdItem) break;
      // Read before the question box, which handles messages while it is open; the item is not
      // touched after that.
      const int serial = m_pCmdItem->record.SerialNumber;
      if (CTools::ShowMsgBox(CTools::LoadResString(kAskDelete), MB_YESNO | MB_ICONQUESTION) != IDYES) break;
      // Action 2 asks the parent to delete the diary. The item leaves the list only on the answer
      // 0, so a failed deletion keeps it visible.
      if (parent && parent->SendMessage(UWM_DIARYLIST_ACTION, 2, serial) == 0) RemoveItem(serial);
      break;
    }
    case kCmdShare:
      if (m_pCmdItem) ShareItem(m_pCmdItem);
      break;
    case kCmdSingle:
      ShowMode(TRUE, 0);
      break;
    case kCmdGrid:
      ShowMode(FALSE, -1);
      break;
    default:
      break;
  }
}

// ---- sharing -----------------------------------------------------------------------------------

std::wstring CStoryThumbView::QuoteArgument(const std::wstring& arg) { return QuoteCommandArgument(arg); }

std::wstring CStoryThumbView::MakeSharePicturePath() const {
  // The poster deletes its picture when it exits, so two shares never share
  // a file, even within one second.
  return ReserveSharePicture(ShareFolder(), _time64(nullptr));
}

void CStoryThumbView::ShareItem(ThumbItem* item) {
  const int serial = item->record.SerialNumber;
  const std::wstring text = item->record.DiaryHintContent;

  auto* doc = new CDiaryPageDoc(serial);
  if (!doc->LoadFromDB()) {
    // Nothing of the page is stored: an empty picture is not posted.
    delete doc;
    CTools::ShowMsgBox(CTools::LoadResString(kPageUnreadable), MB_OK | MB_ICONERROR);
    return;
  }
  // From here on the picture's name is reserved, so each later failure also deletes the file.
  const std::wstring path = MakeSharePicturePath();
  if (path.empty()) {
    delete doc;
    CTools::ShowMsgBox(CTools::LoadResString(kShareFolderUnusableText), MB_OK | MB_ICONERROR);
    return;
  }
  BOOL written = FALSE;
  {
    CClientDC windowDC(this);
    CDC memory;
    memory.CreateCompatibleDC(&windowDC);
    CBitmap bitmap;
    // Made from the window's DC: a new memory DC holds a monochrome bitmap, and one compatible
    // with it would lose the colours.
    bitmap.CreateCompatibleBitmap(&windowDC, 800, 600);
    CBitmap* old = memory.SelectObject(&bitmap);
    // A new bitmap's contents are undefined, so parts the page does not paint would otherwise show
    // garbage.
    memory.FillSolidRect(0, 0, 800, 600, RGB(255, 255, 255));
    doc->PreparePhotoObjects(&memory);
    const RECT rc = {0, 0, 800, 600};
    doc->Draw(&memory, &rc, 0);
    written = CTools::SaveWndImage(&memory, 800, 600, CString(path.c_str()));
    // The bitmap is destroyed before the memory DC at the end of this block, and GDI cannot delete
    // a bitmap that is still selected.
    memory.SelectObject(old);
  }
  delete doc;
  if (!written) {
    // The writer told the user; no poster gets an empty picture.
    ::DeleteFileW(path.c_str());
    return;
  }

  const std::wstring args = PosterParameters(path, text, TRUE);
  m_strLastShareArgs = args;
  // The poster deletes the picture when it is done; a poster that could not
  // be started leaves nobody to do so.
  if (!StartPoster(ExeFolder() + L"Plovan.exe", args)) ::DeleteFileW(path.c_str());
}

BOOL CStoryThumbView::StartPoster(const std::wstring& poster, const std::wstring& args) {
  const HINSTANCE started = ::ShellExecuteW(m_hWnd, L"open", poster.c_str(), args.c_str(), nullptr, SW_SHOWNORMAL);
  // ShellExecuteW reports success as a value above 32; a missing file gives 2, so the result is
  // FALSE and ShareItem deletes the picture.
  return reinterpret_cast<INT_PTR>(started) > 32;
}
