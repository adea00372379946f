// The combo box: a field on top (fixed text with CBS_DROPDOWNLIST, an edit
// child with CBS_DROPDOWN) and a list that drops under it as a pop-up of
// its own ("ComboLBox"), scrolled by the wheel, the keyboard and its bar.
// While the list is down it holds the mouse; the field keeps the focus and
// steers the list's highlight with the keys. A choice made in the list
// reaches the parent as CBN_SELENDOK, CBN_CLOSEUP, then CBN_SELCHANGE when
// the selection changed; a list closed without a choice sends
// CBN_SELENDCANCEL and CBN_CLOSEUP.
#include <algorithm>
#include <vector>

#include "CtlCommon.h"

namespace platform::user::ctl {
namespace {

// Keeps the items and the selection of a combo box and shows them through two windows: the field,
// run by ComboBoxProc, and a pop-up list, run by ComboListProc. Both work on the one ComboState
// that belongs to the field; the list holds only the field's handle and looks the state up from it
// on each message. DropDown and CloseUp are the transitions between closed and open, and keys
// reach them through ComboKey from the field or from the subclassed edit. Notifications run the
// parent's code, which may destroy the control, so code that goes on afterwards must check the
// window and fetch the state again.
constexpr UINT kEditId = 1001;
constexpr int kBorder = 2;  // the field's sunken frame
constexpr int kWheelLines = 3;

// One entry of the list. The data value belongs to the program: it is stored and returned by the
// item data messages and never interpreted here.
struct Item {
  std::wstring text;
  ULONG_PTR data = 0;
};

// The state of one combo box, made in WM_NCCREATE and dropped in WM_NCDESTROY. In cur and hot, -1
// means no item; otherwise they are indices into items, and each insertion, deletion or reset must
// adjust them. While the list is down, hot moves and cur stays, which is how a cancelled list
// leaves the selection unchanged. The font handle is only borrowed and is not deleted here.
struct ComboState {
  std::vector<Item> items;
  int cur = -1;
  HFONT font = nullptr;
  int itemHeight = 16;     // a list item
  int fieldHeight = 16;    // the field's text line
  int droppedHeight = 0;   // field and list together, as the window was sized
  int droppedWidth = 0;    // asked for; the list is never narrower than the field
  HWND list = nullptr;     // the drop list pop-up
  HWND edit = nullptr;     // the edit of CBS_DROPDOWN
  WNDPROC editProc = nullptr;
  bool dropped = false;
  bool focus = false;
  bool fromField = false;  // the press that dropped the list is still held
  int hot = -1;            // the item highlighted in the dropped list
  int top = 0;             // the list's first visible item
  bool thumbDrag = false;
  int thumbGrab = 0;       // where in the thumb the drag took hold
  bool bar = false;        // made with WS_VSCROLL: the list shows a bar when its items overflow
};

DWORD Style(HWND hwnd) { return StyleOf(hwnd); }
bool HasEdit(HWND hwnd) { return (Style(hwnd) & 3) == CBS_DROPDOWN; }
int Count(const ComboState* s) { return static_cast<int>(s->items.size()); }
bool Valid(const ComboState* s, long long i) { return i >= 0 && i < Count(s); }
// The list window's slot holds the handle of its combo box and not a state pointer. The result is
// null before WM_CREATE has stored the handle and after WM_DESTROY has cleared it, so callers must
// test it.
ComboState* StateOfList(HWND list) {
  HWND combo = reinterpret_cast<HWND>(GetWindowLongPtrW(list, kStateSlot));
  return IsWindow(combo) ? StateOf<ComboState>(combo) : nullptr;
}
HWND ComboOfList(HWND list) { return reinterpret_cast<HWND>(GetWindowLongPtrW(list, kStateSlot)); }

// Measures a text line on a temporary memory device context, so no window needs to be visible, and
// adds two pixels of spacing. A line of 16 gives a height of 18.
int FontLine(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, DrawFont(font));
  const int h = LineHeight(dc);
  DeleteDC(dc);
  return h + 2;
}

// The full height of the closed control: the text line, the frame above and below, and two spare
// pixels. A field height of 18 gives 18 + 4 + 2 = 24.
int WindowHeight(const ComboState* s) { return s->fieldHeight + 2 * kBorder + 2; }

int ButtonWidth() { return std::max(12, GetSystemMetrics(SM_CXVSCROLL)); }

RECT ButtonRect(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  // The left edge is held at the inside of the frame, so a control narrower than its button gets a
  // smaller button. In a client area 100 wide with a 16-pixel button this gives 82 to 98, and
  // TextRect takes 2 to 82.
  return RECT{std::max(rc.left + kBorder, rc.right - kBorder - ButtonWidth()), rc.top + kBorder, rc.right - kBorder,
              rc.bottom - kBorder};
}

RECT TextRect(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  const RECT button = ButtonRect(hwnd);
  return RECT{rc.left + kBorder, rc.top + kBorder, button.left, rc.bottom - kBorder};
}

void Resize(HWND hwnd, ComboState* s) {
  RECT rc;
  GetWindowRect(hwnd, &rc);
  // This passes through WM_WINDOWPOSCHANGING with exactly WindowHeight, which that handler lets by
  // without changing droppedHeight. The size asked for the open list therefore survives a change
  // of font or field height.
  SetWindowPos(hwnd, nullptr, 0, 0, rc.right - rc.left, WindowHeight(s),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PlaceEdit(HWND hwnd, ComboState* s) {
  if (!s->edit) return;
  const RECT text = TextRect(hwnd);
  MoveWindow(s->edit, text.left + 1, text.top, std::max(0, static_cast<int>(text.right - text.left) - 1),
             text.bottom - text.top, TRUE);
}

// The list's rows in view and the width of its scroll bar (0 when all fit).
int Rows(HWND list, const ComboState* s) {
  RECT rc;
  GetClientRect(list, &rc);
  // Two pixels go to the list's frame. A client height of 164 with items of 18 gives 162 / 18 = 9
  // rows. The result is at least 1, so callers may divide by it or step with it.
  return std::max(1, static_cast<int>(rc.bottom - 2) / std::max(1, s->itemHeight));
}
// A bar appears only when the control was made with WS_VSCROLL and the items do not all fit.
// Painting, hit testing and the thumb all take the width from here, so they agree on where the
// items end.
int BarWidth(HWND list, const ComboState* s) { return s->bar && Count(s) > Rows(list, s) ? ButtonWidth() : 0; }
int MaxTop(HWND list, const ComboState* s) { return std::max(0, Count(s) - Rows(list, s)); }

void RefreshList(ComboState* s) {
  if (s->list && s->dropped) InvalidateRect(s->list, nullptr, TRUE);
}

void ScrollTo(ComboState* s, int top) {
  if (!s->list) return;
  // The clamp keeps the last page full: with 20 items and 9 rows the highest top is 11. An
  // unchanged position returns early and causes no repaint.
  top = std::clamp(top, 0, MaxTop(s->list, s));
  if (top == s->top) return;
  s->top = top;
  RefreshList(s);
}

void EnsureVisible(ComboState* s, int i) {
  if (!s->list || !Valid(s, i)) return;
  // Scrolls by the least amount that brings the item into view. With 9 rows from top 0, item 12
  // moves the top to 12 - 9 + 1 = 4, while an item above the view becomes the first row.
  if (i < s->top) ScrollTo(s, i);
  const int rows = Rows(s->list, s);
  if (i >= s->top + rows) ScrollTo(s, i - rows + 1);
}

// The field shows the selection: the edit takes its text, the fixed field
// repaints.
void ShowSelection(HWND hwnd, ComboState* s) {
  // With an edit child the selected text is copied into it, or an empty text when nothing is
  // selected. While the control has the focus the new text is also selected whole, so that typing
  // replaces it.
  if (s->edit) {
    const std::wstring text = Valid(s, s->cur) ? s->items[static_cast<size_t>(s->cur)].text : std::wstring();
    SetWindowTextW(s->edit, text.c_str());
    if (s->focus) SendMessageW(s->edit, EM_SETSEL, 0, -1);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

int Compare(const Item& a, const Item& b) { return _wcsicmp(a.text.c_str(), b.text.c_str()); }

// Adds an item and returns its index. Only -1 means append; any other index outside 0 to the count
// gives CB_ERR. A null text is stored as an empty one.
LRESULT Insert(ComboState* s, long long index, LPCWSTR text, bool sorted) {
  Item item;
  item.text = text ? text : L"";
  if (sorted) {
    // Walks past each item that sorts before or equal to the new one, ignoring case, so equal
    // texts keep the order in which they were added. Adding "Apple" to "apple", "pear" puts it at
    // index 1.
    index = 0;
    while (index < Count(s) && Compare(s->items[static_cast<size_t>(index)], item) <= 0) ++index;
  } else if (index < 0 || index > Count(s)) {
    if (index != -1) return CB_ERR;
    index = Count(s);
  }
  const int i = static_cast<int>(index);
  s->items.insert(s->items.begin() + i, std::move(item));
  // An insertion at or before the selected or highlighted item pushes that item down by one, so
  // both indices move with it. A value of -1 is below every index and stays as it is.
  if (s->cur >= i) ++s->cur;
  if (s->hot >= i) ++s->hot;
  RefreshList(s);
  return i;
}

// Searches from the item after start, wraps round, and looks at start itself last. With three
// items and start 1 the order is 2, 0, 1. A negative start or one past the end begins at item 0.
// Case is ignored; exact asks for the whole text, otherwise a matching beginning is enough.
int Find(const ComboState* s, long long start, LPCWSTR key, bool exact) {
  const int n = Count(s);
  if (n == 0) return CB_ERR;
  const std::wstring want = key ? key : L"";
  const int first = (start < 0 || start >= n) ? 0 : static_cast<int>(start) + 1;
  for (int k = 0; k < n; ++k) {
    const int i = (first + k) % n;
    const std::wstring& text = s->items[static_cast<size_t>(i)].text;
    if (exact ? _wcsicmp(text.c_str(), want.c_str()) == 0
              : (text.size() >= want.size() && _wcsnicmp(text.c_str(), want.c_str(), want.size()) == 0))
      return i;
  }
  return CB_ERR;
}

// Sends a notification; false when the handler destroyed the combo box.
bool Notify(HWND hwnd, UINT code) {
  // The handler runs inside this call and may also change the items or the selection. After a true
  // result the caller should still fetch the state again before using it.
  NotifyCommand(hwnd, code);
  return IsWindow(hwnd) && StateOf<ComboState>(hwnd);
}

void DropDown(HWND hwnd, ComboState* s) {
  if (s->dropped || !s->list || !IsWindowEnabled(hwnd)) return;
  if (!Notify(hwnd, CBN_DROPDOWN)) return;  // the parent may fill the list now
  // The handler may have replaced the items or opened the list itself, so the state is fetched
  // again and dropped is tested a second time before anything is measured.
  s = StateOf<ComboState>(hwnd);
  if (s->dropped) return;
  RECT rc;
  GetWindowRect(hwnd, &rc);
  const int width = std::max(static_cast<int>(rc.right - rc.left), s->droppedWidth);
  // The space left for the list is what the window was sized to, less the field and the list's
  // frame. A dropped height of 200 with a field of 24 leaves 174, which holds nine items of 18;
  // with 20 items the list becomes 9 * 18 + 2 = 164 high. An empty list still gets one row.
  const int room = std::max(s->itemHeight, s->droppedHeight - static_cast<int>(rc.bottom - rc.top) - 2);
  int rows = std::max(1, room / std::max(1, s->itemHeight));
  rows = std::clamp(Count(s), 1, rows);
  int height = rows * s->itemHeight + 2;
  // With CBS_NOINTEGRALHEIGHT the list may end in a partly visible item. In the same example it
  // grows from 164 to the full 176, but never beyond what the items need.
  if (Style(hwnd) & CBS_NOINTEGRALHEIGHT) height = std::max(height, std::min(room + 2, Count(s) * s->itemHeight + 2));
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  int x = rc.left, y = rc.bottom;
  if (work.bottom > work.top) {
    // Above the field when the list would leave the screen below it.
    if (y + height > work.bottom && rc.top - height >= work.top) y = rc.top - height;
    // A list that passes the right edge of the work area is shifted left. The left edge wins when
    // the list is wider than the work area.
    if (x + width > work.right) x = std::max(static_cast<int>(work.left), static_cast<int>(work.right) - width);
  }
  s->hot = s->cur;
  s->fromField = false;
  s->thumbDrag = false;
  // The flag goes up before the list is shown, since RefreshList and the list's messages depend on
  // it. The scroll position is settled after SetWindowPos because the number of rows is read from
  // the list's real client size.
  s->dropped = true;
  SetWindowPos(s->list, HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  s->top = std::clamp(s->top, 0, MaxTop(s->list, s));
  EnsureVisible(s, s->cur);
  InvalidateRect(s->list, nullptr, TRUE);
  InvalidateRect(hwnd, nullptr, TRUE);
  // With the capture, presses anywhere on the screen area the system routes to it arrive at the
  // list, which is how a press outside its rectangle closes it.
  SetCapture(s->list);
}

// Closes the list; with ok, the highlighted item becomes the selection.
void CloseUp(HWND hwnd, ComboState* s, bool ok) {
  if (!s->dropped) return;
  // The flag is cleared before the list is hidden and the capture released. The WM_CAPTURECHANGED
  // this causes then finds a closed list and does not start a second, cancelling close.
  s->dropped = false;
  s->fromField = false;
  s->thumbDrag = false;
  const int before = s->cur;
  const bool choose = ok && Valid(s, s->hot);
  if (choose) s->cur = s->hot;
  if (s->list) {
    ShowWindow(s->list, SW_HIDE);
    if (GetCapture() == s->list) ReleaseCapture();
  }
  if (choose && s->cur != before) ShowSelection(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
  if (!Notify(hwnd, choose ? CBN_SELENDOK : CBN_SELENDCANCEL)) return;
  if (!Notify(hwnd, CBN_CLOSEUP)) return;
  s = StateOf<ComboState>(hwnd);
  // The selection is compared again after two notifications. If a handler has put the old item
  // back by then, CBN_SELCHANGE is not sent.
  if (choose && s->cur != before) Notify(hwnd, CBN_SELCHANGE);
}

// A selection the user made with a key or the wheel on the closed field.
void UserSelect(HWND hwnd, ComboState* s, int i) {
  // Choosing the item that is already selected changes nothing and sends nothing, so pressing Down
  // on the last item stays silent. No CBN_CLOSEUP is sent from here because no list was open.
  if (!Valid(s, i) || i == s->cur) return;
  s->cur = i;
  ShowSelection(hwnd, s);
  if (Notify(hwnd, CBN_SELENDOK)) Notify(hwnd, CBN_SELCHANGE);
}

int PageRows(ComboState* s) {
  if (s->list && s->dropped) return Rows(s->list, s);
  // For a closed list the page is worked out from the height it would have: (200 - 24) / 18 gives
  // 9 rows.
  return std::max(1, (s->droppedHeight - WindowHeight(s)) / std::max(1, s->itemHeight));
}

// The dropped list highlights item i and scrolls it into view; the closed
// field selects it as the user's choice.
void MoveToItem(HWND hwnd, ComboState* s, int i) {
  if (s->dropped) {
    s->hot = i;
    EnsureVisible(s, i);
    RefreshList(s);
  } else {
    UserSelect(hwnd, s, i);
  }
}

// Up, down, page and end keys; the dropped list moves its highlight, the
// closed field its selection. True when the key was one of them.
bool NavigationKey(HWND hwnd, ComboState* s, WPARAM vk) {
  if (Count(s) == 0) return false;
  // Starts from the highlight while the list is down and from the selection otherwise. Either may
  // be -1; the cases and the final clamp turn that into a valid index, so Up and Down both reach
  // item 0 from no selection.
  const int from = s->dropped ? s->hot : s->cur;
  int i = from;
  switch (vk) {
    case VK_UP: i = from < 0 ? 0 : from - 1; break;
    case VK_DOWN: i = from + 1; break;
    // A page moves one row less than the view, so one item stays in sight as a reference. With 9
    // rows, Page Down goes from item 0 to 8 and then to 16.
    case VK_PRIOR: i = from - (PageRows(s) - 1); break;
    case VK_NEXT: i = std::max(from, 0) + (PageRows(s) - 1); break;
    case VK_HOME: i = 0; break;
    case VK_END: i = Count(s) - 1; break;
    default: return false;
  }
  i = std::clamp(i, 0, Count(s) - 1);
  MoveToItem(hwnd, s, i);
  return true;
}

// Keys the combo box acts on; both the field and the edit of CBS_DROPDOWN
// pass theirs here. True when the key was used.
bool ComboKey(HWND hwnd, ComboState* s, UINT msg, WPARAM vk) {
  const bool alt = msg == WM_SYSKEYDOWN || KeyDown(VK_MENU);
  if (vk == VK_F4 || (alt && (vk == VK_UP || vk == VK_DOWN))) {
    // F4 and Alt with an arrow close the list as an acceptance, like Enter, so the highlighted
    // item becomes the selection. Escape is the key that cancels.
    if (s->dropped) CloseUp(hwnd, s, true);
    else DropDown(hwnd, s);
    return true;
  }
  if (msg != WM_KEYDOWN) return false;
  if (s->dropped && (vk == VK_RETURN || vk == VK_ESCAPE)) {
    CloseUp(hwnd, s, vk == VK_RETURN);
    return true;
  }
  // While the list is closed only Up and Down step through the items; Home, End and the page keys
  // go on to the edit. Once the list is down they move its highlight.
  if (s->edit && !s->dropped && vk != VK_UP && vk != VK_DOWN) return false;  // the edit moves its caret
  return NavigationKey(hwnd, s, vk);
}

// The first item after the current one whose text starts with c.
void TypeAhead(HWND hwnd, ComboState* s, wchar_t c) {
  if (c < L' ' || Count(s) == 0) return;
  const wchar_t key[2] = {c, 0};
  // Searching from the current item means that typing the same letter again goes on to the next
  // match and wraps round at the end. Control characters such as Enter and Backspace fall below
  // the space and were refused above.
  const int i = Find(s, s->dropped ? s->hot : s->cur, key, false);
  if (i == CB_ERR) return;
  MoveToItem(hwnd, s, i);
}

void DrawArrow(HDC dc, const RECT& rc, COLORREF colour) {
  const int cx = (rc.left + rc.right) / 2, cy = (rc.top + rc.bottom) / 2;
  // The triangle scales with the smaller side of the button but never falls under 2. A button 16
  // by 20 gives half = 4: eight pixels wide, from cy - 2 down to cy + 3.
  const int half = std::max(2, std::min(static_cast<int>(rc.right - rc.left), static_cast<int>(rc.bottom - rc.top)) / 4);
  const POINT tri[3] = {{cx - half, cy - half / 2}, {cx + half, cy - half / 2}, {cx, cy + half / 2 + 1}};
  HBRUSH brush = CreateSolidBrush(colour);
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  Polygon(dc, tri, 3);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

void PaintField(HWND hwnd, ComboState* s, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  const bool enabled = IsWindowEnabled(hwnd);
  HBRUSH brush = ControlColour(hwnd, dc, WM_CTLCOLORLISTBOX);
  RECT inner{client.left + kBorder, client.top + kBorder, client.right - kBorder, client.bottom - kBorder};
  if (brush) FillRect(dc, &inner, brush);
  // The two nested frames make up the two-pixel sunken edge that kBorder reserves. A change to one
  // needs a change to the other, or the frame overlaps the text and button.
  Frame3d(dc, client, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
  Frame3d(dc, RECT{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1},
          GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_BTNFACE));

  const RECT button = ButtonRect(hwnd);
  FillSolid(dc, button, GetSysColor(COLOR_BTNFACE));
  if (s->dropped) {
    Frame3d(dc, button, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
  } else {
    Frame3d(dc, button, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
  }
  RECT arrow = button;
  if (s->dropped) OffsetRect(&arrow, 1, 1);
  DrawArrow(dc, arrow, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));

  if (s->edit) return;  // the edit draws the text
  RECT text = TextRect(hwnd);
  // The selection bar leaves the field while the list is down, since the list then shows the
  // highlight.
  const bool highlight = enabled && s->focus && !s->dropped;
  if (highlight) {
    RECT band{text.left + 1, text.top + 1, text.right - 1, text.bottom - 1};
    FillSolid(dc, band, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    DrawFocusRect(dc, &band);
  }
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  if (!Valid(s, s->cur)) return;
  const std::wstring& label = s->items[static_cast<size_t>(s->cur)].text;
  HGDIOBJ oldFont = SelectObject(dc, DrawFont(s->font));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  RECT at{text.left + 3, text.top, text.right - 2, text.bottom};
  DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &at,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}

// ---- the drop list -------------------------------------------------------------

RECT BarRect(HWND list, const ComboState* s) {
  RECT rc;
  GetClientRect(list, &rc);
  return RECT{rc.right - 1 - BarWidth(list, s), rc.top + 1, rc.right - 1, rc.bottom - 1};
}

// The thumb's length is the visible share of the items and its position the scrolled share of the
// free track. With a track of 100, 5 rows and 20 items the thumb is 25 long; top 3 of at most 15
// puts it at 75 * 3 / 15 = 15. It is kept at least 10 long, or as long as a shorter track, so that
// it can still be grabbed.
RECT ThumbRect(HWND list, const ComboState* s) {
  const RECT bar = BarRect(list, s);
  const int track = bar.bottom - bar.top;
  const int rows = Rows(list, s), n = std::max(1, Count(s));
  const int thumb = std::clamp(track * rows / n, std::min(track, 10), track);
  const int range = MaxTop(list, s);
  const int y = bar.top + (range > 0 ? (track - thumb) * s->top / range : 0);
  return RECT{bar.left, y, bar.right, y + thumb};
}

// The item under a list point, or -1 outside the items.
int ItemAtList(HWND list, const ComboState* s, POINT pt) {
  RECT rc;
  GetClientRect(list, &rc);
  // The one-pixel frame and the bar are not items. With top 4 and items of 18, a y of 20 gives 4 +
  // 19 / 18 = 5. A point below the last item fails the check and gives -1.
  if (pt.x < 1 || pt.x >= rc.right - 1 - BarWidth(list, s) || pt.y < 1 || pt.y >= rc.bottom - 1) return -1;
  const int i = s->top + (pt.y - 1) / std::max(1, s->itemHeight);
  return Valid(s, i) ? i : -1;
}

// The item under a list point becomes the highlighted one.
void HighlightAt(HWND list, ComboState* s, POINT pt) {
  const int i = ItemAtList(list, s, pt);
  // Only a change repaints, so moving the mouse within one item costs nothing. A point off the
  // items leaves the last highlight where it was.
  if (i >= 0 && i != s->hot) {
    s->hot = i;
    RefreshList(s);
  }
}

void PaintList(HWND list, HWND combo, ComboState* s, HDC dc) {
  RECT rc;
  GetClientRect(list, &rc);
  // The colours are asked for in the combo box's name, so the parent sees the handle it knows and
  // not that of the pop-up.
  HBRUSH brush = ControlColour(combo, dc, WM_CTLCOLORLISTBOX);
  if (brush) FillRect(dc, &rc, brush);
  const int bar = BarWidth(list, s);
  HGDIOBJ oldFont = SelectObject(dc, DrawFont(s->font));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF text = GetTextColor(dc);
  const int rows = Rows(list, s);
  // Goes one row past the whole ones to draw an item that is cut off at the bottom; its rectangle
  // is trimmed to stay inside the frame.
  for (int k = 0; k <= rows && s->top + k < Count(s); ++k) {
    const int i = s->top + k;
    RECT item{1, 1 + k * s->itemHeight, rc.right - 1 - bar, 1 + (k + 1) * s->itemHeight};
    if (item.top >= rc.bottom - 1) break;
    item.bottom = std::min(item.bottom, rc.bottom - 1);
    if (i == s->hot) {
      FillSolid(dc, item, GetSysColor(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      SetTextColor(dc, text);
    }
    const std::wstring& label = s->items[static_cast<size_t>(i)].text;
    RECT at{item.left + 3, item.top, item.right - 2, item.bottom};
    DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &at,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  SetTextColor(dc, text);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
  if (bar) {
    FillSolid(dc, BarRect(list, s), GetSysColor(COLOR_BTNFACE));
    DrawThumb(dc, ThumbRect(list, s), false);
  }
  Frame3d(dc, rc, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
}

void DragThumb(HWND list, ComboState* s, int y) {
  const RECT bar = BarRect(list, s);
  const RECT thumb = ThumbRect(list, s);
  const int free = (bar.bottom - bar.top) - (thumb.bottom - thumb.top);
  const int range = MaxTop(list, s);
  if (free <= 0 || range <= 0) return;
  // Subtracting the grab offset keeps the thumb under the same point of the pointer instead of
  // jumping to its top edge.
  const int pos = std::clamp(y - s->thumbGrab - static_cast<int>(bar.top), 0, free);
  // Turns pixels back into a top index, rounding to the nearest by adding half the divisor. With
  // 75 free pixels and a range of 15, position 23 gives (345 + 37) / 75 = 5.
  ScrollTo(s, (pos * range + free / 2) / free);
}

}  // namespace

LRESULT ComboListProc(HWND list, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND combo = ComboOfList(list);
  ComboState* s = StateOfList(list);
  // Covers messages that arrive while the list is being created or destroyed, when it has no combo
  // box to work for. Everything below may rely on s.
  if (!s) {
    if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    return DefWindowProcW(list, msg, wParam, lParam);
  }
  switch (msg) {
    // A click in the list must not activate the pop-up: the field would lose the focus, and its
    // WM_KILLFOCUS handling closes the list.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return PaintMessage(list, [&](HDC dc) { PaintList(list, combo, s, dc); });
    case WM_MOUSEMOVE: {
      const POINT pt = PointOf(lParam);
      if (s->thumbDrag) {
        DragThumb(list, s, pt.y);
        return 0;
      }
      HighlightAt(list, s, pt);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const POINT pt = PointOf(lParam);
      RECT rc;
      GetClientRect(list, &rc);
      // Points outside the client area arrive because the list holds the mouse capture.
      if (!PointIn(rc, pt)) {
        // A press outside the list closes it; on the field it only closes.
        CloseUp(combo, s, false);
        return 0;
      }
      s->fromField = false;
      if (BarWidth(list, s) && PointIn(BarRect(list, s), pt)) {
        const RECT thumb = ThumbRect(list, s);
        // A press above or below the thumb scrolls a page that keeps one row in view. A press on
        // the thumb starts a drag and records where it was gripped.
        if (pt.y < thumb.top) ScrollTo(s, s->top - (Rows(list, s) - 1));
        else if (pt.y >= thumb.bottom) ScrollTo(s, s->top + (Rows(list, s) - 1));
        else {
          s->thumbDrag = true;
          s->thumbGrab = pt.y - thumb.top;
        }
        return 0;
      }
      HighlightAt(list, s, pt);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (s->thumbDrag) {
        s->thumbDrag = false;
        return 0;
      }
      // The choice is made on release and not on the press, so one can press on the field, drag
      // into the list and let go on an item, or press and slide to another item first.
      const int i = ItemAtList(list, s, PointOf(lParam));
      if (i >= 0) {
        s->hot = i;
        CloseUp(combo, s, true);
      } else {
        s->fromField = false;  // the press that dropped the list ended off it: the list stays
      }
      return 0;
    }
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      RECT rc;
      GetClientRect(list, &rc);
      if (!PointIn(rc, PointOf(lParam))) CloseUp(combo, s, false);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
      // Each full notch scrolls kWheelLines rows, so one notch upwards takes the top from 10 to 7.
      // A movement smaller than a notch divides to 0 and is counted as one notch in its direction.
      ScrollTo(s, s->top - kWheelLines * (notches ? notches : (GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? 1 : -1)));
      return 0;
    }
    // The list's own closing does not come back through here, because CloseUp clears dropped
    // before it releases the capture.
    case WM_CAPTURECHANGED:
      // Something else took the mouse (a menu, another window): the list goes.
      if (s->dropped && reinterpret_cast<HWND>(lParam) != list) CloseUp(combo, s, false);
      return 0;
    default: return DefWindowProcW(list, msg, wParam, lParam);
  }
}

namespace {

// The edit of CBS_DROPDOWN passes the combo box's keys and the wheel up.
LRESULT CALLBACK ComboEditProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND combo = GetParent(edit);
  auto* s = combo ? StateOf<ComboState>(combo) : nullptr;
  if (!s || !s->editProc) return DefWindowProcW(edit, msg, wParam, lParam);
  // The original procedure is copied out first, so the final call needs nothing from the state
  // once a key has been handled.
  const WNDPROC proc = s->editProc;
  switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (ComboKey(combo, s, msg, wParam)) return 0;
      break;
    case WM_CHAR:
      if ((wParam == VK_RETURN || wParam == VK_ESCAPE) && !s->dropped) break;
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) return 0;
      break;
    case WM_GETDLGCODE: {
      LRESULT code = CallWindowProcW(proc, edit, msg, wParam, lParam);
      // While the list is down the edit asks for every key, so that a dialog does not take Enter
      // and Escape for its own buttons before they can close the list.
      if (s->dropped) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_MOUSEWHEEL:
      return SendMessageW(combo, msg, wParam, lParam);
    default: break;
  }
  return CallWindowProcW(proc, edit, msg, wParam, lParam);
}

}  // namespace

LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* s = StateOf<ComboState>(hwnd);
  // Until WM_NCCREATE has made the state, and after WM_NCDESTROY has dropped it, there is nothing
  // to work on. The cases below may therefore rely on s.
  if (!s && msg != WM_NCCREATE) return DefWindowProcW(hwnd, msg, wParam, lParam);
  // Read as a signed number so that the -1 which many CB_ messages take is recognised and not seen
  // as a huge index.
  const long long index = static_cast<long long>(static_cast<INT_PTR>(wParam));
  switch (msg) {
    case WM_NCCREATE: {
      s = MakeState<ComboState>(hwnd);
      s->itemHeight = s->fieldHeight = FontLine(nullptr);
      // The scroll bar styles are the list's, which draws its own bar: the
      // field has none.
      const DWORD bars = WS_VSCROLL | WS_HSCROLL;
      s->bar = (Style(hwnd) & WS_VSCROLL) != 0;
      if (Style(hwnd) & bars) SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(Style(hwnd) & ~bars));
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    case WM_CREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // The height given at creation is that of field and list together and must be saved before
      // Resize below shrinks the window. A combo box created 200 high keeps 200 here while its
      // window becomes, say, 24.
      s->droppedHeight = cs ? cs->cy : 0;
      HWND owner = GetAncestor(hwnd, GA_ROOT);
      // The list is a pop-up owned by the top-level window and not a child, so it can extend
      // beyond the field and the dialog. It is created hidden and empty in size; DropDown places
      // it each time.
      s->list = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, L"ComboLBox", L"", WS_POPUP, 0,
                                0, 0, 0, owner, nullptr, nullptr, nullptr);
      if (s->list) SetWindowLongPtrW(s->list, kStateSlot, reinterpret_cast<LONG_PTR>(hwnd));
      if (HasEdit(hwnd)) {
        DWORD editStyle = WS_CHILD | WS_VISIBLE | ES_LEFT;
        if (Style(hwnd) & CBS_AUTOHSCROLL) editStyle |= ES_AUTOHSCROLL;
        s->edit = CreateWindowExW(0, WC_EDITW, L"", editStyle, 0, 0, 0, 0, hwnd,
                                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(kEditId)), nullptr, nullptr);
        if (s->edit) {
          // Puts ComboEditProc in front of the edit's own procedure, which is kept so that
          // messages can be passed on to it.
          s->editProc = reinterpret_cast<WNDPROC>(
              SetWindowLongPtrW(s->edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ComboEditProc)));
        }
      }
      Resize(hwnd, s);
      PlaceEdit(hwnd, s);
      return 0;
    }
    case WM_WINDOWPOSCHANGING: {
      // The field keeps its own height; a height asked for is the height of
      // field and list together.
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      if (wp && !(wp->flags & SWP_NOSIZE) && wp->cy != WindowHeight(s)) {
        // Only a height greater than the field's is taken as a new size for the open list. A
        // request for 200 is stored and then cut to the field height; a request for 10 is raised
        // to it and not stored.
        if (wp->cy > WindowHeight(s)) s->droppedHeight = wp->cy;
        wp->cy = WindowHeight(s);
      }
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    case WM_SIZE: PlaceEdit(hwnd, s); return 0;
    case WM_DESTROY:
      if (s->dropped) {
        // Cleared before the capture is released, so that no closing notifications go out from a
        // window being destroyed.
        s->dropped = false;
        if (GetCapture() == s->list) ReleaseCapture();
      }
      if (s->list) {
        HWND list = s->list;
        // Both links are cut before the list is destroyed: the field forgets the list, and the
        // list's slot is emptied so that its last messages take the default path in ComboListProc.
        s->list = nullptr;
        SetWindowLongPtrW(list, kStateSlot, 0);
        DestroyWindow(list);
      }
      return 0;
    case WM_NCDESTROY:
      DropState<ComboState>(hwnd);
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      // A new font resets both heights, including any set earlier with CB_SETITEMHEIGHT. The
      // window is then resized and the edit placed to match.
      s->itemHeight = s->fieldHeight = FontLine(s->font);
      if (s->edit) SendMessageW(s->edit, WM_SETFONT, wParam, lParam);
      Resize(hwnd, s);
      PlaceEdit(hwnd, s);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE:
      if (!wParam) CloseUp(hwnd, s, false);
      if (s->edit) EnableWindow(s->edit, wParam != 0);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_PAINT: return PaintMessage(hwnd, [&](HDC dc) { PaintField(hwnd, s, dc); });
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      if (s->dropped) code |= DLGC_WANTALLKEYS;  // Enter and Escape close the list, not the dialog
      return code;
    }
    case WM_SETFOCUS:
      if (s->edit) {
        // The edit takes the focus in place of the field. CBN_SETFOCUS is then sent from the
        // EN_SETFOCUS case below, and the focus flag keeps it to one notification per visit.
        SetFocus(s->edit);
        return 0;
      }
      if (!s->focus) {
        s->focus = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        NotifyCommand(hwnd, CBN_SETFOCUS);
      }
      return 0;
    case WM_KILLFOCUS: {
      HWND to = reinterpret_cast<HWND>(wParam);
      // A move of the focus to the combo box's own edit or list does not leave the control, so it
      // neither closes the list nor notifies the parent.
      if (to && (to == s->edit || to == s->list)) return 0;
      CloseUp(hwnd, s, false);
      if (!IsWindow(hwnd)) return 0;
      s = StateOf<ComboState>(hwnd);
      if (s->focus) {
        s->focus = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        NotifyCommand(hwnd, CBN_KILLFOCUS);
      }
      return 0;
    }
    case WM_COMMAND:
      if (s->edit && reinterpret_cast<HWND>(lParam) == s->edit) {
        switch (HIWORD(wParam)) {
          case EN_SETFOCUS:
            if (!s->focus) {
              s->focus = true;
              SendMessageW(s->edit, EM_SETSEL, 0, -1);
              NotifyCommand(hwnd, CBN_SETFOCUS);
            }
            break;
          case EN_KILLFOCUS: {
            // The notification does not say where the focus went, so it is asked for; the field
            // and the list count as staying inside the control.
            HWND to = GetFocus();
            if (to == hwnd || to == s->list) break;
            CloseUp(hwnd, s, false);
            if (!IsWindow(hwnd)) break;
            s = StateOf<ComboState>(hwnd);
            if (s->focus) {
              s->focus = false;
              NotifyCommand(hwnd, CBN_KILLFOCUS);
            }
            break;
          }
          case EN_CHANGE: NotifyCommand(hwnd, CBN_EDITCHANGE); break;
          case EN_UPDATE: NotifyCommand(hwnd, CBN_EDITUPDATE); break;
          default: break;
        }
        return 0;
      }
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
      HWND parent = GetParent(hwnd);
      // The edit sends its colour requests to the combo box, which is its parent. They are passed
      // one level up so that the program can colour this edit like any other, with the default
      // colours if it gives no brush.
      LRESULT brush = parent ? SendMessageW(parent, msg, wParam, lParam) : 0;
      return brush ? brush : DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Taking the focus sends notifications, so the window is checked and the state fetched again
      // before the press is acted on.
      if (GetFocus() != hwnd && GetFocus() != s->edit) SetFocus(hwnd);
      if (!IsWindow(hwnd)) return 0;
      s = StateOf<ComboState>(hwnd);
      if (s->dropped) {
        CloseUp(hwnd, s, false);
      } else if (!s->edit || PointIn(ButtonRect(hwnd), PointOf(lParam))) {
        DropDown(hwnd, s);
        if (IsWindow(hwnd) && (s = StateOf<ComboState>(hwnd)) && s->dropped) s->fromField = true;
      }
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (ComboKey(hwnd, s, msg, wParam)) return 0;
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_CHAR:
      if (!s->edit) TypeAhead(hwnd, s, static_cast<wchar_t>(wParam));
      return 0;
    case WM_MOUSEWHEEL: {
      if (s->dropped) return SendMessageW(s->list, msg, wParam, lParam);
      // The closed field steps its selection, a notch an item, while it has
      // the focus; otherwise the wheel is the parent's.
      if (!s->focus) return DefWindowProcW(hwnd, msg, wParam, lParam);
      const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
      if (delta == 0 || Count(s) == 0) return 0;
      // A movement smaller than a notch counts as one: 40 gives one step, 240 gives two.
      const int notches = std::max(1, std::abs(delta) / WHEEL_DELTA);
      // With no selection the step starts just outside the list: one notch down reaches item 0,
      // and one notch up reaches the last item.
      const int from = s->cur < 0 ? (delta < 0 ? -1 : Count(s)) : s->cur;
      UserSelect(hwnd, s, std::clamp(from + (delta < 0 ? notches : -notches), 0, Count(s) - 1));
      return 0;
    }
    case WM_GETTEXT: {
      if (s->edit) return SendMessageW(s->edit, msg, wParam, lParam);
      auto out = reinterpret_cast<LPWSTR>(lParam);
      if (!out || wParam == 0) return 0;
      const std::wstring text = Valid(s, s->cur) ? s->items[static_cast<size_t>(s->cur)].text : std::wstring();
      // The buffer size in wParam includes the terminator. With room for 4, "apple" is copied as
      // "app" and the result is 3.
      const size_t n = std::min(text.size(), static_cast<size_t>(wParam) - 1);
      wmemcpy(out, text.c_str(), n);
      out[n] = L'\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      if (s->edit) return SendMessageW(s->edit, msg, wParam, lParam);
      return Valid(s, s->cur) ? static_cast<LRESULT>(s->items[static_cast<size_t>(s->cur)].text.size()) : 0;
    case WM_SETTEXT: {
      if (s->edit) return SendMessageW(s->edit, msg, wParam, lParam);
      // The fixed field shows only items: the text selects the item it names.
      const int i = Find(s, -1, reinterpret_cast<LPCWSTR>(lParam), true);
      if (i == CB_ERR) return CB_ERR;
      s->cur = i;
      ShowSelection(hwnd, s);
      return TRUE;
    }

    case CB_ADDSTRING: return Insert(s, -1, reinterpret_cast<LPCWSTR>(lParam), (Style(hwnd) & CBS_SORT) != 0);
    case CB_INSERTSTRING: return Insert(s, index, reinterpret_cast<LPCWSTR>(lParam), false);
    case CB_DELETESTRING: {
      if (!Valid(s, index)) return CB_ERR;
      const int i = static_cast<int>(index);
      s->items.erase(s->items.begin() + i);
      // Deleting the selected item clears the selection and the field. Deleting an earlier one
      // moves the index down with its item: a selection at 4 becomes 3 when item 2 goes. The
      // highlight follows the same rule.
      if (s->cur == i) {
        s->cur = -1;
        ShowSelection(hwnd, s);
      } else if (s->cur > i) {
        --s->cur;
      }
      if (s->hot == i) s->hot = -1;
      else if (s->hot > i) --s->hot;
      // Fewer items may leave the old scroll position beyond the end, so it is clamped again.
      if (s->list) s->top = std::clamp(s->top, 0, MaxTop(s->list, s));
      RefreshList(s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return Count(s);
    }
    case CB_RESETCONTENT:
      s->items.clear();
      s->cur = s->hot = -1;
      s->top = 0;
      if (s->edit) SetWindowTextW(s->edit, L"");
      RefreshList(s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return CB_OKAY;
    case CB_GETCOUNT: return Count(s);
    case CB_SETCURSEL:
      if (!Valid(s, index)) {
        // -1 or an index past the list: no item is selected.
        s->cur = -1;
        ShowSelection(hwnd, s);
        // CB_ERR is returned even when -1 was passed on purpose to clear the selection, so a
        // caller cannot take it as a failure in that case.
        return CB_ERR;
      }
      s->cur = static_cast<int>(index);
      if (s->dropped) {
        s->hot = s->cur;
        EnsureVisible(s, s->cur);
        RefreshList(s);
      } else if (s->list) {
        s->top = std::clamp(s->top, 0, MaxTop(s->list, s));
      }
      ShowSelection(hwnd, s);
      return s->cur;
    case CB_GETCURSEL: return s->cur;
    case CB_GETLBTEXT: {
      if (!Valid(s, index)) return CB_ERR;
      const std::wstring& text = s->items[static_cast<size_t>(index)].text;
      // The message carries no buffer size: the caller must provide the length from
      // CB_GETLBTEXTLEN plus one for the terminator. With a null buffer only the length is
      // returned.
      if (auto out = reinterpret_cast<LPWSTR>(lParam)) {
        wmemcpy(out, text.c_str(), text.size());
        out[text.size()] = L'\0';
      }
      return static_cast<LRESULT>(text.size());
    }
    case CB_GETLBTEXTLEN:
      if (!Valid(s, index)) return CB_ERR;
      return static_cast<LRESULT>(s->items[static_cast<size_t>(index)].text.size());
    case CB_FINDSTRING: return Find(s, index, reinterpret_cast<LPCWSTR>(lParam), false);
    case CB_FINDSTRINGEXACT: return Find(s, index, reinterpret_cast<LPCWSTR>(lParam), true);
    case CB_SELECTSTRING: {
      const int i = Find(s, index, reinterpret_cast<LPCWSTR>(lParam), false);
      if (i == CB_ERR) return CB_ERR;
      s->cur = i;
      if (s->dropped) s->hot = i;
      ShowSelection(hwnd, s);
      return i;
    }
    case CB_GETITEMDATA:
      if (!Valid(s, index)) return CB_ERR;
      return static_cast<LRESULT>(s->items[static_cast<size_t>(index)].data);
    case CB_SETITEMDATA:
      if (!Valid(s, index)) return CB_ERR;
      s->items[static_cast<size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
      return CB_OKAY;
    case CB_SETITEMHEIGHT: {
      const int h = static_cast<int>(static_cast<INT_PTR>(lParam));
      // Heights from 1 to 255 are accepted. Index -1 stands for the field, and any index from 0 up
      // sets the one height that all items share.
      if (h < 1 || h > 255 || index < -1) return CB_ERR;
      if (index == -1) {
        s->fieldHeight = h;
        Resize(hwnd, s);
        PlaceEdit(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
      } else {
        s->itemHeight = h;  // every list item has the one height
        if (s->dropped) {
          // The open list was sized for the old item height, so it is closed; the next DropDown
          // measures it afresh.
          CloseUp(hwnd, s, false);
          if (!IsWindow(hwnd)) return CB_OKAY;
        }
      }
      return CB_OKAY;
    }
    case CB_GETITEMHEIGHT:
      if (index < -1) return CB_ERR;
      return index == -1 ? s->fieldHeight : s->itemHeight;
    case CB_SETDROPPEDWIDTH: {
      if (index < 0) return CB_ERR;
      // Only stored here and used the next time the list opens. The fall-through returns the width
      // in effect, so asking for 50 on a field 100 wide returns 100.
      s->droppedWidth = static_cast<int>(index);
      [[fallthrough]];
    }
    case CB_GETDROPPEDWIDTH: {
      RECT rc;
      GetWindowRect(hwnd, &rc);
      return std::max(static_cast<int>(rc.right - rc.left), s->droppedWidth);
    }
    case CB_GETDROPPEDCONTROLRECT: {
      // Works out the area from the field's top-left corner and the sizes asked for, so it can be
      // answered while the list is closed.
      auto out = reinterpret_cast<RECT*>(lParam);
      if (!out) return CB_ERR;
      RECT rc;
      GetWindowRect(hwnd, &rc);
      *out = RECT{rc.left, rc.top, rc.left + std::max(static_cast<int>(rc.right - rc.left), s->droppedWidth),
                  rc.top + std::max(static_cast<int>(rc.bottom - rc.top), s->droppedHeight)};
      return TRUE;
    }
    case CB_SHOWDROPDOWN:
      if (wParam) DropDown(hwnd, s);
      else CloseUp(hwnd, s, false);
      return TRUE;
    case CB_GETDROPPEDSTATE: return s->dropped ? TRUE : FALSE;
    case CB_GETTOPINDEX: return s->top;
    case CB_SETTOPINDEX:
      if (!Valid(s, index)) return CB_ERR;
      // With the list closed the index is kept as given, and DropDown clamps it once the list has
      // its size. With the list open it is limited at once.
      s->top = static_cast<int>(index);
      if (s->list && s->dropped) s->top = std::min(s->top, MaxTop(s->list, s));
      RefreshList(s);
      return CB_OKAY;
    case CB_LIMITTEXT:
      if (s->edit) SendMessageW(s->edit, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case CB_GETEDITSEL:
      if (!s->edit) return CB_ERR;
      return SendMessageW(s->edit, EM_GETSEL, wParam, lParam);
    case CB_SETEDITSEL:
      if (!s->edit) return CB_ERR;
      // The two halves are sign-extended, so 0xFFFF reaches the edit as -1, which has its own
      // meaning in EM_SETSEL, and not as 65535.
      SendMessageW(s->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(lParam))),
                   static_cast<LPARAM>(static_cast<SHORT>(HIWORD(lParam))));
      return TRUE;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace platform::user::ctl
