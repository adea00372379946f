// Shared pieces of the list and scroll-bar tests: a top-level host that
// records the scroll requests and list reports it receives, a skin bitmap
// whose cells each have their own colour, and the fixtures over them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "kernel/Paths.h"
#include "mfc/Afx.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace liststest {

namespace kit = platform::user::test;

struct Request {
  UINT message;  // WM_VSCROLL or WM_HSCROLL
  int code;
  int pos;
  HWND from;
};

// A plain top-level window that records requests and posted reports. With
// a bar to drive it applies every request to that bar as a parent would.
class CHost : public CWnd {
 public:
  std::vector<Request> requests;
  // Picks reported by lists and combo boxes: (wParam, lParam).
  std::vector<std::pair<WPARAM, LPARAM>> picks;
  // UWM_LIST_CHECKED reports: (wParam, lParam).
  std::vector<std::pair<WPARAM, LPARAM>> checks;
  CScrollBar* driven = nullptr;
  int line = 1;

  BOOL CreateHost(int width, int height) {
    return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"host", WS_POPUP | WS_VISIBLE, 0, 0, width,
                    height, nullptr, nullptr);
  }
  int Count(int code) const {
    int n = 0;
    for (const Request& r : requests) n += r.code == code;
    return n;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_VSCROLL || message == WM_HSCROLL) {
      const int code = LOWORD(wParam);
      const int pos = static_cast<short>(HIWORD(wParam));
      requests.push_back({message, code, pos, reinterpret_cast<HWND>(lParam)});
      if (driven) Apply(code, pos);
      return 0;
    }
    if (message == UWM_LIST_CHECKED) {
      checks.emplace_back(wParam, lParam);
      return 0;
    }
    if (message == UWM_LISTBOX_SELCHANGE) {
      picks.emplace_back(wParam, lParam);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

  void Apply(int code, int pos) {
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    driven->GetScrollInfo(&si, SIF_ALL);
    int p = si.nPos;
    switch (code) {
      case SB_LINEUP: p -= line; break;
      case SB_LINEDOWN: p += line; break;
      case SB_PAGEUP: p -= static_cast<int>(si.nPage); break;
      case SB_PAGEDOWN: p += static_cast<int>(si.nPage); break;
      case SB_THUMBPOSITION: p = pos; break;
      default: return;
    }
    p = std::clamp(p, si.nMin, std::max(si.nMin, si.nMax - static_cast<int>(si.nPage) + 1));
    si.fMask = SIF_POS;
    si.nPos = p;
    driven->SetScrollInfo(&si, TRUE);
  }
};

// The skin grid: 9 x 3 cells of side `cell`, cell (column, row) filled with
// CellColour(column, row).
inline COLORREF CellColour(int column, int row) {
  return RGB(20 + column * 25, 40 + row * 70, 200 - column * 10);
}

inline HBITMAP MakeSkinGrid(int cell) {
  const int w = cell * 9, h = cell * 3;
  std::vector<DWORD> bits(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF c = CellColour(x / cell, y / cell);
      bits[static_cast<size_t>(y * w + x)] =
          0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
  return ::CreateBitmap(w, h, 1, 32, bits.data());
}

inline SCROLLINFO Info(int min, int max, int page, int pos) {
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = min;
  si.nMax = max;
  si.nPage = static_cast<UINT>(page);
  si.nPos = pos;
  return si;
}

// The layout of the list and combo-box tests, kept by the tests themselves
// so that the installation's sections stay shaped for their own windows: a
// 104 x 26 combo box with its text part (6, 5, 68 x 16) and a 20 x 20 drop
// button at (80, 3) drawn from the skin, rows of 22, and 14-pixel "宋体" in
// (91, 75, 66).
constexpr wchar_t kTestLayout[] = L"ListTestLayout.xml";
constexpr wchar_t kTestCombo[] = L"TestCombo_";

// Puts the layout into the process's layout cache under kTestLayout (again
// after a test emptied the cache).
inline void RegisterTestLayout() {
  CXMLProfileMap& cache = GetProfileMap();
  if (cache.count(kTestLayout)) return;
  const std::string path = testkit::RunRoot() + "/ListTestLayout.xml";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << R"(<?xml version="1.0" encoding="UTF-8"?>
<GKConfig>
  <Config Section="TestCombo_Text">
    <Item Key="Type" Value="Static"/>
    <Item Key="BtnName" Value=""/>
    <Item Key="Left" Value="6"/>
    <Item Key="Top" Value="5"/>
    <Item Key="Width" Value="68"/>
    <Item Key="Heigh" Value="16"/>
    <Item Key="WndID" Value="10560"/>
  </Config>
  <Config Section="TestCombo_Drop">
    <Item Key="Type" Value="Btn"/>
    <Item Key="BtnName" Value=""/>
    <Item Key="Left" Value="80"/>
    <Item Key="Top" Value="3"/>
    <Item Key="Width" Value="20"/>
    <Item Key="Heigh" Value="20"/>
    <Item Key="Normal" Value="ToolBarWnd\ComboDrop_Normal.png"/>
    <Item Key="Focus" Value="ToolBarWnd\ComboDrop_Hover.png"/>
    <Item Key="Click" Value="ToolBarWnd\ComboDrop_Down.png"/>
    <Item Key="Disable" Value="ToolBarWnd\ComboDrop_Disable.png"/>
    <Item Key="InitState" Value="Normal"/>
    <Item Key="WndID" Value="10561"/>
  </Config>
  <Config Section="TestCombo_PaintSelectFont">
    <Item Key="Type" Value="Text"/>
    <Item Key="Height" Value="14"/>
    <Item Key="Weight" Value="400"/>
    <Item Key="Width" Value="0"/>
    <Item Key="FaceName" Value="宋体"/>
    <Item Key="ColorR" Value="91"/>
    <Item Key="ColorG" Value="75"/>
    <Item Key="ColorB" Value="66"/>
  </Config>
  <Config Section="TestCombo_ListBoxItemElement">
    <Item Key="Type" Value="Text"/>
    <Item Key="ItemHeigh" Value="22"/>
  </Config>
</GKConfig>
)";
  cache[kTestLayout] = new CXMLProfile(platform::FromNativePath(path));
}

class ListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::EnsureApplication();
    RegisterTestLayout();
  }
  void TearDown() override { kit::RunUntilIdle(); }
};

// The side of a cell of the scroll-bar tests' skin grid.
constexpr int kCell = 10;

// The scroll-bar tests: a 300 x 300 host and a skin grid, made before each
// test and freed after the test's own windows.
class SkinGridTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    skin_ = MakeSkinGrid(kCell);
    ASSERT_TRUE(host_.CreateHost(300, 300));
  }
  void TearDown() override {
    host_.DestroyWindow();
    ::DeleteObject(skin_);
    ListTest::TearDown();
  }

  HBITMAP skin_ = nullptr;
  CHost host_;
};

}  // namespace liststest
