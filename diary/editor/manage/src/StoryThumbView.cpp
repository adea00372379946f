// The diary thumbnail list: items, scrolling and painting. The mouse, the
// commands and sharing are in StoryThumbViewMouse.cpp.
#include "diary/StoryThumbView.h"

#include <algorithm>
#include <cwchar>
#include <ctime>
#include <memory>

#include "foundation/AppConfig.h"
#include "foundation/BackgroundDC.h"
#include "foundation/BufferedPaint.h"
#include "foundation/ContentScroll.h"
#include "foundation/ImageButton.h"
#include "foundation/ImageFromMemory.h"
#include "foundation/ThumbGrid.h"
#include "foundation/Tools.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"
#include "store/Person.h"

namespace {

// Both ids lie within 11250 to 11256, the range the message map sends to OnCommandRange; an id
// outside it would not arrive there.
constexpr UINT kBtnSingle = 11255;
constexpr UINT kBtnGrid = 11256;
constexpr UINT kHeadingMonth = 1240;   // " ● 本月共有  %d  篇日记"
constexpr UINT kHeadingSearch = 1241;  // " ● 一共找到  %d  篇日记"
constexpr UINT kDateFormat = 327;      // month and day
constexpr UINT kFirstWeekday = 350;    // Sunday … 356 Saturday

const wchar_t kFontName[] = L"宋体";

// The view's background DC for its mode buttons.
CDC* ViewBkDC(CWnd* owner) {
  // Gives null when the owner is not this view. The DC is looked up at each call because
  // MakeBackground replaces it whenever the size changes.
  auto* view = dynamic_cast<CStoryThumbView*>(owner);
  return view ? view->m_pBkDC : nullptr;
}

// The caller owns the result. GDI+ reports a missing or unreadable file through the status, not
// through the constructor, so a failed picture is deleted here and null returned.
Gdiplus::Image* LoadPicture(const std::wstring& path) {
  if (path.empty()) return nullptr;
  auto* image = new Gdiplus::Bitmap(path.c_str());
  if (image->GetLastStatus() != Gdiplus::Ok) {
    delete image;
    return nullptr;
  }
  return image;
}

void DrawLine(Gdiplus::Graphics& g, const std::wstring& text, const Gdiplus::Font& font,
              const Gdiplus::Brush& brush, Gdiplus::RectF rect, bool ellipsis) {
  Gdiplus::StringFormat format;
  format.SetAlignment(Gdiplus::StringAlignmentNear);
  format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  if (ellipsis) format.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
  g.DrawString(text.c_str(), static_cast<INT>(text.size()), &font, rect, &format, &brush);
}

bool LocalTime(int serial, std::tm* out) {
  const __time64_t when = serial;
  return _localtime64_s(out, &when) == 0;
}

}  // namespace

IMPLEMENT_DYNAMIC(CStoryThumbView, CBaseModulePage)

BEGIN_MESSAGE_MAP(CStoryThumbView, CBaseModulePage)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(WM_MOUSELEAVE, &CStoryThumbView::OnMouseLeave)
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
  ON_WM_SETCURSOR()
  ON_COMMAND_RANGE(11250, 11256, &CStoryThumbView::OnCommandRange)
END_MESSAGE_MAP()

ThumbItem::~ThumbItem() {
  // An item owns both its drawn cell and its thumbnail, so deleting the item is all the list has
  // to do. Pointers to it kept elsewhere must be cleared by whoever deletes it.
  delete pCell;
  FreeMemoryImage(pThumb);
}

Gdiplus::Image* ThumbItem::Thumbnail() const { return pThumb ? pThumb->pImage : nullptr; }

CStoryThumbView::CStoryThumbView() { SetLayoutSection(L"StorytThumbView_"); }

CStoryThumbView::CStoryThumbView(GetBkDCProc proc) : CBaseModulePage(proc) {
  SetLayoutSection(L"StorytThumbView_");
}

// In a destructor the call reaches this class's own DestroyCtrls, which then goes on to the base.
// A second run finds the lists empty and the buttons null.
CStoryThumbView::~CStoryThumbView() { DestroyCtrls(); }

// A store set on the view wins over the current person's. The result can be null, and callers test
// it.
CDiaryStore* CStoryThumbView::Store() const {
  return m_pStore ? m_pStore : CPerson::CurrentDiaryStore();
}

// ---- items ------------------------------------------------------------------------------

void CStoryThumbView::ClearItems() {
  // The page picture and the hover and command pointers refer to items about to be deleted, so all
  // of them are reset here. Neither the scroll bar nor the window is updated; the caller has to do
  // that.
  DropPagePicture();
  for (ThumbItem* item : m_vecItems) delete item;
  m_vecItems.clear();
  m_nItemCount = 0;
  m_pHoverItem = nullptr;
  m_nHoverIndex = -1;
  m_pCmdItem = nullptr;
  m_nCurIndex = m_bSinglePage ? 0 : -1;
  m_nLastVisible = -1;
}

// Takes ownership and keeps the list in ascending order of serial number. The item goes before the
// first larger one, so equals keep their order of arrival: adding 200 to 100, 200, 300 puts it at
// index 2.
void CStoryThumbView::AddItem(ThumbItem* item) {
  if (!item) return;
  auto at = std::find_if(m_vecItems.begin(), m_vecItems.end(), [item](const ThumbItem* other) {
    return other->record.SerialNumber > item->record.SerialNumber;
  });
  ShrinkThumbnail(item);
  m_vecItems.insert(at, item);
  ++m_nItemCount;
  UpdateScrollBar();
}

void CStoryThumbView::RemoveItem(int serial) {
  auto at = std::find_if(m_vecItems.begin(), m_vecItems.end(),
                         [serial](const ThumbItem* item) { return item->record.SerialNumber == serial; });
  if (at != m_vecItems.end()) {
    ThumbItem* gone = *at;
    m_vecItems.erase(at);
    // Hover, command and page pointers are cleared before the delete, since later mouse handling
    // or painting would follow them into freed memory.
    if (m_pHoverItem == gone) {
      m_pHoverItem = nullptr;
      m_nHoverIndex = -1;
    }
    if (m_pCmdItem == gone) m_pCmdItem = nullptr;
    if (m_pPageItem == gone) DropPagePicture();
    delete gone;
    const int count = static_cast<int>(m_vecItems.size());
    // Keeps the index inside the shortened list: removing one of three with index 2 current gives
    // 1, and removing the only item gives -1, which OnPaint takes as no page.
    if (m_nCurIndex >= count) m_nCurIndex = count - 1;
  }
  // The diary is gone even when its item was never loaded.
  --m_nItemCount;
  UpdateScrollBar();
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// Re-reads one diary in place. The item keeps its position, because the serial number that orders
// the list is the one it was found by.
void CStoryThumbView::RefreshItem(int serial) {
  auto at = std::find_if(m_vecItems.begin(), m_vecItems.end(),
                         [serial](const ThumbItem* item) { return item->record.SerialNumber == serial; });
  if (at == m_vecItems.end()) return;
  ThumbItem* item = *at;
  CDiaryStore* store = Store();
  if (!store) return;
  if (store->m_pDiaryDB) {
    std::vector<DiaryIndexRecord> rows;
    // When the query finds nothing the old record stays, and the pictures are still loaded again.
    store->m_pDiaryDB->QueryDiaries(&rows, 0, 0, 0, serial, nullptr, &store->m_strSubFolder);
    if (!rows.empty()) item->record = rows.front();
  }
  if (m_pPageItem == item) DropPagePicture();
  // The stored cell shows the old name and thumbnail. Dropping it makes CellPicture draw a new one
  // at the next paint that needs it.
  delete item->pCell;
  item->pCell = nullptr;
  FreeMemoryImage(item->pThumb);
  item->pThumb = store->LoadThumbnail(serial);
  ShrinkThumbnail(item);
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// ---- scrolling ----------------------------------------------------------------------------

int CStoryThumbView::ContentHeight() const {
  // A single page is as high as the window, so there is nothing to scroll. Without a window its
  // height is 0.
  if (m_bSinglePage) {
    if (!GetSafeHwnd()) return 0;
    CRect client;
    GetClientRect(&client);
    return client.Height();
  }
  const int count = static_cast<int>(m_vecItems.size());
  // Rounds up to whole rows: if kColumns were 3, 7 items would give (7 + 2) / 3 = 3 rows. The
  // heading's height is added even for an empty list.
  return kRowHeight * ((count + kColumns - 1) / kColumns) + kHeadHeight;
}

void CStoryThumbView::UpdateScrollBar() {
  // The manage page fills the list directly and then comes here.
  ShrinkThumbnails();
  // The thumbnails are reduced even before the window exists; only the bar needs a window. The
  // position is taken back from UpdateBar, so paints use the value the bar was set with.
  if (!GetSafeHwnd()) return;
  m_nScrollPos = content_scroll::UpdateBar(this, ContentHeight(), m_nScrollPos);
}

void CStoryThumbView::ScrollTo(int pos) {
  m_nScrollPos = content_scroll::ScrollTo(this, ContentHeight(), pos);
}

// ---- creation and clean-up --------------------------------------------------------------------

int CStoryThumbView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CBaseModulePage::OnCreate(lpCreateStruct) == -1) return -1;
  // The base class has to have finished first, as the buttons and pictures come from the layout.
  CreateChildWnds(0, 0);
  // The view draws its pictures itself.
  for (LayoutPhotoItem* picture : m_listPhoto)
    if (picture) picture->bVisible = FALSE;

  // Comes before MakeBackground because showing or hiding the bar changes the client area, and the
  // background is made at that size.
  UpdateScrollBar();
  MakeBackground();

  m_hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  m_nCursorId = 0;
  if (m_pBtnSingle) m_pBtnSingle->ShowWindow(SW_SHOW);
  return 0;
}

// The old DC and bitmap are freed before new ones take their place in the same members. White goes
// under the skin so that parts the skin leaves open are defined. OnSize and OnPaint compare
// against the size stored at the end.
void CStoryThumbView::MakeBackground() {
  CRect client;
  GetClientRect(&client);
  FreeBackgroundDC(m_pBkDC, m_pBkBitmap, m_pOldBkBitmap);
  MakeBackgroundDC(this, client, m_pBkDC, m_pBkBitmap, m_pOldBkBitmap);
  m_pBkDC->FillSolidRect(&client, RGB(255, 255, 255));
  DrawSkin(m_pBkDC);
  m_sizeBk = client.Size();
}

// Size messages that arrive during creation find no background DC yet and leave the drawing to
// OnCreate. A minimized window reports zero sizes, and the old background is kept then.
void CStoryThumbView::OnSize(UINT type, int cx, int cy) {
  CBaseModulePage::OnSize(type, cx, cy);
  // The scroll bar came or went (or the page was re-placed): the skin is
  // drawn again at the new size.
  if (m_pBkDC && (cx != m_sizeBk.cx || cy != m_sizeBk.cy) && cx > 0 && cy > 0) MakeBackground();
}

int CStoryThumbView::CreateChildWnds(int, int) {
  const UINT modeIds[2] = {kBtnSingle, kBtnGrid};
  // The array goes in with the present pointers and comes back with the buttons, which is why both
  // members are assigned again after the call.
  CImageButton* modeButtons[2] = {m_pBtnSingle, m_pBtnGrid};
  thumb_grid::MakeLayoutButtons(this, &ViewBkDC, modeIds, modeButtons, &m_vecToolCells);
  m_pBtnSingle = modeButtons[0];
  m_pBtnGrid = modeButtons[1];
  return 0;
}

void CStoryThumbView::DestroyCtrls() {
  for (ThumbToolCell* cell : m_vecToolCells) {
    FreeStateImages(cell);
    delete cell;
  }
  m_vecToolCells.clear();
  // A button's window is destroyed before its object is deleted. Both buttons go before the
  // background DC, which they reach through ViewBkDC.
  for (CImageButton** button : {&m_pBtnSingle, &m_pBtnGrid}) {
    if (!*button) continue;
    if ((*button)->GetSafeHwnd()) (*button)->DestroyWindow();
    delete *button;
    *button = nullptr;
  }
  DropPagePicture();
  for (ThumbItem* item : m_vecItems) delete item;
  m_vecItems.clear();
  m_pHoverItem = nullptr;
  m_nHoverIndex = -1;
  m_pCmdItem = nullptr;
  FreeBackgroundDC(m_pBkDC, m_pBkBitmap, m_pOldBkBitmap);
  CBaseModulePage::DestroyCtrls();
}

// ---- painting -------------------------------------------------------------------------------

BOOL CStoryThumbView::OnEraseBkgnd(CDC*) { return TRUE; }

void CStoryThumbView::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // The CPaintDC above has already validated the update region, so returning here does not cause
  // endless paint messages.
  if (client.IsRectEmpty()) return;
  ShrinkThumbnails();
  PaintBuffered(this, dc, [&](CDC* memory) {
    const bool skin = m_pBkDC && m_pBkDC->GetSafeHdc();
    // The white fill is needed only where the stored skin is absent or smaller than the window; a
    // skin that covers everything is copied over the whole area.
    if (!skin || m_sizeBk.cx < client.Width() || m_sizeBk.cy < client.Height())
      memory->FillSolidRect(&client, RGB(255, 255, 255));
    if (skin) memory->BitBlt(0, 0, client.Width(), client.Height(), m_pBkDC, 0, 0, SRCCOPY);
    Gdiplus::Graphics g(memory->GetSafeHdc());
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    wchar_t heading[128];
    // Shows m_nItemCount and not the size of the list, because the count also covers diaries whose
    // items are not loaded.
    std::swprintf(heading, 128, CTools::LoadResString(m_bSearch ? kHeadingSearch : kHeadingMonth), m_nItemCount);
    const Gdiplus::Font font(kFontName, 20, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    const Gdiplus::SolidBrush red(Gdiplus::Color(255, 255, 0, 0));
    // The heading scrolls with the content: at scroll position 30 its rectangle starts at y = -30.
    DrawLine(g, heading, font, red,
             Gdiplus::RectF(5, static_cast<Gdiplus::REAL>(-m_nScrollPos), static_cast<Gdiplus::REAL>(client.Width()),
                            static_cast<Gdiplus::REAL>(kHeadHeight)),
             false);
    // The grid handles any index itself, but a single page reads m_vecItems directly, so the index
    // is checked here first.
    if (!m_vecItems.empty()) {
      if (!m_bSinglePage)
        DrawGrid(g, client.Width(), client.Height());
      else if (m_nCurIndex >= 0 && m_nCurIndex < static_cast<int>(m_vecItems.size()))
        DrawSinglePage(g, client.Width(), client.Height());
    }
  });
}

// Sets every placed item's rectangle for the present scroll position. Drawing uses these
// rectangles, so this has to run again after scrolling or resizing, which DrawGrid does on each
// paint.
void CStoryThumbView::PlaceGrid(int cx, int cy) {
  Gdiplus::Image* frame = Picture(1);
  // Cells take the size of the frame picture; without one they are 177 by 190.
  const thumb_grid::Grid grid = {kColumns, frame ? static_cast<int>(frame->GetWidth()) : 177,
                                 frame ? static_cast<int>(frame->GetHeight()) : 190, kRowHeight};
  const int count = static_cast<int>(m_vecItems.size());
  const int first = thumb_grid::PlaceCells(
      grid, count, cx, cy, kHeadHeight - m_nScrollPos,
      [this](int k, const RECT& cell) { m_vecItems[k]->rc = cell; }, &m_nLastVisible);
  // In the grid m_nCurIndex is the first cell in view, with m_nLastVisible as the last, and -1
  // means none is in view. In single-page mode the same field is the page shown.
  m_nCurIndex = first < count ? first : -1;
}

void CStoryThumbView::PlaceToolCells(const ThumbItem* item) {
  // There is one set of tool cells for all items, moved to whichever item is passed. The offsets
  // put them 7 pixels inside the bar DrawGridItem draws at 4, 158.
  if (item) thumb_grid::PlaceButtonRow(m_vecToolCells, item->rc.left + 11, item->rc.top + 165, 16);
}

void CStoryThumbView::DrawGrid(Gdiplus::Graphics& g, int cx, int cy) {
  // The button is a child window and does not move with painted content, so each paint places it.
  // At scroll position 40 its top is 5 - 40 = -35, which puts all 25 pixels above the view.
  if (m_pBtnSingle && m_pBtnSingle->GetSafeHwnd())
    m_pBtnSingle->MoveWindow(260, 5 - m_nScrollPos, 25, 25);
  PlaceGrid(cx, cy);
  // Only the cells in view keep their pictures.
  for (int k = 0; k < static_cast<int>(m_vecItems.size()); ++k) {
    // Cells outside the visible range lose their stored picture, so memory follows the size of the
    // window and not the length of the list. With m_nCurIndex at -1 none is kept.
    if (m_nCurIndex >= 0 && k >= m_nCurIndex && k <= m_nLastVisible) continue;
    delete m_vecItems[k]->pCell;
    m_vecItems[k]->pCell = nullptr;
  }
  if (m_nCurIndex < 0) return;
  // Every picture of the grid is drawn at its own size: copied, not filtered.
  g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
  for (int k = m_nCurIndex; k <= m_nLastVisible; ++k) DrawGridItem(g, m_vecItems[k], k);
}

void CStoryThumbView::DrawCellFace(Gdiplus::Graphics& g, const ThumbItem* item, Gdiplus::Image* frame, int left,
                                   int top, int w, int h) {
  // Everything is placed relative to left and top, so the same code draws into a stored cell at 0,
  // 0 and directly onto the view.
  if (frame) g.DrawImage(frame, left, top, w, h);
  if (Gdiplus::Image* thumb = item->Thumbnail()) {
    // A picture smaller than the cell's place is drawn larger, smoothly.
    const bool scaled = thumb->GetWidth() != kThumbWidth || thumb->GetHeight() != kThumbHeight;
    // The mode is put back afterwards because the same Graphics goes on to draw unscaled pictures
    // that should be copied exactly.
    const Gdiplus::InterpolationMode mode = g.GetInterpolationMode();
    if (scaled) g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    g.DrawImage(thumb, left + 17, top + 17, kThumbWidth, kThumbHeight);
    if (scaled) g.SetInterpolationMode(mode);
  }

  const Gdiplus::Font font(kFontName, 14, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  const Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
  std::wstring date;
  std::tm local = {};
  // The serial number is also the diary's time. If it cannot be converted, the date stays empty
  // and the name is still drawn.
  if (LocalTime(item->record.SerialNumber, &local)) {
    wchar_t text[64];
    std::wcsftime(text, 64, L"%Y-%m-%d %H:%M:%S", &local);
    date = text;
  }
  // The date's box is w wide but starts 10 pixels in, so with w = 177 it ends at 187, past the
  // frame. The name's box ends at 10 + 157 = 167, inside it.
  DrawLine(g, date, font, black,
           Gdiplus::RectF(static_cast<Gdiplus::REAL>(left + 10), static_cast<Gdiplus::REAL>(top + 135),
                          static_cast<Gdiplus::REAL>(w), 16),
           true);
  DrawLine(g, item->record.DiaryName, font, black,
           Gdiplus::RectF(static_cast<Gdiplus::REAL>(left + 10), static_cast<Gdiplus::REAL>(top + 151),
                          static_cast<Gdiplus::REAL>(w - 20), 34),
           true);
}

Gdiplus::Image* CStoryThumbView::CellPicture(ThumbItem* item, int w, int h) {
  // The date's line reaches 10 pixels past the frame's right edge.
  const int width = w + 10;
  if (item->pCell && static_cast<int>(item->pCell->GetWidth()) == width &&
      static_cast<int>(item->pCell->GetHeight()) == h)
    return item->pCell;
  // Reached when there is no stored cell or its size no longer fits. Null after this point means
  // that the caller has to draw the cell itself.
  delete item->pCell;
  item->pCell = nullptr;
  if (w <= 0 || h <= 0) return nullptr;
  // A new bitmap of this format starts fully transparent, so the view's background shows through
  // wherever the cell draws nothing, including the 10 extra pixels.
  auto* cell = new Gdiplus::Bitmap(width, h, PixelFormat32bppPARGB);
  if (cell->GetLastStatus() != Gdiplus::Ok) {
    delete cell;
    return nullptr;
  }
  {
    Gdiplus::Graphics g(cell);
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    DrawCellFace(g, item, Picture(1), 0, 0, w, h);
  }
  // The item owns the picture from here on. It is valid only for the present record and thumbnail,
  // so any code changing them has to drop it, as RefreshItem does.
  item->pCell = cell;
  return cell;
}

void CStoryThumbView::DrawGridItem(Gdiplus::Graphics& g, ThumbItem* item, int) {
  const RECT& rc = item->rc;
  const int w = rc.right - rc.left;
  const int h = rc.bottom - rc.top;
  const bool hovered = item == m_pHoverItem;
  // A cell not under the pointer looks the same on every paint: it is drawn
  // once and then copied.
  if (!hovered) {
    // When no stored picture can be made, control falls through and the plain cell is drawn
    // directly with the same frame.
    if (Gdiplus::Image* cell = CellPicture(item, w, h)) {
      g.DrawImage(cell, static_cast<INT>(rc.left), static_cast<INT>(rc.top), static_cast<INT>(cell->GetWidth()),
                  static_cast<INT>(cell->GetHeight()));
      return;
    }
  }
  DrawCellFace(g, item, Picture(hovered ? 2 : 1), rc.left, rc.top, w, h);
  if (!hovered) return;
  if (Gdiplus::Image* bar = Picture(0))
    g.DrawImage(bar, static_cast<INT>(rc.left + 4), static_cast<INT>(rc.top + 158),
                static_cast<INT>(bar->GetWidth()), static_cast<INT>(bar->GetHeight()));
  // The tool cells get their places just before they are drawn, after the bar so that they lie on
  // top of it.
  PlaceToolCells(item);
  thumb_grid::DrawButtonRow(g, m_vecToolCells);
}

void CStoryThumbView::DrawSinglePage(Gdiplus::Graphics& g, int cx, int cy) {
  const ThumbItem* item = m_vecItems[m_nCurIndex];
  // Centres the page. In a window narrower than the page x is negative and both sides are cut by
  // about the same amount.
  const int x = (cx - kPageWidth) / 2;
  if (Gdiplus::Image* page = PagePicture(item)) g.DrawImage(page, x, kHeadHeight, kPageWidth, kPageHeight);

  const Gdiplus::Font font(kFontName, 14, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  const Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
  // The text line is the bottom 25 pixels of the window. Its parts start at fixed offsets from the
  // page's left edge: date at 0, weekday at 80, weather at 150, name at 188.
  const Gdiplus::REAL top = static_cast<Gdiplus::REAL>(cy - 25);
  auto line = [&](const std::wstring& text, int left) {
    DrawLine(g, text, font, black,
             Gdiplus::RectF(static_cast<Gdiplus::REAL>(left), top, static_cast<Gdiplus::REAL>(std::max(0, cx - left)), 25),
             false);
  };
  std::tm local = {};
  if (LocalTime(item->record.SerialNumber, &local)) {
    wchar_t text[64];
    std::swprintf(text, 64, CTools::LoadResString(kDateFormat), local.tm_mon + 1, local.tm_mday);
    line(std::wstring(text) + L" ", x);
    // tm_wday is 0 for Sunday, so Wednesday, 3, loads string 353.
    line(std::wstring(CTools::LoadResString(kFirstWeekday + static_cast<UINT>(local.tm_wday))) + L" ", x + 80);
  }
  Gdiplus::Image* weather = LoadPicture(WeatherIconPath(item->record.Weather));
  if (weather) {
    // Centres the 22-pixel icon in the 25-pixel line: (25 - 22) / 2 is 1 in whole numbers, so it
    // starts at cy - 24. The icon is read and freed on each paint.
    g.DrawImage(weather, x + 150, cy - 25 + (25 - 22) / 2, 22, 22);
    delete weather;
  }
  line(item->record.DiaryName, x + 188);
}

// ---- the items' pictures -------------------------------------------------------------------

void CStoryThumbView::ShrinkThumbnail(ThumbItem* item) {
  if (!item || !item->pThumb) return;
  MemoryImage* thumb = item->pThumb;
  if (!thumb->pStream) return;  // already kept at its size
  if (Gdiplus::Image* picture = thumb->pImage) {
    // A picture larger than the cell's place is kept at that size; a smaller
    // one at its own, drawn larger by the grid. Either way it becomes a
    // picture of its own, read no more from the file's bytes.
    const bool large = picture->GetWidth() > kThumbWidth || picture->GetHeight() > kThumbHeight;
    // If either side is too large, both are set to the cell's size; otherwise the picture keeps
    // its own dimensions.
    Gdiplus::Image* small = picture->GetThumbnailImage(large ? UINT{kThumbWidth} : picture->GetWidth(),
                                                       large ? UINT{kThumbHeight} : picture->GetHeight());
    if (!small || small->GetLastStatus() != Gdiplus::Ok) {
      delete small;
      return;  // keeps the picture with its bytes; the grid scales it as it draws
    }
    // The new picture takes the old one's place before that is deleted. The stream is released
    // last, because GDI+ needs it for as long as a picture made from it exists.
    thumb->pImage = small;
    delete picture;
  }
  thumb->pStream->Release();  // frees the file's bytes
  thumb->pStream = nullptr;
}

// Cheap enough for every paint: items already reduced have no stream and return at once. One that
// failed earlier is tried again.
void CStoryThumbView::ShrinkThumbnails() {
  for (ThumbItem* item : m_vecItems) ShrinkThumbnail(item);
}

// Deletes only a picture PagePicture made for itself. The thumbnail it can fall back on is never
// stored in m_pPageImage, so it is not freed twice.
void CStoryThumbView::DropPagePicture() {
  delete m_pPageImage;
  m_pPageImage = nullptr;
  m_pPageItem = nullptr;
}

Gdiplus::Image* CStoryThumbView::PagePicture(const ThumbItem* item) {
  if (!item || !item->pThumb) return nullptr;
  // One page is kept at a time, for the item last shown, so repeated paints do not read the file
  // again. Whatever deletes or reloads that item must call DropPagePicture.
  if (m_pPageItem == item && m_pPageImage) return m_pPageImage;
  DropPagePicture();
  Gdiplus::Image* page = nullptr;
  if (CDiaryStore* store = Store()) {
    // The full-size picture lives only inside this block; just the copy scaled to the page is
    // kept.
    std::unique_ptr<Gdiplus::Bitmap> whole(store->LoadThumbnailFile(item->record.SerialNumber));
    if (whole && whole->GetLastStatus() == Gdiplus::Ok && whole->GetWidth() > 0 && whole->GetHeight() > 0)
      page = whole->GetThumbnailImage(kPageWidth, kPageHeight);
  }
  if (page && page->GetLastStatus() != Gdiplus::Ok) {
    delete page;
    page = nullptr;
  }
  // The fallback is not stored, so the next paint looks for the file again. It still belongs to
  // the item, and the caller must not delete it.
  if (!page) return item->Thumbnail();  // the file has gone: the grid's picture, drawn larger
  m_pPageImage = page;
  m_pPageItem = item;
  return page;
}

std::wstring CStoryThumbView::WeatherIconPath(int weather) {
  std::wstring folder;
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetResFolder(folder);
  wchar_t name[32];
  // File names count from 1 with two digits: weather 0 is 01.png and 9 is 10.png. Without a
  // configuration the folder stays empty and the path is relative.
  std::swprintf(name, 32, L"%02d.png", weather + 1);
  return folder + L"Weather\\" + name;
}
