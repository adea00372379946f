// List boxes, list views and image lists.
#include <cstdint>
#include <string>

#include "CtlFixture.h"

using namespace usertest;
namespace kit = platform::user::test;

namespace {

// Checks list boxes, list views and image lists by sending messages, clicks and keys, then
// comparing return values, pixels and what the parent was told. List boxes report through
// WM_COMMAND codes read from the log; list views report through WM_NOTIFY, whose contents the
// tests copy while the message is being handled. In the owner-draw and custom-draw tests the
// parent's handler also answers, and so steers how the control measures or paints. Bitmaps of
// plain colour let one pixel tell which image was drawn. Deleting an item or image shifts the
// indices after it, so the order of steps matters.
class CtlListTest : public CtlTest {
 protected:
  // LB_GETTEXT is given no buffer size, so an item's text must stay below 64 characters.
  static std::wstring ItemText(HWND lb, int i) {
    wchar_t buffer[64] = {};
    SendMessageW(lb, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    return buffer;
  }
  // Returns the index the item received, which in a sorted list depends on its text.
  static LRESULT Add(HWND lb, const wchar_t* text) {
    return SendMessageW(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
};

TEST_F(CtlListTest, ListBoxKeepsSortedStringsAndAnswersQueries) {
  HWND lb = Ctl(WC_LISTBOXW, L"", LBS_SORT | LBS_NOTIFY, {10, 10, 150, 150}, 9);
  Add(lb, L"pear");
  Add(lb, L"Apple");
  // Sorting ignores case, so the order is "Apple", "fig", "pear" and the new item lands at 1.
  EXPECT_EQ(Add(lb, L"fig"), 1);
  EXPECT_EQ(SendMessageW(lb, LB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(ItemText(lb, 0), L"Apple");
  EXPECT_EQ(ItemText(lb, 2), L"pear");
  EXPECT_EQ(SendMessageW(lb, LB_GETTEXTLEN, 2, 0), 4);
  // A start of -1 searches from the first item. Both searches ignore case, but this one needs the
  // whole string while LB_FINDSTRING accepts a prefix, so "ap" finds "Apple".
  EXPECT_EQ(SendMessageW(lb, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"FIG")), 1);
  EXPECT_EQ(SendMessageW(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"ap")), 0);
  EXPECT_EQ(SendMessageW(lb, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"pe")), 2);
  EXPECT_EQ(SendMessageW(lb, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(SendMessageW(lb, LB_GETSEL, 2, 0), 1);
  EXPECT_EQ(SendMessageW(lb, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"kiwi")), LB_ERR);
  SendMessageW(lb, LB_SETITEMDATA, 1, 0x5A5A);
  EXPECT_EQ(SendMessageW(lb, LB_GETITEMDATA, 1, 0), 0x5A5A);

  struct Bad {
    UINT msg;
    WPARAM index;
  };
  // With three items the last valid index is 2, so 3 is the first one past the end. The negative
  // case is -2 because -1 has a meaning of its own in several list box messages.
  for (Bad b : {Bad{LB_GETTEXTLEN, 3}, Bad{LB_GETITEMDATA, 7}, Bad{LB_SETCURSEL, 5}, Bad{LB_DELETESTRING, 3},
                Bad{LB_GETSEL, static_cast<WPARAM>(-2)}})
    EXPECT_EQ(SendMessageW(lb, b.msg, b.index, 0), LB_ERR) << b.msg;

  // Returns the number of items left. The selection was still at 2 after the failed calls above,
  // so removing item 0 moves it to 1.
  EXPECT_EQ(SendMessageW(lb, LB_DELETESTRING, 0, 0), 2);
  EXPECT_EQ(SendMessageW(lb, LB_GETCURSEL, 0, 0), 1);  // the selection follows its item
  SendMessageW(lb, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageW(lb, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageW(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_TRUE(Commands(lb).empty());  // none of this was the user's doing
}

TEST_F(CtlListTest, ClickSelectsAndNotifiesOnlyOnAChange) {
  HWND lb = Ctl(WC_LISTBOXW, L"", LBS_NOTIFY, {10, 10, 150, 150}, 9);
  for (const wchar_t* t : {L"一", L"二", L"三"}) Add(lb, t);
  RECT second{};
  // The control is asked where the item lies, so the click does not depend on the font's height.
  SendMessageW(lb, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  ClearLog();
  kit::Click(lb, Center(second));
  EXPECT_EQ(SendMessageW(lb, LB_GETCURSEL, 0, 0), 1);
  // The click gives the list the focus before it selects, hence this order.
  EXPECT_EQ(Commands(lb), (std::vector<UINT>{LBN_SETFOCUS, LBN_SELCHANGE}));
  // A second click inside that time would count as a double click.
  kit::RunFor(600);  // past the double-click time
  kit::Click(lb, Center(second));
  // The item is already selected and the list already has the focus, so the count stays at two.
  EXPECT_EQ(Commands(lb).size(), 2u);
  kit::DoubleClick(lb, Center(second));
  EXPECT_EQ(Commands(lb).back(), static_cast<UINT>(LBN_DBLCLK));
  // Keys count as the user's doing just as clicks do, so moving from item 1 to 2 notifies.
  kit::Key(parent_, Qt::Key_Down);
  EXPECT_EQ(SendMessageW(lb, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Commands(lb).back(), static_cast<UINT>(LBN_SELCHANGE));

  // Without LBS_NOTIFY the parent hears nothing of selections.
  HWND quiet = Ctl(WC_LISTBOXW, L"", 0, {160, 10, 300, 150}, 10);
  Add(quiet, L"一");
  kit::Click(quiet, POINT{5, 5});
  EXPECT_EQ(SendMessageW(quiet, LB_GETCURSEL, 0, 0), 0);
  // Checks only that no selection change is reported; a focus code would not fail the test.
  for (UINT code : Commands(quiet)) EXPECT_NE(code, static_cast<UINT>(LBN_SELCHANGE));
}

TEST_F(CtlListTest, OwnerDrawnListBoxMeasuresOnceAndDrawsEachItem) {
  std::vector<DRAWITEMSTRUCT> draws;
  std::vector<ULONG_PTR> deleted;
  int measured = 0;
  On(parent_, [&](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT* r) {
    if (msg == WM_MEASUREITEM) {
      ++measured;
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 24;
    } else if (msg == WM_DRAWITEM) {
      // The structure is valid only during the message, so it is copied. The copy's hDC must not
      // be used later.
      draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    } else if (msg == WM_DELETEITEM) {
      deleted.push_back(reinterpret_cast<DELETEITEMSTRUCT*>(lParam)->itemData);
    } else {
      return false;
    }
    *r = TRUE;
    return true;
  });
  // The height is asked for while the list is being created, so the parent's handler has to be in
  // place before this call.
  HWND lb = Ctl(WC_LISTBOXW, L"", LBS_OWNERDRAWFIXED | LBS_NOTIFY, {10, 10, 150, 150}, 12);
  EXPECT_EQ(measured, 1);
  EXPECT_EQ(SendMessageW(lb, LB_GETITEMHEIGHT, 0, 0), 24);
  // An owner-drawn list without LBS_HASSTRINGS keeps the lParam itself as the item's data and does
  // not read it as a string.
  EXPECT_EQ(SendMessageW(lb, LB_ADDSTRING, 0, 0x1111), 0);
  EXPECT_EQ(SendMessageW(lb, LB_ADDSTRING, 0, 0x2222), 1);
  EXPECT_EQ(SendMessageW(lb, LB_GETITEMDATA, 1, 0), 0x2222);
  SendMessageW(lb, LB_SETCURSEL, 1, 0);
  // Drops whatever was drawn before; UpdateWindow then paints the pending area at once, and each
  // of the two items must be drawn exactly once.
  draws.clear();
  UpdateWindow(lb);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].CtlType, static_cast<UINT>(ODT_LISTBOX));
  EXPECT_EQ(draws[0].itemData, 0x1111u);
  EXPECT_FALSE(draws[0].itemState & ODS_SELECTED);
  EXPECT_EQ(draws[1].itemID, 1u);
  // Rows are 24 high as the parent answered, so item 1 spans 24 to 48.
  EXPECT_EQ(draws[1].rcItem.top, 24);
  EXPECT_EQ(draws[1].rcItem.bottom, 48);
  EXPECT_TRUE(draws[1].itemState & ODS_SELECTED);
  // A fixed height is not asked for again when items are added or painted.
  EXPECT_EQ(measured, 1);

  // y = 10 lies within the first row, which ends at 24.
  kit::Click(lb, POINT{20, 10});
  EXPECT_EQ(SendMessageW(lb, LB_GETCURSEL, 0, 0), 0);
  SendMessageW(lb, LB_DELETESTRING, 0, 0);
  // The data value shows which item was deleted; the remaining one is not reported.
  EXPECT_EQ(deleted, std::vector<ULONG_PTR>{0x1111});
}

// ---- list view ----------------------------------------------------------------

struct Change {
  UINT code;
  int item;
  // A bit set in newState but not in oldState was turned on by the change; the reverse means it
  // was turned off.
  UINT oldState, newState;
};

// Builds a report list of three items and records what it tells the parent. Tests call Report
// before Watch, so that filling the list leaves nothing in the records.
class CtlListViewTest : public CtlTest {
 protected:
  HWND Report(DWORD style = 0) {
    HWND lv = Ctl(WC_LISTVIEWW, L"", LVS_REPORT | style, {10, 10, 300, 220}, 20);
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 200;
    col.pszText = const_cast<LPWSTR>(L"名称");
    // A report view shows its items in columns, so one is inserted before the items.
    SendMessageW(lv, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
    // Item i gets the text number i and the parameter 100 + i, so the queries can tell items
    // apart.
    for (int i = 0; i < 3; ++i) Insert(lv, i, (std::wstring(L"项目") + std::to_wstring(i)).c_str(), 100 + i);
    return lv;
  }
  // Returns the index really given, which can be lower than the one asked for.
  static int Insert(HWND lv, int at, const wchar_t* text, LPARAM param) {
    LVITEMW it{};
    it.mask = LVIF_TEXT | LVIF_PARAM;
    it.iItem = at;
    it.pszText = const_cast<LPWSTR>(text);
    it.lParam = param;
    return static_cast<int>(SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it)));
  }
  static RECT ItemRect(HWND lv, int i, int part = LVIR_BOUNDS) {
    // The message reads the wanted part from the left field and then overwrites the whole
    // rectangle with the answer.
    RECT rc{part, 0, 0, 0};
    SendMessageW(lv, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&rc));
    return rc;
  }
  // With vetoChanging the parent answers TRUE to LVN_ITEMCHANGING, which forbids the change. The
  // flag is captured by value, so another call is needed to alter it.
  void Watch(bool vetoChanging = false) {
    On(parent_, [this, vetoChanging](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT* r) {
      if (msg != WM_NOTIFY) return false;
      auto hdr = reinterpret_cast<NMHDR*>(lParam);
      if (hdr->code == LVN_ITEMCHANGED || hdr->code == LVN_ITEMCHANGING) {
        auto nm = reinterpret_cast<NMLISTVIEW*>(lParam);
        changes_.push_back(Change{hdr->code, nm->iItem, nm->uOldState, nm->uNewState});
        // Fails the test if a recorded change concerns anything but an item's state.
        EXPECT_EQ(nm->uChanged, static_cast<UINT>(LVIF_STATE));
        *r = (hdr->code == LVN_ITEMCHANGING && vetoChanging) ? TRUE : FALSE;
        return true;
      }
      codes_.push_back(hdr->code);
      *r = 0;
      return true;
    });
  }
  // Keeps just the changes that took place; LVN_ITEMCHANGING also arrives for those the parent
  // refuses.
  std::vector<Change> Changed() {
    std::vector<Change> out;
    for (const Change& c : changes_)
      if (c.code == LVN_ITEMCHANGED) out.push_back(c);
    return out;
  }
  std::vector<Change> changes_;
  std::vector<UINT> codes_;
};

TEST_F(CtlListViewTest, ItemsStatesAndQueries) {
  HWND lv = Report(LVS_SINGLESEL | LVS_SHOWSELALWAYS);
  Watch();
  EXPECT_EQ(SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(Insert(lv, 99, L"末", 7), 3);  // past the end appends
  LVITEMW it{};
  it.mask = LVIF_PARAM | LVIF_TEXT;
  it.iItem = 1;
  wchar_t text[32] = {};
  it.pszText = text;
  // The control writes the text into the caller's buffer, so its size has to be given along with
  // the pointer.
  it.cchTextMax = 32;
  ASSERT_TRUE(SendMessageW(lv, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)));
  EXPECT_EQ(it.lParam, 101);
  EXPECT_EQ(std::wstring(text), L"项目1");

  LVITEMW st{};
  // The mask names the bits to change and the state gives their new values, so only selection is
  // touched.
  st.state = st.stateMask = LVIS_SELECTED;
  SendMessageW(lv, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&st));
  SendMessageW(lv, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&st));
  // One selection in a single-selection list: item 1 lets go first.
  auto changed = Changed();
  // Selecting 1 gives one change; selecting 2 gives two more, first 1 off and then 2 on.
  ASSERT_EQ(changed.size(), 3u);
  EXPECT_EQ(changed[1].item, 1);
  EXPECT_EQ(changed[1].newState & LVIS_SELECTED, 0u);
  EXPECT_EQ(changed[2].item, 2);
  EXPECT_EQ(SendMessageW(lv, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
  // The search starts after the given item, so item 2 does not find itself.
  EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, 2, LVNI_SELECTED), -1);
  EXPECT_EQ(SendMessageW(lv, LVM_GETITEMSTATE, 2, LVIS_SELECTED), LVIS_SELECTED);

  SendMessageW(lv, LVM_DELETEITEM, 0, 0);
  // Removing item 0 moves the selected item from 2 to 1.
  EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
  EXPECT_FALSE(SendMessageW(lv, LVM_DELETEITEM, 9, 0));
  SendMessageW(lv, LVM_DELETEALLITEMS, 0, 0);
  EXPECT_EQ(SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(CtlListViewTest, ClickSelectsWithNotificationsAndTheParentMayRefuse) {
  HWND lv = Report();
  Watch();
  // Aims at the label, since this list does not have full-row selection.
  kit::Click(lv, Center(ItemRect(lv, 1, LVIR_LABEL)));
  auto changed = Changed();
  ASSERT_FALSE(changed.empty());
  // Focus and selection may arrive as separate changes, so the last one is checked for both bits.
  EXPECT_EQ(changed.back().item, 1);
  EXPECT_EQ(changed.back().newState & (LVIS_SELECTED | LVIS_FOCUSED), static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
  EXPECT_NE(std::find(codes_.begin(), codes_.end(), static_cast<UINT>(NM_CLICK)), codes_.end());
  kit::Key(parent_, Qt::Key_Down);
  EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
  // The list allows several selections, so a count of 1 shows that the key moved the selection and
  // did not extend it.
  EXPECT_EQ(SendMessageW(lv, LVM_GETSELECTEDCOUNT, 0, 0), 1);

  // Earlier changes would otherwise make the check for an empty list fail.
  changes_.clear();
  Watch(true);
  // Keeps the next click from pairing with the earlier one as a double click.
  kit::RunFor(600);
  kit::Click(lv, Center(ItemRect(lv, 0, LVIR_LABEL)));
  EXPECT_TRUE(Changed().empty());
  EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
}

TEST_F(CtlListViewTest, CheckBoxesAreStateImagesThatClicksAndSpaceToggle) {
  HWND lv = Report();
  SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
  // Image 1 is the empty box and image 2 the checked one. The number sits in bits 12 to 15 of the
  // state, so they read as 0x1000 and 0x2000 below.
  EXPECT_EQ(SendMessageW(lv, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
  Watch();
  const RECT row = ItemRect(lv, 0);
  POINT box{8, (row.top + row.bottom) / 2};
  LVHITTESTINFO ht{};
  ht.pt = box;
  EXPECT_EQ(SendMessageW(lv, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)), 0);
  EXPECT_EQ(ht.flags, static_cast<UINT>(LVHT_ONITEMSTATEICON));
  kit::Click(lv, box);
  auto changed = Changed();
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].oldState & LVIS_STATEIMAGEMASK, 0x1000u);
  EXPECT_EQ(changed[0].newState & LVIS_STATEIMAGEMASK, 0x2000u);
  EXPECT_EQ(SendMessageW(lv, LVM_GETSELECTEDCOUNT, 0, 0), 0);  // the box only checks

  LVITEMW focus{};
  // Space toggles the focused item, and the click on the box is not relied on to move the focus,
  // so it is set by message.
  focus.state = focus.stateMask = LVIS_FOCUSED;
  SendMessageW(lv, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&focus));
  kit::Key(parent_, Qt::Key_Space);
  // The click checked the box and the key clears it again, back to image 1.
  EXPECT_EQ(SendMessageW(lv, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
}

TEST_F(CtlListViewTest, CustomDrawRunsItsStagesAndMaySkipAnItem) {
  HWND lv = Report();
  LVITEMW st{};
  st.state = st.stateMask = LVIS_SELECTED;
  SendMessageW(lv, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&st));
  std::vector<std::pair<DWORD, DWORD_PTR>> stages;
  std::vector<UINT> itemStates;
  On(parent_, [&](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT* r) {
    if (msg != WM_NOTIFY || reinterpret_cast<NMHDR*>(lParam)->code != NM_CUSTOMDRAW) return false;
    auto cd = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
    stages.emplace_back(cd->nmcd.dwDrawStage, cd->nmcd.dwItemSpec);
    *r = CDRF_DODEFAULT;
    // These flags ask for the later stages; without them neither the item stages nor
    // CDDS_POSTPAINT would be sent.
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) *r = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
      itemStates.push_back(cd->nmcd.uItemState);
      // The parent fills this item itself, and CDRF_SKIPDEFAULT stops the control from painting
      // over it.
      if (cd->nmcd.dwItemSpec == 1) {
        HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
        FillRect(cd->nmcd.hdc, &cd->nmcd.rc, green);
        DeleteObject(green);
        *r = CDRF_SKIPDEFAULT;
      }
    }
    return true;
  });
  // The whole list is invalidated so that a single paint visits all three items in order.
  InvalidateRect(lv, nullptr, TRUE);
  UpdateWindow(lv);
  const std::vector<std::pair<DWORD, DWORD_PTR>> want = {
      {CDDS_PREPAINT, 0}, {CDDS_ITEMPREPAINT, 0}, {CDDS_ITEMPREPAINT, 1}, {CDDS_ITEMPREPAINT, 2}, {CDDS_POSTPAINT, 0}};
  EXPECT_EQ(stages, want);
  ASSERT_EQ(itemStates.size(), 3u);
  EXPECT_TRUE(itemStates[0] & CDIS_SELECTED);
  EXPECT_FALSE(itemStates[1] & CDIS_SELECTED);
  EXPECT_EQ(kit::PixelAt(lv, Center(ItemRect(lv, 1)).x, Center(ItemRect(lv, 1)).y), RGB(0, 255, 0));
}

// A 32-bit bitmap of solid colour stripes, each w pixels wide.
HBITMAP Stripes(std::initializer_list<COLORREF> colours, int w, int h) {
  // The caller owns the returned bitmap and has to delete it.
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w * static_cast<int>(colours.size());
  // A negative height stores the rows from the top down, so px[0] is the top left pixel.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* px = static_cast<uint32_t*>(bits);
  const int width = bi.bmiHeader.biWidth;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < width; ++x) {
      // With w = 4, columns 0 to 3 take the first colour and 4 to 7 the second. The width is w
      // times the number of colours, so the index stays in range.
      const COLORREF c = *(colours.begin() + x / w);
      // A COLORREF holds red in its lowest byte, while the bitmap wants blue there, so the two are
      // swapped: pure red goes from 0x0000FF to 0xFF0000.
      px[y * width + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);  // no alpha: opaque
    }
  return bmp;
}

// Draws an image of a list on white and reads its middle pixel.
COLORREF DrawnColour(HIMAGELIST list, int index) {
  HBITMAP target = Stripes({RGB(255, 255, 255)}, 8, 8);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, target);
  ImageList_Draw(list, index, dc, 0, 0, ILD_NORMAL);
  const COLORREF c = GetPixel(dc, 2, 2);
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(target);
  return c;
}

TEST(CtlImageListTest, AddsReplacesRemovesAndDrawsImages) {
  HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 0, 1);
  ASSERT_TRUE(list);
  HBITMAP two = Stripes({RGB(255, 0, 0), RGB(0, 0, 255)}, 4, 4);
  // The bitmap is 8 wide and images are 4 wide, so it is cut into two; the result is the index of
  // the first.
  EXPECT_EQ(ImageList_Add(list, two, nullptr), 0);
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  EXPECT_EQ(DrawnColour(list, 0), RGB(255, 0, 0));
  EXPECT_EQ(DrawnColour(list, 1), RGB(0, 0, 255));

  HBITMAP green = Stripes({RGB(0, 255, 0)}, 4, 4);
  EXPECT_TRUE(ImageList_Replace(list, 0, green, nullptr));
  EXPECT_EQ(DrawnColour(list, 0), RGB(0, 255, 0));
  // Only 0 and 1 exist at this point.
  EXPECT_FALSE(ImageList_Replace(list, 5, green, nullptr));

  // The mask colour leaves the background showing.
  EXPECT_EQ(ImageList_AddMasked(list, two, RGB(255, 0, 0)), 2);
  // Image 2 is entirely the mask colour, so nothing of it is drawn and the white target shows.
  // Image 3 has no red and stays blue.
  EXPECT_EQ(DrawnColour(list, 2), RGB(255, 255, 255));
  EXPECT_EQ(DrawnColour(list, 3), RGB(0, 0, 255));

  EXPECT_TRUE(ImageList_Remove(list, 0));
  // The images after the removed one move down, so the blue one is now first.
  EXPECT_EQ(DrawnColour(list, 0), RGB(0, 0, 255));
  EXPECT_TRUE(ImageList_SetImageCount(list, 6));
  EXPECT_EQ(ImageList_GetImageCount(list), 6);
  // An index of -1 removes every image.
  EXPECT_TRUE(ImageList_Remove(list, -1));
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
  EXPECT_TRUE(ImageList_Destroy(list));
  // A destroyed handle is refused from here on, with FALSE or -1 as the answer.
  EXPECT_FALSE(ImageList_Destroy(list));
  EXPECT_EQ(ImageList_Add(list, two, nullptr), -1);
  DeleteObject(two);
  DeleteObject(green);
}

TEST_F(CtlListViewTest, IconViewDrawsTheItemsImage) {
  // With LVS_SHAREIMAGELISTS the control does not destroy the image list along with itself, so the
  // test does so at the end.
  HWND lv = Ctl(WC_LISTVIEWW, L"", LVS_ICON | LVS_SHAREIMAGELISTS, {10, 10, 300, 220}, 21);
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32, 0, 1);
  HBITMAP red = Stripes({RGB(255, 0, 0)}, 16, 16);
  ImageList_Add(list, red, nullptr);
  SendMessageW(lv, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(list));
  LVITEMW it{};
  it.mask = LVIF_TEXT | LVIF_IMAGE;
  it.pszText = const_cast<LPWSTR>(L"照片");
  it.iImage = 0;
  SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
  const RECT icon = ItemRect(lv, 0, LVIR_ICON);
  EXPECT_EQ(icon.right - icon.left, 16);
  // Samples the centre of the 16 by 16 image.
  EXPECT_EQ(kit::PixelAt(lv, icon.left + 8, icon.top + 8), RGB(255, 0, 0));
  // The window goes first because it still refers to the image list.
  DestroyWindow(lv);
  ImageList_Destroy(list);
  DeleteObject(red);
}

}  // namespace
