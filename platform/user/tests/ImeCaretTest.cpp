// Input-method composition and the caret: what an input method commits
// reaches the focus window through the pre-translate filter as the
// composition messages and is read through the context; a window that leaves
// them to DefWindowProc gets characters; the edit controls take a commit as
// one change and show the text being composed at the caret; the candidates
// open at the caret.
#include <cstdlib>
#include <string>

#include "CtlFixture.h"
#include "user/Imm.h"
#include "user/WindowBridge.h"

using namespace usertest;
namespace kit = platform::user::test;

namespace {

// Feeds composed and committed text in at the parent window and checks what the focused child
// makes of it: messages, text, caret and painted pixels. The helper here reads a composition
// string in two calls, first without a buffer for the length in bytes, then into a buffer of that
// size; a zero or negative length gives an empty string. The later tests turn to the caret, whose
// position decides where the candidates open.
std::wstring ReadComposition(HWND hwnd, DWORD kind) {
  HIMC imc = ImmGetContext(hwnd);
  const LONG bytes = ImmGetCompositionStringW(imc, kind, nullptr, 0);
  std::wstring text(bytes > 0 ? static_cast<size_t>(bytes) / sizeof(WCHAR) : 0, L'\0');
  if (!text.empty()) ImmGetCompositionStringW(imc, kind, text.data(), static_cast<DWORD>(bytes));
  ImmReleaseContext(hwnd, imc);
  return text;
}

class ImeTest : public CtlTest {
 protected:
  // The filter outlives a single test, so it is taken out before the fixture is torn down and
  // cannot record into the next one.
  void TearDown() override {
    platform::user::SetPreTranslateFilter(nullptr);
    CtlTest::TearDown();
  }
  static std::wstring Text(HWND h) {
    wchar_t buffer[256] = {};
    GetWindowTextW(h, buffer, 256);
    return buffer;
  }
  // Static because the filter's lambda captures nothing and has no test object to write to.
  static std::vector<std::wstring> filtered_;
};
std::vector<std::wstring> ImeTest::filtered_;

TEST_F(ImeTest, ACommitPassesTheFilterAsCompositionMessagesReadThroughTheContext) {
  HWND w = Make(WS_CHILD | WS_VISIBLE, parent_, {10, 10, 110, 60});
  SetFocus(w);
  filtered_.clear();
  platform::user::SetPreTranslateFilter([](MSG* m) -> BOOL {
    // The three message numbers are consecutive in the order start, end, composition, so this
    // range takes in the end message too.
    if (m->message >= WM_IME_STARTCOMPOSITION && m->message <= WM_IME_COMPOSITION)
      filtered_.push_back(std::to_wstring(m->message) + L":" + std::to_wstring(m->lParam));
    // FALSE lets the message go on to the window; TRUE would mean the filter had consumed it.
    return FALSE;
  });
  std::vector<std::wstring> read;
  On(w, [&](HWND h, UINT msg, WPARAM, LPARAM lParam, LRESULT* r) {
    if (msg != WM_IME_COMPOSITION) return false;
    // The flags in lParam tell which string can be read: "=" marks committed text and "~" text
    // still being composed.
    read.push_back((lParam & GCS_RESULTSTR) ? L"=" + ReadComposition(h, GCS_RESULTSTR)
                                            : L"~" + ReadComposition(h, GCS_COMPSTR));
    *r = 0;
    return true;
  });
  ClearLog();
  kit::ImeInput(parent_, QString(), QStringLiteral("ni"));
  kit::ImeInput(parent_, QString(), QStringLiteral("nihao"));
  kit::ImeInput(parent_, QStringLiteral("你好"));
  kit::RunUntilIdle();

  EXPECT_EQ(Numbers({WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION, WM_CHAR}, w),
            (std::vector<UINT>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_COMPOSITION, WM_IME_COMPOSITION,
                               WM_IME_ENDCOMPOSITION}))
      << "one composition, and no characters for a window that takes the commit itself";
  EXPECT_EQ(read, (std::vector<std::wstring>{L"~ni", L"~nihao", L"=你好"}));
  const std::wstring start = std::to_wstring(WM_IME_STARTCOMPOSITION) + L":0";
  const std::wstring result = std::to_wstring(WM_IME_COMPOSITION) + L":" + std::to_wstring(GCS_RESULTSTR);
  // One start, two updates, the commit and one end make five, so index 3 is the commit. Its lParam
  // is exactly GCS_RESULTSTR, with no composing flag beside it.
  ASSERT_EQ(filtered_.size(), 5u);
  EXPECT_EQ(filtered_.front(), start);
  EXPECT_EQ(filtered_[3], result);

  // A context is only a window's.
  EXPECT_EQ(ImmGetContext(nullptr), nullptr);
  EXPECT_LT(ImmGetCompositionStringW(nullptr, GCS_RESULTSTR, nullptr, 0), 0);
}

TEST_F(ImeTest, AWindowLeavingTheCompositionToTheDefaultGetsCharactersInOrder) {
  HWND w = Make(WS_CHILD | WS_VISIBLE, parent_, {10, 10, 110, 60});
  SetFocus(w);
  ClearLog();
  // No handler is set on this window, so both commits reach the default procedure. They must
  // arrive as 3 + 1 characters, the second commit after the first.
  kit::ImeInput(parent_, QStringLiteral("日记本"));
  kit::ImeInput(parent_, QStringLiteral("好"));
  kit::RunUntilIdle();
  std::wstring chars;
  for (const Seen& s : Log({WM_CHAR}))
    if (s.hwnd == w) chars += static_cast<wchar_t>(s.wParam);
  EXPECT_EQ(chars, L"日记本好");
}

struct EditKind {
  const wchar_t* cls;
  bool rich;
};

TEST_F(ImeTest, EditsTakeACommitAsOneChangeAndOneStepOfUndo) {
  for (const EditKind& k : {EditKind{WC_EDITW, false}, EditKind{MSFTEDIT_CLASS, true}}) {
    HWND e = Ctl(k.cls, L"ab", ES_AUTOHSCROLL, {10, 10, 210, 40}, 7);
    // A rich edit sends EN_CHANGE only when its event mask asks for it; a plain edit needs no such
    // request.
    if (k.rich) SendMessageW(e, EM_SETEVENTMASK, 0, ENM_CHANGE);
    SetFocus(e);
    SendMessageW(e, EM_SETSEL, 1, 1);
    ClearLog();
    kit::ImeInput(parent_, QString(), QStringLiteral("zhong"));
    EXPECT_EQ(Text(e), L"ab") << "what is composed is no part of the text";
    EXPECT_TRUE(Commands(e).empty());
    kit::ImeInput(parent_, QStringLiteral("中文输入"));
    kit::RunUntilIdle();
    EXPECT_EQ(Text(e), L"a中文输入b");
    std::vector<UINT> changes;
    // Other notifications may accompany a change, so only EN_CHANGE is counted: one for the whole
    // commit, not one for each of its four characters.
    for (UINT c : Commands(e))
      if (c == EN_CHANGE) changes.push_back(c);
    EXPECT_EQ(changes.size(), 1u) << (k.rich ? "rich edit" : "edit");
    DWORD a = 0, b = 0;
    SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    // The caret stood at 1 and four characters went in, so the selection is empty at 5.
    EXPECT_EQ(a, 5u);
    EXPECT_EQ(b, 5u);
    SendMessageW(e, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(e), L"ab") << "one step of undo takes the whole commit back";
    DestroyWindow(e);
  }
}

TEST_F(ImeTest, TheTextBeingComposedShowsAtTheCaretUntilCommitted) {
  HWND e = Ctl(WC_EDITW, L"", ES_AUTOHSCROLL, {10, 10, 210, 40}, 7);
  SetFocus(e);
  kit::RunUntilIdle();
  const QImage before = kit::Capture(e);
  kit::ImeInput(parent_, QString(), QStringLiteral("nihao"));
  const QImage composing = kit::Capture(e);
  EXPECT_NE(before, composing) << "the preedit is drawn";
  // It is drawn from the caret on, and the caret follows its cursor.
  int firstInk = -1;
  // Scans column by column from the left, so firstInk is the leftmost column that differs from the
  // empty edit, or -1 if nothing was drawn.
  for (int x = 0; x < composing.width() && firstInk < 0; ++x)
    for (int y = 0; y < composing.height(); ++y)
      if (composing.pixel(x, y) != before.pixel(x, y)) {
        firstInk = x;
        break;
      }
  EXPECT_GE(firstInk, 0);
  EXPECT_LE(firstInk, 6);
  // Keeps the picture for viewing when the variable names a directory; the checks do not depend on
  // it.
  if (const char* dir = std::getenv("OVELLE_TEST_CAPTURES"))
    composing.save(QString::fromLocal8Bit(dir) + QStringLiteral("/edit-composing.png"));
  POINT caret{};
  ASSERT_TRUE(GetCaretPos(&caret));
  EXPECT_GT(caret.x, 10) << "the caret stands at the end of the composed text";
  // Empty commit and empty preedit together end the composition. The picture must then match the
  // first capture exactly, with no text left behind.
  kit::ImeInput(parent_, QString(), QString());  // given up
  kit::RunUntilIdle();
  EXPECT_EQ(kit::Capture(e), before);
  EXPECT_EQ(Text(e), L"");
}

TEST_F(ImeTest, CandidatesOpenAtTheCaretOfTheFocusWindow) {
  HWND e = Ctl(WC_EDITW, L"", ES_AUTOHSCROLL, {30, 40, 230, 70}, 7);
  SetFocus(e);
  kit::RunUntilIdle();
  POINT at{};
  ASSERT_TRUE(GetCaretPos(&at)) << "the focused edit keeps the caret";
  QRect r = kit::ImeCursorRect(parent_);
  // The rectangle is in the parent's coordinates, so the edit's corner (30, 40) is added to the
  // caret's client position.
  EXPECT_EQ(r.topLeft(), QPoint(30 + at.x, 40 + at.y));
  EXPECT_GT(r.height(), 5);
  kit::Type(parent_, "abc");
  const QRect moved = kit::ImeCursorRect(parent_);
  EXPECT_GT(moved.x(), r.x() + 10) << "the candidates follow the caret as text is typed";

  // A window that places a caret of its own.
  HWND w = Make(WS_CHILD | WS_VISIBLE, parent_, {100, 100, 200, 200});
  SetFocus(w);
  EXPECT_FALSE(GetCaretPos(&at)) << "the edit's caret went with its focus";
  ASSERT_TRUE(CreateCaret(w, nullptr, 2, 18));
  ASSERT_TRUE(SetCaretPos(15, 25));
  // The window's corner (100, 100) plus the caret at (15, 25) gives (115, 125); the size is the
  // one passed to CreateCaret.
  EXPECT_EQ(kit::ImeCursorRect(parent_), QRect(115, 125, 2, 18));
  DestroyWindow(w);
  EXPECT_FALSE(GetCaretPos(&at)) << "the caret goes with its window";
}

TEST_F(ImeTest, AShownCaretIsDrawnOverThePictureAndHidingTakesItAway) {
  HWND w = Make(WS_CHILD | WS_VISIBLE, parent_, {10, 10, 110, 60});
  On(w, [](HWND h, UINT msg, WPARAM, LPARAM, LRESULT* r) {
    if (msg != WM_PAINT) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT rc{0, 0, 100, 50};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &rc, white);
    DeleteObject(white);
    EndPaint(h, &ps);
    *r = 0;
    return true;
  });
  kit::RunUntilIdle();
  ASSERT_TRUE(CreateCaret(w, nullptr, 3, 12));
  SetCaretPos(20, 5);
  // The caret covers x 20 to 22 and y 5 to 16, so (21, 10) lies inside it and (24, 10), read
  // below, just outside.
  EXPECT_EQ(kit::PixelAt(w, 21, 10), RGB(255, 255, 255)) << "a caret starts hidden";
  ShowCaret(w);
  EXPECT_EQ(kit::PixelAt(w, 21, 10), RGB(0, 0, 0));
  EXPECT_EQ(kit::PixelAt(w, 24, 10), RGB(255, 255, 255));
  HideCaret(w);
  EXPECT_EQ(kit::PixelAt(w, 21, 10), RGB(255, 255, 255));
  // Reads the window's stored picture instead of the composed screen result, since the caret is
  // drawn over it separately.
  EXPECT_EQ(platform::user::BackingImageCopy(w).pixel(21, 10), QColor(Qt::white).rgba())
      << "the caret never enters the window's picture";
  DestroyCaret();
}

}  // namespace
