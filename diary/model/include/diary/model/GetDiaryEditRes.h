// CGetDiaryEditRes: the catalogue of the resources the diary editor offers
// (backgrounds, user photos, regions, photo frames, ornaments, fonts and
// themes). Each kind lives in a folder of its own with up to three SQLite
// thumbnail caches: the local cache of what is installed there, the online
// cache of what the resource server offers, and the user cache of imported
// files. The library counts and pages the caches, finds the file behind an
// item, and builds and refreshes the caches.
//
// Item positions: a kind's items are numbered from 1, the local cache's rows
// first, then the user cache's; inside one cache position n is the n-th row
// in ImgNo order, so rows deleted from the middle leave no holes.
//
// Every operation opens its cache, works and closes it again (one connection
// per operation). Calls on one object come from one thread at a time.
#pragma once

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "kernel/Kernel.h"
#include "store/BaseDBInterface.h"

// The resource kinds; the numbers travel in drag payloads and strip settings.
enum ResKind {
  RES_KIND_BKGROUND = 0,    // "BKGround/", ".bkg"
  RES_KIND_USERPHOTO = 1,   // "UserPhoto/" under the person's data folder, any file
  RES_KIND_REGION = 2,      // "Region/", ".png"
  RES_KIND_PHOTOFRAME = 3,  // "PhotoFrame/", ".jpg" (with its mask beside it)
  RES_KIND_ORNAMENT = 4,    // "Ornament/", ".orn"
  RES_KIND_FONT = 5,        // "Font/", ".fon" (the file name is the face name)
  RES_KIND_THEME = 6,       // "Theme/", ".tmp" (a JPEG picture of the theme)
  RES_KIND_COUNT = 7
};

// The three caches of a kind folder.
enum CacheSource {
  CACHE_SOURCE_LOCAL = 1,   // "ovthumbs.db": files installed in the kind folder
  CACHE_SOURCE_ONLINE = 2,  // "ovthumbsonline.db": items the resource server offers
  CACHE_SOURCE_USER = 3     // "ovuserthumbs.db": files the user imported
};

#define RES_THUMB_MAX_WIDTH 80
#define RES_THUMB_MAX_HEIGHT 60
#define RES_NAME_CHARS 260

// One cache row as the library hands it out. The caller owns the pixel
// buffer (made with new[]) and frees it, e.g. with FreeResThumbList.
struct ResThumbInfo {
  int nWidth = 0;
  int nHeight = 0;
  int nSource = 0;  // CacheSource of the row
  int nType = 0;    // the row's category (Type), 0 when NULL
  int nImgNo = 0;
  wchar_t szTitle[RES_NAME_CHARS] = {};  // ImgName without folder and extension
  wchar_t szName[RES_NAME_CHARS] = {};   // ImgName as stored
  // nWidth × nHeight × 4 bytes, B, G, R, A (straight alpha), rows top-down
  // one after another; null for a theme row without a thumbnail.
  BYTE* pPixels = nullptr;
};

typedef std::list<ResThumbInfo> ResThumbList;
typedef std::list<std::wstring> ResPathList;
typedef std::list<int> ResImgNoList;
typedef std::list<std::pair<int, std::wstring>> ResTypeList;  // (TypeNumber, TypeContent)

// Frees the pixel buffers of every record and empties the list.
void FreeResThumbList(ResThumbList& list);

class CGetDiaryEditRes : public CBaseDBInterface {
 public:
  // The root is the program folder.
  CGetDiaryEditRes();
  // The root is the given folder (a separator is added when missing).
  explicit CGetDiaryEditRes(const std::wstring& rootFolder);
  ~CGetDiaryEditRes() override;

  // ---- counting and paging ------------------------------------------------
  // Counts the local and the user cache of the kind and keeps both counts
  // (the local count is 0 for user photos); total = their sum. Always 0; an
  // invalid kind gives total 0.
  int GetItemCount(int kind, int* total);
  // Rows of one cache (of one category when type is not −1) into *count; the
  // caller zeroes it first. −1 for an invalid kind or source, a cache that is
  // missing, damaged or locked, or one without its table.
  int CountCacheItems(int kind, int source, int* count, int type = -1);
  // Items at positions first … last across the local and the user cache (the
  // strip passes last one past its page), appended to out. −1 for an invalid
  // kind; else 0.
  int GetItemRange(int kind, int first, int last, ResThumbList& out);
  // Rows of one cache at positions first … last − 1 (first = last: the one
  // row at first), of one category when type is not −1, appended to out. Rows
  // without a usable thumbnail are left out, except themes, which come
  // without pixels. −1 for an invalid kind or source, a missing, damaged or
  // locked cache or one without its table.
  int QueryItems(int kind, int source, int first, int last, ResThumbList& out, int type = -1);
  // The categories of the kind from the cache's ovThumbsTypeTable. −1 for
  // user photos, fonts, an invalid kind and a damaged or locked cache; else 0
  // (also when the source is invalid or there is no such table).
  int GetTypeList(int kind, int source, ResTypeList& out);

  // ---- paths ------------------------------------------------------------------
  // The file behind the item at a position (as GetItemRange numbers them,
  // using the local count of the last GetItemCount); fonts give the face
  // name. Output untouched when there is no such item. −1 for an invalid kind.
  int GetItemPathByIndex(int kind, int index, std::wstring& path);
  // The file of the row with that ImgNo in one cache: local rows lie in the
  // kind folder, user rows where they are stored, online rows in the kind
  // folder too, fetched first when missing (a frame with its mask). Output
  // untouched when the source is invalid or the row is missing; −1 only for
  // an invalid kind.
  int GetItemPath(int kind, int source, int imgNo, std::wstring& path);
  // Themes only (−1 for other kinds): the SerialNumber of the template with
  // that TemplateNo in the theme folder's "ovthumbs.db"; *serial is left
  // alone when there is none. 0 for themes.
  int GetTemplateSerialNumber(int kind, int templateNo, int* serial);
  // The root of the kind: the person's data folder for user photos (−1 when
  // nobody is logged in), the library's root for the rest. −1 for an invalid
  // kind.
  int GetRootFolder(int kind, std::wstring& path);
  // Append the kind's folder ("BKGround/" …), its extension (".bkg" …) or the
  // source's cache file name; non-zero for an invalid kind or source.
  int AppendKindFolder(int kind, std::wstring& path);
  int AppendKindExtension(int kind, std::wstring& text);
  int AppendCacheDbName(int source, std::wstring& path);
  // The online address of a name: base address + the kind's online folder +
  // the name, percent-encoded as UTF-8. Only for the online source; −1 for
  // other sources, an invalid kind, an unsafe name, or while no base address
  // is set.
  int GetOnlineUrl(int source, int kind, const std::wstring& name, std::wstring& url);
  // The resource server's base address ("http://host/Photo/"); empty (the
  // default) while the program has no server to reach.
  static void SetOnlineBaseUrl(const std::wstring& base);
  static std::wstring GetOnlineBaseUrl();

  // ---- caches -----------------------------------------------------------------
  // For kinds 0 to 6 in order: the local cache is built when it has no table,
  // the online cache fetched when missing, the user cache cleaned of rows
  // whose files are gone and renewed for files that changed. Always 0.
  int RefreshAllCaches();
  // Adds the new and changed files of the list to the kind's cache of that
  // source (created when missing). Files that are missing are left out;
  // files that are no pictures are skipped and make the result −1, the rest
  // is added. −1 also for an invalid kind or source or an unusable cache.
  virtual int UpdateUserCache(int kind, int source, const ResPathList& files);
  // Deletes the rows of those ImgNo values (every row for an empty list) from
  // the kind's user cache; the files stay. −1 for an invalid kind, a missing
  // or unusable cache or a delete that did not complete.
  int DeleteUserItem(int kind, const ResImgNoList& imgNos);

  // The cache file of a kind and source (root + kind folder + file name);
  // empty for an invalid kind or source.
  std::wstring GetCachePath(int kind, int source);

 protected:
  // The working record of the cache maintenance.
  struct CacheFileEntry {
    std::wstring strPath;
    DWORD dwSize = 0;
    int nState = 1;  // 1 new, 2 unchanged, 3 changed
  };
  typedef std::vector<CacheFileEntry> CacheFileList;

  int RefreshLocalCache(int kind);
  int RefreshOnlineCache(int kind);
  int RefreshUserCache(int kind);
  // On the open connection: creates the table and inserts one row per
  // scanned file, in one transaction.
  int BuildCache(int kind, const CacheFileList& files);
  int AddFilesToCache(int kind, const std::wstring& cachePath, const ResPathList& files);
  // Lists the files of the folder whose names contain ext (every file for an
  // empty ext), sorted by name. −1 when the folder cannot be listed.
  int ScanFolder(const std::wstring& folder, const std::wstring& ext, CacheFileList& out);
  // One record per file, in order; a file that is no picture gets a record
  // without pixels. 0, or −1 when any file gave no thumbnail.
  int MakeThumbnails(const CacheFileList& files, std::vector<ResThumbInfo>& out);
  // The name a user-cache row holds for a file: the full path, for themes
  // the file name; and back from a stored name to the file.
  std::wstring UserRowName(int kind, const std::wstring& path);
  std::wstring UserRowPath(int kind, const std::wstring& stored);
  // Opens an existing cache (never creates one); 0 or −1.
  int OpenExistingCache(const std::wstring& path);

  std::wstring m_strRootFolder;
  int m_nLocalCount[RES_KIND_COUNT];
  int m_nUserCount[RES_KIND_COUNT];
};
