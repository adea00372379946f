// The shell's calls the system makes: the notification-area icon, files
// dropped from the file manager and the folder browser. Qt-free.
#pragma once

#include "kernel/Memory.h"
#include "user/WinUser.h"

// ---- notification-area icon ---------------------------------------------------
#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002

#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004
#define NIF_STATE 0x00000008
#define NIF_INFO 0x00000010

#define NIIF_NONE 0x00000000
#define NIIF_INFO 0x00000001
#define NIIF_WARNING 0x00000002
#define NIIF_ERROR 0x00000003

// cbSize is whatever the caller stored (956 on the system it was written
// for); it is never compared with sizeof.
typedef struct _NOTIFYICONDATAW {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  WCHAR szTip[128];
  DWORD dwState;
  DWORD dwStateMask;
  WCHAR szInfo[256];
  union {
    UINT uTimeout;
    UINT uVersion;
  };
  WCHAR szInfoTitle[64];
  DWORD dwInfoFlags;
  GUID guidItem;
  HICON hBalloonIcon;
} NOTIFYICONDATAW, *PNOTIFYICONDATAW;

// Adds, changes or removes the icon (hWnd, uID). The icon's clicks reach
// hWnd as uCallbackMessage (posted) with wParam = uID and lParam = the mouse
// message (WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,
// WM_RBUTTONUP …). Any thread may call it.
BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data);

// Whether the desktop shows notification-area icons (a status-notifier host
// or a system tray is running). Without one an added icon is kept but never
// seen, so a window must not hide itself "to the tray" then. Asked of the
// desktop on the UI thread; other threads get the UI thread's last answer.
BOOL IsNotificationAreaAvailable();

// ---- files dropped from the file manager ----------------------------------------
// An HDROP is a global block holding a DROPFILES header followed by the
// names (wide, each zero-terminated, an empty name ends the list).
typedef HANDLE HDROP;
typedef struct _DROPFILES {
  DWORD pFiles;  // offset of the first name from the block's start
  POINT pt;      // drop point, client coordinates of the window
  BOOL fNC;      // dropped on the non-client area
  BOOL fWide;
} DROPFILES, *LPDROPFILES;

// Lets WM_DROPFILES (posted, wParam = HDROP) reach the window, or stops it.
void DragAcceptFiles(HWND hwnd, BOOL accept);
// With index 0xFFFFFFFF: the number of names. With a null buffer: the length
// of name `index` without its terminator. Otherwise copies at most
// count - 1 characters and a terminator and returns the characters copied.
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT count);
// The drop point; TRUE when it lies in the client area.
BOOL DragQueryPoint(HDROP drop, LPPOINT point);
void DragFinish(HDROP drop);

#define MSGFLT_ADD 1
#define MSGFLT_REMOVE 2
// Message filtering between privilege levels does not exist here: succeeds.
BOOL ChangeWindowMessageFilter(UINT message, DWORD action);

// ---- folder browser -------------------------------------------------------------
// A folder id is a block from CoTaskMemAlloc; free it with CoTaskMemFree.
// It is a run of items, each a byte count (counting itself) and its bytes,
// ended by a count of 0 (ShlObj.h says what the items hold).
typedef struct _SHITEMID {
  USHORT cb;
  BYTE abID[1];
} SHITEMID;
typedef struct _ITEMIDLIST {
  SHITEMID mkid;
} ITEMIDLIST;
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef LPITEMIDLIST PIDLIST_ABSOLUTE;
typedef LPCITEMIDLIST PCIDLIST_ABSOLUTE;

typedef int (*BFFCALLBACK)(HWND hwnd, UINT msg, LPARAM lParam, LPARAM data);

typedef struct _browseinfoW {
  HWND hwndOwner;
  PCIDLIST_ABSOLUTE pidlRoot;
  LPWSTR pszDisplayName;  // MAX_PATH characters: the chosen folder's name
  LPCWSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
} BROWSEINFOW, *LPBROWSEINFOW;

#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_DONTGOBELOWDOMAIN 0x00000002
#define BIF_STATUSTEXT 0x00000004
#define BIF_EDITBOX 0x00000010
#define BIF_VALIDATE 0x00000020
#define BIF_NEWDIALOGSTYLE 0x00000040
#define BIF_USENEWUI (BIF_NEWDIALOGSTYLE | BIF_EDITBOX)
#define BIF_NONEWFOLDERBUTTON 0x00000200

// Messages to the callback.
#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
// Messages the callback sends to the browser window.
#define BFFM_SETSTATUSTEXTW (WM_USER + 104)
#define BFFM_ENABLEOK (WM_USER + 101)
#define BFFM_SETSELECTIONW (WM_USER + 103)

// Runs the folder browser; the chosen folder's id, or null when cancelled.
PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW info);
// The file-system path of a folder id into MAX_PATH characters.
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR path);
// A folder id for a path (null when the path is not absolute).
PIDLIST_ABSOLUTE ILCreateFromPathW(LPCWSTR path);
void ILFree(LPITEMIDLIST pidl);

// ---- taskbar state ----------------------------------------------------------------
typedef struct _AppBarData {
  DWORD cbSize;
  HWND hWnd;
  UINT uCallbackMessage;
  UINT uEdge;
  RECT rc;
  LPARAM lParam;
} APPBARDATA, *PAPPBARDATA;

#define ABM_GETSTATE 0x00000004
#define ABS_AUTOHIDE 0x0000001
#define ABS_ALWAYSONTOP 0x0000002

// ABM_GETSTATE: ABS_AUTOHIDE when the desktop's panels take no room from the
// work area (they hide, or there are none); other messages answer 0.
UINT_PTR SHAppBarMessage(DWORD message, PAPPBARDATA data);

// ---- desktop wallpaper (the active-desktop object, CoCreateInstance) ---------------
#define WPSTYLE_CENTER 0
#define WPSTYLE_TILE 1
#define WPSTYLE_STRETCH 2
#define AD_APPLY_SAVE 0x00000001
#define AD_APPLY_HTMLGEN 0x00000002
#define AD_APPLY_REFRESH 0x00000004
#define AD_APPLY_ALL (AD_APPLY_SAVE | AD_APPLY_HTMLGEN | AD_APPLY_REFRESH)

typedef struct _tagWALLPAPEROPT {
  DWORD dwSize;
  DWORD dwStyle;
} WALLPAPEROPT;
typedef const WALLPAPEROPT* LPCWALLPAPEROPT;

// The desktop's wallpaper, set where the desktop lets programs set it;
// ApplyChanges fails where it does not.
struct IActiveDesktop : IUnknown {
  virtual HRESULT SetWallpaper(LPCWSTR path, DWORD reserved) = 0;
  virtual HRESULT SetWallpaperOptions(LPCWALLPAPEROPT options, DWORD reserved) = 0;
  virtual HRESULT ApplyChanges(DWORD flags) = 0;
};
extern const CLSID CLSID_ActiveDesktop;
extern const IID IID_IActiveDesktop;

#define Shell_NotifyIcon Shell_NotifyIconW
#define NOTIFYICONDATA NOTIFYICONDATAW
#define DragQueryFile DragQueryFileW
#define BROWSEINFO BROWSEINFOW
#define SHBrowseForFolder SHBrowseForFolderW
#define SHGetPathFromIDList SHGetPathFromIDListW
#define BFFM_SETSELECTION BFFM_SETSELECTIONW
#define BFFM_SETSTATUSTEXT BFFM_SETSTATUSTEXTW
