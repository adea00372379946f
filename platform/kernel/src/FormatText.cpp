// The format translator behind CString::Format and the wsprintf family. It
// reads Windows format specifiers and renders each one itself; numbers go
// through the C library's narrow snprintf with a spec rebuilt in C99 terms.
#include <cstdio>
#include <cstring>

#include "kernel/CodePage.h"
#include "kernel/String.h"

namespace {

using platform::FormatArg;

// One value serves numbers and text alike. "l" gives Long32, which keeps an integer at 32 bits but
// makes %s and %c wide; "h" gives Short, which cuts an integer to 16 bits but makes text narrow.
enum class Size { Default, Char, Short, Long32, Long64, PtrSize, LongDouble, Narrow, Wide };

// A width or precision of -1 means none was given, which is not the same as 0. The flags are held
// twice: as text for snprintf, which lays out the numbers, and as left and zero for Pad, which
// lays out the rest.
struct Spec {
  std::string flags;  // of "-+ #0", in order
  int width = -1;
  int precision = -1;
  Size size = Size::Default;
  char type = 0;
  bool left = false;
  bool zero = false;
};

// Needs a real type letter: strchr also finds the closing zero of its string, so a type of 0 would
// count as an integer. Run asks only after ParseSpec has set the type.
bool IsIntegerType(char t) {
  return std::strchr("diuoxX", t) != nullptr;
}
bool IsFloatType(char t) {
  return std::strchr("eEfFgGaA", t) != nullptr;
}

// Arguments captured by the variadic templates.
class ListSource {
 public:
  // Borrows the list without copying it, so the list must outlive the source.
  ListSource(const FormatArg* list, size_t count) : m_list(list), m_count(count) {}
  int NextInt() {
    FormatArg a = Next(Spec());
    return a.kind == FormatArg::Double ? static_cast<int>(a.d) : static_cast<int>(a.i);
  }
  FormatArg Next(const Spec&) {
    // A format that asks for more than the list holds gets zeros: a surplus %d prints 0 and a
    // surplus %s prints "(null)".
    if (m_list && m_next < m_count) return m_list[m_next++];
    return FormatArg(0);
  }

 private:
  const FormatArg* m_list;
  size_t m_count;
  size_t m_next = 0;
};

// Arguments of a C varargs call, read by what the specifier says they are.
class VaSource {
 public:
  // Holds a pointer to the va_list so that successive reads move one shared position forward. The
  // list must stay open until Run is done.
  VaSource(va_list* args, bool wideFormat) : m_args(args), m_wide(wideFormat) {}
  int NextInt() { return va_arg(*m_args, int); }
  // The type read here must be the one the caller passed, after C's promotions. A char or short
  // arrives as an int, so "h" and "hh" still read an int, and RenderNumber narrows it later. "l"
  // reads an int too.
  FormatArg Next(const Spec& spec) {
    char t = spec.type;
    if (t == 'd' || t == 'i') {
      if (spec.size == Size::Long64) return FormatArg(va_arg(*m_args, long long));
      if (spec.size == Size::PtrSize) return FormatArg(va_arg(*m_args, intptr_t));
      return FormatArg(va_arg(*m_args, int));
    }
    if (IsIntegerType(t)) {
      if (spec.size == Size::Long64) return FormatArg(va_arg(*m_args, unsigned long long));
      if (spec.size == Size::PtrSize) return FormatArg(va_arg(*m_args, uintptr_t));
      return FormatArg(va_arg(*m_args, unsigned int));
    }
    if (IsFloatType(t)) {
      // A long double can travel differently from a double in a varargs call, so reading the wrong
      // one would also spoil the arguments after it.
      if (spec.size == Size::LongDouble) return FormatArg(va_arg(*m_args, long double));
      return FormatArg(va_arg(*m_args, double));
    }
    if (t == 'c' || t == 'C') return FormatArg(va_arg(*m_args, int));
    if (t == 's' || t == 'S') {
      if (WideText(spec)) return FormatArg(va_arg(*m_args, const wchar_t*));
      return FormatArg(va_arg(*m_args, const char*));
    }
    // Even %n takes its pointer, though nothing is stored through it; otherwise the next specifier
    // would read that pointer as its own value.
    return FormatArg(va_arg(*m_args, void*));  // %p, %n
  }

 private:
  // "%s" is of the format's own width, "%S" of the other; h and l/w decide.
  bool WideText(const Spec& spec) const {
    if (spec.size == Size::Narrow || spec.size == Size::Short) return false;
    if (spec.size == Size::Wide || spec.size == Size::Long32) return true;
    // In a wide format %s is wide and %S narrow; in a narrow format the comparison turns round, so
    // %s is narrow and %S wide.
    return (spec.type == 's') == m_wide;
  }
  va_list* m_args;
  bool m_wide;
};

template <typename Ch>
void Widen(std::basic_string<Ch>& out, const std::string& ascii) {
  // Copies unit by unit without decoding, which is right for ASCII only. Callers pass rendered
  // numbers and "(null)".
  out.append(ascii.begin(), ascii.end());
}

// The integer view of an argument of whatever kind: a double loses its fraction, an unsigned value
// keeps its bits, and the remaining kinds give their address. RenderNumber then cuts the result to
// the specifier's size.
long long SignedOf(const FormatArg& a) {
  switch (a.kind) {
    case FormatArg::Int:
      return a.i;
    case FormatArg::UInt:
      return static_cast<long long>(a.u);
    case FormatArg::Double:
      return static_cast<long long>(a.d);
    default:
      return static_cast<long long>(reinterpret_cast<intptr_t>(a.p));
  }
}

// An integer given to %f is converted to its value rather than having its bits reread; pointers
// and text count as 0.0.
double DoubleOf(const FormatArg& a) {
  switch (a.kind) {
    case FormatArg::Int:
      return static_cast<double>(a.i);
    case FormatArg::UInt:
      return static_cast<double>(a.u);
    case FormatArg::Double:
      return a.d;
    default:
      return 0.0;
  }
}

// Brings the value to the specifier's size first, then prints it at 64 bits. For "%hhu" and 300
// the value becomes 300 - 256 = 44, the rebuilt spec is "%llu" and the result "44".
std::string RenderNumber(const Spec& spec, const FormatArg& arg) {
  std::string c = "%" + spec.flags;
  if (spec.width >= 0) c += std::to_string(spec.width);
  if (spec.precision >= 0) c += "." + std::to_string(spec.precision);
  bool isFloat = IsFloatType(spec.type);
  bool isSigned = spec.type == 'd' || spec.type == 'i';
  // An argument is as wide as its specifier says: "%d" of a 64-bit value
  // shows its low 32 bits, as it would on Windows.
  long long v = SignedOf(arg);
  switch (spec.size) {
    case Size::Char:
      v = isSigned ? static_cast<signed char>(v) : static_cast<unsigned char>(v);
      break;
    case Size::Short:
      v = isSigned ? static_cast<short>(v) : static_cast<unsigned short>(v);
      break;
    case Size::Long64:
    case Size::PtrSize:
      break;
    // Passing through unsigned clears the upper half, so "%u" of -1 prints 4294967295 and not a
    // 64-bit number.
    default:
      v = isSigned ? static_cast<int>(v) : static_cast<long long>(static_cast<unsigned>(v));
      break;
  }
  // The value handed to snprintf is a long long whatever the original prefix was, so the spec must
  // say "ll". Floats go in as double and take no prefix, even for %Lf.
  if (!isFloat) c += "ll";
  c += spec.type;
  auto print = [&](char* buffer, size_t size) {
    if (isFloat) return std::snprintf(buffer, size, c.c_str(), DoubleOf(arg));
    if (isSigned) return std::snprintf(buffer, size, c.c_str(), v);
    return std::snprintf(buffer, size, c.c_str(), static_cast<unsigned long long>(v));
  };
  char buffer[512];
  int n = print(buffer, sizeof buffer);
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof buffer) return std::string(buffer, n);
  // The first call reported the full length n without the terminator. The second needs n + 1 units
  // to write it all, and the resize then drops the terminator from the string.
  std::string big(n + 1, '\0');  // a very wide field or a huge %f
  print(big.data(), big.size());
  big.resize(n);
  return big;
}

// Text of the output's width from either width.
std::wstring TextOf(const wchar_t*, const FormatArg& a, bool* isNull) {
  // The unnamed first parameter only selects the overload by the format's character type. A null
  // pointer, or an argument that is not text, falls through to isNull, and Run prints "(null)" for
  // it.
  if (a.kind == FormatArg::WideText && a.wide) return a.wide;
  if (a.kind == FormatArg::NarrowText && a.narrow) return platform::FromUtf8(a.narrow);
  *isNull = true;
  return std::wstring();
}
std::string TextOf(const char*, const FormatArg& a, bool* isNull) {
  if (a.kind == FormatArg::NarrowText && a.narrow) return a.narrow;
  if (a.kind == FormatArg::WideText && a.wide) return platform::ToUtf8(a.wide);
  *isNull = true;
  return std::string();
}

// Cuts narrow text to at most n bytes without splitting a character.
void CutTo(std::string& s, size_t n) {
  // Returning early also keeps s[n] in range below. The loop steps back over UTF-8 continuation
  // bytes: cutting the two bytes C3 A9 to 1 finds A9 at the cut, moves to 0 and leaves nothing
  // rather than half a character.
  if (s.size() <= n) return;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  s.resize(n);
}
void CutTo(std::wstring& s, size_t n) {
  if (s.size() > n) s.resize(n);
}

// A character argument of either width into the output's width. A narrow
// character is a byte: only ASCII stands alone in UTF-8.
template <typename Ch>
void AppendChar(std::basic_string<Ch>& out, long long code, bool wideArg) {
  // A zero character would put a terminator in the middle of the text. It adds nothing here,
  // though Pad still fills the field.
  if (code == 0) return;
  if constexpr (std::is_same_v<Ch, wchar_t>) {
    // A narrow char may arrive sign-extended, so it is brought back to 0..255 before the ASCII
    // test: -23 becomes 0xE9 and prints as U+FFFD, while 0x41 prints as "A".
    code = wideArg ? code : static_cast<unsigned char>(code);
    out += code < 0x80 || wideArg ? static_cast<wchar_t>(code) : L'\xFFFD';
  } else if (!wideArg) {
    // The byte goes out unchanged, so a multi-byte character can be written by several %c in a
    // row.
    out += static_cast<char>(code);
  } else {
    wchar_t w[2] = {static_cast<wchar_t>(code), 0};
    out += platform::ToUtf8(w);
  }
}

// Width counts units of the output, which are bytes in narrow text. "%5s" of "abc" gets two spaces
// in front. Left alignment wins over zero fill, since trailing zeros would alter what is read.
template <typename Ch>
void Pad(std::basic_string<Ch>& out, const std::basic_string<Ch>& piece, const Spec& spec) {
  size_t width = spec.width > 0 ? static_cast<size_t>(spec.width) : 0;
  size_t fill = piece.size() < width ? width - piece.size() : 0;
  if (!spec.left) out.append(fill, spec.zero ? Ch('0') : Ch(' '));
  out += piece;
  if (spec.left) out.append(fill, Ch(' '));
}

// Parses the specifier after '%' at format[i]; false when it is not one
// (it is then copied as it stands).
template <typename Ch, typename Source>
bool ParseSpec(const Ch* f, size_t& i, Spec& spec, Source& source) {
  // Flags may come in any order and repeat. A leading 0 is taken here, so "%08d" yields the flag 0
  // and a width of 8.
  for (;; ++i) {
    Ch c = f[i];
    if (c == '-')
      spec.left = true;
    else if (c == '0')
      spec.zero = true;
    else if (c != '+' && c != ' ' && c != '#')
      break;
    spec.flags += static_cast<char>(c);
  }
  if (f[i] == '*') {
    ++i;
    // The source gives arguments strictly in order, so a * width must be taken before a *
    // precision, and both before the value itself.
    spec.width = source.NextInt();
    // An argument of -8 acts like "%-8": the width becomes 8, and the minus goes into the flag
    // text as well so that snprintf sees it.
    if (spec.width < 0) {  // a negative width asks for left alignment
      spec.left = true;
      spec.flags += '-';
      spec.width = -spec.width;
    }
  } else if (f[i] >= '0' && f[i] <= '9') {
    spec.width = 0;
    while (f[i] >= '0' && f[i] <= '9') spec.width = spec.width * 10 + (f[i++] - '0');
  }
  if (f[i] == '.') {
    ++i;
    // A dot without digits means precision 0, so "%.s" prints no text and "%.f" no decimals.
    spec.precision = 0;
    if (f[i] == '*') {
      ++i;
      spec.precision = source.NextInt();
      // As in C, a negative * precision counts as none given.
      if (spec.precision < 0) spec.precision = -1;
    } else {
      while (f[i] >= '0' && f[i] <= '9') spec.precision = spec.precision * 10 + (f[i++] - '0');
    }
  }
  switch (f[i]) {
    case 'h':
      ++i;
      spec.size = Size::Short;
      if (f[i] == 'h') {
        ++i;
        spec.size = Size::Char;
      }
      break;
    case 'l':
      ++i;
      spec.size = Size::Long32;  // long is 32 bits in Windows formats
      if (f[i] == 'l') {
        ++i;
        spec.size = Size::Long64;
      }
      break;
    case 'L':
      ++i;
      spec.size = Size::LongDouble;
      break;
    case 'w':
      ++i;
      spec.size = Size::Wide;
      break;
    case 'j':
      ++i;
      spec.size = Size::Long64;
      break;
    case 'z':
    case 't':
      ++i;
      spec.size = Size::PtrSize;
      break;
    case 'I':
      ++i;
      // The second character is read only once the first has matched, so the test cannot run past
      // the terminator. A plain "I", as in "%Id", means pointer size.
      if (f[i] == '6' && f[i + 1] == '4') {
        i += 2;
        spec.size = Size::Long64;
      } else if (f[i] == '3' && f[i + 1] == '2') {
        i += 2;
        spec.size = Size::Long32;
      } else
        spec.size = Size::PtrSize;
      break;
    default:
      break;
  }
  Ch t = f[i];
  // The zero test must come first because strchr would find the terminator. The range test is
  // needed because the cast keeps the low byte only: U+0164 would turn into 0x64, which is "d". On
  // failure i stays at the character that did not fit.
  if (t == 0 || !std::strchr("diuoxXeEfFgGaAcCsSpn", static_cast<char>(t)) || t > 0x7F)
    return false;
  spec.type = static_cast<char>(t);
  ++i;
  return true;
}

// Copies plain text through and handles one specifier per round: parse it, take its argument,
// render it, pad it. ParseSpec moves i past what it read, so the loop has no step of its own. A
// null format gives empty text.
template <typename Ch, typename Source>
std::basic_string<Ch> Run(const Ch* f, Source& source) {
  std::basic_string<Ch> out;
  if (!f) return out;
  constexpr bool kWide = std::is_same_v<Ch, wchar_t>;
  for (size_t i = 0; f[i];) {
    if (f[i] != '%') {
      out += f[i++];
      continue;
    }
    if (f[i + 1] == '%') {
      out += Ch('%');
      i += 2;
      continue;
    }
    // The start is kept so that a failed specifier can be copied as written. In "100%!" parsing
    // stops at "!", the "%" is copied from here, and the next round copies the "!".
    size_t start = i++;
    Spec spec;
    if (!ParseSpec(f, i, spec, source)) {
      out.append(f + start, f + i);
      continue;
    }
    FormatArg arg = source.Next(spec);
    std::basic_string<Ch> piece;
    char t = spec.type;
    if (IsIntegerType(t) || IsFloatType(t)) {
      // Goes straight to the output because snprintf has already applied the width. Pad could not
      // do it for numbers: it would put zero fill in front of a minus sign.
      Widen(out, RenderNumber(spec, arg));
      continue;
    }
    if (t == 'p') {
      char buffer[32];
      // Two digits per byte, upper case and without "0x": 16 digits where pointers have 8 bytes. A
      // wider field is filled by Pad.
      std::snprintf(buffer, sizeof buffer, "%0*llX", static_cast<int>(2 * sizeof(void*)),
                    static_cast<unsigned long long>(SignedOf(arg)));
      Widen(piece, buffer);
    } else if (t == 'c' || t == 'C') {
      // Follows the same rule as VaSource::WideText: "l" and "w" force wide, "h" forces narrow,
      // and otherwise %c has the format's width and %C the other.
      bool wideArg = spec.size == Size::Wide || spec.size == Size::Long32 ||
                     (spec.size != Size::Short && (t == 'c') == kWide);
      AppendChar(piece, SignedOf(arg), wideArg);
    } else if (t == 's' || t == 'S') {
      bool isNull = false;
      piece = TextOf(f, arg, &isNull);
      if (isNull) Widen(piece, "(null)");
      if (spec.precision >= 0) CutTo(piece, static_cast<size_t>(spec.precision));
    } else {
      continue;  // %n writes nothing anywhere
    }
    Pad(out, piece, spec);
  }
  return out;
}

template <typename Ch>
int Copy(Ch* buffer, size_t size, const std::basic_string<Ch>& text, platform::TooLong mode) {
  if (!buffer || size == 0) return -1;
  // Strictly less, to leave room for the terminator. With a size of 4, "abc" fits and returns 3;
  // "abcd" gives "abc" and 3 when clipping, or an empty buffer and -1 when failing.
  if (text.size() < size) {
    std::char_traits<Ch>::copy(buffer, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size());
  }
  if (mode == platform::TooLong::Fail) {
    buffer[0] = 0;
    return -1;
  }
  std::char_traits<Ch>::copy(buffer, text.c_str(), size - 1);
  buffer[size - 1] = 0;
  return static_cast<int>(size - 1);
}

}  // namespace

namespace platform {

std::wstring FormatText(const wchar_t* format, const FormatArg* list, size_t count) {
  ListSource source(list, count);
  return Run(format, source);
}

std::string FormatText(const char* format, const FormatArg* list, size_t count) {
  ListSource source(list, count);
  return Run(format, source);
}

std::wstring FormatTextV(const wchar_t* format, va_list args) {
  va_list copy;
  // Reading from a copy leaves the caller's list where it was. It also gives a true va_list to
  // point at: on platforms where that type is an array, the parameter has decayed to a pointer and
  // its address would have the wrong type.
  va_copy(copy, args);
  VaSource source(&copy, true);
  std::wstring text = Run(format, source);
  va_end(copy);
  return text;
}

std::string FormatTextV(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  VaSource source(&copy, false);
  std::string text = Run(format, source);
  va_end(copy);
  return text;
}

int CopyFormatted(wchar_t* buffer, size_t size, const std::wstring& text, TooLong mode) {
  return Copy(buffer, size, text, mode);
}

int CopyFormatted(char* buffer, size_t size, const std::string& text, TooLong mode) {
  return Copy(buffer, size, text, mode);
}

}  // namespace platform

// No size is passed in, so the text is clipped to 1024 characters plus the terminator, and the
// buffer must have room for whatever the format can produce up to that.
int wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args) {
  return platform::CopyFormatted(buffer, 1025, platform::FormatTextV(format, args),
                                 platform::TooLong::Clip);
}

// Text that does not fit leaves an empty string and returns -1, never a shortened text.
int vswprintf_s(wchar_t* buffer, size_t size, const wchar_t* format, va_list args) {
  return platform::CopyFormatted(buffer, size, platform::FormatTextV(format, args),
                                 platform::TooLong::Fail);
}
