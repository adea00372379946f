// The video library view: hit tests, hover and the drawn buttons, the play
// and delete commands, the wheel and scrolling.
#include <algorithm>
#include <string>

#include "foundation/ContentScroll.h"
#include "foundation/ThumbGrid.h"
#include "foundation/Tools.h"
#include "foundation/TrackMouse.h"
#include "foundation/UserMessages.h"
#include "media/VideoManagerView.h"
#include "store/FolderBounds.h"
#include "store/Person.h"
#include "store/VideoDBInfo.h"

namespace {

constexpr UINT kDeleteQuestion = 456;

// The right and bottom edges are outside, so two rectangles that share an edge never both claim a
// point: with left 0 and right 10, x = 9 is inside and x = 10 belongs to the neighbour.
bool Holds(const RECT& rc, POINT pt) {
  return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

}  // namespace

// Takes client coordinates and searches the new imports before the years, so the new import wins
// if two cells cover the point. The item returned still belongs to its list, and
// DeletePressedVideo may free it.
VideoViewItem* CVideoManagerView::HitTest(int x, int y) const {
  const POINT pt = {x, y};
  for (VideoViewItem* item : m_vecNewItems)
    if (Holds(item->rcCell, pt)) return item;
  for (const VideoYearGroup* group : m_vecYears)
    for (VideoViewItem* item : group->vecItems)
      if (Holds(item->rcCell, pt)) return item;
  return nullptr;
}

// Returns the index of the first button under the point, or -1, and updates the states on the way:
// 0 is idle, 1 hovered, 2 pressed. A plain move over a pressed button leaves it at 2; moving off
// it drops it to 0.
int CVideoManagerView::ButtonTest(POINT pt, bool press) {
  for (size_t i = 0; i < m_vecButtons.size(); ++i) {
    DrawnButton* button = m_vecButtons[i];
    if (!Holds(button->rc, pt)) {
      button->nState = 0;
      continue;
    }
    if (press)
      button->nState = 2;
    else if (button->nState != 2)
      button->nState = 1;
    return static_cast<int>(i);
  }
  return -1;
}

// ---- sizes and scrolling -------------------------------------------------------------------------

int CVideoManagerView::GetContentHeight() const {
  // Rounds up, so a partly filled last row counts in full: kColumns + 1 items need two rows, and
  // no items need none.
  auto rows = [](size_t n) { return static_cast<int>((n + kColumns - 1) / kColumns); };
  int height = 0;
  // The new imports' rows and the 31-px gap the paint leaves before the
  // first year, so that the last row can scroll into view.
  if (!m_vecNewItems.empty()) height += kRowStep * rows(m_vecNewItems.size()) + kHeaderHeight;
  for (const VideoYearGroup* group : m_vecYears) height += kYearHead + kRowStep * rows(group->vecItems.size());
  return height;
}

void CVideoManagerView::OnVScroll(UINT code, UINT, CScrollBar*) {
  int pos = GetScrollPos(SB_VERT);
  if (content_scroll::Target(this, code, pos, kLineStep, &pos))
    content_scroll::ScrollTo(this, GetContentHeight(), pos);
  Invalidate(FALSE);
  UpdateWindow();
  POINT cursor = {0, 0};
  ::GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  // The content has moved under a cursor that may not have, so the hovered item is looked up
  // afresh instead of waiting for the next mouse move.
  m_pHoverItem = HitTest(cursor.x, cursor.y);
  Invalidate(FALSE);
  Default();
}

LRESULT CVideoManagerView::OnThumbViewNotify(WPARAM, LPARAM) {
  UpdateScrollBar();
  return 0;
}

// ---- the mouse -----------------------------------------------------------------------------------

void CVideoManagerView::OnMouseMove(UINT, CPoint pt) {
  TrackHoverAndLeave(m_hWnd, m_bTrackLeave);
  VideoViewItem* hit = HitTest(pt.x, pt.y);
  if (hit) {
    ButtonTest(pt, false);
    Invalidate(FALSE);
  } else {
    for (DrawnButton* button : m_vecButtons) button->nState = 0;
  }
  // Leaving a cell for empty space is repainted here, because the branch above resets the buttons
  // without invalidating.
  if (hit != m_pHoverItem) {
    m_pHoverItem = hit;
    Invalidate(FALSE);
    UpdateWindow();
    Default();
  }
}

void CVideoManagerView::OnLButtonDown(UINT, CPoint pt) {
  if (m_pHoverItem) {
    ButtonTest(pt, true);
    Invalidate(FALSE);
    // Remembered beyond the button's release, since the play and delete commands read it to learn
    // which video they act on.
    m_pPressedItem = m_pHoverItem;
  }
  Default();
}

void CVideoManagerView::OnLButtonUp(UINT, CPoint pt) {
  if (m_pHoverItem) {
    const int index = ButtonTest(pt, false);
    // A press on one item released over another runs nothing.
    if (index >= 0 && m_pPressedItem == m_pHoverItem) {
      DrawnButton* button = m_vecButtons[static_cast<size_t>(index)];
      button->nState = 1;
      // Posted, so the command runs after this handler has returned; m_pPressedItem is left set
      // for it.
      PostMessage(WM_COMMAND, button->nCmdID, 0);
    }
    Invalidate(FALSE);
  }
  Default();
}

LRESULT CVideoManagerView::OnMouseLeave(WPARAM, LPARAM) {
  // Windows ends leave tracking once it has sent this message; the flag goes to TrackHoverAndLeave
  // on the next move.
  m_bTrackLeave = TRUE;
  if (thumb_grid::LeaveButtonRow(m_vecButtons)) {
    Invalidate(FALSE);
    UpdateWindow();
  }
  m_pHoverItem = nullptr;
  Invalidate(FALSE);
  return Default();
}

void CVideoManagerView::OnSetFocus(CWnd*) { Default(); }

// ---- the commands --------------------------------------------------------------------------------

void CVideoManagerView::OnDeleteVideo() { DeletePressedVideo(); }

void CVideoManagerView::OnPlayVideo() { PlayPressedVideo(); }

void CVideoManagerView::PlayPressedVideo() {
  if (!m_pPressedItem) return;
  CWnd* main = AfxGetMainWnd();
  if (!main || !main->GetSafeHwnd()) return;
  const std::wstring path = DataFolder() + m_pPressedItem->record.VideoPath;
  // The path is a local string passed by pointer, so the message must be sent, not posted:
  // SendMessage returns only after the receiver has handled it.
  main->SendMessage(UWM_SHOW_PLAY_AREA, reinterpret_cast<WPARAM>(path.c_str()), KeyOf(m_pPressedItem));
}

void CVideoManagerView::DeletePressedVideo() {
  if (!m_pPressedItem) return;
  // The item may change while the question is up; the path names the video.
  const std::wstring videoPath = m_pPressedItem->record.VideoPath;
  const wchar_t* question = CTools::LoadResString(kDeleteQuestion);
  const std::wstring text = question ? question : L"";
  if (CTools::ShowMsgBox(text.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) return;

  // The row goes first: when the store cannot delete it, file, row and cell
  // all stay, and the library never lists a video whose file is gone.
  CVideoDBInfo* store = VideoStore();
  if (!store || store->DeleteVideoByPath(videoPath) != 0) return;
  // Only a file inside the person's folder goes; a row naming anything
  // outside loses just its row.
  const std::wstring folder = DataFolder();
  if (!folder.empty()) pagefiles::DeleteInside(folder, folder + videoPath);

  // Takes the item out of its list before deleting it, so HitTest can no longer return it. The
  // thumbnail is handed to RetireThumbnail and the item's pointer cleared before the delete.
  auto drop = [this](std::vector<VideoViewItem*>& items, const std::wstring& path) {
    auto found = std::find_if(items.begin(), items.end(),
                              [&path](const VideoViewItem* item) { return item->record.VideoPath == path; });
    if (found == items.end()) return;
    VideoViewItem* item = *found;
    items.erase(found);
    ForgetItem(item);
    RetireThumbnail(item->pThumbnail);
    item->pThumbnail = nullptr;
    delete item;
  };
  drop(m_vecNewItems, videoPath);
  // The video can be listed both as a new import and under a year, so every list is searched. A
  // year left empty goes too, or GetContentHeight would still count its heading; erase already
  // yields the next group, hence no increment there.
  for (auto group = m_vecYears.begin(); group != m_vecYears.end();) {
    drop((*group)->vecItems, videoPath);
    if ((*group)->vecItems.empty()) {
      delete *group;
      group = m_vecYears.erase(group);
    } else {
      ++group;
    }
  }
  UpdateScrollBar();
  Invalidate(TRUE);
  UpdateWindow();
  if (CWnd* parent = GetParent()) parent->PostMessage(UWM_VIDEOPAGE_REFRESH, 0, 0);
}
