// The photo grid: items, layout, background, scrolling and painting. The
// mouse, the commands and sharing are in PhotoThumbViewMouse.cpp.
#include "media/PhotoThumbView.h"

#include <algorithm>
#include <ctime>
#include <cwchar>
#include <memory>

#include "foundation/BackgroundDC.h"
#include "foundation/BufferedPaint.h"
#include "foundation/ContentScroll.h"
#include "foundation/ImageButton.h"
#include "foundation/ThumbGrid.h"
#include "foundation/Tools.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"
#include "store/Person.h"

namespace {

// Both ids must stay inside the 11250 to 11256 range of the message map, or their clicks no longer
// reach OnCommandRange.
constexpr UINT kBtnViewAll = 11255;
constexpr UINT kBtnGrid = 11256;
constexpr int kFrameWidth = 210;   // when the layout has no cell frame
constexpr int kFrameHeight = 170;
const wchar_t kFontName[] = L"宋体";

// "2012:09:11 08:30:00" reads "2012-09-11 08:30:00": the date part only.
std::wstring CellCaption(const std::wstring& takenTime) {
  std::wstring out = takenTime;
  // The date's colons stand at 4 and 7 and the time's at 13 and 16, so stopping at 10 leaves the
  // time as it is.
  for (size_t i = 0; i < out.size() && i < 10; ++i)
    if (out[i] == L':') out[i] = L'-';
  return out;
}

}  // namespace

IMPLEMENT_DYNAMIC(CPhotoThumbView, CBaseModuleWnd)

BEGIN_MESSAGE_MAP(CPhotoThumbView, CBaseModuleWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_SHOWWINDOW()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(WM_MOUSELEAVE, &CPhotoThumbView::OnMouseLeave)
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
  ON_WM_SETCURSOR()
  ON_COMMAND_RANGE(11250, 11256, &CPhotoThumbView::OnCommandRange)
END_MESSAGE_MAP()

PhotoThumbItem::~PhotoThumbItem() {
  // The item owns its thumbnail from the moment StoreThumbnail puts it there.
  delete pThumbnail;
  pThumbnail = nullptr;
}

CPhotoThumbView::CPhotoThumbView() { SetLayoutSection(L"PhotoThumbView_"); }

CPhotoThumbView::CPhotoThumbView(GetBkDCProc proc) : CBaseModuleWnd(proc) {
  SetLayoutSection(L"PhotoThumbView_");
}

CPhotoThumbView::~CPhotoThumbView() { DestroyCtrls(); }

int CPhotoThumbView::LoadLayout(CXMLProfile* profile) {
  SetLayoutSection(L"PhotoThumbView_");
  m_pProfile = profile;
  return CBaseModuleWnd::LoadLayout(profile);
}

// Handed to the buttons in CreateButtons as their way to the skin behind them. It gives nullptr
// while the view is hidden and its background freed, so a user of it must cope with that.
CDC* CPhotoThumbView::GetBkDC(CWnd* owner) {
  auto* view = dynamic_cast<CPhotoThumbView*>(owner);
  return view ? view->m_pBkDC : nullptr;
}

// ---- photos ---------------------------------------------------------------------------------

void CPhotoThumbView::AddPhoto(PhotoThumbItem* item) {
  // The view owns the item from here on; ClearPhotos or RemovePhoto deletes it. Adding neither
  // repaints nor changes the scroll range, so the caller does that once the list is filled.
  if (!item) return;
  std::lock_guard<std::recursive_mutex> hold(m_lockPhotos);
  // The first photo with a usable day names the whole view: a day in September 2012 gives
  // "2012.09". The heading then stays until ClearPhotos.
  if (m_strMonth.empty()) {
    const __time64_t day = item->PhotoDay;
    std::tm local = {};
    if (_localtime64_s(&local, &day) == 0) {
      wchar_t text[32];
      if (std::wcsftime(text, 32, L"%Y.%m", &local) > 0) m_strMonth = text;
    }
  }
  m_vecPhotos.push_back(item);
}

void CPhotoThumbView::ClearPhotos() {
  std::lock_guard<std::recursive_mutex> hold(m_lockPhotos);
  // The shown picture is remembered by its item's address. Were it kept, a new item allocated at
  // the same address would be taken for the old one and show the wrong photo.
  DropShownPicture();
  for (PhotoThumbItem* item : m_vecPhotos) delete item;
  m_vecPhotos.clear();
  m_pHoverPhoto = nullptr;
  m_pCmdPhoto = nullptr;
  m_nHoverIndex = -1;
  // m_nFirstIndex has two meanings: in the one-by-one view (mode 1) it is the photo shown, in the
  // grid (mode 0) the first cell placed, with -1 for none.
  m_nFirstIndex = m_nMode == 1 ? 0 : -1;
  m_nLastPainted = -1;
  m_strMonth.clear();
}

// Finds the item by path and not by address, so a caller may pass a temporary item that carries
// just the path, as the delete command does.
void CPhotoThumbView::RemovePhoto(const PhotoThumbItem* photo) {
  if (!photo) return;
  const std::wstring path = photo->PhotoPath;  // the photo may be the item itself
  {
    std::lock_guard<std::recursive_mutex> hold(m_lockPhotos);
    auto at = std::find_if(m_vecPhotos.begin(), m_vecPhotos.end(),
                           [&path](const PhotoThumbItem* item) { return item->PhotoPath == path; });
    // An unknown path changes nothing and causes no repaint.
    if (at == m_vecPhotos.end()) return;
    PhotoThumbItem* gone = *at;
    m_vecPhotos.erase(at);
    // Nothing keeps pointing at the item once it is gone.
    if (m_pHoverPhoto == gone) {
      m_pHoverPhoto = nullptr;
      m_nHoverIndex = -1;
    }
    if (m_pCmdPhoto == gone) m_pCmdPhoto = nullptr;
    if (m_pShownItem == gone) DropShownPicture();
    delete gone;
    const int count = static_cast<int>(m_vecPhotos.size());
    // With five photos and the last one shown, removing it moves the view from index 4 to 3.
    // Removing the sole photo gives -1, which OnPaint passes over.
    if (m_nMode == 1 && m_nFirstIndex >= count) m_nFirstIndex = count - 1;
    // Keeps the hit test inside the list until the next paint places the cells again.
    if (m_nLastPainted >= count) m_nLastPainted = count - 1;
  }
  UpdateScrollBar();
  if (GetSafeHwnd()) {
    Invalidate(FALSE);
    UpdateWindow();
  }
}

int CPhotoThumbView::GetPhotoCount() {
  std::lock_guard<std::recursive_mutex> hold(m_lockPhotos);
  return static_cast<int>(m_vecPhotos.size());
}

// The path is copied under the lock, so the caller's text stays good even if the item is deleted
// right after.
BOOL CPhotoThumbView::GetPhotoPath(int index, std::wstring* path) {
  std::lock_guard<std::recursive_mutex> hold(m_lockPhotos);
  if (!path || index < 0 || index >= static_cast<int>(m_vecPhotos.size())) return FALSE;
  *path = m_vecPhotos[index]->PhotoPath;
  return TRUE;
}

// TRUE means the item has taken the thumbnail; on FALSE it still belongs to the caller, who must
// free it.
BOOL CPhotoThumbView::StoreThumbnail(int index, const std::wstring& path, Gdiplus::Bitmap* thumbnail) {
  RECT cell = {0, 0, 0, 0};
  {
    std::lock_guard<std::recursive_mutex> hold(m_lockPhotos);
    if (index < 0 || index >= static_cast<int>(m_vecPhotos.size())) return FALSE;
    PhotoThumbItem* item = m_vecPhotos[index];
    // The list may have changed since the picture was asked for, so the index alone proves
    // nothing: the path must match too. An item that already has a thumbnail keeps it, since a
    // second one would leak the first.
    if (item->PhotoPath != path || item->pThumbnail) return FALSE;
    item->pThumbnail = thumbnail;
    // Copied out because the item may be deleted as soon as the lock is released.
    cell = item->rcCell;
  }
  if (HWND wnd = GetSafeHwnd()) {
    // In the grid one cell is enough. A cell not placed yet has no rectangle, and the one-by-one
    // view may have been waiting for just this photo, so both repaint the whole window.
    if (m_nMode == 0 && !::IsRectEmpty(&cell))
      ::InvalidateRect(wnd, &cell, FALSE);
    else
      ::InvalidateRect(wnd, nullptr, FALSE);
  }
  return TRUE;
}

// ---- scrolling --------------------------------------------------------------------------------

int CPhotoThumbView::ContentHeight() const {
  // One photo fills the window, so the content is as high as the client area and there is nothing
  // to scroll.
  if (m_nMode == 1) {
    if (!GetSafeHwnd()) return 0;
    CRect client;
    GetClientRect(&client);
    return client.Height();
  }
  Gdiplus::Image* separator = Picture(3);
  const int h = separator ? static_cast<int>(separator->GetHeight()) : 0;
  const int count = static_cast<int>(m_vecPhotos.size());
  // Rounds up to whole rows: were kColumns 4, 9 photos would give (9 + 3) / 4 = 3 rows. Head,
  // separator and row height must match PlaceGrid, or the last row could not be scrolled into
  // sight.
  return kHeadHeight + h + kRowHeight * ((count + kColumns - 1) / kColumns);
}

void CPhotoThumbView::UpdateScrollBar() {
  if (!GetSafeHwnd()) return;
  // The content may have shrunk, so the position is replaced by the one UpdateBar returns.
  m_nScrollPos = content_scroll::UpdateBar(this, ContentHeight(), m_nScrollPos);
}

void CPhotoThumbView::ScrollTo(int pos) {
  m_nScrollPos = content_scroll::ScrollTo(this, ContentHeight(), pos);
}

// ---- creation and clean-up ----------------------------------------------------------------------

int CPhotoThumbView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CBaseModuleWnd::OnCreate(lpCreateStruct) == -1) return -1;
  CreateButtons();
  // The view paints its pictures itself.
  for (LayoutPhotoItem* picture : m_listPhoto)
    if (picture) picture->bVisible = FALSE;
  // A view made hidden draws its skin when it first shows.
  if (GetStyle() & WS_VISIBLE) MakeBackground();
  m_hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  m_nCursorId = 0;
  if (m_pBtnViewAll) m_pBtnViewAll->ShowWindow(SW_SHOW);
  return 0;
}

int CPhotoThumbView::CreateButtons() {
  // modeIds and modeButtons run in parallel: the order here decides which member gets which button
  // below.
  const UINT modeIds[2] = {kBtnViewAll, kBtnGrid};
  CImageButton* modeButtons[2] = {m_pBtnViewAll, m_pBtnGrid};
  thumb_grid::MakeLayoutButtons(this, &CPhotoThumbView::GetBkDC, modeIds, modeButtons, &m_vecButtons);
  m_pBtnViewAll = modeButtons[0];
  m_pBtnGrid = modeButtons[1];
  return 0;
}

void CPhotoThumbView::FreeBackground() {
  FreeBackgroundDC(m_pBkDC, m_pBkBitmap, m_pOldBkBitmap);
}

void CPhotoThumbView::MakeBackground() {
  CRect client;
  GetClientRect(&client);
  // A resize comes here with a background still in place, so the old one is released before its
  // members are overwritten.
  FreeBackground();
  MakeBackgroundDC(this, client, m_pBkDC, m_pBkBitmap, m_pOldBkBitmap);
  m_pBkDC->FillSolidRect(&client, RGB(255, 255, 255));
  DrawSkin(m_pBkDC);
  // Remembered so that OnSize can tell a real change of size and OnPaint can tell a skin too small
  // for the window.
  m_sizeBk = client.Size();
}

void CPhotoThumbView::OnSize(UINT type, int cx, int cy) {
  // A hidden view has no background and gets none here; OnShowWindow makes it at the size of that
  // moment. A size of zero is passed over too, as no bitmap can be made for it.
  CBaseModuleWnd::OnSize(type, cx, cy);
  // The scroll bar came or went: the skin is drawn again at the new size.
  if (m_pBkDC && (cx != m_sizeBk.cx || cy != m_sizeBk.cy) && cx > 0 && cy > 0) MakeBackground();
}

// The skin under the grid and its buttons is kept only while the view
// shows: the view is hidden whenever the library's covers are, and made
// again at its size of the moment before it shows.
void CPhotoThumbView::OnShowWindow(BOOL show, UINT status) {
  CBaseModuleWnd::OnShowWindow(show, status);
  if (!show) FreeBackground();
  else if (!m_pBkDC) MakeBackground();
}

void CPhotoThumbView::DestroyCtrls() {
  // Runs from the destructor and may run earlier as well, so each step leaves an empty list or a
  // null pointer behind and a second run finds nothing to free.
  for (DrawnButton* button : m_vecButtons) {
    FreeStateImages(button);
    delete button;
  }
  m_vecButtons.clear();
  m_nPressedButton = -1;
  // The loop goes over the addresses of the members, so that the members themselves are cleared
  // and not copies of them.
  for (CImageButton** button : {&m_pBtnViewAll, &m_pBtnGrid}) {
    if (!*button) continue;
    if ((*button)->GetSafeHwnd()) (*button)->DestroyWindow();
    delete *button;
    *button = nullptr;
  }
  // Items left in the list would leak, since the list holds plain pointers.
  ClearPhotos();
  FreeBackground();
  CBaseModuleWnd::DestroyCtrls();
}

// ---- painting ---------------------------------------------------------------------------------

BOOL CPhotoThumbView::OnEraseBkgnd(CDC*) { return TRUE; }

void CPhotoThumbView::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  // Held for the whole paint: placing the cells writes to the items, and StoreThumbnail or
  // RemovePhoto on another thread could otherwise change or delete an item while it is drawn.
  std::lock_guard<std::recursive_mutex> hold(m_lockPhotos);
  PaintBuffered(this, dc, [&](CDC* memory) {
    const bool skin = m_pBkDC && m_pBkDC->GetSafeHdc();
    // White goes down first when there is no skin or it does not cover the client area, so no part
    // of the buffer stays undrawn.
    if (!skin || m_sizeBk.cx < client.Width() || m_sizeBk.cy < client.Height())
      memory->FillSolidRect(&client, RGB(255, 255, 255));
    // The skin is copied from 0, 0 whatever the scroll position: it stands still while heading,
    // separator and cells move over it.
    if (skin) memory->BitBlt(0, 0, client.Width(), client.Height(), m_pBkDC, 0, 0, SRCCOPY);
    Gdiplus::Graphics g(memory->GetSafeHdc());
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    const Gdiplus::Font font(kFontName, 22, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    const Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    // The heading starts at -m_nScrollPos: scrolled down by 30, its box begins 30 pixels above the
    // window.
    g.DrawString(m_strMonth.c_str(), static_cast<INT>(m_strMonth.size()), &font,
                 Gdiplus::RectF(10, static_cast<Gdiplus::REAL>(-m_nScrollPos),
                                static_cast<Gdiplus::REAL>(client.Width()), static_cast<Gdiplus::REAL>(kHeadHeight)),
                 &format, &black);
    if (Gdiplus::Image* separator = Picture(3)) {
      const int w = static_cast<int>(separator->GetWidth());
      g.DrawImage(separator, (client.Width() - w) / 2, kHeadHeight - m_nScrollPos, w,
                  static_cast<int>(separator->GetHeight()));
    }
    if (m_vecPhotos.empty()) return;
    // The grid works out its own range of cells, while the one-by-one view depends on
    // m_nFirstIndex, which may be -1 or past the end and is checked first.
    if (m_nMode == 0)
      DrawGrid(g, client.Width(), client.Height());
    else if (m_nFirstIndex >= 0 && m_nFirstIndex < static_cast<int>(m_vecPhotos.size()))
      DrawSinglePhoto(g, client.Width());
  });
}

void CPhotoThumbView::PlaceGrid(int cx, int cy) {
  Gdiplus::Image* frame = Picture(1);
  Gdiplus::Image* separator = Picture(3);
  const thumb_grid::Grid grid = {kColumns, frame ? static_cast<int>(frame->GetWidth()) : kFrameWidth,
                                 frame ? static_cast<int>(frame->GetHeight()) : kFrameHeight, kRowHeight};
  // The scroll position is taken off here, so rcCell holds client coordinates and can be compared
  // with the mouse directly. It also means that the rectangles go stale with each scroll until
  // this runs again.
  const int top = kHeadHeight + (separator ? static_cast<int>(separator->GetHeight()) : 0) - m_nScrollPos;
  // Overwrites m_nFirstIndex with the first cell placed, so it must run in the grid only: in the
  // one-by-one view it would lose the photo being shown.
  m_nFirstIndex = thumb_grid::PlaceCells(
      grid, static_cast<int>(m_vecPhotos.size()), cx, cy, top,
      [this](int i, const RECT& cell) { m_vecPhotos[i]->rcCell = cell; }, &m_nLastPainted);
}

// There is one row of buttons for all cells, moved to the hovered one. Paint and mouse both place
// it here, so a click lands where the button was drawn.
void CPhotoThumbView::PlaceButtons(const PhotoThumbItem* photo) {
  if (!photo) return;
  thumb_grid::PlaceButtonRow(m_vecButtons, photo->rcCell.left + kToolLeft, photo->rcCell.top + kToolTop, kToolGap);
}

void CPhotoThumbView::DrawGrid(Gdiplus::Graphics& g, int cx, int cy) {
  // The button is a child window and does not scroll with the painted heading, so it is moved by
  // hand: at scroll position 100 its top is 5 - 100 = -95. It is moved only when out of place,
  // which spares most paints a window move.
  if (m_pBtnViewAll && m_pBtnViewAll->GetSafeHwnd()) {
    CRect now;
    m_pBtnViewAll->GetWindowRect(&now);
    ScreenToClient(&now);
    if (now.left != 160 || now.top != 5 - m_nScrollPos || now.Width() != 25 || now.Height() != 25)
      m_pBtnViewAll->MoveWindow(160, 5 - m_nScrollPos, 25, 25);
  }
  PlaceGrid(cx, cy);
  // Nothing was placed, so m_nFirstIndex is no valid start for the loop.
  if (m_nLastPainted < 0) return;
  for (int i = m_nFirstIndex; i <= m_nLastPainted; ++i) DrawCell(g, m_vecPhotos[i]);
}

void CPhotoThumbView::DrawCell(Gdiplus::Graphics& g, PhotoThumbItem* photo) {
  const RECT& rc = photo->rcCell;
  const int w = rc.right - rc.left;
  const int h = rc.bottom - rc.top;
  const bool hovered = photo == m_pHoverPhoto;
  // Picture 2 is the frame of the hovered cell, picture 1 that of the others and also the source
  // of the cell size in PlaceGrid.
  if (Gdiplus::Image* frame = Picture(hovered ? 2 : 1)) g.DrawImage(frame, rc.left, rc.top, w, h);
  // Until a thumbnail has been stored the frame stays empty. It is drawn at its own size in the
  // middle: 160 wide in a cell of 210 starts 25 pixels in.
  if (Gdiplus::Bitmap* thumb = photo->pThumbnail) {
    const int tw = static_cast<int>(thumb->GetWidth());
    const int th = static_cast<int>(thumb->GetHeight());
    g.DrawImage(thumb, rc.left + (w - tw) / 2, rc.top + (h - th) / 2, tw, th);
  }
  // The caption goes in a strip 20 pixels high below rcCell, outside the rectangle that
  // StoreThumbnail repaints.
  const std::wstring caption = CellCaption(photo->PhotoTime);
  const Gdiplus::Font font(kFontName, 16, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  const Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
  Gdiplus::StringFormat format;
  format.SetAlignment(Gdiplus::StringAlignmentCenter);
  format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  format.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
  g.DrawString(caption.c_str(), static_cast<INT>(caption.size()), &font,
               Gdiplus::RectF(static_cast<Gdiplus::REAL>(rc.left), static_cast<Gdiplus::REAL>(rc.bottom),
                              static_cast<Gdiplus::REAL>(w), 20),
               &format, &black);
  // Strip and buttons come last so that they lie over the thumbnail.
  if (!hovered) return;
  if (Gdiplus::Image* strip = Picture(0))
    g.DrawImage(strip, rc.left + 4, rc.top + 134, static_cast<int>(strip->GetWidth()),
                static_cast<int>(strip->GetHeight()));
  PlaceButtons(photo);
  thumb_grid::DrawButtonRow(g, m_vecButtons);
}

void CPhotoThumbView::DrawSinglePhoto(Gdiplus::Graphics& g, int cx) {
  // The index is used unchecked; OnPaint has tested it and holds the lock.
  const PhotoThumbItem* photo = m_vecPhotos[m_nFirstIndex];
  Gdiplus::Image* picture = ShownPicture(photo);
  if (!picture) return;  // not read yet, or unreadable: nothing
  // The fit is relative to the box. The box itself is centred across the window and starts 45
  // pixels down, which is added when drawing.
  const RECT fit = CTools::CalcFitRect(kBoxWidth, kBoxHeight, static_cast<int>(picture->GetWidth()),
                                       static_cast<int>(picture->GetHeight()));
  const Gdiplus::InterpolationMode mode = g.GetInterpolationMode();
  g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
  g.DrawImage(picture, (cx - kBoxWidth) / 2 + fit.left, 45 + fit.top, fit.right - fit.left, fit.bottom - fit.top);
  g.SetInterpolationMode(mode);
}

// ---- the shown photo ------------------------------------------------------------------------------

void CPhotoThumbView::DropShownPicture() {
  delete m_pShownImage;
  m_pShownImage = nullptr;
  m_pShownItem = nullptr;
}

// PhotoPath is relative to the person's data folder. Without a photo the folder alone comes back,
// and without a current person the bare relative path.
std::wstring CPhotoThumbView::PhotoFile(const PhotoThumbItem* photo) {
  std::wstring folder;
  if (CPerson* person = CPerson::GetCurrent()) folder = person->GetDataFolder();
  return photo ? folder + photo->PhotoPath : folder;
}

// Keeps one decoded picture, so repaints of the same photo do not read the file again. The view
// owns the result, which lasts until DropShownPicture. After a failed read nothing is kept, and
// the next paint tries again.
Gdiplus::Image* CPhotoThumbView::ShownPicture(const PhotoThumbItem* photo) {
  // A photo the worker has not read yet (or could not read) shows nothing.
  if (!photo || !photo->pThumbnail) return nullptr;
  if (m_pShownItem == photo && m_pShownImage) return m_pShownImage;
  DropShownPicture();
  // The file is read again: it may have gone or changed since the grid was
  // filled, and then shows nothing.
  Gdiplus::Bitmap whole(PhotoFile(photo).c_str());
  if (whole.GetLastStatus() != Gdiplus::Ok || whole.GetWidth() == 0 || whole.GetHeight() == 0) return nullptr;
  // Only the shown photo is decoded, at the size it is drawn.
  const RECT fit = CTools::CalcFitRect(kBoxWidth, kBoxHeight, static_cast<int>(whole.GetWidth()),
                                       static_cast<int>(whole.GetHeight()));
  // A very long, thin photo could round to 0 on one side, hence the lower limit of 1. The result
  // is a picture of its own, so the file, which GDI+ keeps open as long as whole lives, is
  // released on return.
  Gdiplus::Image* shown = whole.GetThumbnailImage(static_cast<UINT>(std::max<LONG>(1, fit.right - fit.left)),
                                                  static_cast<UINT>(std::max<LONG>(1, fit.bottom - fit.top)));
  // An object can come back and still be in error, so it is deleted here and does not end up as
  // the kept picture.
  if (shown && shown->GetLastStatus() != Gdiplus::Ok) {
    delete shown;
    shown = nullptr;
  }
  if (!shown) return nullptr;
  m_pShownImage = shown;
  m_pShownItem = photo;
  return shown;
}
