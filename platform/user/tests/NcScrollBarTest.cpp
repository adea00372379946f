// A window's own scroll bars: WS_VSCROLL/WS_HSCROLL or ShowScrollBar take
// their edge from the client area (WM_NCCALCSIZE, WM_SIZE), are drawn there
// out of the client's reach, follow the scroll information, and send
// WM_VSCROLL/WM_HSCROLL to the window when pressed, held or dragged; a
// many-line rich edit scrolls its lines with its bar.
#include <cstdlib>
#include <string>

#include "CtlFixture.h"
#include "user/WindowBridge.h"

using namespace usertest;
namespace kit = platform::user::test;

namespace {

// Each test builds a real window, drives it with simulated clicks and drags, and checks the result
// in three places: the sizes the window reports, the pixels it shows and the messages recorded in
// the log. The helpers read that log, so a test clears it just before the step it examines;
// otherwise messages from creation or an earlier case would be counted. Input and painting are
// followed by a run until idle before pixels, codes or positions are read. Expected coordinates
// are computed from the system's bar sizes, so the tests do not depend on one bar width.
class NcScrollBarTest : public CtlTest {
 protected:
  // The client rectangle starts at 0,0, so its right and bottom are already the width and height.
  static QSize Client(HWND h) {
    RECT r{};
    GetClientRect(h, &r);
    return QSize(r.right, r.bottom);
  }
  static QSize Outer(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return QSize(r.right - r.left, r.bottom - r.top);
  }
  // Later entries overwrite earlier ones, so this gives the newest WM_SIZE since the log was
  // cleared. With none logged it stays at -1 x -1, which no real client size can equal, so a
  // missing message fails the comparison.
  static QSize LastSize(HWND h) {
    QSize size(-1, -1);
    for (const Seen& s : Log({WM_SIZE}))
      if (s.hwnd == h) size = QSize(LOWORD(s.lParam), HIWORD(s.lParam));
    return size;
  }
  // The scroll codes the window received, checking that each came from its
  // own bar (no bar handle).
  static std::vector<UINT> Codes(HWND h, UINT msg) {
    std::vector<UINT> codes;
    for (const Seen& s : Log({msg}))
      if (s.hwnd == h) {
        EXPECT_EQ(s.lParam, 0);
        codes.push_back(LOWORD(s.wParam));
      }
    return codes;
  }
  // The range runs from 0 to max inclusive, and the page shortens how far the position can go: the
  // last position is max - page + 1, so 99 with a page of 20 stops at 80.
  static void SetRange(HWND h, int bar, int max, UINT page, int pos) {
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, max, page, pos, 0};
    SetScrollInfo(h, bar, &si, TRUE);
  }
  // The tests also take cx as the length of a vertical bar's arrows, and cy as that of a
  // horizontal bar's, when they aim at an arrow or at the track between them.
  const int cx = GetSystemMetrics(SM_CXVSCROLL);
  const int cy = GetSystemMetrics(SM_CYHSCROLL);
};

TEST_F(NcScrollBarTest, BarsTakeTheirEdgeFromTheClientArea) {
  struct Case {
    const char* name;
    DWORD style;
    int lessWide, lessHigh;
  };
  const Case cases[] = {
      {"none", 0, 0, 0},
      {"vertical", WS_VSCROLL, cx, 0},
      {"horizontal", WS_HSCROLL, 0, cy},
      {"both", WS_VSCROLL | WS_HSCROLL, cx, cy},
  };
  for (const Case& c : cases) {
    // Cleared before the window is made, because the WM_SIZE checked below is the one sent during
    // creation.
    ClearLog();
    HWND w = Make(WS_CHILD | WS_VISIBLE | c.style, parent_, {10, 10, 210, 110});
    EXPECT_EQ(Client(w), QSize(200 - c.lessWide, 100 - c.lessHigh)) << c.name;
    EXPECT_EQ(Outer(w), QSize(200, 100)) << c.name;
    EXPECT_EQ(LastSize(w), Client(w)) << c.name << ": WM_SIZE tells the client size";
    // The move is suppressed, so the zeros are ignored and only the size changes. The bar must
    // keep its thickness while the client area takes up the whole difference.
    SetWindowPos(w, nullptr, 0, 0, 300, 150, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(Client(w), QSize(300 - c.lessWide, 150 - c.lessHigh)) << c.name;
    EXPECT_EQ(LastSize(w), Client(w)) << c.name;
    DestroyWindow(w);
  }

  // Shown and hidden later, as the frame changes: WM_NCCALCSIZE, then WM_SIZE.
  HWND w = Make(WS_CHILD | WS_VISIBLE, parent_, {10, 10, 210, 110});
  // Drops the creation messages, so the exact two-message sequence below can come only from
  // showing the bar.
  ClearLog();
  ShowScrollBar(w, SB_VERT, TRUE);
  EXPECT_EQ(Numbers({WM_NCCALCSIZE, WM_SIZE}, w), (std::vector<UINT>{WM_NCCALCSIZE, WM_SIZE}));
  EXPECT_EQ(LastSize(w), QSize(200 - cx, 100));
  EXPECT_TRUE(GetWindowLongW(w, GWL_STYLE) & WS_VSCROLL);
  ShowScrollBar(w, SB_VERT, FALSE);
  EXPECT_EQ(LastSize(w), QSize(200, 100));

  // The window's own answer to WM_NCCALCSIZE decides.
  On(w, [](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT* r) {
    if (msg != WM_NCCALCSIZE) return false;
    // The message carries either a plain RECT or a structure that begins with one, so this cast
    // reaches the proposed window rectangle in both forms.
    reinterpret_cast<RECT*>(lParam)->right -= 30;
    *r = 0;
    return true;
  });
  ShowScrollBar(w, SB_VERT, TRUE);
  // 200 - 30 = 170: the handler replaced the default calculation, so showing the bar takes no
  // further width.
  EXPECT_EQ(Client(w), QSize(170, 100));
}

TEST_F(NcScrollBarTest, TheBarIsDrawnWhereTheClientCannotPaint) {
  HWND w = Make(WS_CHILD | WS_VISIBLE | WS_VSCROLL, parent_, {10, 10, 110, 110});
  On(w, [](HWND h, UINT msg, WPARAM, LPARAM, LRESULT* r) {
    if (msg != WM_PAINT) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT all{0, 0, 1000, 1000};  // more than the client area
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, red);
    DeleteObject(red);
    EndPaint(h, &ps);
    *r = 0;
    return true;
  });
  SetRange(w, SB_VERT, 99, 20, 0);
  InvalidateRect(w, nullptr, TRUE);
  kit::RunUntilIdle();
  EXPECT_EQ(kit::PixelAt(w, 10, 50), RGB(255, 0, 0));
  // The middle of the bar's width, clear of its borders.
  const int barX = 100 - cx / 2;
  // A solid thumb darker than the pale track: the pale part is the room
  // left to scroll.
  const COLORREF thumb = RGB(192, 192, 192);
  // Just past the top arrow. With cx at 17, for example, the track runs from 17 to 83 and the
  // thumb takes 66 * 20 / 100 = 13 of it, so y = 21 is on the thumb and y = 70 is on the empty
  // track.
  EXPECT_EQ(kit::PixelAt(w, barX, cx + 4), thumb) << "the thumb at the top of the track";
  EXPECT_EQ(kit::PixelAt(w, barX, 70), GetSysColor(COLOR_BTNFACE)) << "the empty track below it";
  EXPECT_NE(kit::PixelAt(w, barX, 70), RGB(255, 0, 0));
  // A DC of the client area keeps out of the bar too.
  HDC dc = GetDC(w);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 1000, 1000};
  FillRect(dc, &all, red);
  DeleteObject(red);
  ReleaseDC(w, dc);
  EXPECT_NE(kit::PixelAt(w, barX, 70), RGB(255, 0, 0));
  // The thumb follows the position.
  const COLORREF trackAt90 = kit::PixelAt(w, barX, 100 - cx - 4);
  // 80 is the last position for this range, so the thumb moves down against the lower arrow and
  // covers the point sampled just before.
  SetScrollPos(w, SB_VERT, 80, TRUE);
  EXPECT_NE(kit::PixelAt(w, barX, 100 - cx - 4), trackAt90);
  EXPECT_EQ(kit::PixelAt(w, barX, 100 - cx - 4), thumb);
}

TEST_F(NcScrollBarTest, PressingAPartSendsItsCodeUntilTheEndScroll) {
  struct Case {
    const char* name;
    DWORD style;
    UINT msg;
    POINT at;  // in a 200 x 100 window; the bar's position is 40 of 0..99, page 20
    UINT code;
  };
  // The centre lines of the two bars: v is the x of the vertical one, h the y of the horizontal
  // one.
  const int v = 200 - cx / 2, h = 100 - cy / 2;
  const Case cases[] = {
      {"up arrow", WS_VSCROLL, WM_VSCROLL, {v, cx / 2}, SB_LINEUP},
      {"down arrow", WS_VSCROLL, WM_VSCROLL, {v, 100 - cx / 2}, SB_LINEDOWN},
      {"above the thumb", WS_VSCROLL, WM_VSCROLL, {v, cx + 1}, SB_PAGEUP},
      {"below the thumb", WS_VSCROLL, WM_VSCROLL, {v, 100 - cx - 2}, SB_PAGEDOWN},
      {"left arrow", WS_HSCROLL, WM_HSCROLL, {cy / 2, h}, SB_LINELEFT},
      {"right of the thumb", WS_HSCROLL, WM_HSCROLL, {200 - cy - 2, h}, SB_PAGERIGHT},
  };
  for (const Case& c : cases) {
    HWND w = Make(WS_CHILD | WS_VISIBLE | c.style, parent_, {10, 10, 210, 110});
    // The range has to be set before the click, since a bar with nothing to scroll sends no codes.
    // Position 40 is half of the possible 80, which leaves empty track on both sides of the thumb.
    SetRange(w, c.msg == WM_VSCROLL ? SB_VERT : SB_HORZ, 99, 20, 40);
    kit::RunUntilIdle();
    ClearLog();
    kit::Click(w, c.at);
    kit::RunUntilIdle();
    const std::vector<UINT> codes = Codes(w, c.msg);
    // The least a press can give is its own code and the end code. More are allowed, because the
    // number of repeats depends on how long the press lasts.
    ASSERT_GE(codes.size(), 2u) << c.name;
    EXPECT_EQ(codes.front(), c.code) << c.name;
    EXPECT_EQ(codes.back(), static_cast<UINT>(SB_ENDSCROLL)) << c.name;
    for (size_t i = 0; i + 1 < codes.size(); ++i) EXPECT_EQ(codes[i], c.code) << c.name << ": a held part repeats";
    EXPECT_TRUE(Numbers({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE}, w).empty())
        << c.name << ": the window's mouse handling sees nothing of the bar";
    // The bar must have let go of the mouse by the end of the press, or later input would still go
    // to this window.
    EXPECT_EQ(GetCapture(), nullptr) << c.name;
    DestroyWindow(w);
  }
}

TEST_F(NcScrollBarTest, DraggingTheThumbTracksThenSetsThePosition) {
  HWND w = Make(WS_CHILD | WS_VISIBLE | WS_VSCROLL, parent_, {10, 10, 210, 110});
  SetRange(w, SB_VERT, 99, 20, 40);
  std::vector<int> trackPos;
  // Reads the position while the drag is under way, through nTrackPos, and returns false so that
  // the message still gets its usual handling.
  On(w, [&](HWND h, UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
    if (msg == WM_VSCROLL && LOWORD(wParam) == SB_THUMBTRACK) {
      SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
      GetScrollInfo(h, SB_VERT, &si);
      trackPos.push_back(si.nTrackPos);
      EXPECT_EQ(si.nPos, 40) << "the position stays until the window sets it";
    }
    return false;
  });
  kit::RunUntilIdle();
  ClearLog();
  // From the middle of the thumb (position 40 of the 80 it can take) to the
  // bottom of the bar and beyond.
  const int track = 100 - 2 * cx;
  // The thumb covers the page's share of the 100 values, 20 / 100 of the track, but is at least 8
  // pixels long.
  const int thumb = std::max(8, track * 20 / 100);
  // Position 40 of 80 puts half of the free track above the thumb. With cx at 17 that is 17 + 53 /
  // 2 + 13 / 2 = 49.
  const int thumbMid = cx + (track - thumb) / 2 + thumb / 2;
  kit::Drag(w, POINT{200 - cx / 2, thumbMid}, POINT{200 - cx / 2, 140}, 4);
  kit::RunUntilIdle();
  std::vector<UINT> codes = Codes(w, WM_VSCROLL);
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(codes[codes.size() - 2], static_cast<UINT>(SB_THUMBPOSITION));
  EXPECT_EQ(codes.back(), static_cast<UINT>(SB_ENDSCROLL));
  for (size_t i = 0; i + 2 < codes.size(); ++i) EXPECT_EQ(codes[i], static_cast<UINT>(SB_THUMBTRACK));
  ASSERT_FALSE(trackPos.empty());
  // Strictly rising: pulling on past the end of the track must not report the same position again.
  for (size_t i = 1; i < trackPos.size(); ++i) EXPECT_GT(trackPos[i], trackPos[i - 1]);
  EXPECT_EQ(trackPos.back(), 80) << "the thumb stops at the end of its track";
  // The final message carries the position itself in its high word, so it is read from the log and
  // not from the scroll information.
  UINT finalPos = 0;
  for (const Seen& s : Log({WM_VSCROLL}))
    if (LOWORD(s.wParam) == SB_THUMBPOSITION) finalPos = HIWORD(s.wParam);
  EXPECT_EQ(finalPos, 80u);
  EXPECT_TRUE(Numbers({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE}, w).empty());
}

TEST_F(NcScrollBarTest, ABarWithNothingToScrollTakesNoPress) {
  HWND w = Make(WS_CHILD | WS_VISIBLE | WS_VSCROLL, parent_, {10, 10, 210, 110});
  kit::RunUntilIdle();
  // Both arrows and the middle of the track are tried; no range has been set at this point.
  for (int y : {cx / 2, 50, 100 - cx / 2}) {
    ClearLog();
    kit::Click(w, POINT{200 - cx / 2, y});
    kit::RunUntilIdle();
    EXPECT_TRUE(Codes(w, WM_VSCROLL).empty()) << y;
  }
  // Now there is something to scroll, so only the disabled state can explain the silence.
  SetRange(w, SB_VERT, 99, 20, 0);
  EnableScrollBar(w, SB_VERT, ESB_DISABLE_BOTH);
  ClearLog();
  kit::Click(w, POINT{200 - cx / 2, 100 - cx / 2});
  kit::RunUntilIdle();
  EXPECT_TRUE(Codes(w, WM_VSCROLL).empty()) << "a disabled bar";
}

TEST_F(NcScrollBarTest, AListShowsItsBarWhileItsItemsOverflow) {
  HWND list = Ctl(WC_LISTBOXW, L"", WS_VSCROLL, {10, 10, 210, 110}, 8);
  // A fixed row height makes the numbers certain: 100 / 20 = 5 rows fit, so 3 items need no bar
  // and 12 do, with a last index of 11 and a page of 5.
  SendMessageW(list, LB_SETITEMHEIGHT, 0, 20);
  for (int i = 0; i < 3; ++i) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"行"));
  EXPECT_EQ(Client(list).width(), 200) << "three rows fit: no bar";
  for (int i = 0; i < 9; ++i) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"行"));
  EXPECT_EQ(Client(list).width(), 200 - cx);
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &si));
  EXPECT_EQ(si.nMax, 11);
  EXPECT_EQ(si.nPage, 5u);
  kit::RunUntilIdle();
  kit::Click(list, POINT{200 - cx / 2, 100 - cx / 2});  // the down arrow
  kit::RunUntilIdle();
  const int top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
  // At least one row, since the held arrow may repeat. The exact count is left open, but the bar
  // and the list must agree on it.
  EXPECT_GE(top, 1);
  EXPECT_EQ(GetScrollPos(list, SB_VERT), top);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(Client(list).width(), 200) << "emptied, the bar goes";
}

TEST_F(NcScrollBarTest, AManyLineRichEditScrollsItsLinesWithItsBar) {
  std::wstring text;
  for (int i = 0; i < 30; ++i) text += L"第" + std::to_wstring(i) + L"行\r\n";
  text += L"末行";
  HWND e = Ctl(MSFTEDIT_CLASS, text.c_str(), ES_MULTILINE | WS_VSCROLL, {10, 10, 210, 110}, 7);
  // The edit sends EN_VSCROLL to its parent only when this event mask asks for it.
  SendMessageW(e, EM_SETEVENTMASK, 0, ENM_SCROLL);
  kit::RunUntilIdle();
  EXPECT_EQ(Client(e).width(), 200 - cx);
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(e, SB_VERT, &si));
  const int lines = static_cast<int>(SendMessageW(e, EM_GETLINECOUNT, 0, 0));
  // 30 lines ending in a break, plus the last one without.
  EXPECT_EQ(lines, 31);
  EXPECT_EQ(si.nMax, lines - 1);
  // The page depends on the font's line height, so it is only bounded here and then used to work
  // out the last position.
  const int page = static_cast<int>(si.nPage);
  EXPECT_GT(page, 2);
  EXPECT_LT(page, lines);
  EXPECT_EQ(si.nPos, 0);

  ClearLog();
  kit::Click(e, POINT{200 - cx / 2, 100 - cx / 2});  // the down arrow
  kit::RunUntilIdle();
  const int first = static_cast<int>(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0));
  EXPECT_GE(first, 1);
  EXPECT_EQ(GetScrollPos(e, SB_VERT), first);
  EXPECT_FALSE(Commands(e).empty()) << "EN_VSCROLL with ENM_SCROLL";
  EXPECT_EQ(Commands(e).front(), static_cast<UINT>(EN_VSCROLL));

  // Saves a picture of the edit only when the variable names a folder; no expectation depends on
  // it.
  if (const char* dir = std::getenv("OVELLE_TEST_CAPTURES"))
    kit::SavePng(e, QString::fromLocal8Bit(dir) + QStringLiteral("/richedit-own-bar.png"));

  // The thumb dragged to the bottom shows the last page.
  kit::Drag(e, POINT{200 - cx / 2, cx + 6}, POINT{200 - cx / 2, 130}, 4);
  kit::RunUntilIdle();
  // The last page begins at nMax - page + 1, and as nMax is lines - 1 this comes to lines - page.
  EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), lines - page);
  EXPECT_EQ(GetScrollPos(e, SB_VERT), lines - page);
  // The caret taken to the start scrolls the lines, and the bar follows.
  SetFocus(e);
  // Ctrl+Home is sent with parent_ as its target, and the checks below hold only if it reaches the
  // edit, which was given the focus just before.
  kit::Key(parent_, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_EQ(GetScrollPos(e, SB_VERT), 0);
}

}  // namespace
