// The settings pages as a user works them: the personal page's password
// hints and its own save button, the hour and minute steps, the sex buttons
// and switching the user; the system page's automatic login, its styles and
// opening the data location; Escape and Enter on the dialog; and a move of
// the data folder chosen and applied on the system page itself.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProgramWindowTest.h"
#include "SettingsFixture.h"
#include "foundation/FocusNumberEdit.h"
#include "foundation/ImageCheckButton.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "growth/DataFolderMove.h"
#include "growth/PersonalSetting.h"
#include "growth/SettingDlg.h"
#include "growth/SystemSetting.h"
#include "kernel/Paths.h"
#include "kernel/Process.h"
#include "kernel/Profile.h"
#include "store/BasicInfo.h"
#include "user/CommDlg.h"

namespace fs = std::filesystem;

namespace {

namespace kit = platform::user::test;

std::wstring TextOf(const CWnd* wnd) {
  if (!wnd || !wnd->GetSafeHwnd()) return L"<none>";
  CString text;
  wnd->GetWindowText(text);
  return text.GetString();
}

std::wstring Res(UINT id) { return CTools::LoadResString(id); }

// The point is in the control's own client coordinates, which start at 0,0: a control 80 wide and
// 22 high gives (40, 11). It goes together with that control's handle in a click.
CPoint Centre(const CWnd* wnd) {
  CRect rc;
  wnd->GetClientRect(&rc);
  return rc.CenterPoint();
}

// One page alone on a host standing in for the settings dialog; the host
// keeps what the page posts it.
template <class Page>
class PageTest : public settingstest::SettingsFixture {
 protected:
  // The fixture comes first and the host second; a host that cannot be created fails the assertion
  // here, and gtest then skips the test body.
  void SetUp() override {
    SettingsFixture::SetUp();
    ASSERT_TRUE(host_.CreateBackdrop(L"host", 640, 460));
  }
  // Taken down in the reverse order of SetUp: the page is a child of the host's window, so it goes
  // while its parent still exists.
  void TearDown() override {
    page_.reset();
    if (host_.GetSafeHwnd()) host_.DestroyWindow();
    SettingsFixture::TearDown();
  }
  // Builds a page, gives it its layout, then creates its window, so the layout is there when the
  // controls are made. It can be called again within a test, as the table tests do for each row;
  // the reference from the earlier call is dead after that.
  Page& Open(CXMLProfile* profile = nullptr) {
    // The new page is constructed before the assignment deletes the old one, so for a moment both
    // exist.
    page_ = std::make_unique<Page>();
    page_->LoadLayout(profile ? profile : GetProfile(GetProfileMap(), L"SettingModule.xml"));
    EXPECT_TRUE(page_->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(150, 40, 640, 410), &host_,
                              page_->m_nPageId));
    // The queue is drained before the records are cleared. Otherwise messages posted while the
    // page was opening would arrive later and be counted as the result of the test's first action.
    kit::RunUntilIdle();
    host_.requests.clear();
    main_.requests.clear();
    return *page_;
  }
  CWnd* Ctrl(int id) { return page_->GetCtrl(id); }
  // Gives the control the focus, as a click into it does.
  void FocusOn(int id) {
    // A missing control ends this helper but not the test that called it, because a gtest
    // assertion returns from its own function.
    CWnd* wnd = Ctrl(id);
    ASSERT_TRUE(wnd) << id;
    wnd->SetFocus();
    kit::RunFor(20);
  }
  // Counts since host_.requests was last cleared and does not clear it. The queue runs first
  // because the page's notice is posted, not sent.
  size_t ChangesTold() {
    kit::RunUntilIdle();
    return host_.Only(UWM_SETTING_CHANGED).size();
  }
  // Both stored passwords: the profile's (read from its file) and the account's.
  std::pair<std::wstring, std::wstring> StoredPasswords() {
    // A separate CPerson reads the profile from disk, so a change held only in person_ or in the
    // page cannot pass for a saved one.
    CPerson fresh(temp_.wpath() + L"Users/Anna");
    PersonRecord profile;
    fresh.LoadBasicInfo(profile);
    return {profile.PassWord, StoredAccount().Password};
  }
  // Reads the rows anew through a CBasicInfo of its own at each call. If there is no row for Anna
  // the result is a default record, which callers see as unexpected values and not as an error.
  UserRecord StoredAccount() {
    std::vector<UserRecord> rows;
    CBasicInfo(temp_.wpath() + L"Users/").LoadUsers(rows);
    for (const UserRecord& row : rows)
      if (row.UserName == L"Anna") return row;
    return UserRecord{};
  }

  uitest::CProgramMessageHost host_;
  std::unique_ptr<Page> page_;
};

// ---- the personal page ----------------------------------------------------------------

using PersonalPageUseTest = PageTest<CPersonalSetting>;

// Each row fills the three password fields, enters one and leaves it for the nickname, then
// compares both hint statics. Leaving a field must touch just the hints that field is responsible
// for.
TEST_F(PersonalPageUseTest, PasswordHintsFollowTheFieldsLeft) {
  CPersonalSetting& page = Open();
  ASSERT_TRUE(Ctrl(CPersonalSetting::kOldHint) && Ctrl(CPersonalSetting::kNewHint));
  // The bullet is neither a label nor a hint. A static that still shows it afterwards was not
  // written to, which an unchanged label could not prove.
  const std::wstring mark = L"•", wrong = Res(18), differ = Res(6);
  // A hint that goes gives the static back its label.
  const std::wstring oldLabel = Res(474), newLabel = Res(478);
  struct Case {
    int left;  // the field that had the focus
    const wchar_t *oldPw, *newPw, *again;
    std::wstring oldHint, newHint;
  };
  // For example, entering and leaving the old field with "nope" gives the wrong-password text in
  // the old hint, while the new hint keeps its bullet. Leaving the new field with "new'pw" against
  // an empty repetition gives the differing text; with an empty new password it gives the label
  // back, even if the repetition holds "x".
  const Case cases[] = {
      {CPersonalSetting::kOldPassword, L"", L"", L"", oldLabel, mark},
      {CPersonalSetting::kOldPassword, L"nope", L"", L"", wrong, mark},
      {CPersonalSetting::kOldPassword, L"PW", L"", L"", wrong, mark},  // letter case counts
      {CPersonalSetting::kOldPassword, L"pw", L"", L"", oldLabel, mark},
      {CPersonalSetting::kNewPassword, L"", L"new'pw", L"", mark, differ},
      {CPersonalSetting::kNewPassword, L"", L"new'pw", L"new'pw", mark, newLabel},
      {CPersonalSetting::kNewPassword, L"", L"", L"x", mark, newLabel},
      {CPersonalSetting::kAgainPassword, L"", L"new'pw", L"new'p", mark, differ},
      {CPersonalSetting::kAgainPassword, L"", L"new'pw", L"new'pw", mark, newLabel},
      {CPersonalSetting::kAgainPassword, L"", L"", L"x", mark, mark},  // no new password: untouched
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.oldPw) + L"|" + c.newPw + L"|" + c.again) + " left " +
                 std::to_string(c.left));
    Ctrl(CPersonalSetting::kOldPassword)->SetWindowText(c.oldPw);
    Ctrl(CPersonalSetting::kNewPassword)->SetWindowText(c.newPw);
    Ctrl(CPersonalSetting::kAgainPassword)->SetWindowText(c.again);
    // The bullets go in after the three fields, so anything that setting the fields did to the
    // hints is overwritten before the focus moves.
    Ctrl(CPersonalSetting::kOldHint)->SetWindowText(mark.c_str());
    Ctrl(CPersonalSetting::kNewHint)->SetWindowText(mark.c_str());
    FocusOn(c.left);
    FocusOn(CPersonalSetting::kNickName);
    EXPECT_EQ(c.oldHint, TextOf(Ctrl(CPersonalSetting::kOldHint)));
    EXPECT_EQ(c.newHint, TextOf(Ctrl(CPersonalSetting::kNewHint)));
    // Going back into a field that is told about clears its hint.
    const bool old = c.left == CPersonalSetting::kOldPassword;
    // Looks just at rows where leaving the old or the new field put up an error text. The
    // repetition field is left out: going back into it is not expected to clear the hint.
    if (c.left != CPersonalSetting::kAgainPassword && (old ? c.oldHint == wrong : c.newHint == differ)) {
      FocusOn(c.left);
      EXPECT_EQ(old ? oldLabel : newLabel, TextOf(Ctrl(old ? CPersonalSetting::kOldHint : CPersonalSetting::kNewHint)));
      // Puts the focus back on a neutral field, so that the next row's step into its field is a
      // real change of focus.
      FocusOn(CPersonalSetting::kNickName);
    }
  }
  EXPECT_EQ(std::make_pair(std::wstring(L"pw"), std::wstring(L"pw")), StoredPasswords());  // hints write nothing
  (void)page;
}

// The rows differ in which password fields are filled. A refused save must leave the nickname
// unwritten too, so the save is all or nothing; with no new password the nickname is saved and the
// password stays.
TEST_F(PersonalPageUseTest, TheSaveButtonChangesThePasswordOnlyWhenEveryFieldAgrees) {
  struct Case {
    const char* what;
    const wchar_t *oldPw, *newPw, *again;
    bool saved;         // text 20 shown, the nickname written
    const wchar_t* pw;  // both stored passwords afterwards
    int focus;          // where the focus went, 0: not looked at
  };
  // The order matters. The three refused rows come first, while the stored nickname is still the
  // fixture's, and the row that changes the password comes last, because the others count on "pw"
  // being the current one.
  const Case cases[] = {
      {"old password missing", L"", L"n1", L"n1", false, L"pw", CPersonalSetting::kOldPassword},
      {"old password wrong", L"PW", L"n1", L"n1", false, L"pw", 0},
      {"repetition differs", L"pw", L"n1", L"n2", false, L"pw", CPersonalSetting::kAgainPassword},
      {"no password fields", L"", L"", L"", true, L"pw", 0},
      {"new passwords empty", L"pw", L"", L"", true, L"pw", 0},
      {"all agree", L"pw", L"new'pw", L"new'pw", true, L"new'pw", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPersonalSetting& page = Open();
    // The ending differs between refused and accepted rows, so a nickname written by a refused
    // save would be noticed. The apostrophe, here and in the new password, must come back from
    // storage unchanged.
    const std::wstring nick = L"O'Brien " + std::wstring(c.saved ? L"存" : L"未");
    Ctrl(CPersonalSetting::kNickName)->SetWindowText(nick.c_str());
    Ctrl(CPersonalSetting::kOldPassword)->SetWindowText(c.oldPw);
    Ctrl(CPersonalSetting::kNewPassword)->SetWindowText(c.newPw);
    Ctrl(CPersonalSetting::kAgainPassword)->SetWindowText(c.again);
    // Leaves the password fields before the click, so their handling of a lost focus is over by
    // the time the button is pressed.
    FocusOn(CPersonalSetting::kBirthPlace);
    CWnd* save = Ctrl(CPersonalSetting::kSave);
    ASSERT_TRUE(save);
    // AnswerBoxes runs the click, answers message boxes with OK and returns their texts. A refused
    // row expects an empty list: the refusal shows no box.
    const auto boxes = uitest::AnswerBoxes(IDOK, [&] { kit::Click(save->m_hWnd, Centre(save)); });
    kit::RunUntilIdle();
    EXPECT_EQ(c.saved ? std::vector<std::wstring>{Res(20)} : std::vector<std::wstring>{}, boxes);
    EXPECT_EQ(std::make_pair(std::wstring(c.pw), std::wstring(c.pw)), StoredPasswords());
    PersonRecord stored;
    CPerson(temp_.wpath() + L"Users/Anna").LoadBasicInfo(stored);
    EXPECT_EQ(c.saved ? nick : std::wstring(L"安娜"), stored.NickName);
    if (c.focus) {
      EXPECT_EQ(Ctrl(c.focus)->m_hWnd, ::GetFocus());
    }
    // The button saves without ending the page's changes.
    EXPECT_TRUE(page.IsModified());
    // Open cleared the main window's record, so this counts the current row alone: one notice for
    // a save, none for a refusal.
    EXPECT_EQ(c.saved ? 1u : 0u, main_.Only(UWM_USERINFO_CHANGED).size());
  }
}

// The two spin buttons serve both fields and step the one that had the focus last. The test covers
// the wrap at both ends, the padding to two digits and, at the end, the time that Apply stores.
TEST_F(PersonalPageUseTest, HourAndMinuteStepAroundTheClockAndLeaveTwoDigits) {
  CPersonalSetting& page = Open();
  ASSERT_TRUE(Ctrl(CPersonalSetting::kHour) && Ctrl(CPersonalSetting::kMinute) &&
              Ctrl(CPersonalSetting::kSpinUp) && Ctrl(CPersonalSetting::kSpinDown));
  // Born at midnight: both shown with two digits.
  EXPECT_EQ(L"00", TextOf(Ctrl(CPersonalSetting::kHour)));
  EXPECT_EQ(L"00", TextOf(Ctrl(CPersonalSetting::kMinute)));
  struct Case {
    int target;  // the edit that had the focus last
    const wchar_t* before;
    int button;
    const wchar_t* after;
  };
  // Hours wrap at 23 and minutes at 59, and a step never carries over. 59 stepped up gives 00, and
  // 07 stepped up gives 08, with the zero kept.
  const Case cases[] = {
      {CPersonalSetting::kHour, L"23", CPersonalSetting::kSpinUp, L"00"},
      {CPersonalSetting::kHour, L"00", CPersonalSetting::kSpinDown, L"23"},
      {CPersonalSetting::kHour, L"07", CPersonalSetting::kSpinUp, L"08"},
      {CPersonalSetting::kMinute, L"59", CPersonalSetting::kSpinUp, L"00"},
      {CPersonalSetting::kMinute, L"00", CPersonalSetting::kSpinDown, L"59"},
      {CPersonalSetting::kMinute, L"30", CPersonalSetting::kSpinDown, L"29"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.before)) + " " + std::to_string(c.target) + " " +
                 std::to_string(c.button));
    Ctrl(c.target)->SetWindowText(c.before);
    FocusOn(c.target);
    FocusOn(CPersonalSetting::kNickName);  // the step goes to the last of the two
    // Cleared after the text and the focus were set up, so the mark and the notices seen below
    // come from the click.
    page.m_bModified = 0;
    host_.requests.clear();
    CWnd* button = Ctrl(c.button);
    kit::Click(button->m_hWnd, Centre(button));
    kit::RunFor(20);
    EXPECT_EQ(c.after, TextOf(Ctrl(c.target)));
    // The step hands the focus back to the edit it changed, although the nickname had it before
    // the click.
    EXPECT_EQ(Ctrl(c.target)->m_hWnd, ::GetFocus());
    EXPECT_TRUE(page.IsModified());
    // At least one notice, not exactly one: the page may tell the dialog more than once for a
    // single step.
    EXPECT_GE(ChangesTold(), 1u);
  }
  // A one-digit value gets its leading zero when the field is left.
  for (const int id : {CPersonalSetting::kHour, CPersonalSetting::kMinute}) {
    // Both fields end up as 07 here. The minute keeps that value for the check of the saved time
    // at the end.
    Ctrl(id)->SetWindowText(L"7");
    FocusOn(id);
    FocusOn(CPersonalSetting::kNickName);
    EXPECT_EQ(L"07", TextOf(Ctrl(id)));
  }
  // A value that already has two digits is left as it is. It also makes the hour differ from the
  // minute, so swapped fields would show in the saved time.
  Ctrl(CPersonalSetting::kHour)->SetWindowText(L"12");
  FocusOn(CPersonalSetting::kHour);
  FocusOn(CPersonalSetting::kNickName);
  EXPECT_EQ(L"12", TextOf(Ctrl(CPersonalSetting::kHour)));
  // What the steps and fields show is the time Apply saves.
  EXPECT_TRUE(uitest::CollectBoxes([&] { EXPECT_TRUE(page.Apply()); }).empty());
  PersonRecord stored;
  ASSERT_EQ(0, person_->LoadBasicInfo(stored));
  // The record holds the birthday as two 32-bit halves of a FILETIME. It is read back without a
  // time zone conversion and must give 12 and 7, just what the fields show, so the clock time is
  // stored as entered.
  FILETIME ft{static_cast<DWORD>(stored.LowBirthday), static_cast<DWORD>(stored.HighBirthday)};
  SYSTEMTIME st{};
  ASSERT_TRUE(::FileTimeToSystemTime(&ft, &st));
  EXPECT_EQ(12, st.wHour);
  EXPECT_EQ(7, st.wMinute);
}

TEST_F(PersonalPageUseTest, SexButtonsAreAPairAndSwitchUserAsksTheMainWindow) {
  CPersonalSetting& page = Open();
  auto* male = dynamic_cast<CImageCheckButton*>(Ctrl(CPersonalSetting::kMale));
  auto* female = dynamic_cast<CImageCheckButton*>(Ctrl(CPersonalSetting::kFemale));
  ASSERT_TRUE(male && female);
  EXPECT_FALSE(male->m_bChecked);
  EXPECT_TRUE(female->m_bChecked);
  struct Case {
    CImageCheckButton* clicked;
    BOOL male;
    const wchar_t* sex;
  };
  // The second row clicks the button that is already on. It must stay on instead of toggling off,
  // and the page is still marked and the dialog still told once.
  const Case cases[] = {{male, TRUE, L"XY"}, {male, TRUE, L"XY"}, {female, FALSE, L"XX"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.sex)));
    page.m_bModified = 0;
    host_.requests.clear();
    kit::Click(c.clicked->m_hWnd, Centre(c.clicked));
    kit::RunFor(20);
    EXPECT_EQ(c.male, male->m_bChecked);
    EXPECT_EQ(!c.male, female->m_bChecked);
    EXPECT_TRUE(page.IsModified());
    EXPECT_EQ(1u, ChangesTold());
    // Apply runs for each row, so the stored sex is compared after every click; it must also
    // finish without a message box.
    EXPECT_TRUE(uitest::CollectBoxes([&] { EXPECT_TRUE(page.Apply()); }).empty());
    PersonRecord stored;
    ASSERT_EQ(0, person_->LoadBasicInfo(stored));
    EXPECT_EQ(c.sex, stored.Sex);
  }

  CWnd* switchUser = Ctrl(CPersonalSetting::kSwitchUser);
  ASSERT_TRUE(switchUser);
  main_.requests.clear();
  kit::Click(switchUser->m_hWnd, Centre(switchUser));
  kit::RunUntilIdle();
  // The page does not switch the user itself. Exactly one request reaches the main window, with
  // wParam 0 and lParam 1.
  EXPECT_EQ(std::vector<uitest::Request>({{UWM_SWITCH_USER, 0, 1}}), main_.Only(UWM_SWITCH_USER));
}

// ---- the system page ------------------------------------------------------------------

using SystemPageUseTest = PageTest<CSystemSetting>;

// Every row stores a login setting, opens a page on it, clicks the box once and applies. The
// stored value must stay the same until Apply.
TEST_F(SystemPageUseTest, AutomaticLoginFollowsTheAccountAndIsWrittenOnApply) {
  struct Case {
    int stored;    // the account's login setting when the page opens
    BOOL checked;  // the box then
    int written;   // after one click and Apply
  };
  // 2 and 3 show a checked box, 0 and 1 an unchecked one. Checking gives 3 from either 0 or 1;
  // unchecking gives 0 from 2 but 1 from 3, so the result depends on the starting value and not
  // just on the box.
  const Case cases[] = {{0, FALSE, 3}, {1, FALSE, 3}, {2, TRUE, 0}, {3, TRUE, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // The stored row is read first and one field changed, so the update leaves the rest of the
    // account alone. It has to come before Open, because the page takes the setting when it opens.
    UserRecord row = StoredAccount();
    row.LoginSetting = c.stored;
    ASSERT_EQ(1, app_.m_pUserStore->m_pBasicInfo->UpdateLoginSetting(row));
    CSystemSetting& page = Open();
    auto* box = dynamic_cast<CImageCheckButton*>(Ctrl(CSystemSetting::kAutoLogin));
    ASSERT_TRUE(box);
    EXPECT_EQ(c.checked, box->m_bChecked);
    kit::Click(box->m_hWnd, Centre(box));
    kit::RunFor(20);
    EXPECT_EQ(!c.checked, box->m_bChecked);
    EXPECT_TRUE(page.IsModified());
    EXPECT_EQ(1u, ChangesTold());
    EXPECT_EQ(c.stored, StoredAccount().LoginSetting);  // nothing written before Apply
    EXPECT_TRUE(page.Apply());
    EXPECT_EQ(c.written, StoredAccount().LoginSetting);
  }
  // Two clicks give back the setting the page started from: Apply writes nothing.
  CSystemSetting& page = Open();
  // The last row left 1 in the account, so this page opens unchecked, and 1 must still be there
  // after both clicks.
  CWnd* box = Ctrl(CSystemSetting::kAutoLogin);
  kit::Click(box->m_hWnd, Centre(box));
  kit::Click(box->m_hWnd, Centre(box));
  kit::RunFor(20);
  EXPECT_TRUE(page.Apply());
  EXPECT_EQ(1, StoredAccount().LoginSetting);
}

TEST_F(SystemPageUseTest, APersonWithoutAccountLeavesTheLoginBoxAlone) {
  // The person and the profile are renamed to Bob while the account list is left alone, so the
  // page finds no account under the person's name.
  person_->m_strUserName = L"Bob";
  PersonRecord record;
  person_->GetBasicInfo(record);
  record.UserName = L"Bob";
  ASSERT_EQ(0, person_->SaveBasicInfo(record));
  CSystemSetting& page = Open();
  auto* box = dynamic_cast<CImageCheckButton*>(Ctrl(CSystemSetting::kAutoLogin));
  ASSERT_TRUE(box);
  EXPECT_FALSE(box->m_bChecked);
  kit::Click(box->m_hWnd, Centre(box));
  kit::RunFor(20);
  EXPECT_FALSE(box->m_bChecked);
  EXPECT_FALSE(page.IsModified());
  EXPECT_TRUE(page.Apply());
  // Anna's account still holds 1: with no account for Bob, Apply succeeds and does not write to
  // someone else's row.
  EXPECT_EQ(1, StoredAccount().LoginSetting);
}

TEST_F(SystemPageUseTest, LabelsActForTheirBoxes) {
  // Set before the page opens, because the page fills its boxes from the settings record at that
  // point.
  config_.m_bHoldTrayIcon = 0;
  config_.m_bLowSpaceWarn = 1;
  CSystemSetting& page = Open();
  // Gives -1 when the control is missing or of another type, which equals neither TRUE nor FALSE
  // and so fails the comparison.
  auto checked = [&](int id) {
    auto* box = dynamic_cast<CImageCheckButton*>(Ctrl(id));
    return box ? box->m_bChecked : -1;
  };
  ASSERT_TRUE(page.m_pThresholdEdit);
  EXPECT_EQ(FALSE, checked(CSystemSetting::kKeepTray));
  EXPECT_EQ(TRUE, checked(CSystemSetting::kExitOnClose));
  EXPECT_EQ(TRUE, checked(CSystemSetting::kLowSpace));
  struct Case {
    int label;
    BOOL keepTray, exitOnClose, lowSpace;
    bool told;  // the page marked and the dialog told
  };
  // Label 11033 chooses staying in the tray and 11034 exiting; the two exclude each other, and
  // clicking the chosen one again does nothing. Label 11042 flips the low-space box at each click.
  // The rows build on one another, as they all use the same page.
  const Case cases[] = {
      {11033, TRUE, FALSE, TRUE, true},
      {11033, TRUE, FALSE, TRUE, false},  // already chosen: nothing
      {11034, FALSE, TRUE, TRUE, true},
      {11042, FALSE, TRUE, FALSE, true},
      {11042, FALSE, TRUE, TRUE, true},
      {11042, FALSE, TRUE, FALSE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    page.m_bModified = 0;
    host_.requests.clear();
    CWnd* label = Ctrl(c.label);
    ASSERT_TRUE(label);
    CRect rc;
    // The press is sent to the page, not to the label, so the label's rectangle is turned from
    // screen into page coordinates. The page finds out from the position which label was meant.
    label->GetWindowRect(&rc);
    page.ScreenToClient(&rc);
    page.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rc.CenterPoint().x, rc.CenterPoint().y));
    kit::RunUntilIdle();
    EXPECT_EQ(c.keepTray, checked(CSystemSetting::kKeepTray));
    EXPECT_EQ(c.exitOnClose, checked(CSystemSetting::kExitOnClose));
    EXPECT_EQ(c.lowSpace, checked(CSystemSetting::kLowSpace));
    EXPECT_EQ(c.told, bool(page.IsModified()));
    EXPECT_EQ(c.told ? 1u : 0u, ChangesTold());
    // The threshold and its steps follow the low-space box.
    EXPECT_EQ(c.lowSpace, page.m_pThresholdEdit->IsWindowEnabled());
  }
  // The rows end with exit chosen and the low-space box off, and Apply must store that. The
  // warning began as 1, so its 0 can only come from Apply.
  EXPECT_TRUE(page.Apply());
  EXPECT_EQ(0, config_.m_bHoldTrayIcon);
  EXPECT_EQ(0, config_.m_bLowSpaceWarn);
}

TEST_F(SystemPageUseTest, BrowsingBackToTheCurrentLocation) {
  // Static, so that the runner below can reach it without a capture.
  static std::vector<std::wstring> answers;
  auto previous = platform::SetFolderDialogRunner([](const platform::FolderDialogRequest&, std::wstring* out) {
    // Each call hands out the next answer and removes it. An empty list returns false, as if the
    // user had cancelled the folder dialog.
    if (answers.empty()) return false;
    *out = answers.front();
    answers.erase(answers.begin());
    return true;
  });
  fs::create_directories(temp_.path() + "/elsewhere");
  const std::wstring current = temp_.wpath() + L"Users";
  struct Case {
    const char* what;
    std::vector<std::wstring> picks;
    BOOL folderChanged;
    BOOL applied;
    std::vector<std::wstring> boxes;
  };
  // The first row picks the folder already in use: no change is noted and Apply succeeds. In the
  // second, the pick of "elsewhere" sets m_bFolderChanged, and picking the current folder again
  // does not reset it, so Apply tries a move into the current location and returns FALSE with one
  // box.
  const Case cases[] = {
      {"the current location", {current}, FALSE, TRUE, {}},
      // The box holds the current location again, yet the page still wants a
      // move, which the location refuses.
      {"another, then the current", {temp_.wpath() + L"elsewhere", current}, TRUE, FALSE,
       {Res(IDS_DATA_LOCATION_INSIDE)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSystemSetting& page = Open();
    CWnd* browse = Ctrl(CSystemSetting::kBrowse);
    ASSERT_TRUE(browse);
    answers = c.picks;
    for (size_t i = 0; i < c.picks.size(); ++i) kit::Click(browse->m_hWnd, Centre(browse));
    EXPECT_EQ(current, TextOf(Ctrl(CSystemSetting::kLocationBox)));
    EXPECT_FALSE(page.IsModified());
    EXPECT_EQ(c.folderChanged, page.m_bFolderChanged);
    // Starts as -1, which is neither TRUE nor FALSE, so a call that never happened would not pass
    // for a result.
    BOOL applied = -1;
    const auto boxes = uitest::AnswerBoxes(IDOK, [&] { applied = page.Apply(); });
    EXPECT_EQ(c.applied, applied);
    EXPECT_EQ(c.boxes, boxes);
    EXPECT_EQ(platform::NativePath(temp_.wpath() + L"Users/Anna"), platform::NativePath(person_->GetDataFolder()));
  }
  // The runner is shared by the whole process, so the previous one is put back for later tests.
  platform::SetFolderDialogRunner(previous);
  EXPECT_TRUE(fs::is_empty(temp_.path() + "/elsewhere"));
}

// The styles come from the layout's list of names and titles; the saved
// style is the one in the settings file.
class SystemPageStyleTest : public SystemPageUseTest {
 protected:
  // Works on the program's real local settings file, so its bytes are kept, or the fact that there
  // was none, before the style is written. This happens before a page opens, since the page reads
  // the saved style then.
  void SetUp() override {
    SystemPageUseTest::SetUp();
    ini_ = CTools::GetLocalSettingPath();
    const std::string native = platform::NativePath(ini_);
    hadIni_ = fs::exists(native);
    if (hadIni_) iniBytes_ = testkit::ReadFileBytes(native);
    if (!hadIni_) CTools::CreateEmptyFile(ini_.c_str(), TRUE);
    ASSERT_TRUE(::WritePrivateProfileStringW(L"General", L"UIStyle", L"Ocean", ini_.c_str()));
  }
  // The base goes first because it destroys the page, which uses both the layout and the settings.
  // After that the cache entry is put back, and the settings file is restored byte for byte or
  // removed if SetUp created it.
  void TearDown() override {
    SystemPageUseTest::TearDown();
    RestoreLayout();
    const std::string native = platform::NativePath(ini_);
    if (hadIni_) {
      std::ofstream(native, std::ios::binary | std::ios::trunc) << iniBytes_;
    } else {
      fs::remove(native);
    }
  }
  // Puts a layout of the page's style box in the program's layout cache, with
  // or without the style list.
  CXMLProfile* UseLayout(bool withStyles) {
    // Takes out a layout from an earlier call first. Otherwise that one would be remembered below
    // as the program's own and put back after it had been freed.
    RestoreLayout();
    // The layout has one control, the style box 11003. In the style list, str0 to str2 are folder
    // names and cbbstr0 to cbbstr2 the titles shown, paired by number: str1 "Ocean" belongs to
    // cbbstr1 "海洋".
    std::string xml = R"(<?xml version="1.0" encoding="utf-8"?>
<GKConfig>
  <Config Section="SystemSetting_ObjBtn0"><Item Key="Type" Value="Edit"/><Item Key="Left" Value="10"/><Item Key="Top" Value="10"/><Item Key="Width" Value="120"/><Item Key="Heigh" Value="22"/><Item Key="WndID" Value="11003"/></Config>
)";
    if (withStyles)
      xml += R"(  <Config Section="SystemSetting_ConstStr"><Item Key="str0" Value="Classic"/><Item Key="str1" Value="Ocean"/><Item Key="str2" Value="Meadow"/><Item Key="cbbstr0" Value="经典"/><Item Key="cbbstr1" Value="海洋"/><Item Key="cbbstr2" Value="草地"/></Config>
)";
    xml += "</GKConfig>\n";
    temp_.Write(withStyles ? "styles.xml" : "nostyles.xml", xml);
    profile_ = std::make_unique<CXMLProfile>(temp_.wpath() + (withStyles ? L"styles.xml" : L"nostyles.xml"));
    CXMLProfileMap& cache = GetProfileMap();
    // Whether an entry existed is kept apart from its pointer, and asked with count, because
    // indexing the map would itself add an empty entry.
    hadCached_ = cache.count(L"SettingModule.xml") != 0;
    if (hadCached_) cached_ = cache[L"SettingModule.xml"];
    // The cache holds a plain pointer; profile_ stays the owner and has to outlive the entry.
    cache[L"SettingModule.xml"] = profile_.get();
    return profile_.get();
  }
  void RestoreLayout() {
    // Without a layout in place there is nothing to undo, so it can be called from TearDown and
    // from UseLayout alike.
    if (!profile_) return;
    page_.reset();  // the page reads the cache while it lives
    CXMLProfileMap& cache = GetProfileMap();
    if (hadCached_) {
      cache[L"SettingModule.xml"] = cached_;
    } else {
      cache.erase(L"SettingModule.xml");
    }
    // Freed last, when neither the page nor the cache refers to it.
    profile_.reset();
  }
  std::wstring Box() { return TextOf(Ctrl(CSystemSetting::kStyleBox)); }

  std::wstring ini_;
  bool hadIni_ = false;
  std::string iniBytes_;
  std::unique_ptr<CXMLProfile> profile_;
  bool hadCached_ = false;
  CXMLProfile* cached_ = nullptr;
};

TEST_F(SystemPageStyleTest, ChoosingAStyleTakesItAtOnceAndApplyKeepsTheTitleShown) {
  CSystemSetting& page = Open(UseLayout(true));
  EXPECT_EQ(L"海洋", Box());  // the saved style's title
  EXPECT_FALSE(page.IsModified());
  struct Case {
    int index;
    BOOL modifiedBefore;
    const wchar_t* style;  // the settings record's style right after
    const wchar_t* box;
    BOOL modified;
  };
  // Choosing index n puts "Style" and n + 1 in the settings record, so 2 gives Style3, and shows
  // title n in the box. Index 1 is the title shown at opening and takes the mark away; 3 and -1
  // lie outside the list of three and leave style, box and mark as they were.
  const Case cases[] = {
      {2, FALSE, L"Style3", L"草地", TRUE},
      {1, TRUE, L"Style2", L"海洋", FALSE},  // the title shown at opening: unmarked, even after other changes
      {0, FALSE, L"Style1", L"经典", TRUE},
      {3, TRUE, L"Style1", L"经典", TRUE},  // no such style: nothing changes
      {-1, FALSE, L"Style1", L"经典", FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    page.m_bModified = c.modifiedBefore;
    // The chosen index travels in lParam. The message is sent, so its effects can be checked on
    // the next line.
    page.SendMessage(UWM_APPLY_TEMPLATE_FILE, 0, c.index);
    EXPECT_EQ(c.style, config_.m_strUIStyle);
    EXPECT_EQ(c.box, Box());
    EXPECT_EQ(c.modified, page.IsModified());
    EXPECT_EQ(0u, ChangesTold());  // choosing a style does not enable the apply button
  }
  // Apply stores the folder name of the title the box shows.
  EXPECT_TRUE(page.Apply());
  // The box still shows "经典" from the choice of index 0, so Apply replaces the provisional Style1
  // with str0, "Classic". It does so although the last row left the page unmarked.
  EXPECT_EQ(L"Classic", config_.m_strUIStyle);
  EXPECT_EQ(L"Classic", page.m_strStyle);
  config_.m_strUIStyle = L"Classic";
}

TEST_F(SystemPageStyleTest, WithoutAStyleListTheBoxIsEmptyAndApplyKeepsTheStyle) {
  CSystemSetting& page = Open(UseLayout(false));
  EXPECT_EQ(L"", Box());
  // Set after opening, so the page cannot have picked it up. With an empty box Apply succeeds,
  // leaves this value alone, and the page's own style stays empty.
  config_.m_strUIStyle = L"Classic";
  EXPECT_TRUE(page.Apply());
  EXPECT_EQ(L"Classic", config_.m_strUIStyle);
  EXPECT_EQ(L"", page.m_strStyle);
}

TEST_F(SystemPageUseTest, OpeningTheDataLocationHandsItToTheDesktop) {
  // A stand-in for the desktop's opener that notes what it was given.
  const std::string log = temp_.path() + "/opened";
  // The script appends its first argument as a line to the log, so the log adds up over the rows
  // and shows both what was opened and how often.
  const std::string opener = temp_.Write("opener.sh", "#!/bin/sh\necho \"$1\" >> '" + log + "'\n");
  ::chmod(opener.c_str(), 0755);
  platform::SetDocumentOpener(opener);
  CSystemSetting& page = Open();
  CWnd* button = Ctrl(CSystemSetting::kOpenLocation);
  ASSERT_TRUE(button);
  EXPECT_EQ(temp_.wpath() + L"Users", page.m_strDataLocation);
  struct Case {
    std::wstring location;
    std::vector<std::wstring> boxes;
    std::string opened;
  };
  // The second location does not exist: a box appears and the log must still hold just the line
  // from the first row, so the opener was not started for it.
  const Case cases[] = {
      {temp_.wpath() + L"Users", {}, temp_.path() + "/Users\n"},
      {temp_.wpath() + L"gone", {L"Can't ShellExecute\n"}, temp_.path() + "/Users\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::NativePath(c.location));
    page.m_strDataLocation = c.location;
    const auto boxes = uitest::AnswerBoxes(IDOK, [&] { kit::Click(button->m_hWnd, Centre(button)); });
    EXPECT_EQ(c.boxes, boxes);
    // The opener is a process of its own and may write after the click has returned, so the log is
    // awaited. In the second row the condition already holds, and the wait ends at once.
    kit::RunUntil([&] { return testkit::ReadFileBytes(log) == c.opened; });
    EXPECT_EQ(c.opened, testkit::ReadFileBytes(log));
  }
  platform::SetDocumentOpener("xdg-open");
}

// ---- the dialog -----------------------------------------------------------------------

// Ends the dialog, if a key left it open, once the key has been taken and no
// question is up (waiting a few seconds at most); nothing after the test has
// let go of `live`.
void EndWhenSettled(CSettingDlg* dlg, std::shared_ptr<bool> live, int delay, int tries = 100) {
  // The timer's function holds its own share of `live`, so the flag can still be read after the
  // test has finished with the dialog.
  QTimer::singleShot(delay, [dlg, live, tries] {
    // `live` is tested before `dlg`, because the pointer may no longer be valid once the flag is
    // false.
    if (!*live || !dlg->GetSafeHwnd()) return;
    // The high word of GetQueueStatus tells what is in the queue now; the low word would tell what
    // was added since the last call.
    const bool queued = HIWORD(GetQueueStatus(QS_KEY | QS_POSTMESSAGE | QS_SENDMESSAGE)) != 0;
    // Looks again after 50 ms, up to 100 times, which is about five seconds. When the tries run
    // out the dialog is ended anyway, so a stuck test fails instead of hanging.
    if ((queued || uitest::OpenBox()) && tries > 0) {
      EndWhenSettled(dlg, live, 50, tries - 1);
      return;
    }
    dlg->EndDialog(IDABORT);
  });
}

using SettingDialogUseTest = settingstest::SettingsFixture;

TEST_F(SettingDialogUseTest, EscapeIsCancelAndEnterEndsNothing) {
  struct Case {
    const char* what;
    int key;
    bool modified;
    int answer;
    std::vector<std::wstring> boxes;
    INT_PTR result;  // IDABORT: still open, ended by the test
  };
  const std::wstring question = Res(636);
  // An unchanged dialog closes on Escape without a question. With a change, "no" drops it and
  // closes, while "cancel" keeps the dialog open, so the test has to end it and the result is
  // IDABORT. Enter likewise ends nothing. In rows without a box the answer goes unused.
  const Case cases[] = {
      {"Escape, nothing changed", Qt::Key_Escape, false, IDYES, {}, IDCANCEL},
      {"Escape, a change, no", Qt::Key_Escape, true, IDNO, {question}, IDCANCEL},
      {"Escape, a change, cancel", Qt::Key_Escape, true, IDCANCEL, {question}, IDABORT},
      {"Enter", Qt::Key_Return, false, IDYES, {}, IDABORT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSettingDlg dlg(ID_SETTINGS_SYSTEM, &main_);
    // Set to false as soon as the dialog has returned, so a timer still waiting from this row does
    // not touch the dialog, which is gone when the row ends.
    auto live = std::make_shared<bool>(true);
    INT_PTR result = 0;
    const auto boxes = uitest::AnswerBoxes(c.answer, [&] {
      result = Run(dlg, [&] {
        ASSERT_EQ(1u, dlg.m_pages.size());
        // Marks the page directly, so the question depends on the flag alone and not on any
        // control.
        if (c.modified) dlg.m_pages[0]->m_bModified = 1;
        kit::Key(dlg.m_hWnd, c.key);
        EndWhenSettled(&dlg, live, 200);
      });
    });
    *live = false;
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.boxes, boxes);
  }
}

// Where the stand-in folder browser answers.
std::wstring& BrowseAnswer() {
  // Kept in a function so that the folder runner, which captures nothing, can reach it while each
  // row sets a new answer.
  static std::wstring answer;
  return answer;
}

TEST_F(SettingDialogUseTest, ADataFolderChosenOnTheSystemPageMovesOnOk) {
  // Gives the move real content to carry: a nested file of 300000 bytes whose name has a space and
  // non-ASCII letters, and an empty folder, which is also the refused target of the first row.
  temp_.Write("Users/Anna/y_2012/m_3/d_1/照片 一.jpg", std::string(300000, 'j'));
  fs::create_directories(temp_.path() + "/Users/Anna/inside");
  fs::create_directories(temp_.path() + "/新 位置");
  const std::wstring source = temp_.wpath() + L"Users/Anna";
  const std::wstring fresh = temp_.wpath() + L"新 位置";
  auto previous = platform::SetFolderDialogRunner([](const platform::FolderDialogRequest&, std::wstring* out) {
    *out = BrowseAnswer();
    return true;
  });
  struct Case {
    const char* what;
    std::wstring chosen;
    std::vector<std::wstring> boxes;
    INT_PTR result;
    std::wstring folder;  // the person's folder afterwards
  };
  // The refused row has to come first, as it needs the data still in its old place. The second
  // moves it: the location chosen is the parent, and the person's folder becomes "Anna" below it.
  const Case cases[] = {
      {"inside the current location", source + L"/inside", {Res(IDS_DATA_LOCATION_INSIDE)}, IDCANCEL, source},
      {"a new location", fresh, {Res(IDS_DATA_MOVE_DONE)}, IDOK, fresh + L"/Anna"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BrowseAnswer() = c.chosen;
    CSettingDlg dlg(ID_SETTINGS_SYSTEM, &main_);
    INT_PTR result = 0;
    const auto boxes = uitest::AnswerBoxes(IDOK, [&] {
      result = Run(dlg, [&] {
        ASSERT_EQ(1u, dlg.m_pages.size());
        auto* page = dynamic_cast<CSystemSetting*>(dlg.m_pages[0]);
        ASSERT_TRUE(page);
        CWnd* browse = page->GetCtrl(CSystemSetting::kBrowse);
        ASSERT_TRUE(browse);
        // Sent straight to the page as a button click and handled before SendMessage returns, so
        // the location box can be read right after it.
        page->SendMessage(WM_COMMAND, MAKEWPARAM(CSystemSetting::kBrowse, BN_CLICKED),
                          reinterpret_cast<LPARAM>(browse->m_hWnd));
        EXPECT_EQ(platform::NativePath(c.chosen), platform::NativePath(TextOf(page->GetCtrl(CSystemSetting::kLocationBox))));
        EXPECT_TRUE(page->IsModified());
        EXPECT_TRUE(page->m_bFolderChanged);
        dlg.SendMessage(WM_COMMAND, ID_SETTINGS_OK, 0);
        // After a successful OK the page can still be read here, since the dialog object outlives
        // this function. It must be unmarked and show the new location as its own.
        if (c.result == IDOK) {
          EXPECT_FALSE(page->IsModified());
          EXPECT_EQ(platform::NativePath(fresh), platform::NativePath(page->m_strDataLocation));
        } else {
          // Refused: the page stays modified and the dialog open on it.
          settingstest::PumpPosted();
          EXPECT_TRUE(page->IsModified());
          EXPECT_TRUE(page->IsWindowVisible());
          EXPECT_TRUE(dlg.IsWindowVisible());
          // The refusal keeps the dialog running, so the test closes it itself; IDCANCEL in the
          // table's first row comes from here.
          dlg.EndDialog(IDCANCEL);
        }
      });
    });
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.boxes, boxes);
    EXPECT_EQ(platform::NativePath(c.folder), platform::NativePath(person_->GetDataFolder()));
    std::wstring stored;
    // The path is kept in the account list as well as in the person. Both must name the same
    // folder, after a refusal as well as after a move.
    CBasicInfo(temp_.wpath() + L"Users/").GetUserPath(L"Anna", stored);
    EXPECT_EQ(platform::NativePath(c.folder), platform::NativePath(stored));
  }
  platform::SetFolderDialogRunner(previous);
  // One copy, in the new location; the old folder is gone.
  EXPECT_FALSE(fs::exists(temp_.path() + "/Users/Anna"));
  // The full content is compared, so a file that was created but cut short would fail.
  EXPECT_EQ(std::string(300000, 'j'),
            testkit::ReadFileBytes(temp_.path() + "/新 位置/Anna/y_2012/m_3/d_1/照片 一.jpg"));
  // The empty folder must arrive too, which a move that looked at files alone would miss.
  EXPECT_TRUE(fs::is_directory(temp_.path() + "/新 位置/Anna/inside"));
}

}  // namespace
