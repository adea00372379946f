// CModifyPWDDlg: the modal dialog in which the logged-in user changes the
// password. It asks for the old password, the new one and the new one again;
// each field is checked when it loses the focus and again, all together, at
// OK. OK writes the new password into the person's profile and the account
// row, both or neither, and says so; the dialog always ends with IDCANCEL.
#pragma once

#include <string>

#include "mfc/Afx.h"

namespace Gdiplus {
class Font;
class Image;
}  // namespace Gdiplus
class CTransparentEdit;
class CImageButton;

#define IDD_MODIFYPWDDLG 106
#define IDC_PWD_OLD 11120
#define IDC_PWD_NEW 11121
#define IDC_PWD_CONFIRM 11122
#define IDC_PWD_OK 11123
#define IDC_PWD_CANCEL 11124

class CModifyPWDDlg : public CDialog {
 public:
  enum { IDD = IDD_MODIFYPWDDLG };
  // Texts of the resource text library.
  enum : UINT {
    kTextOldLabel = 469,
    kTextNewLabel = 470,
    kTextConfirmLabel = 465,
    kTextOldEmpty = 689,
    kTextOldWrong = 18,
    kTextNewEmpty = 5,
    kTextConfirmDiffers = 6,
    kTextConfirmMissing = 690,
    kTextChanged = 691,
    kTextCloseTip = 395,
    kTextNotSaved = 1622,
  };

  explicit CModifyPWDDlg(CWnd* parent);
  ~CModifyPWDDlg() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The background callback of the children.
  static CDC* GetBkDC(CWnd* owner);

  // The three field messages (old, new, confirmation), as shown.
  const CString& FieldMessage(int field) const { return m_strMessage[field]; }

  CTransparentEdit* m_pOldEdit = nullptr;
  CTransparentEdit* m_pNewEdit = nullptr;
  CTransparentEdit* m_pConfirmEdit = nullptr;
  CImageButton* m_pOkButton = nullptr;
  CImageButton* m_pCancelButton = nullptr;

 protected:
  void OnOK() override {}
  void OnCancel() override;

  afx_msg void OnOkClicked();
  afx_msg void OnCancelClicked();
  afx_msg void OnFieldSetFocus(UINT id);
  afx_msg void OnFieldKillFocus(UINT id);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void CreateControls();
  void ComposeBackground();
  void FreeAll();
  static CString EditText(CWnd* edit);
  // Checks of the three fields; each sets the field's message and repaints it.
  BOOL CheckOld();
  void CheckNew();
  BOOL CheckConfirm();
  void SetMessage(int field, const CString& text);
  // Writes both stores; TRUE when both took the new password.
  BOOL WritePassword(const std::wstring& password);

  CDC m_memDC;
  CBitmap m_memBitmap;
  Gdiplus::Font* m_pMessageFont = nullptr;
  Gdiplus::Font* m_pLabelFont = nullptr;
  std::wstring m_strStoredPassword;
  CString m_strMessage[3];
  BOOL m_bConfirmValid = FALSE;
  BOOL m_bOldValid = FALSE;
  CWnd* m_pParentWnd;
  Gdiplus::Image* m_pBkImage = nullptr;
  Gdiplus::Image* m_pFieldImage = nullptr;
  Gdiplus::Image* m_pWarnImage = nullptr;
};
