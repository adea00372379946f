// Shared pieces of the login page and import tests: an application object
// whose account store lies in a temporary users folder, accounts with their
// person folders, a host window that records what the page posts to it, and
// pages whose messages the test reads instead of a message box.
#pragma once

#include <gtest/gtest.h>

#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "ProgramResources.h"
#include "foundation/AppConfig.h"
#include "foundation/ModalState.h"
#include "foundation/OvelleComboBox.h"
#include "foundation/PopupListBox.h"
#include "foundation/Tools.h"
#include "foundation/TransparentEdit.h"
#include "mfc/Afx.h"
#include "shell/DlgImportUser.h"
#include "shell/LoginDlg.h"
#include "shell/OvelleApp.h"
#include "store/BasicInfo.h"
#include "store/BasicInfoStore.h"
#include "store/BasicPersonDBInfo.h"
#include "store/Person.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace logintest {

namespace kit = platform::user::test;

// The one application object of the test program.
inline COvelleApp& App() {
  static COvelleApp app;
  return app;
}

inline std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// A message the page showed.
struct Shown {
  std::wstring text;
  UINT type;
};

// The login page with its message box and import dialog replaced by the test.
class CProbeLogin : public CLoginDlg {
 public:
  using CLoginDlg::CLoginDlg;
  using CLoginDlg::FillUserList;
  std::vector<Shown> shown;
  std::function<INT_PTR()> runImport;

 protected:
  int ShowMessage(const wchar_t* text, UINT type) override {
    shown.push_back({text ? text : L"", type});
    return IDOK;
  }
  INT_PTR RunImportDialog() override { return runImport ? runImport() : IDCANCEL; }
};

// The import dialog with the message box replaced: the answer to a question
// is the test's.
class CProbeImport : public CDlgImportUser {
 public:
  std::vector<Shown> shown;
  int answer = IDNO;

 protected:
  int ShowMessage(const wchar_t* text, UINT type) override {
    shown.push_back({text ? text : L"", type});
    return answer;
  }
};

// Stands for the start-up host: keeps what is posted to it.
class CRecordingHost : public CWnd {
 public:
  std::vector<MSG> posted;

  BOOL CreateHost() {
    return CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP | WS_VISIBLE, 0, 0, 700, 460, nullptr,
                    nullptr);
  }
  int Count(UINT message, WPARAM wParam = static_cast<WPARAM>(-1)) const {
    int n = 0;
    for (const MSG& m : posted)
      if (m.message == message && (wParam == static_cast<WPARAM>(-1) || m.wParam == wParam)) ++n;
    return n;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CLOSE || message == WM_SYSCOMMAND) {
      MSG m{};
      m.message = message;
      m.wParam = wParam;
      m.lParam = lParam;
      posted.push_back(m);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class LoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::EnsureApplication();
    ovelle::RegisterProgramResources();
    CTools::GetInstance();
    previous_ = CAppConfig::GetCurrent();
    config_.m_strUIStyle = L"Classic";
    CAppConfig::SetCurrent(&config_);
    usersRoot_ = temp_.wpath() + L"Users";
    App().m_pUserStore = new CBasicInfoStore(usersRoot_);
    App().m_nAppState = APPSTATE_QUIT;
  }
  void TearDown() override {
    if (login_) {
      if (login_->m_hWnd) login_->SendMessage(WM_CLOSE);
      if (login_->m_hWnd) login_->DestroyWindow();
      delete login_;
      login_ = nullptr;
    }
    if (host_.m_hWnd) host_.DestroyWindow();
    kit::RunUntilIdle();
    App().SetPerson(nullptr);
    delete App().m_pUserStore;
    App().m_pUserStore = nullptr;
    CAppConfig::SetCurrent(previous_);
  }

  // A person's folder under the users folder, with a profile of that name
  // and password (none when profile is false).
  std::wstring MakePerson(const std::wstring& name, const std::wstring& password, bool profile = true) {
    const std::wstring folder = usersRoot_ + L"/" + name;
    if (profile) {
      CBasicPersonDBInfo store(folder);
      PersonRecord person;
      person.UserName = name;
      person.PassWord = password;
      person.NickName = name + L"宝宝";
      EXPECT_EQ(store.CreatePersonTable(person), 0);
      EXPECT_EQ(store.SavePerson(person), 0);
    }
    return folder;
  }
  // Appends an account row (and its person folder).
  void AddAccount(const std::wstring& name, const std::wstring& password, const std::wstring& time,
                  int setting) {
    UserRecord row;
    row.UserName = name;
    row.Password = password;
    row.Time = time;
    row.Path = MakePerson(name, password);
    row.LoginSetting = setting;
    ASSERT_EQ(App().m_pUserStore->m_pBasicInfo->SaveUser(row), 0);
  }
  // The rows of "Ovelle.db" as a fresh store reads them.
  std::vector<UserRecord> Rows() {
    CBasicInfo store(usersRoot_ + L"/");
    std::vector<UserRecord> rows;
    store.LoadUsers(rows);
    return rows;
  }
  std::string AccountFile() const { return temp_.path() + "/Users/Ovelle.db"; }

  // The login page, created modeless over the recording host.
  CProbeLogin& Open() {
    EXPECT_TRUE(host_.m_hWnd || host_.CreateHost());
    login_ = new CProbeLogin(&host_);
    EXPECT_TRUE(login_->Create(CLoginDlg::IDD, &host_));
    login_->ShowWindow(SW_SHOW);
    kit::RunUntilIdle();
    return *login_;
  }
  static void Click(CWnd& button) {
    ASSERT_TRUE(button.m_hWnd);
    CRect rc;
    button.GetClientRect(&rc);
    kit::Click(button.m_hWnd, rc.CenterPoint());
    kit::RunUntilIdle();
  }
  static CString Text(CWnd* wnd) {
    CString text;
    if (wnd && wnd->m_hWnd) wnd->GetWindowText(text);
    return text;
  }
  static std::vector<std::wstring> Listed(CLoginDlg& login) {
    std::vector<std::wstring> names;
    for (const CString& item : login.m_pUserCombo->m_items) names.emplace_back(item.GetString());
    return names;
  }
  static std::wstring Res(UINT id) { return CTools::LoadResString(id); }

  CAppConfig config_;
  CAppConfig* previous_ = nullptr;
  testkit::TempDir temp_;
  std::wstring usersRoot_;
  CRecordingHost host_;
  CProbeLogin* login_ = nullptr;
};

}  // namespace logintest
