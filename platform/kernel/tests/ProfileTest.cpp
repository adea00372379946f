/*
 * Pins down how settings files are read and written, from the text encoding on disk to the lengths
 * returned for short buffers. Each test makes its own temporary folder, puts raw bytes there or
 * lets the write call create the file, then goes through the profile calls by full path. Results
 * are checked both as values read back and as exact file bytes, so encoding, line ends and line
 * order are part of what is fixed here.
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/Errors.h"
#include "kernel/Files.h"
#include "kernel/Profile.h"
#include "testkit/TestFolders.h"

namespace {

// Builds the expected file bytes: the mark FF FE, then each unit low byte first, so 宝 (U+5B9D)
// becomes 9D 5B. Working byte by byte keeps the result independent of the machine's byte order.
std::string Utf16(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// Drops the returned length and stops at the first null, so it suits single values only; the name
// lists, which hold nulls inside, are read with direct calls.
std::wstring Get(const std::wstring& file, const wchar_t* section, const wchar_t* key, const wchar_t* def = L"dflt") {
  wchar_t buffer[260];
  GetPrivateProfileStringW(section, key, def, buffer, 260, file.c_str());
  return buffer;
}

TEST(ProfileTest, WritesUtf16WithMarkAndReadsItBack) {
  testkit::TempDir dir;
  // `wpath()` is joined without a separator while `path()` needs a "/" before the name.
  const std::wstring file = dir.wpath() + L"LocalSetting.ini";
  ASSERT_TRUE(WritePrivateProfileStringW(L"General", L"UserPhotoFolder", L"/home/宝宝/照片", file.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(L"General", L"GuideFlag", L"1", file.c_str()));
  EXPECT_EQ(testkit::ReadFileBytes(dir.path() + "/LocalSetting.ini"),
            Utf16(u"[General]\r\nUserPhotoFolder=/home/宝宝/照片\r\nGuideFlag=1\r\n"));
  EXPECT_EQ(Get(file, L"general", L"userphotofolder"), L"/home/宝宝/照片");
  EXPECT_EQ(GetPrivateProfileIntW(L"General", L"GuideFlag", 0, file.c_str()), 1u);
  // Rewriting changes the value in place.
  ASSERT_TRUE(WritePrivateProfileStringW(L"GENERAL", L"GuideFlag", L"0", file.c_str()));
  // The default 7 differs from the stored 0, so a value that was not found cannot pass for the
  // written one.
  EXPECT_EQ(GetPrivateProfileIntW(L"General", L"GuideFlag", 7, file.c_str()), 0u);
  // The file is replaced whole: no temporary file stays beside it.
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((dir.wpath() + L"*.*").c_str(), &data);
  int files = 0;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
  } while (FindNextFileW(find, &data));
  FindClose(find);
  EXPECT_EQ(files, 1);
}

// Two bytes of mark and no text: reads give the default, and the first write adds the section
// after a single mark.
TEST(ProfileTest, AnEmptyFileWithTheMarkStaysUtf16) {
  testkit::TempDir dir;
  dir.Write("e.ini", "\xFF\xFE");
  const std::wstring file = dir.wpath() + L"e.ini";
  EXPECT_EQ(GetPrivateProfileIntW(L"General", L"PlayDelayTime", 5000, file.c_str()), 5000u);
  ASSERT_TRUE(WritePrivateProfileStringW(L"General", L"PlayDelayTime", L"2000", file.c_str()));
  EXPECT_EQ(testkit::ReadFileBytes(dir.path() + "/e.ini"), Utf16(u"[General]\r\nPlayDelayTime=2000\r\n"));
}

TEST(ProfileTest, ReadsUtf8WithAndWithoutMark) {
  testkit::TempDir dir;
  for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
    const std::string path = dir.Write("u.ini", mark + "; settings\n[General]\nPlayDelayTime = 3000 \nName=\"  宝宝 \"\n");
    const std::wstring file = dir.wpath() + L"u.ini";
    EXPECT_EQ(GetPrivateProfileIntW(L"General", L"PlayDelayTime", 5000, file.c_str()), 3000u);
    EXPECT_EQ(Get(file, L"General", L"Name"), L"  宝宝 ");  // quotes taken off, blanks inside kept
  }
}

// The UTF-16 cut at 21 bytes leaves the mark, the nine units of "[General]" and half a unit, so no
// key remains. In the last case the bad bytes follow a readable PlayDelayTime line, yet the
// default is expected: one bad sequence discards the whole file.
TEST(ProfileTest, BadFilesGiveTheDefaults) {
  testkit::TempDir dir;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"truncated UTF-16", Utf16(u"[General]\r\nPlayDelayTime=3000\r\n").substr(0, 21)},
      {"lone surrogate inside", Utf16(u"[General]\r\nPlayDelayTime=3000\r\n").insert(4, std::string("\x00\xD8", 2))},
      {"not UTF-8", "[General]\nPlayDelayTime=3000\n\xB1\xA6\xB1\xA6\n"},
  };
  for (const auto& c : cases) {
    dir.Write("bad.ini", c.bytes);
    const std::wstring file = dir.wpath() + L"bad.ini";
    EXPECT_EQ(GetPrivateProfileIntW(L"General", L"PlayDelayTime", 5000, file.c_str()), 5000u) << c.what;
    EXPECT_EQ(Get(file, L"General", L"PlayDelayTime"), L"dflt") << c.what;
  }
  EXPECT_EQ(Get(dir.wpath() + L"missing.ini", L"General", L"x"), L"dflt");
  EXPECT_EQ(Get(dir.wpath() + L"missing.ini", L"General", L"x", nullptr), L"");
}

// A UTF-16 file cut short (in the middle of a unit or of a surrogate pair)
// keeps what it holds, also through a later write.
TEST(ProfileTest, AUtf16FileCutShortKeepsItsLines) {
  testkit::TempDir dir;
  const std::string whole = Utf16(u"[General]\r\nPlayDelayTime=3000\r\nName=宝宝\r\n");
  // The tails are half a unit, a high surrogate alone (D83D), and that surrogate with half of its
  // partner. The explicit length keeps the zero byte in the last one.
  for (const std::string& cut : {whole + "\x41", whole + std::string("\x3D\xD8", 2), whole + std::string("\x3D\xD8\x00", 3)}) {
    dir.Write("cut.ini", cut);
    const std::wstring file = dir.wpath() + L"cut.ini";
    EXPECT_EQ(GetPrivateProfileIntW(L"General", L"PlayDelayTime", 5000, file.c_str()), 3000u);
    ASSERT_TRUE(WritePrivateProfileStringW(L"General", L"GuideFlag", L"1", file.c_str()));
    // The broken tail is gone after the write, so the new key starts on a clean line.
    EXPECT_EQ(testkit::ReadFileBytes(dir.path() + "/cut.ini"),
              Utf16(u"[General]\r\nPlayDelayTime=3000\r\nName=宝宝\r\nGuideFlag=1\r\n"));
  }
}

TEST(ProfileTest, BufferRulesForValuesAndLists) {
  testkit::TempDir dir;
  dir.Write("l.ini", "[One]\na=abcdef\nb=2\n[Two]\nc=3\n");
  const std::wstring file = dir.wpath() + L"l.ini";
  wchar_t buffer[16];
  // The size counts the terminator: 4 leaves room for "abc", and 3 is returned.
  EXPECT_EQ(GetPrivateProfileStringW(L"One", L"a", L"", buffer, 4, file.c_str()), 3u);
  EXPECT_STREQ(buffer, L"abc");
  // A default loses its trailing blanks before it is copied.
  EXPECT_EQ(GetPrivateProfileStringW(L"One", L"none", L"xyz  ", buffer, 16, file.c_str()), 3u);
  EXPECT_STREQ(buffer, L"xyz");

  // Each name counts with its null, 4 + 4 = 8; the null that closes the list is not counted.
  EXPECT_EQ(GetPrivateProfileStringW(nullptr, nullptr, L"", buffer, 16, file.c_str()), 8u);
  EXPECT_EQ(std::wstring(buffer, 9), std::wstring(L"One\0Two\0\0", 9));
  EXPECT_EQ(GetPrivateProfileStringW(L"one", nullptr, L"", buffer, 16, file.c_str()), 4u);
  EXPECT_EQ(std::wstring(buffer, 5), std::wstring(L"a\0b\0\0", 5));
  // A list that does not fit is cut and double-terminated; size - 2 comes back.
  EXPECT_EQ(GetPrivateProfileStringW(nullptr, nullptr, L"", buffer, 7, file.c_str()), 5u);
  // Of 7 places two go to the closing nulls, leaving five for "One", its null and "T".
  EXPECT_EQ(std::wstring(buffer, 7), std::wstring(L"One\0T\0\0", 7));
  // The buffer still holds "One" from the call before, so both nulls must be newly written.
  EXPECT_EQ(GetPrivateProfileStringW(L"Three", nullptr, L"", buffer, 16, file.c_str()), 0u);
  EXPECT_EQ(buffer[0], L'\0');
  EXPECT_EQ(buffer[1], L'\0');
}

// Text without leading digits gives 0, but an empty value counts as missing and gives the default
// 9. A negative number comes back wrapped to unsigned.
TEST(ProfileTest, IntegersTakeLeadingDigits) {
  testkit::TempDir dir;
  dir.Write("i.ini", "[S]\nplain=42\nsigned=-5\ntail=12abc\nword=abc\nempty=\n");
  const std::wstring file = dir.wpath() + L"i.ini";
  const struct {
    const wchar_t* key;
    UINT value;
  } cases[] = {{L"plain", 42}, {L"signed", static_cast<UINT>(-5)}, {L"tail", 12},
               {L"word", 0}, {L"empty", 9}, {L"missing", 9}};
  for (const auto& c : cases) EXPECT_EQ(GetPrivateProfileIntW(L"S", c.key, 9, file.c_str()), c.value) << c.key;
}

TEST(ProfileTest, DeletesKeysAndSectionsAndKeepsOtherLines) {
  testkit::TempDir dir;
  dir.Write("d.ini", "; keep me\n[A]\nx=1\ny=2\n\n[B]\nz=3\n");
  const std::wstring file = dir.wpath() + L"d.ini";
  // A null value deletes the key; a null key, as for B below, deletes the section with its lines.
  ASSERT_TRUE(WritePrivateProfileStringW(L"A", L"x", nullptr, file.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(L"a", L"w", L"4", file.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(L"B", nullptr, nullptr, file.c_str()));
  // The new key goes after the last key of its section, ahead of the blank line, which outlives
  // the section it preceded. The plain file with bare line feeds has become UTF-16 with CR LF.
  EXPECT_EQ(testkit::ReadFileBytes(dir.path() + "/d.ini"), Utf16(u"; keep me\r\n[A]\r\ny=2\r\nw=4\r\n\r\n"));
  EXPECT_TRUE(WritePrivateProfileStringW(L"None", L"k", nullptr, file.c_str()));  // nothing to delete
}

TEST(ProfileTest, RefusesTextThatWouldBreakTheFile) {
  testkit::TempDir dir;
  const std::wstring file = dir.wpath() + L"r.ini";
  // Written as given, this value would open a section of its own; the key "a=b" would read back as
  // "a", and the "]" would end the section name early.
  EXPECT_FALSE(WritePrivateProfileStringW(L"S", L"k", L"1\r\n[Other]\r\nx=2", file.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringW(L"S", L"a=b", L"1", file.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringW(L"S]x", L"k", L"1", file.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A refused write must not leave even an empty file behind.
  EXPECT_FALSE(PathFileExistsW(file.c_str()));
  // The folder is missing, and the write fails instead of creating it.
  EXPECT_FALSE(WritePrivateProfileStringW(L"S", L"k", L"1", (dir.wpath() + L"none\\r.ini").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

}  // namespace
