// The resource strip's state, layout, filling (library pages, folder pages,
// child cells), geometry, scrolling and painting. The mouse is in
// ObjListWndExMouse.cpp.
#include "diary/ObjListWndEx.h"

#include <algorithm>
#include <cstdlib>

#include "StripPaths.h"
#include "diary/BKImgCtrlEx.h"
#include "diary/DragDropTarget.h"
#include "diary/ResItemInfo.h"
#include "foundation/AppConfig.h"
#include "foundation/BufferedPaint.h"
#include "foundation/ImageButton.h"
#include "foundation/PictureFiles.h"
#include "foundation/Thread.h"
#include "foundation/ToolTipDlg.h"
#include "foundation/Tools.h"
#include "foundation/XMLProfile.h"
#include "kernel/Paths.h"

namespace {

// Text under a user photo whose date is unknown.
constexpr UINT kUserPhotoLabel = 526;
// Folder pages: 8 cells, 2 columns of 4 rows.
constexpr int kFolderPageCells = 8;
constexpr int kFolderPageRows = 4;
// Largest thumbnail a row without one gets.
constexpr int kThumbWidth = RES_THUMB_MAX_WIDTH;
// Together with the width, this is the box CalcFitRect fits a picture into in MakeRowItem when the
// row carries no size of its own.
constexpr int kThumbHeight = RES_THUMB_MAX_HEIGHT;

// Either slash counts. An empty path gives false, so a caller that then appends a backslash must
// deal with the empty case first, as ListFolderFiles does.
bool EndsWithSeparator(const std::wstring& path) {
  return !path.empty() && (path.back() == L'\\' || path.back() == L'/');
}

// The picture scaled to width × height as a bitmap the caller owns; null
// when the file is no picture or the size is empty.
Gdiplus::Bitmap* Thumbnail(Gdiplus::Image& picture, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  // GetThumbnailImage hands back a new object that the caller must delete, so each path below
  // either returns it or frees it.
  Gdiplus::Image* thumb = picture.GetThumbnailImage(static_cast<UINT>(width), static_cast<UINT>(height));
  if (!thumb) return nullptr;
  if (thumb->GetLastStatus() != Gdiplus::Ok || thumb->GetWidth() == 0 || thumb->GetHeight() == 0) {
    delete thumb;
    return nullptr;
  }
  // The result is only declared as an Image. When the object really is a Bitmap it is passed on as
  // it is; otherwise its pixels are drawn into a new 32-bit bitmap and the thumbnail is freed.
  if (auto* bitmap = dynamic_cast<Gdiplus::Bitmap*>(thumb)) return bitmap;
  auto* bitmap = new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB);
  {
    // The inner block ends the Graphics before the bitmap is returned, so no drawing object is
    // still attached to it when the caller uses or deletes it.
    Gdiplus::Graphics graphics(bitmap);
    graphics.DrawImage(thumb, 0, 0, width, height);
  }
  delete thumb;
  return bitmap;
}

// The files (no folders, no "." or "..") of a folder, in listing order.
std::vector<std::wstring> ListFolderFiles(const CString& folder) {
  std::vector<std::wstring> files;
  std::wstring base(folder.GetString());
  // Without this test an empty folder would become "\*.*" and list the root of the current drive.
  if (base.empty()) return files;
  if (!EndsWithSeparator(base)) base += L'\\';
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((base + L"*.*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return files;
  // In a do-while, continue jumps to the FindNextFileW condition, so a skipped entry still moves
  // the search forward.
  do {
    const std::wstring name = data.cFileName;
    // A name the file functions would read as a path is no file of this folder.
    if (!platform::IsPlainName(name)) continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    files.push_back(base + name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return files;
}

std::wstring LoadText(UINT id) {
  // A missing string comes back as an empty one, because building a wstring from a null pointer is
  // undefined.
  const wchar_t* text = CTools::LoadResString(id);
  return text ? std::wstring(text) : std::wstring();
}

// The strip's background, for the child windows that paint over it.
CDC* StripMemDC(CWnd* owner) {
  // An owner that is not a strip gives null, as does a strip whose memory DC does not exist yet or
  // has been released.
  auto* strip = dynamic_cast<CObjListWndEx*>(owner);
  return strip ? strip->GetMemDC() : nullptr;
}

// The folder counted last, and its count, until a folder is set again.
CString g_strCountedFolder;
// These globals are shared by all strips of the process. The number holds only while g_bCounted is
// set and the asking strip's folder equals g_strCountedFolder; a strip with another folder counts
// anew and replaces it.
int g_nCountedImages = 0;
bool g_bCounted = false;

}  // namespace

IMPLEMENT_DYNAMIC(CObjListWndEx, CBaseModuleWnd)

BEGIN_MESSAGE_MAP(CObjListWndEx, CBaseModuleWnd)
  ON_WM_CREATE()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_HSCROLL()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_WM_MOUSELEAVE()
  ON_WM_MOUSEWHEEL()
  ON_COMMAND_RANGE(ID_OBJLIST_LOCATE, ID_OBJLIST_PROPERTIES, &CObjListWndEx::OnMenuCommand)
  ON_COMMAND(ID_OBJLIST_IMPORT, &CObjListWndEx::OnImport)
  ON_MESSAGE(UWM_POPUP_RESULT, &CObjListWndEx::OnPopupResult)
  ON_MESSAGE(UWM_THREAD_DONE, &CObjListWndEx::OnFileReported)
END_MESSAGE_MAP()

CObjListWndEx::CObjListWndEx(std::wstring folder, UINT notifyMsg, GetBkDCProc proc, BOOL userPhotoMode)
    : CBaseModuleWnd(proc), m_strResFolder(std::move(folder)), m_nNotifyMsg(notifyMsg),
      m_bUserPhotoMode(userPhotoMode) {
  // Without a current configuration the skin folder stays empty. File names are appended to it
  // directly here and later on, so it has to end in a separator.
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(m_strSkinFolder);
  m_strFrameFolder = m_strSkinFolder + L"ToolBarWnd\\";
  m_pToolBarProfile = GetProfile(GetProfileMap(), L"ToolBarWnd.xml");
  m_pDropTarget = new CDragDropTarget;
}

// A virtual call made in a destructor runs this class's DestroyCtrls. The drop target is deleted
// only afterwards, because DestroyCtrls still calls Revoke on it.
CObjListWndEx::~CObjListWndEx() {
  // What WM_CLOSE did not release (a host that never closed the strip).
  DestroyCtrls();
  delete m_pDropTarget;
  m_pDropTarget = nullptr;
}

int CObjListWndEx::LoadLayout(CXMLProfile* profile) {
  // The section prefix is set before the base reads the profile. The label font and colour are
  // read here separately, and DrawItems uses them for the text under the cells.
  SetLayoutSection(L"ImageListWnd_");
  m_pProfile = profile;
  const int result = CBaseModuleWnd::LoadLayout(profile);
  if (profile) {
    CTools tools;
    m_lfLabel = LOGFONTW{};
    tools.ReadLayoutFont(profile, "ImageListWnd_PaintTypeFont", &m_lfLabel);
    m_crLabel = tools.ReadLayoutColor(profile, "ImageListWnd_PaintTypeFont");
  }
  return result;
}

// ---- geometry -----------------------------------------------------------------------

RECT CObjListWndEx::CellRect(int col, int row) const {
  // There is a gap before each cell as well as between cells, hence col + 1 and row + 1. With the
  // default sizes, column 1, row 2 gives left 6 + 70 + 10 = 86 and top 0 + 104 + 21 = 125, so the
  // cell ends at 156 and 177.
  RECT rc;
  rc.left = m_nMarginLeft + col * m_nCellWidth + (col + 1) * m_nGapX;
  rc.top = m_nMarginTop + row * m_nCellHeight + (row + 1) * m_nGapY;
  rc.right = rc.left + m_nCellWidth;
  rc.bottom = rc.top + m_nCellHeight;
  return rc;
}

// Here page counts from 1 and col runs on across pages. The sum comes to (page - 1) client widths
// plus the left edge CellRect gives for the column within its page. With the default sizes and a
// client 240 wide, page 2, column 3 gives 9 + 210 + 12 + 20 = 251, which is 240 + 11. Scrolling is
// not included; callers subtract m_nScrollPos.
int CObjListWndEx::ChildCellLeft(int page, int col) const {
  CRect client(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&client);
  const int w = client.Width();
  return (page - 1) * (w - m_nCols * (m_nCellWidth + m_nGapX) - m_nMarginLeft) + col * m_nCellWidth +
         page * m_nMarginLeft + (col + 1) * m_nGapX;
}

// The badge sits in the cell's top right corner, 4 pixels in and 5 down, at its picture's own
// size. Without a picture the rectangle is empty, and PtInRect finds no point in an empty
// rectangle.
RECT CObjListWndEx::BadgeRect(const RECT& cell) const {
  int w = 0, h = 0;
  if (m_pBadge) {
    w = static_cast<int>(m_pBadge->GetWidth());
    h = static_cast<int>(m_pBadge->GetHeight());
  }
  RECT rc;
  rc.left = cell.right - w - 4;
  rc.top = cell.top + 5;
  rc.right = rc.left + w;
  rc.bottom = rc.top + h;
  return rc;
}

// Besides returning a count, this lowers m_nRows for good. With the default step of 59 and a
// client 250 high, 4 rows fit: an m_nRows of 6 becomes 4, while 0 stays 0 and 4 is returned.
// Before the window exists m_nRows is returned unchanged.
int CObjListWndEx::CountRows() {
  const unsigned step = static_cast<unsigned>(m_nCellHeight + m_nGapY);
  if (!GetSafeHwnd() || step == 0 || m_nCellHeight + m_nGapY <= 0) return m_nRows;
  CRect client;
  GetClientRect(&client);
  const int fit = static_cast<int>(static_cast<unsigned>(client.Height()) / step);
  if (m_nRows > 0 && m_nRows > fit) m_nRows = fit;
  return m_nRows > 0 ? m_nRows : fit;
}

// Being const, this does not lower m_nRows to the rows that fit, so LoadPage calls CountRows
// first. A grid of 3 × 4 with both the Import and the default cell holds 10 library items. The
// result can be zero or less in a tiny grid, which LoadPage checks before dividing by it.
int CObjListWndEx::GetPageSize() const {
  int rows = m_nRows;
  if (rows <= 0 && GetSafeHwnd() && m_nCellHeight + m_nGapY > 0) {
    CRect client;
    GetClientRect(&client);
    rows = static_cast<int>(static_cast<unsigned>(client.Height()) /
                            static_cast<unsigned>(m_nCellHeight + m_nGapY));
  }
  int size = m_nCols * rows;
  if (m_bImportCell) --size;
  if (m_bDefaultCell) --size;
  return size;
}

// The index returned is a position in m_listItems, the same numbering m_nSelected uses. The Import
// cell is not in that list, so a point over it gives -1; the default cell is in it, as item 0.
int CObjListWndEx::HitTest(CPoint point) const {
  for (size_t i = 0; i < m_listItems.size(); ++i)
    if (::PtInRect(&m_listItems[i]->rect, point)) return static_cast<int>(i);
  return -1;
}

// Cells run down a column before moving to the next. With an Import cell, the last column of each
// page ends one row early: in a grid of 3 columns and 4 rows, column 2 takes rows 0 to 2 and row 3
// stays free for Import. m_nCol is not reset at a page's end, because child cells carry on into
// further pages.
void CObjListWndEx::AdvanceCursor(int rows) {
  ++m_nRow;
  const bool lastColumnOfPage = m_nCols > 0 && (m_nCol + 1) % m_nCols == 0;
  if (m_nRow >= rows || (m_bImportCell && lastColumnOfPage && m_nRow >= rows - 1)) {
    m_nRow = 0;
    ++m_nCol;
  }
}

CDC* CObjListWndEx::GetMemDC() { return m_pMemDC; }

// ---- creation -------------------------------------------------------------------------

int CObjListWndEx::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CBaseModuleWnd::OnCreate(lpCreateStruct) == -1) return -1;

  // The owner's pixels under the strip, taken once: every paint starts here.
  CRect client;
  // The bitmap takes the client size found here and is at least 1 × 1, since a bitmap of zero size
  // cannot be created.
  GetClientRect(&client);
  CClientDC dc(this);
  m_pMemDC = new CDC;
  m_pMemDC->CreateCompatibleDC(&dc);
  m_pMemBitmap = new CBitmap;
  m_pMemBitmap->CreateCompatibleBitmap(&dc, std::max(1, client.Width()), std::max(1, client.Height()));
  // The DC's original bitmap is kept because DestroyCtrls must select it back before m_pMemBitmap
  // can be deleted.
  m_pOldMemBitmap = m_pMemDC->SelectObject(m_pMemBitmap);
  // White goes down first, so whatever DrawOwnerBackground leaves unpainted is white instead of
  // undefined pixels.
  m_pMemDC->FillSolidRect(&client, RGB(255, 255, 255));
  DrawOwnerBackground(m_pMemDC);

  // Called for its side effect: m_nRows is lowered to what fits now that the client height is
  // known.
  if (m_bImportCell || m_bDefaultCell) CountRows();
  if (m_bImportCell) PlaceImportCell();

  // Windows sends wheel messages to the window that has the focus, so OnMouseWheel depends on the
  // strip having it.
  SetFocus();
  // The badge comes from the third photo entry of the layout, whose Url is used as a path without
  // the skin folder in front. If it does not load, m_pBadge stays null and DrawItems draws no
  // badge.
  if (m_listPhoto.size() >= 3 && m_listPhoto[2] && !m_listPhoto[2]->Url.empty()) {
    delete m_pBadge;
    m_pBadge = new Gdiplus::Bitmap(m_listPhoto[2]->Url.c_str());
    if (m_pBadge->GetLastStatus() != Gdiplus::Ok) {
      delete m_pBadge;
      m_pBadge = nullptr;
    }
  }
  return 0;
}

void CObjListWndEx::PlaceImportCell() {
  const int rows = CountRows();
  // The rectangle is worked out at every call because the row count may have changed, while the
  // pictures below are skipped once the first one is loaded.
  m_rcImport = CellRect(m_nCols - 1, std::max(rows, 1) - 1);
  if (m_pImportImages[0] || m_listCtrl.empty() || !m_listCtrl[0]) return;
  const LayoutCtrlItem& item = *m_listCtrl[0];
  // The order must match the OBJLIST_IMPORT_ states, because OnPaint uses m_nImportState as the
  // index into these pictures. One that fails to load stays null and is not drawn.
  const std::wstring* names[3] = {&item.Focus, &item.Click, &item.Normal};
  for (int i = 0; i < 3; ++i) {
    if (names[i]->empty()) continue;
    auto* image = new Gdiplus::Bitmap((m_strSkinFolder + *names[i]).c_str());
    if (image->GetLastStatus() != Gdiplus::Ok) {
      delete image;
      image = nullptr;
    }
    m_pImportImages[i] = image;
  }
}

// ---- modes -----------------------------------------------------------------------------

void CObjListWndEx::SetListMode(BOOL importCell) { m_bImportCell = importCell; }

void CObjListWndEx::ResetSelection(BOOL importCell) {
  // Only the state changes here. The cells already in m_listItems stay until a page is loaded.
  m_nSelected = -1;
  m_nDeleteArmed = -1;
  m_nPage = 1;
  if (!m_bOnline) m_bImportCell = importCell;
}

void CObjListWndEx::NotifyFill() {
  CWnd* parent = GetParent();
  if (!parent) return;
  // Only the Import cell is taken off, because the default cell is itself an entry of m_listItems
  // and so counts on both sides. A 3 × 4 grid with an Import cell is full at 11 entries.
  int full = m_nCols * m_nRows;
  if (m_bImportCell) --full;
  const BOOL filled = static_cast<int>(m_listItems.size()) >= full;
  parent->PostMessage(UWM_SHEET_ADD, 1, filled);
}

// ---- library pages ----------------------------------------------------------------------

int CObjListWndEx::LoadPage(CGetDiaryEditRes* pResLib, CWnd* pWnd, int mode, int step, int type) {
  int total = 0;
  if (pResLib) {
    // Online strips count the online cache. Local ones ask for the plain item count when no
    // category is given, and for the local cache of that category otherwise. The fetch further
    // down makes the same three-way choice, and the two must agree or the page arithmetic would
    // not fit the rows.
    if (m_bOnline)
      pResLib->CountCacheItems(m_nKind, CACHE_SOURCE_ONLINE, &total, type);
    else if (type == -1)
      pResLib->GetItemCount(m_nKind, &total);
    else
      pResLib->CountCacheItems(m_nKind, CACHE_SOURCE_LOCAL, &total, type);
  }
  m_nTotal = total;
  // Stored before FillItems runs, because MakeRowItem uses the library to find files, serial
  // numbers and photo paths.
  m_pResLib = pResLib;

  if (mode == 0) {
    m_nPage = 1;
  } else if (mode == 2) {
    // A step back never leaves the first page behind.
    if (step <= m_nPage) m_nPage = std::max(1, m_nPage - step);
  } else {
    // There is no upper limit here. A page past the last one is caught below, where first drops
    // under 1 and nothing is fetched.
    m_nPage += step;
  }

  // The grid is laid out again by FillItems; the page size needs the rows now.
  CountRows();
  const int perPage = GetPageSize();
  ResThumbList rows;
  if (pResLib && perPage > 0 && total > 0) {
    // Rows are numbered from 1, oldest first, while page 1 must show the newest, so pages are
    // counted from the end and the last page takes the remainder. With 25 items and 10 a page,
    // page 1 gets rows 16 to 25, page 2 rows 6 to 15 and page 3 rows 1 to 5.
    const int q = total / perPage;
    const int r = total % perPage;
    const int lastPage = q + (r > 0 ? 1 : 0);
    int first = 1;
    int count = 0;
    if (m_nPage == lastPage) {
      first = 1;
      count = r ? r : perPage;
    } else {
      // When the total divides evenly, the last page is a full one and not an empty one. With 20
      // items and 10 a page, page 1 starts at 0 + 10 + 1 = 11.
      const int rr = r ? r : perPage;
      first = (lastPage - m_nPage - 1) * perPage + rr + 1;
      count = perPage;
    }
    // A page beyond the last gives a first row below 1, and the strip is then filled without
    // library rows. The upper bound passed to the library is first + count, one past the last row
    // wanted.
    if (first >= 1) {
      if (m_bOnline)
        pResLib->QueryItems(m_nKind, CACHE_SOURCE_ONLINE, first, first + count, rows, type);
      else if (type == -1)
        pResLib->GetItemRange(m_nKind, first, first + count, rows);
      else
        pResLib->QueryItems(m_nKind, CACHE_SOURCE_LOCAL, first, first + count, rows, type);
    }
  }
  FillItems(rows);
  // Rows whose pixels went to a cell have a null buffer by now, so freeing the list cannot take
  // away pixels a cell still draws from.
  FreeResThumbList(rows);

  CWnd* target = pWnd && pWnd->GetSafeHwnd() ? pWnd : this;
  if (target->GetSafeHwnd()) target->Invalidate(FALSE);
  return total;
}

ResItemInfo* CObjListWndEx::MakeRowItem(ResThumbInfo& row) {
  auto* item = new ResItemInfo;
  // A row with pixels is shown from its own buffer. Any other row gets a thumbnail made from its
  // file.
  if (row.pPixels && row.nWidth > 0 && row.nHeight > 0) {
    // The cell keeps the row's buffer; the picture reads it in place.
    item->pThumb = new ResThumbInfo(row);
    // The copied record and the row now point to the same buffer. Clearing the row's pointer
    // leaves the cell as the one owner, and FreeItems deletes the buffer.
    row.pPixels = nullptr;
    // GDI+ does not copy this memory: the bitmap reads it for as long as it lives, so the buffer
    // must outlast the picture. The stride is 4 bytes a pixel with no padding.
    item->pImage = new Gdiplus::Bitmap(item->pThumb->nWidth, item->pThumb->nHeight, item->pThumb->nWidth * 4,
                                       PixelFormat32bppARGB, item->pThumb->pPixels);
  } else {
    // A row without pixels (a theme) shows a thumbnail of its file: a user
    // row's file lies where the library keeps it, the others in the kind
    // folder.
    std::wstring path = row.szName;
    if (!objlist::IsAbsolutePath(path)) {
      std::wstring folder;
      // A user row is looked up by its number, and its stored name is dropped. Other rows get the
      // root folder (the program's folder for user photos or without a library), then the kind's
      // folder, then the name.
      if (row.nSource == CACHE_SOURCE_USER && m_pResLib) {
        path.clear();
        m_pResLib->GetItemPath(m_nKind, CACHE_SOURCE_USER, row.nImgNo, path);
      } else {
        if (m_pResLib && m_nKind != RES_KIND_USERPHOTO)
          m_pResLib->GetRootFolder(m_nKind, folder);
        else
          folder = CTools::ExeFolder();
        if (m_pResLib) m_pResLib->AppendKindFolder(m_nKind, folder);
        path = folder + path;
      }
    }
    Gdiplus::Bitmap picture(path.c_str());
    const int w = static_cast<int>(picture.GetWidth());
    const int h = static_cast<int>(picture.GetHeight());
    // If the file cannot be read, pImage stays null and the cell is still made; DrawItems then
    // shows only its frame.
    if (picture.GetLastStatus() == Gdiplus::Ok && w > 0 && h > 0) {
      if (row.nWidth > 0 && row.nHeight > 0) {
        item->pImage = Thumbnail(picture, row.nWidth, row.nHeight);
      } else {
        const RECT fit = CTools::CalcFitRect(kThumbWidth, kThumbHeight, w, h);
        item->pImage = Thumbnail(picture, fit.right - fit.left, fit.bottom - fit.top);
      }
    }
  }
  item->nSource = row.nSource;
  item->nImgNo = row.nImgNo;
  item->strName = row.szName;
  item->nSerial = 0;
  if (m_nKind == RES_KIND_THEME) {
    item->strLabel = row.szTitle;
    if (m_pResLib) m_pResLib->GetTemplateSerialNumber(m_nKind, row.nImgNo, &item->nSerial);
  } else if (m_nKind == RES_KIND_USERPHOTO) {
    // The general text is set first, and ReadPhotoDate replaces it only when the photo has a date.
    item->strLabel = LoadText(kUserPhotoLabel);
    if (m_pResLib) {
      std::wstring photo;
      m_pResLib->GetItemPath(m_nKind, CACHE_SOURCE_USER, row.nImgNo, photo);
      if (!photo.empty()) ReadPhotoDate(photo, item->strLabel);
    }
  }
  return item;
}

void CObjListWndEx::FillItems(ResThumbList& rows) {
  // The old cells go first. This also clears the selection and the armed deletion, whose indexes
  // refer to the old list.
  FreeItems();
  m_nCol = 0;
  m_nRow = 0;
  const int gridRows = std::max(CountRows(), 1);
  if (m_bImportCell) PlaceImportCell();

  // The cursor was just reset, so the default cell takes the first slot of every page loaded, not
  // just page 1. That is why GetPageSize takes one off whatever the page. Its number of -1 marks
  // it as having no library row.
  if (m_bDefaultCell && m_nCol == 0 && m_nRow == 0) {
    auto* item = new ResItemInfo;
    item->rect = CellRect(m_nCol, m_nRow);
    if (m_listCtrl.size() >= 2 && m_listCtrl[1] && !m_listCtrl[1]->Normal.empty()) {
      item->pImage = new Gdiplus::Bitmap((m_strSkinFolder + m_listCtrl[1]->Normal).c_str());
      if (item->pImage->GetLastStatus() != Gdiplus::Ok) {
        delete item->pImage;
        item->pImage = nullptr;
      }
    }
    item->nSource = CACHE_SOURCE_LOCAL;
    item->nImgNo = -1;
    item->nSerial = -1;
    m_listItems.push_back(item);
    AdvanceCursor(gridRows);
  }

  // The library gives the rows oldest first; the newest is shown first.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    // This takes the row's pixel buffer, so a row can be turned into a cell only once.
    ResItemInfo* item = MakeRowItem(*it);
    item->rect = CellRect(m_nCol, m_nRow);
    m_listItems.push_back(item);
    AdvanceCursor(gridRows);
  }
}

void CObjListWndEx::FreeItems() {
  for (ResItemInfo* item : m_listItems) {
    // The picture is deleted before its pixels, because a bitmap made over the cell's buffer still
    // refers to that memory.
    delete item->pImage;
    if (item->pThumb) {
      delete[] item->pThumb->pPixels;
      delete item->pThumb;
    }
    delete item;
  }
  m_listItems.clear();
  // Both are positions in the list just emptied and would otherwise point at cells that no longer
  // exist.
  m_nSelected = -1;
  m_nDeleteArmed = -1;
}

BOOL CObjListWndEx::ReadPhotoDate(const std::wstring& path, std::wstring& label) {
  CString taken;
  CTools::GetPhotoTakenTime(path.c_str(), taken);
  std::wstring date(taken.GetString());
  // EXIF writes a time as "2021:05:07 12:30:00". The first ten characters are kept and their
  // colons become hyphens, giving "2021-05-07". Anything shorter counts as no date, and the label
  // keeps what the caller put in it.
  if (date.size() < 10) return FALSE;
  date.resize(10);
  std::replace(date.begin(), date.end(), L':', L'-');
  label = date;
  return TRUE;
}

// ---- folder pages ------------------------------------------------------------------------

void CObjListWndEx::SetFolder(CString folder) {
  // Chosen again, or shown again as the editor opens: photos may have come
  // or gone since, so the folder is read afresh.
  m_strFolder = folder;
  // CountFolderImages compares only folder names, so choosing the same folder again would return
  // the old number if this flag stayed set.
  g_bCounted = false;
  LoadFolderPage(0);
}

int CObjListWndEx::CountFolderImages() {
  if (g_bCounted && m_strFolder == g_strCountedFolder) return g_nCountedImages;
  HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  (void)previous;
  int count = 0;
  for (const std::wstring& file : ListFolderFiles(m_strFolder)) {
    // Counting opens every file of the folder, which is why the wait cursor shows and the result
    // is kept. Cut-short JPEGs are left out here as they are in LoadFolderPage.
    if (IsJpegCutShort(file.c_str())) continue;
    Gdiplus::Image picture(file.c_str());
    if (picture.GetLastStatus() == Gdiplus::Ok) ++count;
  }
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  g_strCountedFolder = m_strFolder;
  g_nCountedImages = count;
  g_bCounted = true;
  return count;
}

void CObjListWndEx::LoadFolderPage(int page) {
  FreeItems();
  m_nCol = 0;
  m_nRow = 0;
  const std::vector<std::wstring> files = ListFolderFiles(m_strFolder);
  // Earlier pages are skipped without opening their files.
  size_t next = static_cast<size_t>(std::max(page, 0)) * kFolderPageCells;
  // This counts the cells made, not the files looked at: a file that gives no thumbnail is passed
  // over without using up a cell.
  int made = 0;
  for (; next < files.size() && made < kFolderPageCells; ++next) {
    const std::wstring& file = files[next];
    // A photo cut short is left out, as the import dialog leaves it out:
    // its lower part would show grey.
    if (IsJpegCutShort(file.c_str())) continue;
    Gdiplus::Bitmap picture(file.c_str());
    if (picture.GetLastStatus() != Gdiplus::Ok) continue;
    const int w = static_cast<int>(picture.GetWidth());
    const int h = static_cast<int>(picture.GetHeight());
    if (w <= 0 || h <= 0) continue;
    // Thumbnails fit a box of 80 × 60. Pictures of 4:3 or wider take the full width and others the
    // full height: 4000 × 3000 gives 80 × 60, and 3000 × 4000 gives 45 × 60. The 0.01 allowance
    // does not break the box, since a ratio of 0.76 gives 60.8, cut to 60.
    const double ratio = static_cast<double>(h) / w;
    int tw, th;
    if (ratio - 0.75 <= 0.01) {
      tw = 80;
      th = static_cast<int>(80 * ratio);
    } else {
      th = 60;
      tw = static_cast<int>(60 / ratio);
    }
    Gdiplus::Bitmap* thumb = Thumbnail(picture, tw, th);
    // A very flat picture ends here too: at 10000 × 100 the height comes to 0.8, cut to 0, and
    // Thumbnail returns null.
    if (!thumb) continue;
    auto* item = new ResItemInfo;
    // Cells fill a column of 4 before the next one, so the sixth cell (made = 5) lands in column
    // 1, row 1.
    item->rect = CellRect(made / kFolderPageRows, made % kFolderPageRows);
    item->pImage = thumb;
    // As the source is not CACHE_SOURCE_USER, DrawItems gives these cells no delete badge. There
    // is no library number either; strName holds the file's full path instead.
    item->nSource = CACHE_SOURCE_LOCAL;
    item->nImgNo = -1;
    item->nSerial = -1;
    item->strName = file;
    item->strLabel = LoadText(kUserPhotoLabel);
    ReadPhotoDate(file, item->strLabel);
    m_listItems.push_back(item);
    ++made;
  }
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// ---- child cells ----------------------------------------------------------------------------

CBKImgCtrlEx* CObjListWndEx::AddChildCell(Gdiplus::Image* picture, const std::wstring& frame, int index,
                                         const std::wstring& tip) {
  // The picture passes to this method whatever the outcome, so a caller must neither use nor free
  // it after a null return.
  if (!GetSafeHwnd()) {
    delete picture;
    return nullptr;
  }
  CRect client;
  GetClientRect(&client);
  const int step = m_nCellHeight + m_nGapY;
  const int rows = step > 0 ? std::max(client.Height() / step, 1) : 1;
  // The cursor stands at the top of a new page's first column, so the page number goes up before
  // ChildCellLeft uses it. With 3 columns this happens at column 3, then 6. Column 0 is left out
  // because page 1 is already current.
  if (m_nCol >= 2 && m_nCols > 0 && m_nCol % m_nCols == 0 && m_nRow == 0) ++m_nPage;

  auto* cell = new CBKImgCtrlEx(tip.c_str(), frame.c_str());
  cell->m_nKind = m_nKind;
  cell->m_bDragEnabled = m_nCellProperty;
  cell->m_hTarget = nullptr;
  cell->m_nMessage = m_nNotifyMsg;
  cell->m_lParam = index;
  cell->SetItem(picture, 0, 0);
  // ScrollWindow has already shifted the existing children, so a new one must be placed relative
  // to the current scroll position to line up with them.
  const int left = ChildCellLeft(m_nPage, m_nCol) - m_nScrollPos;
  const int top = m_nMarginTop + m_nRow * m_nCellHeight + (m_nRow + 1) * m_nGapY;
  if (!cell->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(left, top, left + m_nCellWidth, top + m_nCellHeight),
                    this, 0)) {
    delete cell;
    return nullptr;
  }
  if (!tip.empty()) cell->SetTipImage(tip.c_str());
  // The list owns the cell from here until DestroyCtrls. The cursor moves only after the window
  // was created, so a failure leaves no hole in the grid.
  m_listChild.push_back(cell);
  AdvanceCursor(rows);
  return cell;
}

void CObjListWndEx::CreateItemCtrls(Gdiplus::Image* picture) {
  AddChildCell(picture, m_strSkinFolder + m_strChildFrame, 0, L"");
}

void CObjListWndEx::UpdateScrollRange() {
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  // The range ends one client width beyond the last valid position, and OnHScroll takes that width
  // off again. Three pages of 240 give a maximum of 720 and a last position of 480.
  info.nMax = m_nPage * client.Width();
  info.nPage = static_cast<UINT>(std::max(client.Width(), 0));
  info.nPos = m_nScrollPos;
  SetScrollInfo(SB_HORZ, &info, FALSE);
  // The strip scrolls through WM_HSCROLL only; its own bar stays hidden.
  ShowScrollBar(SB_HORZ, FALSE);
}

void CObjListWndEx::EndLoader() {
  // The loader is stopped and deleted before its event is closed, because a thread must not be
  // left waiting on a closed handle. Both members end up null, so a second call does nothing.
  if (m_pLoader) {
    m_pLoader->Stop();
    delete m_pLoader;
    m_pLoader = nullptr;
  }
  if (m_hLoadEvent) {
    CloseHandle(m_hLoadEvent);
    m_hLoadEvent = nullptr;
  }
}

LRESULT CObjListWndEx::OnFileReported(WPARAM wParam, LPARAM) {
  // The loader reports one file name at a time, relative to m_strLoadFolder, and waits for
  // m_hLoadEvent before the next. A null name means it has finished.
  const wchar_t* name = reinterpret_cast<const wchar_t*>(wParam);
  if (!name) {
    // The loader is done.
    EndLoader();
    if (m_nPage > 1) UpdateScrollRange();
    return 0;
  }

  std::wstring path(m_strLoadFolder.GetString());
  if (!EndsWithSeparator(path)) path += L'\\';
  path += name;
  auto* picture = new Gdiplus::Bitmap(path.c_str());
  if (picture->GetLastStatus() == Gdiplus::Ok && picture->GetWidth() > 0) {
    // The page, and below it the cursor, are read before AddChildCell, which changes both.
    const int pageBefore = m_nPage;
    // The cell opens a page when it lands in the first row of a page's first column.
    const bool opensPage = m_nRow == 0 && m_nCols > 0 && m_nCol % m_nCols == 0;
    // Import buttons are kept in the same list, so they count in the index too.
    const int index = static_cast<int>(m_listChild.size());
    if (AddChildCell(picture, m_strSkinFolder + L"DiaryPage\\box_2.png", index, path)) {
      // Every page of child cells gets an Import button of its own, made together with the page's
      // first cell. It takes the last row of the page's last column, the slot AdvanceCursor leaves
      // free.
      if (m_bImportCell && opensPage) {
        CRect client;
        GetClientRect(&client);
        const int step = m_nCellHeight + m_nGapY;
        const int rows = step > 0 ? std::max(client.Height() / step, 1) : 1;
        // Columns run on across pages: with 3 columns, page 2 starts at column 3 and its Import
        // button stands in column 5.
        const int firstCol = (m_nPage - 1) * m_nCols;
        const int col = firstCol + m_nCols - 1;
        const int left = ChildCellLeft(m_nPage, col) - m_nScrollPos;
        const int top = m_nMarginTop + (rows - 1) * m_nCellHeight + rows * m_nGapY;
        // The button fetches its background through StripMemDC, which finds this strip from the
        // owner passed here.
        auto* button = new CImageButton(&StripMemDC, this);
        if (button->Create(L"Import", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                           CRect(left, top, left + m_nCellWidth, top + m_nCellHeight), this, ID_OBJLIST_IMPORT)) {
          const std::wstring folder = m_strSkinFolder + L"ToolBarWnd\\";
          button->SetImages(folder + L"Import_Up.png", folder + L"Import_click.png", folder + L"Import_Nomal.png",
                            folder + L"Import_Nomal.png");
          m_listChild.push_back(button);
        } else {
          delete button;
        }
      }
      if (m_nPage != pageBefore) UpdateScrollRange();
    }
  } else {
    delete picture;
  }
  // Set whether or not the file gave a cell; if a bad picture skipped this, the loader would never
  // go on to the next file.
  if (m_hLoadEvent) SetEvent(m_hLoadEvent);
  return 0;
}

// ---- scrolling -----------------------------------------------------------------------------

void CObjListWndEx::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
  CRect client;
  GetClientRect(&client);
  const int w = client.Width();
  int minPos = 0, maxPos = 0;
  GetScrollRange(SB_HORZ, &minPos, &maxPos);
  const int pos = GetScrollPos(SB_HORZ);
  // Each step is one whole client width, which is one page. Left stops at the range's start, and
  // right stops where the last page fills the window.
  auto left = [&] { return std::max(minPos, pos - w); };
  auto right = [&] { return std::min(pos + w, maxPos - w); };
  int next = pos;
  switch (nSBCode) {
    case SB_LINELEFT:
    case SB_PAGELEFT:
      next = left();
      break;
    case SB_LINERIGHT:
    case SB_PAGERIGHT:
      next = right();
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      const int track = static_cast<int>(nPos);
      const int cell = m_nCellWidth + m_nGapX;
      // Dragging the thumb turns one page at most per message, and only once it is nearly a page
      // away from the current position. With a client 240 wide and the default sizes, that is 3 ×
      // 75 + 6 - 10 = 221 pixels.
      const int near = (cell > 0 ? (w / cell) * cell : 0) + m_nMarginLeft - 10;
      if (std::abs(track - m_nScrollPos) >= near) next = track > m_nScrollPos ? right() : left();
      break;
    }
    case SB_LEFT:
      next = 0;
      break;
    case SB_RIGHT:
      next = maxPos - w;
      break;
    default:
      return;
  }
  SetScrollPos(SB_HORZ, next, FALSE);
  // The children move by the old position minus the new one, so m_nScrollPos may be updated only
  // after this call.
  ScrollWindow(m_nScrollPos - next, 0);
  m_nScrollPos = next;
  // The background is fixed to the window and does not scroll with the cells, so the whole client
  // area is drawn again.
  Invalidate(FALSE);
}

// ---- painting --------------------------------------------------------------------------------

BOOL CObjListWndEx::OnEraseBkgnd(CDC*) { return TRUE; }

void CObjListWndEx::OnPaint() {
  CPaintDC dc(this);
  PaintBuffered(this, dc, [this](CDC* memory) {
    CRect client;
    GetClientRect(&client);
    // The saved background covers the whole buffer first, which is why OnEraseBkgnd has nothing to
    // erase. The cells and then the Import picture go on top.
    if (m_pMemDC && m_pMemDC->GetSafeHdc())
      memory->BitBlt(0, 0, client.Width(), client.Height(), m_pMemDC, 0, 0, SRCCOPY);
    else
      memory->FillSolidRect(&client, RGB(255, 255, 255));

    DrawItems(memory);
    if (m_bImportCell && m_nImportState >= 0 && m_nImportState < 3 && m_pImportImages[m_nImportState]) {
      Gdiplus::Graphics graphics(memory->GetSafeHdc());
      graphics.DrawImage(m_pImportImages[m_nImportState], m_rcImport.left, m_rcImport.top,
                         m_rcImport.right - m_rcImport.left, m_rcImport.bottom - m_rcImport.top);
    }
  });
}

void CObjListWndEx::DrawItems(CDC* pDC) {
  {
    // This block ends the Graphics before the labels are drawn, as GDI+ and plain GDI calls should
    // not be mixed on one DC while a Graphics is still open on it.
    Gdiplus::Graphics graphics(pDC->GetSafeHdc());
    for (size_t i = 0; i < m_listItems.size(); ++i) {
      const ResItemInfo& item = *m_listItems[i];
      const RECT& rc = item.rect;
      const bool selected = static_cast<int>(i) == m_nSelected;
      // Frames come from their files at every paint.
      Gdiplus::Image frame((m_strFrameFolder + (selected ? L"SelBox.png" : L"box.png")).c_str());
      if (frame.GetLastStatus() == Gdiplus::Ok)
        graphics.DrawImage(&frame, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
      // The picture is centred at its own pixel size and not scaled to the cell, so its size was
      // settled when the cell was made.
      if (item.pImage) {
        const int w = static_cast<int>(item.pImage->GetWidth());
        const int h = static_cast<int>(item.pImage->GetHeight());
        graphics.DrawImage(item.pImage, rc.left + (rc.right - rc.left - w) / 2, rc.top + (rc.bottom - rc.top - h) / 2,
                           w, h);
      }
      if (selected && item.nSource == CACHE_SOURCE_USER && m_pBadge) {
        const RECT badge = BadgeRect(rc);
        graphics.DrawImage(m_pBadge, badge.left, badge.top, badge.right - badge.left, badge.bottom - badge.top);
      }
    }
  }

  // Only themes and user photos carry a text under the cell; the other kinds are finished here.
  if (m_nKind != RES_KIND_THEME && m_nKind != RES_KIND_USERPHOTO) return;
  LOGFONTW lf = m_lfLabel;
  lf.lfCharSet = 134;  // GB2312
  lf.lfQuality = ANTIALIASED_QUALITY;
  lf.lfPitchAndFamily = 0x12;
  CFont font;
  font.CreateFontIndirect(&lf);
  CFont* oldFont = pDC->SelectObject(&font);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(m_crLabel);
  for (const ResItemInfo* item : m_listItems) {
    if (item->strLabel.empty()) continue;
    // The label lies in the gap below the cell, and DrawText clips to this band, so m_nGapY has to
    // be at least as high as the text.
    RECT band = {item->rect.left, item->rect.bottom, item->rect.right, item->rect.bottom + m_nGapY};
    pDC->DrawText(item->strLabel.c_str(), -1, &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  // The font is a local object and must be out of the DC before it is destroyed at the end of this
  // method.
  pDC->SelectObject(oldFont);
}

// ---- destruction -------------------------------------------------------------------------------

void CObjListWndEx::DestroyCtrls() {
  // This can run twice, on closing and again from the destructor, so what is freed here is also
  // set to null or emptied. The drag image goes first, while the window and its cells still exist.
  EndDragImage();
  if (m_pDropTarget) m_pDropTarget->Revoke();
  // A loader waiting for its next turn wakes to see it is stopped.
  if (m_pLoader && m_hLoadEvent) SetEvent(m_hLoadEvent);
  EndLoader();
  for (const std::wstring& file : m_listTempFiles) DeleteFileW(file.c_str());
  m_listTempFiles.clear();
  for (CWnd* child : m_listChild) {
    // The window is destroyed before its object is deleted, so the object still receives its last
    // messages.
    if (child->GetSafeHwnd()) child->DestroyWindow();
    delete child;
  }
  m_listChild.clear();
  for (Gdiplus::Image*& image : m_pImportImages) {
    delete image;
    image = nullptr;
  }
  FreeItems();
  delete m_pBadge;
  m_pBadge = nullptr;
  if (m_pMemDC) {
    // GDI does not delete a bitmap that is selected into a DC, so the original one goes back in
    // first.
    if (m_pOldMemBitmap) m_pMemDC->SelectObject(m_pOldMemBitmap);
    delete m_pMemDC;
    m_pMemDC = nullptr;
  }
  m_pOldMemBitmap = nullptr;
  delete m_pMemBitmap;
  m_pMemBitmap = nullptr;
  if (m_pPreview) {
    if (m_pPreview->GetSafeHwnd()) m_pPreview->DestroyWindow();
    delete m_pPreview;
    m_pPreview = nullptr;
  }
  // The base comes last, because its lists (m_listCtrl, m_listPhoto) are used by this class until
  // then.
  CBaseModuleWnd::DestroyCtrls();
}
