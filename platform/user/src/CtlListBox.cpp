// The list box: strings or owner-drawn items (fixed or variable height),
// single, multiple or extended selection, sorting, LBN_* notifications. A
// list made with WS_VSCROLL shows its own bar while its items overflow
// (always with LBS_DISABLENOSCROLL), and the bar scrolls it.
#include <algorithm>
#include <vector>

#include "CtlCommon.h"

namespace platform::user::ctl {
namespace {

// Implements the list box as a window procedure over a ListBoxState created at WM_NCCREATE and
// dropped at WM_NCDESTROY. Messages change the items, the selection or the top row in that state,
// then call RefreshListBox, which brings the scroll bar into line and invalidates the window;
// Paint later draws from the state alone, starting at the top row. Mouse and keyboard selection
// goes through UserSelect, whose result decides whether the parent hears LBN_SELCHANGE, while LB_*
// messages change the selection silently. For owner-drawn lists the parent is also asked to
// measure and draw items, and to compare those without strings.
struct Item {
  std::wstring text;
  ULONG_PTR data = 0;
  // Used by multiple and extended selection; a single-selection list goes by cur in the state
  // instead.
  bool selected = false;
  // Filled only with LBS_OWNERDRAWVARIABLE; other lists use the common itemHeight.
  int height = 0;
};

struct ListBoxState {
  std::vector<Item> items;
  int cur = -1;    // the selection of a single-selection list
  int caret = -1;  // the item with the focus rectangle
  // The fixed end of a Shift range in an extended-selection list, or -1 before there is one.
  int anchor = -1;
  int top = 0;
  // Also the row height PageCount assumes when the items vary in height.
  int itemHeight = 16;
  HFONT font = nullptr;
  bool focus = false;
  bool tracking = false;
  bool changed = false;  // the selection changed during the current press
  bool ownBar = false;   // made with WS_VSCROLL
};

DWORD Style(HWND hwnd) { return StyleOf(hwnd); }
bool OwnerDraw(HWND hwnd) { return (Style(hwnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// An owner-drawn list without LBS_HASSTRINGS keeps just the caller's value in data, and its text
// stays empty.
bool HasStrings(HWND hwnd) { return !OwnerDraw(hwnd) || (Style(hwnd) & LBS_HASSTRINGS); }
bool Variable(HWND hwnd) { return (Style(hwnd) & LBS_OWNERDRAWVARIABLE) != 0; }
bool MultiSel(HWND hwnd) { return (Style(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
int Count(const ListBoxState* s) { return static_cast<int>(s->items.size()); }
// Takes a long long so that a message's index is checked before it is narrowed to int.
bool Valid(const ListBoxState* s, long long i) { return i >= 0 && i < Count(s); }

int HeightOf(HWND hwnd, const ListBoxState* s, int i) {
  return Variable(hwnd) ? s->items[static_cast<size_t>(i)].height : s->itemHeight;
}

// The top row starts at y 0, and rows scrolled off above get negative positions. With 16-pixel
// rows and top at 2, item 4 spans 32 to 48 and item 0 spans -32 to -16.
RECT ItemRect(HWND hwnd, const ListBoxState* s, int i) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  int y = 0;
  if (i >= s->top) {
    for (int k = s->top; k < i; ++k) y += HeightOf(hwnd, s, k);
  } else {
    for (int k = i; k < s->top; ++k) y -= HeightOf(hwnd, s, k);
  }
  return RECT{0, y, rc.right, y + HeightOf(hwnd, s, i)};
}

// Walks down from the top row to the item that holds the point. A point above the client area
// gives the top item and one past the last row gives the last item, both with outside set. An
// empty list gives -1.
int ItemAt(HWND hwnd, const ListBoxState* s, POINT pt, bool* outside) {
  RECT client;
  GetClientRect(hwnd, &client);
  *outside = !PointIn(client, pt);
  int y = 0;
  for (int i = s->top; i < Count(s); ++i) {
    const int h = HeightOf(hwnd, s, i);
    if (pt.y < y + h) return i;
    y += h;
  }
  *outside = true;
  return Count(s) - 1;
}

int PageCount(HWND hwnd, const ListBoxState* s) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  // A partly visible row does not count: 100 pixels of 16-pixel rows make 6. The result is at
  // least 1, so callers can page or divide the list without a zero.
  return std::max(1, static_cast<int>(rc.bottom) / std::max(1, s->itemHeight));
}

// Scrolls as little as needed: up until the item is the top row, or down until its bottom edge
// fits. An item taller than the window stops the loop by becoming the top row.
void EnsureVisible(HWND hwnd, ListBoxState* s, int i) {
  if (!Valid(s, i)) return;
  if (i < s->top) s->top = i;
  RECT client;
  GetClientRect(hwnd, &client);
  while (s->top < i && ItemRect(hwnd, s, i).bottom > client.bottom) ++s->top;
}

// The bar shows while the items overflow; its range is the items, its page
// the rows shown, its position the top row.
void SyncBar(HWND hwnd, ListBoxState* s) {
  if (!s->ownBar) return;
  const bool needed = Count(s) > PageCount(hwnd, s) || (Style(hwnd) & LBS_DISABLENOSCROLL);
  // The style bit tells whether the bar is up, so ShowScrollBar is called only on a change. A
  // resize that follows comes back here through WM_SIZE, finds the bit settled and does not toggle
  // the bar again.
  if (needed != ((Style(hwnd) & WS_VSCROLL) != 0)) ShowScrollBar(hwnd, SB_VERT, needed);
  if (!needed) return;
  // With 20 items and a page of 6 the range ends at 19, which lets the thumb reach 19 - 6 + 1 =
  // 14, the same last top row that BarScroll computes.
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, Count(s) - 1),
                static_cast<UINT>(PageCount(hwnd, s)), s->top, 0};
  SCROLLINFO now{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
  // Leaves the bar alone when nothing moved, so a refresh does not redraw it needlessly.
  if (GetScrollInfo(hwnd, SB_VERT, &now) && now.nMax == si.nMax && now.nPage == si.nPage && now.nPos == si.nPos)
    return;
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

void RefreshListBox(HWND hwnd) {
  // The bar comes first because showing or hiding it changes the client area to be painted.
  // LBS_NOREDRAW holds back the repaint but not the bar.
  if (auto* s = StateOf<ListBoxState>(hwnd)) SyncBar(hwnd, s);
  if (!(Style(hwnd) & LBS_NOREDRAW)) InvalidateRect(hwnd, nullptr, TRUE);
}

void BarScroll(HWND hwnd, ListBoxState* s, WORD code) {
  const int page = PageCount(hwnd, s);
  const int last = std::max(0, Count(s) - page);
  int top = s->top;
  switch (code) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= page; break;
    case SB_PAGEDOWN: top += page; break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = last; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The scroll message carries just 16 bits of position, so the full thumb position is read
      // from the bar.
      SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
      if (GetScrollInfo(hwnd, SB_VERT, &si)) top = si.nTrackPos;
      break;
    }
    default: return;
  }
  top = std::clamp(top, 0, last);
  if (top == s->top) return;
  s->top = top;
  RefreshListBox(hwnd);
}

// Asks the parent for a height, offering the current one, which stands if the parent does not
// answer. At least 1 is returned, so that a row always takes up space.
int Measure(HWND hwnd, ListBoxState* s, int index, ULONG_PTR data) {
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = ODT_LISTBOX;
  mis.CtlID = IdOf(hwnd);
  mis.itemID = static_cast<UINT>(index);
  mis.itemHeight = static_cast<UINT>(s->itemHeight);
  mis.itemData = data;
  if (HWND parent = GetParent(hwnd)) SendMessageW(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
  return std::max(1, static_cast<int>(mis.itemHeight));
}

int Compare(HWND hwnd, const Item& a, const Item& b) {
  if (HasStrings(hwnd)) return _wcsicmp(a.text.c_str(), b.text.c_str());
  COMPAREITEMSTRUCT cis{};
  cis.CtlType = ODT_LISTBOX;
  cis.CtlID = IdOf(hwnd);
  cis.hwndItem = hwnd;
  // The new item has no index yet, so -1 is sent and the parent has to compare by the data values.
  cis.itemID1 = static_cast<UINT>(-1);
  cis.itemData1 = a.data;
  cis.itemData2 = b.data;
  HWND parent = GetParent(hwnd);
  return parent ? static_cast<int>(SendMessageW(parent, WM_COMPAREITEM, cis.CtlID, reinterpret_cast<LPARAM>(&cis))) : 0;
}

LRESULT Insert(HWND hwnd, ListBoxState* s, long long index, LPARAM lParam, bool sorted) {
  Item item;
  if (HasStrings(hwnd)) {
    item.text = reinterpret_cast<LPCWSTR>(lParam) ? reinterpret_cast<LPCWSTR>(lParam) : L"";
  } else {
    item.data = static_cast<ULONG_PTR>(lParam);
  }
  if (sorted) {
    // Passing over equal items puts a duplicate after those already there: with "apple" and "Pear"
    // in the list, "pear" goes to index 2, since case is ignored.
    index = 0;
    while (index < Count(s) && Compare(hwnd, s->items[static_cast<size_t>(index)], item) <= 0) ++index;
  } else if (index < 0 || index > Count(s)) {
    // Only -1 means the end; other indexes out of range fail.
    if (index != -1) return LB_ERR;
    index = Count(s);
  }
  const int i = static_cast<int>(index);
  // Measured before the insertion, so the parent is asked about an index the list does not hold
  // yet.
  if (Variable(hwnd)) item.height = Measure(hwnd, s, i, item.data);
  s->items.insert(s->items.begin() + i, std::move(item));
  // The selection and caret stay with their items: with cur at 3, an insertion at 1 moves it to 4.
  // A value of -1 is below every index and stays.
  if (s->cur >= i) ++s->cur;
  if (s->caret >= i) ++s->caret;
  RefreshListBox(hwnd);
  return i;
}

void SendDelete(HWND hwnd, const Item& item, int index) {
  // A plain string item with no data has nothing for the parent to release, so no message goes
  // out.
  if (!OwnerDraw(hwnd) && item.data == 0) return;
  DELETEITEMSTRUCT dis{};
  dis.CtlType = ODT_LISTBOX;
  dis.CtlID = IdOf(hwnd);
  dis.itemID = static_cast<UINT>(index);
  dis.hwndItem = hwnd;
  dis.itemData = item.data;
  if (HWND parent = GetParent(hwnd)) SendMessageW(parent, WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

void Reset(HWND hwnd, ListBoxState* s) {
  std::vector<Item> items;
  // The items are moved out first, so a parent that queries the list while handling WM_DELETEITEM
  // finds it empty, and the loop runs over a vector that such calls cannot alter.
  items.swap(s->items);
  s->cur = s->caret = s->anchor = -1;
  s->top = 0;
  for (size_t i = 0; i < items.size(); ++i) SendDelete(hwnd, items[i], static_cast<int>(i));
  RefreshListBox(hwnd);
}

int Find(HWND hwnd, const ListBoxState* s, long long start, LPARAM key, bool exact) {
  const int n = Count(s);
  if (n == 0) return LB_ERR;
  const bool strings = HasStrings(hwnd);
  std::wstring want = strings && reinterpret_cast<LPCWSTR>(key) ? reinterpret_cast<LPCWSTR>(key) : L"";
  // The search begins after start and wraps round, reaching start itself last. With 3 items and
  // start at 1 the order is 2, 0, 1; a start out of range begins at 0.
  const int first = (start < 0 || start >= n) ? 0 : static_cast<int>(start) + 1;
  for (int k = 0; k < n; ++k) {
    const int i = (first + k) % n;
    const Item& item = s->items[static_cast<size_t>(i)];
    if (!strings) {
      if (item.data == static_cast<ULONG_PTR>(key)) return i;
      continue;
    }
    if (exact ? _wcsicmp(item.text.c_str(), want.c_str()) == 0
              : (item.text.size() >= want.size() && _wcsnicmp(item.text.c_str(), want.c_str(), want.size()) == 0))
      return i;
  }
  return LB_ERR;
}

bool IsSelected(HWND hwnd, const ListBoxState* s, int i) {
  return MultiSel(hwnd) ? s->items[static_cast<size_t>(i)].selected : i == s->cur;
}

// The selection a user makes with a click or a key; true when it changed.
bool UserSelect(HWND hwnd, ListBoxState* s, int i, bool ctrl, bool shift) {
  if (!Valid(s, i) || (Style(hwnd) & LBS_NOSEL)) return false;
  bool changed = false;
  const DWORD style = Style(hwnd);
  if (!MultiSel(hwnd)) {
    changed = s->cur != i;
    s->cur = i;
  } else if ((style & LBS_MULTIPLESEL) || ctrl) {
    s->items[static_cast<size_t>(i)].selected = !s->items[static_cast<size_t>(i)].selected;
    s->anchor = i;
    changed = true;
  } else {
    // Shift selects from the anchor to the item in either direction: anchor 5 and item 2 give 2 to
    // 5. Without Shift or a valid anchor the range is the one item, and items outside it are
    // cleared.
    const int a = (shift && Valid(s, s->anchor)) ? std::min(s->anchor, i) : i;
    const int b = (shift && Valid(s, s->anchor)) ? std::max(s->anchor, i) : i;
    for (int k = 0; k < Count(s); ++k) {
      const bool want = k >= a && k <= b;
      if (s->items[static_cast<size_t>(k)].selected != want) changed = true;
      s->items[static_cast<size_t>(k)].selected = want;
    }
    // Shift leaves the anchor in place, so the next Shift click resizes the same range instead of
    // starting a new one.
    if (!shift) s->anchor = i;
  }
  // The caret moves even when the selection stays as it was; the return value speaks of the
  // selection alone.
  s->caret = i;
  EnsureVisible(hwnd, s, i);
  RefreshListBox(hwnd);
  return changed;
}

void NotifySel(HWND hwnd) {
  if (Style(hwnd) & LBS_NOTIFY) NotifyCommand(hwnd, LBN_SELCHANGE);
}

void Paint(HWND hwnd, ListBoxState* s, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  HBRUSH brush = ControlColour(hwnd, dc, WM_CTLCOLORLISTBOX);
  // WM_ERASEBKGND is answered without painting, so the background is filled here.
  if (brush) FillRect(dc, &client, brush);
  HGDIOBJ oldFont = SelectObject(dc, DrawFont(s->font));
  const bool enabled = IsWindowEnabled(hwnd);
  const bool owner = OwnerDraw(hwnd);
  HWND parent = GetParent(hwnd);
  for (int i = s->top; i < Count(s); ++i) {
    const RECT rc = ItemRect(hwnd, s, i);
    if (rc.top >= client.bottom) break;
    const Item& item = s->items[static_cast<size_t>(i)];
    const bool sel = IsSelected(hwnd, s, i);
    if (owner) {
      DRAWITEMSTRUCT dis{};
      dis.CtlType = ODT_LISTBOX;
      dis.CtlID = IdOf(hwnd);
      dis.itemID = static_cast<UINT>(i);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = (sel ? ODS_SELECTED : 0) | (s->focus && i == s->caret ? ODS_FOCUS : 0) |
                      (enabled ? 0 : ODS_DISABLED);
      dis.hwndItem = hwnd;
      dis.hDC = dc;
      dis.rcItem = rc;
      dis.itemData = item.data;
      // The parent draws with this same DC, so it is clipped to the item and its state restored
      // afterwards, lest one item's fonts or colours reach the next.
      const int saved = SaveDC(dc);
      IntersectClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
      if (parent) SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
      RestoreDC(dc, saved);
      continue;
    }
    const COLORREF oldText = GetTextColor(dc);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    if (sel) {
      FillSolid(dc, rc, GetSysColor(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    // Set after the highlight colours, so a selected item in a disabled list also has grey text.
    if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    RECT textRc{rc.left + 2, rc.top, rc.right - 2, rc.bottom};
    DrawTextW(dc, item.text.c_str(), static_cast<int>(item.text.size()), &textRc,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, oldText);
    SetBkMode(dc, oldMode);
    if (s->focus && i == s->caret) DrawFocusRect(dc, &rc);
  }
  SelectObject(dc, oldFont);
}

}  // namespace

LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* s = StateOf<ListBoxState>(hwnd);
  // Some messages arrive before WM_NCCREATE has made the state, and these take the default path.
  if (!s && msg != WM_NCCREATE) return DefWindowProcW(hwnd, msg, wParam, lParam);
  // Goes through INT_PTR so that a caller's -1 stays -1 instead of becoming a huge unsigned value.
  const long long index = static_cast<long long>(static_cast<INT_PTR>(wParam));
  switch (msg) {
    case WM_NCCREATE: {
      s = MakeState<ListBoxState>(hwnd);
      HDC dc = CreateCompatibleDC(nullptr);
      SelectObject(dc, DrawFont(nullptr));
      s->itemHeight = LineHeight(dc);
      DeleteDC(dc);
      // The bar waits until the items overflow.
      s->ownBar = (Style(hwnd) & WS_VSCROLL) != 0;
      if (s->ownBar && !(Style(hwnd) & LBS_DISABLENOSCROLL))
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(Style(hwnd) & ~static_cast<DWORD>(WS_VSCROLL)));
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    case WM_VSCROLL:
      // A non-zero lParam names a scroll bar control, so the message is not about the list's own
      // bar.
      if (lParam) return DefWindowProcW(hwnd, msg, wParam, lParam);
      BarScroll(hwnd, s, LOWORD(wParam));
      return 0;
    case WM_SIZE:
      RefreshListBox(hwnd);
      return 0;
    case WM_CREATE:
      // Items of a fixed owner-drawn list share one height, so the parent is asked once, here.
      // Variable ones are measured one by one in Insert.
      if (Style(hwnd) & LBS_OWNERDRAWFIXED) s->itemHeight = Measure(hwnd, s, 0, 0);
      return 0;
    case WM_DESTROY:
      // Done here because the state is still in place, so the parent can release each item's data
      // before WM_NCDESTROY drops the state.
      Reset(hwnd, s);
      return 0;
    case WM_NCDESTROY:
      DropState<ListBoxState>(hwnd);
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_SETFONT: {
      s->font = reinterpret_cast<HFONT>(wParam);
      // An owner-drawn list keeps the height its parent gave, whatever the font.
      if (!OwnerDraw(hwnd)) {
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, DrawFont(s->font));
        s->itemHeight = LineHeight(dc);
        DeleteDC(dc);
      }
      if (lParam) RefreshListBox(hwnd);
      return 0;
    }
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE: RefreshListBox(hwnd); return 0;
    case WM_PAINT: return PaintMessage(hwnd, [&](HDC dc) { Paint(hwnd, s, dc); });
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      s->focus = true;
      // Gives the focus rectangle a place, the selected item or else the first, without selecting
      // anything.
      if (s->caret < 0 && Count(s) > 0) s->caret = std::max(0, s->cur);
      RefreshListBox(hwnd);
      NotifyCommand(hwnd, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focus = false;
      RefreshListBox(hwnd);
      NotifyCommand(hwnd, LBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      bool outside = false;
      const int i = ItemAt(hwnd, s, PointOf(lParam), &outside);
      if (msg == WM_LBUTTONDBLCLK) {
        // The first press of the pair has already made the selection, so the second press only
        // notifies and starts no tracking.
        if (!outside && (Style(hwnd) & LBS_NOTIFY)) NotifyCommand(hwnd, LBN_DBLCLK);
        return 0;
      }
      s->changed = false;
      if (outside) return 0;
      // With the capture held, the button-up arrives here even when the mouse is released outside
      // the window.
      SetCapture(hwnd);
      s->tracking = true;
      s->changed = UserSelect(hwnd, s, i, (wParam & MK_CONTROL) != 0, (wParam & MK_SHIFT) != 0);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->tracking && !MultiSel(hwnd)) {
        bool outside = false;
        const int i = ItemAt(hwnd, s, PointOf(lParam), &outside);
        // The flag is only ever raised during a drag, so moving away and back to the first item
        // still ends in a notification.
        if (!outside && UserSelect(hwnd, s, i, false, false)) s->changed = true;
      }
      return 0;
    case WM_LBUTTONUP:
      if (!s->tracking) return 0;
      // Cleared before ReleaseCapture, which brings WM_CAPTURECHANGED. That handler leaves the
      // changed flag alone, so it can still be read below.
      s->tracking = false;
      ReleaseCapture();
      if (s->changed) NotifySel(hwnd);
      s->changed = false;
      return 0;
    case WM_CAPTURECHANGED:
      s->tracking = false;
      return 0;
    case WM_KEYDOWN: {
      if (Count(s) == 0) return 0;
      int i = s->caret < 0 ? 0 : s->caret;
      switch (wParam) {
        case VK_UP: --i; break;
        case VK_DOWN: ++i; break;
        // Pages by one row less than fit, so with 6 rows the caret moves 5 and one row of context
        // remains.
        case VK_PRIOR: i -= PageCount(hwnd, s) - 1; break;
        case VK_NEXT: i += PageCount(hwnd, s) - 1; break;
        case VK_HOME: i = 0; break;
        case VK_END: i = Count(s) - 1; break;
        case VK_SPACE:
          if (Style(hwnd) & LBS_MULTIPLESEL) {
            if (UserSelect(hwnd, s, i, true, false)) NotifySel(hwnd);
          }
          return 0;
        default: return 0;
      }
      i = std::clamp(i, 0, Count(s) - 1);
      // Here the arrow keys move the caret alone, and the space bar toggles the item under it.
      if (Style(hwnd) & LBS_MULTIPLESEL) {
        s->caret = i;
        EnsureVisible(hwnd, s, i);
        RefreshListBox(hwnd);
        return 0;
      }
      if (UserSelect(hwnd, s, i, false, KeyDown(VK_SHIFT))) NotifySel(hwnd);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // One wheel notch of 120 towards the user is -120, which gives 3 rows down. Smaller steps
      // are cut to whole rows: a delta of 40 gives -1 and one of 30 gives 0.
      const int lines = -3 * GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
      s->top = std::clamp(s->top + lines, 0, std::max(0, Count(s) - PageCount(hwnd, s)));
      RefreshListBox(hwnd);
      return 0;
    }
    case LB_ADDSTRING: return Insert(hwnd, s, -1, lParam, (Style(hwnd) & LBS_SORT) != 0);
    case LB_INSERTSTRING: return Insert(hwnd, s, index, lParam, false);
    case LB_DELETESTRING: {
      if (!Valid(s, index)) return LB_ERR;
      const int i = static_cast<int>(index);
      // Copied out because the erase destroys the original, while SendDelete still needs its data
      // afterwards.
      Item item = s->items[static_cast<size_t>(i)];
      s->items.erase(s->items.begin() + i);
      // Deleting the selected item leaves no selection; deleting one above it moves cur down by
      // one so that it stays with its item.
      if (s->cur == i) s->cur = -1;
      else if (s->cur > i) --s->cur;
      if (s->caret >= Count(s)) s->caret = Count(s) - 1;
      if (s->top > 0 && s->top >= Count(s)) s->top = std::max(0, Count(s) - 1);
      SendDelete(hwnd, item, i);
      RefreshListBox(hwnd);
      return Count(s);
    }
    case LB_RESETCONTENT: Reset(hwnd, s); return 0;
    case LB_GETCOUNT: return Count(s);
    case LB_SETCURSEL:
      if (MultiSel(hwnd)) return LB_ERR;
      // Clearing the selection returns LB_ERR although it worked, as the standard list box does.
      if (index == -1) {
        s->cur = -1;
        RefreshListBox(hwnd);
        return LB_ERR;
      }
      if (!Valid(s, index)) return LB_ERR;
      s->cur = s->caret = static_cast<int>(index);
      EnsureVisible(hwnd, s, s->cur);
      RefreshListBox(hwnd);
      return s->cur;
    case LB_GETCURSEL: return MultiSel(hwnd) ? s->caret : s->cur;
    case LB_GETSEL:
      if (!Valid(s, static_cast<long long>(static_cast<INT_PTR>(wParam)))) return LB_ERR;
      return IsSelected(hwnd, s, static_cast<int>(wParam)) ? 1 : 0;
    case LB_SETSEL: {
      if (!MultiSel(hwnd)) return LB_ERR;
      // This message has its arguments the other way round: the index is in lParam and the new
      // state in wParam. An index of -1 applies to the whole list.
      const long long i = static_cast<long long>(static_cast<INT_PTR>(lParam));
      if (i == -1) {
        for (Item& item : s->items) item.selected = wParam != 0;
      } else if (Valid(s, i)) {
        s->items[static_cast<size_t>(i)].selected = wParam != 0;
      } else {
        return LB_ERR;
      }
      RefreshListBox(hwnd);
      return 0;
    }
    case LB_GETSELCOUNT:
      if (!MultiSel(hwnd)) return LB_ERR;
      return std::count_if(s->items.begin(), s->items.end(), [](const Item& i) { return i.selected; });
    case LB_GETSELITEMS: {
      if (!MultiSel(hwnd)) return LB_ERR;
      auto out = reinterpret_cast<int*>(lParam);
      int n = 0;
      // wParam limits how many indexes are written, so the caller's array needs that many entries.
      for (int i = 0; i < Count(s) && n < static_cast<int>(wParam); ++i)
        if (s->items[static_cast<size_t>(i)].selected) {
          if (out) out[n] = i;
          ++n;
        }
      return n;
    }
    case LB_GETTEXT: {
      if (!Valid(s, index)) return LB_ERR;
      const Item& item = s->items[static_cast<size_t>(index)];
      if (!HasStrings(hwnd)) {
        if (lParam) *reinterpret_cast<ULONG_PTR*>(lParam) = item.data;
        return sizeof(ULONG_PTR);
      }
      // The message carries no buffer size, so the caller has to provide LB_GETTEXTLEN characters
      // plus one for the terminator. The returned length leaves the terminator out.
      if (auto out = reinterpret_cast<LPWSTR>(lParam)) {
        wmemcpy(out, item.text.c_str(), item.text.size());
        out[item.text.size()] = L'\0';
      }
      return static_cast<LRESULT>(item.text.size());
    }
    case LB_GETTEXTLEN:
      if (!Valid(s, index)) return LB_ERR;
      return HasStrings(hwnd) ? static_cast<LRESULT>(s->items[static_cast<size_t>(index)].text.size())
                              : static_cast<LRESULT>(sizeof(ULONG_PTR));
    case LB_GETITEMDATA:
      if (!Valid(s, index)) return LB_ERR;
      return static_cast<LRESULT>(s->items[static_cast<size_t>(index)].data);
    case LB_SETITEMDATA:
      if (!Valid(s, index)) return LB_ERR;
      s->items[static_cast<size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
      return 0;
    case LB_SELECTSTRING: {
      const int i = Find(hwnd, s, index, lParam, false);
      if (i == LB_ERR) return LB_ERR;
      if (MultiSel(hwnd)) {
        // Adds the match to the selection and leaves other selected items as they are.
        s->items[static_cast<size_t>(i)].selected = true;
        s->caret = i;
      } else {
        s->cur = s->caret = i;
      }
      EnsureVisible(hwnd, s, i);
      RefreshListBox(hwnd);
      return i;
    }
    case LB_FINDSTRING: return Find(hwnd, s, index, lParam, false);
    case LB_FINDSTRINGEXACT: return Find(hwnd, s, index, lParam, true);
    case LB_GETTOPINDEX: return s->top;
    case LB_SETTOPINDEX:
      // Index 0 is accepted for an empty list, where it changes nothing.
      if (!Valid(s, index) && !(index == 0 && Count(s) == 0)) return LB_ERR;
      s->top = static_cast<int>(index);
      RefreshListBox(hwnd);
      return 0;
    case LB_GETITEMRECT:
      if (!Valid(s, index) || !lParam) return LB_ERR;
      *reinterpret_cast<RECT*>(lParam) = ItemRect(hwnd, s, static_cast<int>(index));
      return 1;
    case LB_SETITEMHEIGHT: {
      // Heights are kept from 1 to 255: a request for 0 gives 1 and one for 300 gives 255.
      const int h = std::clamp(static_cast<int>(LOWORD(lParam)), 1, 255);
      if (Variable(hwnd)) {
        if (!Valid(s, index)) return LB_ERR;
        s->items[static_cast<size_t>(index)].height = h;
      } else {
        s->itemHeight = h;
      }
      RefreshListBox(hwnd);
      return 0;
    }
    case LB_GETITEMHEIGHT:
      if (Variable(hwnd)) return Valid(s, index) ? s->items[static_cast<size_t>(index)].height : LB_ERR;
      return s->itemHeight;
    case LB_ITEMFROMPOINT: {
      bool outside = false;
      const int i = ItemAt(hwnd, s, PointOf(lParam), &outside);
      // The low word is the item, the high word 1 when the point lies outside. An empty list gives
      // item 0 with the outside mark, since ItemAt returned -1.
      return MAKELONG(static_cast<WORD>(std::max(i, 0)), outside ? 1 : 0);
    }
    case LB_SETCARETINDEX:
      if (!Valid(s, index)) return LB_ERR;
      s->caret = static_cast<int>(index);
      EnsureVisible(hwnd, s, s->caret);
      RefreshListBox(hwnd);
      return 0;
    case LB_GETCARETINDEX: return s->caret;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace platform::user::ctl
