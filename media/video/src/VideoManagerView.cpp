// The video library view: its items, the store reading, the workers and the
// painting. The mouse, the commands and scrolling are in
// VideoManagerViewMouse.cpp.
#include "media/VideoManagerView.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <ctime>
#include <functional>

#include "foundation/AppConfig.h"
#include "foundation/ProgressDlg.h"
#include "foundation/ThumbGrid.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/WindowThreadJob.h"
#include "gdiplus/GdiPlus.h"
#include "host/PreviewData.h"
#include "host/PreviewDataList.h"
#include "media/DirectShowGraph.h"
#include "media/LoadVideoToManagerThread.h"
#include "store/Person.h"
#include "store/VideoDBInfo.h"

namespace {

constexpr UINT kYearText = 372;     // after a year
constexpr UINT kMonthText = 373;    // after a month
constexpr UINT kDayText = 374;      // after a day
constexpr UINT kImportTitle = 533;  // the import's progress line

// Hands a job from a worker to the view's thread.
constexpr UINT kRunOnView = WM_APP + 0x123;

// Characters [from, from + count) of the text, or fewer when it is short.
std::wstring Part(const std::wstring& text, size_t from, size_t count) {
  // The check comes first because substr throws when the start lies beyond the end of the text.
  return from < text.size() ? text.substr(from, count) : std::wstring();
}

// The day of a stored time text, characters 8 and 9: the text keeps a
// one-digit day unpadded, so the blank after it is no part of the day.
std::wstring DayPart(const std::wstring& text) {
  // A text beginning "2023-07-4 18:20" yields "4 " here, and the trailing blank is then dropped,
  // leaving "4".
  std::wstring day = Part(text, 8, 2);
  while (!day.empty() && day.back() == L' ') day.pop_back();
  return day;
}

// Gives seconds since 1970 for local midnight. The tm fields count years from 1900 and months from
// 0, so 1 January 2024 is stored as 124, 0, 1. The -1 lets the runtime decide whether daylight
// saving applies on that date.
int LocalMidnight(int year, int month, int day) {
  std::tm when = {};
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_isdst = -1;
  return static_cast<int>(std::mktime(&when));
}

// Despite its name, the argument is a time in seconds since 1970. A failed conversion gives 0,
// which LoadYears treats as no usable range.
int LocalYear(int day) {
  const __time64_t when = day;
  std::tm local = {};
  if (_localtime64_s(&local, &when) != 0) return 0;
  return local.tm_year + 1900;
}

// A picture of the stored 160 × 90 pixels (32-bit ARGB, 640 bytes a row,
// top row first); null without bytes.
Gdiplus::Image* ThumbnailFromBytes(const BYTE* bytes) {
  // The caller owns the picture returned. The bytes must hold all 90 rows of 640, 57600 in total,
  // as nothing here can check their length.
  if (!bytes) return nullptr;
  auto* picture = new Gdiplus::Bitmap(CVideoManagerView::kThumbWidth, CVideoManagerView::kThumbHeight,
                                      PixelFormat32bppARGB);
  Gdiplus::BitmapData data = {};
  const Gdiplus::Rect all(0, 0, CVideoManagerView::kThumbWidth, CVideoManagerView::kThumbHeight);
  if (picture->GetLastStatus() != Gdiplus::Ok ||
      picture->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) != Gdiplus::Ok) {
    delete picture;
    return nullptr;
  }
  const int row = CVideoManagerView::kThumbWidth * 4;
  // Copied row by row because GDI+ chooses the stride of the locked bits, which need not equal the
  // packed row of the stored form.
  for (int y = 0; y < CVideoManagerView::kThumbHeight; ++y)
    std::memcpy(static_cast<BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride, bytes + y * row, row);
  picture->UnlockBits(&data);
  return picture;
}

// The picture fitted into 160 × 90 on opaque black, as the stored bytes.
std::vector<BYTE> LetterboxedBytes(Gdiplus::Image* image) {
  const int w = CVideoManagerView::kThumbWidth, h = CVideoManagerView::kThumbHeight;
  // Returned empty when a GDI+ step fails, which the caller must tell apart from a full 57600
  // bytes.
  std::vector<BYTE> bytes;
  Gdiplus::Bitmap canvas(w, h, PixelFormat32bppARGB);
  if (canvas.GetLastStatus() != Gdiplus::Ok) return bytes;
  {
    // The inner block ends the Graphics before LockBits, so that drawing is finished and the
    // bitmap is free to be locked.
    Gdiplus::Graphics g(&canvas);
    g.Clear(Gdiplus::Color(255, 0, 0, 0));
    // Without a usable image the canvas stays plain black, and its bytes are still returned.
    if (image && image->GetWidth() > 0 && image->GetHeight() > 0) {
      const RECT fit =
          CTools::CalcFitRect(w, h, static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight()));
      g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
      g.DrawImage(image, static_cast<INT>(fit.left), static_cast<INT>(fit.top),
                  static_cast<INT>(fit.right - fit.left), static_cast<INT>(fit.bottom - fit.top));
    }
  }
  Gdiplus::BitmapData data = {};
  const Gdiplus::Rect all(0, 0, w, h);
  if (canvas.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return bytes;
  bytes.resize(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    std::memcpy(bytes.data() + static_cast<size_t>(y) * w * 4,
                static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride,
                static_cast<size_t>(w) * 4);
  canvas.UnlockBits(&data);
  return bytes;
}

// A missing picture measures 0 by 0, so layout sums still work and DrawAt skips it.
int Width(Gdiplus::Image* image) { return image ? static_cast<int>(image->GetWidth()) : 0; }
int Height(Gdiplus::Image* image) { return image ? static_cast<int>(image->GetHeight()) : 0; }

void DrawAt(Gdiplus::Graphics& g, Gdiplus::Image* image, int x, int y, int w, int h) {
  if (image && w > 0 && h > 0) g.DrawImage(image, x, y, w, h);
}

}  // namespace

// Null when there is no current person or the store cannot be had, so each caller has to check.
// The store is not the caller's to delete.
CVideoDBInfo* CVideoManagerView::VideoStore() {
  CPerson* person = CPerson::GetCurrent();
  if (!person) return nullptr;
  void* object = nullptr;
  if (FAILED(person->GetDBObject(&object, kVideoDB))) return nullptr;
  return static_cast<CVideoDBInfo*>(object);
}

std::wstring CVideoManagerView::DataFolder() {
  CPerson* person = CPerson::GetCurrent();
  return person ? person->GetDataFolder() : std::wstring();
}

// The item owns its thumbnail but not record.VideoThumb. Code that fills an item must therefore
// free or give up those bytes itself and leave the pointer null.
VideoViewItem::~VideoViewItem() { delete pThumbnail; }

VideoYearGroup::~VideoYearGroup() {
  for (VideoViewItem* item : vecItems) delete item;
}

IMPLEMENT_DYNAMIC(CVideoManagerView, CLibraryView)

BEGIN_MESSAGE_MAP(CVideoManagerView, CLibraryView)
  ON_WM_CREATE()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(WM_MOUSELEAVE, &CVideoManagerView::OnMouseLeave)
  ON_COMMAND(CVideoManagerView::kCmdDelete, &CVideoManagerView::OnDeleteVideo)
  ON_COMMAND(CVideoManagerView::kCmdPlay, &CVideoManagerView::OnPlayVideo)
  ON_WM_VSCROLL()
  ON_WM_SETFOCUS()
  ON_MESSAGE(UWM_VIDEOVIEW_NOTIFY, &CVideoManagerView::OnVideoViewNotify)
  ON_MESSAGE(UWM_THUMBVIEW_NOTIFY, &CVideoManagerView::OnThumbViewNotify)
  ON_MESSAGE(kRunOnView, &CVideoManagerView::OnRunOnView)
END_MESSAGE_MAP()

CVideoManagerView::CVideoManagerView() : CLibraryView(L"VideoManagerView_") {}

CVideoManagerView::CVideoManagerView(GetBkDCProc proc) : CLibraryView(L"VideoManagerView_", proc) {}

CVideoManagerView::~CVideoManagerView() { DestroyCtrls(); }

// Workers end before the things they use. The grab event outlives the grab worker, because
// StopGrabWorker signals it to release the thread, and the import worker is gone before the new
// items it can add to are deleted. Handles and pointers are nulled and lists cleared, so the
// destructor can run this again after an earlier call.
void CVideoManagerView::DestroyCtrls() {
  if (m_hGrabEvent) ::SetEvent(m_hGrabEvent);
  for (DrawnButton* button : m_vecButtons) {
    FreeStateImages(button);
    delete button;
  }
  m_vecButtons.clear();
  StopGrabWorker();
  if (m_hGrabEvent) ::CloseHandle(m_hGrabEvent);
  m_hGrabEvent = nullptr;
  if (m_pImportThread) {
    m_pImportThread->Stop();
    delete m_pImportThread;
    m_pImportThread = nullptr;
  }
  for (VideoViewItem* item : m_vecNewItems) delete item;
  m_vecNewItems.clear();
  for (VideoYearGroup* group : m_vecYears) delete group;
  m_vecYears.clear();
  // Both pointed into the items just deleted.
  m_pHoverItem = nullptr;
  m_pPressedItem = nullptr;
  // The play entries that borrowed pictures go with the view's page.
  for (Gdiplus::Image* image : m_vecRetired) delete image;
  m_vecRetired.clear();
  // This list only notes which pictures were lent; it owns none of them.
  m_vecLent.clear();
  CLibraryView::DestroyCtrls();
}

// ---- helpers -----------------------------------------------------------------------------------

LPARAM CVideoManagerView::KeyOf(const VideoViewItem* item) {
  // The key is the address of the thumbnail, so it changes whenever the item's picture is
  // replaced, and an item without a picture has key 0. GetPlayItems looks items up by it.
  return item ? reinterpret_cast<LPARAM>(item->pThumbnail) : 0;
}

std::wstring CVideoManagerView::DurationText(LONGLONG duration) {
  // Durations come in 100 ns units, 10000000 to the second. 37250000000 gives 3725 seconds and the
  // text "01:02:05". Zero and negative values give "00:00:00", and hours are not wrapped at 24.
  const LONGLONG seconds = duration > 0 ? duration / 10000000 : 0;
  wchar_t text[32];
  std::swprintf(text, 32, L"%02d:%02d:%02d", static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                static_cast<int>(seconds % 60));
  return text;
}

// The year is left out because these cells stand below a heading that shows it. A time of
// "2023-07-4 18:20" contributes "07" and "4", each followed by its resource text.
std::wstring CVideoManagerView::YearCellCaption(const VideoRecord& record) {
  const std::wstring& time = record.VideoTime;
  return Part(time, 5, 2) + Res(kMonthText) + DayPart(time) + Res(kDayText) + L"     " + record.VideoDuration;
}

// New imports have no year heading above them, so the caption carries the year as well.
std::wstring CVideoManagerView::NewCellCaption(const VideoRecord& record) {
  const std::wstring& time = record.VideoTime;
  return Part(time, 0, 4) + Res(kYearText) + Part(time, 5, 2) + Res(kMonthText) + DayPart(time) + Res(kDayText) +
         L"  " + record.VideoDuration;
}

// Takes over the picture: afterwards the caller must overwrite or null its own pointer. A picture
// never lent is deleted at once.
void CVideoManagerView::RetireThumbnail(Gdiplus::Image* image) {
  if (!image) return;
  // A play entry may still show it: such a picture lives as long as the view.
  if (std::find(m_vecLent.begin(), m_vecLent.end(), image) != m_vecLent.end()) {
    // Moved from one list to the other, so that the picture is held in m_vecRetired once and
    // DestroyCtrls deletes it once.
    m_vecLent.erase(std::remove(m_vecLent.begin(), m_vecLent.end(), image), m_vecLent.end());
    m_vecRetired.push_back(image);
    return;
  }
  delete image;
}

// Has to be called before an item is deleted, or the hover and pressed pointers would be left
// pointing at freed memory.
void CVideoManagerView::ForgetItem(const VideoViewItem* item) {
  if (m_pHoverItem == item) m_pHoverItem = nullptr;
  if (m_pPressedItem == item) m_pPressedItem = nullptr;
}

void CVideoManagerView::ClearYears() {
  for (VideoYearGroup* group : m_vecYears) {
    for (VideoViewItem* item : group->vecItems) {
      ForgetItem(item);
      RetireThumbnail(item->pThumbnail);
      // The group's destructor deletes its items, and they delete their thumbnails; the null keeps
      // it from deleting a picture already handled by RetireThumbnail.
      item->pThumbnail = nullptr;
    }
    delete group;
  }
  m_vecYears.clear();
}

// ---- the library ---------------------------------------------------------------------------------

std::vector<VideoYearGroup*> CVideoManagerView::LoadYears(std::vector<CString>* toGrab) {
  // Builds fresh groups without touching the view's own lists, which is why Reload can call it off
  // the view's thread. The caller owns the groups. An absent store or an unusable day range gives
  // an empty list.
  std::vector<VideoYearGroup*> years;
  CVideoDBInfo* store = VideoStore();
  if (!store) return years;
  int latest = 0, earliest = 0;
  store->GetDayRange(&latest, &earliest);
  if (latest == 0 || earliest == 0) return years;
  const int first = LocalYear(earliest), last = LocalYear(latest);
  if (first <= 0 || last < first) return years;
  const std::wstring folder = DataFolder();
  for (int year = first; year <= last; ++year) {
    std::vector<VideoRecord> rows;
    // The range runs from local midnight on 1 January to the same moment a year later; for 2023 it
    // ends where 2024 begins.
    store->QueryVideos(&rows, LocalMidnight(year, 1, 1), LocalMidnight(year + 1, 1, 1));
    // A year without videos gets no group, so no empty heading is drawn for it.
    if (rows.empty()) continue;
    auto* group = new VideoYearGroup;
    group->nYear = year;
    for (VideoRecord& row : rows) {
      auto* item = new VideoViewItem;
      item->strLabel = std::to_wstring(year);
      item->pThumbnail = ThumbnailFromBytes(row.VideoThumb);
      // Rows marked as having no thumbnail are collected with their full path, since the store
      // keeps paths relative to the data folder. They are still listed, with whatever picture
      // their bytes gave.
      if (row.HasThumb == 0 && toGrab) toGrab->push_back(CString((folder + row.VideoPath).c_str()));
      // The bytes came from the query and are freed here once the picture is made. The pointer is
      // nulled before the row is copied, so the item's record holds no dangling address.
      delete[] row.VideoThumb;
      row.VideoThumb = nullptr;
      item->record = row;
      group->vecItems.push_back(item);
    }
    years.push_back(group);
  }
  return years;
}

void CVideoManagerView::Reload() {
  // The store is read on the calling thread; the lists change on the view's,
  // so painting and hit tests never see them half made.
  std::vector<CString> toGrab;
  std::vector<VideoYearGroup*> years = LoadYears(&toGrab);
  // The job holds references to locals of this method, so it must be finished, or certain never to
  // run, when RunOnWindowThread returns.
  std::function<void()> job = [this, &years, &toGrab] {
    ClearYears();
    // ClearYears has just emptied m_vecYears, so after the swap the local list is empty and the
    // loop at the end deletes nothing.
    m_vecYears.swap(years);
    // Started after the swap, so the results find the new items to fill.
    if (!toGrab.empty()) GrabThumbnails(toGrab);
    UpdateScrollBar();
    if (::IsWindow(m_hWnd)) {
      Invalidate(TRUE);
      UpdateWindow();
    }
  };
  RunOnWindowThread(m_hWnd, kRunOnView, job);
  for (VideoYearGroup* group : years) delete group;  // not taken: the window went away
}

// Called by the import worker for a video it has added; the list itself changes on the view's
// thread. The record is captured by reference, so it has to stay alive until RunOnWindowThread
// returns.
void CVideoManagerView::AddImportedVideo(CString, const VideoRecord& record) {
  std::function<void()> job = [this, &record] {
    auto* item = new VideoViewItem;
    item->record = record;
    item->record.VideoThumb = nullptr;  // the worker frees the bytes after the call
    // Stands in until the grabbed frame arrives. GetThumbnailImage makes a separate image, which
    // the item can own and delete without touching the shared picture.
    if (Gdiplus::Image* placeholder = Picture(7)) {
      const RECT fit = CTools::CalcFitRect(kThumbWidth, kThumbHeight, Width(placeholder), Height(placeholder));
      // Kept to at least one pixel each way, whatever the shape of the placeholder.
      const int fw = std::max<int>(1, fit.right - fit.left), fh = std::max<int>(1, fit.bottom - fit.top);
      item->pThumbnail = placeholder->GetThumbnailImage(static_cast<UINT>(fw), static_cast<UINT>(fh));
    }
    m_vecNewItems.push_back(item);
  };
  RunOnWindowThread(m_hWnd, kRunOnView, job);
}

// ---- the import ----------------------------------------------------------------------------------

void CVideoManagerView::StartImport(const std::vector<CString>& paths) {
  // Runs the import to its end under a modal dialog and then starts the frame grabs, so it returns
  // only when the import worker has finished. Both path lists start empty for each import.
  m_vecImportedFiles.clear();
  m_vecImportFiles.clear();
  for (const CString& path : paths) m_vecImportFiles.emplace_back(path.GetString());
  UpdateScrollBar();
  if (m_pImportThread) {
    m_pImportThread->Stop();
    delete m_pImportThread;
    m_pImportThread = nullptr;
  }
  // The worker is given the address of the member list, which must not change while it runs.
  m_pImportThread = new THREAD::CLoadVideoToManagerThread(this, &m_vecImportFiles);

  CProgressDlg progress(TRUE, nullptr);
  SetBusyLook(progress, CString(Res(kImportTitle).c_str()));
  // Started before DoModal, which blocks until the dialog is ended by the worker.
  m_pImportThread->Start(&progress);
  progress.DoModal();
  // The worker reloads the years before it ends the dialog; it has nothing
  // left to hand the view once it is gone.
  WaitForWorkerPumping(m_pImportThread->m_hThread);
  UpdateScrollBar();
  std::vector<CString> imported;
  for (const std::wstring& path : m_vecImportedFiles) imported.emplace_back(path.c_str());
  // An empty list does nothing and leaves a grab started by the reload running. Otherwise that
  // grab is stopped and replaced by this one.
  GrabThumbnails(imported);
}

// ---- the frame grabs -----------------------------------------------------------------------------

void CVideoManagerView::StopGrabWorker() {
  // Blocks until the grab worker has ended, while still serving this thread's messages. Afterwards
  // no worker exists and no result of it is left in the view's queue.
  if (!m_pGrabThread) return;
  // Asked to stop first, then released from its wait for as long as it runs:
  // it then reaches its stop check whether or not a receiver is left.
  if (m_pGrabThread->m_hStopEvent) ::SetEvent(m_pGrabThread->m_hStopEvent);
  const HANDLE worker = m_pGrabThread->m_hThread;
  while (worker) {
    // Signalled anew on each pass, at least every 20 ms, because one signal could be used up
    // before the worker reaches its stop check.
    if (m_hGrabEvent) ::SetEvent(m_hGrabEvent);
    if (::MsgWaitForMultipleObjects(1, &worker, FALSE, 20, QS_ALLINPUT) == WAIT_OBJECT_0) break;
    // Other messages go on (the worker may be waiting for this thread); its
    // results stay queued and are dropped below, as their pictures are gone.
    MSG msg;
    // Two ranges leave out just UWM_VIDEOVIEW_NOTIFY: one ends a number below it, the other starts
    // a number above.
    while (::PeekMessage(&msg, nullptr, 0, UWM_VIDEOVIEW_NOTIFY - 1, PM_REMOVE) ||
           ::PeekMessage(&msg, nullptr, UWM_VIDEOVIEW_NOTIFY + 1, 0xFFFFFFFF, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
  }
  m_pGrabThread->Stop();
  delete m_pGrabThread;
  m_pGrabThread = nullptr;
  // A result posted by the worker that has ended points at its stack.
  if (::IsWindow(m_hWnd)) {
    MSG msg;
    // The empty body is intended: removing the messages without dispatching them is the whole
    // work, as their pointers are no longer valid.
    while (::PeekMessage(&msg, m_hWnd, UWM_VIDEOVIEW_NOTIFY, UWM_VIDEOVIEW_NOTIFY, PM_REMOVE)) {
    }
  }
}

// Starts a grab for the paths and returns 1, or returns 0 and leaves a running grab alone when
// there are none. There is one worker at a time, so a new request ends the one before it.
int CVideoManagerView::GrabThumbnails(std::vector<CString> paths) {
  if (paths.empty()) return 0;
  // A manual-reset event, created unsignalled and kept for later grabs. It stays set until
  // ResetEvent is called.
  if (!m_hGrabEvent) m_hGrabEvent = ::CreateEventW(nullptr, TRUE, FALSE, OVELLE_GRAB_EVENT_NAME);
  if (m_hGrabEvent) ::SetEvent(m_hGrabEvent);
  StopGrabWorker();
  // The worker is given the address of this member, so it is refilled only after the previous
  // worker has ended.
  m_grabRequest.hVideoWnd = m_hWnd;
  m_grabRequest.hTargetWnd = m_hWnd;
  m_grabRequest.arrPaths = std::move(paths);
  m_grabRequest.hEvent = m_hGrabEvent;
  m_grabRequest.uMessage = UWM_VIDEOVIEW_NOTIFY;
  m_pGrabThread = new THREAD::CGrabVideoImgThread;
  // StopGrabWorker may have left the event set. It is cleared between the old worker's end and the
  // new one's start, so the new worker's first wait is a real one.
  if (m_hGrabEvent) ::ResetEvent(m_hGrabEvent);
  m_pGrabThread->Start(&m_grabRequest);
  return 1;
}

// Receives one grabbed frame. The result and path belong to the worker and hold only until the
// event is set, so pictures are cloned and the signal comes last. It is also given when the grab
// brought no picture, or the worker would go on waiting.
LRESULT CVideoManagerView::OnVideoViewNotify(WPARAM wParam, LPARAM lParam) {
  const auto* result = reinterpret_cast<const GrabResult*>(wParam);
  const auto* path = reinterpret_cast<const wchar_t*>(lParam);
  const std::wstring duration = DurationText(result ? result->duration : 0);
  if (result && result->picture && path) {
    const std::wstring folder = DataFolder();
    const std::wstring full = path;
    for (VideoViewItem* item : m_vecNewItems) {
      // Records hold paths relative to the data folder, while the worker reports the full path it
      // was given.
      if (folder + item->record.VideoPath != full) continue;
      Gdiplus::Image* frame = result->picture->Clone();
      RetireThumbnail(item->pThumbnail);
      item->pThumbnail = frame;
      item->record.VideoDuration = duration;
      if (::IsWindow(m_hWnd)) InvalidateRect(&item->rcCell, FALSE);
      break;
    }
    // A fresh import can be listed both among the new items and under its year. Both are looked
    // up, and each gets its own clone, as each item deletes its own picture.
    VideoViewItem* found = nullptr;
    for (VideoYearGroup* group : m_vecYears) {
      for (VideoViewItem* item : group->vecItems)
        if (folder + item->record.VideoPath == full) {
          found = item;
          break;
        }
      if (found) break;
    }
    if (found) {
      Gdiplus::Image* frame = result->picture->Clone();
      RetireThumbnail(found->pThumbnail);
      found->pThumbnail = frame;
      // Only the stored copy is shrunk to 160 × 90 with black bars; the item keeps the frame as it
      // was grabbed.
      std::vector<BYTE> bytes = LetterboxedBytes(frame);
      found->record.VideoDuration = duration;
      found->record.HasThumb = 1;
      if (CVideoDBInfo* store = VideoStore()) {
        // A copy takes the pointer to the local bytes, so found->record never refers to a buffer
        // that ends with this block.
        VideoRecord row = found->record;
        row.VideoThumb = bytes.empty() ? nullptr : bytes.data();
        if (store->ReplaceVideo(&row) == 1) {
          // The row was stored again under a new key: take it, so that a
          // later write replaces this row instead of adding another.
          std::vector<VideoRecord> day;
          store->QueryVideos(&day, row.VideoDay, row.VideoDay + 1);
          for (VideoRecord& stored : day) {
            if (stored.VideoPath == row.VideoPath) found->record.PriKey = stored.PriKey;
            // Each queried row brings its own thumbnail bytes, which have to be freed whether or
            // not the row matches.
            delete[] stored.VideoThumb;
          }
        }
      }
      if (::IsWindow(m_hWnd)) InvalidateRect(&found->rcCell, FALSE);
    }
  }
  if (m_hGrabEvent) ::SetEvent(m_hGrabEvent);
  return 0;
}

// ---- the play strip ------------------------------------------------------------------------------

BOOL CVideoManagerView::GetPlayItems(CPreviewDataList* list, LPARAM key) {
  // Fills the list with the whole group that holds the keyed item, so the player can move among
  // its neighbours. The result tells whether the list has entries.
  if (!list) return FALSE;
  // The key may have travelled as an int: compare what it keeps.
  const auto same = [key](const VideoViewItem* item) {
    // Both sides are cut to int, so a 64-bit address is compared by its low 32 bits alone.
    return static_cast<int>(KeyOf(item)) == static_cast<int>(key);
  };
  // The new imports are the fallback when no year contains the key.
  const std::vector<VideoViewItem*>* items = &m_vecNewItems;
  for (const VideoYearGroup* group : m_vecYears)
    if (std::any_of(group->vecItems.begin(), group->vecItems.end(), same)) {
      items = &group->vecItems;
      break;
    }
  const std::wstring folder = DataFolder();
  for (VideoViewItem* item : *items) {
    auto* entry = new CPreviewData;
    entry->m_nKind = PREVIEW_VIDEO;
    entry->m_nItemId = static_cast<int>(KeyOf(item));
    entry->m_pPageImage = item->pThumbnail;
    entry->m_strLabel = CString((folder + item->record.VideoPath).c_str());
    entry->m_strTitle = CString(item->strLabel.c_str());
    list->m_arrEntries.push_back(entry);
    // The entry borrows the picture instead of copying it. Noting it here once makes
    // RetireThumbnail keep it alive when the item gets another.
    if (item->pThumbnail && std::find(m_vecLent.begin(), m_vecLent.end(), item->pThumbnail) == m_vecLent.end())
      m_vecLent.push_back(item->pThumbnail);
  }
  return list->GetCount() > 0;
}

// ---- creation and painting -----------------------------------------------------------------------

int CVideoManagerView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CLibraryView::OnCreate(lpCreateStruct) == -1) return -1;
  CreateButtons();
  Reload();
  return 0;
}

// Needs the layout's control list to be loaded already. The view owns the buttons and frees them,
// with their state pictures, in DestroyCtrls.
void CVideoManagerView::CreateButtons() {
  std::wstring skin;
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(skin);
  for (LayoutCtrlItem* item : m_listCtrl)
    if (item && item->Type == L"Btn") m_vecButtons.push_back(thumb_grid::MakeDrawnButton(*item, skin));
}

void CVideoManagerView::Paint(Gdiplus::Graphics& g, int cw, int) {
  // Everything is laid out in content coordinates and moved up by the scroll position.
  const int s = GetScrollPos(SB_VERT);
  const int n = static_cast<int>(m_vecNewItems.size());
  Gdiplus::Image* bar = Picture(3);
  if (n > 0) {
    Gdiplus::Image* header = Picture(4);
    DrawAt(g, header, 5, -s, Width(header), kHeaderHeight);
    DrawAt(g, bar, 75, 11 - s, Width(bar), 8);
    Gdiplus::Image* frame = Picture(6);
    const int w = Width(frame), h = Height(frame);
    // The width left over by the columns is shared out as five equal gaps, the first of them left
    // of the first cell.
    const int gap = (cw - kColumns * w) / 5;
    for (int i = 0; i < n; ++i) {
      VideoViewItem* item = m_vecNewItems[i];
      const int left = gap + (i % kColumns) * (w + gap);
      const int top = 51 - s + kRowStep * (i / kColumns);
      // The cell's place is worked out while painting and kept in the item, where
      // OnVideoViewNotify takes it to repaint a single cell.
      item->rcCell = {left, top, left + w, top + h};
      DrawCell(g, item, true, nullptr);
    }
  }
  // The rows are rounded up, so a partly filled last row takes its full height. Without new items
  // both the rows and the header drop out and the years start at -s.
  int y = kRowStep * ((n + kColumns - 1) / kColumns) - s + (n > 0 ? kHeaderHeight : 0);
  for (VideoYearGroup* group : m_vecYears) y = DrawYear(g, group, y, cw);
}

// Returns the y at which the next year starts, so the groups stack without knowing each other's
// height.
int CVideoManagerView::DrawYear(Gdiplus::Graphics& g, VideoYearGroup* group, int y, int cw) {
  Gdiplus::Image* header = Picture(5);
  // A picture of no width draws nothing.
  Gdiplus::Image* separator = Picture(3);
  DrawYearHead(g, Width(header) > 0 ? header : nullptr, Width(header), Width(separator) > 0 ? separator : nullptr, y,
               group->nYear);
  y += kYearHead;
  // The years lay their cells out on a 160-px pitch whatever the frame's width.
  const int gap = (cw - kColumns * kThumbWidth) / 5;
  Gdiplus::Image* frame = Picture(6);
  for (size_t j = 0; j < group->vecItems.size(); ++j) {
    // Moves down only when a further row begins, so after the loop y is still the top of the last
    // row; the return adds that row's height.
    if (j > 0 && j % kColumns == 0) y += kRowStep;
    VideoViewItem* item = group->vecItems[j];
    const int left = gap + static_cast<int>(j % kColumns) * (kThumbWidth + gap);
    item->rcCell = {left, y, left + Width(frame), y + Height(frame)};
    DrawCell(g, item, false, nullptr);
  }
  return y + kRowStep;
}

void CVideoManagerView::DrawCell(Gdiplus::Graphics& g, VideoViewItem* item, bool newImport, int* fitHeight) {
  const RECT& cell = item->rcCell;
  Gdiplus::Image* frame = Picture(6);
  const int w = Width(frame), h = Height(frame);
  DrawAt(g, frame, cell.left, cell.top, w, h);
  int fitH = 0;
  if (Gdiplus::Image* thumb = item->pThumbnail) {
    // The picture is fitted inside an 11-pixel border on each side of the frame, hence the 22
    // taken off both ways and the 11 added back when drawing.
    const RECT fit = CTools::CalcFitRect(w - 22, h - 22, Width(thumb), Height(thumb));
    fitH = fit.bottom - fit.top;
    DrawAt(g, thumb, cell.left + 11 + fit.left, cell.top + 11 + fit.top, fit.right - fit.left, fitH);
  }
  if (fitHeight) *fitHeight = fitH;
  if (item == m_pHoverItem) {
    // The buttons are shared by all cells, so they are moved to the hovered one before being drawn
    // from their rectangles.
    PlaceButtons(cell);
    for (DrawnButton* button : m_vecButtons)
      if (button->nState >= 0 && button->nState <= 2)
        DrawAt(g, button->pStateImages[button->nState], button->rc.left, button->rc.top,
               button->rc.right - button->rc.left, button->rc.bottom - button->rc.top);
  }
  Gdiplus::Image* plate = Picture(8);
  const int pw = Width(plate), ph = Height(plate);
  const Gdiplus::Font font(kFontName, 12, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
  const Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
  if (newImport) {
    // A new cell's plate hangs from the bottom of the frame, with its text 5 pixels lower. With a
    // bottom of 200 the plate starts at 175 and the text at 180.
    DrawAt(g, plate, cell.left + 14, cell.bottom - 25, pw, ph);
    DrawCentred(g, NewCellCaption(item->record), font, white,
                Gdiplus::RectF(static_cast<Gdiplus::REAL>(cell.left + 14), static_cast<Gdiplus::REAL>(cell.bottom - 20),
                               static_cast<Gdiplus::REAL>(pw), static_cast<Gdiplus::REAL>(ph)),
                true);
  } else {
    // Here the plate follows the height of the fitted picture. With a cell top of 100 and a
    // picture 90 high, the plate starts at 187 and the text at 190.
    DrawAt(g, plate, cell.left + 14, cell.top + fitH - 3, pw, ph);
    DrawCentred(g, YearCellCaption(item->record), font, white,
                Gdiplus::RectF(static_cast<Gdiplus::REAL>(cell.left + 14), static_cast<Gdiplus::REAL>(cell.top + fitH),
                               static_cast<Gdiplus::REAL>(pw), static_cast<Gdiplus::REAL>(ph)),
                false);
  }
}

// The play button is centred: in a cell from 0 to 160, one 40 wide starts at 60. Any other button
// goes to the top right corner, 8 pixels in, so one 20 wide spans 132 to 152.
void CVideoManagerView::PlaceButtons(const RECT& cell) {
  for (DrawnButton* button : m_vecButtons) {
    // Size is taken from the first state picture, so the rectangle stays the same when the button
    // changes state.
    Gdiplus::Image* normal = button->pStateImages[0];
    const int w = Width(normal), h = Height(normal);
    if (button->nCmdID == kCmdPlay) {
      const int left = (cell.left + cell.right - w) / 2, top = (cell.top + cell.bottom - h) / 2;
      button->rc = {left, top, left + w, top + h};
    } else {
      button->rc = {cell.right - w - 8, cell.top + 8, cell.right - 8, cell.top + h + 8};
    }
  }
}
