// The login dialog, headless: its controls, the remembered names, the
// messages of a login that cannot go on, a login that ends it, its links
// and the About entry of its system menu.
#include <sys/stat.h>

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <string>
#include <vector>

#include "KestrixFixture.h"
#include "kernel/CodePage.h"
#include "kernel/Paths.h"
#include "kernel/Process.h"
#include "kestrix/KestrixApp.h"
#include "kestrix/KestrixDlg.h"
#include "kestrix/UserRecord.h"

namespace {

using namespace kestrixtest;

// The dialog and its application object are members of the fixture, so a test drives one window
// directly and can read its fields after the window has gone. What the dialog shows at the start,
// such as remembered names or service settings, must be written before Open(); the tests then
// click, type and pump events through the kit. Login tests run against the local server of the
// base class.
class KestrixDlgTest : public KestrixTest {
 protected:
  // An accepted login or a test that never opened the dialog may leave no window, so the handle is
  // asked first. The window goes here, while the fixture's members still exist, and the idle run
  // handles the events its end has queued.
  void TearDown() override {
    if (dlg_.GetSafeHwnd()) dlg_.DestroyWindow();
    kit::RunUntilIdle();
  }
  // Create makes the dialog modeless and returns at once, where DoModal would hold the test until
  // the dialog closed. A failed ASSERT leaves only this function, not the test that called it.
  void Open() {
    ASSERT_TRUE(dlg_.Create(CKestrixDlg::IDD, nullptr));
    dlg_.ShowWindow(SW_SHOW);
    kit::RunUntilIdle();
  }
  HWND Item(UINT id) const { return ::GetDlgItem(dlg_.GetSafeHwnd(), static_cast<int>(id)); }
  // The window rectangle comes in screen coordinates and is mapped to the dialog's client area as
  // two points. With the client origin at 500, 300 on the screen, a control whose left edge is at
  // 562 gives left 62.
  RECT ClientRectOf(UINT id) const {
    RECT rc{};
    ::GetWindowRect(Item(id), &rc);
    ::MapWindowPoints(nullptr, dlg_.GetSafeHwnd(), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
  }
  // The point is relative to the control itself, so the middle is half its client size: 12, 12 for
  // the close button of 25 by 25.
  void ClickItem(UINT id) {
    RECT rc{};
    ::GetClientRect(Item(id), &rc);
    kit::Click(Item(id), POINT{rc.right / 2, rc.bottom / 2});
  }
  void Fill(const wchar_t* account, const wchar_t* password) {
    dlg_.m_cmbAccount.SetWindowText(account);
    dlg_.m_editPassword.SetWindowText(password);
  }
  std::vector<std::wstring> ComboItems() {
    std::vector<std::wstring> items;
    for (int i = 0; i < dlg_.m_cmbAccount.GetCount(); ++i) {
      CString text;
      dlg_.m_cmbAccount.GetLBText(i, text);
      items.push_back(text.GetString());
    }
    return items;
  }

  // Declared before dlg_, so it is constructed before the dialog and destroyed after it.
  CKestrixApp app_;
  CKestrixDlg dlg_;
};

TEST_F(KestrixDlgTest, ControlsStandWhereTheyBelong) {
  Open();
  // The picture is only saved for viewing; no expectation compares it.
  kit::SavePng(dlg_.GetSafeHwnd(), QString::fromStdString(testkit::CaptureFolder() + "/kestrix-login.png"));
  CRect client;
  dlg_.GetClientRect(&client);
  EXPECT_EQ(client.Width(), 330);
  EXPECT_EQ(client.Height(), 279);
  wchar_t title[32] = {};
  dlg_.GetWindowText(title, 32);
  EXPECT_STREQ(title, L"新浪微博");
  EXPECT_TRUE(dlg_.m_editPassword.GetStyle() & ES_PASSWORD);
  // The two lowest style bits hold the combo box kind as a value, not as separate flags:
  // CBS_DROPDOWN is 2 and CBS_DROPDOWNLIST is 3, so both bits must be compared.
  EXPECT_EQ((dlg_.m_cmbAccount.GetStyle() & 3), static_cast<DWORD>(CBS_DROPDOWN));
  // The labels beside the combo box follow its height, which its font sets.
  const LONG comboBottom = ClientRectOf(IDC_KESTRIX_ACCOUNT).bottom;
  // Rectangles are in client coordinates. A null text means that the caption is not compared.
  struct Case {
    UINT id;
    RECT rect;
    const wchar_t* text;
    bool visible;
  };
  const Case cases[] = {
      {IDC_KESTRIX_ACCOUNT, {62, 103, 227, 127}, nullptr, true},
      {IDC_KESTRIX_PASSWORD, {62, 135, 227, 159}, nullptr, true},
      {IDC_KESTRIX_LOGIN, {108, 180, 231, 214}, L"登录微博", true},
      {IDC_KESTRIX_SIGNUP, {108, 229, 231, 263}, L"立即注册", true},
      {IDC_KESTRIX_CLOSE, {300, 4, 325, 29}, L"", true},
      {IDC_KESTRIX_ACCOUNT_LABEL, {17, 106, 57, comboBottom - 3}, L"账号:", true},
      {IDC_KESTRIX_SIGNUP_LINK, {232, 106, 302, comboBottom - 3}, L"注册新账号", true},
      {IDC_KESTRIX_PASSWORD_LABEL, {17, 141, 57, 159}, L"密码:", true},
      {IDC_KESTRIX_AUTOLOGIN, {62, 164, 162, 184}, L"下次自动登录", false},
      {IDC_KESTRIX_FORGOT_LINK, {232, 141, 302, 159}, L"找回密码", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_NE(Item(c.id), nullptr);
    const RECT rc = ClientRectOf(c.id);
    EXPECT_EQ(rc.left, c.rect.left);
    EXPECT_EQ(rc.top, c.rect.top);
    EXPECT_EQ(rc.right, c.rect.right);
    // The 127 in the table is not compared for the combo box. Its real bottom was read above and
    // sets what the two labels beside it must have: a bottom of 127 would put theirs at 124.
    if (c.id != IDC_KESTRIX_ACCOUNT) {
      EXPECT_EQ(rc.bottom, c.rect.bottom);
    }
    if (c.text) {
      wchar_t text[64] = {};
      ::GetWindowTextW(Item(c.id), text, 64);
      EXPECT_STREQ(text, c.text);
    }
    EXPECT_EQ(::IsWindowVisible(Item(c.id)) != FALSE, c.visible);
  }
}

TEST_F(KestrixDlgTest, RememberedNamesComeNewestFirst) {
  const std::wstring file = platform::FromNativePath(UserRecordFile());
  // The file keeps the newest name last, and a repeated name moves instead of being doubled: a, b,
  // c becomes a, c, b at the second "b", then a, c, b, d. The list shows this backwards.
  for (const wchar_t* name : {L"a", L"b", L"c", L"b", L"d"}) ASSERT_TRUE(kestrix::RememberUserName(file, name));
  Open();
  EXPECT_EQ(ComboItems(), (std::vector<std::wstring>{L"d", L"b", L"c", L"a"}));
  EXPECT_EQ(dlg_.m_cmbAccount.GetCurSel(), 0);
  CString shown;
  dlg_.m_cmbAccount.GetWindowText(shown);
  EXPECT_EQ(shown, CString(L"d"));
}

TEST_F(KestrixDlgTest, ALoginThatCannotGoOnTellsWhyAndStays) {
  struct Case {
    const char* what;
    const wchar_t* account;
    const wchar_t* password;
    bool reachable;
    bool enter;  // Enter instead of the button
    const wchar_t* message;
  };
  // The server refuses in each reachable case, yet the two cases with an empty field expect the
  // other message: a missing name or password is reported ahead of any refusal.
  const Case cases[] = {
      {"no account", L"", L"secret", true, false, L"请输入用户名或密码!"},
      {"no password, Enter", L"user", L"", true, true, L"请输入用户名或密码!"},
      {"refused", L"user", L"wrong", true, false, L"账户或者密码错误!"},
      {"refused, Enter", L"user", L"wrong", true, true, L"账户或者密码错误!"},
      {"out of reach", L"user", L"secret", false, false, L"无法连接新浪微博，请检查网络后再试。"},
  };
  ServeEverything();
  server_.Serve("/oauth/authorize", Answer(403, "{}"));
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.reachable) {
      // Done again for each reachable case, since ServeNothing() points Services.ini elsewhere.
      // The 403 has to follow, because ServeEverything() sets a 200 for the same path.
      ServeEverything();
      server_.Serve("/oauth/authorize", Answer(403, "{}"));
    } else {
      ServeNothing();
    }
    Fill(c.account, c.password);
    // The box opens while the click or key is being handled, so a timer inside CatchBoxes has to
    // note and close it.
    const auto boxes = CatchBoxes([&] {
      if (c.enter) {
        ::SetFocus(dlg_.m_editPassword.GetSafeHwnd());
        kit::Key(dlg_.GetSafeHwnd(), Qt::Key_Return);
      } else {
        ClickItem(IDC_KESTRIX_LOGIN);
      }
    });
    EXPECT_EQ(boxes, (std::vector<Box>{{L"新浪微博", c.message}}));
    EXPECT_TRUE(dlg_.IsWindowVisible());
    // The typed account is in the combo box only; the field stays empty until a login is accepted.
    EXPECT_TRUE(dlg_.m_strAccount.IsEmpty());
  }
  // No failed login may record a name. A file that does not exist also reads as an empty string
  // here.
  EXPECT_EQ(testkit::ReadFileBytes(UserRecordFile()), "");
}

TEST_F(KestrixDlgTest, AnAcceptedLoginIsRememberedAndEndsTheDialog) {
  ServeEverything();
  Open();
  Fill(L"微博用户", L"secret");
  const auto boxes = CatchBoxes([&] { ClickItem(IDC_KESTRIX_LOGIN); });
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(dlg_.IsWindowVisible());
  EXPECT_EQ(dlg_.m_strAccount, CString(L"微博用户"));
  // The test never hands app_ to the dialog, yet an accepted login must set the name and the
  // logged-in mark there too.
  EXPECT_EQ(app_.m_strAccount, CString(L"微博用户"));
  EXPECT_EQ(app_.m_nLoggedIn, 1);
  EXPECT_EQ(kestrix::ReadUserNames(platform::FromNativePath(UserRecordFile())),
            std::vector<std::wstring>{L"微博用户"});
  EXPECT_EQ(testkit::ReadFileBytes(UserRecordFile()).substr(0, 2), "\xFF\xFE");
}

TEST_F(KestrixDlgTest, LinksOpenTheServicePagesInTheBrowser) {
  // A stand-in for the desktop's opener that notes what it was given.
  const std::string log = tree_.path() + "/opened";
  // The script appends, because each page starts it anew and a plain redirect would keep only the
  // last address.
  const std::string opener = tree_.Write("opener.sh", "#!/bin/sh\necho \"$1\" >> '" + log + "'\n");
  ::chmod(opener.c_str(), 0755);
  platform::SetDocumentOpener(opener);
  // One address ends in a slash and the other does not; the expected pages have a single slash
  // after the host either way.
  WriteServices("[Sina]\nWeb=http://web.test/\nLogin=http://login.test\n");
  Open();
  ClickItem(IDC_KESTRIX_SIGNUP);
  ClickItem(IDC_KESTRIX_SIGNUP_LINK);
  ClickItem(IDC_KESTRIX_FORGOT_LINK);
  const std::string expected =
      "http://web.test/signup/signup.php?ps=u3&lang=zh\n"
      "http://web.test/signup/signup.php?ps=u3&lang=zh\n"
      "http://login.test/member/getpwd/getpwd0.php?entry=sso\n";
  // The openers are separate processes, so the clicks return before the log is full. Waiting for
  // at least the expected size lets a longer log end the wait too and fail in the comparison.
  kit::RunUntil([&] { return testkit::ReadFileBytes(log).size() >= expected.size(); }, 10000);
  // Each page goes to an opener of its own, which may end in any order.
  const auto lines = [](const std::string& text) {
    // Only text ended by a line break counts as a line: "b\na\n" gives a, b. Sorting keeps
    // duplicates, so the sign-up page must still appear twice.
    std::vector<std::string> out;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
      out.push_back(text.substr(at, end - at));
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(lines(testkit::ReadFileBytes(log)), lines(expected));
  // The opener is not part of the fixture and would stay set for later tests, pointing at a script
  // in this test's folder.
  platform::SetDocumentOpener("xdg-open");

  // Without settings the service's public hosts are used.
  WriteServices("");
  // The dialog is not opened again after the settings change, so these functions must read
  // Services.ini when they are called.
  EXPECT_EQ(KestrixSignUpPage(), CString(L"https://weibo.com/signup/signup.php?ps=u3&lang=zh"));
  EXPECT_EQ(KestrixPasswordPage(), CString(L"https://login.sina.com.cn/member/getpwd/getpwd0.php?entry=sso"));
}

TEST_F(KestrixDlgTest, TheSystemMenuOpensTheAboutBox) {
  Open();
  // FALSE asks for the window's own copy of the menu, with the entries added to it; TRUE would
  // reset it to the standard one.
  CMenu* menu = dlg_.GetSystemMenu(FALSE);
  ASSERT_NE(menu, nullptr);
  const int last = static_cast<int>(menu->GetMenuItemCount()) - 1;
  EXPECT_EQ(menu->GetMenuItemID(last), static_cast<UINT>(IDM_ABOUTBOX));
  CString text;
  menu->GetMenuString(IDM_ABOUTBOX, text, MF_BYCOMMAND);
  EXPECT_EQ(text, CString(L"&About Kestrix..."));

  // Alt+Space in the account box shows the menu; its last entry reaches the
  // dialog as WM_SYSCOMMAND and shows the About box.
  std::wstring seen;
  // The function starts its own next timer, so it needs a pointer to itself. That pointer is weak,
  // as a shared one would form a cycle and never be freed.
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [&seen, weak = std::weak_ptr<std::function<void()>>(poll)] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      // Triggering an action from code does not close its popup, so the menu has to be hidden as
      // well.
      menu->actions().back()->trigger();
      menu->hide();
    }
    HWND about = ::FindWindowW(nullptr, L"关于 Kestrix");
    if (about && ::IsWindowVisible(about)) {
      wchar_t version[64] = {};
      ::GetDlgItemTextW(about, 1001, version, 64);
      seen = version;
      ::PostMessageW(about, WM_COMMAND, IDOK, 0);
      // Returning without a new timer ends the polling. IDOK is posted, not sent, so the box
      // handles it after this callback.
      return;
    }
    if (auto again = weak.lock()) QTimer::singleShot(15, *again);
  };
  // Armed before the key press, so that the menu and the box are served even if the key call
  // returns only after they close.
  QTimer::singleShot(15, *poll);
  ::SetFocus(dlg_.m_cmbAccount.GetSafeHwnd());
  kit::Key(dlg_.GetSafeHwnd(), Qt::Key_Space, Qt::AltModifier);
  kit::RunUntil([&] { return !seen.empty(); }, 10000);
  // With 0 as its start position rfind tests for a prefix: it gives 0 if the text begins with
  // "Kestrix " and npos otherwise.
  EXPECT_EQ(seen.rfind(L"Kestrix ", 0), 0u) << platform::ToUtf8(seen);
}

}  // namespace
