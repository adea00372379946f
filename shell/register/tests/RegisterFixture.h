// Shared pieces of the registration page tests: an application object whose
// account store and users folder lie in a temporary folder (with the
// program's default vaccination database at its root), a host window that
// records what the page posts to it, and a page whose message boxes the test
// answers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "StartPageTest.h"
#include "foundation/AppConfig.h"
#include "foundation/ImageCheckButton.h"
#include "foundation/OvelleComboBox.h"
#include "foundation/Tools.h"
#include "kernel/Paths.h"
#include "mfc/Afx.h"
#include "shell/OvelleApp.h"
#include "shell/RegParentDlg.h"
#include "store/BasicInfo.h"
#include "store/BasicInfoStore.h"
#include "store/BasicPersonDBInfo.h"
#include "store/Person.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace regtest {

namespace kit = platform::user::test;

using shelltest::App;
using shelltest::CRecorder;

// The page with its message boxes answered by the test.
using CProbePage = shelltest::CAnsweringPage<CRegParentDlg>;

class RegisterTest : public shelltest::StartPageTest {
 protected:
  void SetUp() override {
    StartPageTest::SetUp();
    config_.m_strUsersFolder = usersRoot_ + L"/";
    std::filesystem::create_directories(platform::NativePath(usersRoot_));
    std::filesystem::copy_file(platform::NativePath(CTools::ExeFolder() + L"UserBaccine.db"),
                               platform::NativePath(usersRoot_ + L"/UserBaccine.db"));
    App().m_pUserStore = new CBasicInfoStore(usersRoot_);
    App().m_nAppState = APPSTATE_REGISTER;
  }
  void TearDown() override {
    ClosePage(page_);
    StartPageTest::TearDown();
  }

  // The page, made modeless over the recording host as the host makes it.
  CProbePage& Open() {
    if (!host_.m_hWnd) {
      EXPECT_TRUE(host_.CreateRecorder(L"host", 940, 620));
      kit::RunUntilIdle();  // the host is up and active before its page comes
    }
    page_ = new CProbePage(&host_);
    EXPECT_TRUE(page_->Create(IDD_REGISTER_PAGE, &host_));
    page_->ShowWindow(SW_SHOWNORMAL);
    kit::RunUntilIdle();
    return *page_;
  }

  CWnd* Ctrl(int id) { return page_->GetCtrl(id); }
  COvelleComboBox* List(int id) { return dynamic_cast<COvelleComboBox*>(Ctrl(id)); }
  std::wstring Text(int id) {
    CString text;
    if (CWnd* wnd = Ctrl(id)) wnd->GetWindowText(text);
    return text.GetString();
  }
  // Types into a field: it gets the focus, its text, and then loses the
  // focus to the nickname field (or the user name field), as a person
  // moving on would.
  void Fill(int id, const std::wstring& text) {
    CWnd* field = Ctrl(id);
    ASSERT_TRUE(field);
    field->SetFocus();
    kit::RunUntilIdle();
    field->SetWindowText(text.c_str());
    Ctrl(id == IDC_REG_NICKNAME ? IDC_REG_USERNAME : IDC_REG_NICKNAME)->SetFocus();
    kit::RunUntilIdle();
  }
  // Picks an item of a date list as a click in its list would.
  void Pick(int id, int index) {
    COvelleComboBox* list = List(id);
    ASSERT_TRUE(list);
    list->SetCurSel(index);
    page_->PostMessage(UWM_LISTBOX_SELCHANGE, static_cast<WPARAM>(id), index);
    kit::RunUntilIdle();
  }
  // Picks a year, month and day by value.
  void PickDate(int year, int month, int day) {
    Pick(IDC_REG_YEAR, Today().wYear - year);
    Pick(IDC_REG_MONTH, month - 1);
    Pick(IDC_REG_DAY, day - 1);
  }
  void Click(int id) {
    CWnd* button = Ctrl(id);
    ASSERT_TRUE(button && button->m_hWnd);
    CRect rc;
    button->GetClientRect(&rc);
    kit::Click(button->m_hWnd, rc.CenterPoint());
    kit::RunUntilIdle();
  }
  // A complete, valid form.
  void FillForm(const std::wstring& name, const std::wstring& password = L"Secret1") {
    Fill(IDC_REG_USERNAME, name);
    Fill(IDC_REG_NICKNAME, L"小" + name);
    Fill(IDC_REG_PASSWORD, password);
    Fill(IDC_REG_PASSWORD2, password);
  }

  static SYSTEMTIME Today() {
    SYSTEMTIME now{};
    const __time64_t t = _time64(nullptr);
    CTools::TimeToSystemTime(&t, &now);
    return now;
  }

  CProbePage* page_ = nullptr;
};

}  // namespace regtest
