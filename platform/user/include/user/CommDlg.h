// The standard file, folder and colour dialogs the system opens, and the
// stand-ins that replace the desktop's dialogs where none can be shown
// (tests, headless runs). Qt-free.
#pragma once

#include <string>
#include <vector>

#include "user/WinUser.h"

typedef UINT_PTR (*LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR (*LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

// lpstrFilter holds pairs of zero-terminated texts (a name, then patterns
// separated by ';'), ended by an empty text. lpstrFile receives the chosen
// path; with OFN_ALLOWMULTISELECT and several files: the folder, then each
// name, each zero-terminated, ended by an empty text. Paths use '/'.
typedef struct tagOFNW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 1-based
  LPWSTR lpstrFile;
  DWORD nMaxFile;
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
} OPENFILENAMEW, *LPOPENFILENAMEW;

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_ENABLESIZING 0x00800000
#define OFN_DONTADDTORECENT 0x02000000
#define OFN_FORCESHOWHIDDEN 0x10000000

// CommDlgExtendedError results.
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define CDERR_DIALOGFAILURE 0xFFFF
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

// FALSE when cancelled or failed (CommDlgExtendedError tells: 0 = cancelled).
// When lpstrFile is too small its first character receives the size needed.
BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn);
BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn);
DWORD CommDlgExtendedError();

typedef struct tagCHOOSECOLORW {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;
  COLORREF* lpCustColors;  // 16 colours, kept by the caller between runs
  DWORD Flags;
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
} CHOOSECOLORW, *LPCHOOSECOLORW;

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SHOWHELP 0x00000008
#define CC_SOLIDCOLOR 0x00000080
#define CC_ANYCOLOR 0x00000100

BOOL ChooseColorW(LPCHOOSECOLORW cc);

#define GetOpenFileName GetOpenFileNameW
#define GetSaveFileName GetSaveFileNameW
#define OPENFILENAME OPENFILENAMEW
#define ChooseColor ChooseColorW
#define CHOOSECOLOR CHOOSECOLORW

namespace platform {

// One entry of a file dialog's filter: its shown name and its patterns.
struct FileDialogFilter {
  std::wstring name;
  std::vector<std::wstring> patterns;  // "*.jpg", "*.*"
};
// The pairs of an OPENFILENAMEW filter; a name without patterns ends it.
std::vector<FileDialogFilter> ParseFileDialogFilter(LPCWSTR filter);

struct FileDialogRequest {
  HWND owner = nullptr;
  bool save = false;
  bool multiSelect = false;
  bool overwritePrompt = false;
  bool fileMustExist = false;
  std::wstring title;
  std::wstring initialFolder;
  std::wstring initialName;
  std::wstring defaultExtension;  // without the dot
  // A save dialog given a default extension, even an empty one, gives a
  // name typed without one the chosen filter's extension (its first pattern,
  // where that is one: "*.png"), else the default.
  bool extensionFollowsFilter = false;
  std::vector<FileDialogFilter> filters;
  int filterIndex = 0;  // 0-based
};
struct FileDialogResult {
  std::vector<std::wstring> paths;  // absolute, '/'-separated, one folder
  int filterIndex = 0;
};
struct FolderDialogRequest {
  HWND owner = nullptr;
  std::wstring title;
  std::wstring initialFolder;  // what the callback selected, or empty
  UINT flags = 0;
};
struct ColorDialogRequest {
  HWND owner = nullptr;
  COLORREF initial = 0;
  COLORREF custom[16] = {};
};

// The dialogs' stand-ins: each returns true with a choice, false for
// cancel. A null runner (the default) shows the desktop's own dialog.
// Each setter returns the runner it replaces.
typedef bool (*FileDialogRunner)(const FileDialogRequest& request, FileDialogResult* result);
typedef bool (*FolderDialogRunner)(const FolderDialogRequest& request, std::wstring* folder);
typedef bool (*ColorDialogRunner)(ColorDialogRequest* request, COLORREF* chosen);
FileDialogRunner SetFileDialogRunner(FileDialogRunner runner);
FolderDialogRunner SetFolderDialogRunner(FolderDialogRunner runner);
ColorDialogRunner SetColorDialogRunner(ColorDialogRunner runner);

}  // namespace platform
