// CString (wide) and CStringA (narrow, UTF-8): the MFC string classes, and the
// wsprintf family. Every formatter here takes Windows format strings: in a
// wide format "%s" is a wide string and "%S" a narrow one, in a narrow format
// the other way round; "%hs"/"%ls"/"%ws" name the width outright, and
// "%I64d", "%I32d", "%Id" are understood. One translator serves them all.
//
// The formatters are variadic templates, so a CString passed for "%s" is
// formatted by its text (a C varargs call would pass the object itself), and
// an argument whose type does not fit its specifier is converted instead of
// misread.
#pragma once

#include <array>
#include <compare>
#include <concepts>
#include <cstdarg>
#include <string>
#include <string_view>
#include <type_traits>

#include "kernel/Modules.h"  // LoadString is LoadStringW everywhere, members too
#include "kernel/WinTypes.h"

template <typename Ch>
class CStringT;

typedef CStringT<wchar_t> CStringW;
typedef CStringT<char> CStringA;
typedef CStringW CString;

namespace platform {

// One argument of a formatter, captured with its type.
struct FormatArg {
  enum Kind { Int, UInt, Double, Pointer, NarrowText, WideText };
  Kind kind;
  union {
    long long i;
    unsigned long long u;
    double d;
    const void* p;
    const char* narrow;
    const wchar_t* wide;
  };

  FormatArg(const FormatArg&) = default;
  template <typename T>
    requires(std::is_integral_v<T> && std::is_signed_v<T>)
  FormatArg(T v) : kind(Int), i(v) {}
  template <typename T>
    requires(std::is_integral_v<T> && std::is_unsigned_v<T>)
  FormatArg(T v) : kind(UInt), u(v) {}
  template <typename T>
    requires std::is_enum_v<T>
  FormatArg(T v) : kind(Int), i(static_cast<long long>(v)) {}
  FormatArg(bool v) : kind(Int), i(v ? 1 : 0) {}
  FormatArg(char v) : kind(Int), i(static_cast<unsigned char>(v)) {}
  FormatArg(wchar_t v) : kind(Int), i(v) {}
  FormatArg(double v) : kind(Double), d(v) {}
  FormatArg(float v) : kind(Double), d(v) {}
  FormatArg(long double v) : kind(Double), d(static_cast<double>(v)) {}
  FormatArg(const char* s) : kind(NarrowText), narrow(s) {}
  FormatArg(const wchar_t* s) : kind(WideText), wide(s) {}
  FormatArg(const std::string& s) : kind(NarrowText), narrow(s.c_str()) {}
  FormatArg(const std::wstring& s) : kind(WideText), wide(s.c_str()) {}
  FormatArg(const CStringT<char>& s);
  FormatArg(const CStringT<wchar_t>& s);
  FormatArg(std::nullptr_t) : kind(Pointer), p(nullptr) {}
  FormatArg(char* s) : kind(NarrowText), narrow(s) {}
  FormatArg(wchar_t* s) : kind(WideText), wide(s) {}
  template <typename T>
    requires(!std::is_same_v<std::remove_cv_t<T>, char> &&
             !std::is_same_v<std::remove_cv_t<T>, wchar_t>)
  FormatArg(T* v) : kind(Pointer), p(v) {}
};

// The translator, over captured arguments (`count` bounds `list`: a missing
// argument formats as 0 or empty, never as stray memory) or a va_list.
std::wstring FormatText(const wchar_t* format, const FormatArg* list, size_t count);
std::string FormatText(const char* format, const FormatArg* list, size_t count);
std::wstring FormatTextV(const wchar_t* format, va_list args);
std::string FormatTextV(const char* format, va_list args);

template <typename Ch, typename... Args>
std::basic_string<Ch> FormatWith(const Ch* format, const Args&... args) {
  const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
  return FormatText(format, list.data(), list.size());
}

}  // namespace platform

// The MFC string. Positions and lengths are ints in characters; a position
// out of range is clamped as MFC clamps it, never read past the end.
template <typename Ch>
class CStringT {
 public:
  typedef Ch XCHAR;
  typedef std::conditional_t<std::is_same_v<Ch, wchar_t>, char, wchar_t> YCHAR;
  typedef const Ch* PCXSTR;
  typedef Ch* PXSTR;

  CStringT() = default;
  CStringT(const CStringT&) = default;
  CStringT(CStringT&&) noexcept = default;
  CStringT(const Ch* text) { if (text) m_str = text; }
  CStringT(const Ch* text, int length);
  explicit CStringT(Ch ch, int repeat = 1) : m_str(repeat > 0 ? repeat : 0, ch) {}
  CStringT(const std::basic_string<Ch>& text) : m_str(text) {}
  CStringT(std::basic_string_view<Ch> text) : m_str(text) {}
  // The other width converts as UTF-8.
  CStringT(const YCHAR* text);
  CStringT(const YCHAR* text, int length);
  CStringT(const CStringT<YCHAR>& other) : CStringT(other.GetString(), other.GetLength()) {}

  CStringT& operator=(const CStringT&) = default;
  CStringT& operator=(CStringT&&) noexcept = default;
  CStringT& operator=(const Ch* text) { SetString(text); return *this; }
  CStringT& operator=(Ch ch) { m_str.assign(1, ch); return *this; }
  CStringT& operator=(const YCHAR* text) { return *this = CStringT(text); }
  CStringT& operator=(const CStringT<YCHAR>& other) { return *this = CStringT(other); }

  // ---- size and characters --------------------------------------------------
  int GetLength() const { return static_cast<int>(m_str.size()); }
  BOOL IsEmpty() const { return m_str.empty(); }
  void Empty() { m_str.clear(); }
  Ch GetAt(int index) const;
  void SetAt(int index, Ch ch);
  Ch operator[](int index) const { return GetAt(index); }
  template <std::integral I>
  Ch operator[](I index) const { return GetAt(static_cast<int>(index)); }
  PCXSTR GetString() const { return m_str.c_str(); }
  operator PCXSTR() const { return m_str.c_str(); }
  const std::basic_string<Ch>& str() const { return m_str; }

  // A writable buffer of at least `minLength` characters plus a terminator.
  // ReleaseBuffer(-1) takes the length up to the first terminator.
  PXSTR GetBuffer();
  PXSTR GetBuffer(int minLength);
  PXSTR GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);
  void ReleaseBufferSetLength(int newLength) { ReleaseBuffer(newLength); }
  void Preallocate(int length) { if (length > 0) m_str.reserve(length); }
  void Truncate(int newLength);

  void SetString(const Ch* text) { if (text) m_str = text; else m_str.clear(); }
  void SetString(const Ch* text, int length);
  void Append(const Ch* text) { if (text) m_str += text; }
  void Append(const Ch* text, int length);
  void Append(const CStringT& other) { m_str += other.m_str; }
  void AppendChar(Ch ch) { m_str.push_back(ch); }

  CStringT& operator+=(const CStringT& other) { m_str += other.m_str; return *this; }
  CStringT& operator+=(const Ch* text) { Append(text); return *this; }
  CStringT& operator+=(Ch ch) { m_str.push_back(ch); return *this; }
  CStringT& operator+=(const YCHAR* text) { return *this += CStringT(text); }
  CStringT& operator+=(const CStringT<YCHAR>& other) { return *this += CStringT(other); }

  // ---- comparison ----------------------------------------------------------
  int Compare(const Ch* text) const;
  int CompareNoCase(const Ch* text) const;
  int Collate(const Ch* text) const { return Compare(text); }
  int CollateNoCase(const Ch* text) const { return CompareNoCase(text); }

  // ---- pieces -------------------------------------------------------------
  CStringT Mid(int first) const;
  CStringT Mid(int first, int count) const;
  CStringT Left(int count) const;
  CStringT Right(int count) const;
  CStringT SpanIncluding(const Ch* charSet) const;
  CStringT SpanExcluding(const Ch* charSet) const;
  // The next token after `start` (delimiters skipped first); `start` moves past
  // it, and becomes -1 with an empty result when none is left.
  CStringT Tokenize(const Ch* tokens, int& start) const;

  // ---- searching: -1 when not found ------------------------------------------
  int Find(Ch ch, int start = 0) const;
  int Find(const Ch* sub, int start = 0) const;
  int ReverseFind(Ch ch) const;
  int FindOneOf(const Ch* charSet) const;

  // ---- changing; counts and new lengths as MFC returns them -------------------
  int Replace(Ch oldCh, Ch newCh);
  int Replace(const Ch* oldText, const Ch* newText);
  int Remove(Ch ch);
  int Insert(int index, Ch ch);
  int Insert(int index, const Ch* text);
  int Delete(int index, int count = 1);
  CStringT& MakeUpper();
  CStringT& MakeLower();
  CStringT& MakeReverse();
  CStringT& Trim();
  CStringT& Trim(Ch target);
  CStringT& Trim(const Ch* targets);
  CStringT& TrimLeft();
  CStringT& TrimLeft(Ch target);
  CStringT& TrimLeft(const Ch* targets);
  CStringT& TrimRight();
  CStringT& TrimRight(Ch target);
  CStringT& TrimRight(const Ch* targets);

  // ---- formatting ----------------------------------------------------------
  template <typename... Args>
  void Format(const Ch* format, const Args&... args) {
    m_str = platform::FormatWith(format, args...);
  }
  // The format from the resource string table.
  template <typename... Args>
  void Format(UINT formatId, const Args&... args) {
    CStringT format;
    format.LoadString(formatId);
    Format(format.GetString(), args...);
  }
  template <typename... Args>
  void AppendFormat(const Ch* format, const Args&... args) {
    m_str += platform::FormatWith(format, args...);
  }
  void FormatV(const Ch* format, va_list args);
  void AppendFormatV(const Ch* format, va_list args);

  // The string `id` of the resource library's table; FALSE (and empty) when
  // there is none.
  BOOL LoadString(UINT id);

 private:
  std::basic_string<Ch> m_str;
};

extern template class CStringT<wchar_t>;
extern template class CStringT<char>;

inline platform::FormatArg::FormatArg(const CStringT<char>& s)
    : kind(NarrowText), narrow(s.GetString()) {}
inline platform::FormatArg::FormatArg(const CStringT<wchar_t>& s)
    : kind(WideText), wide(s.GetString()) {}

// ---- free operators ---------------------------------------------------------
template <typename Ch>
CStringT<Ch> operator+(const CStringT<Ch>& a, const CStringT<Ch>& b) {
  CStringT<Ch> r(a); r += b; return r;
}
template <typename Ch>
CStringT<Ch> operator+(const CStringT<Ch>& a, const Ch* b) {
  CStringT<Ch> r(a); r += b; return r;
}
template <typename Ch>
CStringT<Ch> operator+(const Ch* a, const CStringT<Ch>& b) {
  CStringT<Ch> r(a); r += b; return r;
}
template <typename Ch>
CStringT<Ch> operator+(const CStringT<Ch>& a, Ch b) {
  CStringT<Ch> r(a); r += b; return r;
}
template <typename Ch>
CStringT<Ch> operator+(Ch a, const CStringT<Ch>& b) {
  CStringT<Ch> r(a); r += b; return r;
}

template <typename Ch>
bool operator==(const CStringT<Ch>& a, const CStringT<Ch>& b) { return a.str() == b.str(); }
template <typename Ch>
bool operator==(const CStringT<Ch>& a, const Ch* b) { return a.Compare(b) == 0; }
template <typename Ch>
bool operator==(const Ch* a, const CStringT<Ch>& b) { return b.Compare(a) == 0; }
template <typename Ch>
bool operator!=(const CStringT<Ch>& a, const CStringT<Ch>& b) { return !(a == b); }
template <typename Ch>
bool operator!=(const CStringT<Ch>& a, const Ch* b) { return !(a == b); }
template <typename Ch>
bool operator!=(const Ch* a, const CStringT<Ch>& b) { return !(b == a); }
template <typename Ch>
bool operator<(const CStringT<Ch>& a, const CStringT<Ch>& b) { return a.Compare(b) < 0; }
template <typename Ch>
bool operator<(const CStringT<Ch>& a, const Ch* b) { return a.Compare(b) < 0; }
template <typename Ch>
bool operator>(const CStringT<Ch>& a, const CStringT<Ch>& b) { return a.Compare(b) > 0; }
template <typename Ch>
bool operator>(const CStringT<Ch>& a, const Ch* b) { return a.Compare(b) > 0; }
template <typename Ch>
bool operator<=(const CStringT<Ch>& a, const CStringT<Ch>& b) { return a.Compare(b) <= 0; }
template <typename Ch>
bool operator>=(const CStringT<Ch>& a, const CStringT<Ch>& b) { return a.Compare(b) >= 0; }

namespace std {
template <typename Ch>
struct hash<CStringT<Ch>> {
  size_t operator()(const CStringT<Ch>& s) const { return hash<basic_string<Ch>>()(s.str()); }
};
}  // namespace std

// ---- the wsprintf family ------------------------------------------------------
// Windows' own buffer rules: wsprintfW writes at most 1024 characters;
// the "_s" forms fail with an empty buffer and -1 when the text does not fit.

namespace platform {
// What to do with a text longer than the buffer: fail (empty buffer, -1) or
// clip (the count copied).
enum class TooLong { Fail, Clip };
int CopyFormatted(wchar_t* buffer, size_t size, const std::wstring& text, TooLong mode);
int CopyFormatted(char* buffer, size_t size, const std::string& text, TooLong mode);
}  // namespace platform

template <typename... Args>
int wsprintfW(LPWSTR buffer, LPCWSTR format, const Args&... args) {
  return platform::CopyFormatted(buffer, 1025, platform::FormatWith(format, args...),
                                 platform::TooLong::Clip);
}
int wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args);
#define wsprintf wsprintfW
#define wvsprintf wvsprintfW

template <typename... Args>
int swprintf_s(wchar_t* buffer, size_t size, const wchar_t* format, const Args&... args) {
  return platform::CopyFormatted(buffer, size, platform::FormatWith(format, args...),
                                 platform::TooLong::Fail);
}
template <size_t N, typename... Args>
int swprintf_s(wchar_t (&buffer)[N], const wchar_t* format, const Args&... args) {
  return swprintf_s(buffer, N, format, args...);
}
int vswprintf_s(wchar_t* buffer, size_t size, const wchar_t* format, va_list args);

// swprintf with a count reads Windows format strings too: this overload is
// chosen over the C library's whenever there are arguments to format.
template <typename... Args>
  requires(sizeof...(Args) > 0)
int swprintf(wchar_t* buffer, size_t size, const wchar_t* format, const Args&... args) {
  return platform::CopyFormatted(buffer, size, platform::FormatWith(format, args...),
                                 platform::TooLong::Fail);
}

// The old two-argument form, which trusts the buffer to be large enough.
template <typename... Args>
int _swprintf(wchar_t* buffer, const wchar_t* format, const Args&... args) {
  return platform::CopyFormatted(buffer, static_cast<size_t>(-1) / sizeof(wchar_t),
                                 platform::FormatWith(format, args...), platform::TooLong::Fail);
}
#define _stprintf _swprintf
#define _stprintf_s swprintf_s

// Narrow formats, with the narrow rules ("%s" narrow, "%S" wide).
template <typename... Args>
int sprintf_s(char* buffer, size_t size, const char* format, const Args&... args) {
  return platform::CopyFormatted(buffer, size, platform::FormatWith(format, args...),
                                 platform::TooLong::Fail);
}
template <size_t N, typename... Args>
int sprintf_s(char (&buffer)[N], const char* format, const Args&... args) {
  return sprintf_s(buffer, N, format, args...);
}
