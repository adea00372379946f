// The edit and rich edit controls: typing, selection, limits, password
// characters, read-only, notifications, lines, the clipboard, formats.
#include <string>

#include "CtlFixture.h"

using namespace usertest;
namespace kit = platform::user::test;

namespace {

// Drives edit and rich edit controls with keys, focus changes and window messages, then checks
// their text, selection, notifications and pixels. Keys go to the parent window and act on the
// control that has the focus, so a test focuses its control before typing. Handlers installed with
// On watch or answer what the parent is sent, while Commands reads notification codes back from
// the log, which ClearLog empties to keep setup traffic out of a check. Steps within a test build
// on the text, caret and clipboard that earlier steps left, so their order matters.
class CtlEditTest : public CtlTest {
 protected:
  // Takes the focus at once, so tests that compare whole lists of codes call ClearLog after this.
  HWND Edit(DWORD style, const wchar_t* text = L"", const wchar_t* cls = WC_EDITW) {
    HWND e = Ctl(cls, text, style, {10, 10, 210, 60}, 7);
    SetFocus(e);
    return e;
  }
  // Holds 255 characters and the terminator; longer text would come back cut.
  static std::wstring Text(HWND h) {
    wchar_t buffer[256] = {};
    GetWindowTextW(h, buffer, 256);
    return buffer;
  }
  // The start is the smaller position whichever way the selection was made, so the caret's end has
  // to be asked for with EM_GETCARETINDEX.
  static std::pair<DWORD, DWORD> Sel(HWND h) {
    DWORD a = 0, b = 0;
    SendMessageW(h, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    return {a, b};
  }
};

TEST_F(CtlEditTest, TypingNotifiesUpdateThenChangeWithTheNewText) {
  std::vector<std::wstring> seenAtChange;
  On(parent_, [&](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT*) {
    // The text is read during the notification itself, which shows that the control had already
    // stored the new character when it sent EN_CHANGE.
    if (msg == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) seenAtChange.push_back(Text(reinterpret_cast<HWND>(lParam)));
    return false;
  });
  // Made with Ctl and not Edit, so that the focus comes after ClearLog and EN_SETFOCUS opens the
  // expected list.
  HWND e = Ctl(WC_EDITW, L"", ES_AUTOHSCROLL, {10, 10, 210, 40}, 7);
  ClearLog();
  SetFocus(e);
  kit::Type(parent_, "ab");
  EXPECT_EQ(Text(e), L"ab");
  EXPECT_EQ(Commands(e), (std::vector<UINT>{EN_SETFOCUS, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
  EXPECT_EQ(seenAtChange, (std::vector<std::wstring>{L"a", L"ab"}));
  EXPECT_TRUE(SendMessageW(e, EM_GETMODIFY, 0, 0));
  // Setting the text notifies as well, and clears the modified flag.
  SetWindowTextW(e, L"新的");
  EXPECT_EQ(seenAtChange.back(), L"新的");
  EXPECT_FALSE(SendMessageW(e, EM_GETMODIFY, 0, 0));
  SetFocus(parent_);
  EXPECT_EQ(Commands(e).back(), static_cast<UINT>(EN_KILLFOCUS));
}

TEST_F(CtlEditTest, KeysMoveTheCaretAndEditTheSelection) {
  HWND e = Edit(ES_AUTOHSCROLL, L"hello world");
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{0}, DWORD{0}));
  kit::Key(parent_, Qt::Key_End);
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{11}, DWORD{11}));
  kit::Key(parent_, Qt::Key_Home);
  // Home put the anchor at 0, and five shifted steps carry the caret to 5, selecting "hello".
  for (int i = 0; i < 5; ++i) kit::Key(parent_, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{0}, DWORD{5}));
  kit::Type(parent_, "bye");
  EXPECT_EQ(Text(e), L"bye world");
  // The caret stands at 3, after "bye". Backspace takes the "e" and Delete the space that follows,
  // leaving "byworld" with the caret at 2.
  kit::Key(parent_, Qt::Key_Backspace);
  kit::Key(parent_, Qt::Key_Delete);
  EXPECT_EQ(Text(e), L"byworld");
  kit::Key(parent_, Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{7}, DWORD{7}));
  kit::Key(parent_, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{0}, DWORD{7}));
  kit::Type(parent_, "x");
  EXPECT_EQ(Text(e), L"x");

  // EM_SETSEL: the caret end may come first; -1 starts no selection.
  SetWindowTextW(e, L"0123456789");
  SendMessageW(e, EM_SETSEL, 8, 2);
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{2}, DWORD{8}));
  EXPECT_EQ(2, SendMessageW(e, EM_GETCARETINDEX, 0, 0)) << "the caret is the end given last";
  SendMessageW(e, EM_SETSEL, 2, 8);
  EXPECT_EQ(8, SendMessageW(e, EM_GETCARETINDEX, 0, 0));
  SendMessageW(e, EM_SETSEL, 8, 2);
  // Characters 2 to 7 give way to "--", so "01" and "89" remain around it. TRUE makes the
  // replacement undoable, which EM_UNDO below depends on.
  SendMessageW(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"--"));
  EXPECT_EQ(Text(e), L"01--89");
  SendMessageW(e, EM_SETSEL, 0, -1);
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{0}, DWORD{6}));
  // Only equal ends are checked here, not where the caret lands.
  SendMessageW(e, EM_SETSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(Sel(e).first, Sel(e).second);
  EXPECT_TRUE(SendMessageW(e, EM_UNDO, 0, 0));
  EXPECT_EQ(Text(e), L"0123456789");
}

TEST_F(CtlEditTest, LimitStopsWhatIsTypedAndReplacedButNotWhatIsSet) {
  HWND e = Edit(ES_AUTOHSCROLL);
  SendMessageW(e, EM_LIMITTEXT, 5, 0);
  EXPECT_EQ(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 5);
  ClearLog();
  // Five characters fit and the sixth raises EN_MAXTEXT. The code is searched for because the
  // accepted characters leave their own codes in the list.
  kit::Type(parent_, "1234567");
  EXPECT_EQ(Text(e), L"12345");
  auto codes = Commands(e);
  EXPECT_NE(std::find(codes.begin(), codes.end(), static_cast<UINT>(EN_MAXTEXT)), codes.end());
  SendMessageW(e, EM_SETSEL, 1, 2);
  // The text is full at five, but replacing the selected "2" frees one place, so just the "a" of
  // "abc" gets in.
  SendMessageW(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"abc"));
  EXPECT_EQ(Text(e), L"1a345");
  SetWindowTextW(e, L"abcdefgh");
  EXPECT_EQ(Text(e), L"abcdefgh");
}

TEST_F(CtlEditTest, StylesFilterWhatIsTyped) {
  struct Case {
    DWORD style;
    const char* typed;
    const wchar_t* want;
  };
  const Case cases[] = {
      {ES_NUMBER, "a1b2", L"12"},
      {ES_UPPERCASE, "abC", L"ABC"},
      {ES_LOWERCASE, "AbC", L"abc"},
      {ES_READONLY, "abc", L""},
  };
  for (const Case& c : cases) {
    HWND e = Edit(ES_AUTOHSCROLL | c.style);
    ClearLog();
    kit::Type(parent_, c.typed);
    EXPECT_EQ(Text(e), c.want) << c.typed;
    if (c.style == ES_READONLY) {
      EXPECT_TRUE(Commands(e).empty());
      // The program may still change it, and may let the user in again.
      SendMessageW(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"ok"));
      EXPECT_EQ(Text(e), L"ok");
      SendMessageW(e, EM_SETREADONLY, FALSE, 0);
      // The inserted "ok" left the caret behind it, so the typed character is appended.
      kit::Type(parent_, "!");
      EXPECT_EQ(Text(e), L"ok!");
    }
    // Each case uses the same place and id, so the old control goes before the next is made.
    DestroyWindow(e);
  }
}

TEST_F(CtlEditTest, PasswordIsDrawnAsItsCharacterAndNeverCopied) {
  // The stars in the second control match the length of "secret" and both controls are 140 by 24,
  // so their pictures can be equal pixel for pixel. They are captured before either is given the
  // focus.
  HWND pw = Ctl(WC_EDITW, L"secret", ES_PASSWORD | ES_AUTOHSCROLL, {10, 10, 150, 34}, 1);
  HWND plain = Ctl(WC_EDITW, L"******", ES_AUTOHSCROLL, {10, 50, 150, 74}, 2);
  SendMessageW(pw, EM_SETPASSWORDCHAR, L'*', 0);
  EXPECT_EQ(SendMessageW(pw, EM_GETPASSWORDCHAR, 0, 0), L'*');
  EXPECT_EQ(Text(pw), L"secret");
  const QImage a = kit::Capture(pw), b = kit::Capture(plain);
  EXPECT_EQ(a, b);
  // The same word without the password style must look different, which rules out a match between
  // two pictures that show no text.
  EXPECT_NE(a, kit::Capture(Ctl(WC_EDITW, L"secret", ES_AUTOHSCROLL, {10, 90, 150, 114}, 3)));

  SetFocus(plain);
  SendMessageW(plain, EM_SETSEL, 0, -1);
  // Puts six known stars on the clipboard first. Pasting them at position 0 later gives 6 + 6 = 12
  // stars; had a copy from the password control delivered its text, letters would appear instead.
  SendMessageW(plain, WM_COPY, 0, 0);
  SetFocus(pw);
  SendMessageW(pw, EM_SETSEL, 0, -1);
  kit::Key(parent_, Qt::Key_C, Qt::ControlModifier);
  SendMessageW(pw, WM_COPY, 0, 0);
  SetFocus(plain);
  SendMessageW(plain, EM_SETSEL, 0, 0);
  SendMessageW(plain, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(plain), L"************");
}

TEST_F(CtlEditTest, EditColoursComeFromTheParent) {
  // The control paints with this brush but the test still owns it, so it is deleted only after the
  // last pixel is read.
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  On(parent_, [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
    if (msg != WM_CTLCOLOREDIT) return false;
    *r = reinterpret_cast<LRESULT>(red);
    return true;
  });
  HWND e = Ctl(WC_EDITW, L"", ES_AUTOHSCROLL, {10, 10, 150, 34}, 1);
  HWND ro = Ctl(WC_EDITW, L"", ES_READONLY, {10, 50, 150, 74}, 2);
  EXPECT_EQ(kit::PixelAt(e, 100, 12), RGB(255, 0, 0));
  EXPECT_NE(kit::PixelAt(ro, 100, 12), RGB(255, 0, 0));  // read-only asks as a static
  bool askedStatic = false;
  for (const Seen& s : Log({WM_CTLCOLORSTATIC}))
    if (reinterpret_cast<HWND>(s.lParam) == ro) askedStatic = true;
  EXPECT_TRUE(askedStatic);
  DeleteObject(red);
}

TEST_F(CtlEditTest, MultilineKeepsLinesAndPastesThem) {
  HWND e = Edit(ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_AUTOHSCROLL);
  kit::Type(parent_, "ab\rcd");
  EXPECT_EQ(Text(e), L"ab\r\ncd");
  EXPECT_EQ(SendMessageW(e, EM_GETLINECOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageW(e, EM_LINEFROMCHAR, 4, 0), 1);
  EXPECT_EQ(SendMessageW(e, EM_LINEINDEX, 1, 0), 4);
  // Takes a character index, not a line number; 4 lies in "cd", whose length leaves out the break.
  EXPECT_EQ(SendMessageW(e, EM_LINELENGTH, 4, 0), 2);
  // EM_GETLINE reads the buffer's capacity from its first word. It adds no terminator, so the
  // string below is built from the returned length.
  wchar_t line[8] = {8};
  EXPECT_EQ(SendMessageW(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(line)), 2);
  EXPECT_EQ(std::wstring(line, 2), L"cd");
  kit::Key(parent_, Qt::Key_Up);
  // An index of -1 asks for the line that holds the caret.
  EXPECT_EQ(SendMessageW(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 0);

  // Copy the first line and paste it at the end: the break stays "\r\n".
  SendMessageW(e, EM_SETSEL, 0, 4);
  kit::Key(parent_, Qt::Key_C, Qt::ControlModifier);
  kit::Key(parent_, Qt::Key_End, Qt::ControlModifier);
  kit::Key(parent_, Qt::Key_V, Qt::ControlModifier);
  // The pasted text ends in a break, which opens an empty third line.
  EXPECT_EQ(Text(e), L"ab\r\ncdab\r\n");
  EXPECT_EQ(SendMessageW(e, EM_GETLINECOUNT, 0, 0), 3);

  // Without horizontal scrolling long text wraps into more lines.
  HWND wrap = Ctl(WC_EDITW, L"", ES_MULTILINE, {10, 100, 60, 200}, 8);
  SetWindowTextW(wrap, L"one two three four five six");
  EXPECT_GT(SendMessageW(wrap, EM_GETLINECOUNT, 0, 0), 2);
}

// A transparent rich edit shows its parent through wherever it draws no
// text: a caret that moved on leaves nothing behind.
TEST_F(CtlEditTest, TransparentRichEditShowsItsParentUnderIt) {
  On(parent_, [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM, LRESULT* result) {
    if (msg != WM_ERASEBKGND) return false;
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH red = CreateSolidBrush(RGB(220, 0, 0));
    FillRect(reinterpret_cast<HDC>(wParam), &rc, red);
    DeleteObject(red);
    *result = 1;
    return true;
  });
  InvalidateRect(parent_, nullptr, TRUE);
  HWND e = Ctl(MSFTEDIT_CLASS, L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, {10, 10, 210, 60}, 7);
  ASSERT_TRUE(e);
  // Ctl creates its windows with no extended style, so the flag is added afterwards.
  SetWindowLongW(e, GWL_EXSTYLE, GetWindowLongW(e, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
  SetFocus(e);
  kit::Type(parent_, "ab");
  POINT end{};
  // Must be read before Home moves the caret. The position is relative to the control, which
  // starts at x = 10 in the parent, hence 10 + end.x below.
  GetCaretPos(&end);
  ASSERT_GT(end.x, 0);
  kit::Key(parent_, Qt::Key_Home);
  const QImage shot = kit::Capture(parent_);
  // Both heights are in the parent's coordinates, 2 and 15 pixels below the control's top edge.
  for (int y : {12, 25}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(shot.pixel(10 + end.x, y) & 0xFFFFFF, 0xDC0000u) << "the old caret's place";
    EXPECT_EQ(shot.pixel(200, y) & 0xFFFFFF, 0xDC0000u) << "beyond the text";
  }
}

TEST_F(CtlEditTest, RichEditNotifiesByItsMaskAndDrawsItsFormat) {
  HWND e = Edit(ES_MULTILINE, L"", MSFTEDIT_CLASS);
  ASSERT_TRUE(e);
  ClearLog();
  kit::Type(parent_, "a");
  // A rich edit starts with an empty event mask, so typing tells the parent nothing.
  EXPECT_TRUE(Commands(e).empty());
  // Returns the previous mask, here 0. Asking for ENM_CHANGE alone brings EN_CHANGE without
  // EN_UPDATE.
  EXPECT_EQ(SendMessageW(e, EM_SETEVENTMASK, 0, ENM_CHANGE), 0);
  kit::Type(parent_, "b");
  EXPECT_EQ(Commands(e), std::vector<UINT>{EN_CHANGE});

  CHARFORMATW cf{};
  cf.cbSize = sizeof cf;
  // Only the fields named in the mask are applied.
  cf.dwMask = CFM_COLOR | CFM_SIZE | CFM_BOLD;
  cf.dwEffects = CFE_BOLD;
  cf.crTextColor = RGB(0, 139, 211);
  // Heights are in twentieths of a point, so 600 is 30 points.
  cf.yHeight = 600;
  EXPECT_TRUE(SendMessageW(e, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&cf)));
  SetWindowTextW(e, L"宝宝");
  const QImage shot = kit::Capture(e);
  bool found = false;
  // Looks for one pixel of the exact colour, because smoothed glyph edges may blend with the
  // background. 0x008BD3 is RGB(0, 139, 211) in the image's red-first order.
  for (int y = 0; y < shot.height() && !found; ++y)
    for (int x = 0; x < shot.width() && !found; ++x) found = (shot.pixel(x, y) & 0xFFFFFF) == 0x008BD3;
  EXPECT_TRUE(found);
  CHARFORMATW got{};
  got.cbSize = sizeof got;
  SendMessageW(e, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&got));
  EXPECT_EQ(got.crTextColor, RGB(0, 139, 211));
  EXPECT_EQ(got.yHeight, 600);

  // Covers from position 1 up to but not including 2, so just the second character.
  CHARRANGE cr{1, 2};
  SendMessageW(e, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  wchar_t sel[8] = {};
  EXPECT_EQ(SendMessageW(e, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(sel)), 1);
  EXPECT_EQ(std::wstring(sel), L"宝");
}

}  // namespace
