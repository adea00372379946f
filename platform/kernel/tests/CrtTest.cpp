/*
 * Checks the C runtime's Windows-only calls: number parsing and printing, case-blind comparison,
 * sized copies, path splitting and file access by wide path. The sized calls share one contract
 * that the tests probe at its edge: a result that just fits with its terminator succeeds, and one
 * that is a character too long returns an error code and leaves an empty string.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "kernel/Crt.h"
#include "testkit/TestFolders.h"

namespace {

TEST(Crt, TextToNumbers) {
  // Leading spaces are skipped and reading stops at the first character that does not fit, so "
  // -7px" gives -7. Values out of range stop at the limits of int instead of wrapping.
  const struct {
    const wchar_t* text;
    int want;
  } cases[] = {
      {L"42", 42},
      {L"  -7px", -7},
      {L"+5", 5},
      {L"", 0},
      {L"abc", 0},
      {L"12.9", 12},
      {L"99999999999", 2147483647},
      {L"-99999999999", -2147483647 - 1},
  };
  for (const auto& c : cases) EXPECT_EQ(_wtoi(c.text), c.want) << c.text;
  EXPECT_EQ(_wtoi(nullptr), 0);
  EXPECT_EQ(_wtoi64(L"-9000000000"), -9000000000LL);
  EXPECT_EQ(_wtoi64(L"99999999999999999999"), 9223372036854775807LL);
  EXPECT_DOUBLE_EQ(_wtof(L" 3.25kg"), 3.25);
}

TEST(Crt, NumbersToText) {
  // The longest 64-bit result, 64 binary digits, fits with its terminator.
  wchar_t buffer[70];
  EXPECT_STREQ(_itow(-123, buffer, 10), L"-123");
  EXPECT_STREQ(_itow(255, buffer, 16), L"ff");
  EXPECT_STREQ(_itow(-1, buffer, 16), L"ffffffff");  // two's complement outside radix 10
  EXPECT_STREQ(_itow(5, buffer, 2), L"101");
  EXPECT_STREQ(_i64tow(-9000000000LL, buffer, 10), L"-9000000000");
  EXPECT_STREQ(_i64tow(-1, buffer, 16), L"ffffffffffffffff");

  // "123" and its terminator fill the four places exactly; "-123" needs five.
  wchar_t small[4];
  EXPECT_EQ(_itow_s(123, small, 10), 0);
  EXPECT_STREQ(small, L"123");
  EXPECT_EQ(_itow_s(-123, small, 10), ERANGE);
  EXPECT_STREQ(small, L"");
  // A radix of 1 is a bad argument, so the code is EINVAL although "1" would fit.
  EXPECT_EQ(_itow_s(1, small, 1), EINVAL);
}

TEST(Crt, CaseBlindComparison) {
  EXPECT_EQ(_wcsicmp(L"UserData.DB", L"userdata.db"), 0);
  // Without folding, 'a' (0x61) sorts after 'A' (0x41) and the result would be positive.
  EXPECT_LT(_wcsicmp(L"abc", L"ABD"), 0);
  EXPECT_GT(_wcsicmp(L"abcd", L"ABC"), 0);
  // The seven characters compared are "Res\XML"; the names differ only later.
  EXPECT_EQ(_wcsnicmp(L"Res\\XML\\a", L"res\\xml\\b", 7), 0);
  EXPECT_EQ(_stricmp("Mask.PNG", "mask.png"), 0);
  // The case calls change the text in place, so it must be a writable array. The letter outside
  // ASCII must fold too.
  wchar_t text[] = L"Mixed Ä";
  EXPECT_STREQ(_wcsupr(text), L"MIXED Ä");
  EXPECT_STREQ(_wcslwr(text), L"mixed ä");
}

TEST(Crt, SizedCopiesFailCleanly) {
  wchar_t dst[6] = L"xx";
  EXPECT_EQ(wcscpy_s(dst, L"hello"), 0);
  EXPECT_STREQ(dst, L"hello");
  EXPECT_EQ(wcscpy_s(dst, L"hello!"), ERANGE);
  EXPECT_STREQ(dst, L"");
  EXPECT_EQ(wcscpy_s(dst, nullptr), EINVAL);

  wcscpy_s(dst, L"ab");
  // Two characters, three more and the terminator use up all six places, so the next single letter
  // has to fail.
  EXPECT_EQ(wcscat_s(dst, L"cde"), 0);
  EXPECT_STREQ(dst, L"abcde");
  EXPECT_EQ(wcscat_s(dst, L"f"), ERANGE);

  EXPECT_EQ(wcsncpy_s(dst, L"abcdef", 2), 0);
  EXPECT_STREQ(dst, L"ab");
  // _TRUNCATE copies what fits, five characters here, and reports the cut with STRUNCATE instead
  // of emptying the target.
  EXPECT_EQ(wcsncpy_s(dst, L"abcdefgh", _TRUNCATE), STRUNCATE);
  EXPECT_STREQ(dst, L"abcde");
}

TEST(Crt, SplitAndMakePaths) {
  const struct {
    const wchar_t* path;
    const wchar_t *drive, *dir, *fname, *ext;
  } cases[] = {
      {L"/opt/ovelle/Ovelle", L"", L"/opt/ovelle/", L"Ovelle", L""},
      {L"C:\\Program Files\\Ovelle\\Ovelle.exe", L"C:", L"\\Program Files\\Ovelle\\", L"Ovelle",
       L".exe"},
      {L"photo.2024.jpg", L"", L"", L"photo.2024", L".jpg"},
      {L"dir.d/name", L"", L"dir.d/", L"name", L""},
  };
  for (const auto& c : cases) {
    wchar_t drive[3], dir[256], fname[256], ext[256];
    ASSERT_EQ(_wsplitpath_s(c.path, drive, 3, dir, 256, fname, 256, ext, 256), 0);
    EXPECT_STREQ(drive, c.drive);
    EXPECT_STREQ(dir, c.dir);
    EXPECT_STREQ(fname, c.fname);
    EXPECT_STREQ(ext, c.ext);
  }
  wchar_t dir[4];
  // A part passed as null with size 0 is not wanted and is skipped; the folder "/long/path/" is
  // wanted but cannot fit in four places.
  EXPECT_EQ(_wsplitpath_s(L"/long/path/x", nullptr, 0, dir, 4, nullptr, 0, nullptr, 0), ERANGE);
  EXPECT_STREQ(dir, L"");

  wchar_t path[64];
  // The separator after the folder and the dot before "png" are missing and get added.
  EXPECT_EQ(_wmakepath_s(path, 64, nullptr, L"/data/diary", L"page", L"png"), 0);
  EXPECT_STREQ(path, L"/data/diary/page.png");
  EXPECT_EQ(_wmakepath_s(path, 8, nullptr, L"/data/diary", L"page", L".png"), ERANGE);
}

TEST(Crt, FilesTakeLayerPaths) {
  testkit::TempDir dir;
  dir.Write("Notes.TXT", "abc");
  // A stored path: backslashes and another spelling of the name.
  std::wstring stored = dir.wpath() + L"notes.txt";
  for (wchar_t& c : stored)
    if (c == L'/') c = L'\\';

  EXPECT_EQ(_waccess(stored.c_str(), 0), 0);
  // Mode 0 asks only whether the file exists, 6 whether it can be read and written.
  EXPECT_EQ(_waccess(stored.c_str(), 6), 0);
  FILE* file = nullptr;
  ASSERT_EQ(_wfopen_s(&file, stored.c_str(), L"rb"), 0);
  char bytes[4] = {};
  EXPECT_EQ(fread(bytes, 1, 3, file), 3u);
  fclose(file);
  EXPECT_STREQ(bytes, "abc");

  EXPECT_EQ(_wremove(stored.c_str()), 0);
  EXPECT_EQ(_waccess(stored.c_str(), 0), -1);
  EXPECT_EQ(_wfopen(stored.c_str(), L"r"), nullptr);
  EXPECT_NE(_wfopen_s(&file, stored.c_str(), L"r"), 0);
}

}  // namespace
