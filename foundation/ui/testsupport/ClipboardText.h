// The clipboard's plain text for the tests of the windows that copy, cut and
// paste: put there as another program would, and read back.
#pragma once

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "user/Ole.h"

namespace uitest {

// The clipboard's CF_UNICODETEXT, empty when there is none.
inline std::wstring ClipboardText(HWND owner) {
  std::wstring text;
  if (!::OpenClipboard(owner)) return text;
  if (HANDLE block = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(block))) {
      text = chars;
      ::GlobalUnlock(block);
    }
  }
  ::CloseClipboard();
  return text;
}

// The clipboard holds the text alone.
inline void PutClipboardText(HWND owner, const std::wstring& text) {
  ASSERT_TRUE(::OpenClipboard(owner));
  ::EmptyClipboard();
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (text.size() + 1) * sizeof(wchar_t));
  auto* chars = static_cast<wchar_t*>(::GlobalLock(block));
  std::wmemcpy(chars, text.c_str(), text.size());
  ::GlobalUnlock(block);
  ::SetClipboardData(CF_UNICODETEXT, block);
  ::CloseClipboard();
}

}  // namespace uitest
