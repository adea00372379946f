// Combo boxes: the item queries, the field's size and the dropped list's
// place, and the user's choices with the mouse, the keys and the wheel, in
// the order their notifications reach the parent.
#include <cstdint>
#include <string>

#include "CtlFixture.h"

using namespace usertest;
namespace kit = platform::user::test;

namespace {

class CtlComboTest : public CtlTest {
 protected:
  HWND Combo(DWORD style, RECT r = {20, 20, 140, 200}, UINT id = 7) {
    return Ctl(WC_COMBOBOXW, L"", style, r, id);
  }
  static void Fill(HWND cb, int count) {
    for (int i = 0; i < count; ++i) {
      const std::wstring text = L"item " + std::to_wstring(i);
      SendMessageW(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
  }
  static std::wstring Text(HWND cb, int i) {
    wchar_t buffer[64] = {};
    SendMessageW(cb, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    return buffer;
  }
  static LRESULT Cur(HWND cb) { return SendMessageW(cb, CB_GETCURSEL, 0, 0); }
  static bool Dropped(HWND cb) { return SendMessageW(cb, CB_GETDROPPEDSTATE, 0, 0) != 0; }
  // The visible drop list.
  static HWND List() {
    for (HWND h = FindWindowExW(nullptr, nullptr, L"ComboLBox", nullptr); h;
         h = FindWindowExW(nullptr, h, L"ComboLBox", nullptr))
      if (IsWindowVisible(h)) return h;
    return nullptr;
  }
  static RECT ScreenRect(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
  }
  // The client point of the middle of a list row.
  static POINT Row(HWND cb, int row) {
    const int h = static_cast<int>(SendMessageW(cb, CB_GETITEMHEIGHT, 0, 0));
    return POINT{20, 1 + row * h + h / 2};
  }
};

TEST_F(CtlComboTest, KeepsItemsAndAnswersQueries) {
  HWND cb = Combo(CBS_DROPDOWNLIST);
  ASSERT_TRUE(cb);
  for (const wchar_t* t : {L"宋体", L"Arial", L"黑体"}) SendMessageW(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  EXPECT_EQ(SendMessageW(cb, CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(L"Courier")), 1);
  EXPECT_EQ(SendMessageW(cb, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"Tail")), 4);
  EXPECT_EQ(SendMessageW(cb, CB_GETCOUNT, 0, 0), 5);
  EXPECT_EQ(Text(cb, 0), L"宋体");  // not sorted: the order of adding
  EXPECT_EQ(Text(cb, 2), L"Arial");
  EXPECT_EQ(SendMessageW(cb, CB_GETLBTEXTLEN, 1, 0), 7);
  EXPECT_EQ(SendMessageW(cb, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"arial")), 2);
  EXPECT_EQ(SendMessageW(cb, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"Ari")), CB_ERR);
  EXPECT_EQ(SendMessageW(cb, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"ari")), 2);
  EXPECT_EQ(Cur(cb), CB_ERR);
  EXPECT_EQ(GetWindowTextLengthW(cb), 0);

  EXPECT_EQ(SendMessageW(cb, CB_SETCURSEL, 3, 0), 3);
  wchar_t shown[32] = {};
  GetWindowTextW(cb, shown, 32);
  EXPECT_STREQ(shown, L"黑体");  // the field shows the selection
  SendMessageW(cb, CB_SETITEMDATA, 3, 0x5A5A);
  EXPECT_EQ(SendMessageW(cb, CB_GETITEMDATA, 3, 0), 0x5A5A);

  struct Bad {
    UINT msg;
    WPARAM index;
  };
  for (Bad b : {Bad{CB_GETLBTEXTLEN, 5}, Bad{CB_GETLBTEXT, 9}, Bad{CB_GETITEMDATA, 5}, Bad{CB_SETITEMDATA, 7},
                Bad{CB_DELETESTRING, 5}, Bad{CB_INSERTSTRING, 8}, Bad{CB_GETLBTEXTLEN, static_cast<WPARAM>(-2)}})
    EXPECT_EQ(SendMessageW(cb, b.msg, b.index, 0), CB_ERR) << std::hex << b.msg;

  EXPECT_EQ(SendMessageW(cb, CB_DELETESTRING, 0, 0), 4);
  EXPECT_EQ(Cur(cb), 2);  // the selection follows its item
  EXPECT_EQ(SendMessageW(cb, CB_DELETESTRING, 2, 0), 3);
  EXPECT_EQ(Cur(cb), CB_ERR);  // and goes with it
  SendMessageW(cb, CB_SETCURSEL, 1, 0);
  EXPECT_EQ(SendMessageW(cb, CB_SETCURSEL, 9, 0), CB_ERR);
  EXPECT_EQ(Cur(cb), CB_ERR);  // an index past the list selects nothing
  SendMessageW(cb, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageW(cb, CB_GETCOUNT, 0, 0), 0);
  EXPECT_TRUE(Commands(cb).empty());  // none of this was the user's doing

  HWND sorted = Combo(CBS_DROPDOWNLIST | CBS_SORT, {20, 60, 140, 200}, 8);
  for (const wchar_t* t : {L"pear", L"Apple", L"fig"}) SendMessageW(sorted, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  EXPECT_EQ(Text(sorted, 0), L"Apple");
  EXPECT_EQ(Text(sorted, 1), L"fig");
}

TEST_F(CtlComboTest, FieldKeepsItsHeightAndTheListDropsUnderIt) {
  // The text panel's font box: 111 wide, 190 high with its list.
  HWND cb = Combo(CBS_DROPDOWNLIST | WS_VSCROLL, {60, 5, 171, 195});
  ASSERT_TRUE(cb);
  RECT field = ScreenRect(cb);
  const int fieldHeight = field.bottom - field.top;
  EXPECT_LT(fieldHeight, 40);
  EXPECT_EQ(field.right - field.left, 111);
  RECT client{};
  GetClientRect(cb, &client);
  EXPECT_EQ(client.right, 111);  // the list's scroll bar takes no room from the field
  // The field's line sets the window's height; the list items have their own.
  SendMessageW(cb, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 24);
  EXPECT_EQ(SendMessageW(cb, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 24);
  field = ScreenRect(cb);
  EXPECT_EQ(field.bottom - field.top, fieldHeight + 24 - static_cast<int>(SendMessageW(cb, CB_GETITEMHEIGHT, 0, 0)));
  EXPECT_EQ(SendMessageW(cb, CB_SETITEMHEIGHT, 0, 20), CB_OKAY);
  EXPECT_EQ(SendMessageW(cb, CB_GETITEMHEIGHT, 0, 0), 20);
  EXPECT_EQ(SendMessageW(cb, CB_SETITEMHEIGHT, 0, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(cb, CB_SETDROPPEDWIDTH, 155, 0), 155);
  EXPECT_EQ(SendMessageW(cb, CB_SETDROPPEDWIDTH, 50, 0), 111);  // never narrower than the field
  SendMessageW(cb, CB_SETDROPPEDWIDTH, 155, 0);
  // Moving with a new height keeps the field's and gives the list room.
  MoveWindow(cb, 60, 5, 111, 300, TRUE);
  EXPECT_EQ(ScreenRect(cb).bottom - ScreenRect(cb).top, field.bottom - field.top);
  RECT dropped{};
  SendMessageW(cb, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(dropped.bottom - dropped.top, 300);
  EXPECT_EQ(dropped.right - dropped.left, 155);
  MoveWindow(cb, 60, 5, 111, 190, TRUE);
  field = ScreenRect(cb);

  struct Case {
    int items;
    int rows;  // rows the list shows
  };
  const int room = (190 - (field.bottom - field.top) - 2) / 20;
  for (Case c : {Case{3, 3}, Case{0, 1}, Case{40, room}}) {
    SendMessageW(cb, CB_RESETCONTENT, 0, 0);
    Fill(cb, c.items);
    SendMessageW(cb, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(Dropped(cb));
    HWND list = List();
    ASSERT_TRUE(list);
    const RECT r = ScreenRect(list);
    EXPECT_EQ(r.left, field.left) << c.items;
    EXPECT_EQ(r.top, field.bottom) << c.items;
    EXPECT_EQ(r.right - r.left, 155) << c.items;
    EXPECT_EQ(r.bottom - r.top, c.rows * 20 + 2) << c.items;
    SendMessageW(cb, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_FALSE(Dropped(cb));
    EXPECT_FALSE(List());
  }
  // Showing and hiding by message tells the parent it dropped and closed.
  const std::vector<UINT> want{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP};
  std::vector<UINT> seen = Commands(cb);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(std::vector<UINT>(seen.end() - 3, seen.end()), want);
}

TEST_F(CtlComboTest, AChoiceWithTheMouseNotifiesInOrder) {
  HWND cb = Combo(CBS_DROPDOWNLIST);
  Fill(cb, 5);
  SendMessageW(cb, CB_SETCURSEL, 1, 0);
  kit::RunUntilIdle();
  ClearLog();
  kit::Click(cb, POINT{20, 8});  // the press drops the list; the release off it leaves it down
  kit::RunUntilIdle();
  ASSERT_TRUE(Dropped(cb));
  HWND list = List();
  ASSERT_TRUE(list);
  EXPECT_EQ(GetFocus(), cb);
  EXPECT_EQ(GetForegroundWindow(), parent_);  // the list takes neither the focus nor activation
  kit::MoveMouse(list, Row(cb, 3));
  kit::Click(list, Row(cb, 3));
  kit::RunUntilIdle();
  EXPECT_FALSE(Dropped(cb));
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(Cur(cb), 3);
  EXPECT_EQ(Commands(cb), (std::vector<UINT>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));

  struct Case {
    const char* what;
    POINT at;  // in the parent; {-1,-1}: row 3 of the list
    LRESULT cur;
    std::vector<UINT> codes;
  };
  const Case cases[] = {
      {"the same item again", {-1, -1}, 3, {CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}},
      {"a click beside the list", {300, 200}, 3, {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}},
      {"a click on the field", {30, 28}, 3, {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}},
  };
  for (const Case& c : cases) {
    kit::Click(cb, POINT{20, 8});
    kit::RunUntilIdle();
    ASSERT_TRUE(Dropped(cb)) << c.what;
    ClearLog();
    if (c.at.x < 0) {
      kit::Click(List(), Row(cb, 3));
    } else {
      kit::Click(parent_, c.at);
    }
    kit::RunUntilIdle();
    EXPECT_FALSE(Dropped(cb)) << c.what;
    EXPECT_EQ(Cur(cb), c.cur) << c.what;
    std::vector<UINT> codes = Commands(cb);
    codes.insert(codes.begin(), CBN_DROPDOWN);
    EXPECT_EQ(codes, c.codes) << c.what;
  }
}

TEST_F(CtlComboTest, KeysStepTheSelectionOrTheDroppedHighlight) {
  HWND cb = Combo(CBS_DROPDOWNLIST);
  for (const wchar_t* t : {L"Arial", L"Batang", L"Courier", L"Calibri", L"Dotum"})
    SendMessageW(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  SetFocus(cb);
  kit::RunUntilIdle();
  ClearLog();
  struct Step {
    int key;
    LRESULT cur;
    bool dropped;
    std::vector<UINT> codes;
  };
  const Step steps[] = {
      {Qt::Key_Down, 0, false, {CBN_SELENDOK, CBN_SELCHANGE}},
      {Qt::Key_End, 4, false, {CBN_SELENDOK, CBN_SELCHANGE}},
      {Qt::Key_Down, 4, false, {}},  // already the last
      {Qt::Key_F4, 4, true, {CBN_DROPDOWN}},
      {Qt::Key_Up, 4, true, {}},  // the highlight moves, the selection waits
      {Qt::Key_Up, 4, true, {}},
      {Qt::Key_Return, 2, false, {CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}},
      {Qt::Key_F4, 2, true, {CBN_DROPDOWN}},
      {Qt::Key_Home, 2, true, {}},
      {Qt::Key_Escape, 2, false, {CBN_SELENDCANCEL, CBN_CLOSEUP}},
      {Qt::Key_C, 3, false, {CBN_SELENDOK, CBN_SELCHANGE}},  // the next item starting with the letter
      {Qt::Key_C, 2, false, {CBN_SELENDOK, CBN_SELCHANGE}},
      {Qt::Key_Home, 0, false, {CBN_SELENDOK, CBN_SELCHANGE}},
  };
  int n = 0;
  for (const Step& s : steps) {
    ClearLog();
    if (s.key == Qt::Key_C) {
      kit::Type(cb, QStringLiteral("c"));
    } else {
      kit::Key(cb, s.key);
    }
    kit::RunUntilIdle();
    EXPECT_EQ(Cur(cb), s.cur) << "step " << n;
    EXPECT_EQ(Dropped(cb), s.dropped) << "step " << n;
    EXPECT_EQ(Commands(cb), s.codes) << "step " << n;
    ++n;
  }
}

TEST_F(CtlComboTest, TheWheelScrollsTheDroppedListAndStepsTheFocusedField) {
  HWND cb = Combo(CBS_DROPDOWNLIST | WS_VSCROLL, {20, 20, 140, 150});
  SendMessageW(cb, CB_SETITEMHEIGHT, 0, 20);
  Fill(cb, 50);
  kit::Click(cb, POINT{20, 8});
  kit::RunUntilIdle();
  HWND list = List();
  ASSERT_TRUE(list);
  EXPECT_EQ(SendMessageW(cb, CB_GETTOPINDEX, 0, 0), 0);
  kit::Wheel(list, POINT{20, 20}, -120);
  kit::RunUntilIdle();
  EXPECT_EQ(SendMessageW(cb, CB_GETTOPINDEX, 0, 0), 3);
  kit::Wheel(list, POINT{20, 20}, 240);
  kit::RunUntilIdle();
  EXPECT_EQ(SendMessageW(cb, CB_GETTOPINDEX, 0, 0), 0);
  // The bar below the thumb pages; the end key brings the last item into view.
  RECT client;
  GetClientRect(list, &client);
  kit::Click(list, POINT{client.right - 4, client.bottom - 4});
  kit::RunUntilIdle();
  EXPECT_GT(SendMessageW(cb, CB_GETTOPINDEX, 0, 0), 0);
  EXPECT_TRUE(Dropped(cb));
  kit::Key(cb, Qt::Key_End);
  kit::RunUntilIdle();
  const int rows = (client.bottom - 2) / 20;
  EXPECT_EQ(SendMessageW(cb, CB_GETTOPINDEX, 0, 0), 50 - rows);
  // A row clicked after scrolling is the item shown there.
  kit::Click(list, Row(cb, 1));
  kit::RunUntilIdle();
  EXPECT_EQ(Cur(cb), 50 - rows + 1);

  ClearLog();
  kit::Wheel(cb, POINT{20, 8}, -120);
  kit::RunUntilIdle();
  EXPECT_EQ(Cur(cb), 50 - rows + 2);
  EXPECT_EQ(Commands(cb), (std::vector<UINT>{CBN_SELENDOK, CBN_SELCHANGE}));
}

TEST_F(CtlComboTest, FieldAndListShowTheirItems) {
  HWND cb = Combo(CBS_DROPDOWNLIST, {20, 20, 160, 200});
  SendMessageW(cb, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
  SendMessageW(cb, CB_SETITEMHEIGHT, 0, 20);
  Fill(cb, 4);
  SendMessageW(cb, CB_SETCURSEL, 2, 0);
  kit::RunUntilIdle();
  const QImage field = kit::Capture(cb);
  const char* dir = std::getenv("OVELLE_TEST_CAPTURES");
  if (dir) field.save(QString::fromLocal8Bit(dir) + QStringLiteral("/combo-field.png"));
  // Text is drawn in the field left of the button, in the text colour.
  int inked = 0;
  for (int y = 3; y < field.height() - 3; ++y)
    for (int x = 4; x < field.width() - 24; ++x)
      if (qGray(field.pixel(x, y)) < 160) ++inked;
  EXPECT_GT(inked, 20);

  SendMessageW(cb, CB_SHOWDROPDOWN, TRUE, 0);
  kit::RunUntilIdle();
  HWND list = List();
  ASSERT_TRUE(list);
  const QImage shown = kit::Capture(list);
  if (dir) shown.save(QString::fromLocal8Bit(dir) + QStringLiteral("/combo-list.png"));
  // The selected row is highlighted, the others are not.
  const COLORREF hi = GetSysColor(COLOR_HIGHLIGHT);
  const QRgb want = qRgb(GetRValue(hi), GetGValue(hi), GetBValue(hi));
  EXPECT_EQ(shown.pixel(shown.width() - 4, Row(cb, 2).y) & 0xFFFFFF, want & 0xFFFFFF);
  EXPECT_NE(shown.pixel(shown.width() - 4, Row(cb, 1).y) & 0xFFFFFF, want & 0xFFFFFF);
  kit::MoveMouse(list, Row(cb, 0));
  kit::MoveMouse(list, Row(cb, 1));
  kit::RunUntilIdle();
  const QImage hovered = kit::Capture(list);
  EXPECT_EQ(hovered.pixel(hovered.width() - 4, Row(cb, 1).y) & 0xFFFFFF, want & 0xFFFFFF);  // the highlight follows
}

TEST_F(CtlComboTest, DropDownComboEditsItsOwnText) {
  HWND cb = Combo(CBS_DROPDOWN | CBS_AUTOHSCROLL);
  Fill(cb, 3);
  SendMessageW(cb, CB_SETCURSEL, 1, 0);
  wchar_t text[32] = {};
  GetWindowTextW(cb, text, 32);
  EXPECT_STREQ(text, L"item 1");
  SetFocus(cb);
  kit::RunUntilIdle();
  HWND edit = GetFocus();
  ASSERT_NE(edit, cb);
  EXPECT_EQ(GetParent(edit), cb);
  ClearLog();
  kit::Type(cb, QStringLiteral("xy"));  // replaces the selected text
  kit::RunUntilIdle();
  GetWindowTextW(cb, text, 32);
  EXPECT_STREQ(text, L"xy");
  std::vector<UINT> codes = Commands(cb);
  EXPECT_NE(std::find(codes.begin(), codes.end(), static_cast<UINT>(CBN_EDITCHANGE)), codes.end());
  EXPECT_EQ(Cur(cb), 1);
  // The keys still reach the list: a choice puts its text in the edit.
  kit::Key(cb, Qt::Key_F4);
  kit::Key(cb, Qt::Key_Down);
  kit::Key(cb, Qt::Key_Return);
  kit::RunUntilIdle();
  EXPECT_EQ(Cur(cb), 2);
  GetWindowTextW(cb, text, 32);
  EXPECT_STREQ(text, L"item 2");
  EXPECT_EQ(SendMessageW(cb, CB_SETEDITSEL, 0, MAKELPARAM(0, 2)), TRUE);
  EXPECT_EQ(SendMessageW(Combo(CBS_DROPDOWNLIST, {20, 60, 140, 200}, 8), CB_SETEDITSEL, 0, 0), CB_ERR);
}

TEST_F(CtlComboTest, AParentMayDestroyTheBoxWhileItsListIsDown) {
  HWND cb = Combo(CBS_DROPDOWNLIST);
  Fill(cb, 3);
  On(parent_, [cb](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT* result) {
    if (msg != WM_COMMAND || HIWORD(wParam) != CBN_SELENDOK) return false;
    DestroyWindow(cb);
    *result = 0;
    return true;
  });
  kit::Click(cb, POINT{20, 8});
  kit::RunUntilIdle();
  HWND list = List();
  ASSERT_TRUE(list);
  kit::Click(list, Row(cb, 1));
  kit::RunUntilIdle();
  EXPECT_FALSE(IsWindow(cb));
  EXPECT_FALSE(IsWindow(list));
  EXPECT_EQ(GetCapture(), nullptr);
  On(parent_, nullptr);

  // Gone with its list down: the list goes with it and lets the mouse go.
  HWND other = Combo(CBS_DROPDOWNLIST, {20, 60, 140, 200}, 8);
  Fill(other, 2);
  SendMessageW(other, CB_SHOWDROPDOWN, TRUE, 0);
  list = List();
  ASSERT_TRUE(list);
  DestroyWindow(other);
  EXPECT_FALSE(IsWindow(list));
  EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
