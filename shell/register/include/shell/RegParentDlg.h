// CRegParentDlg: the page on which a new person gets an account when the
// program starts: user name, nickname, password twice, sex, birth date and
// birth time. It runs inside the start-up host (registration mode) as a
// modeless pop-up lying exactly over the host, and lets the host's skin show
// through everywhere but where it draws controls and its red messages (a
// colour-keyed layered window). Registering writes the account row and the
// person's profile, makes the person's data folder with its databases, makes
// the new person the application's current one and ends the host with the
// application state APPSTATE_MAIN.
#pragma once

#include <string>

#include "foundation/LayoutDescriptions.h"
#include "foundation/UserMessages.h"
#include "mfc/Afx.h"

class CXMLProfile;
namespace Gdiplus {
class Font;
class Image;
}  // namespace Gdiplus

// The page's template: a pop-up with a system menu and no caption.
#define IDD_REGISTER_PAGE 153

// Control ids of the page.
enum {
  IDC_REG_USERNAME = 10491,
  IDC_REG_NICKNAME = 10492,
  IDC_REG_PASSWORD = 10493,
  IDC_REG_PASSWORD2 = 10494,
  IDC_REG_MALE = 10495,
  IDC_REG_FEMALE = 10496,
  IDC_REG_BIRTHDATE = 10497,
  IDC_REG_CALENDAR = 10498,
  IDC_REG_HOUR = 10499,
  IDC_REG_MINUTE = 10500,
  IDC_REG_TIME_UP = 10501,
  IDC_REG_TIME_DOWN = 10502,
  IDC_REG_REGISTER = 10503,
  IDC_REG_CANCEL = 10504,
  IDC_REG_FIRST_PLAIN_LABEL = 10505,  // statics from here on use the default font
  IDC_REG_SPARE_PASSWORD = 10508,
  IDC_REG_YEAR = 10510,
  IDC_REG_MONTH = 10511,
  IDC_REG_DAY = 10512,
  IDC_REG_BACK = 10103,
  IDC_REG_MINIMIZE = 10104,
};

class CRegParentDlg : public CDialog {
  DECLARE_DYNAMIC(CRegParentDlg)

 public:
  // One control made from the layout: the window (owned), its layout type
  // name ("Btn", "Static", "CkBtn", "Edit", "Combox") and its id.
  struct CtrlEntry {
    CWnd* pWnd = nullptr;
    std::wstring strType;
    int nID = 0;
  };
  enum { kMaxCtrls = 35 };

  // The colour the page fills where the host's skin shows through.
  static const COLORREF kKeyColor;

  explicit CRegParentDlg(CWnd* pParent = nullptr);
  ~CRegParentDlg() override;

  // Reads every section that begins with "RegisterUserPage_" into the three
  // layout lists; picture items that name a file get their picture. -1 for
  // a null profile, else 0.
  virtual int LoadLayout(CXMLProfile* profile);

  BOOL OnInitDialog() override;
  // No key or message ends the page as OK.
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Checks the fields, then writes the account and the person. 1 when the
  // person was created and made current, else 0 (the focus is on the field
  // that blocks, or the failure was reported and nothing of it stays).
  int RegisterUser();

  // The page's background callback: the skin DC of the page.
  static CDC* GetBkDC(CWnd* owner);

  // The control of that id from the table, or null.
  CWnd* GetCtrl(int id) const;

  // ---- state -----------------------------------------------------------
  CBrush m_brKey;
  CtrlEntry m_ctrls[kMaxCtrls];
  int m_nCtrlCount = 0;
  std::wstring m_strNameMsg;
  std::wstring m_strPasswordMsg;
  std::wstring m_strMismatchMsg;
  std::wstring m_strDateMsg;
  __time64_t m_tmBirth = 0;
  int m_nTimeFieldID = IDC_REG_HOUR;
  CFont m_fontLabel;
  CFont m_fontDefault;
  LOGFONTW m_lfEdit{};
  Gdiplus::Font* m_pMsgFont = nullptr;
  Gdiplus::Image* m_pWarnIcon = nullptr;
  BOOL m_bNameValid = FALSE;
  BOOL m_bPasswordValid = FALSE;
  BOOL m_bDateValid = TRUE;
  CDC m_skinDC;
  CBitmap m_skinBitmap;
  CBitmap* m_pOldSkinBitmap = nullptr;
  SIZE m_szSkin = {0, 0};
  LayoutCtrlList m_listCtrl;
  LayoutWndList m_listWnd;
  LayoutPhotoList m_listPhoto;

 protected:
  // Fonts, then one control per layout control item, then the message font
  // and the warning icon; fonts and pictures are read from the profile.
  void CreateCtrls(CXMLProfile* profile);
  // Closes and deletes every control and frees the fonts, pictures and the
  // skin DC; harmless when already done.
  void DestroyCtrls();
  // The page's skin at its natural size in the skin DC (a plain fill of the
  // layout's size when the picture is missing).
  void CreateSkinDC(CXMLProfile* profile);

  // Field checks run when a field loses the focus.
  void CheckUserName();
  void CheckPassword();
  void CheckPasswordAgain();
  // The message for a user name, empty when it may be taken.
  std::wstring UserNameProblem(const std::wstring& name) const;
  // The date lists' check against today; sets the date message.
  void CheckDate();
  // Refills the day list with the days of that month and shows the given
  // day, or the month's last day when the month is shorter.
  void FillDays(int year, int month, int shownDay);
  // The floating calendar under the birth date text.
  void ShowBirthCalendar();
  // Selects a date in the three date lists (a year they do not offer
  // changes nothing).
  void SelectBirthDate(int year, int month, int day);
  // One step up (+1) or down (-1) on the last focused time field.
  void StepTime(int delta);
  // The integer shown by a list, its suffix trimmed; -1 without the list.
  int ListValue(int id) const;
  // The text of a field.
  std::wstring FieldText(int id) const;
  void RepaintArea(const RECT& rc);
  void FocusField(int id);
  // Sets the state, ends the page and posts WM_CLOSE to the host.
  void Finish(int appState, BOOL setState);
  // The program's message box (CTools::ShowMsgBox); returns the button.
  virtual int ShowMessage(const wchar_t* text, UINT type);

  afx_msg void OnPaint();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnClose();
  afx_msg void OnFieldSetFocus(UINT nID);
  afx_msg void OnFieldKillFocus(UINT nID);
  afx_msg void OnButtonClicked(UINT nID);
  afx_msg void OnBack();
  afx_msg void OnMinimize();
  afx_msg LRESULT OnDatePicked(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRemoveMouseHook(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnListSelChange(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRegisterDone(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRegisterCancel(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
