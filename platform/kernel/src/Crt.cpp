/*
 * Supplies run-time functions with Windows names on top of the standard C library: number parsing
 * and printing, comparison without case, bounded copying, path splitting and joining, and a few
 * file calls. Most public functions only check arguments and choose limits, while shared helpers
 * in the unnamed namespace do the work. Results are usually built as a std::wstring first and then
 * stored, so the checked variants can compare the size before they write. The file calls pass
 * their path through NativePath and report failure through errno.
 */
#include "kernel/Crt.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwctype>
#include <string>

#include "CharCase.h"
#include "kernel/Paths.h"

namespace {

bool IsBlank(wchar_t c) {
  return c == L' ' || (c >= 0x09 && c <= 0x0D);
}

// Leading blanks, a sign and decimal digits, clamped to [low, high].
long long ReadInteger(const wchar_t* text, long long low, long long high) {
  if (!text) return 0;
  while (IsBlank(*text)) ++text;
  bool negative = *text == L'-';
  if (*text == L'-' || *text == L'+') ++text;
  unsigned long long value = 0;
  // The largest magnitude allowed on this side of zero. Adding 1 before negating keeps the lowest
  // long long from overflowing: for INT_MIN it gives 2147483647 + 1 = 2147483648.
  const unsigned long long limit = negative ? static_cast<unsigned long long>(-(low + 1)) + 1
                                            : static_cast<unsigned long long>(high);
  for (; *text >= L'0' && *text <= L'9'; ++text) {
    unsigned digit = static_cast<unsigned>(*text - L'0');
    // The test comes before the multiplication so that value cannot overflow. With limit
    // 2147483647 and value 214748364, digit 7 still passes, while digit 8 gives 214748363 on the
    // right and clamps.
    if (value > (limit - digit) / 10) {  // saturates, as the C run-time does
      value = limit;
      break;
    }
    value = value * 10 + digit;
  }
  // Subtracting 1 before the cast and again after it reaches the lowest long long without
  // overflow. Zero is taken out first because value - 1 would wrap.
  if (negative) return value == 0 ? 0 : -static_cast<long long>(value - 1) - 1;
  return static_cast<long long>(value);
}

// Digits of `value` in `radix`, most significant first.
std::wstring Digits(unsigned long long value, int radix, bool negative) {
  std::wstring out;
  // The body runs once even for zero, which gives "0" and not an empty text.
  do {
    int d = static_cast<int>(value % radix);
    out.insert(out.begin(), static_cast<wchar_t>(d < 10 ? L'0' + d : L'a' + d - 10));
    value /= radix;
  } while (value);
  if (negative) out.insert(out.begin(), L'-');
  return out;
}

std::wstring SignedDigits(long long value, int radix, unsigned long long twosComplement) {
  // Only radix 10 shows a minus sign; other radixes print the bit pattern the caller passes in its
  // own width. The subtraction from 0ULL negates without overflow even for the lowest value.
  if (radix == 10 && value < 0)
    return Digits(0ULL - static_cast<unsigned long long>(value), 10, true);
  return Digits(twosComplement, radix, false);
}

// Copies the terminator too and checks no size: the caller must know that the buffer is large
// enough.
wchar_t* Store(const std::wstring& text, wchar_t* buffer) {
  if (buffer) std::wmemcpy(buffer, text.c_str(), text.size() + 1);
  return buffer;
}

errno_t StoreChecked(const std::wstring& text, wchar_t* buffer, size_t size, int radix) {
  // Without a usable buffer nothing can be written; the later failures leave an empty string
  // behind.
  if (!buffer || size == 0) return EINVAL;
  if (radix < 2 || radix > 36) {
    buffer[0] = 0;
    return EINVAL;
  }
  if (text.size() + 1 > size) {
    buffer[0] = 0;
    return ERANGE;
  }
  Store(text, buffer);
  return 0;
}

// Shared by the bounded copy and append calls. count limits the characters taken from src, with
// the terminator on top, and _TRUNCATE asks for as much as fits. On ERANGE the destination is
// emptied, which also loses the text that an append started from.
template <typename Ch>
errno_t CopyInto(Ch* dst, size_t size, const Ch* src, size_t count, bool append) {
  if (!dst || size == 0) return EINVAL;
  if (!src) {
    dst[0] = 0;
    return EINVAL;
  }
  size_t start = 0;
  if (append) {
    while (start < size && dst[start]) ++start;
    if (start == size) {  // the destination was not terminated
      dst[0] = 0;
      return EINVAL;
    }
  }
  size_t length = std::char_traits<Ch>::length(src);
  bool truncate = count == _TRUNCATE;
  if (!truncate && count < length) length = count;
  // The 1 is the terminator. "abcd" into size 4 needs 5 and fails with ERANGE; with _TRUNCATE it
  // stores "abc" and returns STRUNCATE.
  if (start + length + 1 > size) {
    if (!truncate) {
      dst[0] = 0;
      return ERANGE;
    }
    std::char_traits<Ch>::copy(dst + start, src, size - start - 1);
    dst[size - 1] = 0;
    return STRUNCATE;
  }
  std::char_traits<Ch>::copy(dst + start, src, length);
  dst[start + length] = 0;
  return 0;
}

// One part of a split path into its buffer; false when it does not fit.
bool Part(const std::wstring& text, wchar_t* out, size_t size) {
  // A null buffer means that the caller does not want this part, so it counts as fitting.
  if (!out) return true;
  if (text.size() + 1 > size) return false;
  Store(text, out);
  return true;
}

// Parts that are absent are not assigned, so the strings must come in empty. "C:/dir/a.tar.gz"
// splits into "C:", "/dir/", "a.tar" and ".gz"; the directory keeps its last slash and the
// extension its dot. A name such as ".profile" is all extension.
void Split(const wchar_t* path, std::wstring& drive, std::wstring& dir, std::wstring& fname,
           std::wstring& ext) {
  std::wstring p = path ? path : L"";
  size_t at = 0;
  if (p.size() >= 2 && p[1] == L':' && std::iswalpha(p[0])) {
    drive = p.substr(0, 2);
    at = 2;
  }
  size_t slash = p.find_last_of(L"/\\");
  size_t nameStart = at;
  if (slash != std::wstring::npos && slash >= at) {
    dir = p.substr(at, slash + 1 - at);
    nameStart = slash + 1;
  }
  std::wstring name = p.substr(nameStart);
  size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos) {
    fname = name.substr(0, dot);
    ext = name.substr(dot);
  } else {
    fname = name;
  }
}

}  // namespace

int _wtoi(const wchar_t* text) {
  return static_cast<int>(ReadInteger(text, INT_MIN, INT_MAX));
}
long _wtol(const wchar_t* text) {
  // Clamps to the 32-bit range of a Windows long, even where long is wider.
  return static_cast<long>(ReadInteger(text, INT_MIN, INT_MAX));
}
__int64 _wtoi64(const wchar_t* text) {
  return ReadInteger(text, LLONG_MIN, LLONG_MAX);
}

double _wtof(const wchar_t* text) {
  if (!text) return 0.0;
  return std::wcstod(text, nullptr);
}

wchar_t* _itow(int value, wchar_t* buffer, int radix) {
  if (radix < 2 || radix > 36) return Store(L"", buffer);
  // The cast to unsigned happens before widening, so -1 in radix 16 prints as ffffffff and not as
  // sixteen digits.
  return Store(SignedDigits(value, radix, static_cast<unsigned>(value)), buffer);
}

wchar_t* _ltow(long value, wchar_t* buffer, int radix) {
  return _itow(static_cast<int>(value), buffer, radix);  // long is 32 bits on Windows
}

wchar_t* _i64tow(__int64 value, wchar_t* buffer, int radix) {
  if (radix < 2 || radix > 36) return Store(L"", buffer);
  return Store(SignedDigits(value, radix, static_cast<unsigned long long>(value)), buffer);
}

wchar_t* _ui64tow(ULONGLONG value, wchar_t* buffer, int radix) {
  if (radix < 2 || radix > 36) return Store(L"", buffer);
  return Store(Digits(value, radix, false), buffer);
}

errno_t _itow_s(int value, wchar_t* buffer, size_t size, int radix) {
  // The radix is checked before any digits are made: 0 would divide by zero and 1 would loop
  // forever. StoreChecked then reports the bad radix.
  std::wstring text =
      radix >= 2 && radix <= 36 ? SignedDigits(value, radix, static_cast<unsigned>(value)) : L"";
  return StoreChecked(text, buffer, size, radix);
}

errno_t _i64tow_s(__int64 value, wchar_t* buffer, size_t size, int radix) {
  std::wstring text = radix >= 2 && radix <= 36
                          ? SignedDigits(value, radix, static_cast<unsigned long long>(value))
                          : L"";
  return StoreChecked(text, buffer, size, radix);
}

int _wcsicmp(const wchar_t* a, const wchar_t* b) {
  // The largest count means no limit; the terminator ends the comparison.
  return _wcsnicmp(a, b, static_cast<size_t>(-1));
}

int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t count) {
  // Two nulls are equal, and a null sorts before any text.
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  for (size_t i = 0; i < count; ++i) {
    // Folding to lower case decides the order of the characters between the cases: '_' (0x5F)
    // sorts before 'a' (0x61), though it comes after 'A'.
    wchar_t x = platform::LowerChar(a[i]), y = platform::LowerChar(b[i]);
    if (x != y) return static_cast<int>(x) < static_cast<int>(y) ? -1 : 1;
    if (x == 0) break;
  }
  return 0;
}

int _stricmp(const char* a, const char* b) {
  return _strnicmp(a, b, static_cast<size_t>(-1));
}

int _strnicmp(const char* a, const char* b, size_t count) {
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  for (size_t i = 0; i < count; ++i) {
    // Bytes are compared unsigned, so UTF-8 lead and continuation bytes sort after ASCII.
    int x = static_cast<unsigned char>(platform::LowerChar(a[i]));
    int y = static_cast<unsigned char>(platform::LowerChar(b[i]));
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) break;
  }
  return 0;
}

wchar_t* _wcsupr(wchar_t* text) {
  for (wchar_t* p = text; p && *p; ++p) *p = platform::UpperChar(*p);
  return text;
}

wchar_t* _wcslwr(wchar_t* text) {
  for (wchar_t* p = text; p && *p; ++p) *p = platform::LowerChar(*p);
  return text;
}

errno_t wcscpy_s(wchar_t* dst, size_t size, const wchar_t* src) {
  // This count exceeds any real length but is not the largest one, which the Windows run-time uses
  // for _TRUNCATE. Text that is too long therefore fails with ERANGE and is not cut.
  return CopyInto(dst, size, src, static_cast<size_t>(-2), false);
}

errno_t wcscat_s(wchar_t* dst, size_t size, const wchar_t* src) {
  return CopyInto(dst, size, src, static_cast<size_t>(-2), true);
}

errno_t wcsncpy_s(wchar_t* dst, size_t size, const wchar_t* src, size_t count) {
  return CopyInto(dst, size, src, count, false);
}

errno_t strcpy_s(char* dst, size_t size, const char* src) {
  return CopyInto(dst, size, src, static_cast<size_t>(-2), false);
}

errno_t strncpy_s(char* dst, size_t size, const char* src, size_t count) {
  return CopyInto(dst, size, src, count, false);
}

void _wsplitpath(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* fname, wchar_t* ext) {
  std::wstring d, p, f, e;
  Split(path, d, p, f, e);
  if (drive) Store(d, drive);
  if (dir) Store(p, dir);
  if (fname) Store(f, fname);
  if (ext) Store(e, ext);
}

errno_t _wsplitpath_s(const wchar_t* path, wchar_t* drive, size_t driveSize, wchar_t* dir,
                      size_t dirSize, wchar_t* fname, size_t fnameSize, wchar_t* ext,
                      size_t extSize) {
  if (!path || (drive && !driveSize) || (dir && !dirSize) || (fname && !fnameSize) ||
      (ext && !extSize)) {
    return EINVAL;
  }
  std::wstring d, p, f, e;
  Split(path, d, p, f, e);
  // Parts are stored as they are checked, so earlier buffers may already be filled when a later
  // one is too small; the loop below empties them all.
  if (Part(d, drive, driveSize) && Part(p, dir, dirSize) && Part(f, fname, fnameSize) &&
      Part(e, ext, extSize)) {
    return 0;
  }
  for (wchar_t* out : {drive, dir, fname, ext})
    if (out) out[0] = 0;
  return ERANGE;
}

errno_t _wmakepath_s(wchar_t* path, size_t size, const wchar_t* drive, const wchar_t* dir,
                     const wchar_t* fname, const wchar_t* ext) {
  if (!path || size == 0) return EINVAL;
  std::wstring out;
  if (drive && *drive) {
    // Only the first character is used, so "C" and "C:" both give "C:".
    out += drive[0];
    out += L':';
  }
  if (dir && *dir) {
    out += dir;
    // dir may come with or without its closing slash, of either kind.
    if (out.back() != L'/' && out.back() != L'\\') out += L'/';
  }
  if (fname) out += fname;
  if (ext && *ext) {
    if (*ext != L'.') out += L'.';
    out += ext;
  }
  if (out.size() + 1 > size) {
    path[0] = 0;
    return ERANGE;
  }
  Store(out, path);
  return 0;
}

FILE* _wfopen(const wchar_t* path, const wchar_t* mode) {
  if (!path || !mode || !*path) {
    errno = EINVAL;
    return nullptr;
  }
  std::string narrowMode;
  for (const wchar_t* m = mode; *m && *m != L','; ++m) {
    // The mode ends at a comma, so "rt, ccs=UTF-8" becomes "r".
    if (*m != L' ' && *m != L't') narrowMode += static_cast<char>(*m);  // text mode is binary here
  }
  return std::fopen(platform::NativePath(path).c_str(), narrowMode.c_str());
}

errno_t _wfopen_s(FILE** file, const wchar_t* path, const wchar_t* mode) {
  if (!file) return EINVAL;
  *file = _wfopen(path, mode);
  return *file ? 0 : errno;
}

int _wremove(const wchar_t* path) {
  if (!path) {
    errno = EINVAL;
    return -1;
  }
  return unlink(platform::NativePath(path).c_str());  // a folder is not removed
}

int _waccess(const wchar_t* path, int mode) {
  // Only bits 2 (write) and 4 (read) are accepted; mode 0 asks whether the path exists.
  if (!path || (mode & ~6)) {
    errno = EINVAL;
    return -1;
  }
  int how = F_OK;
  if (mode & 2) how |= W_OK;
  if (mode & 4) how |= R_OK;
  return access(platform::NativePath(path).c_str(), how);
}
