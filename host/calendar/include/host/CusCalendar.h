// CCusCalendar: the skinned month calendar. A year and a month combo box on
// top, below them six weeks of seven days, Sunday first. Days with a diary of
// the current person may get their own picture, today's number is blue, and
// the sixth cell of the last week is a "today" button. A click on a day sends
// that date (a FILETIME in UTC) to the owner window and asks the main window
// to close the pop-up.
#pragma once

#include <vector>

#include "foundation/BaseModuleWnd.h"
#include "mfc/Afx.h"

class COvelleComboBox;
class CXMLProfile;
namespace Gdiplus {
class Image;
}

class CCusCalendar : public CBaseModuleWnd {
  DECLARE_DYNAMIC(CCusCalendar)

 public:
  enum { IDC_YEAR = 10510, IDC_MONTH = 10511, kTimerToday = 1, kCellWidth = 21, kCellHeight = 20 };

  CCusCalendar();
  ~CCusCalendar() override;

  int LoadLayout(CXMLProfile* profile) override;
  void DestroyCtrls() override;

  // Shows the month of a UTC date (converted to local time, time of day
  // kept); nothing before the combo boxes exist.
  void SetDate(const FILETIME* utc);
  // The combo boxes' background: the calendar's skin, drawn once.
  static CDC* GetBkDC(CWnd* calendar);

  // Calendar arithmetic (Gregorian).
  static BOOL IsLeapYear(int year);
  static int GetDaysInMonth(int year, int month);
  // 0 Sunday to 6 Saturday, of the first day of the month.
  static int GetFirstWeekday(int year, int month);
  // Whether two dates fall on the same day (time of day not counting).
  static BOOL IsToday(const SYSTEMTIME& date, const SYSTEMTIME& today);
  // Whether one of the serial numbers (seconds since 1970), as local time,
  // falls on the date.
  static BOOL HasDiaryOn(const std::vector<long long>& serials, const SYSTEMTIME& date);
  // The local-time bounds [from, to] of a month's query, as seconds since 1970.
  static void GetMonthBounds(int year, int month, long long* from, long long* to);
  // The day under a client point, 0 when none (outside the grid, a blank
  // cell, right of the seventh column, past the month's end).
  int HitTestDay(POINT point) const;

  SYSTEMTIME m_stShown;
  SYSTEMTIME m_stToday;
  int m_nDay1X;
  int m_nDay1Y;
  RECT m_rcGrid;
  HWND m_hOwner;
  int m_nNotifyId;
  CFont m_fontDay;
  COLORREF m_crDayText;
  Gdiplus::Image* m_pDayBG;
  Gdiplus::Image* m_pDayHasDiaryBG;
  Gdiplus::Image* m_pBlankDayBG;
  Gdiplus::Image* m_pTodayBG;
  RECT m_rcToday;
  COvelleComboBox* m_pYearCombo;
  COvelleComboBox* m_pMonthCombo;
  CDC* m_pComboBkDC;
  CBitmap m_bmpComboBk;
  BOOL m_bMarkDiary;

 protected:
  // The serial numbers of the shown month's diaries of the current person.
  std::vector<long long> QueryMonthDiaries() const;
  void DrawGrid(CDC* dc);
  void PickDate(POINT point);
  HWND NoticeTarget() const;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnClose();
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg LRESULT OnListSelChange(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
