// The date time line: a strip with a knob that chooses 0 to 60 months from a
// base date (the person's birthday) and shows the month reached as a
// year-month text above the knob. While the knob is dragged and when it is
// released the months are posted to the application's main window:
// UWM_TIMESHIFT_NOTIFY for the growth chart, UWM_TIMESHIFT_VACCINE in
// vaccination mode.
#pragma once

#include <string>
#include <vector>

#include "foundation/BaseModuleWnd.h"  // GetBkDCProc
#include "foundation/FileTimeDays.h"   // AddDaysToFileTime
#include "gdiplus/GdiPlus.h"
#include "mfc/Afx.h"

// Month stepping of file times.
class CTLTime {
 public:
  virtual ~CTLTime() = default;
  // Moves the time in place to the 2nd of the following local month, at the
  // same local time of day. A time before 1970 is left as it is.
  static void NextMonth(FILETIME* time);
  // Days of a month (1 to 12) in a year; 0 for any other month number.
  static int GetMonthDays(int month, int year);
  static BOOL IsLeapYear(int year);
};

class CTimeShiftControl : public CWnd {
  DECLARE_DYNAMIC(CTimeShiftControl)

 public:
  static constexpr int kMarks = 13;
  static constexpr int kMaxMonths = 60;

  CTimeShiftControl(GetBkDCProc proc, CWnd* owner);
  ~CTimeShiftControl() override;

  // Lays out the marks for the client width and puts the knob on the first.
  void ResetMarks(BOOL redraw);
  // Replaces the background picture; an empty path changes nothing.
  void SetBkImage(const std::wstring& path);
  // The months under the knob (0 to 60); text (when given) gets the
  // year-month they reach from the base date.
  int GetPositionText(CString* text);
  // Draws the whole control into dc at (0, 0).
  void PaintTo(CDC* dc);
  // Vaccination mode: the knob posts UWM_TIMESHIFT_VACCINE.
  void SetVaccineMode(BOOL on) { m_bVaccineMode = on; }
  BOOL IsVaccineMode() const { return m_bVaccineMode; }

  // The months a knob position gives (0 to 60).
  int MonthsAt(int knobX) const;
  // The x of mark i (0 to 12); 0 before the marks are laid out.
  int MarkX(int i) const;
  CPoint Knob() const { return m_ptKnob; }
  double Step() const { return m_dStep; }

  SYSTEMTIME m_stBase{};  // base date; owners set it directly or with UWM_TIMESHIFT_SET

 protected:
  void ClampKnob();
  void MoveKnobTo(int x);  // place, clamp, post, repaint

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnClose();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg LRESULT OnTimeShiftSet(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  GetBkDCProc m_pfnGetBkDC = nullptr;
  CWnd* m_pOwner = nullptr;
  CRect m_rcClient;
  double m_dStep = 0.0;
  std::vector<CPoint> m_marks;
  CPoint m_ptKnob;
  BOOL m_bVaccineMode = FALSE;
  Gdiplus::Image* m_pBkImage = nullptr;
  Gdiplus::Image* m_pKnobImage = nullptr;
  Gdiplus::Font* m_pFont = nullptr;
};
