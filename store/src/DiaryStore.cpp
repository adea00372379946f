/*
 * Handles diary pages as a whole, rows and files together: it copies a page to another serial
 * number, deletes a page, saves its photos and keeps its thumbnail picture. The rows go through
 * m_pDiaryDB, while the thumbnail is read and written directly in the page's date folder. Where
 * files are to go, the order is fixed: read the names, change the rows, then delete what no row
 * names. Separately, two maps behind m_replacedLock note which pages were replaced or moved.
 */
#include "store/DiaryStore.h"

#include <algorithm>
#include <climits>
#include <new>
#include <set>

#include "PageFiles.h"
#include "StoreOperationLock.h"
#include "foundation/ImageFromMemory.h"
#include "foundation/Tools.h"
#include "kernel/Kernel.h"
#include "kernel/Paths.h"
#include "objects/PhotoObj.h"
#include "objects/TextObj.h"
#include "store/DiaryDBInfo.h"
#include "store/FileMoveStore.h"

// Members are initialised in the order the class declares them, so m_pDiaryDB has to stay ahead of
// m_strDataFolder; otherwise the database would be given a string already moved from. A failed
// allocation leaves a null pointer, which the page operations test for.
CDiaryStore::CDiaryStore(std::wstring dataFolder)
    : m_pDiaryDB(new (std::nothrow) CDiaryDBInfo(dataFolder)), m_strDataFolder(std::move(dataFolder)) {}

CDiaryStore::~CDiaryStore() {
  delete m_pDiaryDB;
  m_pDiaryDB = nullptr;
}

const wchar_t* const CDiaryStore::kCopyMark = L"（冲突副本）";

// Finds the next serial number that is neither in avoid nor in the index. From 100, with 101 in
// avoid and a row at 102, it gives 103. The counter is a long long so that stepping past INT_MAX
// ends the loop instead of overflowing. 0 means that none was found.
int CDiaryStore::FreeSerialAfter(int serial, const std::vector<int>& avoid) {
  if (!m_pDiaryDB) return 0;
  for (long long next = static_cast<long long>(serial) + 1; next <= INT_MAX; ++next) {
    const int candidate = static_cast<int>(next);
    if (std::find(avoid.begin(), avoid.end(), candidate) != avoid.end()) continue;
    std::vector<DiaryIndexRecord> rows;
    if (m_pDiaryDB->QueryDiaries(&rows, 0, 0, 0, candidate, nullptr) == 0 && !rows.empty()) continue;
    return candidate;
  }
  return 0;
}

// Copies the page by loading each kind of content under the old serial number and saving it under
// the new one; the saves give the copy its own files. A copy of 0, which FreeSerialAfter returns
// when it finds none, does nothing.
void CDiaryStore::CopyPage(const DiaryIndexRecord& row, int copy, const wchar_t* mark) {
  IDiaryDBInfo* db = m_pDiaryDB;
  if (!db || copy == 0) return;
  const int serial = row.SerialNumber;
  DiaryIndexRecord index = row;
  index.SerialNumber = copy;
  index.PriKey = 0;
  if (mark) index.DiaryName += mark;
  db->AddDiary(index);

  std::vector<CTextObj> texts;
  db->LoadTextObjects(&texts, serial);
  for (CTextObj& text : texts) text.SerialNumber = copy;
  db->SaveTextObjects(texts, copy);

  std::vector<CPhotoObj*> photos;
  db->LoadPhotoObjects(&photos, serial);
  for (CPhotoObj* photo : photos) photo->SerialNumber = copy;
  db->SavePhotoObjects(photos, copy);
  for (CPhotoObj* photo : photos) delete photo;

  std::wstring background;
  if (db->LoadBackground(&background, nullptr, serial) == 0 && !background.empty())
    db->SaveBackground(background, L"", copy);

  const std::wstring thumbnail = ThumbnailPath(serial);
  if (GetFileAttributesW(thumbnail.c_str()) != INVALID_FILE_ATTRIBUTES) {
    // The copy may fall on another day, and CopyFileW does not create folders.
    CTools::CreateDateFolder(m_strDataFolder + L"/", copy);
    ::CopyFileW(thumbnail.c_str(), ThumbnailPath(copy).c_str(), FALSE);
  }
  db->AddLocalDiary(std::vector<int>{copy});
}

int CDiaryStore::ReplacedCount(int serial) const {
  std::lock_guard<std::mutex> hold(m_replacedLock);
  const auto it = m_replaced.find(serial);
  return it == m_replaced.end() ? 0 : it->second;
}

void CDiaryStore::NoteReplaced(int serial) {
  std::lock_guard<std::mutex> hold(m_replacedLock);
  ++m_replaced[serial];
}

// Keeps the replacement count at the time of the move beside the target. Call NoteReplaced first,
// or MovedTo cannot tell the move from older ones.
void CDiaryStore::NoteMoved(int serial, int to) {
  std::lock_guard<std::mutex> hold(m_replacedLock);
  m_moved[serial] = {m_replaced[serial], to};
}

// since is a count the caller took earlier from ReplacedCount. If it was 0, and NoteReplaced and
// then NoteMoved to 500 followed, the entry is {1, 500}: asking with 0 gives 500, asking with 1
// gives 0.
int CDiaryStore::MovedTo(int serial, int since) const {
  std::lock_guard<std::mutex> hold(m_replacedLock);
  const auto it = m_moved.find(serial);
  return it != m_moved.end() && it->second.first > since ? it->second.second : 0;
}

std::wstring CDiaryStore::PageFolder(int serial) const {
  return CTools::GetDateFolder(m_strDataFolder + L"\\", serial);
}

std::wstring CDiaryStore::ThumbnailPath(int serial) const {
  // The name is added directly, so the folder has to end in a separator. Serial 1000 gives
  // 1000ss.jpg.
  return PageFolder(serial) + std::to_wstring(serial) + L"ss.jpg";
}

int CDiaryStore::DeleteDiaryFiles(const DiaryIndexRecord& record, bool recordDeletion) {
  auto* store = static_cast<CDiaryDBInfo*>(m_pDiaryDB);
  if (!store) return -1;
  const int serial = record.SerialNumber;
  // Held from reading the names to deleting the files, so no other store operation under this lock
  // comes in between.
  CStoreOperationLock lock;
  // What the page's rows name, read before the rows go; the files follow
  // only once the rows are gone, and only those no other page names.
  std::vector<std::wstring> files;
  const bool known = serial != 0 && store->FilesOfPage(serial, true, &files);
  std::wstring background;
  if (store->LoadBackground(&background, nullptr, serial, &m_strSubFolder) == 0 &&
      !background.empty())
    files.push_back(background);
  const int result =
      recordDeletion ? store->DeleteDiaryAndRecord(record) : m_pDiaryDB->DeleteDiary(record, &m_strSubFolder);
  // When the names could not be read, the rows are gone but the files are left in place.
  if (result != 0 || !known) return result;
  store->DeleteUnnamedFiles(serial, std::move(files), ThumbnailPath(serial), true);
  return result;
}

// Saves the photos and then removes the files this made superfluous. If the old rows named
// 1000.png and 1001.png and the new ones name only 1000.png, then 1001.png goes. Shape files are
// not listed, so they stay.
int CDiaryStore::DeleteRemovedImages(std::vector<CPhotoObj*>& objects, int serial,
                                     const std::wstring* subFolder) {
  auto* store = static_cast<CDiaryDBInfo*>(m_pDiaryDB);
  if (!store) return -1;
  CStoreOperationLock lock;
  std::vector<std::wstring> before;
  const bool known = store->FilesOfPage(serial, false, &before);
  const int result = store->SavePhotoObjects(objects, serial, &m_strSubFolder);
  (void)subFolder;  // the rows are read from the holder's own folder
  if (result != 0 || !known) return result;
  // A stored file goes only when no saved object names it any more.
  store->DeleteUnnamedFiles(serial, std::move(before), std::wstring(), false);
  return result;
}

// The caller owns the bitmap. GDI+ keeps the file open as long as the bitmap lives, which
// LoadThumbnail avoids by reading the bytes into memory.
Gdiplus::Bitmap* CDiaryStore::LoadThumbnailFile(int serial) {
  return new (std::nothrow) Gdiplus::Bitmap(ThumbnailPath(serial).c_str());
}

MemoryImage* CDiaryStore::LoadThumbnail(int serial) {
  const std::wstring path = ThumbnailPath(serial);
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size;
  std::vector<BYTE> bytes;
  // The limit of 1 GiB keeps the size within a DWORD. An empty, oversized or unreadable file
  // leaves bytes empty, and a short read keeps only what arrived.
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (1LL << 30)) {
    bytes.assign(static_cast<size_t>(size.QuadPart), 0);
    DWORD read = 0;
    if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
      bytes.clear();
    else
      bytes.resize(read);
  }
  CloseHandle(file);
  return LoadImageFromMemory(bytes.data(), bytes.size());
}

int CDiaryStore::SaveThumbnail(Gdiplus::Image* image, int serial) {
  if (!image) return -1;
  const std::wstring path = ThumbnailPath(serial);
  CLSID encoder;
  if (CTools::GetEncoderClsid(CTools::GetMimeType(CString(path.c_str())).GetString(), &encoder) < 0)
    return -1;
  const std::wstring folder = CTools::GetDateFolder(m_strDataFolder + L"\\", serial);
  if (!CTools::FolderExists(folder.c_str())) CTools::CreateFolder(folder.c_str());
  // Written beside the old thumbnail and renamed over it: a write cut short
  // leaves the old one whole (and a temporary the page's next open removes).
  pagefiles::CFileCopyGroup write;
  write.AddWrite(
      [image, &encoder](const std::wstring& temporary) {
        return image->Save(temporary.c_str(), &encoder) == Gdiplus::Ok;
      },
      path);
  write.Prepare();
  // Nothing is renamed unless the new picture was written in full.
  if (!write.Ready()) return -1;
  int step = 0;
  CFileMoveStore::ReachSaveStep(&step);
  const bool moved = write.Commit();
  CFileMoveStore::ReachSaveStep(&step);
  return moved ? 0 : -1;
}
