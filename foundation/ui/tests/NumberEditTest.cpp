// The numeric edit boxes: what they refuse, typed or pasted; the range kept
// as the user types and the notifications that follow; the unit shown while
// the box has no focus; and the one-decimal filter and formatting of the
// weight box.
#include "SkinHost.h"
#include "foundation/FocusFloatEdit.h"
#include "foundation/FocusNumberEdit.h"
#include "foundation/NumberEdit.h"
#include "user/Ole.h"

using namespace skintest;

namespace {

// The host receives this id as WPARAM in UWM_NUMBER_CHANGED. A second box alive at the same time
// needs another id, because the host finds the sender with GetDlgItem.
constexpr UINT kEditId = 2301;

// A host that counts the change notifications of its boxes.
class CNumberHost : public CSkinHost {
 public:
  std::vector<std::pair<WPARAM, CString>> changes;  // id, text at the time

 protected:
  // The notification is consumed here with result 0; other messages go on to the base host. The
  // text is read while the notification is being handled, so a correction made afterwards shows up
  // as a further entry with its own text.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == UWM_NUMBER_CHANGED) {
      EXPECT_EQ(0, lParam);
      CString text;
      // If no child has that id, the entry is still recorded with an empty text, so the count
      // stays right.
      if (CWnd* edit = GetDlgItem(static_cast<int>(wParam))) edit->GetWindowText(text);
      changes.emplace_back(wParam, text);
      return 0;
    }
    return CSkinHost::WindowProc(message, wParam, lParam);
  }
};

// The assertion can leave only this helper, not the calling test: if the clipboard does not open,
// the test goes on with the old clipboard content.
void SetClipboard(const std::wstring& text) {
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  // The clipboard needs a movable block, sized in bytes with room for the terminator: L"12 kg"
  // takes 6 wchar_t. After SetClipboardData the system owns the block, so it is not freed here.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  auto* p = static_cast<wchar_t*>(::GlobalLock(block));
  wmemcpy(p, text.c_str(), text.size() + 1);
  ::GlobalUnlock(block);
  ::SetClipboardData(CF_UNICODETEXT, block);
  ::CloseClipboard();
}

class NumberEditTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    ASSERT_TRUE(host.CreateHost(320, 200));
    // A plain edit whose part is to take the focus, so that the box under test loses it.
    ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE, CRect(10, 150, 100, 170), &host, 2399));
  }
  // Leaves the box focused with the caret behind its text, so that typed keys append: "2" and the
  // key 7 give "27" before any range check.
  void Make(CEdit& edit, const wchar_t* text = L"") {
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 130, 34), &host, kEditId));
    edit.SetWindowText(text);
    edit.SetFocus();
    // A start of -1 drops a selection that taking the focus may have made; the next call then
    // places the caret. With the text still selected, the first key would replace it.
    edit.SetSel(-1, -1);
    edit.SetSel(edit.GetWindowTextLength(), edit.GetWindowTextLength());
    kit::RunUntilIdle();
    // Creation, text and focus may have caused notifications of their own. They are run and then
    // forgotten, so the counts cover the input of the test alone.
    host.changes.clear();
  }
  static std::wstring Text(CWnd& wnd) {
    CString text;
    wnd.GetWindowText(text);
    return text.GetString();
  }
  // The unit and the final format are written when the focus goes, so tests call this before they
  // compare the text shown at rest.
  void Leave() {
    other.SetFocus();
    kit::RunUntilIdle();
  }

  CNumberHost host;
  CEdit other;
};

TEST_F(NumberEditTest, DigitsOnlyTypedAndPasted) {
  struct Case {
    const char* what;
    const wchar_t* initial;
    // Input is a function of the window handle, so that key strokes and directly sent messages fit
    // in one table.
    std::function<void(HWND)> input;
    const wchar_t* expected;
  } cases[] = {
      {"typed", L"", [](HWND h) { kit::Type(h, "1a2-.3 x"); }, L"123"},
      {"backspace still deletes", L"45", [](HWND h) { kit::Key(h, Qt::Key_Backspace); }, L"4"},
      {"Ctrl+V keeps the digits", L"7",
       [](HWND h) {
         SetClipboard(L"-4,5.6x");
         kit::Key(h, Qt::Key_V, Qt::ControlModifier);
       },
       L"7456"},
      {"Shift+Insert too", L"",
       [](HWND h) {
         SetClipboard(L"12 kg");
         kit::Key(h, Qt::Key_Insert, Qt::ShiftModifier);
       },
       L"12"},
      {"WM_PASTE too", L"9",
       [](HWND h) {
         SetClipboard(L"+3e8");
         ::SendMessageW(h, WM_PASTE, 0, 0);
       },
       L"938"},
      {"nothing pastable changes nothing", L"5",
       [](HWND h) {
         SetClipboard(L"abc");
         ::SendMessageW(h, WM_PASTE, 0, 0);
       },
       L"5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CNumberEdit edit(&CSkinHost::BkDC);
    Make(edit, c.initial);
    c.input(edit.GetSafeHwnd());
    kit::RunUntilIdle();
    EXPECT_EQ(std::wstring(c.expected), Text(edit));
    // A notification is expected exactly when the text differs from the start: pasting "abc" onto
    // "5" must leave both the text and the list of changes alone.
    EXPECT_EQ(std::wstring(c.expected) != std::wstring(c.initial), !host.changes.empty());
    // Frees the id before the next case creates its box under the same host.
    edit.DestroyWindow();
  }
}

// A transparent edit in digits-only mode filters pasted text as the number
// boxes do; without the mode it pastes the text as it is.
TEST_F(NumberEditTest, DigitsOnlyTransparentEditFiltersPastedText) {
  struct Case {
    BOOL digitsOnly;
    bool byKey;
    const wchar_t* expected;
  } cases[] = {
      {TRUE, true, L"38"}, {TRUE, false, L"38"}, {FALSE, true, L"+3e8"}, {FALSE, false, L"+3e8"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "digits only " << c.digitsOnly << ", by key " << c.byKey);
    CTransparentEdit edit(&CSkinHost::BkDC);
    edit.m_bDigitsOnly = c.digitsOnly;
    Make(edit);
    SetClipboard(L"+3e8");
    // The shortcut and the direct message must give the same text, so the filter has to cover both
    // ways of pasting.
    if (c.byKey)
      kit::Key(edit.GetSafeHwnd(), Qt::Key_V, Qt::ControlModifier);
    else
      ::SendMessageW(edit.GetSafeHwnd(), WM_PASTE, 0, 0);
    kit::RunUntilIdle();
    EXPECT_EQ(std::wstring(c.expected), Text(edit));
    edit.DestroyWindow();
  }
}

TEST_F(NumberEditTest, RangeIsKeptAsTheUserTypesAndEveryChangeIsReported) {
  struct Case {
    const char* what;
    // The minimum is part of the range, the maximum is not: with 0 and 24 the largest hour is 23.
    // With a maximum of 0 the upper limit wins, giving 0 - 1 = -1, and the minimum of 0 does not
    // raise it again.
    int min, max;
    BOOL check;
    const wchar_t* initial;
    const char* typed;
    const wchar_t* expected;
    // An accepted key counts once. A corrected one counts twice, for the typed text and for its
    // replacement: 2, then 27, then 23.
    size_t notifications;  // for the last key
  } cases[] = {
      {"hour 2 then 7 becomes 23", 0, 24, TRUE, L"2", "7", L"23", 2},
      {"hour 23 stays", 0, 24, TRUE, L"2", "3", L"23", 1},
      {"minute 9 then 9 becomes 59", 0, 60, TRUE, L"9", "9", L"59", 2},
      {"below the minimum becomes the minimum", 5, 100, TRUE, L"", "3", L"5", 2},
      {"free-space warning", 0, 10000, TRUE, L"1000", "0", L"9999", 2},
      {"no range check", 0, 24, FALSE, L"2", "7", L"27", 1},
      {"a maximum of 0 settles at once", 0, 0, TRUE, L"", "5", L"-1", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CNumberEdit edit(&CSkinHost::BkDC);
    Make(edit, c.initial);
    edit.m_nMin = c.min;
    edit.m_nMax = c.max;
    edit.m_bRangeCheck = c.check;
    kit::Type(edit.GetSafeHwnd(), c.typed);
    kit::RunUntilIdle();
    EXPECT_EQ(std::wstring(c.expected), Text(edit));
    // Fatal on a mismatch, because back() below needs a list that is not empty.
    ASSERT_EQ(c.notifications, host.changes.size());
    for (auto& change : host.changes) EXPECT_EQ(WPARAM(kEditId), change.first);
    // The last notification must already find the corrected text, since a listener reads the box
    // at that moment.
    EXPECT_EQ(std::wstring(c.expected), host.changes.back().second.GetString());
    edit.DestroyWindow();
  }
  // Pasting over the limit is clamped the same way.
  CNumberEdit minute(&CSkinHost::BkDC);
  minute.m_nMax = 60;
  minute.m_bRangeCheck = TRUE;
  Make(minute);
  SetClipboard(L"99");
  // SendMessage returns after the paste has been handled, so the text can be compared without
  // running the message loop.
  minute.SendMessage(WM_PASTE);
  EXPECT_EQ(std::wstring(L"59"), Text(minute));
}

TEST_F(NumberEditTest, UnitHiddenWhileEditingAndRestoredOnLeaving) {
  CFocusNumberEdit height(&CSkinHost::BkDC);
  height.m_strUnit = L"cm";
  ASSERT_TRUE(height.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 130, 34), &host, kEditId));
  height.SetWindowText(L"120cm");
  Leave();

  height.SetFocus();
  kit::RunUntilIdle();
  EXPECT_EQ(std::wstring(L"120"), Text(height));
  // An empty box counts as zero on leaving, hence "0cm".
  height.SetWindowText(L"");
  Leave();
  EXPECT_EQ(std::wstring(L"0cm"), Text(height));

  height.SetFocus();
  kit::RunUntilIdle();
  EXPECT_EQ(std::wstring(L"0"), Text(height));
  // Selects the "0" so that typing replaces it. The text is then "0075", and leaving writes it as
  // the number 75, without leading zeros.
  height.SetSel(0, -1);
  kit::Type(height.GetSafeHwnd(), "0075");
  Leave();
  EXPECT_EQ(std::wstring(L"75cm"), Text(height));

  CFocusNumberEdit space(&CSkinHost::BkDC);
  space.m_strUnit = L"M";
  space.m_nMax = 10000;
  space.m_bRangeCheck = TRUE;
  ASSERT_TRUE(space.Create(WS_CHILD | WS_VISIBLE, CRect(10, 40, 130, 64), &host, kEditId + 1));
  space.SetFocus();
  // The fifth digit makes 12345, which is cut to 9999; the sixth exceeds the limit again and gives
  // the same value.
  kit::Type(space.GetSafeHwnd(), "123456");
  Leave();
  EXPECT_EQ(std::wstring(L"9999M"), Text(space));
  // The runtime classes form a chain from the transparent edit through the number box to the unit
  // box. The weight box derives from the unit box, so the test against it must fail here.
  EXPECT_TRUE(space.IsKindOf(RUNTIME_CLASS(CNumberEdit)));
  EXPECT_TRUE(space.IsKindOf(RUNTIME_CLASS(CTransparentEdit)));
  EXPECT_STREQ("CFocusNumberEdit", space.GetRuntimeClass()->m_lpszClassName);
  EXPECT_FALSE(space.IsKindOf(RUNTIME_CLASS(CFocusFloatEdit)));
}

TEST_F(NumberEditTest, WeightBoxWritesItsUnitsFormOnLeaving) {
  struct Case {
    const wchar_t* unit;
    const wchar_t* text;
    // For kg the value gets one decimal and the unit. For cm the fraction is dropped, so 75.5
    // becomes 75, except that an empty box gives "0.0cm". Other units change nothing and are not
    // appended.
    const wchar_t* shown;
    // In this table the shown texts of four characters, "75cm" and "1.55", expect 9; the other
    // lengths expect 13.
    int offsetX;
  } cases[] = {
      {L"kg", L"3", L"3.0kg", 13},
      {L"kg", L"", L"0.0kg", 13},
      {L"kg", L"12.5", L"12.5kg", 13},
      {L"kg", L"0.25", L"0.2kg", 13},  // single precision: 0.25 prints as 0.2
      {L"cm", L"75.5", L"75cm", 9},
      {L"cm", L"", L"0.0cm", 13},
      {L"M", L"1.5", L"1.5", 13},  // other units: left as typed
      {L"M", L"1.55", L"1.55", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "unit " << CString(c.unit).GetString() << " text '"
                                    << CString(c.text).GetString() << "'");
    CFocusFloatEdit weight(&CSkinHost::BkDC);
    weight.m_strUnit = c.unit;
    Make(weight, c.text);
    Leave();
    EXPECT_EQ(std::wstring(c.shown), Text(weight));
    EXPECT_EQ(c.offsetX, weight.m_nOffsetX);
    EXPECT_EQ(-2, weight.m_nOffsetY);
    EXPECT_TRUE(weight.IsKindOf(RUNTIME_CLASS(CFocusNumberEdit)));
    weight.DestroyWindow();
  }
}

TEST_F(NumberEditTest, WeightBoxKeyFilter) {
  struct Case {
    const wchar_t* text;
    // An anchor above the caret is a selection made backwards: 3,1 in "12.5" selects "2." with the
    // caret at 1. Both directions are covered because the filter's answer may depend on the caret.
    int anchor, caret;  // selection, the caret at its moving end
    wchar_t key;
    // The filter keeps two digits before the dot and one after it. A digit may not replace the dot
    // unless the whole text is selected: 7 over "2." in "12.5" is refused, while 3 over everything
    // gives "3".
    const wchar_t* expected;
  } cases[] = {
      // Without a selection.
      {L"12.5", 4, 4, L'7', L"12.5"},
      {L"12", 2, 2, L'3', L"12"},
      {L"12", 2, 2, L'.', L"12."},
      {L"12.", 3, 3, L'5', L"12.5"},
      {L"1.5", 3, 3, L'2', L"1.5"},
      {L"1.5", 1, 1, L'2', L"12.5"},
      {L"12.5", 0, 0, L'.', L"12.5"},
      {L".5", 0, 0, L'1', L"1.5"},
      {L".5", 2, 2, L'3', L".5"},
      {L"12.5", 2, 2, L'x', L"12.5"},
      {L"12.5", 2, 2, L'-', L"12.5"},
      // Backspace keeps the dot of a full value when it sits at 0 or 1.
      {L"1.25", 2, 2, L'\b', L"1.25"},
      {L"12.5", 4, 4, L'\b', L"12."},
      {L"12.5", 3, 3, L'\b', L"125"},
      {L"1.25", 2, 1, L'\b', L"1.25"},
      // With a selection.
      {L"12.5", 0, 4, L'3', L"3"},
      {L"12.5", 3, 2, L'.', L"12.5"},
      {L"12.5", 3, 2, L'7', L"12.5"},
      {L"12.5", 2, 3, L'.', L"12.5"},
      {L"12.5", 2, 3, L'7', L"12.5"},
      {L"12.5", 4, 2, L'7', L"12.5"},
      {L"12.5", 0, 2, L'7', L"7.5"},
      {L"12.5", 3, 1, L'.', L"1.5"},
      {L"12.5", 3, 1, L'7', L"12.5"},
      {L"12.5", 1, 0, L'3', L"32.5"},
      {L"1.5", 0, 1, L'2', L"2.5"},
      {L"1.5", 2, 1, L'2', L"1.5"},
      {L"1.5", 3, 2, L'7', L"1.7"},
      {L"12", 0, 2, L'.', L"."},
      // Never a second decimal point.
      {L"12.5", 3, 4, L'.', L"12.5"},
      {L"1.5", 2, 3, L'.', L"1.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "'" << CString(c.text).GetString() << "' [" << c.anchor << "," << c.caret
                                    << "] key " << int(c.key));
    CFocusFloatEdit weight(&CSkinHost::BkDC);
    weight.m_strUnit = L"kg";
    Make(weight, c.text);
    weight.SendMessage(EM_SETSEL, c.anchor, c.caret);
    // The character is sent directly, so the filter is tested without key translation; backspace
    // arrives as a character too.
    weight.SendMessage(WM_CHAR, c.key, 1);
    EXPECT_EQ(std::wstring(c.expected), Text(weight));
    weight.DestroyWindow();
  }
}

TEST_F(NumberEditTest, WeightBoxTypedAndPastedThroughTheFilter) {
  CFocusFloatEdit weight(&CSkinHost::BkDC);
  weight.m_strUnit = L"kg";
  Make(weight);
  // The 3 is refused as a third whole digit and the 5 as a second decimal, which leaves "12.4".
  kit::Type(weight.GetSafeHwnd(), "123.45");
  EXPECT_EQ(std::wstring(L"12.4"), Text(weight));
  weight.SetWindowText(L"");
  // Pasted text passes the same limits character by character: 9, the dot and 7 stay, while the 5,
  // the blank and the unit's characters are dropped.
  SetClipboard(L"9.75 公斤");
  kit::Key(weight.GetSafeHwnd(), Qt::Key_V, Qt::ControlModifier);
  kit::RunUntilIdle();
  EXPECT_EQ(std::wstring(L"9.7"), Text(weight));
  Leave();
  EXPECT_EQ(std::wstring(L"9.7kg"), Text(weight));
}

}  // namespace
