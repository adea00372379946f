// The resource library's catalogue side: kinds, folders and cache files,
// counting and paging the caches, and the file behind an item.
#include "diary/model/GetDiaryEditRes.h"

#include <algorithm>
#include <cwchar>
#include <mutex>

#include "foundation/Tools.h"
#include "kernel/CodePage.h"
#include "kernel/Paths.h"
#include "objects/PhotoObj.h"
#include "store/Person.h"
#include "store/SQLStatement.h"

namespace {

// Finds and reads the thumbnail caches of the resource kinds: it builds folder, cache and download
// paths from a kind and a source, then counts, pages, looks up and deletes rows in the database at
// that path. A database method opens the file, sets a guard, checks that its table is there and
// then runs its statement. GetItemCount must run before GetItemRange or GetItemPathByIndex,
// because it stores the local count that splits one run of positions into local rows first and
// user rows after them. Positions start at 1 and follow ImgNo order, while GetItemPath takes an
// ImgNo itself.
struct KindColumns {
  const wchar_t* folder;
  const wchar_t* extension;
  const wchar_t* onlineFolder;
};

// Indexed directly by kind, so the rows must stay in the order of the kind numbers. Themes are the
// one kind whose online folder differs from the local one.
const KindColumns kKinds[RES_KIND_COUNT] = {
    {L"BKGround/", L".bkg", L"BKGround/"},     {L"UserPhoto/", L"", L"UserPhoto/"},
    {L"Region/", L".png", L"Region/"},         {L"PhotoFrame/", L".jpg", L"PhotoFrame/"},
    {L"Ornament/", L".orn", L"Ornament/"},     {L"Font/", L".fon", L"Font/"},
    {L"Theme/", L".tmp", L"Template/"},
};

// Indexed by source - 1, so the order must follow the source numbers.
const wchar_t* const kCacheFiles[] = {L"ovthumbs.db", L"ovthumbsonline.db", L"ovuserthumbs.db"};

bool ValidKind(int kind) { return kind >= 0 && kind < RES_KIND_COUNT; }
bool ValidSource(int source) { return source >= CACHE_SOURCE_LOCAL && source <= CACHE_SOURCE_USER; }

size_t LastSeparator(const std::wstring& path) { return path.find_last_of(L"/\\"); }

std::wstring FileNamePart(const std::wstring& path) {
  const size_t cut = LastSeparator(path);
  return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// The name without its folder and without the extension of its file name.
std::wstring TitleOf(const std::wstring& name) {
  // The folder goes first, so a dot in a folder name cannot be taken for the extension.
  // "a/b.c.png" gives "b.c".
  std::wstring title = FileNamePart(name);
  const size_t dot = title.rfind(L'.');
  if (dot != std::wstring::npos) title.erase(dot);
  return title;
}

void CopyChars(wchar_t* out, const std::wstring& text) {
  // Longer names are cut to leave room for the closing zero, so out must hold RES_NAME_CHARS
  // characters. Paths do not suffer from the cut, because GetItemPath reads the name from the
  // cache again.
  const size_t n = std::min<size_t>(text.size(), RES_NAME_CHARS - 1);
  std::wmemcpy(out, text.data(), n);
  out[n] = 0;
}

// A name from outside may become a local file name only when it has no
// folder, no "..", no drive and is not empty.
bool IsSafeLocalName(const std::wstring& name) {
  return platform::IsPlainName(name) && name.find(L':') == std::wstring::npos;
}

// Every byte but the unreserved characters of a URL becomes %XX.
std::wstring PercentEncode(const std::wstring& name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::wstring out;
  // The encoding works on UTF-8 bytes, not on characters: a space becomes %20, and an e with an
  // acute accent becomes %C3%A9.
  for (unsigned char b : platform::ToUtf8(name)) {
    const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                       b == '-' || b == '.' || b == '_' || b == '~';
    if (plain) {
      out += static_cast<wchar_t>(b);
    } else {
      out += L'%';
      out += static_cast<wchar_t>(kHex[b >> 4]);
      out += static_cast<wchar_t>(kHex[b & 15]);
    }
  }
  return out;
}

bool EditResFileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Guards g_onlineBase, which every instance shares.
std::mutex g_baseLock;
std::wstring g_onlineBase;

}  // namespace

// Releases the pixel arrays that QueryItems allocates. Whoever receives a list must call this, and
// entries without pixels do no harm, since delete[] accepts null.
void FreeResThumbList(ResThumbList& list) {
  for (ResThumbInfo& info : list) delete[] info.pPixels;
  list.clear();
}

CGetDiaryEditRes::CGetDiaryEditRes() : CGetDiaryEditRes(CTools::ExeFolder()) {}

CGetDiaryEditRes::CGetDiaryEditRes(const std::wstring& rootFolder) : m_strRootFolder(rootFolder) {
  // Later code appends folder names directly, so the root must end in a separator. An empty root
  // stays empty and gives relative paths.
  if (!m_strRootFolder.empty() && LastSeparator(m_strRootFolder) != m_strRootFolder.size() - 1) {
    m_strRootFolder += L'/';
  }
  std::fill(std::begin(m_nLocalCount), std::end(m_nLocalCount), 0);
  std::fill(std::begin(m_nUserCount), std::end(m_nUserCount), 0);
}

CGetDiaryEditRes::~CGetDiaryEditRes() = default;

// ---- folders and names ---------------------------------------------------------

int CGetDiaryEditRes::GetRootFolder(int kind, std::wstring& path) {
  if (!ValidKind(kind)) return -1;
  if (kind != RES_KIND_USERPHOTO) {
    path = m_strRootFolder;
    return 0;
  }
  // The person's own data folder, wherever it was moved to.
  CPerson* person = CPerson::GetCurrent();
  // Without a current person there is no place for user photos; path is then left as it was.
  if (!person || person->GetDataFolder().empty()) return -1;
  std::wstring folder = person->GetDataFolder();
  if (LastSeparator(folder) != folder.size() - 1) folder += L'/';
  path = folder;
  return 0;
}

int CGetDiaryEditRes::AppendKindFolder(int kind, std::wstring& path) {
  if (!ValidKind(kind)) return -1;
  path += kKinds[kind].folder;
  return 0;
}

int CGetDiaryEditRes::AppendKindExtension(int kind, std::wstring& text) {
  if (!ValidKind(kind)) return -1;
  text += kKinds[kind].extension;
  return 0;
}

int CGetDiaryEditRes::AppendCacheDbName(int source, std::wstring& path) {
  if (!ValidSource(source)) return -1;
  path += kCacheFiles[source - 1];
  return 0;
}

// Joins root, kind folder and cache file name. An empty result means a bad kind or source, or no
// root folder, and callers treat it as "no cache".
std::wstring CGetDiaryEditRes::GetCachePath(int kind, int source) {
  std::wstring path;
  if (!ValidSource(source) || GetRootFolder(kind, path) != 0) return std::wstring();
  AppendKindFolder(kind, path);
  AppendCacheDbName(source, path);
  return path;
}

void CGetDiaryEditRes::SetOnlineBaseUrl(const std::wstring& base) {
  std::lock_guard<std::mutex> lock(g_baseLock);
  g_onlineBase = base;
}

std::wstring CGetDiaryEditRes::GetOnlineBaseUrl() {
  std::lock_guard<std::mutex> lock(g_baseLock);
  // The copy is made before the lock is released, so a caller can go on using it while another
  // thread sets a new base.
  return g_onlineBase;
}

// Builds base, online folder and encoded name. With the region kind, "a b.png" becomes the base
// followed by "/Region/a%20b.png". The url is written only on success.
int CGetDiaryEditRes::GetOnlineUrl(int source, int kind, const std::wstring& name, std::wstring& url) {
  if (source != CACHE_SOURCE_ONLINE || !ValidKind(kind) || !IsSafeLocalName(name)) return -1;
  std::wstring base = GetOnlineBaseUrl();
  if (base.empty()) return -1;
  if (base.back() != L'/') base += L'/';
  url = base + kKinds[kind].onlineFolder + PercentEncode(name);
  return 0;
}

// The form in which a user file is stored in ImgName: the bare name for themes, the path as given
// for other kinds. Comparing, inserting and deleting must all use this form, or rows will not
// match.
std::wstring CGetDiaryEditRes::UserRowName(int kind, const std::wstring& path) {
  return kind == RES_KIND_THEME ? FileNamePart(path) : path;
}

std::wstring CGetDiaryEditRes::UserRowPath(int kind, const std::wstring& stored) {
  if (LastSeparator(stored) != std::wstring::npos) return stored;
  // A bare name (a theme) lies where imports of the kind are copied to.
  std::wstring folder;
  // The person's data folder is tried first, and the root of the kind is the fallback. With a data
  // folder "D:/Data/", the theme "a.tmp" resolves to "D:/Data/Theme/a.tmp".
  if (GetRootFolder(RES_KIND_USERPHOTO, folder) != 0) GetRootFolder(kind, folder);
  AppendKindFolder(kind, folder);
  return folder + stored;
}

int CGetDiaryEditRes::OpenExistingCache(const std::wstring& path) {
  // Readers never make a cache file where there was none.
  if (path.empty() || !EditResFileExists(path)) return -1;
  return OpenDB(path);
}

// ---- counting and paging ---------------------------------------------------------

int CGetDiaryEditRes::CountCacheItems(int kind, int source, int* count, int type) {
  // On the failure paths before a row is read, *count keeps its old value, so callers preset it.
  if (!ValidKind(kind) || !ValidSource(source) || !count) return -1;
  if (OpenExistingCache(GetCachePath(kind, source)) != 0) return -1;
  // Set only after a successful open. It is declared before the statement, so the statement is
  // destroyed first when the method returns.
  CDBOperationGuard operation(this);
  // FindTable gives 1 for a table that is there and 0 for one that is not; other values are
  // failures.
  if (FindTable(L"ovThumbsTable") != 1) return -1;
  CStatementGuard query(CreateStatement16(
      m_pDBHandle, type == -1 ? L"select count(*) from ovThumbsTable"
                              : L"select count(*) from ovThumbsTable where Type = ?"));
  if (!query) return -1;
  // A type of -1 means no filter, and that statement has no parameter to bind.
  if (type != -1) BindInt(query.Get(), 0, type);
  bool any = false;
  while (FetchRow(query.Get())) {
    *count = GetColumnInt(query.Get(), 0);
    any = true;
  }
  // A cache locked by another writer is a failure, not an empty cache.
  return any || FetchFinished(query.Get()) ? 0 : -1;
}

// Counts both caches and keeps the results for later paging. A cache that is missing or cannot be
// read counts as 0, and the return value is 0 even then.
int CGetDiaryEditRes::GetItemCount(int kind, int* total) {
  if (!ValidKind(kind)) {
    if (total) *total = 0;
    return 0;
  }
  int local = 0;
  int user = 0;
  // User photos have no local cache, so their local count stays 0 and every position falls in the
  // user cache.
  if (kind != RES_KIND_USERPHOTO) CountCacheItems(kind, CACHE_SOURCE_LOCAL, &local);
  CountCacheItems(kind, CACHE_SOURCE_USER, &user);
  m_nLocalCount[kind] = local;
  m_nUserCount[kind] = user;
  if (total) *total = local + user;
  return 0;
}

// Appends rows to out and leaves what is already there. The range includes first but not last: 11
// to 21 gives offset 10 and limit 10, so rows 11 to 20. Equal bounds are the exception and read
// that single row. After a failure, out may hold the rows read so far, and the caller still has to
// free them.
int CGetDiaryEditRes::QueryItems(int kind, int source, int first, int last, ResThumbList& out, int type) {
  if (!ValidKind(kind) || !ValidSource(source)) return -1;
  if (OpenExistingCache(GetCachePath(kind, source)) != 0) return -1;
  CDBOperationGuard operation(this);
  if (FindTable(L"ovThumbsTable") != 1) return -1;

  // Positions count rows in ImgNo order; position 0 stands for the start.
  int offset = 0;
  int limit = 0;
  if (first == last) {
    if (first <= 0) return 0;
    offset = first - 1;
    limit = 1;
  } else {
    limit = last - first;
    if (limit <= 0) return 0;  // an empty or reversed range reads nothing
    // Both 0 and 1 as first start at the top row: 0 to 10 reads rows 1 to 10, and 1 to 11 reads
    // the same ones.
    offset = first > 0 ? first - 1 : 0;
  }
  const wchar_t* sql =
      type == -1
          ? L"select ImgNo, ImgName, ImgThumb, ThumbWidth, ThumbHeight, Type from ovThumbsTable "
            L"order by ImgNo ASC limit ? offset ?"
          : L"select ImgNo, ImgName, ImgThumb, ThumbWidth, ThumbHeight, Type from ovThumbsTable "
            L"where Type = ? order by ImgNo ASC limit ? offset ?";
  CStatementGuard query(CreateStatement16(m_pDBHandle, sql));
  if (!query) return -1;
  int bind = 0;
  // The type filter comes first in the SQL text, so the positions of limit and offset shift by one
  // when it is present.
  if (type != -1) BindInt(query.Get(), bind++, type);
  BindInt(query.Get(), bind++, limit);
  BindInt(query.Get(), bind, offset);

  while (FetchRow(query.Get())) {
    CSQLStatement* row = query.Get();
    const int width = GetColumnInt(row, 3);
    const int height = GetColumnInt(row, 4);
    int size = 0;
    const void* blob = GetColumnBlob(row, 2, &size);
    // A thumbnail is usable only with sane sizes and all of its bytes.
    const bool usable = blob && width >= 1 && width <= RES_THUMB_MAX_WIDTH && height >= 1 &&
                        height <= RES_THUMB_MAX_HEIGHT && size >= width * height * 4;
    // A theme stays in the list without pixels, while other kinds drop the row. The limit has
    // already counted a dropped row, so the result can be shorter than the range.
    if (!usable && kind != RES_KIND_THEME) continue;

    ResThumbInfo info;
    info.nSource = source;
    info.nImgNo = GetColumnInt(row, 0);
    info.nType = GetColumnInt(row, 5);
    const std::wstring name = GetColumnText16(row, 1);
    CopyChars(info.szName, name);
    CopyChars(info.szTitle, TitleOf(name));
    if (usable) {
      info.nWidth = width;
      info.nHeight = height;
      // The blob belongs to the statement's current row, so the pixels are copied before the next
      // fetch. The size checks above keep this product small.
      info.pPixels = new BYTE[static_cast<size_t>(width) * height * 4];
      std::memcpy(info.pPixels, blob, static_cast<size_t>(width) * height * 4);
    }
    out.push_back(info);
  }
  // The loop also ends on an error, and FetchFinished tells that apart from the real end of the
  // rows.
  return FetchFinished(query.Get()) ? 0 : -1;
}

// Maps positions over both caches, using the count from the last GetItemCount. With 25 local rows,
// 31 to 41 lies beyond them and becomes 6 to 16 in the user cache. 21 to 31 straddles: local rows
// 21 to 25 come first, then 11 - 5 = 6 user rows. The results of the queries are not passed on, so
// a page may simply come back short.
int CGetDiaryEditRes::GetItemRange(int kind, int first, int last, ResThumbList& out) {
  if (!ValidKind(kind)) return -1;
  const int local = m_nLocalCount[kind];
  if (first < local && last <= local) {
    QueryItems(kind, CACHE_SOURCE_LOCAL, first, last, out, -1);
  } else if (first > local && last > local) {
    QueryItems(kind, CACHE_SOURCE_USER, first - local, last - local, out, -1);
  } else {
    // The page straddles the two caches: the rest of the local rows, then
    // the user rows that fill the page (one more than a page inside one cache).
    const size_t before = out.size();
    QueryItems(kind, CACHE_SOURCE_LOCAL, first, local + 1, out, -1);
    const int got = static_cast<int>(out.size() - before);
    // When no local row came back, last - local gives the user rows directly: with no local rows,
    // 0 to 10 reads 10.
    const int userCount = got == 0 ? last - local : (last - first + 1) - got;
    QueryItems(kind, CACHE_SOURCE_USER, 0, userCount, out, -1);
  }
  return 0;
}

int CGetDiaryEditRes::GetTypeList(int kind, int source, ResTypeList& out) {
  // These two kinds have no type list, which is reported as an error rather than as an empty list.
  if (!ValidKind(kind) || kind == RES_KIND_USERPHOTO || kind == RES_KIND_FONT) return -1;
  if (!ValidSource(source)) return 0;
  const std::wstring path = GetCachePath(kind, source);
  if (path.empty() || !EditResFileExists(path)) return 0;
  if (OpenDB(path) != 0) return -1;
  CDBOperationGuard operation(this);
  const int found = FindTable(L"ovThumbsTypeTable");
  // A cache without the type table is valid and gives no types.
  if (found != 1) return found == 0 ? 0 : -1;
  CStatementGuard query(CreateStatement16(m_pDBHandle, L"select TypeNumber, TypeContent from ovThumbsTypeTable"));
  if (!query) return -1;
  while (FetchRow(query.Get())) {
    out.emplace_back(GetColumnInt(query.Get(), 0), GetColumnText16(query.Get(), 1));
  }
  return FetchFinished(query.Get()) ? 0 : -1;
}

// ---- paths -------------------------------------------------------------------------

int CGetDiaryEditRes::GetItemPath(int kind, int source, int imgNo, std::wstring& path) {
  if (!ValidKind(kind)) return -1;
  if (!ValidSource(source)) return 0;
  std::wstring name;
  bool found = false;
  {
    // The block ends the statement and the guard before any download starts.
    if (OpenExistingCache(GetCachePath(kind, source)) != 0) return 0;
    CDBOperationGuard operation(this);
    if (FindTable(L"ovThumbsTable") != 1) return 0;
    CStatementGuard query(CreateStatement16(m_pDBHandle, L"select ImgName from ovThumbsTable where ImgNo = ?"));
    if (!query) return -1;
    BindInt(query.Get(), 0, imgNo);
    while (FetchRow(query.Get())) {
      name = GetColumnText16(query.Get(), 0);
      found = true;
    }
  }
  if (!found) return 0;

  std::wstring kindFolder;
  GetRootFolder(kind, kindFolder);
  AppendKindFolder(kind, kindFolder);
  if (source == CACHE_SOURCE_LOCAL) {
    // Installed caches hold bare file names; a name with a folder in it is
    // still looked for in the kind folder, never elsewhere.
    path = kindFolder + FileNamePart(name);
    return 0;
  }
  if (source == CACHE_SOURCE_USER) {
    path = UserRowPath(kind, name);
    return 0;
  }

  // Online: the item is kept in the kind folder once fetched.
  if (!IsSafeLocalName(name)) return -1;
  const std::wstring local = kindFolder + name;
  // A file already in the kind folder is used as it is, without asking the server.
  if (!EditResFileExists(local)) {
    std::wstring url;
    if (GetOnlineUrl(CACHE_SOURCE_ONLINE, kind, name, url) == 0) {
      CTools::GetInstance()->DownLoadImage(CString(url.c_str()), CString(local.c_str()));
      if (kind == RES_KIND_PHOTOFRAME) {
        // The frame's mask goes beside it, under the name the photo object
        // looks for.
        std::wstring maskUrl;
        if (GetOnlineUrl(CACHE_SOURCE_ONLINE, kind, FrameMaskPath(name), maskUrl) == 0) {
          CTools::GetInstance()->DownLoadImage(CString(maskUrl.c_str()), CString(FrameMaskPath(local).c_str()));
        }
      }
    }
  }
  path = local;
  return 0;
}

int CGetDiaryEditRes::GetItemPathByIndex(int kind, int index, std::wstring& path) {
  if (!ValidKind(kind)) return -1;
  if (index <= 0) return 0;
  const int local = m_nLocalCount[kind];
  // With 25 local rows, index 25 is local row 25 and index 26 is user row 1.
  const int source = index <= local ? CACHE_SOURCE_LOCAL : CACHE_SOURCE_USER;
  const int position = index <= local ? index : index - local;

  // The ImgNo of the row at that position.
  int imgNo = 0;
  bool found = false;
  {
    if (OpenExistingCache(GetCachePath(kind, source)) != 0) return 0;
    CDBOperationGuard operation(this);
    if (FindTable(L"ovThumbsTable") != 1) return 0;
    CStatementGuard query(
        CreateStatement16(m_pDBHandle, L"select ImgNo from ovThumbsTable order by ImgNo ASC limit 1 offset ?"));
    if (!query) return -1;
    BindInt(query.Get(), 0, position - 1);
    while (FetchRow(query.Get())) {
      imgNo = GetColumnInt(query.Get(), 0);
      found = true;
    }
  }
  if (!found) return 0;

  std::wstring item;
  // If the lookup gives nothing, item stays empty and path becomes empty too.
  GetItemPath(kind, source, imgNo, item);
  if (kind == RES_KIND_FONT) {
    // The file name without its extension is the face name.
    item = FileNamePart(item);
    const size_t dot = item.rfind(L'.');
    if (dot != std::wstring::npos) item.erase(dot);
  }
  path = item;
  return 0;
}

int CGetDiaryEditRes::GetTemplateSerialNumber(int kind, int templateNo, int* serial) {
  if (kind != RES_KIND_THEME) return -1;
  if (OpenExistingCache(GetCachePath(RES_KIND_THEME, CACHE_SOURCE_LOCAL)) != 0) return 0;
  CDBOperationGuard operation(this);
  if (FindTable(L"TemplateIndexTable") != 1) return 0;
  CStatementGuard query(
      CreateStatement16(m_pDBHandle, L"select SerialNumber from TemplateIndexTable where TemplateNo = ?"));
  if (!query) return -1;
  BindInt(query.Get(), 0, templateNo);
  while (FetchRow(query.Get())) {
    // When no row matches, *serial keeps its value and the method still returns 0, so the caller
    // needs a preset to notice.
    if (serial) *serial = GetColumnInt(query.Get(), 0);
  }
  return 0;
}

// ---- deleting imported items ------------------------------------------------------------

int CGetDiaryEditRes::DeleteUserItem(int kind, const ResImgNoList& imgNos) {
  if (!ValidKind(kind)) return -1;
  if (OpenExistingCache(GetCachePath(kind, CACHE_SOURCE_USER)) != 0) return -1;
  CDBOperationGuard operation(this);
  if (FindTable(L"ovThumbsTable") != 1) return -1;
  // An empty list means every row, not none. The imported files themselves stay on disk either
  // way.
  if (imgNos.empty()) return Exec(L"delete from ovThumbsTable") ? 0 : -1;
  CStatementGuard remove(CreateStatement16(m_pDBHandle, L"delete from ovThumbsTable where ImgNo = ?"));
  if (!remove) return -1;
  // One prepared statement is bound again for each number. No transaction is begun here, so after
  // a failure the earlier deletions stand.
  for (int imgNo : imgNos) {
    BindInt(remove.Get(), 0, imgNo);
    if (!ExecuteStatement(remove.Get())) return -1;
  }
  return 0;
}
