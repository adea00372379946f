// The tree view: items, lazy children, expansion, selection, deletion and
// sorting with their notifications; hit tests, mouse, keys, scrolling, drawing.
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <string>

#include "CtlFixture.h"

using namespace usertest;
namespace kit = platform::user::test;

namespace {

struct Note {
  UINT code;
  UINT action;
  HTREEITEM oldItem, newItem;
  UINT newState;
  int newChildren;
  LPARAM oldParam, newParam;
};

class CtlTreeTest : public CtlTest {
 protected:
  HWND Tree(DWORD style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, RECT r = {10, 10, 250, 230}) {
    HWND tv = Ctl(WC_TREEVIEWW, L"", style, r, 1030);
    Watch(tv);
    return tv;
  }
  static HTREEITEM Add(HWND tv, HTREEITEM parent, const wchar_t* text, LPARAM param, int children = 0,
                       HTREEITEM after = TVI_LAST) {
    TVINSERTSTRUCTW is{};
    is.hParent = parent;
    is.hInsertAfter = after;
    is.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
    is.item.pszText = const_cast<LPWSTR>(text);
    is.item.lParam = param;
    is.item.cChildren = children;
    return reinterpret_cast<HTREEITEM>(SendMessageW(tv, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&is)));
  }
  static HTREEITEM Next(HWND tv, HTREEITEM item, UINT code) {
    return reinterpret_cast<HTREEITEM>(SendMessageW(tv, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
  }
  static UINT State(HWND tv, HTREEITEM item) {
    return static_cast<UINT>(SendMessageW(tv, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), 0xFFFF));
  }
  static LPARAM Param(HWND tv, HTREEITEM item) {
    TVITEMW it{};
    it.mask = TVIF_HANDLE | TVIF_PARAM;
    it.hItem = item;
    return SendMessageW(tv, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)) ? it.lParam : -1;
  }
  static BOOL Expand(HWND tv, HTREEITEM item, UINT code) {
    return static_cast<BOOL>(SendMessageW(tv, TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)));
  }
  static BOOL Select(HWND tv, HTREEITEM item) {
    return static_cast<BOOL>(SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)));
  }
  static RECT ItemRect(HWND tv, HTREEITEM item, BOOL label = TRUE) {
    RECT rc{};
    std::memcpy(&rc, &item, sizeof item);  // the item goes in where the rectangle comes out
    if (!SendMessageW(tv, TVM_GETITEMRECT, label, reinterpret_cast<LPARAM>(&rc))) return RECT{-1, -1, -1, -1};
    return rc;
  }
  static HTREEITEM Hit(HWND tv, POINT pt, UINT* flags) {
    TVHITTESTINFO ht{};
    ht.pt = pt;
    auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tv, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)));
    EXPECT_EQ(item, ht.hItem);
    *flags = ht.flags;
    return item;
  }

  // Records the tree's TVN_* notifications; answer() may answer one.
  void Watch(HWND tv) {
    On(parent_, [this, tv](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT* r) {
      if (msg != WM_NOTIFY) return false;
      auto hdr = reinterpret_cast<NMHDR*>(lParam);
      if (hdr->hwndFrom != tv) return false;
      *r = 0;
      const bool tree = hdr->code <= TVN_FIRST && hdr->code > TVN_FIRST - 100;
      if (!tree) {
        others_.push_back(hdr->code);
        return true;
      }
      if (hdr->code == TVN_KEYDOWN || hdr->code == TVN_GETDISPINFOW) return true;
      auto nm = reinterpret_cast<NMTREEVIEWW*>(lParam);
      notes_.push_back(Note{hdr->code, nm->action, nm->itemOld.hItem, nm->itemNew.hItem, nm->itemNew.state,
                            nm->itemNew.cChildren, nm->itemOld.lParam, nm->itemNew.lParam});
      if (answer_) *r = answer_(tv, *nm, hdr->code);
      return true;
    });
  }
  std::vector<UINT> Codes() const {
    std::vector<UINT> codes;
    for (const Note& n : notes_) codes.push_back(n.code);
    return codes;
  }

  std::vector<Note> notes_;
  std::vector<UINT> others_;
  std::function<LRESULT(HWND, const NMTREEVIEWW&, UINT)> answer_;
};

TEST_F(CtlTreeTest, LazyChildrenFillOnFirstExpansionOnly) {
  HWND tv = Tree();
  HTREEITEM folder = Add(tv, TVI_ROOT, L"照片", 1, 1);  // children promised, none inserted
  HTREEITEM empty = Add(tv, TVI_ROOT, L"空", 2, 1);
  HTREEITEM leaf = Add(tv, TVI_ROOT, L"文件", 3, 0);
  int fills = 0;
  answer_ = [&](HWND t, const NMTREEVIEWW& nm, UINT code) -> LRESULT {
    if (code == TVN_ITEMEXPANDINGW && nm.action == TVE_EXPAND && !(nm.itemNew.state & TVIS_EXPANDEDONCE) &&
        nm.itemNew.lParam == 1) {
      ++fills;
      Add(t, nm.itemNew.hItem, L"2012", 10);
      Add(t, nm.itemNew.hItem, L"2013", 11);
    }
    return 0;
  };
  EXPECT_EQ(Next(tv, folder, TVGN_CHILD), nullptr);
  ASSERT_TRUE(Expand(tv, folder, TVE_EXPAND));
  ASSERT_EQ(Codes(), (std::vector<UINT>{TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}));
  EXPECT_EQ(notes_[0].newItem, folder);
  EXPECT_EQ(notes_[0].newChildren, 1);
  EXPECT_EQ(notes_[1].newState & (TVIS_EXPANDED | TVIS_EXPANDEDONCE), static_cast<UINT>(TVIS_EXPANDED | TVIS_EXPANDEDONCE));
  HTREEITEM first = Next(tv, folder, TVGN_CHILD);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Param(tv, first), 10);
  EXPECT_EQ(Next(tv, first, TVGN_PARENT), folder);
  EXPECT_EQ(Param(tv, Next(tv, first, TVGN_NEXT)), 11);
  // The rows shown: the folder, its two children, then the other root items.
  EXPECT_EQ(Next(tv, folder, TVGN_NEXTVISIBLE), first);
  EXPECT_EQ(Next(tv, Next(tv, first, TVGN_NEXT), TVGN_NEXTVISIBLE), empty);
  EXPECT_EQ(Next(tv, nullptr, TVGN_LASTVISIBLE), leaf);

  notes_.clear();
  ASSERT_TRUE(Expand(tv, folder, TVE_COLLAPSE));
  EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}));
  EXPECT_EQ(notes_[0].action, static_cast<UINT>(TVE_COLLAPSE));
  EXPECT_EQ(State(tv, folder) & (TVIS_EXPANDED | TVIS_EXPANDEDONCE), static_cast<UINT>(TVIS_EXPANDEDONCE));
  EXPECT_EQ(Next(tv, folder, TVGN_NEXTVISIBLE), empty);
  // Opened again: the owner sees TVIS_EXPANDEDONCE and fills nothing.
  ASSERT_TRUE(Expand(tv, folder, TVE_TOGGLE));
  EXPECT_EQ(fills, 1);
  EXPECT_EQ(SendMessageW(tv, TVM_GETCOUNT, 0, 0), 5);

  // Promised children the owner does not give: no expansion, the button goes.
  notes_.clear();
  EXPECT_FALSE(Expand(tv, empty, TVE_EXPAND));
  EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_ITEMEXPANDINGW}));
  EXPECT_EQ(State(tv, empty) & (TVIS_EXPANDED | TVIS_EXPANDEDONCE), static_cast<UINT>(TVIS_EXPANDEDONCE));
  TVITEMW it{};
  it.mask = TVIF_HANDLE | TVIF_CHILDREN;
  it.hItem = empty;
  ASSERT_TRUE(SendMessageW(tv, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)));
  EXPECT_EQ(it.cChildren, 0);
  // An item without children cannot open and says nothing.
  notes_.clear();
  EXPECT_FALSE(Expand(tv, leaf, TVE_EXPAND));
  EXPECT_TRUE(notes_.empty());

  // The owner may refuse; a collapse with reset drops the children and the once-flag.
  answer_ = [](HWND, const NMTREEVIEWW&, UINT code) -> LRESULT { return code == TVN_ITEMEXPANDINGW; };
  EXPECT_FALSE(Expand(tv, folder, TVE_COLLAPSE));
  EXPECT_TRUE(State(tv, folder) & TVIS_EXPANDED);
  answer_ = nullptr;
  notes_.clear();
  ASSERT_TRUE(Expand(tv, folder, TVE_COLLAPSE | TVE_COLLAPSERESET));
  EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_ITEMEXPANDINGW, TVN_DELETEITEMW, TVN_DELETEITEMW, TVN_ITEMEXPANDEDW}));
  EXPECT_EQ(Next(tv, folder, TVGN_CHILD), nullptr);
  EXPECT_EQ(State(tv, folder) & TVIS_EXPANDEDONCE, 0u);
}

TEST_F(CtlTreeTest, SelectionNotifiesAndFollowsTheTree) {
  HWND tv = Tree();
  HTREEITEM a = Add(tv, TVI_ROOT, L"A", 1);
  HTREEITEM a1 = Add(tv, a, L"A1", 11, 1);
  HTREEITEM a2 = Add(tv, a, L"A2", 12);
  HTREEITEM b = Add(tv, TVI_ROOT, L"B", 2);

  // Selecting a hidden item opens its parent first.
  ASSERT_TRUE(Select(tv, a1));
  ASSERT_EQ(Codes(), (std::vector<UINT>{TVN_SELCHANGINGW, TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW, TVN_SELCHANGEDW}));
  const Note& changed = notes_.back();
  EXPECT_EQ(changed.oldItem, nullptr);
  EXPECT_EQ(changed.newItem, a1);
  EXPECT_EQ(changed.newParam, 11);
  EXPECT_EQ(changed.newChildren, 1);  // the folder tree looks at it
  EXPECT_TRUE(changed.newState & TVIS_SELECTED);
  EXPECT_EQ(changed.action, static_cast<UINT>(TVC_UNKNOWN));
  EXPECT_EQ(Next(tv, nullptr, TVGN_CARET), a1);
  EXPECT_TRUE(State(tv, a1) & TVIS_SELECTED);

  // Again the same item: nothing happens.
  notes_.clear();
  EXPECT_TRUE(Select(tv, a1));
  EXPECT_TRUE(notes_.empty());

  // The owner may refuse the change.
  answer_ = [](HWND, const NMTREEVIEWW&, UINT code) -> LRESULT { return code == TVN_SELCHANGINGW; };
  EXPECT_FALSE(Select(tv, b));
  EXPECT_EQ(Next(tv, nullptr, TVGN_CARET), a1);
  answer_ = nullptr;

  // Collapsing the parent of the selection selects the parent.
  notes_.clear();
  ASSERT_TRUE(Expand(tv, a, TVE_COLLAPSE));
  EXPECT_EQ(Next(tv, nullptr, TVGN_CARET), a);
  EXPECT_EQ(State(tv, a1) & TVIS_SELECTED, 0u);

  // Deleting the selection moves it to the next item, else the one before, else the parent.
  Select(tv, a1);
  notes_.clear();
  ASSERT_TRUE(SendMessageW(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a1)));
  ASSERT_EQ(Codes(), (std::vector<UINT>{TVN_SELCHANGINGW, TVN_SELCHANGEDW, TVN_DELETEITEMW}));
  EXPECT_EQ(notes_[1].oldItem, a1);
  EXPECT_EQ(notes_[1].newItem, a2);
  EXPECT_EQ(notes_[2].oldParam, 11);
  SendMessageW(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a2));
  EXPECT_EQ(Next(tv, nullptr, TVGN_CARET), a);
  // A handle of a deleted item names nothing.
  EXPECT_EQ(Param(tv, a1), -1);
  EXPECT_FALSE(Select(tv, a2));
  EXPECT_EQ(Next(tv, nullptr, TVGN_CARET), a);
}

TEST_F(CtlTreeTest, DeletingNotifiesEveryItemChildrenFirst) {
  HWND tv = Tree();
  HTREEITEM a = Add(tv, TVI_ROOT, L"A", 1);
  HTREEITEM a1 = Add(tv, a, L"A1", 11);
  Add(tv, a1, L"A1x", 111);
  Add(tv, a, L"A2", 12);
  Add(tv, TVI_ROOT, L"B", 2);
  Add(tv, TVI_ROOT, L"C", 3);
  auto deleted = [this] {
    std::vector<LPARAM> params;
    for (const Note& n : notes_)
      if (n.code == TVN_DELETEITEMW) params.push_back(n.oldParam);
    return params;
  };
  ASSERT_TRUE(SendMessageW(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
  EXPECT_EQ(deleted(), (std::vector<LPARAM>{12, 111, 11, 1}));
  EXPECT_EQ(SendMessageW(tv, TVM_GETCOUNT, 0, 0), 2);
  EXPECT_FALSE(SendMessageW(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));

  // Every item, and the selection with them, without a selection change.
  Select(tv, Next(tv, nullptr, TVGN_ROOT));
  notes_.clear();
  ASSERT_TRUE(SendMessageW(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
  EXPECT_EQ(deleted(), (std::vector<LPARAM>{3, 2}));
  EXPECT_EQ(Codes().size(), 2u);
  EXPECT_EQ(Next(tv, nullptr, TVGN_CARET), nullptr);
  EXPECT_EQ(Next(tv, nullptr, TVGN_ROOT), nullptr);

  // The window's end says goodbye to each item, so the owner frees its data.
  Add(tv, Add(tv, TVI_ROOT, L"D", 4), L"D1", 41);
  Add(tv, TVI_ROOT, L"E", 5);
  notes_.clear();
  DestroyWindow(tv);
  EXPECT_EQ(deleted(), (std::vector<LPARAM>{5, 41, 4}));
}

TEST_F(CtlTreeTest, SortingByCallbackAndByText) {
  HWND tv = Tree();
  HTREEITEM top = Add(tv, TVI_ROOT, L"top", 0);
  const LPARAM order[] = {30, 10, 20};
  for (LPARAM p : order) Add(tv, Add(tv, top, std::to_wstring(p).c_str(), p), L"x", p + 2);
  Add(tv, Next(tv, top, TVGN_CHILD), L"y", 1);  // under 30: 32 then 1
  // Descending by the item values, through the caller's value.
  TVSORTCB sort{};
  sort.hParent = top;
  sort.lParam = -1;
  sort.lpfnCompare = [](LPARAM a, LPARAM b, LPARAM sign) -> int {
    return static_cast<int>(sign * (a < b ? -1 : a > b ? 1 : 0));
  };
  ASSERT_TRUE(SendMessageW(tv, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)));
  std::vector<LPARAM> got;
  for (HTREEITEM c = Next(tv, top, TVGN_CHILD); c; c = Next(tv, c, TVGN_NEXT)) got.push_back(Param(tv, c));
  EXPECT_EQ(got, (std::vector<LPARAM>{30, 20, 10}));
  // One level only.
  HTREEITEM under30 = Next(tv, top, TVGN_CHILD);
  EXPECT_EQ(Param(tv, Next(tv, under30, TVGN_CHILD)), 32);

  // TVI_SORT inserts by text without regard to case; TVM_SORTCHILDREN sorts by text.
  HTREEITEM root2 = Add(tv, TVI_ROOT, L"words", 0);
  for (const wchar_t* w : {L"pear", L"Apple", L"fig"}) Add(tv, root2, w, 0, 0, TVI_SORT);
  auto texts = [&](HTREEITEM parent) {
    std::vector<std::wstring> out;
    for (HTREEITEM c = Next(tv, parent, TVGN_CHILD); c; c = Next(tv, c, TVGN_NEXT)) {
      wchar_t buffer[16] = {};
      TVITEMW it{};
      it.mask = TVIF_HANDLE | TVIF_TEXT;
      it.hItem = c;
      it.pszText = buffer;
      it.cchTextMax = 16;
      SendMessageW(tv, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
      out.push_back(buffer);
    }
    return out;
  };
  EXPECT_EQ(texts(root2), (std::vector<std::wstring>{L"Apple", L"fig", L"pear"}));
  Add(tv, root2, L"banana", 0, 0, TVI_FIRST);
  Add(tv, root2, L"cherry", 0, 0, TVI_LAST);
  EXPECT_EQ(texts(root2).front(), L"banana");
  ASSERT_TRUE(SendMessageW(tv, TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(root2)));
  EXPECT_EQ(texts(root2), (std::vector<std::wstring>{L"Apple", L"banana", L"cherry", L"fig", L"pear"}));
}

TEST_F(CtlTreeTest, HitTestsMouseAndKeys) {
  HWND tv = Tree();
  HTREEITEM a = Add(tv, TVI_ROOT, L"文件夹A", 1, 1);
  HTREEITEM a1 = Add(tv, a, L"A1", 11);
  HTREEITEM b = Add(tv, TVI_ROOT, L"文件夹B", 2);
  const RECT label = ItemRect(tv, a);
  const RECT row = ItemRect(tv, a, FALSE);
  const int indent = static_cast<int>(SendMessageW(tv, TVM_GETINDENT, 0, 0));
  EXPECT_EQ(label.left, indent + 0);  // lines at root: one indent step before the root items
  EXPECT_EQ(row.left, 0);
  EXPECT_GT(row.right, label.right);
  EXPECT_EQ(ItemRect(tv, a1).left, -1) << "a hidden item has no rectangle";
  const int h = static_cast<int>(SendMessageW(tv, TVM_GETITEMHEIGHT, 0, 0));
  EXPECT_EQ(row.bottom - row.top, h);

  const int midY = (label.top + label.bottom) / 2;
  struct Case {
    POINT pt;
    HTREEITEM item;
    UINT flags;
  } cases[] = {
      {{label.left + 3, midY}, a, TVHT_ONITEMLABEL},
      {{indent / 2, midY}, a, TVHT_ONITEMBUTTON},
      {{label.right + 5, midY}, a, TVHT_ONITEMRIGHT},
      {{indent / 2, midY + h}, b, TVHT_ONITEMINDENT},  // b has no children: no button
      {{label.left + 3, midY + 5 * h}, nullptr, TVHT_NOWHERE},
      {{label.left, -3}, nullptr, TVHT_ABOVE},
      {{-3, midY}, nullptr, TVHT_TOLEFT},
  };
  for (const Case& c : cases) {
    UINT flags = 0;
    EXPECT_EQ(Hit(tv, c.pt, &flags), c.item) << c.pt.x << "," << c.pt.y;
    EXPECT_EQ(flags, c.flags) << c.pt.x << "," << c.pt.y;
  }

  // The button opens without selecting; a click on the label selects.
  kit::Click(tv, POINT{indent / 2, midY});
  EXPECT_TRUE(State(tv, a) & TVIS_EXPANDED);
  EXPECT_EQ(Next(tv, nullptr, TVGN_CARET), nullptr);
  kit::RunFor(600);  // two clicks, not a double click
  kit::Click(tv, POINT{label.left + 3, midY});
  EXPECT_EQ(Next(tv, nullptr, TVGN_CARET), a);
  EXPECT_EQ(notes_.back().action, static_cast<UINT>(TVC_BYMOUSE));
  EXPECT_NE(std::find(others_.begin(), others_.end(), static_cast<UINT>(NM_CLICK)), others_.end());
  EXPECT_EQ(GetFocus(), tv);

  // Keys: the action says so; Left closes then climbs, Right opens then descends.
  struct Step {
    int key;
    HTREEITEM caret;
    bool aOpen;
  } steps[] = {
      {Qt::Key_Down, a1, true},  {Qt::Key_Down, b, true},  {Qt::Key_Up, a1, true},
      {Qt::Key_Left, a, true},   {Qt::Key_Left, a, false}, {Qt::Key_Right, a, true},
      {Qt::Key_Right, a1, true}, {Qt::Key_End, b, true},   {Qt::Key_Home, a, true},
  };
  for (const Step& st : steps) {
    kit::Key(parent_, st.key);
    EXPECT_EQ(Next(tv, nullptr, TVGN_CARET), st.caret) << "key " << st.key;
    EXPECT_EQ((State(tv, a) & TVIS_EXPANDED) != 0, st.aOpen) << "key " << st.key;
  }
  EXPECT_EQ(notes_.back().action, static_cast<UINT>(TVC_BYKEYBOARD));
  others_.clear();
  kit::Key(parent_, Qt::Key_Return);
  EXPECT_NE(std::find(others_.begin(), others_.end(), static_cast<UINT>(NM_RETURN)), others_.end());

  // A double click on the label opens or closes, unless the owner takes NM_DBLCLK.
  const RECT again = ItemRect(tv, a);
  kit::RunFor(600);
  kit::DoubleClick(tv, Center(again));
  EXPECT_FALSE(State(tv, a) & TVIS_EXPANDED);
}

TEST_F(CtlTreeTest, RowsScrollIntoViewAndTheBarFollows) {
  HWND tv = Tree(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, {10, 10, 200, 130});
  std::vector<HTREEITEM> items;
  for (int i = 0; i < 40; ++i) items.push_back(Add(tv, TVI_ROOT, (L"目录 " + std::to_wstring(i)).c_str(), i));
  kit::RunUntilIdle();
  EXPECT_TRUE(GetWindowLongW(tv, GWL_STYLE) & WS_VSCROLL);
  const int page = static_cast<int>(SendMessageW(tv, TVM_GETVISIBLECOUNT, 0, 0));
  ASSERT_GT(page, 1);
  ASSERT_LT(page, 40);
  EXPECT_TRUE(SendMessageW(tv, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(items[30])));
  EXPECT_EQ(Next(tv, nullptr, TVGN_FIRSTVISIBLE), items[30 - page + 1]);
  EXPECT_EQ(GetScrollPos(tv, SB_VERT), 30 - page + 1);
  RECT client;
  GetClientRect(tv, &client);
  const RECT r = ItemRect(tv, items[30]);
  EXPECT_GE(r.top, 0);
  EXPECT_LE(r.bottom, client.bottom);
  // Down at the bottom of the page scrolls by one row.
  Select(tv, items[30]);
  SetFocus(tv);
  kit::Key(parent_, Qt::Key_Down);
  EXPECT_EQ(Next(tv, nullptr, TVGN_FIRSTVISIBLE), items[30 - page + 2]);
  SendMessageW(tv, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(Next(tv, nullptr, TVGN_FIRSTVISIBLE), items[0]);
  // Emptied, the bar goes.
  SendMessageW(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  kit::RunUntilIdle();
  EXPECT_FALSE(GetWindowLongW(tv, GWL_STYLE) & WS_VSCROLL);
}

HBITMAP Solid(COLORREF c, int w, int h) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* px = static_cast<uint32_t*>(bits);
  for (int i = 0; i < w * h; ++i) px[i] = 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  return bmp;
}

TEST_F(CtlTreeTest, DrawsIconsSelectionButtonsAndLines) {
  HWND tv = Tree();
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32, 0, 1);
  for (COLORREF c : {RGB(0, 160, 0), RGB(220, 120, 0)}) {
    HBITMAP b = Solid(c, 16, 16);
    ImageList_Add(list, b, nullptr);
    DeleteObject(b);
  }
  EXPECT_EQ(SendMessageW(tv, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(list)), 0);
  EXPECT_EQ(SendMessageW(tv, TVM_GETIMAGELIST, TVSIL_NORMAL, 0), reinterpret_cast<LRESULT>(list));
  TVINSERTSTRUCTW is{};
  is.hParent = TVI_ROOT;
  is.hInsertAfter = TVI_LAST;
  is.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
  is.item.pszText = const_cast<LPWSTR>(L"桌面");
  is.item.iImage = 0;
  is.item.iSelectedImage = 1;
  is.item.cChildren = 1;
  auto desk = reinterpret_cast<HTREEITEM>(SendMessageW(tv, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&is)));
  is.hParent = desk;
  is.item.pszText = const_cast<LPWSTR>(L"图片");
  is.item.cChildren = 0;
  HTREEITEM pics = reinterpret_cast<HTREEITEM>(SendMessageW(tv, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&is)));
  is.item.pszText = const_cast<LPWSTR>(L"音乐");
  SendMessageW(tv, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&is));
  Expand(tv, desk, TVE_EXPAND);
  SetFocus(tv);
  Select(tv, pics);
  kit::RunUntilIdle();

  const RECT row = ItemRect(tv, desk, FALSE), label = ItemRect(tv, desk), picsLabel = ItemRect(tv, pics);
  const int indent = static_cast<int>(SendMessageW(tv, TVM_GETINDENT, 0, 0));
  const int midY = (row.top + row.bottom) / 2;
  // The icon stands before the label; the selected item shows its selected image.
  EXPECT_EQ(kit::PixelAt(tv, label.left - 3 - 8, midY), RGB(0, 160, 0));
  const int picsY = (picsLabel.top + picsLabel.bottom) / 2;
  EXPECT_EQ(kit::PixelAt(tv, picsLabel.left - 3 - 8, picsY), RGB(220, 120, 0));
  // The selected label is filled with the highlight; the other one is not.
  EXPECT_EQ(kit::PixelAt(tv, picsLabel.right - 2, picsLabel.top + 2), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(kit::PixelAt(tv, label.right - 2, row.top + 2), GetSysColor(COLOR_WINDOW));
  // A minus button in the button column: its frame and its bar, no upright.
  const int cx = indent / 2;
  EXPECT_EQ(kit::PixelAt(tv, cx - 4, midY), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(kit::PixelAt(tv, cx - 1, midY), GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(kit::PixelAt(tv, cx, midY - 2), GetSysColor(COLOR_WINDOW));
  // The children hang on a dotted line from the parent's button.
  int dots = 0;
  for (int y = picsLabel.top; y < picsLabel.bottom; ++y) dots += kit::PixelAt(tv, indent + cx, y) == GetSysColor(COLOR_GRAYTEXT);
  EXPECT_GE(dots, (picsLabel.bottom - picsLabel.top) / 2 - 1);

  if (const char* dir = std::getenv("OVELLE_TEST_CAPTURES"))
    kit::SavePng(tv, QString::fromLocal8Bit(dir) + QStringLiteral("/tree-view.png"));
  DestroyWindow(tv);
  // The tree leaves the lists it was given alone.
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  ImageList_Destroy(list);
}

// A name wider than the room the tree leaves it ends in an ellipsis at the
// tree's edge; resting the pointer on it shows it whole in a tip, which goes
// when the pointer moves to a name that shows whole or leaves the tree.
TEST_F(CtlTreeTest, ANameCutByTheEdgeShowsWholeInATip) {
  HWND tv = Tree(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, {10, 10, 130, 150});
  const wchar_t kLong[] = L"work-alpha-2012-holiday-pictures";
  HTREEITEM shortItem = Add(tv, TVI_ROOT, L"work-a", 1);
  HTREEITEM longItem = Add(tv, TVI_ROOT, kLong, 2);
  UpdateWindow(tv);
  RECT client;
  GetClientRect(tv, &client);
  auto tipText = [&]() -> std::wstring {
    HWND tip = reinterpret_cast<HWND>(SendMessageW(tv, TVM_GETTOOLTIPS, 0, 0));
    if (!tip || !IsWindowVisible(tip)) return L"";
    wchar_t text[128] = {};
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = tv;
    ti.uId = reinterpret_cast<UINT_PTR>(tv);
    ti.lpszText = text;
    SendMessageW(tip, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&ti));
    return text;
  };
  const struct {
    HTREEITEM item;
    const wchar_t* tip;
  } rests[] = {{shortItem, L""}, {longItem, kLong}, {shortItem, L""}, {longItem, kLong}};
  for (const auto& r : rests) {
    const RECT label = ItemRect(tv, r.item);
    kit::MoveMouse(tv, POINT{label.left + 4, (label.top + label.bottom) / 2});
    kit::RunUntilIdle();
    EXPECT_EQ(tipText(), r.tip);
  }
  kit::MoveMouse(parent_, POINT{200, 200});
  kit::RunUntilIdle();
  EXPECT_EQ(tipText(), L"");
  // The cut name is the one whose label runs past the edge.
  EXPECT_GT(ItemRect(tv, longItem).right, client.right);
  EXPECT_LE(ItemRect(tv, shortItem).right, client.right);
}

}  // namespace
