// The photo import worker: copy, stored thumbnail, row, and the report to the
// time line for every chosen picture.
#include "media/LoadImgToManagerThread.h"

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <ctime>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "foundation/FileBytes.h"
#include "foundation/PictureFiles.h"
#include "foundation/Tools.h"
#include "gdiplus/GdiPlus.h"
#include "kernel/Files.h"
#include "kernel/Paths.h"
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

// One helper reads pictures ahead; the filing thread reads too while it
// waits, so two pictures are decoded at once on two cores and no more are
// held in memory.
size_t ReadAheadHelpers() { return std::thread::hardware_concurrency() > 1 ? 1 : 0; }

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

// The run's record of what it files, in the library beside the month folders.
const wchar_t kImportJournal[] = L".import-unfinished";

// The record is read up to this size, a line up to the second: a run of the
// import notes two paths a picture, so more is no record of one.
constexpr size_t kJournalLimit = 32u << 20;
constexpr size_t kJournalLineLimit = 16384;

// Whether relative names a copy the import makes: "\PersonalPhoto\<month>\<name>"
// with a six-digit month and a plain name.
bool IsLibraryCopyPath(const std::wstring& relative) {
  const std::wstring prefix = L"\\PersonalPhoto\\";
  if (relative.compare(0, prefix.size(), prefix) != 0 || relative.size() < prefix.size() + 8) return false;
  const std::wstring month = relative.substr(prefix.size(), 6);
  if (month.find_first_not_of(L"0123456789") != std::wstring::npos || relative[prefix.size() + 6] != L'\\')
    return false;
  const std::wstring name = relative.substr(prefix.size() + 7);
  return platform::IsPlainName(name);
}

// Two lines per filed picture: its path, its copy's path in the data folder.
// Only the pictures chosen now are looked up, and only copies in the
// library count.
std::map<std::wstring, std::wstring> ReadJournal(const std::wstring& path, const std::vector<std::wstring>& chosen) {
  std::map<std::wstring, std::wstring> filed;
  if (chosen.empty()) return filed;
  const std::set<std::wstring> wanted(chosen.begin(), chosen.end());
  std::ifstream in(platform::NativePath(path), std::ios::binary);
  std::vector<char> block(65536);
  std::string line, source;
  bool overlong = false, haveSource = false;
  size_t read = 0;
  auto take = [&](const std::string& text) {
    if (!haveSource) {
      source = text;
      haveSource = true;
      return;
    }
    haveSource = false;
    std::wstring picture = platform::FromUtf8(source), copy = platform::FromUtf8(text);
    if (wanted.count(picture) && IsLibraryCopyPath(copy)) filed[std::move(picture)] = std::move(copy);
  };
  while (in && read < kJournalLimit) {
    in.read(block.data(), static_cast<std::streamsize>(std::min(block.size(), kJournalLimit - read)));
    const size_t got = static_cast<size_t>(in.gcount());
    if (got == 0) break;
    read += got;
    for (size_t i = 0; i < got; ++i) {
      if (block[i] != '\n') {
        if (line.size() < kJournalLineLimit) line += block[i];
        else overlong = true;
        continue;
      }
      // An overlong line is a path no run noted: it counts as empty.
      take(overlong ? std::string() : line);
      line.clear();
      overlong = false;
    }
  }
  return filed;
}

// Whether the copy an earlier run noted for source is a file of the library
// itself, reached without a link, and not the picture itself.
bool IsFiledCopy(const std::wstring& dataFolder, const std::wstring& relative, const std::wstring& source) {
  const std::wstring library = dataFolder + L"\\PersonalPhoto";
  const std::wstring month = dataFolder + relative.substr(0, relative.find_last_of(L'\\'));
  const std::wstring copy = dataFolder + relative;
  for (const std::wstring& folder : {library, month}) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
      return false;
  }
  const DWORD attributes = GetFileAttributesW(copy.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
         platform::NativePath(copy) != platform::NativePath(source);
}

void NoteFiled(const std::wstring& journal, const std::wstring& source, const std::wstring& relative) {
  if (journal.empty()) return;
  const std::string a = platform::ToUtf8(source), b = platform::ToUtf8(relative);
  if (a.find('\n') != std::string::npos || b.find('\n') != std::string::npos) return;
  CTools::CreateParentFolders(journal.c_str());
  platform::CreateOwnerOnlyFile(journal);
  std::ofstream out(platform::NativePath(journal), std::ios::binary | std::ios::app);
  out << a << '\n' << b << '\n';
}

}  // namespace

struct CLoadImgToManagerThread::PreparedPhoto {
  PreparedPhoto() = default;
  PreparedPhoto(PreparedPhoto&& other) noexcept { *this = std::move(other); }
  PreparedPhoto& operator=(PreparedPhoto&& other) noexcept {
    if (this != &other) {
      Free();
      taken = other.taken;
      unreadable = other.unreadable;
      thumb = other.thumb;
      picture = other.picture;
      cover = other.cover;
      other.thumb = nullptr;
      other.cover = nullptr;
    }
    return *this;
  }
  ~PreparedPhoto() { Free(); }
  void Free() {
    delete[] thumb;
    thumb = nullptr;
    delete cover;
    cover = nullptr;
  }

  CString taken;                      // empty: the picture is skipped
  bool unreadable = false;            // no codec reads it as a whole picture: skipped and told
  BYTE* thumb = nullptr;              // kThumbWidth × kThumbHeight, owned
  SIZE picture = {0, 0};              // the picture's own size
  Gdiplus::Image* cover = nullptr;    // owned; may be null
};

// Helper threads reading the chosen pictures in order, at most `window`
// pictures ahead of the one the filing waits for; the filing thread joins
// them while it waits.
class CLoadImgToManagerThread::CReadAhead {
 public:
  CReadAhead(std::vector<std::wstring> files, bool withCovers, size_t helpers, size_t window)
      : files_(std::move(files)), items_(files_.size()), ready_(files_.size(), false),
        withCovers_(withCovers), window_(std::max<size_t>(1, window)) {
    // A helper the system refuses leaves the reading to the filing thread.
    try {
      for (size_t i = 0; i < helpers; ++i) threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
    }
  }
  ~CReadAhead() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  CReadAhead(const CReadAhead&) = delete;
  CReadAhead& operator=(const CReadAhead&) = delete;

  // Whether the picture the filing expects at index is this source.
  bool Holds(size_t index, const std::wstring& source) const {
    return index < files_.size() && files_[index] == source;
  }

  // Hands over the picture at index once it is read; meanwhile the calling
  // thread reads the next picture no helper has taken.
  PreparedPhoto Take(size_t index) {
    std::unique_lock<std::mutex> hold(lock_);
    wanted_ = index;
    changed_.notify_all();
    while (!ready_[index]) {
      if (next_ < files_.size() && next_ < index + window_) {
        const size_t mine = next_++;
        hold.unlock();
        Read(mine);
        hold.lock();
        continue;
      }
      changed_.wait(hold);
    }
    return std::move(items_[index]);
  }

 private:
  void Work() {
    for (;;) {
      size_t index = 0;
      {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [&] { return stop_ || next_ >= files_.size() || next_ < wanted_ + window_; });
        if (stop_ || next_ >= files_.size()) return;
        index = next_++;
      }
      Read(index);
    }
  }

  // Reads the picture at index (the lock not held) and hands it in.
  void Read(size_t index) {
    PreparedPhoto photo = Prepare(files_[index], withCovers_);
    {
      std::lock_guard<std::mutex> hold(lock_);
      items_[index] = std::move(photo);
      ready_[index] = true;
    }
    changed_.notify_all();
  }

  const std::vector<std::wstring> files_;
  std::vector<PreparedPhoto> items_;
  std::vector<bool> ready_;
  const bool withCovers_;
  const size_t window_;
  size_t next_ = 0;     // the next picture a helper reads
  size_t wanted_ = 0;   // the picture the filing waits for or files
  bool stop_ = false;
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::thread> threads_;
};

CLoadImgToManagerThread::CLoadImgToManagerThread(CPhotoManagerView* view,
                                                 std::vector<std::wstring>* files)
    : CLoadToManagerThread(files, 0), m_pView(view) {}

CLoadImgToManagerThread::~CLoadImgToManagerThread() {
  // Stopped here, while the derived part still exists for a running Run.
  Stop();
  m_pReadAhead.reset();
  delete m_pCover;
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

CLoadImgToManagerThread::PreparedPhoto CLoadImgToManagerThread::Prepare(const std::wstring& source,
                                                                        bool withCover) {
  PreparedPhoto photo;
  const CString taken = GetTakenTime(source.c_str());
  if (taken.IsEmpty() || TakenTimeToDay(taken) < 0) return photo;
  // A JPEG cut short would show with a grey lower part; a file no codec
  // opens (text, random bytes, a damaged picture) would be a white square:
  // neither is filed as a photo.
  if (IsJpegCutShort(source.c_str())) {
    photo.unreadable = true;
    return photo;
  }
  // The copy is the source's bytes: its thumbnail is the source's.
  photo.thumb = BuildStoredThumbnail(source.c_str(), kThumbWidth, kThumbHeight, &photo.picture);
  if (photo.picture.cx <= 0 || photo.picture.cy <= 0) {
    photo.Free();
    photo.unreadable = true;
    return photo;
  }
  photo.taken = taken;
  if (withCover) photo.cover = CPhotoManagerView::MakeCover(photo.thumb, kThumbWidth, kThumbHeight, photo.picture);
  return photo;
}

int CLoadImgToManagerThread::ImportOne(const std::wstring& dataFolder, const std::wstring& source,
                                       PhotoRecord* record) {
  return File(dataFolder, source, Prepare(source, false), record);
}

int CLoadImgToManagerThread::File(const std::wstring& dataFolder, const std::wstring& source,
                                  const PreparedPhoto& photo, PhotoRecord* record) {
  const CString& taken = photo.taken;
  if (taken.IsEmpty()) return -1;
  const int day = TakenTimeToDay(taken);
  if (day < 0) return -1;

  std::wstring month(static_cast<const wchar_t*>(taken.Left(7)));
  month.erase(month.find(L':'), 1);

  // Filed already by the run that was cut short: its copy is still there.
  const auto before = m_filedBefore.find(source);
  if (before != m_filedBefore.end() && IsFiledCopy(dataFolder, before->second, source) &&
      SameFileBytes(platform::NativePath(source), platform::NativePath(dataFolder + before->second)))
    return 1;

  std::wstring relative, name;
  if (!PlaceInLibrary(dataFolder, L"PersonalPhoto", month, source, &relative, &name)) return -1;
  // Noted before the copy: a copy without its row goes at the next run anyway.
  NoteFiled(m_strJournal, source, relative);

  if (CopyPhotosToLibrary(dataFolder, {CopyJob{month, source, name}}) != 0) return -1;

  const std::wstring copy = dataFolder + relative;
  PhotoRecord row;
  row.PhotoDay = day;
  row.PhotoTime = static_cast<const wchar_t*>(taken);
  row.PhotoPath = relative;
  row.PhotoName = name;
  // The store reads the thumbnail's bytes and keeps no pointer to them.
  row.PhotoThumb = photo.thumb;
  int stored = -1;
  {
    CPhotoDBInfo store(dataFolder);
    stored = store.AddPhoto(row);
  }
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

void CLoadImgToManagerThread::BeginFiles(const std::wstring& dataFolder) {
  m_nNextFile = 0;
  m_vecUnreadable.clear();
  m_vecNotFiled.clear();
  m_strJournal = dataFolder + L"\\PersonalPhoto\\" + kImportJournal;
  const std::vector<std::wstring> files = m_pFiles ? *m_pFiles : std::vector<std::wstring>();
  m_filedBefore = ReadJournal(m_strJournal, files);
  // One picture is read as quickly where it is filed.
  const size_t helpers = ReadAheadHelpers();
  if (files.size() < 2 || helpers == 0) return;
  m_pReadAhead = std::make_unique<CReadAhead>(files, m_pView != nullptr, helpers, helpers + 2);
}

void CLoadImgToManagerThread::EndFiles() {
  m_pReadAhead.reset();
  // Every chosen picture went through: nothing is left for a retry to skip.
  if (!IsStopRequested() && !m_strJournal.empty()) DeleteFileW(m_strJournal.c_str());
  m_strJournal.clear();
  m_filedBefore.clear();
}

void CLoadImgToManagerThread::ImportFile(const std::wstring& dataFolder, const std::wstring& source) {
  const size_t index = m_nNextFile++;
  PreparedPhoto photo = m_pReadAhead && m_pReadAhead->Holds(index, source) ? m_pReadAhead->Take(index)
                                                                           : Prepare(source, m_pView != nullptr);
  if (photo.unreadable) {
    m_vecUnreadable.push_back(source);
    return;
  }
  PhotoRecord record;
  const int filed = File(dataFolder, source, photo, &record);
  // A picture that could not be filed is told by name, never dropped.
  if (filed < 0) m_vecNotFiled.push_back(source);
  if (filed != 0) return;
  m_pCover = photo.cover;
  photo.cover = nullptr;
  ReportImported(source, record);
  delete m_pCover;  // null when the time line took it
  m_pCover = nullptr;
}

int CLoadImgToManagerThread::ProgressPercent(size_t done, size_t count) const {
  return static_cast<int>(static_cast<double>(done) * 100.0 / static_cast<double>(count));
}

void CLoadImgToManagerThread::ReportImported(const std::wstring& source, const PhotoRecord& record) {
  Gdiplus::Image* cover = m_pCover;
  m_pCover = nullptr;
  CPhotoManagerView::AddImportedPhoto(m_pView, source.c_str(), record, cover);
}

void CLoadImgToManagerThread::ReportDone() {
  if (m_pView) m_pView->Reload();
}

}  // namespace THREAD
