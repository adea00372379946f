// CTransparentListBox: the list of every drop-down list. All rows are
// painted by the list itself, off screen, with a fixed row height and the
// font and colours of a layout section; the selection follows the pointer,
// and a pick is posted to the parent as UWM_LISTBOX_SELCHANGE (-1, index).
#pragma once

#include <string>

#include "foundation/UserMessages.h"
#include "mfc/Afx.h"

class CTransparentListBox : public CListBox {
  DECLARE_DYNAMIC(CTransparentListBox)

 public:
  enum { IDC_LIST = 10562 };

  CTransparentListBox();
  ~CTransparentListBox() override;

  // Creates the list window with the drop-down list's styles.
  BOOL CreateList(const RECT& rect, CWnd* parent, UINT id = IDC_LIST);

  // Reads the font, text colour and row height from the cached layout
  // profile `file`, sections prefix + "PaintSelectFont" and prefix +
  // "ListBoxItemElement". Called before the window exists.
  void SetLayout(const std::wstring& file, const std::wstring& prefix);
  // Replaces the font and colours the layout gave. Weight 0 stands for bold.
  void SetItemFont(int height, const CString& faceName, COLORREF text, COLORREF selectedText,
                   BOOL shadow, COLORREF shadowColour, int shadowOffset, int weight);
  // Appends a row with its item data; returns its index.
  int AddItem(LPCTSTR text, DWORD_PTR data);

  void SetIconID(int id) { m_nIconID = id; }
  int GetIconID() const { return m_nIconID; }
  int GetListItemHeight() const { return m_nItemHeight; }
  COLORREF GetTextColour() const { return m_crText; }
  void SetHoverIndex(int index) { m_nHoverIndex = index; }
  int GetHoverIndex() const { return m_nHoverIndex; }

  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct) override;

  // The item font, or the window's font while none was created.
  virtual CFont* GetItemFont();
  // Draws one row into dc.
  virtual void DrawListItem(CDC* dc, int index, const CRect& rect, BOOL selected);

 protected:
  void ReportSelection();

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnClose();
  afx_msg void OnSelChange();
  DECLARE_MESSAGE_MAP()

 private:
  void Reshow();

  int m_nItemHeight;
  COLORREF m_crText;
  COLORREF m_crSelText;
  BOOL m_bShadow;
  COLORREF m_crShadow;
  int m_nShadowOffset;
  CFont m_fontItem;
  int m_nIconID;
  CPoint m_ptLast;
  int m_nHoverIndex;
  int m_nLastSel;
  CWnd* m_pParent;
};
