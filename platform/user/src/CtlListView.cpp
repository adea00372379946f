// The list view: items with text, images, data and states, shown as icons
// (image list LVSIL_NORMAL) or as report rows with columns; check boxes as
// state images 1 and 2; LVN_* and NM_* notifications; custom draw.
#include <algorithm>
#include <vector>

#include "CtlCommon.h"

namespace platform::user::ctl {
namespace {

// Side of the square check box in pixels. The tick offsets in DrawCheck are fixed numbers chosen
// to fit inside it, so the two have to change together.
constexpr int kCheckSize = 13;
// A state image index sits in bits 12 to 15 of the item state, so unchecked is 0x1000 and checked
// is 0x2000. Both must be compared under LVIS_STATEIMAGEMASK, because the low bits hold selection
// and focus.
constexpr UINT kChecked = INDEXTOSTATEIMAGEMASK(2), kUnchecked = INDEXTOSTATEIMAGEMASK(1);

struct LvItem {
  std::wstring text;
  // True when the text was set to LPSTR_TEXTCALLBACKW; text is then empty and TextOf asks the
  // parent each time the text is needed.
  bool callback = false;
  int image = 0;
  LPARAM param = 0;
  // LVIS_* bits together with the state image bits. Changes after insertion go through ChangeState
  // so that the parent is told, except when the check box style is switched on or off.
  UINT state = 0;
  int indent = 0;
  // Column n is stored at index n - 1. The vector grows on demand, so it may be shorter than the
  // column list and TextOf returns an empty text past its end.
  std::vector<std::wstring> sub;  // texts of columns 1..n
};

struct LvColumn {
  int fmt = LVCFMT_LEFT;
  int cx = 60;
  std::wstring text;
};

struct LvState {
  std::vector<LvItem> items;
  std::vector<LvColumn> columns;
  // Indexed by LVSIL_NORMAL, LVSIL_SMALL and LVSIL_STATE. WM_DESTROY destroys the lists unless the
  // window has LVS_SHAREIMAGELISTS.
  HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
  DWORD exStyle = 0;
  COLORREF bk = 0, text = 0, textBk = CLR_NONE;
  // While these are false the system colours are looked up at each use, so a change of system
  // colours shows without bk or text being updated.
  bool ownBk = false, ownText = false;
  HFONT font = nullptr;
  // Distance in pixels that the content is moved up. RectsOf subtracts it, so item rectangles are
  // in client coordinates.
  int scrollY = 0;
  bool focus = false;
  // The fixed end of a Shift selection, or -1 for none. Plain and Ctrl clicks move it; extending a
  // range leaves it alone, so the range can grow and shrink around the same item.
  int anchor = -1;
  int pressed = -2;  // the item a left press went down on (-1: none, -2: no press)
  // Icon cell size set by LVM_SETICONSPACING; a zero in either direction makes Measure compute
  // that size from the image and font.
  SIZE spacing{0, 0};
};

int Count(const LvState* s) { return static_cast<int>(s->items.size()); }
// Takes a long long so that a message parameter is tested at full width before it is narrowed to
// int.
bool Valid(const LvState* s, long long i) { return i >= 0 && i < Count(s); }
DWORD View(HWND hwnd) { return StyleOf(hwnd) & LVS_TYPEMASK; }
bool IconView(HWND hwnd) { return View(hwnd) == LVS_ICON; }
bool Checks(const LvState* s) { return (s->exStyle & LVS_EX_CHECKBOXES) != 0; }

// Uses a temporary memory DC, so the height can be measured outside painting. Measure calls this
// each time, which means a new font needs no cached value to be reset.
int FontHeight(LvState* s) {
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, DrawFont(s->font));
  const int h = LineHeight(dc);
  DeleteDC(dc);
  return h;
}

// Returns the size of the images in the list, or the given fallback when the slot is empty or the
// size can't be read.
SIZE ImageSize(const LvState* s, int which, int cx, int cy) {
  int w = 0, h = 0;
  if (s->images[which] && ImageList_GetIconSize(s->images[which], &w, &h)) return SIZE{w, h};
  return SIZE{cx, cy};
}

// Layout numbers derived afresh from the window, font and images. Painting, hit testing and
// scrolling all take them from Measure, which keeps what is drawn and what is clicked in
// agreement.
struct Metrics {
  int lineH = 16;
  int header = 0;     // report header height
  int cellW = 0, cellH = 0;  // icon view cell, or report row (cellH)
  int cols = 1;
  SIZE img{0, 0};
};

Metrics Measure(HWND hwnd, LvState* s) {
  Metrics m;
  m.lineH = FontHeight(s);
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (IconView(hwnd)) {
    m.img = ImageSize(s, LVSIL_NORMAL, 32, 32);
    const int lines = (StyleOf(hwnd) & LVS_NOLABELWRAP) ? 1 : 2;
    // With 32 pixel images the width is max(32 + 14, 76) = 76. With a line height of 16 and two
    // label lines the height is 32 + 8 + 32 = 72.
    m.cellW = s->spacing.cx > 0 ? s->spacing.cx : std::max(static_cast<int>(m.img.cx) + 14, 76);
    m.cellH = s->spacing.cy > 0 ? s->spacing.cy : static_cast<int>(m.img.cy) + 8 + lines * m.lineH;
    // At least one column, even in a window narrower than a cell, because RectsOf and ClampScroll
    // divide by this number. A client width of 320 with 76 pixel cells gives 4.
    m.cols = std::max(1, static_cast<int>(rc.right) / m.cellW);
  } else {
    m.img = s->images[LVSIL_SMALL] ? ImageSize(s, LVSIL_SMALL, 0, 0) : SIZE{0, 0};
    m.header = (View(hwnd) == LVS_REPORT && !(StyleOf(hwnd) & LVS_NOCOLUMNHEADER)) ? m.lineH + 8 : 0;
    // The row is as tall as its tallest part. A line height of 16, a 16 pixel image and check
    // boxes give max(20, 18, 17) = 20.
    m.cellH = std::max({m.lineH + 4, static_cast<int>(m.img.cy) + 2, Checks(s) ? kCheckSize + 4 : 0});
    m.cellW = rc.right;
  }
  return m;
}

// Sum of the column widths in a report, which may be narrower or wider than the window. Without
// columns, or in another view, a row spans the client area.
int RowWidth(HWND hwnd, const LvState* s) {
  if (View(hwnd) != LVS_REPORT || s->columns.empty()) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    return rc.right;
  }
  int w = 0;
  for (const LvColumn& c : s->columns) w += c.cx;
  return w;
}

struct ItemRects {
  RECT bounds{}, state{}, icon{}, label{};
};

// The one place that turns an item index into positions. The index must be valid, since the row
// branch reads the item's indent. The state rectangle stays empty when check boxes are off.
ItemRects RectsOf(HWND hwnd, LvState* s, const Metrics& m, int i) {
  ItemRects r;
  if (IconView(hwnd)) {
    // Items fill rows from left to right. With 4 columns of 76 by 72 cells and no scrolling, item
    // 5 is in column 1 of row 1, so its cell starts at (76, 72).
    const int x = (i % m.cols) * m.cellW, y = (i / m.cols) * m.cellH - s->scrollY;
    r.bounds = RECT{x, y, x + m.cellW, y + m.cellH};
    const int ix = x + (m.cellW - m.img.cx) / 2;
    r.icon = RECT{ix, y + 2, ix + m.img.cx, y + 2 + m.img.cy};
    r.label = RECT{x + 2, r.icon.bottom + 2, x + m.cellW - 2, y + m.cellH - 2};
    // The check box stands to the left of the image, 2 pixels away, with its bottom edge level
    // with the image's.
    if (Checks(s)) r.state = RECT{ix - kCheckSize - 2, r.icon.bottom - kCheckSize, ix - 2, r.icon.bottom};
    return r;
  }
  const int y = m.header + i * m.cellH - s->scrollY;
  r.bounds = RECT{0, y, RowWidth(hwnd, s), y + m.cellH};
  // From here x moves right past each part in turn. With indent 1, check boxes and a 16 pixel
  // image, the box starts at 18, the image at 34 and the label at 52.
  int x = 2 + s->items[static_cast<size_t>(i)].indent * std::max(static_cast<int>(m.img.cx), 16);
  if (Checks(s)) {
    const int top = y + (m.cellH - kCheckSize) / 2;
    r.state = RECT{x, top, x + kCheckSize, top + kCheckSize};
    x += kCheckSize + 3;
  }
  r.icon = RECT{x, y + (m.cellH - m.img.cy) / 2, x + m.img.cx, y + (m.cellH - m.img.cy) / 2 + m.img.cy};
  x += m.img.cx + (m.img.cx ? 2 : 0);
  const int col0 = s->columns.empty() ? r.bounds.right : s->columns[0].cx;
  // The label ends where column 0 ends. If the indent, box and image already pass that point, max
  // makes the label empty instead of giving it a negative width.
  r.label = RECT{x, y, std::max(x, col0), y + m.cellH};
  return r;
}

// Returns a copy of the text of column sub, with 0 for the item itself. For a callback item this
// sends LVN_GETDISPINFOW, so the parent's code can run inside any caller, painting included.
std::wstring TextOf(HWND hwnd, LvState* s, int i, int sub) {
  const LvItem& item = s->items[static_cast<size_t>(i)];
  if (sub > 0) return static_cast<size_t>(sub) <= item.sub.size() ? item.sub[static_cast<size_t>(sub) - 1] : L"";
  if (!item.callback) return item.text;
  // The owner keeps the text: ask for it.
  wchar_t buffer[260] = {};
  NMLVDISPINFOW di{};
  di.item.mask = LVIF_TEXT;
  di.item.iItem = i;
  di.item.lParam = item.param;
  di.item.pszText = buffer;
  di.item.cchTextMax = 260;
  NotifyParent(hwnd, LVN_GETDISPINFOW, &di.hdr);
  // The parent may fill the buffer or point pszText at a string of its own, so the pointer is read
  // back. The result is copied into the returned string before the buffer goes out of scope.
  return di.item.pszText && di.item.pszText != LPSTR_TEXTCALLBACKW ? di.item.pszText : L"";
}

void RefreshListView(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

// Changes an item's state with LVN_ITEMCHANGING (which may refuse) and
// LVN_ITEMCHANGED; true when it changed.
bool ChangeState(HWND hwnd, LvState* s, int i, UINT state, UINT mask) {
  LvItem& item = s->items[static_cast<size_t>(i)];
  const UINT old = item.state;
  // Bits outside mask keep their value. Checking a selected item, for example, takes 0x1002 with
  // state 0x2000 and mask 0xF000 to 0x2002.
  const UINT now = (old & ~mask) | (state & mask);
  // No change means no notifications, so the loops that call this for every item disturb the
  // parent only about items that really differ.
  if (now == old) return false;
  NMLISTVIEW nm{};
  nm.iItem = i;
  nm.uNewState = now;
  nm.uOldState = old;
  nm.uChanged = LVIF_STATE;
  nm.lParam = item.param;
  if (NotifyParent(hwnd, LVN_ITEMCHANGING, &nm.hdr)) return false;
  // The parent's handler may have deleted items or caused the vector to move, so the index is
  // tested again and the item is looked up anew instead of going through the earlier reference.
  if (!Valid(s, i)) return false;
  s->items[static_cast<size_t>(i)].state = now;
  nm = NMLISTVIEW{};
  nm.iItem = i;
  nm.uNewState = now;
  nm.uOldState = old;
  nm.uChanged = LVIF_STATE;
  nm.lParam = s->items[static_cast<size_t>(i)].param;
  NotifyParent(hwnd, LVN_ITEMCHANGED, &nm.hdr);
  RefreshListView(hwnd);
  return true;
}

// Sets a state the way the control keeps it: one focused item, and one
// selected item in a single-selection list.
void SetState(HWND hwnd, LvState* s, long long index, UINT state, UINT mask) {
  // Index -1 addresses all items, as in LVM_SETITEMSTATE.
  if (index == -1) {
    for (int i = 0; i < Count(s); ++i) ChangeState(hwnd, s, i, state, mask);
    return;
  }
  if (!Valid(s, index)) return;
  const int i = static_cast<int>(index);
  // The other items lose the focus bit before this one gains it, so the parent hears of the loss
  // first. The selection below follows the same order.
  if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
    for (int k = 0; k < Count(s); ++k)
      if (k != i && (s->items[static_cast<size_t>(k)].state & LVIS_FOCUSED)) ChangeState(hwnd, s, k, 0, LVIS_FOCUSED);
  if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && (StyleOf(hwnd) & LVS_SINGLESEL))
    for (int k = 0; k < Count(s); ++k)
      if (k != i && (s->items[static_cast<size_t>(k)].state & LVIS_SELECTED)) ChangeState(hwnd, s, k, 0, LVIS_SELECTED);
  ChangeState(hwnd, s, i, state, mask);
}

// The focused item has no field of its own; it is found by its state bit. Returns -1 when no item
// has it.
int Focused(const LvState* s) {
  for (int i = 0; i < Count(s); ++i)
    if (s->items[static_cast<size_t>(i)].state & LVIS_FOCUSED) return i;
  return -1;
}

// Makes i both the selection and the focused item. Other items are deselected first, and an i
// outside the list leaves nothing newly selected.
void SelectOnly(HWND hwnd, LvState* s, int i) {
  for (int k = 0; k < Count(s); ++k)
    if (k != i && (s->items[static_cast<size_t>(k)].state & LVIS_SELECTED)) ChangeState(hwnd, s, k, 0, LVIS_SELECTED);
  if (Valid(s, i)) SetState(hwnd, s, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Selects a to b inclusive, in either order, and deselects everything outside. Focus is left to
// the caller, which puts it on the moving end of the range.
void SelectRange(HWND hwnd, LvState* s, int a, int b) {
  if (a > b) std::swap(a, b);
  for (int k = 0; k < Count(s); ++k) ChangeState(hwnd, s, k, (k >= a && k <= b) ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

void ToggleCheck(HWND hwnd, LvState* s, int i) {
  // A state image other than the checked one counts as unchecked, so the first toggle checks the
  // item.
  const bool checked = (s->items[static_cast<size_t>(i)].state & LVIS_STATEIMAGEMASK) == kChecked;
  ChangeState(hwnd, s, i, checked ? kUnchecked : kChecked, LVIS_STATEIMAGEMASK);
}

// Returns the index of the item at pt and sets flags to the part that was hit, or returns -1 with
// LVHT_NOWHERE. It uses the same rectangles as drawing, so scrolling is already accounted for.
int HitTest(HWND hwnd, LvState* s, POINT pt, UINT* flags) {
  const Metrics m = Measure(hwnd, s);
  *flags = LVHT_NOWHERE;
  for (int i = 0; i < Count(s); ++i) {
    const ItemRects r = RectsOf(hwnd, s, m, i);
    if (!PointIn(r.bounds, pt)) continue;
    // The box is tested first, since in a row view the later tests accept a wider area that
    // includes it, and Press relies on this flag to toggle rather than select.
    if (Checks(s) && PointIn(r.state, pt)) *flags = LVHT_ONITEMSTATEICON;
    else if (PointIn(r.icon, pt)) *flags = LVHT_ONITEMICON;
    else if (PointIn(r.label, pt) || (!IconView(hwnd) && (s->exStyle & LVS_EX_FULLROWSELECT))) *flags = LVHT_ONITEMLABEL;
    else if (!IconView(hwnd) && pt.x < r.label.right) *flags = LVHT_ONITEMLABEL;
    else continue;
    return i;
  }
  return -1;
}

void EnsureVisible(HWND hwnd, LvState* s, int i) {
  if (!Valid(s, i)) return;
  const Metrics m = Measure(hwnd, s);
  const ItemRects r = RectsOf(hwnd, s, m, i);
  RECT rc;
  GetClientRect(hwnd, &rc);
  // An item hidden above or under the header is moved to just below the header. One that sticks
  // out at the bottom is moved up by the excess: a row from 190 to 210 in a 200 pixel client area
  // scrolls by 10.
  if (r.bounds.top < m.header) s->scrollY += r.bounds.top - m.header;
  else if (r.bounds.bottom > rc.bottom) s->scrollY += std::min<int>(r.bounds.bottom - rc.bottom, r.bounds.top - m.header);
  s->scrollY = std::max(0, s->scrollY);
  RefreshListView(hwnd);
}

void ClampScroll(HWND hwnd, LvState* s) {
  const Metrics m = Measure(hwnd, s);
  RECT rc;
  GetClientRect(hwnd, &rc);
  // Rounds up so that a partly filled last row counts: 10 items in 4 columns make (10 + 3) / 4 = 3
  // rows.
  const int rows = IconView(hwnd) ? (Count(s) + m.cols - 1) / m.cols : Count(s);
  const int content = m.header + rows * m.cellH;
  // The upper limit is the scroll at which the content's end meets the window's bottom edge.
  // Content that fits gives a limit of 0, so the list returns to the top.
  s->scrollY = std::clamp(s->scrollY, 0, std::max(0, content - static_cast<int>(rc.bottom)));
}

void DrawCheck(HDC dc, const RECT& box, bool checked) {
  FillSolid(dc, box, GetSysColor(COLOR_WINDOW));
  Frame3d(dc, box, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
  if (!checked) return;
  HPEN pen = CreatePen(PS_SOLID, 2, GetSysColor(COLOR_WINDOWTEXT));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, box.left + 3, box.top + 6, nullptr);
  LineTo(dc, box.left + 5, box.top + 9);
  LineTo(dc, box.left + 10, box.top + 3);
  // The pen has to leave the DC before it is deleted, because GDI does not delete a selected
  // object.
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Draws one item with the colours in cd, which the parent may have changed in its custom draw
// handler. Paint has already clipped the DC to the area below the header.
void DrawItem(HWND hwnd, LvState* s, const Metrics& m, HDC dc, int i, const NMLVCUSTOMDRAW& cd) {
  const LvItem& item = s->items[static_cast<size_t>(i)];
  const ItemRects r = RectsOf(hwnd, s, m, i);
  const bool selected = (item.state & LVIS_SELECTED) != 0;
  // Without focus the selection is drawn only under LVS_SHOWSELALWAYS, and then in the button face
  // colour instead of the highlight colour.
  const bool showSel = selected && (s->focus || (StyleOf(hwnd) & LVS_SHOWSELALWAYS));
  const COLORREF selBk = GetSysColor(s->focus ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
  const COLORREF selInk = GetSysColor(s->focus ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  COLORREF ink = cd.clrText == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : cd.clrText;
  if (Checks(s)) DrawCheck(dc, r.state, (item.state & LVIS_STATEIMAGEMASK) == kChecked);
  HIMAGELIST list = s->images[IconView(hwnd) ? LVSIL_NORMAL : LVSIL_SMALL];
  const std::wstring text = TextOf(hwnd, s, i, 0);
  SetBkMode(dc, TRANSPARENT);
  if (IconView(hwnd)) {
    if (list) ImageList_Draw(list, item.image, dc, r.icon.left, r.icon.top, showSel && s->focus ? ILD_SELECTED : ILD_NORMAL);
    RECT label = r.label;
    const UINT wrap = (StyleOf(hwnd) & LVS_NOLABELWRAP) ? DT_SINGLELINE : DT_WORDBREAK;
    RECT measured = label;
    // DT_CALCRECT draws nothing and only reports the space the text needs, so the background and
    // focus rectangle can hug the text instead of filling the cell.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, DT_CENTER | wrap | DT_CALCRECT | DT_NOPREFIX);
    const int w = std::min<int>(measured.right - measured.left, label.right - label.left);
    // Centres the background on the label with a pixel to spare on each side. A label from 78 to
    // 150 with 40 pixels of text gives 93 to 135.
    RECT back{(label.left + label.right - w) / 2 - 1, label.top, (label.left + label.right + w) / 2 + 1,
              std::min(label.bottom, label.top + static_cast<int>(measured.bottom - measured.top))};
    if (showSel) {
      FillSolid(dc, back, selBk);
      ink = selInk;
    } else if (cd.clrTextBk != CLR_NONE && cd.clrTextBk != CLR_DEFAULT) {
      FillSolid(dc, back, cd.clrTextBk);
    }
    SetTextColor(dc, ink);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &label, DT_CENTER | wrap | DT_END_ELLIPSIS | DT_NOPREFIX);
    if (s->focus && (item.state & LVIS_FOCUSED)) DrawFocusRect(dc, &back);
    return;
  }
  // The highlight starts at the label, leaving box and image uncovered. LVS_EX_FULLROWSELECT
  // stretches it to the end of the last column; otherwise it stays within column 0.
  RECT sel = (s->exStyle & LVS_EX_FULLROWSELECT) ? RECT{r.label.left, r.bounds.top, r.bounds.right, r.bounds.bottom} : r.label;
  if (showSel) {
    FillSolid(dc, sel, selBk);
    ink = selInk;
  } else if (cd.clrTextBk != CLR_NONE && cd.clrTextBk != CLR_DEFAULT) {
    FillSolid(dc, sel, cd.clrTextBk);
  }
  if (list && m.img.cx) ImageList_Draw(list, item.image, dc, r.icon.left, r.icon.top, ILD_NORMAL);
  SetTextColor(dc, ink);
  RECT label{r.label.left + 2, r.label.top, r.label.right - 2, r.label.bottom};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &label, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  // Column 1 starts at the full width of column 0, the same edge that RectsOf and DrawHeader use,
  // so cells and headings line up.
  int x = s->columns.empty() ? r.bounds.right : s->columns[0].cx;
  for (size_t c = 1; c < s->columns.size(); ++c) {
    const LvColumn& col = s->columns[c];
    const std::wstring sub = TextOf(hwnd, s, i, static_cast<int>(c));
    RECT cell{x + 6, r.bounds.top, x + col.cx - 6, r.bounds.bottom};
    const UINT align = col.fmt == LVCFMT_RIGHT ? DT_RIGHT : col.fmt == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
    // When the highlight does not reach these cells they need the normal text colour, because the
    // DC still holds the one used for the label. Under a full row highlight the selected colour is
    // kept.
    if (!showSel || !(s->exStyle & LVS_EX_FULLROWSELECT)) SetTextColor(dc, cd.clrText == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : cd.clrText);
    DrawTextW(dc, sub.c_str(), static_cast<int>(sub.size()), &cell, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    x += col.cx;
  }
  if (s->exStyle & LVS_EX_GRIDLINES) FillSolid(dc, RECT{0, r.bounds.bottom - 1, r.bounds.right, r.bounds.bottom}, GetSysColor(COLOR_BTNFACE));
  if (s->focus && (item.state & LVIS_FOCUSED)) DrawFocusRect(dc, &sel);
}

void DrawHeader(HWND hwnd, LvState* s, const Metrics& m, HDC dc) {
  if (!m.header) return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillSolid(dc, RECT{0, 0, rc.right, m.header}, GetSysColor(COLOR_BTNFACE));
  int x = 0;
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  for (const LvColumn& col : s->columns) {
    const RECT cell{x, 0, x + col.cx, m.header};
    Frame3d(dc, cell, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    RECT text{x + 6, 0, x + col.cx - 6, m.header};
    DrawTextW(dc, col.text.c_str(), static_cast<int>(col.text.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    x += col.cx;
  }
}

// Sends one custom draw stage and returns the parent's CDRF_* answer. The parent may write new
// colours into cd, which the caller then passes on.
LRESULT Custom(HWND hwnd, NMLVCUSTOMDRAW* cd, DWORD stage) {
  cd->nmcd.dwDrawStage = stage;
  return NotifyParent(hwnd, NM_CUSTOMDRAW, &cd->nmcd.hdr);
}

// Order matters here: background, the parent's prepaint answer, items, header, then the closing
// notification. The prepaint answer decides whether anything is drawn by default and whether
// single items are announced.
void Paint(HWND hwnd, LvState* s, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  const COLORREF bk = s->ownBk ? s->bk : GetSysColor(COLOR_WINDOW);
  if (bk != CLR_NONE) FillSolid(dc, rc, bk);
  // The font is selected before the first notification, so the parent finds the list's font in the
  // DC. The old one is put back at the end.
  HGDIOBJ oldFont = SelectObject(dc, DrawFont(s->font));
  NMLVCUSTOMDRAW cd{};
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = rc;
  const LRESULT whole = Custom(hwnd, &cd, CDDS_PREPAINT);
  if (!(whole & CDRF_SKIPDEFAULT)) {
    const Metrics m = Measure(hwnd, s);
    for (int i = 0; i < Count(s); ++i) {
      const ItemRects r = RectsOf(hwnd, s, m, i);
      // Items wholly under the header or below the window are skipped, which also spares the
      // parent their notifications and text requests.
      if (r.bounds.bottom <= m.header || r.bounds.top >= rc.bottom) continue;
      const LvItem& item = s->items[static_cast<size_t>(i)];
      // Rebuilt for each item so that colours the parent set for one item do not carry over to the
      // next.
      cd = NMLVCUSTOMDRAW{};
      cd.nmcd.hdc = dc;
      cd.nmcd.rc = r.bounds;
      cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(i);
      cd.nmcd.lItemlParam = item.param;
      cd.nmcd.uItemState = ((item.state & LVIS_SELECTED) ? CDIS_SELECTED : 0) |
                           ((item.state & LVIS_FOCUSED) && s->focus ? CDIS_FOCUS : 0) |
                           ((item.state & LVIS_STATEIMAGEMASK) == kChecked ? CDIS_CHECKED : 0);
      cd.clrText = s->ownText ? s->text : CLR_DEFAULT;
      cd.clrTextBk = s->textBk;
      LRESULT answer = CDRF_DODEFAULT;
      if (whole & CDRF_NOTIFYITEMDRAW) answer = Custom(hwnd, &cd, CDDS_ITEMPREPAINT);
      // The handler may have removed items; the index is tested before DrawItem reads the item.
      if (!Valid(s, i)) break;
      if (!(answer & CDRF_SKIPDEFAULT)) {
        const int saved = SaveDC(dc);
        // Keeps a partly scrolled row from drawing over the header. SaveDC and RestoreDC confine
        // the clip, colours and background mode to this one item.
        IntersectClipRect(dc, 0, m.header, rc.right, rc.bottom);
        DrawItem(hwnd, s, m, dc, i, cd);
        RestoreDC(dc, saved);
      }
      if (answer & CDRF_NOTIFYPOSTPAINT) Custom(hwnd, &cd, CDDS_ITEMPOSTPAINT);
    }
    DrawHeader(hwnd, s, m, dc);
  }
  if (whole & CDRF_NOTIFYPOSTPAINT) {
    cd = NMLVCUSTOMDRAW{};
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = rc;
    Custom(hwnd, &cd, CDDS_POSTPAINT);
  }
  SelectObject(dc, oldFont);
}

// Sends a click or activation notification. An item of -1 is allowed and reports a click beside
// the items, with lParam left at 0.
void Activate(HWND hwnd, LvState* s, UINT code, int item, POINT pt) {
  NMITEMACTIVATE nm{};
  nm.iItem = item;
  nm.ptAction = pt;
  if (Valid(s, item)) nm.lParam = s->items[static_cast<size_t>(item)].param;
  nm.uKeyFlags = (KeyDown(VK_CONTROL) ? 0x0001 : 0) | (KeyDown(VK_SHIFT) ? 0x0002 : 0);
  NotifyParent(hwnd, code, &nm.hdr);
}

// Applies a left press: the check box toggles without touching selection or anchor, Ctrl flips one
// item, Shift extends from the anchor, and a plain press selects one item. In a single-selection
// list the modifiers act like a plain press.
void Press(HWND hwnd, LvState* s, POINT pt, WPARAM keys) {
  UINT flags = 0;
  const int i = HitTest(hwnd, s, pt, &flags);
  const bool multi = !(StyleOf(hwnd) & LVS_SINGLESEL);
  if (i >= 0 && flags == LVHT_ONITEMSTATEICON) {
    ToggleCheck(hwnd, s, i);
  } else if (i >= 0) {
    if (multi && (keys & MK_CONTROL)) {
      const bool sel = (s->items[static_cast<size_t>(i)].state & LVIS_SELECTED) != 0;
      SetState(hwnd, s, i, (sel ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      s->anchor = i;
    } else if (multi && (keys & MK_SHIFT) && Valid(s, s->anchor)) {
      SelectRange(hwnd, s, s->anchor, i);
      SetState(hwnd, s, i, LVIS_FOCUSED, LVIS_FOCUSED);
    } else {
      SelectOnly(hwnd, s, i);
      s->anchor = i;
    }
  } else if (!(keys & (MK_CONTROL | MK_SHIFT))) {
    for (int k = 0; k < Count(s); ++k) ChangeState(hwnd, s, k, 0, LVIS_SELECTED);
  }
  // Remembered, even as -1, so that WM_LBUTTONUP can report the click for the item pressed rather
  // than the one under the pointer at release.
  s->pressed = i;
}

void Key(HWND hwnd, LvState* s, WPARAM vk) {
  NMLVKEYDOWN kd{};
  kd.wVKey = static_cast<WORD>(vk);
  // The parent hears of the key before the list acts, and also when the list is empty. Count and
  // focus are read afterwards, so they reflect whatever the handler changed.
  NotifyParent(hwnd, LVN_KEYDOWN, &kd.hdr);
  if (Count(s) == 0) return;
  const int cur = std::max(0, Focused(s));
  const Metrics m = Measure(hwnd, s);
  RECT rc;
  GetClientRect(hwnd, &rc);
  // Whole rows that fit below the header, at least one, times the items per row. A 224 pixel
  // client area with a 24 pixel header and 20 pixel rows pages by 10.
  const int page = std::max(1, static_cast<int>(rc.bottom - m.header) / std::max(1, m.cellH)) * (IconView(hwnd) ? m.cols : 1);
  int to = cur;
  switch (vk) {
    case VK_SPACE:
      if (Checks(s) && Focused(s) >= 0) ToggleCheck(hwnd, s, Focused(s));
      return;
    case VK_RETURN: {
      NMHDR hdr{};
      NotifyParent(hwnd, NM_RETURN, &hdr);
      Activate(hwnd, s, LVN_ITEMACTIVATE, Focused(s), POINT{});
      return;
    }
    // Up and down move by a whole row of icons, or by one item in row views. With 4 columns, down
    // from item 5 aims at item 9.
    case VK_UP: to -= IconView(hwnd) ? m.cols : 1; break;
    case VK_DOWN: to += IconView(hwnd) ? m.cols : 1; break;
    case VK_LEFT: if (IconView(hwnd)) to -= 1; break;
    case VK_RIGHT: if (IconView(hwnd)) to += 1; break;
    case VK_PRIOR: to -= page; break;
    case VK_NEXT: to += page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = Count(s) - 1; break;
    case 'A':
      if (KeyDown(VK_CONTROL) && !(StyleOf(hwnd) & LVS_SINGLESEL))
        for (int k = 0; k < Count(s); ++k) ChangeState(hwnd, s, k, LVIS_SELECTED, LVIS_SELECTED);
      return;
    default: return;
  }
  // A move past either end stops at the first or last item, so the cases above need no range
  // checks.
  to = std::clamp(to, 0, Count(s) - 1);
  // As in Press, a Shift move extends from the anchor and leaves it in place, while a plain move
  // selects the target and makes it the new anchor.
  if (KeyDown(VK_SHIFT) && !(StyleOf(hwnd) & LVS_SINGLESEL) && Valid(s, s->anchor)) {
    SelectRange(hwnd, s, s->anchor, to);
    SetState(hwnd, s, to, LVIS_FOCUSED, LVIS_FOCUSED);
  } else {
    SelectOnly(hwnd, s, to);
    s->anchor = to;
  }
  EnsureVisible(hwnd, s, to);
}

// Writes just the fields named in the caller's mask. The index must be valid; LVM_GETITEMW checks
// it first.
void FillItem(HWND hwnd, LvState* s, int i, LVITEMW* it) {
  const LvItem& item = s->items[static_cast<size_t>(i)];
  if (it->mask & LVIF_TEXT) {
    if (it->pszText && it->pszText != LPSTR_TEXTCALLBACKW && it->cchTextMax > 0) {
      const std::wstring text = TextOf(hwnd, s, i, it->iSubItem);
      // One place is kept for the terminator, so a longer text is cut: with cchTextMax 4, "Hello"
      // becomes "Hel".
      const size_t n = std::min(text.size(), static_cast<size_t>(it->cchTextMax) - 1);
      wmemcpy(it->pszText, text.c_str(), n);
      it->pszText[n] = L'\0';
    }
  }
  // Columns after the first have a text and nothing else, so the remaining fields are left
  // untouched for them.
  if (it->iSubItem > 0) return;
  if (it->mask & LVIF_IMAGE) it->iImage = item.image;
  if (it->mask & LVIF_PARAM) it->lParam = item.param;
  if (it->mask & LVIF_STATE) it->state = item.state & it->stateMask;
  if (it->mask & LVIF_INDENT) it->iIndent = item.indent;
}

void SetText(LvState* s, int i, int sub, LPCWSTR text) {
  LvItem& item = s->items[static_cast<size_t>(i)];
  if (sub == 0) {
    item.callback = text == LPSTR_TEXTCALLBACKW;
    item.text = (item.callback || !text) ? L"" : text;
    return;
  }
  // Columns skipped over become empty texts: setting column 3 on an item without sub texts makes
  // three entries, the first two empty.
  if (item.sub.size() < static_cast<size_t>(sub)) item.sub.resize(static_cast<size_t>(sub));
  item.sub[static_cast<size_t>(sub) - 1] = (text && text != LPSTR_TEXTCALLBACKW) ? text : L"";
}

bool SetItem(HWND hwnd, LvState* s, const LVITEMW* it) {
  if (!it || !Valid(s, it->iItem)) return false;
  if (it->iSubItem > 0) {
    if (it->mask & LVIF_TEXT) SetText(s, it->iItem, it->iSubItem, it->pszText);
    RefreshListView(hwnd);
    return true;
  }
  LvItem& item = s->items[static_cast<size_t>(it->iItem)];
  if (it->mask & LVIF_TEXT) SetText(s, it->iItem, 0, it->pszText);
  if (it->mask & LVIF_IMAGE) item.image = it->iImage;
  if (it->mask & LVIF_PARAM) item.param = it->lParam;
  if (it->mask & LVIF_INDENT) item.indent = it->iIndent;
  // State comes last because it notifies the parent, whose handler may change the list and leave
  // the item reference above pointing at nothing valid.
  if (it->mask & LVIF_STATE) SetState(hwnd, s, it->iItem, it->state, it->stateMask);
  RefreshListView(hwnd);
  return true;
}

// Adds an item and returns the index where it really landed, which differs from the requested one
// in a sorted list. Returns -1 for a null pointer or a sub item.
int Insert(HWND hwnd, LvState* s, const LVITEMW* it) {
  if (!it || it->iSubItem != 0) return -1;
  LvItem item;
  if (it->mask & LVIF_TEXT) {
    item.callback = it->pszText == LPSTR_TEXTCALLBACKW;
    if (!item.callback && it->pszText) item.text = it->pszText;
  }
  if (it->mask & LVIF_IMAGE) item.image = it->iImage;
  if (it->mask & LVIF_PARAM) item.param = it->lParam;
  if (it->mask & LVIF_INDENT) item.indent = it->iIndent;
  if (it->mask & LVIF_STATE) item.state = it->state & it->stateMask;
  // With check boxes on, a new item without a state image starts unchecked, matching what
  // LVM_SETEXTENDEDLISTVIEWSTYLE does for existing items.
  if (Checks(s) && !(item.state & LVIS_STATEIMAGEMASK)) item.state |= kUnchecked;
  int at = std::clamp(it->iItem, 0, Count(s));
  const DWORD style = StyleOf(hwnd);
  if (style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
    const bool down = (style & LVS_SORTDESCENDING) != 0;
    // The sort styles override the requested position. The search stops at the first item that
    // belongs after the new one, ignoring case, so "b" goes to index 1 between "a" and "c", and
    // equal texts stay in order of insertion.
    at = 0;
    while (at < Count(s)) {
      const int c = _wcsicmp(s->items[static_cast<size_t>(at)].text.c_str(), item.text.c_str());
      if (down ? c < 0 : c > 0) break;
      ++at;
    }
  }
  s->items.insert(s->items.begin() + at, std::move(item));
  // Keeps the anchor on the same item when the new one pushes it down. An anchor of -1 is
  // unaffected, as at is at least 0.
  if (s->anchor >= at) ++s->anchor;
  NMLISTVIEW nm{};
  nm.iItem = at;
  nm.lParam = s->items[static_cast<size_t>(at)].param;
  // Sent after the insertion, so the handler can already query or change the item by its index.
  NotifyParent(hwnd, LVN_INSERTITEM, &nm.hdr);
  RefreshListView(hwnd);
  return at;
}

void Delete(HWND hwnd, LvState* s, int i, bool notify) {
  if (notify) {
    NMLISTVIEW nm{};
    nm.iItem = i;
    nm.lParam = s->items[static_cast<size_t>(i)].param;
    // Sent before the item is erased, so the parent can still read it and release whatever lParam
    // refers to.
    NotifyParent(hwnd, LVN_DELETEITEM, &nm.hdr);
  }
  // The handler may itself have shortened the list, so the index is checked again before erasing.
  if (!Valid(s, i)) return;
  s->items.erase(s->items.begin() + i);
  if (s->anchor >= Count(s)) s->anchor = Count(s) - 1;
}

}  // namespace

LRESULT ListViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* s = StateOf<LvState>(hwnd);
  // Messages that CommonMessage answers end here and do not reach the switch below.
  if (LRESULT r = 0; CommonMessage<kKeepsFont>(hwnd, s, msg, wParam, lParam, r)) return r;
  // Goes through the signed INT_PTR so that an index of -1 stays -1, as LVM_SETITEMSTATE and
  // LVM_GETNEXTITEM need.
  const long long index = static_cast<long long>(static_cast<INT_PTR>(wParam));
  switch (msg) {
    case WM_DESTROY: {
      NMHDR hdr{};
      // A nonzero answer to LVN_DELETEALLITEMS means the parent does not want an LVN_DELETEITEM
      // for every item; the list is then simply cleared. Otherwise items go from last to first, so
      // no remaining index shifts.
      if (!s->items.empty() && !NotifyParent(hwnd, LVN_DELETEALLITEMS, &hdr))
        while (!s->items.empty()) Delete(hwnd, s, Count(s) - 1, true);
      s->items.clear();
      if (!(StyleOf(hwnd) & LVS_SHAREIMAGELISTS))
        for (HIMAGELIST& list : s->images)
          if (list) ImageList_Destroy(list), list = nullptr;
      return 0;
    }
    // A new width can change the number of icon columns and so the content height, which is why
    // the scroll position is limited again.
    case WM_SIZE: ClampScroll(hwnd, s); RefreshListView(hwnd); return 0;
    // Claims the erase as done, since Paint fills the background itself; erasing here as well
    // would cause flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return PaintMessage(hwnd, [&](HDC dc) { Paint(hwnd, s, dc); });
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      s->focus = msg == WM_SETFOCUS;
      NMHDR hdr{};
      NotifyParent(hwnd, s->focus ? NM_SETFOCUS : NM_KILLFOCUS, &hdr);
      RefreshListView(hwnd);
      return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
      if (GetFocus() != hwnd) SetFocus(hwnd);
      Press(hwnd, s, PointOf(lParam), wParam);
      SetCapture(hwnd);
      return 0;
    case WM_LBUTTONUP: {
      if (s->pressed == -2) return 0;
      const int item = s->pressed;
      // Copied and reset before ReleaseCapture, because that call sends WM_CAPTURECHANGED, which
      // also resets pressed.
      s->pressed = -2;
      ReleaseCapture();
      Activate(hwnd, s, NM_CLICK, item, PointOf(lParam));
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Losing the capture cancels the press, so a later button release sends no NM_CLICK.
      s->pressed = -2;
      return 0;
    case WM_LBUTTONDBLCLK: {
      Press(hwnd, s, PointOf(lParam), wParam);
      // The release that ends a double click must not send another NM_CLICK.
      s->pressed = -2;
      const int item = Focused(s);
      UINT flags = 0;
      // Tested anew because the notifications sent during Press may have changed the list.
      const int hit = HitTest(hwnd, s, PointOf(lParam), &flags);
      Activate(hwnd, s, NM_DBLCLK, hit, PointOf(lParam));
      // Activation needs the hit item to have focus. A double click on the check box of an
      // unfocused item toggles it without activating it, since toggling does not move the focus.
      if (hit >= 0 && hit == item) Activate(hwnd, s, LVN_ITEMACTIVATE, hit, PointOf(lParam));
      return 0;
    }
    case WM_RBUTTONDOWN: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      UINT flags = 0;
      const int i = HitTest(hwnd, s, PointOf(lParam), &flags);
      // A right click on an item already selected keeps the whole selection, so a context menu can
      // act on all of it.
      if (i >= 0 && !(s->items[static_cast<size_t>(i)].state & LVIS_SELECTED)) SelectOnly(hwnd, s, i);
      Activate(hwnd, s, NM_RCLICK, i, PointOf(lParam));
      return 0;
    }
    case WM_MOUSEWHEEL: {
      const Metrics m = Measure(hwnd, s);
      // One notch moves one icon row or three report rows. Multiplying before dividing keeps
      // partial notches: a delta of 30 with 20 pixel rows scrolls 30 * 60 / 120 = 15 pixels.
      s->scrollY -= GET_WHEEL_DELTA_WPARAM(wParam) * (IconView(hwnd) ? m.cellH : 3 * m.cellH) / WHEEL_DELTA;
      ClampScroll(hwnd, s);
      RefreshListView(hwnd);
      return 0;
    }
    case WM_KEYDOWN: Key(hwnd, s, wParam); return 0;
    case LVM_GETITEMCOUNT: return Count(s);
    // Only reserves memory ahead of the insertions; the number of items does not change.
    case LVM_SETITEMCOUNT: s->items.reserve(static_cast<size_t>(wParam)); return TRUE;
    case LVM_INSERTITEMW: return Insert(hwnd, s, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_SETITEMW: return SetItem(hwnd, s, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMW: {
      auto it = reinterpret_cast<LVITEMW*>(lParam);
      if (!it || !Valid(s, it->iItem)) return FALSE;
      FillItem(hwnd, s, it->iItem, it);
      return TRUE;
    }
    case LVM_GETITEMTEXTW: {
      auto it = reinterpret_cast<LVITEMW*>(lParam);
      if (!it || !Valid(s, index) || !it->pszText || it->cchTextMax <= 0) return 0;
      // The row comes from wParam and the column from iSubItem. The result is the number of
      // characters copied, without the terminator.
      const std::wstring text = TextOf(hwnd, s, static_cast<int>(index), it->iSubItem);
      const size_t n = std::min(text.size(), static_cast<size_t>(it->cchTextMax) - 1);
      wmemcpy(it->pszText, text.c_str(), n);
      it->pszText[n] = L'\0';
      return static_cast<LRESULT>(n);
    }
    case LVM_SETITEMTEXTW: {
      auto it = reinterpret_cast<const LVITEMW*>(lParam);
      if (!it || !Valid(s, index)) return FALSE;
      SetText(s, static_cast<int>(index), it->iSubItem, it->pszText);
      RefreshListView(hwnd);
      return TRUE;
    }
    case LVM_SETITEMSTATE: {
      auto it = reinterpret_cast<const LVITEMW*>(lParam);
      if (!it || (index != -1 && !Valid(s, index))) return FALSE;
      SetState(hwnd, s, index, it->state, it->stateMask);
      return TRUE;
    }
    case LVM_GETITEMSTATE:
      return Valid(s, index) ? (s->items[static_cast<size_t>(index)].state & static_cast<UINT>(lParam)) : 0;
    case LVM_DELETEITEM:
      if (!Valid(s, index)) return FALSE;
      Delete(hwnd, s, static_cast<int>(index), true);
      RefreshListView(hwnd);
      return TRUE;
    case LVM_DELETEALLITEMS: {
      NMHDR hdr{};
      if (!s->items.empty() && !NotifyParent(hwnd, LVN_DELETEALLITEMS, &hdr))
        while (!s->items.empty()) Delete(hwnd, s, Count(s) - 1, true);
      s->items.clear();
      s->anchor = -1;
      s->scrollY = 0;
      RefreshListView(hwnd);
      return TRUE;
    }
    case LVM_GETNEXTITEM: {
      const UINT flags = LOWORD(lParam);
      // The search starts after the given index, so -1 starts at item 0 and passing back each
      // result walks through all matches. With neither flag set, the next item matches.
      for (long long i = index < 0 ? 0 : index + 1; i < Count(s); ++i) {
        const UINT state = s->items[static_cast<size_t>(i)].state;
        if ((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED)) continue;
        if ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED)) continue;
        return static_cast<LRESULT>(i);
      }
      return -1;
    }
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(s->items.begin(), s->items.end(), [](const LvItem& i) { return (i.state & LVIS_SELECTED) != 0; });
    case LVM_GETITEMRECT: {
      auto rc = reinterpret_cast<RECT*>(lParam);
      if (!rc || !Valid(s, index)) return FALSE;
      const ItemRects r = RectsOf(hwnd, s, Measure(hwnd, s), static_cast<int>(index));
      // On entry rc->left holds the LVIR_* code for the part wanted, so it is read before the
      // rectangle is overwritten.
      switch (rc->left) {
        case LVIR_ICON: *rc = r.icon; break;
        case LVIR_LABEL: *rc = r.label; break;
        case LVIR_SELECTBOUNDS: *rc = RECT{std::min(r.icon.left, r.label.left), r.bounds.top, r.label.right, r.bounds.bottom}; break;
        default: *rc = r.bounds; break;
      }
      return TRUE;
    }
    case LVM_HITTEST: {
      auto ht = reinterpret_cast<LVHITTESTINFO*>(lParam);
      if (!ht) return -1;
      ht->iItem = HitTest(hwnd, s, ht->pt, &ht->flags);
      ht->iSubItem = 0;
      return ht->iItem;
    }
    case LVM_ENSUREVISIBLE: EnsureVisible(hwnd, s, static_cast<int>(index)); return TRUE;
    case LVM_REDRAWITEMS:
    case LVM_UPDATE: RefreshListView(hwnd); return TRUE;
    case LVM_GETTOPINDEX: {
      const Metrics m = Measure(hwnd, s);
      // Whole rows scrolled past: a scroll of 50 with 20 pixel rows gives row 2, which in icon
      // view is multiplied by the items per row.
      const int row = s->scrollY / std::max(1, m.cellH);
      return std::min(Count(s), row * (IconView(hwnd) ? m.cols : 1));
    }
    case LVM_GETCOUNTPERPAGE: {
      const Metrics m = Measure(hwnd, s);
      RECT rc;
      GetClientRect(hwnd, &rc);
      const int rows = std::max(1, static_cast<int>(rc.bottom - m.header) / std::max(1, m.cellH));
      return rows * (IconView(hwnd) ? m.cols : 1);
    }
    case LVM_SETIMAGELIST: {
      if (wParam > LVSIL_STATE) return 0;
      // The previous list is handed back rather than destroyed, so it passes to the caller.
      HIMAGELIST old = s->images[wParam];
      s->images[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
      RefreshListView(hwnd);
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST: return wParam <= LVSIL_STATE ? reinterpret_cast<LRESULT>(s->images[wParam]) : 0;
    case LVM_INSERTCOLUMNW: {
      auto col = reinterpret_cast<const LVCOLUMNW*>(lParam);
      if (!col) return -1;
      LvColumn c;
      // Keeps the two low bits, which hold the alignment, so that DrawItem can compare fmt
      // directly with LVCFMT_RIGHT and LVCFMT_CENTER.
      if (col->mask & LVCF_FMT) c.fmt = col->fmt & 3;
      if (col->mask & LVCF_WIDTH) c.cx = col->cx;
      if ((col->mask & LVCF_TEXT) && col->pszText) c.text = col->pszText;
      const int at = static_cast<int>(std::clamp<long long>(index, 0, static_cast<long long>(s->columns.size())));
      s->columns.insert(s->columns.begin() + at, std::move(c));
      RefreshListView(hwnd);
      return at;
    }
    case LVM_DELETECOLUMN:
      if (index < 0 || index >= static_cast<long long>(s->columns.size())) return FALSE;
      s->columns.erase(s->columns.begin() + index);
      RefreshListView(hwnd);
      return TRUE;
    case LVM_GETCOLUMNW: {
      auto col = reinterpret_cast<LVCOLUMNW*>(lParam);
      if (!col || index < 0 || index >= static_cast<long long>(s->columns.size())) return FALSE;
      const LvColumn& c = s->columns[static_cast<size_t>(index)];
      if (col->mask & LVCF_FMT) col->fmt = c.fmt;
      if (col->mask & LVCF_WIDTH) col->cx = c.cx;
      if ((col->mask & LVCF_TEXT) && col->pszText && col->cchTextMax > 0) {
        const size_t n = std::min(c.text.size(), static_cast<size_t>(col->cchTextMax) - 1);
        wmemcpy(col->pszText, c.text.c_str(), n);
        col->pszText[n] = L'\0';
      }
      return TRUE;
    }
    case LVM_SETCOLUMNW: {
      auto col = reinterpret_cast<const LVCOLUMNW*>(lParam);
      if (!col || index < 0 || index >= static_cast<long long>(s->columns.size())) return FALSE;
      LvColumn& c = s->columns[static_cast<size_t>(index)];
      if (col->mask & LVCF_FMT) c.fmt = col->fmt & 3;
      if (col->mask & LVCF_WIDTH) c.cx = col->cx;
      if ((col->mask & LVCF_TEXT) && col->pszText) c.text = col->pszText;
      RefreshListView(hwnd);
      return TRUE;
    }
    case LVM_SETCOLUMNWIDTH: {
      int cx = static_cast<int>(lParam);
      if (View(hwnd) != LVS_REPORT) return TRUE;
      if (index < 0 || index >= static_cast<long long>(s->columns.size())) return FALSE;
      if (cx < 0) {
        // Fit the widest text (and the header's, for -2).
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, DrawFont(s->font));
        auto width = [&](const std::wstring& t) {
          SIZE size{};
          GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &size);
          // The 12 pixels are the 6 pixel margins that DrawItem and DrawHeader leave on either
          // side of a cell's text.
          return static_cast<int>(size.cx) + 12;
        };
        cx = cx == -2 ? width(s->columns[static_cast<size_t>(index)].text) : 0;
        for (int i = 0; i < Count(s); ++i) cx = std::max(cx, width(TextOf(hwnd, s, i, static_cast<int>(index))));
        DeleteDC(dc);
      }
      s->columns[static_cast<size_t>(index)].cx = cx;
      RefreshListView(hwnd);
      return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
      if (index < 0 || index >= static_cast<long long>(s->columns.size())) return 0;
      return s->columns[static_cast<size_t>(index)].cx;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      const DWORD old = s->exStyle;
      // A mask of 0 means that all style bits are replaced; otherwise just the bits in the mask
      // change.
      const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
      s->exStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
      // Turning check boxes on gives items without a state image the unchecked one, and turning
      // them off removes the image bits. Both write the state directly, so no LVN_ITEMCHANGING is
      // sent.
      if (!(old & LVS_EX_CHECKBOXES) && (s->exStyle & LVS_EX_CHECKBOXES))
        for (LvItem& item : s->items)
          if (!(item.state & LVIS_STATEIMAGEMASK)) item.state |= kUnchecked;
      if ((old & LVS_EX_CHECKBOXES) && !(s->exStyle & LVS_EX_CHECKBOXES))
        for (LvItem& item : s->items) item.state &= ~LVIS_STATEIMAGEMASK;
      RefreshListView(hwnd);
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return s->exStyle;
    case LVM_SETBKCOLOR: s->ownBk = true; s->bk = static_cast<COLORREF>(lParam); RefreshListView(hwnd); return TRUE;
    case LVM_GETBKCOLOR: return s->ownBk ? s->bk : GetSysColor(COLOR_WINDOW);
    case LVM_SETTEXTCOLOR: s->ownText = true; s->text = static_cast<COLORREF>(lParam); RefreshListView(hwnd); return TRUE;
    case LVM_GETTEXTCOLOR: return s->ownText ? s->text : GetSysColor(COLOR_WINDOWTEXT);
    case LVM_SETTEXTBKCOLOR: s->textBk = static_cast<COLORREF>(lParam); RefreshListView(hwnd); return TRUE;
    case LVM_GETTEXTBKCOLOR: return s->textBk;
    case LVM_SETICONSPACING: {
      const LRESULT old = MAKELONG(static_cast<WORD>(s->spacing.cx), static_cast<WORD>(s->spacing.cy));
      // The halves are read as signed, so the usual -1, -1 becomes 0, 0 and returns the spacing to
      // the computed size.
      const int cx = static_cast<SHORT>(LOWORD(lParam)), cy = static_cast<SHORT>(HIWORD(lParam));
      s->spacing = SIZE{cx > 0 ? cx : 0, cy > 0 ? cy : 0};
      RefreshListView(hwnd);
      return old;
    }
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace platform::user::ctl
