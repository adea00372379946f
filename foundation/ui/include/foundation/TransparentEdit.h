// CTransparentEdit: a single-line edit whose text is painted over its
// owner's background, with a text offset, a centred short-number mode,
// password masking and a digits-only mode.
#pragma once

#include "foundation/BaseModuleWnd.h"

class CTransparentEdit : public CEdit {
  DECLARE_DYNAMIC(CTransparentEdit)

 public:
  explicit CTransparentEdit(GetBkDCProc proc = nullptr);
  ~CTransparentEdit() override;

  void SetEditFont(int height, CString face, COLORREF color, int weight);
  // The x at which the centred-number mode writes text of that length in a
  // client area width pixels wide.
  static int CenteredNumberX(int width, int length);

  BOOL m_bCenterNumber = FALSE;
  CBitmap m_memBitmap;
  CDC m_memDC;
  COLORREF m_crText = 0;
  CFont m_font;
  int m_nOffsetX = 0;
  int m_nOffsetY = 0;
  BOOL m_bDigitsOnly = FALSE;
  GetBkDCProc m_pfnGetBkDC = nullptr;

  // Copies the owner's background under the edit to (0, 0) of pDC; TRUE.
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);

 protected:
  CBitmap* m_pOldBitmap = nullptr;

  // Whether pasted text (Ctrl+V, Shift+Insert, WM_PASTE) goes through
  // PasteText instead of straight into the edit: so for digits-only edits.
  virtual BOOL FiltersPaste() const { return m_bDigitsOnly; }
  // Inserts clipboard text in place of the selection, keeping what the box
  // accepts: here its digits.
  virtual void PasteText(const CString& text);
  // Reads the clipboard's text and pastes it through PasteText.
  void PasteFromClipboard();

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg LRESULT OnPaste(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
