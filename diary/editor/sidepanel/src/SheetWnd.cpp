/*
 * Pages through the items of one resource kind in a strip, driven by page numbers and two buttons,
 * or through a photo folder driven by a scroll bar. The page on view is m_nFirstNumber + m_nSlot −
 * 1, except for user photos, where m_nSlot is the 0-based page. The step buttons and clicks on
 * numbers tell the strip how far to move, then update the slot; the shift methods relabel the
 * numbers without changing the page. Kind, source and layout must be set before creation, which
 * makes the strip, counts the pages and sends the category names to the tab page.
 */
#include "diary/SheetWnd.h"

#include <algorithm>

#include "PanelHelpers.h"
#include "foundation/BufferedPaint.h"

#include "diary/ObjListWndEx.h"
#include "diary/model/GetDiaryEditRes.h"
#include "foundation/AppConfig.h"
#include "foundation/ImageButton.h"
#include "foundation/SkinScrollWnd.h"
#include "foundation/Tools.h"
#include "gdiplus/GdiPlus.h"

IMPLEMENT_DYNAMIC(CSheetWnd, CBaseModuleWnd)

namespace {

// The strip of each kind: folder given, Import cell, default cell, margins,
// gaps, columns and rows.
struct StripShape {
  int folder;  // 0 none, 1 backgrounds, 2 regions, 3 skin folder
  BOOL importCell;
  BOOL defaultCell;
  int marginLeft, marginTop, gapX, gapY, cols, rows;
};
// ShapeOf indexes this by kind, so the rows must stay in the order of the kinds' values. A row
// also gives the page size: backgrounds have 2 × 5 cells less the Import cell, so 9 items when all
// rows fit.
const StripShape kShapes[RES_KIND_COUNT] = {
    {1, TRUE, FALSE, 0, 2, 3, 3, 2, 5},    // backgrounds
    {3, FALSE, FALSE, 0, -2, 3, 20, 2, 4}, // user photos
    {2, FALSE, TRUE, 0, 2, 3, 3, 2, 5},    // regions
    {0, FALSE, TRUE, 0, 2, 3, 3, 2, 5},    // photo frames
    {3, TRUE, FALSE, 0, 2, 3, 3, 2, 5},    // ornaments
    {0, FALSE, FALSE, 0, 2, 3, 3, 2, 5},   // fonts
    {0, FALSE, FALSE, 0, -2, 3, 20, 2, 4}, // themes
};
constexpr int kCellWidth = 99;
constexpr int kCellHeight = 76;
constexpr int kNumberWidth = 23;  // drawn number cells
constexpr int kNumberHit = 22;    // clicked number cells
constexpr int kMaxNumbers = 5;
// Equals the 2 × 4 cells of the user-photo row in kShapes; the two have to change together.
constexpr int kPhotosPerPage = 8;
constexpr UINT kStripNotify = WM_USER + 145;
constexpr UINT kAllCategories = 339;

std::wstring g_resourceRoot;

const StripShape& ShapeOf(int kind) { return kShapes[(kind >= 0 && kind < RES_KIND_COUNT) ? kind : 0]; }

}  // namespace

BEGIN_MESSAGE_MAP(CSheetWnd, CBaseModuleWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSELEAVE()
  ON_WM_HSCROLL()
  ON_WM_DESTROY()
  ON_COMMAND_RANGE(ID_SHEET_FIRST_CMD, ID_SHEET_LAST_CMD, &CSheetWnd::OnCommandRange)
  ON_MESSAGE(UWM_SHEET_PAGE, &CSheetWnd::OnSheetPage)
  ON_MESSAGE(UWM_SHEET_ADD, &CSheetWnd::OnSheetAdd)
  ON_MESSAGE(UWM_SHEET_REMOVED, &CSheetWnd::OnSheetRemoved)
  ON_MESSAGE(UWM_SHEET_RESET, &CSheetWnd::OnSheetReset)
END_MESSAGE_MAP()

void CSheetWnd::SetResourceRoot(const std::wstring& root) { g_resourceRoot = root; }

CSheetWnd::CSheetWnd(GetBkDCProc proc) : CBaseModuleWnd(proc) {
  m_pResLib = g_resourceRoot.empty() ? new CGetDiaryEditRes() : new CGetDiaryEditRes(g_resourceRoot);
}

CSheetWnd::~CSheetWnd() {
  // A sheet that went without its teardown still frees what it owns.
  for (CImageButton* button : m_arrButtons) delete button;
  m_arrButtons.clear();
  delete m_pList;
  m_pList = nullptr;
  delete m_pSkinScroll;
  m_pSkinScroll = nullptr;
  delete m_pResLib;
  m_pResLib = nullptr;
}

int CSheetWnd::LoadLayout(CXMLProfile* profile) {
  m_pProfile = profile;
  SetLayoutSection(L"DiaryEditTabSheet_");
  return CBaseModuleWnd::LoadLayout(profile);
}

void CSheetWnd::DestroyCtrls() {
  // Only hidden here: OnDestroy takes the skin off and deletes the bar, while the sheet's window
  // still exists.
  if (m_pSkinScroll && m_pSkinScroll->GetSafeHwnd()) m_pSkinScroll->ShowWindow(SW_HIDE);
  for (CImageButton* button : m_arrButtons) {
    if (button->GetSafeHwnd()) button->SendMessage(WM_CLOSE);
    delete button;
  }
  m_arrButtons.clear();
  if (m_pList) {
    if (m_pList->GetSafeHwnd()) m_pList->SendMessage(WM_CLOSE);
    delete m_pList;
    m_pList = nullptr;
  }
  delete m_pResLib;
  m_pResLib = nullptr;
  CBaseModuleWnd::DestroyCtrls();
}

// ---- creation ------------------------------------------------------------------------------

int CSheetWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CBaseModuleWnd::OnCreate(lpCreateStruct) == -1) return -1;
  m_pTabPage = GetParent();
  // Picture item 0 is the scroll bar's bitmap, not part of the sheet's look.
  if (!m_listPhoto.empty() && m_listPhoto[0]) m_listPhoto[0]->bVisible = FALSE;
  {
    CClientDC dc(this);
    RECT client;
    GetClientRect(&client);
    m_memDC.CreateCompatibleDC(&dc);
    m_memBitmap.CreateCompatibleBitmap(&dc, std::max<int>(1, client.right),
                                       std::max<int>(1, client.bottom - 40));
    m_pOldBitmap = m_memDC.SelectObject(&m_memBitmap);
  }

  // The page buttons, not yet shown.
  const std::wstring skin = CAppConfig::CurrentSkinFolder();
  for (LayoutCtrlItem* item : m_listCtrl) {
    if (!item || item->Type != L"Btn") continue;
    CImageButton* button = new CImageButton(m_pfnGetBkDC, GetBkOwner());
    const RECT rc = {item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh};
    button->Create(item->BtnName.c_str(), WS_CHILD | BS_OWNERDRAW, rc, this, item->WndID);
    button->SetImages(skin + item->Focus, skin + item->Click, skin + item->Normal, skin + item->Disable);
    if (item->WndID == ID_SHEET_PREV) button->SetState(IMAGEBTN_DISABLED);
    m_arrButtons.push_back(button);
  }

  // The strip of the kind.
  const StripShape& shape = ShapeOf(m_nKind);
  std::wstring folder;
  CAppConfig* config = CAppConfig::GetCurrent();
  if (shape.folder == 1 && config) config->GetBKGroundFolder(folder);
  if (shape.folder == 2 && config) config->GetRegionFolder(folder);
  if (shape.folder == 3) folder = skin;
  m_pList = new CObjListWndEx(folder, kStripNotify, m_pfnGetBkDC, m_nKind == RES_KIND_USERPHOTO);
  m_pList->m_nKind = m_nKind;
  m_pList->m_bOnline = m_bOnline;
  m_pList->SetListMode(shape.importCell && !m_bOnline);
  m_pList->m_bDefaultCell = shape.defaultCell;
  m_pList->m_nCellWidth = kCellWidth;
  m_pList->m_nCellHeight = kCellHeight;
  m_pList->m_nMarginLeft = shape.marginLeft;
  m_pList->m_nMarginTop = shape.marginTop;
  m_pList->m_nGapX = shape.gapX;
  m_pList->m_nGapY = shape.gapY;
  m_pList->m_nCols = shape.cols;
  m_pList->m_nRows = shape.rows;
  // The strip copies the pixels of the window the sheet paints over.
  m_pList->m_pOwner = GetBkOwner();
  m_pList->LoadLayout(m_pProfile);
  RECT stripRect = {0, 0, 0, 0};
  if (!m_listWnd.empty() && m_listWnd[0]) {
    const LayoutWndItem& item = *m_listWnd[0];
    stripRect = {item.Left, item.Top, item.Left + item.Width, item.Top + item.Heigh};
  }
  m_pList->Create(nullptr, L"ObjListWndEx", WS_CHILD | WS_VISIBLE, stripRect, this, ID_OBJLIST);

  // The order matters: the page size needs the strip's created window for its height, and the page
  // count needs both the size and the item count.
  m_nPerPage = StripPageSize();
  m_nItemCount = CountItems();
  m_nPageCount = PageCountFor(m_nItemCount);

  if (m_nPageCount < 2) {
    SetButtonState(ID_SHEET_NEXT, IMAGEBTN_DISABLED);
  } else {
    SetButtonState(ID_SHEET_PREV, IMAGEBTN_DISABLED);
    ShowPageButtons(m_nKind != RES_KIND_USERPHOTO);
  }

  if (m_nKind == RES_KIND_USERPHOTO) {
    if (!m_pSkinScroll) {
      HBITMAP bitmap = nullptr;
      if (!m_listPhoto.empty() && m_listPhoto[0]) {
        Gdiplus::Bitmap picture(m_listPhoto[0]->Url.c_str());
        // GetHBITMAP makes a bitmap that the caller has to delete; it is kept in m_hScrollBitmap
        // until OnDestroy. If the picture doesn't load, the bar gets a null bitmap.
        if (picture.GetLastStatus() == Gdiplus::Ok) picture.GetHBITMAP(Gdiplus::Color(0, 0, 0, 0), &bitmap);
      }
      m_hScrollBitmap = bitmap;
      ShowScrollBar(SB_HORZ, TRUE);
      m_pSkinScroll = SkinWndScroll(this, bitmap);
    }
    UpdateScrollBar();
    CString photoFolder;
    if (config) config->GetUserPhotoFolder(photoFolder);
    SetPhotoFolder(photoFolder);
  } else {
    m_pList->LoadPage(m_pResLib, m_pList, 0, 0, m_nTypeFilter);
  }

  // Built before the send, whose lParam points at the member list; wParam 1 asks the page to
  // select the last name.
  BuildTypeLists();
  if (m_pTabPage && m_pTabPage->GetSafeHwnd())
    m_pTabPage->SendMessage(UWM_TABPAGE_SHEET, 1, reinterpret_cast<LPARAM>(&m_arrTypeNames));
  return 0;
}

// Fills two lists kept in step: the index chosen in the category box picks the number in
// OnSheetReset. Types numbered 3 and 7 give −1, 3, 7, so index 2 filters by 7.
void CSheetWnd::BuildTypeLists() {
  m_arrTypeNames.clear();
  m_arrTypeNumbers.clear();
  m_arrTypeNames.emplace_back(CTools::LoadResString(kAllCategories));
  m_arrTypeNumbers.push_back(-1);
  ResTypeList types;
  if (m_pResLib) m_pResLib->GetTypeList(m_nKind, m_bOnline ? CACHE_SOURCE_ONLINE : CACHE_SOURCE_LOCAL, types);
  for (const auto& type : types) {
    m_arrTypeNumbers.push_back(type.first);
    m_arrTypeNames.push_back(type.second);
  }
}

// ---- arithmetic ----------------------------------------------------------------------------

int CSheetWnd::CountItems() {
  if (!m_pResLib) return 0;
  int count = 0;
  if (m_bOnline) {
    m_pResLib->CountCacheItems(m_nKind, CACHE_SOURCE_ONLINE, &count, m_nTypeFilter);
  } else if (m_nTypeFilter == -1) {
    m_pResLib->GetItemCount(m_nKind, &count);
  } else {
    m_pResLib->CountCacheItems(m_nKind, CACHE_SOURCE_LOCAL, &count, m_nTypeFilter);
  }
  return count;
}

// Rows are capped by how many fit the strip's height, the gap under the last one included. With a
// step of 76 + 3 = 79, a 300 pixel strip holds 3 of 5 rows, so 2 × 3 = 6 cells, or 5 items beside
// an Import cell. Before the strip's window exists the set row count is used as it is.
int CSheetWnd::StripPageSize() const {
  if (!m_pList) return 1;
  int rows = m_pList->m_nRows;
  if (m_pList->GetSafeHwnd()) {
    RECT client;
    m_pList->GetClientRect(&client);
    const int step = m_pList->m_nCellHeight + m_pList->m_nGapY;
    const int fit = step > 0 ? static_cast<int>(client.bottom) / step : 0;
    rows = rows > 0 ? std::min(rows, fit) : fit;
  }
  int size = m_pList->m_nCols * rows;
  if (m_pList->m_bImportCell) --size;
  if (m_pList->m_bDefaultCell) --size;
  // A strip too small for a cell still counts one item a page.
  return std::max(size, 1);
}

// Rounds up: with 9 a page, 18 items give 17 / 9 + 1 = 2 pages and 19 give 3. The lower bound of 1
// avoids a division by zero while m_nPerPage is still 0.
int CSheetWnd::PageCountFor(int items) const {
  if (items <= 0) return 0;
  return (items - 1) / std::max(m_nPerPage, 1) + 1;
}

// Called for slot 5; moves the numbers right and the slot left by the same amount, so the page
// stays the same. rest counts the pages beyond the last number shown. On page 5 of 12, rest is 7
// and the numbers start at 3 with slot 3; of 6, rest is 1, giving start 2 and slot 4; of 5,
// nothing moves.
void CSheetWnd::ShiftRight() {
  const int rest = m_nPageCount - m_nFirstNumber - 4;
  if (rest < 3) {
    m_nFirstNumber += std::max(rest, 0);
    m_nSlot = 5 - std::max(rest, 0);
  } else {
    m_nFirstNumber += 2;
    m_nSlot = 3;
  }
}

// The mirror case for slot 1, again on an unchanged page: start 5 becomes start 3, slot 3, and
// start 2 becomes start 1, slot 2. At start 1 the slot stays 1, which callers take as the sign of
// page 1.
void CSheetWnd::ShiftLeft() {
  if (m_nFirstNumber < 3) {
    m_nSlot = m_nFirstNumber;
    m_nFirstNumber = 1;
  } else {
    m_nFirstNumber -= 2;
    m_nSlot = 3;
  }
}

RECT CSheetWnd::NumberArea() const {
  if (m_listWnd.size() < 2 || !m_listWnd[1]) return RECT{0, 0, 0, 0};
  const LayoutWndItem& item = *m_listWnd[1];
  return RECT{item.Left, item.Top, item.Left + item.Width, item.Top + item.Heigh};
}

// Spreads n cells evenly with n + 1 gaps, then trims 2 pixels off each side. In a 160 pixel area,
// five cells of 23 leave 45 pixels, so gaps of 7; cell 1 spans 37 to 60 from the area's left, 39
// to 58 trimmed and 37 to 56 when moved. Pixels lost in the division end up at the right.
RECT CSheetWnd::NumberCellRect(int k, int n, int width, BOOL moved) const {
  const RECT area = NumberArea();
  const int spacing = (area.right - area.left - width * n) / (n + 1);
  RECT cell;
  cell.left = area.left + spacing * (k + 1) + width * k;
  cell.right = cell.left + width;
  cell.top = area.top;
  cell.bottom = area.bottom;
  ::InflateRect(&cell, -2, -2);
  if (moved) ::OffsetRect(&cell, -2, 0);
  return cell;
}

// Gives the slot, 1 to 5, not the page number; a caller that needs the number adds m_nFirstNumber
// − 1. Without pages the loop doesn't run and the result is 0.
int CSheetWnd::HitNumber(CPoint point, int width, BOOL moved) const {
  const int n = std::min(m_nPageCount, kMaxNumbers);
  for (int k = 0; k < n; ++k) {
    const RECT cell = NumberCellRect(k, n, width, moved);
    if (::PtInRect(&cell, point)) return k + 1;
  }
  return 0;
}

// ---- buttons -------------------------------------------------------------------------------

CImageButton* CSheetWnd::FindButton(UINT id) const {
  for (CImageButton* button : m_arrButtons)
    if (button && button->GetSafeHwnd() && static_cast<UINT>(button->GetDlgCtrlID()) == id) return button;
  return nullptr;
}

void CSheetWnd::SetButtonState(UINT id, int state) {
  if (CImageButton* button = FindButton(id)) button->SetState(state);
}

void CSheetWnd::ShowPageButtons(BOOL show) {
  for (UINT id : {static_cast<UINT>(ID_SHEET_PREV), static_cast<UINT>(ID_SHEET_NEXT)})
    if (CImageButton* button = FindButton(id)) button->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CSheetWnd::RepaintNumbers() {
  if (!GetSafeHwnd()) return;
  const RECT area = NumberArea();
  InvalidateRect(&area, FALSE);
}

// Both buttons start out enabled and are then disabled where there is no page to go to. A slot at
// either end first shifts the numbers. With 7 pages and slot 5 just clicked, ShiftRight gives
// start 3, slot 3, still page 5, and Next stays enabled. The strip isn't touched, so callers load
// the page themselves.
void CSheetWnd::UpdatePageButtons() {
  if (m_nKind == RES_KIND_USERPHOTO) return;
  SetButtonState(ID_SHEET_PREV, IMAGEBTN_NORMAL);
  SetButtonState(ID_SHEET_NEXT, IMAGEBTN_NORMAL);
  if (m_nPageCount == 0) {
    // No items: no page to step to.
    SetButtonState(ID_SHEET_PREV, IMAGEBTN_DISABLED);
    SetButtonState(ID_SHEET_NEXT, IMAGEBTN_DISABLED);
    ShowPageButtons(FALSE);
    m_nSlot = 1;
  } else {
    if (m_nSlot == 5) {
      ShiftRight();
      if (m_nFirstNumber + m_nSlot - 1 >= m_nPageCount) SetButtonState(ID_SHEET_NEXT, IMAGEBTN_DISABLED);
    }
    if (m_nSlot == 1) {
      ShiftLeft();
      if (m_nSlot == 1) SetButtonState(ID_SHEET_PREV, IMAGEBTN_DISABLED);
    }
    if (m_nFirstNumber + m_nSlot - 1 >= m_nPageCount) SetButtonState(ID_SHEET_NEXT, IMAGEBTN_DISABLED);
  }
  UpdateScrollBar();
}

// Steps the strip back to the page in the first slot, which is page 1 only when the numbers start
// there: from start 3, slot 4 it goes back 3 pages to page 3. UpdatePageButtons then turns that
// into start 1, slot 3.
void CSheetWnd::ReloadFirstPage() {
  if (m_pList && m_nKind != RES_KIND_USERPHOTO) {
    if (m_nSlot < 1)
      m_pList->LoadPage(m_pResLib, m_pList, 1, 1 - m_nSlot, m_nTypeFilter);
    else if (m_nSlot == 1)
      m_pList->LoadPage(m_pResLib, m_pList, 0, 0, m_nTypeFilter);
    else
      m_pList->LoadPage(m_pResLib, m_pList, 2, m_nSlot - 1, m_nTypeFilter);
  }
  m_nSlot = 1;
  UpdatePageButtons();
  RepaintNumbers();
}

// ---- the user-photo sheet ------------------------------------------------------------------

void CSheetWnd::SetPhotoFolder(CString folder) {
  if (!m_pList || !m_pList->GetSafeHwnd()) return;
  m_pList->SetFolder(folder);
  const int images = m_pList->CountFolderImages();
  // Rounds up: 16 images give 2 pages, 17 give 3. The current page is 0-based here, so slot 0 is
  // the first.
  m_nPageCount = images <= 0 ? 0 : (images + kPhotosPerPage - 1) / kPhotosPerPage;
  m_nSlot = 0;
  UpdateScrollBar();
}

void CSheetWnd::UpdateScrollBar() { SyncScrollBar(TRUE); }

void CSheetWnd::SyncScrollBar(BOOL takeFocus) {
  if (m_nKind != RES_KIND_USERPHOTO || !m_pSkinScroll || !GetSafeHwnd()) return;
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  // With a page size of 1 the positions run from 0 to nMax, so 3 pages give 0 to 2. A range of 0
  // to 0 would make Windows hide the bar, so nMax is at least 1; OnHScroll keeps the extra
  // position from being used.
  info.nMax = std::max(m_nPageCount - 1, 1);
  info.nPage = 1;
  info.nPos = m_nSlot;
  ::SetScrollInfo(m_hWnd, SB_HORZ, &info, TRUE);
  EnableScrollBar(SB_HORZ, m_nPageCount > 1 ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
  if (m_pSkinScroll->GetSafeHwnd()) {
    m_pSkinScroll->m_sbHorz.EnableWindow(m_nPageCount > 1);
    m_pSkinScroll->ShowWindow(m_nPageCount >= 1 ? SW_SHOW : SW_HIDE);
  }
  if (takeFocus) SetFocus();
}

void CSheetWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  (void)pScrollBar;
  if (m_nKind != RES_KIND_USERPHOTO) return;
  int minPos = 0, maxPos = 0;
  GetScrollRange(SB_HORZ, &minPos, &maxPos);
  int pos = GetScrollPos(SB_HORZ);
  // Arrow and page steps both move one page; dragging is acted on at release only, as thumb
  // tracking falls to the default.
  switch (nSBCode) {
    case SB_LINELEFT:
    case SB_PAGELEFT:
      pos = std::max(pos - 1, minPos);
      break;
    case SB_LINERIGHT:
    case SB_PAGERIGHT:
      pos = std::min(pos + 1, maxPos);
      break;
    case SB_THUMBPOSITION:
      pos = std::clamp(static_cast<int>(nPos), minPos, maxPos);
      break;
    default:
      return;
  }
  // The range never ends before one page, but a folder's pages do.
  pos = std::min(pos, std::max(m_nPageCount - 1, 0));
  SetScrollPos(SB_HORZ, pos, TRUE);
  if (pos != m_nSlot) {
    if (m_pList) m_pList->LoadFolderPage(pos);
    Invalidate(FALSE);
    m_nSlot = pos;
  }
}

void CSheetWnd::OnDestroy() {
  // The skin comes off while the window still exists, then the bar object goes, and its bitmap
  // last, since the bar was given it.
  if (m_pSkinScroll) {
    UnSkinWndScroll(this);
    delete m_pSkinScroll;
    m_pSkinScroll = nullptr;
  }
  if (m_hScrollBitmap) {
    ::DeleteObject(m_hScrollBitmap);
    m_hScrollBitmap = nullptr;
  }
  if (m_memDC.GetSafeHdc() && m_pOldBitmap) m_memDC.SelectObject(m_pOldBitmap);
  m_pOldBitmap = nullptr;
  CBaseModuleWnd::OnDestroy();
}

// ---- messages ------------------------------------------------------------------------------

LRESULT CSheetWnd::OnSheetPage(WPARAM, LPARAM) {
  if (m_pList && m_pList->GetSafeHwnd()) m_pList->NotifyFill();
  return 0;
}

LRESULT CSheetWnd::OnSheetAdd(WPARAM, LPARAM) {
  // The user-photo sheet pages through its folder, not the library.
  if (m_nKind == RES_KIND_USERPHOTO) return 0;
  ReloadFirstPage();
  int count = 0;
  if (m_pResLib) m_pResLib->GetItemCount(m_nKind, &count);
  m_nItemCount = count;
  m_nPageCount = std::max(PageCountFor(count), 1);
  if (m_nPageCount > 1 && m_nKind != RES_KIND_USERPHOTO) ShowPageButtons(TRUE);
  RepaintNumbers();
  // ReloadFirstPage set the buttons by the old page count, so they are set again. With 9 items at
  // 9 a page Next was disabled; a tenth makes 2 pages and enables it.
  UpdatePageButtons();
  UpdateScrollBar();
  return 0;
}

LRESULT CSheetWnd::OnSheetRemoved(WPARAM, LPARAM) {
  if (m_nKind == RES_KIND_USERPHOTO) return 0;
  // Both values are noted before the recount, because the branch below has to know whether the
  // sheet stood on the last page.
  const int oldPages = m_nPageCount;
  const int oldCurrent = m_nFirstNumber + m_nSlot - 1;
  int count = 0;
  if (m_pResLib) m_pResLib->GetItemCount(m_nKind, &count);
  m_nItemCount = count;
  m_nPageCount = PageCountFor(count);
  ShowPageButtons(m_nPageCount >= 2 && m_nKind != RES_KIND_USERPHOTO);
  if (m_pList && m_nKind != RES_KIND_USERPHOTO) {
    // The last page was on view and has emptied, so the strip goes back one. At 9 a page, removing
    // item 10 from page 2 takes 2 pages to 1, and slot 2 becomes 1. Otherwise the same page is
    // loaded again, with 0 steps.
    if (m_nPageCount != oldPages && oldCurrent == oldPages && m_nSlot != 1) {
      --m_nSlot;
      m_pList->LoadPage(m_pResLib, m_pList, 2, 1, m_nTypeFilter);
    } else {
      m_pList->LoadPage(m_pResLib, m_pList, 2, 0, m_nTypeFilter);
    }
  }
  // Keeps the number row full near the end without leaving the page. With numbers 3 to 7 and 6
  // pages left, the start becomes 2 and the slot goes up by one, so slot 3, page 5, becomes slot
  // 4, still page 5.
  if (m_nFirstNumber > 1 && m_nPageCount < m_nFirstNumber + 4) {
    ++m_nSlot;
    --m_nFirstNumber;
  }
  RepaintNumbers();
  UpdatePageButtons();
  UpdateScrollBar();
  return 0;
}

LRESULT CSheetWnd::OnSheetReset(WPARAM, LPARAM lParam) {
  const LPARAM index = lParam;
  // An index outside the type lists is refused before any state changes.
  if (index < 0 || index >= static_cast<LPARAM>(m_arrTypeNumbers.size())) return -1;
  m_nTypeFilter = m_arrTypeNumbers[static_cast<size_t>(index)];
  m_nFirstNumber = 1;

  int count = 0;
  if (m_bOnline && m_pResLib) {
    m_pResLib->RefreshAllCaches();
    m_pResLib->CountCacheItems(m_nKind, CACHE_SOURCE_ONLINE, &count, m_nTypeFilter);
  } else {
    count = CountItems();
  }
  m_nItemCount = count;

  if (m_pList) {
    // All categories bring back the Import cell of the kinds that have one;
    // a category of its own never shows it.
    m_pList->ResetSelection(m_nTypeFilter == -1 && ShapeOf(m_nKind).importCell);
  }
  // Comes after ResetSelection, since the Import cell changes the page size: 2 × 5 cells hold 9
  // items with it and 10 without, so 19 items make 3 pages or 2.
  m_nPerPage = StripPageSize();
  m_nPageCount = PageCountFor(count);
  ShowPageButtons(m_nPageCount > 5 && m_nKind != RES_KIND_USERPHOTO);

  if (m_nKind == RES_KIND_USERPHOTO) {
    // The user-photo strip pages through its folder, from the first page.
    m_nSlot = 0;
    if (m_pList && m_pList->GetSafeHwnd() && !m_pList->m_strFolder.IsEmpty()) {
      const int images = m_pList->CountFolderImages();
      // Replaces the count made from the library above, which says nothing about the folder.
      m_nPageCount = images <= 0 ? 0 : (images + kPhotosPerPage - 1) / kPhotosPerPage;
      m_pList->LoadFolderPage(0);
    }
    UpdateScrollBar();
    return 0;
  }
  m_nSlot = 1;
  if (m_pList) m_pList->LoadPage(m_pResLib, m_pList, 2, 0, m_nTypeFilter);
  RepaintNumbers();
  UpdatePageButtons();
  return 0;
}

void CSheetWnd::OnCommandRange(UINT id) {
  if (!m_pList) return;
  switch (id) {
    case ID_SHEET_PREV:
      // Page 1 has no page before it.
      if (m_nFirstNumber + m_nSlot - 1 <= 1) break;
      // Direction 2 steps the strip back, 1 forward, by the number of pages that follows.
      m_pList->LoadPage(m_pResLib, m_pList, 2, 1, m_nTypeFilter);
      --m_nSlot;
      SetButtonState(ID_SHEET_NEXT, IMAGEBTN_NORMAL);
      // From start 3, slot 2, one step back gives slot 1, page 3; ShiftLeft turns that into start
      // 1, slot 3, so earlier numbers come into view. Prev is disabled only when the slot stays 1.
      if (m_nSlot == 1) {
        ShiftLeft();
        if (m_nSlot == 1) SetButtonState(ID_SHEET_PREV, IMAGEBTN_DISABLED);
      }
      break;
    case ID_SHEET_NEXT:
      // The last page has no page after it.
      if (m_nFirstNumber + m_nSlot - 1 >= m_nPageCount) break;
      m_pList->LoadPage(m_pResLib, m_pList, 1, 1, m_nTypeFilter);
      ++m_nSlot;
      SetButtonState(ID_SHEET_PREV, IMAGEBTN_NORMAL);
      // On 12 pages, the step from page 4 to 5 lands in slot 5, and the shift gives start 3, slot
      // 3. On 5 pages nothing shifts and Next is disabled below.
      if (m_nSlot == 5) ShiftRight();
      if (m_nFirstNumber + m_nSlot - 1 >= m_nPageCount) SetButtonState(ID_SHEET_NEXT, IMAGEBTN_DISABLED);
      break;
    case ID_SHEET_FIRSTGROUP:
      if (m_nSlot == 1) m_nFirstNumber = 1;
      break;
    case ID_SHEET_LASTGROUP:
      if (m_nPageCount > 5) {
        m_nSlot = 5;
        m_nFirstNumber = m_nPageCount - 4;
      } else {
        m_nSlot = m_nPageCount;
        m_nFirstNumber = 1;
      }
      break;
    default:
      break;
  }
  RepaintNumbers();
}

// ---- the mouse -----------------------------------------------------------------------------

void CSheetWnd::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_nKind != RES_KIND_USERPHOTO) {
    const int slot = HitNumber(point, kNumberWidth, TRUE);
    const int hot = slot ? m_nFirstNumber + slot - 1 : 0;
    if (hot != m_nHotNumber) {
      m_nHotNumber = hot;
      RepaintNumbers();
    }
    ::SetCursor(::LoadCursorW(nullptr, hot ? IDC_HAND : IDC_ARROW));
  }
  sidepanel::TrackHoverAndLeave(m_hWnd, m_bTrack);
  CBaseModuleWnd::OnMouseMove(nFlags, point);
}

void CSheetWnd::OnMouseLeave() {
  m_nHotNumber = 0;
  m_bTrack = TRUE;
  RepaintNumbers();
}

void CSheetWnd::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_nKind != RES_KIND_USERPHOTO && m_nPageCount > 0) {
    const int slot = HitNumber(point, kNumberHit, FALSE);
    if (slot) {
      ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
      if (m_pList) {
        // The distance is taken before m_nSlot changes. From slot 2, a click on slot 5 moves 3
        // pages forward; a click on the current slot loads nothing. UpdatePageButtons may then
        // shift the numbers.
        if (slot > m_nSlot) m_pList->LoadPage(m_pResLib, m_pList, 1, slot - m_nSlot, m_nTypeFilter);
        if (slot < m_nSlot) m_pList->LoadPage(m_pResLib, m_pList, 2, m_nSlot - slot, m_nTypeFilter);
      }
      m_nSlot = slot;
      UpdatePageButtons();
      RepaintNumbers();
    } else {
      ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    }
  }
  CBaseModuleWnd::OnLButtonDown(nFlags, point);
}

// ---- painting ------------------------------------------------------------------------------

void CSheetWnd::DrawPageNumbers(CDC* dc) {
  if (!dc || m_nKind == RES_KIND_USERPHOTO || m_nPageCount <= 0) return;
  const int n = std::min(m_nPageCount, kMaxNumbers);
  CFont font;
  font.CreateFontW(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                   CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0x12, L"SimSun");
  CFont* oldFont = dc->SelectObject(&font);
  dc->SetBkMode(TRANSPARENT);
  const std::wstring skin = CAppConfig::CurrentSkinFolder() + L"ToolBarWnd/";
  Gdiplus::Graphics graphics(dc->GetSafeHdc());
  for (int k = 0; k < n; ++k) {
    RECT cell = NumberCellRect(k, n, kNumberWidth, TRUE);
    const int number = m_nFirstNumber + k;
    const bool current = k + 1 == m_nSlot;
    const bool hot = !current && number == m_nHotNumber;
    const std::wstring picture =
        skin + (current ? L"SheetNum_click.png" : hot ? L"SheetNum_hover.png" : L"SheetNum_normal.png");
    Gdiplus::Image image(picture.c_str());
    if (image.GetLastStatus() == Gdiplus::Ok)
      graphics.DrawImage(&image, static_cast<INT>(cell.left), static_cast<INT>(cell.top),
                         static_cast<INT>(cell.right - cell.left), static_cast<INT>(cell.bottom - cell.top));
    dc->SetTextColor(current ? RGB(255, 255, 255) : RGB(0, 0, 0));
    CString text;
    text.Format(L"%d", number);
    dc->DrawText(text, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  // The font object is deleted at the end of this method, so it must leave the DC first.
  dc->SelectObject(oldFont);
}

BOOL CSheetWnd::OnEraseBkgnd(CDC* pDC) {
  (void)pDC;
  return TRUE;
}

void CSheetWnd::OnPaint() {
  CPaintDC paint(this);
  PaintBuffered(this, paint, [this](CDC* dc) {
    DrawSkin(dc);
    dc->SetBkMode(TRANSPARENT);
    DrawPageNumbers(dc);
  });
  // The bar follows the sheet without taking the keyboard from the window
  // the user is typing in.
  SyncScrollBar(FALSE);
}
