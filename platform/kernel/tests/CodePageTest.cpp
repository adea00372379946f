/*
 * Pins the conversions between code pages, wide text and UTF-16: the lengths returned, the last
 * error on refusal, and what malformed input turns into. A wide character holds a whole code point
 * here, so a surrogate inside a wide string is malformed, and only the UTF-16 helpers split or
 * join pairs.
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/CodePage.h"
#include "kernel/Errors.h"

namespace {

TEST(CodePage, MultiByteToWideCharFollowsWindowsBufferRules) {
  const char* text = "日记";  // 6 bytes, 2 characters
  // All three pages act as UTF-8: each character takes 3 bytes, so 6 bytes give 2 characters, and
  // -1 adds the terminator for 3.
  for (UINT cp : {CP_ACP, CP_THREAD_ACP, CP_UTF8}) {
    EXPECT_EQ(MultiByteToWideChar(cp, 0, text, -1, nullptr, 0), 3);  // -1 counts the terminator
    EXPECT_EQ(MultiByteToWideChar(cp, 0, text, 6, nullptr, 0), 2);
  }
  wchar_t out[3] = {L'?', L'?', L'?'};
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, out, 3), 3);
  EXPECT_STREQ(out, L"日记");

  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, out, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // A source length of 0 is a bad argument, not an empty conversion, so a result of 0 means
  // failure.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, 0, out, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(MultiByteToWideChar(1252, 0, text, -1, out, 3), 0);  // only UTF-8 pages exist
}

TEST(CodePage, InvalidUtf8IsReplacedOrRefused) {
  // C3 wants a continuation byte and '(' is none, so only C3 is replaced and '(' survives. The
  // cut-off E6 97 becomes one replacement, not two.
  const char bad[] = "a\xC3(b\xE6\x97";  // a broken pair and a cut-off character
  wchar_t out[16];
  int n = MultiByteToWideChar(CP_UTF8, 0, bad, -1, out, 16);
  EXPECT_EQ(std::wstring(out, n), std::wstring(L"a\xFFFD(b\xFFFD", 6));

  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bad, -1, out, 16), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xED\xA0\x80", 3, out, 16), 0)
      << "an encoded surrogate is not UTF-8";
}

TEST(CodePage, WideCharToMultiByte) {
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"日记", -1, nullptr, 0, nullptr, nullptr), 7);
  char out[8];
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"日记", -1, out, 8, nullptr, nullptr), 7);
  EXPECT_STREQ(out, "日记");
  SetLastError(0);
  // Six bytes hold the text but not the terminator that -1 includes.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"日记", -1, out, 6, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  // A lone surrogate cannot be written: the default character stands in.
  const wchar_t lone[] = {L'a', 0xD800, L'b', 0};
  BOOL usedDefault = FALSE;
  int n = WideCharToMultiByte(CP_ACP, 0, lone, 3, out, 8, "?", &usedDefault);
  EXPECT_EQ(std::string(out, n), "a?b");
  EXPECT_TRUE(usedDefault);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 3, out, 8, nullptr, nullptr),
            0);
}

TEST(CodePage, Utf16SurrogatesBothWays) {
  const std::wstring text = L"a\U0001F600中";  // one character beyond the BMP
  std::u16string utf16 = platform::ToUtf16(text);
  // 0x1F600 less 0x10000 is 0xF600: its upper bits 0x3D give D83D, its low ten bits 0x200 give
  // DE00.
  EXPECT_EQ(utf16, (std::u16string{u'a', 0xD83D, 0xDE00, u'中'}));
  EXPECT_EQ(platform::FromUtf16(utf16), text);
  // The length counts UTF-16 units: 'a' plus the two halves of the pair.
  EXPECT_EQ(platform::FromUtf16(utf16.c_str(), 3), L"a\U0001F600");
  // Lone halves become U+FFFD instead of passing through.
  EXPECT_EQ(platform::FromUtf16(std::u16string{0xDE00, u'x', 0xD83D}), L"\xFFFDx\xFFFD");
  EXPECT_EQ(platform::ToUtf8(text), "a\xF0\x9F\x98\x80中");
  EXPECT_EQ(platform::FromUtf8(platform::ToUtf8(text)), text);
}

}  // namespace
