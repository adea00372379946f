// The photo import worker: copy, stored thumbnail, row, and the report to the
// time line for every chosen picture.
#include "media/LoadImgToManagerThread.h"

#include <ctime>

#include "foundation/Tools.h"
#include "kernel/Files.h"
#include "kernel/Time.h"
#include "media/LibraryFiles.h"
#include "media/PhotoManagerView.h"
#include "media/PhotoScalers.h"
#include "store/PhotoDBInfo.h"
#include "store/PhotoRecord.h"
#include "store/Person.h"

namespace THREAD {

namespace {

constexpr int kThumbWidth = 200;
constexpr int kThumbHeight = 150;

bool IsDigits(const CString& text, int from, int count) {
  for (int i = from; i < from + count; ++i)
    if (text[i] < L'0' || text[i] > L'9') return false;
  return true;
}

int Number(const CString& text, int from, int count) {
  int value = 0;
  for (int i = from; i < from + count; ++i) value = value * 10 + (text[i] - L'0');
  return value;
}

// The first 19 characters when they read "YYYY:MM:DD hh:mm:ss" with a real
// day and time that a 32-bit day value can hold; empty otherwise.
CString WellFormedTakenTime(const CString& text) {
  if (text.GetLength() < 19) return CString();
  if (!IsDigits(text, 0, 4) || text[4] != L':' || !IsDigits(text, 5, 2) || text[7] != L':' ||
      !IsDigits(text, 8, 2) || text[10] != L' ' || !IsDigits(text, 11, 2) || text[13] != L':' ||
      !IsDigits(text, 14, 2) || text[16] != L':' || !IsDigits(text, 17, 2))
    return CString();
  if (Number(text, 11, 2) > 23 || Number(text, 14, 2) > 59 || Number(text, 17, 2) > 60)
    return CString();
  const CString head = text.Left(19);
  if (CLoadImgToManagerThread::TakenTimeToDay(head) < 0) return CString();
  return head;
}

}  // namespace

CLoadImgToManagerThread::CLoadImgToManagerThread(CPhotoManagerView* view,
                                                 std::vector<std::wstring>* files)
    : CLoadToManagerThread(files, 0), m_pView(view) {}

CLoadImgToManagerThread::~CLoadImgToManagerThread() {
  // Stopped here, while the derived part still exists for a running Run.
  Stop();
}

CString CLoadImgToManagerThread::GetTakenTime(const wchar_t* path) {
  if (!path || !*path) return CString();
  CString exif;
  CTools::GetPhotoTakenTime(path, &exif);
  CString taken = WellFormedTakenTime(exif);
  if (!taken.IsEmpty()) return taken;
  // No date, or a zero or garbled one: the file's own time.
  return WellFormedTakenTime(CTools::GetFileTimeText(path));
}

int CLoadImgToManagerThread::TakenTimeToDay(const CString& takenTime) {
  if (takenTime.GetLength() < 10 || !IsDigits(takenTime, 0, 4) || !IsDigits(takenTime, 5, 2) ||
      !IsDigits(takenTime, 8, 2))
    return -1;
  const int year = Number(takenTime, 0, 4);
  const int month = Number(takenTime, 5, 2);
  const int day = Number(takenTime, 8, 2);
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31) return -1;
  struct tm fields = {};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_isdst = -1;  // the system decides daylight saving
  const __time64_t value = _mktime64(&fields);
  // A day the month does not have (30 February) comes back moved.
  if (value < 0 || value > 0x7FFFFFFF || fields.tm_mday != day || fields.tm_mon != month - 1)
    return -1;
  return static_cast<int>(value);
}

int CLoadImgToManagerThread::ImportOne(const std::wstring& dataFolder, const std::wstring& source,
                                       PhotoRecord* record) {
  const CString taken = GetTakenTime(source.c_str());
  if (taken.IsEmpty()) return -1;
  const int day = TakenTimeToDay(taken);
  if (day < 0) return -1;

  std::wstring month(static_cast<const wchar_t*>(taken.Left(7)));
  month.erase(month.find(L':'), 1);

  std::wstring relative, name;
  if (!PlaceInLibrary(dataFolder, L"PersonalPhoto", month, source, &relative, &name)) return -1;

  if (CopyPhotosToLibrary(dataFolder, {CopyJob{month, source, name}}) != 0) return -1;

  const std::wstring copy = dataFolder + relative;
  BYTE* thumb = BuildStoredThumbnail(copy.c_str(), kThumbWidth, kThumbHeight);
  PhotoRecord row;
  row.PhotoDay = day;
  row.PhotoTime = static_cast<const wchar_t*>(taken);
  row.PhotoPath = relative;
  row.PhotoName = name;
  row.PhotoThumb = thumb;
  int stored = -1;
  {
    CPhotoDBInfo store(dataFolder);
    stored = store.AddPhoto(row);
  }
  delete[] thumb;
  row.PhotoThumb = nullptr;
  if (stored != 0) {
    // No row, no copy: a locked or broken store leaves nothing behind.
    DeleteFileW(copy.c_str());
    return -1;
  }
  if (record) *record = row;
  return 0;
}

bool CLoadImgToManagerThread::HasView() const { return m_pView != nullptr; }

void CLoadImgToManagerThread::RemoveUnfinishedCopies(const std::wstring& dataFolder, const FILETIME& runStart) {
  // Only a library that could be read tells which copies have rows.
  std::vector<std::wstring> recorded;
  CPhotoDBInfo store(dataFolder);
  if (store.ListPhotoPaths(&recorded) == 0)
    RemoveUnrecordedCopies(dataFolder, L"PersonalPhoto", 6, recorded, runStart);
}

void CLoadImgToManagerThread::ImportFile(const std::wstring& dataFolder, const std::wstring& source) {
  PhotoRecord record;
  if (ImportOne(dataFolder, source, &record) == 0) ReportImported(source, record);
}

int CLoadImgToManagerThread::ProgressPercent(size_t done, size_t count) const {
  return static_cast<int>(static_cast<double>(done) * 100.0 / static_cast<double>(count));
}

void CLoadImgToManagerThread::ReportImported(const std::wstring& source, const PhotoRecord& record) {
  CPhotoManagerView::AddImportedPhoto(m_pView, source.c_str(), record);
}

void CLoadImgToManagerThread::ReportDone() {
  if (m_pView) m_pView->Reload();
}

}  // namespace THREAD
