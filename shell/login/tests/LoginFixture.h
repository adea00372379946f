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

#include "StartPageTest.h"
#include "foundation/AppConfig.h"
#include "foundation/ModalState.h"
#include "foundation/OvelleComboBox.h"
#include "foundation/PopupListBox.h"
#include "foundation/Tools.h"
#include "foundation/TransparentEdit.h"
#include "kernel/ServiceSettings.h"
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

using shelltest::App;

inline std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The login page with its message box and import dialog replaced by the test.
class CProbeLogin : public shelltest::CAnsweringPage<CLoginDlg> {
 public:
  using CAnsweringPage::CAnsweringPage;
  using CLoginDlg::FillUserList;
  std::function<INT_PTR()> runImport;

 protected:
  INT_PTR RunImportDialog() override { return runImport ? runImport() : IDCANCEL; }
};

// The import dialog with the message box replaced: the answer to a question
// is the test's.
class CProbeImport : public shelltest::CAnsweringPage<CDlgImportUser> {
 public:
  CProbeImport() { answer = IDNO; }
  // The cloud disk's answer to the sign-in (no cloud disk here; −1: the
  // real sign-in), how often it was asked, and the addresses opened in the
  // browser.
  int signInAnswer = 1;
  int signIns = 0;
  std::vector<std::string> opened;

 protected:
  int AuthorizeDisk(CXKliveDisk& disk, NetDiskRecord& record) override {
    ++signIns;
    return signInAnswer < 0 ? CDlgImportUser::AuthorizeDisk(disk, record) : signInAnswer;
  }
  BOOL OpenAddress(const std::string& url) override {
    opened.push_back(url);
    return TRUE;
  }
};

class LoginTest : public shelltest::StartPageTest {
 protected:
  void SetUp() override {
    StartPageTest::SetUp();
    App().m_pUserStore = new CBasicInfoStore(usersRoot_);
    App().m_nAppState = APPSTATE_QUIT;
  }
  void TearDown() override {
    ClosePage(login_);
    StartPageTest::TearDown();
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

  // The login page, created modeless over the recording host.
  CProbeLogin& Open() {
    EXPECT_TRUE(host_.m_hWnd || host_.CreateRecorder(L"host", 700, 460));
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

  CProbeLogin* login_ = nullptr;
};

}  // namespace logintest
