// COvelleComboBox: the program's combo box. A skinned child window laid out
// from a layout section: a text part (an edit or a static text), an image
// button that opens the list, and the list itself in a pop-up window. At
// most one list is open in the process; a thread mouse hook closes it on a
// left click outside it. A pick is posted to the parent as
// UWM_LISTBOX_SELCHANGE (control id, index).
#pragma once

#include <string>
#include <vector>

#include "foundation/BaseModuleWnd.h"
#include "foundation/UserMessages.h"
#include "mfc/Afx.h"

class CImageButton;
class CTransparentEdit;
class CTransparentStatic;
class CPopupListBox;

class COvelleComboBox : public CBaseModuleWnd {
 public:
  enum { IDC_TEXT = 10560, IDC_DROP = 10561 };

  COvelleComboBox();
  explicit COvelleComboBox(GetBkDCProc proc);
  ~COvelleComboBox() override;

  // Layout file and key prefix ("ToolBarWnd.xml", "ComboBoxYear_"), before
  // the window is created.
  void SetLayout(std::wstring file, std::wstring prefix);
  void SetComboFont(int height, CString faceName, COLORREF text, COLORREF selectedText, int weight);
  // Appends an item; returns the number of items. The first item shows
  // while the text part is empty.
  int AddString(LPCTSTR text);
  void ResetContent();
  void SetCurSel(int index);
  // The text part's text; the current index becomes the first equal item.
  void SetWindowText(LPCTSTR text);
  void GetWindowText(CString& out);
  int GetCurSel() const { return m_nCurIndex; }
  int GetCount() const { return static_cast<int>(m_items.size()); }

  void DestroyCtrls() override;

  // The combo whose list is open, null when none.
  static COvelleComboBox* GetOpenCombo() { return s_pOpenCombo; }

  CImageButton* m_pDropBtn;
  CTransparentEdit* m_pEdit;
  CTransparentStatic* m_pStatic;
  CPopupListBox* m_pPopup;
  GetBkDCProc m_pfnBkDC;
  CRect m_rcClient;
  CDC m_memDC;
  CBitmap m_memBitmap;
  std::wstring m_strPrefix;
  std::wstring m_strLayoutFile;
  BOOL m_bEditable;
  BOOL m_bBkCaptured;
  int m_nIconID;
  int m_nFontHeight;
  int m_nFontWeight;
  CString m_strFaceName;
  int m_nCurIndex;
  COLORREF m_crText;
  COLORREF m_crSelText;
  HHOOK m_hMouseHook;
  std::vector<CString> m_items;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnDropDown();
  afx_msg LRESULT OnListSelChange(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  static LRESULT CALLBACK MouseHookProc(int code, WPARAM wParam, LPARAM lParam);
  static CDC* ComboBkDC(CWnd* combo);
  void CreateParts();
  void ShowText(const CString& text, BOOL repaint);
  // Removes the hook and, when this combo's list is the open one, forgets it.
  void CloseHook();
  void DestroyPopup();

  static COvelleComboBox* s_pOpenCombo;
};
