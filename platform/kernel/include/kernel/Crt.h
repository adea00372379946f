// The C run-time's wide and "secure" functions that the system calls, with
// their Windows behaviour. The text-mapped names (_t…) are the wide ones.
// Paths given to the file functions are the layer's paths: '\' is accepted
// and names are matched ignoring case.
#pragma once

#include <cstdio>
#include <cwchar>

#include "kernel/WinTypes.h"

typedef int errno_t;

#ifndef _countof
#define _countof(array) (sizeof(array) / sizeof((array)[0]))
#endif

// ---- numbers from text: leading white space, a sign, digits; 0 when none ----
// _wtoi and _wtol saturate at the int range, _wtoi64 at the 64-bit range.
int _wtoi(const wchar_t* text);
long _wtol(const wchar_t* text);
__int64 _wtoi64(const wchar_t* text);
double _wtof(const wchar_t* text);
#define _ttoi _wtoi
#define _tstoi _wtoi
#define _ttol _wtol
#define _tstol _wtol
#define _ttoi64 _wtoi64
#define _tstof _wtof
#define _ttof _wtof

// ---- numbers to text ---------------------------------------------------------
// Radix 2..36, lowercase digits; a negative value has a '-' only in radix 10
// (other radixes show the two's complement), as the C run-time does.
// The unsized forms trust the buffer (33 / 65 characters are always enough).
wchar_t* _itow(int value, wchar_t* buffer, int radix);
wchar_t* _ltow(long value, wchar_t* buffer, int radix);
wchar_t* _i64tow(__int64 value, wchar_t* buffer, int radix);
wchar_t* _ui64tow(ULONGLONG value, wchar_t* buffer, int radix);
// EINVAL for a bad radix or buffer, ERANGE (and an empty buffer) when short.
errno_t _itow_s(int value, wchar_t* buffer, size_t size, int radix);
errno_t _i64tow_s(__int64 value, wchar_t* buffer, size_t size, int radix);
template <size_t N>
errno_t _itow_s(int value, wchar_t (&buffer)[N], int radix) {
  return _itow_s(value, buffer, N, radix);
}
#define _itot _itow
#define _itot_s _itow_s
#define _i64tot _i64tow

// ---- comparing and case ------------------------------------------------------
// Ordinal after folding to lower case.
int _wcsicmp(const wchar_t* a, const wchar_t* b);
int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t count);
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t count);
wchar_t* _wcsupr(wchar_t* text);
wchar_t* _wcslwr(wchar_t* text);
#define _tcsicmp _wcsicmp
#define _tcsnicmp _wcsnicmp
#define _tcsupr _wcsupr
#define _tcslwr _wcslwr

// ---- copying with a size: 0, or EINVAL / ERANGE with an empty destination ----
#define _TRUNCATE ((size_t)-1)
errno_t wcscpy_s(wchar_t* dst, size_t size, const wchar_t* src);
errno_t wcscat_s(wchar_t* dst, size_t size, const wchar_t* src);
// At most `count` characters; count _TRUNCATE copies what fits and returns
// STRUNCATE when it had to cut.
errno_t wcsncpy_s(wchar_t* dst, size_t size, const wchar_t* src, size_t count);
errno_t strcpy_s(char* dst, size_t size, const char* src);
errno_t strncpy_s(char* dst, size_t size, const char* src, size_t count);
template <size_t N>
errno_t wcscpy_s(wchar_t (&dst)[N], const wchar_t* src) { return wcscpy_s(dst, N, src); }
template <size_t N>
errno_t wcscat_s(wchar_t (&dst)[N], const wchar_t* src) { return wcscat_s(dst, N, src); }
template <size_t N>
errno_t wcsncpy_s(wchar_t (&dst)[N], const wchar_t* src, size_t count) {
  return wcsncpy_s(dst, N, src, count);
}
template <size_t N>
errno_t strcpy_s(char (&dst)[N], const char* src) { return strcpy_s(dst, N, src); }
#define STRUNCATE 80
#define _tcscpy_s wcscpy_s
#define _tcscat_s wcscat_s
#define _tcsncpy_s wcsncpy_s

// ---- paths ----------------------------------------------------------------------
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256
// Splits a path into drive ("C:" when it has one), folder (with its trailing
// separator), file name and extension (with its dot). Any part may be null.
void _wsplitpath(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* fname,
                 wchar_t* ext);
// The same with buffer sizes: ERANGE (all parts emptied) when one is short.
errno_t _wsplitpath_s(const wchar_t* path, wchar_t* drive, size_t driveSize, wchar_t* dir,
                      size_t dirSize, wchar_t* fname, size_t fnameSize, wchar_t* ext,
                      size_t extSize);
// Joins the parts, adding a separator after the folder and a dot before the
// extension when they lack them.
errno_t _wmakepath_s(wchar_t* path, size_t size, const wchar_t* drive, const wchar_t* dir,
                     const wchar_t* fname, const wchar_t* ext);
#define _tsplitpath _wsplitpath
#define _tsplitpath_s _wsplitpath_s
#define _tmakepath_s _wmakepath_s

// ---- files ------------------------------------------------------------------------
// Mode as the C library's ("r", "wb", "a+"; a ",ccs=" suffix is ignored).
FILE* _wfopen(const wchar_t* path, const wchar_t* mode);
errno_t _wfopen_s(FILE** file, const wchar_t* path, const wchar_t* mode);
// 0 or -1 with errno set.
int _wremove(const wchar_t* path);
// mode 0 exists, 2 writable, 4 readable, 6 both.
int _waccess(const wchar_t* path, int mode);
#define _tfopen _wfopen
#define _tfopen_s _wfopen_s
#define _tremove _wremove
#define _taccess _waccess
