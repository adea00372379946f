// The tree view: items under items, each with a text (or the owner's, asked
// by TVN_GETDISPINFO), a normal and a selected image, a state, a children
// flag and an item value; lines and plus/minus buttons, one selected item
// (the caret), lazy filling through TVN_ITEMEXPANDING, sorting, hit tests,
// keys and a vertical scroll bar that shows while the rows overflow. A name
// wider than the room left to it ends in an ellipsis, and the whole name shows
// in a tip while the pointer rests on it. The parent hears of everything
// through WM_NOTIFY.
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

#include "CtlCommon.h"

namespace platform::user::ctl {
namespace {

// A node belongs to its parent's kids vector through a raw pointer: Insert allocates it, and
// DeleteTree or TvState::Free deletes it. Its address is the HTREEITEM given to the parent window,
// so a node in the tree has to stay where it was allocated.
struct TvNode {
  std::wstring text;
  bool textCallback = false;
  int image = 0, selImage = 0;
  // A nonzero flag gives the item a button even while kids is empty. That is what lets a parent
  // add the children as late as TVN_ITEMEXPANDING.
  int children = 0;  // the cChildren flag: 0, 1 or I_CHILDRENCALLBACK
  LPARAM param = 0;
  // TVIS_SELECTED mirrors TvState::caret here, so code that moves the caret has to change both the
  // pointer and the bits.
  UINT state = 0;
  TvNode* parent = nullptr;  // null for the hidden root above the root items
  std::vector<TvNode*> kids;
};

struct TvState {
  // The hidden root is held by value and is never put in live. Code recognises it by comparing
  // with &s->root, and NodeOf does not return it.
  TvNode root;
  // Holds each inserted node until DeleteTree removes it. Since a notification lets the parent
  // delete items, methods look a node up here after notifying before they touch it again.
  std::unordered_set<const TvNode*> live;
  HIMAGELIST normal = nullptr, stateList = nullptr;
  HFONT font = nullptr;
  TvNode* caret = nullptr;
  TvNode* drop = nullptr;
  // An index into the list built by Rows, not a pixel offset. SyncBar and ScrollTo keep it between
  // 0 and the row count less one page, so 20 rows with a page of 8 allow at most 12.
  int top = 0;  // the first row shown
  int indent = 19;
  int itemHeight = -1;  // -1: from the font and the images
  COLORREF bk = CLR_NONE, text = CLR_NONE, line = CLR_DEFAULT;
  bool focus = false;
  bool pressed = false;
  bool barShown = false;
  HWND tip = nullptr;             // the tip of a name cut by the tree's right edge
  const TvNode* tipped = nullptr;  // whose name it shows
  bool trackingLeave = false;

  // Frees without sending notifications. The WM_DESTROY case empties the tree with TVN_DELETEITEM
  // for each item, so this handles nodes that are still there when the state goes.
  ~TvState() { Free(&root); }
  // Deletes the descendants of n but not n itself, because the outermost call gets the root, which
  // is a member and not a heap object.
  static void Free(TvNode* n) {
    for (TvNode* k : n->kids) {
      Free(k);
      delete k;
    }
    n->kids.clear();
  }
};

HTREEITEM Handle(const TvNode* n) { return reinterpret_cast<HTREEITEM>(const_cast<TvNode*>(n)); }

// The node of a handle, or null for a handle that names no living item.
TvNode* NodeOf(TvState* s, HTREEITEM h) {
  // The handle is looked up by its value and not dereferenced, so a handle to an item already
  // deleted can be tested. Null is not in the set and gives null.
  auto* n = reinterpret_cast<TvNode*>(h);
  return s->live.count(n) ? n : nullptr;
}

// The parent a handle names when inserting or sorting: TVI_ROOT and null are the top.
TvNode* ParentOf(TvState* s, HTREEITEM h) {
  if (!h || h == TVI_ROOT) return &s->root;
  return NodeOf(s, h);
}

bool Expanded(const TvNode* n) { return (n->state & TVIS_EXPANDED) != 0; }

int Level(const TvNode* n) {
  // The walk counts the hidden root as well, so starting at -1 puts a root item at level 0 and its
  // child at level 1.
  int level = -1;
  for (const TvNode* p = n->parent; p; p = p->parent) ++level;
  return level;
}

void RefreshTreeView(HWND hwnd);

// ---- the owner's answers -------------------------------------------------------------

std::wstring TextOf(HWND hwnd, const TvNode* n) {
  // Callback text is not cached: each call asks the parent again. The parent may fill the buffer
  // or point pszText at its own string, and either is copied into the result before the buffer
  // goes out of scope. No answer leaves the zeroed buffer, hence an empty name.
  if (!n->textCallback) return n->text;
  wchar_t buffer[260] = {};
  NMTVDISPINFOW di{};
  di.item.mask = TVIF_TEXT;
  di.item.hItem = Handle(n);
  di.item.state = n->state;
  di.item.lParam = n->param;
  di.item.pszText = buffer;
  di.item.cchTextMax = 260;
  NotifyParent(hwnd, TVN_GETDISPINFOW, &di.hdr);
  return di.item.pszText && di.item.pszText != LPSTR_TEXTCALLBACKW ? di.item.pszText : L"";
}

int ChildrenOf(HWND hwnd, const TvNode* n) {
  if (n->children != I_CHILDRENCALLBACK) return n->children;
  // The record starts zeroed, so a parent that does not answer is taken to mean no children.
  NMTVDISPINFOW di{};
  di.item.mask = TVIF_CHILDREN;
  di.item.hItem = Handle(n);
  di.item.state = n->state;
  di.item.lParam = n->param;
  NotifyParent(hwnd, TVN_GETDISPINFOW, &di.hdr);
  return di.item.cChildren;
}

// Whether the item shows a button: its flag says so, or it has children.
bool HasChildren(HWND hwnd, const TvNode* n) { return !n->kids.empty() || ChildrenOf(hwnd, n) != 0; }

// The record of an item as the notifications carry it (no text).
TVITEMW Record(HWND hwnd, const TvNode* n) {
  TVITEMW it{};
  // No item gives an all-zero record, so a selection change from or to nothing carries a null
  // hItem.
  if (!n) return it;
  it.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
  it.hItem = Handle(n);
  it.state = n->state;
  it.stateMask = 0xFFFFFFFFu;
  it.iImage = n->image;
  it.iSelectedImage = n->selImage;
  // For a callback item this sends a TVN_GETDISPINFO of its own, so even building a record can
  // call into the parent.
  it.cChildren = n->children == I_CHILDRENCALLBACK ? ChildrenOf(hwnd, n) : n->children;
  it.lParam = n->param;
  return it;
}

// ---- rows ------------------------------------------------------------------------

// The items shown, top to bottom: the root items and the children of expanded items.
void Rows(const TvNode* n, std::vector<TvNode*>& out) {
  // Walks depth first, each item before its children. With A open over B and C, followed by D, the
  // rows are A, B, C, D, numbered 0 to 3. An open item below a closed one is left out. The list is
  // a snapshot: after a notification it may hold deleted nodes.
  for (TvNode* k : n->kids) {
    out.push_back(k);
    if (Expanded(k)) Rows(k, out);
  }
}
std::vector<TvNode*> Rows(TvState* s) {
  std::vector<TvNode*> rows;
  Rows(&s->root, rows);
  return rows;
}
// Gives -1 for an item that is not shown, such as one under a closed ancestor.
int RowOf(const std::vector<TvNode*>& rows, const TvNode* n) {
  const auto it = std::find(rows.begin(), rows.end(), n);
  return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

SIZE ListSize(HIMAGELIST list) {
  int w = 0, h = 0;
  if (list && ImageList_GetIconSize(list, &w, &h)) return SIZE{w, h};
  return SIZE{0, 0};
}

int FontHeight(const TvState* s) {
  // A memory DC is enough to measure with and needs no window. DeleteDC frees the DC, while the
  // font stays with its owner.
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, DrawFont(s->font));
  const int h = LineHeight(dc);
  DeleteDC(dc);
  return h;
}

int RowHeight(const TvState* s) {
  // A height set by TVM_SETITEMHEIGHT is used as it is, even when odd. The computed height is at
  // least 2, because a missing image list still contributes 1 and the sum is then made even, so
  // divisions by the row height never meet zero.
  if (s->itemHeight > 0) return s->itemHeight;
  int h = std::max({FontHeight(s) + 3, static_cast<int>(ListSize(s->normal).cy) + 1,
                    static_cast<int>(ListSize(s->stateList).cy) + 1});
  // A font height of 16 gives 19 and a 16 pixel icon gives 17; the larger, 19, becomes 20.
  return h + (h & 1);  // even, so that the dotted lines meet
}

int ClientHeight(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return rc.bottom;
}

// Counts whole rows only: a client height of 110 with rows of 20 gives 5. The minimum of 1 keeps
// paging and clamping working in a window lower than one row. Paint adds the partly visible row
// itself.
int PageRows(HWND hwnd, const TvState* s) { return std::max(1, ClientHeight(hwnd) / RowHeight(s)); }

// Whether the root items have lines and buttons before them.
bool LinesAtRoot(HWND hwnd) {
  const DWORD style = StyleOf(hwnd);
  return (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
}

// All rectangles are in client coordinates. A part the item does not have stays zeroed, and
// callers test right against 0 to see whether it is there. The button rectangle covers the whole
// indent step, whether or not a button is drawn in it.
struct Parts {
  RECT row{}, button{}, stateIcon{}, icon{}, label{};
};

int TextWidth(HWND hwnd, const TvState* s, const std::wstring& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, DrawFont(s->font));
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  DeleteDC(dc);
  (void)hwnd;
  return size.cx;
}

// Where the parts of the item in row `row` lie; the button column is the
// indent step before the item, which the root items have only with lines at root.
Parts PartsOf(HWND hwnd, TvState* s, const TvNode* n, int row) {
  // Lays the parts out from left to right, each one moving x on. With an indent of 19, lines at
  // root and 16 pixel icons, a level 1 item has its button at 19 to 38, its icon at 38 to 54 and
  // its label from 57. Row 7 with top 5 and a height of 20 starts at y 40.
  Parts p;
  const int h = RowHeight(s);
  const int y = (row - s->top) * h;
  RECT rc;
  GetClientRect(hwnd, &rc);
  p.row = RECT{0, y, rc.right, y + h};
  const int steps = Level(n) + (LinesAtRoot(hwnd) ? 1 : 0);
  int x = steps * s->indent;
  if (steps > 0) p.button = RECT{x - s->indent, y, x, y + h};
  const SIZE st = ListSize(s->stateList);
  // A state image index of zero means no state image, and then no room is reserved for one.
  if (s->stateList && (n->state & TVIS_STATEIMAGEMASK)) {
    p.stateIcon = RECT{x, y + (h - st.cy) / 2, x + st.cx, y + (h - st.cy) / 2 + st.cy};
    x += st.cx;
  }
  const SIZE im = ListSize(s->normal);
  if (s->normal) {
    p.icon = RECT{x, y + (h - im.cy) / 2, x + im.cx, y + (h - im.cy) / 2 + im.cy};
    x += im.cx + 3;
  }
  // The 4 extra pixels are the margins of the name: Paint starts the text 2 pixels in, which
  // leaves 2 after it. For a callback item, TextOf asks the parent here.
  p.label = RECT{x, y, x + TextWidth(hwnd, s, TextOf(hwnd, n)) + 4, y + h};
  return p;
}

// Whether the item's name runs past the tree's right edge (then it is drawn
// ending in an ellipsis, and the tip shows it whole).
bool NameCut(HWND hwnd, const Parts& p) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return p.label.right > rc.right;
}

// ---- the tip of a cut name -------------------------------------------------------

TOOLINFOW TipTool(HWND hwnd) {
  // The tooltip control identifies a tool by hwnd and uId, so adding, updating, showing and hiding
  // all build the same record here. TTF_TRACK leaves showing and placing the tip to this code, and
  // TTF_ABSOLUTE keeps it at the exact point given.
  TOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
  ti.hwnd = hwnd;
  ti.uId = reinterpret_cast<UINT_PTR>(hwnd);
  return ti;
}

void HideTip(HWND hwnd, TvState* s) {
  if (!s->tipped) return;
  // The tip window is only deactivated and stays for the next cut name. Clearing tipped is what
  // lets ShowTip show the same item again later.
  s->tipped = nullptr;
  if (!s->tip || !IsWindow(s->tip)) return;
  TOOLINFOW ti = TipTool(hwnd);
  SendMessageW(s->tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
}

// Shows the whole name of n by its cut label.
void ShowTip(HWND hwnd, TvState* s, const TvNode* n, const Parts& p) {
  // Mouse moves over the same item end here, so the text and position are not sent again for each
  // one.
  if (s->tipped == n) return;
  // The window is made the first time a name needs it, and again if it has been destroyed since.
  // The tool is added once per window; its real text follows in the update below.
  if (!s->tip || !IsWindow(s->tip)) {
    s->tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0,
                             0, 0, hwnd, nullptr, nullptr, nullptr);
    if (!s->tip) return;
    TOOLINFOW ti = TipTool(hwnd);
    ti.lpszText = const_cast<LPWSTR>(L"");
    SendMessageW(s->tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  std::wstring text = TextOf(hwnd, n);
  TOOLINFOW ti = TipTool(hwnd);
  ti.lpszText = text.data();
  SendMessageW(s->tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
  // Just under the row, where the pointer resting on the name does not cover
  // it (a tip under the pointer would take the pointer from the tree).
  POINT at{p.label.left, p.label.bottom + 1};
  ClientToScreen(hwnd, &at);
  SendMessageW(s->tip, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
  SendMessageW(s->tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
  s->tipped = n;
}

// ---- scrolling -------------------------------------------------------------------

void SyncBar(HWND hwnd, TvState* s, int count) {
  const int page = PageRows(hwnd, s);
  // Rows may have gone since the last call, so top is brought back into range first, even for a
  // tree without a scroll bar. With a page of 8 and top at 12, a drop to 10 rows moves top to 2.
  s->top = std::clamp(s->top, 0, std::max(0, count - page));
  if (StyleOf(hwnd) & TVS_NOSCROLL) return;
  const bool needed = count > page;
  // ShowScrollBar is called only on a real change. Showing or hiding the bar alters the client
  // area and can bring a WM_SIZE, which leads back here through RefreshTreeView; the comparison
  // stops that from repeating.
  if (needed != ((StyleOf(hwnd) & WS_VSCROLL) != 0)) {
    ShowScrollBar(hwnd, SB_VERT, needed);
    if (!needed) s->top = 0;
  }
  s->barShown = needed;
  if (!needed) return;
  // The largest thumb position is nMax - nPage + 1, which is why the range ends at count - 1. For
  // 20 rows and a page of 8 that is 19 - 8 + 1 = 12, the same limit the clamp above sets for top.
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, count - 1),
                static_cast<UINT>(PageRows(hwnd, s)), s->top, 0};
  // Reads the bar's current values so that an unchanged one is not set and redrawn at every
  // refresh.
  SCROLLINFO now{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
  if (GetScrollInfo(hwnd, SB_VERT, &now) && now.nMax == si.nMax && now.nPage == si.nPage && now.nPos == si.nPos)
    return;
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// To be called after a change to the rows, their height or their look: it counts the rows anew,
// corrects top and the scroll bar, and then asks for a repaint.
void RefreshTreeView(HWND hwnd) {
  if (auto* s = StateOf<TvState>(hwnd)) SyncBar(hwnd, s, static_cast<int>(Rows(s).size()));
  InvalidateRect(hwnd, nullptr, TRUE);
}

void ScrollTo(HWND hwnd, TvState* s, int top) {
  const int count = static_cast<int>(Rows(s).size());
  // Callers may pass positions out of range and rely on this clamp. A position equal to the
  // current one ends without a repaint.
  top = std::clamp(top, 0, std::max(0, count - PageRows(hwnd, s)));
  if (top == s->top) return;
  s->top = top;
  RefreshTreeView(hwnd);
}

void BarScroll(HWND hwnd, TvState* s, WORD code) {
  const int page = PageRows(hwnd, s);
  int top = s->top;
  switch (code) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= page; break;
    case SB_PAGEDOWN: top += page; break;
    case SB_TOP: top = 0; break;
    // The row count lies past the last valid top; ScrollTo brings it back to the start of the last
    // page.
    case SB_BOTTOM: top = static_cast<int>(Rows(s).size()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The position is read from the scroll bar because the one packed into the message's wParam
      // has only 16 bits.
      SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
      if (GetScrollInfo(hwnd, SB_VERT, &si)) top = si.nTrackPos;
      break;
    }
    default: return;
  }
  ScrollTo(hwnd, s, top);
}

// ---- expanding, selecting, deleting -----------------------------------------------

bool Expand(HWND hwnd, TvState* s, TvNode* n, UINT code, UINT action);

// Brings a row into view: its closed ancestors open, the rows scroll to it.
void EnsureVisible(HWND hwnd, TvState* s, TvNode* n) {
  // The ancestors are gathered from the inside out and opened from the outside in, so each one is
  // already visible when it opens. Opening sends the expanding notifications, and the parent may
  // refuse.
  std::vector<TvNode*> up;
  for (TvNode* p = n->parent; p && p != &s->root; p = p->parent) up.push_back(p);
  for (auto it = up.rbegin(); it != up.rend(); ++it)
    if (!Expanded(*it)) Expand(hwnd, s, *it, TVE_EXPAND, TVE_EXPAND);
  // The parent may have deleted the item while its ancestors were opening.
  if (!s->live.count(n)) return;
  const std::vector<TvNode*> rows = Rows(s);
  const int row = RowOf(rows, n);
  // The item is still hidden when an ancestor did not open, so there is nothing to scroll to.
  if (row < 0) return;
  const int page = PageRows(hwnd, s);
  // Scrolls the least distance that shows the row. With top 5 and a page of 8, rows 5 to 12 are in
  // view: row 3 makes top 3, and row 15 makes it 15 - 8 + 1 = 8.
  if (row < s->top) ScrollTo(hwnd, s, row);
  else if (row >= s->top + page) ScrollTo(hwnd, s, row - page + 1);
}

// Moves the caret with TVN_SELCHANGING (which may refuse) and TVN_SELCHANGED.
bool SelectCaret(HWND hwnd, TvState* s, TvNode* to, UINT action) {
  // Selecting the caret again sends no selection notifications but still brings the item into
  // view.
  if (to == s->caret) {
    if (to) EnsureVisible(hwnd, s, to);
    return true;
  }
  TvNode* from = s->caret;
  NMTREEVIEWW nm{};
  nm.action = action;
  nm.itemOld = Record(hwnd, from);
  nm.itemNew = Record(hwnd, to);
  // The record shows the new item as selected before the node itself is, since the parent may
  // still refuse. Up to that reply nothing in the tree has changed.
  if (to) nm.itemNew.state |= TVIS_SELECTED;
  if (NotifyParent(hwnd, TVN_SELCHANGINGW, &nm.hdr)) return false;
  // The parent may have deleted either item meanwhile.
  if (to && !s->live.count(to)) return false;
  // A previous item that was deleted meanwhile becomes null, so the second notification reports no
  // old item instead of reading freed memory.
  if (from && s->live.count(from)) from->state &= ~TVIS_SELECTED;
  else from = nullptr;
  // The pointer and the bit are set before EnsureVisible, because opening ancestors notifies the
  // parent, which should then find the new selection in place.
  s->caret = to;
  if (to) {
    to->state |= TVIS_SELECTED;
    EnsureVisible(hwnd, s, to);
    if (!s->live.count(to)) return false;
  }
  // The records are built again because both items' state bits have changed since the first
  // notification.
  nm = NMTREEVIEWW{};
  nm.action = action;
  nm.itemOld = Record(hwnd, from);
  nm.itemNew = Record(hwnd, to);
  NotifyParent(hwnd, TVN_SELCHANGEDW, &nm.hdr);
  RefreshTreeView(hwnd);
  return true;
}

// An item counts as inside itself. Delete relies on that to catch the caret on the very item being
// deleted, while Expand excludes that case explicitly.
bool Inside(const TvNode* n, const TvNode* ancestor) {
  for (const TvNode* p = n; p; p = p->parent)
    if (p == ancestor) return true;
  return false;
}

// Deletes the children of n, then n (unless it is the hidden root), each
// with TVN_DELETEITEM, last child first, before the item leaves the tree.
void DeleteTree(HWND hwnd, TvState* s, TvNode* n) {
  // Each pass reads the last child anew, as notifications may change the vector. The recursive
  // call unlinks the child it deletes, which is what brings the loop to its end.
  while (!n->kids.empty()) {
    TvNode* k = n->kids.back();
    DeleteTree(hwnd, s, k);
  }
  // The hidden root is part of TvState, so it is emptied but never unlinked or deleted.
  if (n == &s->root) return;
  NMTREEVIEWW nm{};
  nm.action = TVC_UNKNOWN;
  nm.itemOld = Record(hwnd, n);
  // The node is still linked and live at this point, so the parent can query it, for instance for
  // its param, while handling the notification.
  NotifyParent(hwnd, TVN_DELETEITEMW, &nm.hdr);
  // Whatever the parent inserted under it meanwhile goes with it.
  while (!n->kids.empty()) DeleteTree(hwnd, s, n->kids.back());
  // Each pointer the state keeps to this node is cleared before the delete, since later code
  // follows caret and drop without looking them up in live.
  if (s->caret == n) s->caret = nullptr;
  if (s->drop == n) s->drop = nullptr;
  if (s->tipped == n) HideTip(hwnd, s);
  auto& siblings = n->parent->kids;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), n), siblings.end());
  s->live.erase(n);
  delete n;
}

bool Delete(HWND hwnd, TvState* s, HTREEITEM h) {
  if (!h || h == TVI_ROOT) {
    s->caret = nullptr;  // the whole tree goes: no item is left to select
    DeleteTree(hwnd, s, &s->root);
    s->top = 0;
    RefreshTreeView(hwnd);
    return true;
  }
  TvNode* n = NodeOf(s, h);
  if (!n) return false;
  // The caret leaves the doomed subtree while all its nodes still exist, so the selection
  // notifications can carry both items.
  if (s->caret && Inside(s->caret, n)) {
    // The selection moves to the next item of the same parent, else the one
    // before, else the parent.
    auto& sib = n->parent->kids;
    // Among siblings A, B and C, deleting B selects C and deleting C selects B. Deleting an only
    // child selects its parent, and deleting the only root item selects nothing.
    const auto at = std::find(sib.begin(), sib.end(), n) - sib.begin();
    TvNode* to = static_cast<size_t>(at + 1) < sib.size() ? sib[static_cast<size_t>(at + 1)]
                 : at > 0                                 ? sib[static_cast<size_t>(at - 1)]
                 : n->parent != &s->root                  ? n->parent
                                                          : nullptr;
    // The parent may refuse the move, but the deletion goes on, so the caret is then dropped
    // without asking.
    if (!SelectCaret(hwnd, s, to, TVC_UNKNOWN)) {
      if (s->caret) s->caret->state &= ~TVIS_SELECTED;
      s->caret = nullptr;
    }
    // The parent may have deleted the item itself during the selection notifications; the request
    // then counts as done.
    if (!s->live.count(n)) {
      RefreshTreeView(hwnd);
      return true;
    }
  }
  DeleteTree(hwnd, s, n);
  RefreshTreeView(hwnd);
  return true;
}

bool Expand(HWND hwnd, TvState* s, TvNode* n, UINT code, UINT action) {
  // TVE_TOGGLE is the two bits of TVE_COLLAPSE and TVE_EXPAND together, so the mask yields the
  // basic action and leaves out flags such as TVE_COLLAPSERESET.
  const UINT kind = code & TVE_TOGGLE;
  const bool open = kind == TVE_EXPAND || (kind == TVE_TOGGLE && !Expanded(n));
  if (open == Expanded(n)) {
    // Already so; a collapse with reset still drops the children.
    if (!open && (code & TVE_COLLAPSERESET)) {
      while (!n->kids.empty()) DeleteTree(hwnd, s, n->kids.back());
      n->state &= ~TVIS_EXPANDEDONCE;
      RefreshTreeView(hwnd);
    }
    // With nothing to change, collapsing a closed item reports success and expanding an open one
    // reports failure. Neither sends a notification.
    return !open;
  }
  if (open && !HasChildren(hwnd, n)) return false;
  NMTREEVIEWW nm{};
  nm.action = open ? TVE_EXPAND : TVE_COLLAPSE;
  (void)action;
  nm.itemNew = Record(hwnd, n);
  // A nonzero reply refuses the change. For lazy filling this is where the parent inserts the
  // children, so whether the item really has some is checked only afterwards.
  if (NotifyParent(hwnd, TVN_ITEMEXPANDINGW, &nm.hdr)) return false;
  if (!s->live.count(n)) return false;
  if (open) {
    n->state |= TVIS_EXPANDEDONCE;
    // An item whose owner gave it no children loses its button.
    if (n->kids.empty()) {
      // A callback flag is kept, so the parent is asked again next time. A stored flag becomes 0,
      // and the button is gone at the next paint.
      if (n->children != I_CHILDRENCALLBACK) n->children = 0;
      RefreshTreeView(hwnd);
      return false;
    }
    n->state |= TVIS_EXPANDED;
  } else {
    // The bit is cleared before the caret moves, so that the scrolling inside SelectCaret works
    // with the rows of the closed tree. The caret moves to n because its old item is no longer
    // shown.
    n->state &= ~TVIS_EXPANDED;
    if (s->caret && s->caret != n && Inside(s->caret, n)) SelectCaret(hwnd, s, n, TVC_UNKNOWN);
    if (!s->live.count(n)) return false;
    if (code & TVE_COLLAPSERESET) {
      while (!n->kids.empty()) DeleteTree(hwnd, s, n->kids.back());
      // After a reset the children are gone, so the next expansion counts as the first again.
      n->state &= ~TVIS_EXPANDEDONCE;
    }
  }
  nm = NMTREEVIEWW{};
  nm.action = open ? TVE_EXPAND : TVE_COLLAPSE;
  nm.itemNew = Record(hwnd, n);
  NotifyParent(hwnd, TVN_ITEMEXPANDEDW, &nm.hdr);
  RefreshTreeView(hwnd);
  return true;
}

// ---- items -----------------------------------------------------------------------

void ApplyFields(HWND hwnd, TvState* s, TvNode* n, const TVITEMW& it) {
  // Only fields named in the mask change, so a TVM_SETITEM for one field leaves the others alone.
  // A null text pointer stores an empty name.
  if (it.mask & TVIF_TEXT) {
    n->textCallback = it.pszText == LPSTR_TEXTCALLBACKW;
    n->text = (n->textCallback || !it.pszText) ? L"" : it.pszText;
  }
  if (it.mask & TVIF_IMAGE) n->image = it.iImage;
  if (it.mask & TVIF_SELECTEDIMAGE) n->selImage = it.iSelectedImage;
  if (it.mask & TVIF_CHILDREN) n->children = it.cChildren;
  if (it.mask & TVIF_PARAM) n->param = it.lParam;
  if (it.mask & TVIF_STATE) {
    const UINT mask = it.stateMask;
    // Bits outside stateMask keep their old value: 0x1020 with mask 0xF000 and new state 0x2000
    // becomes 0x2020.
    n->state = (n->state & ~mask) | (it.state & mask);
    // The caret and the drop target are the control's: the bits follow them.
    if (mask & TVIS_SELECTED) {
      // Moving the caret this way sends no TVN_SELCHANGING or TVN_SELCHANGED. The old caret loses
      // its bit so that one item at most is selected.
      if (n->state & TVIS_SELECTED) {
        if (s->caret && s->caret != n) s->caret->state &= ~TVIS_SELECTED;
        s->caret = n;
      } else if (s->caret == n) {
        s->caret = nullptr;
      }
    }
  }
  (void)hwnd;
}

HTREEITEM Insert(HWND hwnd, TvState* s, const TVINSERTSTRUCTW* is) {
  if (!is) return nullptr;
  TvNode* parent = ParentOf(s, is->hParent);
  if (!parent) return nullptr;
  // The unique_ptr owns the node until it is placed; after release, the parent's kids own it.
  auto node = std::make_unique<TvNode>();
  TVITEMW it = is->item;
  // The state is left out here because ApplyFields would make a node with TVIS_SELECTED the caret
  // before it is in the tree. It is stored just below without the selected and drop bits, which
  // the control sets itself.
  it.mask &= ~TVIF_STATE;
  ApplyFields(hwnd, s, node.get(), it);
  if (is->item.mask & TVIF_STATE)
    node->state = is->item.state & is->item.stateMask & ~(TVIS_SELECTED | TVIS_DROPHILITED);
  node->parent = parent;
  auto& kids = parent->kids;
  // The end is the default place. It also serves when hInsertAfter names an item that is not a
  // child of this parent.
  size_t at = kids.size();
  const HTREEITEM after = is->hInsertAfter;
  if (after == TVI_FIRST) {
    at = 0;
  } else if (after == TVI_SORT) {
    // Passes every sibling whose name is less or equal, ignoring case, so a new item follows those
    // of the same name. The place is right only if the siblings are already in order.
    at = 0;
    while (at < kids.size() && _wcsicmp(TextOf(hwnd, kids[at]).c_str(), TextOf(hwnd, node.get()).c_str()) <= 0) ++at;
  } else if (after && after != TVI_LAST && after != TVI_ROOT) {
    const auto it2 = std::find(kids.begin(), kids.end(), reinterpret_cast<TvNode*>(after));
    if (it2 != kids.end()) at = static_cast<size_t>(it2 - kids.begin()) + 1;
  }
  TvNode* n = node.release();
  kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(at), n);
  s->live.insert(n);
  RefreshTreeView(hwnd);
  return Handle(n);
}

bool GetItem(HWND hwnd, TvState* s, TVITEMW* it) {
  if (!it) return false;
  TvNode* n = NodeOf(s, it->hItem);
  if (!n) return false;
  if ((it->mask & TVIF_TEXT) && it->pszText && it->pszText != LPSTR_TEXTCALLBACKW && it->cchTextMax > 0) {
    const std::wstring text = TextOf(hwnd, n);
    // One place is kept for the terminator: a buffer of 5 characters receives "fold" from "folder"
    // and then the null.
    const size_t count = std::min(text.size(), static_cast<size_t>(it->cchTextMax) - 1);
    wmemcpy(it->pszText, text.c_str(), count);
    it->pszText[count] = L'\0';
  }
  if (it->mask & TVIF_IMAGE) it->iImage = n->image;
  if (it->mask & TVIF_SELECTEDIMAGE) it->iSelectedImage = n->selImage;
  if (it->mask & TVIF_CHILDREN) it->cChildren = ChildrenOf(hwnd, n);
  if (it->mask & TVIF_PARAM) it->lParam = n->param;
  if (it->mask & TVIF_STATE) it->state = n->state & it->stateMask;
  return true;
}

TvNode* Next(TvState* s, TvNode* n, UINT code) {
  const std::vector<TvNode*> rows = Rows(s);
  // The codes here need no starting item. Those in the second switch do, and apart from TVGN_CHILD
  // they must not be given the hidden root, which has no parent.
  switch (code) {
    case TVGN_ROOT: return s->root.kids.empty() ? nullptr : s->root.kids.front();
    case TVGN_CARET: return s->caret;
    case TVGN_DROPHILITE: return s->drop;
    case TVGN_FIRSTVISIBLE: return s->top < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(s->top)] : nullptr;
    // This is the last row of the opened tree, which may lie far below the window's lower edge.
    case TVGN_LASTVISIBLE: return rows.empty() ? nullptr : rows.back();
    default: break;
  }
  if (!n) return nullptr;
  switch (code) {
    case TVGN_CHILD: return n->kids.empty() ? nullptr : n->kids.front();
    // The hidden root is never handed out, so a root item reports no parent.
    case TVGN_PARENT: return n->parent == &s->root ? nullptr : n->parent;
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
      const auto& sib = n->parent->kids;
      const auto at = std::find(sib.begin(), sib.end(), n) - sib.begin();
      const auto to = at + (code == TVGN_NEXT ? 1 : -1);
      return to >= 0 && static_cast<size_t>(to) < sib.size() ? sib[static_cast<size_t>(to)] : nullptr;
    }
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      const int row = RowOf(rows, n);
      if (row < 0) return nullptr;
      const int to = row + (code == TVGN_NEXTVISIBLE ? 1 : -1);
      return to >= 0 && to < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(to)] : nullptr;
    }
    default: return nullptr;
  }
}

// ---- hit tests, mouse and keys ---------------------------------------------------------

TvNode* HitTest(HWND hwnd, TvState* s, POINT pt, UINT* flags) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  *flags = 0;
  // Outside the client area the flags can combine, such as above and to the left, and no item is
  // returned.
  if (pt.y < 0) *flags |= TVHT_ABOVE;
  if (pt.y >= rc.bottom) *flags |= TVHT_BELOW;
  if (pt.x < 0) *flags |= TVHT_TOLEFT;
  if (pt.x >= rc.right) *flags |= TVHT_TORIGHT;
  if (*flags) return nullptr;
  const std::vector<TvNode*> rows = Rows(s);
  // With top 5 and rows of 20, a y of 45 falls in row 5 + 2 = 7.
  const int row = s->top + pt.y / RowHeight(s);
  if (row < 0 || row >= static_cast<int>(rows.size())) {
    *flags = TVHT_NOWHERE;
    return nullptr;
  }
  TvNode* n = rows[static_cast<size_t>(row)];
  const Parts p = PartsOf(hwnd, s, n, row);
  // The item's own area starts at the leftmost part it has: the state icon, else the icon, else
  // the label. What lies before it is indent.
  const int first = p.stateIcon.right ? p.stateIcon.left : p.icon.right ? p.icon.left : p.label.left;
  if (PointIn(p.button, pt))
    *flags = (StyleOf(hwnd) & TVS_HASBUTTONS) && HasChildren(hwnd, n) ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
  else if (pt.x < first) *flags = TVHT_ONITEMINDENT;
  else if (PointIn(p.stateIcon, pt)) *flags = TVHT_ONITEMSTATEICON;
  else if (PointIn(p.icon, pt)) *flags = TVHT_ONITEMICON;
  else if (pt.x >= p.label.right) *flags = TVHT_ONITEMRIGHT;
  else *flags = TVHT_ONITEMLABEL;
  return n;
}

bool OnItem(HWND hwnd, UINT flags) {
  // TVHT_ONITEM combines the icon, label and state icon flags. Full row selection adds the indent
  // and the space to the right, but not the button.
  if (flags & TVHT_ONITEM) return true;
  return (StyleOf(hwnd) & TVS_FULLROWSELECT) && (flags & (TVHT_ONITEMRIGHT | TVHT_ONITEMINDENT));
}

void Key(HWND hwnd, TvState* s, WPARAM vk) {
  NMTVKEYDOWN kd{};
  kd.wVKey = static_cast<WORD>(vk);
  NotifyParent(hwnd, TVN_KEYDOWN, &kd.hdr);
  // The rows are taken after TVN_KEYDOWN, so changes the parent made in response are already in
  // them.
  const std::vector<TvNode*> rows = Rows(s);
  if (rows.empty()) return;
  TvNode* cur = s->caret;
  // Stays -1 without a caret; Down then goes to row 0, as do Up and the page keys.
  int row = cur ? RowOf(rows, cur) : -1;
  const int last = static_cast<int>(rows.size()) - 1;
  const int page = PageRows(hwnd, s);
  int to = row;
  switch (vk) {
    case VK_RETURN: {
      NMHDR hdr{};
      NotifyParent(hwnd, NM_RETURN, &hdr);
      return;
    }
    case VK_UP: to = row < 0 ? 0 : row - 1; break;
    case VK_DOWN: to = row + 1; break;
    // A page move keeps one row of overlap: with a page of 8, Page Down from row 3 goes to row 10.
    case VK_PRIOR: to = row < 0 ? 0 : row - page + 1; break;
    case VK_NEXT: to = row < 0 ? 0 : row + page - 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = last; break;
    case VK_ADD:
      if (cur) Expand(hwnd, s, cur, TVE_EXPAND, TVC_BYKEYBOARD);
      return;
    case VK_SUBTRACT:
      if (cur) Expand(hwnd, s, cur, TVE_COLLAPSE, TVC_BYKEYBOARD);
      return;
    // Left closes an open item, and on a closed one goes to its parent. Right mirrors this: it
    // opens a closed item, then goes to the first child.
    case VK_LEFT:
      if (!cur) return;
      if (Expanded(cur)) Expand(hwnd, s, cur, TVE_COLLAPSE, TVC_BYKEYBOARD);
      else if (cur->parent != &s->root) SelectCaret(hwnd, s, cur->parent, TVC_BYKEYBOARD);
      return;
    case VK_RIGHT:
      if (!cur) return;
      if (!Expanded(cur)) Expand(hwnd, s, cur, TVE_EXPAND, TVC_BYKEYBOARD);
      else if (!cur->kids.empty()) SelectCaret(hwnd, s, cur->kids.front(), TVC_BYKEYBOARD);
      return;
    default: return;
  }
  // Up from row 0 asks for -1 and Down from the last row for one too many; both stay on the row
  // they were on.
  to = std::clamp(to, 0, last);
  SelectCaret(hwnd, s, rows[static_cast<size_t>(to)], TVC_BYKEYBOARD);
}

void Press(HWND hwnd, TvState* s, POINT pt, bool twice) {
  UINT flags = 0;
  TvNode* n = HitTest(hwnd, s, pt, &flags);
  if (!n) return;
  // The button toggles on a second press as well and leaves the caret to Expand, which moves it
  // only when it would be hidden.
  if (flags & TVHT_ONITEMBUTTON) {
    Expand(hwnd, s, n, TVE_TOGGLE, TVC_BYMOUSE);
    return;
  }
  if (!OnItem(hwnd, flags)) return;
  if (!twice) {
    SelectCaret(hwnd, s, n, TVC_BYMOUSE);
    return;
  }
  NMHDR hdr{};
  // A nonzero reply to NM_DBLCLK suppresses the toggle. The item is looked up after the
  // notification because the parent may have deleted it.
  if (!NotifyParent(hwnd, NM_DBLCLK, &hdr) && s->live.count(n)) Expand(hwnd, s, n, TVE_TOGGLE, TVC_BYMOUSE);
}

// ---- painting --------------------------------------------------------------------

COLORREF BkColour(const TvState* s) { return s->bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : s->bk; }
// CLR_NONE means no colour was set. The system colour is read at each use, so a changed colour
// scheme shows at the next paint.
COLORREF InkColour(const TvState* s) { return s->text == CLR_NONE ? GetSysColor(COLOR_WINDOWTEXT) : s->text; }
COLORREF LineColour(const TvState* s) { return s->line == CLR_DEFAULT ? GetSysColor(COLOR_GRAYTEXT) : s->line; }

// Dotted lines: every other pixel.
void DotsH(HDC dc, int x0, int x1, int y, COLORREF c) {
  // Dots fall where x + y is even, whatever the starting point: from x0 5 at y 10 the first is at
  // 6. DotsV keeps the same rule, so horizontal and vertical lines join without a break in the
  // pattern.
  for (int x = x0 + ((x0 + y) & 1); x < x1; x += 2) SetPixel(dc, x, y, c);
}
void DotsV(HDC dc, int x, int y0, int y1, COLORREF c) {
  for (int y = y0 + ((x + y0) & 1); y < y1; y += 2) SetPixel(dc, x, y, c);
}

bool HasNextSibling(const TvNode* n) { return n->parent && n->parent->kids.back() != n; }

void DrawLines(HWND hwnd, TvState* s, HDC dc, const TvNode* n, const Parts& p) {
  if (!(StyleOf(hwnd) & TVS_HASLINES) || p.button.right == 0) return;
  const COLORREF c = LineColour(s);
  const int cx = (p.button.left + p.button.right) / 2, cy = (p.row.top + p.row.bottom) / 2;
  const bool first = n->parent->kids.front() == n && n->parent == &s->root;
  // The first root item has nothing above it, so its line starts at the middle. A last sibling's
  // line stops there, and cy + 1 still includes the middle pixel because the end is exclusive.
  DotsV(dc, cx, first ? cy : p.row.top, HasNextSibling(n) ? p.row.bottom : cy + 1, c);
  DotsH(dc, cx, p.button.right, cy, c);
  // The lines of the ancestors that have siblings still to come.
  int x = cx;
  for (const TvNode* a = n->parent; a && a != &s->root; a = a->parent) {
    // Each ancestor's line lies one indent step further left. Without lines at root, the root
    // items have no column, x goes negative and the walk ends.
    x -= s->indent;
    if (x < 0) break;
    if (HasNextSibling(a)) DotsV(dc, x, p.row.top, p.row.bottom, c);
  }
}

void DrawButton(HWND hwnd, TvState* s, HDC dc, const TvNode* n, const Parts& p) {
  if (!(StyleOf(hwnd) & TVS_HASBUTTONS) || p.button.right == 0 || !HasChildren(hwnd, n)) return;
  const int cx = (p.button.left + p.button.right) / 2, cy = (p.row.top + p.row.bottom) / 2;
  // Right and bottom are exclusive, so the box is 9 by 9 pixels around the centre. The minus is 5
  // pixels wide, and a closed item gets the upright stroke that turns it into a plus.
  const RECT box{cx - 4, cy - 4, cx + 5, cy + 5};
  FillSolid(dc, box, BkColour(s));
  Frame3d(dc, box, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
  const COLORREF ink = InkColour(s);
  FillSolid(dc, RECT{cx - 2, cy, cx + 3, cy + 1}, ink);
  if (!Expanded(n)) FillSolid(dc, RECT{cx, cy - 2, cx + 1, cy + 3}, ink);
}

LRESULT Custom(HWND hwnd, NMTVCUSTOMDRAW* cd, DWORD stage) {
  cd->nmcd.dwDrawStage = stage;
  return NotifyParent(hwnd, NM_CUSTOMDRAW, &cd->nmcd.hdr);
}

void Paint(HWND hwnd, TvState* s, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillSolid(dc, rc, BkColour(s));
  HGDIOBJ oldFont = SelectObject(dc, DrawFont(s->font));
  NMTVCUSTOMDRAW cd{};
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = rc;
  // This reply governs the whole paint: whether the default drawing runs, whether each item is
  // announced and whether a closing notification follows.
  const LRESULT whole = Custom(hwnd, &cd, CDDS_PREPAINT);
  if (!(whole & CDRF_SKIPDEFAULT)) {
    const std::vector<TvNode*> rows = Rows(s);
    // One row more than a page is drawn to fill the part of a row left at the bottom edge.
    const int end = std::min(static_cast<int>(rows.size()), s->top + PageRows(hwnd, s) + 1);
    const bool showSel = s->focus || (StyleOf(hwnd) & TVS_SHOWSELALWAYS);
    SetBkMode(dc, TRANSPARENT);
    for (int row = s->top; row < end; ++row) {
      TvNode* n = rows[static_cast<size_t>(row)];
      const Parts p = PartsOf(hwnd, s, n, row);
      const bool selected = (n == s->caret && showSel) || n == s->drop || (n->state & TVIS_DROPHILITED);
      // The record is reset for each row, so colours the parent set for one item do not carry over
      // to the next.
      cd = NMTVCUSTOMDRAW{};
      cd.nmcd.hdc = dc;
      cd.nmcd.rc = p.row;
      cd.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(n);
      cd.nmcd.lItemlParam = n->param;
      cd.nmcd.uItemState = ((n->state & TVIS_SELECTED) ? CDIS_SELECTED : 0) | (n == s->caret && s->focus ? CDIS_FOCUS : 0);
      // The colours are filled in before the item notification so that the parent can replace
      // them; the values left in cd afterwards are the ones drawn with.
      cd.clrText = selected ? GetSysColor(s->focus ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT) : InkColour(s);
      cd.clrTextBk = selected ? GetSysColor(s->focus ? COLOR_HIGHLIGHT : COLOR_BTNFACE) : BkColour(s);
      cd.iLevel = Level(n);
      LRESULT answer = CDRF_DODEFAULT;
      if (whole & CDRF_NOTIFYITEMDRAW) answer = Custom(hwnd, &cd, CDDS_ITEMPREPAINT);
      // The rest of the snapshot may hold deleted nodes too, so the loop stops instead of going on
      // to the next row.
      if (!s->live.count(n)) break;  // the parent changed the tree while drawing
      if (!(answer & CDRF_SKIPDEFAULT)) {
        DrawLines(hwnd, s, dc, n, p);
        DrawButton(hwnd, s, dc, n, p);
        // The state image index sits in bits 12 to 15 of the state: 0x2000 selects image 2.
        if (p.stateIcon.right)
          ImageList_Draw(s->stateList, static_cast<int>((n->state & TVIS_STATEIMAGEMASK) >> 12), dc, p.stateIcon.left,
                         p.stateIcon.top, ILD_NORMAL);
        if (s->normal) {
          const int image = n == s->caret ? n->selImage : n->image;
          ImageList_Draw(s->normal, image, dc, p.icon.left, p.icon.top, ILD_NORMAL);
        }
        RECT label = p.label;
        const bool cut = NameCut(hwnd, p);
        // A cut label is pulled back to the window's edge, since DrawTextW places the ellipsis
        // according to the rectangle it gets.
        if (cut || (StyleOf(hwnd) & TVS_FULLROWSELECT)) label.right = p.row.right;
        // The window is already filled with the background colour, so only a differing one needs
        // painting.
        if (selected || cd.clrTextBk != BkColour(s)) FillSolid(dc, label, cd.clrTextBk);
        SetTextColor(dc, cd.clrText);
        const std::wstring text = TextOf(hwnd, n);
        RECT textRc{label.left + 2, label.top, label.right, label.bottom};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRc,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (cut ? DT_END_ELLIPSIS : 0));
        if (n == s->caret && s->focus) DrawFocusRect(dc, &label);
      }
      if (answer & CDRF_NOTIFYPOSTPAINT) Custom(hwnd, &cd, CDDS_ITEMPOSTPAINT);
    }
  }
  if (whole & CDRF_NOTIFYPOSTPAINT) {
    cd = NMTVCUSTOMDRAW{};
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = rc;
    Custom(hwnd, &cd, CDDS_POSTPAINT);
  }
  SelectObject(dc, oldFont);
}

int CompareText(HWND hwnd, const TvNode* a, const TvNode* b) {
  return _wcsicmp(TextOf(hwnd, a).c_str(), TextOf(hwnd, b).c_str());
}

void SortByText(HWND hwnd, TvNode* n, bool recurse) {
  // The sort is stable and ignores case, so items with equal names keep their order. Callback
  // items are asked for their text at each comparison.
  std::stable_sort(n->kids.begin(), n->kids.end(),
                   [&](const TvNode* a, const TvNode* b) { return CompareText(hwnd, a, b) < 0; });
  if (recurse)
    for (TvNode* k : n->kids) SortByText(hwnd, k, true);
}

}  // namespace

LRESULT TreeViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* s = StateOf<TvState>(hwnd);
  if (LRESULT r = 0; CommonMessage<kKeepsFont>(hwnd, s, msg, wParam, lParam, r)) {
    // A new font may change the row height, and with it the page size and the scroll bar.
    if (msg == WM_SETFONT && s) RefreshTreeView(hwnd);
    return r;
  }
  const HTREEITEM item = reinterpret_cast<HTREEITEM>(lParam);
  switch (msg) {
    case WM_DESTROY:
      // With tipped cleared, DeleteTree does not try to hide a tip whose window is destroyed here.
      s->tipped = nullptr;
      if (s->tip && IsWindow(s->tip)) DestroyWindow(s->tip);
      s->tip = nullptr;
      // Every item says goodbye, so that the owner frees what it keeps in them.
      s->caret = nullptr;
      DeleteTree(hwnd, s, &s->root);
      return 0;
    case WM_SIZE: RefreshTreeView(hwnd); return 0;
    // Paint fills the whole client area itself; erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return PaintMessage(hwnd, [&](HDC dc) { Paint(hwnd, s, dc); });
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      s->focus = msg == WM_SETFOCUS;
      NMHDR hdr{};
      NotifyParent(hwnd, s->focus ? NM_SETFOCUS : NM_KILLFOCUS, &hdr);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    // Inside a dialog this makes the arrow keys and characters come to the tree instead of moving
    // between controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (GetFocus() != hwnd) SetFocus(hwnd);
      s->pressed = true;
      Press(hwnd, s, PointOf(lParam), msg == WM_LBUTTONDBLCLK);
      return 0;
    case WM_LBUTTONUP:
      // NM_CLICK is sent only for a release whose press came to this window.
      if (s->pressed) {
        s->pressed = false;
        NMHDR hdr{};
        NotifyParent(hwnd, NM_CLICK, &hdr);
      }
      return 0;
    case WM_RBUTTONDOWN: {
      NMHDR hdr{};
      NotifyParent(hwnd, NM_RCLICK, &hdr);
      return 0;
    }
    case WM_MOUSEMOVE: {
      UINT flags = 0;
      const POINT pt = PointOf(lParam);
      // With tooltips turned off no item is looked up, so the code below takes the branch that
      // hides the tip.
      TvNode* n = (StyleOf(hwnd) & TVS_NOTOOLTIPS) ? nullptr : HitTest(hwnd, s, pt, &flags);
      const int row = n ? RowOf(Rows(s), n) : -1;
      const Parts p = row >= 0 ? PartsOf(hwnd, s, n, row) : Parts{};
      // A deep item may show no more than its icon and a dot of its name:
      // the pointer on either shows the whole name.
      if (row >= 0 && (flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON)) && NameCut(hwnd, p))
        ShowTip(hwnd, s, n, p);
      else
        HideTip(hwnd, s);
      // A leave request holds for a single WM_MOUSELEAVE, so it is made again after each one and
      // not at every move.
      if (!s->trackingLeave) {
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd, 0};
        s->trackingLeave = TrackMouseEvent(&tme) != FALSE;
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      s->trackingLeave = false;
      HideTip(hwnd, s);
      return 0;
    case WM_KEYDOWN: Key(hwnd, s, wParam); return 0;
    case WM_VSCROLL: BarScroll(hwnd, s, LOWORD(wParam)); return 0;
    case WM_MOUSEWHEEL: {
      const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
      // One notch is 3 rows, and a positive delta goes up: 240 with top at 10 leads to 4.
      ScrollTo(hwnd, s, s->top - delta / WHEEL_DELTA * 3);
      return 0;
    }

    case TVM_INSERTITEMW: return reinterpret_cast<LRESULT>(Insert(hwnd, s, reinterpret_cast<const TVINSERTSTRUCTW*>(lParam)));
    case TVM_DELETEITEM: return Delete(hwnd, s, item);
    case TVM_EXPAND: {
      TvNode* n = NodeOf(s, item);
      return n ? Expand(hwnd, s, n, static_cast<UINT>(wParam), TVC_UNKNOWN) : FALSE;
    }
    case TVM_GETITEMRECT: {
      auto* out = reinterpret_cast<RECT*>(lParam);
      if (!out) return FALSE;
      HTREEITEM asked = nullptr;
      // The handle must be read before the rectangle is written, since both use the same memory.
      std::memcpy(&asked, out, sizeof asked);  // the item comes in where the rectangle goes out
      TvNode* n = NodeOf(s, asked);
      if (!n) return FALSE;
      const int row = RowOf(Rows(s), n);
      if (row < 0) return FALSE;
      const Parts p = PartsOf(hwnd, s, n, row);
      *out = wParam ? p.label : p.row;
      return TRUE;
    }
    case TVM_GETTOOLTIPS: return reinterpret_cast<LRESULT>(s->tip);
    case TVM_GETCOUNT: return static_cast<LRESULT>(s->live.size());
    case TVM_GETVISIBLECOUNT: return PageRows(hwnd, s);
    case TVM_GETINDENT: return s->indent;
    case TVM_SETINDENT: s->indent = std::max(static_cast<int>(wParam), 8); RefreshTreeView(hwnd); return 0;
    case TVM_GETIMAGELIST: return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? s->stateList : wParam == TVSIL_NORMAL ? s->normal : nullptr);
    case TVM_SETIMAGELIST: {
      // The control does not free image lists. The previous one goes back to the caller.
      HIMAGELIST* slot = wParam == TVSIL_NORMAL ? &s->normal : wParam == TVSIL_STATE ? &s->stateList : nullptr;
      if (!slot) return 0;
      HIMAGELIST old = *slot;
      *slot = reinterpret_cast<HIMAGELIST>(lParam);
      RefreshTreeView(hwnd);
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETNEXTITEM: {
      const UINT code = static_cast<UINT>(wParam) & 0xFF;
      TvNode* from = NodeOf(s, item);
      // A null handle or TVI_ROOT asks for the first root item. For the other codes the root is
      // turned into null, because Next would look for siblings through its missing parent.
      if (code == TVGN_CHILD && (!item || item == TVI_ROOT)) from = &s->root;
      if (from == &s->root && code != TVGN_CHILD) from = nullptr;
      return reinterpret_cast<LRESULT>(Next(s, from, code) ? Handle(Next(s, from, code)) : nullptr);
    }
    case TVM_SELECTITEM: {
      TvNode* n = NodeOf(s, item);
      // A null handle is a valid request to clear the selection or the drop target, while a handle
      // that names no item is refused.
      if (item && !n) return FALSE;
      switch (wParam & 0xFF) {
        case TVGN_CARET: return SelectCaret(hwnd, s, n, TVC_UNKNOWN);
        case TVGN_DROPHILITE:
          if (s->drop) s->drop->state &= ~TVIS_DROPHILITED;
          s->drop = n;
          if (n) n->state |= TVIS_DROPHILITED;
          RefreshTreeView(hwnd);
          return TRUE;
        case TVGN_FIRSTVISIBLE: {
          if (!n) return FALSE;
          EnsureVisible(hwnd, s, n);
          const int row = RowOf(Rows(s), n);
          // EnsureVisible has opened the ancestors, so the row is counted again and then moved to
          // the top, or as near as the last page allows.
          if (row >= 0) ScrollTo(hwnd, s, row);
          return TRUE;
        }
        default: return FALSE;
      }
    }
    case TVM_GETITEMW: return GetItem(hwnd, s, reinterpret_cast<TVITEMW*>(lParam));
    case TVM_SETITEMW: {
      auto* it = reinterpret_cast<const TVITEMW*>(lParam);
      TvNode* n = it ? NodeOf(s, it->hItem) : nullptr;
      if (!n) return FALSE;
      ApplyFields(hwnd, s, n, *it);
      RefreshTreeView(hwnd);
      return TRUE;
    }
    case TVM_GETITEMSTATE: {
      TvNode* n = NodeOf(s, reinterpret_cast<HTREEITEM>(wParam));
      return n ? static_cast<LRESULT>(n->state & static_cast<UINT>(lParam)) : 0;
    }
    case TVM_HITTEST: {
      auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
      if (!info) return 0;
      info->hItem = nullptr;
      TvNode* n = HitTest(hwnd, s, info->pt, &info->flags);
      info->hItem = n ? Handle(n) : nullptr;
      return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_SORTCHILDREN: {
      TvNode* n = ParentOf(s, item);
      if (!n) return FALSE;
      SortByText(hwnd, n, wParam != 0);
      RefreshTreeView(hwnd);
      return TRUE;
    }
    case TVM_SORTCHILDRENCB: {
      auto* sort = reinterpret_cast<const TVSORTCB*>(lParam);
      if (!sort || !sort->lpfnCompare) return FALSE;
      TvNode* n = ParentOf(s, sort->hParent);
      if (!n) return FALSE;
      // The callback sees a copy, so that a callback that touches the tree
      // cannot pull the order from under the sort.
      std::vector<TvNode*> kids = n->kids;
      std::stable_sort(kids.begin(), kids.end(), [&](const TvNode* a, const TvNode* b) {
        return sort->lpfnCompare(a->param, b->param, sort->lParam) < 0;
      });
      // Unless the callback changed the children meanwhile.
      if (n != &s->root && !s->live.count(n)) return FALSE;
      // Both lists are ordered by address to compare which nodes they hold, whatever their order.
      // The new order is stored only when the children are still the same ones; otherwise it could
      // bring back deleted nodes or lose new ones.
      std::vector<TvNode*> now = n->kids, sorted = kids;
      std::sort(now.begin(), now.end());
      std::sort(sorted.begin(), sorted.end());
      if (now == sorted) n->kids = kids;
      RefreshTreeView(hwnd);
      return TRUE;
    }
    case TVM_ENSUREVISIBLE: {
      TvNode* n = NodeOf(s, item);
      if (!n) return FALSE;
      EnsureVisible(hwnd, s, n);
      return TRUE;
    }
    case TVM_SETITEMHEIGHT: {
      const int old = RowHeight(s);
      // The cast to SHORT makes 0xFFFF read as -1, which, like 0, returns to the automatic height.
      const int h = static_cast<int>(static_cast<SHORT>(wParam));
      s->itemHeight = h > 0 ? h : -1;
      RefreshTreeView(hwnd);
      return old;
    }
    case TVM_GETITEMHEIGHT: return RowHeight(s);
    case TVM_SETBKCOLOR: {
      const COLORREF old = s->bk == CLR_NONE ? static_cast<COLORREF>(-1) : s->bk;
      // CLR_NONE has the same value as -1, so setting -1 brings back the system colour.
      s->bk = static_cast<COLORREF>(lParam);
      RefreshTreeView(hwnd);
      return static_cast<LRESULT>(old);
    }
    case TVM_GETBKCOLOR: return static_cast<LRESULT>(s->bk == CLR_NONE ? static_cast<COLORREF>(-1) : s->bk);
    case TVM_SETTEXTCOLOR: {
      const COLORREF old = s->text == CLR_NONE ? static_cast<COLORREF>(-1) : s->text;
      s->text = static_cast<COLORREF>(lParam);
      RefreshTreeView(hwnd);
      return static_cast<LRESULT>(old);
    }
    case TVM_GETTEXTCOLOR: return static_cast<LRESULT>(s->text == CLR_NONE ? static_cast<COLORREF>(-1) : s->text);
    case TVM_SETLINECOLOR: {
      // Unlike the background and text colours, an unset line colour is reported as the system
      // colour actually drawn.
      const COLORREF old = LineColour(s);
      s->line = static_cast<COLORREF>(lParam);
      RefreshTreeView(hwnd);
      return static_cast<LRESULT>(old);
    }
    case TVM_GETLINECOLOR: return static_cast<LRESULT>(LineColour(s));
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace platform::user::ctl
