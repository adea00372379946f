// CFloatCalerndar: the borderless pop-up in which a date is picked; it hosts
// the month calendar over its whole client area. Opened and closed only
// through CTools::ShowFloatCalendar and CTools::ClosePopups, which keep the
// one instance that may exist.
#pragma once

#include "host/CusCalendar.h"
#include "mfc/Afx.h"

namespace Gdiplus {
class Image;
}

class CFloatCalerndar : public CDialog {
 public:
  enum { IDD = 157, IDC_CALENDAR = 10773 };

  CFloatCalerndar();
  ~CFloatCalerndar() override;

  // Owner window, notify id and mark flag for the calendar; with a window,
  // also hands them over and shows today's month again.
  void SetOwner(HWND owner, int notifyId, BOOL markFlag);

  BOOL OnInitDialog() override;

  CCusCalendar m_calendar;
  HWND m_hOwner;
  int m_nNotifyId;
  Gdiplus::Image* m_pBackground;
  BOOL m_bMarkDiary;

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};
