// Tests of the standard controls: a visible parent that records what its
// controls tell it, and the controls created on it.
#pragma once

#include <vector>

#include "UserFixture.h"
#include "user/CommCtrl.h"
#include "user/RichEdit.h"

namespace usertest {

class CtlTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    platform::user::RegisterStandardControls();
    parent_ = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 320, 240});
  }

  HWND Ctl(const wchar_t* cls, const wchar_t* text, DWORD style, RECT r, UINT id = 100) {
    HWND h = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, parent_, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr,
                             nullptr);
    if (h) made_.push_back(h);
    return h;
  }

  // The notification codes of the WM_COMMAND messages the parent received.
  std::vector<UINT> Commands(HWND from = nullptr) {
    std::vector<UINT> codes;
    for (const Seen& s : Log({WM_COMMAND}))
      if (!from || reinterpret_cast<HWND>(s.lParam) == from) codes.push_back(HIWORD(s.wParam));
    return codes;
  }

  static POINT Center(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

  HWND parent_ = nullptr;
};

}  // namespace usertest
