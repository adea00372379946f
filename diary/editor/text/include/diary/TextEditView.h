// CTextEditView: the small floating window in which the user types and
// styles the text of one text object of the page being edited. It edits a
// working copy of the object and, after every change, posts
// UWM_TEXT_CHANGED (wParam the working copy's address) to the parent of the
// canvas that owns it; the two settings panels below the text box edit the
// same copy.
#pragma once

#include "foundation/ImageButton.h"
#include "foundation/ImageCheckButton.h"
#include "mfc/Afx.h"
#include "mfc/RichEditCtrl.h"
#include "objects/TextObj.h"

class CBaseEditPanel;
class CTextEditNormalSetWnd;
class CTextEditAdvancedSetWnd;

class CTextEditView : public CWnd {
  DECLARE_DYNAMIC(CTextEditView)

 public:
  enum {
    IDC_TEXTVIEW_CLOSE = 10957,
    IDC_TEXTVIEW_EDIT = 10958,
    IDC_TEXTVIEW_NORMALTAB = 10961,
    IDC_TEXTVIEW_ADVANCEDTAB = 10963,
    IDC_TEXTVIEW_NORMALWND = 10964,
    IDC_TEXTVIEW_ADVANCEDWND = 10965,
  };
  // The view's size; the canvas places it at its own bottom-right corner.
  enum { kViewWidth = 232, kViewHeight = 354 };

  // Builds the members and the edit font; no window yet.
  explicit CTextEditView(CBaseEditPanel* pOwner);
  ~CTextEditView() override;

  // Copies the source's box, colour, ReservInt1, serial numbers, layer,
  // angle, lock flag, text, face, size and style flags into the working
  // object, and shows them in the edit and both panels when they exist.
  void SetTextObj(const CTextObj* pSrc);
  // Ctrl+V, Ctrl+C and Ctrl+X while the edit has the focus: the clipboard
  // operations of the edit. 1 when the key was taken here, so that whoever
  // offered it keeps it from the edit (which would paste, copy or cut a
  // second time); else 0.
  int HandleClipboardKey(UINT nChar);

  BOOL PreTranslateMessage(MSG* pMsg) override;

  CRichEditCtrl m_richEdit;           // 10958
  CTextObj m_textObj;                 // the working object
  CFont* m_pEditFont = nullptr;       // owned
  CImageButton m_btnClose;            // 10957
  CImageCheckButton m_btnNormal;      // 10961
  CImageCheckButton m_btnAdvanced;    // 10963
  CTextEditNormalSetWnd* m_pNormalSetWnd = nullptr;      // owned, 10964
  CTextEditAdvancedSetWnd* m_pAdvancedSetWnd = nullptr;  // owned, 10965
  CBaseEditPanel* m_pOwner = nullptr;

 protected:
  // The window the view's changes go to: the parent of the owning canvas.
  CWnd* ChangeReceiver();
  void PostCommit();
  void ShowPanel(BOOL bNormal);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnTabCommand(UINT nID);
  afx_msg void OnClose();
  afx_msg LRESULT OnTextViewCommit(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnClipboardText(WPARAM wParam, LPARAM lParam);
  afx_msg void OnEditChange();
  afx_msg void OnEditKillFocus();
  afx_msg void OnEditSetFocus();
  DECLARE_MESSAGE_MAP()
};
