// The floating text editor: its windows where the canvas expects them, one
// UWM_TEXT_CHANGED per typed change carrying the text after the key, the
// placeholder that keeps a text object from ending up empty, the plain-text
// clipboard, the title strip that drags it, its tabs, and closing and
// opening it again.
#include <QImage>

#include "TextEditorFixture.h"
#include "foundation/Tools.h"
#include "user/Ole.h"

namespace texttest {
namespace {

CRect ChildRect(CWnd* parent, CWnd* child) {
  CRect rc;
  child->GetWindowRect(&rc);
  parent->ScreenToClient(&rc);
  return rc;
}

std::wstring Placeholder() { return CTools::LoadResString(710); }

std::wstring EditText(CTextEditView* view) {
  CString text;
  view->m_richEdit.GetWindowText(text);
  return text.GetString();
}

TEST_F(TextEditorTest, WindowsSitWhereTheEditorPutsThemWithTheNormalPanelShown) {
  struct Place {
    CWnd* child;
    CRect rect;
  } places[] = {
      {&view_->m_richEdit, CRect(13, 30, 219, 145)},
      {&view_->m_btnClose, CRect(210, 2, 230, 21)},
      {&view_->m_btnNormal, CRect(7, 150, 77, 179)},
      {&view_->m_btnAdvanced, CRect(87, 150, 157, 179)},
      {Normal(), CRect(8, 179, 223, 349)},
      {Advanced(), CRect(8, 179, 223, 349)},
  };
  for (const Place& p : places) {
    ASSERT_TRUE(p.child && p.child->GetSafeHwnd());
    EXPECT_EQ(ChildRect(view_, p.child), p.rect) << p.child->GetDlgCtrlID();
  }
  EXPECT_EQ(Normal()->GetDlgCtrlID(), CTextEditView::IDC_TEXTVIEW_NORMALWND);
  EXPECT_EQ(Advanced()->GetDlgCtrlID(), CTextEditView::IDC_TEXTVIEW_ADVANCEDWND);
  EXPECT_TRUE(Normal()->IsWindowVisible());
  EXPECT_FALSE(Advanced()->IsWindowVisible());
  EXPECT_EQ(view_->m_btnNormal.GetImageState(), IMAGEBTN_DISABLED);
  EXPECT_FALSE(view_->m_btnNormal.IsWindowEnabled());
  EXPECT_EQ(view_->m_btnAdvanced.GetImageState(), IMAGEBTN_NORMAL);
  EXPECT_TRUE(view_->m_btnAdvanced.IsWindowEnabled());
  EXPECT_TRUE(view_->m_richEdit.GetStyle() & WS_VSCROLL);
  EXPECT_TRUE(view_->m_richEdit.GetStyle() & ES_MULTILINE);
}

TEST_F(TextEditorTest, LoadingAnObjectCopiesItsLookAndKeepsTheWorkingCopysOwnFields) {
  view_->m_textObj.Style = 77;
  view_->m_textObj.Effect = 5;
  view_->m_textObj.ReservInt3 = 9;
  view_->m_textObj.m_bFitText = 1;
  CTextObj src = Sample(L"小树苗");
  src.SerialNumber = 42;
  src.SelfSerialNumber = 4242;
  src.Layer = 3;
  src.m_dAngle = 30;
  src.m_bLocked = 1;
  src.m_bBold = src.m_bItalic = src.m_bUnderline = src.m_bVertical = src.m_bOutline = src.m_bShadow = 1;
  src.m_fOutlineWidth = 2.5f;
  src.Style = 1;
  src.Effect = 2;
  src.ReservInt3 = 3;
  view_->SetTextObj(&src);

  const CTextObj& w = view_->m_textObj;
  EXPECT_EQ(w.TextContent, L"小树苗");
  EXPECT_EQ(w.FontType, L"宋体");
  EXPECT_EQ(w.FontSize, 24);
  EXPECT_EQ(w.m_color, 0xFF3366CCu);
  EXPECT_EQ(w.ReservInt1, src.ReservInt1);
  EXPECT_EQ(w.SerialNumber, 42);
  EXPECT_EQ(w.SelfSerialNumber, 4242);
  EXPECT_EQ(w.Layer, 3);
  EXPECT_EQ(w.m_dAngle, 30.0);
  EXPECT_EQ(w.m_bLocked, 1);
  EXPECT_EQ(w.m_rect.left, 100);
  EXPECT_EQ(w.m_rect.bottom, 140);
  EXPECT_EQ(w.m_bBold + w.m_bItalic + w.m_bUnderline + w.m_bVertical + w.m_bOutline + w.m_bShadow, 6);
  EXPECT_FLOAT_EQ(w.m_fOutlineWidth, 2.5f);
  // What the editor does not edit stays the working copy's.
  EXPECT_EQ(w.Style, 77);
  EXPECT_EQ(w.Effect, 5);
  EXPECT_EQ(w.ReservInt3, 9);
  EXPECT_EQ(w.m_bFitText, 1);
  EXPECT_EQ(EditText(view_), L"小树苗");
  // The panels show it (the outline colour was set, so nothing is posted).
  EXPECT_EQ(Normal()->m_cbSize.GetCurSel(), 24 - 8);
  EXPECT_TRUE(Advanced()->m_btnVRange.GetImageState() == IMAGEBTN_DISABLED);
  EXPECT_TRUE(TakeChanges().empty());
}

TEST_F(TextEditorTest, EveryTypedChangeCommitsOnceWithTheTextAfterTheKey) {
  CTextObj src = Sample(L"abc");
  view_->SetTextObj(&src);
  view_->m_richEdit.SetFocus();
  view_->m_richEdit.SetSel(3, 3);
  TakeChanges();
  const HWND edit = view_->m_richEdit.m_hWnd;

  const struct Step {
    const char* what;
    std::function<void()> act;
    std::wstring after;
  } steps[] = {
      {"character", [&] { kit::Type(edit, QStringLiteral("d")); }, L"abcd"},
      {"Chinese character", [&] { kit::Type(edit, QStringLiteral("春")); }, L"abcd春"},
      {"Backspace", [&] { kit::Key(edit, Qt::Key_Backspace); }, L"abcd"},
      {"Delete", [&] {
         view_->m_richEdit.SetSel(0, 0);
         kit::Key(edit, Qt::Key_Delete);
       }, L"bcd"},
      {"input-method commit", [&] { kit::ImeInput(edit, QStringLiteral("你好")); }, L"你好bcd"},
      {"Delete at the end", [&] {
         view_->m_richEdit.SetSel(5, 5);
         kit::Key(edit, Qt::Key_Delete);
       }, L"你好bcd"},
  };
  for (const Step& s : steps) {
    s.act();
    const auto changes = TakeChanges();
    ASSERT_EQ(changes.size(), 1u) << s.what;
    EXPECT_EQ(changes[0].object, &view_->m_textObj) << s.what;
    EXPECT_EQ(changes[0].text, s.after) << s.what;
    EXPECT_EQ(EditText(view_), s.after) << s.what;
  }
  // A composition still open commits nothing.
  kit::ImeInput(edit, QString(), QStringLiteral("ni"));
  EXPECT_TRUE(TakeChanges().empty());
}

TEST_F(TextEditorTest, AnEmptiedTextTakesThePlaceholderWhenTheEditLosesTheFocus) {
  CTextObj src = Sample(L"ab");
  view_->SetTextObj(&src);
  view_->m_richEdit.SetFocus();
  view_->m_richEdit.SetSel(0, -1);
  kit::Key(view_->m_richEdit.m_hWnd, Qt::Key_Delete);
  auto changes = TakeChanges();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].text, L"");

  // Clicking elsewhere puts the placeholder back and commits it.
  view_->m_btnAdvanced.SetFocus();
  changes = TakeChanges();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].text, Placeholder());
  EXPECT_EQ(EditText(view_), Placeholder());
  EXPECT_EQ(view_->m_textObj.TextContent, Placeholder());

  // Back in the edit, the placeholder makes room for typing; the object keeps it.
  view_->m_richEdit.SetFocus();
  kit::RunUntilIdle();
  EXPECT_EQ(EditText(view_), L"");
  EXPECT_EQ(view_->m_textObj.TextContent, Placeholder());
  EXPECT_TRUE(TakeChanges().empty());

  // A text that is not empty is left alone when the focus goes.
  kit::Type(view_->m_richEdit.m_hWnd, QStringLiteral("x"));
  TakeChanges();
  view_->m_btnAdvanced.SetFocus();
  EXPECT_TRUE(TakeChanges().empty());
  EXPECT_EQ(EditText(view_), L"x");
}

// Puts blocks of the given formats on the clipboard.
void PutClipboard(HWND owner, const std::vector<std::pair<UINT, std::wstring>>& blocks) {
  ASSERT_TRUE(::OpenClipboard(owner));
  ::EmptyClipboard();
  for (const auto& [format, text] : blocks) {
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(::GlobalLock(block), text.c_str(), bytes);
    ::GlobalUnlock(block);
    ::SetClipboardData(format, block);
  }
  ::CloseClipboard();
}

std::wstring ClipboardText(HWND owner) {
  std::wstring text;
  if (!::OpenClipboard(owner)) return L"<closed>";
  if (HANDLE block = ::GetClipboardData(CF_UNICODETEXT)) {
    text = static_cast<const wchar_t*>(::GlobalLock(block));
    ::GlobalUnlock(block);
  } else {
    text = L"<none>";
  }
  ::CloseClipboard();
  return text;
}

TEST_F(TextEditorTest, ClipboardPastesPlainTextAndCopiesAndCutsTheSelection) {
  CTextObj src = Sample(L"春天来了");
  view_->SetTextObj(&src);
  view_->m_richEdit.SetFocus();
  TakeChanges();

  // Paste: only the plain text, over the selection, undoably; one commit.
  const UINT rich = ::RegisterClipboardFormatW(L"Rich Text Format");
  PutClipboard(page_.m_hWnd, {{CF_UNICODETEXT, L"花开"}, {rich, L"{\\rtf1 {\\b 粗体}}"}});
  view_->m_richEdit.SetSel(2, 4);
  view_->SendMessage(UWM_CLIPBOARD_TEXT, 1, 0);
  auto changes = TakeChanges();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].text, L"春天花开");
  EXPECT_TRUE(view_->m_richEdit.CanUndo());

  // Copy: the selection on the clipboard, nothing committed.
  view_->m_richEdit.SetSel(0, 2);
  view_->SendMessage(UWM_CLIPBOARD_TEXT, 0, 0);
  EXPECT_TRUE(TakeChanges().empty());
  EXPECT_EQ(ClipboardText(page_.m_hWnd), L"春天");
  EXPECT_EQ(EditText(view_), L"春天花开");

  // Cut: copied, removed, committed.
  view_->m_richEdit.SetSel(2, 4);
  view_->SendMessage(UWM_CLIPBOARD_TEXT, 0, 1);
  changes = TakeChanges();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].text, L"春天");
  EXPECT_EQ(ClipboardText(page_.m_hWnd), L"花开");

  // Cut with nothing selected: an empty text on the clipboard, the text as it was.
  view_->m_richEdit.SetSel(1, 1);
  view_->SendMessage(UWM_CLIPBOARD_TEXT, 0, 1);
  changes = TakeChanges();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].text, L"春天");
  EXPECT_EQ(ClipboardText(page_.m_hWnd), L"");

  // An empty clipboard pastes nothing and commits nothing.
  ASSERT_TRUE(::OpenClipboard(page_.m_hWnd));
  ::EmptyClipboard();
  ::CloseClipboard();
  view_->SendMessage(UWM_CLIPBOARD_TEXT, 1, 0);
  EXPECT_TRUE(TakeChanges().empty());
  EXPECT_EQ(EditText(view_), L"春天");

  // A long plain text is pasted whole.
  const std::wstring huge(5000, L'字');
  PutClipboard(page_.m_hWnd, {{CF_UNICODETEXT, huge}});
  view_->m_richEdit.SetSel(0, -1);
  view_->SendMessage(UWM_CLIPBOARD_TEXT, 1, 0);
  changes = TakeChanges();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].text.size(), huge.size());
}

TEST_F(TextEditorTest, CtrlClipboardKeysWorkOnlyWhileTheEditHasTheFocus) {
  CTextObj src = Sample(L"小树");
  view_->SetTextObj(&src);
  view_->offerKeys = true;
  PutClipboard(page_.m_hWnd, {{CF_UNICODETEXT, L"苗"}});
  const HWND edit = view_->m_richEdit.m_hWnd;

  // Without Ctrl nothing reaches the clipboard handling.
  view_->m_richEdit.SetFocus();
  view_->m_richEdit.SetSel(2, 2);
  EXPECT_EQ(view_->HandleClipboardKey('V'), 0);
  EXPECT_EQ(EditText(view_), L"小树");

  // Ctrl+V pastes, Ctrl+C copies, Ctrl+X cuts.
  TakeChanges();
  kit::Key(edit, Qt::Key_V, Qt::ControlModifier);
  auto changes = TakeChanges();
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back().text, L"小树苗");
  view_->m_richEdit.SetSel(0, 1);
  kit::Key(edit, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(ClipboardText(page_.m_hWnd), L"小");
  kit::Key(edit, Qt::Key_X, Qt::ControlModifier);
  changes = TakeChanges();
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back().text, L"树苗");

  // With the focus elsewhere the keys are left alone.
  view_->m_btnAdvanced.SetFocus();
  PutClipboard(page_.m_hWnd, {{CF_UNICODETEXT, L"花"}});
  kit::Key(view_->m_btnAdvanced.m_hWnd, Qt::Key_V, Qt::ControlModifier);
  TakeChanges();
  EXPECT_EQ(EditText(view_), L"树苗");
}

TEST_F(TextEditorTest, OnlyTheTitleStripLeftOfTheCloseButtonDragsTheWindow) {
  const struct {
    int x, y;
    bool drags;
  } clicks[] = {{0, 0, true}, {211, 5, true}, {212, 5, false}, {100, 21, true}, {100, 22, false}, {100, 200, false}};
  for (const auto& c : clicks) {
    view_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
    MSG msg{};
    const bool posted = ::PeekMessageW(&msg, view_->m_hWnd, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE);
    EXPECT_EQ(posted, c.drags) << c.x << "," << c.y;
    if (posted) {
      EXPECT_EQ(msg.wParam, static_cast<WPARAM>(HTCAPTION));
      EXPECT_EQ(LOWORD(msg.lParam), c.x);
      EXPECT_EQ(HIWORD(msg.lParam), c.y);
    }
  }
}

TEST_F(TextEditorTest, TabsSwitchThePanelsAndCloseLeavesTheEditorToBeOpenedAgain) {
  kit::Click(view_->m_btnAdvanced.m_hWnd, Centre(view_->m_btnAdvanced));
  kit::RunUntilIdle();
  EXPECT_FALSE(Normal()->IsWindowVisible());
  EXPECT_TRUE(Advanced()->IsWindowVisible());
  EXPECT_EQ(view_->m_btnAdvanced.GetImageState(), IMAGEBTN_DISABLED);
  EXPECT_EQ(view_->m_btnNormal.GetImageState(), IMAGEBTN_NORMAL);
  EXPECT_TRUE(view_->m_btnNormal.IsWindowEnabled());

  kit::Click(view_->m_btnNormal.m_hWnd, Centre(view_->m_btnNormal));
  kit::RunUntilIdle();
  EXPECT_TRUE(Normal()->IsWindowVisible());
  EXPECT_FALSE(Advanced()->IsWindowVisible());

  // Alt+F4 does not close it.
  MSG sys{view_->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0, 0, {0, 0}};
  EXPECT_TRUE(view_->PreTranslateMessage(&sys));

  kit::Click(view_->m_btnAdvanced.m_hWnd, Centre(view_->m_btnAdvanced));
  kit::Click(view_->m_btnClose.m_hWnd, Centre(view_->m_btnClose));
  kit::RunUntilIdle();
  EXPECT_FALSE(::IsWindow(view_->m_hWnd));
  EXPECT_EQ(view_->m_hWnd, nullptr);
  EXPECT_EQ(Normal(), nullptr);
  EXPECT_EQ(Advanced(), nullptr);

  // Made again: both panels anew, the normal one shown.
  CreateView();
  ASSERT_TRUE(Normal() && Normal()->GetSafeHwnd());
  ASSERT_TRUE(Advanced() && Advanced()->GetSafeHwnd());
  EXPECT_TRUE(Normal()->IsWindowVisible());
  EXPECT_FALSE(Advanced()->IsWindowVisible());
  EXPECT_EQ(view_->m_btnNormal.GetImageState(), IMAGEBTN_DISABLED);
  CTextObj src = Sample(L"又见面了");
  view_->SetTextObj(&src);
  EXPECT_EQ(EditText(view_), L"又见面了");
}

bool Near(QRgb pixel, QRgb want, int tolerance) {
  return std::abs(qRed(pixel) - qRed(want)) <= tolerance && std::abs(qGreen(pixel) - qGreen(want)) <= tolerance &&
         std::abs(qBlue(pixel) - qBlue(want)) <= tolerance;
}

TEST_F(TextEditorTest, TheEditorLooksRightOnAChineseText) {
  CTextObj src = Sample(L"春天来了，小树苗发芽了！\n我们一起去公园放风筝。");
  src.m_color = 0x80CC3366;
  view_->SetTextObj(&src);
  kit::RunUntilIdle();
  const QImage image = kit::Capture(view_->m_hWnd);
  image.save(QString::fromStdString(testkit::CaptureFolder() + "/text-editor.png"));
  ASSERT_EQ(image.size(), QSize(232, 354));
  EXPECT_TRUE(Near(image.pixel(100, 10), qRgb(0xD0, 0xE0, 0xEB), 3));  // the title strip
  EXPECT_TRUE(Near(image.pixel(12, 60), qRgb(0, 0, 0), 8));             // the frame round the text
  EXPECT_TRUE(Near(image.pixel(7, 300), qRgb(0xE4, 0xE4, 0xE4), 3));    // the panel's frame
  EXPECT_TRUE(Near(image.pixel(225, 300), qRgb(0xE4, 0xE4, 0xE4), 3));
  EXPECT_TRUE(Near(image.pixel(12, 200), qRgb(0xF8, 0xF8, 0xF8), 3));   // the panel
  // The text, the title and the labels are drawn: dark pixels in each area.
  auto dark = [&](const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (qGray(image.pixel(x, y)) < 170) ++n;
    return n;
  };
  EXPECT_GT(dark(QRect(16, 34, 180, 30)), 40);  // the Chinese text
  EXPECT_GT(dark(QRect(2, 3, 80, 16)), 20);     // the title
  EXPECT_GT(dark(QRect(10, 185, 48, 18)), 10);  // the font label
  // The swatch shows the text colour, opaque.
  EXPECT_TRUE(Near(image.pixel(8 + 73, 179 + 68), qRgb(0xCC, 0x33, 0x66), 3));

  // The advanced panel: its labels, and the outline colour's swatch.
  kit::Click(view_->m_btnAdvanced.m_hWnd, Centre(view_->m_btnAdvanced));
  kit::RunUntilIdle();
  const QImage advanced = kit::Capture(view_->m_hWnd);
  advanced.save(QString::fromStdString(testkit::CaptureFolder() + "/text-editor-advanced.png"));
  auto darkIn = [&](const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (qGray(advanced.pixel(x, y)) < 170) ++n;
    return n;
  };
  EXPECT_GT(darkIn(QRect(10, 198, 55, 16)), 10);                          // the direction label
  EXPECT_TRUE(Near(advanced.pixel(8 + 46, 179 + 99), qRgb(0xFF, 0xFF, 0xFF), 3));  // white outline
}

}  // namespace
}  // namespace texttest
