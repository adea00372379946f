// Files and folders: the Win32 file calls and the shell's path helpers.
//
// Every path argument goes through the layer's path resolution (Paths.h):
// '\' or '/', and names that differ from the disk only in case still find the
// file. File handles live in the kernel handle table; CloseHandle closes them.
// Failures set the last error to the Win32 code.
#pragma once

#include "kernel/WinTypes.h"

#ifndef OVELLE_OVERLAPPED_DECLARED
#define OVELLE_OVERLAPPED_DECLARED
// Only synchronous file access exists; callers pass null.
typedef struct _OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;
#endif
typedef LONG* PLONG;
typedef LARGE_INTEGER* PLARGE_INTEGER;

// ---- access, sharing, creation ---------------------------------------------------
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u

#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
// A symbolic link, reported beside the attributes of what it points to, so
// callers that delete trees can remove the link instead of following it.
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u

#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_WRITE_THROUGH 0x00000008

#define DRIVE_UNKNOWN 0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3

// ---- records --------------------------------------------------------------------
typedef struct _WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
} WIN32_FIND_DATAW, *LPWIN32_FIND_DATAW, WIN32_FIND_DATA, *LPWIN32_FIND_DATA;

typedef enum _GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel } GET_FILEEX_INFO_LEVELS;
typedef struct _WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
} WIN32_FILE_ATTRIBUTE_DATA, *LPWIN32_FILE_ATTRIBUTE_DATA;

// ---- open files -----------------------------------------------------------------
// Sharing is not enforced between openers (there is no mandatory locking here).
HANDLE CreateFileW(LPCWSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creation, DWORD flags, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite);
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess,
                 const FILETIME* lastWrite);

// ---- whole files and folders ----------------------------------------------------
// Copying a file onto itself changes nothing and fails as on Windows:
// ERROR_FILE_EXISTS with failIfExists, else ERROR_SHARING_VIOLATION. The copy
// is written beside the target and renamed over it, so a failed copy never
// leaves half a file; the last-write time comes along.
BOOL CopyFileW(LPCWSTR existing, LPCWSTR newName, BOOL failIfExists);
BOOL MoveFileW(LPCWSTR existing, LPCWSTR newName);
BOOL MoveFileExW(LPCWSTR existing, LPCWSTR newName, DWORD flags);
BOOL DeleteFileW(LPCWSTR fileName);
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security);
BOOL RemoveDirectoryW(LPCWSTR path);
DWORD GetFileAttributesW(LPCWSTR fileName);
BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID info);
BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes);

// ---- finding files --------------------------------------------------------------
// The pattern's last component may hold '*' and '?'; "*.*" matches every name,
// as on Windows. "." and ".." are listed as the Windows calls list them.
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data);
BOOL FindClose(HANDLE find);

// ---- places and space -------------------------------------------------------------
// The temporary folder ($TMPDIR or /tmp) with a trailing separator.
DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer);
// Makes "<path>/<prefix up to 3 chars><hex>.tmp"; unique 0 creates the file.
UINT GetTempFileNameW(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR tempFileName);
DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer);
DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart);
// The running program's path: program folder + executable name (hModule null).
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
BOOL GetDiskFreeSpaceExW(LPCWSTR directory, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER totalBytes,
                         PULARGE_INTEGER totalFree);
// Counts are capped at what fits 32 bits, as the old call reports them.
BOOL GetDiskFreeSpaceW(LPCWSTR root, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector,
                       LPDWORD freeClusters, LPDWORD totalClusters);
// DRIVE_FIXED for an existing folder, DRIVE_NO_ROOT_DIR otherwise (drives included).
UINT GetDriveTypeW(LPCWSTR root);

// ---- shell path helpers -----------------------------------------------------------
BOOL PathFileExistsW(LPCWSTR path);
BOOL PathIsDirectoryW(LPCWSTR path);
// Buffers are at least MAX_PATH characters, as the shell's helpers assume.
BOOL PathRemoveFileSpecW(LPWSTR path);
BOOL PathAppendW(LPWSTR path, LPCWSTR more);
LPWSTR PathFindExtensionW(LPCWSTR path);
LPWSTR PathFindFileNameW(LPCWSTR path);
void PathRemoveExtensionW(LPWSTR path);
BOOL PathRenameExtensionW(LPWSTR path, LPCWSTR extension);

// Creates the folder and every missing parent. ERROR_SUCCESS, or
// ERROR_ALREADY_EXISTS when the folder was there, or the failure's code.
int SHCreateDirectoryExW(HWND window, LPCWSTR path, const SECURITY_ATTRIBUTES* security);

typedef WORD FILEOP_FLAGS;
#define FO_MOVE 0x0001
#define FO_COPY 0x0002
#define FO_DELETE 0x0003
#define FO_RENAME 0x0004
#define FOF_MULTIDESTFILES 0x0001
#define FOF_SILENT 0x0004
#define FOF_RENAMEONCOLLISION 0x0008
#define FOF_NOCONFIRMATION 0x0010
#define FOF_ALLOWUNDO 0x0040
#define FOF_FILESONLY 0x0080
#define FOF_NOCONFIRMMKDIR 0x0200
#define FOF_NOERRORUI 0x0400

typedef struct _SHFILEOPSTRUCTW {
  HWND hwnd;
  UINT wFunc;
  LPCWSTR pFrom;  // double-null-terminated list
  LPCWSTR pTo;    // double-null-terminated list
  FILEOP_FLAGS fFlags;
  BOOL fAnyOperationsAborted;
  LPVOID hNameMappings;
  LPCWSTR lpszProgressTitle;
} SHFILEOPSTRUCTW, *LPSHFILEOPSTRUCTW, SHFILEOPSTRUCT, *LPSHFILEOPSTRUCT;

// FO_DELETE, FO_COPY and FO_MOVE of files and whole folders, without any
// confirmation UI. A folder copied or moved to an existing folder goes
// *into* it. 0 on success, otherwise a Win32 error code.
int SHFileOperationW(LPSHFILEOPSTRUCTW operation);

#include <string>

namespace platform {

// Files that hold a person's secrets (passwords, diaries) are readable by
// their owner only: folders 0700, files 0600 (the process's umask still
// narrows them further, never widens them).

// CreateDirectoryW for such a folder: made owner-only from the start. An
// existing folder is left as it is (ERROR_ALREADY_EXISTS).
BOOL CreateOwnerOnlyDirectory(LPCWSTR path);

// Makes the file, empty and owner-only, when nothing is at path yet; an
// existing file is left untouched. True when a file is there afterwards.
bool CreateOwnerOnlyFile(const std::wstring& path);

// Takes group and others' access away from an existing file or folder.
// True when it is owner-only afterwards (or nothing is at path).
bool RestrictToOwner(const std::wstring& path);

// Writes the bytes whole to a file made afresh beside path, owner-only, and
// renames it over path: readers see the old text or the new, and a link
// planted at path (or beside it) is replaced, never written through. False,
// path as it was, when the file could not be written.
bool WriteOwnerOnlyFile(const std::wstring& path, const std::string& bytes);
// The template (for mkstemp) of a file written beside its place and renamed
// over it once whole, as the writes above make one: ".ovelle-<process
// id>-XXXXXX".
std::string TemporaryNameTemplate();
// Removes from the folder (not below it) the files such writes left when
// their process ended on the way (killed): those of a process that no
// longer runs, and those of the older form without a process id
// (".ovelle-XXXXXX") not changed for ten minutes. The number removed.
int RemoveLeftWrites(const std::wstring& folder);

}  // namespace platform
