// The resource library's cache side: building the local caches from the kind
// folders, fetching the online caches, keeping the user caches in step with
// their files, and adding imported or saved files. Thumbnails are made once
// per file and stored as raw pixels, so paging a strip decodes nothing.
#include <algorithm>
#include <cstring>
#include <memory>

#include "diary/model/GetDiaryEditRes.h"
#include "foundation/Tools.h"
#include "gdiplus/GdiPlus.h"
#include "kernel/Paths.h"
#include "store/SQLStatement.h"

namespace {

// Builds and updates the thumbnail caches that the paging side reads. A refresh goes through each
// kind: the local cache is built once from a scan of the kind folder, the online cache is fetched
// when its file is absent, and the user cache is compared with its files by size. Imports go
// through UpdateUserCache, which adds new files and replaces changed ones. The writers make all
// thumbnails first and then change the rows in one transaction on the connection that their caller
// or they themselves have opened. Thumbnail lists run parallel to the file lists, so neither may
// be reordered in between.
const wchar_t kCreateTable[] =
    L"create table ovThumbsTable(ImgNo INTEGER PRIMARY KEY,ImgName, ImgThumb,FileSize INTEGER, "
    L"ThumbWidth INTEGER,ThumbHeight INTEGER,Type INTEGER,ResrvInt INTEGER, ResrvStr)";
// ImgNo is not listed, so the database assigns it, and a replaced row can move in the paging
// order. Type stays null, so these rows do not match a query that filters by Type.
const wchar_t kInsertRow[] =
    L"insert into ovThumbsTable(ImgName, ImgThumb,FileSize, ThumbWidth,ThumbHeight,ResrvInt, ResrvStr) "
    L"values (?,?,?,?,?,?,?)";
// The name must have the form that was stored, which UserRowName gives for user files.
const wchar_t kDeleteByName[] = L"delete from ovThumbsTable where ImgName = ?";

std::wstring CachesFileNamePart(const std::wstring& path) {
  const size_t cut = path.find_last_of(L"/\\");
  return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// The size of a file that can be opened for reading (low 32 bits); false
// when it is missing or cannot be opened.
bool ReadFileSize(const std::wstring& path, DWORD* size) {
  // Sharing is for reading only, so the open also fails while another handle has the file open for
  // writing.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  *size = GetFileSize(file, nullptr);
  CloseHandle(file);
  return true;
}

// Binds in the column order of kInsertRow, counting from 0. The thumbnail must have pixels, since
// the blob length is taken from its width and height; callers skip entries without them.
bool InsertRow(CSQLStatement* insert, const std::wstring& name, const ResThumbInfo& thumb, DWORD size) {
  BindText16(insert, 0, name);
  BindBlob(insert, 1, thumb.pPixels, thumb.nWidth * thumb.nHeight * 4);
  // The cast can turn a large size negative, and the readers cast it back to DWORD. 3000000000 is
  // stored as -1294967296 and compares equal again after reading.
  BindInt(insert, 2, static_cast<int>(size));
  BindInt(insert, 3, thumb.nWidth);
  BindInt(insert, 4, thumb.nHeight);
  BindInt(insert, 5, 0);
  BindText16(insert, 6, std::wstring());
  return ExecuteStatement(insert);
}

void FreeThumbs(std::vector<ResThumbInfo>& thumbs) {
  for (ResThumbInfo& t : thumbs) delete[] t.pPixels;
  thumbs.clear();
}

// Frees the thumbnails whatever way the routine ends.
struct ThumbsGuard {
  // A reference, so the guard must be declared after the vector it frees and go out of scope
  // before it.
  std::vector<ResThumbInfo>& thumbs;
  ~ThumbsGuard() { FreeThumbs(thumbs); }
};

}  // namespace

// ---- thumbnails and scans ------------------------------------------------------------

int CGetDiaryEditRes::MakeThumbnails(const CacheFileList& files, std::vector<ResThumbInfo>& out) {
  int result = 0;
  for (const CacheFileEntry& entry : files) {
    ResThumbInfo thumb;
    Gdiplus::Bitmap picture(entry.strPath.c_str());
    // A picture that did not load gets size 0 and skips the scaling, which divides by both sizes.
    const long long w = picture.GetLastStatus() == Gdiplus::Ok ? picture.GetWidth() : 0;
    const long long h = picture.GetLastStatus() == Gdiplus::Ok ? picture.GetHeight() : 0;
    if (w > 0 && h > 0) {
      // 80 wide, or 60 high when that would be higher; never 0.
      long long tw = RES_THUMB_MAX_WIDTH;
      // 400 x 300 gives 80 x 60. 300 x 600 would give 80 x 160, so it becomes 30 x 60. 4000 x 10
      // would round down to a height of 0 and is raised to 1.
      long long th = std::max<long long>(1, h * RES_THUMB_MAX_WIDTH / w);
      if (th > RES_THUMB_MAX_HEIGHT) {
        th = RES_THUMB_MAX_HEIGHT;
        tw = std::max<long long>(1, w * RES_THUMB_MAX_HEIGHT / h);
      }
      // The caller owns the image returned here, so the smart pointer deletes it on every path.
      std::unique_ptr<Gdiplus::Image> small(picture.GetThumbnailImage(UINT(tw), UINT(th)));
      auto* bitmap = dynamic_cast<Gdiplus::Bitmap*>(small.get());
      Gdiplus::BitmapData data{};
      Gdiplus::Rect rect(0, 0, int(tw), int(th));
      if (bitmap && bitmap->LockBits(&rect, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) == Gdiplus::Ok) {
        // Straight B, G, R, A, copied row by row along the lock's stride.
        thumb.nWidth = int(tw);
        thumb.nHeight = int(th);
        thumb.pPixels = new BYTE[size_t(tw) * size_t(th) * 4];
        for (int y = 0; y < thumb.nHeight; ++y) {
          std::memcpy(thumb.pPixels + size_t(y) * size_t(tw) * 4,
                      static_cast<const BYTE*>(data.Scan0) + ptrdiff_t(y) * data.Stride, size_t(tw) * 4);
        }
        bitmap->UnlockBits(&data);
      }
    }
    if (!thumb.pPixels) result = -1;  // no picture: skipped by the callers
    out.push_back(thumb);
  }
  return result;
}

// Appends the matching files of one folder, without its subfolders. The folder must end in a
// separator, because names are joined to it directly. An empty ext accepts every plain file name.
int CGetDiaryEditRes::ScanFolder(const std::wstring& folder, const std::wstring& ext, CacheFileList& out) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return -1;
  CacheFileList found;
  do {
    const std::wstring name = data.cFileName;
    // A name the file functions would read as a path is no file of this folder.
    if (!platform::IsPlainName(name) || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    if (!ext.empty() && name.find(ext) == std::wstring::npos) continue;
    CacheFileEntry entry;
    entry.strPath = folder + name;
    entry.dwSize = data.nFileSizeLow;
    found.push_back(entry);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  // The file system promises no order. Sorting by path fixes the order of insertion, and so the
  // ImgNo order in which a new cache is paged.
  std::sort(found.begin(), found.end(),
            [](const CacheFileEntry& a, const CacheFileEntry& b) { return a.strPath < b.strPath; });
  out.insert(out.end(), found.begin(), found.end());
  return 0;
}

// ---- the refresh ---------------------------------------------------------------------------

int CGetDiaryEditRes::RefreshAllCaches() {
  for (int kind = 0; kind < RES_KIND_COUNT; ++kind) {
    // The results are ignored, so a failure in one cache does not keep the others from being
    // refreshed.
    RefreshLocalCache(kind);
    RefreshOnlineCache(kind);
    RefreshUserCache(kind);
  }
  return 0;
}

int CGetDiaryEditRes::RefreshLocalCache(int kind) {
  if (kind == RES_KIND_USERPHOTO) return 0;
  const std::wstring path = GetCachePath(kind, CACHE_SOURCE_LOCAL);
  // Unlike the readers, this opens the cache without first asking whether the file exists, since
  // building a new one is its job.
  if (path.empty() || OpenDB(path) != 0) return -1;
  CDBOperationGuard operation(this);
  // An existing local cache is never rebuilt; a damaged one is left alone.
  const int found = FindTable(L"ovThumbsTable");
  if (found != 0) return found == 1 ? 0 : -1;
  std::wstring folder;
  GetRootFolder(kind, folder);
  AppendKindFolder(kind, folder);
  std::wstring ext;
  AppendKindExtension(kind, ext);
  CacheFileList files;
  // If the folder cannot be scanned, no table is made and a later refresh tries again.
  if (ScanFolder(folder, ext, files) != 0) return -1;
  return BuildCache(kind, files);
}

// Works on the connection that RefreshLocalCache has open, so it must be called while that guard
// is alive.
int CGetDiaryEditRes::BuildCache(int /*kind*/, const CacheFileList& files) {
  std::vector<ResThumbInfo> thumbs;
  ThumbsGuard freeThumbs{thumbs};
  // Decoding is slow, so it is done before the transaction begins.
  const int made = MakeThumbnails(files, thumbs);

  // The table and its rows appear together: a build that fails leaves no
  // table (closing the connection rolls the transaction back), so the next
  // refresh builds again.
  if (!BeginTransaction()) return -1;
  if (!Exec(kCreateTable)) return -1;
  CStatementGuard insert(CreateStatement16(m_pDBHandle, kInsertRow));
  if (!insert) return -1;
  for (size_t i = 0; i < files.size(); ++i) {
    if (!thumbs[i].pPixels) continue;
    // Local rows hold the bare file name, which GetItemPath joins to the kind folder.
    if (!InsertRow(insert.Get(), CachesFileNamePart(files[i].strPath), thumbs[i], files[i].dwSize)) return -1;
  }
  // Lets the insert statement go before the commit; the other writers do this with a block.
  insert.Reset(nullptr);
  if (!CommitTransaction()) return -1;
  // The rows are committed by now; -1 here means that some files gave no thumbnail.
  return made;
}

int CGetDiaryEditRes::RefreshOnlineCache(int kind) {
  const std::wstring path = GetCachePath(kind, CACHE_SOURCE_ONLINE);
  if (path.empty()) return -1;
  // A cache file that is present is kept and not fetched again. To get a newer one, the file has
  // to be deleted first.
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return 0;
  std::wstring url;
  if (GetOnlineUrl(CACHE_SOURCE_ONLINE, kind, L"ovthumbsonline.db", url) == 0) {
    CTools::GetInstance()->DownLoadImage(CString(url.c_str()), CString(path.c_str()));
  }
  return 0;
}

int CGetDiaryEditRes::RefreshUserCache(int kind) {
  // No user cache yet means nothing was imported, which is a success.
  const std::wstring path = GetCachePath(kind, CACHE_SOURCE_USER);
  if (path.empty() || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
  if (OpenDB(path) != 0) return -1;
  CDBOperationGuard operation(this);
  const int found = FindTable(L"ovThumbsTable");
  if (found != 1) return found == 0 ? 0 : -1;

  std::vector<std::wstring> gone;
  // Runs parallel to changed. The stored names are kept because themes hold a bare name there,
  // while changed holds the full path.
  std::vector<std::wstring> changedNames;
  CacheFileList changed;
  {
    // The block closes the reading statement before rows of the same table are changed.
    CStatementGuard rows(CreateStatement16(m_pDBHandle, L"select ImgName, FileSize from ovThumbsTable"));
    if (!rows) return -1;
    while (FetchRow(rows.Get())) {
      const std::wstring name = GetColumnText16(rows.Get(), 0);
      const DWORD stored = static_cast<DWORD>(GetColumnInt(rows.Get(), 1));
      CacheFileEntry entry;
      entry.strPath = UserRowPath(kind, name);
      // A file that is missing or cannot be opened counts as gone, and its row is removed below.
      if (!ReadFileSize(entry.strPath, &entry.dwSize)) {
        gone.push_back(name);
      } else if (entry.dwSize != stored) {
        entry.nState = 3;
        changed.push_back(entry);
        changedNames.push_back(name);
      }
    }
    if (!FetchFinished(rows.Get())) return -1;
  }
  if (gone.empty() && changed.empty()) return 0;

  std::vector<ResThumbInfo> thumbs;
  ThumbsGuard freeThumbs{thumbs};
  const int made = MakeThumbnails(changed, thumbs);

  // A changed file's row is replaced as a whole or not at all.
  if (!BeginTransaction()) return -1;
  {
    CStatementGuard remove(CreateStatement16(m_pDBHandle, kDeleteByName));
    if (!remove) return -1;
    for (const std::wstring& name : gone) {
      BindText16(remove.Get(), 0, name);
      if (!ExecuteStatement(remove.Get())) return -1;
    }
    // The old rows go first, and the same names are inserted again below. A changed file that no
    // longer loads as a picture ends up with no row.
    for (const std::wstring& name : changedNames) {
      BindText16(remove.Get(), 0, name);
      if (!ExecuteStatement(remove.Get())) return -1;
    }
  }
  {
    CStatementGuard insert(CreateStatement16(m_pDBHandle, kInsertRow));
    if (!insert) return -1;
    for (size_t i = 0; i < changed.size(); ++i) {
      if (!thumbs[i].pPixels) continue;
      if (!InsertRow(insert.Get(), changedNames[i], thumbs[i], changed[i].dwSize)) return -1;
    }
  }
  if (!CommitTransaction()) return -1;
  return made;
}

// ---- adding files --------------------------------------------------------------------------

int CGetDiaryEditRes::UpdateUserCache(int kind, int source, const ResPathList& files) {
  const std::wstring path = GetCachePath(kind, source);
  if (path.empty()) return -1;
  return AddFilesToCache(kind, path, files);
}

int CGetDiaryEditRes::AddFilesToCache(int kind, const std::wstring& cachePath, const ResPathList& files) {
  if (OpenDB(cachePath) != 0) return -1;
  CDBOperationGuard operation(this);
  // The first import of a kind creates the table.
  if (EnsureTable(L"ovThumbsTable", kCreateTable) != 0) return -1;

  CacheFileList entries;
  for (const std::wstring& file : files) {
    CacheFileEntry entry;
    entry.strPath = file;
    // Files that cannot be opened are left out without an error.
    if (ReadFileSize(file, &entry.dwSize)) entries.push_back(entry);
  }

  {
    CStatementGuard rows(CreateStatement16(m_pDBHandle, L"select ImgName, FileSize from ovThumbsTable"));
    if (!rows) return -1;
    // The stored rows are read once into memory, so matching the files needs no query per file.
    std::vector<std::pair<std::wstring, DWORD>> stored;
    while (FetchRow(rows.Get())) {
      stored.emplace_back(GetColumnText16(rows.Get(), 0), static_cast<DWORD>(GetColumnInt(rows.Get(), 1)));
    }
    if (!FetchFinished(rows.Get())) return -1;
    for (CacheFileEntry& entry : entries) {
      const std::wstring name = UserRowName(kind, entry.strPath);
      for (const auto& row : stored) {
        if (row.first == name) {
          // 2 marks a file whose row is up to date, 3 one whose row must be replaced. A file
          // without a row keeps its initial state and is treated as new.
          entry.nState = row.second == entry.dwSize ? 2 : 3;
          break;
        }
      }
    }
  }

  CacheFileList work;
  for (const CacheFileEntry& entry : entries) {
    // From here on, indexes refer to work, not to entries, and thumbs is parallel to work.
    if (entry.nState != 2) work.push_back(entry);
  }
  if (work.empty()) return 0;
  std::vector<ResThumbInfo> thumbs;
  ThumbsGuard freeThumbs{thumbs};
  const int made = MakeThumbnails(work, thumbs);

  if (!BeginTransaction()) return -1;
  {
    CStatementGuard remove(CreateStatement16(m_pDBHandle, kDeleteByName));
    if (!remove) return -1;
    for (const CacheFileEntry& entry : work) {
      // Only a changed file has an old row to remove.
      if (entry.nState != 3) continue;
      BindText16(remove.Get(), 0, UserRowName(kind, entry.strPath));
      if (!ExecuteStatement(remove.Get())) return -1;
    }
  }
  {
    CStatementGuard insert(CreateStatement16(m_pDBHandle, kInsertRow));
    if (!insert) return -1;
    for (size_t i = 0; i < work.size(); ++i) {
      if (!thumbs[i].pPixels) continue;
      if (!InsertRow(insert.Get(), UserRowName(kind, work[i].strPath), thumbs[i], work[i].dwSize)) return -1;
    }
  }
  if (!CommitTransaction()) return -1;
  return made;
}
