/*
 * Converts text between UTF-8, wide strings and UTF-16, behind both the two Windows conversion
 * calls and the helpers in platform. A reader takes one character, advances the caller's index and
 * yields U+FFFD for malformed input, then a writer appends the result to a string. Malformed input
 * also raises a flag that the loops never clear. The Windows calls turn that flag into an error or
 * a report to the caller and hand the text to Deliver, while the platform helpers drop the flag
 * and keep the replacements.
 */
#include "kernel/CodePage.h"

#include <cwchar>

#include "kernel/Errors.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Even the system pages and CP_GB2312 count as UTF-8 here. A page not listed makes both
// conversions fail with ERROR_INVALID_PARAMETER.
bool IsUtf8CodePage(UINT codePage) {
  switch (codePage) {
    case CP_ACP:
    case CP_OEMCP:
    case CP_MACCP:
    case CP_THREAD_ACP:
    case CP_GB2312:
    case CP_UTF8:
      return true;
    default:
      return false;
  }
}

// Reads one character from UTF-8 at s[i] (i < n) and advances i. A malformed
// sequence yields U+FFFD for its longest valid-looking start, as Unicode
// recommends, and sets *bad.
char32_t DecodeUtf8(const unsigned char* s, size_t n, size_t& i, bool* bad) {
  unsigned char b = s[i];
  if (b < 0x80) {
    ++i;
    return b;
  }
  int length = 0;
  // These bounds apply to the second byte alone. Raising lo after E0 and F0 refuses overlong
  // forms, which would give one character several spellings.
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t cp = 0;
  // C0 and C1 could only start overlong forms, so they fall through to the last branch together
  // with stray continuation bytes and F5 to FF.
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    cp = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    cp = b & 0x07;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    ++i;
    *bad = true;
    return kReplacement;
  }
  size_t j = i + 1;
  for (int k = 1; k < length; ++k, ++j) {
    unsigned char c = j < n ? s[j] : 0;
    unsigned char low = k == 1 ? lo : 0x80, high = k == 1 ? hi : 0xBF;
    if (j >= n || c < low || c > high) {
      // The offending byte is left unread and starts the next character: E4 BD 41 gives U+FFFD and
      // then 'A'.
      i = j;
      *bad = true;
      return kReplacement;
    }
    // Each further byte adds six bits: E4 BD A0 goes from 0x4 through 0x13D to 0x4F60.
    cp = (cp << 6) | (c & 0x3F);
  }
  i = j;
  return cp;
}

// Reads one character from wide text, joining a surrogate pair that made its
// way into a wide string; lone surrogates and values beyond Unicode are bad.
char32_t ReadWide(const wchar_t* s, size_t n, size_t& i, bool* bad) {
  char32_t c = static_cast<char32_t>(s[i++]);
  if (c >= 0xD800 && c <= 0xDBFF && i < n) {
    char32_t d = static_cast<char32_t>(s[i]);
    if (d >= 0xDC00 && d <= 0xDFFF) {
      ++i;
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      return 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
    }
  }
  // A high surrogate without its partner ends up here with the following unit still unread.
  // Negative wchar_t values have become huge by the cast and fail the upper limit.
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
    *bad = true;
    return kReplacement;
  }
  return c;
}

// Expects a valid code point, which ReadWide guarantees by putting U+FFFD in place of bad ones.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::wstring Utf8ToWide(const char* s, size_t n, bool* bad) {
  std::wstring out;
  // Every character uses at least one byte, so n is enough and the string does not grow.
  out.reserve(n);
  const auto* u = reinterpret_cast<const unsigned char*>(s);
  for (size_t i = 0; i < n;) out += static_cast<wchar_t>(DecodeUtf8(u, n, i, bad));
  return out;
}

std::string WideToUtf8(const wchar_t* s, size_t n, bool* bad, const char* defaultChar) {
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n;) {
    bool wasBad = false;
    char32_t c = ReadWide(s, n, i, &wasBad);
    if (wasBad) {
      *bad = true;
      // Only the first byte of defaultChar is used. Without one, c already holds U+FFFD and is
      // written as EF BF BD.
      if (defaultChar) {
        out += *defaultChar;
        continue;
      }
    }
    AppendUtf8(out, c);
  }
  return out;
}

// Copies a converted text out by the Windows rules of both conversions.
template <class Char>
int Deliver(const std::basic_string<Char>& text, Char* out, int outLength) {
  if (text.size() > 0x7FFFFFFF) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  int needed = static_cast<int>(text.size());
  // A zero length asks for the size only, so out is not touched and may be null.
  if (outLength == 0) return needed;
  if (needed > outLength) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // No terminator is added here: the output has one only if the source length took it in.
  std::char_traits<Char>::copy(out, text.data(), text.size());
  return needed;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteLength,
                        LPWSTR wide, int wideLength) {
  if (!IsUtf8CodePage(codePage) || !multiByte || multiByteLength == 0 || multiByteLength < -1 ||
      wideLength < 0 || (wideLength > 0 && !wide) ||
      (wide && static_cast<const void*>(wide) == static_cast<const void*>(multiByte))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With -1 the terminator is converted and counted as well, so "ab" returns 3; with an explicit
  // length of 2 it returns 2.
  size_t n = multiByteLength == -1 ? std::char_traits<char>::length(multiByte) + 1
                                   : static_cast<size_t>(multiByteLength);
  bool bad = false;
  std::wstring text = Utf8ToWide(multiByte, n, &bad);
  if (bad && (flags & MB_ERR_INVALID_CHARS)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  return Deliver(text, wide, wideLength);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR multiByte,
                        int multiByteLength, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
  if (!IsUtf8CodePage(codePage) || !wide || wideLength == 0 || wideLength < -1 ||
      multiByteLength < 0 || (multiByteLength > 0 && !multiByte) ||
      (multiByte && static_cast<const void*>(wide) == static_cast<const void*>(multiByte))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = wideLength == -1 ? std::wcslen(wide) + 1 : static_cast<size_t>(wideLength);
  bool bad = false;
  std::string text = WideToUtf8(wide, n, &bad, defaultChar);
  if (bad && (flags & WC_ERR_INVALID_CHARS)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  // This is set before Deliver, so a size query reports it too, and also when U+FFFD rather than a
  // caller's default was used.
  if (usedDefaultChar) *usedDefaultChar = bad ? TRUE : FALSE;
  return Deliver(text, multiByte, multiByteLength);
}

UINT GetACP() {
  return CP_UTF8;
}
UINT GetOEMCP() {
  return CP_UTF8;
}

namespace platform {

std::string ToUtf8(std::wstring_view text) {
  bool bad = false;
  return WideToUtf8(text.data(), text.size(), &bad, nullptr);
}

std::string ToUtf8(const wchar_t* text) {
  return text ? ToUtf8(std::wstring_view(text)) : std::string();
}

std::wstring FromUtf8(std::string_view text) {
  bool bad = false;
  return Utf8ToWide(text.data(), text.size(), &bad);
}

std::wstring FromUtf8(const char* text) {
  return text ? FromUtf8(std::string_view(text)) : std::wstring();
}

std::u16string ToUtf16(std::wstring_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    bool bad = false;
    char32_t c = ReadWide(text.data(), text.size(), i, &bad);
    if (c >= 0x10000) {
      // The 20 bits left are split in two halves: 0x1F600 becomes 0xF600, then D83D and DE00.
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::u16string ToUtf16(const wchar_t* text) {
  return text ? ToUtf16(std::wstring_view(text)) : std::u16string();
}

std::wstring FromUtf16(std::u16string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // The next unit is looked at only if there is one, so a high surrogate at the very end becomes
    // U+FFFD in the branch below.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    out += static_cast<wchar_t>(c);
  }
  return out;
}

std::wstring FromUtf16(const char16_t* text, int length) {
  if (!text) return std::wstring();
  // A negative length means that the text is terminated; the terminator itself is not converted.
  size_t n = length < 0 ? std::char_traits<char16_t>::length(text) : static_cast<size_t>(length);
  return FromUtf16(std::u16string_view(text, n));
}

}  // namespace platform
