/*
 * Checks the string class in its wide and narrow form, and the printf-like functions that follow
 * Windows rules. The formatting tests build their results through small helpers, one kind passing
 * typed arguments and one going through C varargs, and compare them with literal text. The other
 * tests fix the exact results of searching, cutting, changing, splitting, trimming and comparing,
 * above all for positions out of range and empty arguments. The last one loads strings by number
 * from a table registered first.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <map>
#include <ostream>
#include <vector>

#include "kernel/ResourceTable.h"
#include "kernel/String.h"

// Failures show the text, not a pointer.
template <typename Ch>
void PrintTo(const CStringT<Ch>& s, std::ostream* os) {
  *os << '"' << CStringA(s).GetString() << '"';
}

namespace {

// Hands the arguments on with their own types, which lets Format check a specifier against what
// was really passed.
template <typename... A>
CString Fmt(const wchar_t* format, const A&... args) {
  CString s;
  s.Format(format, args...);
  return s;
}

template <typename... A>
CStringA FmtA(const char* format, const A&... args) {
  CStringA s;
  s.Format(format, args...);
  return s;
}

// Here the types are lost on the way. Each specifier must name exactly what the caller passed, or
// va_arg would read the wrong thing.
CString FmtV(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  CString s;
  s.FormatV(format, args);
  va_end(args);
  return s;
}

struct FormatCase {
  CString got;
  const wchar_t* want;
};

TEST(StringFormat, WindowsSpecifiersTranslate) {
  // A typed null pointer, so that the argument still counts as wide text.
  const wchar_t* nullText = nullptr;
  // Some cases by their numbers: -1 as %u is 4294967295, and 0x100000001 as %d keeps only its low
  // 32 bits, which is 1. A star takes its number from the arguments, so "%*d" with 4 and 7 gives "
  // 7", and "%.*s" with 2 and "abcdef" gives "ab".
  const FormatCase cases[] = {
      {Fmt(L"%d.%02d.%02d", 2024, 3, 7), L"2024.03.07"},
      {Fmt(L"%d%%", 50), L"50%"},
      {Fmt(L"[%5d|%-5d|%05d|%+d]", 42, 42, 42, 42), L"[   42|42   |00042|+42]"},
      {Fmt(L"%s\\%s", L"dir", CString(L"文件")), L"dir\\文件"},
      {Fmt(L"%S", "中文 narrow"), L"中文 narrow"},
      {Fmt(L"%hs|%ls|%ws", "a", L"b", L"c"), L"a|b|c"},
      {Fmt(L"%s", "typed narrow"), L"typed narrow"},  // the argument's own width wins
      {Fmt(L"%s", nullText), L"(null)"},
      {Fmt(L"%I64d|%lld|%I64u", -9000000000LL, 9000000000LL, 18446744073709551615ULL),
       L"-9000000000|9000000000|18446744073709551615"},
      {Fmt(L"%ld|%u|%d", 7L, -1, 0x100000001LL), L"7|4294967295|1"},
      {Fmt(L"%x|%X|%08X|%#x", 255, 255, 0xBEEF, 16), L"ff|FF|0000BEEF|0x10"},
      {Fmt(L"%0.1f|%.2f|%f|%g", 3.14159, 1.0f / 3, 1.5, 0.5), L"3.1|0.33|1.500000|0.5"},
      {Fmt(L"%c%c", L'中', 'A'), L"中A"},
      {Fmt(L"[%*d|%-*d|%.*s]", 4, 7, 3, 1, 2, L"abcdef"), L"[   7|1  |ab]"},
      {Fmt(L"[%6s|%-6s|%.3S]", L"ab", L"cd", "xyz123"), L"[    ab|cd    |xyz]"},
      {Fmt(L"%d %d", 1), L"1 0"},         // a missing argument is 0, never stray memory
      {Fmt(L"%y %", 1), L"%y %"},         // not a specifier: copied as it stands
      {Fmt(L"%d|%.0f", 2.9, 7), L"2|7"},  // converted, not misread
      {Fmt(L"%02d:%02d:%02d", 1, 2, 3), L"01:02:03"},
  };
  for (const FormatCase& c : cases) EXPECT_EQ(c.got, c.want) << CStringA(c.want).GetString();
}

TEST(StringFormat, NarrowRulesAndVaList) {
  // In a narrow format %s is narrow and %S is wide, the reverse of a wide format.
  EXPECT_EQ(FmtA("%s|%S|%d", "narrow", L"宽", 5), CStringA("narrow|宽|5"));
  EXPECT_EQ(FmtA("%c%C", 'x', L'中'), CStringA("x中"));
  // A C varargs caller: the specifier says what each argument is.
  EXPECT_EQ(FmtV(L"%s %S %d %I64d %c %.1f %p", L"w", "n", -3, 1LL << 40, L'字', 2.26, (void*)0x1F),
            L"w n -3 1099511627776 字 2.3 000000000000001F");

  CString s = L"x=";
  s.AppendFormat(L"%d", 10);
  EXPECT_EQ(s, L"x=10");
}

TEST(StringFormat, BufferFunctionsKeepWindowsLimits) {
  wchar_t small[8];
  // Seven digits and the terminator fill the eight characters exactly. One digit more fails and
  // leaves an empty string, not a cut one.
  EXPECT_EQ(swprintf_s(small, L"%d", 1234567), 7);
  EXPECT_STREQ(small, L"1234567");
  EXPECT_EQ(swprintf_s(small, L"%d", 12345678), -1);  // no room for the terminator
  EXPECT_STREQ(small, L"");

  std::wstring big(2000, L'x');
  // Larger than the 1024 characters at which wsprintfW stops, so the terminator has room as well.
  wchar_t out[1100];
  EXPECT_EQ(wsprintfW(out, L"%s", big.c_str()), 1024);
  EXPECT_EQ(std::wcslen(out), 1024u);

  EXPECT_EQ(swprintf(small, 8, L"%s%S", L"wi", "de"), 4);  // Windows rules, not the C library's
  EXPECT_STREQ(small, L"wide");

  char narrow[4];
  EXPECT_EQ(sprintf_s(narrow, "%s", "abc"), 3);
  EXPECT_EQ(sprintf_s(narrow, "%s", "abcd"), -1);
  EXPECT_STREQ(narrow, "");
}

TEST(CString, FindingAndPieces) {
  CString s = L"a.b.c";
  EXPECT_EQ(s.Find(L'.'), 1);
  EXPECT_EQ(s.Find(L'.', 2), 3);
  EXPECT_EQ(s.Find(L'.', 4), -1);
  EXPECT_EQ(s.Find(L'.', 99), -1);
  EXPECT_EQ(s.Find(L"b.c", 1), 2);
  // The start may equal the length, and empty text is found right there. Position 99 above lies
  // beyond the end and finds nothing.
  EXPECT_EQ(s.Find(L"", 5), 5);
  EXPECT_EQ(s.Find(L"x"), -1);
  EXPECT_EQ(s.ReverseFind(L'.'), 3);
  EXPECT_EQ(s.ReverseFind(L'x'), -1);
  // The answer is the first place in the string that holds any of the characters: 'b' at 2 comes
  // before 'c' at 4, whatever their order in the set.
  EXPECT_EQ(s.FindOneOf(L"cb"), 2);
  EXPECT_EQ(s.FindOneOf(L""), -1);

  EXPECT_EQ(s.Mid(2), L"b.c");
  EXPECT_EQ(s.Mid(4, 10), L"c");
  EXPECT_EQ(s.Mid(9), L"");
  // A negative start becomes 0 and the count stays 2, which gives "a.".
  EXPECT_EQ(s.Mid(-3, 2), L"a.");
  EXPECT_EQ(s.Left(99), L"a.b.c");
  EXPECT_EQ(s.Left(-1), L"");
  EXPECT_EQ(s.Right(3), L"b.c");
  EXPECT_EQ(s.Right(99), L"a.b.c");
  EXPECT_EQ(s.SpanIncluding(L"a."), L"a.");
  EXPECT_EQ(s.SpanExcluding(L"c"), L"a.b.");
  EXPECT_EQ(s[2], L'b');
  EXPECT_EQ(s.GetAt(9), L'\0');  // out of range reads nothing
}

TEST(CString, ChangesReturnCounts) {
  CString s = L"aaa-aaa";
  // Matches are taken from the left and do not overlap: each "aaa" becomes "b" and a remaining
  // "a".
  EXPECT_EQ(s.Replace(L"aa", L"b"), 2);
  EXPECT_EQ(s, L"ba-ba");
  EXPECT_EQ(s.Replace(L"", L"x"), 0);
  EXPECT_EQ(s.Replace(L'a', L'a'), 0);
  EXPECT_EQ(s.Replace(L'a', L'o'), 2);
  EXPECT_EQ(s.Remove(L'-'), 1);
  EXPECT_EQ(s, L"bobo");
  // Insert and Delete return the new length, and a position past the end means the end. The steps
  // are "bobo!" (5), ">bobo!" (6), then ">bo!" (4) once two characters from position 1 are gone.
  EXPECT_EQ(s.Insert(99, L"!"), 5);
  EXPECT_EQ(s.Insert(0, L'>'), 6);
  EXPECT_EQ(s.Delete(1, 2), 4);
  EXPECT_EQ(s, L">bo!");
  // The count is cut to what is there, so only "!" goes. The next call starts past the end and
  // changes nothing.
  EXPECT_EQ(s.Delete(3, 10), 3);
  EXPECT_EQ(s.Delete(10, 1), 3);
  EXPECT_EQ(CString(L"AbÄ").MakeLower(), L"abä");
  EXPECT_EQ(CStringA("ab中").MakeUpper(), CStringA("AB中"));  // UTF-8 bytes untouched
}

TEST(CString, TokenizeWalksEveryToken) {
  CString s = L",,one,,two;three,";
  std::vector<CString> tokens;
  int pos = 0;
  // The loop tests pos, not the token. The last token still comes with a valid pos, and only the
  // call after it sets -1. Runs of delimiters give no empty tokens.
  for (CString t = s.Tokenize(L",;", pos); pos != -1; t = s.Tokenize(L",;", pos))
    tokens.push_back(t);
  EXPECT_EQ(tokens, (std::vector<CString>{L"one", L"two", L"three"}));

  pos = 0;
  EXPECT_EQ(s.Tokenize(L"", pos), s);  // no delimiters: the rest, then the end
  s.Tokenize(L"", pos);
  EXPECT_EQ(pos, -1);
  // A negative start ends the walk at once.
  pos = -5;
  EXPECT_EQ(s.Tokenize(L",", pos), L"");
  EXPECT_EQ(pos, -1);
}

TEST(CString, Trimming) {
  // Trim's argument is a set of characters, not a word: "gkg" with "kg" loses all three. Without
  // an argument blanks are cut, the ideographic space U+3000 included.
  const struct {
    CString got;
    const wchar_t* want;
  } cases[] = {
      {CString(L" \t x y \r\n").Trim(), L"x y"}, {CString(L"\x3000日记\x3000").Trim(), L"日记"},
      {CString(L"  x ").TrimLeft(), L"x "},      {CString(L"  x ").TrimRight(), L"  x"},
      {CString(L"12.5kg").Trim(L"kg"), L"12.5"}, {CString(L"--x--").TrimLeft(L'-'), L"x--"},
      {CString(L"gkg").Trim(L"kg"), L""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(CString, ComparisonAndOperators) {
  CString a = L"Apple";
  EXPECT_EQ(a.Compare(L"Apple"), 0);
  EXPECT_LT(a.Compare(L"apple"), 0);  // ordinal: upper case first
  EXPECT_EQ(a.CompareNoCase(L"APPLE"), 0);
  EXPECT_GT(a.CompareNoCase(L"APP"), 0);
  EXPECT_TRUE(a == L"Apple" && L"Apple" == a && a != CString(L"x"));
  EXPECT_TRUE(CString(L"a") < CString(L"b"));
  EXPECT_EQ(L"<" + a + L'>' + CString(L"!"), L"<Apple>!");
  // The map sorts by the class's own operator<, so "a" comes first although "b" was put in first.
  std::map<CString, int> sorted{{L"b", 2}, {L"a", 1}};
  EXPECT_EQ(sorted.begin()->first, L"a");
  const wchar_t* raw = a;
  EXPECT_STREQ(raw, L"Apple");
}

TEST(CString, BuffersAndWidths) {
  CString s;
  wchar_t* buffer = s.GetBuffer(260);
  std::wcscpy(buffer, L"/opt/ovelle/Ovelle");
  // Without an argument the length is taken from the terminator that wcscpy wrote.
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 18);
  wcscpy(s.GetBufferSetLength(3), L"abc");
  // An explicit length wins over the terminator: "abc" is cut to "ab".
  s.ReleaseBuffer(2);
  EXPECT_EQ(s, L"ab");

  // The narrow class is UTF-8; conversions both ways keep every character.
  CString wide = "日记 ok";
  CStringA narrow = wide;
  EXPECT_EQ(narrow, CStringA("日记 ok"));
  // The length counts bytes: two characters of three bytes each, a blank and "ok" make 9.
  EXPECT_EQ(narrow.GetLength(), 9);
  EXPECT_EQ(CString(narrow), L"日记 ok");
  EXPECT_EQ(CString(L'x', 3), L"xxx");
  EXPECT_TRUE(CString(static_cast<const wchar_t*>(nullptr)).IsEmpty());
}

TEST(CString, LoadStringReadsTheProgramTable) {
  // Static, so the table stays valid after the test, whatever the registration keeps of it.
  static const ResourceString kStrings[] = {{4100, L"共 %d 篇"}};
  platform::RegisterProgramStrings(kStrings, 1);
  CString s;
  EXPECT_TRUE(s.LoadString(4100));
  EXPECT_EQ(s, L"共 %d 篇");
  // The unsigned number picks the form that loads its format from the table.
  s.Format(4100u, 3);
  EXPECT_EQ(s, L"共 3 篇");
  // A failed load empties the string, so the text from before cannot be taken for the result.
  EXPECT_FALSE(s.LoadString(4199));
  EXPECT_TRUE(s.IsEmpty());
}

}  // namespace
