// Basic Windows types, values and macros of the platform layer.
// Everything here is declared by us, only as much as the system uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>

// ---- integers ---------------------------------------------------------------
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
// Fixed-width types are used because the platform's own long may be 64 bits wide, while these
// names mean 32 bits in record layouts and in sign tests such as FAILED.
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t INT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef int64_t __int64;
typedef int64_t __time64_t;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef ULONG_PTR SIZE_T;
typedef DWORD* LPDWORD;
typedef BOOL* LPBOOL;
typedef BYTE* LPBYTE;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef LONG HRESULT;
typedef DWORD COLORREF;

// Message parameters carry pointers: they are pointer-sized.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;

// ---- characters -------------------------------------------------------------
// WCHAR is wchar_t (32 bits here); conversions to UTF-16 happen at the
// boundaries that need UTF-16 bytes (SQLite's *16 calls, UTF-16LE files).
typedef char CHAR;
typedef wchar_t WCHAR;
typedef WCHAR TCHAR;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef TCHAR* LPTSTR;
typedef const TCHAR* LPCTSTR;
// The L is pasted straight onto the argument, so only a literal works: a macro name passed here is
// not expanded first, and _T(NAME) becomes LNAME.
#define _T(x) L##x
#define TEXT(x) L##x
#define _TEXT(x) L##x

// ---- handles ----------------------------------------------------------------
// Handles are opaque pointers to layer objects.
typedef void* HANDLE;
typedef HANDLE* LPHANDLE;
// Each handle points to its own incomplete struct, so the compiler refuses an HDC where an HWND is
// expected. Any of them still converts to HANDLE without a cast, but not back.
#define OVELLE_DECLARE_HANDLE(name) struct name##__; typedef struct name##__* name
OVELLE_DECLARE_HANDLE(HWND);
OVELLE_DECLARE_HANDLE(HINSTANCE);
OVELLE_DECLARE_HANDLE(HDC);
OVELLE_DECLARE_HANDLE(HBITMAP);
OVELLE_DECLARE_HANDLE(HBRUSH);
OVELLE_DECLARE_HANDLE(HPEN);
OVELLE_DECLARE_HANDLE(HFONT);
OVELLE_DECLARE_HANDLE(HRGN);
OVELLE_DECLARE_HANDLE(HICON);
OVELLE_DECLARE_HANDLE(HMENU);
OVELLE_DECLARE_HANDLE(HKEY);
OVELLE_DECLARE_HANDLE(HHOOK);
OVELLE_DECLARE_HANDLE(HPALETTE);
OVELLE_DECLARE_HANDLE(HGLOBAL_);
typedef HINSTANCE HMODULE;
// This is the same type as HICON, so overloads cannot tell a cursor from an icon.
typedef HICON HCURSOR;
typedef void* HGDIOBJ;
typedef HANDLE HGLOBAL;
typedef HANDLE HRSRC;
typedef HANDLE HFILE_;

// All bits are set, so a test against null does not catch it.
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

// ---- values -----------------------------------------------------------------
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define MAX_PATH 260
#define INFINITE 0xFFFFFFFFu

#define S_OK ((HRESULT)0)
// This is a success code too: SUCCEEDED accepts it, while a comparison with S_OK does not.
#define S_FALSE ((HRESULT)1)
// The cast to a 32-bit signed type turns the set top bit into a minus sign: 0x80004001 becomes
// -2147467263, which is what FAILED looks for.
#define E_NOTIMPL ((HRESULT)0x80004001L)
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#define E_POINTER ((HRESULT)0x80004003L)
#define E_ABORT ((HRESULT)0x80004004L)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_UNEXPECTED ((HRESULT)0x8000FFFFL)
// Codes that begin with 0x8007 carry a Win32 error in their low 16 bits, here 5, access denied.
#define E_ACCESSDENIED ((HRESULT)0x80070005L)
#define E_HANDLE ((HRESULT)0x80070006L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

// ---- word helpers -----------------------------------------------------------
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
// Takes bits 16 to 31 even of a 64-bit value; whatever lies above them is dropped.
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
// The low byte comes first: MAKEWORD(0x34, 0x12) is 0x1234.
#define MAKEWORD(a, b) ((WORD)(((BYTE)(((DWORD_PTR)(a)) & 0xff)) | ((WORD)((BYTE)(((DWORD_PTR)(b)) & 0xff))) << 8))
#define MAKELONG(a, b) ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
// The step through DWORD stops sign extension. MAKELONG is signed, so without it MAKEWPARAM(1,
// 0xFFFF) would fill the upper half of a 64-bit parameter instead of giving 0xFFFF0001.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// The cast to short restores the sign: a low word of 0xFFFB is -5, as happens for points left of
// the origin.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

// Red sits in the lowest byte: RGB(0x11, 0x22, 0x33) is 0x00332211.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))

#define UNREFERENCED_PARAMETER(P) (void)(P)

// Calling conventions mean nothing here.
#define WINAPI
#define CALLBACK
#define APIENTRY
#define __stdcall
#define __cdecl
#define STDMETHODCALLTYPE
#define _declspec(x)
// Swallows its argument, so import and export marks vanish from declarations.
#define __declspec(x)

// ---- plain records ----------------------------------------------------------
typedef struct tagPOINT { LONG x; LONG y; } POINT, *LPPOINT;
typedef struct tagSIZE { LONG cx; LONG cy; } SIZE, *LPSIZE;
typedef struct tagRECT { LONG left; LONG top; LONG right; LONG bottom; } RECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct _FILETIME { DWORD dwLowDateTime; DWORD dwHighDateTime; } FILETIME, *LPFILETIME;
typedef struct _SYSTEMTIME {
  // The day of the week stands between month and day, so positional initialisers must include it:
  // 29 February 2024, a Thursday, starts { 2024, 2, 4, 29 }.
  WORD wYear; WORD wMonth; WORD wDayOfWeek; WORD wDay;
  WORD wHour; WORD wMinute; WORD wSecond; WORD wMilliseconds;
} SYSTEMTIME, *LPSYSTEMTIME;

typedef union _LARGE_INTEGER {
  // The halves overlay QuadPart in little-endian order, low half first. Only HighPart carries the
  // sign: -1 reads as LowPart 0xFFFFFFFF and HighPart -1.
  struct { DWORD LowPart; LONG HighPart; };
  LONGLONG QuadPart;
} LARGE_INTEGER;
typedef union _ULARGE_INTEGER {
  struct { DWORD LowPart; DWORD HighPart; };
  ULONGLONG QuadPart;
} ULARGE_INTEGER, *PULARGE_INTEGER;

#define LF_FACESIZE 32
typedef struct tagLOGFONTW {
  LONG lfHeight; LONG lfWidth; LONG lfEscapement; LONG lfOrientation; LONG lfWeight;
  BYTE lfItalic; BYTE lfUnderline; BYTE lfStrikeOut; BYTE lfCharSet;
  BYTE lfOutPrecision; BYTE lfClipPrecision; BYTE lfQuality; BYTE lfPitchAndFamily;
  // The size counts the terminator, which leaves 31 characters for the name.
  WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, *LPLOGFONTW, LOGFONT, *LPLOGFONT;

typedef struct _GUID { DWORD Data1; WORD Data2; WORD Data3; BYTE Data4[8]; } GUID;

// ---- kernel-object records ----------------------------------------------------
// Taken by the file, registry and kernel-object calls; accepted and ignored,
// since there are no access lists here.
typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// ---- messages ---------------------------------------------------------------
// The message record is shared by the kernel (the thread-stop pump) and the
// window layer, which owns the queues.
typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *LPMSG;

// By Windows convention, numbers from here to 0x7FFF are private to a window class.
#define WM_USER 0x0400
