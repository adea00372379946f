// CSelectMonthWnd: the month column beside the diary list. One year at the
// top, twelve month rows under it; a click on a row chooses that month, the
// mouse over the year opens a drop-down list of the years that hold diaries.
// Every choice is posted to the parent as UWM_MONTH_SELECTED (year, month).
#pragma once

#include "foundation/BaseModuleWnd.h"
#include "mfc/Afx.h"

class CPopupListBox;

class CSelectMonthWnd : public CBaseModuleWnd {
  DECLARE_DYNAMIC(CSelectMonthWnd)

 public:
  CSelectMonthWnd();
  explicit CSelectMonthWnd(GetBkDCProc proc);
  ~CSelectMonthWnd() override;

  void DestroyCtrls() override;
  int LoadLayout(CXMLProfile* profile) override;

  // Keeps year and month (1 to 12), marks it and posts UWM_MONTH_SELECTED
  // to the parent.
  void SetMonth(int year, int month);
  // Whether the chosen month's row is marked: not while the list beside
  // shows diaries of other months (a search, all diaries). Every choice of a
  // month marks it again.
  void ShowMark(BOOL show);
  BOOL IsMarkShown() const { return m_bMarked; }

  int GetYear() const { return m_nYear; }
  int GetMonthIndex() const { return m_nMonthIndex; }
  // The row (0 for January) under a client point, or -1.
  int HitTestMonth(POINT pt) const;
  // Refills the year list (newest first) from the current person's diaries.
  void FillYearList();
  // Shows the year list under the year area (created on first use).
  void ShowYearList();
  // Hides the year list and removes the mouse hook.
  void CloseYearList();
  CPopupListBox* GetYearList() const { return m_pYearList; }

  RECT m_rcMonth[12];

 protected:
  // The local date and time the picker counts as now.
  virtual void GetNow(SYSTEMTIME* out) const;
  BOOL InYearArea(POINT pt) const;
  // The picture item at that position, or null when the layout lacks it.
  LayoutPhotoItem* Picture(size_t index) const;
  void CommonInit();
  static LRESULT CALLBACK MouseHookProc(int code, WPARAM wParam, LPARAM lParam);

  int m_nYear;
  int m_nMonthIndex;
  BOOL m_bMarked = TRUE;
  CDC* m_pBkDC;
  CBitmap* m_pBkBitmap;
  HCURSOR m_hCursor;
  CPopupListBox* m_pYearList;
  HHOOK m_hMouseHook;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnClose();
  afx_msg LRESULT OnSelMonthRefresh(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnListSelChange(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
