// The photo time line: its groups, the store reading, the import and the
// painting. The mouse and scrolling are in PhotoManagerViewMouse.cpp.
#include "media/PhotoManagerView.h"

#include <algorithm>
#include <cwchar>
#include <ctime>
#include <functional>
#include <memory>

#include "foundation/ProgressDlg.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/WindowThreadJob.h"
#include "gdiplus/GdiPlus.h"
#include "media/LoadImgToManagerThread.h"
#include "media/PhotoScalers.h"
#include "store/Person.h"
#include "store/PhotoDBInfo.h"

namespace {

constexpr UINT kYearText = 372;    // after a year
constexpr UINT kMonthText = 373;   // after a month
constexpr UINT kCountText = 774;   // after a number of photos
constexpr UINT kImportTitle = 529; // the import's progress line

// Hands a job from the import worker to the view's thread.
constexpr UINT kRunOnView = WM_APP + 0x122;

CPhotoDBInfo* PhotoStore() {
  CPerson* person = CPerson::GetCurrent();
  if (!person) return nullptr;
  void* object = nullptr;
  if (FAILED(person->GetDBObject(&object, kPhotoDB))) return nullptr;
  return static_cast<CPhotoDBInfo*>(object);
}

std::wstring DataFolder() {
  CPerson* person = CPerson::GetCurrent();
  return person ? person->GetDataFolder() : std::wstring();
}

// The month's newest photo in the store made into a cover; null when the
// month has none or its file cannot be read.
Gdiplus::Image* CoverOfMonth(CPhotoDBInfo* store, int year, int month) {
  if (!store) return nullptr;
  int from = 0, to = 0;
  CPhotoManagerView::MonthRange(year, month, &from, &to);
  std::vector<PhotoRecord> latest;
  store->GetLatestPhoto(&latest, from, to);
  if (latest.empty()) return nullptr;
  return CPhotoManagerView::MakeCover(DataFolder() + latest.front().PhotoPath);
}

// Whether the text starts as a date taken does: "YYYY:MM".
bool IsTakenTime(const std::wstring& text) {
  if (text.size() < 7 || text[4] != L':') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6})
    if (text[i] < L'0' || text[i] > L'9') return false;
  return true;
}

int KeyNumber(const std::wstring& text) {
  int value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return -1;
    value = value * 10 + (c - L'0');
  }
  return text.empty() ? -1 : value;
}

}  // namespace

PhotoMonthGroup::~PhotoMonthGroup() {
  try {
    delete pCover;
  } catch (...) {
  }
}

PhotoYearGroup::~PhotoYearGroup() {
  for (PhotoMonthGroup* month : vecMonths) delete month;
}

IMPLEMENT_DYNAMIC(CPhotoManagerView, CLibraryView)

BEGIN_MESSAGE_MAP(CPhotoManagerView, CLibraryView)
  ON_WM_CREATE()
  ON_WM_TIMER()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_MESSAGE(WM_MOUSELEAVE, &CPhotoManagerView::OnMouseLeave)
  ON_WM_VSCROLL()
  ON_MESSAGE(UWM_THUMBVIEW_NOTIFY, &CPhotoManagerView::OnThumbViewNotify)
  ON_MESSAGE(kRunOnView, &CPhotoManagerView::OnRunOnView)
END_MESSAGE_MAP()

CPhotoManagerView::CPhotoManagerView() : CLibraryView(L"PhotoManagerView_") {}

CPhotoManagerView::CPhotoManagerView(GetBkDCProc proc) : CLibraryView(L"PhotoManagerView_", proc) {}

CPhotoManagerView::~CPhotoManagerView() { DestroyCtrls(); }

void CPhotoManagerView::DestroyCtrls() {
  try {
    delete m_pImportThread;
  } catch (...) {
  }
  m_pImportThread = nullptr;
  for (PhotoMonthGroup* group : m_vecImportGroups) delete group;
  m_vecImportGroups.clear();
  ClearReadyCovers();
  ClearYears();
  m_pHoverGroup = nullptr;
  m_pSelGroup = nullptr;
  CLibraryView::DestroyCtrls();
}

void CPhotoManagerView::ClearYears() {
  for (PhotoYearGroup* year : m_vecYears) {
    for (PhotoMonthGroup* month : year->vecMonths) {
      if (m_pHoverGroup == month) m_pHoverGroup = nullptr;
      if (m_pSelGroup == month) m_pSelGroup = nullptr;
    }
    delete year;
  }
  m_vecYears.clear();
}

// ---- helpers ---------------------------------------------------------------------------------

int CPhotoManagerView::TileLeft(int cw, int index) {
  const int gap = (cw - 4 * kTileWidth) / 5;
  return gap + (index % 4) * (kTileWidth + gap);
}

void CPhotoManagerView::MonthRange(int year, int month, int* from, int* to) {
  auto midnight = [](int y, int m) {
    std::tm day = {};
    day.tm_year = y - 1900;
    day.tm_mon = m - 1;
    day.tm_mday = 1;
    day.tm_isdst = -1;
    return static_cast<int>(std::mktime(&day));
  };
  if (from) *from = midnight(year, month);
  // December runs to the first of January of the next year.
  if (to) *to = month >= 12 ? midnight(year + 1, 1) : midnight(year, month + 1);
}

// The cover of a picture whose own size is w × h, made from source (the
// picture or the part of a thumbnail it took): fitted into the tile.
Gdiplus::Image* CPhotoManagerView::FittedCover(Gdiplus::Image& source, int w, int h) {
  const RECT fit = CTools::CalcFitRect(kTileWidth, kTileHeight, w, h);
  const int fw = std::max<int>(1, fit.right - fit.left);
  const int fh = std::max<int>(1, fit.bottom - fit.top);
  Gdiplus::Image* cover = source.GetThumbnailImage(static_cast<UINT>(fw), static_cast<UINT>(fh));
  if (cover && cover->GetLastStatus() != Gdiplus::Ok) {
    delete cover;
    cover = nullptr;
  }
  return cover;
}

Gdiplus::Image* CPhotoManagerView::MakeCover(const std::wstring& path) {
  if (path.empty()) return nullptr;
  Gdiplus::Image picture(path.c_str());
  if (picture.GetLastStatus() != Gdiplus::Ok) return nullptr;
  const int w = static_cast<int>(picture.GetWidth());
  const int h = static_cast<int>(picture.GetHeight());
  if (w <= 0 || h <= 0) return nullptr;
  return FittedCover(picture, w, h);
}

Gdiplus::Image* CPhotoManagerView::MakeCover(const BYTE* thumb, int thumbWidth, int thumbHeight, SIZE picture) {
  if (!thumb || thumbWidth <= 0 || thumbHeight <= 0) return nullptr;
  const int w = static_cast<int>(picture.cx);
  const int h = static_cast<int>(picture.cy);
  if (w <= 0 || h <= 0) return nullptr;
  // The part of the thumbnail the picture took, scaled to the cover's fit of
  // the picture's own size.
  const RECT drawn = FitPictureIntoBox(thumbWidth, thumbHeight, w, h);
  if (drawn.right <= drawn.left || drawn.bottom <= drawn.top) return nullptr;
  Gdiplus::Bitmap whole(thumbWidth, thumbHeight, thumbWidth * 4, PixelFormat32bppARGB, const_cast<BYTE*>(thumb));
  std::unique_ptr<Gdiplus::Bitmap> part(whole.Clone(static_cast<INT>(drawn.left), static_cast<INT>(drawn.top),
                                                    static_cast<INT>(drawn.right - drawn.left),
                                                    static_cast<INT>(drawn.bottom - drawn.top), PixelFormat32bppARGB));
  if (!part || part->GetLastStatus() != Gdiplus::Ok) return nullptr;
  return FittedCover(*part, w, h);
}

void CPhotoManagerView::ClearReadyCovers() {
  std::lock_guard<std::mutex> hold(m_readyLock);
  for (auto& entry : m_mapReady) delete entry.second.pCover;
  m_mapReady.clear();
}

// ---- the library --------------------------------------------------------------------------

std::vector<PhotoYearGroup*> CPhotoManagerView::LoadYears(std::map<std::wstring, ReadyCover>* ready) {
  std::vector<PhotoYearGroup*> years;
  CPhotoDBInfo* store = PhotoStore();
  if (!store) return years;
  std::vector<int> groups;
  store->LoadGroups(&groups);
  const std::wstring folder = DataFolder();
  for (int groupTime : groups) {
    // Every photo is dated after 1970: a month row at or before it (a damaged
    // or hand-edited file) names no month of the library and is passed over.
    if (groupTime <= 0) continue;
    const __time64_t when = groupTime;
    std::tm local = {};
    if (_localtime64_s(&local, &when) != 0) continue;
    const int year = local.tm_year + 1900;
    const int month = local.tm_mon + 1;
    int from = 0, to = 0;
    MonthRange(year, month, &from, &to);
    if (from >= to) continue;
    std::vector<PhotoRecord> latest;
    store->GetLatestPhoto(&latest, from, to);
    if (latest.empty()) continue;  // a month row without photos gives no tile
    // A year is shown from its first tile on: a year of empty rows has no heading.
    if (years.empty() || years.back()->nYear != year) {
      auto* section = new PhotoYearGroup;
      section->nYear = year;
      years.push_back(section);
    }
    auto* group = new PhotoMonthGroup;
    wchar_t key[16];
    std::swprintf(key, 16, L"%d%02d", year, month);
    group->strKey = key;
    ReadyCover* made = nullptr;
    if (ready) {
      auto found = ready->find(group->strKey);
      if (found != ready->end() && found->second.strPath == latest.front().PhotoPath) made = &found->second;
    }
    if (made && made->pCover) {
      group->pCover = made->pCover;
      made->pCover = nullptr;
    } else {
      group->pCover = MakeCover(folder + latest.front().PhotoPath);
    }
    int count = 0;
    store->CountPhotos(&count, from, to);
    group->nCount = count;
    years.back()->vecMonths.push_back(group);
  }
  return years;
}

void CPhotoManagerView::SwapYears(std::vector<PhotoYearGroup*>* years) {
  ClearYears();
  m_vecYears.swap(*years);
  // The selected month lives on in the new groups under its key.
  if (!m_strSelKey.empty())
    for (PhotoYearGroup* year : m_vecYears)
      for (PhotoMonthGroup* month : year->vecMonths)
        if (!m_pSelGroup && month->strKey == m_strSelKey) m_pSelGroup = month;
}

void CPhotoManagerView::Reload() {
  // The store and the pictures are read on the calling thread; the groups
  // change on the view's, so painting and hit tests never see them half made.
  // The covers an import made are used once, by the reload that follows it.
  std::map<std::wstring, ReadyCover> ready;
  {
    std::lock_guard<std::mutex> hold(m_readyLock);
    ready.swap(m_mapReady);
  }
  std::vector<PhotoYearGroup*> years = LoadYears(&ready);
  for (auto& entry : ready) delete entry.second.pCover;
  std::function<void()> job = [this, &years] {
    SwapYears(&years);
    UpdateScrollBar();
    if (::IsWindow(m_hWnd)) {
      Invalidate(TRUE);
      UpdateWindow();
    }
  };
  RunOnWindowThread(m_hWnd, kRunOnView, job);
  for (PhotoYearGroup* year : years) delete year;  // not taken: the window went away
}

// ---- the import ---------------------------------------------------------------------------

void CPhotoManagerView::StartImport(const std::vector<std::wstring>& files) {
  try {
    delete m_pImportThread;
  } catch (...) {
  }
  m_pImportThread = nullptr;
  m_vecImportedFiles = files;
  m_leftOut = ImportLeftOut();
  ClearReadyCovers();
  m_pImportThread = new THREAD::CLoadImgToManagerThread(this, &m_vecImportedFiles);

  CProgressDlg progress(TRUE, nullptr);
  SetBusyLook(progress, CString(Res(kImportTitle).c_str()));
  if (!m_pImportThread->m_hThread) m_pImportThread->Start(&progress);
  progress.DoModal();
  // The dialog closes at 100 %; the worker then rebuilds the years through
  // this thread. The import has ended when the worker has.
  WaitForWorkerPumping(m_pImportThread->m_hThread);
  m_leftOut.unreadable = m_pImportThread->Unreadable();
  m_leftOut.notFiled = m_pImportThread->NotFiled();
  UpdateScrollBar();
}

void CPhotoManagerView::AddImportedPhoto(CPhotoManagerView* view, const wchar_t* filePath,
                                         const PhotoRecord& record, Gdiplus::Image* cover) {
  if (!view) {
    delete cover;
    return;
  }
  const std::wstring path = filePath ? filePath : L"";
  bool taken = false;
  RunOnWindowThread(view->m_hWnd, kRunOnView, [view, &path, &record, cover, &taken] {
    taken = true;
    view->FileImported(path, record, cover);
  });
  if (!taken) delete cover;  // the window went away
}

void CPhotoManagerView::FileImported(const std::wstring& filePath, const PhotoRecord& record,
                                     Gdiplus::Image* cover) {
  // The month the picture was taken: "2012:09:11 …" gives "201209". The
  // worker's record holds the date it read from the picture; without one the
  // picture is asked.
  const CString taken = IsTakenTime(record.PhotoTime)
                            ? CString(record.PhotoTime.c_str())
                            : THREAD::CLoadImgToManagerThread::GetTakenTime(filePath.c_str());
  std::wstring key;
  for (int i = 0; i < taken.GetLength() && i < 7; ++i)
    if (taken[i] != L':') key += taken[i];
  auto found = std::find_if(m_vecImportGroups.begin(), m_vecImportGroups.end(),
                            [&key](const PhotoMonthGroup* group) { return group->strKey == key; });
  PhotoMonthGroup* group = found != m_vecImportGroups.end() ? *found : nullptr;
  if (!group) {
    group = new PhotoMonthGroup;
    group->strKey = key;
    group->pCover = cover ? cover->Clone() : MakeCover(filePath);
    m_vecImportGroups.push_back(group);
  }
  if (cover) {
    // Kept while it is the month's newest imported photo (the later of a
    // day's, as the store's newest-first reading meets them).
    std::lock_guard<std::mutex> hold(m_readyLock);
    ReadyCover& ready = m_mapReady[key];
    if (!ready.pCover || record.PhotoDay >= ready.nDay) {
      delete ready.pCover;
      ready.nDay = record.PhotoDay;
      ready.strPath = record.PhotoPath;
      ready.pCover = cover;
    } else {
      delete cover;
    }
  }
  ++group->nCount;
  PhotoRecord copy = record;
  copy.PhotoThumb = nullptr;  // the worker frees the thumbnail after the call
  group->vecPhotos.push_back(copy);
}

// ---- a photo deleted in the grid ------------------------------------------------------------

void CPhotoManagerView::OnPhotoDeleted(const std::wstring& photoPath) {
  const std::wstring& key = m_strSelKey;
  if (key.size() < 5) return;
  const int yearNumber = KeyNumber(key.substr(0, 4));
  const int monthNumber = KeyNumber(key.substr(4));
  if (yearNumber < 0 || monthNumber < 1 || monthNumber > 12) return;
  auto forget = [this](PhotoMonthGroup* group) {
    if (m_pHoverGroup == group) m_pHoverGroup = nullptr;
    if (m_pSelGroup == group) m_pSelGroup = nullptr;
    delete group;
  };

  auto year = std::find_if(m_vecYears.begin(), m_vecYears.end(),
                           [yearNumber](const PhotoYearGroup* y) { return y->nYear == yearNumber; });
  if (year != m_vecYears.end()) {
    std::vector<PhotoMonthGroup*>& months = (*year)->vecMonths;
    auto month = std::find_if(months.begin(), months.end(),
                              [&key](const PhotoMonthGroup* m) { return m->strKey == key; });
    if (month != months.end()) {
      PhotoMonthGroup* group = *month;
      if (group->nCount <= 1) {
        months.erase(month);
        forget(group);
        if (months.empty()) {
          delete *year;
          m_vecYears.erase(year);
        }
      } else {
        --group->nCount;
        // Every month shows its newest photo, which may be the one that went:
        // the cover is made again from what the month has left.
        delete group->pCover;
        group->pCover = CoverOfMonth(PhotoStore(), yearNumber, monthNumber);
      }
    }
  }

  // The import section counts the pictures it imported: a month's group
  // changes only when the deleted photo is one of them.
  auto imported = std::find_if(m_vecImportGroups.begin(), m_vecImportGroups.end(),
                               [&key](const PhotoMonthGroup* g) { return g->strKey == key; });
  if (imported != m_vecImportGroups.end()) {
    PhotoMonthGroup* group = *imported;
    auto photo = std::find_if(group->vecPhotos.begin(), group->vecPhotos.end(),
                              [&photoPath](const PhotoRecord& r) { return r.PhotoPath == photoPath; });
    if (photo != group->vecPhotos.end()) {
      if (group->nCount <= 1) {
        m_vecImportGroups.erase(imported);
        forget(group);
      } else {
        --group->nCount;
        group->vecPhotos.erase(photo);
        delete group->pCover;
        group->pCover = CoverOfMonth(PhotoStore(), yearNumber, monthNumber);
      }
    }
  }
  UpdateScrollBar();
}

LRESULT CPhotoManagerView::OnThumbViewNotify(WPARAM, LPARAM lParam) {
  if (const auto* path = reinterpret_cast<const std::wstring*>(lParam)) OnPhotoDeleted(*path);
  return 0;
}

// ---- sizes and scrolling ------------------------------------------------------------------

int CPhotoManagerView::ContentHeight() const {
  auto rows = [](size_t n) { return static_cast<int>((n + 3) / 4); };
  int height = 0;
  // The import section: its 31-px bar and 20-px gap, then its rows.
  if (!m_vecImportGroups.empty()) height += kRowStep * rows(m_vecImportGroups.size()) + 51;
  // A year without tiles still takes the row the painter gives it.
  for (const PhotoYearGroup* year : m_vecYears)
    height += kYearHead + kRowStep * std::max(1, rows(year->vecMonths.size()));
  return height;
}

// ---- creation and painting ----------------------------------------------------------------

int CPhotoManagerView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CLibraryView::OnCreate(lpCreateStruct) == -1) return -1;
  SetTimer(kTimerReload, kReloadDelay, nullptr);
  return 0;
}

void CPhotoManagerView::OnTimer(UINT_PTR id) {
  if (id == kTimerReload) {
    HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    Reload();
    KillTimer(kTimerReload);
    Default();
    ::SetCursor(previous);
    return;
  }
  Default();
}

namespace {

Gdiplus::Image* PictureOf(const LayoutPhotoList& list, size_t index) {
  if (index >= list.size() || !list[index]) return nullptr;
  Gdiplus::Image* image = list[index]->pImage;
  return image && image->GetLastStatus() == Gdiplus::Ok ? image : nullptr;
}

void DrawOwnSize(Gdiplus::Graphics& g, Gdiplus::Image* image, int x, int y) {
  if (image)
    g.DrawImage(image, x, y, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
}

}  // namespace

void CPhotoManagerView::Paint(Gdiplus::Graphics& g, int cw, int ch) {
  const int s = GetScrollPos(SB_VERT);
  Gdiplus::Image* separator = PictureOf(m_listPhoto, 0);
  Gdiplus::Image* importBar = PictureOf(m_listPhoto, 1);
  Gdiplus::Image* yearBar = PictureOf(m_listPhoto, 2);
  const int barWidth = importBar ? static_cast<int>(importBar->GetWidth()) : cw - 10;

  // The import section: its bar, then its tiles from the first row in view.
  const int n = static_cast<int>(m_vecImportGroups.size());
  if (n > 0) {
    DrawOwnSize(g, importBar, 5, -s);
    DrawSeparator(g, separator, -s);
    const int firstRow = s > 31 ? (s - 31) / kRowStep : 0;
    for (int i = 0; i < n; ++i) {
      const int left = TileLeft(cw, i);
      const int top = 51 - s + kRowStep * (i / 4);
      m_vecImportGroups[i]->rcTile = {left, top, left + kTileWidth, top + kTileHeight};
    }
    for (int i = 4 * firstRow; i < n; ++i) {
      PhotoMonthGroup* group = m_vecImportGroups[i];
      if (group->rcTile.top > ch) break;
      DrawTile(g, group, group->rcTile.left, group->rcTile.top, true);
    }
  }

  // The years, each below the one before.
  int y = (n > 0 ? kRowStep * ((n + 3) / 4) + 51 : 0) - s;
  for (PhotoYearGroup* year : m_vecYears) {
    DrawYearHead(g, yearBar, barWidth, separator, y, year->nYear);
    y += kYearHead;
    for (size_t i = 0; i < year->vecMonths.size(); ++i) {
      if (i > 0 && i % 4 == 0) y += kRowStep;
      DrawTile(g, year->vecMonths[i], TileLeft(cw, static_cast<int>(i)), y, false);
    }
    y += kRowStep;
  }
}

void CPhotoManagerView::DrawTile(Gdiplus::Graphics& g, PhotoMonthGroup* group, int left, int top,
                                 bool importTile) {
  const bool hovered = group == m_pHoverGroup;
  if (hovered)
    DrawOwnSize(g, PictureOf(m_listPhoto, 5), left - 8, top - 18);
  else
    DrawOwnSize(g, PictureOf(m_listPhoto, 4), left - 8, top - 8);
  if (group->pCover) {
    const RECT fit = CTools::CalcFitRect(kTileWidth, kTileHeight, static_cast<int>(group->pCover->GetWidth()),
                                         static_cast<int>(group->pCover->GetHeight()));
    DrawOwnSize(g, group->pCover, left + fit.left, top + fit.top - (hovered ? kHoverLift : 0));
  }
  DrawOwnSize(g, PictureOf(m_listPhoto, 3), left - 9, top + 50);

  std::wstring title;
  if (importTile)
    title = group->strKey.substr(0, 4) + Res(kYearText) + (group->strKey.size() > 4 ? group->strKey.substr(4, 2) : L"") +
            Res(kMonthText);
  else
    title = std::to_wstring(KeyNumber(group->strKey.size() > 4 ? group->strKey.substr(4, 2) : L"")) +
            Res(kMonthText);
  wchar_t count[32];
  std::swprintf(count, 32, L"%d%ls", group->nCount, Res(kCountText).c_str());
  const Gdiplus::Font bold(kFontName, 20, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
  const Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
  const auto box = [left](int y) {
    return Gdiplus::RectF(static_cast<Gdiplus::REAL>(left - 9), static_cast<Gdiplus::REAL>(y), 138, 30);
  };
  DrawCentred(g, title, bold, white, box(top + 60), importTile);
  DrawCentred(g, count, bold, white, box(top + 90), importTile);

  if (!importTile)
    group->rcTile = hovered ? RECT{left, top - kHoverLift, left + kTileWidth, top + kTileHeight + kHoverLift}
                            : RECT{left, top, left + kTileWidth, top + kTileHeight};
}
