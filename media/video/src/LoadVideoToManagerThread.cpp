// The video import worker: copy, row with the default thumbnail, and the
// reports to the view for every chosen video.
#include "media/LoadVideoToManagerThread.h"

#include <ctime>
#include <memory>

#include "foundation/AppConfig.h"
#include "foundation/Tools.h"
#include "gdiplus/GdiPlus.h"
#include "kernel/Files.h"
#include "kernel/Time.h"
#include "media/LibraryFiles.h"
#include "media/VideoManagerView.h"
#include "store/Person.h"
#include "store/VideoDBInfo.h"
#include "store/VideoRecord.h"

namespace THREAD {

namespace {

// The pause after each file.
constexpr DWORD kFilePauseMs = 50;

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The stand-in for a missing default picture, in the skin's warm colours: a
// cream plate with a peach play mark in its middle.
std::vector<BYTE> GeneratedThumbnail() {
  constexpr int w = CLoadVideoToManagerThread::kThumbWidth;
  constexpr int h = CLoadVideoToManagerThread::kThumbHeight;
  std::vector<BYTE> pixels(CLoadVideoToManagerThread::kThumbBytes);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // A triangle pointing right, 30 px wide and 30 px high, centred.
      const int dx = x - (w / 2 - 12);
      const int dy = y - h / 2;
      const bool mark = dx >= 0 && dx < 30 && 2 * (dy < 0 ? -dy : dy) <= 30 - dx;
      BYTE* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = mark ? 0x8C : 0xDC;  // blue
      p[1] = mark ? 0xA8 : 0xEB;  // green
      p[2] = mark ? 0xF2 : 0xF7;  // red
      p[3] = 0xFF;
    }
  }
  return pixels;
}

}  // namespace

CLoadVideoToManagerThread::CLoadVideoToManagerThread(CVideoManagerView* view,
                                                     std::vector<std::wstring>* files)
    : CLoadToManagerThread(files, kFilePauseMs), m_pView(view) {}

CLoadVideoToManagerThread::~CLoadVideoToManagerThread() {
  // Stopped here, while the derived part still exists for a running Run.
  Stop();
}

CString CLoadVideoToManagerThread::GetVideoTimeText(const wchar_t* path) {
  // The library's own form: the day carries no leading zero.
  return CTools::GetFileTimeText(path, L"%02d:%02d:%d %02d:%02d:%02d");
}

int CLoadVideoToManagerThread::VideoTimeToDay(const CString& timeText) {
  if (timeText.GetLength() < 9) return -1;
  for (int i = 0; i < 4; ++i)
    if (!IsDigit(timeText[i])) return -1;
  if (!IsDigit(timeText[5]) || !IsDigit(timeText[6]) || !IsDigit(timeText[8])) return -1;
  const int year = (timeText[0] - L'0') * 1000 + (timeText[1] - L'0') * 100 +
                   (timeText[2] - L'0') * 10 + (timeText[3] - L'0');
  const int month = (timeText[5] - L'0') * 10 + (timeText[6] - L'0');
  int day = timeText[8] - L'0';
  // A one-digit day is followed by the blank before the time.
  if (timeText.GetLength() > 9 && IsDigit(timeText[9])) day = day * 10 + (timeText[9] - L'0');
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31) return -1;
  struct tm fields = {};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_isdst = -1;  // the system decides daylight saving
  const __time64_t value = _mktime64(&fields);
  // A day the month does not have (31 April) comes back moved.
  if (value < 0 || value > 0x7FFFFFFF || fields.tm_mday != day || fields.tm_mon != month - 1)
    return -1;
  return static_cast<int>(value);
}

std::vector<BYTE> CLoadVideoToManagerThread::DefaultThumbnail(const std::wstring& skinFolder) {
  const std::wstring file = skinFolder + L"DiaryPage\\VideoDefault.png";
  std::unique_ptr<Gdiplus::Bitmap> picture(Gdiplus::Bitmap::FromFile(file.c_str()));
  if (!picture || picture->GetLastStatus() != Gdiplus::Ok ||
      static_cast<int>(picture->GetWidth()) < kThumbWidth ||
      static_cast<int>(picture->GetHeight()) < kThumbHeight)
    return GeneratedThumbnail();
  Gdiplus::Rect rect(0, 0, kThumbWidth, kThumbHeight);
  Gdiplus::BitmapData data = {};
  if (picture->LockBits(&rect, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) !=
          Gdiplus::Ok ||
      !data.Scan0)
    return GeneratedThumbnail();
  // Row by row by the lock's stride: the stored rows are 640 bytes, top first.
  std::vector<BYTE> pixels(kThumbBytes);
  const size_t rowBytes = static_cast<size_t>(kThumbWidth) * 4;
  for (int y = 0; y < kThumbHeight; ++y)
    memcpy(&pixels[y * rowBytes], static_cast<const BYTE*>(data.Scan0) + y * data.Stride, rowBytes);
  picture->UnlockBits(&data);
  return pixels;
}

int CLoadVideoToManagerThread::ImportOne(const std::wstring& dataFolder,
                                         const std::vector<BYTE>& thumbnail,
                                         const std::wstring& source, VideoRecord* record,
                                         std::wstring* libraryPath) {
  if (libraryPath) libraryPath->clear();
  const CString timeText = GetVideoTimeText(source.c_str());
  if (timeText.IsEmpty()) return -1;
  const std::wstring year(static_cast<const wchar_t*>(timeText.Left(4)));

  std::wstring relative, name;
  if (!PlaceInLibrary(dataFolder, L"PersonalVideo", year, source, &relative, &name)) return -1;
  const std::wstring copy = dataFolder + relative;
  if (libraryPath) *libraryPath = copy;

  if (CopyVideosToLibrary(dataFolder, {CopyJob{year, source, name}}) != 0) return -1;

  VideoRecord row;
  row.VideoDay = VideoTimeToDay(timeText);
  row.VideoTime = static_cast<const wchar_t*>(timeText);
  row.VideoPath = relative;
  row.VideoName = name;
  // The store copies the pixels; a wrong-sized buffer is stored as none.
  row.VideoThumb = thumbnail.size() == static_cast<size_t>(kThumbBytes)
                       ? const_cast<BYTE*>(thumbnail.data())
                       : nullptr;
  int stored = -1;
  if (row.VideoDay >= 0) {
    CVideoDBInfo store(dataFolder);
    stored = store.AddVideo(row);
  }
  row.VideoThumb = nullptr;
  if (stored != 0) {
    // No row, no copy: a locked or broken store leaves nothing behind.
    DeleteFileW(copy.c_str());
    return -1;
  }
  if (record) *record = row;
  return 0;
}

bool CLoadVideoToManagerThread::HasView() const { return m_pView != nullptr; }

void CLoadVideoToManagerThread::RemoveUnfinishedCopies(const std::wstring& dataFolder, const FILETIME& runStart) {
  // Only a library that could be read tells which copies have rows.
  std::vector<std::wstring> recorded;
  CVideoDBInfo store(dataFolder);
  if (store.ListVideoPaths(&recorded) == 0)
    RemoveUnrecordedCopies(dataFolder, L"PersonalVideo", 4, recorded, runStart);
}

void CLoadVideoToManagerThread::BeginFiles(const std::wstring&) {
  std::wstring skinFolder;
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(skinFolder);
  m_vecThumbnail = DefaultThumbnail(skinFolder);
}

void CLoadVideoToManagerThread::ImportFile(const std::wstring& dataFolder, const std::wstring& source) {
  VideoRecord record;
  std::wstring libraryPath;
  if (ImportOne(dataFolder, m_vecThumbnail, source, &record, &libraryPath) == 0) ReportImported(source, record);
  // A failed copy still names the place the file would have had.
  if (!libraryPath.empty()) ReportLibraryPath(libraryPath);
}

int CLoadVideoToManagerThread::ProgressPercent(size_t done, size_t count) const {
  const float share = static_cast<float>(done) / static_cast<float>(count);
  return static_cast<int>(share * 100.0f - 1.0f);
}

void CLoadVideoToManagerThread::ReportImported(const std::wstring& source,
                                               const VideoRecord& record) {
  if (m_pView) m_pView->AddImportedVideo(CString(source.c_str()), record);
}

void CLoadVideoToManagerThread::ReportLibraryPath(const std::wstring& libraryPath) {
  // The view reads its list only after the import's dialog has closed.
  if (m_pView) m_pView->m_vecImportedFiles.push_back(libraryPath);
}

void CLoadVideoToManagerThread::ReportDone() {
  if (m_pView) m_pView->Reload();
}

}  // namespace THREAD
