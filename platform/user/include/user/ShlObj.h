// The shell namespace the folder trees walk: the desktop at the root, its
// folders, the home folder and a virtual "计算机" holding "/" and the mounted
// volumes; folder objects that list, name, compare and open their items;
// item id lists; the shell's allocator; and the system icon lists. Qt-free.
//
// Item ids are of this layer's own design. An id list is a run of items,
// each a USHORT byte count (counting itself) followed by its bytes, and ends
// with a count of 0; the desktop's id list is that terminator alone. An
// item's bytes are the native (UTF-8) full path of a file or folder, or the
// name of a virtual folder ("::computer"). So an absolute id list is its
// parent's absolute list followed by its own relative item, and a path item
// from ILCreateFromPathW is one of these. Blocks come from the shell's
// allocator (SHGetMalloc), which is task memory: CoTaskMemFree and ILFree
// free them too.
#pragma once

#include "kernel/KnownFolders.h"
#include "kernel/Memory.h"
#include "user/CommCtrl.h"
#include "user/ShellApi.h"

// ---- item id lists ----------------------------------------------------------------
typedef LPITEMIDLIST PIDLIST_RELATIVE;
typedef LPCITEMIDLIST PCUIDLIST_RELATIVE;
typedef LPITEMIDLIST PITEMID_CHILD;
typedef LPCITEMIDLIST PCUITEMID_CHILD;
typedef const LPCITEMIDLIST* PCUITEMID_CHILD_ARRAY;

// Bytes of the list with its terminator (0 for null).
UINT ILGetSize(LPCITEMIDLIST pidl);
// The item after the first one, or null at the terminator.
LPITEMIDLIST ILGetNext(LPCITEMIDLIST pidl);
// The last item (the terminator itself for an empty list).
LPITEMIDLIST ILFindLastID(LPCITEMIDLIST pidl);
// A copy from the shell's allocator; null for null.
LPITEMIDLIST ILClone(LPCITEMIDLIST pidl);
// A new list of first's items followed by second's (either may be null).
LPITEMIDLIST ILCombine(LPCITEMIDLIST first, LPCITEMIDLIST second);

// ---- the shell's allocator --------------------------------------------------------
struct IMalloc : IUnknown {
  virtual void* Alloc(SIZE_T bytes) = 0;
  virtual void* Realloc(void* block, SIZE_T bytes) = 0;
  virtual void Free(void* block) = 0;
};
extern const IID IID_IMalloc;

// The process's one allocator (task memory), with a reference for the caller.
HRESULT SHGetMalloc(IMalloc** malloc);

// ---- names ------------------------------------------------------------------------
#define STRRET_WSTR 0x0000
#define STRRET_OFFSET 0x0001
#define STRRET_CSTR 0x0002

// A name handed out by a folder. The folders here always answer
// STRRET_WSTR: pOleStr comes from the shell's allocator and the caller frees
// it (StrRetToBufW does).
typedef struct _STRRET {
  UINT uType;
  union {
    LPWSTR pOleStr;
    UINT uOffset;
    char cStr[MAX_PATH];
  };
} STRRET;

// Copies the name into `buffer` (cut to count - 1 characters and a
// terminator) and frees a STRRET_WSTR string. `item` serves STRRET_OFFSET.
HRESULT StrRetToBufW(STRRET* name, LPCITEMIDLIST item, LPWSTR buffer, UINT count);

typedef DWORD SHGDNF;
#define SHGDN_NORMAL 0x0000      // the name shown to the user
#define SHGDN_INFOLDER 0x0001    // the name within its folder
#define SHGDN_FORPARSING 0x8000  // the full path (with INFOLDER: the file name)

// ---- folders ----------------------------------------------------------------------
typedef DWORD SHCONTF;
#define SHCONTF_FOLDERS 0x0020
#define SHCONTF_NONFOLDERS 0x0040
#define SHCONTF_INCLUDEHIDDEN 0x0080  // without it names starting with '.' are left out

typedef ULONG SFGAOF;
#define SFGAO_FILESYSANCESTOR 0x10000000L
#define SFGAO_FOLDER 0x20000000L
#define SFGAO_FILESYSTEM 0x40000000L
#define SFGAO_HASSUBFOLDER 0x80000000L

// The items of one folder, taken when the folder was asked. Next hands out
// single-item lists from the shell's allocator; S_FALSE when fewer than
// asked were left.
struct IEnumIDList : IUnknown {
  virtual HRESULT Next(ULONG count, PITEMID_CHILD* items, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumIDList** copy) = 0;
};
extern const IID IID_IEnumIDList;

struct IBindCtx;  // never used: callers pass null

// A folder of the namespace. Item ids passed to it are relative to it.
struct IShellFolder : IUnknown {
  // The folder's items. A folder that cannot be read answers S_OK with an
  // empty list.
  virtual HRESULT EnumObjects(HWND owner, SHCONTF flags, IEnumIDList** items) = 0;
  // The folder object of an item (IID_IShellFolder); E_FAIL for an item
  // that is not a folder (or no longer exists).
  virtual HRESULT BindToObject(PCUIDLIST_RELATIVE pidl, IBindCtx* bind, REFIID iid, void** out) = 0;
  // Column 0 (LOWORD of lParam): the shell's order — the home folder, the
  // computer, "/" and the volumes first, then folders before files, then
  // names ignoring case. The result's code (its low 16 bits) is negative,
  // zero or positive.
  virtual HRESULT CompareIDs(LPARAM lParam, PCUIDLIST_RELATIVE first, PCUIDLIST_RELATIVE second) = 0;
  // On entry *attributes are the ones asked for; on return those that every
  // item has.
  virtual HRESULT GetAttributesOf(UINT count, PCUITEMID_CHILD_ARRAY items, SFGAOF* attributes) = 0;
  virtual HRESULT GetDisplayNameOf(PCUITEMID_CHILD item, SHGDNF flags, STRRET* name) = 0;
};
extern const IID IID_IShellFolder;

// The root of the namespace, with a reference for the caller.
HRESULT SHGetDesktopFolder(IShellFolder** folder);

#ifndef MAKE_HRESULT
#define MAKE_HRESULT(sev, fac, code) \
  ((HRESULT)(((unsigned long)(sev) << 31) | ((unsigned long)(fac) << 16) | ((unsigned long)(code))))
#endif
#ifndef HRESULT_CODE
#define HRESULT_CODE(hr) ((hr) & 0xFFFF)
#endif
#ifndef SEVERITY_SUCCESS
#define SEVERITY_SUCCESS 0
#endif

// ---- file information and the system icon lists ------------------------------------
typedef struct _SHFILEINFOW {
  HICON hIcon;
  int iIcon;
  DWORD dwAttributes;
  WCHAR szDisplayName[MAX_PATH];
  WCHAR szTypeName[80];
} SHFILEINFOW;

#define SHGFI_LARGEICON 0x000000000
#define SHGFI_SMALLICON 0x000000001
#define SHGFI_OPENICON 0x000000002
#define SHGFI_PIDL 0x000000008
#define SHGFI_DISPLAYNAME 0x000000200
#define SHGFI_SYSICONINDEX 0x000004000

// Information on a path (or, with SHGFI_PIDL, an absolute id list passed
// as the path). With SHGFI_SYSICONINDEX: iIcon is the item's index in the
// system icon list and the list (16 × 16 with SHGFI_SMALLICON, else
// 32 × 32) is returned; it belongs to the system, never destroy it. Each
// kind of item (desktop, computer, drive, home, folder, open folder, file)
// has one index, the same in both lists for the life of the process.
// SHGFI_DISPLAYNAME: the name the folders show. Other requests return
// non-zero on success, 0 for an item that does not exist (a drive path
// such as "C:\" asks only for the icon list and always gets it).
DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags);

#define SHFILEINFO SHFILEINFOW
#define SHGetFileInfo SHGetFileInfoW
#define StrRetToBuf StrRetToBufW
