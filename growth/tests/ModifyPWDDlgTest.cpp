// The change-password dialog: the checks beside each field, the checks again
// at OK, and a password written to both stores or to neither.
#include <gtest/gtest.h>

#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "ProgramWindowTest.h"
#include "StandInSettingsHost.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/ImageButton.h"
#include "foundation/Tools.h"
#include "foundation/TransparentEdit.h"
#include "foundation/XMLProfile.h"
#include "growth/ModifyPWDDlg.h"
#include "store/BasicInfo.h"
#include "store/BasicInfoStore.h"
#include "store/Person.h"
#include "testkit/TestFolders.h"

namespace {

namespace kit = platform::user::test;

// The dialog's controls where the shipped layout has them.
const char kLayout[] = R"(<?xml version="1.0" encoding="utf-8"?>
<GKConfig>
  <Config Section="CModifyPWDDlg_ObjBtn0"><Item Key="Type" Value="Edit"/><Item Key="WndID" Value="11120"/>
    <Item Key="Left" Value="118"/><Item Key="Top" Value="56"/><Item Key="Width" Value="171"/><Item Key="Heigh" Value="18"/></Config>
  <Config Section="CModifyPWDDlg_ObjBtn1"><Item Key="Type" Value="Edit"/><Item Key="WndID" Value="11121"/>
    <Item Key="Left" Value="118"/><Item Key="Top" Value="96"/><Item Key="Width" Value="171"/><Item Key="Heigh" Value="18"/></Config>
  <Config Section="CModifyPWDDlg_ObjBtn2"><Item Key="Type" Value="Edit"/><Item Key="WndID" Value="11122"/>
    <Item Key="Left" Value="118"/><Item Key="Top" Value="136"/><Item Key="Width" Value="171"/><Item Key="Heigh" Value="18"/></Config>
  <Config Section="CModifyPWDDlg_ObjBtn3"><Item Key="Type" Value="Btn"/><Item Key="WndID" Value="11123"/><Item Key="BtnName" Value="确定"/>
    <Item Key="Left" Value="150"/><Item Key="Top" Value="176"/><Item Key="Width" Value="70"/><Item Key="Heigh" Value="26"/></Config>
  <Config Section="CModifyPWDDlg_ObjBtn4"><Item Key="Type" Value="Btn"/><Item Key="WndID" Value="11124"/><Item Key="BtnName" Value="取消"/>
    <Item Key="Left" Value="240"/><Item Key="Top" Value="176"/><Item Key="Width" Value="70"/><Item Key="Heigh" Value="26"/></Config>
</GKConfig>
)";

// Every test starts with one user, 小明, whose password is "old-pw" both in the account store and in
// the profile, so a test can tell which of the two a dialog action changed. The fixture puts its
// own layout into the shared profile cache and puts the previous entry back afterwards.
class PasswordTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    // The base fixture goes first; the check that follows relies on app, a member, being the
    // registered settings host by then.
    uitest::ProgramTest::SetUp();
    // The pages and dialogs talk to the settings host of this test.
    ASSERT_EQ(GetSettingsHost(), &app);
    THREAD::CreateProcessLock();
    std::ofstream(dir.path() + "/SettingModule.xml") << kLayout;
    CXMLProfileMap& cache = GetProfileMap();
    // Asking count first keeps operator[] from inserting an empty entry; a null saved_ then means
    // there was nothing to put back.
    saved_ = cache.count(L"SettingModule.xml") ? cache[L"SettingModule.xml"] : nullptr;
    profile_ = new CXMLProfile((dir.wpath() + L"SettingModule.xml").c_str());
    // The layout file has to be written and closed before it is parsed here. profile_ is created
    // in every test, but tests of the shipped layout don't put it in the cache.
    if (!ShippedLayout()) cache[L"SettingModule.xml"] = profile_;

    root = dir.wpath() + L"users";
    std::filesystem::create_directories(dir.path() + "/users");
    CBasicInfo accounts(root + L"/");
    UserRecord row;
    row.UserName = L"小明";
    row.Password = L"old-pw";
    // Account row and profile must start with the same password, because Stored() is compared as a
    // pair.
    ASSERT_EQ(accounts.SaveUser(row), 0);
    app.m_pUserStore = new CBasicInfoStore(root);
    auto* person = new CPerson(root + L"/小明");
    person->m_strUserName = L"小明";
    PersonRecord profile;
    profile.UserName = L"小明";
    profile.PassWord = L"old-pw";
    profile.NickName = L"明明";
    person->CreateBasicInfo(profile);
    app.SetPerson(person);
  }
  // The host lets go of the person and the store while the test folder still exists. The store
  // pointer is nulled because app, being a member, outlives this function.
  void TearDown() override {
    app.SetPerson(nullptr);
    delete app.m_pUserStore;
    app.m_pUserStore = nullptr;
    CXMLProfileMap& cache = GetProfileMap();
    // The cache entry is replaced or erased before profile_ is deleted, so the map never keeps a
    // pointer to a freed profile.
    if (saved_) cache[L"SettingModule.xml"] = saved_;
    else cache.erase(L"SettingModule.xml");
    delete profile_;
    uitest::ProgramTest::TearDown();
  }

  // Both stored passwords: the profile's (read from its file) and the account's.
  std::pair<std::wstring, std::wstring> Stored() {
    // A new CPerson and a new CBasicInfo are used instead of the host's objects, so a value
    // changed only in memory doesn't pass for a saved one.
    CPerson fresh(root + L"/小明");
    PersonRecord profile;
    fresh.LoadBasicInfo(profile);
    CBasicInfo accounts(root + L"/");
    std::vector<UserRecord> rows;
    accounts.LoadUsers(rows);
    // The fixture saves a single account, so the first row is 小明. With no rows the result is an
    // empty string, which fails the comparison instead of reading past the end.
    return {profile.PassWord, rows.empty() ? L"" : rows[0].Password};
  }

  // Taking the focus first makes the field that had it run its leave check. The text arrives as
  // typed keys, so input limits apply; an empty text just clears the field and leaves the focus in
  // it.
  static void Fill(CWnd* edit, const QString& text) {
    edit->SetFocus();
    edit->SetWindowText(L"");
    kit::Type(edit->m_hWnd, text);
    kit::RunFor(20);
  }
  static std::wstring Text(CWnd* edit) {
    CString text;
    edit->GetWindowText(text);
    return text.GetString();
  }
  static std::wstring Res(UINT id) { return CTools::LoadResString(id); }

  // Opens the dialog (modeless, so typed keys arrive at once) and runs the
  // script; message boxes are answered and their texts kept in boxes, and
  // stillOpen says whether the dialog was still shown afterwards.
  void Run(const std::function<void(CModifyPWDDlg&)>& script) {
    CModifyPWDDlg dialog(nullptr);
    // A failed assertion returns from Run only. The calling test goes on with whatever boxes and
    // stillOpen held before.
    ASSERT_TRUE(dialog.Create(CModifyPWDDlg::IDD, nullptr));
    dialog.ShowWindow(SW_SHOW);
    kit::RunUntilIdle();
    boxes = uitest::AnswerBoxes(IDOK, [&] { script(dialog); });
    // Read before the window is destroyed below; a dialog that closed itself has no handle or is
    // hidden, and both count as closed.
    stillOpen = dialog.GetSafeHwnd() && ::IsWindowVisible(dialog.m_hWnd);
    if (dialog.GetSafeHwnd()) dialog.DestroyWindow();
  }

  // Declared first and so destroyed last of these members, after app.
  testkit::TempDir dir;
  std::wstring root;
  settingstest::CStandInSettingsHost app;
  CXMLProfile* profile_ = nullptr;
  // Borrowed from the cache and never deleted here, unlike profile_, which the fixture owns.
  CXMLProfile* saved_ = nullptr;
  std::vector<std::wstring> boxes;
  bool stillOpen = false;

  // The tests of the shipped layout and pictures leave the profile cache as
  // the program has it.
  static bool ShippedLayout() {
    // The choice hangs on the test's name: renaming a test so that it gains or loses "Shipped"
    // changes which layout it runs with.
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    return name.find("Shipped") != std::string::npos;
  }
};

TEST_F(PasswordTest, ShippedLayoutGivesEveryControlAndShowsTheWarningBesideAField) {
  Run([&](CModifyPWDDlg& dialog) {
    ASSERT_NE(dialog.m_pOldEdit, nullptr);
    ASSERT_NE(dialog.m_pNewEdit, nullptr);
    ASSERT_NE(dialog.m_pConfirmEdit, nullptr);
    ASSERT_NE(dialog.m_pOkButton, nullptr);
    ASSERT_NE(dialog.m_pCancelButton, nullptr);
    CRect rc;
    dialog.GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), 442);
    EXPECT_EQ(rc.Height(), 213);
    // The old-password field spans x 118 to 289 and y 56 to 74, so this point lies 18 pixels right
    // of it, in its row.
    const COLORREF before = kit::PixelAt(dialog.m_hWnd, 307, 62);
    Fill(dialog.m_pOldEdit, "wrong");
    // Moving the focus away triggers the check of "wrong"; UpdateWindow then carries out any
    // pending paint before the pixel is read again.
    dialog.m_pNewEdit->SetFocus();
    kit::RunFor(50);
    dialog.UpdateWindow();
    EXPECT_NE(kit::PixelAt(dialog.m_hWnd, 307, 62), before);  // the warning sign
    kit::SavePng(dialog.m_hWnd, QString::fromStdString(testkit::CaptureFolder() + "/ModifyPWDDlg.png"));
  });
}

TEST_F(PasswordTest, EachFieldSaysWhatIsWrongWhenItIsLeftAndForgetsItWhenEntered) {
  struct Case {
    int field;
    QString text;
    UINT message;  // 0: none
  };
  // The rows run in one dialog and build on each other: "new'pw" stays in field 1, so "new'p" in
  // field 2 differs and "new'pw" matches. "Old-pw" shows that case counts. An empty confirmation
  // brings no message on leaving, though OK refuses it.
  const Case cases[] = {
      {0, "", CModifyPWDDlg::kTextOldEmpty},  {0, "Old-pw", CModifyPWDDlg::kTextOldWrong},
      {0, "old-pw", 0},                       {1, "", CModifyPWDDlg::kTextNewEmpty},
      {1, "new'pw", 0},                       {2, "new'p", CModifyPWDDlg::kTextConfirmDiffers},
      {2, "", 0},                             {2, "new'pw", 0},
  };
  Run([&](CModifyPWDDlg& dialog) {
    ASSERT_NE(dialog.m_pOldEdit, nullptr);
    ASSERT_NE(dialog.m_pConfirmEdit, nullptr);
    EXPECT_EQ(::GetFocus(), dialog.m_pOldEdit->m_hWnd);
    CWnd* edits[3] = {dialog.m_pOldEdit, dialog.m_pNewEdit, dialog.m_pConfirmEdit};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text.toStdString());
      Fill(edits[c.field], c.text);
      // Field 2 wraps round to field 0. The neighbour may get a message of its own when it is
      // left, so just the message of c.field is compared.
      edits[(c.field + 1) % 3]->SetFocus();  // leaving it checks it
      kit::RunFor(20);
      EXPECT_EQ(std::wstring(dialog.FieldMessage(c.field).GetString()), c.message ? Res(c.message) : L"");
      if (c.message) {
        edits[c.field]->SetFocus();  // back in: the message goes
        kit::RunFor(20);
        EXPECT_TRUE(dialog.FieldMessage(c.field).IsEmpty());
      }
    }
    // At most fifteen characters.
    Fill(dialog.m_pNewEdit, "0123456789abcdefgh");
    EXPECT_EQ(Text(dialog.m_pNewEdit), L"0123456789abcde");
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(Stored(), std::make_pair(std::wstring(L"old-pw"), std::wstring(L"old-pw")));
}

TEST_F(PasswordTest, OkWritesBothStoresOnlyWhenEveryFieldHoldsNow) {
  struct Case {
    const char* what;
    QString old, fresh, confirm, freshAfterConfirm;
    int field;       // the field whose message tells why, -1 when saved
    UINT message;
  };
  // The stores aren't reset between rows, so the row that saves must come last: the refused ones
  // expect "old-pw" to be still in place.
  const Case cases[] = {
      {"confirmation missing", "old-pw", "new'pw", "", "", 2, CModifyPWDDlg::kTextConfirmMissing},
      {"old password wrong", "nope", "new'pw", "new'pw", "", 0, CModifyPWDDlg::kTextOldWrong},
      {"no new password", "old-pw", "", "", "", 1, CModifyPWDDlg::kTextNewEmpty},
      {"new changed after confirming", "old-pw", "new'pw", "new'pw", "other", 2, CModifyPWDDlg::kTextConfirmDiffers},
      {"all right", "old-pw", "new'pw", "new'pw", "", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // If Run fails early, a true left by the previous row can't satisfy the check for a dialog
    // that stayed open.
    stillOpen = false;
    Run([&](CModifyPWDDlg& dialog) {
      Fill(dialog.m_pOldEdit, c.old);
      Fill(dialog.m_pNewEdit, c.fresh);
      Fill(dialog.m_pConfirmEdit, c.confirm);
      // The confirmation matched when it was left; now the new password becomes "other" and keeps
      // the focus, since a sent command moves none. The mismatch has to be found by the check at
      // OK.
      if (!c.freshAfterConfirm.isEmpty()) Fill(dialog.m_pNewEdit, c.freshAfterConfirm);
      ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_PWD_OK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(dialog.m_pOkButton->m_hWnd));
      if (c.field >= 0) {
        EXPECT_EQ(std::wstring(dialog.FieldMessage(c.field).GetString()), Res(c.message));
      }
    });
    // A refusal speaks through the field's message alone, with no box; a save shows exactly one
    // box and closes the dialog.
    if (c.field >= 0) {
      EXPECT_TRUE(stillOpen);
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(Stored(), std::make_pair(std::wstring(L"old-pw"), std::wstring(L"old-pw")));
    } else {
      EXPECT_FALSE(stillOpen);
      EXPECT_EQ(boxes, std::vector<std::wstring>{Res(CModifyPWDDlg::kTextChanged)});
      EXPECT_EQ(Stored(), std::make_pair(std::wstring(L"new'pw"), std::wstring(L"new'pw")));
    }
  }
}

TEST_F(PasswordTest, EnterDoesNothingAndEscapeCancelsWithoutWriting) {
  Run([&](CModifyPWDDlg& dialog) {
    // All three fields are valid, so if Enter acted as OK the dialog would save and close, and the
    // checks below would notice.
    Fill(dialog.m_pOldEdit, "old-pw");
    Fill(dialog.m_pNewEdit, "new'pw");
    Fill(dialog.m_pConfirmEdit, "new'pw");
    kit::Key(dialog.m_hWnd, Qt::Key_Return);
    kit::RunFor(20);
    EXPECT_TRUE(::IsWindowVisible(dialog.m_hWnd));
  });
  EXPECT_TRUE(stillOpen);
  // Run modally, Escape ends it with IDCANCEL.
  // The key is pressed once the dialog shows, however long that takes.
  CModifyPWDDlg dialog(nullptr);
  // The function reschedules itself, so it needs a handle to itself. The handle is weak because a
  // shared one would form a cycle that is never freed.
  auto press = std::make_shared<std::function<void()>>();
  *press = [&dialog, weak = std::weak_ptr<std::function<void()>>(press)] {
    auto self = weak.lock();
    if (!self) return;  // the test is over
    if (dialog.GetSafeHwnd() && ::IsWindowVisible(dialog.m_hWnd)) {
      kit::Key(dialog.m_hWnd, Qt::Key_Escape);
    } else {
      // The timer gets a copy of the function, and the copy carries the same weak pointer.
      QTimer::singleShot(20, *self);
    }
  };
  // Scheduled before DoModal, which doesn't return until the dialog ends; the timer fires inside
  // its message loop.
  QTimer::singleShot(50, *press);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // Drops the sole lasting owner, so a copy still waiting in a timer returns before it touches
  // dialog.
  press.reset();
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Stored(), std::make_pair(std::wstring(L"old-pw"), std::wstring(L"old-pw")));
}

TEST_F(PasswordTest, AnAccountStoreThatCannotBeWrittenChangesNeitherPassword) {
  delete app.m_pUserStore;  // the account store's file is not there
  // This folder is never created, so saving the account fails. TearDown deletes this replacement
  // store.
  app.m_pUserStore = new CBasicInfoStore(root + L"/missing");
  Run([&](CModifyPWDDlg& dialog) {
    Fill(dialog.m_pOldEdit, "old-pw");
    Fill(dialog.m_pNewEdit, "new'pw");
    Fill(dialog.m_pConfirmEdit, "new'pw");
    ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_PWD_OK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(dialog.m_pOkButton->m_hWnd));
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(boxes, std::vector<std::wstring>{Res(CModifyPWDDlg::kTextNotSaved)});
  EXPECT_EQ(uitest::AnsweredBoxIcons(), std::vector<UINT>{MB_ICONERROR});
  // Just the profile half is compared, because the account row that Stored() reads lies under
  // root, which the replaced store doesn't point to.
  EXPECT_EQ(Stored().first, L"old-pw");
  // The person held in memory must keep the old password too, not only its file.
  PersonRecord cached;
  app.m_pPerson->GetBasicInfo(cached);
  EXPECT_EQ(cached.PassWord, L"old-pw");
}

}  // namespace
