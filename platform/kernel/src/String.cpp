/*
 * Implements a string class over std::basic_string for narrow and wide characters, with lengths
 * and positions passed as int. Searches report -1 for no match, while the methods that cut out or
 * edit part of the text mostly clamp their arguments instead of failing. Text of the other
 * character width is converted through UTF-8, so narrow strings hold UTF-8 here. Code that writes
 * through GetBuffer must call ReleaseBuffer afterwards to bring the length back in line with the
 * text.
 */
#include "kernel/String.h"

#include <algorithm>

#include "CharCase.h"
#include "kernel/CodePage.h"
#include "kernel/Crt.h"
#include "kernel/Modules.h"

namespace {

template <typename Ch>
size_t Length(const Ch* s) {
  return s ? std::char_traits<Ch>::length(s) : 0;
}

// White space as Trim() sees it, the ideographic space included, whatever
// the C locale is.
bool IsSpace(wchar_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}
// Narrow text has only the ASCII blanks: 0x85 and 0xA0 can be the tail bytes of a UTF-8 character,
// as in "à" (C3 A0), and trimming them would cut it in half.
bool IsSpace(char c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

template <typename Ch>
bool InSet(Ch c, const Ch* set) {
  // A null set matches nothing, and since the loop stops at the terminator, a NUL character is
  // never found in a set.
  if (!set) return false;
  for (; *set; ++set)
    if (*set == c) return true;
  return false;
}

}  // namespace

template <typename Ch>
CStringT<Ch>::CStringT(const Ch* text, int length) {
  if (text && length > 0) m_str.assign(text, length);
}

template <typename Ch>
CStringT<Ch>::CStringT(const YCHAR* text) {
  // YCHAR is the other character width, so just one of the two conversions fits its type; if
  // constexpr keeps the other from being instantiated.
  if constexpr (std::is_same_v<Ch, wchar_t>) {
    m_str = platform::FromUtf8(text);
  } else {
    m_str = platform::ToUtf8(text);
  }
}

template <typename Ch>
CStringT<Ch>::CStringT(const YCHAR* text, int length) {
  // The length counts units of the source, not of the result: the two UTF-8 bytes of "é" become
  // one wide character.
  if (!text || length <= 0) return;
  if constexpr (std::is_same_v<Ch, wchar_t>) {
    m_str = platform::FromUtf8(std::string_view(text, length));
  } else {
    m_str = platform::ToUtf8(std::wstring_view(text, length));
  }
}

template <typename Ch>
Ch CStringT<Ch>::GetAt(int index) const {
  // The position just past the end is out of range too and gives NUL.
  return index >= 0 && index < GetLength() ? m_str[index] : Ch(0);
}

template <typename Ch>
void CStringT<Ch>::SetAt(int index, Ch ch) {
  if (index >= 0 && index < GetLength()) m_str[index] = ch;
}

template <typename Ch>
Ch* CStringT<Ch>::GetBuffer() {
  return m_str.data();
}

template <typename Ch>
Ch* CStringT<Ch>::GetBuffer(int minLength) {
  // Growing fills the new part with NULs and makes it count as text, so GetLength() reports
  // minLength until ReleaseBuffer() cuts it back. A smaller minLength never shortens the string.
  if (minLength > GetLength()) m_str.resize(minLength);
  return m_str.data();
}

template <typename Ch>
Ch* CStringT<Ch>::GetBufferSetLength(int length) {
  m_str.resize(length > 0 ? length : 0);
  return m_str.data();
}

template <typename Ch>
void CStringT<Ch>::ReleaseBuffer(int newLength) {
  // A negative length means the text ends at its first NUL. The min below lets this call only
  // shorten: with a buffer of 10, ReleaseBuffer(20) leaves 10.
  size_t n =
      newLength < 0 ? std::char_traits<Ch>::length(m_str.c_str()) : static_cast<size_t>(newLength);
  m_str.resize(std::min(n, m_str.size()));
}

template <typename Ch>
void CStringT<Ch>::Truncate(int newLength) {
  if (newLength >= 0 && newLength < GetLength()) m_str.resize(newLength);
}

template <typename Ch>
void CStringT<Ch>::SetString(const Ch* text, int length) {
  if (text && length > 0)
    m_str.assign(text, length);
  else
    m_str.clear();
}

template <typename Ch>
void CStringT<Ch>::Append(const Ch* text, int length) {
  if (text && length > 0) m_str.append(text, length);
}

template <typename Ch>
int CStringT<Ch>::Compare(const Ch* text) const {
  // Null compares as an empty string; the temporary lives until the end of this statement, long
  // enough for the call.
  int r = m_str.compare(text ? text : std::basic_string<Ch>().c_str());
  // Reduces whatever compare() returns to -1, 0 or 1.
  return (r > 0) - (r < 0);
}

template <typename Ch>
int CStringT<Ch>::CompareNoCase(const Ch* text) const {
  if constexpr (std::is_same_v<Ch, wchar_t>) {
    // Works on C strings, so the comparison ends at an embedded NUL, unlike Compare(), which takes
    // in the whole of m_str.
    return _wcsicmp(m_str.c_str(), text ? text : L"");
  } else {
    return _stricmp(m_str.c_str(), text ? text : "");
  }
}

template <typename Ch>
CStringT<Ch> CStringT<Ch>::Mid(int first) const {
  return Mid(first, GetLength());
}

template <typename Ch>
CStringT<Ch> CStringT<Ch>::Mid(int first, int count) const {
  int length = GetLength();
  // The order matters: first must be in range before it limits count. A negative first moves to 0
  // without shortening count, so Mid(-2, 3) of "abcdef" is "abc".
  first = std::clamp(first, 0, length);
  count = std::clamp(count, 0, length - first);
  return CStringT(m_str.substr(first, count));
}

template <typename Ch>
CStringT<Ch> CStringT<Ch>::Left(int count) const {
  return CStringT(m_str.substr(0, std::clamp(count, 0, GetLength())));
}

template <typename Ch>
CStringT<Ch> CStringT<Ch>::Right(int count) const {
  count = std::clamp(count, 0, GetLength());
  // Right(2) of "abcde" starts at 5 - 2 = 3 and gives "de"; the clamp keeps the start from going
  // below 0.
  return CStringT(m_str.substr(GetLength() - count));
}

template <typename Ch>
CStringT<Ch> CStringT<Ch>::SpanIncluding(const Ch* charSet) const {
  size_t n = 0;
  while (n < m_str.size() && InSet(m_str[n], charSet)) ++n;
  return CStringT(m_str.substr(0, n));
}

template <typename Ch>
CStringT<Ch> CStringT<Ch>::SpanExcluding(const Ch* charSet) const {
  // With a null or empty set nothing stops the scan and the whole string is returned, where
  // SpanIncluding() returns an empty one.
  size_t n = 0;
  while (n < m_str.size() && !InSet(m_str[n], charSet)) ++n;
  return CStringT(m_str.substr(0, n));
}

// The caller passes start = 0 first and hands the updated value back until it turns -1. Runs of
// delimiters yield no empty tokens: "a,,b" split at "," gives "a" with start 2, then "b" with
// start 5, then an empty string with start -1.
template <typename Ch>
CStringT<Ch> CStringT<Ch>::Tokenize(const Ch* tokens, int& start) const {
  int length = GetLength();
  if (start >= 0 && start < length) {
    if (!tokens || !*tokens) {
      // No delimiters: the rest is one token, and the next call ends.
      CStringT rest = Mid(start);
      start = length;
      return rest;
    }
    int from = start;
    while (from < length && InSet(m_str[from], tokens)) ++from;
    if (from < length) {
      int until = from;
      while (until < length && !InSet(m_str[until], tokens)) ++until;
      // Steps over the delimiter that ended the token. For the last token this may be length + 1,
      // which the range check of the next call turns into the end.
      start = until + 1;
      return Mid(from, until - from);
    }
  }
  start = -1;
  return CStringT();
}

template <typename Ch>
int CStringT<Ch>::Find(Ch ch, int start) const {
  if (start < 0 || start >= GetLength()) return -1;
  size_t at = m_str.find(ch, start);
  return at == std::basic_string<Ch>::npos ? -1 : static_cast<int>(at);
}

template <typename Ch>
int CStringT<Ch>::Find(const Ch* sub, int start) const {
  // Unlike the search for one character, start may equal the length here, where an empty sub is
  // still found.
  if (!sub || start < 0 || start > GetLength()) return -1;
  size_t at = m_str.find(sub, start);
  return at == std::basic_string<Ch>::npos ? -1 : static_cast<int>(at);
}

template <typename Ch>
int CStringT<Ch>::ReverseFind(Ch ch) const {
  size_t at = m_str.rfind(ch);
  return at == std::basic_string<Ch>::npos ? -1 : static_cast<int>(at);
}

template <typename Ch>
int CStringT<Ch>::FindOneOf(const Ch* charSet) const {
  if (!charSet || !*charSet) return -1;
  size_t at = m_str.find_first_of(charSet);
  return at == std::basic_string<Ch>::npos ? -1 : static_cast<int>(at);
}

template <typename Ch>
int CStringT<Ch>::Replace(Ch oldCh, Ch newCh) {
  // Equal characters report 0 even when the string contains them, since nothing changes.
  if (oldCh == newCh) return 0;
  int count = 0;
  for (Ch& c : m_str) {
    if (c == oldCh) {
      c = newCh;
      ++count;
    }
  }
  return count;
}

template <typename Ch>
int CStringT<Ch>::Replace(const Ch* oldText, const Ch* newText) {
  size_t oldLength = Length(oldText);
  // An empty search text would match at each position without moving from forward, so the loop
  // would not end.
  if (oldLength == 0) return 0;
  std::basic_string<Ch> replacement = newText ? newText : std::basic_string<Ch>();
  std::basic_string<Ch> out;
  int count = 0;
  size_t from = 0;
  for (size_t at; (at = m_str.find(oldText, from, oldLength)) != std::basic_string<Ch>::npos;) {
    out.append(m_str, from, at - from);
    out += replacement;
    // The search goes on behind the match in the old text, so inserted text is not searched again:
    // replacing "aa" by "a" in "aaa" gives "aa" and a count of 1.
    from = at + oldLength;
    ++count;
  }
  if (count == 0) return 0;
  out.append(m_str, from);
  m_str.swap(out);
  return count;
}

template <typename Ch>
int CStringT<Ch>::Remove(Ch ch) {
  size_t before = m_str.size();
  m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
  return static_cast<int>(before - m_str.size());
}

template <typename Ch>
int CStringT<Ch>::Insert(int index, Ch ch) {
  // An index past the end appends: Insert(10, 'x') on "abc" gives "abcx" and returns the new
  // length, 4.
  m_str.insert(m_str.begin() + std::clamp(index, 0, GetLength()), ch);
  return GetLength();
}

template <typename Ch>
int CStringT<Ch>::Insert(int index, const Ch* text) {
  if (text) m_str.insert(std::clamp(index, 0, GetLength()), text);
  return GetLength();
}

template <typename Ch>
int CStringT<Ch>::Delete(int index, int count) {
  int length = GetLength();
  if (index < 0) index = 0;
  // Limits count to what is left: Delete(4, 10) on "abcdef" erases 2 characters. A negative index
  // has become 0 with count unchanged.
  if (count > 0 && index < length) m_str.erase(index, std::min(count, length - index));
  return GetLength();
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::MakeUpper() {
  for (Ch& c : m_str) c = platform::UpperChar(c);
  return *this;
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::MakeLower() {
  for (Ch& c : m_str) c = platform::LowerChar(c);
  return *this;
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::MakeReverse() {
  std::reverse(m_str.begin(), m_str.end());
  return *this;
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::Trim() {
  // Cutting the end first leaves fewer characters for TrimLeft() to move down.
  return TrimRight().TrimLeft();
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::Trim(Ch target) {
  return TrimRight(target).TrimLeft(target);
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::Trim(const Ch* targets) {
  return TrimRight(targets).TrimLeft(targets);
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::TrimLeft() {
  size_t n = 0;
  while (n < m_str.size() && IsSpace(m_str[n])) ++n;
  m_str.erase(0, n);
  return *this;
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::TrimLeft(Ch target) {
  size_t n = 0;
  while (n < m_str.size() && m_str[n] == target) ++n;
  m_str.erase(0, n);
  return *this;
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::TrimLeft(const Ch* targets) {
  size_t n = 0;
  while (n < m_str.size() && InSet(m_str[n], targets)) ++n;
  m_str.erase(0, n);
  return *this;
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::TrimRight() {
  size_t n = m_str.size();
  while (n > 0 && IsSpace(m_str[n - 1])) --n;
  m_str.resize(n);
  return *this;
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::TrimRight(Ch target) {
  size_t n = m_str.size();
  while (n > 0 && m_str[n - 1] == target) --n;
  m_str.resize(n);
  return *this;
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::TrimRight(const Ch* targets) {
  size_t n = m_str.size();
  while (n > 0 && InSet(m_str[n - 1], targets)) --n;
  m_str.resize(n);
  return *this;
}

template <typename Ch>
void CStringT<Ch>::FormatV(const Ch* format, va_list args) {
  // The text is formatted before m_str is replaced, so an argument may point into this string's
  // old contents.
  m_str = platform::FormatTextV(format, args);
}

template <typename Ch>
void CStringT<Ch>::AppendFormatV(const Ch* format, va_list args) {
  m_str += platform::FormatTextV(format, args);
}

template <typename Ch>
BOOL CStringT<Ch>::LoadString(UINT id) {
  // A zero size asks for the text in place, however long it is.
  const wchar_t* text = nullptr;
  int length = ::LoadStringW(nullptr, id, reinterpret_cast<LPWSTR>(&text), 0);
  // An empty resource is treated like a missing one: the old text is dropped and FALSE returned.
  if (length <= 0 || !text) {
    m_str.clear();
    return FALSE;
  }
  *this = CStringT(CStringW(text, length));
  return TRUE;
}

// The member bodies live only in this source file, so other files can link just these two
// instantiations. They must stay below the definitions, because an explicit instantiation covers
// only members already defined at that point.
template class CStringT<wchar_t>;
template class CStringT<char>;
