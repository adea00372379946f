// The system's own control classes need nothing from the program: a dialog
// template of buttons, edits, statics, list boxes and scroll bars opens in a
// program that never called InitCommonControls, and that call adds only the
// common controls. The check runs in a fresh copy of this test program,
// since other tests here register the common controls first.
#include <unistd.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "UserFixture.h"
#include "user/CommCtrl.h"
#include "user/RichEdit.h"

using namespace usertest;

namespace {

constexpr UINT kClassesTemplate = 9101;
enum : UINT { kCheck = 101, kEdit, kStatic, kList, kScroll, kRich };

// Class names as templates write them; they compare without case.
const DialogItemTemplate kItems[] = {
    {L"Button", L"确定", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 4, 4, 40, 14},
    {L"BUTTON", L"提醒", kCheck, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 50, 4, 50, 14},
    {L"Edit", L"宝宝日记", kEdit, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 4, 22, 80, 12},
    {L"Static", L"标题", kStatic, WS_VISIBLE | SS_LEFT, 0, 90, 22, 40, 12},
    {L"listbox", L"", kList, WS_VISIBLE | WS_BORDER | WS_VSCROLL, 0, 4, 38, 60, 40},
    {L"ScrollBar", L"", kScroll, WS_VISIBLE | SBS_HORZ, 0, 70, 38, 60, 10},
    {RICHEDIT_CLASSW, L"", kRich, WS_VISIBLE | ES_MULTILINE, 0, 70, 52, 60, 24},
};

std::string g_failures;

std::string Narrow(const wchar_t* ascii) { return std::string(ascii, ascii + wcslen(ascii)); }

void Expect(bool ok, const std::string& what) {
  if (!ok) g_failures += what + "\n";
}

// Each control answers with its own procedure, not the default one.
INT_PTR ControlsProc(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_INITDIALOG) return FALSE;
  const struct {
    UINT id;
    const wchar_t* cls;
  } expected[] = {{IDOK, WC_BUTTONW},  {kCheck, WC_BUTTONW},       {kEdit, WC_EDITW},
                  {kStatic, WC_STATICW}, {kList, WC_LISTBOXW}, {kScroll, WC_SCROLLBARW},
                  {kRich, RICHEDIT_CLASSW}};
  for (const auto& e : expected) {
    wchar_t cls[64] = {};
    GetClassNameW(GetDlgItem(dlg, static_cast<int>(e.id)), cls, 64);
    Expect(wcscmp(cls, e.cls) == 0, "control " + std::to_string(e.id) + " is not a " + Narrow(e.cls));
  }
  SendDlgItemMessageW(dlg, kCheck, BM_SETCHECK, BST_CHECKED, 0);
  Expect(SendDlgItemMessageW(dlg, kCheck, BM_GETCHECK, 0, 0) == BST_CHECKED, "the check box keeps no check");

  HWND edit = GetDlgItem(dlg, kEdit);
  wchar_t text[32] = {};
  GetDlgItemTextW(dlg, kEdit, text, 32);
  Expect(wcscmp(text, L"宝宝日记") == 0, "the edit lost its template text");
  SendMessageW(edit, EM_SETSEL, 1, 3);
  Expect(SendMessageW(edit, EM_GETSEL, 0, 0) == MAKELRESULT(1, 3), "the edit keeps no selection");

  HWND list = GetDlgItem(dlg, kList);
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"一"));
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"二"));
  Expect(SendMessageW(list, LB_GETCOUNT, 0, 0) == 2, "the list box keeps no items");

  HWND bar = GetDlgItem(dlg, kScroll);
  SendMessageW(bar, SBM_SETRANGE, 0, 50);
  SendMessageW(bar, SBM_SETPOS, 30, FALSE);
  Expect(SendMessageW(bar, SBM_GETPOS, 0, 0) == 30, "the scroll bar keeps no position");

  GetDlgItemTextW(dlg, kStatic, text, 32);
  Expect(wcscmp(text, L"标题") == 0, "the static lost its template text");
  EndDialog(dlg, IDOK);
  return TRUE;
}

bool Registered(const wchar_t* name) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  return GetClassInfoExW(nullptr, name, &wc) != FALSE;
}

// Runs in the fresh program; its exit code tells the outcome and its error
// output what went wrong.
[[noreturn]] void OpenTheDialogWithoutInitCommonControls() {
  // Nothing here asked for the common controls yet: the process is fresh.
  Expect(!Registered(WC_LISTVIEWW) && !Registered(TRACKBAR_CLASSW) && !Registered(TOOLTIPS_CLASSW),
         "common controls were registered before InitCommonControls");
  for (const wchar_t* name : {WC_BUTTONW, WC_EDITW, WC_STATICW, WC_LISTBOXW, WC_SCROLLBARW})
    Expect(Registered(name), Narrow(name) + " is missing at start");
  platform::RegisterDialogTemplate(
      kClassesTemplate, DialogTemplate{WS_POPUP | WS_CAPTION, 0, 0, 0, 140, 80, L"控件", nullptr, 9, kItems,
                                sizeof kItems / sizeof kItems[0]});
  Expect(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kClassesTemplate), nullptr, ControlsProc, 0) == IDOK,
         "the dialog did not open");
  HWND modeless = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(kClassesTemplate), nullptr, ControlsProc, 0);
  Expect(modeless != nullptr, "the modeless dialog did not open");
  if (modeless) DestroyWindow(modeless);

  InitCommonControls();
  Expect(Registered(WC_LISTVIEWW) && Registered(TRACKBAR_CLASSW) && Registered(TOOLTIPS_CLASSW),
         "InitCommonControls registered no common controls");
  std::fputs(g_failures.c_str(), stderr);
  std::fflush(stderr);
  _exit(g_failures.empty() ? 0 : 1);
}

class SystemClassesTest : public UserTest {};

}  // namespace

TEST_F(SystemClassesTest, ControlsOfATemplateNeedNoInitCommonControls) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a new program, not a fork of this one
  EXPECT_EXIT(OpenTheDialogWithoutInitCommonControls(), ::testing::ExitedWithCode(0), "");
}
