// The tool-tip control: a pop-up that shows a tool's text once the mouse has
// rested on the tool (the owner relays its mouse messages with
// TTM_RELAYEVENT), or at a given point for tracking tools.
#include <algorithm>
#include <vector>

#include "CtlCommon.h"

namespace platform::user::ctl {
namespace {

// Keeps a list of tools and shows one pop-up window for whichever tool is due. Relayed mouse moves
// go to Relay, which finds the tool under the pointer and starts the show timer; when it fires,
// Show fetches the text, sizes and places the window and starts the pop timer. Hide undoes this
// and tells the tool's window. Tracking tools skip hit testing and both timers: TTM_TRACKACTIVATE
// calls Show or Hide directly. The methods share TipState, where tools are named by their index in
// the list and -1 means none.
constexpr UINT_PTR kShowTimer = 1, kPopTimer = 2;

// A tool is identified by hwnd and id together. With TTF_IDISHWND the id is itself a window
// handle, and the rectangle plays no part in hit testing.
struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  HINSTANCE hinst = nullptr;
  std::wstring text;
  // When set, text stays empty and TextOf asks the tool's window each time the tip is shown.
  bool callback = false;
  LPARAM lParam = 0;
};

struct TipState {
  std::vector<Tool> tools;
  bool active = true;
  int current = -1;  // the tool under the mouse
  // Differs from current after a click: the tip is hidden (-1) while the mouse is still over the
  // same tool.
  int shownTool = -1;
  bool tracking = false;
  POINT trackPos{};
  // Delays in milliseconds: before the first tip, until a shown tip goes away, and before the next
  // tip when one was already up.
  UINT initial = 500, autopop = 5000, reshow = 100;
  RECT margin{};
  // Above zero the text wraps at this width; any other value keeps it on one line.
  int maxWidth = -1;
  // Separate flags are needed because every colour value, 0 (black) included, is a valid choice.
  bool ownBk = false, ownText = false;
  COLORREF bk = 0, ink = 0;
  HFONT font = nullptr;
  // Taken once in Show, so that measuring and painting use the same text and a repaint doesn't ask
  // the owner again.
  std::wstring shownText;
};

// Returns the first match, or -1 for a null pointer or an unknown tool. Adding does not check for
// duplicates, so a second tool with the same pair is not reached through here.
int FindTool(const TipState* s, const TOOLINFOW* ti) {
  if (!ti) return -1;
  for (size_t i = 0; i < s->tools.size(); ++i)
    if (s->tools[i].hwnd == ti->hwnd && s->tools[i].id == ti->uId) return static_cast<int>(i);
  return -1;
}

// The text may be the callback marker, null, a string resource id or a real string. The marker and
// the id are not readable addresses, so both are ruled out before the pointer is followed.
// t->hinst must already be set, since a resource id is loaded from it.
void SetToolText(Tool* t, LPCWSTR text) {
  t->callback = text == LPSTR_TEXTCALLBACKW;
  t->text.clear();
  if (t->callback || !text) return;
  if (IS_INTRESOURCE(text)) {
    // Zeroed, so a failed load gives an empty text. The buffer holds 511 characters and the
    // terminator; longer resources are cut.
    wchar_t buffer[512] = {};
    LoadStringW(t->hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)), buffer, 512);
    t->text = buffer;
  } else {
    t->text = text;
  }
}

void Store(Tool* t, const TOOLINFOW* ti) {
  t->flags = ti->uFlags;
  t->hwnd = ti->hwnd;
  t->id = ti->uId;
  t->rect = ti->rect;
  t->hinst = ti->hinst;
  t->lParam = ti->lParam;
  // Comes last because it may load a resource through the hinst stored above.
  SetToolText(t, ti->lpszText);
}

// Leaves lpszText as the caller set it when the text is kept, so that TTM_GETTOOLINFOW can copy
// into the caller's buffer.
void Fill(const Tool& t, TOOLINFOW* ti) {
  ti->uFlags = t.flags;
  ti->hwnd = t.hwnd;
  ti->uId = t.id;
  ti->rect = t.rect;
  ti->hinst = t.hinst;
  ti->lParam = t.lParam;
  if (t.callback) ti->lpszText = LPSTR_TEXTCALLBACKW;
}

// The text to show: kept, or asked of the tool's window.
std::wstring TextOf(HWND hwnd, const Tool& t) {
  if (!t.callback) return t.text;
  NMTTDISPINFOW di{};
  di.hdr.hwndFrom = hwnd;
  di.hdr.idFrom = t.id;
  di.hdr.code = TTN_GETDISPINFOW;
  di.uFlags = t.flags;
  di.lParam = t.lParam;
  di.hinst = t.hinst;
  // The owner may write into szText, point lpszText at a string of its own, or put a resource id
  // there; all three are handled after the call.
  di.lpszText = di.szText;
  if (t.hwnd) SendMessageW(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&di));
  if (!di.lpszText) return {};
  if (IS_INTRESOURCE(di.lpszText)) {
    wchar_t buffer[512] = {};
    LoadStringW(di.hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(di.lpszText)), buffer, 512);
    return buffer;
  }
  // Copied into the returned string, because lpszText may point into di, which ends with this
  // call.
  return di.lpszText;
}

// Tracking tools never match, so the mouse can't raise them. A window tool matches by handle
// alone; a rectangle tool needs its owner window and a point in that window's client coordinates.
bool Hit(const Tool& t, HWND hwnd, POINT pt) {
  if (t.flags & TTF_TRACK) return false;
  if (t.flags & TTF_IDISHWND) return reinterpret_cast<HWND>(t.id) == hwnd;
  return t.hwnd == hwnd && PointIn(t.rect, pt);
}

void NotifyTool(HWND tip, const Tool& t, UINT code) {
  NMHDR hdr{tip, t.id, code};
  if (t.hwnd) SendMessageW(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&hdr));
}

// Measures shownText, so that must be set first. The extra 8 and 6 are the insets of 4 and 3 on
// both sides that Paint leaves: text of 100x16 without margins gives a 108x22 window.
SIZE TipSize(HWND hwnd, TipState* s) {
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, DrawFont(s->font));
  // With no maximum width, the wide rectangle leaves room for a single line, and DT_CALCRECT then
  // shrinks it to the text.
  RECT rc{0, 0, s->maxWidth > 0 ? s->maxWidth : 10000, 0};
  UINT format = DT_CALCRECT | DT_EXPANDTABS | (s->maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE);
  if (StyleOf(hwnd) & TTS_NOPREFIX) format |= DT_NOPREFIX;
  DrawTextW(dc, s->shownText.c_str(), static_cast<int>(s->shownText.size()), &rc, format);
  DeleteDC(dc);
  return SIZE{rc.right + s->margin.left + s->margin.right + 8, rc.bottom + s->margin.top + s->margin.bottom + 6};
}

void Hide(HWND hwnd, TipState* s) {
  KillTimer(hwnd, kPopTimer);
  if (s->shownTool < 0) return;
  const int was = s->shownTool;
  // Cleared before the window is hidden and the owner told, so a Hide called from the owner's
  // TTN_POP handler returns early.
  s->shownTool = -1;
  ShowWindow(hwnd, SW_HIDE);
  if (was < static_cast<int>(s->tools.size())) NotifyTool(hwnd, s->tools[static_cast<size_t>(was)], TTN_POP);
}

void Show(HWND hwnd, TipState* s, int index) {
  if (index < 0 || index >= static_cast<int>(s->tools.size())) return;
  // A copy, not a reference: the messages sent below run the owner's code, which may add or delete
  // tools and move the vector's storage.
  const Tool tool = s->tools[static_cast<size_t>(index)];
  s->shownText = TextOf(hwnd, tool);
  // An empty text means no tip, and also takes down one that is already showing.
  if (s->shownText.empty()) return Hide(hwnd, s);
  const SIZE size = TipSize(hwnd, s);
  POINT at{};
  if (tool.flags & TTF_TRACK) {
    at = s->trackPos;
  } else if (tool.flags & TTF_CENTERTIP) {
    RECT rc{};
    if (tool.flags & TTF_IDISHWND) GetWindowRect(reinterpret_cast<HWND>(tool.id), &rc);
    else {
      rc = tool.rect;
      // Treats the RECT as two points to turn the tool's client coordinates into screen
      // coordinates.
      MapWindowPoints(tool.hwnd, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    }
    // Centres the tip under the tool: for a tool from x = 100 to 200 and a tip 60 wide, (300 - 60)
    // / 2 = 120, so it spans 120 to 180.
    at = POINT{(rc.left + rc.right - size.cx) / 2, rc.bottom + 2};
  } else {
    GetCursorPos(&at);
    at.y += 20;
  }
  s->shownTool = index;
  NotifyTool(hwnd, tool, TTN_SHOW);
  SetWindowPos(hwnd, HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(hwnd, nullptr, TRUE);
  // Setting a timer that is already running restarts it, so showing again gives the full time. A
  // tracking tip stays until it is deactivated.
  if (!(tool.flags & TTF_TRACK)) SetTimer(hwnd, kPopTimer, s->autopop, nullptr);
}

void Relay(HWND hwnd, TipState* s, const MSG* m) {
  if (!m) return;
  switch (m->message) {
    case WM_MOUSEMOVE: {
      const POINT pt = PointOf(m->lParam);
      int found = -1;
      // Where tools overlap, the one added first wins.
      for (size_t i = 0; i < s->tools.size(); ++i)
        if (Hit(s->tools[i], m->hwnd, pt)) {
          found = static_cast<int>(i);
          break;
        }
      // Moves within the same tool leave the timers alone. This also keeps a tip hidden after a
      // click, since current still names the tool.
      if (found == s->current) return;
      // Must be read before Hide resets shownTool. Going straight from one shown tip to the next
      // tool then waits 100 ms by default, not 500.
      const bool wasShown = s->shownTool >= 0;
      Hide(hwnd, s);
      KillTimer(hwnd, kShowTimer);
      s->current = found;
      if (found >= 0 && s->active) SetTimer(hwnd, kShowTimer, wasShown ? s->reshow : s->initial, nullptr);
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSELEAVE:
      // A click (or leaving) puts the tip away until the mouse reaches another tool.
      KillTimer(hwnd, kShowTimer);
      Hide(hwnd, s);
      // Forgetting the tool lets the tip come up when the mouse returns to it; after a click it is
      // remembered.
      if (m->message == WM_MOUSELEAVE) s->current = -1;
      return;
    default: return;
  }
}

void Paint(HWND hwnd, TipState* s, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillSolid(dc, rc, s->ownBk ? s->bk : GetSysColor(COLOR_INFOBK));
  Frame3d(dc, rc, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
  HGDIOBJ old = SelectObject(dc, DrawFont(s->font));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, s->ownText ? s->ink : GetSysColor(COLOR_INFOTEXT));
  RECT text{rc.left + 4 + s->margin.left, rc.top + 3 + s->margin.top, rc.right - 4 - s->margin.right,
            rc.bottom - 3 - s->margin.bottom};
  // The format must match the one in TipSize, or the text would not fit the window measured for
  // it.
  UINT format = DT_EXPANDTABS | (s->maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE);
  if (StyleOf(hwnd) & TTS_NOPREFIX) format |= DT_NOPREFIX;
  DrawTextW(dc, s->shownText.c_str(), static_cast<int>(s->shownText.size()), &text, format);
  SelectObject(dc, old);
}

}  // namespace

LRESULT ToolTipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* s = StateOf<TipState>(hwnd);
  // A tip is a tool window that never takes the activation, whatever styles
  // it was made with.
  if (msg == WM_NCCREATE)
    SetWindowLongW(hwnd, GWL_EXSTYLE,
                   GetWindowLongW(hwnd, GWL_EXSTYLE) | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE);
  // The style change above stands before this call because a message handled here ends the
  // procedure.
  if (LRESULT r = 0; CommonMessage<0>(hwnd, s, msg, wParam, lParam, r)) return r;
  switch (msg) {
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_MOUSEMOVE:
      Hide(hwnd, s);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return PaintMessage(hwnd, [&](HDC dc) { Paint(hwnd, s, dc); });
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_TIMER:
      // Windows timers repeat, so each is stopped at its first tick to act once.
      KillTimer(hwnd, wParam);
      // Checked again because the tip may have been switched off or the tool deleted since the
      // timer was set.
      if (wParam == kShowTimer && s->active && s->current >= 0) Show(hwnd, s, s->current);
      if (wParam == kPopTimer) Hide(hwnd, s);
      return 0;
    case TTM_ACTIVATE:
      s->active = wParam != 0;
      if (!s->active) {
        KillTimer(hwnd, kShowTimer);
        Hide(hwnd, s);
      }
      return 0;
    case TTM_RELAYEVENT:
      Relay(hwnd, s, reinterpret_cast<const MSG*>(lParam));
      return 0;
    case TTM_ADDTOOLW: {
      auto ti = reinterpret_cast<const TOOLINFOW*>(lParam);
      if (!ti) return FALSE;
      Tool t;
      Store(&t, ti);
      s->tools.push_back(std::move(t));
      return TRUE;
    }
    case TTM_DELTOOLW: {
      const int i = FindTool(s, reinterpret_cast<const TOOLINFOW*>(lParam));
      if (i < 0) return 0;
      // Hidden before the erase, while the index still finds this tool and TTN_POP can reach its
      // window.
      if (i == s->shownTool) Hide(hwnd, s);
      s->tools.erase(s->tools.begin() + i);
      // Erasing shifts the later indexes, so the tool under the mouse is forgotten and found anew
      // at the next relayed move.
      s->current = -1;
      return 0;
    }
    case TTM_NEWTOOLRECTW: {
      auto ti = reinterpret_cast<const TOOLINFOW*>(lParam);
      const int i = FindTool(s, ti);
      // A tip already on screen stays where it is; the new rectangle counts from the next hit test
      // or Show.
      if (i >= 0) s->tools[static_cast<size_t>(i)].rect = ti->rect;
      return 0;
    }
    case TTM_GETTOOLINFOW: {
      auto ti = reinterpret_cast<TOOLINFOW*>(lParam);
      const int i = FindTool(s, ti);
      if (i < 0) return FALSE;
      const Tool& t = s->tools[static_cast<size_t>(i)];
      Fill(t, ti);
      if (!t.callback && ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACKW) {
        wmemcpy(ti->lpszText, t.text.c_str(), t.text.size());
        ti->lpszText[t.text.size()] = L'\0';
      }
      return TRUE;
    }
    case TTM_SETTOOLINFOW: {
      auto ti = reinterpret_cast<const TOOLINFOW*>(lParam);
      const int i = FindTool(s, ti);
      if (i >= 0) Store(&s->tools[static_cast<size_t>(i)], ti);
      return 0;
    }
    case TTM_UPDATETIPTEXTW: {
      auto ti = reinterpret_cast<const TOOLINFOW*>(lParam);
      const int i = FindTool(s, ti);
      if (i < 0) return 0;
      Tool& t = s->tools[static_cast<size_t>(i)];
      t.hinst = ti->hinst;
      SetToolText(&t, ti->lpszText);
      // Runs Show again so that a visible tip is measured for its new text; an empty text hides
      // it.
      if (i == s->shownTool) Show(hwnd, s, i);
      return 0;
    }
    case TTM_GETTEXTW: {
      auto ti = reinterpret_cast<TOOLINFOW*>(lParam);
      const int i = FindTool(s, ti);
      if (i < 0 || !ti->lpszText || ti->lpszText == LPSTR_TEXTCALLBACKW) return 0;
      const std::wstring text = TextOf(hwnd, s->tools[static_cast<size_t>(i)]);
      // wParam is the buffer size in characters, terminator included, with 80 assumed for zero.
      // With 10 and a text of 12 characters, 9 are copied and 9 is returned.
      const size_t room = wParam ? static_cast<size_t>(wParam) : 80;
      const size_t n = std::min(text.size(), room - 1);
      wmemcpy(ti->lpszText, text.c_str(), n);
      ti->lpszText[n] = L'\0';
      return static_cast<LRESULT>(n);
    }
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(s->tools.size());
    case TTM_TRACKACTIVATE: {
      const int i = FindTool(s, reinterpret_cast<const TOOLINFOW*>(lParam));
      // Stopping, or naming an unknown tool, hides whatever tip is showing. The active flag is not
      // consulted here.
      if (wParam && i >= 0) {
        s->tracking = true;
        Show(hwnd, s, i);
      } else {
        s->tracking = false;
        Hide(hwnd, s);
      }
      return 0;
    }
    case TTM_TRACKPOSITION:
      // Kept even while hidden, so an owner can set the place first and activate afterwards. The
      // macros keep the sign, as screens left of or above the main one have negative coordinates.
      s->trackPos = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (s->tracking && s->shownTool >= 0)
        SetWindowPos(hwnd, nullptr, s->trackPos.x, s->trackPos.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    case TTM_SETDELAYTIME: {
      // The delay is a signed 16-bit value; a negative one restores the default.
      const int ms = static_cast<SHORT>(LOWORD(lParam));
      switch (wParam) {
        // Derives all three delays from one base: 200 gives 200 to show, 2000 to stay and 40 to
        // show again, while the default 500 gives 500, 5000 and 100.
        case TTDT_AUTOMATIC: {
          const UINT base = ms < 0 ? 500 : static_cast<UINT>(ms);
          s->initial = base;
          s->autopop = base * 10;
          s->reshow = base / 5;
          break;
        }
        case TTDT_INITIAL: s->initial = ms < 0 ? 500 : static_cast<UINT>(ms); break;
        case TTDT_AUTOPOP: s->autopop = ms < 0 ? 5000 : static_cast<UINT>(ms); break;
        case TTDT_RESHOW: s->reshow = ms < 0 ? 100 : static_cast<UINT>(ms); break;
        default: break;
      }
      return 0;
    }
    case TTM_GETDELAYTIME:
      switch (wParam) {
        case TTDT_INITIAL: return s->initial;
        case TTDT_AUTOPOP: return s->autopop;
        case TTDT_RESHOW: return s->reshow;
        default: return s->initial;
      }
    case TTM_SETMARGIN:
      if (lParam) s->margin = *reinterpret_cast<const RECT*>(lParam);
      return 0;
    case TTM_GETMARGIN:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = s->margin;
      return 0;
    case TTM_SETMAXTIPWIDTH: {
      const int old = s->maxWidth;
      s->maxWidth = static_cast<int>(lParam);
      return old;
    }
    case TTM_GETMAXTIPWIDTH: return s->maxWidth;
    case TTM_SETTIPBKCOLOR:
      s->ownBk = true;
      s->bk = static_cast<COLORREF>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TTM_SETTIPTEXTCOLOR:
      s->ownText = true;
      s->ink = static_cast<COLORREF>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TTM_POP:
      // A pending tip is cancelled as well as a visible one, or it would come up moments later.
      KillTimer(hwnd, kShowTimer);
      Hide(hwnd, s);
      return 0;
    case TTM_UPDATE:
      // Goes through Show, so a callback tool is asked for its text again and the window is
      // resized.
      if (s->shownTool >= 0) Show(hwnd, s, s->shownTool);
      return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace platform::user::ctl
