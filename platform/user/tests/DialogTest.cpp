// Dialogs from the program's templates, the dialog keyboard, message boxes
// and program icons.
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QMessageBox>
#include <QTimer>

#include "UserFixture.h"
#include "gdi/ImageDC.h"

using namespace usertest;
namespace kit = platform::user::test;

namespace {

// Runs dialogs built from registered templates and checks what comes back: the result of the modal
// call, the commands the dialog procedure recorded, and the focus, size and visibility of the
// windows. SetUp registers both templates and empties the shared log before each test. A modal
// call blocks its caller, so the tests queue Qt timers first and these act from inside the modal
// loop. The message box and icon tests use the same fixture but none of the templates.
constexpr UINT kTemplate = 9001, kBrokenTemplate = 9002, kEdit = 1001;

// Only the first two items have WS_TABSTOP, so Tab moves between kEdit and IDOK and passes over
// the label. The item count given at registration has to match this array.
const DialogItemTemplate kItems[] = {
    {UserTest::kClass, L"", kEdit, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 4, 4, 60, 12},
    {UserTest::kClass, L"OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 4, 20, 40, 14},
    {UserTest::kClass, L"label", 1002, WS_CHILD | WS_VISIBLE, 0, 50, 20, 40, 14},
};
const DialogItemTemplate kBrokenItems[] = {{L"NoSuchControl", L"", 1, WS_CHILD, 0, 0, 0, 10, 10}};

// DlgProc is a plain function with no place for test state, so it reports through this one global.
struct DialogLog {
  LPARAM init = 0;
  std::vector<WORD> commands;
};
DialogLog g_dlg;

// The results 55 and 66 differ from IDOK and IDCANCEL, so a test can tell the value given to
// EndDialog from the button's number.
INT_PTR DlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    g_dlg.init = lParam;
    return TRUE;
  }
  if (msg == WM_COMMAND) {
    g_dlg.commands.push_back(LOWORD(wParam));
    if (LOWORD(wParam) == IDOK) EndDialog(hwnd, 55);
    if (LOWORD(wParam) == IDCANCEL) EndDialog(hwnd, 66);
    return TRUE;
  }
  return FALSE;
}

class DialogTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    platform::RegisterDialogTemplate(
        kTemplate, DialogTemplate{WS_POPUP | WS_CAPTION, 0, 10, 10, 100, 50, L"对话框", nullptr, 8, kItems, 3});
    platform::RegisterDialogTemplate(
        kBrokenTemplate, DialogTemplate{WS_POPUP, 0, 0, 0, 40, 40, L"broken", nullptr, 8, kBrokenItems, 1});
    g_dlg = DialogLog{};
  }
};

// Presses keys in the dialog once its modal loop runs.
void KeysLater(std::vector<std::pair<int, Qt::KeyboardModifiers>> keys) {
  // The key list is captured by copy because the timer fires after this function has returned. The
  // dialog is looked up by class and title, since the modal call gives its caller no handle.
  QTimer::singleShot(30, [keys] {
    HWND d = FindWindowW(L"#32770", L"对话框");
    for (auto& [key, mods] : keys) kit::Key(d, key, mods);
  });
}

TEST_F(DialogTest, DialogBoxRunsModallyAndEnterPressesTheDefaultButton) {
  HWND owner = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 300, 200});
  KeysLater({{Qt::Key_Return, Qt::NoModifier}});
  static bool ownerDisabledMeanwhile;
  ownerDisabledMeanwhile = false;
  On(owner, [](HWND, UINT, WPARAM, LPARAM, LRESULT*) { return false; });
  // Fires at 10 ms, ahead of the key press at 30 ms, so the owner is looked at while the dialog is
  // still open.
  QTimer::singleShot(10, [owner] { ownerDisabledMeanwhile = !IsWindowEnabled(owner); });
  INT_PTR r = DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kTemplate), owner, DlgProc, 1234);
  EXPECT_EQ(r, 55);
  EXPECT_EQ(g_dlg.init, 1234);
  EXPECT_EQ(g_dlg.commands, std::vector<WORD>{IDOK});
  EXPECT_TRUE(ownerDisabledMeanwhile);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_FALSE(FindWindowW(L"#32770", L"对话框"));
}

TEST_F(DialogTest, TabWalksTheTabStopsAndEscapeCancels) {
  static std::vector<int> focusIds;
  focusIds.clear();
  // Each key is delivered by the dialog's loop after the timer returns, so
  // the focus is read at the next step; each step arms the next one only
  // then, so a busy machine cannot run two steps before the loop's turn.
  static const std::pair<int, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Tab, Qt::NoModifier},
                                                               {Qt::Key_Tab, Qt::NoModifier},
                                                               {Qt::Key_Backtab, Qt::ShiftModifier},
                                                               {Qt::Key_Escape, Qt::NoModifier}};
  // Static, so the lambda can name itself without a capture and is still there when a later timer
  // calls it.
  static std::function<void(int)> step;
  step = [](int i) {
    HWND d = FindWindowW(L"#32770", L"对话框");
    // The focus is read before the key is pressed, so the first entry is where the dialog put the
    // focus on opening.
    focusIds.push_back(GetDlgCtrlID(GetFocus()));
    kit::Key(d, keys[i].first, keys[i].second);
    if (i + 1 < 4) QTimer::singleShot(30, [i] { step(i + 1); });
  };
  QTimer::singleShot(30, [] { step(0); });
  INT_PTR r = DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kTemplate), nullptr, DlgProc, 0);
  EXPECT_EQ(r, 66);
  // From kEdit, Tab goes to IDOK, the next Tab wraps to kEdit, and Shift+Tab wraps back to IDOK,
  // where Escape is pressed.
  EXPECT_EQ(focusIds, (std::vector<int>{kEdit, IDOK, kEdit, IDOK}));
  // Neither key reached the controls as characters.
  EXPECT_TRUE(Numbers({WM_CHAR}).empty());
}

TEST_F(DialogTest, ModelessDialogInDialogUnits) {
  HWND dlg = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(kTemplate), nullptr, DlgProc, 0);
  ASSERT_TRUE(dlg);
  made_.push_back(dlg);
  RECT r;
  GetClientRect(dlg, &r);
  EXPECT_EQ(r.right, 150);  // 100 units of 6/4 pixels
  EXPECT_EQ(r.bottom, 81);  // 50 units of 13/8 pixels
  GetClientRect(GetDlgItem(dlg, IDOK), &r);
  EXPECT_EQ(r.right, 60);
  // Horizontal values scale by 6/4 and vertical ones by 13/8, so 4 by 8 units become 6 by 13
  // pixels. The 50 units above give 81.25, cut to 81.
  RECT units{0, 0, 4, 8};
  ASSERT_TRUE(MapDialogRect(dlg, &units));
  EXPECT_EQ(units.right, 6);
  EXPECT_EQ(units.bottom, 13);
  EXPECT_TRUE(SetDlgItemTextW(dlg, kEdit, L"42"));
  BOOL ok = FALSE;
  EXPECT_EQ(GetDlgItemInt(dlg, kEdit, &ok, FALSE), 42u);
  EXPECT_TRUE(ok);
  // The close box is Cancel; EndDialog hides a modeless dialog.
  SendMessageW(dlg, WM_CLOSE, 0, 0);
  kit::RunUntilIdle();
  EXPECT_EQ(g_dlg.commands, std::vector<WORD>{IDCANCEL});
  EXPECT_FALSE(IsWindowVisible(dlg));
  EXPECT_TRUE(IsWindow(dlg));
}

TEST_F(DialogTest, MissingTemplateOrControlClassFails) {
  // Cleared first, so an error left by an earlier call cannot satisfy the check below.
  SetLastError(0);
  EXPECT_EQ(CreateDialogParamW(nullptr, MAKEINTRESOURCEW(4242), nullptr, DlgProc, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kBrokenTemplate), nullptr, DlgProc, 0), -1);
  EXPECT_FALSE(FindWindowW(L"#32770", L"broken"));
}

TEST_F(DialogTest, DialogItemIntegers) {
  HWND dlg = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(kTemplate), nullptr, DlgProc, 0);
  made_.push_back(dlg);
  struct Case {
    const wchar_t* text;
    BOOL isSigned;
    BOOL ok;
    UINT value;
  };
  // 4294967296 is one past the largest UINT and 2147483648 one past the largest signed int, so
  // both fail instead of wrapping. A failure also returns 0, which is why the success flag is
  // checked beside the value.
  const Case cases[] = {
      {L"12", FALSE, TRUE, 12},         {L" 7 ", FALSE, TRUE, 7},       {L"-5", TRUE, TRUE, static_cast<UINT>(-5)},
      {L"-5", FALSE, FALSE, 0},         {L"abc", TRUE, FALSE, 0},       {L"12x", FALSE, FALSE, 0},
      {L"", FALSE, FALSE, 0},           {L"4294967296", FALSE, FALSE, 0}, {L"2147483648", TRUE, FALSE, 0},
  };
  for (const Case& c : cases) {
    SetDlgItemTextW(dlg, kEdit, c.text);
    // Neither TRUE nor FALSE, so the check also proves that the call writes the flag on success
    // and on failure.
    BOOL ok = 2;
    EXPECT_EQ(GetDlgItemInt(dlg, kEdit, &ok, c.isSigned), c.value) << QString::fromWCharArray(c.text).toStdString();
    EXPECT_EQ(ok, c.ok) << QString::fromWCharArray(c.text).toStdString();
  }
}

TEST_F(DialogTest, MessageBoxAnswersWithTheButtonPressed) {
  HWND owner = Make(WS_POPUP | WS_VISIBLE);
  static bool ownerDisabled;
  ownerDisabled = false;
  QTimer::singleShot(30, [owner] {
    ownerDisabled = !IsWindowEnabled(owner);
    auto box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box) box->button(QMessageBox::No)->click();
  });
  EXPECT_EQ(MessageBoxW(owner, L"保存吗?", L"提示", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogTest, ProgramIconsLoadByNumberAndAreShared) {
  // The size is no usual icon size, so getting 13 by 13 back shows that the picture was not
  // scaled.
  QImage picture(13, 13, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  platform::RegisterProgramIcon(142, png.constData(), static_cast<size_t>(png.size()));
  // Any non-null instance stands for the program here; a null one asks for the system's icons, as
  // the last check does.
  HINSTANCE self = reinterpret_cast<HINSTANCE>(uintptr_t{1});
  HICON icon = LoadIconW(self, MAKEINTRESOURCEW(142));
  ASSERT_TRUE(icon);
  EXPECT_EQ(LoadIconW(self, MAKEINTRESOURCEW(142)), icon);
  QImage* image = platform::gdi::IconImage(icon);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), QSize(13, 13));
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_TRUE(platform::gdi::IconImage(icon));  // shared: still there
  EXPECT_EQ(LoadIconW(self, MAKEINTRESOURCEW(143)), nullptr);
  EXPECT_TRUE(LoadIconW(nullptr, IDI_APPLICATION));
}

}  // namespace
