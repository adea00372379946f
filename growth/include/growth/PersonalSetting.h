// CPersonalSetting: the personal-information page of the settings dialog. It
// edits the logged-in person's profile (nickname, sex, date and time of
// birth, blood type, zodiac animal, star sign, birthplace, declaration),
// shows the user name, changes the password with its own save button and
// switches the user. Its controls come from the "PersonalSetting_" items of
// SettingModule.xml; each gets its behaviour by its control id.
//
// It also holds the account-name check that registration uses.
#pragma once

#include <string>

#include "growth/BaseSetting.h"
#include "kernel/Kernel.h"
#include "store/IBasicPersonInfo.h"

class CPersonalSetting : public CBaseSetting {
 public:
  // Control ids of the page.
  enum {
    kUserName = 10491,
    kNickName = 10492,
    kOldPassword = 10493,
    kNewPassword = 10494,
    kMale = 10495,
    kFemale = 10496,
    kBirthDate = 10497,
    kCalendar = 10498,
    kHour = 10499,
    kMinute = 10500,
    kSpinUp = 10501,
    kSpinDown = 10502,
    kSave = 10503,
    kSwitchUser = 10504,
    kHint = 10505,
    kOldHint = 10506,
    kNewHint = 10507,
    kAgainPassword = 10508,
    kYear = 10510,
    kMonth = 10511,
    kDay = 10512,
    kBlood = 10516,
    kAnimal = 10517,
    kStar = 10518,
    kBirthPlace = 10519,
    kDeclaration = 10520,
  };
  static constexpr int kMaxCtrls = 35;
  static constexpr int kMaxStatics = 12;
  // The text shown when the profile or the password could not be written.
  static constexpr UINT kStrSaveFailed = 1500;

  CPersonalSetting();
  ~CPersonalSetting() override;

  // 1 when an account of the application's account store has exactly this
  // UserName (letter case counts: "Anna" does not take "anna"), else 0. The
  // loaded records are freed either way; an unreadable store counts as none.
  static BOOL UserNameExists(const CString& name);

  int LoadLayout(CXMLProfile* profile) override;
  void DestroyCtrls() override;
  BOOL Apply() override;

  // The control of that id, or null.
  CWnd* GetCtrl(int id) const;

  CtrlEntry m_ctrls[kMaxCtrls];
  PersonRecord m_person;        // the working copy of the profile
  SYSTEMTIME m_birthday = {};   // local date and time of birth, whole seconds
  int m_nSpinTarget = kHour;
  CFont m_fontA;
  CFont m_fontB;

  // The background callback of the page's edits and combos.
  static CDC* GetBkDC(CWnd* owner);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void CreateControls() override;
  void Notify();
  std::wstring TextOf(int id) const;
  void SetTextOf(int id, const std::wstring& text);
  // The leading number of a combo's shown text; 0 without the combo.
  int ComboNumber(int id) const;
  // Refills the day combo for the shown year and month, keeping the day
  // index when it still exists (else the month's last day).
  void RefillDays(int keepIndex);
  // Takes sex, time and date from the controls into the working copy;
  // FALSE when a date combo is missing.
  BOOL TakeBirth();
  // Writes the working copy and the account's password: TRUE when both
  // writes succeeded, else the user is told and FALSE.
  BOOL SaveProfile();
  void OnSave();
  void OnSpin(int step);
  void OnSex(int id);
  void OnCalendar();
  void OnFocusChange(int id, BOOL gained);
  void ClearHint(int id);

  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg LRESULT OnDatePicked(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnListSelChange(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNumberChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
