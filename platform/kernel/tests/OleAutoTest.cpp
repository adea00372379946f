/*
 * Checks the BSTR layout: a 32-bit byte count, the text, then a terminator. Each case is allocated
 * once, measured through SysStringLen and through the raw prefix, and freed in the loop.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "kernel/OleAuto.h"

namespace {

// Reads the count stored just before the text; it is in bytes, so 3 characters give 3 *
// sizeof(WCHAR). The pointer must come from the allocator, never from a plain literal.
uint32_t BytePrefix(BSTR text) {
  uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<const unsigned char*>(text) - sizeof bytes, sizeof bytes);
  return bytes;
}

TEST(OleAutoTest, StringsKeepTheirLengthBeforeTheText) {
  const wchar_t withZero[] = {L'a', L'\0', L'网', L'盘'};
  const struct {
    const char* what;
    BSTR text;
    std::wstring expected;
  } cases[] = {
      {"empty", SysAllocString(L""), L""},
      {"Chinese", SysAllocString(L"网盘 file not exist"), L"网盘 file not exist"},
      {"cut by length", SysAllocStringLen(L"abcdef", 3), L"abc"},
      {"embedded zero", SysAllocStringLen(withZero, 4), std::wstring(withZero, 4)},
      {"null text, zeros", SysAllocStringLen(nullptr, 2), std::wstring(2, L'\0')},
      {"empty by length", SysAllocStringLen(nullptr, 0), L""},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.text, nullptr) << c.what;
    EXPECT_EQ(SysStringLen(c.text), c.expected.size()) << c.what;  // characters
    EXPECT_EQ(BytePrefix(c.text), c.expected.size() * sizeof(WCHAR)) << c.what;
    // Built from pointer and length, because a plain conversion would stop at the embedded zero.
    EXPECT_EQ(std::wstring(c.text, SysStringLen(c.text)), c.expected) << c.what;
    EXPECT_EQ(c.text[SysStringLen(c.text)], L'\0') << c.what;  // terminated
    SysFreeString(c.text);
  }
}

TEST(OleAutoTest, NullAndOversizedStrings) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);  // ignored
  // A length whose bytes do not fit the 32-bit prefix is refused.
  EXPECT_EQ(SysAllocStringLen(nullptr, 0x40000000u), nullptr);
  // The largest length: adding one for the terminator in 32 bits would wrap to 0.
  EXPECT_EQ(SysAllocStringLen(nullptr, 0xFFFFFFFFu), nullptr);
}

}  // namespace
