// The dialogs one after the other, as a user meets them: log in, publish and
// see the success dialog; or log in, switch user and leave at the new login.
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "KestrixFixture.h"
#include "kernel/Paths.h"
#include "kestrix/KestrixApp.h"
#include "kestrix/KestrixDlg.h"
#include "kestrix/UserRecord.h"
#include "posters/ChartDlg.h"
#include "posters/IssueOkDlg.h"

namespace {

using namespace kestrixtest;

// Works on a bare handle, since these dialogs are created by the program and not by the test. The
// control is looked up at each click and hit in the middle of its client area.
void ClickItem(HWND dialog, UINT id) {
  HWND item = ::GetDlgItem(dialog, static_cast<int>(id));
  RECT rc{};
  ::GetClientRect(item, &rc);
  kit::Click(item, POINT{rc.right / 2, rc.bottom / 2});
}

// Answers each dialog of the program as it comes up: `act` gets its kind
// ("login", "chart", "done") and how many came before it. The kinds seen
// come back in order; message boxes are noted as "box".
std::vector<std::string> Drive(const std::function<void(const std::string&, size_t, CDialog*)>& act,
                               const std::function<void()>& run) {
  // Shared by Drive and its timer callbacks. A callback can still be queued when Drive returns; it
  // then finds running false and stops, with the state kept alive by its own pointer.
  struct State {
    bool running = true;
    std::set<HWND> seen;
    std::vector<std::string> kinds;
  };
  auto state = std::make_shared<State>();
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [state, act, weak = std::weak_ptr<std::function<void()>>(poll)] {
    if (!state->running) return;
    // A message box would block the program, so it is closed at once. Its entry in kinds makes a
    // test fail that did not expect it.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      state->kinds.push_back("box: " + box->text().toStdString());
      box->reject();
    }
    // The handles are collected first and used after the enumeration, because act may close
    // windows.
    std::vector<HWND> shown;
    ::EnumWindows(
        [](HWND hwnd, LPARAM lParam) -> BOOL {
          if (::IsWindowVisible(hwnd)) reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&shown));
    for (HWND hwnd : shown) {
      // FromHandlePermanent gives null for a window without a lasting CWnd object, so windows that
      // are not the program's dialogs drop out here.
      auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hwnd));
      // A dialog is answered once, however many ticks it stays up. The login shown after a switch
      // of user is a new window and is answered again.
      if (!dialog || state->seen.count(hwnd)) continue;
      std::string kind = dynamic_cast<CKestrixDlg*>(dialog)  ? "login"
                         : dynamic_cast<CChartDlg*>(dialog) ? "chart"
                         : dynamic_cast<CIssueOkDlg*>(dialog) ? "done"
                                                              : "other";
      state->seen.insert(hwnd);
      state->kinds.push_back(kind);
      // The index is the number of entries before this one, boxes included. The next timer starts
      // only after act returns, so act must not wait for the following dialog.
      act(kind, state->kinds.size() - 1, dialog);
      // One dialog a tick: after act the remaining handles may be out of date, and the next tick
      // collects them afresh.
      break;
    }
    if (auto again = weak.lock()) QTimer::singleShot(20, *again);
  };
  // The timer has to be armed before run(), which returns only when the dialogs are over.
  QTimer::singleShot(20, *poll);
  run();
  state->running = false;
  return state->kinds;
}

class KestrixFlowTest : public KestrixTest {};

TEST_F(KestrixFlowTest, LoginPublishAndTheSuccessDialogThenThePictureGoes) {
  ServeEverything();
  const std::string picture = tree_.Write("1.jpg", "jpeg bytes");
  CKestrixApp app;
  // The command line is given whole: program name, picture, text and flag, each of the last three
  // in quotes. The flag "1" lets the picture be deleted.
  app.ReadArguments((L"Kestrix.exe \"" + platform::FromNativePath(picture) + L"\" \"请输入发布内容\" \"1\"").c_str());
  const auto kinds = Drive(
      [](const std::string& kind, size_t, CDialog* dialog) {
        if (kind == "login") {
          auto* login = static_cast<CKestrixDlg*>(dialog);
          login->m_cmbAccount.SetWindowText(L"微博用户");
          login->m_editPassword.SetWindowText(L"secret");
          ClickItem(login->GetSafeHwnd(), IDC_KESTRIX_LOGIN);
        } else if (kind == "chart") {
          auto* chart = static_cast<CChartDlg*>(dialog);
          // The name typed at the login must have reached the publishing dialog.
          EXPECT_EQ(chart->m_strUserName, CString(L"微博用户"));
          ClickItem(chart->GetSafeHwnd(), IDC_CHART_PUBLISH);
        } else if (kind == "done") {
          ClickItem(dialog->GetSafeHwnd(), IDC_ISSUEOK_OK);
        }
      },
      [&] { app.RunDialogs(); });
  EXPECT_EQ(kinds, (std::vector<std::string>{"login", "chart", "done"}));
  // The order is exact and complete: three steps of the login, then one upload.
  EXPECT_EQ(Paths(), (std::vector<std::string>{"POST /oauth/request_token", "POST /oauth/authorize",
                                               "POST /oauth/access_token", "POST /statuses/upload.json"}));
  // The last request is the upload, as just checked. The text must stand in its body as plain
  // UTF-8; an escaped form would not be found.
  EXPECT_NE(server_.Requests().back().body.find("请输入发布内容"), std::string::npos);
  EXPECT_EQ(kestrix::ReadUserNames(platform::FromNativePath(UserRecordFile())),
            std::vector<std::wstring>{L"微博用户"});
  app.ExitInstance();
  struct stat st;
  // Looked at only after ExitInstance, the program's last step; a failing stat means that the
  // picture is gone.
  EXPECT_NE(::stat(picture.c_str(), &st), 0);
}

TEST_F(KestrixFlowTest, SwitchingUserLogsOutAndShowsTheLoginAgain) {
  ServeEverything();
  const std::string picture = tree_.Write("2.jpg", "jpeg bytes");
  CKestrixApp app;
  app.ReadArguments((L"Kestrix.exe \"" + platform::FromNativePath(picture) + L"\" \"hello\" \"0\"").c_str());
  const auto kinds = Drive(
      [](const std::string& kind, size_t index, CDialog* dialog) {
        // The index tells the two logins apart: the first has 0, the chart dialog 1 and the login
        // after the switch 2.
        if (kind == "login" && index == 0) {
          auto* login = static_cast<CKestrixDlg*>(dialog);
          login->m_cmbAccount.SetWindowText(L"first");
          login->m_editPassword.SetWindowText(L"secret");
          ClickItem(login->GetSafeHwnd(), IDC_KESTRIX_LOGIN);
        } else if (kind == "chart") {
          ClickItem(dialog->GetSafeHwnd(), IDC_CHART_SWITCH);
        } else if (kind == "login") {
          // The remembered name is offered; closing leaves the program.
          CString shown;
          static_cast<CKestrixDlg*>(dialog)->m_cmbAccount.GetWindowText(shown);
          EXPECT_EQ(shown, CString(L"first"));
          ClickItem(dialog->GetSafeHwnd(), IDC_KESTRIX_CLOSE);
        }
      },
      [&] { app.RunDialogs(); });
  EXPECT_EQ(kinds, (std::vector<std::string>{"login", "chart", "login"}));
  // Switching ends the session on the server and uploads nothing, so end_session follows the
  // login's three steps directly.
  EXPECT_EQ(Paths(), (std::vector<std::string>{"POST /oauth/request_token", "POST /oauth/authorize",
                                               "POST /oauth/access_token", "POST /account/end_session.json"}));
  EXPECT_EQ(app.m_nPosted, 0);
  app.ExitInstance();
  struct stat st;
  EXPECT_EQ(::stat(picture.c_str(), &st), 0);  // flag "0": the picture stays
}

}  // namespace
