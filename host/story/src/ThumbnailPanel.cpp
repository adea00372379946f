/*
 * Everything here turns on m_nSelected: the strip shows the run of four items that contains it, so
 * a click, a group step, SelectById and Fill change that index, invalidate the window and call
 * UpdateButtons. Picks made by the user are also posted to the main window with the item's id,
 * while SelectById and Fill post nothing. Painting has two layers: PaintSkin keeps the background
 * in m_memDC, which the child controls read through GetBkDC, and OnPaint draws thumbnails and
 * frame over a copy of it. The layout must be loaded before the window is created, because
 * OnCreate builds the controls from its lists.
 */
#include "host/ThumbnailPanel.h"

#include <string>

#include "foundation/AppConfig.h"
#include "foundation/ImageButton.h"
#include "foundation/OvelleComboBox.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "gdiplus/GdiPlus.h"
#include "host/PreviewData.h"
#include "host/PreviewDataList.h"
#include "mfc/FileDialog.h"

IMPLEMENT_DYNAMIC(CThumbnailPanel, CBaseModuleWnd)

CThumbnailPanel::StoryListProc CThumbnailPanel::s_pfnStoryList = nullptr;

namespace {

// Also the number of buttons and the position of the combo box in the layout's control list.
// m_arrButtons and m_rcSlots have a fixed size of 4 in the header, so they must change together
// with this.
constexpr int kGroupSize = 4;
// Thumbnails are drawn at a fixed place, whatever the layout's slots.
constexpr int kThumbLeft = 61;
constexpr int kThumbTop = 75;
constexpr int kThumbPitch = 111;
constexpr int kThumbWidth = 134;
constexpr int kThumbHeight = 100;
constexpr UINT kIdsExportFilter = 721;
// The main window gets a moment to pause the story before the dialog opens.
constexpr DWORD kPauseSettleMs = 200;
// Both values travel as the lParam of UWM_PLAY_CONTROL, so they must match what the main window
// expects.
constexpr LPARAM kPlayPause = 8;
constexpr LPARAM kPlayStopAndLeave = 9;

// The integer division drops the remainder: index 6 gives 6 / 4 * 4 = 4.
int FirstOfGroup(int index) { return index / kGroupSize * kGroupSize; }

// True for a slot the layout didn't supply, which keeps its zero rectangle.
BOOL IsRectEmptyish(const RECT& rc) { return rc.right <= rc.left || rc.bottom <= rc.top; }

}  // namespace

// One range entry serves both group buttons, which works because their ids are consecutive;
// OnGroupStep tells them apart by the id it receives.
BEGIN_MESSAGE_MAP(CThumbnailPanel, CBaseModuleWnd)
  ON_WM_CREATE()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_COMMAND_RANGE(ID_STRIP_PREV_GROUP, ID_STRIP_NEXT_GROUP, &CThumbnailPanel::OnGroupStep)
  ON_COMMAND(ID_STRIP_LEAVE, &CThumbnailPanel::OnLeaveStory)
  ON_COMMAND(ID_STRIP_EXPORT, &CThumbnailPanel::OnExport)
  ON_MESSAGE(UWM_LISTBOX_SELCHANGE, &CThumbnailPanel::OnStyleChanged)
END_MESSAGE_MAP()

CThumbnailPanel::CThumbnailPanel(GetBkDCProc proc) : CBaseModuleWnd(proc) {}

// DestroyCtrls nulls the pointers it frees, so an earlier call leaves nothing here to be deleted
// twice.
CThumbnailPanel::~CThumbnailPanel() { CThumbnailPanel::DestroyCtrls(); }

int CThumbnailPanel::LoadLayout(CXMLProfile* profile) {
  SetLayoutSection(L"ThumbnailPanel_");
  return CBaseModuleWnd::LoadLayout(profile);
}

// The tops of slots 0 to 3 are 75, 186, 297 and 408; a pitch of 111 and a height of 100 leave 11
// pixels between thumbnails.
RECT CThumbnailPanel::ThumbRect(int k) {
  const int top = kThumbTop + kThumbPitch * k;
  return RECT{kThumbLeft, top, kThumbLeft + kThumbWidth, top + kThumbHeight};
}

HWND CThumbnailPanel::MainWindow() const {
  CWnd* main = AfxGetMainWnd();
  return main ? main->GetSafeHwnd() : nullptr;
}

// Posting only queues the message, so the caller finishes its own work before the main window
// reacts. Without a main window the message is dropped.
void CThumbnailPanel::PostToMain(UINT msg, WPARAM wParam, LPARAM lParam) const {
  if (HWND main = MainWindow()) ::PostMessageW(main, msg, wParam, lParam);
}

CImageButton* CThumbnailPanel::FindButton(UINT id) const {
  for (CImageButton* button : m_arrButtons)
    if (button && button->GetSafeHwnd() && static_cast<UINT>(button->GetDlgCtrlID()) == id) return button;
  return nullptr;
}

int CThumbnailPanel::GetFirstVisible() const { return FirstOfGroup(m_nSelected); }

// Handed to the child controls as a callback. It gives null for a window of another class and as
// long as PaintSkin has made no DC.
CDC* CThumbnailPanel::GetBkDC(CWnd* strip) {
  auto* self = dynamic_cast<CThumbnailPanel*>(strip);
  return self && self->m_memDC.GetSafeHdc() ? &self->m_memDC : nullptr;
}

void CThumbnailPanel::PaintSkin() {
  RECT client;
  GetClientRect(&client);
  if (client.right <= 0 || client.bottom <= 0) return;
  if (!m_memDC.GetSafeHdc() || m_sizeMem.cx != client.right || m_sizeMem.cy != client.bottom) {
    // The DC goes first: a bitmap can't be deleted while it is selected into a DC. This order is
    // also why the DC's original bitmap need not be kept.
    if (m_memDC.GetSafeHdc()) m_memDC.DeleteDC();
    if (m_memBitmap.GetSafeHandle()) m_memBitmap.DeleteObject();
    CClientDC dc(this);
    m_memDC.CreateCompatibleDC(&dc);
    // Made from the window's DC, since a new memory DC holds a monochrome bitmap and would yield
    // another one.
    m_memBitmap.CreateCompatibleBitmap(&dc, client.right, client.bottom);
    m_memDC.SelectObject(&m_memBitmap);
    m_sizeMem = SIZE{client.right, client.bottom};
  }
  DrawSkin(&m_memDC);
}

// ---- creation and clean-up -------------------------------------------------------------

int CThumbnailPanel::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CBaseModuleWnd::OnCreate(lpCreateStruct) == -1) return -1;
  const std::wstring skin = CAppConfig::CurrentSkinFolder();
  // The buttons copy their background from the strip's own skin. The strip
  // is hidden until a story plays: its pictures are decoded again then.
  PaintSkin();
  ReopenPictures();
  m_pSelectImage = new Gdiplus::Bitmap((skin + L"PreviewWnd\\imgUp.png").c_str());

  // Control items 0 to 3 are the buttons, item 4 the style combo box.
  int index = 0;
  for (LayoutCtrlItem* item : m_listCtrl) {
    // A null entry doesn't advance index, so the positions count real items only.
    if (!item) continue;
    const RECT rc = {item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh};
    if (index < kGroupSize) {
      CImageButton* button = new CImageButton(&CThumbnailPanel::GetBkDC, nullptr);
      // The group buttons show once UpdateButtons knows the groups.
      const DWORD style = WS_CHILD | BS_OWNERDRAW | (index < 2 ? 0 : WS_VISIBLE);
      button->Create(item->BtnName.c_str(), style, rc, this, item->WndID);
      button->SetImages(skin + item->Focus, skin + item->Click, skin + item->Normal, skin + item->Disable);
      // The position matters later: UpdateButtons takes 0 as previous, 1 as next and 3 as export
      // without looking at the ids.
      m_arrButtons[index] = button;
    } else if (index == kGroupSize) {
      m_pComboStyle = new COvelleComboBox(&CThumbnailPanel::GetBkDC);
      m_pComboStyle->SetLayout(L"Frame.xml", L"ThumbnailPanelComboBox_");
      m_pComboStyle->SetComboFont(12, CString(L"宋体"), RGB(91, 75, 66), RGB(255, 255, 255), FW_NORMAL);
      m_pComboStyle->Create(nullptr, L"Year", WS_CHILD, rc, this, item->WndID);
      m_pComboStyle->ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0);
      m_pComboStyle->ModifyStyleEx(WS_EX_DLGMODALFRAME, 0);
      m_pComboStyle->AddString(L"样式1");
      m_pComboStyle->AddString(L"样式2");
      m_pComboStyle->AddString(L"样式3");
    } else {
      break;
    }
    ++index;
  }

  // Picture item 0 is the strip's body; items 1 to 4 are the slots.
  for (int k = 0; k < kGroupSize; ++k) {
    const size_t picture = static_cast<size_t>(k) + 1;
    // A missing picture leaves the slot empty: no click hits it and no frame is drawn there.
    if (picture < m_listPhoto.size() && m_listPhoto[picture]) m_rcSlots[k] = m_listPhoto[picture]->rc;
  }
  return 0;
}

void CThumbnailPanel::DestroyCtrls() {
  delete m_pSelectImage;
  m_pSelectImage = nullptr;
  if (m_pComboStyle) {
    // The windows are closed before their objects are deleted, and m_memDC goes only after them
    // because they use it as their background.
    if (m_pComboStyle->GetSafeHwnd()) m_pComboStyle->SendMessage(WM_CLOSE);
    delete m_pComboStyle;
    m_pComboStyle = nullptr;
  }
  for (CImageButton*& button : m_arrButtons) {
    if (!button) continue;
    if (button->GetSafeHwnd()) button->SendMessage(WM_CLOSE);
    delete button;
    button = nullptr;
  }
  if (m_memDC.GetSafeHdc()) m_memDC.DeleteDC();
  if (m_memBitmap.GetSafeHandle()) m_memBitmap.DeleteObject();
  m_sizeMem = SIZE{0, 0};
  CBaseModuleWnd::DestroyCtrls();
}

// ---- items -----------------------------------------------------------------------------

int CThumbnailPanel::AddItem(Gdiplus::Image* image, CString caption, int itemId) {
  if (!image) return -1;
  tagListItem item;
  item.m_pImage = image;
  item.m_strCaption = caption;
  item.m_nItemId = itemId;
  m_arrItems.push_back(item);
  const int index = GetItemCount() - 1;
  // With item 5 selected the visible group is 4 to 7, so adding index 8 repaints nothing. The
  // group buttons aren't refreshed here; that takes a call to UpdateButtons, SelectById or Fill.
  if (FirstOfGroup(index) == GetFirstVisible() && GetSafeHwnd()) Invalidate(FALSE);
  return index;
}

void CThumbnailPanel::Fill(CPreviewDataList* list) {
  m_arrItems.clear();
  m_nSelected = 0;
  if (list) {
    for (int i = 0; i < list->GetCount(); ++i) {
      const CPreviewData* entry = list->GetAt(i);
      // Skipped entries shift the later ones: if entry 1 has no thumbnail, entry 2 becomes item 1.
      // Match items to entries by id, not by index.
      if (!entry || !entry->m_pThumbnail) continue;
      tagListItem item;
      // Only the pointer is taken, so the entry's thumbnail must outlive the item; refill or empty
      // the strip before the image is freed.
      item.m_pImage = entry->m_pThumbnail;
      item.m_strCaption = entry->m_strText;
      item.m_nItemId = entry->m_nItemId;
      m_arrItems.push_back(item);
    }
  }
  if (GetSafeHwnd()) Invalidate(FALSE);
  UpdateButtons();
}

void CThumbnailPanel::SelectById(int itemId) {
  for (int i = 0; i < GetItemCount(); ++i) {
    if (m_arrItems[static_cast<size_t>(i)].m_nItemId != itemId) continue;
    // Runs even when the item is already selected, so a call also makes a changed m_bNavEnabled or
    // m_bLastButtonEnabled visible.
    m_nSelected = i;
    if (GetSafeHwnd()) Invalidate(FALSE);
    UpdateButtons();
    return;
  }
}

// ---- buttons -----------------------------------------------------------------------------

void CThumbnailPanel::SetButtonState(CImageButton* button, BOOL enabled) {
  if (!button || !button->GetSafeHwnd()) return;
  button->SetState(enabled ? IMAGEBTN_NORMAL : IMAGEBTN_DISABLED);
  button->EnableWindow(enabled);
}

void CThumbnailPanel::UpdateButtons() {
  const int first = GetFirstVisible();
  for (int k = 0; k < 2; ++k) {
    CImageButton* button = m_arrButtons[k];
    if (!button || !button->GetSafeHwnd()) continue;
    button->ShowWindow(SW_SHOW);
    // With 9 items and item 5 selected, first is 4: previous is on, and next is on as 8 < 9. With
    // item 8 selected, 12 < 9 fails and next goes off.
    const BOOL groupThere = k == 0 ? first > 0 : first + kGroupSize < GetItemCount();
    SetButtonState(button, groupThere && m_bNavEnabled);
  }
  SetButtonState(m_arrButtons[3], m_bLastButtonEnabled);
}

void CThumbnailPanel::OnGroupStep(UINT id) {
  const int count = GetItemCount();
  int target = id == ID_STRIP_PREV_GROUP ? m_nSelected - kGroupSize : m_nSelected + kGroupSize;
  // With 9 items, a step on from 8 gives 12, is capped to 9 and rounds down to 8, so the last
  // group stays on show.
  if (target > count) target = count;
  // Truncated toward zero: a step back from the first group stays at 0.
  const int selected = target / kGroupSize * kGroupSize;
  // From item 0 a step back gives -4, which divides exactly and stays -4, so it is refused here;
  // from item 2 the target -2 becomes 0.
  if (selected < 0 || selected > count) return;
  m_nSelected = selected;
  if (GetSafeHwnd()) Invalidate(FALSE);
  UpdateButtons();
  // With 8 items and item 4 selected, the step lands on 8, one past the last item, so there is no
  // id to post.
  if (selected < count) PostToMain(UWM_PREVIEW_SELECT, 1, m_arrItems[static_cast<size_t>(selected)].m_nItemId);
}

// ---- painting ----------------------------------------------------------------------------

BOOL CThumbnailPanel::OnEraseBkgnd(CDC* pDC) {
  (void)pDC;
  // Claims the erasing as done: OnPaint covers the whole client area, and a separate erase would
  // flicker.
  return TRUE;
}

void CThumbnailPanel::OnPaint() {
  // Must exist before any early return, since it validates the update region; otherwise WM_PAINT
  // would keep coming.
  CPaintDC dc(this);
  RECT client;
  GetClientRect(&client);
  PaintSkin();
  if (client.right <= 0 || client.bottom <= 0 || !m_memDC.GetSafeHdc()) return;
  CDC memDC;
  memDC.CreateCompatibleDC(&dc);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, client.right, client.bottom);
  CBitmap* old = memDC.SelectObject(&bitmap);
  memDC.BitBlt(0, 0, client.right, client.bottom, &m_memDC, 0, 0, SRCCOPY);
  {
    // Lives in its own block so that its drawing is complete before the bitmap is copied to the
    // screen and deselected.
    Gdiplus::Graphics graphics(memDC.GetSafeHdc());
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    const int first = GetFirstVisible();
    for (int k = 0; k < kGroupSize && first + k < GetItemCount(); ++k) {
      tagListItem& item = m_arrItems[static_cast<size_t>(first + k)];
      const RECT rc = ThumbRect(k);
      item.m_rcItem = rc;
      if (item.m_pImage)
        graphics.DrawImage(item.m_pImage, Gdiplus::Rect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top));
      // Drawn after the thumbnail so that it lies on top, and stretched to the layout's slot
      // rather than to ThumbRect.
      if (first + k == m_nSelected && m_pSelectImage && !IsRectEmptyish(m_rcSlots[k])) {
        const RECT& slot = m_rcSlots[k];
        graphics.DrawImage(m_pSelectImage,
                           Gdiplus::Rect(slot.left, slot.top, slot.right - slot.left, slot.bottom - slot.top));
      }
    }
  }
  dc.BitBlt(0, 0, client.right, client.bottom, &memDC, 0, 0, SRCCOPY);
  // bitmap is destroyed before memDC, so it has to be out of the DC by then.
  memDC.SelectObject(old);
}

// ---- the mouse and the commands ----------------------------------------------------------

void CThumbnailPanel::OnLButtonDown(UINT nFlags, CPoint point) {
  (void)nFlags;
  if (m_bNavEnabled) {
    for (int k = 0; k < kGroupSize; ++k) {
      // Hits are tested against the layout's slots, not the rectangles the thumbnails are drawn
      // in.
      if (!::PtInRect(&m_rcSlots[k], point)) continue;
      const int target = GetFirstVisible() + k;
      // In the second group, slot 1 means item 4 + 1 = 5. The item already selected, or a slot
      // past the last item, falls through to dragging the window.
      if (target != m_nSelected && target < GetItemCount()) {
        m_nSelected = target;
        Invalidate(FALSE);
        UpdateButtons();
        PostToMain(UWM_PREVIEW_SELECT, 1, m_arrItems[static_cast<size_t>(target)].m_nItemId);
        return;
      }
      break;
    }
  }
  // Anything else on the strip drags the main window.
  DragMainWindow(point, TRUE);
}

void CThumbnailPanel::OnLeaveStory() {
  // Posted messages keep their order, so the stop is handled before the command to leave.
  PostToMain(UWM_PLAY_CONTROL, 0, kPlayStopAndLeave);
  PostToMain(UWM_MODULE_COMMAND, ID_STRIP_LEAVE, 0);
}

void CThumbnailPanel::OnExport() {
  PostToMain(UWM_PLAY_CONTROL, 0, kPlayPause);
  ::Sleep(kPauseSettleMs);
  const CString filter(CTools::LoadResString(kIdsExportFilter));
  CFileDialog dialog(FALSE, L"*.mpeg", L"", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, nullptr, 0, TRUE);
  if (dialog.DoModal() != IDOK) return;  // the story stays paused
  CPreviewDataList* list = s_pfnStoryList ? s_pfnStoryList() : nullptr;
  if (!list) return;
  // Stored before the message is posted, because UWM_PACK_STORY carries no path itself.
  list->SetSavePath(dialog.GetPathName());
  PostToMain(UWM_PACK_STORY, 0, 0);
}

LRESULT CThumbnailPanel::OnStyleChanged(WPARAM wParam, LPARAM lParam) {
  (void)wParam;
  (void)lParam;
  return 0;
}
