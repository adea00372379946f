// Code pages. The "ANSI", OEM and thread code pages are all UTF-8 here, so
// narrow text read from layouts, profiles and command lines converts without
// loss. Wide strings hold UTF-32 (wchar_t is 32 bits); UTF-16 is made only at
// the boundaries that need its bytes (SQLite's *16 calls, UTF-16LE files).
#pragma once

#include <string>
#include <string_view>

#include "kernel/WinTypes.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_GB2312 936
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_COMPOSITECHECK 0x00000200
#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

// Windows rules: a length of -1 means "up to and including the terminator"
// (which is then counted in the result); an output size of 0 asks for the
// size needed; a buffer too small fails with ERROR_INSUFFICIENT_BUFFER.
// Invalid input becomes U+FFFD unless MB_ERR_INVALID_CHARS /
// WC_ERR_INVALID_CHARS ask for failure (ERROR_NO_UNICODE_TRANSLATION).
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteLength,
                        LPWSTR wide, int wideLength);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength,
                        LPSTR multiByte, int multiByteLength, LPCSTR defaultChar,
                        LPBOOL usedDefaultChar);

UINT GetACP();
UINT GetOEMCP();

namespace platform {

// UTF-8 <-> wide, used by the layer at library boundaries. Invalid input
// becomes U+FFFD; a null pointer is an empty string.
std::string ToUtf8(std::wstring_view text);
std::string ToUtf8(const wchar_t* text);
std::wstring FromUtf8(std::string_view text);
std::wstring FromUtf8(const char* text);

// UTF-16 <-> wide, with surrogate pairs both ways; lone surrogates become
// U+FFFD. length -1 reads up to the terminator.
std::u16string ToUtf16(std::wstring_view text);
std::u16string ToUtf16(const wchar_t* text);
std::wstring FromUtf16(const char16_t* text, int length = -1);
std::wstring FromUtf16(std::u16string_view text);

}  // namespace platform
