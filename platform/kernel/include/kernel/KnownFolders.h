// Known folders, mapped onto the XDG folders of the user.
//
// CSIDL_APPDATA and CSIDL_LOCAL_APPDATA: $XDG_DATA_HOME (~/.local/share).
// Documents, pictures, music, videos, desktop and templates: the user
// folders of $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Documents, ~/Pictures,
// ~/Music, ~/Videos, ~/Desktop, ~/Templates. CSIDL_COMMON_TEMPLATES is the
// program's scratch folder, $XDG_CACHE_HOME/Ovelle (~/.cache/Ovelle), made on
// first use. Paths come without a trailing separator, as the Windows calls
// give them.
#pragma once

#include "kernel/WinTypes.h"

#define CSIDL_DESKTOP 0x0000
#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYDOCUMENTS CSIDL_PERSONAL
#define CSIDL_MYMUSIC 0x000d
#define CSIDL_MYVIDEO 0x000e
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_TEMPLATES 0x0015
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_MYPICTURES 0x0027
#define CSIDL_COMMON_TEMPLATES 0x002d
#define CSIDL_COMMON_DOCUMENTS 0x002e
#define CSIDL_FLAG_CREATE 0x8000

#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

// `path` holds at least MAX_PATH characters. With `create` a missing folder
// is made (with its parents); without it a missing folder is still named.
BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL create);
// S_OK, E_INVALIDARG for an unknown CSIDL, or the failure to create it
// (CSIDL_FLAG_CREATE) as an HRESULT.
HRESULT SHGetFolderPathW(HWND owner, int csidl, HANDLE token, DWORD flags, LPWSTR path);
