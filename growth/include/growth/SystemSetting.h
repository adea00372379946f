// CSystemSetting: the system page of the settings dialog: the low-space
// warning and its threshold, what closing the main window does, start with
// the system (shown, never switched here), the skin style, automatic login
// of the current account and the data location. Its controls come from the
// "SystemSetting_" items of SettingModule.xml; values reach the settings
// record when the dialog applies the page.
#pragma once

#include <string>
#include <vector>

#include "growth/BaseSetting.h"
#include "store/BasicInfoStore.h"

class CFocusNumberEdit;
class CImageCheckButton;

class CSystemSetting : public CBaseSetting {
 public:
  // Control ids of the page.
  enum {
    kStartWithSystem = 11000,
    kKeepTray = 11001,
    kExitOnClose = 11002,
    kStyleBox = 11003,
    kNoAction = 11004,
    kBrowse = 11005,
    kLocationBox = 11006,
    kLowSpace = 11007,
    kThreshold = 11008,
    kThresholdUp = 11009,
    kThresholdDown = 11010,
    kDefaults = 11011,
    kOpenLocation = 11012,
    kLocationChoiceA = 11013,
    kLocationChoiceB = 11014,
    kAutoLogin = 11015,
    kFirstLabel = 11030,
    kLastLabel = 11044,
    // The compact control set.
    kCompactLocation = 10458,
    kCompactStyle = 10459,
    kCompactApply = 10467,
    kCompactReload = 10468,
    kCompactLowSpace = 10469,
    kCompactStart = 10470,
    kCompactKeepTray = 10471,
    kCompactDefaults = 10473,
  };
  static constexpr int kMaxCtrls = 30;
  static constexpr int kDefaultThreshold = 200;

  CSystemSetting();
  ~CSystemSetting() override;

  int LoadLayout(CXMLProfile* profile) override;
  void DestroyCtrls() override;
  HRESULT GetCmdState(UINT command, int* state) override;
  BOOL Apply() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Takes the style of index 0-2 (folders Style1-Style3) at once.
  virtual int SelectStyle(int index);
  virtual int HideStyleList();

  // The control of that id, or null.
  CWnd* GetCtrl(int id) const;
  // Shows the record's values in the controls again.
  void UpdateCtrls();
  // The browse button: lets the user choose a new data location and marks
  // the page when it differs from the current one.
  void OnBrowseFolder();

  std::wstring m_strStyle;           // chosen style folder name
  std::wstring m_strDataLocation;    // the folder holding the person's folder
  std::wstring m_strStyleNames[3];
  std::wstring m_strStyleTitles[3];
  CToolTipCtrl* m_pToolTip = nullptr;
  COLORREF m_crLabel = RGB(0, 0, 0);
  CFont m_fontLabel;
  CFont m_fontEdit;
  CtrlEntry m_ctrls[kMaxCtrls];
  int m_nThreshold = kDefaultThreshold;
  std::wstring m_strSavedStyle;
  std::wstring m_strShownTitle;
  BOOL m_bStartWithSystem = 0;
  BOOL m_bHoldTrayIcon = 0;
  BOOL m_bLowSpaceWarn = 0;
  BOOL m_bChoiceA = 0;  // set by command 11013
  BOOL m_bFolderChanged = 0;
  int m_nLoginSetting = 0;
  std::vector<UserRecord> m_users;
  int m_nUserRow = -1;  // -1: the current person has no account row
  CFocusNumberEdit* m_pThresholdEdit = nullptr;
  CImageCheckButton* m_pLowSpaceCheck = nullptr;

  // The background callback of the page's edits: the page's memory DC.
  static CDC* GetBkDC(CWnd* owner);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void Notify();
  BOOL IsChecked(int id) const;
  void SetChecked(int id, BOOL checked);
  // The number in the threshold edit's text, without its "M".
  int ThresholdInEdit() const;
  void ShowThreshold(int value);
  void CreateControls() override;
  void OnAutoLogin();
  void OnCompactApply();
  void OnCompactReload();
  void OnCompactDefaults();
  void OnDefaults();
  void OnOpenLocation();

  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg LRESULT OnNumberChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnApplyTemplateFile(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnClosePopup(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
